// Waiting across frames: cursors wait at a cell for a time on a stepped clock or for other cursors, the frame update
// wakes them in due order and resumes them in a later pass, cancels reach them at their priority, and work that
// keeps making work is cut off.
#include <cmath>
#include <limits>

#include "system/frame_testing.h"
#include "zelto_system/interfaces/zelto_system_listeners.h"

namespace
{

using namespace frame_testing;

using Frame = FrameTest;

// The log lines of wakes of the cursors of these ids (ids, not cursors: a resumed cursor is gone).
std::vector<std::string> Wakes( std::initializer_list<int> ids )
{
	std::vector<std::string> lines;
	for ( int nID : ids )
		lines.push_back( "wake " + std::to_string( nID ) );
	return lines;
}

// Waits of several lengths, each woken in the first frame whose clock reached it, in wake-time order, and resumed
// by its event in the following pass of that frame.
TEST_F( Frame, WaitsWakeInTheFrameTheirTimeComesInDueOrderAndResumeInTheNextPass )
{
	CZeltoExecCursor *pThree = WaitFor( 3.0f );
	const int nThree = pThree->GetCursorID();
	CZeltoExecCursor *pOne = WaitFor( 1.0f );
	const int nOne = pOne->GetCursorID();
	CZeltoExecCursor *pTwo = WaitFor( 2.0f );
	const int nTwo = pTwo->GetCursorID();
	CZeltoExecCursor *pTwoAndAHalf = WaitFor( 2.5f );
	const int nTwoAndAHalf = pTwoAndAHalf->GetCursorID();
	EXPECT_EQ( Scheduler().CountAutoWakeCursorsInClockScope( Scope() ), 4u );

	m_pInstance->m_flTime = 0.5f;
	EXPECT_EQ( RunFrame(), 0 ) << "nothing is due yet: one empty pass";
	EXPECT_TRUE( TakeLog().empty() );

	m_pInstance->m_flTime = 1.0f; // exactly the wake time of the first
	EXPECT_EQ( RunPass(), 1 );
	EXPECT_EQ( TakeLog(), Wakes( { nOne } ) );
	const ZeltoCursorHandle_t hOne = ZeltoCursorHandle_t::FromCursor( pOne );
	ASSERT_TRUE( pOne->GetYieldRecord()->m_bResumePending ) << "woken, its resume waits for the event";
	EXPECT_EQ( RunPass(), 1 ) << "the resume event";
	EXPECT_EQ( hOne.GetCursor(), nullptr );
	EXPECT_EQ( m_pInstance->m_YieldedCursors.Count(), 3 ) << "resumed, it completed and was deleted";
	EXPECT_EQ( RunPass(), 0 );

	m_pInstance->m_flTime = 2.75f;
	EXPECT_EQ( RunFrame(), 4 ) << "two wakes in one pass, two resumes in the next";
	EXPECT_EQ( TakeLog(), Wakes( { nTwo, nTwoAndAHalf } ) ) << "woken in wake-time order, not in the order they waited";

	m_pInstance->m_flTime = 100.0f;
	EXPECT_EQ( RunFrame(), 2 );
	EXPECT_EQ( TakeLog(), Wakes( { nThree } ) );
	EXPECT_EQ( m_pInstance->m_YieldedCursors.Count(), 0 );
	EXPECT_EQ( Scheduler().CountAutoWakeCursorsInClockScope( Scope() ), 0u );
}

// A delay of 0, below 0 or NaN is due at once, but never inside the call that began it: the next wake step does it,
// which is a later step of the frame that is running when the wait began.
TEST_F( Frame, AZeroWaitIsWokenByTheNextWakeStep )
{
	for ( float flDelay : { 0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN() } )
	{
		m_pInstance->m_flTime = 10.0f;
		CZeltoExecCursor *pCursor = WaitFor( flDelay );
		const int nCursor = pCursor->GetCursorID();
		float flWake = -1.0f;
		ASSERT_TRUE( Scheduler().GetCursorAutoWakeTime( pCursor, flWake ) );
		EXPECT_EQ( flWake, 10.0f ) << flDelay;
		EXPECT_EQ( RunFrame(), 2 ) << flDelay;
		EXPECT_EQ( TakeLog(), Wakes( { nCursor } ) );
	}

	// A wait begun by an event of a pass is woken by that same pass's wake step; its resume runs in the next.
	CZeltoExecCursor *pLate = nullptr;
	FunctionEvent *pEvent = new FunctionEvent;
	pEvent->m_ClockScopeID = Scope();
	pEvent->m_Fn = [ & ] {
		pLate = WaitFor( 0.0f );
		return true;
	};
	Scheduler().AppendEvent( pEvent );
	EXPECT_EQ( RunPass(), 2 ) << "the event and the wake";
	EXPECT_EQ( TakeLog(), Wakes( { pLate->GetCursorID() } ) );
	EXPECT_EQ( RunPass(), 1 ) << "the resume";
	EXPECT_EQ( RunPass(), 0 );
}

// Only the frame update of the cursor's own clock scope wakes it; scopes match by name, ignoring case.
TEST_F( Frame, OnlyTheCursorsOwnClockScopeWakesIt )
{
	ClockInstance *pOther = AddInstance( 8 );
	pOther->m_ClockScope = ZeltoSymbol_t( "OtherClock" );
	pOther->m_flTime = 5.0f;
	CZeltoExecCursor *pHere = WaitFor( 0.0f );
	const int nHere = pHere->GetCursorID();
	CZeltoExecCursor *pThere = WaitFor( 0.0f, pOther );
	const int nThere = pThere->GetCursorID();
	EXPECT_EQ( Scheduler().CountAutoWakeCursorsInClockScope( ZeltoSymbol_t( "otherclock" ) ), 1u );

	EXPECT_EQ( Scheduler().RunFrame( ZeltoSymbol_t( "OTHERCLOCK" ) ), 2 );
	EXPECT_EQ( TakeLog(), Wakes( { nThere } ) );
	EXPECT_EQ( RunFrame(), 2 );
	EXPECT_EQ( TakeLog(), Wakes( { nHere } ) );
}

// Each instance is asked for its own clock: in one scope, one instance's cursors can be due while another's are not.
TEST_F( Frame, EachInstanceIsComparedWithItsOwnClock )
{
	ClockInstance *pBehind = AddInstance( 9 );
	m_pInstance->m_flTime = 4.0f;
	pBehind->m_flTime = 0.0f;
	CZeltoExecCursor *pLater = WaitFor( 2.0f );             // due at 6 on a clock at 4
	const int nLater = pLater->GetCursorID();
	CZeltoExecCursor *pBehindCursor = WaitFor( 3.0f, pBehind ); // due at 3 on a clock at 0
	const int nBehindCursor = pBehindCursor->GetCursorID();
	m_pInstance->m_flTime = 6.0f;
	pBehind->m_flTime = 2.0f;
	EXPECT_EQ( RunFrame(), 2 );
	EXPECT_EQ( TakeLog(), Wakes( { nLater } ) );
	pBehind->m_flTime = 3.0f;
	EXPECT_EQ( RunFrame(), 2 );
	EXPECT_EQ( TakeLog(), Wakes( { nBehindCursor } ) );
}

// A graph that makes zero-delay work for its own scope in every pass is cut off after 49 passes with a warning;
// the cursor still waits and the next frame runs it again, and once it stops the frame ends as usual.
TEST_F( Frame, WorkThatKeepsComingIsCutOffAfterFortyNinePasses )
{
	bool bKeepGoing = true;
	TestWaitCell busy;
	busy.m_OnWake = [ & ]( CZeltoExecCursor *pCursor ) {
		if ( bKeepGoing )
			Scheduler().AddCursorToAutoWakeList( pCursor, 0.0f );
		else
			pCursor->ScheduleResume( ZeltoCursorExecResult_t::Succeeded, busy.m_Resume, nullptr );
	};
	busy.m_pLog = &m_Log;
	const float flZero = 0.0f;
	Wait( busy, nullptr, &flZero );

	testkit::LogCapture log;
	EXPECT_EQ( RunFrame(), 49 );
	EXPECT_EQ( TakeLog().size(), 49u ) << "one wake per pass";
	EXPECT_NE( log.ChannelText( "Zelto" ).find( "RunFrame( TestClock_ExplicitStepped ): work remains after 49 passes" ), std::string::npos )
		<< log.AllText();
	EXPECT_EQ( m_pInstance->m_YieldedCursors.Count(), 1 );
	EXPECT_EQ( Scheduler().CountAutoWakeCursorsInClockScope( Scope() ), 1u );

	EXPECT_EQ( RunFrame(), 49 ) << "the next frame takes it up again";
	bKeepGoing = false;
	EXPECT_EQ( RunFrame(), 2 );
	EXPECT_EQ( m_pInstance->m_YieldedCursors.Count(), 0 );
}

// Events: a pass runs its scope's events in posting order; those they post run in the next pass; events of other
// scopes stay, in their order; and a pass that only did no work ends the frame.
TEST_F( Frame, EventsRunInPostingOrderAndWhatTheyPostWaitsForTheNextPass )
{
	std::vector<std::string> order;
	auto post = [ & ]( const char *pszScope, std::string name, std::function<void()> fnThen = nullptr ) {
		FunctionEvent *pEvent = new FunctionEvent;
		pEvent->m_ClockScopeID = ZeltoSymbol_t( pszScope );
		pEvent->m_Fn = [ &order, name, fnThen ] {
			order.push_back( name );
			if ( fnThen )
				fnThen();
			return true;
		};
		Scheduler().AppendEvent( pEvent );
	};
	post( "TestClock_ExplicitStepped", "a", [ & ] { post( "TestClock_ExplicitStepped", "a2" ); } );
	post( "DefaultTime", "x" );
	post( "testclock_explicitstepped", "b" );
	post( "DefaultTime", "y" );

	EXPECT_EQ( RunPass(), 2 );
	EXPECT_EQ( order, ( std::vector<std::string>{ "a", "b" } ) );
	ASSERT_EQ( Scheduler().GetEventCount(), 3 );
	EXPECT_EQ( RunFrame(), 1 );
	EXPECT_EQ( order.back(), "a2" );
	EXPECT_EQ( Scheduler().RunFrame( ZeltoSymbol_t( "DefaultTime" ) ), 2 );
	EXPECT_EQ( order, ( std::vector<std::string>{ "a", "b", "a2", "x", "y" } ) );
	EXPECT_EQ( RunFrame(), 0 ) << "nothing left: one pass, no work";
}

// A cursor canceled by the wake of another cursor in the same pass is not woken and counts no work.
TEST_F( Frame, ACursorCanceledByAnotherCursorsWakeInTheSamePassIsDropped )
{
	CZeltoExecCursor *pVictim = WaitFor( 2.0f );
	const ZeltoCursorHandle_t hVictim = ZeltoCursorHandle_t::FromCursor( pVictim );
	TestWaitCell killer;
	killer.m_pLog = &m_Log;
	killer.m_OnWake = [ & ]( CZeltoExecCursor *pCursor ) {
		CUtlVector<ZeltoCursorHandle_t> handles;
		handles.AddToTail( hVictim );
		ZeltoApplyCursorCancel( handles, ZeltoCursorCancelPriority_t::HardCancel );
		pCursor->ScheduleResume( ZeltoCursorExecResult_t::Succeeded, killer.m_Resume, nullptr );
	};
	const float flOne = 1.0f;
	CZeltoExecCursor *pKiller = Wait( killer, nullptr, &flOne );

	m_pInstance->m_flTime = 5.0f;
	EXPECT_EQ( RunPass(), 1 ) << "only the killer woke";
	EXPECT_EQ( TakeLog(), ( std::vector<std::string>{ "wake " + std::to_string( pKiller->GetCursorID() ),
							  "canceled " + std::to_string( hVictim.m_nCursorID ) + " at 3" } ) );
	EXPECT_EQ( hVictim.GetCursor(), nullptr ) << "completed Canceled and deleted during the killer's wake";
	EXPECT_EQ( RunPass(), 1 ) << "the killer's resume";
	EXPECT_EQ( Scheduler().CountAutoWakeCursorsInClockScope( Scope() ), 0u );
}

// Observers of a child: each result reaches every observer once, in registration order, in its own frame update;
// an observer that yielded anew since registering is not told.
TEST_F( Frame, ObserversOfAChildHearItsResultInTheirFrameUpdate )
{
	TestWaitCell parentCell;
	parentCell.m_pLog = &m_Log;
	CZeltoExecCursor *pParent = Wait( parentCell );
	CZeltoExecCursor *pSecond = Wait( parentCell );
	CZeltoExecCursor *pStale = Wait( parentCell );
	CZeltoExecCursor *pChild = Wait( m_Cell, nullptr, nullptr, pParent );
	EXPECT_EQ( pChild->GetParentCursorID(), pParent->GetCursorID() );

	CZeltoExecCursor::RegisterObserver( *pChild, *pParent );
	CZeltoExecCursor::RegisterObserver( *pChild, *pSecond );
	CZeltoExecCursor::RegisterObserver( *pChild, *pParent ); // listed once
	CZeltoExecCursor::RegisterObserver( *pChild, *pStale );
	CZeltoExecCursor::RegisterObserver( *pChild, *pChild ); // nothing
	ASSERT_EQ( pChild->GetControlStorage()->m_ObserverHandles.Count(), 3 );
	// The stale observer's resume is scheduled: its token changed, so its registration no longer names it.
	pStale->ScheduleResume( ZeltoCursorExecResult_t::Succeeded, parentCell.m_Resume, nullptr );

	pChild->NotifyObservers( ZeltoCursorExecResult_t::OngoingNotify );
	ZeltoApplyCursorCancel( pChild, ZeltoCursorCancelPriority_t::HardCancel );
	EXPECT_EQ( Scheduler().GetEventCount(), 5 ) << "two notices each for two live observers, and the stale one's resume";

	EXPECT_EQ( RunPass(), 5 );
	EXPECT_EQ( TakeLog(), ( std::vector<std::string>{ "canceled 4 at 3", "observed 1 <- 4:3", "observed 2 <- 4:3", "observed 1 <- 4:1",
							  "observed 2 <- 4:1" } ) );
	DeleteWaitingCursors();
}

// An observer hears the results of cursors of its own domain or of one its domain derives from; across other domains
// the registration is refused with a report.
TEST_F( Frame, ObserversAcceptTheirOwnDomainAndItsAncestors )
{
	ClockInstance *pDerived = AddInstance( 8 );
	pDerived->m_pszDomain = "TestDomain_Derived";
	pDerived->m_pszAncestor = "TestDomain";
	ClockInstance *pOther = AddInstance( 9 );
	pOther->m_pszDomain = "OtherDomain";
	CZeltoExecCursor *pSubject = Wait( m_Cell );
	CZeltoExecCursor *pDerivedObserver = Wait( m_Cell, pDerived );
	CZeltoExecCursor *pOtherObserver = Wait( m_Cell, pOther );

	CZeltoExecCursor::RegisterObserver( *pSubject, *pDerivedObserver );
	testkit::LogCapture log;
	CZeltoExecCursor::RegisterObserver( *pSubject, *pOtherObserver );
	CZeltoExecCursor::RegisterObserver( *pDerivedObserver, *pSubject ); // a base domain does not accept a derived one
	ASSERT_EQ( pSubject->GetControlStorage()->m_ObserverHandles.Count(), 1 );
	EXPECT_EQ( pSubject->GetControlStorage()->m_ObserverHandles[ 0 ], ZeltoCursorHandle_t::FromCursor( pDerivedObserver ) );
	const std::string text = log.ChannelText( "Zelto" );
	EXPECT_NE( text.find( "Cannot reference domain 'TestDomain' from 'OtherDomain'" ), std::string::npos ) << text;
	EXPECT_NE( text.find( "Cannot reference domain 'TestDomain_Derived' from 'TestDomain'" ), std::string::npos ) << text;
	DeleteWaitingCursors();
}

// A cursor that stops waiting is told to the cursor-state listeners, after its events and entries are dropped.
TEST_F( Frame, CursorStateListenersHearOfEveryCursorThatStopsWaiting )
{
	struct Listener final : IZeltoCursorStateListener
	{
		const char *GetName() override { return "listener"; }
		void SaveCursorState( CZeltoExecCursor *, COV3TransferSaveContext & ) override {}
		void LoadCursorState( CZeltoExecCursor *, COV3TransferLoadContext & ) override {}
		void OnCursorDestroyed( CZeltoExecCursor *pCursor ) override { m_IDs.push_back( pCursor->GetCursorID() ); }
		std::vector<int32_t> m_IDs;
	} listener;
	CZeltoSystem *pSystem = ZeltoGetSystemObject();
	pSystem->AddCursorStateListener( &listener );
	CZeltoExecCursor *pCursor = WaitFor( 1.0f );
	pSystem->OnCursorDestroyed( pCursor );
	EXPECT_EQ( listener.m_IDs, ( std::vector<int32_t>{ pCursor->GetCursorID() } ) );
	EXPECT_EQ( Scheduler().CountAutoWakeCursorsInClockScope( Scope() ), 0u );
	pSystem->RemoveCursorStateListener( &listener );
}

} // namespace
