// COV3Transfer_ResourceLoadInterface: how a definition being loaded for the resource service resolves the resources
// its document refers to: by normalised name, through the service's load request, for the binding being loaded.
//
// Rules to keep:
//  - it lives on the stack of the load that registers it, beside the load context, and owns nothing;
//  - only texts of the resource-reference subtype name resources: any other text is an error of the document;
//  - an empty name, or one that does not normalise to a name, is the null handle and no error.
#pragma once

#include <cstdint>

#include "engine/resource_binding.h"
#include "zelto_system/values/value_transfer_interfaces.h"

class IResourceLoadRequest;

class COV3Transfer_ResourceLoadInterface final : public IOV3TransferInterface_ResourceLoad
{
public:
	COV3Transfer_ResourceLoadInterface( IResourceLoadRequest *pLoadRequest, ResourceBinding_t *pResourceBinding )
		: m_pLoadRequest( pLoadRequest ), m_pResourceBinding( pResourceBinding )
	{
	}

	// The node's text into the handle: empty releases it (true); a text not of the resource-reference subtype reports
	// "Tried to load resource reference '%s' from a value without a resource reference specific type." (false); a
	// name that does not normalise for the type, or normalises to nothing, releases it (true); otherwise the handle
	// takes the binding the request resolves the name to, true when it resolved one.
	bool LoadResourceHandle( COV3TransferLoadContext &ctx, Orvane3 *pNode, uint64_t nResourceType, CStrongHandle *pHandle ) override;

	// Fields, in this order.
	IResourceLoadRequest *m_pLoadRequest;
	ResourceBinding_t *m_pResourceBinding; // the resource being loaded
};
