// The auto-wake list as its users see it: lookups by handle in insertion order, the count of a scope, the drop of
// a cursor's entries and events when it stops waiting, and many entries at once.
#include <algorithm>
#include <random>

#include "system/frame_testing.h"

namespace
{

using namespace frame_testing;

using AutoWakeList = FrameTest;

// A cursor added twice has two entries: lookups and removals take the first one added.
TEST_F( AutoWakeList, ACursorAddedTwiceHasTwoEntriesAndLookupsTakeTheFirst )
{
	CZeltoExecCursor *pCursor = WaitFor( 5.0f );
	Scheduler().AddCursorToAutoWakeList( pCursor, 2.0f );
	EXPECT_EQ( Scheduler().CountAutoWakeCursorsInClockScope( Scope() ), 2u );
	float flWake = 0.0f;
	ASSERT_TRUE( Scheduler().GetCursorAutoWakeTime( pCursor, flWake ) );
	EXPECT_EQ( flWake, 5.0f ) << "the first added, though it is due later";
	Scheduler().RemoveCursorFromAutoWakeList( pCursor );
	ASSERT_TRUE( Scheduler().GetCursorAutoWakeTime( pCursor, flWake ) );
	EXPECT_EQ( flWake, 2.0f );
	Scheduler().RemoveCursorFromAutoWakeList( pCursor );
	EXPECT_FALSE( Scheduler().GetCursorAutoWakeTime( pCursor, flWake ) );
	Scheduler().RemoveCursorFromAutoWakeList( pCursor ); // nothing left: nothing happens

	// A cursor that is not yielded is not put on the list.
	CZeltoExecCursor *pRunning = m_pInstance->CreateCursor( nullptr );
	Scheduler().AddCursorToAutoWakeList( pRunning, 1.0f );
	EXPECT_EQ( Scheduler().CountAutoWakeCursorsInClockScope( Scope() ), 0u );
	delete pRunning;
}

// Once a cursor's resume is scheduled its entries can never wake it; the scope still counts them until its next
// wake step drops them.
TEST_F( AutoWakeList, EntriesOfAnEarlierYieldAreCountedUntilTheNextWakeStep )
{
	CZeltoExecCursor *pResumed = WaitFor( 1.0f );
	CZeltoExecCursor *pWaiting = WaitFor( 9.0f );
	pResumed->ScheduleResume( ZeltoCursorExecResult_t::Succeeded, m_Cell.m_Resume, nullptr );
	float flWake = 0.0f;
	EXPECT_FALSE( Scheduler().GetCursorAutoWakeTime( pResumed, flWake ) ) << "its handle carries the new token";
	EXPECT_EQ( Scheduler().CountAutoWakeCursorsInClockScope( Scope() ), 2u );
	m_pInstance->m_flTime = 2.0f;
	EXPECT_EQ( RunFrame(), 1 ) << "the resume event; the stale entry wakes nobody";
	EXPECT_TRUE( TakeLog().empty() );
	EXPECT_EQ( Scheduler().CountAutoWakeCursorsInClockScope( Scope() ), 1u );
	EXPECT_TRUE( Scheduler().GetCursorAutoWakeTime( pWaiting, flWake ) );
}

// A cursor that stops waiting takes its events and wake entries with it; other cursors' events keep their order.
TEST_F( AutoWakeList, ACursorThatStopsWaitingTakesItsEventsAndEntriesWithIt )
{
	CZeltoExecCursor *pA = WaitFor( 1.0f );
	CZeltoExecCursor *pB = WaitFor( 1.0f );
	CZeltoExecCursor *pC = Wait( m_Cell );
	Scheduler().AddCursorToAutoWakeList( pB, 3.0f );
	auto notify = [ & ]( CZeltoExecCursor *pObserver ) {
		Scheduler().QueueCursorResultEvent( 99, ZeltoCursorHandle_t::FromCursor( pObserver ), 0 );
	};
	notify( pA );
	notify( pB );
	notify( pC );
	notify( pB );
	ASSERT_EQ( Scheduler().GetEventCount(), 4 );

	delete pB;
	ASSERT_EQ( Scheduler().GetEventCount(), 2 );
	EXPECT_TRUE( Scheduler().GetEvent( 0 )->IsForCursor( ZeltoCursorHandle_t::FromCursor( pA ) ) );
	EXPECT_TRUE( Scheduler().GetEvent( 1 )->IsForCursor( ZeltoCursorHandle_t::FromCursor( pC ) ) );
	EXPECT_FALSE( Scheduler().GetEvent( 0 )->IsForGraphInstance( 7 ) ) << "a cursor event answers for no instance";
	EXPECT_STREQ( Scheduler().GetEvent( 0 )->GetEventClassName(), "ZeltoSystemEventCursorResult_t" );
	EXPECT_EQ( Scheduler().CountAutoWakeCursorsInClockScope( Scope() ), 1u );

	// A result for an observer that is no longer in that yield is not posted.
	const ZeltoCursorHandle_t hStale = ZeltoCursorHandle_t::FromCursor( pC );
	pC->ScheduleResume( ZeltoCursorExecResult_t::Succeeded, m_Cell.m_Resume, nullptr );
	const int nEvents = Scheduler().GetEventCount();
	Scheduler().QueueCursorResultEvent( 99, hStale, 0 );
	EXPECT_EQ( Scheduler().GetEventCount(), nEvents );
}

// Many more entries than the list keeps inline, in shuffled wake times across instances whose entries run out at
// different frames: each frame wakes exactly the due ones, in wake-time order, and an instance that waits again
// after its entries ran out is woken again.
TEST_F( AutoWakeList, ManyEntriesAcrossInstancesWakeInWakeTimeOrder )
{
	std::vector<ClockInstance *> instances{ m_pInstance };
	for ( uint32_t n = 1; n < 7; ++n )
	{
		instances.push_back( AddInstance( 7 + n ) );
		instances.back()->m_nNextCursorID = 1000 * n; // ids are per instance: keep them apart in the log
	}
	std::vector<int> delays( 300 );
	for ( int i = 0; i < 300; ++i )
		delays[ size_t( i ) ] = i;
	std::shuffle( delays.begin(), delays.end(), std::mt19937( 5 ) );
	std::map<int, int> cursorOfDelay;
	for ( int nDelay : delays )
	{
		// The first instances' waits end early, the last ones' late: their groups empty at different frames.
		ClockInstance *pInstance = instances[ size_t( nDelay * 7 / 300 ) ];
		cursorOfDelay[ nDelay ] = WaitFor( float( nDelay ), pInstance )->GetCursorID();
	}
	EXPECT_EQ( Scheduler().CountAutoWakeCursorsInClockScope( Scope() ), 300u );

	for ( float flNow : { 99.5f, 199.5f, 299.5f } )
	{
		for ( ClockInstance *pInstance : instances )
			pInstance->m_flTime = flNow;
		RunFrame();
		const std::vector<std::string> woken = TakeLog();
		ASSERT_EQ( woken.size(), 100u );
		const int nFirst = int( flNow - 99.5f );
		for ( int i = 0; i < 100; ++i )
			EXPECT_EQ( woken[ size_t( i ) ], "wake " + std::to_string( cursorOfDelay[ nFirst + i ] ) );
	}
	EXPECT_EQ( Scheduler().CountAutoWakeCursorsInClockScope( Scope() ), 0u );

	const int nAgain = WaitFor( 1.0f, instances[ 0 ] )->GetCursorID();
	const int nAlso = WaitFor( 0.5f, instances[ 6 ] )->GetCursorID();
	for ( ClockInstance *pInstance : instances )
		pInstance->m_flTime = 400.0f;
	EXPECT_EQ( RunFrame(), 4 );
	EXPECT_EQ( TakeLog(), ( std::vector<std::string>{ "wake " + std::to_string( nAlso ), "wake " + std::to_string( nAgain ) } ) );
}

} // namespace
