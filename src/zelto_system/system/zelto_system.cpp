// The system object: construction, Init and Shutdown, the module-level factory and the system unit's initialiser.
#include "zelto_system/system/zelto_system.h"

#include "engine/schema_interface.h"
#include "foundation/interface_registry.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/runtime/runtime_services.h"
#include "zelto_system/system/console_commands.h"
#include "zelto_system/system/engine_interfaces.h"
#include "zelto_system/values/weak_handle_table.h"

namespace
{
CZeltoSystem *s_pSystem = nullptr;
IZeltoRuntimeServices *s_pRuntimeServices = nullptr;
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
		if ( !g_pResourceService )
		{
			LoggingSystem_Log( ZeltoLogChannel(), LS_WARNING, "CZeltoSystem: No resource service connected, skipping type manager registration.\n" );
		}
		else if ( g_pResourceService->FindTypeManager( ZeltoResourceTypeCode ) )
		{
			LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE,
				"CZeltoSystem: Detected NULL RESOURCE_TYPE_ZELTO_GRAPH_DEF, skipping type manager registration.\n" );
		}
		else
		{
			g_pResourceService->RegisterTypeManager( CZeltoTypeManager::kResourceTypeCode, ZELTO_GRAPH_DEF_RESOURCE_TYPE_NAME, &m_TypeManager );
			m_bTypeManagerRegistered = 1;
		}
	}

	if ( !m_pWeakHandleTable )
		m_pWeakHandleTable = std::make_unique<CZeltoWeakHandleTable>();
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
