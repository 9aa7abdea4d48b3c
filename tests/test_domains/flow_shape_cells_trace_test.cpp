// The flow-shape test cells in test-domain graphs: what each leaves in the trace, where the cursor goes after it, and
// the values its outflows hand on.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/test_domain_kit.h"
#include "zelto_system/test_domains/test_domain_interface.h"

namespace
{

using graphkit::Code;
using graphkit::Doc;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

Doc Map( std::vector<std::pair<std::string, Doc>> inputs, std::vector<std::pair<std::string, Doc>> outputs = {} )
{
	return Table( { { "m_Inparams", Table( std::move( inputs ) ) }, { "m_Outparams", Table( std::move( outputs ) ) } } );
}

// An outflow to an instruction of the entry's chunk, writing its named values into the registers given.
Doc To( const tdkit::Entry &entry, int nInstruction, std::vector<std::pair<std::string, Doc>> registers = {} )
{
	return Table( { { "m_nDestChunk", Int( entry.ChunkIndex() ) }, { "m_nInstruction", Int( nInstruction ) },
		{ "m_OutflowRegisterMap", Table( { { "m_Outparams", Table( std::move( registers ) ) } } ) } } );
}

// A CELL_INVOKE of the binding on a new cell of the class with the members given.
void Invoke( tdkit::TestGraph &graph, tdkit::Entry &entry, const char *pszBinding, const char *pszClass, std::vector<std::pair<std::string, Doc>> members,
	Doc map, int nNode )
{
	std::vector<std::pair<std::string, Doc>> cell = { { "_class", Text( pszClass ) }, { "m_nEditorNodeID", Int( nNode ) } };
	for ( auto &member : members )
		cell.push_back( std::move( member ) );
	const int nCell = graph.Builder().AddCell( Table( std::move( cell ) ) );
	const int nAt = entry.Chunk().InstructionCount();
	entry.Chunk().Add( Code::CELL_INVOKE ).Invoke( graph.Builder().AddInvokeBinding( pszBinding, nCell, entry.ChunkIndex(), nAt, std::move( map ) ) ).Node( nNode );
}

std::vector<std::string> RunOnce( tdkit::TestGraph &graph, bool bYesPath = true )
{
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	td.SetTestYesOrNoPath( bYesPath );
	EXPECT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	return tdkit::Trace( td );
}

// An inflow that ends the cursor does so right after its tracepoint; the default inflow goes on after the cell.
TEST( FlowShapeCellsTrace, TwoInflowCellsTraceTheirTextAndEndTheFrameUnlessDefault )
{
	const struct
	{
		const char *m_pszClass;
		const char *m_pszInflow;
		const char *m_pszArgument;
		std::vector<std::string> m_Expected;
	} kCases[] = {
		{ "CZeltoCell_Test_MultiInflow_WithDefault", "InflowA", "pTraceStringA", { "entered", "after" } },
		{ "CZeltoCell_Test_MultiInflow_WithDefault", "InflowB", "pTraceStringB", { "entered" } },
		{ "CZeltoCell_Test_MultiInflow_NoDefault", "InflowA", "pTraceStringA", { "entered" } },
		{ "CZeltoCell_Test_MultiInflow_NoDefault", "InflowB", "pTraceStringB", { "entered" } },
	};
	for ( const auto &c : kCases )
	{
		const std::string binding = std::string( c.m_pszClass ) + "::" + c.m_pszInflow;
		SCOPED_TRACE( binding );
		tdkit::TestGraph graph;
		tdkit::Entry &run = graph.Method( "Run" );
		const int t = run.Text( "entered" );
		Invoke( graph, run, binding.c_str(), c.m_pszClass, {}, Map( { { c.m_pszArgument, Int( t ) } } ), run.NewNode() );
		run.Trace( "after" );
		EXPECT_EQ( RunOnce( graph ), c.m_Expected );
	}
}

// Each inflow traces its name and text, then goes on at the outflow its choice names with that outflow's values in
// the registers its map names.
TEST( FlowShapeCellsTrace, TheTwoOutflowCellHandsOnTypedValues )
{
	const struct
	{
		const char *m_pszInflow;
		int32_t m_nWhich;
		std::vector<std::string> m_Expected;
	} kCases[] = {
		{ "InflowA", 0, { "InflowA", "text", "1", "2", "out1" } },
		{ "InflowA", -1, { "InflowA", "text", "text", "out2" } },
		{ "InflowB", 0, { "InflowB", "text", "3", "4", "out1" } },
		{ "InflowB", 7, { "InflowB", "text", "text", "out2" } },
	};
	for ( const auto &c : kCases )
	{
		SCOPED_TRACE( std::string( c.m_pszInflow ) + " " + std::to_string( c.m_nWhich ) );
		tdkit::TestGraph graph;
		tdkit::Entry &run = graph.Method( "Run" );
		const int which = run.Int( c.m_nWhich );
		const int text = run.Text( "text" );
		const int n = run.Int( -100 );
		const int fl = run.Float( -100.0 );
		const int name = run.Text( "unset" );
		// The cell, then m_Out1's traces of both values, then m_Out2's trace of the name; each ends the method.
		const int nCellAt = run.Chunk().InstructionCount();
		const int nOut1 = nCellAt + 1;
		const int nOut2 = nCellAt + 1 + 5;
		const bool bA = std::string( c.m_pszInflow ) == "InflowA";
		Invoke( graph, run, ( std::string( "CZeltoCell_Test_MultiOutflow_WithParams::" ) + c.m_pszInflow ).c_str(), "CZeltoCell_Test_MultiOutflow_WithParams",
			{ { "m_Out1", To( run, nOut1, { { "nRetValue", Int( n ) }, { "nRetValue2", Int( fl ) } } ) },
				{ "m_Out2", To( run, nOut2, { { "pRetName", Int( name ) } } ) } },
			Map( { { bA ? "nWhichOutflowA" : "nWhichOutflowB", Int( which ) }, { bA ? "pTraceA" : "pTraceB", Int( text ) } } ), run.NewNode() );
		run.TraceValue( n ).TraceValue( fl ).Trace( "out1" );
		run.Chunk().Add( Code::RETURN_VOID ).Node( run.NewNode() );
		ASSERT_EQ( run.Chunk().InstructionCount(), nOut2 );
		run.TraceValue( name ).Trace( "out2" );
		EXPECT_EQ( RunOnce( graph ), c.m_Expected );
	}
}

// The yes/no cells: one follows the instance's flag as it stands when the cursor arrives, the other takes both ways
// over many runs. The value cell gives 50.
TEST( FlowShapeCellsTrace, YesNoCellsPickTheirOutflowAndTheValueCellGivesFifty )
{
	const auto yesNoGraph = []( tdkit::TestGraph &graph, const char *pszClass ) {
		tdkit::Entry &run = graph.Method( "Run" );
		const int nCellAt = run.Chunk().InstructionCount();
		Invoke( graph, run, ( std::string( pszClass ) + "::Run" ).c_str(), pszClass,
			{ { "m_Yes", To( run, nCellAt + 1 ) }, { "m_No", To( run, nCellAt + 4 ) } }, Map( {} ), run.NewNode() );
		run.Trace( "yes" );
		run.Chunk().Add( Code::RETURN_VOID ).Node( run.NewNode() );
		run.Trace( "no" );
	};
	{
		tdkit::TestGraph graph;
		yesNoGraph( graph, "CZeltoCell_Outflow_TestExplicitYesNo" );
		EXPECT_EQ( RunOnce( graph, true ), std::vector<std::string>{ "yes" } );
		EXPECT_EQ( RunOnce( graph, false ), std::vector<std::string>{ "no" } );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
		EXPECT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) ); // a new instance's flag is true
		td.SetTestYesOrNoPath( false );
		EXPECT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
		EXPECT_TRUE( tdkit::TraceIs( td, { "yes", "no" } ) );
	}
	{
		tdkit::TestGraph graph;
		yesNoGraph( graph, "CZeltoCell_Outflow_TestRandomYesNo" );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
		for ( int i = 0; i < 64; ++i )
			EXPECT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
		const std::vector<std::string> trace = tdkit::Trace( td );
		EXPECT_EQ( trace.size(), 64u );
		EXPECT_EQ( std::set<std::string>( trace.begin(), trace.end() ), ( std::set<std::string>{ "yes", "no" } ) );
	}
	{
		tdkit::TestGraph graph;
		tdkit::Entry &run = graph.Method( "Run" );
		const int v = run.Int( 0 );
		Invoke( graph, run, "CZeltoCell_Value_TestValue50::Eval", "CZeltoCell_Value_TestValue50", {}, Map( {}, { { "retval", Int( v ) } } ), run.NewNode() );
		run.TraceValue( v );
		EXPECT_EQ( RunOnce( graph ), std::vector<std::string>{ "50" } );
	}
}

} // namespace
