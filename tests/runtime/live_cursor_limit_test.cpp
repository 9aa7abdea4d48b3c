// The live-cursor limit of an instance, lowered through its test seam: a graph that spawns waiting cursors without
// end is stopped as a runaway, a creation at the limit still happens, and one past it (from a graph, the host or a
// saved document) is refused with the report.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphdef/graphdef_documents.h"
#include "support/test_domain_kit.h"
#include "testkit.h"
#include "zelto_system/runtime/graph_instance.h"

namespace
{

using graphkit::Array;
using graphkit::Bool;
using graphkit::Doc;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

const char *const kRunaway = "Probable runaway cursor creation detected! Permanently disabling this graph instance";

Doc At( int nChunk, int nInstruction ) { return Table( { { "m_nDestChunk", Int( nChunk ) }, { "m_nInstruction", Int( nInstruction ) } } ); }

// "Spawn" enters a fire-cursors cell that launches nChildren children into "Child" (each waits an hour) and goes on
// at once: back into the same cell when bLoop (a flood), else to its end. The host may call "Child" itself.
void SpawnGraph( tdkit::TestGraph &graph, int nChildren, bool bLoop )
{
	tdkit::Entry &spawn = graph.Method( "Spawn" );
	tdkit::Entry &child = graph.Method( "Child" );
	child.Wait( 3600.0 );
	const int nNode = spawn.NewNode();
	const int nStart = spawn.Chunk().InstructionCount();
	const int nCell = graph.Builder().AddCell( Table( { { "_class", Text( "CZeltoCell_FireCursors" ) }, { "m_nEditorNodeID", Int( nNode ) },
		{ "m_Outflows", Array( std::vector<Doc>( size_t( nChildren ), At( child.ChunkIndex(), 0 ) ) ) }, { "m_bWaitForChildOutflows", Bool( false ) },
		{ "m_OnFinished", bLoop ? At( spawn.ChunkIndex(), nStart ) : At( -1, -1 ) } } ) );
	const Doc noArguments = Table( { { "m_Inparams", Table( {} ) }, { "m_Outparams", Table( {} ) } } );
	spawn.Chunk()
		.Add( graphkit::Code::CELL_INVOKE )
		.Invoke( graph.Builder().AddInvokeBinding( "CZeltoCell_FireCursors::Start", nCell, spawn.ChunkIndex(), nStart, noArguments ) )
		.Node( nNode );
}

int Occurrences( const std::string &text, const std::string &fragment )
{
	int n = 0;
	for ( size_t at = text.find( fragment ); at != std::string::npos; at = text.find( fragment, at + 1 ) )
		++n;
	return n;
}

TEST( LiveCursorLimit, AGraphThatSpawnsWithoutEndIsStoppedAsARunaway )
{
	tdkit::TestGraph graph;
	SpawnGraph( graph, 5, true );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	CBaseZeltoGraphInstance &instance = *td.GetGraphInstance();
	instance.SetLiveCursorLimitForTesting( 16 );

	testkit::LogCapture log;
	EXPECT_TRUE( td.CallMethodByName( "Spawn", nullptr, nullptr, nullptr ) );
	// Three passes fill the limit with the spawning cursor and 15 children; the fourth pass's first child is refused.
	EXPECT_EQ( Occurrences( log.AllText(), kRunaway ), 1 ) << log.AllText();
	EXPECT_FALSE( log.Contains( "Probable infinite loop" ) ) << log.AllText();
	EXPECT_TRUE( instance.IsPoisoned() );
	EXPECT_EQ( instance.GetLiveCursorCount(), 15 );
	EXPECT_EQ( instance.m_YieldedCursors.Count(), 15 );
}

TEST( LiveCursorLimit, ACreationAtTheLimitHappensAndTheNextIsRefused )
{
	tdkit::TestGraph graph;
	SpawnGraph( graph, 3, false );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	CBaseZeltoGraphInstance &instance = *td.GetGraphInstance();
	instance.SetLiveCursorLimitForTesting( 4 );

	testkit::LogCapture log;
	// The spawning cursor and its three children make four.
	EXPECT_TRUE( td.CallMethodByName( "Spawn", nullptr, nullptr, nullptr ) );
	EXPECT_EQ( instance.GetLiveCursorCount(), 3 );
	// The host's cursor is the fourth.
	EXPECT_TRUE( td.CallMethodByName( "Child", nullptr, nullptr, nullptr ) );
	EXPECT_EQ( instance.GetLiveCursorCount(), 4 );
	EXPECT_FALSE( log.Contains( kRunaway ) ) << log.AllText();
	EXPECT_FALSE( instance.IsPoisoned() );

	td.CallMethodByName( "Child", nullptr, nullptr, nullptr );
	EXPECT_EQ( Occurrences( log.AllText(), kRunaway ), 1 ) << log.AllText();
	EXPECT_TRUE( instance.IsPoisoned() );
	EXPECT_EQ( instance.GetLiveCursorCount(), 4 );
	EXPECT_EQ( instance.m_YieldedCursors.Count(), 4 );
}

// A saved instance of four waiting cursors restores whole under a limit of four; under three the fourth is refused.
TEST( LiveCursorLimit, ARestoredDocumentMakesNoCursorPastTheLimit )
{
	tdkit::TestGraph graph;
	SpawnGraph( graph, 4, false );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &saved = kit.Create( graph );
	ASSERT_TRUE( saved.CallMethodByName( "Spawn", nullptr, nullptr, nullptr ) );
	ASSERT_EQ( saved.GetGraphInstance()->m_YieldedCursors.Count(), 4 );
	graphdef_testing::CDocument document;
	tdkit::SaveInstance( *saved.GetGraphInstance(), document );

	struct Case
	{
		int32_t m_nLimit;
		int m_nRestored;
		bool m_bReported;
	};
	for ( const Case &c : { Case{ 4, 4, false }, Case{ 3, 3, true } } )
	{
		SCOPED_TRACE( "limit " + std::to_string( c.m_nLimit ) );
		IZeltoGraphInstance_TestDomain &restored = kit.Create( graph );
		CBaseZeltoGraphInstance &instance = *restored.GetGraphInstance();
		instance.SetLiveCursorLimitForTesting( c.m_nLimit );
		testkit::LogCapture log;
		tdkit::RestoreInstance( instance, document.Root() );
		EXPECT_EQ( instance.m_YieldedCursors.Count(), c.m_nRestored );
		EXPECT_EQ( instance.GetLiveCursorCount(), c.m_nRestored );
		EXPECT_EQ( log.Contains( kRunaway ), c.m_bReported ) << log.AllText();
	}
}

} // namespace
