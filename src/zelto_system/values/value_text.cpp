// Text forms of values, the float-list reader and the flags-enum text reader.
#include "zelto_system/values/value_text.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/schema_interface.h"
#include "foundation/documents/ov3_node.h"
#include "foundation/text_tokenizer.h"
#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "kovo0/globalsymbol.h"
#include "kovo0/splitstring.h"
#include "kovo0/stringparse.h"
#include "kovo0/strtools.h"
#include "kovo0/utlstring.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/schema_registration.h"

namespace
{

// Turns stored values into text and reads float lists and flag names back. Each converter takes
// the raw bytes at pSource, formats them in a local buffer or finds an existing name, and assigns
// the result to the string at pTarget, which must already be a live CUtlString. The readers work
// the other way, from a document node or a text into plain numbers. Enum text depends on the
// schema type scope and falls back to decimal without it.
CUtlString &TargetString( void *pTarget )
{
	return *static_cast<CUtlString *>( pTarget );
}

// nComponents floats, each "%f" shortened on its own, one blank between them.
void ComponentsToText( const void *pSource, int nComponents, void *pTarget )
{
	float components[ 4 ];
	// The local array has room for four floats, so nComponents must stay within 1 to 4; the
	// converters below pass 1, 2, 3 and 4.
	Assert( nComponents >= 1 && nComponents <= 4 );
	memcpy( components, pSource, sizeof( float ) * size_t( nComponents ) );
	CBufferStringN<256> text;
	for ( int i = 0; i < nComponents; ++i )
	{
		text.AppendFormat( i == 0 ? "%f" : " %f", double( components[ i ] ) );
		// Stripping works on the end of the text, so it must follow each append: 1.5 and 2.25 go
		// through "1.500000", "1.5", "1.5 2.250000" to "1.5 2.25". A single strip after the loop
		// would leave the first number's zeros in place.
		V_StripExcessTrailingZeros( text );
	}
	TargetString( pTarget ).Set( text.Get() );
}

} // namespace

void ZeltoBoolToText( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	// Any nonzero byte counts as true, not just 1.
	TargetString( pTarget ).Set( *static_cast<const uint8_t *>( pSource ) ? "true" : "false" );
}

void ZeltoIntToText( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	int32_t nValue;
	// Copying the bytes avoids asking pSource to be aligned for an int32_t.
	memcpy( &nValue, pSource, sizeof( nValue ) );
	// The longest result, "-2147483648", takes 12 bytes with its terminator.
	char text[ 16 ];
	snprintf( text, sizeof( text ), "%d", nValue );
	TargetString( pTarget ).Set( text );
}

void ZeltoFloatToText( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	ComponentsToText( pSource, 1, pTarget );
}

void ZeltoVector2DToText( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	ComponentsToText( pSource, 2, pTarget );
}

void ZeltoVectorToText( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	ComponentsToText( pSource, 3, pTarget );
}

void ZeltoVector4DToText( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	ComponentsToText( pSource, 4, pTarget );
}

void ZeltoColorToText( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	const uint8_t *pRGBA = static_cast<const uint8_t *>( pSource );
	// Three components of at most 255 give "255 255 255", 12 bytes with the terminator.
	char text[ 16 ];
	snprintf( text, sizeof( text ), "%u %u %u", unsigned( pRGBA[ 0 ] ), unsigned( pRGBA[ 1 ] ), unsigned( pRGBA[ 2 ] ) );
	TargetString( pTarget ).Set( text );
}

void ZeltoTestHandleToText( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	uint32_t nHandle;
	memcpy( &nHandle, pSource, sizeof( nHandle ) );
	char text[ 16 ];
	snprintf( text, sizeof( text ), "%u", nHandle );
	TargetString( pTarget ).Set( text );
}

void ZeltoEntityNameToText( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	CGlobalSymbol name;
	memcpy( &name, pSource, sizeof( name ) );
	TargetString( pTarget ).Set( name.String() );
}

const char *ZeltoSchemaEnumValueText( const SchemaEnumInfo_t *pEnum, int64_t nValue, char ( &buffer )[ ZELTO_ENUM_VALUE_TEXT_SIZE ] )
{
	if ( pEnum && pEnum->m_pEnumerators )
	{
		for ( int i = 0; i < int( pEnum->m_nEnumeratorCount ); ++i )
		{
			const SchemaEnumeratorInfo_t &enumerator = pEnum->m_pEnumerators[ i ];
			if ( enumerator.m_nValue != nValue )
				continue;
			if ( enumerator.m_pszName && enumerator.m_pszName[ 0 ] )
				return enumerator.m_pszName;
			// If the values are 4 (empty name) and 4 ("Big"), the text is "4": the search does not
			// go on to the named duplicate.
			break; // the first enumerator of the value decides
		}
	}
	// All 64 bits: the decimal text reads back to the same value.
	snprintf( buffer, sizeof( buffer ), "%" PRId64, nValue );
	// This result points into the caller's buffer, so it is valid only as long as that buffer. The
	// longest text, "-9223372036854775808", needs 21 of its 24 bytes.
	return buffer;
}

void ZeltoSchemaEnumToText( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	int64_t nValue;
	memcpy( &nValue, pSource, sizeof( nValue ) );
	const SchemaEnumInfo_t *pEnum = nullptr;
	// Without a scope, or when the lookup gives null, pEnum is null and the value is written in
	// decimal.
	if ( ISchemaTypeScope *pScope = ZeltoGetSchemaTypeScope() )
		pEnum = pScope->FindEnumInfo( sourceType.GetName().String() );
	char buffer[ ZELTO_ENUM_VALUE_TEXT_SIZE ];
	TargetString( pTarget ).Set( ZeltoSchemaEnumValueText( pEnum, nValue, buffer ) );
}

namespace
{

// A generic array element as a float, by its basic type.
float ElementToFloat( const Orvane3 &element )
{
	switch ( element.GetBasicType() )
	{
	case OV3_BASIC_BOOL:
		return element.GetBool() ? 1.0f : 0.0f;
	case OV3_BASIC_INT:
		// Large integers lose precision here: 16777217 becomes 16777216.
		return float( element.GetInt64() );
	case OV3_BASIC_UINT:
		return element.GetSubtype() == OV3_SUBTYPE_POINTER ? 0.0f : float( element.GetPayload() );
	case OV3_BASIC_DOUBLE:
		return float( element.GetDouble() );
	case OV3_BASIC_STRING:
		return V_StringToFloat32( element.GetString(), 0.0f );
	default:
		return 0.0f;
	}
}

} // namespace

void ZeltoParseFloatList( Orvane3 *pNode, int nCount, float *pOut )
{
	AssertMsg( nCount >= 1 && nCount <= 8, "float lists hold 1 to 8 values" );
	// Counts above 8 are not cut down, so pOut must have room for nCount floats whatever the
	// count.
	if ( nCount <= 0 || !pOut )
		return;
	// Zeroing first lets every later return leave the unfilled positions at 0.
	for ( int i = 0; i < nCount; ++i )
		pOut[ i ] = 0.0f;
	if ( !pNode || pNode->IsNull() )
		return;

	if ( pNode->IsString() )
	{
		CSplitString parts( pNode->GetString(), " " );
		// Both bounds matter: "1 2" read with nCount 3 gives 1, 2, 0, and parts past nCount are
		// ignored.
		for ( int i = 0; i < nCount && i < parts.Count(); ++i )
			pOut[ i ] = float( V_StringToFloat64( parts[ i ], 0.0 ) );
		return;
	}

	uint8_t nType = pNode->GetType();
	// Packed floats are read in place, which spares these nodes the normalisation below.
	if ( nType == OV3_TYPE_ARRAY_FLOAT32 || nType == OV3_TYPE_ARRAY_FLOAT64 )
	{
		uint32_t nElementSize = 0;
		const unsigned char *pValues = static_cast<const unsigned char *>( pNode->GetPackedArrayData( &nElementSize, nullptr ) );
		// Without packed data the count becomes 0, so the loop is skipped and the zeros stand.
		int nValues = pValues ? int( pNode->GetPackedCount() ) : 0;
		for ( int i = 0; i < nCount && i < nValues; ++i )
		{
			if ( nType == OV3_TYPE_ARRAY_FLOAT32 )
			{
				Assert( nElementSize == sizeof( float ) );
				memcpy( &pOut[ i ], pValues + size_t( i ) * sizeof( float ), sizeof( float ) );
			}
			else
			{
				Assert( nElementSize == sizeof( double ) );
				double flValue;
				memcpy( &flValue, pValues + size_t( i ) * sizeof( double ), sizeof( double ) );
				pOut[ i ] = float( flValue );
			}
		}
		return;
	}

	// This may change the caller's node, and it has to run before the generic-array test, or
	// packed arrays of other kinds would be turned away as zeros.
	pNode->NormalizeArray();
	if ( !pNode->IsGenericArray() )
		return;
	OV3ArrayElements_t elements = pNode->GetArrayElements();
	for ( int i = 0; i < nCount && i < elements.m_nCount; ++i )
		pOut[ i ] = ElementToFloat( *elements.m_ppElements[ i ] );
}

namespace
{

bool HasMetadata( const SchemaEnumeratorInfo_t &enumerator, const char *pszName )
{
	for ( int32_t i = 0; i < enumerator.m_nMetadataCount; ++i )
	{
		// A null metadata array counts as no metadata, even if the count is positive.
		if ( enumerator.m_pMetadata && enumerator.m_pMetadata[ i ].m_pszName && strcmp( enumerator.m_pMetadata[ i ].m_pszName, pszName ) == 0 )
			return true;
	}
	return false;
}

// A word names something only when it holds a byte that is neither white space nor the separator.
bool IsWord( const char *pStart, const char *pEnd )
{
	for ( const char *p = pStart; p < pEnd; ++p )
	{
		unsigned char c = static_cast<unsigned char>( *p );
		// Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return, so a
		// token such as " | " is no word.
		if ( c != '|' && c != ' ' && ( c < 9 || c > 13 ) )
			return true;
	}
	return false;
}

} // namespace

void ZeltoParseSchemaEnumFlagsText( const SchemaEnumInfo_t *pEnum, const char *pText, int64_t *pValue )
{
	if ( !pText || !pText[ 0 ] )
	{
		*pValue = 0;
		return;
	}
	if ( !pEnum )
		return;

	CTextTokenizer tokenizer; // its options are the flags reader's
	tokenizer.SetBreakCharacters( "|" );
	tokenizer.SetText( pText );
	int64_t nFlags = 0;
	bool bMatched = false;
	CBufferStringN<128> word;
	while ( tokenizer.TakeToken() )
	{
		const CTextToken_t &token = tokenizer.CurrentToken();
		if ( !IsWord( token.m_pStart, token.m_pEnd ) )
			continue;
		// The token is a start and end inside the whole text, so it is copied out to give the
		// lookup a terminated string.
		word.Set( token.m_pStart, token.Length() );
		const SchemaEnumeratorInfo_t *pEnumerator = ZeltoSchemaFindEnumerator( pEnum, word.Get() );
		if ( !pEnumerator || HasMetadata( *pEnumerator, "MEnumeratorIsNotAFlag" ) )
			continue;
		// Or-ing makes repeats harmless: with A = 1 and C = 4, "A|C|A" gives 5.
		nFlags |= pEnumerator->m_nValue;
		bMatched = true;
	}
	// A separate flag is needed because nFlags alone cannot tell a matched enumerator of value 0,
	// which must store 0, from no match. In the latter case the caller's earlier value stays, so
	// it should be set before the call.
	if ( bMatched )
		*pValue = nFlags;
}
