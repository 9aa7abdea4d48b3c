// The test domain's yielding cells on the stepped clock: the wait cell with its per-cursor state (where each way out
// of the wait goes on, the state a saved waiting cursor carries and gets back), and the two-child cell (its children
// and resume second by second, its step saved and restored).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphdef/graphdef_documents.h"
#include "support/test_domain_kit.h"
#include "zelto_system/runtime/cursor_handle.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/system/test_domain_services.h"
#include "zelto_system/test_domains/test_domain_interface.h"

namespace
{

using graphdef_testing::CDocument;
using graphkit::Bool;
using graphkit::Code;
using graphkit::Doc;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

Doc Map( std::vector<std::pair<std::string, Doc>> inputs )
{
	return Table( { { "m_Inparams", Table( std::move( inputs ) ) }, { "m_Outparams", Table( {} ) } } );
}

Doc To( const tdkit::Entry &entry, int nInstruction, std::vector<std::pair<std::string, Doc>> registers = {} )
{
	return Table( { { "m_nDestChunk", Int( entry.ChunkIndex() ) }, { "m_nInstruction", Int( nInstruction ) },
		{ "m_OutflowRegisterMap", Table( { { "m_Outparams", Table( std::move( registers ) ) } } ) } } );
}

// A CELL_INVOKE of the binding on the cell (an index AddCell gave).
void Invoke( tdkit::TestGraph &graph, tdkit::Entry &entry, const char *pszBinding, int nCell, int nNode, Doc map )
{
	const int nAt = entry.Chunk().InstructionCount();
	entry.Chunk().Add( Code::CELL_INVOKE ).Invoke( graph.Builder().AddInvokeBinding( pszBinding, nCell, entry.ChunkIndex(), nAt, std::move( map ) ) ).Node( nNode );
}

void Ret( tdkit::Entry &entry ) { entry.Chunk().Add( Code::RETURN_VOID ).Node( entry.NewNode() ); }

// "Kill" cancels every other cursor of the instance.
void KillMethod( tdkit::TestGraph &graph )
{
	tdkit::Entry &kill = graph.Method( "Kill" );
	const int nKill = kill.Chunk().InstructionCount();
	kill.Chunk()
		.Add( Code::LIBRARY_INVOKE )
		.Invoke( graph.Builder().AddInvokeBinding( "CZeltoCursorFuncs::KillAllOtherCursors", -1, kill.ChunkIndex(), nKill, Map( {} ) ) )
		.Node( kill.NewNode() );
}

// "Run" waits at the wait cell; the wait's end traces "resumed", a cancel "canceled", a failing cancel "failed".
// "Fail" enters FailImmediately and would trace "after" if it went on.
void WaitGraph( tdkit::TestGraph &graph, double flDuration, bool bFailOnCancel )
{
	tdkit::Entry &run = graph.Method( "Run" );
	const int d = run.Float( flDuration );
	const int f = run.Const( "ZVAL_BOOL", Bool( bFailOnCancel ) );
	const int nAt = run.Chunk().InstructionCount();
	const int nNode = run.NewNode();
	// After the wait: a return, then three blocks of a trace (two instructions) and a return.
	const int nCell = graph.Builder().AddCell( Table( { { "_class", Text( "CZeltoCell_TestWaitWithCursorState" ) }, { "m_nEditorNodeID", Int( nNode ) },
		{ "m_WakeResume", To( run, nAt + 2 ) }, { "m_WakeCancel", To( run, nAt + 5 ) }, { "m_WakeFail", To( run, nAt + 8 ) } } ) );
	Invoke( graph, run, "CZeltoCell_TestWaitWithCursorState::Wait", nCell, nNode, Map( { { "flDurationSec", Int( d ) }, { "bFailOnCancel", Int( f ) } } ) );
	Ret( run );
	run.Trace( "resumed" );
	Ret( run );
	run.Trace( "canceled" );
	Ret( run );
	run.Trace( "failed" );
	Ret( run );

	tdkit::Entry &fail = graph.Method( "Fail" );
	Invoke( graph, fail, "CZeltoCell_TestWaitWithCursorState::FailImmediately", nCell, nNode, Map( {} ) );
	fail.Trace( "after" );
	KillMethod( graph );
}

CBaseZeltoGraphInstance &Base( IZeltoGraphInstance_TestDomain &td ) { return *dynamic_cast<CBaseZeltoGraphInstance *>( &td ); }

int YieldedCursors( IZeltoGraphInstance_TestDomain &td )
{
	CUtlVector<ZeltoCursorHandle_t> handles;
	Base( td ).GetYieldedCursorHandles( handles );
	return handles.Count();
}

// What each of the frames (stepped by flStep) traced; the method is called before the frame of that index.
using Frames = std::vector<std::vector<std::string>>;
Frames TracePerFrame( tdkit::TestDomainKit &kit, IZeltoGraphInstance_TestDomain &td, int nFrames, double flStep, int nCallBefore = -1,
	const char *pszMethod = "Kill" )
{
	Frames frames;
	size_t nSeen = tdkit::Trace( td ).size();
	for ( int i = 0; i < nFrames; ++i )
	{
		if ( i == nCallBefore )
		{
			EXPECT_TRUE( td.CallMethodByName( pszMethod, nullptr, nullptr, nullptr ) );
		}
		kit.Frames( td, 1, flStep );
		const std::vector<std::string> all = tdkit::Trace( td );
		frames.emplace_back( all.begin() + std::ptrdiff_t( nSeen ), all.end() );
		nSeen = all.size();
	}
	return frames;
}

// A fresh instance of the domain restored from the document on the stepped clock at the save time; the instance goes
// with the pointer.
std::unique_ptr<CBaseZeltoGraphInstance> Restore( CDocument &document, double flSaveTime )
{
	std::unique_ptr<CBaseZeltoGraphInstance> pFresh( ZeltoGetTestDomainMaker()->m_pfnCreate( "TestDomain" ) );
	IZeltoGraphInstance_TestDomain &restored = *ZeltoGetTestDomainMaker()->m_pfnInterfaceOf( pFresh.get() );
	restored.SetQuietTracepoints();
	restored.SetExplicitTimeStepping( true );
	restored.SetExplicitClockTime( flSaveTime );
	EXPECT_EQ( tdkit::RestoreInstance( *pFresh, document.Root() ), "" );
	return pFresh;
}

TEST( TestWaitCellTrace, EachWayOutOfTheWaitGoesOnWhereItsResultLeads )
{
	const struct
	{
		double m_flDuration;
		bool m_bFailOnCancel;
		int m_nKillBefore;
		Frames m_Expected;
	} kCases[] = {
		{ 1.5, false, -1, { {}, { "resumed" }, {} } },
		// A wait of 0 resumes through its scheduled resume, once: the stale wake entry does nothing.
		{ 0.0, false, -1, { { "resumed" }, {}, {} } },
		{ -0.0, true, -1, { { "resumed" }, {}, {} } },
		// A negative wait counts as 0 on the wake list.
		{ -1.0, false, -1, { { "resumed" }, {}, {} } },
		{ 10.0, false, 1, { {}, { "canceled" }, {} } },
		{ 10.0, true, 1, { {}, { "failed" }, {} } },
	};
	for ( const auto &c : kCases )
	{
		SCOPED_TRACE( std::to_string( c.m_flDuration ) + ( c.m_bFailOnCancel ? " fail on cancel" : "" ) );
		tdkit::TestGraph graph;
		WaitGraph( graph, c.m_flDuration, c.m_bFailOnCancel );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
		ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
		EXPECT_TRUE( tdkit::Trace( td ).empty() );
		EXPECT_EQ( YieldedCursors( td ), 1 );
		EXPECT_EQ( TracePerFrame( kit, td, 3, 1.0, c.m_nKillBefore ), c.m_Expected );
		EXPECT_EQ( YieldedCursors( td ), 0 );
	}
}

TEST( TestWaitCellTrace, FailImmediatelyEndsTheCursorAndLeavesNoWaitBehind )
{
	tdkit::TestGraph graph;
	WaitGraph( graph, 1.0, false );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Fail", nullptr, nullptr, nullptr ) );
	kit.Frames( td, 2, 1.0 );
	EXPECT_TRUE( tdkit::Trace( td ).empty() );
	EXPECT_EQ( YieldedCursors( td ), 0 );
}

// A saved waiting cursor carries its wait and its fail-on-cancel in its state; restored, it waits out the rest of the
// time, and a cancel still fails it when the wait asked for that.
TEST( TestWaitCellTrace, ASavedWaitKeepsItsStateAcrossTheRestore )
{
	const struct
	{
		bool m_bFailOnCancel;
		int m_nKillBefore;
		Frames m_Expected;
	} kCases[] = {
		{ false, -1, { {}, { "resumed" }, {} } },
		{ true, -1, { {}, { "resumed" }, {} } },
		{ true, 0, { { "failed" }, {}, {} } },
		{ false, 0, { { "canceled" }, {}, {} } },
	};
	for ( const auto &c : kCases )
	{
		SCOPED_TRACE( std::string( c.m_bFailOnCancel ? "fail on cancel" : "cancel" ) + " kill " + std::to_string( c.m_nKillBefore ) );
		tdkit::TestGraph graph;
		WaitGraph( graph, 2.5, c.m_bFailOnCancel );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &saved = kit.Create( graph );
		ASSERT_TRUE( saved.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
		kit.Frames( saved, 1, 1.0 );
		CDocument document;
		tdkit::SaveInstance( Base( saved ), document );
		const double flSaveTime = ZeltoGetExplicitTestTime();
		kit.Destroy( saved );

		const std::string text = document.Describe();
		EXPECT_NE( text.find( "flWaitValue" ), std::string::npos ) << text;
		EXPECT_NE( text.find( "bFailOnCancel" ), std::string::npos ) << text;

		std::unique_ptr<CBaseZeltoGraphInstance> pRestored = Restore( document, flSaveTime );
		IZeltoGraphInstance_TestDomain &restored = *ZeltoGetTestDomainMaker()->m_pfnInterfaceOf( pRestored.get() );
		EXPECT_EQ( YieldedCursors( restored ), 1 );
		EXPECT_EQ( TracePerFrame( kit, restored, 3, 1.0, c.m_nKillBefore ), c.m_Expected );
	}
}

// "Run" enters Start; the children trace their values, the resumed cursor its value and "resumed". The declared
// outflows m_Out1 and m_YieldResume2 lead to traces that must never appear. "Stop" enters Stop and traces "stopped".
void TwoChildGraph( tdkit::TestGraph &graph, bool bConnectFirstChild = true )
{
	tdkit::Entry &run = graph.Method( "Run" );
	const int r1 = run.Int( -1 );
	const int r2 = run.Text( "unset" );
	const int r3 = run.Int( -1 );
	const int nAt = run.Chunk().InstructionCount();
	const int nNode = run.NewNode();
	// After Start: a return; child 1 (trace, return), child 2 (trace, return), the resume (trace, trace, return), then
	// the two declared outflows (trace, return each).
	std::vector<std::pair<std::string, Doc>> cell = { { "_class", Text( "CZeltoCell_Test_MultiOutflow_WithParams_Yielding" ) },
		{ "m_nEditorNodeID", Int( nNode ) }, { "m_AsyncChild2", To( run, nAt + 4, { { "pAsyncRet2", Int( r2 ) } } ) },
		{ "m_YieldResume1", To( run, nAt + 6, { { "nYieldArg1", Int( r3 ) } } ) }, { "m_Out1", To( run, nAt + 10 ) },
		{ "m_YieldResume2", To( run, nAt + 13 ) } };
	if ( bConnectFirstChild )
		cell.push_back( { "m_AsyncChild1", To( run, nAt + 2, { { "nAsyncRet1", Int( r1 ) } } ) } );
	const int nCell = graph.Builder().AddCell( Table( std::move( cell ) ) );
	Invoke( graph, run, "CZeltoCell_Test_MultiOutflow_WithParams_Yielding::Start", nCell, nNode, Map( {} ) );
	Ret( run );
	run.TraceValue( r1 );
	Ret( run );
	run.TraceValue( r2 );
	Ret( run );
	run.TraceValue( r3 ).Trace( "resumed" );
	Ret( run );
	EXPECT_EQ( run.Chunk().InstructionCount(), nAt + 10 );
	run.Trace( "out1" );
	Ret( run );
	run.Trace( "resume2" );
	Ret( run );

	tdkit::Entry &stop = graph.Method( "Stop" );
	Invoke( graph, stop, "CZeltoCell_Test_MultiOutflow_WithParams_Yielding::Stop", nCell, nNode, Map( {} ) );
	stop.Trace( "stopped" );
}

TEST( TwoChildCellTrace, ChildrenAtTheFirstAndSecondSecondAndTheResumeAtTheThird )
{
	tdkit::TestGraph graph;
	TwoChildGraph( graph );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	kit.Frames( td, 1, 0.5 );
	EXPECT_TRUE( tdkit::Trace( td ).empty() ) << "less than a second launches nothing";
	// Stop leaves the waiting cursor alone.
	EXPECT_EQ( TracePerFrame( kit, td, 5, 1.0, 1, "Stop" ), ( Frames{ { "111" }, { "stopped", "222" }, { "333", "resumed" }, {}, {} } ) );
	EXPECT_EQ( YieldedCursors( td ), 0 );
}

TEST( TwoChildCellTrace, AnUnconnectedFirstChildLaunchesNothingAndTheSequenceGoesOn )
{
	tdkit::TestGraph graph;
	TwoChildGraph( graph, false );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_EQ( TracePerFrame( kit, td, 4, 1.0 ), ( Frames{ {}, { "222" }, { "333", "resumed" }, {} } ) );
}

// Saved after the first child, the restored cursor goes on with the second child at the next wake.
TEST( TwoChildCellTrace, ASavedSequenceGoesOnFromItsStep )
{
	tdkit::TestGraph graph;
	TwoChildGraph( graph );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &saved = kit.Create( graph );
	ASSERT_TRUE( saved.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_EQ( TracePerFrame( kit, saved, 1, 1.0 ), ( Frames{ { "111" } } ) );
	CDocument document;
	tdkit::SaveInstance( Base( saved ), document );
	const double flSaveTime = ZeltoGetExplicitTestTime();
	kit.Destroy( saved );
	EXPECT_NE( document.Describe().find( "nTestStep" ), std::string::npos ) << document.Describe();

	std::unique_ptr<CBaseZeltoGraphInstance> pRestored = Restore( document, flSaveTime );
	IZeltoGraphInstance_TestDomain &restored = *ZeltoGetTestDomainMaker()->m_pfnInterfaceOf( pRestored.get() );
	EXPECT_EQ( TracePerFrame( kit, restored, 3, 1.0 ), ( Frames{ { "222" }, { "333", "resumed" }, {} } ) );
}

} // namespace
