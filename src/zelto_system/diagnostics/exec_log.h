// The execution log: where problems found while graph code runs are reported.
//
// Rules to keep:
//  - code that runs on behalf of a graph reports through ZeltoReportExecError / ZeltoReportExecWarning, never
//    straight to a channel, so that a running cursor gets the report (with its link to the graph node and its
//    debugger notice) and everything else falls back to the "Zelto" channel the same way;
//  - the fallback is the bare message (severity 3 for errors, 2 for warnings) and then a separate "\n" record at
//    severity 3, each only when the channel is enabled at that severity.
#pragma once

#include <cstdint>

#include "kovo0/kovo0_base.h"

class IZeltoExecLog
{
public:
	virtual void LogWarning( const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 2, 3 ) = 0;
	virtual void LogError( const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 2, 3 ) = 0;

protected:
	~IZeltoExecLog() = default;
};

// The log of the innermost cursor running on this thread, or null when none runs.
IZeltoExecLog *ZeltoGetCurrentExecLog();

// The thread's execution contexts: a depth (0 at thread start) and the current context, the log of the innermost
// running cursor (null at start). Each run pushes its cursor for the time of its loop; the system's context
// operations are these.
constexpr uint32_t ZELTO_MAX_EXECUTION_CONTEXT_DEPTH = 64;
constexpr uint32_t ZELTO_EXECUTION_CONTEXT_PUSHED = 0;
constexpr uint32_t ZELTO_EXECUTION_CONTEXT_REFUSED = 1;
// Makes the context current, its predecessor written to *ppPrevious; answers ZELTO_EXECUTION_CONTEXT_REFUSED (and
// changes nothing) when the depth would exceed ZELTO_MAX_EXECUTION_CONTEXT_DEPTH.
uint32_t ZeltoPushExecutionContext( IZeltoExecLog *pContext, IZeltoExecLog **ppPrevious );
// Undoes a push: the depth goes down and the previous context is current again (the first argument is not read).
void ZeltoPopExecutionContext( IZeltoExecLog *pContext, IZeltoExecLog *pPrevious );
IZeltoExecLog *ZeltoGetCurrentExecutionContext();
uint32_t ZeltoGetExecutionContextDepth();

// Reports to the current execution log, or to the "Zelto" channel when there is none.
void ZeltoReportExecError( const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 1, 2 );
void ZeltoReportExecWarning( const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 1, 2 );

// Ending a run from below the runtime: code that refuses what a graph asked of it (a value past its size limit)
// asks that the run of the current execution context end failed, and the run loop takes the request after the
// instruction. A request lasts until it is taken or its context is popped; without a current context there is no
// run to end and nothing is asked.
void ZeltoFailCurrentExecution();
// Whether the run of pContext was asked to end failed; the request is taken.
bool ZeltoTakeExecutionFailure( const IZeltoExecLog *pContext );
// Whether the current execution context has a request outstanding (nothing is taken).
bool ZeltoIsExecutionFailureAsked();
