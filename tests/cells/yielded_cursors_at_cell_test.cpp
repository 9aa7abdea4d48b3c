// Cancel requests at each priority, and the release and cancel of every cursor waiting at one cell.
#include "system/frame_testing.h"
#include "zelto_system/cells/yielded_cursors_at_cell.h"

namespace
{

using namespace frame_testing;
using Priority = ZeltoCursorCancelPriority_t;

class CancelTest : public FrameTest
{
protected:
	void Cancel( CZeltoExecCursor *pCursor, Priority nPriority )
	{
		CUtlVector<ZeltoCursorHandle_t> handles;
		handles.AddToTail( ZeltoCursorHandle_t::FromCursor( pCursor ) );
		ZeltoApplyCursorCancel( handles, nPriority );
	}
	// The result the cursor's observer heard, or -1.
	int ObservedResult()
	{
		RunFrame();
		for ( const std::string &line : TakeLog() )
		{
			if ( line.rfind( "observed", 0 ) == 0 )
				return std::stoi( line.substr( line.rfind( ':' ) + 1 ) );
		}
		return -1;
	}
	// A cursor waiting at the cell with an observer waiting at the fixture's other cell.
	CZeltoExecCursor *WatchedWait( const TestWaitCell &cell )
	{
		m_Watcher.m_pLog = &m_Log;
		CZeltoExecCursor *pCursor = Wait( cell );
		CZeltoExecCursor::RegisterObserver( *pCursor, *Wait( m_Watcher ) );
		return pCursor;
	}
	TestWaitCell m_Watcher;
};

// Each priority on a cursor waiting for a time at a cell with the default cancel: None changes nothing, CancelOnSucceeded
// lets the wait run to its end and then completes Canceled, Soft and Hard complete it Canceled at once.
TEST_F( CancelTest, EachPriorityOnAWaitingCursor )
{
	struct Case
	{
		Priority nPriority;
		bool bEndsAtOnce;
		int nResultAtWaitEnd; // what the observer hears once the wait would have ended
	};
	const Case cases[] = {
		{ Priority::None, false, int( ZeltoCursorExecResult_t::Succeeded ) },
		{ Priority::CancelOnSucceeded, false, int( ZeltoCursorExecResult_t::Canceled ) },
		{ Priority::SoftCancel, true, int( ZeltoCursorExecResult_t::Canceled ) },
		{ Priority::HardCancel, true, int( ZeltoCursorExecResult_t::Canceled ) },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( int( c.nPriority ) );
		m_pInstance->m_flTime = 0.0f;
		m_Cell.m_OnWake = [ & ]( CZeltoExecCursor *pCursor ) {
			// A wait's end lets the cursor go on with Succeeded; the observer hears how it ended.
			pCursor->ScheduleResume( ZeltoCursorExecResult_t::Succeeded, m_Cell.m_Resume, nullptr );
		};
		CZeltoExecCursor *pCursor = WatchedWait( m_Cell );
		Scheduler().AddCursorToAutoWakeList( pCursor, 1.0f );
		const ZeltoCursorHandle_t hCursor = ZeltoCursorHandle_t::FromCursor( pCursor );
		Cancel( pCursor, c.nPriority );
		EXPECT_EQ( hCursor.GetCursor() == nullptr, c.bEndsAtOnce );
		if ( !c.bEndsAtOnce )
		{
			EXPECT_EQ( pCursor->GetYieldRecord()->m_nRequestedCancel, int32_t( c.nPriority ) );
			Cancel( pCursor, Priority::None );
			EXPECT_EQ( pCursor->GetYieldRecord()->m_nRequestedCancel, int32_t( c.nPriority ) ) << "None never lowers a request";
			m_pInstance->m_flTime = 1.0f;
		}
		EXPECT_EQ( ObservedResult(), c.nResultAtWaitEnd );
		DeleteWaitingCursors();
		TakeLog();
	}
}

// A cell with a wind-down of its own is told each rise of the request once; the same or a lower priority afterwards
// changes nothing, and CancelOnSucceeded never tells it.
TEST_F( CancelTest, ARequestOnlyRisesAndTheCellHearsEachRiseOnce )
{
	m_Cell.m_bWindsDown = true;
	CZeltoExecCursor *pCursor = Wait( m_Cell );
	const std::string id = std::to_string( pCursor->GetCursorID() );
	Cancel( pCursor, Priority::CancelOnSucceeded );
	Cancel( pCursor, Priority::SoftCancel );
	Cancel( pCursor, Priority::SoftCancel );
	Cancel( pCursor, Priority::CancelOnSucceeded );
	Cancel( pCursor, Priority::HardCancel );
	Cancel( pCursor, Priority::SoftCancel );
	Cancel( pCursor, Priority::HardCancel );
	EXPECT_EQ( TakeLog(), ( std::vector<std::string>{ "canceled " + id + " at 2", "canceled " + id + " at 3" } ) );
	EXPECT_EQ( pCursor->GetYieldRecord()->m_nRequestedCancel, int32_t( Priority::HardCancel ) );
	EXPECT_TRUE( pCursor->IsYielded() ) << "the cell winds down in its own time";
}

// A cursor whose resume is pending: with Succeeded any kill completes it Canceled now and the resume never runs; with
// another result it is left to end with that result.
TEST_F( CancelTest, APendingResumeIsCanceledOnlyWhenItWouldSucceed )
{
	CZeltoExecCursor *pSucceeding = WatchedWait( m_Cell );
	pSucceeding->ScheduleResume( ZeltoCursorExecResult_t::Succeeded, m_Cell.m_Resume, nullptr );
	const ZeltoCursorHandle_t hSucceeding = ZeltoCursorHandle_t::FromCursor( pSucceeding );
	Cancel( pSucceeding, Priority::CancelOnSucceeded );
	EXPECT_EQ( hSucceeding.GetCursor(), nullptr );
	EXPECT_EQ( ObservedResult(), int( ZeltoCursorExecResult_t::Canceled ) );

	// A Failed resume with a destination stays pending through every kill.
	CZelto_OutflowConnection somewhere;
	somewhere.m_nDestChunk = 0;
	somewhere.m_nInstruction = 0;
	CZeltoExecCursor *pFailing = Wait( m_Cell );
	pFailing->ScheduleResume( ZeltoCursorExecResult_t::Failed, somewhere, nullptr );
	const ZeltoCursorHandle_t hFailing = ZeltoCursorHandle_t::FromCursor( pFailing );
	Cancel( pFailing, Priority::HardCancel );
	ASSERT_EQ( hFailing.GetCursor(), pFailing );
	EXPECT_EQ( pFailing->GetYieldRecord()->m_nRequestedCancel, 0 );
	EXPECT_EQ( pFailing->GetYieldRecord()->m_nResumeResult, int32_t( ZeltoCursorExecResult_t::Failed ) );
	DeleteWaitingCursors();
}

// Resume lets every cursor waiting at the cell go on in the order they yielded (one asked to cancel on success ends
// Canceled instead); cursors waiting at another cell of the same class are not touched.
TEST_F( CancelTest, ResumeReleasesTheCursorsOfThatCellInYieldOrder )
{
	TestWaitCell other;
	CZeltoExecCursor *pFirst = WatchedWait( m_Cell );
	CZeltoExecCursor *pElsewhere = Wait( other );
	CZeltoExecCursor *pSecond = Wait( m_Cell );
	CZeltoExecCursor *pCancelOnSuccess = WatchedWait( m_Cell );
	Cancel( pCancelOnSuccess, Priority::CancelOnSucceeded );
	const ZeltoCursorHandle_t hCancelOnSuccess = ZeltoCursorHandle_t::FromCursor( pCancelOnSuccess );

	const int nTokenBefore = ZeltoPeekNextYieldToken();
	ZeltoCellResumeYieldedCursors( m_pInstance, &m_Cell, m_Cell.m_Resume );
	EXPECT_EQ( hCancelOnSuccess.GetCursor(), nullptr ) << "completed Canceled, never resumed";
	ASSERT_TRUE( pFirst->GetYieldRecord()->m_bResumePending && pSecond->GetYieldRecord()->m_bResumePending );
	EXPECT_EQ( pFirst->GetYieldRecord()->m_nYieldToken, nTokenBefore ) << "taken in yield order";
	EXPECT_EQ( pSecond->GetYieldRecord()->m_nYieldToken, nTokenBefore + 1 );
	EXPECT_FALSE( pElsewhere->GetYieldRecord()->m_bResumePending );

	EXPECT_EQ( RunFrame(), 2 + 2 ) << "two results for the watchers, two resumes";
	ASSERT_EQ( m_pInstance->m_YieldedCursors.Count(), 3 ) << "the cursor at the other cell and the two watchers";
	EXPECT_EQ( m_pInstance->m_YieldedCursors[ 0 ]->GetYieldRecord()->m_pYieldingCell, &m_Watcher );
	DeleteWaitingCursors();
}

// Cancel hard-cancels every cursor waiting at the cell once: a second call finds nothing left to do.
TEST_F( CancelTest, CancelEndsEveryCursorOfThatCellAndASecondCallDoesNothing )
{
	m_Cell.m_bWindsDown = true;
	CZeltoExecCursor *pA = Wait( m_Cell );
	CZeltoExecCursor *pB = Wait( m_Cell );
	ZeltoCellCancelYieldedCursors( m_pInstance, &m_Cell );
	ZeltoCellCancelYieldedCursors( m_pInstance, &m_Cell );
	EXPECT_EQ( TakeLog(), ( std::vector<std::string>{ "canceled " + std::to_string( pA->GetCursorID() ) + " at 3",
							  "canceled " + std::to_string( pB->GetCursorID() ) + " at 3" } ) );

	m_Cell.m_bWindsDown = false;
	CZeltoExecCursor *pC = Wait( m_Cell );
	const ZeltoCursorHandle_t hC = ZeltoCursorHandle_t::FromCursor( pC );
	ZeltoCellCancelYieldedCursors( m_pInstance, &m_Cell );
	EXPECT_EQ( hC.GetCursor(), nullptr ) << "the default cancel completes it at once";
	EXPECT_EQ( m_pInstance->m_YieldedCursors.Count(), 2 ) << "the two already at HardCancel are not handled again";
	DeleteWaitingCursors();
}

} // namespace
