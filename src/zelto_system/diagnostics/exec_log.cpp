// Reporting to the execution log, with the channel fallback.
#include "zelto_system/diagnostics/exec_log.h"

#include <cstdarg>

#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"

namespace
{

// Tracks which execution context is current on each thread and sends errors and warnings to its
// log, or to the shared channel when there is none. The chain of contexts is not stored here: a
// push hands the caller the previous context, and the matching pop must give it back, so pushes
// and pops have to nest. A request to end a run as failed is a single pointer per thread, compared
// with a context when it is taken or queried.
struct ZeltoThreadExecutionContext_t
{
	uint32_t m_nDepth = 0;
	IZeltoExecLog *m_pCurrent = nullptr;
};

thread_local ZeltoThreadExecutionContext_t t_ExecutionContext;
// The context whose run was asked to end failed, or null.
thread_local const IZeltoExecLog *t_pFailedContext = nullptr;

} // namespace

uint32_t ZeltoPushExecutionContext( IZeltoExecLog *pContext, IZeltoExecLog **ppPrevious )
{
	ZeltoThreadExecutionContext_t &context = t_ExecutionContext;
	// At depth 63 a push still succeeds and makes it 64; the next is refused with *ppPrevious
	// unwritten, so a refused push must not be popped.
	if ( context.m_nDepth >= ZELTO_MAX_EXECUTION_CONTEXT_DEPTH )
		return ZELTO_EXECUTION_CONTEXT_REFUSED;
	++context.m_nDepth;
	*ppPrevious = context.m_pCurrent;
	context.m_pCurrent = pContext;
	return ZELTO_EXECUTION_CONTEXT_PUSHED;
}

void ZeltoPopExecutionContext( IZeltoExecLog *, IZeltoExecLog *pPrevious )
{
	ZeltoThreadExecutionContext_t &context = t_ExecutionContext;
	Assert( context.m_nDepth > 0 );
	// The depth is unsigned, so an unmatched pop would wrap it to a huge value and make later
	// pushes fail.
	if ( context.m_nDepth > 0 )
		--context.m_nDepth;
	// A request nobody took ends with its context.
	if ( t_pFailedContext == context.m_pCurrent )
		t_pFailedContext = nullptr;
	// Restored last, because the comparison above needs the context being popped.
	context.m_pCurrent = pPrevious;
}

IZeltoExecLog *ZeltoGetCurrentExecutionContext()
{
	return t_ExecutionContext.m_pCurrent;
}

uint32_t ZeltoGetExecutionContextDepth()
{
	return t_ExecutionContext.m_nDepth;
}

IZeltoExecLog *ZeltoGetCurrentExecLog()
{
	return ZeltoGetCurrentExecutionContext();
}

namespace
{

void Report( LoggingSeverity_t severity, const char *pFormat, va_list args )
{
	if ( IZeltoExecLog *pLog = ZeltoGetCurrentExecLog() )
	{
		// The log methods take variable arguments, not a va_list, so the text is formatted here
		// and passed through "%s"; a percent sign in it is then not read as a format again.
		CBufferStringN<256> text;
		text.FormatV( pFormat, args );
		if ( severity >= LS_ERROR )
			pLog->LogError( "%s", text.Get() );
		else
			pLog->LogWarning( "%s", text.Get() );
		return;
	}
	LoggingChannelID_t channel = ZeltoLogChannel();
	if ( LoggingSystem_IsChannelEnabled( channel, severity ) )
		LoggingSystem_LogV( channel, severity, nullptr, Color(), pFormat, args );
	if ( LoggingSystem_IsChannelEnabled( channel, LS_ERROR ) )
		LoggingSystem_Log( channel, LS_ERROR, "\n" );
}

} // namespace

void ZeltoReportExecError( const char *pFormat, ... )
{
	va_list args;
	va_start( args, pFormat );
	Report( LS_ERROR, pFormat, args );
	va_end( args );
}

void ZeltoReportExecWarning( const char *pFormat, ... )
{
	va_list args;
	va_start( args, pFormat );
	Report( LS_WARNING, pFormat, args );
	va_end( args );
}

void ZeltoFailCurrentExecution()
{
	if ( const IZeltoExecLog *pCurrent = t_ExecutionContext.m_pCurrent )
		t_pFailedContext = pCurrent;
}

bool ZeltoTakeExecutionFailure( const IZeltoExecLog *pContext )
{
	// A null context would otherwise equal the empty request slot and be answered with true.
	if ( !pContext || t_pFailedContext != pContext )
		return false;
	t_pFailedContext = nullptr;
	return true;
}

bool ZeltoIsExecutionFailureAsked()
{
	// With no context and no request both pointers are null and equal, hence the first test.
	return t_pFailedContext && t_pFailedContext == t_ExecutionContext.m_pCurrent;
}
