// Shared by the tests of values in documents: a free-standing node, a resource service that knows the bindings of a
// handle service, and one-call saves and loads of a typed value through fresh transfer contexts.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/resource_handle_service.h"
#include "engine/resource_service_interface.h"
#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_transfer.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/system/engine_interfaces.h"
#include "zelto_system/values/transfer_interfaces.h"
#include "zelto_system/values/value_document.h"

namespace values_test
{

// A free-standing node that releases what it holds.
struct FreeNode
{
	Orvane3 m_Node;
	FreeNode() { m_Node.InitNull(); }
	~FreeNode() { m_Node.ReleaseValue(); }
	FreeNode( const FreeNode & ) = delete;
	FreeNode &operator=( const FreeNode & ) = delete;
	Orvane3 *operator->() { return &m_Node; }
	Orvane3 *Get() { return &m_Node; }
};

// The module's resource service and handle utilities while it lives: resources are the bindings of the handle
// service, found by normalised name.
class ResourceWorld final : public IResourceService
{
public:
	ResourceWorld()
	{
		g_pResourceHandleUtils = &m_Utils;
		g_pResourceService = this;
	}
	~ResourceWorld()
	{
		g_pResourceService = nullptr;
		g_pResourceHandleUtils = nullptr;
	}
	ResourceWorld( const ResourceWorld & ) = delete;
	ResourceWorld &operator=( const ResourceWorld & ) = delete;

	IResourceTypeManager *FindTypeManager( uint64_t ) override { return nullptr; }
	void RegisterTypeManager( uint64_t, const char *, IResourceTypeManager * ) override {}
	void UnregisterTypeManager( IResourceTypeManager * ) override {}
	ResourceBinding_t *FindResource( const char *pszName ) override { return m_Utils.FindBinding( pszName ); }
	ResourceBinding_t *ResolveResource( const char *pszName ) override { return m_Utils.FindOrCreateBinding( pszName ); }
	ResourceBinding_t *AddManualResource( const char *, void * ) override { return nullptr; }
	ResourceBinding_t *FindOrLoadResourceSync( const char *pszName, const char * ) override { return m_Utils.FindBinding( pszName ); }

	// Makes a resource known (no reference taken).
	ResourceBinding_t *Add( const char *pName ) { return m_Utils.FindOrCreateBinding( pName ); }

	CResourceHandleUtils m_Utils;
};

enum class Interfaces
{
	None,  // a context with no transfer interface
	NoOps, // the system's no-operation bundle (load: also its resource-load interface)
};

// Saves the value into pNode through a fresh save context; returns the context's error text.
inline std::string SaveThrough( Orvane3 *pNode, const CZeltoValueFullType &type, const void *pValue, Interfaces interfaces = Interfaces::NoOps )
{
	COV3TransferSaveContext ctx;
	std::optional<CZeltoInterfaceHelpers_Save_NoOp> noOps;
	if ( interfaces == Interfaces::NoOps )
		noOps.emplace( ctx );
	ctx.PushNode( pNode );
	ZeltoSaveTypedValueToOV3( type, pValue, ctx );
	ctx.PopNode();
	return ctx.GetErrorString();
}

// Loads pNode into the live value through a fresh load context; returns the context's error text.
inline std::string LoadThrough( Orvane3 *pNode, const CZeltoValueFullType &type, void *pValue, Interfaces interfaces = Interfaces::NoOps )
{
	COV3TransferLoadContext ctx;
	std::optional<CZeltoInterfaceHelpers_Load_NoOp> noOps;
	if ( interfaces == Interfaces::NoOps )
	{
		noOps.emplace( ctx );
		ctx.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), noOps->ResourceLoadInterface() );
	}
	ctx.PushNode( pNode );
	ZeltoLoadTypedValueFromOV3( type, pValue, ctx );
	ctx.PopNode();
	return ctx.GetErrorString();
}

} // namespace values_test
