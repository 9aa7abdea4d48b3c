// The host program's command line: what it says of a command line it does not take, its exit statuses (2 for a
// wrong command line, 1 for a command that ran and failed) and the module path a user types.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testkit.h"

namespace
{

constexpr const char *kRunWithHelp = "Run with --help for more information.\n";

TEST( HostCommandLine, AWrongCommandLineExitsWithTwoAndSaysWhatIsWrong )
{
	struct Case
	{
		const char *m_pArgs;
		std::string m_Stderr;
	} cases[] = {
		{ "bogus", "zelto: unknown subcommand \"bogus\" (the subcommands are module, console, pack, cat, dump, check, run, turtle; zelto --help says more)\n" },
		{ "--version bogus", "zelto: unknown subcommand \"bogus\" (the subcommands are module, console, pack, cat, dump, check, run, turtle; zelto --help says more)\n" },
		{ "\"$(printf 'x\\033[2Jy')\"", "zelto: unknown subcommand \"x\\x1b[2Jy\" (the subcommands are module, console, pack, cat, dump, check, run, turtle; zelto --help says more)\n" },
		{ "", std::string( "zelto: A subcommand is required\n" ) + kRunWithHelp },
		{ "pack only.ov3", std::string( "zelto: resource is required\n" ) + kRunWithHelp },
		{ "cat a b", std::string( "zelto: The following argument was not expected: b\n" ) + kRunWithHelp },
		{ "dump --bogus x.vzelto", std::string( "zelto: The following argument was not expected: --bogus\n" ) + kRunWithHelp },
		// What a number option takes, in words.
		{ "run --frames -1 x.vzelto", std::string( "zelto: --frames: a whole number of frames, 0 or more (not \"-1\")\n" ) + kRunWithHelp },
		{ "run --frames abc x.vzelto", std::string( "zelto: --frames: a whole number of frames, 0 or more (not \"abc\")\n" ) + kRunWithHelp },
		{ "run --frames 1.5 x.vzelto", std::string( "zelto: --frames: a whole number of frames, 0 or more (not \"1.5\")\n" ) + kRunWithHelp },
		{ "run --step -0.5 x.vzelto M", std::string( "zelto: --step: a length in seconds, 0 or more (not \"-0.5\")\n" ) + kRunWithHelp },
		{ "turtle --wait-limit x x.vzelto", std::string( "zelto: --wait-limit: a number of seconds, 0 or more (not \"x\")\n" ) + kRunWithHelp },
		// Options after the method would be its arguments; negative numbers are arguments.
		{ "run x.vzelto Add -1 --frames 2",
			"zelto: run: \"--frames\" after the method would be one of its arguments; options go before the resource: zelto run [OPTIONS] RESOURCE "
			"[METHOD [ARG...]]\n" },
		{ "run x.vzelto Add -1 --step=2",
			"zelto: run: \"--step=2\" after the method would be one of its arguments; options go before the resource: zelto run [OPTIONS] RESOURCE "
			"[METHOD [ARG...]]\n" },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pArgs );
		testkit::CommandRun run = testkit::RunHost( c.m_pArgs );
		EXPECT_EQ( run.m_nExitCode, 2 );
		EXPECT_EQ( run.m_Stderr, c.m_Stderr );
		EXPECT_EQ( run.m_Stdout, "" );
	}
	// A command that runs and fails is no usage error.
	testkit::CommandRun run = testkit::RunHost( "cat /nonexistent/file.ov3" );
	EXPECT_EQ( run.m_nExitCode, 1 );
}

TEST( HostCommandLine, HelpListsTheExitStatuses )
{
	for ( const char *pArgs : { "--help", "pack --help", "dump --help" } )
	{
		SCOPED_TRACE( pArgs );
		testkit::CommandRun run = testkit::RunHost( pArgs );
		EXPECT_EQ( run.m_nExitCode, 0 );
		EXPECT_NE( run.m_Stdout.find( "Exit status:\n"
									  "  0  the command did what it was asked\n"
									  "  1  it ran and failed (a file that does not load, a module that does not start, ...)\n"
									  "  2  the command line is wrong (an unknown subcommand or option, a missing argument)" ),
			std::string::npos )
			<< run.m_Stdout;
	}
}

// A library named without a folder is the file of that name in the current folder, not one the dynamic loader
// would look for in the system's library folders.
TEST( HostCommandLine, TheModulePathMayNameAFileInTheCurrentFolder )
{
	testkit::TempDirectory dir;
	std::filesystem::copy_file( std::string( ZELTO_BIN_DIR ) + "/libzelto_system.so", dir.Path() + "/mylib.so" );
	testkit::CommandRun run = testkit::RunHost( "module --path mylib.so", dir.Path() );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, "module: ./mylib.so\nCreateInterface: found\ninterface IZeltoSystem_001: available (return code 0)\n" );

	run = testkit::RunHost( "module --path nosuchlib.so", dir.Path() );
	EXPECT_EQ( run.m_nExitCode, 1 );
	EXPECT_EQ( run.m_Stderr.rfind( "zelto: cannot load module: ./nosuchlib.so: cannot open shared object file", 0 ), 0u ) << run.m_Stderr;
}

} // namespace
