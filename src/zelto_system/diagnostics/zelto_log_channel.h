// The module's log channel "Zelto": every report of graph execution that has no execution log to go to, and the
// lifecycle trace of instances, cursors and definitions (severity 1, off unless the channel is lowered to it).
#pragma once

#include "kovo0/dbg.h"

// The channel, registered on first use. Every unit logs through this one function.
LoggingChannelID_t ZeltoLogChannel();
// Whether the channel records the lifecycle trace now (asked before a trace is formatted: most runs record none).
inline bool ZeltoIsTraceEnabled()
{
	return LoggingSystem_IsChannelEnabled( ZeltoLogChannel(), LS_MESSAGE );
}

// Registers the channel (minimum severity 2, the channel's own colour); the module initialiser calls it in order.
void ZeltoLogChannel_StaticInit();
