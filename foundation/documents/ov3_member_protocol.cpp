// The member protocol: member writers and readers of the transfer contexts, class nodes and class defaults.
#include "foundation/documents/ov3_member_protocol.h"

#include "foundation/documents/ov3_table.h"
#include "kovo0/dbg.h"
#include "kovo0/utlstring.h"

// No filter means no veto.
bool OV3MemberFilterAllowsSave( COV3SaveFilter *pFilter )
{
	return !pFilter || !pFilter->VetoSave();
}

// Without a filter even empty members are saved; with one, an empty member is dropped although the
// filter lets it through. The filter is asked first, so VetoSave also runs for empty members.
bool COV3RecordSaver::Allows( bool bEmpty ) const
{
	COV3SaveFilter *pFilter = m_Context.GetSaveFilter();
	if ( !pFilter )
		return true;
	return OV3MemberFilterAllowsSave( pFilter ) && !bEmpty;
}

// Every mode but OV3_CLASS_NODE_NULL yields a table, and pClassName is read only in
// OV3_CLASS_NODE_WITH_NAME. The old value of pNode is replaced in each case.
bool OV3MakeClassNode( Orvane3 *pNode, int32_t nMode, const char *pClassName )
{
	if ( nMode == OV3_CLASS_NODE_NULL )
	{
		pNode->SetNull();
		return true;
	}
	pNode->MakeEmptyTable();
	if ( nMode == OV3_CLASS_NODE_WITH_NAME )
		pNode->InsertMember( g_OV3ClassMemberName )->SetString( pClassName );
	return true;
}

// The result is the defaults' own node, not a copy. The hint is a local that starts at 0 and is
// thrown away, so the caller's hint for the loaded table is not disturbed.
Orvane3 *COV3ClassDefaults::FindMember( const COV3ClassDefaults &defaults, const COV3MemberName &name )
{
	if ( !defaults.m_pDefaults )
		return nullptr;
	uint32_t nHint = 0;
	return defaults.m_pDefaults->FindMember( name, nHint, nullptr );
}

// ---- Save context ----

Orvane3 *COV3TransferSaveContext::AddMember( const COV3MemberName &name )
{
	Orvane3 *pOwner = m_pCurrentNode;
	if ( !pOwner )
		Plat_FatalError( "AddMember of '%s' without a current node\n", name.m_pText ? name.m_pText : "" );
	// There is no node to return here, and the AddMember writers below use the result without a
	// null test.
	if ( COV3Table *pTable = pOwner->GetTable() )
	{
		uint32_t nHint = 0;
		const int32_t i = pTable->FindMemberIndex( name, nHint );
		if ( i >= 0 && pTable->Nodes()[ i ] )
		{
			// The existing node is handed back after the report, so the second value replaces the
			// first: saving 1 and then 2 under one name leaves a single member holding 2.
			ReportError( "Double-save to Member '%s'", name.m_pText ? name.m_pText : "" );
			return pTable->Nodes()[ i ];
		}
		// Appended without a second search: a saver finds none of its members, so every lookup is a full miss. The
		// column is read after the insert, which may move the member storage.
		const int32_t iNew = pTable->InsertMember( pOwner, name, false );
		return pTable->Nodes()[ iNew ];
	}
	// Not a table yet: it becomes an empty one.
	Orvane3 *pMember = pOwner->InsertMember( name );
	pMember->SetNull();
	return pMember;
}

// Like the other typed writers below, this sets the value on the node AddMember returns, be it new
// or the one already stored under that name.
void COV3TransferSaveContext::AddMemberBool( const COV3MemberName &name, bool bValue )
{
	AddMember( name )->SetBool( bValue );
}

void COV3TransferSaveContext::AddMemberInt32( const COV3MemberName &name, int32_t nValue )
{
	AddMember( name )->SetInt32( nValue );
}

void COV3TransferSaveContext::AddMemberFloat( const COV3MemberName &name, float flValue )
{
	AddMember( name )->SetFloat( flValue );
}

void COV3TransferSaveContext::AddMemberString( const COV3MemberName &name, const char *pText )
{
	AddMember( name )->SetString( pText );
}

void COV3TransferSaveContext::AddMemberString( const COV3MemberName &name, const CUtlString &text )
{
	AddMember( name )->SetString( text.Get() );
}

// ---- Load context ----

Orvane3 *COV3TransferLoadContext::FindMember( const COV3MemberName &name, uint32_t &nHint )
{
	Orvane3 *pCurrent = m_pCurrentNode;
	// A missing or null current node counts as a class without members and is not an error. Any
	// other non-table is reported, and its members then look absent to the caller.
	if ( !pCurrent || pCurrent->IsNull() )
		return nullptr;
	if ( pCurrent->IsTable() )
		return pCurrent->FindMember( name, nHint, nullptr );
	ReportError( "Class data is a '%s', not a table\n", Orvane3::GetBasicTypeName( pCurrent->GetBasicType() ) );
	return nullptr;
}

// Looks in the current node first, then in the class defaults, and falls back to the global null
// node. A null result means the target is to keep its value.
Orvane3 *OV3FindMemberOrDefault( COV3TransferLoadContext &ctx, const COV3MemberName &name, uint32_t &nHint, const COV3ClassDefaults &defaults,
	bool &bFound )
{
	if ( Orvane3 *pMember = ctx.FindMember( name, nHint ) )
	{
		// The name is pushed only on this path, so bFound also tells the caller whether the
		// context holds a pushed name.
		ctx.PushMemberName( name );
		bFound = true;
		return pMember;
	}
	bFound = false;
	// Tested before the defaults, so a context that keeps absent members does not apply a default
	// either.
	if ( ctx.KeepsAbsentMembers() )
		return nullptr;
	Orvane3 *pDefault = COV3ClassDefaults::FindMember( defaults, name );
	// GlobalNull is a shared node that gives the caller something to read from; it must not be
	// written through this pointer.
	return pDefault ? pDefault : &Orvane3::GlobalNull;
}

void COV3TransferLoadContext::LoadMemberBool( const COV3MemberName &name, uint32_t &nHint, bool &bOut, const COV3ClassDefaults &defaults )
{
	OV3LoadMember( *this, name, nHint, bOut, defaults, []( COV3TransferLoadContext &, const Orvane3 &node, bool &out ) { out = node.GetBool(); } );
}

// The lambda hands the context to the checked getter, as the float loader does; the bool and
// string loaders convert without it.
void COV3TransferLoadContext::LoadMemberInt32( const COV3MemberName &name, uint32_t &nHint, int32_t &nOut, const COV3ClassDefaults &defaults )
{
	OV3LoadMember( *this, name, nHint, nOut, defaults,
		[]( COV3TransferLoadContext &ctx, const Orvane3 &node, int32_t &out ) { out = node.GetInt32Checked( &ctx ); } );
}

void COV3TransferLoadContext::LoadMemberFloat( const COV3MemberName &name, uint32_t &nHint, float &flOut, const COV3ClassDefaults &defaults )
{
	OV3LoadMember( *this, name, nHint, flOut, defaults,
		[]( COV3TransferLoadContext &ctx, const Orvane3 &node, float &out ) { out = node.GetFloatChecked( &ctx ); } );
}

void COV3TransferLoadContext::LoadMemberString( const COV3MemberName &name, uint32_t &nHint, CUtlString &out, const COV3ClassDefaults &defaults )
{
	OV3LoadMember( *this, name, nHint, out, defaults, []( COV3TransferLoadContext &, const Orvane3 &node, CUtlString &text ) { node.ToUtlString( text ); } );
}
