// The module as a host sees it: a shared library with a CreateInterface export, and the host program around it.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "testkit.h"

namespace
{

const std::string kBinDir = ZELTO_BIN_DIR;

// Runs a command line with stderr folded into the output.
testkit::CommandRun RunCommand( const std::string &command ) { return testkit::RunCommand( command + " 2>&1" ); }

TEST( Module, LoadsAndAnswersItsSystemAndUnknownInterfaces )
{
	void *pHandle = dlopen( ( kBinDir + "/libzelto_system.so" ).c_str(), RTLD_NOW | RTLD_LOCAL );
	ASSERT_NE( pHandle, nullptr ) << dlerror();
	using CreateInterfaceFn = void *( * )( const char *, int * );
	auto pFactory = reinterpret_cast<CreateInterfaceFn>( dlsym( pHandle, "CreateInterface" ) );
	ASSERT_NE( pFactory, nullptr );
	int nCode = -1;
	void *pSystem = pFactory( "IZeltoSystem_001", &nCode );
	EXPECT_NE( pSystem, nullptr );
	EXPECT_EQ( nCode, 0 );
	EXPECT_EQ( pFactory( "IZeltoSystem_001", nullptr ), pSystem ); // the one global object
	for ( const char *pName : { "IZeltoSystem_002", "izeltosystem_001", "NoSuchInterface", "" } )
	{
		nCode = 0;
		EXPECT_EQ( pFactory( pName, &nCode ), nullptr ) << pName;
		EXPECT_EQ( nCode, 1 ) << pName;
	}
	EXPECT_EQ( pFactory( "NoSuchInterface", nullptr ), nullptr );
	// There is no separate console hand-over: a host starts the system object, whose Init registers the console.
	EXPECT_EQ( dlsym( pHandle, "ZeltoModule_ConnectConsole" ), nullptr );
	// The allocation operators are exported so they replace the defaults for everything in the module.
	EXPECT_NE( dlsym( pHandle, "_Znwm" ), nullptr );
	EXPECT_NE( dlsym( pHandle, "_ZdlPv" ), nullptr );
	dlclose( pHandle );
}

TEST( HostProgram, VersionHelpAndModule )
{
	testkit::CommandRun version = RunCommand( kBinDir + "/zelto --version" );
	EXPECT_EQ( version.m_nExitCode, 0 );
	EXPECT_EQ( version.m_Stdout, std::string( "zelto " ) + ZELTO_VERSION + "\n" ) << "the project's version";

	testkit::CommandRun help = RunCommand( kBinDir + "/zelto --help" );
	EXPECT_EQ( help.m_nExitCode, 0 );
	EXPECT_NE( help.m_Stdout.find( "module" ), std::string::npos ) << help.m_Stdout;

	testkit::CommandRun module = RunCommand( kBinDir + "/zelto module" );
	EXPECT_EQ( module.m_nExitCode, 0 ) << module.m_Stdout;
	EXPECT_NE( module.m_Stdout.find( "CreateInterface: found" ), std::string::npos ) << module.m_Stdout;
	EXPECT_NE( module.m_Stdout.find( "interface IZeltoSystem_001: available (return code 0)" ), std::string::npos ) << module.m_Stdout;
}

TEST( HostProgram, BadCommandLinesFailWithAMessage )
{
	for ( const char *pArgs : { "", "frobnicate", "module --no-such-flag", "module --path /nonexistent/libzelto_system.so" } )
	{
		testkit::CommandRun result = RunCommand( kBinDir + "/zelto " + pArgs );
		EXPECT_NE( result.m_nExitCode, 0 ) << pArgs;
		EXPECT_FALSE( result.m_Stdout.empty() ) << pArgs;
	}
	testkit::CommandRun missing = RunCommand( kBinDir + "/zelto module --path /nonexistent/libzelto_system.so" );
	EXPECT_NE( missing.m_Stdout.find( "cannot load module" ), std::string::npos ) << missing.m_Stdout;
}

} // namespace
