// Writers and converters of record members.
#include "zelto_system/values/record_members.h"

#include "kovo0/bufferstring.h"
#include "kovo0/numbertostring.h"
#include "zelto_system/values/schema_registration.h"

// ---- Writers ----

void ZeltoAddMemberText( COV3TransferSaveContext &context, const COV3MemberName &name, const char *pText, uint8_t nSubtype )
{
	// The text is stored without asking the save filter; that is the caller's part.
	context.AddMember( name )->SetStringWithSubtype( pText ? pText : "", nSubtype );
}

void ZeltoAddMemberSymbol( COV3TransferSaveContext &context, const COV3MemberName &name, const ZeltoSymbol_t &symbol )
{
	// Adds no member at all when the answer is no, so a reader has to treat a missing member as an
	// unset symbol.
	if ( context.ShouldSaveObject( symbol ) )
		context.AddMemberString( name, symbol.String() );
}

void ZeltoAddMemberDocument( COV3TransferSaveContext &context, const COV3MemberName &name, const Orvane3 &value )
{
	context.AddMember( name )->CopyFrom( &value );
}

void ZeltoSaveFullTypeToOV3( COV3TransferSaveContext &context, const CZeltoValueFullType *pType, Orvane3 *pNode )
{
	// The nested step makes pNode the context's current node before it runs the lambda, which is
	// why the lambda writes there and needs no capture.
	OV3SaveNested( context, pType, pNode, OV3PrepareNull, []( const CZeltoValueFullType &value, COV3TransferSaveContext &ctx ) {
		CBufferStringN<64> text;
		value.GetText( text );
		ctx.GetCurrentNode()->SetString( text.Get() );
	} );
}

void ZeltoAddMemberFullType( COV3TransferSaveContext &context, const COV3MemberName &name, const CZeltoValueFullType &type )
{
	// The address of a reference is not null, so the null-type case of the function called does
	// not arise here.
	ZeltoSaveFullTypeToOV3( context, &type, context.AddMember( name ) );
}

void ZeltoAddMemberEnum( COV3TransferSaveContext &context, const COV3MemberName &name, const SchemaEnumInfo_t &enumInfo, int64_t nValue )
{
	// The first match wins. When two enumerators share a value, the text may name the other one,
	// but it reads back as the same number.
	for ( uint16_t i = 0; i < enumInfo.m_nEnumeratorCount; ++i )
	{
		if ( enumInfo.m_pEnumerators[ i ].m_nValue == nValue )
		{
			context.AddMemberString( name, enumInfo.m_pEnumerators[ i ].m_pszName );
			return;
		}
	}
	// A decimal text reads back through the number conversion, so no value is lost.
	char szValue[ NUMBER_TO_STRING_SIZE ];
	context.AddMemberString( name, V_Int64ToString_Unsafe( nValue, szValue ) );
}

Orvane3 *ZeltoAddMemberArray( COV3TransferSaveContext &context, const COV3MemberName &name, int nCount, size_t nElementSize )
{
	Orvane3 *pArray = context.AddMember( name );
	// Rounds up to the next multiple of 16: 3 elements of 4 bytes are 12 bytes and count as 16, 5
	// are 20 and count as 32. The count is widened first, so the product is not cut to 32 bits.
	context.AddScratchBytes( ( uint64_t( nCount ) * nElementSize + 15 ) & ~uint64_t( 15 ) );
	// The elements exist from here on, so callers can fill them by index right away.
	pArray->SetArrayCount( nCount );
	return pArray;
}

// ---- Converters ----

void ZeltoConvertInt16( COV3TransferLoadContext &context, const Orvane3 &node, int16_t &nOut ) { nOut = node.GetInt16Checked( &context ); }

void ZeltoConvertSymbol( COV3TransferLoadContext &, const Orvane3 &node, ZeltoSymbol_t &out ) { out.SetText( node.GetString() ); }

void ZeltoConvertSymbolCaseSensitive( COV3TransferLoadContext &, const Orvane3 &node, CGlobalSymbolCaseSensitive &out )
{
	out = _MakeGlobalSymbolCaseSensitive( node.GetString() );
}

void ZeltoConvertSymbolCaseInsensitive( COV3TransferLoadContext &, const Orvane3 &node, CGlobalSymbol &out )
{
	out = _MakeGlobalSymbol( node.GetString() );
}

// The parse result can be dropped, because a failed parse has already reset the type to ZVAL_VOID
// without a name. A node that is not a text yields the empty text and ends the same way.
void ZeltoConvertFullType( COV3TransferLoadContext &context, const Orvane3 &node, CZeltoValueFullType &out )
{
	// Converters only read the nodes they enter.
	OV3LoadNested( context, const_cast<Orvane3 *>( &node ), out,
		[]( CZeltoValueFullType &type, COV3TransferLoadContext &ctx ) { type.ParseFromText( ctx.GetCurrentNode()->GetString() ); } );
}

void ZeltoConvertDocument( COV3TransferLoadContext &, const Orvane3 &node, Orvane3 &out ) { out.CopyFrom( &node ); }

void ZeltoConvertEnum::operator()( COV3TransferLoadContext &context, const Orvane3 &node, int32_t &nOut ) const
{
	if ( node.IsString() )
	{
		// An unknown name is not an error yet; it falls through to the number conversion. That is
		// how a value without enumerator survives: 7 is saved as "7", matches no name here and is
		// converted back to 7 below.
		if ( const SchemaEnumeratorInfo_t *pEnumerator = ZeltoSchemaFindEnumerator( &m_Enum, node.GetString() ) )
		{
			// Enumerator values are compared as 64-bit numbers on saving, but the member holds 32
			// bits, so the value is narrowed here.
			nOut = int32_t( pEnumerator->m_nValue );
			return;
		}
	}
	nOut = node.GetInt32CheckedDefaultFlags( &context );
}
