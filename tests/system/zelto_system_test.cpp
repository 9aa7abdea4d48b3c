// The system object as a host drives it: created by name, connected with the host's factory, initialised, shut down
// and disconnected; and its per-resource records with the reload bracket.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/asset_service_interface.h"
#include "engine/console_service.h"
#include "engine/resource_manifest_registry.h"
#include "engine/resource_handle_service.h"
#include "engine/schema_service.h"
#include "engine/test_script_manager_interface.h"
#include "engine/tool_framework_interface.h"
#include "foundation/convar_registration.h"
#include "module_schema.h"
#include "testkit.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/interfaces/zelto_system_listeners.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/runtime/runtime_services.h"
#include "zelto_system/system/app_system.h"
#include "zelto_system/system/engine_interfaces.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/values/schema_registration.h"
#include "zelto_system/values/weak_handle_table.h"

namespace
{

std::string Hex( uint64_t n )
{
	char szText[ 32 ];
	snprintf( szText, sizeof( szText ), "%llx", static_cast<unsigned long long>( n ) );
	return szText;
}

// A resource service that records what the module asks of it; its resources are the bindings of a handle service.
class CRecordingResourceService final : public IResourceService
{
public:
	IResourceTypeManager *FindTypeManager( uint64_t nTypeCode ) override
	{
		m_Calls.push_back( "FindTypeManager " + Hex( nTypeCode ) );
		auto it = m_Managers.find( nTypeCode );
		return it != m_Managers.end() ? it->second : nullptr;
	}
	void RegisterTypeManager( uint64_t nTypeCode, const char *pszTypeName, IResourceTypeManager *pManager ) override
	{
		m_Calls.push_back( "RegisterTypeManager " + Hex( nTypeCode ) + " " + pszTypeName );
		m_Managers[ nTypeCode ] = pManager;
		pManager->Init( &m_Managers );
	}
	void UnregisterTypeManager( IResourceTypeManager *pManager ) override
	{
		m_Calls.push_back( "UnregisterTypeManager" );
		for ( auto it = m_Managers.begin(); it != m_Managers.end(); ++it )
		{
			if ( it->second == pManager )
			{
				m_Managers.erase( it );
				break;
			}
		}
	}
	ResourceBinding_t *FindResource( const char *pszName ) override
	{
		m_Calls.push_back( std::string( "FindResource " ) + pszName );
		return m_pHandles ? m_pHandles->FindBinding( pszName ) : nullptr;
	}
	ResourceBinding_t *ResolveResource( const char *pszName ) override
	{
		m_Calls.push_back( std::string( "ResolveResource " ) + pszName );
		return m_pHandles ? m_pHandles->FindOrCreateBinding( pszName ) : nullptr;
	}
	ResourceBinding_t *FindOrLoadResourceSync( const char *pszName, const char *pszContext ) override
	{
		m_Calls.push_back( std::string( "FindOrLoadResourceSync " ) + pszName + " " + pszContext );
		return FindResource( pszName );
	}
	ResourceBinding_t *AddManualResource( const char *pszName, void * ) override
	{
		m_Calls.push_back( std::string( "AddManualResource " ) + pszName );
		return nullptr;
	}

	std::vector<std::string> m_Calls;
	std::map<uint64_t, IResourceTypeManager *> m_Managers;
	CResourceHandleUtils *m_pHandles = nullptr;
};

// A manager of another module already registered for the graph type.
class CForeignTypeManager final : public IResourceTypeManager
{
public:
	bool Init( void * ) override { return true; }
	void OnResourceStatusChanged( ResourceBinding_t *, int32_t ) override {}
	void LoadResource( ResourceBinding_t *, uint64_t, const void *, size_t, IResourceLoadRequest *pRequest ) override { pRequest->OnLoadFailed(); }
	void DeallocateResource( void *, IResourceDeallocationRequest * ) override {}
	IAsyncProcessedDataResult *LoadDataBlock( ResourceBinding_t *, const void *, size_t ) override { return nullptr; }
};

const std::string kGraphTypeCode = Hex( ZeltoResourceTypeCode );

struct SystemFixture : ::testing::Test
{
	SystemFixture()
	{
		ZeltoModuleStaticInit();
		s_pFixture = this;
		m_Resources.m_pHandles = &m_Handles;
		m_pSystem = ZeltoGetSystemObject();
		int32_t nCount;
		const ZeltoEngineInterface_t *pRows = ZeltoGetEngineInterfaces( &nCount );
		for ( int32_t i = 0; i < nCount; ++i )
			m_BoundBefore.push_back( pRows[ i ].m_pfnGet() );
	}
	~SystemFixture()
	{
		// Whatever a test left running is stopped, so no module global outlives the services here.
		m_pSystem->Shutdown();
		while ( ZeltoAppSystem_GetConnectDepth() > 0 )
			m_pSystem->Disconnect();
		// A Disconnect unbinds only what was first bound at the depth it leaves (a Reconnect binds one level deeper,
		// and bindings are registered once per process): every interface global is put back as it was.
		int32_t nCount;
		const ZeltoEngineInterface_t *pRows = ZeltoGetEngineInterfaces( &nCount );
		for ( int32_t i = 0; i < nCount; ++i )
			pRows[ i ].m_pfnSet( m_BoundBefore[ size_t( i ) ] );
		s_pFixture = nullptr;
	}

	static void *Factory( const char *pName, int *pReturnCode )
	{
		SystemFixture &f = *s_pFixture;
		f.m_Asked.push_back( pName );
		void *pInterface = nullptr;
		if ( f.m_bOfferConsole && strcmp( pName, CONSOLE_SERVICE_INTERFACE_VERSION ) == 0 )
			pInterface = static_cast<IConsoleService *>( &f.m_Console );
		else if ( f.m_bOfferSchema && strcmp( pName, SCHEMA_SERVICE_INTERFACE_VERSION ) == 0 )
			pInterface = static_cast<ISchemaService *>( &f.m_Schema );
		else if ( f.m_bOfferHandles && strcmp( pName, RESOURCE_HANDLE_UTILS_INTERFACE_VERSION ) == 0 )
			pInterface = static_cast<IResourceHandleUtils *>( &f.m_Handles );
		else if ( f.m_bOfferResources && strcmp( pName, RESOURCE_SERVICE_INTERFACE_VERSION ) == 0 )
			pInterface = static_cast<IResourceService *>( &f.m_Resources );
		else if ( f.m_bOfferManifests && strcmp( pName, RESOURCE_MANIFEST_REGISTRY_INTERFACE_VERSION ) == 0 )
			pInterface = static_cast<IResourceManifestRegistry *>( &f.m_Manifests );
		else if ( f.m_bOfferSystem )
			return CreateInterface( pName, pReturnCode ); // the host asks the loaded modules for the rest
		if ( pReturnCode )
			*pReturnCode = pInterface ? IFACE_OK : IFACE_FAILED;
		return pInterface;
	}

	IAppSystem *AppSystem() { return m_pSystem; }
	IZeltoSystem *Interface() { return m_pSystem; }

	// The tests bind schema services of their own (or none); the module's installation is put back after each.
	testkit::NoModuleSchema m_NoSchema;
	CConsoleService m_Console;
	CSchemaService m_Schema;
	CResourceHandleUtils m_Handles;
	CRecordingResourceService m_Resources;
	CResourceManifestRegistry m_Manifests;
	bool m_bOfferManifests = false;
	bool m_bOfferConsole = true;
	bool m_bOfferSchema = false;
	bool m_bOfferHandles = true;
	bool m_bOfferResources = true;
	bool m_bOfferSystem = true;
	std::vector<std::string> m_Asked;
	CZeltoSystem *m_pSystem = nullptr;
	std::vector<void *> m_BoundBefore; // per row of the module's interface table
	static SystemFixture *s_pFixture;
};

SystemFixture *SystemFixture::s_pFixture = nullptr;

const std::vector<std::string> kAllInterfaces = { CONSOLE_SERVICE_INTERFACE_VERSION, SCHEMA_SERVICE_INTERFACE_VERSION,
	RESOURCE_HANDLE_UTILS_INTERFACE_VERSION, RESOURCE_SERVICE_INTERFACE_VERSION, "IZeltoSystem_001", TEST_SCRIPT_MANAGER_INTERFACE_VERSION, TOOL_FRAMEWORK_INTERFACE_VERSION,
	RESOURCE_MANIFEST_REGISTRY_INTERFACE_VERSION, ASSET_SERVICE_INTERFACE_VERSION };

TEST_F( SystemFixture, CreateInterfaceYieldsTheGlobalSystemObject )
{
	int nCode = -1;
	void *pInterface = CreateInterface( "IZeltoSystem_001", &nCode );
	EXPECT_EQ( nCode, 0 );
	ASSERT_NE( pInterface, nullptr );
	EXPECT_EQ( static_cast<IZeltoSystem *>( pInterface ), static_cast<IZeltoSystem *>( m_pSystem ) );
	EXPECT_EQ( static_cast<IAppSystem *>( pInterface ), AppSystem() );
	EXPECT_EQ( CreateInterface( "IZeltoSystem_002", &nCode ), nullptr );
	EXPECT_EQ( nCode, 1 );

	// The initialiser runs once: the object and its factory node stay the same.
	ZeltoSystemStaticInit();
	EXPECT_EQ( ZeltoGetSystemObject(), m_pSystem );
	int nNodes = 0;
	for ( InterfaceFactoryNode_t *pNode = g_pInterfaceFactoryList; pNode; pNode = pNode->m_pNext )
		nNodes += strcmp( pNode->m_pName, "IZeltoSystem_001" ) == 0;
	EXPECT_EQ( nNodes, 1 );
	// Module code reaches the system through g_pZeltoSystem only once Connect bound it.
	EXPECT_EQ( g_pZeltoSystem, nullptr );
}

TEST_F( SystemFixture, AHostStartsAndStopsTheSystemThroughItsFactory )
{
	// The variable batch is flushed by the first Init of a process only: later ones find nothing queued.
	if ( !testkit::InFreshProcess() )
		return;
	ASSERT_TRUE( AppSystem()->Connect( &Factory ) );
	EXPECT_EQ( m_Asked, kAllInterfaces );
	EXPECT_EQ( g_pConsoleService, &m_Console );
	EXPECT_EQ( g_pSchemaService, nullptr ); // not offered: stays unset
	EXPECT_EQ( g_pResourceHandleUtils, &m_Handles );
	EXPECT_EQ( g_pResourceService, &m_Resources );
	EXPECT_EQ( g_pZeltoSystem, Interface() );
	// The post-connect callbacks ran: the module's loader is in its slot with its maps built.
	CZeltoDomainScopeLoader **ppRegistry = Interface()->GetDomainScopeRegistry();
	EXPECT_EQ( ppRegistry[ ZELTO_DOMAIN_SCOPE_MODULE ], ZeltoGetModuleDomainScopeLoader() );
	EXPECT_TRUE( ZeltoGetModuleDomainScopeLoader()->AreMapsBuilt() );
	EXPECT_TRUE( m_Resources.m_Calls.empty() );
	EXPECT_EQ( Interface()->GetWeakHandleTable(), nullptr );

	ASSERT_TRUE( AppSystem()->Init() );
	// The queued console commands are registered in their order, then the variables are flushed in one batch.
	const std::vector<std::string> kCommands = { "zelto_debug_print", "zelto_list_graphs", "zelto_open_graph_id",
		"zelto_print_graph_execution_history" };
	ASSERT_GE( m_Console.GetEventLog().size(), kCommands.size() + 2 );
	for ( size_t i = 0; i < kCommands.size(); ++i )
	{
		EXPECT_EQ( m_Console.GetEventLog()[ i ].m_nKind, ConsoleServiceEvent_t::REGISTER_CONCOMMAND );
		EXPECT_EQ( m_Console.GetEventLog()[ i ].m_Name, kCommands[ i ] );
	}
	EXPECT_EQ( m_Console.GetEventLog()[ kCommands.size() ].m_nKind, ConsoleServiceEvent_t::BATCH_BEGIN );
	EXPECT_EQ( m_Console.GetEventLog().back().m_nKind, ConsoleServiceEvent_t::BATCH_END );
	EXPECT_EQ( m_Resources.m_Calls,
		( std::vector<std::string>{ "FindTypeManager " + kGraphTypeCode, "RegisterTypeManager " + kGraphTypeCode + " RESOURCE_TYPE_ZELTO_GRAPH_DEF" } ) );
	EXPECT_EQ( m_Resources.m_Managers[ ZeltoResourceTypeCode ], &m_pSystem->GetTypeManager() );
	EXPECT_EQ( m_pSystem->GetTypeManager().GetRegistration(), &m_Resources.m_Managers );
	EXPECT_TRUE( m_pSystem->IsTypeManagerRegistered() );
	ASSERT_NE( Interface()->GetWeakHandleTable(), nullptr );
	EXPECT_EQ( ZeltoGetWeakHandleTable(), Interface()->GetWeakHandleTable() );

	m_Resources.m_Calls.clear();
	AppSystem()->Shutdown();
	EXPECT_EQ( m_Resources.m_Calls, ( std::vector<std::string>{ "UnregisterTypeManager" } ) );
	EXPECT_TRUE( m_Resources.m_Managers.empty() );
	EXPECT_FALSE( m_pSystem->IsTypeManagerRegistered() );
	EXPECT_EQ( ZeltoGetWeakHandleTable(), nullptr );

	AppSystem()->Disconnect();
	EXPECT_EQ( g_pConsoleService, nullptr );
	EXPECT_EQ( g_pResourceHandleUtils, nullptr );
	EXPECT_EQ( g_pResourceService, nullptr );
	EXPECT_EQ( g_pZeltoSystem, nullptr );
	EXPECT_EQ( ZeltoAppSystem_GetConnectDepth(), 0 );
	EXPECT_EQ( ZeltoAppSystem_GetModuleConnectCount(), 0 );
}

TEST_F( SystemFixture, AGraphTypeManagerOfSomeoneElseIsLeftInPlace )
{
	CForeignTypeManager foreign;
	m_Resources.m_Managers[ ZeltoResourceTypeCode ] = &foreign;
	testkit::ChannelSeverity messages( ZeltoLogChannel(), LS_MESSAGE );
	m_bOfferSchema = true;
	AppSystem()->Connect( &Factory );
	testkit::LogCapture log;
	EXPECT_TRUE( AppSystem()->Init() );
	std::vector<testkit::CapturedRecord> records = log.OnChannel( "Zelto" );
	ASSERT_EQ( records.size(), 1u ) << log.AllText();
	EXPECT_EQ( records[ 0 ].m_nSeverity, LS_MESSAGE );
	EXPECT_EQ( records[ 0 ].m_Text, "CZeltoSystem: Detected NULL RESOURCE_TYPE_ZELTO_GRAPH_DEF, skipping type manager registration.\n" );
	EXPECT_EQ( m_Resources.m_Calls, ( std::vector<std::string>{ "FindTypeManager " + kGraphTypeCode } ) );
	EXPECT_FALSE( m_pSystem->IsTypeManagerRegistered() );
	EXPECT_NE( Interface()->GetWeakHandleTable(), nullptr );

	AppSystem()->Shutdown();
	EXPECT_EQ( m_Resources.m_Managers[ ZeltoResourceTypeCode ], &foreign );
	EXPECT_EQ( m_Resources.m_Calls.size(), 1u );
}

TEST_F( SystemFixture, InitRegistersOnceUntilShutdown )
{
	m_bOfferSchema = true;
	AppSystem()->Connect( &Factory );
	testkit::LogCapture log;
	AppSystem()->Init();
	CZeltoWeakHandleTable *pTable = Interface()->GetWeakHandleTable();
	AppSystem()->Init();
	EXPECT_EQ( Interface()->GetWeakHandleTable(), pTable );
	EXPECT_EQ( m_Resources.m_Calls.size(), 2u ); // one look-up, one registration
	AppSystem()->Shutdown();
	AppSystem()->Init();
	EXPECT_NE( Interface()->GetWeakHandleTable(), nullptr );
	EXPECT_EQ( m_Resources.m_Calls.size(), 5u ); // ... unregistration, look-up, registration
	EXPECT_TRUE( m_pSystem->IsTypeManagerRegistered() );
	EXPECT_TRUE( log.OnChannel( "Zelto" ).empty() ) << log.AllText();
	AppSystem()->Shutdown();
	AppSystem()->Disconnect();
}

TEST_F( SystemFixture, InitNamesTheMissingServicesThatGraphsLoadThrough )
{
	struct Case_t
	{
		bool m_bResources;
		bool m_bSchema;
		const char *m_pszError; // null: no error
	};
	const Case_t kCases[] = {
		{ true, true, nullptr },
		{ false, true, "CZeltoSystem: no graph can load: the host did not connect resource_service (ResourceService_001).\n" },
		{ true, false, "CZeltoSystem: no graph can load: the host did not connect schema_service (SchemaService_001).\n" },
		{ false, false,
			"CZeltoSystem: no graph can load: the host did not connect resource_service (ResourceService_001), schema_service "
			"(SchemaService_001).\n" },
	};
	for ( const Case_t &c : kCases )
	{
		SCOPED_TRACE( std::string( "resources " ) + ( c.m_bResources ? "on" : "off" ) + ", schema " + ( c.m_bSchema ? "on" : "off" ) );
		m_bOfferResources = c.m_bResources;
		m_bOfferSchema = c.m_bSchema;
		// Connect and Init still succeed: the host is told, and the rest of the system works.
		EXPECT_TRUE( AppSystem()->Connect( &Factory ) );
		testkit::LogCapture log;
		EXPECT_TRUE( AppSystem()->Init() );
		std::vector<testkit::CapturedRecord> records = log.OnChannel( "Zelto" );
		if ( c.m_pszError )
		{
			ASSERT_EQ( records.size(), 1u ) << log.AllText();
			EXPECT_EQ( records[ 0 ].m_nSeverity, LS_ERROR );
			EXPECT_EQ( records[ 0 ].m_Text, c.m_pszError );
		}
		else
			EXPECT_TRUE( records.empty() ) << log.AllText();
		EXPECT_EQ( m_pSystem->IsTypeManagerRegistered(), c.m_bResources );
		EXPECT_NE( Interface()->GetWeakHandleTable(), nullptr );
		AppSystem()->Shutdown();
		AppSystem()->Disconnect();
	}
}

TEST_F( SystemFixture, LaterConnectsRebindEveryInterfaceAndDisconnectUndoesOneLevel )
{
	// Only the module's first connect leaves alone what was handed over before, and interfaces stay registered once
	// bound: that connect is the first one of a process.
	if ( !testkit::InFreshProcess() )
		return;
	// An interface handed over before the first connect (as InstallSchemaBindings does) is not asked for.
	g_pSchemaService = &m_Schema;
	m_bOfferResources = false;
	AppSystem()->Connect( &Factory );
	EXPECT_EQ( m_Asked, ( std::vector<std::string>{ CONSOLE_SERVICE_INTERFACE_VERSION, RESOURCE_HANDLE_UTILS_INTERFACE_VERSION,
							RESOURCE_SERVICE_INTERFACE_VERSION, "IZeltoSystem_001", TEST_SCRIPT_MANAGER_INTERFACE_VERSION, TOOL_FRAMEWORK_INTERFACE_VERSION,
							RESOURCE_MANIFEST_REGISTRY_INTERFACE_VERSION, ASSET_SERVICE_INTERFACE_VERSION } ) );
	EXPECT_EQ( ZeltoAppSystem_GetRegistrationCount(), 3 );
	EXPECT_EQ( g_pSchemaService, &m_Schema );

	// The second connect asks for everything and stores every answer, null included.
	m_Asked.clear();
	m_bOfferConsole = false;
	m_bOfferResources = true;
	m_bOfferSchema = true;
	AppSystem()->Connect( &Factory );
	EXPECT_EQ( m_Asked, kAllInterfaces );
	EXPECT_EQ( g_pConsoleService, nullptr );
	EXPECT_EQ( g_pResourceService, &m_Resources );
	EXPECT_EQ( g_pSchemaService, &m_Schema );
	EXPECT_EQ( ZeltoAppSystem_GetRegistrationCount(), 5 );
	EXPECT_EQ( ZeltoAppSystem_GetConnectDepth(), 2 );
	EXPECT_EQ( m_pSystem->GetConnectCount(), 2u );

	// One Disconnect undoes both connects' counts but unbinds only what the second one first bound.
	AppSystem()->Disconnect();
	EXPECT_EQ( ZeltoAppSystem_GetConnectDepth(), 1 );
	EXPECT_EQ( ZeltoAppSystem_GetModuleConnectCount(), 0 );
	EXPECT_EQ( m_pSystem->GetConnectCount(), 0u );
	EXPECT_EQ( g_pResourceService, nullptr );
	EXPECT_EQ( g_pSchemaService, nullptr );
	EXPECT_EQ( g_pResourceHandleUtils, &m_Handles );
	EXPECT_EQ( g_pZeltoSystem, Interface() );
	AppSystem()->Disconnect();
	EXPECT_EQ( g_pResourceHandleUtils, nullptr );
	EXPECT_EQ( g_pZeltoSystem, nullptr );
	// A Disconnect with nothing left to undo changes nothing.
	AppSystem()->Disconnect();
	EXPECT_EQ( ZeltoAppSystem_GetConnectDepth(), 0 );
	EXPECT_EQ( ZeltoAppSystem_GetRegistrationCount(), 5 );
}

TEST_F( SystemFixture, ReconnectFetchesTheNamedInterfaceOrAll )
{
	m_bOfferResources = false;
	AppSystem()->Connect( &Factory );
	EXPECT_EQ( g_pResourceService, nullptr );
	m_bOfferResources = true;
	m_Asked.clear();
	EXPECT_EQ( AppSystem()->Reconnect( &Factory, RESOURCE_SERVICE_INTERFACE_VERSION ), AppSystem() );
	EXPECT_EQ( m_Asked, ( std::vector<std::string>{ RESOURCE_SERVICE_INTERFACE_VERSION } ) );
	EXPECT_EQ( g_pResourceService, &m_Resources );
	m_Asked.clear();
	AppSystem()->Reconnect( &Factory, "NoSuchInterface_001" );
	EXPECT_TRUE( m_Asked.empty() );
	AppSystem()->Reconnect( &Factory, nullptr );
	EXPECT_EQ( m_Asked, kAllInterfaces );
	EXPECT_EQ( m_pSystem->GetConnectCount(), 4u );
	EXPECT_EQ( ZeltoAppSystem_GetConnectDepth(), 1 );
}

// The manifest registry hears of the module once however often it connects, and is untold when the last connection
// goes; the system's own manifest registrations that are marked registered are taken back first.
TEST_F( SystemFixture, TheManifestRegistryIsToldOnceAndUntoldAtTheLastDisconnect )
{
	m_bOfferManifests = true;
	AppSystem()->Connect( &Factory );
	EXPECT_EQ( g_pResourceManifestRegistry, &m_Manifests );
	EXPECT_TRUE( m_Manifests.HasModule( ZeltoAppSystem_GetManifestRegistrationWord() ) );
	EXPECT_TRUE( ZeltoAppSystem_IsManifestRegistryTold() );
	AppSystem()->Connect( &Factory );
	AppSystem()->Reconnect( &Factory, nullptr );
	EXPECT_EQ( m_Manifests.GetEventLog(), ( std::vector<std::string>{ "add module" } ) );

	ResourceManifestRegistration_t held = { "held", 0 };
	ResourceManifestRegistration_t never = { "never", 0 };
	m_Manifests.AddManifest( &held );
	CUtlVector<ResourceManifestRegistration_t *> &manifests = m_pSystem->GetManifestRegistrations();
	manifests.AddToTail( &held );
	manifests.AddToTail( &never );
	m_Manifests.ClearEventLog();
	AppSystem()->Disconnect();
	manifests.RemoveAll();
	EXPECT_EQ( m_Manifests.GetEventLog(), ( std::vector<std::string>{ "remove manifest held", "remove module" } ) );
	EXPECT_EQ( held.m_bRegistered, 0 );
	EXPECT_EQ( m_Manifests.GetModuleCount(), 0 );
	EXPECT_FALSE( ZeltoAppSystem_IsManifestRegistryTold() );

	// A later connection tells it again.
	m_Manifests.ClearEventLog();
	AppSystem()->Connect( &Factory );
	AppSystem()->Disconnect();
	EXPECT_EQ( m_Manifests.GetEventLog(), ( std::vector<std::string>{ "add module", "remove module" } ) );
}

// A registry missing at Connect hears nothing; bound later by a Reconnect, it is told then. A Disconnect that finds no
// registry still clears the marks of the system's manifests and leaves the module told, for the registry to hear of
// the end when it is there again.
TEST_F( SystemFixture, AManifestRegistryBoundLateIsToldThenAndAMissingOneIsNotCalled )
{
	AppSystem()->Connect( &Factory );
	EXPECT_EQ( g_pResourceManifestRegistry, nullptr );
	EXPECT_FALSE( ZeltoAppSystem_IsManifestRegistryTold() );
	m_bOfferManifests = true;
	AppSystem()->Reconnect( &Factory, RESOURCE_MANIFEST_REGISTRY_INTERFACE_VERSION );
	EXPECT_EQ( m_Manifests.GetEventLog(), ( std::vector<std::string>{ "add module" } ) );

	ResourceManifestRegistration_t marked = { "marked", 1 };
	m_pSystem->GetManifestRegistrations().AddToTail( &marked );
	g_pResourceManifestRegistry = nullptr;
	AppSystem()->Disconnect();
	m_pSystem->GetManifestRegistrations().RemoveAll();
	EXPECT_EQ( marked.m_bRegistered, 0 );
	EXPECT_TRUE( ZeltoAppSystem_IsManifestRegistryTold() );
	EXPECT_EQ( m_Manifests.GetEventLog(), ( std::vector<std::string>{ "add module" } ) );

	// Connected again with the registry, the module is not told twice, and its last disconnect untells it.
	AppSystem()->Connect( &Factory );
	EXPECT_EQ( g_pResourceManifestRegistry, &m_Manifests );
	AppSystem()->Disconnect();
	EXPECT_EQ( m_Manifests.GetEventLog(), ( std::vector<std::string>{ "add module", "remove module" } ) );
	EXPECT_FALSE( ZeltoAppSystem_IsManifestRegistryTold() );
}

TEST_F( SystemFixture, FixedAnswersOfTheApplicationSystem )
{
	EXPECT_EQ( AppSystem()->GetKovoLevel(), 3 );
	EXPECT_EQ( AppSystem()->GetConstantOne(), 1 );
	EXPECT_EQ( AppSystem()->GetConstantTwo(), 2 );
	EXPECT_EQ( AppSystem()->QueryInterface( "IZeltoSystem_001" ), nullptr );
	AppSystem()->EmptyHook();
	const AppSystemInfo_t *pDependencies = AppSystem()->GetDependencies();
	ASSERT_NE( pDependencies, nullptr );
	EXPECT_STREQ( pDependencies[ 0 ].m_pszInterfaceName, RESOURCE_SERVICE_INTERFACE_VERSION );
	EXPECT_STREQ( pDependencies[ 1 ].m_pszInterfaceName, SCHEMA_SERVICE_INTERFACE_VERSION );
	EXPECT_EQ( pDependencies[ 2 ].m_pszModuleName, nullptr );
	EXPECT_EQ( pDependencies[ 2 ].m_pszInterfaceName, nullptr );

	const CZeltoTypeManager &manager = m_pSystem->GetTypeManager();
	EXPECT_STREQ( manager.GetDocumentFormat().m_pName, "vzelto_c2" );
	const uint8_t guid[ 16 ] = { 0x00, 0xa2, 0x77, 0x0a, 0xb7, 0xff, 0x1f, 0x47, 0xa0, 0xb3, 0x13, 0x72, 0x67, 0x33, 0x6f, 0x06 };
	EXPECT_EQ( memcmp( manager.GetDocumentFormat().m_Guid, guid, 16 ), 0 );
	EXPECT_EQ( manager.GetExpectedResourceVersion(), 0u );
}

TEST_F( SystemFixture, MinimalDefinitionLoadingIsSwitchedOnWithAWarning )
{
	// Minimal definition loading, once switched on, stays on for the rest of the process.
	if ( !testkit::InFreshProcess() )
		return;
	EXPECT_FALSE( Interface()->IsMinimalDefinitionLoadingEnabled() );
	testkit::LogCapture log;
	Interface()->EnableMinimalDefinitionLoading();
	EXPECT_TRUE( Interface()->IsMinimalDefinitionLoadingEnabled() );
	std::vector<testkit::CapturedRecord> records = log.OnChannel( "Zelto" );
	ASSERT_EQ( records.size(), 1u );
	EXPECT_EQ( records[ 0 ].m_nSeverity, LS_WARNING );
	EXPECT_EQ( records[ 0 ].m_Text, "Zelto system: minimal vzelto definition loading enabled - graphs may be incomplete!\n" );
}

// ---- Per-resource records ----

CResourceNameBuffer Name( const char *pText )
{
	CResourceNameBuffer name( pText );
	EXPECT_TRUE( FixupResourceName( name, 0 ) ) << pText;
	return name;
}

TEST_F( SystemFixture, OneRecordPerResourceHoldingTheResourceOfAGraphName )
{
	AppSystem()->Connect( &Factory );
	AppSystem()->Init();
	ResourceBinding_t *pBinding = m_Handles.FindOrCreateBinding( "graphs/a.vzelto" );
	const CResourceNameBuffer graph = Name( "Graphs/A.vzelto" );

	ZeltoResourceRecord_t *pRecord = m_pSystem->CreateResourceRecord( graph );
	ASSERT_NE( pRecord, nullptr );
	EXPECT_EQ( pRecord->m_nState, ZELTO_RESOURCE_RECORD_IDLE );
	EXPECT_STREQ( pRecord->m_Name.Get(), "graphs/a.vzelto" );
	EXPECT_EQ( pRecord->m_nResourceId, graph.m_nNameHash );
	EXPECT_EQ( pRecord->m_nResourceType, ZeltoResourceTypeCode );
	EXPECT_EQ( pRecord->m_hResource.GetBinding(), pBinding );
	EXPECT_EQ( pBinding->m_nRefCount.load(), 1u );
	EXPECT_EQ( m_pSystem->FindResourceRecord( graph.m_nNameHash ), pRecord );
	// The same resource again is the same record.
	EXPECT_EQ( m_pSystem->CreateResourceRecord( graph ), pRecord );
	EXPECT_EQ( m_pSystem->GetResourceRecordMap().Count(), 1 );

	// Other types and the empty name get no resource (and the service is not asked).
	m_Resources.m_Calls.clear();
	ZeltoResourceRecord_t *pText = m_pSystem->CreateResourceRecord( Name( "graphs/a.txt" ) );
	ZeltoResourceRecord_t *pEmpty = m_pSystem->CreateResourceRecord( CResourceNameBuffer() );
	EXPECT_TRUE( pText->m_hResource.IsNull() );
	EXPECT_TRUE( pEmpty->m_hResource.IsNull() );
	EXPECT_NE( pText, pEmpty );
	EXPECT_TRUE( m_Resources.m_Calls.empty() );
	EXPECT_EQ( m_pSystem->GetResourceRecordMap().Count(), 3 );

	m_pSystem->DestroyResourceRecord( pText );
	EXPECT_EQ( m_pSystem->GetResourceRecordMap().Count(), 2 );
	EXPECT_EQ( m_pSystem->FindResourceRecord( Name( "graphs/a.txt" ).m_nNameHash ), nullptr );

	// Shutdown destroys the rest and lets go of the resource.
	AppSystem()->Shutdown();
	EXPECT_EQ( m_pSystem->GetResourceRecordMap().Count(), 0 );
	EXPECT_EQ( pBinding->m_nRefCount.load(), 0u );
	EXPECT_EQ( m_Handles.GetReleaseNoticeCount(), 1 );
}

TEST_F( SystemFixture, DestroyingARecordFreesWhatItOwns )
{
	ZeltoResourceRecord_t *pRecord = m_pSystem->CreateResourceRecord( Name( "graphs/b.vzelto" ) );
	ZeltoBreakpoint_t *pBreakpoint = new ZeltoBreakpoint_t;
	pBreakpoint->m_nEditorNodeID = 12;
	pBreakpoint->m_Condition = "x > 1";
	pRecord->m_Breakpoints.Insert( 12u, pBreakpoint );
	pRecord->m_Snapshots.AddToTail( ZeltoCreateSnapshotDocument() );
	ZeltoDestroyResourceRecord( pRecord );
	EXPECT_EQ( pRecord->m_nState, ZELTO_RESOURCE_RECORD_DESTROYED );
	EXPECT_EQ( pRecord->m_Breakpoints.Count(), 0 );
	EXPECT_EQ( pRecord->m_Snapshots.Count(), 0 );
	EXPECT_TRUE( pRecord->m_Name.IsEmpty() );
	// The system still holds it in its map; its own destruction does nothing twice.
	m_pSystem->DestroyResourceRecord( pRecord );
	EXPECT_EQ( m_pSystem->GetResourceRecordMap().Count(), 0 );
}

// A host object that counts the reloads of its resource.
class CCountingUserObject final : public IZeltoResourceUserObject
{
public:
	void OnResourceReloaded() override { ++m_nReloads; }
	int m_nReloads = 0;
};

TEST_F( SystemFixture, AReloadMovesTheRecordFromTheLiveDefinitionToTheNewOne )
{
	// (Instances and their snapshots across a reload: graph_reload_test.cpp.)
	const CResourceNameBuffer name = Name( "graphs/c.vzelto" );
	ZeltoResourceRecord_t *pLiveSlot = m_pSystem->CreateResourceRecord( name );
	ZeltoResourceRecord_t *pRecord = pLiveSlot;
	CCountingUserObject userObject;
	pRecord->m_nUserObject = uint64_t( uintptr_t( static_cast<IZeltoResourceUserObject *>( &userObject ) ) );

	m_pSystem->BeginGraphReload( name, &pLiveSlot );
	EXPECT_EQ( pLiveSlot, nullptr );
	EXPECT_EQ( pRecord->m_nState, ZELTO_RESOURCE_RECORD_RELOADING );

	// A second begin (a failed reload: the live definition holds no record any more) finds the same record.
	m_pSystem->BeginGraphReload( name, &pLiveSlot );
	m_pSystem->BeginGraphReload( name, nullptr );
	EXPECT_EQ( pRecord->m_nState, ZELTO_RESOURCE_RECORD_RELOADING );
	EXPECT_EQ( m_pSystem->GetResourceRecordMap().Count(), 1 );

	ZeltoResourceRecord_t *pNewSlot = nullptr;
	m_pSystem->EndGraphReload( name, &pNewSlot, nullptr );
	EXPECT_EQ( pNewSlot, pRecord );
	EXPECT_EQ( pRecord->m_nState, ZELTO_RESOURCE_RECORD_IDLE );
	EXPECT_EQ( pRecord->m_Snapshots.Count(), 0 );
	EXPECT_EQ( pRecord->m_Snapshots.NumAllocated(), 0 );
	EXPECT_EQ( userObject.m_nReloads, 1 );
	pRecord->m_nUserObject = 0;
}

TEST_F( SystemFixture, AReloadOfAResourceWithoutRecordMakesOne )
{
	const CResourceNameBuffer name = Name( "graphs/d.vzelto" );
	m_pSystem->BeginGraphReload( name, nullptr );
	ZeltoResourceRecord_t *pRecord = m_pSystem->FindResourceRecord( name.m_nNameHash );
	ASSERT_NE( pRecord, nullptr );
	EXPECT_EQ( pRecord->m_nState, ZELTO_RESOURCE_RECORD_RELOADING );
	EXPECT_EQ( pRecord->m_Snapshots.Count(), 0 );

	// An end without a begin (a definition first delivered as a reload) finds or makes the record as well.
	const CResourceNameBuffer other = Name( "graphs/e.vzelto" );
	ZeltoResourceRecord_t *pSlot = nullptr;
	m_pSystem->EndGraphReload( other, &pSlot, nullptr );
	ASSERT_NE( pSlot, nullptr );
	EXPECT_EQ( m_pSystem->FindResourceRecord( other.m_nNameHash ), pSlot );
	EXPECT_EQ( pSlot->m_nState, ZELTO_RESOURCE_RECORD_IDLE );
	m_pSystem->EndGraphReload( name, nullptr, nullptr );
	EXPECT_EQ( pRecord->m_nState, ZELTO_RESOURCE_RECORD_IDLE );
}

} // namespace

// Counts the breakpoint notices of the system listeners.
class CBreakpointNoticeCounter final : public IZeltoSystemListener
{
public:
	void OnGraphInstanceCreated( const CStrongHandle &, CBaseZeltoGraphInstance * ) override {}
	void OnGraphReloaded( const CStrongHandle &, CBaseZeltoGraphInstance *const *, int32_t ) override {}
	void OnGraphInstanceDestroyed( const CStrongHandle &, CBaseZeltoGraphInstance * ) override {}
	void OnBreakpointsChanged( const CStrongHandle & ) override { ++m_nNotices; }
	bool RequestsDebugging() override { return false; }
	int m_nNotices = 0;
};

TEST_F( SystemFixture, BreakpointsLiveInTheRecordOfTheirResource )
{
	AppSystem()->Connect( &Factory );
	AppSystem()->Init();
	CBreakpointNoticeCounter listener;
	m_pSystem->AddSystemListener( &listener );
	CStrongHandle hGraph( m_Handles.FindOrCreateBinding( "graphs/a.vzelto" ) );
	CStrongHandle hOther( m_Handles.FindOrCreateBinding( "graphs/b.vzelto" ) );
	m_pSystem->CreateResourceRecord( Name( "graphs/a.vzelto" ) );
	m_pSystem->CreateResourceRecord( Name( "graphs/b.vzelto" ) );

	bool bCreated = false;
	ZeltoBreakpoint_t *pBreakpoint = m_pSystem->FindOrAddBreakpoint( hGraph, 12, &bCreated );
	ASSERT_NE( pBreakpoint, nullptr );
	EXPECT_TRUE( bCreated );
	EXPECT_EQ( pBreakpoint->m_bEnabled, 1 );
	EXPECT_EQ( pBreakpoint->m_nEditorNodeID, 12u );
	EXPECT_EQ( pBreakpoint->m_hResource.GetBinding(), hGraph.GetBinding() );
	EXPECT_EQ( m_pSystem->FindOrAddBreakpoint( hGraph, 12, &bCreated ), pBreakpoint );
	EXPECT_FALSE( bCreated );
	EXPECT_EQ( listener.m_nNotices, 1 );
	EXPECT_EQ( m_pSystem->FindBreakpoint( hGraph, 12 ), pBreakpoint );
	EXPECT_EQ( m_pSystem->FindBreakpoint( hOther, 12 ), nullptr );
	// The runtime finds it through the resource binding.
	EXPECT_EQ( ZeltoRuntimeServices()->FindBreakpoint( hGraph.GetBinding(), 12 ), pBreakpoint );

	// A breakpoint of another resource is not this resource's to remove.
	ZeltoBreakpoint_t *pForeign = m_pSystem->FindOrAddBreakpoint( hOther, 12, nullptr );
	m_pSystem->RemoveBreakpoint( hGraph, pForeign );
	EXPECT_EQ( m_pSystem->FindBreakpoint( hOther, 12 ), pForeign );
	EXPECT_EQ( listener.m_nNotices, 2 );

	CUtlVector<ZeltoBreakpoint_t *> breakpoints;
	m_pSystem->FindOrAddBreakpoint( hGraph, 13, nullptr );
	m_pSystem->GetBreakpoints( hGraph, breakpoints );
	EXPECT_EQ( breakpoints.Count(), 2 );
	m_pSystem->RemoveBreakpoint( hGraph, pBreakpoint );
	EXPECT_EQ( m_pSystem->FindBreakpoint( hGraph, 12 ), nullptr );
	EXPECT_EQ( listener.m_nNotices, 4 );

	// Without a record nothing is made.
	CStrongHandle hNone( m_Handles.FindOrCreateBinding( "graphs/none.vzelto" ) );
	bCreated = true;
	EXPECT_EQ( m_pSystem->FindOrAddBreakpoint( hNone, 1, &bCreated ), nullptr );
	EXPECT_TRUE( bCreated ) << "not written without a record";
	m_pSystem->RemoveSystemListener( &listener );
	AppSystem()->Shutdown();
}
