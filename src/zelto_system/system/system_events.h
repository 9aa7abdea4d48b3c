// System events: work that must not run inside the call that caused it. An event is posted to the system's queue
// and run later, in a frame update of its clock scope: the result of an observed cursor for the cursor that waits on
// it, the resumption of a yielded cursor at a resume point, the change of an observable variable of an instance, and
// the notice to an instance that listens to another's blackboard variable.
//
// Rules to keep:
//  - an event never holds a pointer to a cursor or an instance: it finds its target by id and handle when it runs,
//    so a target that went away meanwhile makes it do nothing (Execute answers false);
//  - an event that may not run yet (IsHeldBack) stays queued without counting as work, so a held event never keeps
//    a frame's passes going;
//  - clock scopes compare by the case-insensitive half of their name alone.
#pragma once

#include <cstdint>

#include "zelto_system/graphdef/register_map.h"
#include "zelto_system/runtime/cursor_handle.h"
#include "zelto_system/values/variant.h"
#include "zelto_system/values/zelto_symbol.h"

// The time base a family of graph instances runs on.
typedef ZeltoSymbol_t ZeltoClockScopeID_t;

inline bool ZeltoIsSameClockScope( const ZeltoClockScopeID_t &a, const ZeltoClockScopeID_t &b )
{
	return a.m_Symbol == b.m_Symbol;
}

struct ZeltoSystemEventBase_t
{
	ZeltoSystemEventBase_t() = default;
	ZeltoSystemEventBase_t( const ZeltoSystemEventBase_t & ) = delete;
	ZeltoSystemEventBase_t &operator=( const ZeltoSystemEventBase_t & ) = delete;
	virtual ~ZeltoSystemEventBase_t() = default;

	// The "_class" text the event is saved under.
	virtual const char *GetEventClassName() const = 0;
	virtual bool IsForCursor( const ZeltoCursorHandle_t &hCursor ) const = 0;
	virtual bool IsForGraphInstance( uint32_t nInstanceID ) const = 0;
	// Runs the event: true when it found its target and did its work.
	virtual bool Execute() = 0;
	// True while the event must wait in the queue for a later frame update.
	virtual bool IsHeldBack() const { return false; }

	ZeltoClockScopeID_t m_ClockScopeID;
};

// Tells a waiting observer that a cursor it observes ended (or changed) with a result.
struct ZeltoSystemEventCursorResult_t final : ZeltoSystemEventBase_t
{
	const char *GetEventClassName() const override { return "ZeltoSystemEventCursorResult_t"; }
	bool IsForCursor( const ZeltoCursorHandle_t &hCursor ) const override { return m_hObserver == hCursor; }
	bool IsForGraphInstance( uint32_t ) const override { return false; }
	// The observer's NotifyObserverResult, while the handle still names it in the same yield.
	bool Execute() override;

	ZeltoCursorHandle_t m_hObserver;
	int32_t m_nSubject = -1; // the observed cursor's id
	int32_t m_nResult = 0;   // ZeltoCursorExecResult_t
};

// Resumes a yielded cursor at a resume point (the second phase of ScheduleResume).
struct ZeltoSystemEventYieldResume_t final : ZeltoSystemEventBase_t
{
	const char *GetEventClassName() const override { return "ZeltoSystemEventYieldResume_t"; }
	bool IsForCursor( const ZeltoCursorHandle_t &hCursor ) const override { return m_hCursor == hCursor; }
	bool IsForGraphInstance( uint32_t ) const override { return false; }
	// The cursor's Resume at the resume point, while the handle (the token its resume took) still names it.
	bool Execute() override;
	// While the cursor's own run is still going (a callback of that run updates the frame), a second run of it would
	// end the first one's hold on the cursor: the resume waits for a frame update after that run.
	bool IsHeldBack() const override;

	ZeltoCursorHandle_t m_hCursor;
	CZelto_ResumePoint m_ResumePoint; // owns deep copies of the register-map documents
};

// An observable variable of an instance was written: its listeners hear of it in the frame update. Writes of one
// variable in one scope before the update meet in one event (first previous value, last current value).
struct ZeltoSystemEventObservableVariableSourceChanged_t final : ZeltoSystemEventBase_t
{
	const char *GetEventClassName() const override { return "ZeltoSystemEventObservableVariableSourceChanged_t"; }
	bool IsForCursor( const ZeltoCursorHandle_t & ) const override { return false; }
	bool IsForGraphInstance( uint32_t nInstanceID ) const override { return m_hInstance == nInstanceID; }
	// The instance's OnVariableChanged; its answer.
	bool Execute() override;

	uint32_t m_hInstance = 0;
	int32_t m_nVarDocNodeID = -1;
	CZeltoVariant m_prevValue;
	CZeltoVariant m_curValue;
};

// An instance that listens to another's public blackboard variable is told of a change.
struct ZeltoSystemEventObservableVariableListenerNotify_t final : ZeltoSystemEventBase_t
{
	const char *GetEventClassName() const override { return "ZeltoSystemEventObservableVariableListenerNotify_t"; }
	bool IsForCursor( const ZeltoCursorHandle_t & ) const override { return false; }
	bool IsForGraphInstance( uint32_t nInstanceID ) const override { return m_hListenerInstance == nInstanceID; }
	// The listening instance's NotifyObservableVariableListeners; true whatever it answers.
	bool Execute() override;

	ZeltoSymbol_t m_BlackboardResourceName;
	uint32_t m_hListenerInstance = 0;
	int32_t m_nVarDocNodeID = -1;
	CZeltoVariant m_prevValue;
	CZeltoVariant m_curValue;
};
