// Runs arbitrary graph resources the way a host that loads untrusted content would: the resource is loaded through
// the type manager (inputs that start like a document text are first packed into a resource of one "DATA" block),
// and a definition that loads gets an instance of its domain (a test domain, the turtle domain, or the base domain on
// a stepped clock). Each variable is set to the value it holds (as a host sets one), every method is called with
// default arguments, every graph hook and event handler is fired, and so are the test domains' events; then a few
// frames run, the instance is reloaded onto its own definition, saved, restored into a fresh instance of the domain,
// stepped once more and saved again. The corpus holds small graphs of every cell class and every bound function the
// module registers.
//
// What must hold for every input: every save of an instance succeeds and its document restores without an error, and
// nothing crashes, aborts (a fatal error of the host included), fails a debug assertion, hangs, leaks or reads out of
// bounds (the sanitizers watch the rest). The work per input stays small: each run is held by the instruction
// budget, and only a few frames run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz_resource_stubs.h"

#include "engine/resource_handle_service.h"
#include "engine/resource_service_interface.h"
#include "engine/schema_service.h"
#include "foundation/documents/ov3_arena.h"
#include "kovo0/dbg.h"
#include "kovo0/resourcefile.h"
#include "kovo0/strtools.h"
#include "kovo0/utlbuffer.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/handles/resource_name.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/resource/type_manager.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/graph_load_context.h"
#include "zelto_system/runtime/recycled_blocks.h"
#include "zelto_system/system/engine_interfaces.h"
#include "zelto_system/system/test_domain_services.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/test_domains/test_domain_interface.h"
#include "zelto_system/test_domains/turtle_graphics_interface.h"
#include "zelto_system/values/schema_registration.h"
#include "zelto_system/values/transfer_interfaces.h"
#include "zelto_system/values/variant.h"

namespace
{

using fuzzkit::CFuzzDeallocationRequest;
using fuzzkit::CFuzzResourceService;
using fuzzkit::CFuzzResources;

const ZeltoSymbol_t kSteppedClock( "TestClock_ExplicitStepped" );
const ZeltoSymbol_t kDefaultClock( "DefaultTime" );
const ZeltoSymbol_t kAutoRunClock( "TestClock_AutoRun" );
constexpr double kStartTime = 1000.0;
constexpr int kFrames = 3;
constexpr double kFrameSeconds = 0.5;

[[noreturn]] void Die( const char *pWhat )
{
	fprintf( stderr, "graph_run_fuzz: %s\n", pWhat );
	abort();
}

// Keeps the module's messages off the output, but a failed assertion is a finding: it stops the run.
class CAssertWatch : public ILoggingListener
{
public:
	void Log( const LoggingRecord_t &record ) override
	{
		if ( record.m_nSeverity >= LS_ASSERT )
		{
			fprintf( stderr, "%s", record.m_pText ? record.m_pText : "" );
			Die( "an assertion failed" );
		}
	}
};

// The base domain's instances, on the stepped test clock, so that their waits end as the frames step it.
class CSteppedInstance final : public CBaseZeltoGraphInstance
{
public:
	const char *GetDomainName() const override { return "BaseDomain"; }
	void GetTime( float &flTime, ZeltoSymbol_t &clockScope ) const override
	{
		flTime = float( ZeltoGetExplicitTestTime() );
		clockScope = kSteppedClock;
	}
};

class CFuzzLoadRequest final : public IResourceLoadRequest
{
public:
	CFuzzLoadRequest( CResourceHandleUtils &handles, IAsyncProcessedDataResult *pProcessed ) : m_Handles( handles ), m_pProcessed( pProcessed ) {}
	void OnLoadFailed() override {}
	void OnLoadSucceeded( void *pObject ) override { m_pObject = pObject; }
	bool IsReload() const override { return false; }
	IAsyncProcessedDataResult *GetProcessedData() const override { return m_pProcessed; }
	ResourceBinding_t *ResolveResourceReference( const char *pszName ) override { return pszName ? m_Handles.FindOrCreateBinding( pszName ) : nullptr; }

	CResourceHandleUtils &m_Handles;
	IAsyncProcessedDataResult *m_pProcessed;
	void *m_pObject = nullptr;
};

struct FuzzWorld_t
{
	CSchemaService m_Schema;
	CResourceHandleUtils m_Handles;
	CFuzzResourceService m_Service;
	CFuzzResources m_Resources;
	CZeltoSystem *m_pSystem = nullptr;
	ResourceNameRecord_t m_Name{ "fuzz/run.vzelto" };
	uint64_t m_nNameHash = 0;
};
FuzzWorld_t *g_pWorld = nullptr;

// The kinds of instance the module and this target make.
enum class Domain_t
{
	TEST,
	TURTLE,
	BASE,
	NONE,
};

Domain_t DomainOf( const CZeltoGraphDef &def )
{
	const char *pszDomain = def.m_DomainIdentifier.String();
	for ( const char *pszTest : { "TestDomain", "TestDomain_Derived", "TestDomainReadOnlyBlackboardConsumer" } )
	{
		if ( pszDomain && V_stricmp_fast( pszDomain, pszTest ) == 0 )
			return Domain_t::TEST;
	}
	if ( pszDomain && V_stricmp_fast( pszDomain, "TurtleGraphics" ) == 0 )
		return Domain_t::TURTLE;
	if ( def.m_DomainIdentifier.IsEmpty() || ( pszDomain && V_stricmp_fast( pszDomain, "BaseDomain" ) == 0 ) )
		return Domain_t::BASE;
	return Domain_t::NONE;
}

// An instance of the definition's domain, initialised over it; null when the domain makes none or refuses it.
// *ppTestDomain receives the test-domain interface of a test-domain instance, *ppTurtle the turtle's.
CBaseZeltoGraphInstance *MakeInstance( CZeltoSystem &system, const CZeltoGraphDef &def, ResourceBinding_t &binding,
	IZeltoGraphInstance_TestDomain **ppTestDomain, IZeltoGraphInstance_TurtleGraphics **ppTurtle )
{
	const CStrongHandle hDef( &binding );
	switch ( DomainOf( def ) )
	{
	case Domain_t::TEST:
		if ( IZeltoGraphInstance_TestDomain *pTestDomain = system.RestoreTestDomainInstance( def.m_DomainIdentifier, hDef, nullptr ) )
		{
			pTestDomain->SetQuietTracepoints();
			pTestDomain->SetExplicitTimeStepping( true );
			*ppTestDomain = pTestDomain;
			return pTestDomain->GetGraphInstance();
		}
		return nullptr;
	case Domain_t::TURTLE:
		if ( IZeltoGraphInstance_TurtleGraphics *pTurtle = system.RestoreTurtleGraphicsInstance( hDef, nullptr ) )
		{
			*ppTurtle = pTurtle;
			return pTurtle->GetGraphInstance();
		}
		return nullptr;
	case Domain_t::BASE:
	{
		auto *pInstance = new CSteppedInstance;
		CZeltoGraphLoadContext context;
		if ( system.RestoreGraphInstance( pInstance, hDef, &context ) )
			return pInstance;
		delete pInstance;
		return nullptr;
	}
	case Domain_t::NONE:
		break;
	}
	return nullptr;
}

// Deletes an instance MakeInstance or FreshInstance made, through the interface it was made under.
void DeleteInstance( CBaseZeltoGraphInstance *pInstance, IZeltoGraphInstance_TestDomain *pTestDomain, IZeltoGraphInstance_TurtleGraphics *pTurtle )
{
	if ( pTestDomain )
		delete pTestDomain;
	else if ( pTurtle )
		delete pTurtle;
	else
		delete pInstance;
}

// A constructed, uninitialised instance of the definition's domain for a saved document to be restored into; null
// when the domain makes none that way.
CBaseZeltoGraphInstance *FreshInstance( CZeltoSystem &system, const CZeltoGraphDef &def, IZeltoGraphInstance_TestDomain **ppTestDomain )
{
	switch ( DomainOf( def ) )
	{
	case Domain_t::TEST:
	{
		const ZeltoTestDomainMaker_t *pMaker = ZeltoGetTestDomainMaker();
		CBaseZeltoGraphInstance *pInstance = pMaker ? pMaker->m_pfnCreate( def.m_DomainIdentifier.String() ) : nullptr;
		*ppTestDomain = pInstance ? pMaker->m_pfnInterfaceOf( pInstance ) : nullptr;
		if ( pInstance && !*ppTestDomain )
			Die( "the test-domain maker made an instance without its interface" );
		if ( *ppTestDomain )
		{
			( *ppTestDomain )->SetQuietTracepoints();
			( *ppTestDomain )->SetExplicitTimeStepping( true );
		}
		return pInstance;
	}
	case Domain_t::BASE:
		return new CSteppedInstance;
	case Domain_t::TURTLE:
		return system.CreateDomainInstance( "TurtleGraphics" );
	case Domain_t::NONE:
		break;
	}
	return nullptr;
}

// Every argument of the method, of its declared type, holding that type's default value.
void DefaultArguments( const CZeltoCell_Inflow_Method &method, CZeltoArgumentFrame &arguments )
{
	for ( int i = 0; i < method.m_Args.Count(); ++i )
	{
		CZeltoVariant value;
		value.SetType( method.m_Args[ i ].m_Type );
		arguments.SetArgument( method.m_Args[ i ].m_Name, i, value, method.m_Args[ i ].m_Type );
	}
}

// Each entry point of the definition once, as a host would call it, and the variables set as a host sets them.
// The instance's definition may be gone by the time a later entry runs (graph code can do much), so each step
// looks it up again.
void EnterEverywhere( CBaseZeltoGraphInstance &instance, IZeltoGraphInstance_TestDomain *pTestDomain, IZeltoGraphInstance_TurtleGraphics *pTurtle )
{
	const CZeltoGraphDef *pDef = nullptr;
	for ( int v = 0; ( pDef = instance.GetGraphDef() ) != nullptr && v < pDef->m_Vars.Count(); ++v )
	{
		CZeltoVariant value;
		instance.GetVariableValue( v, value );
		instance.SetVariable( v, value );
	}
	for ( int c = 0; ( pDef = instance.GetGraphDef() ) != nullptr && c < pDef->m_Cells.Count(); ++c )
	{
		const CZeltoCell_Base *pCell = pDef->m_Cells[ c ];
		if ( !pCell )
			continue;
		CZeltoArgumentFrame arguments;
		if ( pCell->IsA( "CZeltoCell_Inflow_Method" ) )
		{
			const auto *pMethod = static_cast<const CZeltoCell_Inflow_Method *>( pCell );
			DefaultArguments( *pMethod, arguments );
			const CUtlString name( pMethod->m_MethodName.String() );
			instance.CallMethod( name.Get(), &arguments );
		}
		else if ( pCell->IsA( "CZeltoCell_Inflow_GraphHook" ) )
		{
			const ZeltoSymbol_t hook = static_cast<const CZeltoCell_Inflow_GraphHook *>( pCell )->m_HookName;
			CZeltoVariant result;
			instance.FireGraphHook( hook, &arguments, &result );
		}
		else if ( pCell->IsA( "CZeltoCell_Inflow_EventHandler" ) )
		{
			const ZeltoSymbol_t event = static_cast<const CZeltoCell_Inflow_EventHandler *>( pCell )->m_EventName;
			instance.FireEventHandler( event, &arguments );
		}
	}
	if ( pTestDomain )
	{
		pTestDomain->HandleInt( 1 );
		pTestDomain->GenerateInt( 2 );
		pTestDomain->GenerateVector();
		int32_t nStatus = 0;
		pTestDomain->GenerateIntWithResult( &nStatus );
		pTestDomain->HandleIntFloat( 3, float( kFrameSeconds ) );
		pTestDomain->HandleIntDerived( 4 );
		pTestDomain->TestHook();
	}
	if ( pTurtle )
		pTurtle->Go();
}

// One frame of every clock the instances of this target wait on; the stepped clock moves on first.
void RunFrame( CZeltoSystem &system )
{
	ZeltoSetExplicitTestTime( ZeltoGetExplicitTestTime() + kFrameSeconds );
	system.RunFrame( kSteppedClock );
	system.RunFrame( kDefaultClock );
	system.RunFrame( kAutoRunClock );
}

// The instance's document, with the module's no-op save interfaces. Whatever a definition that loaded leads to, its
// instance saves without an error: a document that cannot hold the instance would lose it on restore.
void Save( const CBaseZeltoGraphInstance &instance, COV3Arena &document )
{
	COV3TransferSaveContext context;
	CZeltoInterfaceHelpers_Save_NoOp interfaces( context );
	document.Root()->MakeEmptyTable();
	context.PushNode( document.Root() );
	instance.SaveInstanceState( context );
	context.PopNode();
	if ( !context.IsOk() )
	{
		fprintf( stderr, "%s\n", context.GetErrorString() ? context.GetErrorString() : "" );
		Die( "saving an instance reported an error" );
	}
}

// The document restored into a fresh instance of the definition's domain, stepped a frame and saved again.
void RestoreAndStep( FuzzWorld_t &world, const CZeltoGraphDef &def, COV3Arena &saved )
{
	IZeltoGraphInstance_TestDomain *pTestDomain = nullptr;
	CBaseZeltoGraphInstance *pRestored = FreshInstance( *world.m_pSystem, def, &pTestDomain );
	if ( !pRestored )
		return;
	{
		COV3TransferLoadContext context;
		CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
		context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), static_cast<IOV3TransferInterface_ResourceLoad *>( &world.m_Resources ) );
		context.PushNode( saved.Root() );
		pRestored->LoadInstanceState( context, false );
		context.PopNode();
		if ( !context.IsOk() )
		{
			fprintf( stderr, "%s\n", context.GetErrorString() ? context.GetErrorString() : "" );
			Die( "restoring a document the instance saved reported an error" );
		}
	}
	RunFrame( *world.m_pSystem );
	COV3Arena again;
	Save( *pRestored, again );
	DeleteInstance( pRestored, pTestDomain, nullptr );
}

void RunGraph( FuzzWorld_t &world, const CZeltoGraphDef &def, ResourceBinding_t &binding )
{
	CZeltoSystem &system = *world.m_pSystem;
	ZeltoSetExplicitTestTime( kStartTime );
	IZeltoGraphInstance_TestDomain *pTestDomain = nullptr;
	IZeltoGraphInstance_TurtleGraphics *pTurtle = nullptr;
	CBaseZeltoGraphInstance *pInstance = MakeInstance( system, def, binding, &pTestDomain, &pTurtle );
	if ( !pInstance )
		return;
	EnterEverywhere( *pInstance, pTestDomain, pTurtle );
	for ( int i = 0; i < kFrames; ++i )
		RunFrame( system );

	// A reload onto the same definition goes through the instance's own save and its restore in reload mode.
	if ( CZeltoGraphDef *pDef = static_cast<CZeltoGraphDef *>( binding.m_pData ); pDef && pInstance->IsRegisteredWithSystem() )
	{
		CResourceNameBuffer name;
		CStrongHandle::GetBindingResourceName( &binding, name );
		system.BeginGraphReload( name, &pDef->m_pResourceRecord );
		system.EndGraphReload( name, &pDef->m_pResourceRecord, nullptr );
		RunFrame( system );
	}

	COV3Arena saved;
	Save( *pInstance, saved );
	DeleteInstance( pInstance, pTestDomain, pTurtle );
	RestoreAndStep( world, def, saved );
}

} // namespace

// The module started as a host starts it for running graphs: its schema data installed, its system bound and
// initialised over the stand-in resource service, the module's loader in its slot with its maps built.
extern "C" int LLVMFuzzerInitialize( int *, char *** )
{
	static CAssertWatch s_Watch;
	LoggingSystem_PushListener( &s_Watch, false );
	ZeltoModuleStaticInit();
	static FuzzWorld_t s_World;
	g_pWorld = &s_World;
	if ( InstallSchemaBindings( SCHEMA_SERVICE_INTERFACE_VERSION, &s_World.m_Schema ) != 1 )
		Die( "the schema data did not install" );
	s_World.m_pSystem = ZeltoGetSystemObject();
	g_pZeltoSystem = s_World.m_pSystem;
	g_pResourceHandleUtils = &s_World.m_Handles;
	g_pResourceService = &s_World.m_Service;
	s_World.m_pSystem->Init();
	// What a connect does: the module's loader takes its slot in the system's registry and builds its maps.
	CZeltoDomainScopeLoader::GetRegistrationListHead()->OnPostConnect();
	CResourceNameBuffer name( s_World.m_Name.m_pName );
	FixupResourceName( name, 0 );
	s_World.m_nNameHash = name.m_nNameHash;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t nSize )
{
	FuzzWorld_t &world = *g_pWorld;
	CUtlBuffer packed;
	if ( nSize > 0 && pData[ 0 ] == '%' )
	{
		const ResourceBlock_t block = { RESOURCE_BLOCK_DATA, pData, uint32_t( nSize ) };
		if ( !ResourceFile_Write( &packed, 0, &block, 1 ) )
			return 0;
		pData = static_cast<const uint8_t *>( packed.Base() );
		nSize = size_t( packed.TellPut() );
	}
	// The service hands over a copy of exactly the file's bytes, so that a read past them is caught.
	std::unique_ptr<uint8_t[]> bytes( nSize ? new uint8_t[ nSize ] : nullptr );
	if ( nSize )
		memcpy( bytes.get(), pData, nSize );

	CZeltoTypeManager &manager = world.m_pSystem->GetTypeManager();
	ResourceBinding_t binding{ nullptr, &world.m_Name, 0, { 1 } };
	std::unique_ptr<IAsyncProcessedDataResult> pProcessed( manager.LoadDataBlock( &binding, bytes.get(), nSize ) );
	CFuzzLoadRequest request( world.m_Handles, pProcessed.get() );
	manager.LoadResource( &binding, 0, bytes.get(), nSize, &request );
	if ( request.m_pObject )
	{
		binding.m_pData = request.m_pObject;
		world.m_Resources.m_pBinding = &binding;
		world.m_Service.m_pBinding = &binding;
		RunGraph( world, *static_cast<const CZeltoGraphDef *>( request.m_pObject ), binding );
		world.m_Resources.m_pBinding = nullptr;
		world.m_Service.m_pBinding = nullptr;
		CFuzzDeallocationRequest deallocation( &binding );
		manager.DeallocateResource( request.m_pObject, &deallocation );
		binding.m_pData = nullptr;
	}
	// Whatever the input left behind goes before the next one: its resource record and the bindings its references
	// made, the events of instances that are gone, and the cursor blocks the thread keeps (the check for leaks after
	// each input would count them).
	world.m_pSystem->DestroyResourceRecord( world.m_pSystem->FindResourceRecord( world.m_nNameHash ) );
	world.m_Handles.PurgeUnreferencedBindings();
	world.m_pSystem->GetFrameScheduler().RemoveEverything();
	ZeltoReleaseRecycledBlocks();
	return 0;
}
