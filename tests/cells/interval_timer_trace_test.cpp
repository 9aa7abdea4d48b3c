// The interval timer driven through the test domain on the stepped clock: the frames its children start in, its
// end, a stop from another entry, and the cursor state it keeps.
#include <string>

#include <gtest/gtest.h>

#include "support/test_domain_kit.h"
#include "testkit.h"
#include "zelto_system/cells/interval_timer_cell.h"
#include "zelto_system/test_domains/test_domain_interface.h"

namespace
{

using graphkit::Code;
using graphkit::Doc;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

Doc Map( std::vector<std::pair<std::string, Doc>> inputs )
{
	return Table( { { "m_Inparams", Table( std::move( inputs ) ) }, { "m_Outparams", Table( {} ) } } );
}

Doc At( int nChunk, int nInstruction )
{
	return Table( { { "m_nDestChunk", Int( nChunk ) }, { "m_nInstruction", Int( nInstruction ) } } );
}

// "Run" starts a timer of the duration and interval: each child traces "tick", the waiting cursor traces "done".
// "Stop" stops the same timer cell.
void TimerGraph( tdkit::TestGraph &graph, double flDuration, double flInterval )
{
	tdkit::Entry &run = graph.Method( "Run" );
	const int d = run.Float( flDuration );
	const int w = run.Float( flInterval );
	const int nStart = run.Chunk().InstructionCount();
	const int nNode = run.NewNode();
	// After the start: a return, the interval child's trace and return, the completion's trace and return.
	const int nTick = nStart + 2;
	const int nDone = nStart + 5;
	const int nCell = graph.Builder().AddCell( Table( { { "_class", Text( "CZeltoCell_IntervalTimer" ) }, { "m_nEditorNodeID", Int( nNode ) },
		{ "m_Completed", At( run.ChunkIndex(), nDone ) }, { "m_OnInterval", At( run.ChunkIndex(), nTick ) } } ) );
	run.Chunk()
		.Add( Code::CELL_INVOKE )
		.Invoke( graph.Builder().AddInvokeBinding( "CZeltoCell_IntervalTimer::Start", nCell, run.ChunkIndex(), nStart,
			Map( { { "flDuration", Int( d ) }, { "flWaitInterval", Int( w ) } } ) ) )
		.Node( nNode );
	run.Chunk().Add( Code::RETURN_VOID ).Node( run.NewNode() );
	run.Trace( "tick" );
	run.Chunk().Add( Code::RETURN_VOID ).Node( run.NewNode() );
	run.Trace( "done" );
	run.Chunk().Add( Code::RETURN_VOID ).Node( run.NewNode() );

	tdkit::Entry &stop = graph.Method( "Stop" );
	const int nStop = stop.Chunk().InstructionCount();
	stop.Chunk()
		.Add( Code::CELL_INVOKE )
		.Invoke( graph.Builder().AddInvokeBinding( "CZeltoCell_IntervalTimer::StopTimer", nCell, stop.ChunkIndex(), nStop, Map( {} ) ) )
		.Node( nNode );
	stop.Trace( "not reached" );

	// "Kill" cancels every other cursor of the instance.
	tdkit::Entry &kill = graph.Method( "Kill" );
	const int nKill = kill.Chunk().InstructionCount();
	kill.Chunk()
		.Add( Code::LIBRARY_INVOKE )
		.Invoke( graph.Builder().AddInvokeBinding( "CZeltoCursorFuncs::KillAllOtherCursors", -1, kill.ChunkIndex(), nKill, Map( {} ) ) )
		.Node( kill.NewNode() );
}

// Frame by frame (one second each): what each frame traced.
std::vector<std::vector<std::string>> TracePerFrame( tdkit::TestDomainKit &kit, IZeltoGraphInstance_TestDomain &td, int nFrames,
	double flStep, int nStopAfter = -1, const char *pszStopMethod = "Stop" )
{
	std::vector<std::vector<std::string>> frames;
	size_t nSeen = tdkit::Trace( td ).size();
	for ( int i = 0; i < nFrames; ++i )
	{
		if ( i == nStopAfter )
		{
			EXPECT_TRUE( td.CallMethodByName( pszStopMethod, nullptr, nullptr, nullptr ) );
		}
		kit.Frames( td, 1, flStep );
		const std::vector<std::string> all = tdkit::Trace( td );
		frames.emplace_back( all.begin() + std::ptrdiff_t( nSeen ), all.end() );
		nSeen = all.size();
	}
	return frames;
}

using Frames = std::vector<std::vector<std::string>>;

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

} // namespace
