// The module's console commands, registered by the system unit's initialiser (queued until the console service is
// connected) and unregistered at module exit.
#pragma once

#include "engine/console_interface.h"

// Registers zelto_debug_print, zelto_list_graphs, zelto_open_graph_id and zelto_print_graph_execution_history, in
// that order. Once.
void ZeltoRegisterConsoleCommands();

// zelto_debug_print <resource>: the debug dump of a loaded graph definition; usage or "Failed to load" otherwise.
void ZeltoDebugPrintCommand( const CConCommandArgs &args );
// zelto_list_graphs: every resource with instances, by name ignoring case, and its instances by description, on the
// "Zelto" channel at warning severity, with console links.
void ZeltoListGraphsCommand( const CConCommandArgs &args );
void ZeltoListGraphs();
// zelto_open_graph_id <instance id> [<node id>]: asks the editor to show the instance's graph.
void ZeltoOpenGraphIdCommand( const CConCommandArgs &args );
// zelto_print_graph_execution_history [<instance id or graph name>]: prints execution histories.
void ZeltoPrintExecutionHistoryCommand( const CConCommandArgs &args );
