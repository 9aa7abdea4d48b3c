// Starting and stopping the module as an engine does: the host's factory hands out the host's services (and passes
// every other name on to the module itself, so that the module finds its own system object by name); the system
// object is created by name, connected with that factory and initialised, and at the end shut down and
// disconnected.
#pragma once

#include <string>

#include "engine/asset_service.h"
#include "engine/console_service.h"
#include "engine/resource_handle_service.h"
#include "engine/resource_manifest_registry.h"
#include "engine/resource_service.h"
#include "engine/schema_service.h"
#include "engine/test_script_manager.h"
#include "engine/tool_framework.h"
#include "module_loader.h"

class IAppSystem;

// The engine services the host offers the module. They outlive the module's session (and the module itself).
struct CHostServices
{
	CConsoleService m_Console;
	CSchemaService m_Schema;
	CResourceHandleUtils m_ResourceHandles;
	CResourceService m_Resources{ m_ResourceHandles }; // its bindings are the handle utilities'
	CToolFramework m_Tools;                             // keeps what the module sends the editor tools
	CAssetService m_Assets;                             // the editor link needs it connected
	CResourceManifestRegistry m_Manifests;              // hears of the module's connections
	CTestScriptManager m_TestScripts;                   // keeps the checkpoints graphs reach
};

class CModuleSession
{
public:
	CModuleSession( CModuleLoader &loader, CHostServices &services ) : m_Loader( loader ), m_Services( services ) {}
	~CModuleSession() { Stop(); }
	CModuleSession( const CModuleSession & ) = delete;
	CModuleSession &operator=( const CModuleSession & ) = delete;

	// CreateInterface( "IZeltoSystem_001" ), Connect with the host's factory, Init. False with a message when the
	// module has no system object or it does not start. One session runs at a time.
	bool Start( std::string *pError );
	// Shutdown and Disconnect of a started system; nothing otherwise.
	void Stop();
	// The module's system object (its IZeltoSystem) while the session runs, else null.
	IAppSystem *GetSystem() const { return m_pSystem; }

private:
	static void *HostFactory( const char *pName, int *pReturnCode );

	CModuleLoader &m_Loader;
	CHostServices &m_Services;
	IAppSystem *m_pSystem = nullptr;
	bool m_bInitialised = false;
	static CModuleSession *s_pCurrent;
};
