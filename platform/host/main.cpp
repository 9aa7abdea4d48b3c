// zelto: the host program. It plays the engine: loads the module, starts it and drives it from the command line.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "console_line.h"
#include "document_commands.h"
#include "engine/console_service.h"
#include "foundation/interface_registry.h"
#include "graph_commands.h"
#include "host_messages.h"
#include "kovo0/memalloc.h"
#include "kovo0/platform.h"
#include "module_listing.h"
#include "module_loader.h"
#include "module_session.h"
#include "zelto_system/module/module_init.h"

namespace
{

// The project's version (CMakeLists.txt), the one the installed package carries.
constexpr const char *kVersion = ZELTO_VERSION;

// Footer of the program's help and of each subcommand's help; its numbers have to agree with
// HostExitStatus_t.
constexpr const char *kExitStatusHelp = "Exit status:\n"
										"  0  the command did what it was asked\n"
										"  1  it ran and failed (a file that does not load, a module that does not start, ...)\n"
										"  2  the command line is wrong (an unknown subcommand or option, a missing argument)";

// The interfaces a host asks the module for.
constexpr const char *kKnownInterfaces[] = { "IZeltoSystem_001" };

// Loads the module and asks its factory for each known interface, without starting a session. An
// interface that is not available is reported in its line but does not change the exit status;
// only a failed load does.
int RunModule( const std::string &modulePath )
{
	CModuleLoader loader;
	if ( !loader.Load( modulePath ) )
	{
		HostError( "cannot load module: %s", loader.GetError().c_str() );
		return HOST_EXIT_FAILURE;
	}
	printf( "module: %s\n", loader.GetPath().c_str() );
	printf( "CreateInterface: found\n" );
	for ( const char *pName : kKnownInterfaces )
	{
		// Preset to -1, so the printed code shows when the factory wrote none.
		int nReturnCode = -1;
		void *pInterface = loader.GetFactory()( pName, &nReturnCode );
		printf( "interface %s: %s (return code %d)\n", pName, pInterface ? "available" : "not available", nReturnCode );
	}
	return HOST_EXIT_OK;
}

// Loads the module, starts it as an engine does (its Init registers its console commands and variables with the
// host's console), runs one command line and stops the module again.
int RunConsoleCommand( const std::string &modulePath, const std::string &commandLine )
{
	// The services outlive the module's session and the module itself.
	CHostServices services;
	// Declared after the services and before the session: locals are destroyed in reverse order,
	// so on the early returns too the session goes first, then the loader, then the services.
	CModuleLoader loader;
	if ( !loader.Load( modulePath ) )
	{
		HostError( "cannot load module: %s", loader.GetError().c_str() );
		return HOST_EXIT_FAILURE;
	}
	CModuleSession session( loader, services );
	std::string error;
	if ( !session.Start( &error ) )
	{
		HostError( "cannot start module: %s", error.c_str() );
		return HOST_EXIT_FAILURE;
	}

	// The command's status is kept while the session stops, and the module is unloaded only after
	// that.
	const int nExitCode = HostExecuteConsoleLine( services, commandLine );
	session.Stop();
	loader.Unload();
	return nExitCode;
}

// A check that says what an option takes: "--frames: a whole number of frames, 0 or more (not "-1")".
CLI::Validator NonNegative( const char *pszWhat, bool bWhole )
{
	// The parser takes an empty string from the check as acceptance and any other string as the
	// reason for refusal. The lambda copies the pszWhat pointer, so it has to point at text that
	// lives until parsing is done, as the string literals passed here do.
	return CLI::Validator(
		[ pszWhat, bWhole ]( std::string &text ) -> std::string {
			char *pEnd = nullptr;
			errno = 0;
			// An empty text never reaches strtod, and pEnd then stays null; the test for emptiness
			// has to come first in bOk so that the null is not read.
			const double fl = text.empty() ? -1.0 : strtod( text.c_str(), &pEnd );
			// Each condition stops a different text: "3x" leaves pEnd at the x, a number out of
			// range sets errno, "inf" and "nan" are not finite, "-1" is below 0. For whole numbers
			// "2.5" differs from its floor, and the upper bound keeps the value within the int it
			// is stored in.
			const bool bOk = !text.empty() && *pEnd == '\0' && errno == 0 && std::isfinite( fl ) && fl >= 0.0 &&
				( !bWhole || ( fl == std::floor( fl ) && fl <= double( INT32_MAX ) ) );
			return bOk ? std::string() : std::string( pszWhat ) + ", 0 or more (not \"" + text + "\")";
		},
		pszWhat );
}

// A run argument that names one of run's options: options after the method are taken as its arguments.
bool IsRunOption( const CLI::App &run, const std::string &text )
{
	if ( !text.starts_with( '-' ) )
		return false;
	// Cut at the equals sign, so "--frames=3" is looked up as "--frames". A text such as "-1"
	// matches no option of run and stays an argument.
	const std::string name = text.substr( 0, text.find( '=' ) );
	for ( const CLI::Option *pOption : run.get_options() )
	{
		if ( pOption->check_name( name ) )
			return true;
	}
	return false;
}

// Starts the module built into the host, as run does, and lists its registrations and console entries.
int RunModuleListing()
{
	CHostServices services;
	ZeltoModuleStaticInit();
	CModuleLoader loader;
	// The module's factory is given directly, so no library is read from a path; from here the
	// session works as it does with a loaded one.
	loader.UseLinkedModule( &CreateInterface );
	CModuleSession session( loader, services );
	std::string error;
	if ( !session.Start( &error ) )
	{
		HostError( "cannot start module: %s", error.c_str() );
		return HOST_EXIT_FAILURE;
	}
	// Collected into a string while the session is still running; the writing after Stop then
	// needs only that string.
	const std::string listing = HostModuleListing( services.m_Console );
	session.Stop();
	fwrite( listing.data(), 1, listing.size(), stdout );
	return HOST_EXIT_OK;
}

// The first word that is not an option names the subcommand (the program's own options take no values); null
// when it is one of the subcommands or there is none.
const char *FindUnknownSubcommand( int argc, char **argv, const std::vector<CLI::App *> &subcommands )
{
	// Only the first word that is not an option decides. "zelto rnu a.vzelto" returns "rnu", while
	// "zelto run a.vzelto" returns null at "run" without looking at the file name.
	for ( int i = 1; i < argc; ++i )
	{
		const std::string_view arg = argv[ i ];
		if ( arg.starts_with( '-' ) )
			continue;
		for ( const CLI::App *pSubcommand : subcommands )
		{
			if ( pSubcommand->get_name() == arg )
				return nullptr;
		}
		return argv[ i ];
	}
	return nullptr;
}

} // namespace

// Declares the whole command line, parses it once, then runs the one subcommand that was given and
// returns its status. The options write into locals of main bound by reference, so these must stay
// in scope until parsing is over, and must hold their defaults before capture_default_str copies
// them into the help.
int main( int argc, char **argv )
{
	EarlyInit_Kovo0();
	CommandLine()->CreateCmdLine( argc, argv );

	CLI::App app{ "zelto: host program of the visual-scripting runtime module" };
	app.set_version_flag( "--version", std::string( "zelto " ) + kVersion );
	// Exactly one subcommand is required, which is why the tests after parsing can return at the
	// first that matches.
	app.require_subcommand( 1 );

	// Shared by the --path options of module, console and dump; as only one subcommand runs, they
	// cannot overwrite each other's value.
	std::string modulePath = CModuleLoader::DefaultModulePath();
	CLI::App *pModule = app.add_subcommand( "module", "Load the module as an engine does and report what it offers" );
	pModule->add_option( "--path", modulePath, "Path of the module library" )->capture_default_str();
	bool bModuleList = false;
	pModule
		->add_flag( "--list", bModuleList,
			"List what the module offers a graph author: domains, cell classes, functions, graph hooks, events, console commands and variables "
			"(of the module built into the host)" )
		->excludes( "--path" );

	std::string commandLine;
	CLI::App *pConsole = app.add_subcommand( "console", "Load the module, register its console commands and variables, and run one command line" );
	pConsole->add_option( "--path", modulePath, "Path of the module library" )->capture_default_str();
	pConsole->add_option( "command_line", commandLine, "The command line, e.g. \"NAME ARGS\"" )->required();
	std::vector<std::string> consoleLoads;
	std::string consoleCall;
	bool bConsoleDebug = false;
	pConsole
		->add_option( "--load", consoleLoads,
			"A graph resource to load and make an instance of first (repeatable; all from one folder). The module built into the host "
			"runs them, as for run" )
		->excludes( "--path" );
	pConsole->add_flag( "--debug", bConsoleDebug, "Attach a recording debugger to each instance and print what it recorded" );
	std::vector<std::string> consoleCallArguments;
	pConsole->add_option( "--call", consoleCall, "A method to call on each instance that has it, before the command" );
	// Without needs, arguments could be given with no method to take them; the parser refuses
	// that.
	pConsole->add_option( "--arg", consoleCallArguments, "An argument of the --call method, one per parameter in their order (repeatable), as run takes them; without any, its parameters take their defaults" )
		->needs( "--call" );

	std::string documentPath, resourcePath, catPath;
	CLI::App *pPack = app.add_subcommand( "pack", "Wrap a document file in a resource file (its DATA block holds the document's canonical text)" );
	pPack->add_option( "document", documentPath, "The document file to read" )->required();
	pPack->add_option( "resource", resourcePath, "The resource file to write" )->required();
	CLI::App *pCat = app.add_subcommand( "cat", "Print the document of a resource file or a document file in its canonical text" );
	pCat->add_option( "file", catPath, "The resource or document file" )->required();

	std::string dumpPath;
	CLI::App *pDump = app.add_subcommand( "dump", "Start the module, load a graph resource through it and print the definition's debug dump" );
	pDump->add_option( "--path", modulePath, "Path of the module library" )->capture_default_str();
	pDump->add_option( "resource", dumpPath, "The graph resource file (NAME.vzelto)" )->required();

	std::string checkPath;
	CLI::App *pCheck = app.add_subcommand( "check", "Start the module, load a graph resource and warn of each instruction or argument name the loader did not take as written" );
	pCheck->add_option( "resource", checkPath, "The graph resource file (NAME.vzelto)" )->required();

	std::string runPath, methodName;
	std::vector<std::string> runArguments, runFires;
	// Gets its frames, step and checkpoint straight from the options. Its m_Fires stays empty
	// during parsing and is filled from runFires afterwards.
	HostTestDomainSteps_t runSteps;
	CLI::App *pRun = app.add_subcommand( "run", "Start the module, load a graph resource, create an instance of its domain and call one of its methods" );
	// An option bound to a vector would otherwise go on taking words: in "--fire GenerateVector
	// a.vzelto" the resource would become a second fire. With extra arguments off, each --fire
	// takes one text and is repeated for more.
	pRun->add_option( "--fire", runFires,
		"For a graph of a test domain, after the method: fire an event (HandleInt=N, GenerateInt=N, GenerateVector, "
		"GenerateIntWithResult) or the graph hook of that name; may be given more than once" )
		->allow_extra_args( false );
	pRun->add_option( "--frames", runSteps.m_nFrames, "For a graph of a test domain, then: step its explicit clock this many frames" )
		->check( NonNegative( "a whole number of frames", true ) );
	pRun->add_option( "--until-checkpoint", runSteps.m_UntilCheckpoint,
		"For a graph of a test domain: stop stepping frames once the graph reached this test checkpoint; the run fails when "
		"it has not within --frames" );
	pRun->add_option( "--step", runSteps.m_flFrameSeconds, "The length of each frame in seconds" )
		->capture_default_str()
		->check( NonNegative( "a length in seconds", false ) );
	pRun->add_option( "resource", runPath, "The graph resource file (NAME.vzelto)" )->required();
	pRun->add_option( "method", methodName, "The method to call (a graph of a test domain may go without one)" );
	pRun->add_option( "args", runArguments, "The method's arguments, one text per parameter" );
	// Arguments are the method's: "-1" is a number here, not an option.
	pRun->positionals_at_end();
	// Words that fit no option or positional are an error rather than being passed over.
	pRun->allow_extras( false );

	std::string turtlePath, turtleOutput;
	CLI::App *pTurtle = app.add_subcommand( "turtle", "Start the module, run a turtle graph's Go hook and write its drawing" );
	pTurtle->add_option( "resource", turtlePath, "The graph resource file (NAME.vzelto) of a \"TurtleGraphics\" graph" )->required();
	pTurtle->add_option( "-o,--output", turtleOutput, "The SVG file to write (without it: one text line per segment on stdout)" );
	double flTurtleWaitLimit = kTurtleWaitLimitSeconds;
	pTurtle
		->add_option( "--wait-limit", flTurtleWaitLimit,
			"How many seconds the graph's waiting cursors are given; what was drawn by then is written, and the run fails" )
		->capture_default_str()
		->check( NonNegative( "a number of seconds", false ) );

	// Each new subcommand has to be added here as well: FindUnknownSubcommand reports a word that
	// is not in this list as unknown, even when the parser knows it.
	const std::vector<CLI::App *> subcommands = { pModule, pConsole, pPack, pCat, pDump, pCheck, pRun, pTurtle };
	app.footer( kExitStatusHelp );
	std::string names;
	for ( CLI::App *pSubcommand : subcommands )
	{
		pSubcommand->footer( kExitStatusHelp );
		// Builds "module, console, pack, ..." for the message below; the separator is left out
		// before the first name.
		names += ( names.empty() ? "" : ", " ) + pSubcommand->get_name();
	}
	// Done before parsing, so that a misspelled subcommand gets a message listing the valid ones
	// instead of the parser's own error.
	if ( const char *pUnknown = FindUnknownSubcommand( argc, argv, subcommands ) )
	{
		HostError( "unknown subcommand \"%s\" (the subcommands are %s; zelto --help says more)", pUnknown, names.c_str() );
		return HOST_EXIT_USAGE;
	}
	try
	{
		// Help, version and wrong input all leave the parser as a ParseError; the exit code it
		// carries tells them apart.
		app.parse( argc, argv );
	}
	catch ( const CLI::ParseError &e )
	{
		// Help and version end the program as successes; everything else is a fault of the command line.
		if ( e.get_exit_code() == 0 )
			return app.exit( e );
		HostError( "%s", e.what() );
		fprintf( stderr, "Run with --help for more information.\n" );
		return HOST_EXIT_USAGE;
	}

	// Tested before the plain module command, since pModule counts as parsed in both cases.
	if ( pModule->parsed() && bModuleList )
		return RunModuleListing();
	if ( pModule->parsed() )
		return RunModule( modulePath );
	// With --load the command runs over graphs in the built-in module, so modulePath is not passed
	// on. The two tests below are therefore reached only when no graph was named.
	if ( pConsole->parsed() && !consoleLoads.empty() )
		return RunConsoleOverGraphs( consoleLoads, bConsoleDebug, consoleCall, consoleCallArguments, commandLine );
	// The parser can tie --arg to --call but this pairing is checked here, before a module is
	// loaded.
	if ( pConsole->parsed() && !consoleCall.empty() )
	{
		HostError( "console: --call needs graphs to call it on (--load RESOURCE)" );
		return HOST_EXIT_USAGE;
	}
	if ( pConsole->parsed() )
		return RunConsoleCommand( modulePath, commandLine );
	if ( pPack->parsed() )
		return RunPackCommand( documentPath, resourcePath );
	if ( pCat->parsed() )
		return RunCatCommand( catPath );
	if ( pDump->parsed() )
		return RunDumpCommand( modulePath, dumpPath );
	if ( pCheck->parsed() )
		return RunCheckCommand( checkPath );
	if ( pRun->parsed() )
	{
		// Once the positionals begin, the parser takes what follows as arguments. "zelto run
		// a.vzelto Add 1 --frames 3" yields the arguments "1", "--frames" and "3", and the second
		// one is stopped here; without this the frames would silently not run.
		for ( const std::string &text : runArguments )
		{
			if ( IsRunOption( *pRun, text ) )
			{
				HostError( "run: \"%s\" after the method would be one of its arguments; options go before the resource: "
						   "zelto run [OPTIONS] RESOURCE [METHOD [ARG...]]",
					text.c_str() );
				return HOST_EXIT_USAGE;
			}
		}
		// Parsed before the module is started, so a wrong text ends as a usage error with nothing
		// to undo. The order given on the command line is kept in m_Fires, and the first wrong
		// text ends the program.
		for ( const std::string &text : runFires )
		{
			HostFire_t fire;
			std::string error;
			if ( !HostParseFire( text, fire, error ) )
			{
				HostError( "%s", error.c_str() );
				return HOST_EXIT_USAGE;
			}
			runSteps.m_Fires.push_back( fire );
		}
		// Has to follow the loop above, because IsEmpty looks at m_Fires. A --step alone does not
		// count as something to do, and neither does "--frames 0".
		if ( methodName.empty() && runSteps.IsEmpty() )
		{
			HostError( "run: a method is required (a graph of a test domain may have --fire or --frames instead)" );
			return HOST_EXIT_USAGE;
		}
		// Whether the graph belongs to a test domain is not known yet at this point, so the steps
		// are passed along with the method.
		return RunRunCommand( runPath, methodName, runArguments, runSteps );
	}
	if ( pTurtle->parsed() )
		return RunTurtleCommand( turtlePath, turtleOutput, flTurtleWaitLimit );
	return HOST_EXIT_OK;
}
