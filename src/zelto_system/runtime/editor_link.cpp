// The editor link: the open request sent to the graph editor tool.
#include "zelto_system/runtime/editor_link.h"

#include "foundation/documents/ov3_node.h"
#include "zelto_system/runtime/graph_instance.h"

// Packs a graph instance and a node id into a keyed table and posts it to the editor tool through
// process-wide interface pointers, which start null.
IToolFramework *g_pToolFramework = nullptr;
IAssetService *g_pAssetService = nullptr;

void ZeltoOpenGraphInEditor( const CBaseZeltoGraphInstance *pInstance, int32_t nEditorNodeID )
{
	// Returning before the table is made means these early exits have nothing to release.
	if ( !g_pToolFramework || !g_pAssetService || !pInstance )
		return;
	CResourceNameBuffer name;
	pInstance->m_hDef.GetResourceName( name );
	Orvane3 request;
	request.InitNull();
	request.MakeEmptyTable();
	request.InsertMember( OV3_MEMBER_NAME( "show_vzelto_file" ) )->SetString( name.Get() );
	request.InsertMember( OV3_MEMBER_NAME( "highlight_instance_id" ) )->SetUInt64( pInstance->GetInstanceID(), OV3_SUBTYPE_UINT32 );
	// Sent signed, unlike the instance id, so a node id of -1 arrives as -1.
	request.InsertMember( OV3_MEMBER_NAME( "highlight_node_id" ) )->SetInt32( nEditorNodeID );
	g_pToolFramework->PostMessageToTool( "zelto_editor", request );
	// The table is released by hand once the post has returned.
	request.ReleaseValue();
}
