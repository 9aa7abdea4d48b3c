// The test function library called from graphs of the test domain (and of another domain where a function traces):
// the test values with their code defaults and events, fake entities, signatures swapped after compilation, renamed
// functions reached through their legacy names, arrays and by-reference vectors, observables, and the records'
// editor side (suggestions, defaults as documents, the events of the second table).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/documents/ov3_node.h"
#include "support/test_domain_kit.h"
#include "test_domains/test_library_testing.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/runtime/host_interfaces.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/test_domains/fake_entities.h"
#include "zelto_system/test_domains/test_funcs_library.h"
#include "zelto_system/values/variant.h"
#include "zelto_system/values/typed_array.h"
#include "zelto_system/values/weak_handle_table.h"
#include "zelto_system/bindings/binding_param_metadata.h"
#include "kovo0/globalsymbol.h"

namespace
{

using graphkit::Array;
using graphkit::Int;
using library_testing::Keep;
using library_testing::Kept;

// LIB is a string literal, so placing it directly before another literal makes one full binding
// name: LIB "SetIntValue" is "CZeltoTestFuncs_LibraryA::SetIntValue". A name held in a variable
// has to be a std::string, as in Record, for the + to work.
#define LIB "CZeltoTestFuncs_LibraryA::"

// The record of CZeltoTestFuncs_LibraryA::<name>.
const ZeltoFunctionBinding_t &Record( const std::string &name )
{
	const std::string full = LIB + name;
	for ( int32_t i = 0; i < ZELTO_TEST_FUNCS_BINDING_COUNT; ++i )
	{
		// One side is a std::string, so the comparison is of the characters and not of the
		// pointers.
		if ( full == ZeltoTestFuncs_GetBindings()[ i ].m_pszBindingName )
			return ZeltoTestFuncs_GetBindings()[ i ];
	}
	// ADD_FAILURE marks the test as failed without leaving it. The first record is then returned
	// so that the caller still has a valid reference; expectations that follow a failed lookup
	// therefore describe that record and not the one asked for.
	ADD_FAILURE() << "no record " << full;
	return ZeltoTestFuncs_GetBindings()[ 0 ];
}

// The test values put back as they were: they are the process's.
class TestFuncsLibrary : public ::testing::Test
{
protected:
	// Copies the values before a test body can change them. The string is copied into a
	// std::string, as the stored characters are replaced when a test sets a new text.
	TestFuncsLibrary()
		: m_nInt( m_Kit.System().GetTestInt() ), m_flFloat( *m_Kit.System().GetTestFloatPtr() ), m_String( m_Kit.System().GetTestStringPtr()->Get() )
	{
	}
	// The body runs before the members are destroyed, so m_Kit still gives access to the system
	// here. The integer is put back with false as second argument, the silent form that announces
	// no change.
	~TestFuncsLibrary() override
	{
		m_Kit.System().SetTestInt( m_nInt, false );
		*m_Kit.System().GetTestFloatPtr() = m_flFloat;
		m_Kit.System().GetTestStringPtr()->Set( m_String.c_str() );
	}

	// Must stay declared ahead of the three copies: members are initialized in declaration order,
	// and the initializers of the copies read through m_Kit.System().
	tdkit::TestDomainKit m_Kit;
	int32_t m_nInt;
	float m_flFloat;
	std::string m_String;
};

// The calls on run only build the graph; the library functions run at CallMethodByName. Results
// are checked in two ways: traced values are compared as texts in the order of the run, while the
// floats and the shape go into graph variables and are read back as plain values.
TEST_F( TestFuncsLibrary, TheTestValuesAreReadAndWrittenWithTheirCodeDefaults )
{
	tdkit::TestGraph graph;
	tdkit::Entry &run = graph.Method( "Run" );
	run.Call( LIB "SetFloatValue", { { "flValue", run.Float( 2.5 ) } } );
	// CallFor gives one register for each output named in its last argument, so [ 0 ] is the
	// register of "retval". Keep copies it into a graph variable, which can still be read from the
	// instance once the method has ended.
	Keep( graph, run, "flSet", "ZVAL_FLOAT", run.CallFor( LIB "GetFloatValue", {}, { { "retval", "ZVAL_FLOAT" } } )[ 0 ] );
	run.Call( LIB "SetFloatValueOptional", {} ); // flValue left at its code default
	// Reads 1.0 although 2.5 was stored before: leaving the argument out writes the default and
	// does not keep the old value.
	Keep( graph, run, "flDefault", "ZVAL_FLOAT", run.CallFor( LIB "GetFloatValue", {}, { { "retval", "ZVAL_FLOAT" } } )[ 0 ] );
	run.Call( LIB "SetStringValue", { { "szValue", run.Text( "given" ) } } );
	run.TraceValue( run.CallFor( LIB "GetStringValue", {}, { { "retval", "ZVAL_STRING" } } )[ 0 ] );
	run.Call( LIB "SetStringValueOptional", {} );
	run.TraceValue( run.CallFor( LIB "GetStringValue", {}, { { "retval", "ZVAL_STRING" } } )[ 0 ] );
	// This function answers from its argument or that argument's default, not from the stored
	// string: it gives "Default echo string." while the stored text is "A default string (set)",
	// which is still there at the end of the test.
	run.TraceValue( run.CallFor( LIB "GetStringWithDefault", {}, { { "retval", "ZVAL_STRING" } } )[ 0 ] );
	run.TraceValue( run.CallFor( LIB "GetStringWithDefault", { { "pString", run.Text( "echo" ) } }, { { "retval", "ZVAL_STRING" } } )[ 0 ] );
	// Any value is stored, also one without an enumerator; a call that leaves the argument out stores the default.
	run.Call( LIB "SetEnumColor", { { "color", run.Const( "ZVAL_SCHEMA_ENUM:ZeltoTestEnumColor_t", graphkit::Text( "BLUE" ) ) } } );
	run.TraceValue( run.CallFor( LIB "GetEnumColorValue", {}, { { "retval", "ZVAL_SCHEMA_ENUM:ZeltoTestEnumColor_t" } } )[ 0 ] );
	// The text "7" matches no enumerator and is taken as the number 7. It is read back below as an
	// int64_t, the plain value of an enum variable.
	run.Call( LIB "SetEnumShape", { { "shape", run.Const( "ZVAL_SCHEMA_ENUM:ZeltoTestEnumShape_t", graphkit::Text( "7" ) ) } } );
	Keep( graph, run, "nShape", "ZVAL_SCHEMA_ENUM:ZeltoTestEnumShape_t",
		run.CallFor( LIB "GetEnumShapeValue", {}, { { "retval", "ZVAL_SCHEMA_ENUM:ZeltoTestEnumShape_t" } } )[ 0 ] );
	// The fixture puts back the integer, the float and the string, but not the two enums. These
	// calls, without arguments, end the run with the code defaults 0 and 100, which the getters
	// check below.
	run.Call( LIB "SetEnumColor", {} );
	run.Call( LIB "SetEnumShape", {} );
	run.Call( LIB "SetIntValue", { { "nValue", run.Int( 12 ) } } );
	run.TraceValue( run.CallFor( LIB "GetIntValue", {}, { { "retval", "ZVAL_INT" } } )[ 0 ] );

	IZeltoGraphInstance_TestDomain &td = m_Kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( td, { "given", "A default string (set)", "Default echo string.", "echo", "BLUE", "12" } ) );
	const CBaseZeltoGraphInstance &instance = *td.GetGraphInstance();
	EXPECT_EQ( Kept<float>( instance, "flSet" ), 2.5f );
	EXPECT_EQ( Kept<float>( instance, "flDefault" ), 1.0f );
	EXPECT_EQ( Kept<int64_t>( instance, "nShape" ), 7 );
	EXPECT_EQ( ZeltoTestFuncs_GetColor(), 0 ) << "BLACK";
	EXPECT_EQ( ZeltoTestFuncs_GetShape(), 100 ) << "CIRCLE";
	EXPECT_EQ( m_Kit.System().GetTestInt(), 12 );
	EXPECT_STREQ( m_Kit.System().GetTestStringPtr()->Get(), "A default string (set)" );
}

// The three handlers sit in the same graph as the method that sets the integer, so a single call
// to Set leaves the tracepoints of whichever events it fired, and their order shows the order of
// the events.
TEST_F( TestFuncsLibrary, SettingTheIntegerFiresTheEventsOfItsChange )
{
	tdkit::TestGraph graph;
	tdkit::Entry &set = graph.Method( "Set" );
	set.Call( LIB "SetIntValue", { { "nValue", set.Param( "n", "ZVAL_INT" ) } } );
	tdkit::Entry &changed = graph.EventHandler( LIB "AValueChanged" );
	// Traces the value carried by the event, so a case's first expected text is the new integer
	// itself.
	changed.TraceValue( changed.Param( "nValue", "ZVAL_INT" ) );
	graph.EventHandler( LIB "AGreaterThan5" ).Trace( "above 5" );
	graph.EventHandler( LIB "AZeroed" ).Trace( "zeroed" );

	IZeltoGraphInstance_TestDomain &td = m_Kit.Create( graph );
	// Starts from a known 0 without an event. The first case, 7, is then a real change whatever
	// value the process held before.
	m_Kit.System().SetTestInt( 0, false );
	const struct
	{
		// The cases run in sequence and depend on each other, as an event needs a change from the
		// value before. 8 after 7 fires "above 5" again, so the event is not tied to crossing the
		// limit. The second 0 changes nothing and fires nothing. 3 and -1 fire the change event
		// alone.
		int32_t m_nValue;
		std::vector<std::string> m_Trace;
	} kCases[] = {
		{ 7, { "7", "above 5" } }, { 8, { "8", "above 5" } }, { 0, { "0", "zeroed" } }, { 0, {} }, { 3, { "3" } }, { -1, { "-1" } },
	};
	for ( const auto &c : kCases )
	{
		SCOPED_TRACE( c.m_nValue );
		const CZeltoVariant value = tdkit::IntValue( c.m_nValue );
		ASSERT_TRUE( td.CallMethodWithArgument( "Set", &value ) );
		// Compares with the tracepoints of this case alone; those of earlier cases are not part of
		// the expected list.
		EXPECT_TRUE( tdkit::TraceIs( td, c.m_Trace ) );
	}
	// A silent change first: the same value set through the library then announces nothing.
	m_Kit.System().SetTestInt( 9, false );
	// The integer is already 9, so Set finds no change. An empty trace shows that the silent write
	// did reach the value: otherwise going from -1 to 9 would have traced "9" and "above 5".
	const CZeltoVariant nine = tdkit::IntValue( 9 );
	ASSERT_TRUE( td.CallMethodWithArgument( "Set", &nine ) );
	EXPECT_TRUE( tdkit::TraceIs( td, {} ) );
}

// Handles are passed from call to call in registers and also kept in variables. The test can thus
// resolve them after the run and look at the entities directly, including the one the graph has
// marked destroyed.
TEST_F( TestFuncsLibrary, FakeEntitiesAreSpawnedFoundAndMarkedDestroyed )
{
	tdkit::TestGraph graph;
	tdkit::Entry &run = graph.Method( "Run" );
	const int hBob = run.CallFor( LIB "LibrarySpawnFakeEntity", { { "pName", run.Text( "Bob" ) }, { "pClass", run.Text( "fake_derived_b" ) } },
		{ { "retval", "ZVAL_TEST_HANDLE" } } )[ 0 ];
	const int hPlain = run.CallFor( LIB "LibrarySpawnFakeEntity", { { "pName", run.Text( "Plain" ) } }, { { "retval", "ZVAL_TEST_HANDLE" } } )[ 0 ];
	// A method of the entity and not of the library: the entity is given as "_Target". Its
	// tracepoint is the one this graph leaves, and the returned bool is not used.
	run.CallFor( "FakeEntityDerivedB_tAPI::DerivedFuncB", { { "_Target", hBob } }, { { "retval", "ZVAL_BOOL" } } );
	Keep( graph, run, "hBob", "ZVAL_TEST_HANDLE", hBob );
	Keep( graph, run, "hPlain", "ZVAL_TEST_HANDLE", hPlain );
	// "bOB" has to give the handle of "Bob", as the search by name ignores case.
	Keep( graph, run, "hFound", "ZVAL_TEST_HANDLE",
		run.CallFor( LIB "LibraryFindFakeEntityByName", { { "pName", run.Text( "bOB" ) } }, { { "retval", "ZVAL_TEST_HANDLE" } } )[ 0 ] );
	Keep( graph, run, "hNobody", "ZVAL_TEST_HANDLE",
		run.CallFor( LIB "LibraryFindFakeEntityByName", { { "pName", run.Text( "nobody" ) } }, { { "retval", "ZVAL_TEST_HANDLE" } } )[ 0 ] );
	// Marks the entity and leaves it in place: its handle still resolves after the run, with
	// m_bDestroyed set, and a search by name still finds it.
	run.Call( LIB "LibraryDestroyFakeEntity", { { "nHandle", hBob } } );
	// Found although marked destroyed.
	Keep( graph, run, "hFoundAgain", "ZVAL_TEST_HANDLE",
		run.CallFor( LIB "LibraryFindFakeEntityByName", { { "pName", run.Text( "Bob" ) } }, { { "retval", "ZVAL_TEST_HANDLE" } } )[ 0 ] );
	run.Call( LIB "LibraryDestroyFakeEntity", { { "nHandle", run.Register( "ZVAL_TEST_HANDLE" ) } } ); // names nothing

	IZeltoGraphInstance_TestDomain &td = m_Kit.Create( graph );
	// Created after the instance, so the capture covers the run and not the creation of the graph.
	testkit::LogCapture log;
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( td, { "DerivedFuncB" } ) );
	const CBaseZeltoGraphInstance &instance = *td.GetGraphInstance();
	const uint32_t nBob = Kept<uint32_t>( instance, "hBob" );
	EXPECT_EQ( Kept<uint32_t>( instance, "hFound" ), nBob );
	EXPECT_EQ( Kept<uint32_t>( instance, "hFoundAgain" ), nBob );
	EXPECT_EQ( Kept<uint32_t>( instance, "hNobody" ), ZELTO_WEAK_HANDLE_INVALID );
	// The pointer is checked with ASSERT_NE before use, because the lines below read through it
	// and a plain expectation would go on with null.
	const FakeEntity_t *pBob = ZeltoResolveFakeEntity( nBob );
	ASSERT_NE( pBob, nullptr );
	EXPECT_TRUE( pBob->m_bDestroyed );
	EXPECT_STREQ( pBob->GetClassName(), "fake_derived_b" );
	const FakeEntity_t *pPlain = ZeltoResolveFakeEntity( Kept<uint32_t>( instance, "hPlain" ) );
	ASSERT_NE( pPlain, nullptr );
	EXPECT_STREQ( pPlain->GetClassName(), "" ) << "the class left at its default";
	EXPECT_FALSE( pPlain->m_bDestroyed );
	EXPECT_TRUE( log.Contains( "DestroyFakeEntity( handle " + std::to_string( nBob ) + ")\n" ) ) << log.AllText();
	// The first and the last occurrence are the same one, so the text appears once. This relies on
	// the check above, since two failed searches would also compare equal. The second destroy
	// call, on a register that was never filled, has therefore printed nothing.
	EXPECT_EQ( log.AllText().find( "DestroyFakeEntity" ), log.AllText().rfind( "DestroyFakeEntity" ) ) << "one destruction printed";
}

// The functions of each pair are told apart by their results and by the integer they leave behind,
// which is read after the calls. It starts at 0, and the trace "-1", "0", "2", "5", "2",
// "changed", "2" follows the calls in order.
TEST_F( TestFuncsLibrary, SwappedSignaturesRunTheirOwnBodiesWithTheirDefaults )
{
	tdkit::TestGraph graph;
	tdkit::Entry &run = graph.Method( "Run" );
	run.Call( LIB "TestOptionalParameters_BeforeDefaultsAdded", {} );
	run.Call( LIB "TestOptionalParameters_BeforeReorderSparseDefaults", {} );
	run.TraceValue( run.CallFor( LIB "TestCompiledParams_BeforeTypeChanges", { { "arg1", run.Float( 1.5 ) }, { "arg2", run.Int( 4 ) } },
		{ { "retval", "ZVAL_INT" } } )[ 0 ] );
	// Still 0: none of the three calls above has changed the integer.
	run.TraceValue( run.CallFor( LIB "GetIntValue", {}, { { "retval", "ZVAL_INT" } } )[ 0 ] );
	run.Call( LIB "TestOptionalParameters_AfterDefaultsAdded", {} ); // every argument at its code default: "A" is 2
	run.TraceValue( run.CallFor( LIB "GetIntValue", {}, { { "retval", "ZVAL_INT" } } )[ 0 ] );
	run.Call( LIB "TestOptionalParameters_AfterDefaultsAdded", { { "nValue", run.Int( 5 ) } } );
	run.TraceValue( run.CallFor( LIB "GetIntValue", {}, { { "retval", "ZVAL_INT" } } )[ 0 ] );
	// The integer reads 2 afterwards, neither the 9 passed as nValue nor the 5 left by the call
	// before.
	run.Call( LIB "TestOptionalParameters_AfterReorderSparseDefaults", { { "nValue", run.Int( 9 ) } } );
	run.TraceValue( run.CallFor( LIB "GetIntValue", {}, { { "retval", "ZVAL_INT" } } )[ 0 ] );
	// Going from 2 to 0 through SetIntValue is a change that is announced, and it accounts for the
	// single "changed" in the trace. It also clears the 2, so that the last reading shows what the
	// next call wrote.
	run.Call( LIB "SetIntValue", { { "nValue", run.Int( 0 ) } } );
	// arg2 is left at its default. The call returns 1.0 and leaves the integer at 2, without the
	// event that SetIntValue would fire.
	Keep( graph, run, "flAfter", "ZVAL_FLOAT", run.CallFor( LIB "TestCompiledParams_AfterTypeChanges", { { "arg1", run.Int( 4 ) } }, { { "retval", "ZVAL_FLOAT" } } )[ 0 ] );
	run.TraceValue( run.CallFor( LIB "GetIntValue", {}, { { "retval", "ZVAL_INT" } } )[ 0 ] );
	// None of these fires an event.
	graph.EventHandler( LIB "AValueChanged" ).Trace( "changed" );

	IZeltoGraphInstance_TestDomain &td = m_Kit.Create( graph );
	m_Kit.System().SetTestInt( 0, false );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( td, { "-1", "0", "2", "5", "2", "changed", "2" } ) );
	EXPECT_EQ( Kept<float>( *td.GetGraphInstance(), "flAfter" ), 1.0f );
}

TEST_F( TestFuncsLibrary, RenamedFunctionsAreReachedThroughTheirLegacyNamesAndTraceOnlyInTheTestDomain )
{
	// Takes the entry as a parameter so that the same five calls can be written into graphs of two
	// domains. The first two use legacy names and trace the new functions' names. The calls by old
	// name pass x and y, the one by the new name a and b.
	const auto renamedCalls = []( tdkit::Entry &entry ) {
		entry.Call( LIB "TestFunctionRenamed_Old_Internal", {} );
		entry.Call( LIB "TestFunctionRenamed_WithArgs_Old_Internal", { { "x", entry.Int( 1 ) }, { "y", entry.Int( 2 ) } } );
		entry.Call( LIB "TestFunctionRenamed_Old", {} );
		entry.Call( LIB "TestFunctionRenamed_WithArgs_Old", { { "x", entry.Int( 1 ) }, { "y", entry.Int( 2 ) } } );
		entry.Call( LIB "TestFunctionRenamed__WithArgs_New", { { "a", entry.Int( 1 ) }, { "b", entry.Int( 2 ) } } );
	};
	tdkit::TestGraph graph;
	renamedCalls( graph.Method( "Run" ) );
	IZeltoGraphInstance_TestDomain &td = m_Kit.Create( graph );
	testkit::LogCapture log;
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( td, { "TestFunctionRenamed_New", "TestFunctionRenamed_WithArgs_New", "TestFunctionRenamed_Old",
										 "TestFunctionRenamed_WithArgs_Old", "TestFunctionRenamed_WithArgs_New" } ) );

	// A graph of another domain: the calls run and report nothing.
	tdkit::TestGraph turtleGraph( "TurtleGraphics" );
	tdkit::Entry &go = turtleGraph.Hook( ZELTO_TURTLE_GRAPHICS_GO_HOOK );
	renamedCalls( go );
	// Logged after the five calls, so finding it shows that none of them stopped the graph.
	// Without it, a log with no tracepoints could also mean that the hook never ran.
	go.Call( "CZeltoTestScriptLib::RegisterTestCheckpoint", { { "pCheckpointName", go.Text( "after" ) } } );
	IZeltoGraphInstance_TurtleGraphics &turtle = m_Kit.CreateTurtle( turtleGraph );
	// Drops what the test-domain run has logged, so that the searches below see the turtle graph's
	// output alone.
	log.Clear();
	turtle.Go();
	EXPECT_TRUE( log.Contains( "TestCheckpoint: after" ) ) << "the graph ran to its end: " << log.AllText();
	EXPECT_FALSE( log.Contains( "Tracepoint" ) ) << log.AllText();
	EXPECT_FALSE( log.Contains( "Did not execute" ) ) << log.AllText();
	// Still the five of the first run: the calls made from the other domain have not been added to
	// this instance.
	EXPECT_EQ( td.GetTracepointCount(), 5 );
}

// Arrays are written as constants, handed to the library in registers and kept in variables where
// the elements matter. Comparing the kept input with the kept result shows that the shuffle worked
// on a copy.
TEST_F( TestFuncsLibrary, ArraysAreReadInPlaceAndShuffledOnACopy )
{
	tdkit::TestGraph graph;
	tdkit::Entry &run = graph.Method( "Run" );
	const auto ints = [ & ]( std::vector<int64_t> values ) {
		std::vector<graphkit::Doc> docs;
		for ( int64_t n : values )
			docs.push_back( Int( n ) );
		return run.Const( "ZVAL_ARRAY:ZVAL_INT", Array( docs ) );
	};
	const auto sum = [ & ]( int a ) { return run.CallFor( LIB "TestArrayIntSum", { { "vec", a } }, { { "retval", "ZVAL_INT" } } )[ 0 ]; };
	run.TraceValue( sum( ints( { 1, 2, 3 } ) ) );
	run.TraceValue( sum( ints( {} ) ) );
	// The sum wraps in 32 bits: 2147483647 + 1 gives -2147483648, the third traced value.
	run.TraceValue( sum( ints( { 0x7FFFFFFF, 1 } ) ) );
	const int original = ints( { 1, 2, 3, 4, 5, 6, 7, 8 } );
	const int shuffled = run.CallFor( LIB "TestArrayIntShuffle", { { "vec", original } }, { { "retval", "ZVAL_ARRAY:ZVAL_INT" } } )[ 0 ];
	Keep( graph, run, "original", "ZVAL_ARRAY:ZVAL_INT", original );
	Keep( graph, run, "shuffled", "ZVAL_ARRAY:ZVAL_INT", shuffled );
	Keep( graph, run, "single", "ZVAL_ARRAY:ZVAL_INT",
		run.CallFor( LIB "TestArrayIntShuffle", { { "vec", ints( { 42 } ) } }, { { "retval", "ZVAL_ARRAY:ZVAL_INT" } } )[ 0 ] );
	// Three inner arrays, [1, 2], [3] and []. Access at (1, 0) gives 3 and at (0, 1) gives 2. The
	// outer count of 3 makes x = 3 the first index outside.
	const int nested = run.Const( "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_INT", Array( { Array( { Int( 1 ), Int( 2 ) } ), Array( { Int( 3 ) } ), Array( {} ) } ) );
	const auto access = [ & ]( int x, int y ) {
		return run.CallFor( LIB "TestArrayArrayAccess", { { "vec", nested }, { "x", run.Int( x ) }, { "y", run.Int( y ) } }, { { "retval", "ZVAL_INT" } } )[ 0 ];
	};
	run.TraceValue( access( 1, 0 ) );
	run.TraceValue( access( 0, 1 ) );
	run.TraceValue( access( 3, 0 ) );  // outside the outer array
	run.TraceValue( access( 0, -1 ) ); // outside the inner one
	run.TraceValue( access( 2, 0 ) );  // an empty inner array
	// A 3-4-5 triangle, so the length is exactly 5 and can be compared without a tolerance.
	const int v = run.Const( "ZVAL_VEC3", Array( { graphkit::Double( 3 ), graphkit::Double( 4 ), graphkit::Double( 0 ) } ) );
	Keep( graph, run, "length", "ZVAL_FLOAT", run.CallFor( LIB "GetVectorLengthWithRef", { { "testRef", v } }, { { "retval", "ZVAL_FLOAT" } } )[ 0 ] );

	IZeltoGraphInstance_TestDomain &td = m_Kit.Create( graph );
	testkit::LogCapture log;
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( td, { "6", "0", "-2147483648", "3", "2", "0", "0", "0" } ) );
	// A bad index gives 0 and a log line with the index and the count of the array it failed on.
	// The count tells which level was refused: 3 elements is the outer array, 2 and 0 are inner
	// ones.
	EXPECT_TRUE( log.Contains( "Bad array index 3 (array has 3 elements)" ) ) << log.AllText();
	EXPECT_TRUE( log.Contains( "Bad array index -1 (array has 2 elements)" ) ) << log.AllText();
	EXPECT_TRUE( log.Contains( "Bad array index 0 (array has 0 elements)" ) ) << log.AllText();

	const CBaseZeltoGraphInstance &instance = *td.GetGraphInstance();
	// Copies a kept array into a vector. The variable holds a pointer to the array's block, and
	// Kept copies that pointer and not the elements, so they are read while the instance is alive.
	// Elements are 32-bit, although the constants were written from int64_t.
	const auto elements = [ & ]( const char *pszVariable ) {
		const ZeltoTypedArrayHeader_t *pBlock = Kept<const ZeltoTypedArrayHeader_t *>( instance, pszVariable );
		std::vector<int32_t> values;
		for ( int i = 0; i < ZeltoTypedArray_GetCount( pBlock ); ++i )
			values.push_back( static_cast<const int32_t *>( pBlock->m_pElements )[ i ] );
		return values;
	};
	const std::vector<int32_t> in = elements( "original" );
	std::vector<int32_t> out = elements( "shuffled" );
	EXPECT_EQ( in, ( std::vector<int32_t>{ 1, 2, 3, 4, 5, 6, 7, 8 } ) ) << "the argument's array is never changed";
	// The order after a shuffle is not known, so the sorted result is compared with the input,
	// which is already in rising order. A shuffle that happens to keep the order passes too.
	std::sort( out.begin(), out.end() );
	EXPECT_EQ( out, in ) << "the same elements";
	EXPECT_EQ( elements( "single" ), std::vector<int32_t>{ 42 } );
	EXPECT_EQ( Kept<float>( instance, "length" ), 5.0f );
}

// Calls the records' invoke functions directly, with no graph or instance, so that the test can
// supply the host interfaces itself and see what is reported to them.
TEST_F( TestFuncsLibrary, TheObservableFunctionsReportTheirNameToTheCallersScope )
{
	struct Recorder final : IZeltoHost_BaseObservable
	{
		void AddObservable( const ZeltoObservableEntry_t &entry ) override { m_Entries.push_back( entry ); }
		std::vector<ZeltoObservableEntry_t> m_Entries;
	} recorder;
	ZeltoHostInterfaceSet_t hosts;
	// The bit in the mask and the slot in the array use the same index; both are filled in for the
	// interface to be offered.
	hosts.m_nMask = 1ull << ZELTO_HOST_QUERY_BASE_OBSERVABLE;
	hosts.m_pInterfaces[ ZELTO_HOST_QUERY_BASE_OBSERVABLE ] = static_cast<IZeltoHost_BaseObservable *>( &recorder );
	for ( const bool bTrue : { true, false } )
	{
		const ZeltoFunctionBinding_t &record = Record( bTrue ? "TestObservableTrue" : "TestObservableFalse" );
		EXPECT_EQ( record.m_nFlags, ZELTO_BINDING_FLAG_LIBRARY | ZELTO_BINDING_REQUIRES_BASE_OBSERVABLE );
		const ZeltoBindingParamList_t results = record.m_pfnGetOutputs();
		CZeltoArgumentFrame arguments, out;
		// The output frame gets its signature before the call and keeps it for both calls. It is
		// given by address, so results is declared ahead of it and lives longer.
		out.SetSignature( &results );
		EXPECT_EQ( record.m_pfnInvoke( nullptr, nullptr, nullptr, &hosts, &arguments, 0, &out ), ZELTO_INVOKE_OK );
		CZeltoVariant result;
		out.GetArgument( 0, result );
		ASSERT_EQ( result.GetValueType(), ZVAL_BOOL );
		EXPECT_EQ( *static_cast<const bool *>( result.GetDataPointer() ), bTrue );
		// Without an observable interface the value alone.
		EXPECT_EQ( record.m_pfnInvoke( nullptr, nullptr, nullptr, nullptr, &arguments, 0, &out ), ZELTO_INVOKE_OK );
	}
	// Four calls were made, two of them without hosts. Two entries show that those two reported
	// nothing.
	ASSERT_EQ( recorder.m_Entries.size(), 2u );
	EXPECT_STREQ( recorder.m_Entries[ 0 ].m_pszName, "observable_true" );
	EXPECT_STREQ( recorder.m_Entries[ 1 ].m_pszName, "observable_false" );
	EXPECT_NE( recorder.m_Entries[ 0 ].m_nKey, recorder.m_Entries[ 1 ].m_nKey );
	EXPECT_EQ( recorder.m_Entries[ 0 ].m_nKey, uint64_t( reinterpret_cast<uintptr_t>( _MakeGlobalSymbol( "OBSERVABLE_TRUE" ).GetHandle() ) ) )
		<< "keyed by the name ignoring case";
}

TEST_F( TestFuncsLibrary, TheEditorSeesSuggestionsDefaultsAndTheLibrarysEvents )
{
	// The leaf suggestions: the provider registered under the name the parameter's editor table gives.
	const ZeltoBindingParamList_t leaf = Record( "PrintStringWithLeafSuggestions" ).m_pfnGetArgs();
	ASSERT_EQ( leaf.m_nCount, 1 );
	ASSERT_EQ( leaf.m_pParams[ 0 ].m_nMetadataCount, 1 );
	EXPECT_STREQ( leaf.m_pParams[ 0 ].m_pMetadata[ 0 ].m_pszKey, "MPropertyLeafSuggestionProviderFn" );
	// The metadata holds the provider as an untyped pointer, so the function's address is cast to
	// the same type for the comparison.
	EXPECT_EQ( leaf.m_pParams[ 0 ].m_pMetadata[ 0 ].m_pData, reinterpret_cast<const void *>( &ZeltoTestExampleSuggestions ) );
	graphdef_testing::CDocument editor;
	Orvane3 *pTable = editor.Root();
	pTable->MakeEmptyTable();
	// Fills the table the way an editor would read it. The provider's name found there is the key
	// for the search in the registration list below, which ties the two sides together.
	leaf.m_pParams[ 0 ].m_pfnAddEditorMetadata( pTable );
	const Orvane3 *pName = pTable->FindMember( OV3_MEMBER_NAME( "suggestion_name" ) );
	ASSERT_NE( pName, nullptr );
	const std::string providerName = pName->GetString();
	EXPECT_EQ( providerName, "RegisterChoice_CZeltoTestFuncs_LibraryA_PrintStringWithLeafSuggestions" );
	CUtlVector<const ZeltoChoiceProviderRegistration_t *> providers;
	CZeltoDomainScopeLoader::GetRegistrationListHead()->ListChoiceProviders( providers );
	const ZeltoChoiceProviderRegistration_t *pProvider = nullptr;
	for ( const ZeltoChoiceProviderRegistration_t *p : providers )
		pProvider = p->m_pszName == providerName ? p : pProvider;
	ASSERT_NE( pProvider, nullptr );
	// Appended after what the list holds, the same three each time.
	CUtlVector<ZeltoChoice_t> choices;
	// One entry is put in first, so a provider that cleared the list would be noticed: 1 + 3 + 3
	// makes the 7 expected below.
	choices.AddToTail();
	pProvider->m_pfnProvider( choices );
	pProvider->m_pfnProvider( choices );
	ASSERT_EQ( choices.Count(), 7 );
	const char *const kExpected[][ 2 ] = { { "alpha", "Description of Alpha" }, { "beta", "Description of Beta" }, { "gamma", "Description of Gamma" } };
	for ( int i = 0; i < 6; ++i )
	{
		// Skips the entry added first and wraps round the three expected rows: i = 4 is choices[ 5
		// ], compared with row 1, "beta".
		EXPECT_STREQ( choices[ 1 + i ].m_Value.Get(), kExpected[ i % 3 ][ 0 ] );
		EXPECT_STREQ( choices[ 1 + i ].m_DisplayName.Get(), kExpected[ i % 3 ][ 0 ] );
		EXPECT_STREQ( choices[ 1 + i ].m_Description.Get(), kExpected[ i % 3 ][ 1 ] );
	}

	// A code default is carried twice: as the value and as its writer, which writes the same value as a document.
	const ZeltoBindingParamList_t defaults = Record( "TestOptionalParameters_AfterDefaultsAdded" ).m_pfnGetArgs();
	ASSERT_EQ( defaults.m_nCount, 7 );
	for ( int32_t i = 0; i < defaults.m_nCount; ++i )
	{
		const ZeltoBindingParam_t &param = defaults.m_pParams[ i ];
		SCOPED_TRACE( param.m_Name.m_pText );
		ASSERT_NE( param.m_pfnWriteDefaultValue, nullptr );
		EXPECT_TRUE( param.m_DefaultValue.GetType() == param.m_Type );
		// Two separate documents: one filled by the parameter's own writer, the other from its
		// stored default. They are compared as descriptions, so a default changed in one place and
		// not in the other fails here.
		graphdef_testing::CDocument written, expected;
		param.m_pfnWriteDefaultValue( written.Root() );
		ZeltoWriteBindingParamDefault( expected.Root(), param.m_DefaultValue );
		EXPECT_EQ( graphdef_testing::Describe( written.Root() ), graphdef_testing::Describe( expected.Root() ) );
	}
	const Color &color = *static_cast<const Color *>( defaults.m_pParams[ 4 ].m_DefaultValue.GetDataPointer() );
	EXPECT_EQ( color, Color( 100, 200, 50, 255 ) );
	EXPECT_EQ( *static_cast<const int64_t *>( defaults.m_pParams[ 6 ].m_DefaultValue.GetDataPointer() ), 300 ) << "TRIANGLE";
	const ZeltoBindingParamList_t sparse = Record( "TestOptionalParameters_BeforeReorderSparseDefaults" ).m_pfnGetArgs();
	ASSERT_EQ( sparse.m_nCount, 4 );
	// A parameter without a default has an empty value and no writer, so code that writes defaults
	// has to check the pointer first.
	EXPECT_TRUE( sparse.m_pParams[ 3 ].m_DefaultValue.IsEmpty() );
	EXPECT_EQ( sparse.m_pParams[ 3 ].m_pfnWriteDefaultValue, nullptr );

	// The events, in the node's second table.
	const ZeltoFunctionBindingSignature_t *pEvents = ZeltoTestFuncs_GetEvents();
	EXPECT_STREQ( pEvents[ 0 ].m_pszBindingName, LIB "AGreaterThan5" );
	EXPECT_STREQ( pEvents[ 1 ].m_pszBindingName, LIB "AZeroed" );
	EXPECT_STREQ( pEvents[ 2 ].m_pszBindingName, LIB "AValueChanged" );
	const ZeltoBindingParamList_t changed = pEvents[ 2 ].m_pfnGetArgs();
	ASSERT_EQ( changed.m_nCount, 1 );
	EXPECT_STREQ( changed.m_pParams[ 0 ].m_Name.m_pText, "nValue" );
	for ( int i = 0; i < ZELTO_TEST_FUNCS_EVENT_COUNT; ++i )
	{
		// Asserted before the entry is read, as the next line uses metadata 0.
		ASSERT_EQ( pEvents[ i ].m_nMetadataCount, 1 );
		EXPECT_STREQ( ZeltoBindingMetadataText( pEvents[ i ].m_pMetadata[ 0 ] ), pEvents[ i ].m_pszDescription );
	}
	// Underscores become spaces, and a space is also put before a capital that starts a word. The
	// double underscore before "WithArgs" thus gives three spaces, and the single one before "New"
	// gives two.
	EXPECT_STREQ( Record( "TestFunctionRenamed__WithArgs_New" ).m_pszFriendlyName, "Test Function Renamed   With Args  New" );
}

TEST_F( TestFuncsLibrary, ThePrintFunctionsPrintTheirText )
{
	tdkit::TestGraph graph;
	tdkit::Entry &run = graph.Method( "Run" );
	// Holds a format specifier on purpose: the text has to come out unchanged, which it would not
	// if it were used as the format string.
	run.Call( LIB "PrintStringWithEditorSuggestions", { { "szValue", run.Text( "100%s" ) } } );
	run.Call( LIB "PrintStringWithLeafSuggestions", { { "szValue", run.Text( "beta" ) } } );
	IZeltoGraphInstance_TestDomain &td = m_Kit.Create( graph );
	testkit::LogCapture log;
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( log.Contains( "PrintStringWithEditorSuggestions: 100%s\n" ) ) << log.AllText();
	EXPECT_TRUE( log.Contains( "PrintStringWithLeafSuggestions: beta\n" ) ) << log.AllText();
}

} // namespace
