// Loading a graph resource: the generated resource of 10,000 instructions (bench_graph_document.h) taken from its
// bytes to a laid-out definition through the type manager, next to decoding its document alone and to the definition
// load and post-load pass alone (from the decoded document). The load pass should cost less than the decode it
// follows. Every invoke binding names a bound function, so resolution and the argument tables run as they do for a
// real graph.
//
// Two more resources of the same shape give every instruction's debug record a sequence point name of 8 bytes: in
// one the names are random, in the other they all share one interned-text hash (as a hostile resource may make
// them). The crafted one must load within a small multiple of the random one.
#include <cstdio>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_graph_document.h"
#include "bench_module.h"
#include "engine/resource_handle_service.h"
#include "foundation/documents/ov3.h"
#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "kovo0/ov3_file.h"
#include "kovo0/resourcefile.h"
#include "kovo0/strtools.h"
#include "kovo0/utlbuffer.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/resource/type_manager.h"
#include "zelto_system/system/engine_interfaces.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/values/schema_registration.h"

namespace
{

using bench::GraphDocument;
using bench::kChunks;
using bench::kInstructionsPerChunk;
using bench::SequencePoints_t;

// ---- Bound functions the invoke bindings name ----

int32_t InvokeNothing( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *, uint64_t,
	CZeltoArgumentFrame * )
{
	return ZELTO_INVOKE_OK;
}
const ZeltoBindingParam_t kTwoInts[] = {
	{ OV3_MEMBER_NAME( "a" ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr },
	{ OV3_MEMBER_NAME( "b" ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr },
};
const ZeltoBindingParam_t kLerp[] = {
	{ OV3_MEMBER_NAME( "a" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
	{ OV3_MEMBER_NAME( "b" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
	{ OV3_MEMBER_NAME( "t" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
};
ZeltoBindingParamList_t TwoInts() { return ZeltoMakeBindingParamList( kTwoInts ); }
ZeltoBindingParamList_t Lerp() { return ZeltoMakeBindingParamList( kLerp ); }
ZeltoFunctionBinding_t s_Bindings[] = {
	{ bench::kGraphFunctionNames[ 0 ], "Add Ints", "", &TwoInts, nullptr, 0, nullptr, ZELTO_BINDING_FLAG_LIBRARY, 0, &InvokeNothing },
	{ bench::kGraphFunctionNames[ 1 ], "Max Ints", "", &TwoInts, nullptr, 0, nullptr, ZELTO_BINDING_FLAG_LIBRARY, 0, &InvokeNothing },
	{ bench::kGraphFunctionNames[ 2 ], "Lerp", "", &Lerp, nullptr, 0, nullptr, ZELTO_BINDING_FLAG_LIBRARY, 0, &InvokeNothing },
	{ bench::kGraphFunctionNames[ 3 ], "Blend", "", &Lerp, nullptr, 0, nullptr, ZELTO_BINDING_FLAG_LIBRARY, 0, &InvokeNothing },
};
ZeltoFunctionBindingRegistration_t s_BindingNode = { nullptr, "BenchDomain", 0, 4, s_Bindings, 0, nullptr, "CBenchLib", 0, 0, 0 };

class CBenchDomainLoader final : public CZeltoDomainScopeLoader
{
public:
	CBenchDomainLoader() : CZeltoDomainScopeLoader( ZELTO_DOMAIN_SCOPE_TEST ) {}
	bool DomainExists( const char *pszDomainName ) const override { return pszDomainName && V_stricmp_fast( pszDomainName, "BenchDomain" ) == 0; }
};

// ---- The module and the resource ----

class CBenchLoadRequest final : public IResourceLoadRequest
{
public:
	explicit CBenchLoadRequest( IAsyncProcessedDataResult *pProcessed ) : m_pProcessed( pProcessed ) {}
	void OnLoadFailed() override {}
	void OnLoadSucceeded( void *pObject ) override { m_pObject = pObject; }
	bool IsReload() const override { return false; }
	IAsyncProcessedDataResult *GetProcessedData() const override { return m_pProcessed; }
	ResourceBinding_t *ResolveResourceReference( const char * ) override { return nullptr; }

	IAsyncProcessedDataResult *m_pProcessed;
	void *m_pObject = nullptr;
};

class CBenchDeallocationRequest final : public IResourceDeallocationRequest
{
public:
	explicit CBenchDeallocationRequest( ResourceBinding_t *pBinding ) : m_pBinding( pBinding ) {}
	ResourceBinding_t *GetBinding() const override { return m_pBinding; }
	bool IsFailedReload() const override { return false; }

private:
	ResourceBinding_t *m_pBinding;
};

struct BenchWorld_t
{
	BenchWorld_t()
	{
		m_pSystem = m_Module.System();
		g_pResourceHandleUtils = &m_Handles;
		ZeltoRegisterFunctionBindings( &s_BindingNode );
		m_Loader.LinkRegistration();
		m_Loader.EnsureMapsBuilt();
		m_pSystem->GetDomainScopeRegistry()[ ZELTO_DOMAIN_SCOPE_TEST ] = &m_Loader;

		m_Document = GraphDocument();
		m_Resource = Resource( m_Document );
		m_RandomNamesResource = Resource( GraphDocument( SequencePoints_t::RANDOM ) );
		m_CollidingNamesResource = Resource( GraphDocument( SequencePoints_t::COLLIDING ) );
	}

	static std::string Resource( const std::string &document )
	{
		const ResourceBlock_t block = { RESOURCE_BLOCK_DATA, document.data(), uint32_t( document.size() ) };
		CUtlBuffer out;
		ResourceFile_Write( &out, 0, &block, 1 );
		return std::string( static_cast<const char *>( out.Base() ), size_t( out.TellPut() ) );
	}

	// Bytes to a definition through the type manager; null when it did not load.
	CZeltoGraphDef *Load() { return Load( m_Resource ); }
	CZeltoGraphDef *Load( const std::string &resource )
	{
		CZeltoTypeManager &manager = m_pSystem->GetTypeManager();
		std::unique_ptr<IAsyncProcessedDataResult> pProcessed( manager.LoadDataBlock( &m_Binding, resource.data(), resource.size() ) );
		CBenchLoadRequest request( pProcessed.get() );
		manager.LoadResource( &m_Binding, 0, resource.data(), resource.size(), &request );
		return static_cast<CZeltoGraphDef *>( request.m_pObject );
	}
	void Unload( CZeltoGraphDef *pDef )
	{
		CBenchDeallocationRequest request( &m_Binding );
		m_pSystem->GetTypeManager().DeallocateResource( pDef, &request );
	}

	CBenchModule m_Module;
	CResourceHandleUtils m_Handles;
	CBenchDomainLoader m_Loader;
	CZeltoSystem *m_pSystem = nullptr;
	ResourceNameRecord_t m_Name{ "bench/graph.vzelto" };
	ResourceBinding_t m_Binding{ nullptr, &m_Name, 0, { 1 } };
	std::string m_Document;
	std::string m_Resource;
	std::string m_RandomNamesResource;    // the same graph, its debug records named at random
	std::string m_CollidingNamesResource; // and named by texts of one hash (the same size)
};

BenchWorld_t &World()
{
	static BenchWorld_t s_World;
	return s_World;
}

// Every instruction is there, none was turned into NOP and every invoke found its function: the generated graph
// is a valid one, so the benchmark measures the normal road.
bool IsFullyLoaded( const CZeltoGraphDef *pDef )
{
	if ( !pDef )
		return false;
	int n = 0;
	for ( const CZelto_Chunk *pChunk : pDef->m_Chunks )
	{
		for ( const ZGDInstruction_t &instruction : pChunk->m_Instructions )
		{
			if ( instruction.m_nCode == ZeltoInstructionCode_t::NOP
				|| ( instruction.m_nCode == ZeltoInstructionCode_t::LIBRARY_INVOKE && !instruction.m_pfnInvoke ) )
				return false;
			++n;
		}
	}
	return n == kChunks * kInstructionsPerChunk;
}

// The document alone: the "DATA" block's text into an arena, as the type manager reads it.
void BM_DecodeDocument( benchmark::State &state )
{
	BenchWorld_t &world = World();
	for ( auto _ : state )
	{
		COV3Arena arena;
		CBufferString error;
		CUtlBuffer buffer( world.m_Document.data(), int( world.m_Document.size() ), CUtlBuffer::READ_ONLY );
		if ( !LoadOV3( &arena, &error, buffer, &OV3_FORMAT_VZELTO_C2, "bench/graph.vzelto", 0 ) )
		{
			state.SkipWithError( error.Get() );
			break;
		}
		benchmark::DoNotOptimize( arena.Root() );
	}
	state.SetBytesProcessed( int64_t( state.iterations() ) * int64_t( world.m_Document.size() ) );
}
BENCHMARK( BM_DecodeDocument )->Unit( benchmark::kMillisecond );

// The definition from the decoded document: the member load and the post-load pass (layouts, specialisation,
// invoke resolution), as the domain loader runs them. Freeing the definition is not timed.
void BM_LoadPass( benchmark::State &state )
{
	BenchWorld_t &world = World();
	COV3Arena arena;
	CBufferString error;
	CUtlBuffer buffer( world.m_Document.data(), int( world.m_Document.size() ), CUtlBuffer::READ_ONLY );
	if ( !LoadOV3( &arena, &error, buffer, &OV3_FORMAT_VZELTO_C2, "bench/graph.vzelto", 0 ) )
	{
		state.SkipWithError( error.Get() );
		return;
	}
	for ( auto _ : state )
	{
		CZeltoGraphDef *pDef = world.m_Loader.LoadGraphDef( &world.m_Binding, arena.Root(), nullptr );
		state.PauseTiming();
		if ( !IsFullyLoaded( pDef ) )
		{
			state.SkipWithError( "the generated definition did not load" );
			break;
		}
		CZeltoGraphDef::SchemaClassInfoCallback( SCHEMA_CLASS_OP_DELETE, pDef );
		state.ResumeTiming();
	}
	state.counters[ "instructions" ] = kChunks * kInstructionsPerChunk;
}
BENCHMARK( BM_LoadPass )->Unit( benchmark::kMillisecond );

// The whole road: resource bytes to a laid-out definition through the type manager (block table, document decode,
// domain loader, load and post-load), once per iteration. Giving the definition back is not timed.
void LoadEachIteration( benchmark::State &state, const std::string &resource )
{
	BenchWorld_t &world = World();
	for ( auto _ : state )
	{
		CZeltoGraphDef *pDef = world.Load( resource );
		state.PauseTiming();
		if ( !IsFullyLoaded( pDef ) )
		{
			state.SkipWithError( "the generated resource did not load" );
			break;
		}
		world.Unload( pDef );
		state.ResumeTiming();
	}
	state.SetBytesProcessed( int64_t( state.iterations() ) * int64_t( resource.size() ) );
	state.counters[ "instructions" ] = kChunks * kInstructionsPerChunk;
}

void BM_LoadResource( benchmark::State &state ) { LoadEachIteration( state, World().m_Resource ); }
BENCHMARK( BM_LoadResource )->Unit( benchmark::kMillisecond );

// The whole road for the graph whose 10,000 debug records carry 8-byte sequence point names: random ones (arg 0)
// and ones that all share one interned-text hash (arg 1). Their ratio is the price of the collisions.
void BM_LoadResource_SequencePointNames( benchmark::State &state )
{
	BenchWorld_t &world = World();
	LoadEachIteration( state, state.range( 0 ) ? world.m_CollidingNamesResource : world.m_RandomNamesResource );
	state.SetLabel( state.range( 0 ) ? "colliding" : "random" );
}
BENCHMARK( BM_LoadResource_SequencePointNames )->Arg( 0 )->Arg( 1 )->Unit( benchmark::kMillisecond );

} // namespace

BENCHMARK_MAIN();
