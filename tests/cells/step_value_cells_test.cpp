// The public output, debug log and value cells in loaded graphs (the flow goes on after each step; each evaluation
// hands back its value), their inflows without a cell object, and where the module registers them.
#include <algorithm>

#include "cells/cells_graph_testing.h"
#include "host_instance.h"
#include "kovo0/random.h"
#include "runtime/runtime_testing.h"
#include "testkit.h"
#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/cells/curve_cell.h"
#include "zelto_system/cells/cycle_cells.h"
#include "zelto_system/cells/gradient_cell.h"
#include "zelto_system/cells/random_value_cells.h"
#include "zelto_system/cells/step_cells.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/runtime/host_interfaces.h"

namespace
{

using namespace cellgraph;
using runtime_testing::FloatValue;
using runtime_testing::IntValue;

// Chunk 0 of a hook "run": x := 5, public output with x as "amount", public output without values, return 1.
GraphBuilder PublicOutputGraph( const char *pszDomain = "HostDomain" )
{
	GraphBuilder graph( pszDomain );
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	// The register x does double duty: it feeds the first output as "amount" and later holds the
	// hook's return value, so the order of the instructions matters.
	const int x = chunk.AddRegister( "ZVAL_INT", "x" );
	chunk.Add( Code::GET_CONST ).R0( x ).Const( graph.AddConstant( "ZVAL_INT", Int( 5 ) ) ).Node( 10 );
	// The three numbers after the name match the cell's place among the AddCell calls, the chunk,
	// and the instruction's own index in that chunk. This call is instruction 1, after GET_CONST
	// at 0, and uses cell 0; the next is instruction 2 and uses cell 1. Adding an instruction or
	// cell ahead of them means renumbering.
	chunk.Add( Code::CELL_INVOKE ).Invoke( graph.AddInvokeBinding( "CZeltoCell_Step_PublicOutput::Run", 0, 0, 1, RegisterMap( { { "amount", Int( x ) } } ) ) ).Node( 1 );
	chunk.Add( Code::CELL_INVOKE ).Invoke( graph.AddInvokeBinding( "CZeltoCell_Step_PublicOutput::Run", 1, 0, 2 ) ).Node( 2 );
	// Overwriting x only after both outputs lets the test tell them apart: the recorded amount
	// must still be 5, while a returned 1 shows that the flow got past both calls.
	chunk.Add( Code::GET_CONST ).R0( x ).Const( graph.AddConstant( "ZVAL_INT", Int( 1 ) ) ).Node( 11 );
	chunk.Add( Code::RETURN_VALUE ).R0( x ).Node( 12 );
	graph.AddCell( Table( { { "_class", Text( "CZeltoCell_Step_PublicOutput" ) }, { "m_nEditorNodeID", Int( 1 ) }, { "m_OutputIndex", Int( 2 ) } } ) );
	// Leaving out m_OutputIndex makes this cell take the default, which the test expects to see
	// recorded as -1.
	graph.AddCell( Table( { { "_class", Text( "CZeltoCell_Step_PublicOutput" ) }, { "m_nEditorNodeID", Int( 2 ) } } ) );
	// The hook is added last so that the two output cells keep positions 0 and 1, which the invoke
	// bindings refer to.
	graph.AddCell( Hook( "run", 0, 3 ) );
	return graph;
}

// Chunk 0 of a hook "eval": the cell's Eval over the hook's arguments (each into a register of its type), and its
// value returned.
GraphBuilder EvalGraph( const Doc &cell, const char *pszBinding, std::vector<std::pair<std::string, const char *>> arguments, const char *pszResultType )
{
	GraphBuilder graph( "HostDomain" );
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	// Both lists pair the same names with the same registers: hookArguments says where the hook
	// puts its incoming values, and inputs says where the cell reads them. Sharing the register
	// means no instruction has to copy a value between the two.
	std::vector<std::pair<std::string, Doc>> inputs, hookArguments;
	for ( const auto &argument : arguments )
	{
		const int r = chunk.AddRegister( argument.second, argument.first.c_str() );
		inputs.push_back( { argument.first, Int( r ) } );
		hookArguments.push_back( { argument.first, Int( r ) } );
	}
	// The result has a register of its own, so the evaluation does not overwrite an argument. The
	// binding ties it to the output name "retval", and RETURN_VALUE then reads it.
	const int result = chunk.AddRegister( pszResultType, "result" );
	chunk.Add( Code::CELL_INVOKE ).Invoke( graph.AddInvokeBinding( pszBinding, 0, 0, 0, RegisterMap( inputs, { { "retval", Int( result ) } } ) ) ).Node( 1 );
	chunk.Add( Code::RETURN_VALUE ).R0( result ).Node( 2 );
	// The cell must come before the hook, because the invoke binding above refers to it by
	// position 0.
	graph.AddCell( cell );
	graph.AddCell( Hook( "eval", 0, 3, hookArguments ) );
	return graph;
}

// The node ID 1 matches the Node( 1 ) that the graphs here give to the instruction invoking this
// cell.
Doc CellOf( const char *pszClass ) { return Table( { { "_class", Text( pszClass ) }, { "m_nEditorNodeID", Int( 1 ) } } ); }

class StepValueCells : public CellGraphTest
{
protected:
	// Fires the "eval" hook of a graph made by EvalGraph and reads the returned value as T. The
	// cast is unchecked, so T has to be the C++ type behind the graph's result type: int32_t for
	// ZVAL_INT, float for ZVAL_FLOAT, Color for ZVAL_COLOR_RGB. Argument names must be those given
	// to EvalGraph.
	template <typename T> T Eval( CBaseZeltoGraphInstance &instance, std::vector<std::pair<const char *, CZeltoVariant>> arguments )
	{
		CZeltoArgumentFrame frame;
		for ( size_t i = 0; i < arguments.size(); ++i )
			frame.SetArgument( COV3MemberName::FromText( arguments[ i ].first ), int32_t( i ), arguments[ i ].second, arguments[ i ].second.GetType() );
		const CZeltoVariant result = Fire( instance, "eval", &frame );
		// The ASSERT macros return without a value and so cannot be used in a function returning
		// T. An empty result is therefore recorded as a failure here, and the next line returns
		// T() instead of reading through the data pointer.
		EXPECT_FALSE( result.IsEmpty() );
		return result.IsEmpty() ? T() : *static_cast<const T *>( result.GetDataPointer() );
	}
};

// The instance gets each output's index and the values named at the call site (-1 for the default index); the flow
// goes on after both. An instance of a domain that delivers no outputs just goes on.
TEST_F( StepValueCells, APublicOutputHandsItsIndexAndValuesToTheInstance )
{
	RecordingInstance &instance = Instantiate( PublicOutputGraph() );
	const CZeltoVariant result = Fire( instance, "run" );
	// The type is asserted, not just expected, because the next line reads the data as an int32_t.
	ASSERT_EQ( result.GetType().m_nType, ZVAL_INT );
	EXPECT_EQ( *static_cast<const int32_t *>( result.GetDataPointer() ), 1 );
	// Each output is recorded as its index followed by its name=value pairs. The first cell sets
	// index 2 and passes x while it holds 5; the second sets no index and passes no values,
	// leaving just "-1".
	EXPECT_EQ( instance.m_Outputs, ( std::vector<std::string>{ "2 amount=5", "-1" } ) );

	testkit::HostInstance plain;
	std::string error;
	// The same graph is loaded again for an instance that records nothing. A returned 1 shows that
	// the hook still runs to its end there.
	CStrongHandle hDef( m_Kit.LoadResource( PublicOutputGraph(), nullptr, &error ) );
	ASSERT_TRUE( plain.Init( hDef, nullptr, 40 ) ) << error;
	const CZeltoVariant plainResult = Fire( plain, "run" );
	ASSERT_FALSE( plainResult.IsEmpty() );
	EXPECT_EQ( *static_cast<const int32_t *>( plainResult.GetDataPointer() ), 1 );
}

// From a running cursor the message goes to the cursor's log, with its link to the node; without one it goes to the
// "Zelto" channel, the line ending apart at severity 3.
TEST_F( StepValueCells, ADebugLogWritesToTheRunningGraphsLog )
{
	GraphBuilder graph( "HostDomain" );
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int m = chunk.AddRegister( "ZVAL_STRING", "m" );
	chunk.Add( Code::GET_CONST ).R0( m ).Const( graph.AddConstant( "ZVAL_STRING", Text( "halfway there" ) ) ).Node( 10 );
	chunk.Add( Code::CELL_INVOKE ).Invoke( graph.AddInvokeBinding( "CZeltoCell_Step_DebugLog::Run", 0, 0, 1, RegisterMap( { { "pMessage", Int( m ) } } ) ) ).Node( 1 );
	chunk.Add( Code::RETURN_VOID ).Node( 11 );
	graph.AddCell( CellOf( "CZeltoCell_Step_DebugLog" ) );
	graph.AddCell( Hook( "run", 0, 3 ) );
	RecordingInstance &instance = Instantiate( graph );
	{
		// The inner scope ends this capture before the direct calls below open their own.
		testkit::LogCapture capture;
		Fire( instance, "run" );
		const std::vector<testkit::CapturedRecord> records = capture.OnChannel( "Zelto" );
		std::vector<std::string> lines;
		for ( const testkit::CapturedRecord &record : records )
			lines.push_back( std::to_string( int( record.m_nSeverity ) ) + ":" + record.m_Text + "|" + record.m_LinkCommand );
		// One message makes three records on this path: the text, the link with its command, and
		// the line ending. All three have severity 2, unlike the direct call below, where the line
		// ending has severity 3.
		EXPECT_EQ( lines, ( std::vector<std::string>{ "2:Zelto: halfway there |", "2:(graph0.vzelto:1)|zelto_open_graph_id 20 1", "2:\n|" } ) );
	}

	// No running cursor: the channel, by its severity.
	auto invokeDirectly = []( const char *pszMessage ) {
		// Calls the binding's function itself on a local cell, with null in the leading places, so
		// no cursor is running. This skips the graph and leaves the channel as the only place for
		// the message.
		CZeltoCell_Step_DebugLog cell;
		CZeltoArgumentFrame arguments;
		CZeltoVariant message;
		message.SetString( pszMessage );
		arguments.SetArgument( OV3_MEMBER_NAME( "pMessage" ), 0, message, CZeltoValueFullType( ZVAL_STRING ) );
		ZeltoHostInterfaceSet_t hosts;
		return g_CZeltoCell_Step_DebugLog_Bindings[ 0 ].m_pfnInvoke( nullptr, nullptr, &cell, &hosts, &arguments, 0, nullptr );
	};
	// The text has severity 2 and the line ending 3, and the channel filters each separately.
	// LS_MESSAGE lets both through, LS_ERROR drops the text but keeps the line ending, and
	// LS_FATAL drops both.
	const struct
	{
		LoggingSeverity_t m_nChannelSeverity;
		std::vector<std::string> m_Expected; // "<severity>:<text>"
	} kCases[] = {
		{ LS_MESSAGE, { "2:plain", "3:\n" } },
		{ LS_ERROR, { "3:\n" } },
		{ LS_FATAL, {} },
	};
	for ( const auto &c : kCases )
	{
		testkit::ChannelSeverity severity( ZeltoLogChannel(), c.m_nChannelSeverity );
		testkit::LogCapture capture;
		// The call must return 0 in every case, even when the channel filters out all that it
		// writes.
		EXPECT_EQ( invokeDirectly( "plain" ), 0 );
		std::vector<std::string> lines;
		for ( const testkit::CapturedRecord &record : capture.OnChannel( "Zelto" ) )
			lines.push_back( std::to_string( int( record.m_nSeverity ) ) + ":" + record.m_Text );
		EXPECT_EQ( lines, c.m_Expected ) << int( c.m_nChannelSeverity );
	}
}

// Each draw reaches the seeded stream with the bounds as given (reversed ones too); equal bounds give the bound.
TEST_F( StepValueCells, RandomValuesDrawFromTheSeededStream )
{
	// Both graphs are loaded before any seeding, so whatever loading does cannot shift the stream
	// between the expected and the evaluated draws.
	RecordingInstance &ints = Instantiate(
		EvalGraph( CellOf( "CZeltoCell_Value_RandomInt" ), "CZeltoCell_Value_RandomInt::Eval", { { "nMin", "ZVAL_INT" }, { "nMax", "ZVAL_INT" } }, "ZVAL_INT" ) );
	RecordingInstance &floats = Instantiate( EvalGraph( CellOf( "CZeltoCell_Value_RandomFloat" ), "CZeltoCell_Value_RandomFloat::Eval",
		{ { "flMin", "ZVAL_FLOAT" }, { "flMax", "ZVAL_FLOAT" } }, "ZVAL_FLOAT" ) );
	const struct
	{
		int32_t m_nMin, m_nMax;
	} kBounds[] = { { 1, 6 }, { 10, -10 }, { 7, 7 } };
	for ( const auto &bounds : kBounds )
	{
		SCOPED_TRACE( std::to_string( bounds.m_nMin ) + ".." + std::to_string( bounds.m_nMax ) );
		// Ints and floats come from one shared stream, so the order of draws is part of the
		// expectation: twelve ints, then twelve floats. The evaluations below must keep that
		// order.
		RandomSeed( 42 );
		std::vector<int32_t> expectedInts;
		std::vector<float> expectedFloats;
		for ( int i = 0; i < 12; ++i )
			expectedInts.push_back( RandomInt( bounds.m_nMin, bounds.m_nMax ) );
		for ( int i = 0; i < 12; ++i )
			expectedFloats.push_back( RandomFloat( float( bounds.m_nMin ), float( bounds.m_nMax ) ) );
		// Seeding again with the same value rewinds the stream, so the graphs' draws can be
		// compared one for one with the direct calls above.
		RandomSeed( 42 );
		std::vector<int32_t> drawnInts;
		std::vector<float> drawnFloats;
		for ( int i = 0; i < 12; ++i )
			drawnInts.push_back( Eval<int32_t>( ints, { { "nMin", IntValue( bounds.m_nMin ) }, { "nMax", IntValue( bounds.m_nMax ) } } ) );
		for ( int i = 0; i < 12; ++i )
			drawnFloats.push_back( Eval<float>( floats, { { "flMin", FloatValue( float( bounds.m_nMin ) ) }, { "flMax", FloatValue( float( bounds.m_nMax ) ) } } ) );
		EXPECT_EQ( drawnInts, expectedInts );
		EXPECT_EQ( drawnFloats, expectedFloats );
		if ( bounds.m_nMin == bounds.m_nMax )
		{
			EXPECT_EQ( drawnInts, std::vector<int32_t>( 12, 7 ) );
			EXPECT_EQ( drawnFloats, std::vector<float>( 12, 7.0f ) );
		}
		else
		{
			EXPECT_GT( std::count( drawnInts.begin(), drawnInts.end(), drawnInts[ 0 ] ), 0 );
			// With not_equal_to, adjacent_find looks for the first neighbours that differ.
			// Reaching the end would mean that all twelve draws were the same, as if one value had
			// been drawn once and kept.
			EXPECT_NE( std::adjacent_find( drawnInts.begin(), drawnInts.end(), std::not_equal_to<>() ), drawnInts.end() ) << "every evaluation draws again";
		}
	}
}

// Curves and gradients evaluated by their graph: at a key, between keys and outside them.
TEST_F( StepValueCells, CurvesAndGradientsEvaluateInAGraph )
{
	// Linear tangents on both sides of each knot make the curve straight between knots, so the
	// expected values can be worked out by hand.
	const Doc linear = Table( { { "m_nIncomingTangent", Text( "CURVE_TANGENT_LINEAR" ) }, { "m_nOutgoingTangent", Text( "CURVE_TANGENT_LINEAR" ) } } );
	auto knot = []( double x, double y ) { return Table( { { "x", Double( x ) }, { "y", Double( y ) } } ); };
	// The second numbers of the domain bounds limit the result to -1..3, which cuts the middle
	// knot's 4 down to 3.
	const Doc curve = Table( { { "_class", Text( "CZeltoCell_Value_Curve" ) }, { "m_nEditorNodeID", Int( 1 ) },
		{ "m_Curve", Table( { { "m_spline", graphkit::Array( { knot( 0, 0 ), knot( 1, 4 ), knot( 3, 0 ) } ) }, { "m_tangents", graphkit::Array( { linear, linear, linear } ) },
						 { "m_vDomainMins", Text( "0 -1" ) }, { "m_vDomainMaxs", Text( "0 3" ) } } ) } } );
	RecordingInstance &curves = Instantiate( EvalGraph( curve, "CZeltoCell_Value_Curve::Eval", { { "t", "ZVAL_FLOAT" } }, "ZVAL_FLOAT" ) );
	// The limit applies to the interpolated value, not to the knots. At t = 2, halfway from 4 down
	// to 0, the result is 2; with the knot already cut to 3 it would be 1.5. Outside the knots, -5
	// and 9 give the value of the nearest end knot, 0.
	const struct
	{
		float m_flT, m_flExpected;
	} kCurve[] = { { 0.0f, 0.0f }, { 0.5f, 2.0f }, { 1.0f, 3.0f } /* 4 clamped */, { 2.0f, 2.0f }, { 3.0f, 0.0f }, { -5.0f, 0.0f }, { 9.0f, 0.0f } };
	for ( const auto &c : kCurve )
		EXPECT_FLOAT_EQ( Eval<float>( curves, { { "t", FloatValue( c.m_flT ) } } ), c.m_flExpected ) << c.m_flT;

	auto stop = []( double p, int r, int g, int b ) {
		return Table( { { "m_flPosition", Double( p ) }, { "m_Color", graphkit::Array( { Int( r ), Int( g ), Int( b ) } ) } } );
	};
	const Doc gradient = Table( { { "_class", Text( "CZeltoCell_Value_Gradient" ) }, { "m_nEditorNodeID", Int( 1 ) },
		{ "m_Gradient", Table( { { "m_Stops", graphkit::Array( { stop( 0.25, 0, 0, 0 ), stop( 0.75, 200, 100, 40 ) } ) } } ) } } );
	RecordingInstance &gradients = Instantiate( EvalGraph( gradient, "CZeltoCell_Value_Gradient::Eval", { { "t", "ZVAL_FLOAT" } }, "ZVAL_COLOR_RGB" ) );
	// At 0.5, halfway between the stops at 0.25 and 0.75, each channel is half of 200, 100, 40,
	// giving 100, 50, 20. Positions before the first stop or after the last take that stop's
	// colour.
	const struct
	{
		float m_flT;
		Color m_Expected;
	} kGradient[] = { { 0.0f, Color( 0, 0, 0 ) }, { 0.25f, Color( 0, 0, 0 ) }, { 0.5f, Color( 100, 50, 20 ) }, { 0.75f, Color( 200, 100, 40 ) },
		{ 1.0f, Color( 200, 100, 40 ) } };
	// Comparing the packed value checks alpha along with the three colour channels, though the
	// stops give no alpha.
	for ( const auto &c : kGradient )
		EXPECT_EQ( Eval<Color>( gradients, { { "t", FloatValue( c.m_flT ) } } ).GetARGB(), c.m_Expected.GetARGB() ) << c.m_flT;
}

// Every inflow answers -2 without its cell and then does nothing.
TEST( StepValueCellInflows, WithoutTheCellEveryInflowDoesNothing )
{
	const ZeltoFunctionBinding_t *const kTables[] = { g_CZeltoCell_Step_PublicOutput_Bindings, g_CZeltoCell_Step_DebugLog_Bindings,
		g_CZeltoCell_Outflow_CycleOrdered_Bindings, g_CZeltoCell_Outflow_CycleRandom_Bindings, g_CZeltoCell_Outflow_CycleShuffled_Bindings,
		g_CZeltoCell_Value_RandomInt_Bindings, g_CZeltoCell_Value_RandomFloat_Bindings, g_CZeltoCell_Value_Curve_Bindings,
		g_CZeltoCell_Value_Gradient_Bindings };
	// One capture spans the whole loop, so a line logged by any of these inflows fails the check
	// at the end.
	testkit::LogCapture capture;
	for ( const ZeltoFunctionBinding_t *pTable : kTables )
	{
		CZeltoArgumentFrame arguments, results;
		ZeltoHostInterfaceSet_t hosts;
		// The third argument is the cell, null here. The argument frame is empty too, so inflows
		// that take parameters must give this answer without needing them.
		EXPECT_EQ( pTable[ 0 ].m_pfnInvoke( nullptr, nullptr, nullptr, &hosts, &arguments, 0, &results ), ZELTO_INVOKE_TARGET_MISSING ) << pTable[ 0 ].m_pszBindingName;
		EXPECT_EQ( results.GetArgumentCount(), 0 ) << "no result";
	}
	EXPECT_TRUE( capture.Records().empty() ) << capture.AllText();
}

// The module registers the cells in its order: the gradient, then the curve, then the standard cells; the lists
// hold the newest first. The loader finds each inflow with its kind.
TEST( StepValueCellInflows, TheCellsRegisterInTheModulesOrder )
{
	// The module's registrations have to be linked before the lists are walked and the loader is
	// asked for bindings.
	ZeltoModuleStaticInit();
	std::vector<std::string> classes;
	for ( const ZeltoCellClassRegistration_t *p = ZeltoGetCellClassRegistrations(); p; p = p->m_pNext )
		classes.push_back( p->m_pszClassName );
	// Written as the list is walked, newest first; reading it from the end gives the order of
	// registration, starting with the gradient.
	const std::vector<std::string> kOrder = { "CZeltoCell_Step_DebugLog", "CZeltoCell_Value_RandomFloat", "CZeltoCell_Value_RandomInt",
		"CZeltoCell_Outflow_CycleShuffled", "CZeltoCell_Outflow_CycleRandom", "CZeltoCell_Outflow_CycleOrdered", "CZeltoCell_Inflow_Wait",
		"CZeltoCell_Inflow_Yield", "CZeltoCell_Step_PublicOutput", "CZeltoCell_Inflow_ObservableVariableListener", "CZeltoCell_Value_Curve",
		"CZeltoCell_Value_Gradient" };
	// Other classes may be registered between these, so the list is filtered first and just the
	// relative order is compared. A class that is absent or registered twice still fails, as the
	// two lists would differ in length.
	std::vector<std::string> ours;
	for ( const std::string &name : classes )
	{
		if ( std::find( kOrder.begin(), kOrder.end(), name ) != kOrder.end() )
			ours.push_back( name );
	}
	EXPECT_EQ( ours, kOrder );

	// The lookup maps are built before FindFunctionBinding is used below.
	CZeltoDomainScopeLoader::GetRegistrationListHead()->EnsureMapsBuilt();
	const CZeltoDomainScopeLoader &loader = *CZeltoDomainScopeLoader::GetRegistrationListHead();
	// The public output declares no arguments but has a dynamic signature, since its values are
	// named at each call site, as "amount" is above. The value cells have no flags: they are
	// evaluated and are not part of the flow.
	const struct
	{
		const char *m_pszName;
		uint64_t m_nFlags;
		int32_t m_nArgs;
		uint8_t m_bDynamic;
	} kBindings[] = {
		{ "CZeltoCell_Step_PublicOutput::Run", ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR, 0, 1 },
		{ "CZeltoCell_Step_DebugLog::Run", ZELTO_BINDING_FLAG_FLOW, 1, 0 },
		{ "CZeltoCell_Outflow_CycleOrdered::Run", ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR, 0, 0 },
		{ "CZeltoCell_Outflow_CycleRandom::Run", ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR, 0, 0 },
		{ "CZeltoCell_Outflow_CycleShuffled::Run", ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR, 0, 0 },
		{ "CZeltoCell_Value_RandomInt::Eval", 0, 2, 0 },
		{ "CZeltoCell_Value_RandomFloat::Eval", 0, 2, 0 },
		{ "CZeltoCell_Value_Curve::Eval", 0, 1, 0 },
		{ "CZeltoCell_Value_Gradient::Eval", 0, 1, 0 },
	};
	for ( const auto &b : kBindings )
	{
		const ZeltoFunctionBinding_t *pBinding = loader.FindFunctionBinding( b.m_pszName );
		// Stops the test on a name that is not found, because the checks below read through the
		// pointer.
		ASSERT_NE( pBinding, nullptr ) << b.m_pszName;
		EXPECT_EQ( pBinding->m_nFlags, b.m_nFlags ) << b.m_pszName;
		EXPECT_EQ( pBinding->m_bDynamicSignature, b.m_bDynamic ) << b.m_pszName;
		// A binding without parameters may have no getter at all, which counts as 0 arguments
		// here.
		EXPECT_EQ( pBinding->m_pfnGetArgs ? pBinding->m_pfnGetArgs().m_nCount : 0, b.m_nArgs ) << b.m_pszName;
		EXPECT_EQ( pBinding->m_nMetadataCount, 0 ) << b.m_pszName;
	}
}

} // namespace
