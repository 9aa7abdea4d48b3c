// What the execution runtime asks of the system it runs in: the instance registry, the execution history, the
// breakpoints and the system's event queue and wake list. The system sits above the runtime, so it installs its
// implementation here at start-up; until it does (and whenever it uninstalls), the standard services answer: no
// instances, no history, no breakpoints, nothing queued. (The thread's execution contexts are exec_log.h's.)
#pragma once

#include <cstdint>

#include "zelto_system/graphdef/instruction_table.h"

class CBaseZeltoGraphInstance;
class CZeltoExecCursor;
class CZeltoVariant;
struct CZelto_OutflowConnection;
struct ResourceBinding_t;
struct ZeltoBreakpoint_t;
struct ZeltoCursorHandle_t;
struct ZeltoSymbol_t;

class IZeltoRuntimeServices
{
public:
	// The registered instance of that id, or null (0 is no instance).
	virtual CBaseZeltoGraphInstance *GetGraphInstanceByID( uint32_t nInstanceID ) = 0;
	// One instruction of a cursor for its instance's execution history (kept only while a debugger is attached).
	virtual void RecordExecutionHistory( CZeltoExecCursor *pCursor, ZeltoInstructionCode_t nCode, int32_t nFlowNodeID ) = 0;
	// The breakpoint on an editor node of a definition resource, or null.
	virtual const ZeltoBreakpoint_t *FindBreakpoint( const ResourceBinding_t *pResource, int32_t nEditorNodeID ) = 0;
	// A cursor stops waiting or goes away: its pending events and wake entry are dropped.
	virtual void OnCursorDestroyed( CZeltoExecCursor *pCursor ) = 0;
	// Tells the observer of a handle, in its own frame update, that the subject cursor ended (or changed) with a result.
	virtual void QueueCursorResultEvent( int32_t nSubjectCursorID, const ZeltoCursorHandle_t &hObserver, int32_t nResult ) = 0;
	// Resumes a yielded cursor at the target (a copy of it) in a frame update of its clock scope, under the handle
	// of the yield token its resume just took.
	virtual void QueueYieldResumeEvent( CZeltoExecCursor *pCursor, const CZelto_OutflowConnection &target ) {}
	// False when RecordExecutionHistory does nothing for a cursor whose instance has no debugger (as the system's
	// does): the run loop may then leave the call out for such cursors. An implementation that records for every
	// instance keeps the default.
	virtual bool RecordsHistoryWithoutDebugger() const { return true; }

	// The registry's side of an instance's life; the standard services keep no registry. An instance that registers
	// with id 0 may be given an id here.
	virtual void InstanceCreated( CBaseZeltoGraphInstance *pInstance ) {}
	virtual void InstanceDestroyed( CBaseZeltoGraphInstance *pInstance ) {}
	// A host write of an observable variable, delivered to its listeners in the frame update of the clock scope.
	virtual void QueueObservableVariableSourceChangedEvent( const ZeltoSymbol_t &clockScope, CBaseZeltoGraphInstance *pInstance,
		int32_t nVar, const CZeltoVariant &previous, const CZeltoVariant &current )
	{
	}

protected:
	~IZeltoRuntimeServices() = default;
};

// The services in force: the installed ones, else the standard ones. Never null.
IZeltoRuntimeServices *ZeltoRuntimeServices();
// Installs the system's services (null goes back to the standard ones); answers the ones installed before.
IZeltoRuntimeServices *ZeltoInstallRuntimeServices( IZeltoRuntimeServices *pServices );
