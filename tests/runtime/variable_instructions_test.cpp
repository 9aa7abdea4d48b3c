// Graph code on the instance's state: variables of every kind read and written, moved out, array elements stored in
// and out of range, observable stores posting their changes, domain values asked of the domain, and data
// breakpoints on written variables.
#include <string>
#include <vector>

#include "runtime/runtime_testing.h"
#include "foundation/documents/ov3_node.h"
#include "zelto_system/bindings/invoke_binding_args.h"
#include "zelto_system/graphdef/data_records.h"
#include "zelto_system/values/typed_array.h"
#include "zelto_system/values/typed_value.h"

namespace
{

using namespace runtime_testing;
using graphkit::Array;
using graphkit::Bool;
using graphkit::Doc;
using graphkit::Double;
using graphkit::GraphBuilder;
using graphkit::Int;

// Helpers for running one chunk and then reading back what it left on the instance. Value, Ints
// and Text take no cursor, so a result can be checked after the cursor that produced it has gone
// out of scope.
class VariableInstructions : public RuntimeTest
{
protected:
	// Runs chunk c of the instance on a new cursor to its end; the cursor's state afterwards.
	ZeltoCursorState_t RunChunk( TestInstance &instance, int c = 0, CZeltoVariant *pResult = nullptr )
	{
		CursorPtr pCursor( RunNew( instance, c, 0, pResult ) );
		// COMPLETED says only that the cursor ended: the value limit tests see the same state on a
		// run whose result is Failed. Callers therefore also check the log, the variables or the
		// debugger's calls.
		return pCursor->GetState();
	}
	CZeltoVariant Value( const CBaseZeltoGraphInstance &instance, int v )
	{
		CZeltoVariant value;
		instance.GetVariableValue( v, value );
		return value;
	}
	// The elements of an int array variable.
	static std::vector<int32_t> Ints( const CBaseZeltoGraphInstance &instance, int v )
	{
		// The variable's storage holds a pointer to the array header, not the elements, hence the
		// extra dereference. Use this only for variables of type ZVAL_ARRAY:ZVAL_INT, since the
		// elements are copied out as four-byte integers whatever the variable's real type is.
		const auto *pArray = *static_cast<const ZeltoTypedArrayHeader_t *const *>( instance.GetVariableAddress( v ) );
		std::vector<int32_t> elements( size_t( ZeltoTypedArray_GetCount( pArray ) ) );
		for ( size_t i = 0; i < elements.size(); ++i )
			memcpy( &elements[ i ], ZeltoTypedArray_GetElement( pArray, instance.GetGraphDef()->GetVariableType( v ), int( i ) ), sizeof( int32_t ) );
		return elements;
	}
	// The value's document text.
	static std::string Text( const CZeltoVariant &value )
	{
		// Inside the fixture this member hides graphkit::Text, which is why the tests write the
		// document helper's name in full. The node's value is released only after its text has
		// been written to the buffer.
		Orvane3 node;
		node.InitNull();
		ZeltoSaveVariantToOV3( value, node );
		CBufferStringN<128> text;
		node.ToText( text, 0 );
		node.ReleaseValue();
		return text.Get();
	}
};

// Every kind of variable: graph code reads the default into another variable and writes a constant over it.
TEST_F( VariableInstructions, GraphCodeReadsAndWritesVariablesOfEveryKind )
{
	// The default and the written value of a case must differ, or a store that did nothing would
	// pass unnoticed.
	struct Case
	{
		const char *m_pszType;
		Doc m_Default, m_Written;
	};
	// Some values are picked to catch a particular loss. 1 << 40 is 1099511627776, whose low 32
	// bits are all zero, so a copy cut to an int would read 0. The color goes from three
	// components to four, and the string array from empty to two elements.
	const Case kCases[] = {
		{ "ZVAL_BOOL", Bool( false ), Bool( true ) },
		{ "ZVAL_INT", Int( 7 ), Int( -123456 ) },
		{ "ZVAL_FLOAT", Double( 0.5 ), Double( -2.25 ) },
		{ "ZVAL_STRING", graphkit::Text( "before" ), graphkit::Text( "a longer text than the inline storage of anything" ) },
		{ "ZVAL_VEC2", Array( { Double( 1 ), Double( 2 ) } ), Array( { Double( 3 ), Double( 4 ) } ) },
		{ "ZVAL_VEC3", Array( { Double( 1 ), Double( 2 ), Double( 3 ) } ), Array( { Double( -1 ), Double( 0 ), Double( 1 ) } ) },
		{ "ZVAL_VEC4", Array( { Double( 1 ), Double( 2 ), Double( 3 ), Double( 4 ) } ), Array( { Double( 5 ), Double( 6 ), Double( 7 ), Double( 8 ) } ) },
		{ "ZVAL_COLOR_RGB", Array( { Int( 1 ), Int( 2 ), Int( 3 ) } ), Array( { Int( 250 ), Int( 128 ), Int( 0 ), Int( 7 ) } ) },
		{ "ZVAL_RESOURCE_NAME", graphkit::Text( "a/b.vmat" ), graphkit::Text( "c/d.vmat" ) },
		{ "ZVAL_TYPESAFE_INT64", Int( 1 ), Int( int64_t( 1 ) << 40 ) },
		{ "ZVAL_ARRAY:ZVAL_INT", Array( { Int( 1 ) } ), Array( { Int( 7 ), Int( 8 ), Int( 9 ) } ) },
		{ "ZVAL_ARRAY:ZVAL_STRING", Array( {} ), Array( { graphkit::Text( "x" ), graphkit::Text( "y" ) } ) },
		{ "ZVAL_VARIANT", Array( { graphkit::Text( "ZVAL_INT" ), Int( 2 ) } ), Array( { graphkit::Text( "ZVAL_STRING" ), graphkit::Text( "held" ) } ) },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_pszType );
		// v starts with the default, copy with the written value; afterwards they have changed places.
		GraphBuilder graph;
		const int v = graph.AddVariable( "v", c.m_pszType, c.m_Default, 100 );
		const int copy = graph.AddVariable( "copy", c.m_pszType, c.m_Written, 101 );
		graphkit::ChunkBuilder &chunk = graph.AddChunk();
		const int r = chunk.AddRegister( c.m_pszType, "r" );
		// The old value must be copied out before v is overwritten, as both moves go through the
		// one register r. For ZVAL_INT: r takes 7 from v, copy becomes 7, r takes -123456 from the
		// constant, v becomes -123456.
		chunk.Add( Code::GET_VAR ).R0( r ).Var( v ).Node( 1 );
		chunk.Add( Code::SET_VAR ).R0( r ).Var( copy ).Node( 2 );
		chunk.Add( Code::GET_CONST ).R0( r ).Const( graph.AddConstant( c.m_pszType, c.m_Written ) ).Node( 3 );
		chunk.Add( Code::SET_VAR ).R0( r ).Var( v ).Node( 4 );
		chunk.Add( Code::RETURN_VOID ).Node( 5 );
		TestInstance &instance = Instantiate( graph );
		// Instruction 3 is the second SET_VAR, the one that writes the constant to v. Had the load
		// replaced it with another instruction, the checks below could pass without testing
		// SET_VAR at all.
		ASSERT_EQ( instance.GetGraphDef()->m_Chunks[ 0 ]->m_Instructions[ 3 ].m_nCode, Code::SET_VAR ) << "the load kept the store";

		// Capturing starts after the graph is loaded, so the empty log expected below speaks for
		// the run alone.
		testkit::LogCapture log;
		EXPECT_EQ( RunChunk( instance ), ZELTO_CURSOR_COMPLETED );
		EXPECT_EQ( log.AllText(), "" );
		EXPECT_TRUE( Value( instance, v ).Equals( MakeVariant( c.m_pszType, c.m_Written ) ) ) << Text( Value( instance, v ) );
		EXPECT_TRUE( Value( instance, copy ).Equals( MakeVariant( c.m_pszType, c.m_Default ) ) ) << Text( Value( instance, copy ) );
	}
}

// GET_VAR_DETACH moves the value into the register: the variable holds its type's default and is marked detached
// until the next store.
TEST_F( VariableInstructions, ADetachedReadMovesTheValueOutUntilTheNextStore )
{
	// m_Empty is the default of the type, not the default the variable was declared with: the
	// ZVAL_INT case declares 5 and must read 0 after the detach, not 5 again.
	struct Case
	{
		const char *m_pszType;
		Doc m_Default, m_Empty, m_Written;
	};
	const Case kCases[] = {
		{ "ZVAL_STRING", graphkit::Text( "hello" ), graphkit::Text( "" ), graphkit::Text( "again" ) },
		{ "ZVAL_ARRAY:ZVAL_INT", Array( { Int( 1 ), Int( 2 ) } ), Array( {} ), Array( { Int( 3 ) } ) },
		{ "ZVAL_INT", Int( 5 ), Int( 0 ), Int( 6 ) },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_pszType );
		GraphBuilder graph;
		const int v = graph.AddVariable( "v", c.m_pszType, c.m_Default, 100 );
		// Taking and storing sit in separate chunks so that the test can stop between them and
		// look at the variable while it is detached.
		graphkit::ChunkBuilder &take = graph.AddChunk();
		const int r = take.AddRegister( c.m_pszType, "r" );
		take.Add( Code::GET_VAR_DETACH ).R0( r ).Var( v ).Node( 1 );
		// Returning r hands the moved value to the caller's result, which shows that the detach
		// delivered the old value and did not merely clear the variable.
		take.Add( Code::RETURN_VALUE ).R0( r ).Node( 2 );
		graphkit::ChunkBuilder &store = graph.AddChunk();
		const int s = store.AddRegister( c.m_pszType, "s" );
		store.Add( Code::GET_CONST ).R0( s ).Const( graph.AddConstant( c.m_pszType, c.m_Written ) ).Node( 3 );
		store.Add( Code::SET_VAR ).R0( s ).Var( v ).Node( 4 );
		store.Add( Code::RETURN_VOID ).Node( 5 );
		TestInstance &instance = Instantiate( graph );

		CZeltoVariant taken;
		EXPECT_EQ( RunChunk( instance, 0, &taken ), ZELTO_CURSOR_COMPLETED );
		EXPECT_TRUE( taken.Equals( MakeVariant( c.m_pszType, c.m_Default ) ) ) << Text( taken );
		EXPECT_TRUE( Value( instance, v ).Equals( MakeVariant( c.m_pszType, c.m_Empty ) ) ) << Text( Value( instance, v ) );
		// The bit is indexed by variable, and it is what tells a detached variable from one that
		// simply holds its type's default, such as an int of 0.
		EXPECT_TRUE( instance.GetDetachedVariables().IsBitSet( v ) );

		// This runs on a new cursor, so the detached mark has to live on the instance to be there
		// for the second chunk's store to clear.
		EXPECT_EQ( RunChunk( instance, 1 ), ZELTO_CURSOR_COMPLETED );
		EXPECT_TRUE( Value( instance, v ).Equals( MakeVariant( c.m_pszType, c.m_Written ) ) ) << Text( Value( instance, v ) );
		EXPECT_FALSE( instance.GetDetachedVariables().IsBitSet( v ) );
	}
}

// An array variable and a graph that stores 99 at an index into it.
class ArrayElementStores : public VariableInstructions
{
protected:
	// Call this before List, which reads the variable index set here. The storing instruction
	// takes the value in R0 and the index in R2, and sits on node 7, the node the debugger test
	// expects in its break.
	TestInstance &Load( const Doc &initial, int nIndex )
	{
		GraphBuilder graph;
		m_nList = graph.AddVariable( "list", "ZVAL_ARRAY:ZVAL_INT", initial, 100 );
		graphkit::ChunkBuilder &chunk = graph.AddChunk();
		const int i = chunk.AddRegister( "ZVAL_INT", "i" );
		const int value = chunk.AddRegister( "ZVAL_INT", "value" );
		chunk.Add( Code::GET_CONST ).R0( i ).Const( graph.AddConstant( "ZVAL_INT", Int( nIndex ) ) ).Node( 1 );
		chunk.Add( Code::GET_CONST ).R0( value ).Const( graph.AddConstant( "ZVAL_INT", Int( 99 ) ) ).Node( 2 );
		chunk.Add( Code::SET_VAR_ARRAY_ELEMENT_1D ).R0( value ).R2( i ).Var( m_nList ).Node( 7 );
		chunk.Add( Code::RETURN_VOID ).Node( 8 );
		return Instantiate( graph );
	}
	std::vector<int32_t> List( const CBaseZeltoGraphInstance &instance ) { return Ints( instance, m_nList ); }

	int m_nList = -1;
};

TEST_F( ArrayElementStores, AnIndexInsideTheArrayStoresTheElementAndOneOutsideIsReported )
{
	// An empty m_Report marks an index in range; otherwise it is the text the run must log, and
	// m_Expected equals m_Initial.
	struct Case
	{
		Doc m_Initial;
		int m_nIndex;
		std::vector<int32_t> m_Expected;
		std::string m_Report;
	};
	// The cases sit on the edges of the range. With three elements, 0 and 2 are the first and last
	// valid indices, and 3 and -1 are the nearest invalid ones. In an empty array even 0 is out of
	// range.
	const Case kCases[] = {
		{ Array( { Int( 10 ), Int( 20 ), Int( 30 ) } ), 0, { 99, 20, 30 }, "" },
		{ Array( { Int( 10 ), Int( 20 ), Int( 30 ) } ), 2, { 10, 20, 99 }, "" },
		{ Array( { Int( 10 ), Int( 20 ), Int( 30 ) } ), 3, { 10, 20, 30 }, "Bad array index 3 (array has 3 elements)" },
		{ Array( { Int( 10 ), Int( 20 ), Int( 30 ) } ), -1, { 10, 20, 30 }, "Bad array index -1 (array has 3 elements)" },
		{ Array( {} ), 0, {}, "Bad array index 0 (array has 0 elements)" },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_nIndex );
		TestInstance &instance = Load( c.m_Initial, c.m_nIndex );
		// Taken before the run, so that a refused store can be compared with what the instance
		// really held as well as with the literal list.
		const std::vector<int32_t> before = List( instance );
		testkit::LogCapture log;
		// A bad index does not stop the cursor from reaching its end; the refusal shows only in
		// the log and in the unchanged list.
		EXPECT_EQ( RunChunk( instance ), ZELTO_CURSOR_COMPLETED );
		if ( c.m_Report.empty() )
			EXPECT_EQ( log.AllText(), "" );
		else
		{
			EXPECT_EQ( List( instance ), before );
			EXPECT_TRUE( log.Contains( "Zelto: " + c.m_Report ) ) << log.AllText();
		}
		EXPECT_EQ( List( instance ), c.m_Expected );
	}
}

// The bad index reaches a debugger as an error at the storing node, which it may break on.
TEST_F( ArrayElementStores, ABadIndexBreaksIntoADebuggerAtTheStoringNode )
{
	TestInstance &instance = Load( Array( { Int( 10 ), Int( 20 ), Int( 30 ) } ), 3 );
	RecordingDebugger debugger;
	// Makes the recording debugger ask for a break when it is told of an error, so one bad index
	// must give both an "error" call and a "break" call with the same text.
	debugger.m_bBreakOnError = true;
	instance.m_pDebugger = &debugger;
	testkit::LogCapture log;
	EXPECT_EQ( RunChunk( instance ), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( debugger.CallsStartingWith( "error" ), std::vector<std::string>{ "error \"Bad array index 3 (array has 3 elements)\"" } );
	EXPECT_EQ( debugger.CallsStartingWith( "break" ), std::vector<std::string>{ "break 7 depth 0 \"Bad array index 3 (array has 3 elements)\"" } );
	// Breaking changes nothing about the refusal: the array stays as it was.
	EXPECT_EQ( List( instance ), ( std::vector<int32_t>{ 10, 20, 30 } ) );
}

// A store into an element copies an array the variable shares: a register that shares it keeps the old element.
TEST_F( ArrayElementStores, AStoreCopiesASharedArrayFirst )
{
	GraphBuilder graph;
	const int list = graph.AddVariable( "list", "ZVAL_ARRAY:ZVAL_INT", Array( { Int( 10 ), Int( 20 ) } ), 100 );
	// Carries the register's array out of the run, so that it can be compared with list
	// afterwards.
	const int kept = graph.AddVariable( "kept", "ZVAL_ARRAY:ZVAL_INT", Array( {} ), 101 );
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int shared = chunk.AddRegister( "ZVAL_ARRAY:ZVAL_INT", "shared" );
	// No instruction writes i, so the test relies on a register starting at 0: the expected 99
	// lands in element 0.
	const int i = chunk.AddRegister( "ZVAL_INT", "i" );
	const int value = chunk.AddRegister( "ZVAL_INT", "value" );
	// From here the register and the variable share { 10, 20 }. The element store must give list
	// its own copy, { 99, 20 }; if it wrote in place, kept would receive { 99, 20 } as well.
	chunk.Add( Code::GET_VAR ).R0( shared ).Var( list ).Node( 1 );
	chunk.Add( Code::GET_CONST ).R0( value ).Const( graph.AddConstant( "ZVAL_INT", Int( 99 ) ) ).Node( 2 );
	chunk.Add( Code::SET_VAR_ARRAY_ELEMENT_1D ).R0( value ).R2( i ).Var( list ).Node( 3 );
	chunk.Add( Code::SET_VAR ).R0( shared ).Var( kept ).Node( 4 );
	chunk.Add( Code::RETURN_VOID ).Node( 5 );
	TestInstance &instance = Instantiate( graph );
	EXPECT_EQ( RunChunk( instance ), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( Ints( instance, list ), ( std::vector<int32_t>{ 99, 20 } ) );
	EXPECT_EQ( Ints( instance, kept ), ( std::vector<int32_t>{ 10, 20 } ) );
}

// Every observable store posts its change in the cursor's clock scope, also one that stores the value held already.
TEST_F( VariableInstructions, ObservableStoresPostEveryChange )
{
	GraphBuilder graph;
	// Added first so that score is not the graph's first variable, and a change posted for the
	// wrong variable shows up in m_nVar.
	graph.AddVariable( "unrelated", "ZVAL_FLOAT", Double( 0 ), 99 );
	const int score = graph.AddVariable( "score", "ZVAL_INT", Int( 1 ), 100 );
	graph.SetVariableMember( score, "m_bIsObservable", Bool( true ) );
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int r = chunk.AddRegister( "ZVAL_INT", "r" );
	chunk.Add( Code::GET_CONST ).R0( r ).Const( graph.AddConstant( "ZVAL_INT", Int( 5 ) ) ).Node( 1 );
	chunk.Add( Code::SET_VAR_OBSERVABLE ).R0( r ).Var( score ).Node( 2 );
	// Stores the same 5 again. A store that skipped equal values would post one change here
	// instead of two.
	chunk.Add( Code::SET_VAR_OBSERVABLE ).R0( r ).Var( score ).Node( 3 );
	chunk.Add( Code::RETURN_VOID ).Node( 4 );
	TestInstance &instance = Instantiate( graph );
	ASSERT_EQ( instance.GetGraphDef()->m_Chunks[ 0 ]->m_Instructions[ 1 ].m_nCode, Code::SET_VAR_OBSERVABLE );

	EXPECT_EQ( RunChunk( instance ), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( Text( Value( instance, score ) ), "5" );
	// Must be an ASSERT: the loop below indexes two entries and would read past the end if fewer
	// were posted.
	ASSERT_EQ( m_Services.m_Changes.size(), 2u );
	// Each change carries the value held just before its store: 1 to 5 for the first, 5 to 5 for
	// the second.
	const int kPrevious[] = { 1, 5 };
	for ( size_t i = 0; i < 2; ++i )
	{
		const TestServices::Change &change = m_Services.m_Changes[ i ];
		EXPECT_EQ( change.m_ClockScope, "DefaultTime" );
		EXPECT_EQ( change.m_pInstance, &instance );
		EXPECT_EQ( change.m_nVar, score );
		EXPECT_TRUE( change.m_Previous.Equals( IntValue( kPrevious[ i ] ) ) ) << Text( change.m_Previous );
		EXPECT_TRUE( change.m_Current.Equals( IntValue( 5 ) ) ) << Text( change.m_Current );
	}
}

// A domain that answers its domain values: each question is recorded, and the stored value becomes 42.
class DomainValueInstance final : public TestInstance
{
public:
	using TestInstance::TestInstance;
	// Writes only the first four bytes of the stored value, so the type behind it must be at least
	// that large. The 42 then shows in the register that the answer was read after the question
	// was asked.
	int32_t ResolveDomainValue( const CZelto_DomainValue &value, void *pStoredValue ) override
	{
		CBufferStringN<64> type;
		value.m_RequiredRuntimeType.ToText( type );
		m_Asked.push_back( type.Get() );
		const uint32_t nValue = 42;
		memcpy( pStoredValue, &nValue, sizeof( nValue ) );
		return 0;
	}
	// Holds the type name of each question in order, so a test sees both how often and for what
	// the domain was asked.
	std::vector<std::string> m_Asked;
};

// A stored value that can be used as it is goes into the register as it is; a handle that names nothing, or an entity
// name that is not set, is first brought up to date by the domain.
TEST_F( VariableInstructions, ADomainValueIsAskedOfTheDomainOnlyWhenItsStoredValueCannotBeUsed )
{
	struct Case
	{
		const char *m_pszType;
		bool m_bAsked;
		uint32_t m_nRead; // the register's first word
	};
	// For a float or an int the initial 0 is an ordinary value and is read without a question. The
	// handle types and the entity name start out naming nothing, so the domain is asked and 42 is
	// read.
	const Case kCases[] = {
		{ "ZVAL_FLOAT", false, 0 },
		{ "ZVAL_INT", false, 0 },
		{ "ZVAL_EHANDLE", true, 42 },
		{ "ZVAL_ENTITY_NAME", true, 42 },
		{ "ZVAL_TEST_HANDLE", true, 42 },
		{ "ZVAL_OPAQUE_HANDLE", true, 42 },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_pszType );
		GraphBuilder graph;
		const int d = graph.AddDomainValue( c.m_pszType, "ENTITY_NAME", "owner" );
		graphkit::ChunkBuilder &chunk = graph.AddChunk();
		const int r = chunk.AddRegister( c.m_pszType, "r" );
		chunk.Add( Code::GET_DOMAIN_VALUE ).R0( r ).DomainValue( d ).Node( 1 );
		chunk.Add( Code::RETURN_VOID ).Node( 2 );
		ResourceBinding_t *pBinding = m_Kit.LoadResource( graph, nullptr, &m_LoadError );
		ASSERT_NE( pBinding, nullptr ) << m_LoadError;
		// Built directly from the loaded resource, as the instance has to be the overriding class.
		// The cursor is declared after it and so is destroyed before it.
		DomainValueInstance instance( pBinding, 30 );
		ASSERT_EQ( instance.GetGraphDef()->m_Chunks[ 0 ]->m_Instructions[ 0 ].m_nCode, Code::GET_DOMAIN_VALUE );

		CursorPtr pCursor( instance.CreateCursor( nullptr ) );
		pCursor->Run( 0, 0, nullptr );
		// The whole list is compared, so a domain asked twice for one read would fail too.
		EXPECT_EQ( instance.m_Asked, c.m_bAsked ? std::vector<std::string>{ c.m_pszType } : std::vector<std::string>{} );
		// Starts at 1, which no case expects, so a leftover initial value cannot pass for a value
		// that was read.
		uint32_t nRead = 1;
		// The register is read from the cursor's own frame after the run, which is why this test
		// keeps the cursor instead of calling RunChunk.
		memcpy( &nRead, pCursor->GetActiveFrame().GetRegisterAddress( r ), sizeof( nRead ) );
		EXPECT_EQ( nRead, c.m_nRead );
	}
}

// A breakpoint on a variable's node: a store into it, with a debugger attached, breaks after the storing instruction.
TEST_F( VariableInstructions, DataBreakpointsBreakAfterTheStore )
{
	struct Case
	{
		const char *m_pszName;
		bool m_bDebugger, m_bEnabled;
		const char *m_pszCondition, *m_pszLogText;
		std::vector<std::string> m_Breaks;
		std::string m_Warning;
	};
	// Nodes 2 and 3 are the whole-array store and the element store; the read on node 1 must not
	// break. A log text adds one warning for each break, and the warning names the variable.
	const Case kCases[] = {
		{ "plain", true, true, "", "", { "break 2 depth 0 \"Data breakpoint hit\"", "break 3 depth 0 \"Data breakpoint hit\"" }, "" },
		{ "log text", true, true, "", "count", { "break 2 depth 0 \"Data breakpoint hit\"", "break 3 depth 0 \"Data breakpoint hit\"" },
			"Data breakpoint [list]" },
		// Conditions need the expression language: none holds.
		{ "condition", true, true, "list != 0", "", {}, "" },
		{ "disabled", true, false, "", "count", {}, "" },
		{ "no debugger", false, true, "", "count", {}, "" },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_pszName );
		GraphBuilder graph;
		const int list = graph.AddVariable( "list", "ZVAL_ARRAY:ZVAL_INT", Array( { Int( 1 ) } ), 100 );
		graphkit::ChunkBuilder &chunk = graph.AddChunk();
		const int r = chunk.AddRegister( "ZVAL_ARRAY:ZVAL_INT", "r" );
		const int i = chunk.AddRegister( "ZVAL_INT", "i" );
		chunk.Add( Code::GET_VAR ).R0( r ).Var( list ).Node( 1 );
		chunk.Add( Code::SET_VAR ).R0( r ).Var( list ).Node( 2 );
		// The register i is both value and index. It is never written, so this stores 0 in element
		// 0, which is in range for the one-element array and adds no error to the debugger's
		// calls.
		chunk.Add( Code::SET_VAR_ARRAY_ELEMENT_1D ).R0( i ).R2( i ).Var( list ).Node( 3 );
		chunk.Add( Code::RETURN_VOID ).Node( 4 );
		TestInstance &instance = Instantiate( graph );
		// 100 is the node given to AddVariable for list: the breakpoint belongs to the variable's
		// node, while the breaks are reported at the storing nodes.
		ZeltoBreakpoint_t &breakpoint = m_Services.SetBreakpoint( instance, 100 );
		breakpoint.m_bEnabled = c.m_bEnabled;
		breakpoint.m_Condition.Set( c.m_pszCondition );
		breakpoint.m_LogText.Set( c.m_pszLogText );
		RecordingDebugger debugger;
		if ( c.m_bDebugger )
			instance.m_pDebugger = &debugger;

		testkit::LogCapture log;
		EXPECT_EQ( RunChunk( instance ), ZELTO_CURSOR_COMPLETED );
		EXPECT_EQ( debugger.CallsStartingWith( "break" ), c.m_Breaks );
		if ( c.m_Warning.empty() )
			EXPECT_TRUE( debugger.CallsStartingWith( "warning" ).empty() );
		else
			EXPECT_EQ( debugger.CallsStartingWith( "warning" ), std::vector<std::string>( 2, "warning \"" + c.m_Warning + "\"" ) );
		// The services outlive the loop's graphs and every case uses node 100 again, so a
		// breakpoint left behind would carry over into the next case.
		m_Services.m_Breakpoints.clear();
	}
}

} // namespace
