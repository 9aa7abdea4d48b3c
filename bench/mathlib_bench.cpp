// The math library from a chunk and from C++: LIBRARY_INVOKE of a scalar function (LerpFloat, three floats in, one
// out), a vector function (NormalizeVector) and a transform function with three results (SplitTransform), every
// register of its parameter's own type, next to calling the same C++ functions directly with the same values. The
// ratio of each pair is the invoke path's cost per call (its two argument frames, the descriptor lookups and the
// result write-back); they are printed at the end. A last pair runs the three calls as a chunk on a new cursor
// through the run loop, as an entry point would, next to the three direct calls.
//
// The vec3 loop: a chunk that moves a vector halfway to a target 1,000 times, v := LerpVector( 0.5, v, target ), one
// invoke per iteration with the counter's add, compare and jump, run on a new cursor; next to the same loop as a Lua
// 5.4 function over plain numbers (x = x + ( tx - x ) * 0.5 per component), called from C. Both results are checked.
#include <cmath>
#include <string>
#include <tuple>

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "bench_chunk_world.h"
#include "zelto_system/libraries/mathlib.h"
#include "zelto_system/runtime/invoke_instructions.h"

namespace
{

// Registers: 0 a, 1 b, 2 frac, 3 lerp; 4 v, 5 normal; 6 transform, 7 origin, 8 angle, 9 scale.
const char kDocument[] = "%ov3-text 1 vzelto_c2 {0a77a200-ffb7-471f-a0b3-137267336f06}\n"
						 "{\n"
						 "\tm_DomainIdentifier = \"BenchDomain\"\n"
						 "\tm_Chunks = [ { m_Instructions = [\n"
						 "\t\t{ m_nCode = \"LIBRARY_INVOKE\", m_nInvokeBindingIndex = i32 0 }\n"
						 "\t\t{ m_nCode = \"LIBRARY_INVOKE\", m_nInvokeBindingIndex = i32 1 }\n"
						 "\t\t{ m_nCode = \"LIBRARY_INVOKE\", m_nInvokeBindingIndex = i32 2 }\n"
						 "\t\t{ m_nCode = \"RETURN_VOID\" }\n"
						 "\t] m_Registers = [\n"
						 "\t\t{ m_nReg = i32 0, m_Type = \"ZVAL_FLOAT\" } { m_nReg = i32 1, m_Type = \"ZVAL_FLOAT\" }\n"
						 "\t\t{ m_nReg = i32 2, m_Type = \"ZVAL_FLOAT\" } { m_nReg = i32 3, m_Type = \"ZVAL_FLOAT\" }\n"
						 "\t\t{ m_nReg = i32 4, m_Type = \"ZVAL_VEC3\" } { m_nReg = i32 5, m_Type = \"ZVAL_VEC3\" }\n"
						 "\t\t{ m_nReg = i32 6, m_Type = \"ZVAL_TRANSFORM\" } { m_nReg = i32 7, m_Type = \"ZVAL_VEC3\" }\n"
						 "\t\t{ m_nReg = i32 8, m_Type = \"ZVAL_QANGLE\" } { m_nReg = i32 9, m_Type = \"ZVAL_FLOAT\" }\n"
						 "\t] }\n"
						 // The vec3 loop (below). Registers: 0 i, 1 n, 2 one (ints), 3 v, 4 target (vec3), 5 half (float), 6 the
						 // loop condition.
						 "\t{ m_Instructions = [\n"
						 "\t\t{ m_nCode = \"LIBRARY_INVOKE\", m_nInvokeBindingIndex = i32 3 }\n"
						 "\t\t{ m_nCode = \"ADD\", m_nReg0 = i32 0, m_nReg1 = i32 0, m_nReg2 = i32 2 }\n"
						 "\t\t{ m_nCode = \"LT\", m_nReg0 = i32 6, m_nReg1 = i32 0, m_nReg2 = i32 1 }\n"
						 "\t\t{ m_nCode = \"JUMP_COND\", m_nReg0 = i32 6, m_nDestInstruction = i32 0 }\n"
						 "\t\t{ m_nCode = \"RETURN_VOID\" }\n"
						 "\t] m_Registers = [\n"
						 "\t\t{ m_nReg = i32 0, m_Type = \"ZVAL_INT\" } { m_nReg = i32 1, m_Type = \"ZVAL_INT\" }\n"
						 "\t\t{ m_nReg = i32 2, m_Type = \"ZVAL_INT\" } { m_nReg = i32 3, m_Type = \"ZVAL_VEC3\" }\n"
						 "\t\t{ m_nReg = i32 4, m_Type = \"ZVAL_VEC3\" } { m_nReg = i32 5, m_Type = \"ZVAL_FLOAT\" }\n"
						 "\t\t{ m_nReg = i32 6, m_Type = \"ZVAL_BOOL\" }\n"
						 "\t] } ]\n"
						 "\tm_InvokeBindings = [\n"
						 "\t\t{ m_RegisterMap = { m_Inparams = { flFrac = i32 2, flValueA = i32 0, flValueB = i32 1 }, m_Outparams = { retval = i32 3 } },\n"
						 "\t\t  m_FuncName = \"CZeltoMathlib::LerpFloat\", m_nCellIndex = i32 -1, m_nSrcChunk = i32 0, m_nSrcInstruction = i32 0 }\n"
						 "\t\t{ m_RegisterMap = { m_Inparams = { a = i32 4 }, m_Outparams = { retval = i32 5 } },\n"
						 "\t\t  m_FuncName = \"CZeltoMathlib::NormalizeVector\", m_nCellIndex = i32 -1, m_nSrcChunk = i32 0, m_nSrcInstruction = i32 1 }\n"
						 "\t\t{ m_RegisterMap = { m_Inparams = { transform = i32 6 },\n"
						 "\t\t  m_Outparams = { Origin = i32 7, Angle = i32 8, Scale = i32 9 } },\n"
						 "\t\t  m_FuncName = \"CZeltoMathlib::SplitTransform\", m_nCellIndex = i32 -1, m_nSrcChunk = i32 0, m_nSrcInstruction = i32 2 }\n"
						 "\t\t{ m_RegisterMap = { m_Inparams = { flFrac = i32 5, vecValueA = i32 3, vecValueB = i32 4 }, m_Outparams = { retval = i32 3 } },\n"
						 "\t\t  m_FuncName = \"CZeltoMathlib::LerpVector\", m_nCellIndex = i32 -1, m_nSrcChunk = i32 1, m_nSrcInstruction = i32 0 }\n"
						 "\t]\n"
						 "}\n";

const float kA = 1.5f, kB = 4.0f, kFrac = 0.25f;
const Vector kVector{ 3.0f, 4.0f, 12.0f };
const QAngle kAngle{ 30.0f, 120.0f, -15.0f };

// The chunk loaded, its inputs in their registers.
struct BenchWorld_t : bench::ChunkWorld_t
{
	BenchWorld_t() : ChunkWorld_t( kDocument, sizeof( kDocument ) - 1, "bench/mathlib.vzelto" )
	{
		m_bResolved = m_pCursor != nullptr;
		for ( int i = 1; m_bResolved && i < 3; ++i )
			m_bResolved = Instruction( i ).m_nCode == ZeltoInstructionCode_t::LIBRARY_INVOKE;
		if ( m_bResolved )
			WriteInputs( Frame() );
	}

	static void WriteInputs( CZeltoRegisterFile &frame )
	{
		frame.WriteRegisterFromValue( 0, &kA );
		frame.WriteRegisterFromValue( 1, &kB );
		frame.WriteRegisterFromValue( 2, &kFrac );
		frame.WriteRegisterFromValue( 4, &kVector );
		const CTransform transform = CZeltoMathlib::MakeTransform( kVector, kAngle, 2.0f );
		frame.WriteRegisterFromValue( 6, &transform );
	}

	template <typename T> const T &Register( int r ) { return *static_cast<const T *>( Frame().GetRegisterAddress( r ) ); }

	bool m_bResolved = false; // every invoke of the chunk found its function
};

BenchWorld_t &World()
{
	static BenchWorld_t s_World;
	return s_World;
}

// Runs instruction i of the chunk as LIBRARY_INVOKE does; check says whether its registers hold the direct result.
template <typename Check> void Invoke( benchmark::State &state, int i, Check check )
{
	BenchWorld_t &world = World();
	if ( !world.m_bResolved )
	{
		state.SkipWithError( "the definition did not load with its three invokes" );
		return;
	}
	const ZGDInstruction_t &instruction = world.Instruction( i );
	world.Frame().SetInstructionIndex( i );
	for ( auto _ : state )
	{
		ZeltoExecuteLibraryInvoke( world.m_pCursor, world.m_pDef, &instruction );
		benchmark::ClobberMemory();
	}
	if ( !check( world ) )
		state.SkipWithError( "the invoke did not write the direct call's result" );
}

bool SameVector( const Vector &a, const Vector &b ) { return a.x == b.x && a.y == b.y && a.z == b.z; }

void BM_Invoke_LerpFloat( benchmark::State &state )
{
	Invoke( state, 0, []( BenchWorld_t &world ) { return world.Register<float>( 3 ) == CZeltoMathlib::LerpFloat( kFrac, kA, kB ); } );
}
BENCHMARK( BM_Invoke_LerpFloat );

void BM_Direct_LerpFloat( benchmark::State &state )
{
	float values[ 4 ] = { kA, kB, kFrac, 0.0f };
	for ( auto _ : state )
	{
		benchmark::DoNotOptimize( values );
		values[ 3 ] = CZeltoMathlib::LerpFloat( values[ 2 ], values[ 0 ], values[ 1 ] );
		benchmark::ClobberMemory();
	}
}
BENCHMARK( BM_Direct_LerpFloat );

void BM_Invoke_NormalizeVector( benchmark::State &state )
{
	Invoke( state, 1, []( BenchWorld_t &world ) { return SameVector( world.Register<Vector>( 5 ), CZeltoMathlib::NormalizeVector( kVector ) ); } );
}
BENCHMARK( BM_Invoke_NormalizeVector );

void BM_Direct_NormalizeVector( benchmark::State &state )
{
	Vector values[ 2 ] = { kVector, {} };
	for ( auto _ : state )
	{
		benchmark::DoNotOptimize( values );
		values[ 1 ] = CZeltoMathlib::NormalizeVector( values[ 0 ] );
		benchmark::ClobberMemory();
	}
}
BENCHMARK( BM_Direct_NormalizeVector );

void BM_Invoke_SplitTransform( benchmark::State &state )
{
	Invoke( state, 2, []( BenchWorld_t &world ) {
		const auto [ origin, angle, flScale ] = CZeltoMathlib::SplitTransform( world.Register<CTransform>( 6 ) );
		const QAngle &out = world.Register<QAngle>( 8 );
		return SameVector( world.Register<Vector>( 7 ), origin ) && out.x == angle.x && out.y == angle.y && out.z == angle.z
			&& world.Register<float>( 9 ) == flScale;
	} );
}
BENCHMARK( BM_Invoke_SplitTransform );

void BM_Direct_SplitTransform( benchmark::State &state )
{
	const CTransform transform = CZeltoMathlib::MakeTransform( kVector, kAngle, 2.0f );
	struct
	{
		CTransform m_In;
		Vector m_Origin;
		QAngle m_Angle;
		float m_flScale;
	} values = { transform, {}, {}, 0.0f };
	for ( auto _ : state )
	{
		benchmark::DoNotOptimize( values );
		std::tie( values.m_Origin, values.m_Angle, values.m_flScale ) = CZeltoMathlib::SplitTransform( values.m_In );
		benchmark::ClobberMemory();
	}
}
BENCHMARK( BM_Direct_SplitTransform );

// The chunk from its first instruction on a new cursor, as an entry point runs it: create, run the three invokes and
// the return through the run loop, delete.
void BM_Run_AllThree( benchmark::State &state )
{
	BenchWorld_t &world = World();
	if ( !world.m_bResolved )
	{
		state.SkipWithError( "the definition did not load with its three invokes" );
		return;
	}
	bool bRight = true;
	for ( auto _ : state )
	{
		CZeltoExecCursor *pCursor = world.m_Instance.CreateCursor( nullptr );
		CZeltoRegisterFile &frame = pCursor->GetActiveFrame();
		frame.SetPosition( 0, 0, world.m_pDef->m_Chunks[ 0 ] );
		BenchWorld_t::WriteInputs( frame );
		pCursor->Run( 0, 0, nullptr );
		bRight = pCursor->GetState() == ZELTO_CURSOR_COMPLETED
			&& *static_cast<const float *>( frame.GetRegisterAddress( 3 ) ) == CZeltoMathlib::LerpFloat( kFrac, kA, kB );
		delete pCursor;
		if ( !bRight )
			break;
	}
	if ( !bRight )
		state.SkipWithError( "the chunk did not run to its end with the direct calls' results" );
}
BENCHMARK( BM_Run_AllThree );

void BM_Direct_AllThree( benchmark::State &state )
{
	struct
	{
		float m_flA, m_flB, m_flFrac, m_flLerp;
		Vector m_Vector, m_Normal;
		CTransform m_Transform;
		Vector m_Origin;
		QAngle m_Angle;
		float m_flScale;
	} values = { kA, kB, kFrac, 0.0f, kVector, {}, CZeltoMathlib::MakeTransform( kVector, kAngle, 2.0f ), {}, {}, 0.0f };
	for ( auto _ : state )
	{
		benchmark::DoNotOptimize( values );
		values.m_flLerp = CZeltoMathlib::LerpFloat( values.m_flFrac, values.m_flA, values.m_flB );
		values.m_Normal = CZeltoMathlib::NormalizeVector( values.m_Vector );
		std::tie( values.m_Origin, values.m_Angle, values.m_flScale ) = CZeltoMathlib::SplitTransform( values.m_Transform );
		benchmark::ClobberMemory();
	}
}
BENCHMARK( BM_Direct_AllThree );

// ---- The vec3 loop ----

constexpr int kLoopIterations = 1000;
const Vector kLoopStart{ 100.0f, -50.0f, 25.0f };
const Vector kLoopTarget{ 1.0f, 2.0f, 3.0f };

const char kLuaLoop[] = R"(
function loop( n, x, y, z, tx, ty, tz )
	local i = 0
	while i < n do
		x = x + ( tx - x ) * 0.5
		y = y + ( ty - y ) * 0.5
		z = z + ( tz - z ) * 0.5
		i = i + 1
	end
	return x, y, z
end
)";

// The loop's result as the graph computes it (the library's own function, in floats).
Vector LoopResult()
{
	Vector v = kLoopStart;
	for ( int i = 0; i < kLoopIterations; ++i )
		v = CZeltoMathlib::LerpVector( 0.5f, v, kLoopTarget );
	return v;
}

void BM_Vec3Loop_Run( benchmark::State &state )
{
	BenchWorld_t &world = World();
	if ( !world.m_bResolved || world.m_pDef->m_Chunks[ 1 ]->m_Instructions[ 0 ].m_nCode != ZeltoInstructionCode_t::LIBRARY_INVOKE )
	{
		state.SkipWithError( "the loop did not load with its invoke" );
		return;
	}
	const Vector expected = LoopResult();
	const int32_t nZero = 0, nCount = kLoopIterations, nOne = 1;
	const float flHalf = 0.5f;
	for ( auto _ : state )
	{
		CZeltoExecCursor *pCursor = world.m_Instance.CreateCursor( nullptr );
		CZeltoRegisterFile &frame = pCursor->GetActiveFrame();
		frame.SetPosition( 1, 0, world.m_pDef->m_Chunks[ 1 ] );
		frame.WriteRegisterFromValue( 0, &nZero );
		frame.WriteRegisterFromValue( 1, &nCount );
		frame.WriteRegisterFromValue( 2, &nOne );
		frame.WriteRegisterFromValue( 3, &kLoopStart );
		frame.WriteRegisterFromValue( 4, &kLoopTarget );
		frame.WriteRegisterFromValue( 5, &flHalf );
		pCursor->Run( 1, 0, nullptr );
		const bool bRight = pCursor->GetState() == ZELTO_CURSOR_COMPLETED && SameVector( *static_cast<const Vector *>( frame.GetRegisterAddress( 3 ) ), expected );
		delete pCursor;
		if ( !bRight )
		{
			state.SkipWithError( "the graph's loop gave another result" );
			break;
		}
	}
}
BENCHMARK( BM_Vec3Loop_Run );

void BM_Vec3Loop_Lua( benchmark::State &state )
{
	lua_State *L = luaL_newstate();
	if ( luaL_dostring( L, kLuaLoop ) != LUA_OK )
	{
		state.SkipWithError( lua_tostring( L, -1 ) );
		lua_close( L );
		return;
	}
	lua_getglobal( L, "loop" );
	const int nFunction = luaL_ref( L, LUA_REGISTRYINDEX );
	// Lua computes in doubles: its result is near the float one, not equal to it.
	const Vector expected = LoopResult();
	for ( auto _ : state )
	{
		lua_rawgeti( L, LUA_REGISTRYINDEX, nFunction );
		lua_pushinteger( L, kLoopIterations );
		for ( const Vector *pVector : { &kLoopStart, &kLoopTarget } )
		{
			lua_pushnumber( L, pVector->x );
			lua_pushnumber( L, pVector->y );
			lua_pushnumber( L, pVector->z );
		}
		lua_call( L, 7, 3 );
		const bool bRight = std::fabs( lua_tonumber( L, -3 ) - expected.x ) < 1e-4 && std::fabs( lua_tonumber( L, -2 ) - expected.y ) < 1e-4
			&& std::fabs( lua_tonumber( L, -1 ) - expected.z ) < 1e-4;
		lua_pop( L, 3 );
		if ( !bRight )
		{
			state.SkipWithError( "Lua's loop gave another result" );
			break;
		}
	}
	lua_close( L );
}
BENCHMARK( BM_Vec3Loop_Lua );

} // namespace

int main( int argc, char **argv )
{
	benchmark::Initialize( &argc, argv );
	if ( benchmark::ReportUnrecognizedArguments( argc, argv ) )
		return 1;
	CBenchModule module;
	bench::CRatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks( &reporter );
	reporter.PrintRatio( "BM_Invoke_LerpFloat", "BM_Direct_LerpFloat", "LerpFloat, LIBRARY_INVOKE / direct call", "" );
	reporter.PrintRatio( "BM_Invoke_NormalizeVector", "BM_Direct_NormalizeVector", "NormalizeVector, LIBRARY_INVOKE / direct call", "" );
	reporter.PrintRatio( "BM_Invoke_SplitTransform", "BM_Direct_SplitTransform", "SplitTransform, LIBRARY_INVOKE / direct call", "" );
	reporter.PrintRatio( "BM_Run_AllThree", "BM_Direct_AllThree", "all three, run on a new cursor / direct calls", "" );
	reporter.PrintRatio( "BM_Vec3Loop_Run", "BM_Vec3Loop_Lua", "vec3 loop with one invoke per iteration / Lua", " (aim: under 0.8)" );
	benchmark::Shutdown();
	return 0;
}
