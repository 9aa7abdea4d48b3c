/*
 * Runs one console command line and turns the outcome into an exit code. While the command
 * executes, a listener on the logging stack receives its records, prints them to stdout or stderr
 * and remembers whether one counted as a complaint. The exec result is judged first, then the
 * complaint flag, and last a special case where silence itself means failure.
 */
#include "console_line.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "host_messages.h"
#include "kovo0/dbg.h"
#include "module_session.h"

namespace
{

// Sorts the records of one command line to stdout and stderr, and tells whether any was a complaint.
class CConsoleOutput final : public ILoggingListener
{
public:
	CConsoleOutput() { LoggingSystem_PushListener( this, false ); }
	~CConsoleOutput() { LoggingSystem_PopListener( this ); }
	CConsoleOutput( const CConsoleOutput & ) = delete;
	CConsoleOutput &operator=( const CConsoleOutput & ) = delete;

	void Log( const LoggingRecord_t &record ) override
	{
		const char *pText = record.m_pText ? record.m_pText : "";
		// Warnings on this one channel are the listing the user asked for, so they go to stdout
		// and do not fail the line. Errors on the same channel still do.
		const bool bListing = record.m_nSeverity == LS_WARNING && record.m_pChannelName && strcmp( record.m_pChannelName, "Zelto" ) == 0;
		if ( record.m_nSeverity < LS_WARNING || bListing )
		{
			const size_t nLength = strlen( pText );
			// Text "(debug)" carrying the command "cmd 1" prints as "(debug: cmd 1)"; the length
			// test keeps a lone "(" from matching both ends.
			if ( record.m_MetaData.m_pCommand && nLength >= 2 && pText[ 0 ] == '(' && pText[ nLength - 1 ] == ')' )
				printf( "(%.*s: %s)", int( nLength - 2 ), pText + 1, record.m_MetaData.m_pCommand );
			else
				fputs( pText, stdout );
			return;
		}
		// Flushing stdout first keeps the two streams in the order the records came when both
		// reach one terminal.
		fflush( stdout );
		fputs( pText, stderr );
		fflush( stderr );
		m_bComplained = true;
	}
	bool Complained() const { return m_bComplained; }

private:
	bool m_bComplained = false;
};

std::vector<std::string> Words( const std::string &line )
{
	std::istringstream in( line );
	std::vector<std::string> words;
	for ( std::string word; in >> word; )
		words.push_back( word );
	return words;
}

} // namespace

int HostExecuteConsoleLine( CHostServices &services, const std::string &commandLine )
{
	const std::string name = CConsoleService::GetCommandName( commandLine.c_str() );
	// Counted before the command runs, so that an unchanged count afterwards shows it sent no tool
	// message.
	const size_t nToolMessages = services.m_Tools.GetMessages().size();
	ConsoleExecResult_t nResult;
	bool bComplained = false;
	{
		// The block ends the listener's life before any HostError below, so the host's own
		// messages do not pass through it.
		CConsoleOutput output;
		nResult = services.m_Console.ExecuteCommandLine( commandLine.c_str() );
		bComplained = output.Complained();
	}
	fflush( stdout );
	switch ( nResult )
	{
	case CONSOLE_EXEC_OK:
		break;
	case CONSOLE_EXEC_EMPTY_LINE:
		HostError( "empty console command line" );
		return HOST_EXIT_FAILURE;
	case CONSOLE_EXEC_UNKNOWN_COMMAND:
		HostError( "unknown console command \"%s\" (the module registered no such command or variable)", name.c_str() );
		return HOST_EXIT_FAILURE;
	case CONSOLE_EXEC_BAD_VALUE:
		HostError( "console variable \"%s\" does not take that value", name.c_str() );
		return HOST_EXIT_FAILURE;
	}
	if ( bComplained )
	{
		HostError( "console command \"%s\" failed (above)", name.c_str() );
		return HOST_EXIT_FAILURE;
	}
	// Opening an instance in the editor says nothing when there is no such instance.
	if ( name == "zelto_open_graph_id" && services.m_Tools.GetMessages().size() == nToolMessages )
	{
		// "zelto_open_graph_id 7" splits into two words and the id is words[ 1 ]; fewer than two
		// means no id was given.
		const std::vector<std::string> words = Words( commandLine );
		if ( words.size() < 2 )
			HostError( "zelto_open_graph_id needs an instance id: zelto_open_graph_id ID [NODE_ID]" );
		else
			HostError( "zelto_open_graph_id: no graph instance has the id \"%s\" (zelto_list_graphs lists them)", words[ 1 ].c_str() );
		return HOST_EXIT_FAILURE;
	}
	return HOST_EXIT_OK;
}
