// The definition load: a definition from the document of a graph resource, for the loader that builds it.
#include "zelto_system/resource/graphdef_load.h"

#include "engine/resource_service_interface.h"
#include "foundation/documents/ov3_transfer.h"
#include "kovo0/bufferstring.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/graphdef/record_classes.h"
#include "zelto_system/handles/resource_name.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/resource/resource_load_interface.h"
#include "zelto_system/values/schema_glue.h"
#include "zelto_system/values/transfer_interfaces.h"

CZeltoGraphDef *ZeltoLoadGraphDef( const CZeltoDomainScopeLoader &loader, ResourceBinding_t *pResource, const Orvane3 *pRoot,
	IResourceLoadRequest *pLoadRequest )
{
	COV3TransferLoadContext context;
	CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
	// With a request, names resolve through the resource service for this resource; without one, as any name does.
	COV3Transfer_ResourceLoadInterface requestResources( pLoadRequest, pResource );
	IOV3TransferInterface_ResourceLoad *pResourceLoad =
		pLoadRequest ? static_cast<IOV3TransferInterface_ResourceLoad *>( &requestResources ) : interfaces.ResourceLoadInterface();
	context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), pResourceLoad );
	// Only read: the post-load pass looks the definition's bindings up in it.
	context.AddTransferInterface( OV3_MEMBER_NAME( ZELTO_TRANSFER_INTERFACE_DOMAIN_SCOPE_LOADER ), const_cast<CZeltoDomainScopeLoader *>( &loader ) );

	CZeltoGraphDef *pDef = nullptr;
	if ( pRoot && !pRoot->IsNull() )
	{
		pDef = ZeltoCreateRecord<CZeltoGraphDef>( context, "CZeltoGraphDef" );
		if ( pDef )
		{
			// Loaders only read the nodes they enter.
			context.PushNode( const_cast<Orvane3 *>( pRoot ) );
			if ( context.CheckDepthLimit() )
				pDef->LoadFromOV3( context );
			context.PopNode();
			if ( context.IsOk() )
				return pDef;
		}
	}

	CResourceNameBuffer name;
	CStrongHandle::GetBindingResourceName( pResource, name );
	if ( LoggingSystem_IsChannelEnabled( ZeltoLogChannel(), LS_ERROR ) )
	{
		CBufferStringN<256> message;
		message.Format( "Failed to load %s: %s", name.Get(), context.GetErrorString() );
		LoggingSystem_Log( ZeltoLogChannel(), LS_ERROR, "%s\n", message.Get() );
	}
	if ( pDef )
		ZeltoSchemaDeleteObject( pDef );
	if ( pLoadRequest )
		pLoadRequest->OnLoadFailed();
	return nullptr;
}

void ZeltoGraphDefLoadStaticInit() { ZeltoInstallGraphDefLoader( &ZeltoLoadGraphDef ); }
