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
