// A host calling a graph method: the example "Add" (two ints in, their sum out) called as a host does, a frame with
// the two arguments and a new cursor per call, next to lua_pcall of the same function from C. The goal is a call
// under twice the peer's time; each benchmark reports its engine allocations per call ("allocs"), which for the
// graph call should be those of the cursor and the frame.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>
extern "C"
{
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "bench_module.h"
#include "engine/resource_handle_service.h"
#include "engine/resource_service.h"
#include "kovo0/memalloc.h"
#include "kovo0/resourcefile.h"
#include "kovo0/utlbuffer.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/graph_load_context.h"
#include "zelto_system/system/engine_interfaces.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/values/variant.h"

namespace
{

int64_t TotalAllocations()
{
	MemAllocStats_t stats;
	MemAlloc_GetStats( &stats );
	return stats.m_nTotalAllocations;
}

class CBenchInstance final : public CBaseZeltoGraphInstance
{
public:
	const char *GetDomainName() const override { return "BaseDomain"; }
};

// The module started over a resource folder holding the packed example, and an instance of the base domain over it.
// (The module's log records are dropped while it lives.)
struct HostWorld
{
	HostWorld()
	{
		m_Root = std::filesystem::temp_directory_path() / ( "zelto_host_call_bench_" + std::to_string( getpid() ) );
		std::filesystem::create_directories( m_Root );
		std::ifstream in( ZELTO_EXAMPLES_DIR "/add_ints.ov3", std::ios::binary );
		std::stringstream text;
		text << in.rdbuf();
		const std::string document = text.str();
		const ResourceBlock_t block = { RESOURCE_BLOCK_DATA, document.data(), uint32_t( document.size() ) };
		CUtlBuffer out;
		ResourceFile_Write( &out, 0, &block, 1 );
		std::ofstream( m_Root / "add_ints.vzelto", std::ios::binary ).write( static_cast<const char *>( out.Base() ), out.TellPut() );

		m_pSystem = m_Module.System();
		g_pResourceHandleUtils = &m_Handles;
		g_pResourceService = &m_Resources;
		m_Resources.SetResourceRoot( m_Root.string().c_str() );
		m_pSystem->Init();
		std::string error;
		m_pBinding = m_Resources.LoadResource( "add_ints.vzelto", &error );
		if ( !m_pBinding || !m_pBinding->m_pData )
		{
			fprintf( stderr, "host_call_bench: the example did not load: %s\n", error.c_str() );
			abort();
		}
		CZeltoGraphLoadContext context;
		m_pSystem->RestoreGraphInstance( &m_Instance, CStrongHandle( m_pBinding ), &context );
		m_pMethod = m_Instance.GetGraphDef()->FindMethodCell( ZeltoSymbol_t( "Add" ) );
	}
	~HostWorld()
	{
		m_Instance.Shutdown( false );
		m_Resources.ReleaseResource( m_pBinding );
		m_pSystem->Shutdown();
		std::filesystem::remove_all( m_Root );
	}

	CBenchModule m_Module;
	std::filesystem::path m_Root;
	CResourceHandleUtils m_Handles;
	CResourceService m_Resources{ m_Handles };
	CZeltoSystem *m_pSystem = nullptr;
	ResourceBinding_t *m_pBinding = nullptr;
	CBenchInstance m_Instance;
	const CZeltoCell_Inflow_Method *m_pMethod = nullptr;

	// One call of Add with the frame on a new cursor; the sum's low bits.
	int32_t Call( CZeltoArgumentFrame &frame, CZeltoVariant &sum )
	{
		ZeltoCursorRunArgs_t args;
		args.m_pArguments = &frame;
		args.m_pResult = &sum;
		args.m_pRegisterMap = &m_pMethod->m_RegisterMap;
		m_Instance.RunNewCursor( m_pMethod->m_EntryChunk, &args, m_Instance.CreateCursor( nullptr ) );
		return *static_cast<const int32_t *>( sum.GetDataPointer() ) & 0xFFFF;
	}
};

// Engine allocations per iteration of the benchmark since nBefore.
void CountAllocations( benchmark::State &state, int64_t nBefore )
{
	state.counters[ "allocs" ] = double( TotalAllocations() - nBefore ) / double( state.iterations() );
}

HostWorld &World()
{
	static HostWorld s_World;
	return s_World;
}

// The method's parameters as a signature, made once by the host: a frame that follows it keeps no names or types of
// its own, and its values can stay in the host's variables.
const ZeltoBindingParam_t kAddParameters[] = {
	{ COV3MemberName::FromText( "a" ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr },
	{ COV3MemberName::FromText( "b" ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr },
};
const ZeltoBindingParamList_t kAddSignature = ZeltoMakeBindingParamList( kAddParameters );

// The call as a host that prepared it makes it: a frame over the host's storage following the method's signature,
// the arguments bound to the host's own variables, a new cursor.
void BM_GraphMethodCall( benchmark::State &state )
{
	HostWorld &world = World();
	int32_t a = 0, b = 3;
	CZeltoVariant sum;
	const int64_t nAllocationsBefore = TotalAllocations();
	for ( auto _ : state )
	{
		ZeltoArgumentFrameStorage_t storage;
		CZeltoArgumentFrame frame( storage );
		frame.SetSignature( &kAddSignature );
		frame.EnsureArgumentCount( 1 );
		frame.BindArgumentToStorage( 0, kAddParameters[ 0 ].m_Type, &a );
		frame.BindArgumentToStorage( 1, kAddParameters[ 1 ].m_Type, &b );
		a = world.Call( frame, sum );
	}
	benchmark::DoNotOptimize( a );
	CountAllocations( state, nAllocationsBefore );
}
BENCHMARK( BM_GraphMethodCall )->Iterations( 1000000 );

// The same call with a frame of named arguments that own copies of their values, as a host writes it without
// preparing anything.
void BM_GraphMethodCall_NamedArguments( benchmark::State &state )
{
	HostWorld &world = World();
	static constexpr COV3MemberName kA = COV3MemberName::FromText( "a" ), kB = COV3MemberName::FromText( "b" );
	const CZeltoValueFullType intType( ZVAL_INT );
	CZeltoVariant a, b, sum;
	int32_t n = 0;
	const int64_t nAllocationsBefore = TotalAllocations();
	for ( auto _ : state )
	{
		a.SetInt( n );
		b.SetInt( 3 );
		CZeltoArgumentFrame frame;
		frame.SetArgument( kA, 0, a, intType );
		frame.SetArgument( kB, 1, b, intType );
		n = world.Call( frame, sum );
	}
	benchmark::DoNotOptimize( n );
	CountAllocations( state, nAllocationsBefore );
}
BENCHMARK( BM_GraphMethodCall_NamedArguments )->Iterations( 1000000 );

void BM_LuaPcall( benchmark::State &state )
{
	lua_State *L = luaL_newstate();
	luaL_openlibs( L );
	if ( luaL_dostring( L, "function Add( a, b ) return a + b end" ) != LUA_OK )
		abort();
	lua_Integer n = 0;
	for ( auto _ : state )
	{
		lua_getglobal( L, "Add" );
		lua_pushinteger( L, n );
		lua_pushinteger( L, 3 );
		if ( lua_pcall( L, 2, 1, 0 ) != LUA_OK )
			abort();
		n = lua_tointeger( L, -1 ) & 0xFFFF;
		lua_pop( L, 1 );
	}
	benchmark::DoNotOptimize( n );
	lua_close( L );
}
BENCHMARK( BM_LuaPcall )->Iterations( 1000000 );

} // namespace

BENCHMARK_MAIN();
