// Opens the installed module as an engine does (its run path must find libkovo0 in the prefix), gets the system
// object and starts it with a factory that offers no engine service: Connect and Init succeed, and the module names
// on stderr the services without which no graph loads.
#include <dlfcn.h>

#include <cstdio>

#include "engine/app_system_interface.h"
#include "kovo0/interface.h"

namespace
{
CreateInterfaceFn s_pfnModuleFactory = nullptr;

// Offers nothing of its own: the module finds its own system object through it.
void *EmptyEngineFactory( const char *pName, int *pReturnCode ) { return s_pfnModuleFactory( pName, pReturnCode ); }
} // namespace

int main()
{
	void *pModule = dlopen( ZELTO_MODULE_FILE, RTLD_NOW | RTLD_LOCAL );
	if ( !pModule )
	{
		fprintf( stderr, "load_installed_module: %s\n", dlerror() );
		return 1;
	}
	s_pfnModuleFactory = reinterpret_cast<CreateInterfaceFn>( dlsym( pModule, "CreateInterface" ) );
	int nCode = IFACE_FAILED;
	IAppSystem *pSystem = s_pfnModuleFactory ? static_cast<IAppSystem *>( s_pfnModuleFactory( "IZeltoSystem_001", &nCode ) ) : nullptr;
	if ( !pSystem || nCode != IFACE_OK )
	{
		fprintf( stderr, "load_installed_module: the module offers no IZeltoSystem_001\n" );
		return 1;
	}
	const bool bConnected = pSystem->Connect( &EmptyEngineFactory );
	const bool bInitialised = pSystem->Init();
	pSystem->Shutdown();
	pSystem->Disconnect();
	printf( "Connect %s, Init %s\n", bConnected ? "true" : "false", bInitialised ? "true" : "false" );
	dlclose( pModule );
	return 0;
}
