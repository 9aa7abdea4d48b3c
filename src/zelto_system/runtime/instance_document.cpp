// A graph instance into and out of its saved document.
//
// Rules to keep:
//  - members are written in their fixed order and never compared with defaults; the reader finds them by name, so
//    their order in a document does not matter to it;
//  - a saved document is untrusted input: a document whose instance cannot be initialised (no loaded definition,
//    one of another domain) is reported on the context and restores nothing else; a cursor that cannot be restored
//    is deleted at once, the others are still restored;
//  - the graph load context registered on the caller's load context for the initialisation is taken off it again
//    before LoadInstanceState returns: the context never keeps a pointer to an object that is gone.
#include "zelto_system/runtime/instance_document.h"

#include "foundation/documents/ov3_member_protocol.h"
#include "foundation/documents/ov3_transfer.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/handles/graph_handle.h"
#include "zelto_system/handles/resource_name.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/execution_history.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/graph_load_context.h"
#include "zelto_system/runtime/runtime_services.h"
#include "zelto_system/values/transfer_interfaces.h"
#include "zelto_system/values/value_document.h"

namespace
{

constexpr COV3MemberName kDef = OV3_MEMBER_NAME( "m_hDef" );
constexpr COV3MemberName kInstance = OV3_MEMBER_NAME( "instance" );
constexpr COV3MemberName kSelfHandle = OV3_MEMBER_NAME( "self_handle" );
constexpr COV3MemberName kNextCursorID = OV3_MEMBER_NAME( "next_cursor_id" );
constexpr COV3MemberName kExecutionHistory = OV3_MEMBER_NAME( "execution_history" );
constexpr COV3MemberName kObservableListeners = OV3_MEMBER_NAME( "observable_listeners" );
constexpr COV3MemberName kCursors = OV3_MEMBER_NAME( "cursors" );
constexpr COV3MemberName kSystemState = OV3_MEMBER_NAME( "system_state" );
constexpr COV3MemberName kCells = OV3_MEMBER_NAME( "_cells" );
constexpr COV3MemberName kResourceSave = OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_SAVE );
constexpr COV3MemberName kReporter = OV3_MEMBER_NAME( ZELTO_GRAPH_LOAD_ERROR_REPORTER_INTERFACE );

bool HasStorage( uint16_t nOffset ) { return nOffset != ZELTO_STORAGE_OFFSET_NONE; }

void SaveDefinitionReference( COV3TransferSaveContext &ctx, const CStrongHandle &hDef )
{
	Orvane3 *pMember = ctx.AddMember( kDef );
	if ( !ctx.HasOwnerObject() )
	{
		CResourceNameBuffer name;
		hDef.GetResourceName( name );
		pMember->SetStringWithSubtype( name.Get(), OV3_SUBTYPE_STRING_RESOURCE );
		return;
	}
	if ( IOV3TransferInterface_ResourceSave *pSave = ctx.GetTransferInterface<IOV3TransferInterface_ResourceSave>( kResourceSave, false ) )
		pSave->SaveResourceHandle( ctx, pMember, ZeltoResourceTypeCode, hDef );
}

// Takes the most recent registration of pInterface under name off the context, when it is still the last one.
void RemoveLastTransferInterface( COV3TransferContextBase &ctx, const COV3MemberName &name, void *pInterface )
{
	const int n = ctx.m_InterfaceKeys.Count();
	if ( n > 0 && ctx.m_InterfaceKeys[ n - 1 ] == name.m_nToken && ctx.m_InterfacePointers[ n - 1 ] == pInterface )
	{
		ctx.m_InterfaceKeys.Remove( n - 1 );
		ctx.m_InterfacePointers.Remove( n - 1 );
	}
}

} // namespace

void ZeltoSaveInstanceVariables( const CZeltoGraphDef &def, const void *pStorage, COV3TransferSaveContext &ctx, bool bObservableOnly )
{
	const uint8_t *pBytes = static_cast<const uint8_t *>( pStorage );
	for ( const CZelto_Variable &var : def.m_Vars )
	{
		if ( !HasStorage( var.m_nStorageOffset ) || ( bObservableOnly && !var.m_bIsObservable ) )
			continue;
		const char *pszName = var.m_Name.String();
		Orvane3 *pValue = ctx.AddMember( COV3MemberName::FromText( pszName ? pszName : "" ) );
		OV3WithCurrentNode( ctx, pValue, [ & ] { ZeltoSaveTypedValueToOV3( var.m_Type, pBytes + var.m_nStorageOffset, ctx ); } );
	}
	if ( bObservableOnly )
		return;
	Orvane3 *pCells = ctx.GetCurrentNode()->InsertMember( kCells );
	if ( !pCells->IsTable() )
		pCells->MakeEmptyTable();
	for ( const CZeltoCell_Base *pCell : def.m_Cells )
	{
		if ( !pCell || !HasStorage( pCell->m_nInstanceStateOffset ) )
			continue;
		Orvane3 *pState = pCells->InsertMember( pCell->m_StateMemberName );
		OV3WithCurrentNode( ctx, pState, [ & ] { pCell->SaveInstanceState( pBytes + pCell->m_nInstanceStateOffset, ctx ); } );
	}
}

void CBaseZeltoGraphInstance::SaveInstanceState( COV3TransferSaveContext &ctx ) const
{
	SaveDefinitionReference( ctx, m_hDef );
	const CZeltoGraphDef *pDef = GetGraphDef();
	if ( !pDef )
		return;

	Orvane3 *pInstance = ctx.AddMember( kInstance );
	pInstance->MakeEmptyTable();
	ctx.PushNode( pInstance );
	ZeltoSaveInstanceVariables( *pDef, GetStorage(), ctx, false );
	ctx.PopNode();

	const ZeltoGraphHandle_t hSelf = { m_nInstanceID };
	ZeltoSaveGraphHandleNested( ctx, &hSelf, ctx.AddMember( kSelfHandle ) );
	ctx.AddMemberInt32( kNextCursorID, int32_t( m_nNextCursorID ) );
	OV3AddMemberNested( ctx, kExecutionHistory, m_pExecutionHistory, OV3PrepareEmptyTable, &CZeltoGraphExecutionHistory::SaveToOV3 );

	Orvane3 *pListeners = ctx.AddMember( kObservableListeners );
	pListeners->SetArrayCount( m_ObservableListeners.Count() );
	for ( int i = 0; i < m_ObservableListeners.Count(); ++i )
	{
		const ZeltoGraphHandle_t hListener = { m_ObservableListeners[ i ] };
		ZeltoSaveGraphHandleNested( ctx, &hListener, pListeners->GetArrayElement( i ) );
	}
	ctx.AddScratchBytes( ( uint64_t( m_ObservableListeners.Count() ) * sizeof( uint32_t ) + 15u ) & ~uint64_t( 15 ) );

	Orvane3 *pCursors = ctx.GetCurrentNode()->InsertMember( kCursors );
	pCursors->SetNull();
	if ( m_YieldedCursors.Count() > 0 )
	{
		pCursors->SetArrayCount( m_YieldedCursors.Count() );
		int i = 0;
		for ( const CZeltoExecCursor *pCursor : m_YieldedCursors )
		{
			Orvane3 *pElement = pCursors->GetArrayElement( i++ );
			pElement->MakeEmptyTable();
			bool bSaved = false;
			OV3WithCurrentNode( ctx, pElement, [ & ] { bSaved = pCursor->SaveYieldedCursor( ctx ); } );
			if ( !bSaved )
				pElement->SetNull();
		}
	}

	Orvane3 *pSystemState = ctx.AddMember( kSystemState );
	pSystemState->MakeEmptyTable();
	OV3WithCurrentNode( ctx, pSystemState,
		[ & ] { ZeltoRuntimeServices()->SaveInstanceSystemState( const_cast<CBaseZeltoGraphInstance *>( this ), ctx ); } );
}

void CBaseZeltoGraphInstance::LoadInstanceState( COV3TransferLoadContext &ctx, bool bReload )
{
	Orvane3 *pNode = ctx.GetCurrentNode();
	auto Direct = [ & ]( const COV3MemberName &name ) -> Orvane3 * { return pNode && pNode->IsTable() ? pNode->FindMember( name ) : nullptr; };

	uint32_t nHint = 0;
	Orvane3 *pDefMember = ctx.FindMember( kDef, nHint );
	if ( pDefMember )
		ctx.PushMemberName( kDef );
	ZeltoLoadGraphResourceHandle( ctx, pDefMember ? pDefMember : &Orvane3::GlobalNull, &m_hDef );
	if ( pDefMember )
		ctx.PopPath();

	Orvane3 *pSelf = ctx.FindMember( kSelfHandle, nHint );
	if ( pSelf )
		ctx.PushMemberName( kSelfHandle );
	ZeltoGraphHandle_t hSelf = { 0 };
	ZeltoLoadGraphHandleNested( ctx, pSelf, hSelf );
	if ( pSelf )
		ctx.PopPath();
	// A restored id of 0 is given a new id when the instance registers. An instance registered under another id
	// leaves that registration first: the registry never keeps an id of an instance that answers to another.
	if ( m_bRegisteredWithSystem && hSelf.m_nGraphID != m_nInstanceID )
	{
		ZeltoRuntimeServices()->InstanceDestroyed( this );
		m_bRegisteredWithSystem = false;
	}
	m_nInstanceID = hSelf.m_nGraphID;

	Orvane3 *pInstance = Direct( kInstance );
	bool bInitialised = false;
	{
		CZeltoGraphLoadContext graphLoadContext( ctx );
		for ( int nSource = 0; nSource < int( ZeltoVariableKeysSource_t::COUNT ); ++nSource )
			graphLoadContext.SetDocument( ZeltoVariableKeysSource_t( nSource ), pInstance ? pInstance : &Orvane3::GlobalNull );
		ctx.AddTransferInterface( kReporter, static_cast<IZeltoGraphLoadErrorReporter *>( &graphLoadContext ) );
		if ( pInstance )
			ctx.PushMemberName( kInstance );
		bInitialised = InitInstance_Internal( &graphLoadContext, bReload ? ZELTO_INSTANCE_INIT_RELOAD : ZELTO_INSTANCE_INIT_RESTORE );
		if ( pInstance )
			ctx.PopPath();
		RemoveLastTransferInterface( ctx, kReporter, static_cast<IZeltoGraphLoadErrorReporter *>( &graphLoadContext ) );
	}
	if ( !bInitialised )
	{
		CResourceNameBuffer name;
		m_hDef.GetResourceName( name );
		ctx.ReportError( "Cannot restore the graph instance: '%s' is no loaded definition of domain '%s'", name.Get(), GetDomainName() );
		return;
	}

	uint32_t nNextCursorID = 0;
	if ( Orvane3 *pNextCursorID = ctx.FindMember( kNextCursorID, nHint ) )
	{
		ctx.PushMemberName( kNextCursorID );
		nNextCursorID = uint32_t( pNextCursorID->GetInt32Checked( &ctx ) );
		ctx.PopPath();
	}
	m_nNextCursorID = nNextCursorID;

	// The history keeps the id and file name the initialisation gave it: it is this instance's history, whatever
	// instance the document's history was written by.
	if ( Orvane3 *pHistory = Direct( kExecutionHistory ); pHistory && !pHistory->IsNull() )
	{
		const uint32_t nHistoryID = m_pExecutionHistory->m_nInstanceID;
		CUtlString fileName;
		fileName.Set( m_pExecutionHistory->m_strFileName.Get() );
		ctx.PushMemberName( kExecutionHistory );
		OV3LoadNested( ctx, pHistory, *m_pExecutionHistory, &CZeltoGraphExecutionHistory::LoadFromOV3 );
		ctx.PopPath();
		m_pExecutionHistory->m_nInstanceID = nHistoryID;
		m_pExecutionHistory->m_strFileName.Set( fileName.Get() );
	}

	Orvane3 *pListeners = ctx.FindMember( kObservableListeners, nHint );
	const int nListeners = pListeners && pListeners->IsArray() ? pListeners->GetArrayCount() : 0;
	if ( pListeners )
		ctx.PushMemberName( kObservableListeners );
	m_ObservableListeners.SetCount( nListeners );
	for ( int i = 0; i < nListeners; ++i )
	{
		ZeltoGraphHandle_t hListener = { 0 };
		ctx.PushArrayIndex( i );
		ZeltoLoadGraphHandleNested( ctx, pListeners->GetArrayElement( i ), hListener );
		ctx.PopPath();
		m_ObservableListeners[ i ] = hListener.m_nGraphID;
	}
	if ( pListeners )
		ctx.PopPath();

	if ( Orvane3 *pCursors = Direct( kCursors ); pCursors && pCursors->IsArray() )
	{
		ctx.PushMemberName( kCursors );
		for ( int i = 0; i < pCursors->GetArrayCount(); ++i )
		{
			Orvane3 *pElement = pCursors->GetArrayElement( i );
			if ( !pElement || pElement->IsNull() )
				continue;
			// A document of more cursors than an instance holds is a runaway like a graph that spawns them.
			if ( !AdmitNewCursor( nullptr ) )
				break;
			CZeltoExecCursor *pCursor = CreateCursor( nullptr );
			bool bLoaded = false;
			ctx.PushArrayIndex( i );
			OV3WithCurrentNode( ctx, pElement, [ & ] { bLoaded = pCursor->LoadYieldedCursor( ctx ); } );
			ctx.PopPath();
			if ( !bLoaded )
				delete pCursor;
		}
		ctx.PopPath();
	}
	// The cursors made for the documents took ids of the counter: it goes back to the saved value, unless a restored
	// cursor holds that id or a later one.
	m_nNextCursorID = nNextCursorID;
	for ( const CZeltoExecCursor *pCursor : m_YieldedCursors )
	{
		if ( pCursor->GetCursorID() >= 0 && uint32_t( pCursor->GetCursorID() ) >= m_nNextCursorID )
			m_nNextCursorID = uint32_t( pCursor->GetCursorID() ) + 1u;
	}

	Orvane3 *pSystemState = Direct( kSystemState );
	if ( pSystemState )
		ctx.PushMemberName( kSystemState );
	OV3WithCurrentNode( ctx, pSystemState ? pSystemState : &Orvane3::GlobalNull, [ & ] { ZeltoRuntimeServices()->LoadInstanceSystemState( this, ctx ); } );
	if ( pSystemState )
		ctx.PopPath();
}
