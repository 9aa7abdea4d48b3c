// What the host says on stderr, and how it ends. Every message starts with "zelto: "; bytes of a name that would
// act on a terminal (control bytes and DEL) are shown escaped, so a message quoting a name prints text only.
#pragma once

#include <string>
#include <string_view>

#include "kovo0/kovo0_base.h"

// Exit statuses of the host program.
enum HostExitStatus_t
{
	HOST_EXIT_OK = 0,      // the command did what it was asked
	HOST_EXIT_FAILURE = 1, // it ran and failed (a file that does not load, a module that does not start, ...)
	HOST_EXIT_USAGE = 2,   // the command line is wrong (unknown subcommand or option, a missing argument)
};

// The text with control bytes and DEL written as escapes (\n, \t, \r, \xNN); other bytes as they are.
std::string PrintableText( std::string_view text );

// "zelto: " and the formatted message, made printable, and a line end, on stderr.
void HostError( const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 1, 2 );
// The same with "zelto: warning: " in front.
void HostWarning( const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 1, 2 );
