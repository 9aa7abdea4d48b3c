// The interpreter on a loop of integer and float arithmetic with a compare and a jump, run on a cursor, next to the
// same loop as a Lua 5.4 function called from C (Debian's liblua5.4-dev). Both run 1,500 iterations per call and
// both results are checked; the counter "per_loop" is the time of one loop iteration.
//
//   i = 0, acc = 0, f = 0.0
//   while i < 1500: acc = acc + i; f = f * 0.5 + 1.25; i = i + 1
//   result acc (1,123,500), and f (2.5)
//
// The graph runs it in six instructions per iteration (ADD_INT, MUL_FLOAT, ADD_FLOAT, ADD_INT, LT_INT, JUMP_COND),
// 9,008 in all, inside the run budget of 10,000. Every instruction has its debug record, as compiled graphs have, so
// the run loop takes its usual path through the history call. Lua's loop compiles to the same six operations.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "bench_module.h"

#include "foundation/documents/ov3.h"
#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "kovo0/ov3_file.h"
#include "kovo0/utlbuffer.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"

namespace
{

constexpr int kLoopIterations = 1500;
constexpr int32_t kExpectedSum = kLoopIterations * ( kLoopIterations - 1 ) / 2;
constexpr float kExpectedFloat = 2.5f;
constexpr int kFloatRegister = 4;

// Registers: 0 i, 1 n, 2 acc, 3 one (ints), 4 f, 5 half, 6 step (floats), 7 the loop condition.
const char kGraphDocument[] = R"(%ov3-text 1 vzelto_c2 {0a77a200-ffb7-471f-a0b3-137267336f06}
{
	m_DomainIdentifier = "BenchDomain"
	m_DomainSubType = "ZVAL_VOID"
	m_Chunks = [
		{
			m_Instructions = [
				{ m_nCode = "GET_CONST", m_nReg0 = i32 0, m_nConstIdx = i32 0 }
				{ m_nCode = "GET_CONST", m_nReg0 = i32 1, m_nConstIdx = i32 1 }
				{ m_nCode = "GET_CONST", m_nReg0 = i32 2, m_nConstIdx = i32 0 }
				{ m_nCode = "GET_CONST", m_nReg0 = i32 3, m_nConstIdx = i32 2 }
				{ m_nCode = "GET_CONST", m_nReg0 = i32 4, m_nConstIdx = i32 3 }
				{ m_nCode = "GET_CONST", m_nReg0 = i32 5, m_nConstIdx = i32 4 }
				{ m_nCode = "GET_CONST", m_nReg0 = i32 6, m_nConstIdx = i32 5 }
				{ m_nCode = "ADD", m_nReg0 = i32 2, m_nReg1 = i32 2, m_nReg2 = i32 0 }
				{ m_nCode = "MUL", m_nReg0 = i32 4, m_nReg1 = i32 4, m_nReg2 = i32 5 }
				{ m_nCode = "ADD", m_nReg0 = i32 4, m_nReg1 = i32 4, m_nReg2 = i32 6 }
				{ m_nCode = "ADD", m_nReg0 = i32 0, m_nReg1 = i32 0, m_nReg2 = i32 3 }
				{ m_nCode = "LT", m_nReg0 = i32 7, m_nReg1 = i32 0, m_nReg2 = i32 1 }
				{ m_nCode = "JUMP_COND", m_nReg0 = i32 7, m_nDestInstruction = i32 7 }
				{ m_nCode = "RETURN_VALUE", m_nReg0 = i32 2 }
			]
			m_Registers = [
				{ m_nReg = i32 0, m_Type = "ZVAL_INT", m_OriginName = "i" }
				{ m_nReg = i32 1, m_Type = "ZVAL_INT", m_OriginName = "n" }
				{ m_nReg = i32 2, m_Type = "ZVAL_INT", m_OriginName = "acc" }
				{ m_nReg = i32 3, m_Type = "ZVAL_INT", m_OriginName = "one" }
				{ m_nReg = i32 4, m_Type = "ZVAL_FLOAT", m_OriginName = "f" }
				{ m_nReg = i32 5, m_Type = "ZVAL_FLOAT", m_OriginName = "half" }
				{ m_nReg = i32 6, m_Type = "ZVAL_FLOAT", m_OriginName = "step" }
				{ m_nReg = i32 7, m_Type = "ZVAL_BOOL", m_OriginName = "again" }
			]
			m_InstructionDebugInfos = [
				{ m_nFlowNodeID = i32 1, m_nValueNodeID = i32 -1 }
				{ m_nFlowNodeID = i32 1, m_nValueNodeID = i32 -1 }
				{ m_nFlowNodeID = i32 1, m_nValueNodeID = i32 -1 }
				{ m_nFlowNodeID = i32 1, m_nValueNodeID = i32 -1 }
				{ m_nFlowNodeID = i32 1, m_nValueNodeID = i32 -1 }
				{ m_nFlowNodeID = i32 1, m_nValueNodeID = i32 -1 }
				{ m_nFlowNodeID = i32 1, m_nValueNodeID = i32 -1 }
				{ m_nFlowNodeID = i32 2, m_nValueNodeID = i32 -1 }
				{ m_nFlowNodeID = i32 3, m_nValueNodeID = i32 -1 }
				{ m_nFlowNodeID = i32 3, m_nValueNodeID = i32 -1 }
				{ m_nFlowNodeID = i32 4, m_nValueNodeID = i32 -1 }
				{ m_nFlowNodeID = i32 5, m_nValueNodeID = i32 -1 }
				{ m_nFlowNodeID = i32 5, m_nValueNodeID = i32 -1 }
				{ m_nFlowNodeID = i32 6, m_nValueNodeID = i32 -1 }
			]
		}
	]
	m_Constants = [
		{ m_Type = "ZVAL_INT", m_Value = i32 0 }
		{ m_Type = "ZVAL_INT", m_Value = i32 1500 }
		{ m_Type = "ZVAL_INT", m_Value = i32 1 }
		{ m_Type = "ZVAL_FLOAT", m_Value = f32 0 }
		{ m_Type = "ZVAL_FLOAT", m_Value = f32 0.5 }
		{ m_Type = "ZVAL_FLOAT", m_Value = f32 1.25 }
	]
}
)";

const char kLuaLoop[] = R"(
function loop( n )
	local i, acc, f = 0, 0, 0.0
	while i < n do
		acc = acc + i
		f = f * 0.5 + 1.25
		i = i + 1
	end
	return acc, f
end
)";

class CBenchInstance final : public CBaseZeltoGraphInstance
{
public:
	const char *GetDomainName() const override { return "BenchDomain"; }
};

// The module as a host starts it, and the loop graph loaded, laid out and specialised, with an instance over it.
struct BenchWorld_t
{
	BenchWorld_t()
	{
		CUtlBuffer buffer( kGraphDocument, int( sizeof( kGraphDocument ) - 1 ), CUtlBuffer::READ_ONLY );
		CBufferString error;
		if ( !LoadOV3( &m_Arena, &error, buffer, &OV3_FORMAT_VZELTO_C2, "bench/loop.vzelto", 0 ) )
		{
			fprintf( stderr, "the loop graph does not decode: %s\n", error.Get() );
			return;
		}
		m_Binding.m_pData = ZeltoGetModuleDomainScopeLoader()->LoadGraphDef( &m_Binding, m_Arena.Root(), nullptr );
		m_Instance.m_hDef.AssignBinding( &m_Binding );
	}

	// The instructions the loop runs on: the typed codes, nothing turned into NOP.
	bool IsSpecialised() const
	{
		const CZeltoGraphDef *pDef = m_Instance.GetGraphDef();
		if ( !pDef || pDef->m_Chunks.Count() != 1 )
			return false;
		const CUtlLeanVector<ZGDInstruction_t> &code = pDef->m_Chunks[ 0 ]->m_Instructions;
		using Code = ZeltoInstructionCode_t;
		return code.Count() == 14 && code[ 7 ].m_nCode == Code::ADD_INT && code[ 8 ].m_nCode == Code::MUL_FLOAT && code[ 9 ].m_nCode == Code::ADD_FLOAT
			&& code[ 11 ].m_nCode == Code::LT_INT;
	}

	CBenchModule m_Module;
	COV3Arena m_Arena;
	ResourceNameRecord_t m_Name{ "bench/loop.vzelto" };
	ResourceBinding_t m_Binding{ nullptr, &m_Name, 0, { 1 } };
	CBenchInstance m_Instance;
};

BenchWorld_t &World()
{
	static BenchWorld_t s_World;
	return s_World;
}

void SetPerLoopCounter( benchmark::State &state )
{
	state.counters[ "per_loop" ] =
		benchmark::Counter( double( kLoopIterations ), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert );
}

// One call of the chunk on a new cursor, as an entry point runs: create, run to completion, read the result, delete.
void BM_InterpreterLoop( benchmark::State &state )
{
	BenchWorld_t &world = World();
	if ( !world.IsSpecialised() )
	{
		state.SkipWithError( "the loop graph did not load with its typed codes" );
		return;
	}
	CZeltoVariant result;
	ZeltoCursorRunArgs_t args;
	args.m_pResult = &result;
	for ( auto _ : state )
	{
		CZeltoExecCursor *pCursor = world.m_Instance.CreateCursor( nullptr );
		pCursor->Run( 0, 0, &args );
		const float *pFloat = static_cast<const float *>( pCursor->GetActiveFrame().GetRegisterAddress( kFloatRegister ) );
		const bool bRight = pCursor->GetState() == ZELTO_CURSOR_COMPLETED && result.GetValueType() == ZVAL_INT
			&& *static_cast<const int32_t *>( result.GetDataPointer() ) == kExpectedSum && pFloat && *pFloat == kExpectedFloat;
		delete pCursor;
		if ( !bRight )
		{
			state.SkipWithError( "the graph's loop gave another result" );
			break;
		}
	}
	SetPerLoopCounter( state );
}
BENCHMARK( BM_InterpreterLoop );

// The same loop as a Lua function, called from C with the iteration count, both results checked.
void BM_LuaLoop( benchmark::State &state )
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
	for ( auto _ : state )
	{
		lua_rawgeti( L, LUA_REGISTRYINDEX, nFunction );
		lua_pushinteger( L, kLoopIterations );
		lua_call( L, 1, 2 );
		const bool bRight = lua_tointeger( L, -2 ) == kExpectedSum && lua_tonumber( L, -1 ) == double( kExpectedFloat );
		lua_pop( L, 2 );
		if ( !bRight )
		{
			state.SkipWithError( "Lua's loop gave another result" );
			break;
		}
	}
	SetPerLoopCounter( state );
	lua_close( L );
}
BENCHMARK( BM_LuaLoop );

} // namespace

BENCHMARK_MAIN();
