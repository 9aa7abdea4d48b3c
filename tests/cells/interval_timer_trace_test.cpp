// The interval timer driven through the test domain on the stepped clock: the frames its children start in, its
// end, a stop from another entry, and the cursor state it keeps.
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cells/cell_trace_testing.h"
#include "kovo0/random.h"
#include "support/test_domain_kit.h"
#include "support/test_domain_restore.h"
#include "testkit.h"
#include "zelto_system/cells/interval_timer_cell.h"
#include "zelto_system/test_domains/test_domain_interface.h"

namespace
{

using namespace celltrace;

// How the timer graph differs from the plain one.
struct TimerOptions
{
	double m_flHigh = -1.0;           // the high bound of a random interval
	bool m_bTraceValues = false;      // each child also traces the elapsed time and the fraction it receives
	bool m_bChildKillsOthers = false; // each child cancels every other cursor (its timer's among them)
	bool m_bCompletedNowhere = false; // the completion leads nowhere
};

// A LIBRARY_INVOKE of the cursor function that cancels every other cursor of the instance.
void KillAllOtherCursors( tdkit::TestGraph &graph, tdkit::Entry &entry )
{
	const int i = entry.Chunk().InstructionCount();
	entry.Chunk()
		.Add( Code::LIBRARY_INVOKE )
		.Invoke( graph.Builder().AddInvokeBinding( "CZeltoCursorFuncs::KillAllOtherCursors", -1, entry.ChunkIndex(), i, Map( {} ) ) )
		.Node( entry.NewNode() );
}

// "Run" starts a timer of the duration and interval: each child traces "tick", the waiting cursor traces "done".
// "Stop" stops the same timer cell; "Kill" cancels every other cursor of the instance.
void TimerGraph( tdkit::TestGraph &graph, double flDuration, double flInterval, const TimerOptions &options = {} )
{
	tdkit::Entry &run = graph.Method( "Run" );
	graphkit::ChunkBuilder &chunk = run.Chunk();
	const int c = run.ChunkIndex();
	std::vector<std::pair<std::string, Doc>> inputs = { { "flDuration", Int( run.Float( flDuration ) ) },
		{ "flWaitInterval", Int( run.Float( flInterval ) ) }, { "flWaitIntervalHigh", Int( run.Float( options.m_flHigh ) ) } };
	// The registers the children receive the timer's values in.
	const int elapsed = run.Float( -1.0 ), fraction = run.Float( -1.0 );
	auto addTimer = InvokeLater( graph, run, "CZeltoCell_IntervalTimer::Start", Map( inputs ) );
	chunk.Add( Code::RETURN_VOID ).Node( run.NewNode() );
	const int nTick = chunk.InstructionCount();
	run.Trace( "tick" );
	if ( options.m_bTraceValues )
		run.TraceValue( elapsed ).TraceValue( fraction );
	if ( options.m_bChildKillsOthers )
		KillAllOtherCursors( graph, run );
	chunk.Add( Code::RETURN_VOID ).Node( run.NewNode() );
	const int nDone = chunk.InstructionCount();
	run.Trace( "done" );
	const Doc onInterval = Table( { { "m_nDestChunk", Int( c ) }, { "m_nInstruction", Int( nTick ) },
		{ "m_OutflowRegisterMap", Table( { { "m_Outparams", Table( { { "flElapsed", Int( elapsed ) }, { "flPercentage", Int( fraction ) } } ) } } ) } } );
	const int nCell = addTimer( "CZeltoCell_IntervalTimer",
		{ { "m_Completed", options.m_bCompletedNowhere ? At( -1, -1 ) : At( c, nDone ) }, { "m_OnInterval", onInterval } } );

	tdkit::Entry &stop = graph.Method( "Stop" );
	const int nStop = stop.Chunk().InstructionCount();
	stop.Chunk()
		.Add( Code::CELL_INVOKE )
		.Invoke( graph.Builder().AddInvokeBinding( "CZeltoCell_IntervalTimer::StopTimer", nCell, stop.ChunkIndex(), nStop, Map( {} ) ) )
		.Node( stop.NewNode() );
	stop.Trace( "not reached" );

	KillAllOtherCursors( graph, graph.Method( "Kill" ) );
}

// The trace of each frame; before frame nStopAfter, the stop method runs.
Frames TracePerFrame( tdkit::TestDomainKit &kit, IZeltoGraphInstance_TestDomain &td, int nFrames, double flStep, int nStopAfter = -1,
	const char *pszStopMethod = "Stop" )
{
	return celltrace::TracePerFrame( kit, td, nFrames, flStep, CallBefore( td, nStopAfter, pszStopMethod ) );
}

TEST( IntervalTimerTrace, ChildrenStartAtEachIntervalAndTheCursorGoesOnAtTheEnd )
{
	struct Case
	{
		double m_flDuration;
		double m_flInterval;
		Frames m_Expected;
	};
	const Case cases[] = {
		// Children at 1 and 2, the end at 2.5 falls in the frame at 3.
		{ 2.5, 1.0, { { "tick" }, { "tick" }, { "done" }, {} } },
		// The end and the last interval meet: no child at the end.
		{ 2.0, 1.0, { { "tick" }, { "done" }, {}, {} } },
		// A duration shorter than the first wait, and a duration of 0: no child at all.
		{ 0.5, 1.0, { { "done" }, {}, {}, {} } },
		{ 0.0, 1.0, { { "done" }, {}, {}, {} } },
		// A negative interval counts as 0 and never postpones the end.
		{ 0.0, -1.0, { { "done" }, {}, {}, {} } },
	};
	for ( const Case &test : cases )
	{
		SCOPED_TRACE( std::to_string( test.m_flDuration ) + " every " + std::to_string( test.m_flInterval ) );
		tdkit::TestGraph graph;
		TimerGraph( graph, test.m_flDuration, test.m_flInterval );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
		ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
		EXPECT_TRUE( tdkit::Trace( td ).empty() ); // nothing fires at the start
		EXPECT_EQ( TracePerFrame( kit, td, 4, 1.0 ), test.m_Expected );
	}
}

// A duration of 0 on a clock standing at 0 still ends the timer at its first wake.
TEST( IntervalTimerTrace, AZeroDurationAtClockZeroEnds )
{
	tdkit::TestGraph graph;
	TimerGraph( graph, 0.0, 1.0 );
	tdkit::TestDomainKit kit;
	tdkit::InstanceOptions options;
	options.m_flStartTime = 0.0;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph, options );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_EQ( TracePerFrame( kit, td, 3, 1.0 ), ( Frames{ { "done" }, {}, {} } ) );
}

// A timer with an end on a clock below 0 ends where its end time is 0, live and restored from a save after its first
// tick: an end time of 0 never stands for "no end".
TEST( IntervalTimerTrace, ATimerEndingAtClockZeroEnds )
{
	tdkit::TestGraph graph;
	TimerGraph( graph, 3.0, 1.0 );
	tdkit::TestDomainKit kit;
	tdkit::InstanceOptions options;
	options.m_flStartTime = -3.0;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph, options );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_EQ( TracePerFrame( kit, td, 5, 1.0 ), ( Frames{ { "tick" }, { "tick" }, { "done" }, {}, {} } ) );
	kit.Destroy( td );

	const std::vector<std::string> restored = tdkit::ExpectRestoredRunTracesTheSame(
		kit, graph,
		[ & ]( IZeltoGraphInstance_TestDomain &instance ) {
			instance.SetExplicitClockTime( -3.0 );
			instance.CallMethodByName( "Run", nullptr, nullptr, nullptr );
			kit.Frames( instance, 1, 1.0 );
		},
		[ & ]( IZeltoGraphInstance_TestDomain &instance ) { kit.Frames( instance, 4, 1.0 ); } );
	EXPECT_EQ( restored, ( std::vector<std::string>{ "tick", "done" } ) );
}

// A timer without end ticks until another entry stops it; the stopping flow ends at the stop.
TEST( IntervalTimerTrace, ATimerWithoutEndRunsUntilStopped )
{
	tdkit::TestGraph graph;
	TimerGraph( graph, -1.0, 1.0 );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_EQ( TracePerFrame( kit, td, 5, 1.0, 3 ), ( Frames{ { "tick" }, { "tick" }, { "tick" }, { "done" }, {} } ) );
}

// A canceled timer's cursor goes on at the completion (Canceled) and starts no further child.
TEST( IntervalTimerTrace, ACanceledTimerGoesOnAtTheCompletionAndTicksNoMore )
{
	tdkit::TestGraph graph;
	TimerGraph( graph, 10.0, 1.0 );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_EQ( TracePerFrame( kit, td, 4, 1.0, 2, "Kill" ), ( Frames{ { "tick" }, { "tick" }, { "done" }, {} } ) );
}

// Each child receives the time since the start and the fraction of the duration, measured at its actual wake; a
// timer without end always hands 0 as the fraction.
TEST( IntervalTimerTrace, ChildrenReceiveTheElapsedTimeAndTheFraction )
{
	struct Case
	{
		double m_flDuration;
		double m_flStep;
		Frames m_Expected;
	};
	const Case cases[] = {
		{ 4.0, 1.0, { { "tick", "1", "0.25" }, { "tick", "2", "0.5" }, { "tick", "3", "0.75" }, { "done" } } },
		// Late wakes: the values come from the time of the wake, and the next wait counts from it.
		{ 4.0, 1.5, { { "tick", "1.5", "0.375" }, { "tick", "3", "0.75" }, { "done" } } },
		{ -1.0, 1.0, { { "tick", "1", "0" }, { "tick", "2", "0" } } },
	};
	for ( const Case &test : cases )
	{
		SCOPED_TRACE( std::to_string( test.m_flDuration ) + " by " + std::to_string( test.m_flStep ) );
		tdkit::TestGraph graph;
		TimerOptions options;
		options.m_bTraceValues = true;
		TimerGraph( graph, test.m_flDuration, 1.0, options );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
		ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
		EXPECT_EQ( TracePerFrame( kit, td, int( test.m_Expected.size() ), test.m_flStep ), test.m_Expected );
	}
}

// With a high bound every wait, the first included, is drawn between the interval and the bound: seeded, the ticks
// come in the frames the same draws give.
TEST( IntervalTimerTrace, RandomIntervalsAreDrawnBeforeEveryWait )
{
	constexpr double kStep = 0.25;
	constexpr int kFrames = 80;
	constexpr uint32_t kSeed = 4711;
	// The frames (counted from 1) the ticks fall in: a wake comes in the first frame at or after its due time, and the
	// next wait counts from that frame.
	std::vector<int> expected;
	RandomSeed( kSeed );
	for ( float flNow = 1000.0f;; )
	{
		const float flDue = flNow + RandomFloat( 1.0f, 3.0f );
		const int nFrame = int( std::ceil( ( double( flDue ) - 1000.0 ) / kStep ) );
		if ( nFrame > kFrames )
			break;
		expected.push_back( nFrame );
		flNow = float( 1000.0 + nFrame * kStep );
	}
	ASSERT_GE( expected.size(), 8u );

	tdkit::TestGraph graph;
	TimerOptions options;
	options.m_flHigh = 3.0;
	TimerGraph( graph, -1.0, 1.0, options );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	RandomSeed( kSeed );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	const Frames frames = TracePerFrame( kit, td, kFrames, kStep );
	std::vector<int> ticks;
	std::set<int> gaps;
	for ( int i = 0; i < kFrames; ++i )
	{
		if ( !frames[ size_t( i ) ].empty() )
		{
			gaps.insert( ticks.empty() ? i + 1 : i + 1 - ticks.back() );
			ticks.push_back( i + 1 );
		}
	}
	EXPECT_EQ( ticks, expected );
	EXPECT_GT( gaps.size(), 3u ) << "the waits differ";
	for ( int nGap : gaps )
	{
		EXPECT_GE( nGap, 4 );  // 1 s
		EXPECT_LE( nGap, 12 ); // 3 s
	}
}

// A child that cancels its own timer, whose completion leads nowhere, ends the timer's cursor within the wake: the
// wake touches the ended cursor no more and nothing ticks again.
TEST( IntervalTimerTrace, AChildThatCancelsItsTimerEndsItWithinTheWake )
{
	tdkit::TestGraph graph;
	TimerOptions options;
	options.m_bChildKillsOthers = true;
	options.m_bCompletedNowhere = true;
	TimerGraph( graph, -1.0, 1.0, options );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_EQ( TracePerFrame( kit, td, 3, 1.0 ), ( Frames{ { "tick" }, {}, {} } ) );
	CUtlVector<ZeltoCursorHandle_t> yielded;
	tdkit::BaseOf( td ).GetYieldedCursorHandles( yielded );
	EXPECT_EQ( yielded.Count(), 0 );
}

// A running timer saved with its whole instance and restored on a fresh one ticks and ends as the uninterrupted one.
TEST( IntervalTimerTrace, ARestoredTimerTracesWhatTheUninterruptedOneTraces )
{
	tdkit::TestGraph graph;
	TimerOptions options;
	options.m_bTraceValues = true;
	TimerGraph( graph, 4.5, 1.0, options );
	tdkit::TestDomainKit kit;
	const std::vector<std::string> expected = tdkit::ExpectRestoredRunTracesTheSame(
		kit, graph,
		[ & ]( IZeltoGraphInstance_TestDomain &td ) {
			td.CallMethodByName( "Run", nullptr, nullptr, nullptr );
			kit.Frames( td, 2, 1.0 );
		},
		[ & ]( IZeltoGraphInstance_TestDomain &td ) { kit.Frames( td, 4, 1.0 ); } );
	EXPECT_EQ( expected, ( std::vector<std::string>{ "tick", "3", "0.666667", "tick", "4", "0.888889", "done" } ) );
}

} // namespace
