// The base domain's standard cells driven through the test domain: graphs whose public outputs, cycles, random values,
// curves and gradients leave tracepoints, validated against the trace they must leave.
#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "kovo0/random.h"
#include "support/test_domain_kit.h"
#include "testkit.h"
#include "zelto_system/test_domains/test_domain_interface.h"

namespace
{

using graphkit::Code;
using graphkit::Doc;
using graphkit::Double;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

Doc Map( std::vector<std::pair<std::string, Doc>> inputs, std::vector<std::pair<std::string, Doc>> outputs = {} )
{
	return Table( { { "m_Inparams", Table( std::move( inputs ) ) }, { "m_Outparams", Table( std::move( outputs ) ) } } );
}

// A CELL_INVOKE of the binding on a new cell of the class with the members (after its node id).
void InvokeCell( tdkit::TestGraph &graph, tdkit::Entry &entry, const char *pszBinding, const char *pszClass, const Doc &map,
	std::vector<std::pair<std::string, Doc>> members = {} )
{
	const int nNode = entry.NewNode();
	std::vector<std::pair<std::string, Doc>> cell = { { "_class", Text( pszClass ) }, { "m_nEditorNodeID", Int( nNode ) } };
	cell.insert( cell.end(), members.begin(), members.end() );
	const int nCell = graph.Builder().AddCell( Table( cell ) );
	const int i = entry.Chunk().InstructionCount();
	entry.Chunk().Add( Code::CELL_INVOKE ).Invoke( graph.Builder().AddInvokeBinding( pszBinding, nCell, entry.ChunkIndex(), i, map ) ).Node( nNode );
}

// A method "Run" whose cycle cell sends the cursor to one of the outputs; output i traces its name and returns.
void CycleMethod( tdkit::TestGraph &graph, const char *pszClass, std::vector<const char *> names )
{
	tdkit::Entry &run = graph.Method( "Run" );
	// The cycle's outputs lie after it: each is a tracepoint (two instructions) and a return.
	const int nFirst = run.Chunk().InstructionCount() + 1;
	std::vector<Doc> outputs;
	for ( size_t i = 0; i < names.size(); ++i )
		outputs.push_back( Table( { { "m_nDestChunk", Int( run.ChunkIndex() ) }, { "m_nInstruction", Int( nFirst + 3 * int( i ) ) } } ) );
	InvokeCell( graph, run, ( std::string( pszClass ) + "::Run" ).c_str(), pszClass, Map( {} ), { { "m_Outputs", graphkit::Array( outputs ) } } );
	for ( const char *pszName : names )
	{
		run.Trace( pszName );
		run.Chunk().Add( Code::RETURN_VOID ).Node( run.NewNode() );
	}
}

void Call( IZeltoGraphInstance_TestDomain &td, const char *pszMethod, int nTimes = 1 )
{
	for ( int i = 0; i < nTimes; ++i )
		ASSERT_TRUE( td.CallMethodByName( pszMethod, nullptr, nullptr, nullptr ) );
}

// A public output without values is one tracepoint of its name; with values, one per value, the value alone.
TEST( StandardCellsTrace, PublicOutputsTraceTheirNameAndValues )
{
	tdkit::TestGraph graph;
	const int nDone = graph.PublicOutput( "Done" );
	const int nScore = graph.PublicOutput( "Score", { { "nPoints", "ZVAL_INT" } } );
	tdkit::Entry &run = graph.Method( "Run" );
	run.Trace( "start" );
	const int points = run.Int( 12 );
	InvokeCell( graph, run, "CZeltoCell_Step_PublicOutput::Run", "CZeltoCell_Step_PublicOutput", Map( { { "nPoints", Int( points ) } } ),
		{ { "m_OutputIndex", Int( nScore ) } } );
	InvokeCell( graph, run, "CZeltoCell_Step_PublicOutput::Run", "CZeltoCell_Step_PublicOutput", Map( {} ), { { "m_OutputIndex", Int( nDone ) } } );
	run.Trace( "end" );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	Call( td, "Run" );
	EXPECT_TRUE( tdkit::TraceIs( td, { "start", "public_output::Score::i32 12", "public_output::Done", "end" } ) );
}

// A debug message goes to the running graph's log and the flow goes on past it.
TEST( StandardCellsTrace, ADebugMessageGoesToTheGraphsLog )
{
	tdkit::TestGraph graph;
	tdkit::Entry &run = graph.Method( "Run" );
	run.Trace( "before" );
	InvokeCell( graph, run, "CZeltoCell_Step_DebugLog::Run", "CZeltoCell_Step_DebugLog", Map( { { "pMessage", Int( run.Text( "checkpoint" ) ) } } ) );
	run.Trace( "after" );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	testkit::LogCapture capture;
	Call( td, "Run" );
	EXPECT_TRUE( tdkit::TraceIs( td, { "before", "after" } ) );
	const std::vector<testkit::CapturedRecord> records = capture.OnChannel( "Zelto" );
	ASSERT_FALSE( records.empty() ) << capture.AllText();
	EXPECT_EQ( records[ 0 ].m_nSeverity, LS_WARNING );
	EXPECT_EQ( records[ 0 ].m_Text, "Zelto: checkpoint " );
}

// Ordered outputs come in turn across calls and frames; the state belongs to the instance.
TEST( StandardCellsTrace, AnOrderedCycleTakesItsOutputsInTurnAcrossFrames )
{
	tdkit::TestGraph graph;
	CycleMethod( graph, "CZeltoCell_Outflow_CycleOrdered", { "A", "B", "C" } );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	IZeltoGraphInstance_TestDomain &other = kit.Create( graph );
	Call( td, "Run", 2 );
	kit.Frames( td, 3, 0.5 );
	Call( td, "Run", 3 );
	Call( other, "Run" );
	EXPECT_TRUE( tdkit::TraceIs( td, { "A", "B", "C", "A", "B" } ) );
	EXPECT_TRUE( tdkit::TraceIs( other, { "A" } ) );
}

// The random cycle draws from the seeded stream; the shuffled one takes every output once per sweep and never starts
// a sweep with the output the last one ended with.
TEST( StandardCellsTrace, RandomAndShuffledCyclesFollowTheSeededStream )
{
	tdkit::TestGraph randomGraph;
	CycleMethod( randomGraph, "CZeltoCell_Outflow_CycleRandom", { "0", "1", "2", "3" } );
	tdkit::TestGraph shuffledGraph;
	CycleMethod( shuffledGraph, "CZeltoCell_Outflow_CycleShuffled", { "0", "1", "2", "3" } );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &random = kit.Create( randomGraph );
	IZeltoGraphInstance_TestDomain &shuffled = kit.Create( shuffledGraph );

	RandomSeed( 2024 );
	std::vector<std::string> expected;
	for ( int i = 0; i < 20; ++i )
		expected.push_back( std::to_string( RandomInt( 0, 3 ) ) );
	RandomSeed( 2024 );
	Call( random, "Run", 20 );
	EXPECT_TRUE( tdkit::TraceIs( random, expected ) );

	RandomSeed( 7 );
	for ( int sweep = 0; sweep < 10; ++sweep )
	{
		Call( shuffled, "Run", 4 );
		kit.Frames( shuffled, 1, 0.25 );
	}
	const std::vector<std::string> taken = tdkit::Trace( shuffled );
	ASSERT_EQ( taken.size(), 40u );
	for ( int sweep = 0; sweep < 10; ++sweep )
	{
		std::set<std::string> outputs( taken.begin() + 4 * sweep, taken.begin() + 4 * ( sweep + 1 ) );
		EXPECT_EQ( outputs.size(), 4u ) << "sweep " << sweep;
		if ( sweep > 0 )
		{
			EXPECT_NE( taken[ size_t( 4 * sweep ) ], taken[ size_t( 4 * sweep - 1 ) ] ) << "sweep " << sweep;
		}
	}
	shuffled.SkipRemainingTracepoints();
}

// Random values, curves and gradients evaluated by a graph and traced.
TEST( StandardCellsTrace, ValueCellsTraceWhatTheyEvaluate )
{
	tdkit::TestGraph graph;
	tdkit::Entry &run = graph.Method( "Run" );
	const int lo = run.Int( 1 ), hi = run.Int( 100 ), drawn = run.Int( 0 );
	InvokeCell( graph, run, "CZeltoCell_Value_RandomInt::Eval", "CZeltoCell_Value_RandomInt", Map( { { "nMin", Int( lo ) }, { "nMax", Int( hi ) } }, { { "retval", Int( drawn ) } } ) );
	run.TraceValue( drawn );

	const Doc linear = Table( { { "m_nIncomingTangent", Text( "CURVE_TANGENT_LINEAR" ) }, { "m_nOutgoingTangent", Text( "CURVE_TANGENT_LINEAR" ) } } );
	const Doc curve = Table( { { "m_spline", graphkit::Array( { Table( { { "x", Double( 0 ) }, { "y", Double( 0 ) } } ), Table( { { "x", Double( 2 ) }, { "y", Double( 1 ) } } ) } ) },
		{ "m_tangents", graphkit::Array( { linear, linear } ) }, { "m_vDomainMins", graphkit::Array( { Double( 0 ), Double( 0 ) } ) },
		{ "m_vDomainMaxs", graphkit::Array( { Double( 0 ), Double( 1 ) } ) } } );
	for ( double t : { -1.0, 0.0, 0.5, 2.0, 5.0 } )
	{
		const int at = run.Float( t ), value = run.Float( 0 );
		InvokeCell( graph, run, "CZeltoCell_Value_Curve::Eval", "CZeltoCell_Value_Curve", Map( { { "t", Int( at ) } }, { { "retval", Int( value ) } } ),
			{ { "m_Curve", curve } } );
		run.TraceValue( value );
	}

	auto stop = []( double p, int r, int g, int b ) {
		return Table( { { "m_flPosition", Double( p ) }, { "m_Color", graphkit::Array( { Int( r ), Int( g ), Int( b ) } ) } } );
	};
	const Doc gradient = Table( { { "m_Stops", graphkit::Array( { stop( 0.25, 0, 0, 0 ), stop( 0.75, 200, 100, 40 ) } ) } } );
	for ( double t : { 0.0, 0.5, 1.0 } )
	{
		const int at = run.Float( t );
		const int color = run.Chunk().AddRegister( "ZVAL_COLOR_RGB", "color" ); // no return names it
		InvokeCell( graph, run, "CZeltoCell_Value_Gradient::Eval", "CZeltoCell_Value_Gradient", Map( { { "t", Int( at ) } }, { { "retval", Int( color ) } } ),
			{ { "m_Gradient", gradient } } );
		run.TraceValue( color );
	}

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	RandomSeed( 11 );
	const int nExpected = RandomInt( 1, 100 );
	RandomSeed( 11 );
	Call( td, "Run" );
	const std::vector<std::string> trace = tdkit::Trace( td );
	ASSERT_EQ( trace.size(), 9u );
	EXPECT_EQ( trace[ 0 ], std::to_string( nExpected ) );
	EXPECT_EQ( std::vector<std::string>( trace.begin() + 1, trace.end() ),
		( std::vector<std::string>{ "0", "0", "0.25", "1", "1", "0 0 0", "100 50 20", "200 100 40" } ) );
	td.SkipRemainingTracepoints();
}

} // namespace
