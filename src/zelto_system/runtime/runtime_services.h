// What the execution runtime asks of the system it runs in: the thread's execution-context stack, the instance
// registry, the execution history and the breakpoints. The system sits above the runtime, so it installs its
// implementation here at start-up; until it does (and whenever it uninstalls), the runtime's own standard services
// answer: the standard per-thread context stack, no instances, no history, no breakpoints.
#pragma once

#include <cstdint>

#include "zelto_system/graphdef/instruction_table.h"

class CBaseZeltoGraphInstance;
class CZeltoExecCursor;
class IZeltoExecLog;
struct ResourceBinding_t;
struct ZeltoBreakpoint_t;
struct ZeltoCursorHandle_t;

// The deepest nesting of runs on one thread: the push that would make the depth exceed it is refused.
constexpr uint32_t ZELTO_MAX_EXECUTION_CONTEXT_DEPTH = 64;
// What a push answers.
constexpr uint32_t ZELTO_EXECUTION_CONTEXT_PUSHED = 0;
constexpr uint32_t ZELTO_EXECUTION_CONTEXT_REFUSED = 1;

class IZeltoRuntimeServices
{
public:
	// The innermost running cursor's log on this thread, or null.
	virtual IZeltoExecLog *GetCurrentExecutionContext() = 0;
	// Makes the context current, its predecessor written to *ppPrevious; answers ZELTO_EXECUTION_CONTEXT_REFUSED (and
	// changes nothing) when that would nest deeper than the limit.
	virtual uint32_t PushExecutionContext( IZeltoExecLog *pContext, IZeltoExecLog **ppPrevious ) = 0;
	// Undoes a push: the previous context becomes current again.
	virtual void PopExecutionContext( IZeltoExecLog *pContext, IZeltoExecLog *pPrevious ) = 0;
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

protected:
	~IZeltoRuntimeServices() = default;
};

// The services in force: the installed ones, else the standard ones. Never null.
IZeltoRuntimeServices *ZeltoRuntimeServices();
// Installs the system's services (null goes back to the standard ones); answers the ones installed before.
IZeltoRuntimeServices *ZeltoInstallRuntimeServices( IZeltoRuntimeServices *pServices );

// The standard per-thread context stack: a depth (0 at thread start) and the current context (null at start). The
// standard services use it, and a system that keeps no stack of its own forwards to it.
IZeltoExecLog *ZeltoThreadContext_GetCurrent();
uint32_t ZeltoThreadContext_Push( IZeltoExecLog *pContext, IZeltoExecLog **ppPrevious );
void ZeltoThreadContext_Pop( IZeltoExecLog *pContext, IZeltoExecLog *pPrevious );
uint32_t ZeltoThreadContext_GetDepth();
