// A typical breakpoint condition, health < 10 && name == 'boss' || (x * 2 + y) > 100, through the expression
// language next to Lua 5.4 doing the same work:
//   - parse, bind the variables by name and evaluate (Lua: luaL_loadstring the same condition and run it, its
//     globals found by name);
//   - evaluate an already parsed condition, binding by name (Lua: run an already loaded chunk); the language
//     evaluates both operands of "&&" and "||" where Lua skips the right one when the left decides, so a second
//     Lua chunk evaluates every operand first, the same work;
//   - create and free the four recognizers alone, what every parse paid before parses kept them.
// The variables hold health 5, name "boss", x 60, y 1 (Lua: globals of the same values, set once); every iteration
// on both sides checks that the condition holds. Run ours and the peer interleaved on one core and compare
// medians, e.g.
//   taskset -c 3 generic_expr_bench --benchmark_enable_random_interleaving=true --benchmark_repetitions=10
//     --benchmark_report_aggregates_only=true
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "foundation/documents/ov3_node.h"
#include "generic_exprLexer.h"
#include "generic_exprParser.h"
#include "kovo0/bufferstring.h"
#include "mathlib/extended/generic_expr.h"
#include "mathlib/extended/generic_expr_driver.h"
#include "mathlib/extended/generic_expr_eval.h"

namespace
{

const char CONDITION[] = "health < 10 && name == 'boss' || (x * 2 + y) > 100";
const char LUA_CONDITION[] = "return health < 10 and name == 'boss' or (x * 2 + y) > 100";
const char LUA_CONDITION_EVERY_OPERAND[] = "local a, b, c = health < 10, name == 'boss', (x * 2 + y) > 100 return a and b or c";

// The values of the condition's variables, found by name as the debugger finds instance variables.
struct Variables
{
	Variables()
	{
		for ( Orvane3 &node : m_Nodes )
			node.InitNull();
		m_Nodes[ 0 ].SetInt64( 5 );
		m_Nodes[ 1 ].SetString( "boss" );
		m_Nodes[ 2 ].SetInt64( 60 );
		m_Nodes[ 3 ].SetInt64( 1 );
	}
	~Variables()
	{
		for ( Orvane3 &node : m_Nodes )
			node.ReleaseValue();
	}
	Orvane3 *Find( const char *pName )
	{
		for ( int i = 0; i < 4; ++i )
		{
			if ( strcmp( s_Names[ i ], pName ) == 0 )
				return &m_Nodes[ i ];
		}
		return nullptr;
	}
	// One slot per variable symbol of the expression.
	int Bind( const CGenericExpr &expr, Orvane3 **ppSlots )
	{
		const int nCount = expr.GetVariableCount();
		for ( int i = 0; i < nCount; ++i )
			ppSlots[ i ] = Find( expr.GetVariableSymbols().String( CUtlSymbol( UtlSymId_t( i ) ) ) );
		return nCount;
	}

	static constexpr const char *s_Names[ 4 ] = { "health", "name", "x", "y" };
	Orvane3 m_Nodes[ 4 ];
};

bool Evaluate( const CGenericExpr &expr, Variables &variables, CBufferString &err )
{
	Orvane3 *slots[ 8 ];
	const GenericExprEvalContext_t context = { slots, variables.Bind( expr, slots ), false };
	Orvane3 out;
	out.InitNull();
	const bool bResult = EvaluateGenericExpr( context, expr.GetRoot(), &out, err ) == 0 && out.GetBool();
	out.ReleaseValue();
	return bResult;
}

void BM_ExprParseAndEvaluate( benchmark::State &state )
{
	Variables variables;
	CBufferString err;
	for ( auto _ : state )
	{
		CGenericExpr expr;
		if ( !expr.Parse( CONDITION, &err ) || !Evaluate( expr, variables, err ) )
		{
			state.SkipWithError( "the condition does not hold" );
			break;
		}
	}
}
BENCHMARK( BM_ExprParseAndEvaluate );

void BM_ExprEvaluateParsed( benchmark::State &state )
{
	Variables variables;
	CBufferString err;
	CGenericExpr expr;
	if ( !expr.Parse( CONDITION, &err ) || !Evaluate( expr, variables, err ) )
		state.SkipWithError( "the condition does not hold" );
	for ( auto _ : state )
	{
		if ( !Evaluate( expr, variables, err ) )
		{
			state.SkipWithError( "the condition does not hold" );
			break;
		}
	}
}
BENCHMARK( BM_ExprEvaluateParsed );

void BM_ExprRecognizersOnly( benchmark::State &state )
{
	for ( auto _ : state )
	{
		CGenericExprRecognizers recognizers;
		recognizers.m_pInput = antlr3StringStreamNew( reinterpret_cast<pANTLR3_UINT8>( const_cast<char *>( CONDITION ) ), ANTLR3_ENC_8BIT,
			ANTLR3_UINT32( sizeof( CONDITION ) - 1 ), reinterpret_cast<pANTLR3_UINT8>( const_cast<char *>( GENERIC_EXPR_INPUT_NAME ) ) );
		recognizers.m_pLexer = generic_exprLexerNew( recognizers.m_pInput );
		recognizers.m_pTokens = antlr3CommonTokenStreamSourceNew( ANTLR3_SIZE_HINT, TOKENSOURCE( recognizers.m_pLexer ) );
		recognizers.m_pParser = generic_exprParserNew( recognizers.m_pTokens );
		benchmark::DoNotOptimize( recognizers.m_pParser );
	}
}
BENCHMARK( BM_ExprRecognizersOnly );

lua_State *NewLuaState()
{
	lua_State *L = luaL_newstate();
	lua_pushinteger( L, 5 );
	lua_setglobal( L, "health" );
	lua_pushstring( L, "boss" );
	lua_setglobal( L, "name" );
	lua_pushinteger( L, 60 );
	lua_setglobal( L, "x" );
	lua_pushinteger( L, 1 );
	lua_setglobal( L, "y" );
	return L;
}

bool RunLuaChunk( lua_State *L )
{
	const bool bOk = lua_pcall( L, 0, 1, 0 ) == LUA_OK && lua_toboolean( L, -1 );
	lua_pop( L, 1 );
	return bOk;
}

void BM_LuaLoadAndRun( benchmark::State &state )
{
	lua_State *L = NewLuaState();
	for ( auto _ : state )
	{
		if ( luaL_loadstring( L, LUA_CONDITION ) != LUA_OK || !RunLuaChunk( L ) )
		{
			state.SkipWithError( "the condition does not hold" );
			break;
		}
	}
	lua_close( L );
}
BENCHMARK( BM_LuaLoadAndRun );

void LuaRunLoaded( benchmark::State &state, const char *pChunk )
{
	lua_State *L = NewLuaState();
	if ( luaL_loadstring( L, pChunk ) != LUA_OK )
		state.SkipWithError( "luaL_loadstring failed" );
	for ( auto _ : state )
	{
		lua_pushvalue( L, -1 );
		if ( !RunLuaChunk( L ) )
		{
			state.SkipWithError( "the condition does not hold" );
			break;
		}
	}
	lua_close( L );
}

void BM_LuaRunLoaded( benchmark::State &state )
{
	LuaRunLoaded( state, LUA_CONDITION );
}
BENCHMARK( BM_LuaRunLoaded );

void BM_LuaRunLoadedEveryOperand( benchmark::State &state )
{
	LuaRunLoaded( state, LUA_CONDITION_EVERY_OPERAND );
}
BENCHMARK( BM_LuaRunLoadedEveryOperand );

} // namespace

BENCHMARK_MAIN();
