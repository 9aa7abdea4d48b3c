// Restores arbitrary documents as saved instances into a fresh instance of the waiting graph (two waits, one of them
// inside a called chunk), reloads it onto the same definition, steps it through frames, then saves it again. Inputs that do not start like a header get
// one, so that most of the effort goes into the body; the corpus holds real saved instances of the graph.
//
// What must hold for every input: after the restore and after every frame each yielded cursor stands where its
// definition has code (the active frame at a CELL_INVOKE of a yielding cell, every caller frame at a ZELTO_CALL_SYNC),
// an instance that did not initialise holds no cursor and is not registered, and nothing crashes, hangs, leaks or
// reads out of bounds (the sanitizers watch the rest).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz_resource_stubs.h"

#include "engine/resource_handle_service.h"
#include "engine/resource_service_interface.h"
#include "engine/schema_service.h"
#include "foundation/documents/ov3_arena.h"
#include "kovo0/dbg.h"
#include "kovo0/ov3_file.h"
#include "kovo0/resourcefile.h"
#include "kovo0/utlbuffer.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/handles/resource_name.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/resource/type_manager.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/recycled_blocks.h"
#include "zelto_system/system/engine_interfaces.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/values/schema_registration.h"
#include "zelto_system/values/transfer_interfaces.h"

namespace
{

using fuzzkit::CFuzzResourceService;
using fuzzkit::CFuzzResources;

const char kHeader[] = "%ov3-text 1 generic {7412167c-06e9-4698-aff2-e63eb59037e7}\n";
const ZeltoSymbol_t kClock( "TestClock_ExplicitStepped" );
const ZeltoSymbol_t kDefaultClock( "DefaultTime" );

class CQuietLog : public ILoggingListener
{
public:
	void Log( const LoggingRecord_t & ) override {}
};

[[noreturn]] void Die( const char *pWhat )
{
	fprintf( stderr, "instance_restore_fuzz: %s\n", pWhat );
	abort();
}

float g_flTime = 0.0f;

class CSteppedInstance final : public CBaseZeltoGraphInstance
{
public:
	const char *GetDomainName() const override { return "BaseDomain"; }
	void GetTime( float &flTime, ZeltoSymbol_t &clockScope ) const override
	{
		flTime = g_flTime;
		clockScope = kClock;
	}
};

class CLoadRequest final : public IResourceLoadRequest
{
public:
	explicit CLoadRequest( IAsyncProcessedDataResult *pProcessed ) : m_pProcessed( pProcessed ) {}
	void OnLoadFailed() override {}
	void OnLoadSucceeded( void *pObject ) override { m_pObject = pObject; }
	bool IsReload() const override { return false; }
	IAsyncProcessedDataResult *GetProcessedData() const override { return m_pProcessed; }
	ResourceBinding_t *ResolveResourceReference( const char * ) override { return nullptr; }
	IAsyncProcessedDataResult *m_pProcessed;
	void *m_pObject = nullptr;
};

struct FuzzWorld_t
{
	CSchemaService m_Schema;
	CResourceHandleUtils m_Handles;
	CZeltoSystem *m_pSystem = nullptr;
	ResourceNameRecord_t m_Name{ "saved_instances/waits.vzelto" };
	ResourceBinding_t m_Binding{ nullptr, &m_Name, 0, { 1 } };
	CFuzzResources m_Resources;
	CFuzzResourceService m_Service;
};
FuzzWorld_t *g_pWorld = nullptr;

bool IsAt( const CZeltoRegisterFile &frame, const CZeltoGraphDef &def, ZeltoInstructionCode_t nCode )
{
	const int32_t c = frame.GetChunkIndex(), i = frame.GetInstructionIndex();
	if ( c < 0 || c >= def.m_Chunks.Count() || frame.GetChunk() != def.m_Chunks[ c ] )
		return false;
	return i >= 0 && i < frame.GetChunk()->m_Instructions.Count() && frame.GetChunk()->m_Instructions[ i ].m_nCode == nCode;
}

void CheckCursors( const CBaseZeltoGraphInstance &instance )
{
	const CZeltoGraphDef *pDef = instance.GetGraphDef();
	if ( !instance.IsInitialized() )
	{
		if ( instance.m_YieldedCursors.Count() != 0 || instance.IsRegisteredWithSystem() )
			Die( "an instance that did not initialise holds cursors or is registered" );
		return;
	}
	for ( const CZeltoExecCursor *pCursor : instance.m_YieldedCursors )
	{
		if ( !pDef || !pCursor->IsYielded() || !pCursor->GetYieldRecord() || !IsAt( pCursor->GetActiveFrame(), *pDef, ZeltoInstructionCode_t::CELL_INVOKE ) )
			Die( "a yielded cursor's active frame stands outside its definition's waits" );
		for ( int k = 0; k < pCursor->GetCallerFrameCount(); ++k )
		{
			if ( !IsAt( pCursor->GetCallerFrame( k ), *pDef, ZeltoInstructionCode_t::ZELTO_CALL_SYNC ) )
				Die( "a caller frame stands outside its definition's calls" );
		}
	}
}

} // namespace

// The module started far enough for graphs to run and wait: its schema data installed, its system bound, the
// module's loader maps built; the waiting graph of the tests' fixtures loaded once for every input.
extern "C" int LLVMFuzzerInitialize( int *, char *** )
{
	static CQuietLog s_Quiet;
	LoggingSystem_PushListener( &s_Quiet, false );
	ZeltoModuleStaticInit();
	static FuzzWorld_t s_World;
	g_pWorld = &s_World;
	if ( InstallSchemaBindings( SCHEMA_SERVICE_INTERFACE_VERSION, &s_World.m_Schema ) != 1 )
		Die( "the schema data did not install" );
	s_World.m_pSystem = ZeltoGetSystemObject();
	g_pZeltoSystem = s_World.m_pSystem;
	g_pResourceHandleUtils = &s_World.m_Handles;
	CZeltoDomainScopeLoader::GetRegistrationListHead()->EnsureMapsBuilt();

	std::ifstream file( ZELTO_FUZZ_GRAPH_FILE, std::ios::binary );
	std::stringstream text;
	text << file.rdbuf();
	const std::string graph = text.str();
	const ResourceBlock_t block = { RESOURCE_BLOCK_DATA, graph.data(), uint32_t( graph.size() ) };
	CUtlBuffer packed;
	if ( graph.empty() || !ResourceFile_Write( &packed, 0, &block, 1 ) )
		Die( "the graph file did not read" );
	CZeltoTypeManager &manager = s_World.m_pSystem->GetTypeManager();
	std::unique_ptr<IAsyncProcessedDataResult> pProcessed( manager.LoadDataBlock( &s_World.m_Binding, packed.Base(), size_t( packed.TellPut() ) ) );
	CLoadRequest request( pProcessed.get() );
	manager.LoadResource( &s_World.m_Binding, 0, packed.Base(), size_t( packed.TellPut() ), &request );
	if ( !request.m_pObject )
		Die( "the graph did not load" );
	s_World.m_Binding.m_pData = request.m_pObject;
	s_World.m_Resources.m_pBinding = &s_World.m_Binding;
	s_World.m_Service.m_pBinding = &s_World.m_Binding;
	g_pResourceService = &s_World.m_Service;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t nSize )
{
	FuzzWorld_t &world = *g_pWorld;
	CUtlBuffer input;
	if ( nSize == 0 || pData[ 0 ] != '%' )
		input.Put( kHeader, int( sizeof( kHeader ) - 1 ) );
	input.Put( pData, int( nSize ) );
	COV3Arena arena;
	if ( !LoadOV3( &arena, nullptr, input, nullptr, "input", 0 ) )
		return 0;

	g_flTime = 2.0f;
	{
		CSteppedInstance instance;
		{
			COV3TransferLoadContext context;
			CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
			context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), static_cast<IOV3TransferInterface_ResourceLoad *>( &world.m_Resources ) );
			context.PushNode( arena.Root() );
			instance.LoadInstanceState( context, false );
			context.PopNode();
		}
		CheckCursors( instance );

		// A reload onto the same definition goes through the instance's own save and its restore in reload mode: it
		// keeps its registration and its definition, and its cursors still stand at waits.
		const bool bWasInitialised = instance.IsInitialized(), bWasRegistered = instance.IsRegisteredWithSystem();
		CZeltoGraphDef *pDef = static_cast<CZeltoGraphDef *>( world.m_Binding.m_pData );
		CResourceNameBuffer name;
		CStrongHandle::GetBindingResourceName( &world.m_Binding, name );
		world.m_pSystem->BeginGraphReload( name, &pDef->m_pResourceRecord );
		world.m_pSystem->EndGraphReload( name, &pDef->m_pResourceRecord, nullptr );
		if ( instance.IsInitialized() != bWasInitialised || instance.IsRegisteredWithSystem() != bWasRegistered )
			Die( "a reload onto the same definition changed whether the instance runs" );
		CheckCursors( instance );

		// Events and hooks of the documents run in their own clock scopes, whatever instances or cursors they name.
		for ( float flTime : { 2.0f, 3.0f, 5.0f, 100.0f } )
		{
			g_flTime = flTime;
			world.m_pSystem->RunFrame( kClock );
			world.m_pSystem->RunFrame( kDefaultClock );
			CheckCursors( instance );
		}
		COV3Arena saved;
		COV3TransferSaveContext context;
		CZeltoInterfaceHelpers_Save_NoOp interfaces( context );
		saved.Root()->MakeEmptyTable();
		context.PushNode( saved.Root() );
		instance.SaveInstanceState( context );
		context.PopNode();
	}
	// Events of other clock scopes and of instances that are gone stay behind: the next input starts without them.
	world.m_pSystem->GetFrameScheduler().RemoveEverything();
	// The blocks of the finished cursors that the thread keeps for the next ones go back too: the check for leaks
	// after each input would count them.
	ZeltoReleaseRecycledBlocks();
	return 0;
}
