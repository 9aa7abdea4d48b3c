// The system object: construction, Init and Shutdown, the module-level factory and the system unit's initialiser.
#include "zelto_system/system/zelto_system.h"

#include <cstring>

#include "engine/schema_interface.h"
#include "foundation/interface_registry.h"
#include "kovo0/bufferstring.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/runtime/runtime_services.h"
#include "zelto_system/system/console_commands.h"
#include "zelto_system/system/engine_interfaces.h"
#include "zelto_system/values/weak_handle_table.h"

namespace
{
CZeltoSystem *s_pSystem = nullptr;
IZeltoRuntimeServices *s_pRuntimeServices = nullptr;

// Whether Connect bound the engine interface of that identifier.
bool IsEngineInterfaceBound( const char *pszIdentifier )
{
	int32_t nCount;
	const ZeltoEngineInterface_t *pRows = ZeltoGetEngineInterfaces( &nCount );
	for ( int32_t i = 0; i < nCount; ++i )
	{
		if ( strcmp( pRows[ i ].m_pszIdentifier, pszIdentifier ) == 0 )
			return pRows[ i ].m_pfnGet() != nullptr;
	}
	return false;
}

// One error naming every service of the dependency list that the host's factory did not hand over: without them
// Init still succeeds, but no graph can load, and a host should hear so once, at Init, rather than at every load.
void ReportMissingDependencies( const AppSystemInfo_t *pDependencies )
{
	CBufferStringN<256> missing;
	int32_t nMissing = 0;
	for ( const AppSystemInfo_t *pRow = pDependencies; pRow && pRow->m_pszInterfaceName; ++pRow )
	{
		if ( IsEngineInterfaceBound( pRow->m_pszInterfaceName ) )
			continue;
		if ( nMissing++ > 0 )
			missing.Append( ", " );
		missing.Append( pRow->m_pszModuleName );
		missing.Append( " (" );
		missing.Append( pRow->m_pszInterfaceName );
		missing.Append( ")" );
	}
	if ( nMissing > 0 )
		LoggingSystem_Log( ZeltoLogChannel(), LS_ERROR, "CZeltoSystem: no graph can load: the host did not connect %s.\n", missing.Get() );
}
} // namespace

CZeltoSystem::CZeltoSystem() = default;

CZeltoSystem::~CZeltoSystem()
{
	// Whatever a host left without Shutdown is given back here rather than lost (the read-only blackboard copies
	// first: they give up the user values of records).
	ClearBlackboards();
	DestroyAllResourceRecords();
	if ( s_pSystem == this )
		s_pSystem = nullptr;
	if ( ZeltoGetInstalledSystem() == this )
		ZeltoInstallSystem( nullptr );
	if ( ZeltoGetResourceRecordOwner() == this )
		ZeltoInstallResourceRecordOwner( nullptr );
	if ( g_pZeltoSystem == this )
		g_pZeltoSystem = nullptr;
	if ( s_pRuntimeServices && ZeltoRuntimeServices() == s_pRuntimeServices )
		ZeltoInstallRuntimeServices( nullptr );
}

bool CZeltoSystem::Init()
{
	CKovo3AppSystem<IZeltoSystem>::Init();

	// Registered once until Shutdown: a second Init must not take our own registration for a foreign one.
	if ( !m_bTypeManagerRegistered )
	{
		// Without a resource service there is nothing to register with; the error below names it.
		if ( g_pResourceService && g_pResourceService->FindTypeManager( ZeltoResourceTypeCode ) )
		{
			LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE,
				"CZeltoSystem: Detected NULL RESOURCE_TYPE_ZELTO_GRAPH_DEF, skipping type manager registration.\n" );
		}
		else if ( g_pResourceService )
		{
			g_pResourceService->RegisterTypeManager( CZeltoTypeManager::kResourceTypeCode, ZELTO_GRAPH_DEF_RESOURCE_TYPE_NAME, &m_TypeManager );
			m_bTypeManagerRegistered = 1;
		}
	}

	if ( !m_pWeakHandleTable )
		m_pWeakHandleTable = std::make_unique<CZeltoWeakHandleTable>();
	ReportMissingDependencies( GetDependencies() );
	return true;
}

void CZeltoSystem::Shutdown()
{
	// Instances a host left alive lose their values and cursors now, while their definitions are still there to say
	// what the storage holds; afterwards they are unregistered, and destroying them later touches nothing of ours.
	ShutDownRegisteredInstances();

	// Unregistering unloads the graph resources first: each definition goes with its record, so no definition is
	// left holding a record destroyed below.
	if ( m_bTypeManagerRegistered )
	{
		if ( g_pResourceService )
			g_pResourceService->UnregisterTypeManager( &m_TypeManager );
		m_bTypeManagerRegistered = 0;
	}

	DestroyAllResourceRecords();
	m_FrameScheduler.RemoveEverything();

	// Handles of objects a host left alive go with the table: their records are the table's.
	if ( m_pWeakHandleTable )
		m_pWeakHandleTable->ReleaseAllHandles();
	m_pWeakHandleTable.reset();

	CKovo3AppSystem<IZeltoSystem>::Shutdown();
}

const AppSystemInfo_t *CZeltoSystem::GetDependencies()
{
	static const AppSystemInfo_t s_Dependencies[] = {
		{ "resource_service", RESOURCE_SERVICE_INTERFACE_VERSION },
		{ "schema_service", SCHEMA_SERVICE_INTERFACE_VERSION },
		{ nullptr, nullptr },
	};
	return s_Dependencies;
}

void CZeltoSystem::EnableMinimalDefinitionLoading()
{
	LoggingSystem_Log( ZeltoLogChannel(), LS_WARNING, "Zelto system: minimal vzelto definition loading enabled - graphs may be incomplete!\n" );
	m_bMinimalDefinitionLoading = 1;
}

CZeltoSystem *ZeltoGetSystemObject() { return s_pSystem; }

void *ZeltoSystemFactory() { return s_pSystem ? static_cast<void *>( static_cast<IZeltoSystem *>( s_pSystem ) ) : nullptr; }

void ZeltoSystemStaticInit()
{
	static bool s_bDone = false;
	if ( s_bDone )
		return;
	s_bDone = true;

	// Built here, in the module initialiser's order, and destroyed at module exit.
	static CZeltoSystem s_System;
	s_pSystem = &s_System;
	ZeltoInstallSystem( &s_System );
	ZeltoInstallResourceRecordOwner( &s_System );
	s_pRuntimeServices = ZeltoCreateSystemRuntimeServices( s_System );
	ZeltoInstallRuntimeServices( s_pRuntimeServices );

	static InterfaceFactoryNode_t s_FactoryNode = { &ZeltoSystemFactory, ZELTO_SYSTEM_INTERFACE_VERSION, nullptr };
	InterfaceFactory_Register( &s_FactoryNode );

	ZeltoCreateModuleDomainScopeLoader();
	ZeltoRegisterConsoleCommands();
}
