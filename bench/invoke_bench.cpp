// Invoking a bound function from a chunk: LIBRARY_INVOKE of a function of three float inputs and one float output,
// all four registers of the parameters' own types, next to calling the same C++ function through a std::function
// with the same arguments. The invoke path's cost is its two argument frames and the copy rules between registers
// and frames (inputs in place, the result written into its register); it allocates nothing. The ratio of the two is
// printed at the end; the aim is under 4.
//
// A third run calls the function from a call site whose input c is an int register: that call reads its register
// map and converts c into a value of the frame's own, which is what a call costs off the planned road.
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_module.h"
#include "engine/resource_handle_service.h"
#include "foundation/documents/ov3.h"
#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "kovo0/ov3_file.h"
#include "kovo0/strtools.h"
#include "kovo0/utlbuffer.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/runtime/bound_function.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/invoke_instructions.h"
#include "zelto_system/system/engine_interfaces.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/values/schema_registration.h"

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

class CBenchDomainLoader final : public CZeltoDomainScopeLoader
{
public:
	CBenchDomainLoader() : CZeltoDomainScopeLoader( ZELTO_DOMAIN_SCOPE_TEST ) {}
	bool DomainExists( const char *pszDomainName ) const override { return pszDomainName && V_stricmp_fast( pszDomainName, "BenchDomain" ) == 0; }
};

class CBenchInstance final : public CBaseZeltoGraphInstance
{
public:
	const char *GetDomainName() const override { return "BenchDomain"; }
};

// The module with the definition loaded, an instance over it, and a cursor whose frame is bound to its chunk.
struct BenchWorld_t
{
	BenchWorld_t()
	{
		g_pResourceHandleUtils = &m_Handles;
		ZeltoRegisterFunctionBindings( &s_BindingNode );
		m_Loader.LinkRegistration();
		m_Loader.EnsureMapsBuilt();

		CBufferString error;
		CUtlBuffer buffer( kDocument, int( sizeof( kDocument ) - 1 ), CUtlBuffer::READ_ONLY );
		if ( LoadOV3( &m_Arena, &error, buffer, &OV3_FORMAT_VZELTO_C2, "bench/invoke.vzelto", 0 ) )
			m_pDef = m_Loader.LoadGraphDef( &m_Binding, m_Arena.Root(), nullptr );
		if ( !m_pDef || m_pDef->m_Chunks[ 0 ]->m_Instructions[ 0 ].m_nCode != ZeltoInstructionCode_t::LIBRARY_INVOKE )
			return;
		m_Binding.m_pData = m_pDef;
		m_Instance.m_hDef.AssignBinding( &m_Binding );
		m_pCursor = m_Instance.CreateCursor( nullptr );
		CZeltoRegisterFile &frame = m_pCursor->GetActiveFrame();
		frame.SetPosition( 0, 0, m_pDef->m_Chunks[ 0 ] );
		const float values[] = { 1.5f, 2.0f, 0.25f };
		for ( int r = 0; r < 3; ++r )
			frame.WriteRegisterFromValue( r, &values[ r ] );
		const int32_t nInt = 3;
		frame.WriteRegisterFromValue( 4, &nInt );
	}

	const ZGDInstruction_t &Instruction( int i ) const { return m_pDef->m_Chunks[ 0 ]->m_Instructions[ i ]; }
	float Result() const { return *static_cast<const float *>( m_pCursor->GetActiveFrame().GetRegisterAddress( 3 ) ); }

	CBenchModule m_Module;
	CResourceHandleUtils m_Handles;
	CBenchDomainLoader m_Loader;
	COV3Arena m_Arena;
	ResourceNameRecord_t m_Name{ "bench/invoke.vzelto" };
	ResourceBinding_t m_Binding{ nullptr, &m_Name, 0, { 1 } };
	CZeltoGraphDef *m_pDef = nullptr;
	CBenchInstance m_Instance;
	CZeltoExecCursor *m_pCursor = nullptr;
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

// The console output, and the time per iteration of each benchmark for the ratio.
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
	void ReportRuns( const std::vector<Run> &runs ) override
	{
		for ( const Run &run : runs )
		{
			if ( run.run_type == Run::RT_Iteration && !run.error_occurred )
				m_Times[ run.run_name.function_name ] = run.GetAdjustedRealTime();
		}
		benchmark::ConsoleReporter::ReportRuns( runs );
	}
	std::map<std::string, double> m_Times;
};

} // namespace

int main( int argc, char **argv )
{
	benchmark::Initialize( &argc, argv );
	if ( benchmark::ReportUnrecognizedArguments( argc, argv ) )
		return 1;
	CRatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks( &reporter );
	const auto invoke = reporter.m_Times.find( "BM_LibraryInvoke" );
	const auto peer = reporter.m_Times.find( "BM_StdFunction" );
	if ( invoke != reporter.m_Times.end() && peer != reporter.m_Times.end() && peer->second > 0.0 )
		printf( "LIBRARY_INVOKE / std::function: %.2f (aim: under 4)\n", invoke->second / peer->second );
	benchmark::Shutdown();
	return 0;
}
