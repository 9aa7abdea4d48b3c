// The fake entities' function tables called from graphs: every function on the entity its handle names, the
// tracepoints of the derived classes' and the component's functions, targets of the wrong class, stale or missing
// reported and left alone, destroyed entities still answering, and the same calls from a graph of another domain.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_domain_kit.h"
#include "test_domains/test_library_testing.h"
#include "zelto_system/bindings/entity_class_description.h"
#include "zelto_system/test_domains/fake_entities.h"
#include "zelto_system/test_domains/fake_entity_api.h"
#include "zelto_system/values/weak_handle_table.h"

namespace
{

using library_testing::Keep;
using library_testing::Kept;

const std::vector<std::pair<std::string, std::string>> kNoResults;

// Calls a function that needs nothing but its target and returns the register of its one result.
// CallFor gives the result registers in the order they were asked for, so element 0 is "retval".
// Functions with more arguments or results use CallFor or Call directly.
int CallOne( tdkit::Entry &entry, const char *pszBinding, int hTarget, const char *pszResultType )
{
	return entry.CallFor( pszBinding, { { "_Target", hTarget } }, { { "retval", pszResultType } } )[ 0 ];
}

// Builds one graph that calls every function, runs it once, then checks three things: the
// tracepoints in order, the values kept in graph variables, and the entity itself.
TEST( FakeEntityApi, EveryFunctionActsOnTheEntityItsHandleNames )
{
	tdkit::TestGraph graph;
	tdkit::Entry &run = graph.Method( "Run" );
	// These ints are registers of the graph under construction, not entity handles; the handles
	// exist only once the graph runs.
	const int hPlain = run.CreateEntity( "Plain", "" );
	const int hAlice = run.CreateEntity( "Alice", "fake_derived_a" );
	const int hBob = run.CreateEntity( "Bob", "FAKE_DERIVED_B" ); // the class is found ignoring case
	run.TraceValue( CallOne( run, "FakeEntity_tAPI::GetName", hBob, "ZVAL_STRING" ) );
	// A new entity holds 3.0, so this traces "3".
	run.TraceValue( CallOne( run, "FakeEntity_tAPI::GetIntValue", hPlain, "ZVAL_INT" ) );
	run.Call( "FakeEntity_tAPI::SetIntValue", { { "_Target", hPlain }, { "nValue", run.Int( -7 ) } } );
	// Keep puts the register into a graph variable, which Kept can read from the instance after
	// the run. The float getter and the int getter below both see the -7 just set, as they share
	// one stored value.
	Keep( graph, run, "flPlain", "ZVAL_FLOAT", CallOne( run, "FakeEntity_tAPI::GetFloatValue", hPlain, "ZVAL_FLOAT" ) );
	run.TraceValue( CallOne( run, "FakeEntity_tAPI::GetIntValue", hPlain, "ZVAL_INT" ) );
	// Stored as a float, read back truncated: what a float cannot hold comes back rounded.
	run.TraceValue( run.CallFor( "FakeEntity_tAPI::SetAndGetIntValue", { { "_Target", hAlice }, { "nValue", run.Int( 16777217 ) } },
		{ { "retval", "ZVAL_INT" } } )[ 0 ] );
	// Leaves neither a result nor a tracepoint; its only mark is the flag on the entity, checked
	// at the end.
	run.Call( "FakeEntity_tAPI::BasicFunction", { { "_Target", hAlice } } );
	const std::vector<int> both = run.CallFor( "FakeEntity_tAPI::MultipleReturnTest", { { "_Target", hAlice } },
		{ { "A", "ZVAL_TEST_HANDLE" }, { "B", "ZVAL_TEST_HANDLE" } } );
	// The handle's number is not known while the graph is built, so Alice's own handle is kept as
	// well, for A to be compared with.
	Keep( graph, run, "hAlice", "ZVAL_TEST_HANDLE", hAlice );
	Keep( graph, run, "hA", "ZVAL_TEST_HANDLE", both[ 0 ] );
	Keep( graph, run, "hB", "ZVAL_TEST_HANDLE", both[ 1 ] );
	// A "fake_derived_b" passes as a "fake_derived_a", and carries the component.
	run.TraceValue( CallOne( run, "FakeEntityDerivedA_tAPI::DerivedFuncA", hAlice, "ZVAL_BOOL" ) );
	// Bob's class derives from Alice's, so the target is accepted although the table names the
	// parent class.
	run.TraceValue( CallOne( run, "FakeEntityDerivedA_tAPI::DerivedFuncA", hBob, "ZVAL_BOOL" ) );
	run.TraceValue( CallOne( run, "FakeEntityDerivedB_tAPI::DerivedFuncB", hBob, "ZVAL_BOOL" ) );
	run.Call( "TestComponent_tAPI::ComponentFunc", { { "_Target", hBob } } );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	testkit::LogCapture log;
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	// Each derived function records its name before the graph traces its result, hence the pairs
	// such as "DerivedFuncA", "true". The int 16777217 is 2^24 + 1, which a float cannot hold, so
	// 16777216 comes back. The last text is the component's data.
	EXPECT_TRUE( tdkit::TraceIs( td, { "Bob", "3", "-7", "16777216", "DerivedFuncA", "true", "DerivedFuncA", "true", "DerivedFuncB", "true",
										 "DefaultComponentString" } ) );
	// A call with a missing target only logs and lets the graph go on, so the log has to be
	// checked as well as the return value.
	EXPECT_FALSE( log.Contains( "Did not execute" ) ) << log.AllText();

	const CBaseZeltoGraphInstance &instance = *td.GetGraphInstance();
	EXPECT_EQ( Kept<float>( instance, "flPlain" ), -7.0f );
	const uint32_t nAlice = Kept<uint32_t>( instance, "hAlice" );
	EXPECT_EQ( Kept<uint32_t>( instance, "hA" ), nAlice ) << "A is the target's own handle";
	EXPECT_EQ( Kept<uint32_t>( instance, "hB" ), ZELTO_WEAK_HANDLE_INVALID );
	const FakeEntity_t *pAlice = ZeltoResolveFakeEntity( nAlice );
	ASSERT_NE( pAlice, nullptr );
	EXPECT_TRUE( pAlice->m_bBasicFunctionCalled );
	// SetAndGetIntValue was aimed at Alice and the -7 at the plain entity, so this also shows that
	// each write reached its own target.
	EXPECT_EQ( pAlice->m_flTestValue, 16777216.0f );
}

TEST( FakeEntityApi, ATargetThatDoesNotResolveToTheTablesClassIsReportedMissingAndChangesNothing )
{
	struct Case_t
	{
		const char *m_pszBinding;
		const char *m_pszClass; // of the entity made; null: the invalid handle
		bool m_bDestroyFirst;
	};
	// The second row is the reverse of what the test above allows: a parent-class entity does not
	// pass for the derived class. The last two rows have no entity at all.
	const Case_t cases[] = {
		{ "FakeEntityDerivedA_tAPI::DerivedFuncA", "", false },
		{ "FakeEntityDerivedB_tAPI::DerivedFuncB", "fake_derived_a", false },
		{ "TestComponent_tAPI::ComponentFunc", "", false }, // a plain entity has no component
		{ "FakeEntity_tAPI::GetName", nullptr, false },
		{ "FakeEntity_tAPI::SetIntValue", nullptr, false },
	};
	for ( const Case_t &c : cases )
	{
		SCOPED_TRACE( c.m_pszBinding );
		tdkit::TestGraph graph;
		tdkit::Entry &run = graph.Method( "Run" );
		const int h = c.m_pszClass ? run.CreateEntity( "Target", c.m_pszClass ) : run.Register( "ZVAL_TEST_HANDLE" );
		// The invalid handle is loaded explicitly, as zero cannot stand for "none": a fresh handle
		// table gives 0 to its first entity.
		if ( !c.m_pszClass )
			run.Chunk().Add( graphkit::Code::GET_CONST ).R0( h ).Const( graph.Builder().AddConstant( "ZVAL_TEST_HANDLE", graphdef_testing::UInt( ZELTO_WEAK_HANDLE_INVALID, OV3_SUBTYPE_UINT32 ) ) ).Node(
				run.NewNode() );
		const int nValue = run.Int( 11 );
		// One call shape serves all rows, so "nValue" and a bool "retval" are passed even where
		// the function has no such parameter or result. That does no harm here, because no row is
		// expected to get past its target.
		const std::vector<int> result = run.CallFor( c.m_pszBinding, { { "_Target", h }, { "nValue", nValue } }, { { "retval", "ZVAL_BOOL" } } );
		Keep( graph, run, "result", "ZVAL_BOOL", result[ 0 ] );
		// Comes after the failed call, so its tracepoint shows that the method was not cut short.
		run.Trace( "after" );

		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
		testkit::LogCapture log;
		ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
		// The message names the parameter without its leading underscore: "_Target" is reported as
		// 'Target'.
		EXPECT_TRUE( log.Contains( std::string( "Did not execute '" ) + c.m_pszBinding + "' because the 'Target' object was missing" ) ) << log.AllText();
		EXPECT_TRUE( tdkit::TraceIs( td, { "after" } ) ) << "no tracepoint, and the graph goes on";
		// The derived functions return true when they run, so false here means that the result
		// register was left alone.
		EXPECT_FALSE( Kept<bool>( *td.GetGraphInstance(), "result" ) ) << "no result written";
		// 3.0 is the value an entity starts with, and a write would have left 11. The rows without
		// an entity have an empty list and nothing to check here.
		for ( const FakeEntity_t *pEntity : ZeltoFakeEntityList() )
			EXPECT_EQ( pEntity->m_flTestValue, 3.0f );
	}
}

TEST( FakeEntityApi, ADestroyedEntityStillAnswersAndAStaleHandleDoesNot )
{
	tdkit::TestGraph graph;
	tdkit::Entry &run = graph.Method( "Run" );
	const int hBob = run.CreateEntity( "Bob", "fake_derived_b" );
	// Marks the entity destroyed without deleting it, so its handle still resolves for the two
	// calls that follow.
	run.DestroyEntity( hBob );
	run.TraceValue( CallOne( run, "FakeEntity_tAPI::GetName", hBob, "ZVAL_STRING" ) );
	run.Call( "TestComponent_tAPI::ComponentFunc", { { "_Target", hBob } } );
	// The variable carries the handle from this method to the next, since "Again" runs later as a
	// separate call with registers of its own.
	const int v = Keep( graph, run, "hBob", "ZVAL_TEST_HANDLE", hBob );
	tdkit::Entry &again = graph.Method( "Again" );
	again.TraceValue( CallOne( again, "FakeEntity_tAPI::GetName", again.Var( v, "ZVAL_TEST_HANDLE" ), "ZVAL_STRING" ) );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	testkit::LogCapture log;
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( td, { "Bob", "DefaultComponentString" } ) );
	// Checked before "Again" runs, as the same capture goes on and must later contain exactly this
	// kind of message.
	EXPECT_FALSE( log.Contains( "Did not execute" ) ) << log.AllText();

	// Every entity deleted: the kept handle is stale and names nothing, also once its slot is used again.
	td.ResetTestState();
	// Carol has Bob's class and takes over his slot, so a lookup by slot alone would answer
	// "Carol". The serial in the handle prevents it: Bob had handle 0, and the reused slot gives
	// 1024.
	td.CreateFakeEntity( "fake_derived_b", "Carol", nullptr );
	ASSERT_TRUE( td.CallMethodByName( "Again", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( log.Contains( "Did not execute 'FakeEntity_tAPI::GetName' because the 'Target' object was missing" ) ) << log.AllText();
	// The single entry also shows that the reset cleared the trace of the first run.
	EXPECT_TRUE( tdkit::TraceIs( td, { "" } ) ) << "the result register keeps its empty text";
}

TEST( FakeEntityApi, AGraphOfAnotherDomainGetsTheResultsWithoutTracepoints )
{
	tdkit::TestGraph graph( "TurtleGraphics" );
	tdkit::Entry &go = graph.Hook( ZELTO_TURTLE_GRAPHICS_GO_HOOK );
	// Bob is spawned by a library function called from the graph itself, and its result is the
	// target of all the calls below.
	const int hBob = go.CallFor( "CZeltoTestFuncs_LibraryA::LibrarySpawnFakeEntity", { { "pName", go.Text( "Bob" ) }, { "pClass", go.Text( "fake_derived_b" ) } },
		{ { "retval", "ZVAL_TEST_HANDLE" } } )[ 0 ];
	// Results go into variables because no tracepoints are expected from this domain.
	Keep( graph, go, "bA", "ZVAL_BOOL", CallOne( go, "FakeEntityDerivedA_tAPI::DerivedFuncA", hBob, "ZVAL_BOOL" ) );
	Keep( graph, go, "bB", "ZVAL_BOOL", CallOne( go, "FakeEntityDerivedB_tAPI::DerivedFuncB", hBob, "ZVAL_BOOL" ) );
	// Has no result to keep; that it found its target shows only in the absence of a "Did not
	// execute" line.
	go.Call( "TestComponent_tAPI::ComponentFunc", { { "_Target", hBob } } );
	Keep( graph, go, "name", "ZVAL_STRING", CallOne( go, "FakeEntity_tAPI::GetName", hBob, "ZVAL_STRING" ) );

	tdkit::TestDomainKit kit;
	// A test-domain instance beside it hears nothing of the other domain's calls.
	tdkit::TestGraph quiet;
	// An empty method: this instance is here only for its tracepoint count, which must stay 0.
	quiet.Method( "Nothing" );
	IZeltoGraphInstance_TestDomain &td = kit.Create( quiet );
	IZeltoGraphInstance_TurtleGraphics &other = kit.CreateTurtle( graph );
	testkit::LogCapture log;
	// Fires the hook that the graph was built on; the test-domain instance is never called.
	other.Go();
	EXPECT_FALSE( log.Contains( "Did not execute" ) ) << log.AllText();
	EXPECT_FALSE( log.Contains( "Tracepoint" ) ) << log.AllText();
	const CBaseZeltoGraphInstance &turtle = *other.GetGraphInstance();
	EXPECT_TRUE( Kept<bool>( turtle, "bA" ) );
	EXPECT_TRUE( Kept<bool>( turtle, "bB" ) );
	CBufferString name;
	// The string is read through its text form, and the read must succeed before the buffer is
	// compared.
	ASSERT_TRUE( turtle.GetVariableValueAsText( "name", name ) );
	EXPECT_STREQ( name.Get(), "Bob" );
	EXPECT_EQ( td.GetTracepointCount(), 0 );
}

// The tables as the module links them, and the entity class they describe.
TEST( FakeEntityApi, TheTablesAreLinkedForEveryDomainAndDescribeTheDerivedClass )
{
	int32_t nCount = 0;
	const ZeltoFunctionBindingRegistration_t *const *ppTables = ZeltoFakeEntityApi_GetTables( &nCount );
	// Guards the fixed indexes used below, both into kClasses and into the tables.
	ASSERT_EQ( nCount, 4 );
	// In the order the tables are linked, which the list check further down relies on.
	const char *const kClasses[] = { "FakeEntity_tAPI", "FakeEntityDerivedA_tAPI", "TestComponent_tAPI", "FakeEntityDerivedB_tAPI" };
	for ( int32_t i = 0; i < nCount; ++i )
	{
		EXPECT_STREQ( ppTables[ i ]->m_pszClassName, kClasses[ i ] );
		EXPECT_STREQ( ppTables[ i ]->m_pszDomain, "BaseDomain" );
		EXPECT_EQ( ppTables[ i ]->m_nSignatureCount, 0 );
		for ( int32_t b = 0; b < ppTables[ i ]->m_nBindingCount; ++b )
		{
			const ZeltoFunctionBinding_t &binding = ppTables[ i ]->m_pBindings[ b ];
			EXPECT_TRUE( binding.m_nFlags & ZELTO_BINDING_FLAG_ENTITY_API ) << binding.m_pszBindingName;
			const ZeltoBindingParamList_t args = binding.m_pfnGetArgs();
			// Every function needs at least its target, and parameter 0 is read next.
			ASSERT_GE( args.m_nCount, 1 );
			EXPECT_STREQ( args.m_pParams[ 0 ].m_Name.m_pText, "_Target" );
			EXPECT_EQ( args.m_pParams[ 0 ].m_Type.m_nType, ZVAL_TEST_HANDLE );
		}
	}
	EXPECT_EQ( ppTables[ 0 ]->m_nBindingCount, ZELTO_FAKE_ENTITY_API_BINDING_COUNT );
	EXPECT_EQ( ppTables[ 1 ]->m_pBindings[ 0 ].m_nFlags, ZELTO_BINDING_FLAG_ENTITY_API | ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR );
	// The handle type alone is the same in all tables; the name inside it is what tells a derived
	// class's target from a plain one.
	EXPECT_STREQ( ppTables[ 1 ]->m_pBindings[ 0 ].m_pfnGetArgs().m_pParams[ 0 ].m_Type.GetName().String(), "fake_derived_a" );
	EXPECT_STREQ( ppTables[ 3 ]->m_pBindings[ 0 ].m_pfnGetArgs().m_pParams[ 0 ].m_Type.GetName().String(), "fake_derived_b" );

	// Newest first: the last table linked heads the four.
	const ZeltoFunctionBindingRegistration_t *pHead = ZeltoGetFunctionBindingRegistrations();
	// Tables linked later may stand before these four, so the walk looks for the last of them
	// instead of expecting it at the head.
	while ( pHead && pHead != ppTables[ 3 ] )
		pHead = pHead->m_pNext;
	ASSERT_NE( pHead, nullptr );
	// Each table is linked in front of the earlier ones, so the list runs 3, 2, 1, 0 with nothing
	// in between.
	EXPECT_EQ( pHead->m_pNext, ppTables[ 2 ] );
	EXPECT_EQ( pHead->m_pNext->m_pNext, ppTables[ 1 ] );
	EXPECT_EQ( pHead->m_pNext->m_pNext->m_pNext, ppTables[ 0 ] );

	// Writes down each call in order, so that the nesting of class, component and tables can be
	// compared as one list.
	struct Describer final : IZeltoEntityClassDescriber
	{
		void BeginEntityClass( const CZeltoValueFullType &type ) override { m_Calls.push_back( std::string( "class " ) + type.GetName().String() ); }
		void EndEntityClass() override { m_Calls.push_back( "end class" ); }
		void BeginComponent( const char *pszName, ZeltoComponentAccessorFn_t pfnAccessor ) override
		{
			m_Calls.push_back( std::string( "component " ) + pszName );
			// Kept so that the accessor can be tried on real entities below; a second component
			// would overwrite it.
			m_pfnAccessor = pfnAccessor;
		}
		void EndComponent() override { m_Calls.push_back( "end component" ); }
		// Adds only the table's name. Its place in the list tells whether it belongs to the class
		// or to the component that is open at that moment.
		void AddFunctionTable( const ZeltoFunctionBindingRegistration_t *pTable ) override { m_Calls.push_back( pTable->m_pszClassName ); }
		std::vector<std::string> m_Calls;
		ZeltoComponentAccessorFn_t m_pfnAccessor = nullptr;
	} describer;
	// Checked first because the next line calls through the head of the list.
	ASSERT_NE( ZeltoGetEntityClassDescriptionListHead(), nullptr );
	ZeltoGetEntityClassDescriptionListHead()->m_pfnDescribe( describer );
	EXPECT_EQ( describer.m_Calls, ( std::vector<std::string>{ "class fake_derived_a", "FakeEntityDerivedA_tAPI", "component TestComponent_t",
									  "TestComponent_tAPI", "end component", "end class" } ) );
	// Made directly, without handles, as the accessor works on an entity pointer.
	FakeEntityDerivedA_t alice;
	FakeEntity_t plain;
	ASSERT_NE( describer.m_pfnAccessor, nullptr );
	// The accessor must return the component inside the entity, not a copy, so the addresses are
	// compared.
	EXPECT_EQ( describer.m_pfnAccessor( &alice ), &alice.m_Component );
	// An entity without the component gives null, which fits the plain entity reported as a
	// missing target for ComponentFunc above.
	EXPECT_EQ( describer.m_pfnAccessor( &plain ), nullptr );
}

} // namespace
