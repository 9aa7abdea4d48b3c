// CZeltoFrameScheduler: the system's pending work and the per-frame update that runs it. It holds the event queue,
// the scheduled hook calls and the auto-wake list; RunFrame runs, for one clock scope, passes of the scope's events in
// queue order, its due hooks, then its due cursors in wake-time order, while a pass still does work (hooks count
// none), 49 passes at most.
//
// Rules to keep:
//  - a pass never walks a live list while graph code runs: it first cuts its events out of the queue and takes its
//    due wake entries out of the list, then runs them; what they post waits for a later pass;
//  - events and wake entries hold handles, so those of cursors and instances that went away do nothing and count
//    no work;
//  - everything here is used from the one thread that drives the system; nothing is locked.
#pragma once

#include <cstdint>

#include "foundation/utlvector.h"
#include "zelto_system/system/auto_wake_list.h"
#include "zelto_system/system/scheduled_hooks.h"
#include "zelto_system/system/system_events.h"

class CBaseZeltoGraphInstance;
class CZeltoExecCursor;
class CZeltoVariant;
class IZeltoHost_YieldingCursor;
struct CZelto_OutflowConnection;

// Passes of one RunFrame at most.
constexpr int32_t ZELTO_FRAME_MAX_PASSES = 49;

class CZeltoFrameScheduler
{
public:
	CZeltoFrameScheduler() = default;
	~CZeltoFrameScheduler();
	CZeltoFrameScheduler( const CZeltoFrameScheduler & ) = delete;
	CZeltoFrameScheduler &operator=( const CZeltoFrameScheduler & ) = delete;

	// ---- Events ----
	// Posts the subject's result for the observer of the handle, in the observer's clock scope; nothing when the
	// handle no longer names a yielded cursor.
	void QueueCursorResultEvent( int32_t nSubjectCursorID, const ZeltoCursorHandle_t &hObserver, int32_t nResult );
	// Posts the resume of a yielded cursor at a copy of the resume point, under the handle of its current yield.
	void QueueYieldResumeEvent( CZeltoExecCursor *pCursor, const CZelto_OutflowConnection &resumePoint );
	// An observable variable (its index in the instance's definition) was written: posts the change, or lets the
	// scope's first pending change of that instance and variable take the new current value.
	void QueueObservableVariableSourceChangedEvent( const ZeltoClockScopeID_t &clockScope, CBaseZeltoGraphInstance *pInstance, int32_t nVar,
		const CZeltoVariant &previous, const CZeltoVariant &current );
	// Posts the notice of a blackboard variable's change for a listening instance (null: none).
	void QueueObservableVariableListenerNotifyEvent( const ZeltoClockScopeID_t &clockScope, const ZeltoSymbol_t &blackboardName,
		CBaseZeltoGraphInstance *pListener, int32_t nVarDocNodeID, const CZeltoVariant &previous, const CZeltoVariant &current );
	// Appends an event the queue now owns.
	void AppendEvent( ZeltoSystemEventBase_t *pEvent );
	int GetEventCount() const { return m_Events.Count(); }
	const ZeltoSystemEventBase_t *GetEvent( int i ) const { return m_Events[ i ]; }

	// ---- Auto-wake list ----
	// A yielded cursor wakes at now + max(delay, 0) on its instance's clock (a NaN delay counts as 0); nothing for a
	// cursor that is not yielded.
	void AddCursorToAutoWakeList( IZeltoHost_YieldingCursor *pCursor, float flDelay );
	bool GetCursorAutoWakeTime( IZeltoHost_YieldingCursor *pCursor, float &flWakeTime ) const;
	void RemoveCursorFromAutoWakeList( IZeltoHost_YieldingCursor *pCursor );
	uint32_t CountAutoWakeCursorsInClockScope( const ZeltoClockScopeID_t &clockScope ) const;

	// ---- Scheduled hooks ----
	void ScheduleHook( const ZeltoPreparedHookCall_t &call, float flDelay ) { m_Hooks.ScheduleHook( call, flDelay ); }
	CZeltoScheduledHooks &GetScheduledHooks() { return m_Hooks; }

	// A cursor leaves its yield: its pending events and its wake entries are dropped.
	void OnCursorDestroyed( CZeltoExecCursor *pCursor );
	// Drops the queued events that act on the instance itself (not those of its cursors): a reload carries them in
	// the instance's snapshot and queues them again.
	void RemoveInstanceEvents( uint32_t nInstanceID );

	// ---- Frame update ----
	// The total work of all passes: events that ran plus cursors woken.
	int32_t RunFrame( const ZeltoClockScopeID_t &clockScope );
	int32_t RunFramePass( const ZeltoClockScopeID_t &clockScope );

	// Deletes every event and entry (the system's shutdown).
	void RemoveEverything();

private:
	int32_t RunEvents( const ZeltoClockScopeID_t &clockScope );
	int32_t WakeDueCursors( const ZeltoClockScopeID_t &clockScope );

	CUtlVector<ZeltoSystemEventBase_t *> m_Events; // owned, in posting order
	CZeltoScheduledHooks m_Hooks;
	CZeltoAutoWakeList m_WakeList;
};
