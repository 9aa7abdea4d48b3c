// The document text of schema enum values: enumerator names, "|"-joined flags, or the decimal value.
#include <bit>
#include <cstring>

#include "engine/schema_interface.h"
#include "foundation/utlvector.h"
#include "kovo0/bufferstring.h"
#include "kovo0/stringparse.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/schema_registration.h"
#include "zelto_system/values/value_document.h"
#include "zelto_system/values/value_text.h"

namespace
{

bool HasMetadata( int32_t nCount, const SchemaMetadataEntry_t *pMetadata, const char *pszName )
{
	for ( int32_t i = 0; pMetadata && i < nCount; ++i )
	{
		if ( pMetadata[ i ].m_pszName && strcmp( pMetadata[ i ].m_pszName, pszName ) == 0 )
			return true;
	}
	return false;
}

bool IsFlagsEnum( const SchemaEnumInfo_t &description )
{
	return ( description.m_nFlags & SCHEMA_ENUM_FLAG_FLAGS_ENUM ) != 0;
}

void SetDecimal( int64_t nValue, CBufferString &text )
{
	char buffer[ ZELTO_ENUM_VALUE_TEXT_SIZE ];
	text.Set( ZeltoSchemaEnumValueText( nullptr, nValue, buffer ) );
}

// The flags that make up nValue, joined by "|"; false when they do not make up all of it.
bool FormatFlags( const SchemaEnumInfo_t &description, int64_t nValue, CBufferString &text )
{
	// Enums of up to 16 flags sort and walk without allocating.
	CUtlVectorFixedGrowable<const SchemaEnumeratorInfo_t *, 16> candidates;
	for ( int i = 0; description.m_pEnumerators && i < int( description.m_nEnumeratorCount ); ++i )
	{
		const SchemaEnumeratorInfo_t &enumerator = description.m_pEnumerators[ i ];
		// A nameless flag could not be read back.
		if ( !enumerator.m_pszName || !enumerator.m_pszName[ 0 ] )
			continue;
		if ( HasMetadata( enumerator.m_nMetadataCount, enumerator.m_pMetadata, "MEnumeratorIsNotAFlag" ) )
			continue;
		candidates.AddToTail( &enumerator );
	}
	if ( HasMetadata( description.m_nMetadataCount, description.m_pMetadata, "MEnumFlagsWithOverlappingBits" ) )
	{
		// Stable insertion sort: most bits first, equal counts in declaration order.
		for ( int i = 1; i < candidates.Count(); ++i )
		{
			const SchemaEnumeratorInfo_t *pMoving = candidates[ i ];
			int j = i;
			for ( ; j > 0 && ZeltoCompareEnumeratorsByBitCount( *pMoving, *candidates[ j - 1 ] ); --j )
				candidates[ j ] = candidates[ j - 1 ];
			candidates[ j ] = pMoving;
		}
	}

	uint64_t nRemaining = uint64_t( nValue );
	text.Set( "" );
	for ( int i = 0; i < candidates.Count() && nRemaining != 0; ++i )
	{
		const uint64_t nBits = uint64_t( candidates[ i ]->m_nValue );
		if ( nBits == 0 || ( nBits & ~nRemaining ) != 0 )
			continue;
		nRemaining &= ~nBits;
		if ( !text.IsEmpty() )
			text.Append( "|" );
		text.Append( candidates[ i ]->m_pszName );
	}
	return nRemaining == 0;
}

} // namespace

bool ZeltoCompareEnumeratorsByBitCount( const SchemaEnumeratorInfo_t &a, const SchemaEnumeratorInfo_t &b )
{
	return int32_t( std::popcount( uint64_t( a.m_nValue ) ) ) > int32_t( std::popcount( uint64_t( b.m_nValue ) ) );
}

void ZeltoFormatSchemaEnumDocumentText( const SchemaEnumInfo_t *pEnum, int64_t nValue, CBufferString &text )
{
	if ( !pEnum || !IsFlagsEnum( *pEnum ) )
	{
		char buffer[ ZELTO_ENUM_VALUE_TEXT_SIZE ];
		text.Set( ZeltoSchemaEnumValueText( pEnum, nValue, buffer ) );
		return;
	}
	if ( nValue == 0 )
	{
		text.Set( "" );
		return;
	}
	// Bits no flag covers would be lost in names: the whole value goes as a number instead.
	if ( !FormatFlags( *pEnum, nValue, text ) )
		SetDecimal( nValue, text );
}

void ZeltoReadSchemaEnumDocumentText( const SchemaEnumInfo_t *pEnum, const char *pText, int64_t *pValue )
{
	if ( !pText || !pText[ 0 ] )
	{
		*pValue = 0;
		return;
	}
	bool bNumber = false;
	const int64_t nNumber = V_StringToInt64( pText, 0, &bNumber );
	if ( bNumber )
	{
		*pValue = nNumber;
		return;
	}
	if ( !pEnum )
	{
		*pValue = 0;
		return;
	}
	if ( IsFlagsEnum( *pEnum ) )
	{
		ZeltoParseSchemaEnumFlagsText( pEnum, pText, pValue );
		return;
	}
	const SchemaEnumeratorInfo_t *pEnumerator = ZeltoSchemaFindEnumerator( pEnum, pText );
	*pValue = pEnumerator ? pEnumerator->m_nValue : 0;
}

const SchemaEnumInfo_t *ZeltoFindSchemaEnumOfType( const CZeltoValueFullType &type )
{
	ISchemaTypeScope *pScope = ZeltoGetSchemaTypeScope();
	return pScope ? pScope->FindEnumInfo( type.GetName().String() ) : nullptr;
}
