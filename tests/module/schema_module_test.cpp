// The schema exports of the loaded module, as a host calls them.
#include <dlfcn.h>

#include <string>

#include "engine/schema_service.h"
#include "testkit.h"

namespace
{

TEST( SchemaModule, AHostInstallsTheSchemaBindingsOfTheLoadedModuleOnce )
{
	void *pHandle = dlopen( ( std::string( ZELTO_BIN_DIR ) + "/libzelto_system.so" ).c_str(), RTLD_NOW | RTLD_LOCAL );
	ASSERT_NE( pHandle, nullptr ) << dlerror();
	using InstallFn = int ( * )( const char *, ISchemaService * );
	using CountFn = int32_t ( * )();
	using ManifestsFn = int32_t ( * )( const void **, int32_t );
	auto pfnInstall = reinterpret_cast<InstallFn>( dlsym( pHandle, "InstallSchemaBindings" ) );
	auto pfnCount = reinterpret_cast<CountFn>( dlsym( pHandle, "GetResourceManifestCount" ) );
	auto pfnManifests = reinterpret_cast<ManifestsFn>( dlsym( pHandle, "GetResourceManifests" ) );
	ASSERT_TRUE( pfnInstall && pfnCount && pfnManifests );

	// The loaded module keeps the service it is handed, and stays loaded after dlclose (it has unique symbols): the
	// service has to live as long as the process.
	static CSchemaService service;
	EXPECT_EQ( pfnInstall( "NoSuchService_001", &service ), 0 );
	EXPECT_TRUE( service.GetEventLog().empty() );
	EXPECT_EQ( pfnInstall( SCHEMA_SERVICE_INTERFACE_VERSION, &service ), 1 );
	EXPECT_TRUE( service.IsModuleInstalled( "libzelto_system.so" ) );
	// Two passes: the classes of "zelto_system" wait for their bases in "zelto_runtime_lib".
	EXPECT_EQ( service.CountEvents( SchemaServiceEvent_t::REGISTER_CLASSES ), 4 );
	EXPECT_NE( service.GetTypeScope( "libzelto_system.so" ), nullptr );
	EXPECT_TRUE( service.IsAtomicDeclared( "libzelto_system.so", "ZeltoSymbol_t" ) );
	size_t nEvents = service.GetEventLog().size();
	EXPECT_EQ( pfnInstall( SCHEMA_SERVICE_INTERFACE_VERSION, &service ), 1 );
	EXPECT_EQ( service.GetEventLog().size(), nEvents );

	EXPECT_EQ( pfnCount(), 0 );
	EXPECT_EQ( pfnManifests( nullptr, 0 ), 0 );
	dlclose( pHandle );
}

} // namespace
