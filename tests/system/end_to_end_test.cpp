// A host's calls into running graphs from end to end: a graph loaded through the module, an instance of a host
// domain registered with the system, methods called with arguments, results and variables read back, and observable
// changes delivered to listener graphs.
#include <climits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/graph_builder.h"
#include "support/host_instance.h"
#include "support/quiet_debugger.h"
#include "testkit.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_load_context.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/values/variant.h"

namespace
{

using graphkit::Array;
using graphkit::Bool;
using graphkit::Code;
using graphkit::Doc;
using graphkit::GraphBuilder;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;
using testkit::HostInstance;

Doc MethodCell( const char *pszName, int nNode, int nChunk, Doc registerMap, std::vector<std::pair<const char *, const char *>> args,
	const char *pszReturnType )
{
	std::vector<Doc> argDocs;
	for ( const auto &[ pszArg, pszType ] : args )
		argDocs.push_back( Table( { { "m_Name", Text( pszArg ) }, { "m_Type", Text( pszType ) } } ) );
	return Table( { { "_class", Text( "CZeltoCell_Inflow_Method" ) }, { "m_nEditorNodeID", Int( nNode ) }, { "m_EntryChunk", Int( nChunk ) },
		{ "m_RegisterMap", registerMap }, { "m_MethodName", Text( pszName ) }, { "m_ReturnType", Text( pszReturnType ) }, { "m_Args", Array( argDocs ) } } );
}

// Add( a, b ) -> a + b in a new chunk of the graph (its index is returned); the method cell of node nNode enters it.
int AddAddMethod( GraphBuilder &graph, const char *pszName, int nNode )
{
	const int c = graph.ChunkCount();
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int a = chunk.AddRegister( "ZVAL_INT", "a" ), b = chunk.AddRegister( "ZVAL_INT", "b" ), sum = chunk.AddRegister( "ZVAL_INT", "sum" );
	chunk.Add( Code::ADD ).R0( sum ).R1( a ).R2( b ).Node( nNode + 1 );
	chunk.Add( Code::RETURN_VALUE ).R0( sum ).Node( nNode + 2 );
	graph.AddCell( MethodCell( pszName, nNode, c, Table( { { "m_Inparams", Table( { { "retval", Int( sum ) } } ) }, { "m_Outparams", Table( { { "a", Int( a ) }, { "b", Int( b ) } } ) } } ),
		{ { "a", "ZVAL_INT" }, { "b", "ZVAL_INT" } }, "ZVAL_INT" ) );
	return c;
}

CZeltoVariant IntValue( int32_t n )
{
	CZeltoVariant value;
	value.SetInt( n );
	return value;
}

// A debugger that notes, at the end of each run, the value the run returned and its first two registers.
class RunEndRecorder final : public testkit::QuietDebugger
{
public:
	void OnRunEnd( CZeltoExecCursor *pCursor ) override
	{
		const CZeltoRegisterFile &frame = pCursor->GetActiveFrame();
		const CZelto_Chunk *pChunk = frame.GetChunk();
		std::string text = Int32Text( frame.GetReturnValue() ) + " (";
		for ( int r = 0; r < 2; ++r )
			text += std::string( r ? ", " : "" ) + pChunk->m_Registers[ r ].m_OriginName.m_pText + " " +
				std::to_string( *static_cast<const int32_t *>( frame.GetRegisterAddress( r ) ) );
		m_Ends.push_back( text + ")" );
	}
	void OnLogError( CZeltoExecCursor *, const char *pszText ) override { m_Ends.push_back( std::string( "error " ) + pszText ); }

	static std::string Int32Text( const CZeltoVariant &value )
	{
		return value.GetValueType() == ZVAL_INT ? std::to_string( *static_cast<const int32_t *>( value.GetDataPointer() ) ) : "<not an int>";
	}

	std::vector<std::string> m_Ends;
};

class EndToEnd : public ::testing::Test
{
protected:
	CZeltoSystem &System() { return *m_Kit.System(); }

	HostInstance &Create( const GraphBuilder &graph, const char *pszName = nullptr )
	{
		std::string error;
		ResourceBinding_t *pBinding = m_Kit.LoadResource( graph, pszName, &error );
		EXPECT_NE( pBinding, nullptr ) << error;
		m_Instances.push_back( std::make_unique<HostInstance>( "BaseDomain" ) );
		CZeltoGraphLoadContext context;
		EXPECT_TRUE( System().RestoreGraphInstance( m_Instances.back().get(), CStrongHandle( pBinding ), &context ) );
		return *m_Instances.back();
	}

	// Calls the method as a host that wants its value: on a new cursor with the arguments and a result.
	CZeltoVariant Call( HostInstance &instance, const char *pszMethod, std::vector<std::pair<const char *, CZeltoVariant>> args )
	{
		const CZeltoCell_Inflow_Method *pMethod = instance.GetGraphDef()->FindMethodCell( ZeltoSymbol_t( pszMethod ) );
		EXPECT_NE( pMethod, nullptr ) << pszMethod;
		CZeltoArgumentFrame frame;
		for ( int i = 0; i < int( args.size() ); ++i )
			frame.SetArgument( COV3MemberName::FromText( args[ size_t( i ) ].first ), i, args[ size_t( i ) ].second, CZeltoValueFullType() );
		CZeltoVariant result;
		ZeltoCursorRunArgs_t run;
		run.m_pArguments = &frame;
		run.m_pResult = &result;
		run.m_pRegisterMap = &pMethod->m_RegisterMap;
		EXPECT_EQ( instance.RunNewCursor( pMethod->m_EntryChunk, &run, instance.CreateCursor( nullptr ) ), ZeltoCursorHandle_t() );
		return result;
	}

	graphkit::GraphKit m_Kit;
	std::vector<std::unique_ptr<HostInstance>> m_Instances;
};

TEST_F( EndToEnd, AMethodTakesItsArgumentsAndGivesItsResult )
{
	GraphBuilder graph( "BaseDomain" );
	AddAddMethod( graph, "Add", 1 );
	HostInstance &instance = Create( graph );
	const struct
	{
		int32_t a, b, sum;
	} kCases[] = { { 2, 3, 5 }, { -7, 7, 0 }, { INT32_MAX, 1, INT32_MIN } };
	for ( const auto &c : kCases )
	{
		SCOPED_TRACE( std::to_string( c.a ) + " + " + std::to_string( c.b ) );
		const CZeltoVariant result = Call( instance, "Add", { { "a", IntValue( c.a ) }, { "b", IntValue( c.b ) } } );
		EXPECT_TRUE( result.Equals( IntValue( c.sum ) ) );
	}
	// A float argument converts into the int register; the arguments are matched by name, not position.
	CZeltoVariant half;
	half.SetFloat( 2.0f );
	EXPECT_TRUE( Call( instance, "Add", { { "b", half }, { "a", IntValue( 40 ) } } ).Equals( IntValue( 42 ) ) );
	EXPECT_TRUE( instance.m_YieldedCursors.IsEmpty() );
}

TEST_F( EndToEnd, AMethodCallsAMethodOfAnotherChunk )
{
	// Twice( a, b ): chunk 0 calls Add (chunk 1) with its own a and b and returns double what it gives.
	GraphBuilder graph( "BaseDomain" );
	graphkit::ChunkBuilder &twice = graph.AddChunk();
	const int a = twice.AddRegister( "ZVAL_INT", "a" ), b = twice.AddRegister( "ZVAL_INT", "b" );
	const int sum = twice.AddRegister( "ZVAL_INT", "sum" ), doubled = twice.AddRegister( "ZVAL_INT", "doubled" );
	twice.Add( Code::ZELTO_CALL_SYNC ).Chunk( 1 ).Dest( 0 ).CallInfo( graph.AddCallInfo( 11, 20, 0, 0,
		Table( { { "m_Inparams", Table( { { "a", Int( a ) }, { "b", Int( b ) } } ) }, { "m_Outparams", Table( { { "retval", Int( sum ) } } ) } } ) ) ).Node( 11 );
	twice.Add( Code::ADD ).R0( doubled ).R1( sum ).R2( sum ).Node( 12 );
	twice.Add( Code::RETURN_VALUE ).R0( doubled ).Node( 13 );
	graph.AddCell( MethodCell( "Twice", 10, 0, Table( { { "m_Inparams", Table( { { "retval", Int( doubled ) } } ) }, { "m_Outparams", Table( { { "a", Int( a ) }, { "b", Int( b ) } } ) } } ),
		{ { "a", "ZVAL_INT" }, { "b", "ZVAL_INT" } }, "ZVAL_INT" ) );
	EXPECT_EQ( AddAddMethod( graph, "Add", 20 ), 1 );
	HostInstance &instance = Create( graph );

	EXPECT_TRUE( Call( instance, "Twice", { { "a", IntValue( 4 ) }, { "b", IntValue( 5 ) } } ).Equals( IntValue( 18 ) ) );
	// The caller's own registers came back from the call: a and b are still what the host passed.
	RunEndRecorder recorder;
	System().SetGraphInstanceDebugger( &instance, &recorder );
	CZeltoArgumentFrame frame;
	frame.SetArgument( COV3MemberName::FromText( "a" ), 0, IntValue( 100 ), CZeltoValueFullType() );
	frame.SetArgument( COV3MemberName::FromText( "b" ), 1, IntValue( 1 ), CZeltoValueFullType() );
	instance.CallMethod( "twice", &frame );
	// A name no method has runs nothing.
	instance.CallMethod( "Thrice", &frame );
	System().SetGraphInstanceDebugger( &instance, nullptr );
	EXPECT_EQ( recorder.m_Ends, ( std::vector<std::string>{ "202 (a 100, b 1)" } ) );
}

TEST_F( EndToEnd, AnObservableVariableNotifiesTheListenerGraphsOfItsOwnAndOfOtherInstances )
{
	// A listener entry for the variable of node nNode in the source (the empty name: its own graph); its chunk returns
	// the new value and keeps the old one in a register.
	auto listenerGraph = []( const char *pszSource, int nNode ) {
		GraphBuilder graph( "BaseDomain" );
		graphkit::ChunkBuilder &chunk = graph.AddChunk();
		const int current = chunk.AddRegister( "ZVAL_INT", "current" ), previous = chunk.AddRegister( "ZVAL_INT", "previous" );
		EXPECT_EQ( previous, 1 );
		chunk.Add( Code::RETURN_VALUE ).R0( current ).Node( 2 );
		graph.AddCell( Table( { { "_class", Text( "CZeltoCell_Inflow_ObservableVariableListener" ) }, { "m_nEditorNodeID", Int( 1 ) },
			{ "m_EntryChunk", Int( 0 ) },
			{ "m_RegisterMap", Table( { { "m_Outparams", Table( { { "current_value", Int( current ) }, { "previous_value", Int( previous ) } } ) } } ) },
			{ "m_nBlackboardReference", Int( graph.AddBlackboardReference( pszSource, nNode ) ) } } ) );
		return graph;
	};
	GraphBuilder sourceGraph = listenerGraph( "", 500 );
	const int health = sourceGraph.AddVariable( "Health", "ZVAL_INT", Int( 10 ), 500 );
	sourceGraph.SetVariableMember( health, "m_bIsObservable", Bool( true ) );
	HostInstance &source = Create( sourceGraph, "source.vzelto" );
	HostInstance &listener = Create( listenerGraph( "source.vzelto", 500 ) );
	HostInstance &deaf = Create( listenerGraph( "source.vzelto", 501 ) ); // another variable
	source.m_ObservableListeners.AddToTail( listener.GetInstanceID() );
	source.m_ObservableListeners.AddToTail( deaf.GetInstanceID() );
	source.m_ObservableListeners.AddToTail( 0 );
	RunEndRecorder sourceRuns, listenerRuns, deafRuns;
	System().SetGraphInstanceDebugger( &source, &sourceRuns );
	System().SetGraphInstanceDebugger( &listener, &listenerRuns );
	System().SetGraphInstanceDebugger( &deaf, &deafRuns );

	// The host writes the variable; the system hands the change on as its event does.
	source.SetVariable( health, IntValue( 42 ) );
	EXPECT_TRUE( source.OnVariableChanged( 500, IntValue( 10 ), IntValue( 42 ) ) );
	CZeltoVariant value;
	source.GetVariableValue( health, value );
	EXPECT_TRUE( value.Equals( IntValue( 42 ) ) );
	EXPECT_EQ( listenerRuns.m_Ends, ( std::vector<std::string>{ "42 (current 42, previous 10)" } ) );
	EXPECT_EQ( sourceRuns.m_Ends, ( std::vector<std::string>{ "42 (current 42, previous 10)" } ) );
	EXPECT_TRUE( deafRuns.m_Ends.empty() );
	// A change nobody listens to reaches nobody.
	EXPECT_FALSE( source.OnVariableChanged( 777, IntValue( 1 ), IntValue( 2 ) ) );
	EXPECT_EQ( listenerRuns.m_Ends.size(), 1u );
	for ( HostInstance *pInstance : { &source, &listener, &deaf } )
		System().SetGraphInstanceDebugger( pInstance, nullptr );
}

} // namespace
