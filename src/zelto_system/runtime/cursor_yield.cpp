// Yielding and completion: the yield record and its token, leaving a yield, and the end of a cursor.
//
// Rules to keep:
//  - every yield takes a fresh token, so a handle taken at an earlier yield never resolves again;
//  - the token counter counts through all 32 bits (tokens past the largest i32 read as negative in documents) and
//    wraps back to 1: it never hands out -1 (none) or 0;
//  - Complete of a Yielded cursor from outside its run loop deletes it; inside a run loop the operation that
//    started the run does;
//  - a cursor runs in one run loop at a time: Resume refuses a cursor whose run is still on the stack (the frame
//    update holds such a resume back for a later frame).
#include <atomic>

#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/register_map.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/runtime/cursor_control_storage.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/recycled_blocks.h"
#include "zelto_system/runtime/register_transfer.h"
#include "zelto_system/runtime/runtime_services.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"

namespace
{

// Tokens are taken on the threads that run instances; an atomic keeps two of them from sharing one.
std::atomic<uint32_t> g_nNextYieldToken{ 1 };

constexpr uint32_t kNoToken = 0xFFFFFFFFu; // -1

uint32_t FollowingToken( uint32_t nToken )
{
	const uint32_t nNext = nToken + 1u;
	return nNext == kNoToken || nNext == 0 ? 1u : nNext;
}

uint32_t ValidToken( int32_t nToken )
{
	return uint32_t( nToken ) == kNoToken || nToken == 0 ? 1u : uint32_t( nToken );
}

} // namespace

void *ZeltoCursorYieldRecord_t::operator new( size_t nSize )
{
	return ZeltoTakeRecycledBlock( nSize );
}

void ZeltoCursorYieldRecord_t::operator delete( void *pRecord, size_t nSize )
{
	ZeltoRecycleBlock( pRecord, nSize );
}

int32_t ZeltoTakeYieldToken()
{
	uint32_t nToken = g_nNextYieldToken.load( std::memory_order_relaxed );
	while ( !g_nNextYieldToken.compare_exchange_weak( nToken, FollowingToken( nToken ), std::memory_order_relaxed ) )
	{
	}
	return int32_t( nToken );
}

void ZeltoSetNextYieldToken( int32_t nToken )
{
	g_nNextYieldToken.store( ValidToken( nToken ), std::memory_order_relaxed );
}

void ZeltoRaiseYieldTokenCounterPast( int32_t nToken )
{
	if ( uint32_t( nToken ) == kNoToken || nToken == 0 )
		return;
	const uint32_t nFollowing = FollowingToken( uint32_t( nToken ) );
	uint32_t nNext = g_nNextYieldToken.load( std::memory_order_relaxed );
	// The counter has not passed the token while the token lies in [next, next + 2^31): it moves to just after it.
	while ( uint32_t( nToken ) - nNext < 0x80000000u &&
			!g_nNextYieldToken.compare_exchange_weak( nNext, nFollowing, std::memory_order_relaxed ) )
	{
	}
}

int32_t ZeltoPeekNextYieldToken()
{
	return int32_t( g_nNextYieldToken.load( std::memory_order_relaxed ) );
}

void CZeltoExecCursor::Yield( const CZeltoCell_BaseYieldingInflow *pCell )
{
	Assert( !m_pYieldRecord );
	m_nState = ZELTO_CURSOR_YIELDED;
	m_pYieldRecord = new ZeltoCursorYieldRecord_t;
	m_pYieldRecord->m_pYieldingCell = pCell;
	m_pYieldRecord->m_pCellState = pCell ? pCell->CreateCursorState() : nullptr;
	m_pYieldRecord->m_nYieldToken = ZeltoTakeYieldToken();
	m_pGraphInstance->AddYieldedCursor( this );
	LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE, "Cursor[ ptr:%p | id:%d | graph:%p ]: Yielded at cell ptr:%p id:%d\n",
		static_cast<void *>( this ), m_nCursorID, static_cast<void *>( m_pGraphInstance ), static_cast<const void *>( pCell ),
		pCell ? int32_t( pCell->m_nEditorNodeID ) : -1 );
}

void CZeltoExecCursor::Unyield()
{
	ZeltoRuntimeServices()->OnCursorDestroyed( this );
	if ( m_pGraphInstance )
		m_pGraphInstance->RemoveYieldedCursor( this );
	if ( m_pYieldRecord )
	{
		if ( const CZeltoCell_BaseYieldingInflow *pCell = m_pYieldRecord->m_pYieldingCell )
			pCell->DestroyCursorState( m_pYieldRecord->m_pCellState );
		delete m_pYieldRecord;
		m_pYieldRecord = nullptr;
	}
	if ( m_pControlStorage && m_pControlStorage->m_pObservableScope )
	{
		m_pControlStorage->m_pObservableScope->Clear();
		delete m_pControlStorage->m_pObservableScope;
		m_pControlStorage->m_pObservableScope = nullptr;
	}
	m_nState = ZELTO_CURSOR_RUNNABLE;
}

void CZeltoExecCursor::ScheduleResume( ZeltoCursorExecResult_t nResult, const CZelto_OutflowConnection &target, CZeltoArgumentFrame *pPayload )
{
	if ( !m_pYieldRecord )
	{
		LogWarning( "ScheduleResume on a cursor that is not yielded" );
		return;
	}
	if ( nResult == ZeltoCursorExecResult_t::Succeeded &&
		 m_pYieldRecord->m_nRequestedCancel == int32_t( ZeltoCursorCancelPriority_t::CancelOnSucceeded ) )
	{
		Complete( ZeltoCursorExecResult_t::Canceled );
		return;
	}
	const bool bLeadsSomewhere = target.LeadsSomewhere();
	if ( ( nResult == ZeltoCursorExecResult_t::Canceled || nResult == ZeltoCursorExecResult_t::Failed ) && !bLeadsSomewhere )
	{
		Complete( nResult );
		return;
	}
	if ( bLeadsSomewhere && pPayload && !target.m_OutflowRegisterMap.m_Outparams.IsNull() )
	{
		// The payload lands in the registers now; the move is the resume's own, not the invoke's.
		m_ActiveFrame.SetPosition( target.m_nDestChunk, target.m_nInstruction, GetDefinitionChunk( target.m_nDestChunk ) );
		CopyPayloadToRegisters( target, *pPayload );
	}
	m_pYieldRecord->m_nYieldToken = ZeltoTakeYieldToken();
	m_pYieldRecord->m_bResumePending = true;
	m_pYieldRecord->m_nResumeResult = int32_t( nResult );
	ZeltoRuntimeServices()->QueueYieldResumeEvent( this, target );
}

void CZeltoExecCursor::Resume( const CZelto_OutflowConnection &target )
{
	if ( HasFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP ) )
	{
		// A callback of the cursor's own run got here: a second run would clear the first one's hold on the cursor,
		// which could then be deleted under it. The cursor keeps waiting, its resume still pending.
		LogWarning( "Resume of a cursor whose run is still going is refused" );
		return;
	}
	const CZeltoCell_BaseYieldingInflow *pCell = m_pYieldRecord ? m_pYieldRecord->m_pYieldingCell : nullptr;
	LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE, "Cursor[ ptr:%p | id:%d | graph:%p ]: Resumed from cell ptr:%p id:%d\n",
		static_cast<void *>( this ), m_nCursorID, static_cast<void *>( m_pGraphInstance ), static_cast<const void *>( pCell ),
		pCell ? int32_t( pCell->m_nEditorNodeID ) : -1 );
	if ( IsYielded() )
		Unyield();

	if ( !target.LeadsSomewhere() )
	{
		// Leave the chunk the cursor waited in and go on after the call that entered it.
		Return();
		if ( IsRunnable() )
			Run( m_ActiveFrame.GetChunkIndex(), m_ActiveFrame.GetInstructionIndex() + 1, nullptr );
	}
	else
	{
		Run( target.m_nDestChunk, target.m_nInstruction, nullptr );
	}

	if ( !IsYielded() && !HasFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP ) )
		RetireAndDelete();
}

void CZeltoExecCursor::Complete( ZeltoCursorExecResult_t nResult )
{
	const bool bWasYielded = IsYielded();
	if ( bWasYielded )
		Unyield();
	m_nState = ZELTO_CURSOR_COMPLETED;
	NotifyObservers( nResult );
	if ( bWasYielded && !IsYielded() && !HasFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP ) )
		RetireAndDelete();
}

void CZeltoExecCursor::NotifyObservers( ZeltoCursorExecResult_t nResult )
{
	// Logged for OngoingNotify too, although the cursor goes on.
	if ( ZeltoIsTraceEnabled() )
		LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE, "Cursor[ ptr:%p | id:%d | graph:%p ]: Completed with result:%d\n",
			static_cast<void *>( this ), m_nCursorID, static_cast<void *>( m_pGraphInstance ), int( nResult ) );
	if ( !m_pControlStorage )
		return;
	m_pControlStorage->m_nLastResult = int32_t( nResult );
	// A snapshot: the queue resolves handles, and what it reaches may register further observers.
	CUtlVector<ZeltoCursorHandle_t> observers;
	observers.AddMultipleToTail( m_pControlStorage->m_ObserverHandles.Count(), m_pControlStorage->m_ObserverHandles.Base() );
	for ( const ZeltoCursorHandle_t &hObserver : observers )
		ZeltoRuntimeServices()->QueueCursorResultEvent( m_nCursorID, hObserver, int32_t( nResult ) );
}

void CZeltoExecCursor::RegisterObserver( CZeltoExecCursor &subject, CZeltoExecCursor &observer )
{
	if ( &subject == &observer )
		return;
	// Results travel between instances of one domain scope only, to an observer whose domain is the subject's or
	// derives from it.
	CBaseZeltoGraphInstance *pSubjectInstance = subject.m_pGraphInstance;
	CBaseZeltoGraphInstance *pObserverInstance = observer.m_pGraphInstance;
	if ( !pSubjectInstance || !pObserverInstance )
		return;
	const ZeltoSymbol_t subjectDomain = pSubjectInstance->GetDomainSymbol();
	if ( pSubjectInstance->GetScopeIndex() != pObserverInstance->GetScopeIndex() || !pObserverInstance->IsDomainSymbol( subjectDomain ) )
	{
		ZeltoReportExecError( "Cannot reference domain '%s' from '%s'\n", subjectDomain.String(), pObserverInstance->GetDomainSymbol().String() );
		return;
	}
	CUtlVector<ZeltoCursorHandle_t> &observers = subject.EnsureControlStorage().m_ObserverHandles;
	const ZeltoCursorHandle_t hObserver = ZeltoCursorHandle_t::FromCursor( &observer );
	if ( observers.Find( hObserver ) < 0 )
		observers.AddToTail( hObserver );
	LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE, "Cursor[ ptr:%p | id:%d | graph:%p ]: Register observer:%d\n",
		static_cast<void *>( &subject ), subject.m_nCursorID, static_cast<void *>( pSubjectInstance ), observer.m_nCursorID );
}

void CZeltoExecCursor::NotifyObserverResult( int32_t nSubjectCursorID, ZeltoCursorExecResult_t nResult )
{
	const CZeltoCell_BaseYieldingInflow *pCell = m_pYieldRecord ? m_pYieldRecord->m_pYieldingCell : nullptr;
	LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE,
		"Cursor[ ptr:%p | id:%d | graph:%p ]: Observer notifying cell ptr:%p id:%d of result:%d from Subject:%d\n",
		static_cast<void *>( this ), m_nCursorID, static_cast<void *>( m_pGraphInstance ), static_cast<const void *>( pCell ),
		pCell ? int32_t( pCell->m_nEditorNodeID ) : -1, int( nResult ), nSubjectCursorID );
	if ( pCell )
		pCell->OnObservedCursorResult( this, nSubjectCursorID, nResult );
}

void CZeltoExecCursor::WakeYieldingCell()
{
	if ( m_pYieldRecord && m_pYieldRecord->m_pYieldingCell )
		m_pYieldRecord->m_pYieldingCell->OnCursorWake( this );
}

void CZeltoExecCursor::CopyPayloadToRegisters( const CZelto_OutflowConnection &target, CZeltoArgumentFrame &payload )
{
	ZeltoCopyArgumentsToRegisters( this, target.m_OutflowRegisterMap.m_Outparams, payload );
}

void ZeltoCursorYield_StaticInit()
{
	// A Canceled resume without a destination completes the cursor Canceled at once.
	ZeltoInstallDefaultCursorCancel( []( CZeltoExecCursor *pCursor ) {
		pCursor->ScheduleResume( ZeltoCursorExecResult_t::Canceled, ZeltoGetEmptyOutflowConnection(), nullptr );
	} );
}
