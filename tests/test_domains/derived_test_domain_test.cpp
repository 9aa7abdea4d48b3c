// The derived test domain: its place in the domain hierarchy, its instance value and event, its cursors' values (A
// saved with a yielded cursor, B not), the cursor check and the observable scope that reports what a condition read.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphdef/graphdef_documents.h"
#include "support/test_domain_kit.h"
#include "testkit.h"
#include "zelto_system/runtime/cursor_handle.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/system/test_domain_services.h"
#include "zelto_system/test_domains/derived_test_domain.h"

namespace
{

using graphdef_testing::CDocument;
using graphkit::Code;
using graphkit::Doc;
using graphkit::Int;
using graphkit::Table;

// A bound call whose int result lands in a new register; the register.
int CallForInt( tdkit::TestGraph &graph, tdkit::Entry &entry, const char *pszBinding )
{
	// The register has to exist before the binding is built, because its number is what the out
	// parameter "retval" names as the place for the result.
	const int r = entry.Int( 0 );
	// Counted just before the Add, so it equals the index the LIBRARY_INVOKE instruction is about
	// to take: with 3 instructions present, the call becomes number 3. An instruction added in
	// between would leave the binding pointing at the wrong place.
	const int nAt = entry.Chunk().InstructionCount();
	entry.Chunk()
		.Add( Code::LIBRARY_INVOKE )
		.Invoke( graph.Builder().AddInvokeBinding( pszBinding, -1, entry.ChunkIndex(), nAt,
			Table( { { "m_Inparams", Table( {} ) }, { "m_Outparams", Table( { { "retval", Int( r ) } } ) } } ) ) )
		.Node( entry.NewNode() );
	return r;
}

// "Run" sets cursor value A to nA and B to 6, waits a second, then traces both values.
void CursorValuesGraph( tdkit::TestGraph &graph, const char *pszMethod, int32_t nA )
{
	tdkit::Entry &run = graph.Method( pszMethod );
	run.Call( "CTestDomainDerived_Cursor::SetCursorValueA", { { "nValue", run.Int( nA ) } } );
	run.Call( "CTestDomainDerived_Cursor::SetCursorValueB", { { "nValue", run.Int( 6 ) } } );
	// The wait parts the setting from the reading. CallMethodByName returns with the cursor
	// yielded here, which lets a test save it, inspect it or hand out its handle while both values
	// are set but not yet traced.
	run.Wait( 1.0 );
	// A is traced before B, so the expected traces in the tests read as the pair A, B.
	run.TraceValue( CallForInt( graph, run, "CTestDomainDerived_Cursor::GetCursorValueA" ) );
	run.TraceValue( CallForInt( graph, run, "CTestDomainDerived_Cursor::GetCursorValueB" ) );
}

// The domain name, the domain check and saving are asked of the runtime's instance class, while
// the kit hands out the test interface; this gets from one to the other.
CBaseZeltoGraphInstance &Base( IZeltoGraphInstance_TestDomain &td ) { return *td.GetGraphInstance(); }

TEST( DerivedTestDomain, ItIsATestDomainButATestDomainIsNotIt )
{
	tdkit::TestGraph graph( "TestDomain_Derived" );
	graph.Method( "Run" ).Trace( "ran" );
	tdkit::TestGraph plainGraph;
	plainGraph.Method( "Run" ).Trace( "ran" );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &derived = kit.Create( graph );
	IZeltoGraphInstance_TestDomain &plain = kit.Create( plainGraph );
	EXPECT_STREQ( Base( derived ).GetDomainName(), "TestDomain_Derived" );
	// The lower-case spelling shows that the name is matched without regard to case, and the last
	// two names show that the ancestors' names match too.
	for ( const char *pszDomain : { "TestDomain_Derived", "testdomain_derived", "TestDomain", "BaseDomain" } )
		EXPECT_TRUE( Base( derived ).IsDomain( ZeltoSymbol_t( pszDomain ), false ) ) << pszDomain;
	EXPECT_FALSE( Base( plain ).IsDomain( ZeltoSymbol_t( "TestDomain_Derived" ), false ) );
	// Another test domain's name must be refused, so a match on the ancestors does not extend to
	// their other descendants.
	EXPECT_FALSE( Base( derived ).IsDomain( ZeltoSymbol_t( "TestDomainReadOnlyBlackboardConsumer" ), false ) );
	ASSERT_TRUE( derived.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( derived, { "ran" } ) );
	// Only the derived instance has the value.
	EXPECT_EQ( derived.QueryInstanceValueX(), 0 );
	// The answer -1 means there is no such value, which keeps it apart from the 0 that an
	// untouched derived instance gives.
	EXPECT_EQ( plain.QueryInstanceValueX(), -1 );
}

TEST( DerivedTestDomain, TheInstanceValueAndTheEventReachTheGraph )
{
	tdkit::TestGraph graph( "TestDomain_Derived" );
	tdkit::Entry &run = graph.Method( "Run" );
	// Read once before the set and once after it, so the trace shows the starting 0 and then the
	// 9.
	run.TraceValue( CallForInt( graph, run, "CZeltoGraphInstance_TestDomain_Derived::GetInstanceValueX" ) );
	run.Call( "CZeltoGraphInstance_TestDomain_Derived::SetInstanceValueX", { { "nValue", run.Int( 9 ) } } );
	run.TraceValue( CallForInt( graph, run, "CZeltoGraphInstance_TestDomain_Derived::GetInstanceValueX" ) );
	tdkit::Entry &hook = graph.Hook( "CZeltoGraphInstance_TestDomain_Derived::HandleIntDerived" );
	// The hook traces its own parameter, so every event that reaches the graph leaves its number
	// in the trace.
	hook.TraceValue( hook.Param( "nValue", "ZVAL_INT" ) );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_EQ( td.QueryInstanceValueX(), 9 );
	// The first event runs its hook at once and leaves "4". The second carries 0.5 seconds and
	// leaves nothing yet, which is why "12" is absent from the first comparison and shows up only
	// after a frame of half a second.
	td.HandleIntDerived( 4 );
	td.HandleIntDerivedFloat( 12, 0.5f );
	EXPECT_TRUE( tdkit::TraceIs( td, { "0", "9", "4" } ) );
	kit.Frames( td, 1, 0.5 );
	// TraceIs uses up what it compared: the earlier "0", "9" and "4" are no longer expected here.
	EXPECT_TRUE( tdkit::TraceIs( td, { "12" } ) );
}

// Saved while it waits, a cursor keeps value A and loses value B; the uninterrupted one keeps both.
TEST( DerivedTestDomain, ASavedCursorKeepsValueAAndRestartsValueB )
{
	tdkit::TestGraph graph( "TestDomain_Derived" );
	CursorValuesGraph( graph, "Run", 5 );
	tdkit::TestDomainKit kit;

	// The control run: the same graph without a save. Two frames of one second carry it past the
	// wait, and both values survive.
	IZeltoGraphInstance_TestDomain &uninterrupted = kit.Create( graph );
	ASSERT_TRUE( uninterrupted.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	kit.Frames( uninterrupted, 2, 1.0 );
	EXPECT_TRUE( tdkit::TraceIs( uninterrupted, { "5", "6" } ) );
	kit.Destroy( uninterrupted );

	IZeltoGraphInstance_TestDomain &saved = kit.Create( graph );
	ASSERT_TRUE( saved.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	CDocument document;
	// No frame has run since the call, so the document holds a cursor yielded in its wait, with
	// both values already set.
	tdkit::SaveInstance( Base( saved ), document );
	// Kept so that the restored instance can start on the same clock, since the saved wait belongs
	// to that timeline.
	const double flSaveTime = ZeltoGetExplicitTestTime();
	kit.Destroy( saved );
	EXPECT_NE( document.Describe().find( "m_nCursorValueA" ), std::string::npos ) << document.Describe();
	EXPECT_EQ( document.Describe().find( "m_nCursorValueB" ), std::string::npos ) << document.Describe();

	// Made through the maker instead of the kit, so the unique_ptr owns it, and the quiet
	// tracepoints, explicit stepping and clock have to be set by hand before the document is read.
	std::unique_ptr<CBaseZeltoGraphInstance> pFresh( ZeltoGetTestDomainMaker()->m_pfnCreate( "TestDomain_Derived" ) );
	ASSERT_NE( pFresh, nullptr );
	IZeltoGraphInstance_TestDomain &restored = *ZeltoGetTestDomainMaker()->m_pfnInterfaceOf( pFresh.get() );
	restored.SetQuietTracepoints();
	restored.SetExplicitTimeStepping( true );
	restored.SetExplicitClockTime( flSaveTime );
	EXPECT_EQ( tdkit::RestoreInstance( *pFresh, document.Root() ), "" );
	kit.Frames( restored, 2, 1.0 );
	// The cursor goes on after the wait, so the set calls do not run again: A is 5 from the
	// document, and B has only its starting 0.
	EXPECT_TRUE( tdkit::TraceIs( restored, { "5", "0" } ) );
}

// Two waiting cursors checked against values: matches pass quietly; a mismatch, a missing handle or value, or a
// handle that names no cursor, each fail one check.
TEST( DerivedTestDomain, TheCursorCheckComparesValueAOfTheFirstTwoCursors )
{
	tdkit::TestGraph graph( "TestDomain_Derived" );
	// The two cursors differ in A (5 and 7) but share B (6), so only a comparison of A can tell
	// them apart.
	CursorValuesGraph( graph, "RunA", 5 );
	CursorValuesGraph( graph, "RunB", 7 );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ZeltoCursorHandle_t hA, hB;
	ASSERT_TRUE( td.CallMethodByName( "RunA", nullptr, nullptr, &hA ) );
	ASSERT_TRUE( td.CallMethodByName( "RunB", nullptr, nullptr, &hB ) );
	ASSERT_TRUE( hA.IsValid() && hB.IsValid() );

	// Runs one check and returns how many failures it added. The instance's counter accumulates
	// over the calls, hence the difference from nBefore. The log capture lives for this one call,
	// and each failure must also have raised one assertion in it.
	const auto check = [ & ]( std::vector<ZeltoCursorHandle_t> handles, std::vector<int32_t> values ) {
		CUtlVector<ZeltoCursorHandle_t> cursors;
		for ( const ZeltoCursorHandle_t &h : handles )
			cursors.AddToTail( h );
		CUtlVector<int32_t> expected;
		for ( int32_t n : values )
			expected.AddToTail( n );
		testkit::LogCapture log;
		const int32_t nBefore = td.GetValidationFailureCount();
		td.Test_ValidateCursorValues( cursors, expected );
		EXPECT_EQ( log.AssertionCount(), td.GetValidationFailureCount() - nBefore );
		return td.GetValidationFailureCount() - nBefore;
	};
	EXPECT_EQ( check( { hA, hB }, { 5, 7 } ), 0 );
	// The third handle is empty and 99 matches nothing, so this pair would add a failure if it
	// were looked at.
	EXPECT_EQ( check( { hA, hB, ZeltoCursorHandle_t() }, { 5, 7, 99 } ), 0 ) << "entries past the second are not read";
	EXPECT_EQ( check( { hA, hB }, { 5, 8 } ), 1 );
	// Swapped handles compare 7 with 5 and 5 with 7, so both pairs fail.
	EXPECT_EQ( check( { hB, hA }, { 5, 7 } ), 2 );
	// The first pair matches; the one failure comes from the second cursor, which is missing.
	EXPECT_EQ( check( { hA }, { 5 } ), 1 );
	EXPECT_EQ( check( { hA, hB }, {} ), 2 );
	// Only the empty handle fails; the second pair still gets compared, 7 with 7, and passes.
	EXPECT_EQ( check( { ZeltoCursorHandle_t(), hB }, { 5, 7 } ), 1 );
	kit.Frames( td, 2, 1.0 );
}

TEST( DerivedTestDomain, TheObservableScopeReportsEachKeyOnceByItsFirstName )
{
	tdkit::TestGraph graph( "TestDomain_Derived" );
	CursorValuesGraph( graph, "Run", 5 );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ZeltoCursorHandle_t hCursor;
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, &hCursor ) );
	// The cursor makes the scope but the caller owns it, hence the unique_ptr. The cast below
	// confirms that the derived domain's cursor supplies its own kind of scope.
	std::unique_ptr<CZeltoCursorBaseObservableScope> pScope( hCursor.GetCursor()->CreateObservableScope() );
	ASSERT_NE( dynamic_cast<CZeltoCursorTestObservableScope *>( pScope.get() ), nullptr );
	// An observable is a name and a key. Key 1 comes twice, and the later name is dropped; key 2
	// has a null name and is reported as an empty text. Three entries remain, in the order they
	// were added.
	pScope->AddObservable( { "score", 1 } );
	pScope->AddObservable( { "renamed score", 1 } );
	pScope->AddObservable( { nullptr, 2 } );
	pScope->AddObservable( { "ratio", 3 } );
	pScope->ReportObservables( hCursor );
	EXPECT_TRUE( tdkit::TraceIs( td, { "score", "", "ratio" } ) );
	// The two silent cases are tried apart: first no cursor before the Clear, then a valid cursor
	// after it.
	pScope->ReportObservables( ZeltoCursorHandle_t() );
	pScope->Clear();
	pScope->ReportObservables( hCursor );
	EXPECT_TRUE( tdkit::TraceIs( td, {} ) ) << "nothing for no cursor or an empty scope";
	kit.Frames( td, 2, 1.0 );
}

} // namespace
