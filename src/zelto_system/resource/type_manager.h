// CZeltoTypeManager: the object through which the resource service turns graph-definition resources (type
// "vzelto") into definitions. One exists, embedded in the system object, which registers it with the resource service
// under the graph resource type code.
//
// The load path is this layer's: the base's LoadResource (version, document, the load's one notice), Allocate (the
// domain's loader, the record), the loader's LoadGraphDef, which is the definition load of graphdef_load.h.
//
// Rules to keep:
//  - a definition's domain picks its loader, and the definition's invokes resolve against that loader's bindings; with minimal definition loading on, a domain no loader knows falls back
//    to the head of the module's loader list;
//  - the system's per-resource record lives on the one live definition of a resource: a first load creates it, a
//    reload moves it off the live definition when the new one is built (BeginGraphReload), and the reloaded status
//    attaches it to whatever definition is live then (EndGraphReload) - after a failed reload, the old one again;
//  - a definition is freed only here (Deallocate), with its record when the system's map still holds that record.
#pragma once

#include <cstdint>

#include "kovo0/ov3_file.h"
#include "zelto_system/handles/resource_name.h"
#include "zelto_system/resource/ov3_resource_type_manager.h"

class CZeltoGraphDef;

// The resource type name the type manager is registered under.
#define ZELTO_GRAPH_DEF_RESOURCE_TYPE_NAME "RESOURCE_TYPE_ZELTO_GRAPH_DEF"

// The only resource version of graph-definition resources.
constexpr uint32_t ZELTO_GRAPH_DEF_RESOURCE_VERSION = 0;

class CZeltoTypeManager final : public COV3ResourceTypeManager<ZeltoResourceTypeCode>
{
public:
	CZeltoTypeManager() : COV3ResourceTypeManager( ZELTO_GRAPH_DEF_RESOURCE_VERSION, OV3_FORMAT_VZELTO_C2 ) {}
	~CZeltoTypeManager() = default;
	CZeltoTypeManager( const CZeltoTypeManager & ) = delete;
	CZeltoTypeManager &operator=( const CZeltoTypeManager & ) = delete;

	// The reloaded status (2) for a binding with a live definition: the system's reload ends on that definition.
	void OnResourceStatusChanged( ResourceBinding_t *pBinding, int32_t nStatus ) override;
	// A failed reload of a resource not in the compile-error state keeps the live definition (its reload stays
	// begun); everything else is freed through Deallocate (a live definition whose reload had begun ends it first).
	void DeallocateResource( void *pObject, IResourceDeallocationRequest *pRequest ) override;

	// A new definition from the document's root (a CZeltoGraphDef), or null.
	void *Allocate( ResourceBinding_t *pBinding, uint64_t nPassThrough, const Orvane3 *pRoot, IResourceLoadRequest *pRequest ) override;
	// Frees the definition and the system's record it holds.
	void Deallocate( ResourceBinding_t *pBinding, void *pObject ) override;
};
