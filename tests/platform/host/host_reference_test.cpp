// The documents an author reads hold what the host does: every document of docs/graph-reference.md and the first
// example of docs/document-format.md is packed and every command shown is run, printing exactly what the text says;
// the reference's listing is what zelto module --list prints.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit.h"

namespace
{

// One "$ zelto ARGS" of a console block: what it prints on stdout and its exit status ("(exit status N)").
struct Command
{
	std::string m_Args;
	std::string m_Stdout;
	int m_nExitCode = 0;
};

struct Page
{
	std::vector<std::pair<std::string, std::string>> m_Files; // "```ov3 NAME" blocks
	std::vector<Command> m_Commands;                          // "```console" blocks, in order
};

Page ReadPage( const char *pszName )
{
	Page page;
	std::istringstream in( testkit::ReadFile( std::string( ZELTO_TEST_DATA_DIR ) + "/../../docs/" + pszName ) );
	std::string line;
	while ( std::getline( in, line ) )
	{
		if ( line.rfind( "```ov3 ", 0 ) == 0 )
		{
			std::string text;
			for ( std::string body; std::getline( in, body ) && body != "```"; )
				text += body + "\n";
			page.m_Files.emplace_back( line.substr( 7 ), text );
		}
		else if ( line == "```console" )
		{
			for ( std::string body; std::getline( in, body ) && body != "```"; )
			{
				if ( body.rfind( "$ zelto ", 0 ) == 0 )
					page.m_Commands.push_back( Command{ body.substr( 8 ), "", 0 } );
				else if ( body.rfind( "(exit status ", 0 ) == 0 && !page.m_Commands.empty() )
					page.m_Commands.back().m_nExitCode = std::stoi( body.substr( 13 ) );
				else if ( !page.m_Commands.empty() )
					page.m_Commands.back().m_Stdout += body + "\n";
			}
		}
	}
	return page;
}

void RunPage( const char *pszName, size_t nMinCommands )
{
	const Page page = ReadPage( pszName );
	ASSERT_GE( page.m_Commands.size(), nMinCommands ) << pszName;
	testkit::TempDirectory dir;
	for ( const auto &[ name, text ] : page.m_Files )
		dir.Write( name, text );
	for ( const Command &command : page.m_Commands )
	{
		SCOPED_TRACE( command.m_Args );
		const testkit::CommandRun run = testkit::RunHost( command.m_Args, dir.Path() );
		EXPECT_EQ( run.m_nExitCode, command.m_nExitCode ) << run.m_Stderr;
		EXPECT_EQ( run.m_Stdout, command.m_Stdout );
	}
}

} // namespace

TEST( HostReference, TheGraphReferenceRunsAsWritten ) { RunPage( "graph-reference.md", 12 ); }

TEST( HostReference, TheFirstExampleOfTheDocumentFormatRuns ) { RunPage( "document-format.md", 2 ); }

// Its own test, so that a change to the module's registrations says where to look.
TEST( HostReference, TheListingIsTheModulesOwn )
{
	const Page page = ReadPage( "graph-reference.md" );
	const Command *pListing = nullptr;
	for ( const Command &command : page.m_Commands )
		pListing = command.m_Args == "module --list" ? &command : pListing;
	ASSERT_NE( pListing, nullptr ) << "docs/graph-reference.md has no \"$ zelto module --list\" block";
	const testkit::CommandRun run = testkit::RunHost( "module --list" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, pListing->m_Stdout ) << "scripts/graph_reference.sh writes the new listing into docs/graph-reference.md";
	for ( const char *pszSection : { "domains:\n", "cell classes:\n", "functions:\n", "graph hooks:\n", "events:\n", "console commands:\n", "console variables:\n" } )
		EXPECT_NE( run.m_Stdout.find( pszSection ), std::string::npos ) << pszSection;
	EXPECT_NE( run.m_Stdout.find( "  [BaseDomain] CZeltoMathlib::Sqrt( flValue: ZVAL_FLOAT ) -> retval: ZVAL_FLOAT\n" ), std::string::npos );
	EXPECT_NE( run.m_Stdout.find( "    inflow CZeltoCell_IntervalTimer::Start( flDuration: ZVAL_FLOAT = -1, flWaitInterval: ZVAL_FLOAT = 1" ), std::string::npos );
	EXPECT_NE( run.m_Stdout.find( "  [TurtleGraphics] CZeltoGraphInstance_TurtleGraphics::Go()\n" ), std::string::npos );
}
