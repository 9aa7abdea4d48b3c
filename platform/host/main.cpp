// zelto: the host program. It plays the engine: loads the module, starts it and drives it from the command line.
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "kovo0/memalloc.h"
#include "kovo0/platform.h"
#include "module_loader.h"

namespace
{

constexpr const char *kVersion = "0.1.0";

// The interfaces a host asks the module for.
constexpr const char *kKnownInterfaces[] = { "IZeltoSystem_001" };

int RunModule( const std::string &modulePath )
{
	CModuleLoader loader;
	if ( !loader.Load( modulePath ) )
	{
		fprintf( stderr, "zelto: cannot load module: %s\n", loader.GetError().c_str() );
		return 1;
	}
	printf( "module: %s\n", loader.GetPath().c_str() );
	printf( "CreateInterface: found\n" );
	for ( const char *pName : kKnownInterfaces )
	{
		int nReturnCode = -1;
		void *pInterface = loader.GetFactory()( pName, &nReturnCode );
		printf( "interface %s: %s (return code %d)\n", pName, pInterface ? "available" : "not available", nReturnCode );
	}
	return 0;
}

} // namespace

int main( int argc, char **argv )
{
	EarlyInit_Kovo0();
	CommandLine()->CreateCmdLine( argc, argv );

	CLI::App app{ "zelto: host program of the visual-scripting runtime module" };
	app.set_version_flag( "--version", std::string( "zelto " ) + kVersion );
	app.require_subcommand( 1 );

	std::string modulePath = CModuleLoader::DefaultModulePath();
	CLI::App *pModule = app.add_subcommand( "module", "Load the module as an engine does and report what it offers" );
	pModule->add_option( "--path", modulePath, "Path of the module library" )->capture_default_str();

	try
	{
		app.parse( argc, argv );
	}
	catch ( const CLI::ParseError &e )
	{
		return app.exit( e );
	}

	if ( pModule->parsed() )
		return RunModule( modulePath );
	return 0;
}
