// Registration of the "Zelto" log channel.
#include "zelto_system/diagnostics/zelto_log_channel.h"

LoggingChannelID_t ZeltoLogChannel()
{
	// Registering a name twice returns the first id, so an early use before the module initialiser is harmless.
	static const LoggingChannelID_t s_nChannel = LoggingSystem_RegisterLoggingChannel( "Zelto", nullptr, 0, LS_WARNING, Color() );
	return s_nChannel;
}

void ZeltoLogChannel_StaticInit()
{
	ZeltoLogChannel();
}
