// Invoking a bound function from a chunk: LIBRARY_INVOKE of a function of three float inputs and one float output,
// all four registers of the parameters' own types, next to calling the same C++ function through a std::function
// with the same arguments. The invoke path's cost is its two argument frames and the copy rules between registers
// and frames (inputs in place, the result written into its register); it allocates nothing. The ratio of the two is
// printed at the end; the aim is under 4.
//
// A third run calls the function from a call site whose input c is an int register: that call reads its register
// map and converts c into a value of the frame's own, which is what a call costs off the planned road.
#include <functional>

#include <benchmark/benchmark.h>

#include "bench_chunk_world.h"
#include "zelto_system/runtime/bound_function.h"
#include "zelto_system/runtime/invoke_instructions.h"

namespace
{

// Out of line, so that neither side inlines the function itself.
__attribute__( ( noinline ) ) float MulAdd( float a, float b, float c )
{
	return a * b + c;
}

#define FLOAT_PARAM( name ) { OV3_MEMBER_NAME( name ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr }
const ZeltoBindingParam_t kArgs[] = { FLOAT_PARAM( "a" ), FLOAT_PARAM( "b" ), FLOAT_PARAM( "c" ) };
const ZeltoBindingParam_t kResult[] = { FLOAT_PARAM( "retval" ) };
ZeltoBindingParamList_t Args() { return ZeltoMakeBindingParamList( kArgs ); }
ZeltoBindingParamList_t Result() { return ZeltoMakeBindingParamList( kResult ); }
const ZeltoFunctionBinding_t s_Bindings[] = {
	{ "CBenchLib::MulAdd", "Mul Add", "", &Args, &Result, 0, nullptr, ZELTO_BINDING_FLAG_LIBRARY | ZELTO_BINDING_REQUIRES_BASE_OBSERVABLE, 0,
		&ZeltoInvokeValueFunction<&MulAdd> },
};
ZeltoFunctionBindingRegistration_t s_BindingNode = { nullptr, "BenchDomain", 0, 1, s_Bindings, 0, nullptr, "CBenchLib", 0, 0, 0 };

// One chunk: registers a, b, c and out; out := MulAdd( a, b, c ).
const char kDocument[] = "%ov3-text 1 vzelto_c2 {0a77a200-ffb7-471f-a0b3-137267336f06}\n"
						 "{\n"
						 "\tm_DomainIdentifier = \"BenchDomain\"\n"
						 "\tm_Chunks = [ { m_Instructions = [\n"
						 "\t\t{ m_nCode = \"LIBRARY_INVOKE\", m_nInvokeBindingIndex = i32 0 }\n"
						 "\t\t{ m_nCode = \"LIBRARY_INVOKE\", m_nInvokeBindingIndex = i32 1 }\n"
						 "\t\t{ m_nCode = \"RETURN_VOID\" }\n"
						 "\t] m_Registers = [\n"
						 "\t\t{ m_nReg = i32 0, m_Type = \"ZVAL_FLOAT\" } { m_nReg = i32 1, m_Type = \"ZVAL_FLOAT\" }\n"
						 "\t\t{ m_nReg = i32 2, m_Type = \"ZVAL_FLOAT\" } { m_nReg = i32 3, m_Type = \"ZVAL_FLOAT\" }\n"
						 "\t\t{ m_nReg = i32 4, m_Type = \"ZVAL_INT\" }\n"
						 "\t] } ]\n"
						 "\tm_InvokeBindings = [\n"
						 "\t\t{ m_RegisterMap = { m_Inparams = { a = i32 0, b = i32 1, c = i32 2 }, m_Outparams = { retval = i32 3 } },\n"
						 "\t\t  m_FuncName = \"CBenchLib::MulAdd\", m_nCellIndex = i32 -1, m_nSrcChunk = i32 0, m_nSrcInstruction = i32 0 }\n"
						 "\t\t{ m_RegisterMap = { m_Inparams = { a = i32 0, b = i32 1, c = i32 4 }, m_Outparams = { retval = i32 3 } },\n"
						 "\t\t  m_FuncName = \"CBenchLib::MulAdd\", m_nCellIndex = i32 -1, m_nSrcChunk = i32 0, m_nSrcInstruction = i32 1 }\n"
						 "\t]\n"
						 "}\n";

// The chunk loaded, with a, b and c set in registers 0 to 2 and the int 3 in register 4.
struct BenchWorld_t : bench::ChunkWorld_t
{
	BenchWorld_t() : ChunkWorld_t( kDocument, sizeof( kDocument ) - 1, "bench/invoke.vzelto", &s_BindingNode )
	{
		if ( !m_pCursor )
			return;
		const float values[] = { 1.5f, 2.0f, 0.25f };
		for ( int r = 0; r < 3; ++r )
			Frame().WriteRegisterFromValue( r, &values[ r ] );
		const int32_t nInt = 3;
		Frame().WriteRegisterFromValue( 4, &nInt );
	}
	float Result() { return *static_cast<const float *>( Frame().GetRegisterAddress( 3 ) ); }
};

BenchWorld_t &World()
{
	static BenchWorld_t s_World;
	return s_World;
}

void Invoke( benchmark::State &state, int i, float flExpected )
{
	BenchWorld_t &world = World();
	if ( !world.m_pCursor )
	{
		state.SkipWithError( "the definition did not load" );
		return;
	}
	const ZGDInstruction_t &instruction = world.Instruction( i );
	for ( auto _ : state )
	{
		ZeltoExecuteLibraryInvoke( world.m_pCursor, world.m_pDef, &instruction );
		benchmark::ClobberMemory();
	}
	if ( world.Result() != flExpected )
		state.SkipWithError( "the invoke did not write its result" );
}

void BM_LibraryInvoke( benchmark::State &state )
{
	Invoke( state, 0, MulAdd( 1.5f, 2.0f, 0.25f ) );
}
BENCHMARK( BM_LibraryInvoke );

void BM_LibraryInvoke_ConvertedInput( benchmark::State &state )
{
	Invoke( state, 1, MulAdd( 1.5f, 2.0f, 3.0f ) );
}
BENCHMARK( BM_LibraryInvoke_ConvertedInput );

void BM_StdFunction( benchmark::State &state )
{
	std::function<float( float, float, float )> function( &MulAdd );
	float registers[ 4 ] = { 1.5f, 2.0f, 0.25f, 0.0f };
	for ( auto _ : state )
	{
		benchmark::DoNotOptimize( function );
		registers[ 3 ] = function( registers[ 0 ], registers[ 1 ], registers[ 2 ] );
		benchmark::ClobberMemory();
	}
}
BENCHMARK( BM_StdFunction );

} // namespace

int main( int argc, char **argv )
{
	benchmark::Initialize( &argc, argv );
	if ( benchmark::ReportUnrecognizedArguments( argc, argv ) )
		return 1;
	CBenchModule module;
	bench::CRatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks( &reporter );
	reporter.PrintRatio( "BM_LibraryInvoke", "BM_StdFunction", "LIBRARY_INVOKE / std::function", " (aim: under 4)" );
	benchmark::Shutdown();
	return 0;
}
