// The member operations and member kinds of record savers and loaders, and the class-defaults builder.
#include "zelto_system/graphdef/record_transfer.h"

#include "kovo0/bufferstring.h"
#include "kovo0/numbertostring.h"
#include "zelto_system/values/schema_registration.h"

// ---- Class defaults ----

ZeltoRecordDefaults_t ZeltoBuildRecordDefaults( COV3Arena &arena, const void *pRecord, ZeltoRecordSaveFn_t pfnSave )
{
	// One annotation node for every record's defaults: free-standing, null, never changed.
	static Orvane3 s_Annotation = [] {
		// Orvane3 has no constructor, so the node holds nothing usable until InitNull has run.
		Orvane3 node;
		node.InitNull();
		return node;
	}();

	Orvane3 *pRoot = arena.Root();
	// The root is a table before it is pushed, so a record that writes no members still yields an
	// empty table, and null is left to mean a failed save.
	pRoot->MakeEmptyTable();
	COV3TransferSaveContext context;
	context.PushNode( pRoot );
	if ( context.CheckDepthLimit() )
		pfnSave( pRecord, context );
	// Popped whether or not the depth check let the save run, so each push has its pop.
	context.PopNode();
	// A failed save may have written some members already. Dropping the whole table keeps such
	// partial defaults from being read; lookups then find nothing and absent members are read from
	// the global null node.
	if ( !context.IsOk() )
		pRoot->SetNull();
	// The pair only points at the arena's root and the shared annotation, so the arena must
	// outlive every use of it. ZELTO_RECORD_CLASS_DEFAULTS keeps both in statics for that reason.
	return ZeltoRecordDefaults_t{ pRoot, &s_Annotation };
}

const Orvane3 *ZeltoFindRecordDefault( const ZeltoRecordDefaults_t &defaults, const COV3MemberName &name )
{
	// The pointer is null for the empty pair that ZeltoRecordDefaultsFor hands out, and the node
	// is not a table after a failed build. Both count as having no default.
	if ( !defaults.m_pDefaults || !defaults.m_pDefaults->IsTable() )
		return nullptr;
	// The hint starts afresh here because the loader's own hint tracks positions in the loaded
	// document, not in the defaults table.
	uint32_t nHint = 0;
	return defaults.m_pDefaults->FindMember( name, nHint, nullptr );
}

// ---- Saving ----

bool ZeltoRecordSaveAllows( COV3TransferSaveContext &context )
{
	// A host's filter is asked through the member protocol of the transfer contexts; the contexts this module makes
	// carry none, so every member is written.
	(void)context;
	return true;
}

Orvane3 *ZeltoRecordAddMember( COV3TransferSaveContext &context, const COV3MemberName &name )
{
	Orvane3 *pCurrent = context.GetCurrentNode();
	Assert( pCurrent );
	if ( pCurrent->IsTable() )
	{
		uint32_t nHint = 0;
		if ( Orvane3 *pExisting = pCurrent->FindMember( name, nHint, nullptr ) )
		{
			// The existing node is returned instead of null, so callers can chain a setter without
			// a test. It still holds its earlier value at this point, and the setter replaces it,
			// so the last save wins.
			context.ReportError( "Double-save to Member '%s'", name.m_pText );
			return pExisting;
		}
	}
	Orvane3 *pMember = pCurrent->InsertMember( name );
	pMember->SetNull();
	return pMember;
}

void ZeltoRecordAddInt32( COV3TransferSaveContext &context, const COV3MemberName &name, int32_t nValue )
{
	ZeltoRecordAddMember( context, name )->SetInt32( nValue );
}

void ZeltoRecordAddBool( COV3TransferSaveContext &context, const COV3MemberName &name, bool bValue )
{
	ZeltoRecordAddMember( context, name )->SetBool( bValue );
}

void ZeltoRecordAddText( COV3TransferSaveContext &context, const COV3MemberName &name, const char *pText, uint8_t nSubtype )
{
	ZeltoRecordAddMember( context, name )->SetStringWithSubtype( pText ? pText : "", nSubtype );
}

void ZeltoRecordAddDocument( COV3TransferSaveContext &context, const COV3MemberName &name, const Orvane3 &value )
{
	// The member gets its own copy, so the record stays the sole owner of its node.
	ZeltoRecordAddMember( context, name )->CopyFrom( &value );
}

void ZeltoRecordAddFullType( COV3TransferSaveContext &context, const COV3MemberName &name, const CZeltoValueFullType &type )
{
	Orvane3 *pMember = ZeltoRecordAddMember( context, name );
	// A member reused after a double save still holds its old value; clearing it makes the nested
	// step start from null in both cases.
	pMember->SetNull();
	// The text goes straight to pMember, not through the context. Entering the node makes it count
	// against the nesting limit; when that is hit, the text is not written and the member stays
	// null.
	ZeltoRecordSaveNested( context, pMember, [ & ] {
		CBufferStringN<64> text;
		type.GetText( text );
		pMember->SetString( text.Get() );
	} );
}

void ZeltoRecordAddEnum( COV3TransferSaveContext &context, const COV3MemberName &name, const SchemaEnumInfo_t &enumInfo, int64_t nValue )
{
	// The first enumerator with the value wins. With A = 0, B = 1 and C = 1, the value 1 is
	// written as "B", and reading "B" gives 1 again.
	for ( uint16_t i = 0; i < enumInfo.m_nEnumeratorCount; ++i )
	{
		if ( enumInfo.m_pEnumerators[ i ].m_nValue == nValue )
		{
			ZeltoRecordAddText( context, name, enumInfo.m_pEnumerators[ i ].m_pszName );
			return;
		}
	}
	// A decimal text reads back through the number conversion, so no value is lost.
	char szValue[ NUMBER_TO_STRING_SIZE ];
	ZeltoRecordAddText( context, name, V_Int64ToString_Unsafe( nValue, szValue ) );
}

// ---- Loading ----

Orvane3 *ZeltoRecordFindMember( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint )
{
	Orvane3 *pCurrent = context.GetCurrentNode();
	// A null current node counts as a record with no members: each lookup finds nothing and no
	// error is reported.
	if ( !pCurrent || pCurrent->IsNull() )
		return nullptr;
	if ( pCurrent->IsTable() )
		return pCurrent->FindMember( name, nHint, nullptr );
	context.ReportError( "Class data is a '%s', not a table\n", Orvane3::GetBasicTypeName( pCurrent->GetBasicType() ) );
	return nullptr;
}

void ZeltoRecordLoadInt16( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, int16_t &nOut,
	const ZeltoRecordDefaults_t &defaults )
{
	// The lambda receives the found member, its default or the global null node, so nOut is left
	// alone only when the member is absent and the context keeps absent members. The other loaders
	// below work the same way.
	ZeltoRecordLoadMember( context, name, nHint, defaults, [ & ]( const Orvane3 &node ) { nOut = node.GetInt16Checked( &context ); } );
}

void ZeltoRecordLoadInt32( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, int32_t &nOut,
	const ZeltoRecordDefaults_t &defaults )
{
	ZeltoRecordLoadMember( context, name, nHint, defaults, [ & ]( const Orvane3 &node ) { nOut = node.GetInt32Checked( &context ); } );
}

void ZeltoRecordLoadBool( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, bool &bOut,
	const ZeltoRecordDefaults_t &defaults )
{
	// Unlike the integer loaders, this conversion is not given the context.
	ZeltoRecordLoadMember( context, name, nHint, defaults, [ & ]( const Orvane3 &node ) { bOut = node.GetBool(); } );
}

void ZeltoRecordLoadText( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, CUtlString &out,
	const ZeltoRecordDefaults_t &defaults )
{
	// This takes the text form of any value that has one, such as a number, whereas the symbol
	// loaders accept only a node that is already a text.
	ZeltoRecordLoadMember( context, name, nHint, defaults, [ & ]( const Orvane3 &node ) { node.ToUtlString( out ); } );
}

void ZeltoRecordLoadSymbol( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, ZeltoSymbol_t &out,
	const ZeltoRecordDefaults_t &defaults )
{
	ZeltoRecordLoadMember( context, name, nHint, defaults, [ & ]( const Orvane3 &node ) { out.SetText( node.GetString() ); } );
}

void ZeltoRecordLoadSymbolCaseSensitive( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint,
	CGlobalSymbolCaseSensitive &out, const ZeltoRecordDefaults_t &defaults )
{
	ZeltoRecordLoadMember(
		context, name, nHint, defaults, [ & ]( const Orvane3 &node ) { out = _MakeGlobalSymbolCaseSensitive( node.GetString() ); } );
}

void ZeltoRecordLoadSymbolCaseInsensitive( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, CGlobalSymbol &out,
	const ZeltoRecordDefaults_t &defaults )
{
	ZeltoRecordLoadMember( context, name, nHint, defaults, [ & ]( const Orvane3 &node ) { out = _MakeGlobalSymbol( node.GetString() ); } );
}

void ZeltoRecordNodeToFullType( COV3TransferLoadContext &context, const Orvane3 &node, CZeltoValueFullType &out )
{
	// At the nesting limit the parse is skipped and out keeps the value it had before the call.
	ZeltoRecordLoadNested( context, node, [ & ] { out.ParseFromText( node.GetString() ); } );
}

void ZeltoRecordLoadFullType( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, CZeltoValueFullType &out,
	const ZeltoRecordDefaults_t &defaults )
{
	ZeltoRecordLoadMember( context, name, nHint, defaults, [ & ]( const Orvane3 &node ) { ZeltoRecordNodeToFullType( context, node, out ); } );
}

void ZeltoRecordLoadDocument( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, Orvane3 &out,
	const ZeltoRecordDefaults_t &defaults )
{
	// Copied, not moved, because node may be the shared defaults node or the global null node, and
	// both must stay intact for later loads.
	ZeltoRecordLoadMember( context, name, nHint, defaults, [ & ]( const Orvane3 &node ) { out.CopyFrom( &node ); } );
}

int32_t ZeltoRecordNodeToEnum( COV3TransferLoadContext &context, const Orvane3 &node, const SchemaEnumInfo_t &enumInfo )
{
	// Names are tried first. A text that names no enumerator falls through to the number
	// conversion, which is how the decimal fallback of ZeltoRecordAddEnum comes back: -3 saved as
	// "-3" matches no name and is read as -3.
	if ( node.IsString() )
	{
		if ( const SchemaEnumeratorInfo_t *pEnumerator = ZeltoSchemaFindEnumerator( &enumInfo, node.GetString() ) )
			return int32_t( pEnumerator->m_nValue );
	}
	return node.GetInt32CheckedDefaultFlags( &context );
}

void ZeltoRecordLoadEnum( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, const SchemaEnumInfo_t &enumInfo,
	int32_t &nOut, const ZeltoRecordDefaults_t &defaults )
{
	ZeltoRecordLoadMember( context, name, nHint, defaults, [ & ]( const Orvane3 &node ) { nOut = ZeltoRecordNodeToEnum( context, node, enumInfo ); } );
}
