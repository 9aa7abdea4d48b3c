// Graphs that wait on the explicitly stepped test clock: a wait ends in the frame whose step reaches it, every
// instance on that clock shares its time and its frame, an instance on the platform clock is left alone, delayed
// events fire in the frame they fall due, and a hook that answers after a wait answers no one.
#include <string>

#include <gtest/gtest.h>

#include "support/test_domain_kit.h"
#include "zelto_system/test_domains/test_domain_interface.h"

namespace
{

TEST( TestClock, AGraphWaitsOnTheSteppedClockAndTracesAtEachResume )
{
	tdkit::TestGraph graph;
	tdkit::Entry &run = graph.Method( "Run" );
	run.Trace( "start" );
	run.EntFire( run.CreateEntity( "Bob", "fake_derived_a" ), "Kill", "now" );
	run.Wait( 0.5 );
	run.Trace( "half a second" );
	run.Wait( 0.25 );
	run.Trace( "three quarters" );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	testkit::LogCapture quiet;
	ZeltoCursorHandle_t hCursor;
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, &hCursor ) );
	EXPECT_NE( hCursor, ZeltoCursorHandle_t() ) << "the handle of the waiting cursor";
	EXPECT_EQ( td.GetYieldedCursorCount(), 1 );
	EXPECT_TRUE( tdkit::TraceIs( td, { "start", "EntFire,Bob,Kill,now" } ) );

	kit.Frames( td, 1, 0.25 );
	EXPECT_TRUE( tdkit::TraceIs( td, {} ) ) << "1000.25: still waiting";
	kit.Frames( td, 1, 0.25 );
	EXPECT_TRUE( tdkit::TraceIs( td, { "half a second" } ) ) << "1000.5: the wait is over within the frame";
	td.RunExplicitClockFrame();
	EXPECT_TRUE( tdkit::TraceIs( td, {} ) ) << "a frame without a step wakes only what is due";
	kit.Frames( td, 1, 0.25 );
	EXPECT_TRUE( tdkit::TraceIs( td, { "three quarters" } ) );
	EXPECT_EQ( td.GetYieldedCursorCount(), 0 );
	EXPECT_EQ( td.GetValidationFailureCount(), 0 );
}

TEST( TestClock, InstancesOnTheSteppedClockShareItsTimeAndItsFrames )
{
	tdkit::TestGraph graph;
	tdkit::Entry &run = graph.Method( "Run" );
	run.Wait( 1.0 );
	run.Trace( "woke" );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &a = kit.Create( graph );
	IZeltoGraphInstance_TestDomain &b = kit.Create( graph );
	tdkit::InstanceOptions platformClock;
	platformClock.m_bExplicitClock = false;
	IZeltoGraphInstance_TestDomain &onPlatformClock = kit.Create( graph, platformClock );
	for ( IZeltoGraphInstance_TestDomain *pInstance : { &a, &b, &onPlatformClock } )
		ASSERT_TRUE( pInstance->CallMethodByName( "Run", nullptr, nullptr, nullptr ) );

	// Stepping through one instance steps the time of all of them, and the frame wakes them all.
	kit.Frames( b, 4, 0.25 );
	EXPECT_TRUE( tdkit::TraceIs( a, { "woke" } ) );
	EXPECT_TRUE( tdkit::TraceIs( b, { "woke" } ) );
	EXPECT_TRUE( tdkit::TraceIs( onPlatformClock, {} ) ) << "waiting on the platform clock";
	EXPECT_EQ( onPlatformClock.GetYieldedCursorCount(), 1 );
	// Its waiting cursor goes with it, told nothing.
	kit.Destroy( onPlatformClock );
}

TEST( TestClock, ADelayedEventFiresInTheFrameItFallsDueOnceAndCanBeCalledOff )
{
	tdkit::TestGraph graph;
	tdkit::Entry &handle = graph.Hook( "CZeltoGraphInstance_TestDomain::HandleInt" );
	handle.TraceValue( handle.Param( "nValue", "ZVAL_INT" ) );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	td.HandleIntFloat( 1, 0.5f );
	td.HandleIntFloat( 2, 0.5f ); // retimes the pending one; its value stays
	kit.Frames( td, 1, 0.25 );
	EXPECT_TRUE( tdkit::TraceIs( td, {} ) );
	kit.Frames( td, 1, 0.25 );
	EXPECT_TRUE( tdkit::TraceIs( td, { "1" } ) );
	kit.Frames( td, 4, 0.25 );
	EXPECT_TRUE( tdkit::TraceIs( td, {} ) ) << "fired once";

	td.HandleIntFloat( 3, 0.25f );
	td.HandleIntFloat( 4, -1.0f ); // calls the pending one off
	kit.Frames( td, 4, 0.25 );
	td.HandleIntFloat( 5, 0.0f );
	td.RunExplicitClockFrame();
	EXPECT_TRUE( tdkit::TraceIs( td, { "5" } ) );
}

// The hook's cursor waits before it returns: the event has its answer (the default) at once, and the value the
// graph returns later reaches nothing (the firing's result holder is gone by then).
TEST( TestClock, AHookThatAnswersAfterAWaitAnswersNoOne )
{
	tdkit::TestGraph graph;
	tdkit::Entry &late = graph.Hook( "CZeltoGraphInstance_TestDomain::GenerateIntWithResult" );
	late.Trace( "asked" );
	late.Wait( 0.25 );
	late.Trace( "answering" );
	late.Return( late.Int( 7 ) );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	int32_t nStatus = 0;
	EXPECT_EQ( td.GenerateIntWithResult( &nStatus ), 999 );
	EXPECT_EQ( nStatus, 1 );
	EXPECT_EQ( td.GetYieldedCursorCount(), 1 );
	kit.Frames( td, 1, 0.25 );
	EXPECT_TRUE( tdkit::TraceIs( td, { "asked", "answering" } ) );
	EXPECT_FALSE( td.HasYieldedCursors() );
}

} // namespace
