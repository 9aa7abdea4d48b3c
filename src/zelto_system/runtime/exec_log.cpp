// Reporting to the execution log, with the channel fallback.
#include "zelto_system/runtime/exec_log.h"

#include <cstdarg>

#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "zelto_system/runtime/runtime_services.h"
#include "zelto_system/runtime/zelto_log_channel.h"

// Sends a printf-style message to the log of the current execution context when there is one, and
// to the module's logging channel otherwise. The two report functions only package their arguments
// and a severity; Report makes the choice for both.
IZeltoExecLog *ZeltoGetCurrentExecLog()
{
	return ZeltoRuntimeServices()->GetCurrentExecutionContext();
}

namespace
{

void Report( LoggingSeverity_t severity, const char *pFormat, va_list args )
{
	if ( IZeltoExecLog *pLog = ZeltoGetCurrentExecLog() )
	{
		// The log gets the expanded text as an argument of "%s", so a percent sign inside it is
		// not read as a format again.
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
