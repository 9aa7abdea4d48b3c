// Observable changes reaching 10,000 cursors that wait in one instance. BM_UnrelatedChange changes a variable no
// condition lists: each waiting wait-until cell turns it away by its dependency list, and no cursor may be made (the
// run stops with an error if one is). BM_DependencyChange changes the variable the condition lists, leaving it false:
// every cell evaluates its condition on a temporary cursor, and the cursors keep waiting.
//
// BM_PauseWalk is the reference: the same change reaching 10,000 cursors paused at a yield cell, whose change handler
// does nothing, so it is the instance's walk over its waiting cursors alone.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_chunk_world.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/values/variant.h"

namespace
{

constexpr int kCursors = 10000;
constexpr int kReadyNode = 501; // the variable the condition reads and lists
constexpr int kOtherNode = 502; // a variable no condition lists

// Chunk 0 waits until Ready: the start, a return, m_OnTrue (a return), the condition (Ready, returned).
// Chunk 1 pauses at a yield cell.
const char kDocument[] = "%ov3-text 1 vzelto_c2 {0a77a200-ffb7-471f-a0b3-137267336f06}\n"
						 "{\n"
						 "\tm_DomainIdentifier = \"BenchDomain\"\n"
						 "\tm_Chunks = [\n"
						 "\t\t{ m_Instructions = [\n"
						 "\t\t\t{ m_nCode = \"CELL_INVOKE\", m_nInvokeBindingIndex = i32 0 }\n"
						 "\t\t\t{ m_nCode = \"RETURN_VOID\" }\n"
						 "\t\t\t{ m_nCode = \"RETURN_VOID\" }\n"
						 "\t\t\t{ m_nCode = \"GET_VAR\", m_nVar = i32 0, m_nReg0 = i32 0 }\n"
						 "\t\t\t{ m_nCode = \"RETURN_VALUE\", m_nReg0 = i32 0 }\n"
						 "\t\t] m_Registers = [ { m_nReg = i32 0, m_Type = \"ZVAL_BOOL\" } ] }\n"
						 "\t\t{ m_Instructions = [\n"
						 "\t\t\t{ m_nCode = \"CELL_INVOKE\", m_nInvokeBindingIndex = i32 1 }\n"
						 "\t\t\t{ m_nCode = \"RETURN_VOID\" }\n"
						 "\t\t] }\n"
						 "\t]\n"
						 "\tm_Vars = [\n"
						 "\t\t{ m_Name = \"Ready\", m_Type = \"ZVAL_BOOL\", m_DefaultValue = false, m_nEditorNodeID = i32 501, m_bIsObservable = true }\n"
						 "\t\t{ m_Name = \"Other\", m_Type = \"ZVAL_BOOL\", m_DefaultValue = false, m_nEditorNodeID = i32 502, m_bIsObservable = true }\n"
						 "\t]\n"
						 "\tm_Cells = [\n"
						 "\t\t{ _class = \"CZeltoCell_WaitForObservable\", m_nEditorNodeID = i32 10,\n"
						 "\t\t  m_Condition = { m_EvaluateConnection = { m_nDestChunk = i32 0, m_nInstruction = i32 3 },\n"
						 "\t\t                  m_DependentObservableVars = [ i32 0 ], m_DependentObservableBlackboardReferences = [] },\n"
						 "\t\t  m_OnTrue = { m_nDestChunk = i32 0, m_nInstruction = i32 2 } }\n"
						 "\t\t{ _class = \"CZeltoCell_Inflow_Yield\", m_nEditorNodeID = i32 11 }\n"
						 "\t]\n"
						 "\tm_InvokeBindings = [\n"
						 "\t\t{ m_FuncName = \"CZeltoCell_WaitForObservable::Start\", m_nCellIndex = i32 0, m_nSrcChunk = i32 0, m_nSrcInstruction = i32 0 }\n"
						 "\t\t{ m_FuncName = \"CZeltoCell_Inflow_Yield::Pause\", m_nCellIndex = i32 1, m_nSrcChunk = i32 1, m_nSrcInstruction = i32 0 }\n"
						 "\t]\n"
						 "}\n";

// An instance of the bench domain, which derives from the base domain (whose cells the graph uses).
class CWaitingInstance final : public CBaseZeltoGraphInstance
{
public:
	const char *GetDomainName() const override { return "BenchDomain"; }
	bool IsDomain( const ZeltoSymbol_t &domain, bool bForInit ) const override
	{
		return domain.m_Symbol == ZeltoSymbol_t( "BenchDomain" ).m_Symbol || CBaseZeltoGraphInstance::IsDomain( domain, bForInit );
	}
};

// The definition loaded and an instance over it with kCursors cursors waiting at the cell of chunk nChunk.
struct WaitingWorld_t
{
	explicit WaitingWorld_t( int nChunk )
	{
		g_pResourceHandleUtils = &m_Handles;
		m_Loader.LinkRegistration();
		m_Loader.EnsureMapsBuilt();
		CBufferString error;
		CUtlBuffer buffer( kDocument, int( sizeof( kDocument ) - 1 ), CUtlBuffer::READ_ONLY );
		if ( !LoadOV3( &m_Arena, &error, buffer, &OV3_FORMAT_VZELTO_C2, "bench/observable_wait.vzelto", 0 ) )
		{
			m_Failure = error.Get();
			return;
		}
		m_pDef = m_Loader.LoadGraphDef( &m_Binding, m_Arena.Root(), nullptr );
		m_Failure = "the definition did not load";
		if ( !m_pDef )
			return;
		m_Binding.m_pData = m_pDef;
		m_Failure = "the instance did not initialise";
		if ( !m_Instance.Init( CStrongHandle( &m_Binding ), nullptr, 0 ) )
			return;
		m_Failure = "the cursors did not all wait";
		for ( int i = 0; i < kCursors; ++i )
			m_Instance.RunNewCursor( nChunk, nullptr, m_Instance.CreateCursor( nullptr ) );
		m_bReady = m_Instance.m_YieldedCursors.Count() == kCursors;
	}
	~WaitingWorld_t() { m_Instance.Shutdown( false ); }

	CResourceHandleUtils m_Handles;
	bench::CBenchDomainLoader m_Loader;
	COV3Arena m_Arena;
	ResourceNameRecord_t m_Name{ "bench/observable_wait.vzelto" };
	ResourceBinding_t m_Binding{ nullptr, &m_Name, 0, { 1 } };
	CZeltoGraphDef *m_pDef = nullptr;
	CWaitingInstance m_Instance;
	bool m_bReady = false;
	std::string m_Failure;
};

CZeltoVariant BoolValue( bool bValue )
{
	CZeltoVariant value;
	value.SetType( CZeltoValueFullType( ZVAL_BOOL ) );
	*static_cast<bool *>( value.GetDataPointer() ) = bValue;
	return value;
}

// One change of the variable of that node per iteration, delivered as the frame update delivers it.
void RunChanges( benchmark::State &state, int nChunk, int nNode )
{
	WaitingWorld_t world( nChunk );
	if ( !world.m_bReady )
	{
		state.SkipWithError( world.m_Failure.c_str() );
		return;
	}
	const CZeltoVariant previous = BoolValue( false ), current = BoolValue( false );
	const uint32_t nMadeBefore = world.m_Instance.m_nNextCursorID;
	for ( auto _ : state )
		world.m_Instance.OnVariableChanged( nNode, previous, current );
	if ( world.m_Instance.m_YieldedCursors.Count() != kCursors )
		state.SkipWithError( "a waiting cursor went on" );
	const double flMade = double( world.m_Instance.m_nNextCursorID - nMadeBefore ) / double( state.iterations() );
	state.counters[ "cursors_made_per_change" ] = flMade;
	state.counters[ "per_waiting_cursor" ] = benchmark::Counter( double( kCursors ), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert );
	state.SetItemsProcessed( int64_t( state.iterations() ) * kCursors );
}

void BM_UnrelatedChange( benchmark::State &state )
{
	RunChanges( state, 0, kOtherNode );
	if ( state.counters[ "cursors_made_per_change" ] != 0.0 )
		state.SkipWithError( "an unrelated change made cursors" );
}
BENCHMARK( BM_UnrelatedChange )->Unit( benchmark::kMicrosecond );

void BM_DependencyChange( benchmark::State &state ) { RunChanges( state, 0, kReadyNode ); }
BENCHMARK( BM_DependencyChange )->Unit( benchmark::kMicrosecond );

void BM_PauseWalk( benchmark::State &state ) { RunChanges( state, 1, kReadyNode ); }
BENCHMARK( BM_PauseWalk )->Unit( benchmark::kMicrosecond );

} // namespace

int main( int argc, char **argv )
{
	benchmark::Initialize( &argc, argv );
	if ( benchmark::ReportUnrecognizedArguments( argc, argv ) )
		return 1;
	CBenchModule module;
	bench::CRatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks( &reporter );
	reporter.PrintRatio( "BM_UnrelatedChange", "BM_PauseWalk", "unrelated change / walk alone", " (no cursor made)" );
	reporter.PrintRatio( "BM_DependencyChange", "BM_PauseWalk", "dependency change / walk alone", " (one evaluation per waiting cursor)" );
	benchmark::Shutdown();
	return 0;
}
