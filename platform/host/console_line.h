// One console command line run on the host's console, as a user types it into an engine's console.
//
// Rules to keep:
//  - what the module's commands print for the user (the graph list, which the module writes on its "Zelto" channel
//    as warnings, and everything at message level) goes to stdout; warnings of other channels and errors of any go
//    to stderr and fail the line: a usage text, a resource that is not found;
//  - a link in the output (a command to run by clicking it) shows its label with the command: "(debug: CMD)";
//  - a command that does nothing where the user asked for something (no instance of that id) fails with a message.
#pragma once

#include <string>

struct CHostServices;

// Runs the line; 0 when it ran and did what it was asked, else 1 after a message.
int HostExecuteConsoleLine( CHostServices &services, const std::string &commandLine );
