// Waiting cursors woken by the frame update, through the system's run loop as a graph uses it: each cursor runs a
// loop of a graph, "d := 1.0; Wait( d )", on a clock that moves one second per frame, so every cursor is due in every
// frame. A wake is the wait's wake, its resume event, the leave from the yield, the two instructions and the new
// yield with its wake entry.
//
// BM_WakeAll/<instances>/<cursors each>: one frame per iteration; "s_per_wake" is the time per woken cursor. With
//   one instance, the cost per wake at 100,000 cursors over the cost at 1,000 shows how waking scales with the
//   waiting cursors (the aim is at most 2).
// BM_WakeInstances: 10,000 instances with one waiting cursor each, 100 frames per iteration, next to
// BM_LuaCoroutines: 10,000 Lua coroutines, each "while true do coroutine.yield( 1.0 ) end", resumed by a scheduler
//   in Lua that walks its list each frame and resumes every entry whose wake time has come (aim: at most 1.5).
//
// Both sides count their wakes and stop with an error when a frame woke fewer than all. Run the pairs interleaved on
// one core, e.g. taskset -c 3 bin/cursor_wake_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving;
// the program ends with the ratios of the medians.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
extern "C"
{
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "bench_medians.h"
#include "graph_builder.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/system/zelto_system.h"

namespace
{

using graphkit::Code;
using graphkit::Double;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

const ZeltoSymbol_t &Clock()
{
	static const ZeltoSymbol_t s_Clock( "BenchWakeClock" );
	return s_Clock;
}

// One clock for every instance, as a game's frame clock is.
float g_flNow = 0.0f;

class CClockInstance final : public CBaseZeltoGraphInstance
{
public:
	const char *GetDomainName() const override { return "BaseDomain"; }
	void GetTime( float &flTime, ZeltoSymbol_t &clockScope ) const override
	{
		flTime = g_flNow;
		clockScope = Clock();
	}
};

//   I0 d := 1.0, I1 Wait( d ); the wait resumes at I0.
graphkit::GraphBuilder WaitLoop()
{
	graphkit::GraphBuilder graph( "BaseDomain" );
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int d = chunk.AddRegister( "ZVAL_FLOAT", "d" );
	chunk.Add( Code::GET_CONST ).R0( d ).Const( graph.AddConstant( "ZVAL_FLOAT", Double( 1.0 ) ) ).Node( 1 );
	const graphkit::Doc map = Table( { { "m_Inparams", Table( { { "flDurationSec", Int( d ) } } ) }, { "m_InparamsWhichCanBeMoved", Table( {} ) },
		{ "m_Outparams", Table( {} ) } } );
	chunk.Add( Code::CELL_INVOKE ).Invoke( graph.AddInvokeBinding( "CZeltoCell_Inflow_Wait::Wait", 0, 0, 1, map ) ).Node( 2 );
	chunk.SetRegisterUse( d, 0, 1 );
	graph.AddCell( Table( { { "_class", Text( "CZeltoCell_Inflow_Wait" ) }, { "m_nEditorNodeID", Int( 2 ) },
		{ "m_WakeResume", Table( { { "m_nDestChunk", Int( 0 ) }, { "m_nInstruction", Int( 0 ) } } ) } } ) );
	return graph;
}

// The module with the graph loaded (once for the program).
struct WaitWorld
{
	WaitWorld()
	{
		CZeltoDomainScopeLoader::GetRegistrationListHead()->EnsureMapsBuilt();
		std::string error;
		m_pBinding = m_Kit.LoadResource( WaitLoop(), nullptr, &error );
		if ( !m_pBinding )
		{
			fprintf( stderr, "cursor_wake_bench: the graph did not load: %s\n", error.c_str() );
			abort();
		}
	}
	graphkit::GraphKit m_Kit;
	ResourceBinding_t *m_pBinding = nullptr;
};

WaitWorld &World()
{
	static WaitWorld s_World;
	return s_World;
}

// Instances registered with the system, each with its cursors waiting in the loop.
struct WaitingInstances
{
	WaitingInstances( int nInstances, int nCursorsEach )
	{
		WaitWorld &world = World();
		g_flNow = 0.0f;
		m_Instances.reserve( size_t( nInstances ) );
		for ( int i = 0; i < nInstances; ++i )
		{
			m_Instances.push_back( std::make_unique<CClockInstance>() );
			CClockInstance &instance = *m_Instances.back();
			instance.Init( CStrongHandle( world.m_pBinding ), nullptr, uint32_t( 1000 + i ) );
			for ( int n = 0; n < nCursorsEach; ++n )
				instance.RunNewCursor( 0, nullptr, instance.CreateCursor( nullptr ) );
			m_nWaiting += instance.m_YieldedCursors.Count();
		}
	}
	// One frame: the clock moves on a second and the system's frame update runs. The cursors woken.
	int64_t RunFrame()
	{
		g_flNow += 1.0f;
		// Each woken cursor is two pieces of work: its wake, then its resume.
		return World().m_Kit.System()->RunFrame( Clock() ) / 2;
	}
	std::vector<std::unique_ptr<CClockInstance>> m_Instances;
	int64_t m_nWaiting = 0;
};

void BM_WakeAll( benchmark::State &state )
{
	WaitingInstances world( int( state.range( 0 ) ), int( state.range( 1 ) ) );
	const int64_t nExpected = state.range( 0 ) * state.range( 1 );
	if ( world.m_nWaiting != nExpected )
	{
		state.SkipWithError( "the cursors did not all wait" );
		return;
	}
	int64_t nWoken = 0;
	for ( auto _ : state )
	{
		const int64_t nFrame = world.RunFrame();
		nWoken += nFrame;
		if ( nFrame != nExpected )
		{
			state.SkipWithError( "a frame woke fewer than all cursors" );
			break;
		}
	}
	// Seconds per woken cursor (the inverse of the rate of woken cursors).
	state.counters[ "s_per_wake" ] = benchmark::Counter( double( nWoken ), benchmark::Counter::kIsRate | benchmark::Counter::kInvert );
}
BENCHMARK( BM_WakeAll )->Args( { 1, 1000 } )->Args( { 1, 100000 } )->Unit( benchmark::kMicrosecond );

constexpr int kInstances = 10000;
constexpr int kFrames = 100;

void BM_WakeInstances( benchmark::State &state )
{
	WaitingInstances world( kInstances, 1 );
	int64_t nWoken = 0;
	for ( auto _ : state )
	{
		for ( int f = 0; f < kFrames; ++f )
			nWoken += world.RunFrame();
	}
	if ( nWoken != int64_t( state.iterations() ) * kFrames * kInstances )
		state.SkipWithError( "a frame woke fewer than all cursors" );
}
BENCHMARK( BM_WakeInstances )->Unit( benchmark::kMillisecond );

const char kLuaScheduler[] = R"(
local now = 0.0
local entries = {}
function Spawn( n )
	now = 0.0
	entries = {}
	for i = 1, n do
		local co = coroutine.create( function() while true do coroutine.yield( 1.0 ) end end )
		local _, d = coroutine.resume( co )
		entries[ i ] = { co, now + d }
	end
end
function RunFrame()
	now = now + 1.0
	local woken = 0
	for i = 1, #entries do
		local e = entries[ i ]
		if now >= e[ 2 ] then
			local _, d = coroutine.resume( e[ 1 ] )
			e[ 2 ] = now + d
			woken = woken + 1
		end
	end
	return woken
end
)";

void BM_LuaCoroutines( benchmark::State &state )
{
	lua_State *L = luaL_newstate();
	luaL_openlibs( L );
	if ( luaL_dostring( L, kLuaScheduler ) != LUA_OK )
		abort();
	lua_getglobal( L, "Spawn" );
	lua_pushinteger( L, kInstances );
	if ( lua_pcall( L, 1, 0, 0 ) != LUA_OK )
		abort();
	int64_t nWoken = 0;
	for ( auto _ : state )
	{
		for ( int f = 0; f < kFrames; ++f )
		{
			lua_getglobal( L, "RunFrame" );
			if ( lua_pcall( L, 0, 1, 0 ) != LUA_OK )
				abort();
			nWoken += lua_tointeger( L, -1 );
			lua_pop( L, 1 );
		}
	}
	if ( nWoken != int64_t( state.iterations() ) * kFrames * kInstances )
		state.SkipWithError( "a frame woke fewer than all coroutines" );
	lua_close( L );
}
BENCHMARK( BM_LuaCoroutines )->Unit( benchmark::kMillisecond );

} // namespace

int main( int argc, char **argv )
{
	World();
	benchmark::Initialize( &argc, argv );
	bench::CMedianReporter reporter;
	benchmark::RunSpecifiedBenchmarks( &reporter );
	reporter.PrintRatio( "BM_WakeAll/1/100000", "BM_WakeAll/1/1000", "per wake, 100,000 cursors / 1,000 cursors", 100.0, " (aim: at most 2)" );
	reporter.PrintRatio( "BM_WakeInstances", "BM_LuaCoroutines", "10,000 instances / 10,000 Lua coroutines", 1.0, " (aim: at most 1.5)" );
	benchmark::Shutdown();
	return 0;
}
