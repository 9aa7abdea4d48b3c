// The editor link: the open request reaches the graph editor tool only while the tool framework and the asset
// service are both connected.
#include <gtest/gtest.h>

#include "engine/asset_service.h"
#include "engine/tool_framework.h"
#include "support/test_domain_kit.h"
#include "zelto_system/runtime/editor_link.h"
#include "zelto_system/runtime/graph_instance.h"

namespace
{

// Sends the same open request under three connection states by swapping two process-wide pointers,
// then reads what the tool framework object recorded. The graph instance stays the same in each
// row, so the pointers alone decide between one message and none.
TEST( EditorLink, TheRequestNeedsTheToolFrameworkAndTheAssetService )
{
	tdkit::TestGraph graph;
	graph.Method( "Run" ).Trace( "run" );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	CToolFramework tools;
	CAssetService assets;
	const struct
	{
		const char *m_pszWhat;
		IToolFramework *m_pTools;
		IAssetService *m_pAssets;
		bool m_bSent;
	} kCases[] = {
		{ "both connected", &tools, &assets, true },
		{ "no asset service", &tools, nullptr, false },
		{ "no tool framework", nullptr, &assets, false },
	};
	for ( const auto &c : kCases )
	{
		SCOPED_TRACE( c.m_pszWhat );
		// One framework object serves all rows. Without this, the message of the first row would
		// still be counted in the two rows that expect none.
		tools.ClearMessages();
		g_pToolFramework = c.m_pTools;
		g_pAssetService = c.m_pAssets;
		ZeltoOpenGraphInEditor( td.GetGraphInstance(), 42 );
		ASSERT_EQ( tools.GetMessages().size(), c.m_bSent ? 1u : 0u );
		if ( c.m_bSent )
		{
			EXPECT_EQ( tools.GetMessages()[ 0 ].m_ToolName, "zelto_editor" );
			EXPECT_NE( tools.GetMessages()[ 0 ].m_Text.find( "highlight_node_id = i32 42" ), std::string::npos ) << tools.GetMessages()[ 0 ].m_Text;
		}
	}
	// Both globals point at locals of this test, so they have to be reset before those go away.
	g_pToolFramework = nullptr;
	g_pAssetService = nullptr;
}

} // namespace
