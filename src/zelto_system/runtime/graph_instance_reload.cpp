// A graph instance across a replacement of its definition: it saves itself whole into a snapshot document before the
// swap and rebuilds itself from it afterwards, keeping its id and its registration.
//
// Rules to keep:
//  - the snapshot is the saved-instance document, so everything a save carries (variables, cell states, yielded
//    cursors, history, listeners, the system's pending work) crosses the reload, and what a restore checks (cursor
//    positions, cell states) is checked against the new definition;
//  - between the two calls the instance holds no values and no cursors;
//  - a snapshot that restores with errors is said so on the "Zelto" channel with the restore's errors: nobody else
//    sees the reload's load context.
#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_transfer.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/handles/resource_name.h"
#include "zelto_system/interfaces/zelto_system_listeners.h"
#include "zelto_system/runtime/cursor_documents.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/values/transfer_interfaces.h"

namespace
{

void TraceReload( const char *pszWhat, const CBaseZeltoGraphInstance &instance )
{
	if ( !LoggingSystem_IsChannelEnabled( ZeltoLogChannel(), LS_MESSAGE ) )
		return;
	CResourceNameBuffer name;
	instance.m_hDef.GetResourceName( name );
	LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE, "CBaseZeltoGraphInstance::%s( %p ) %s\n", pszWhat, static_cast<const void *>( &instance ),
		name.Get() );
}

} // namespace

void CBaseZeltoGraphInstance::StartGraphReload( Orvane3 *pSnapshot )
{
	TraceReload( "StartGraphReload", *this );
	if ( pSnapshot )
	{
		COV3TransferSaveContext context;
		CZeltoInterfaceHelpers_Save_NoOp interfaces( context );
		if ( !pSnapshot->IsTable() )
			pSnapshot->MakeEmptyTable();
		context.PushNode( pSnapshot );
		SaveInstanceState( context );
		context.PopNode();
	}
	Shutdown( true );
}

void CBaseZeltoGraphInstance::EndGraphReload( Orvane3 *pSnapshot, IZeltoReloadListener *pListener )
{
	TraceReload( "EndGraphReload", *this );
	COV3TransferLoadContext context;
	COV3Transfer_EmptyResourceLoadInterface resources;
	context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), static_cast<IOV3TransferInterface_ResourceLoad *>( &resources ) );
	if ( pListener )
		context.AddTransferInterface( ZeltoReloadListenerInterfaceKey(), pListener );
	CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
	context.PushNode( pSnapshot ? pSnapshot : &Orvane3::GlobalNull );
	LoadInstanceState( context, true );
	context.PopNode();
	const char *pszErrors = context.GetErrorString();
	if ( !context.IsOk() || ( pszErrors && *pszErrors ) )
	{
		CResourceNameBuffer name;
		m_hDef.GetResourceName( name );
		LoggingSystem_Log( ZeltoLogChannel(), LS_WARNING, "CBaseZeltoGraphInstance::EndGraphReload( %p ) %s restored with errors:\n%s\n",
			static_cast<const void *>( this ), name.Get(), pszErrors && *pszErrors ? pszErrors : "the restore failed" );
	}
}
