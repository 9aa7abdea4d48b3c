// The execution log: where problems found while graph code runs are reported.
//
// Rules to keep:
//  - code that runs on behalf of a graph reports through ZeltoReportExecError / ZeltoReportExecWarning, never
//    straight to a channel, so that a running cursor gets the report (with its link to the graph node and its
//    debugger notice) and everything else falls back to the "Zelto" channel the same way;
//  - the fallback is the bare message (severity 3 for errors, 2 for warnings) and then a separate "\n" record at
//    severity 3, each only when the channel is enabled at that severity.
#pragma once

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

// Reports to the current execution log, or to the "Zelto" channel when there is none.
void ZeltoReportExecError( const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 1, 2 );
void ZeltoReportExecWarning( const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 1, 2 );
