// The timeline driven through the test domain on the stepped clock: the frames (and passes) its events fire in, the
// wait for children that still run, a stop mid-play, and a save and restore mid-run.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cells/cell_trace_testing.h"
#include "support/test_domain_kit.h"
#include "support/test_domain_restore.h"
#include "zelto_system/cells/timeline_cell.h"
#include "zelto_system/cells/yield_wait_cells.h"
#include "zelto_system/runtime/cursor_handle.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/test_domains/test_domain_interface.h"

namespace
{

using namespace celltrace;

// What the child of an event does after it traces "e<i>".
enum class Child
{
	ENDS,  // ends at once
	WAITS, // waits m_flChildWait seconds, then traces "e<i> end"
	TIMER, // runs an interval timer without end (ticks "e<i> tick" every second) until it is stopped or canceled,
	       // then traces "e<i> timer done"
	KILLS, // hard-cancels every other cursor of the instance
};

struct Event
{
	double m_flDelay;
	Child m_nChild = Child::ENDS;
	double m_flChildWait = 0.0;
};

// "Run" plays a timeline of the events: each child traces "e<i>" and does what its event says; the playing cursor
// traces "finished" or "canceled" (unless the cancel leads nowhere). "Stop" stops the timeline.
void TimelineGraph( tdkit::TestGraph &graph, const std::vector<Event> &events, bool bWaitForChildren = true, bool bCanceledNowhere = false )
{
	tdkit::Entry &run = graph.Method( "Run" );
	graphkit::ChunkBuilder &chunk = run.Chunk();
	const int c = run.ChunkIndex();
	auto addTimeline = InvokeLater( graph, run, "CZeltoCell_Timeline::Start", Map( {} ) );
	chunk.Add( Code::RETURN_VOID ).Node( run.NewNode() );

	std::vector<Doc> eventDocs;
	for ( size_t e = 0; e < events.size(); ++e )
	{
		const std::string name = "e" + std::to_string( e );
		eventDocs.push_back( Table( { { "m_flTimeFromPrevious", graphkit::Double( events[ e ].m_flDelay ) },
			{ "m_EventOutflow", At( c, chunk.InstructionCount() ) } } ) );
		run.Trace( name.c_str() );
		if ( events[ e ].m_nChild == Child::WAITS )
		{
			run.Wait( events[ e ].m_flChildWait );
			run.Trace( ( name + " end" ).c_str() );
		}
		else if ( events[ e ].m_nChild == Child::TIMER )
		{
			const int d = run.Float( -1.0 ), w = run.Float( 1.0 );
			auto addTimer = InvokeLater( graph, run, "CZeltoCell_IntervalTimer::Start", Map( { { "flDuration", Int( d ) }, { "flWaitInterval", Int( w ) } } ) );
			chunk.Add( Code::RETURN_VOID ).Node( run.NewNode() );
			const int nTick = chunk.InstructionCount();
			run.Trace( ( name + " tick" ).c_str() );
			chunk.Add( Code::RETURN_VOID ).Node( run.NewNode() );
			const int nDone = chunk.InstructionCount();
			run.Trace( ( name + " timer done" ).c_str() );
			addTimer( "CZeltoCell_IntervalTimer", { { "m_Completed", At( c, nDone ) }, { "m_OnInterval", At( c, nTick ) } } );
		}
		else if ( events[ e ].m_nChild == Child::KILLS )
		{
			const int i = chunk.InstructionCount();
			chunk.Add( Code::LIBRARY_INVOKE )
				.Invoke( graph.Builder().AddInvokeBinding( "CZeltoCursorFuncs::KillAllOtherCursors", -1, c, i, Map( {} ) ) )
				.Node( run.NewNode() );
		}
		chunk.Add( Code::RETURN_VOID ).Node( run.NewNode() );
	}
	const int nFinished = chunk.InstructionCount();
	run.Trace( "finished" );
	chunk.Add( Code::RETURN_VOID ).Node( run.NewNode() );
	const int nCanceled = chunk.InstructionCount();
	run.Trace( "canceled" );
	const int nCell = addTimeline( "CZeltoCell_Timeline", { { "m_TimelineEvents", graphkit::Array( eventDocs ) },
		{ "m_bWaitForChildOutflows", graphkit::Bool( bWaitForChildren ) }, { "m_OnFinished", At( c, nFinished ) }, { "m_OnCanceled", bCanceledNowhere ? At( -1, -1 ) : At( c, nCanceled ) } } );

	tdkit::Entry &stop = graph.Method( "Stop" );
	const int nStop = stop.Chunk().InstructionCount();
	stop.Chunk()
		.Add( Code::CELL_INVOKE )
		.Invoke( graph.Builder().AddInvokeBinding( "CZeltoCell_Timeline::Stop", nCell, stop.ChunkIndex(), nStop, Map( {} ) ) )
		.Node( stop.NewNode() );
	stop.Trace( "not reached" );
}

// The trace of each frame (a second each); before frame nStopBefore, "Stop" runs.
Frames TracePerFrame( tdkit::TestDomainKit &kit, IZeltoGraphInstance_TestDomain &td, int nFrames, double flStep = 1.0, int nStopBefore = -1 )
{
	return celltrace::TracePerFrame( kit, td, nFrames, flStep, CallBefore( td, nStopBefore, "Stop" ) );
}

std::string Describe( const std::vector<Event> &events )
{
	std::string text;
	for ( const Event &event : events )
		text += std::to_string( event.m_flDelay ) + " ";
	return text;
}

TEST( TimelineTrace, EventsFireAfterTheirDelaysOnePerStep )
{
	struct Case
	{
		std::vector<Event> m_Events;
		Frames m_Expected;
	};
	const Case cases[] = {
		// Equal delays: one event a frame; the cursor goes on in the frame of the last.
		{ { { 1.0 }, { 1.0 }, { 1.0 } }, { { "e0" }, { "e1" }, { "e2", "finished" }, {} } },
		// Zero delays fire in the later passes of the same frame.
		{ { { 1.0 }, { 0.0 }, { 0.0 }, { 1.0 } }, { { "e0", "e1", "e2" }, { "e3", "finished" }, {} } },
		{ { { 0.0 }, { 0.0 } }, { { "e0", "e1", "finished" }, {} } },
		// A delay counts from the event before it.
		{ { { 2.0 }, { 0.5 } }, { {}, { "e0" }, { "e1", "finished" }, {} } },
		// A negative delay counts as 0.
		{ { { 1.0 }, { -3.0 } }, { { "e0", "e1", "finished" }, {} } },
	};
	for ( const Case &test : cases )
	{
		SCOPED_TRACE( Describe( test.m_Events ) );
		tdkit::TestGraph graph;
		TimelineGraph( graph, test.m_Events );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
		ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
		EXPECT_TRUE( tdkit::Trace( td ).empty() ); // nothing fires within Start
		EXPECT_EQ( TracePerFrame( kit, td, int( test.m_Expected.size() ) ), test.m_Expected );
	}
}

// Each step fires one event: zero delays fire one per pass, so a frame's pass limit holds the rest for the next frame.
TEST( TimelineTrace, ZeroDelaysFireOneEventPerPass )
{
	constexpr int kPassesPerFrame = 49;
	std::vector<Event> events( kPassesPerFrame + 1, Event{ 0.0 } );
	tdkit::TestGraph graph;
	TimelineGraph( graph, events );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	const Frames frames = TracePerFrame( kit, td, 2 );
	ASSERT_EQ( frames[ 0 ].size(), size_t( kPassesPerFrame ) );
	EXPECT_EQ( frames[ 0 ].back(), "e" + std::to_string( kPassesPerFrame - 1 ) );
	EXPECT_EQ( frames[ 1 ], ( std::vector<std::string>{ "e" + std::to_string( kPassesPerFrame ), "finished" } ) );
}

// Without events the cursor goes on at the finish within Start and never waits.
TEST( TimelineTrace, AnEmptyTimelineFinishesWithinStart )
{
	tdkit::TestGraph graph;
	TimelineGraph( graph, {} );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( td, { "finished" } ) );
	CUtlVector<ZeltoCursorHandle_t> yielded;
	tdkit::BaseOf( td ).GetYieldedCursorHandles( yielded );
	EXPECT_EQ( yielded.Count(), 0 );
}

// After its last event the timeline waits for the children still running, unless told not to; children that end
// within their first run never hold it back.
TEST( TimelineTrace, TheFinishWaitsForChildrenThatStillRun )
{
	const std::vector<Event> events = { { 1.0, Child::WAITS, 2.5 }, { 1.0 } };
	struct Case
	{
		bool m_bWait;
		Frames m_Expected;
	};
	const Case cases[] = {
		{ true, { { "e0" }, { "e1" }, {}, { "e0 end", "finished" }, {} } },
		{ false, { { "e0" }, { "e1", "finished" }, {}, { "e0 end" }, {} } },
	};
	for ( const Case &test : cases )
	{
		SCOPED_TRACE( test.m_bWait ? "waiting" : "not waiting" );
		tdkit::TestGraph graph;
		TimelineGraph( graph, events, test.m_bWait );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
		ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
		EXPECT_EQ( TracePerFrame( kit, td, 5 ), test.m_Expected );
	}
}

// A stopped timeline fires no further event; its running children are canceled, and it goes on at the cancel once
// none of them waits any more.
TEST( TimelineTrace, AStopMidPlayCancelsTheChildrenAndFiresNoFurtherEvent )
{
	struct Case
	{
		const char *m_pszWhat;
		std::vector<Event> m_Events;
		bool m_bWait;
		int m_nStopBefore;
		Frames m_Expected;
	};
	const Case cases[] = {
		// A waiting child ends Canceled at once: the timeline goes on in the next frame.
		{ "a child at a wait", { { 1.0, Child::WAITS, 5.0 }, { 1.0 }, { 1.0 } }, true, 1, { { "e0" }, { "canceled" }, {}, {}, {}, {}, {} } },
		// A child at a timer goes on at the timer's completion first; the timeline waits for it to end, then goes on
		// at the cancel without firing e1 or e2.
		{ "a child at a timer", { { 1.0, Child::TIMER }, { 1.0 }, { 1.0 } }, true, 1, { { "e0" }, { "e0 timer done", "canceled" }, {}, {}, {} } },
		{ "a child at a timer, not waited for", { { 1.0, Child::TIMER }, { 1.0 }, { 1.0 } }, false, 1,
			{ { "e0" }, { "e0 timer done", "canceled" }, {}, {}, {} } },
		// Stopped after its last event while it waits for a child.
		{ "waiting for the children", { { 1.0, Child::TIMER }, { 0.0 } }, true, 2, { { "e0", "e1" }, { "e0 tick" }, { "e0 timer done", "canceled" }, {} } },
	};
	for ( const Case &test : cases )
	{
		SCOPED_TRACE( test.m_pszWhat );
		tdkit::TestGraph graph;
		TimelineGraph( graph, test.m_Events, test.m_bWait );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
		ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
		EXPECT_EQ( TracePerFrame( kit, td, int( test.m_Expected.size() ), 1.0, test.m_nStopBefore ), test.m_Expected );
		CUtlVector<ZeltoCursorHandle_t> yielded;
		tdkit::BaseOf( td ).GetYieldedCursorHandles( yielded );
		EXPECT_EQ( yielded.Count(), 0 ) << "nothing waits after the cancel";
	}
}

// A child that cancels the timeline that launched it ends the timeline within the step that launched it: no further
// event fires, and the cursor, gone where the cancel leads nowhere, is not touched again.
TEST( TimelineTrace, AChildThatCancelsItsTimelineEndsItWithinTheStep )
{
	for ( bool bNowhere : { false, true } )
	{
		SCOPED_TRACE( bNowhere ? "the cancel leads nowhere" : "the cancel leads on" );
		tdkit::TestGraph graph;
		TimelineGraph( graph, { { 1.0, Child::WAITS, 5.0 }, { 1.0, Child::KILLS }, { 1.0 } }, true, bNowhere );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
		ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
		const Frames expected = bNowhere ? Frames{ { "e0" }, { "e1" }, {}, {} } : Frames{ { "e0" }, { "e1", "canceled" }, {}, {} };
		EXPECT_EQ( TracePerFrame( kit, td, 4 ), expected );
		CUtlVector<ZeltoCursorHandle_t> yielded;
		tdkit::BaseOf( td ).GetYieldedCursorHandles( yielded );
		EXPECT_EQ( yielded.Count(), 0 );
	}
}

// Stop with no timeline playing only makes the stopping flow leave its frame.
TEST( TimelineTrace, AStopWithNothingPlayingOnlyEndsTheStoppingFlow )
{
	tdkit::TestGraph graph;
	TimelineGraph( graph, { { 1.0 } } );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Stop", nullptr, nullptr, nullptr ) );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_EQ( TracePerFrame( kit, td, 2 ), ( Frames{ { "e0", "finished" }, {} } ) );
}

// Several cursors play one timeline at once, each on its own clock and with its own children.
TEST( TimelineTrace, CursorsPlayingOneTimelineKeepTheirOwnPlaces )
{
	tdkit::TestGraph graph;
	TimelineGraph( graph, { { 1.0, Child::WAITS, 1.5 }, { 1.0 } } );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	kit.Frames( td, 1, 0.5 );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	// First cursor: e0 at 1001, e1 at 1002, its child ends at 1002.5 (its wait's wake comes in the pass before its
	// resume). Second: e0 at 1001.5, e1 at 1002.5, its child ends at 1003.
	EXPECT_EQ( TracePerFrame( kit, td, 6, 0.5 ),
		( Frames{ { "e0" }, { "e0" }, { "e1" }, { "e1", "e0 end", "finished" }, { "e0 end", "finished" }, {} } ) );
}

// The debug info of the cursor playing the timeline: where it is, how long it has played and how long until its next
// event; once it waits for its children, no wake is pending.
TEST( TimelineTrace, DebugInfoTellsThePlaceAndTheNextWake )
{
	tdkit::TestGraph graph;
	TimelineGraph( graph, { { 2.0, Child::WAITS, 5.0 }, { 1.0 } } );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	auto fill = [ & ]( IZeltoCellDebugInfo &info ) {
		CUtlVector<ZeltoCursorHandle_t> yielded;
		tdkit::BaseOf( td ).GetYieldedCursorHandles( yielded );
		for ( const ZeltoCursorHandle_t &hCursor : yielded )
		{
			const CZeltoExecCursor *pCursor = hCursor.GetCursor();
			if ( const auto *pCell = dynamic_cast<const CZeltoCell_Timeline *>( pCursor->GetYieldRecord()->m_pYieldingCell ) )
				return pCell->FillDebugInfo( pCursor, &info );
		}
		ADD_FAILURE() << "no cursor plays the timeline";
		return false;
	};
	struct Case
	{
		double m_flStep;
		int32_t m_nIndex;
		float m_flSinceStart, m_flUntilWake;
		bool m_bNoWake;
	};
	const Case cases[] = {
		{ 0.5, 0, 0.5f, 1.5f, false },
		{ 2.0, 1, 2.5f, 1.0f, false }, // e0 fired late, at 1002.5: e1 is due a second after that
		{ 1.0, 2, 3.5f, 0.0f, true },  // e1 fired: waiting for e0's child
	};
	for ( const Case &test : cases )
	{
		kit.Frames( td, 1, test.m_flStep );
		SCOPED_TRACE( ZeltoGetExplicitTestTime() );
		CZeltoCell_Timeline_DebugInfo_t info;
		ASSERT_TRUE( fill( info ) );
		EXPECT_EQ( info.m_nCurrentWakeIndex, test.m_nIndex );
		EXPECT_FLOAT_EQ( info.m_flTimeSinceStart, test.m_flSinceStart );
		EXPECT_FLOAT_EQ( info.m_flTimeUntilNextWake, test.m_flUntilWake );
		EXPECT_EQ( info.m_bNoWakePending, test.m_bNoWake );
		CZeltoCell_Inflow_Wait_DebugInfo_t other;
		EXPECT_FALSE( fill( other ) ) << "a record of another cell is not filled";
	}
}

// Saved mid-run (playing with a wake pending and a child waiting, or waiting for that child after the last event)
// and restored on a fresh instance, the timeline leaves the trace the uninterrupted one leaves.
TEST( TimelineTrace, ARestoredTimelineTracesWhatTheUninterruptedOneTraces )
{
	const std::vector<Event> events = { { 1.0, Child::WAITS, 2.5 }, { 1.0 }, { 0.5 } };
	for ( int nFramesBeforeSave : { 1, 3 } )
	{
		SCOPED_TRACE( "saved after " + std::to_string( nFramesBeforeSave ) + " frames" );
		tdkit::TestGraph graph;
		TimelineGraph( graph, events );
		tdkit::TestDomainKit kit;
		const std::vector<std::string> expected = tdkit::ExpectRestoredRunTracesTheSame(
			kit, graph,
			[ & ]( IZeltoGraphInstance_TestDomain &td ) {
				td.CallMethodByName( "Run", nullptr, nullptr, nullptr );
				kit.Frames( td, nFramesBeforeSave, 1.0 );
			},
			[ & ]( IZeltoGraphInstance_TestDomain &td ) { kit.Frames( td, 4, 1.0 ); } );
		ASSERT_FALSE( expected.empty() ) << "the graph must leave work after the save";
		EXPECT_EQ( expected.back(), "finished" );
	}
}

} // namespace
