/*
 * Takes the module's system object through its life: creation by name, Connect, Init, and later
 * Shutdown and Disconnect. HostFactory is a static function without an instance argument, so it
 * reaches the services through s_pCurrent, which Start sets before Connect and Stop clears last. A
 * failure after that point goes through Stop, so a failed Start leaves no session behind.
 */
#include "module_session.h"

#include <cstring>

#include "engine/app_system_interface.h"
#include "engine/asset_service_interface.h"
#include "engine/console_interface.h"
#include "engine/resource_handle_interface.h"
#include "engine/resource_manifest_registry_interface.h"
#include "engine/resource_service_interface.h"
#include "engine/schema_interface.h"
#include "engine/test_script_manager_interface.h"
#include "engine/tool_framework_interface.h"

namespace
{
constexpr const char *kSystemInterface = "IZeltoSystem_001";
} // namespace

CModuleSession *CModuleSession::s_pCurrent = nullptr;

void *CModuleSession::HostFactory( const char *pName, int *pReturnCode )
{
	void *pInterface = nullptr;
	CModuleSession *pSession = s_pCurrent;
	if ( pName && pSession )
	{
		CHostServices &services = pSession->m_Services;
		// Each service is cast to its interface before it becomes a void pointer, because the
		// receiver casts back to that interface and a base may lie at another address than the
		// whole object.
		if ( strcmp( pName, CONSOLE_SERVICE_INTERFACE_VERSION ) == 0 )
			pInterface = static_cast<IConsoleService *>( &services.m_Console );
		else if ( strcmp( pName, SCHEMA_SERVICE_INTERFACE_VERSION ) == 0 )
			pInterface = static_cast<ISchemaService *>( &services.m_Schema );
		else if ( strcmp( pName, RESOURCE_HANDLE_UTILS_INTERFACE_VERSION ) == 0 )
			pInterface = static_cast<IResourceHandleUtils *>( &services.m_ResourceHandles );
		else if ( strcmp( pName, RESOURCE_SERVICE_INTERFACE_VERSION ) == 0 )
			pInterface = static_cast<IResourceService *>( &services.m_Resources );
		else if ( strcmp( pName, TEST_SCRIPT_MANAGER_INTERFACE_VERSION ) == 0 )
			pInterface = static_cast<ITestScriptManager *>( &services.m_TestScripts );
		else if ( strcmp( pName, TOOL_FRAMEWORK_INTERFACE_VERSION ) == 0 )
			pInterface = static_cast<IToolFramework *>( &services.m_Tools );
		else if ( strcmp( pName, ASSET_SERVICE_INTERFACE_VERSION ) == 0 )
			pInterface = static_cast<IAssetService *>( &services.m_Assets );
		else if ( strcmp( pName, RESOURCE_MANIFEST_REGISTRY_INTERFACE_VERSION ) == 0 )
			pInterface = static_cast<IResourceManifestRegistry *>( &services.m_Manifests );
		else if ( pSession->m_Loader.GetFactory() )
			return pSession->m_Loader.GetFactory()( pName, pReturnCode );
	}
	if ( pReturnCode )
		*pReturnCode = pInterface ? IFACE_OK : IFACE_FAILED;
	return pInterface;
}

bool CModuleSession::Start( std::string *pError )
{
	// The first test catches a second Start on this object, the second a session run by another
	// object.
	if ( m_pSystem || s_pCurrent )
	{
		*pError = "a module session is already running";
		return false;
	}
	int nReturnCode = IFACE_FAILED;
	void *pInterface = m_Loader.GetFactory() ? m_Loader.GetFactory()( kSystemInterface, &nReturnCode ) : nullptr;
	if ( !pInterface || nReturnCode != IFACE_OK )
	{
		*pError = std::string( "module " ) + m_Loader.GetPath() + " offers no " + kSystemInterface;
		return false;
	}
	m_pSystem = static_cast<IAppSystem *>( pInterface );
	// Connect may already ask HostFactory for services, and without a current session it would get
	// null.
	s_pCurrent = this;
	if ( !m_pSystem->Connect( &HostFactory ) )
	{
		*pError = std::string( kSystemInterface ) + " did not connect";
		// m_bInitialised is still false here, so Stop calls Disconnect but not Shutdown.
		Stop();
		return false;
	}
	if ( !m_pSystem->Init() )
	{
		*pError = std::string( kSystemInterface ) + " did not initialise";
		Stop();
		return false;
	}
	m_bInitialised = true;
	return true;
}

void CModuleSession::Stop()
{
	if ( !m_pSystem )
		return;
	if ( m_bInitialised )
		m_pSystem->Shutdown();
	// s_pCurrent is still set during both calls, so HostFactory keeps answering while the module
	// winds down.
	m_pSystem->Disconnect();
	m_bInitialised = false;
	m_pSystem = nullptr;
	if ( s_pCurrent == this )
		s_pCurrent = nullptr;
}
