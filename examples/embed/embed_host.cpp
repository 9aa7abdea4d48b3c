// A small engine host built against the installed package alone (docs/embedding.md): starts the module with the
// engine-service stand-ins, calls methods of two base-domain graphs, runs a test-domain graph that waits across frames,
// saves and restores it while it waits, and shuts down. Usage: embed_host DIR (add_ints, accumulate and
// wait_then_checkpoint packed there as NAME.vzelto by zelto pack).
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/console_service.h"
#include "engine/resource_handle_service.h"
#include "engine/resource_service.h"
#include "engine/schema_service.h"
#include "engine/test_script_manager.h"
#include "engine/tool_framework.h"
#include "foundation/documents/ov3_arena.h"
#include "foundation/documents/ov3_transfer.h"
#include "kovo0/interface.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/graph_load_context.h"
#include "zelto_system/system/test_domain_services.h"
#include "zelto_system/test_domains/test_domain_interface.h"
#include "zelto_system/values/transfer_interfaces.h"
#include "zelto_system/values/variant.h"

namespace
{

// The engine's services, as the module asks for them at Connect. They outlive the module's session.
struct EngineServices
{
	CConsoleService m_Console;
	CSchemaService m_Schema;
	CResourceHandleUtils m_Handles;
	CResourceService m_Resources{ m_Handles };
	CToolFramework m_Tools;
	CTestScriptManager m_TestScripts;
} *g_pServices = nullptr;

// The engine's factory: its own services by name, everything else from the module's registry.
void *EngineFactory( const char *pName, int *pReturnCode )
{
	EngineServices &s = *g_pServices;
	const std::pair<const char *, void *> offered[] = {
		{ CONSOLE_SERVICE_INTERFACE_VERSION, static_cast<IConsoleService *>( &s.m_Console ) },
		{ SCHEMA_SERVICE_INTERFACE_VERSION, static_cast<ISchemaService *>( &s.m_Schema ) },
		{ RESOURCE_HANDLE_UTILS_INTERFACE_VERSION, static_cast<IResourceHandleUtils *>( &s.m_Handles ) },
		{ RESOURCE_SERVICE_INTERFACE_VERSION, static_cast<IResourceService *>( &s.m_Resources ) },
		{ TOOL_FRAMEWORK_INTERFACE_VERSION, static_cast<IToolFramework *>( &s.m_Tools ) },
		{ TEST_SCRIPT_MANAGER_INTERFACE_VERSION, static_cast<ITestScriptManager *>( &s.m_TestScripts ) },
	};
	for ( const auto &[ pszName, pService ] : offered )
	{
		if ( strcmp( pName, pszName ) != 0 )
			continue;
		if ( pReturnCode ) // the module asks without one
			*pReturnCode = IFACE_OK;
		return pService;
	}
	return CreateInterface( pName, pReturnCode );
}

// The game's own domain: here only the base domain, whose graphs every domain runs.
struct CGameInstance final : CBaseZeltoGraphInstance
{
	const char *GetDomainName() const override { return "BaseDomain"; }
};

int Fail( const char *pszWhat ) { fprintf( stderr, "embed_host: %s\n", pszWhat ); return 1; }

// Runs the method with the arguments in its parameter order; false when it has no such method or its cursor waits.
bool CallMethod( CBaseZeltoGraphInstance &instance, const char *pszMethod, const CZeltoVariant *pArgs, int nArgs, CZeltoVariant &result )
{
	const CZeltoCell_Inflow_Method *pMethod = instance.GetGraphDef()->FindMethodCell( ZeltoSymbol_t( pszMethod ) );
	if ( !pMethod || pMethod->m_Args.Count() != nArgs )
		return false;
	CZeltoArgumentFrame frame;
	for ( int i = 0; i < nArgs; ++i )
		frame.SetArgument( pMethod->m_Args[ i ].m_Name, i, pArgs[ i ], pMethod->m_Args[ i ].m_Type );
	const ZeltoCursorRunArgs_t run{ &frame, &result, &pMethod->m_RegisterMap };
	return !instance.RunNewCursor( pMethod->m_EntryChunk, &run, instance.CreateCursor( nullptr ) ).IsValid();
}

// One engine frame at the time: RunFrame for each clock scope (the test domain's stepped clock, the base domain's).
void RunFrame( IZeltoSystem &system, double flTime )
{
	system.SetExplicitTestClockTime( flTime );
	for ( const char *pszScope : { "TestClock_ExplicitStepped", "DefaultTime" } )
		system.RunFrame( ZeltoSymbol_t( pszScope ) );
}

// A test-domain graph that waits one second on the stepped clock, saved while its cursor waits, destroyed and
// restored on a fresh instance (from the test domains' maker): the wait goes on where it was.
int RunWaitingGraph( IZeltoSystem &system, ResourceBinding_t *pWait, const CTestScriptManager &checkpoints )
{
	double flTime = 1000.0;
	system.SetExplicitTestClockTime( flTime );
	const ZeltoTestDomainMaker_t &maker = *ZeltoGetTestDomainMaker();
	std::unique_ptr<CBaseZeltoGraphInstance> pWaiting( maker.m_pfnCreate( "TestDomain" ) );
	maker.m_pfnInterfaceOf( pWaiting.get() )->SetExplicitTimeStepping( true );
	CZeltoGraphLoadContext context;
	if ( !system.RestoreGraphInstance( pWaiting.get(), CStrongHandle( pWait ), &context ) )
		return Fail( "no test-domain instance" );
	pWaiting->CallMethod( "WaitThenCheckpoint", nullptr );
	RunFrame( system, flTime += 0.25 );
	RunFrame( system, flTime += 0.25 );
	printf( "after 0.5 s: %s\n", checkpoints.HasReached( "waited" ) ? "waited" : "still waiting" );

	COV3Arena document;
	document.Root()->MakeEmptyTable(); // saved while its cursor waits
	COV3TransferSaveContext save;
	CZeltoInterfaceHelpers_Save_NoOp saveHelpers( save );
	save.PushNode( document.Root() );
	pWaiting->SaveInstanceState( save );
	save.PopNode();
	pWaiting.reset( maker.m_pfnCreate( "TestDomain" ) ); // the restored instance takes the saved one's id
	IZeltoGraphInstance_TestDomain &restored = *maker.m_pfnInterfaceOf( pWaiting.get() );
	restored.SetExplicitTimeStepping( true );
	COV3TransferLoadContext load;
	CZeltoInterfaceHelpers_Load_NoOp loadHelpers( load );
	load.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), loadHelpers.ResourceLoadInterface() );
	load.PushNode( document.Root() );
	pWaiting->LoadInstanceState( load, false );
	load.PopNode();
	if ( !save.IsOk() || !load.IsOk() || !pWaiting->IsInitialized() )
		return Fail( "the instance did not save and restore" );
	printf( "restored, cursors waiting: %d\n", restored.GetYieldedCursorCount() );
	for ( int nFrame = 3; nFrame <= 6 && !checkpoints.HasReached( "waited" ); ++nFrame )
		RunFrame( system, flTime += 0.25 );
	if ( !checkpoints.HasReached( "waited" ) )
		return Fail( "the restored wait did not end" );
	printf( "waited after %.2f s\n", flTime - 1000.0 );
	return 0;
}

} // namespace

int main( int argc, char **argv )
{
	EngineServices services;
	g_pServices = &services;
	if ( argc != 2 || !services.m_Resources.SetResourceRoot( argv[ 1 ] ) )
		return Fail( "usage: embed_host RESOURCE_DIR" );
	// Linked into the host, the module's initialiser runs when the host asks for it (loading the library runs it).
	ZeltoModuleStaticInit();
	int nCode = IFACE_FAILED;
	IZeltoSystem *pSystem = static_cast<IZeltoSystem *>( CreateInterface( ZELTO_SYSTEM_INTERFACE_VERSION, &nCode ) );
	if ( !pSystem || nCode != IFACE_OK || !pSystem->Connect( &EngineFactory ) || !pSystem->Init() )
		return Fail( "the module did not start" );
	IZeltoSystem &system = *pSystem;

	CResourceService &resources = services.m_Resources;
	ResourceBinding_t *pAdd = resources.LoadResource( "add_ints.vzelto" ), *pAccumulate = resources.LoadResource( "accumulate.vzelto" ),
					  *pWait = resources.LoadResource( "wait_then_checkpoint.vzelto" );
	if ( !pAdd || !pAccumulate || !pWait )
		return Fail( "a graph resource did not load" );
	int nResult = 0;
	{
		// Methods with arguments, on base-domain instances that the system registers under new ids.
		CGameInstance adder, accumulator;
		CZeltoGraphLoadContext context;
		CZeltoVariant terms[ 2 ], sum, root;
		terms[ 0 ].SetInt( 2 );
		terms[ 1 ].SetInt( 3 );
		if ( !system.RestoreGraphInstance( &adder, CStrongHandle( pAdd ), &context ) || !CallMethod( adder, "Add", terms, 2, sum ) ||
			 sum.GetValueType() != ZVAL_INT )
			return Fail( "Add did not return an int" );
		printf( "Add(2, 3) -> %d\n", *static_cast<const int32_t *>( sum.GetDataPointer() ) );
		terms[ 0 ].SetInt( 4 );
		if ( !system.RestoreGraphInstance( &accumulator, CStrongHandle( pAccumulate ), &context ) ||
			 !CallMethod( accumulator, "Accumulate", terms, 1, root ) || root.GetValueType() != ZVAL_FLOAT )
			return Fail( "Accumulate did not return a float" );
		printf( "Accumulate(4) -> %.6g\n", double( *static_cast<const float *>( root.GetDataPointer() ) ) );
		nResult = RunWaitingGraph( system, pWait, services.m_TestScripts );
	} // instances end before the resources they run are released, and both before Shutdown
	for ( ResourceBinding_t *pBinding : { pAdd, pAccumulate, pWait } )
		resources.ReleaseResource( pBinding );
	system.Shutdown();
	system.Disconnect();
	return nResult;
}
