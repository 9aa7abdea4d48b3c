// The host program's console command: it loads the module, starts its system with the host's console service and
// runs one command line.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "engine/app_system_interface.h"
#include "engine/console_service.h"
#include "kovo0/interface.h"
#include "testkit.h"

namespace
{

TEST( HostConsole, UnknownAndEmptyCommandLinesFailWithAMessage )
{
	struct Case
	{
		const char *m_pArgs;
		const char *m_pMessage;
		int m_nExitCode = 1;
	} cases[] = {
		{ "console no_such_command", "zelto: unknown console command \"no_such_command\"" },
		{ "console \"no_such_command with args\"", "zelto: unknown console command \"no_such_command\"" },
		{ "console \"\"", "zelto: empty console command line" },
		{ "console \"   \"", "zelto: empty console command line" },
		{ "console --path /nonexistent/libzelto_system.so help", "zelto: cannot load module" },
		{ "console", "command_line is required", 2 },
		{ "console --call Add zelto_list_graphs", "zelto: console: --call needs graphs to call it on (--load RESOURCE)", 2 },
	};
	for ( const Case &c : cases )
	{
		testkit::CommandRun run = testkit::RunHost( c.m_pArgs );
		EXPECT_EQ( run.m_nExitCode, c.m_nExitCode ) << c.m_pArgs;
		EXPECT_NE( run.m_Stderr.find( c.m_pMessage ), std::string::npos ) << c.m_pArgs << ": " << run.m_Stderr;
	}
}

TEST( HostConsole, HelpNamesTheConsoleCommand )
{
	testkit::CommandRun run = testkit::RunHost( "--help" );
	EXPECT_EQ( run.m_nExitCode, 0 );
	EXPECT_NE( run.m_Stdout.find( "console" ), std::string::npos ) << run.m_Stdout;
	run = testkit::RunHost( "console --help" );
	EXPECT_EQ( run.m_nExitCode, 0 );
	EXPECT_NE( run.m_Stdout.find( "command_line" ), std::string::npos ) << run.m_Stdout;
}

CConsoleService *g_pFactoryConsole = nullptr;
CreateInterfaceFn g_pfnModuleFactory = nullptr;
void *ConsoleFactory( const char *pName, int *pReturnCode )
{
	if ( strcmp( pName, CONSOLE_SERVICE_INTERFACE_VERSION ) != 0 )
		return g_pfnModuleFactory( pName, pReturnCode ); // the module finds its own system object by name
	void *pInterface = static_cast<IConsoleService *>( g_pFactoryConsole );
	if ( pReturnCode )
		*pReturnCode = pInterface ? IFACE_OK : IFACE_FAILED;
	return pInterface;
}

TEST( HostConsole, TheStartedSystemTakesTheConsoleFromTheHostFactoryAndFlushesItsQueues )
{
	CConsoleService console;
	void *pHandle = dlopen( ( std::string( ZELTO_BIN_DIR ) + "/libzelto_system.so" ).c_str(), RTLD_NOW | RTLD_LOCAL );
	ASSERT_NE( pHandle, nullptr ) << dlerror();
	g_pfnModuleFactory = reinterpret_cast<CreateInterfaceFn>( dlsym( pHandle, "CreateInterface" ) );
	ASSERT_NE( g_pfnModuleFactory, nullptr );
	auto *pSystem = static_cast<IAppSystem *>( g_pfnModuleFactory( "IZeltoSystem_001", nullptr ) );
	ASSERT_NE( pSystem, nullptr );

	// A host without a console service: nothing to flush into.
	testkit::LogCapture quiet;
	EXPECT_TRUE( pSystem->Connect( &ConsoleFactory ) );
	EXPECT_TRUE( pSystem->Init() );
	pSystem->Shutdown();
	pSystem->Disconnect();

	// With one, Init registers the module's commands in their order and flushes its variable queue inside one batch.
	g_pFactoryConsole = &console;
	EXPECT_TRUE( pSystem->Connect( &ConsoleFactory ) );
	EXPECT_TRUE( console.GetEventLog().empty() );
	EXPECT_TRUE( pSystem->Init() );
	const std::pair<ConsoleServiceEvent_t::Kind_t, const char *> kExpected[] = {
		{ ConsoleServiceEvent_t::REGISTER_CONCOMMAND, "zelto_debug_print" },
		{ ConsoleServiceEvent_t::REGISTER_CONCOMMAND, "zelto_list_graphs" },
		{ ConsoleServiceEvent_t::REGISTER_CONCOMMAND, "zelto_open_graph_id" },
		{ ConsoleServiceEvent_t::REGISTER_CONCOMMAND, "zelto_print_graph_execution_history" },
		{ ConsoleServiceEvent_t::BATCH_BEGIN, "" },
		{ ConsoleServiceEvent_t::REGISTER_CONVAR, "zelto_save_execution_history_limit" },
		{ ConsoleServiceEvent_t::REGISTER_CONVAR, "zelto_save_execution_history" },
		{ ConsoleServiceEvent_t::BATCH_END, "" },
	};
	ASSERT_EQ( console.GetEventLog().size(), std::size( kExpected ) );
	for ( size_t i = 0; i < std::size( kExpected ); ++i )
	{
		EXPECT_EQ( console.GetEventLog()[ i ].m_nKind, kExpected[ i ].first ) << i;
		EXPECT_EQ( console.GetEventLog()[ i ].m_Name, kExpected[ i ].second ) << i;
	}
	pSystem->Shutdown();
	pSystem->Disconnect();
	dlclose( pHandle );
	g_pFactoryConsole = nullptr;
}

} // namespace

namespace
{

// The module's own commands over two loaded graphs with one instance each (ids 1 and 2, in load order).
class HostConsoleOverGraphs : public ::testing::Test
{
protected:
	HostConsoleOverGraphs()
	{
		for ( const char *pName : { "add_ints", "accumulate" } )
		{
			testkit::CommandRun pack = testkit::RunHost( "pack '" + std::string( ZELTO_TEST_DATA_DIR ) + "/../../examples/" + pName + ".ov3' '" +
				m_Dir.Path() + "/" + pName + ".vzelto'" );
			EXPECT_EQ( pack.m_nExitCode, 0 ) << pack.m_Stderr;
		}
	}
	testkit::CommandRun Console( const std::string &options, const std::string &commandLine ) const
	{
		return testkit::RunHost( "console --load add_ints.vzelto --load accumulate.vzelto " + options + " '" + commandLine + "'", m_Dir.Path() );
	}

	testkit::TempDirectory m_Dir;
};

// The clock of a history line, which is the time of the run: "@ 0.00" whatever it was.
std::string WithoutTimes( std::string text )
{
	for ( size_t at = text.find( "] @ " ); at != std::string::npos; at = text.find( "] @ ", at + 1 ) )
	{
		const size_t end = text.find( '.', text.find( '.', at + 4 ) + 1 );
		text.replace( at + 4, end - ( at + 4 ), "0.00" );
	}
	return text;
}

// The list is the command's output, on stdout as the history is; each instance's link shows the command it runs.
TEST_F( HostConsoleOverGraphs, ListGraphsOrdersByNameAndLinksEachInstance )
{
	testkit::CommandRun run = Console( "", "zelto_list_graphs" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stderr, "" );
	EXPECT_EQ( run.m_Stdout, "- Graph Def 'accumulate.vzelto': [1 instance]\n"
							 "    - accumulate.vzelto (uid=2) (debug: zelto_open_graph_id 2)\n"
							 "- Graph Def 'add_ints.vzelto': [1 instance]\n"
							 "    - add_ints.vzelto (uid=1) (debug: zelto_open_graph_id 1)\n" );
}

TEST_F( HostConsoleOverGraphs, DebugPrintDumpsALoadedGraphOrSaysWhy )
{
	testkit::CommandRun run = Console( "", "zelto_debug_print add_ints.vzelto" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, testkit::ReadFile( std::string( ZELTO_TEST_DATA_DIR ) + "/examples/add_ints.dump" ) );
	// The module's complaint, then the host's: a failed exit.
	for ( const char *pLine : { "zelto_debug_print", "zelto_debug_print a b" } )
	{
		run = Console( "", pLine );
		EXPECT_EQ( run.m_nExitCode, 1 ) << pLine;
		EXPECT_EQ( run.m_Stderr, "Usage: zelto_debug_print <vzelto_resource>\nzelto: console command \"zelto_debug_print\" failed (above)\n" ) << pLine;
	}
	run = Console( "", "zelto_debug_print Graphs/Missing.vzelto" );
	EXPECT_EQ( run.m_nExitCode, 1 );
	EXPECT_EQ( run.m_Stderr, "Failed to load: 'graphs/missing.vzelto' graph not found\nzelto: console command \"zelto_debug_print\" failed (above)\n" );
}

// A graph under the resource root that nobody loaded is loaded for the print; a name that climbs out of the root is
// never opened.
TEST_F( HostConsoleOverGraphs, DebugPrintLoadsAGraphNotLoadedYetFromUnderTheRootOnly )
{
	testkit::CommandRun run = testkit::RunHost( "console --load accumulate.vzelto 'zelto_debug_print Add_Ints.vzelto'", m_Dir.Path() );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, testkit::ReadFile( std::string( ZELTO_TEST_DATA_DIR ) + "/examples/add_ints.dump" ) );
	const std::string root = m_Dir.Path().substr( m_Dir.Path().rfind( '/' ) + 1 );
	// A name that leads above the root is refused, and the console run fails with it.
	run = testkit::RunHost( "console --load accumulate.vzelto 'zelto_debug_print ../" + root + "/add_ints.vzelto'", m_Dir.Path() );
	EXPECT_EQ( run.m_nExitCode, 1 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, "" );
	EXPECT_NE( run.m_Stderr.find( "graph not found" ), std::string::npos ) << run.m_Stderr;
}

TEST_F( HostConsoleOverGraphs, OpenGraphIdSendsTheEditorTheInstanceAndNode )
{
	const char *const kMessage = "tool zelto_editor: {\n\tshow_vzelto_file = \"add_ints.vzelto\"\n\thighlight_instance_id = u32 1\n\thighlight_node_id = i32 ";
	testkit::CommandRun run = Console( "", "zelto_open_graph_id 1 42" );
	EXPECT_EQ( run.m_Stdout, std::string( kMessage ) + "42\n}\n" );
	run = Console( "", "zelto_open_graph_id 1" );
	EXPECT_EQ( run.m_Stdout, std::string( kMessage ) + "-1\n}\n" );
	// No instance of that id, or no id: nothing is sent, and the run fails.
	const std::pair<const char *, const char *> kWrong[] = {
		{ "zelto_open_graph_id 99", "zelto: zelto_open_graph_id: no graph instance has the id \"99\" (zelto_list_graphs lists them)\n" },
		{ "zelto_open_graph_id", "zelto: zelto_open_graph_id needs an instance id: zelto_open_graph_id ID [NODE_ID]\n" },
	};
	for ( const auto &[ pszLine, pszMessage ] : kWrong )
	{
		run = Console( "", pszLine );
		EXPECT_EQ( run.m_nExitCode, 1 ) << pszLine;
		EXPECT_EQ( run.m_Stdout, "" ) << pszLine;
		EXPECT_EQ( run.m_Stderr, pszMessage ) << pszLine;
	}
}

TEST_F( HostConsoleOverGraphs, PrintHistoryByIdByNameOrAll )
{
	const std::string kAddInts = "add_ints.vzelto [1] - Cursor [1] @ 0.00. Cell: 1 => CZeltoCell_Inflow_Method: CZeltoCell_Inflow_Method 'Add' --> "
								 "Chunk0:  in { R2->retval } out { a->R0, b->R1 }\n"
								 "add_ints.vzelto [1] - Cursor [1. Retired] @ 0.00. Cell: 3 => <No Cell>: <No Cell>\n";
	const std::string kDebugger = "debugger 1: attached 1\ndebugger 1: run end 1\ndebugger 2: attached 2\n";
	for ( const char *pLine : { "zelto_print_graph_execution_history 1", "zelto_print_graph_execution_history ADD",
			  "zelto_print_graph_execution_history" } )
	{
		testkit::CommandRun run = Console( "--debug --call Add", pLine );
		EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
		EXPECT_EQ( WithoutTimes( run.m_Stdout ), kAddInts + kDebugger ) << pLine;
	}
	// Without a debugger nothing is recorded.
	testkit::CommandRun run = Console( "--call Add", "zelto_print_graph_execution_history" );
	EXPECT_EQ( run.m_Stdout, "" );
	// A name no graph has prints nothing.
	run = Console( "--debug --call Add", "zelto_print_graph_execution_history nothing" );
	EXPECT_EQ( run.m_Stdout, kDebugger );
}

// The method called first takes its arguments as run does; a method no graph has, or arguments that do not fit it,
// fail before the command runs.
TEST_F( HostConsoleOverGraphs, TheCalledMethodTakesArgumentsAsRunDoes )
{
	testkit::CommandRun run = Console( "--debug --call Add --arg 2 --arg 40", "zelto_list_graphs" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	// Accumulate has no Add: only instance 1 ran, once.
	EXPECT_NE( run.m_Stdout.find( "debugger 1: attached 1\ndebugger 1: run end 1\ndebugger 2: attached 2\n" ), std::string::npos ) << run.m_Stdout;
	const struct
	{
		const char *m_pszOptions;
		int m_nExitCode;
		const char *m_pszMessage;
	} kCases[] = {
		{ "--call Add --arg 2", 1, "zelto: add_ints.vzelto: Add( a: ZVAL_INT, b: ZVAL_INT ) -> ZVAL_INT takes 2 arguments, 1 given\n" },
		{ "--call Add --arg 2 --arg x", 1, "zelto: add_ints.vzelto: argument 2 (b: ZVAL_INT) cannot be \"x\"\n" },
		{ "--call Nope", 1, "zelto: --call Nope: no loaded graph has a method \"Nope\"\n" },
		{ "--arg 2", 2, "zelto: --arg requires --call\nRun with --help for more information.\n" },
	};
	for ( const auto &c : kCases )
	{
		SCOPED_TRACE( c.m_pszOptions );
		run = Console( c.m_pszOptions, "zelto_list_graphs" );
		EXPECT_EQ( run.m_nExitCode, c.m_nExitCode );
		EXPECT_EQ( run.m_Stdout, "" );
		EXPECT_EQ( run.m_Stderr, c.m_pszMessage );
	}
}

// Graphs of the test domain and of turtle graphics get instances of their own domains, as run and turtle make them.
TEST_F( HostConsoleOverGraphs, EveryDomainTheHostRunsGetsAnInstance )
{
	testkit::CommandRun pack = testkit::RunHost( "pack '" + std::string( ZELTO_TEST_DATA_DIR ) + "/turtle/small.ov3' '" + m_Dir.Path() + "/small.vzelto'" );
	ASSERT_EQ( pack.m_nExitCode, 0 ) << pack.m_Stderr;
	m_Dir.Write( "test_graph.ov3", "%ov3-text 1 vzelto_c2 {0a77a200-ffb7-471f-a0b3-137267336f06}\n"
								   "{ m_DomainIdentifier = \"TestDomain\" m_Chunks = [ { m_Instructions = [ { m_nCode = \"RETURN_VOID\" } ] } ]\n"
								   "  m_Cells = [ { _class = \"CZeltoCell_Inflow_Method\", m_nEditorNodeID = i32 1, m_EntryChunk = i32 0, m_MethodName = \"Go\" } ] }\n" );
	pack = testkit::RunHost( "pack '" + m_Dir.Path() + "/test_graph.ov3' '" + m_Dir.Path() + "/test_graph.vzelto'" );
	ASSERT_EQ( pack.m_nExitCode, 0 ) << pack.m_Stderr;
	testkit::CommandRun run = testkit::RunHost( "console --load small.vzelto --load test_graph.vzelto --debug --call Go zelto_list_graphs", m_Dir.Path() );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, "- Graph Def 'small.vzelto': [1 instance]\n"
							 "    - small.vzelto (uid=1) (debug: zelto_open_graph_id 1)\n"
							 "- Graph Def 'test_graph.vzelto': [1 instance]\n"
							 "    - test_graph.vzelto (uid=2) (debug: zelto_open_graph_id 2)\n"
							 "debugger 1: attached 1\n"
							 "debugger 2: attached 2\n"
							 "debugger 2: run end 1\n" );
}

} // namespace
