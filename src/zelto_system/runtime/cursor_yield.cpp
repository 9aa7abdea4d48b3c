// Yielding and completion: the yield record and its token, leaving a yield, and the end of a cursor.
//
// Rules to keep:
//  - every yield takes a fresh token, so a handle taken at an earlier yield never resolves again;
//  - the token counter counts through all 32 bits (tokens past the largest i32 read as negative in documents) and
//    wraps back to 1: it never hands out -1 (none) or 0;
//  - Complete of a Yielded cursor from outside its run loop deletes it; inside a run loop the operation that
//    started the run does.
#include <atomic>

#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/runtime/cursor_control_storage.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/runtime_services.h"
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
	m_pGraphInstance->m_YieldedCursors.AddToTail( this );
	LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE, "Cursor[ ptr:%p | id:%d | graph:%p ]: Yielded at cell ptr:%p id:%d\n",
		static_cast<void *>( this ), m_nCursorID, static_cast<void *>( m_pGraphInstance ), static_cast<const void *>( pCell ),
		pCell ? int32_t( pCell->m_nEditorNodeID ) : -1 );
}

void CZeltoExecCursor::Unyield()
{
	ZeltoRuntimeServices()->OnCursorDestroyed( this );
	if ( m_pGraphInstance )
		m_pGraphInstance->m_YieldedCursors.FindAndRemove( this );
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
	LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE, "Cursor[ ptr:%p | id:%d | graph:%p ]: Completed with result:%d\n",
		static_cast<void *>( this ), m_nCursorID, static_cast<void *>( m_pGraphInstance ), int( nResult ) );
	if ( !m_pControlStorage )
		return;
	m_pControlStorage->m_nLastResult = int32_t( nResult );
	// A snapshot: the queue may resolve handles and run code that registers further observers.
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
