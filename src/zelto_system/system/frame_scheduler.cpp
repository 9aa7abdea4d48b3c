// The event queue, the auto-wake list's entry points and the frame update.
#include "zelto_system/system/frame_scheduler.h"

#include <cmath>

#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"

CZeltoFrameScheduler::~CZeltoFrameScheduler()
{
	RemoveEverything();
}

void CZeltoFrameScheduler::RemoveEverything()
{
	for ( ZeltoSystemEventBase_t *pEvent : m_Events )
		delete pEvent;
	m_Events.Purge();
	m_Hooks.RemoveEverything();
	m_WakeList.RemoveEverything();
}

// ---- Events ----

void CZeltoFrameScheduler::AppendEvent( ZeltoSystemEventBase_t *pEvent )
{
	m_Events.AddToTail( pEvent );
}

void CZeltoFrameScheduler::QueueCursorResultEvent( int32_t nSubjectCursorID, const ZeltoCursorHandle_t &hObserver, int32_t nResult )
{
	CZeltoExecCursor *pObserver = hObserver.GetCursor();
	if ( !pObserver )
		return;
	ZeltoSystemEventCursorResult_t *pEvent = new ZeltoSystemEventCursorResult_t;
	pEvent->m_ClockScopeID = pObserver->GetClockScope();
	pEvent->m_hObserver = hObserver;
	pEvent->m_nSubject = nSubjectCursorID;
	pEvent->m_nResult = nResult;
	AppendEvent( pEvent );
}

void CZeltoFrameScheduler::QueueYieldResumeEvent( CZeltoExecCursor *pCursor, const CZelto_OutflowConnection &resumePoint )
{
	const ZeltoCursorHandle_t hCursor = ZeltoCursorHandle_t::FromCursor( pCursor );
	// The resume took a new token: the cursor's wake entries of its earlier yield token can never resolve again.
	m_WakeList.RetireOtherTokens( hCursor );

	ZeltoSystemEventYieldResume_t *pEvent = new ZeltoSystemEventYieldResume_t;
	pEvent->m_ClockScopeID = pCursor->GetClockScope();
	pEvent->m_hCursor = hCursor;
	static_cast<CZelto_OutflowConnection &>( pEvent->m_ResumePoint ) = resumePoint;
	AppendEvent( pEvent );
}

void CZeltoFrameScheduler::QueueObservableVariableSourceChangedEvent( const ZeltoClockScopeID_t &clockScope, CBaseZeltoGraphInstance *pInstance,
	int32_t nVar, const CZeltoVariant &previous, const CZeltoVariant &current )
{
	const CZeltoGraphDef *pDef = pInstance ? pInstance->GetGraphDef() : nullptr;
	if ( !pDef || nVar < 0 || nVar >= pDef->m_Vars.Count() )
		return;
	const uint32_t nInstanceID = pInstance->GetInstanceID();
	const int32_t nNodeID = int32_t( pDef->m_Vars[ nVar ].m_nEditorNodeID );
	// Writes before the update meet in the first event of that scope, instance and variable: the first previous
	// value, the last current one, the first place in the queue.
	for ( ZeltoSystemEventBase_t *pEvent : m_Events )
	{
		if ( !ZeltoIsSameClockScope( pEvent->m_ClockScopeID, clockScope ) || !pEvent->IsForGraphInstance( nInstanceID ) )
			continue;
		ZeltoSystemEventObservableVariableSourceChanged_t *pChange = dynamic_cast<ZeltoSystemEventObservableVariableSourceChanged_t *>( pEvent );
		if ( pChange && pChange->m_nVarDocNodeID == nNodeID )
		{
			pChange->m_curValue = current;
			return;
		}
	}
	ZeltoSystemEventObservableVariableSourceChanged_t *pEvent = new ZeltoSystemEventObservableVariableSourceChanged_t;
	pEvent->m_ClockScopeID = clockScope;
	pEvent->m_hInstance = nInstanceID;
	pEvent->m_nVarDocNodeID = nNodeID;
	pEvent->m_prevValue = previous;
	pEvent->m_curValue = current;
	AppendEvent( pEvent );
}

void CZeltoFrameScheduler::QueueObservableVariableListenerNotifyEvent( const ZeltoClockScopeID_t &clockScope, const ZeltoSymbol_t &blackboardName,
	CBaseZeltoGraphInstance *pListener, int32_t nVarDocNodeID, const CZeltoVariant &previous, const CZeltoVariant &current )
{
	ZeltoSystemEventObservableVariableListenerNotify_t *pEvent = new ZeltoSystemEventObservableVariableListenerNotify_t;
	pEvent->m_ClockScopeID = clockScope;
	pEvent->m_BlackboardResourceName = blackboardName;
	pEvent->m_hListenerInstance = pListener ? pListener->GetInstanceID() : 0;
	pEvent->m_nVarDocNodeID = nVarDocNodeID;
	pEvent->m_prevValue = previous;
	pEvent->m_curValue = current;
	AppendEvent( pEvent );
}

// ---- Auto-wake list ----

void CZeltoFrameScheduler::AddCursorToAutoWakeList( IZeltoHost_YieldingCursor *pHost, float flDelay )
{
	if ( !pHost )
		return;
	CZeltoExecCursor *pCursor = pHost->GetExecCursor();
	if ( !pCursor || !pCursor->IsYielded() )
		return;
	ZeltoWakeEntry_t entry;
	entry.m_hCursor = ZeltoCursorHandle_t::FromCursor( pHost );
	float flNow = 0.0f;
	if ( CBaseZeltoGraphInstance *pInstance = pHost->GetGraphInstance() )
		pInstance->GetTime( flNow, entry.m_ClockScopeID );
	// Not greater than 0, NaN included, counts as 0.
	entry.m_flWakeTime = flNow + ( flDelay > 0.0f ? flDelay : 0.0f );
	m_WakeList.Add( entry );
}

bool CZeltoFrameScheduler::GetCursorAutoWakeTime( IZeltoHost_YieldingCursor *pCursor, float &flWakeTime ) const
{
	return pCursor && m_WakeList.GetWakeTime( ZeltoCursorHandle_t::FromCursor( pCursor ), flWakeTime );
}

void CZeltoFrameScheduler::RemoveCursorFromAutoWakeList( IZeltoHost_YieldingCursor *pCursor )
{
	if ( pCursor )
		m_WakeList.RemoveFirst( ZeltoCursorHandle_t::FromCursor( pCursor ) );
}

uint32_t CZeltoFrameScheduler::CountAutoWakeCursorsInClockScope( const ZeltoClockScopeID_t &clockScope ) const
{
	return m_WakeList.Count( clockScope );
}

void CZeltoFrameScheduler::OnCursorDestroyed( CZeltoExecCursor *pCursor )
{
	const ZeltoCursorHandle_t hCursor = ZeltoCursorHandle_t::FromCursor( pCursor );
	for ( int i = m_Events.Count() - 1; i >= 0; --i )
	{
		if ( m_Events[ i ]->IsForCursor( hCursor ) )
		{
			ZeltoSystemEventBase_t *pEvent = m_Events[ i ];
			m_Events.Remove( i );
			delete pEvent;
		}
	}
	m_WakeList.RemoveAll( hCursor );
}

void CZeltoFrameScheduler::RemoveInstanceEvents( uint32_t nInstanceID )
{
	for ( int i = m_Events.Count() - 1; i >= 0; --i )
	{
		if ( m_Events[ i ]->IsForGraphInstance( nInstanceID ) )
		{
			ZeltoSystemEventBase_t *pEvent = m_Events[ i ];
			m_Events.Remove( i );
			delete pEvent;
		}
	}
}

// ---- Frame update ----

int32_t CZeltoFrameScheduler::RunFrame( const ZeltoClockScopeID_t &clockScope )
{
	int32_t nTotal = 0;
	for ( int32_t nPass = 1;; ++nPass )
	{
		const ZeltoClockScopeID_t scope = clockScope; // a copy: a pass may end whatever the caller's scope lives in
		const int32_t nWork = RunFramePass( scope );
		nTotal += nWork;
		if ( nWork <= 0 )
			break;
		if ( nPass == ZELTO_FRAME_MAX_PASSES )
		{
			// Work that keeps making work for its own scope is cut off here; what is left waits for the next frame.
			LoggingSystem_Log( ZeltoLogChannel(), LS_WARNING, "RunFrame( %s ): work remains after %d passes; it waits for the next frame\n",
				scope.String(), ZELTO_FRAME_MAX_PASSES );
			break;
		}
	}
	return nTotal;
}

int32_t CZeltoFrameScheduler::RunFramePass( const ZeltoClockScopeID_t &clockScope )
{
	int32_t nWork = RunEvents( clockScope );
	m_Hooks.FireDueHooks( clockScope ); // hooks count no work
	nWork += WakeDueCursors( clockScope );
	return nWork;
}

int32_t CZeltoFrameScheduler::RunEvents( const ZeltoClockScopeID_t &clockScope )
{
	if ( m_Events.IsEmpty() )
		return 0;
	// Cut the scope's events out (the rest keep their order); what the events post waits for a later pass.
	CUtlVector<ZeltoSystemEventBase_t *> pass;
	int nKept = 0;
	for ( int i = 0; i < m_Events.Count(); ++i )
	{
		ZeltoSystemEventBase_t *pEvent = m_Events[ i ];
		if ( ZeltoIsSameClockScope( pEvent->m_ClockScopeID, clockScope ) )
			pass.AddToTail( pEvent );
		else
			m_Events[ nKept++ ] = pEvent;
	}
	m_Events.SetCount( nKept );

	int32_t nWork = 0;
	CUtlVector<ZeltoSystemEventBase_t *> held;
	for ( int i = 0; i < pass.Count(); ++i )
	{
		ZeltoSystemEventBase_t *pEvent = pass[ i ];
		if ( pEvent->IsHeldBack() )
		{
			held.AddToTail( pEvent );
			pass[ i ] = nullptr;
		}
		else if ( pEvent->Execute() )
			++nWork;
	}
	for ( ZeltoSystemEventBase_t *pEvent : pass )
		delete pEvent;
	// Held events go back ahead of what this pass posted, in their order.
	for ( int i = held.Count() - 1; i >= 0; --i )
		m_Events.InsertBefore( 0, held[ i ] );
	return nWork;
}

int32_t CZeltoFrameScheduler::WakeDueCursors( const ZeltoClockScopeID_t &clockScope )
{
	ZeltoDueWakeEntries_t due;
	m_WakeList.TakeDueEntries( clockScope, due );
	int32_t nWork = 0;
	for ( const ZeltoWakeEntry_t &entry : due )
	{
		// An earlier wake of this pass may have resumed, completed or deleted it.
		CZeltoExecCursor *pCursor = entry.m_hCursor.GetCursor();
		if ( !pCursor )
			continue;
		pCursor->WakeYieldingCell();
		++nWork;
	}
	return nWork;
}
