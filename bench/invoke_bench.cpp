// Invoking a bound function from a chunk: LIBRARY_INVOKE of a function of three float inputs and one float output,
// all four registers of the parameters' own types, next to calling the same C++ function through a std::function
// with the same arguments. The invoke path's cost is its two argument frames and the copy rules between registers
// and frames (inputs in place, the result written into its register); it allocates nothing. The ratio of the two is
// printed at the end; the aim is under 4.
//
// A second pair runs the invokes through the run loop: a chunk of 32 of them on a new cursor, as an entry point runs
// it, less the same run of a chunk that only returns (the cursor's creation, start and end, which the peer does not
// pay), per invoke, next to 32 calls of the std::function.
//
// A last run calls the function from a call site whose input c is an int register: that call reads its register
// map and converts c into a value of the frame's own, which is what a call costs off the planned road.
#include <functional>
#include <string>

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

constexpr int kRunInvokes = 32;

// Chunk 0: registers a, b, c and out; out := MulAdd( a, b, c ), then the same with c from the int register 4.
// Chunk 1: the same registers and kRunInvokes times out := MulAdd( a, b, c ); chunk 2: the registers and a return.
std::string Document()
{
	const std::string registers = "\t\t{ m_nReg = i32 0, m_Type = \"ZVAL_FLOAT\" } { m_nReg = i32 1, m_Type = \"ZVAL_FLOAT\" }\n"
								  "\t\t{ m_nReg = i32 2, m_Type = \"ZVAL_FLOAT\" } { m_nReg = i32 3, m_Type = \"ZVAL_FLOAT\" }\n"
								  "\t\t{ m_nReg = i32 4, m_Type = \"ZVAL_INT\" }\n";
	auto invoke = []( int nBinding ) { return "\t\t{ m_nCode = \"LIBRARY_INVOKE\", m_nInvokeBindingIndex = i32 " + std::to_string( nBinding ) + " }\n"; };
	auto binding = []( const char *pszC, int nChunk, int nInstruction ) {
		return "\t\t{ m_RegisterMap = { m_Inparams = { a = i32 0, b = i32 1, c = i32 " + std::string( pszC ) +
			" }, m_Outparams = { retval = i32 3 } },\n\t\t  m_FuncName = \"CBenchLib::MulAdd\", m_nCellIndex = i32 -1, m_nSrcChunk = i32 " +
			std::to_string( nChunk ) + ", m_nSrcInstruction = i32 " + std::to_string( nInstruction ) + " }\n";
	};
	std::string text = "%ov3-text 1 vzelto_c2 {0a77a200-ffb7-471f-a0b3-137267336f06}\n{\n\tm_DomainIdentifier = \"BenchDomain\"\n\tm_Chunks = [\n";
	text += "\t{ m_Instructions = [\n" + invoke( 0 ) + invoke( 1 ) + "\t\t{ m_nCode = \"RETURN_VOID\" }\n\t] m_Registers = [\n" + registers + "\t] }\n";
	text += "\t{ m_Instructions = [\n";
	for ( int i = 0; i < kRunInvokes; ++i )
		text += invoke( 2 + i );
	text += "\t\t{ m_nCode = \"RETURN_VOID\" }\n\t] m_Registers = [\n" + registers + "\t] }\n";
	text += "\t{ m_Instructions = [ { m_nCode = \"RETURN_VOID\" } ] m_Registers = [\n" + registers + "\t] }\n";
	text += "\t]\n\tm_InvokeBindings = [\n" + binding( "2", 0, 0 ) + binding( "4", 0, 1 );
	for ( int i = 0; i < kRunInvokes; ++i )
		text += binding( "2", 1, i );
	return text + "\t]\n}\n";
}

const std::string kDocument = Document();

// The chunk loaded, with a, b and c set in registers 0 to 2 and the int 3 in register 4.
struct BenchWorld_t : bench::ChunkWorld_t
{
	BenchWorld_t() : ChunkWorld_t( kDocument.data(), kDocument.size(), "bench/invoke.vzelto", &s_BindingNode )
	{
		if ( !m_pCursor )
			return;
		WriteInputs( Frame() );
		for ( int i = 0; i < kRunInvokes; ++i )
			m_bRunResolved = m_bRunResolved && m_pDef->m_Chunks[ 1 ]->m_Instructions[ i ].m_nCode == ZeltoInstructionCode_t::LIBRARY_INVOKE;
	}
	static void WriteInputs( CZeltoRegisterFile &frame )
	{
		const float values[] = { 1.5f, 2.0f, 0.25f };
		for ( int r = 0; r < 3; ++r )
			frame.WriteRegisterFromValue( r, &values[ r ] );
		const int32_t nInt = 3;
		frame.WriteRegisterFromValue( 4, &nInt );
	}
	bool m_bRunResolved = true; // every invoke of chunk 1 found its function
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

// Chunk c from its first instruction on a new cursor, as an entry point runs it: create, write the inputs, run to the
// return through the run loop, check, delete.
void Run( benchmark::State &state, int c, float flExpected )
{
	BenchWorld_t &world = World();
	if ( !world.m_pCursor || !world.m_bRunResolved )
	{
		state.SkipWithError( "the definition did not load with its invokes" );
		return;
	}
	for ( auto _ : state )
	{
		CZeltoExecCursor *pCursor = world.m_Instance.CreateCursor( nullptr );
		CZeltoRegisterFile &frame = pCursor->GetActiveFrame();
		frame.SetPosition( c, 0, world.m_pDef->m_Chunks[ c ] );
		BenchWorld_t::WriteInputs( frame );
		pCursor->Run( c, 0, nullptr );
		const bool bRight = pCursor->GetState() == ZELTO_CURSOR_COMPLETED && *static_cast<const float *>( frame.GetRegisterAddress( 3 ) ) == flExpected;
		delete pCursor;
		if ( !bRight )
		{
			state.SkipWithError( "the chunk did not run to its end with the direct call's result" );
			break;
		}
	}
}

void BM_Run_Invokes( benchmark::State &state )
{
	Run( state, 1, MulAdd( 1.5f, 2.0f, 0.25f ) );
}
BENCHMARK( BM_Run_Invokes );

// The same run without invokes: the register left as it was written (0).
void BM_Run_ReturnOnly( benchmark::State &state )
{
	Run( state, 2, 0.0f );
}
BENCHMARK( BM_Run_ReturnOnly );

void BM_StdFunction_Calls( benchmark::State &state )
{
	std::function<float( float, float, float )> function( &MulAdd );
	float registers[ 4 ] = { 1.5f, 2.0f, 0.25f, 0.0f };
	for ( auto _ : state )
	{
		for ( int i = 0; i < kRunInvokes; ++i )
		{
			benchmark::DoNotOptimize( function );
			registers[ 3 ] = function( registers[ 0 ], registers[ 1 ], registers[ 2 ] );
			benchmark::ClobberMemory();
		}
		if ( registers[ 3 ] != MulAdd( 1.5f, 2.0f, 0.25f ) )
		{
			state.SkipWithError( "the call did not give its result" );
			break;
		}
	}
}
BENCHMARK( BM_StdFunction_Calls );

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
	if ( registers[ 3 ] != MulAdd( 1.5f, 2.0f, 0.25f ) )
		state.SkipWithError( "the call did not give its result" );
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
	const auto &times = reporter.m_Times;
	if ( times.count( "BM_Run_Invokes" ) && times.count( "BM_Run_ReturnOnly" ) && times.count( "BM_StdFunction_Calls" ) )
		printf( "LIBRARY_INVOKE through the run loop (run less the return-only run) / std::function: %.2f\n",
			( times.at( "BM_Run_Invokes" ) - times.at( "BM_Run_ReturnOnly" ) ) / times.at( "BM_StdFunction_Calls" ) );
	benchmark::Shutdown();
	return 0;
}
