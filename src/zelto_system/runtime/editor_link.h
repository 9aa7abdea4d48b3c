// The request that opens a graph instance in the graph editor at a node.
#pragma once

#include <cstdint>

#include "engine/asset_service_interface.h"
#include "engine/tool_framework_interface.h"

class CBaseZeltoGraphInstance;

// The tool framework and the asset service; bound by the system's Connect, null before (and after Disconnect).
extern IToolFramework *g_pToolFramework;
extern IAssetService *g_pAssetService;

// Sends the editor tool "zelto_editor" the table {show_vzelto_file: the definition's resource name,
// highlight_instance_id: the instance id, highlight_node_id: the node}. Dropped silently unless both the tool framework and the asset service are connected.
void ZeltoOpenGraphInEditor( const CBaseZeltoGraphInstance *pInstance, int32_t nEditorNodeID );
