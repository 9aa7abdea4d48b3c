// The module's table of engine interfaces.
#include "zelto_system/system/engine_interfaces.h"

#include "foundation/convar_registration.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/runtime/editor_link.h"
#include "zelto_system/system/app_system.h"
#include "zelto_system/system/test_domain_services.h"
#include "zelto_system/values/schema_registration.h"

namespace
{

// A factory answers a pointer to the interface type converted to void *; the row converts it back.
template <typename T, T **ppGlobal> void *GetGlobal() { return static_cast<void *>( *ppGlobal ); }
// The cast from void * adjusts nothing, so the pointer must have been converted from T * itself;
// one made from a derived class could point elsewhere. Null clears the global.
template <typename T, T **ppGlobal> void SetGlobal( void *pInterface ) { *ppGlobal = static_cast<T *>( pInterface ); }
// The type and the global's address are template arguments, so each row gets its own pair of
// functions, and a global of another pointer type does not compile.
template <typename T, T **ppGlobal> constexpr ZeltoEngineInterface_t Row( const char *pszIdentifier )
{
	return ZeltoEngineInterface_t{ pszIdentifier, &GetGlobal<T, ppGlobal>, &SetGlobal<T, ppGlobal> };
}

// Rows hold function addresses, not interface pointers, so the table can be constant while the
// globals change. Row order is the order of binding.
constexpr ZeltoEngineInterface_t s_EngineInterfaces[] = {
	Row<IConsoleService, &g_pConsoleService>( CONSOLE_SERVICE_INTERFACE_VERSION ),
	Row<ISchemaService, &g_pSchemaService>( SCHEMA_SERVICE_INTERFACE_VERSION ),
	Row<IResourceHandleUtils, &g_pResourceHandleUtils>( RESOURCE_HANDLE_UTILS_INTERFACE_VERSION ),
	Row<IResourceService, &g_pResourceService>( RESOURCE_SERVICE_INTERFACE_VERSION ),
	Row<IZeltoSystem, &g_pZeltoSystem>( ZELTO_SYSTEM_INTERFACE_VERSION ),
	Row<ITestScriptManager, &g_pTestScriptManager>( TEST_SCRIPT_MANAGER_INTERFACE_VERSION ),
	Row<IToolFramework, &g_pToolFramework>( TOOL_FRAMEWORK_INTERFACE_VERSION ),
	Row<IResourceManifestRegistry, &g_pResourceManifestRegistry>( RESOURCE_MANIFEST_REGISTRY_INTERFACE_VERSION ),
	Row<IAssetService, &g_pAssetService>( ASSET_SERVICE_INTERFACE_VERSION ),
};

} // namespace

// Writes the count through pnCount unchecked, so it must not be null; the nine rows above give 9.
const ZeltoEngineInterface_t *ZeltoGetEngineInterfaces( int32_t *pnCount )
{
	*pnCount = int32_t( sizeof( s_EngineInterfaces ) / sizeof( s_EngineInterfaces[ 0 ] ) );
	// Static storage: the caller must not free it.
	return s_EngineInterfaces;
}
