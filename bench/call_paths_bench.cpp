// Calls into and within graph code, next to the same calls in Lua 5.4:
//
// BM_ChunkCallFib: the method Fib( n ) = n < 2 ? n : Fib( n - 1 ) + Fib( n - 2 ) written as a graph, each recursion a
//   synchronous chunk call with an argument and a result; the host calls Fib( 14 ) (1,219 chunk calls) on a new
//   cursor per iteration. BM_LuaFib: the same recursive function in Lua, called with lua_pcall (aim: at most 3).
// BM_HostCall3Floats: a host's prepared call of the method Mix( a, b, c ) = a * b + c with three float arguments: a
//   frame over the host's storage following the method's signature, a new cursor per call. BM_LuaPcall3Floats: the
//   same function called with lua_pcall (aim: at most 2).
//
// Both sides check every result. "allocs" counts the engine allocator's calls per iteration: a steady-state call makes
// none. Run the pairs interleaved on one core, e.g.
//   taskset -c 3 bin/call_paths_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving
// the program ends with the ratios of the medians.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>
extern "C"
{
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "bench_medians.h"
#include "graph_builder.h"
#include "kovo0/memalloc.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/values/variant.h"

namespace
{

using graphkit::Code;
using graphkit::Doc;
using graphkit::Double;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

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

Doc MethodCell( int nNodeID, const char *pszName, int nChunk, Doc outparams )
{
	return Table( { { "_class", Text( "CZeltoCell_Inflow_Method" ) }, { "m_nEditorNodeID", Int( nNodeID ) }, { "m_MethodName", Text( pszName ) },
		{ "m_EntryChunk", Int( nChunk ) }, { "m_RegisterMap", Table( { { "m_Outparams", outparams } } ) } } );
}

// Chunk 0, the method of node 50:
//   I0 two := 2, I1 stop := n < two, I2 JUMP_COND stop -> I10, I3 one := 1, I4 m := n - one, I5 CALL Fib (m as n,
//   retval into a), I6 m := n - two, I7 CALL Fib (m as n, retval into b), I8 s := a + b, I9 RETURN_VALUE s,
//   I10 RETURN_VALUE n
// Chunk 1, the method of node 60: I0 p := a * b, I1 s := p + c, I2 RETURN_VALUE s
graphkit::GraphBuilder Methods()
{
	graphkit::GraphBuilder graph( "BaseDomain" );
	graphkit::ChunkBuilder &fib = graph.AddChunk();
	const int n = fib.AddRegister( "ZVAL_INT", "n" );
	const int two = fib.AddRegister( "ZVAL_INT", "two" );
	const int one = fib.AddRegister( "ZVAL_INT", "one" );
	const int stop = fib.AddRegister( "ZVAL_BOOL", "stop" );
	const int m = fib.AddRegister( "ZVAL_INT", "m" );
	const int a = fib.AddRegister( "ZVAL_INT", "a" );
	const int b = fib.AddRegister( "ZVAL_INT", "b" );
	const int s = fib.AddRegister( "ZVAL_INT", "s" );
	fib.Add( Code::GET_CONST ).R0( two ).Const( graph.AddConstant( "ZVAL_INT", Int( 2 ) ) ).Node( 1 );
	fib.Add( Code::LT ).R0( stop ).R1( n ).R2( two ).Node( 2 );
	fib.Add( Code::JUMP_COND ).R0( stop ).Dest( 10 ).Node( 2 );
	fib.Add( Code::GET_CONST ).R0( one ).Const( graph.AddConstant( "ZVAL_INT", Int( 1 ) ) ).Node( 3 );
	fib.Add( Code::SUB ).R0( m ).R1( n ).R2( one ).Node( 3 );
	const auto callMap = []( int nArg, int nResult ) {
		return Table( { { "m_Inparams", Table( { { "n", Int( nArg ) } } ) }, { "m_Outparams", Table( { { "retval", Int( nResult ) } } ) } } );
	};
	fib.Add( Code::ZELTO_CALL_SYNC ).Chunk( 0 ).Dest( 0 ).CallInfo( graph.AddCallInfo( 4, 50, 0, 5, callMap( m, a ) ) ).Node( 4 );
	fib.Add( Code::SUB ).R0( m ).R1( n ).R2( two ).Node( 5 );
	fib.Add( Code::ZELTO_CALL_SYNC ).Chunk( 0 ).Dest( 0 ).CallInfo( graph.AddCallInfo( 6, 50, 0, 7, callMap( m, b ) ) ).Node( 6 );
	fib.Add( Code::ADD ).R0( s ).R1( a ).R2( b ).Node( 7 );
	fib.Add( Code::RETURN_VALUE ).R0( s ).Node( 8 );
	fib.Add( Code::RETURN_VALUE ).R0( n ).Node( 9 );
	graph.AddCell( MethodCell( 50, "Fib", 0, Table( { { "n", Int( n ) } } ) ) );

	graphkit::ChunkBuilder &mix = graph.AddChunk();
	const int x = mix.AddRegister( "ZVAL_FLOAT", "a" );
	const int y = mix.AddRegister( "ZVAL_FLOAT", "b" );
	const int z = mix.AddRegister( "ZVAL_FLOAT", "c" );
	const int p = mix.AddRegister( "ZVAL_FLOAT", "p" );
	const int q = mix.AddRegister( "ZVAL_FLOAT", "s" );
	mix.Add( Code::MUL ).R0( p ).R1( x ).R2( y ).Node( 11 );
	mix.Add( Code::ADD ).R0( q ).R1( p ).R2( z ).Node( 12 );
	mix.Add( Code::RETURN_VALUE ).R0( q ).Node( 13 );
	graph.AddCell( MethodCell( 60, "Mix", 1, Table( { { "a", Int( x ) }, { "b", Int( y ) }, { "c", Int( z ) } } ) ) );
	return graph;
}

struct CallWorld
{
	CallWorld()
	{
		CZeltoDomainScopeLoader::GetRegistrationListHead()->EnsureMapsBuilt();
		std::string error;
		ResourceBinding_t *pBinding = m_Kit.LoadResource( Methods(), nullptr, &error );
		if ( !pBinding || !m_Instance.Init( CStrongHandle( pBinding ), nullptr, 1 ) )
		{
			fprintf( stderr, "call_paths_bench: the graph did not load: %s\n", error.c_str() );
			abort();
		}
		m_pFib = m_Instance.GetGraphDef()->FindMethodCell( ZeltoSymbol_t( "Fib" ) );
		m_pMix = m_Instance.GetGraphDef()->FindMethodCell( ZeltoSymbol_t( "Mix" ) );
		if ( !m_pFib || !m_pMix )
			abort();
	}
	~CallWorld() { m_Instance.Shutdown( false ); }

	// Runs the method with the frame on a new cursor, its result into out.
	void Call( const CZeltoCell_Inflow_Method &method, CZeltoArgumentFrame &frame, CZeltoVariant &out )
	{
		ZeltoCursorRunArgs_t args;
		args.m_pArguments = &frame;
		args.m_pResult = &out;
		args.m_pRegisterMap = &method.m_RegisterMap;
		m_Instance.RunNewCursor( method.m_EntryChunk, &args, m_Instance.CreateCursor( nullptr ) );
	}

	graphkit::GraphKit m_Kit;
	CBenchInstance m_Instance;
	const CZeltoCell_Inflow_Method *m_pFib = nullptr;
	const CZeltoCell_Inflow_Method *m_pMix = nullptr;
};

CallWorld &World()
{
	static CallWorld s_World;
	return s_World;
}

void CountAllocations( benchmark::State &state, int64_t nBefore )
{
	state.counters[ "allocs" ] = double( TotalAllocations() - nBefore ) / double( state.iterations() );
}

constexpr int32_t kFibArgument = 14;
constexpr int32_t kFibResult = 377;

const ZeltoBindingParam_t kFibParameters[] = {
	{ COV3MemberName::FromText( "n" ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr },
};
const ZeltoBindingParamList_t kFibSignature = ZeltoMakeBindingParamList( kFibParameters );

void BM_ChunkCallFib( benchmark::State &state )
{
	CallWorld &world = World();
	int32_t n = kFibArgument;
	CZeltoVariant result;
	const int64_t nBefore = TotalAllocations();
	for ( auto _ : state )
	{
		ZeltoArgumentFrameStorage_t storage;
		CZeltoArgumentFrame frame( storage, kFibSignature );
		frame.BindArgumentToStorage( 0, kFibParameters[ 0 ].m_Type, &n );
		world.Call( *world.m_pFib, frame, result );
		const void *pValue = result.GetDataPointer();
		if ( result.GetValueType() != ZVAL_INT || !pValue || *static_cast<const int32_t *>( pValue ) != kFibResult )
		{
			state.SkipWithError( "Fib( 14 ) is not 377" );
			break;
		}
	}
	CountAllocations( state, nBefore );
	state.counters[ "calls" ] = 1219;
}
BENCHMARK( BM_ChunkCallFib );

void BM_LuaFib( benchmark::State &state )
{
	lua_State *L = luaL_newstate();
	luaL_openlibs( L );
	if ( luaL_dostring( L, "function Fib( n ) if n < 2 then return n end return Fib( n - 1 ) + Fib( n - 2 ) end" ) != LUA_OK )
		abort();
	for ( auto _ : state )
	{
		lua_getglobal( L, "Fib" );
		lua_pushinteger( L, kFibArgument );
		if ( lua_pcall( L, 1, 1, 0 ) != LUA_OK )
			abort();
		const lua_Integer nResult = lua_tointeger( L, -1 );
		lua_pop( L, 1 );
		if ( nResult != kFibResult )
		{
			state.SkipWithError( "Fib( 14 ) is not 377" );
			break;
		}
	}
	lua_close( L );
}
BENCHMARK( BM_LuaFib );

const ZeltoBindingParam_t kMixParameters[] = {
	{ COV3MemberName::FromText( "a" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
	{ COV3MemberName::FromText( "b" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
	{ COV3MemberName::FromText( "c" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
};
const ZeltoBindingParamList_t kMixSignature = ZeltoMakeBindingParamList( kMixParameters );

// The arguments of call i, and their result (exact in floats: small integers and halves).
float MixArgument( int i ) { return float( i & 255 ); }
float MixResult( float a, float b, float c ) { return a * b + c; }

void BM_HostCall3Floats( benchmark::State &state )
{
	CallWorld &world = World();
	float a = 0.0f, b = 1.5f, c = 0.5f;
	CZeltoVariant result;
	int i = 0;
	const int64_t nBefore = TotalAllocations();
	for ( auto _ : state )
	{
		a = MixArgument( i++ );
		ZeltoArgumentFrameStorage_t storage;
		CZeltoArgumentFrame frame( storage, kMixSignature );
		frame.BindArgumentToStorage( 0, kMixParameters[ 0 ].m_Type, &a );
		frame.BindArgumentToStorage( 1, kMixParameters[ 1 ].m_Type, &b );
		frame.BindArgumentToStorage( 2, kMixParameters[ 2 ].m_Type, &c );
		world.Call( *world.m_pMix, frame, result );
		const void *pValue = result.GetDataPointer();
		if ( result.GetValueType() != ZVAL_FLOAT || !pValue || *static_cast<const float *>( pValue ) != MixResult( a, b, c ) )
		{
			state.SkipWithError( "Mix( a, b, c ) is not a * b + c" );
			break;
		}
	}
	CountAllocations( state, nBefore );
}
BENCHMARK( BM_HostCall3Floats );

void BM_LuaPcall3Floats( benchmark::State &state )
{
	lua_State *L = luaL_newstate();
	luaL_openlibs( L );
	if ( luaL_dostring( L, "function Mix( a, b, c ) return a * b + c end" ) != LUA_OK )
		abort();
	const float b = 1.5f, c = 0.5f;
	int i = 0;
	for ( auto _ : state )
	{
		const float a = MixArgument( i++ );
		lua_getglobal( L, "Mix" );
		lua_pushnumber( L, a );
		lua_pushnumber( L, b );
		lua_pushnumber( L, c );
		if ( lua_pcall( L, 3, 1, 0 ) != LUA_OK )
			abort();
		const float flResult = float( lua_tonumber( L, -1 ) );
		lua_pop( L, 1 );
		if ( flResult != MixResult( a, b, c ) )
		{
			state.SkipWithError( "Mix( a, b, c ) is not a * b + c" );
			break;
		}
	}
	lua_close( L );
}
BENCHMARK( BM_LuaPcall3Floats );

} // namespace

int main( int argc, char **argv )
{
	World();
	benchmark::Initialize( &argc, argv );
	bench::CMedianReporter reporter;
	benchmark::RunSpecifiedBenchmarks( &reporter );
	reporter.PrintRatio( "BM_ChunkCallFib", "BM_LuaFib", "Fib( 14 ) in chunk calls / in Lua", 1.0, " (aim: at most 3)" );
	reporter.PrintRatio( "BM_HostCall3Floats", "BM_LuaPcall3Floats", "host call, 3 floats / lua_pcall", 1.0, " (aim: at most 2)" );
	benchmark::Shutdown();
	return 0;
}
