// The fire-cursors cell driven through the test domain on the stepped clock: children that end in different frames,
// waiting for all of them or not, stopping the wait, the cancels, and a parent saved and restored mid-wait.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cells/child_cursor_testing.h"
#include "zelto_system/cells/fire_cursors_cell.h"
#include "zelto_system/runtime/cursor_cancel.h"
#include "zelto_system/runtime/exec_cursor.h"

namespace
{

using namespace childtest;
using graphkit::Array;
using graphkit::Bool;

constexpr double kNoWait = -1.0;

// "Run" traces "run" and starts the cell, whose outflows lead to one method chunk per child: child i traces "<i>",
// waits its seconds (none for kNoWait) and traces "<i> done". The cell goes on at "Finished" or "Canceled", which
// trace those words. "Stop" and "Cancel" call the cell's other inflows. A child that names -2 instead enters the same
// cell node again (so it waits there as a parent of its own).
void FireGraph( tdkit::TestGraph &graph, const std::vector<double> &waits, bool bWaitForChildren, double flTimerChild = kNoWait )
{
	tdkit::Entry &run = graph.Method( "Run" );
	const int nNode = run.NewNode();
	std::vector<Doc> outflows;
	for ( size_t i = 0; i < waits.size(); ++i )
	{
		tdkit::Entry &child = graph.Method( ( "Child" + std::to_string( i ) ).c_str() );
		outflows.push_back( At( child.ChunkIndex(), 0 ) );
		child.Trace( std::to_string( i ).c_str() );
		if ( waits[ i ] >= 0.0 )
			child.Wait( waits[ i ] );
		child.Trace( ( std::to_string( i ) + " done" ).c_str() );
	}
	if ( flTimerChild >= 0.0 )
	{
		// A child waiting at an interval timer without end: a cancel sends it on at the timer's completion, where it
		// waits once more before it ends.
		tdkit::Entry &timer = graph.Method( "TimerChild" );
		outflows.push_back( At( timer.ChunkIndex(), 0 ) );
		timer.Trace( "timer" );
		const int d = timer.Float( -1.0 ), w = timer.Float( 10.0 );
		const int nTimerNode = timer.NewNode();
		const int nStart = timer.Chunk().InstructionCount();
		const int nCell = graph.Builder().AddCell( Table( { { "_class", Text( "CZeltoCell_IntervalTimer" ) }, { "m_nEditorNodeID", Int( nTimerNode ) },
			{ "m_Completed", At( timer.ChunkIndex(), nStart + 2 ) } } ) );
		InvokeCell( graph, timer, "CZeltoCell_IntervalTimer::Start", nCell, nTimerNode,
			Map( { { "flDuration", Int( d ) }, { "flWaitInterval", Int( w ) } } ) );
		timer.Chunk().Add( graphkit::Code::RETURN_VOID ).Node( timer.NewNode() );
		timer.Trace( "timer stopped" );
		timer.Wait( flTimerChild );
		timer.Trace( "timer done" );
	}
	tdkit::Entry &finished = graph.Method( "Finished" );
	finished.Trace( "finished" );
	tdkit::Entry &canceled = graph.Method( "Canceled" );
	canceled.Trace( "canceled" );

	const int nCell = graph.Builder().AddCell( Table( { { "_class", Text( "CZeltoCell_FireCursors" ) }, { "m_nEditorNodeID", Int( nNode ) },
		{ "m_Outflows", Array( outflows ) }, { "m_bWaitForChildOutflows", Bool( bWaitForChildren ) },
		{ "m_OnFinished", At( finished.ChunkIndex(), 0 ) }, { "m_OnCanceled", At( canceled.ChunkIndex(), 0 ) } } ) );
	run.Trace( "run" );
	InvokeCell( graph, run, "CZeltoCell_FireCursors::Start", nCell, nNode );
	run.Trace( "after start" ); // reached only when the cell does not go on at Finished itself

	tdkit::Entry &stop = graph.Method( "Stop" );
	InvokeCell( graph, stop, "CZeltoCell_FireCursors::StopWaiting", nCell, nNode );
	stop.Trace( "not reached" );
	tdkit::Entry &cancel = graph.Method( "Cancel" );
	InvokeCell( graph, cancel, "CZeltoCell_FireCursors::Cancel", nCell, nNode );
	cancel.Trace( "not reached" );
}

// The cursor waiting at the fire-cursors cell, or null.
CZeltoExecCursor *WaitingParent( IZeltoGraphInstance_TestDomain &td )
{
	for ( CZeltoExecCursor *pCursor : Base( td ).m_YieldedCursors )
	{
		const ZeltoCursorYieldRecord_t *pYield = pCursor->GetYieldRecord();
		if ( pYield && pYield->m_pYieldingCell && pYield->m_pYieldingCell->IsA( "CZeltoCell_FireCursors" ) )
			return pCursor;
	}
	return nullptr;
}

size_t YieldedCount( IZeltoGraphInstance_TestDomain &td ) { return size_t( Base( td ).m_YieldedCursors.Count() ); }

// An instance of a FireGraph whose "Run" has been called.
struct Fired
{
	Fired( const std::vector<double> &waits, bool bWaitForChildren = true, double flTimerChild = kNoWait )
	{
		FireGraph( m_Graph, waits, bWaitForChildren, flTimerChild );
		m_pInstance = &m_Kit.Create( m_Graph );
		Call( "Run" );
	}
	void Call( const char *pszMethod ) { EXPECT_TRUE( m_pInstance->CallMethodByName( pszMethod, nullptr, nullptr, nullptr ) ) << pszMethod; }
	IZeltoGraphInstance_TestDomain &td() { return *m_pInstance; }

	tdkit::TestGraph m_Graph;
	tdkit::TestDomainKit m_Kit;
	IZeltoGraphInstance_TestDomain *m_pInstance = nullptr;
};

TEST( FireCursorsTrace, ChildrenRunAtOnceAndTheParentGoesOnWhenTheLastHasEnded )
{
	struct Case
	{
		const char *m_pszName;
		std::vector<double> m_Waits;
		bool m_bWait;
		std::vector<std::string> m_AtStart;
		Frames m_Expected;
	};
	const Case cases[] = {
		// The children end in frames 1 and 2; the parent goes on in the frame of the last.
		{ "waiting", { 1.0, 2.0 }, true, { "run", "0", "1" }, { { "0 done" }, { "1 done", "finished" }, {} } },
		// The order of the ends does not matter: the second child ends first.
		{ "last ends first", { 2.0, 1.0 }, true, { "run", "0", "1" }, { { "1 done" }, { "0 done", "finished" }, {} } },
		// Children that end in their first run are not waited for, yet the parent still goes on through the frame.
		{ "ended at once", { kNoWait, kNoWait }, true, { "run", "0", "0 done", "1", "1 done" }, { { "finished" }, {}, {} } },
		{ "no outflows", {}, true, { "run" }, { { "finished" }, {}, {} } },
		// Without waiting the parent goes on at Finished inside Start, the children on their own.
		{ "not waiting", { 1.0, 2.0 }, false, { "run", "0", "1", "finished" }, { { "0 done" }, { "1 done" }, {} } },
		{ "not waiting, no outflows", {}, false, { "run", "finished" }, { {}, {}, {} } },
	};
	for ( const Case &test : cases )
	{
		SCOPED_TRACE( test.m_pszName );
		Fired f( test.m_Waits, test.m_bWait );
		EXPECT_EQ( tdkit::Trace( f.td() ), test.m_AtStart );
		EXPECT_EQ( TracePerFrame( f.m_Kit, f.td(), 3 ), test.m_Expected );
		EXPECT_EQ( YieldedCount( f.td() ), 0u );
	}
}

// Only the children of their own parent count: two parents at one cell each wait for theirs.
TEST( FireCursorsTrace, TwoParentsAtOneCellWaitEachForItsOwnChildren )
{
	Fired f( { 1.0 } );
	f.m_Kit.Frames( f.td(), 1, 0.5 );
	f.Call( "Run" );
	EXPECT_EQ( TracePerFrame( f.m_Kit, f.td(), 3, 0.5 ), ( Frames{ { "0 done", "finished" }, { "0 done", "finished" }, {} } ) );
	EXPECT_EQ( YieldedCount( f.td() ), 0u );
}

// A child that enters the same cell node waits there as a parent of its own and is not waited for by its parent.
TEST( FireCursorsTrace, AChildWaitingAtTheSameNodeIsNotWaitedFor )
{
	tdkit::TestGraph graph;
	tdkit::Entry &run = graph.Method( "Run" );
	const int nNode = run.NewNode();
	tdkit::Entry &again = graph.Method( "Again" );
	tdkit::Entry &finished = graph.Method( "Finished" );
	finished.Trace( "finished" );
	tdkit::Entry &grandchild = graph.Method( "Grandchild" );
	grandchild.Wait( 2.0 );
	grandchild.Trace( "grandchild done" );
	// The outer cell's child enters the inner cell, whose child waits 2 s: the inner parent waits, the outer does not.
	const int nInner = graph.Builder().AddCell( Table( { { "_class", Text( "CZeltoCell_FireCursors" ) }, { "m_nEditorNodeID", Int( nNode ) },
		{ "m_Outflows", Array( { At( grandchild.ChunkIndex(), 0 ) } ) }, { "m_OnFinished", At( finished.ChunkIndex(), 0 ) } } ) );
	const int nOuter = graph.Builder().AddCell( Table( { { "_class", Text( "CZeltoCell_FireCursors" ) }, { "m_nEditorNodeID", Int( nNode ) },
		{ "m_Outflows", Array( { At( again.ChunkIndex(), 0 ) } ) }, { "m_OnFinished", At( finished.ChunkIndex(), 0 ) } } ) );
	InvokeCell( graph, run, "CZeltoCell_FireCursors::Start", nOuter, nNode );
	InvokeCell( graph, again, "CZeltoCell_FireCursors::Start", nInner, nNode );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_EQ( TracePerFrame( kit, td, 3 ), ( Frames{ { "finished" }, { "grandchild done", "finished" }, {} } ) );
}

// Stop Waiting sends the parent on at Finished in the next frame while its children run on; the stopping flow ends
// at the stop.
TEST( FireCursorsTrace, StopWaitingLetsTheParentGoOnWhileTheChildrenRun )
{
	Fired f( { 1.0, 2.0 } );
	f.m_Kit.Frames( f.td(), 1, 0.5 );
	f.Call( "Stop" );
	EXPECT_EQ( TracePerFrame( f.m_Kit, f.td(), 3, 0.5 ), ( Frames{ { "finished", "0 done" }, {}, { "1 done" } } ) );
	EXPECT_TRUE( tdkit::TraceIs( f.td(), { "run", "0", "1", "finished", "0 done", "1 done" } ) );
}

// The cancels of a waiting parent, by priority: what each frame traces from the cancel on.
TEST( FireCursorsTrace, ACanceledParentPassesTheCancelOnAndGoesOnAtCanceled )
{
	struct Case
	{
		const char *m_pszName;
		ZeltoCursorCancelPriority_t m_nPriority;
		double m_flTimerChild;
		Frames m_Expected;
	};
	const Case cases[] = {
		// The children at their waits end at once; the parent goes on at Canceled in the next frame.
		{ "hard", ZeltoCursorCancelPriority_t::HardCancel, kNoWait, { { "canceled" }, {}, {} } },
		{ "soft", ZeltoCursorCancelPriority_t::SoftCancel, kNoWait, { { "canceled" }, {}, {} } },
		// Only the parent is marked: it waits for its untouched children and then completes Canceled, never
		// reaching Finished.
		{ "on succeeded", ZeltoCursorCancelPriority_t::CancelOnSucceeded, kNoWait, { { "0 done" }, { "1 done" }, {} } },
		// A child that goes on after its cancel (the timer's completion, then a wait) keeps the parent waiting.
		{ "child goes on", ZeltoCursorCancelPriority_t::HardCancel, 1.0, { { "timer stopped" }, { "timer done", "canceled" }, {} } },
	};
	for ( const Case &test : cases )
	{
		SCOPED_TRACE( test.m_pszName );
		Fired f( { 1.0, 2.0 }, true, test.m_flTimerChild );
		f.m_Kit.Frames( f.td(), 1, 0.5 );
		CZeltoExecCursor *pParent = WaitingParent( f.td() );
		ASSERT_NE( pParent, nullptr );
		ZeltoApplyCursorCancel( pParent, test.m_nPriority );
		EXPECT_EQ( TracePerFrame( f.m_Kit, f.td(), 3 ), test.m_Expected );
		EXPECT_EQ( YieldedCount( f.td() ), 0u );
	}
}

// The Cancel inflow hard-cancels every parent waiting at the cell, and their children with them.
TEST( FireCursorsTrace, TheCancelInflowCancelsTheWaitingParentsAndTheirChildren )
{
	Fired f( { 1.0, 2.0 } );
	f.Call( "Run" );
	f.Call( "Cancel" );
	EXPECT_EQ( YieldedCount( f.td() ), 2u ); // the parents, their resumes pending
	EXPECT_EQ( TracePerFrame( f.m_Kit, f.td(), 3 ), ( Frames{ { "canceled", "canceled" }, {}, {} } ) );
	EXPECT_EQ( YieldedCount( f.td() ), 0u );
}

// Saved while the parent waits (after its first child ended) and restored, the instance traces what it would have.
TEST( FireCursorsTrace, ARestoredParentWaitsForTheRestOfItsChildren )
{
	const Frames expected = { { "1 done" }, { "2 done", "finished" }, {} };
	{
		Fired f( { 1.0, 2.0, 3.0 } );
		f.m_Kit.Frames( f.td(), 1, 1.5 );
		EXPECT_EQ( TracePerFrame( f.m_Kit, f.td(), 3 ), expected );
	}
	Fired f( { 1.0, 2.0, 3.0 } );
	f.m_Kit.Frames( f.td(), 1, 1.5 );
	Restored restored( f.m_Kit, { &f.td() } );
	EXPECT_EQ( TracePerFrame( f.m_Kit, restored[ 0 ], 3 ), expected );
	EXPECT_EQ( YieldedCount( restored[ 0 ] ), 0u );
}

} // namespace
