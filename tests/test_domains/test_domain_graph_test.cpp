// Graphs driven through the test domain from end to end: methods and events run graphs that leave tracepoints,
// drive fake entities through the step and value cells and answer the host; the trace is validated against the
// expected one.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/quiet_debugger.h"
#include "kovo0/utlstring.h"
#include "support/test_domain_kit.h"
#include "testkit.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/blackboard_view.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/runtime_breakpoint.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/test_domains/fake_entities.h"
#include "zelto_system/test_domains/test_domain_interface.h"
#include "zelto_system/values/variant.h"
#include "zelto_system/values/weak_handle_table.h"

namespace
{

using graphkit::Code;

using tdkit::IntValue;

TEST( TestDomainGraph, TheStepAndValueCellsDriveFakeEntitiesThroughTheirHandles )
{
	tdkit::TestGraph graph;
	tdkit::Entry &run = graph.Method( "Run" );
	run.Trace( "start" );
	const int hBob = run.CreateEntity( "Bob", "fake_derived_a" );
	run.TraceValue( run.EntityName( hBob ) );
	run.TraceValue( run.EntityName( run.FindEntity( "BOB" ) ) ); // names are found ignoring case
	run.EntFire( hBob, "Kill", "now" );
	run.DestroyEntity( hBob );
	// A destroyed entity keeps its handle: EntFire still names it, the value cell no longer does.
	run.EntFire( hBob, "Kill", "again" );
	run.TraceValue( run.EntityName( hBob ) );
	run.EntFire( run.FindEntity( "nobody" ), "", "" );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	testkit::LogCapture quiet; // creation and destruction print
	ZeltoCursorHandle_t hCursor{ 1, 2, 3 };
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, &hCursor ) );
	EXPECT_EQ( hCursor, ZeltoCursorHandle_t() ) << "the method completed";
	EXPECT_TRUE( tdkit::TraceIs( td, { "start", "Bob", "Bob", "EntFire,Bob,Kill,now", "EntFire,Bob,Kill,again", "", "EntFire,NULL_ENT,," } ) );

	// The host sees the entity the graph made, marked destroyed, and resolves its handle through the weak handles.
	const CUtlLeanVector<ZeltoFakeEntityListEntry_t> entities = td.GetFakeEntityList();
	ASSERT_EQ( entities.Count(), 1 );
	EXPECT_STREQ( entities[ 0 ].m_ClassName.Get(), "fake_derived_a" );
	EXPECT_STREQ( entities[ 0 ].m_Name.Get(), "Bob" );
	EXPECT_TRUE( entities[ 0 ].m_bDestroyed );
	const uint32_t nHandle = td.FindFakeEntityByName( "bob" );
	ASSERT_NE( nHandle, ZELTO_WEAK_HANDLE_INVALID );
	EXPECT_EQ( td.GetFakeEntity( nHandle ), nullptr ) << "destroyed";
	const FakeEntity_t *pBob = ZeltoResolveFakeEntity( nHandle );
	ASSERT_NE( pBob, nullptr );
	EXPECT_STREQ( pBob->GetClassName(), "fake_derived_a" );
	EXPECT_EQ( pBob->m_nHandle, nHandle );

	// The instance takes every fake entity of the process with it, and their handles.
	kit.Destroy( td );
	EXPECT_TRUE( ZeltoFakeEntityList().IsEmpty() );
	EXPECT_EQ( ZeltoResolveFakeEntity( nHandle ), nullptr );
	EXPECT_FALSE( ZeltoGetWeakHandleTable()->AnyHandlesAllocated() );
}

TEST( TestDomainGraph, MethodsTakeArgumentsAndGiveResults )
{
	tdkit::TestGraph graph;
	tdkit::Entry &twice = graph.Method( "Twice" );
	const int n = twice.Param( "n", "ZVAL_INT" );
	twice.TraceValue( n );
	const int doubled = twice.Int( 0 );
	twice.Chunk().Add( Code::ADD ).R0( doubled ).R1( n ).R2( n ).Node( twice.NewNode() );
	twice.Return( doubled );
	graph.Method( "Empty" );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	CZeltoArgumentFrame arguments;
	arguments.SetArgument( COV3MemberName::FromText( "n" ), 0, IntValue( 21 ), CZeltoValueFullType() );
	CZeltoVariant result;
	EXPECT_TRUE( td.CallMethodByName( "twice", &arguments, &result, nullptr ) ) << "method names ignore case";
	EXPECT_TRUE( result.Equals( IntValue( 42 ) ) );
	const CZeltoVariant seven = IntValue( 7 );
	EXPECT_TRUE( td.CallMethodWithArgument( "Twice", &seven ) );
	EXPECT_TRUE( td.CallMethodWithArgument( "Empty", &seven ) ) << "a method without parameters runs without the argument";
	EXPECT_FALSE( td.CallMethodByName( "Thrice", nullptr, nullptr, nullptr ) );
	EXPECT_FALSE( td.CallMethodWithArgument( "Thrice", nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( td, { "21", "7" } ) );
}

TEST( TestDomainGraph, EventsPushIntsInAndPullValuesOut )
{
	tdkit::TestGraph graph;
	tdkit::Entry &handle = graph.Hook( "CZeltoGraphInstance_TestDomain::HandleInt" );
	handle.TraceValue( handle.Param( "nValue", "ZVAL_INT" ) );
	tdkit::Entry &generate = graph.Hook( "CZeltoGraphInstance_TestDomain::GenerateInt" );
	const int n = generate.Param( "nParam", "ZVAL_INT" );
	const int doubled = generate.Int( 0 );
	generate.Chunk().Add( Code::ADD ).R0( doubled ).R1( n ).R2( n ).Node( generate.NewNode() );
	generate.Return( doubled );
	// A graph that answers the vector event with an int: the event reads back the default.
	tdkit::Entry &vector = graph.Hook( "CZeltoGraphInstance_TestDomain::GenerateVector" );
	vector.Return( vector.Int( 5 ) );
	tdkit::Entry &withResult = graph.Hook( "CZeltoGraphInstance_TestDomain::GenerateIntWithResult" );
	withResult.Return( withResult.Int( 7 ) );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	td.HandleInt( -3 );
	EXPECT_EQ( td.GenerateInt( 21 ), 42 );
	const Vector v = td.GenerateVector();
	EXPECT_EQ( v.x, 0.0f );
	EXPECT_EQ( v.y, 0.0f );
	EXPECT_EQ( v.z, 0.0f );
	int32_t nStatus = -1;
	EXPECT_EQ( td.GenerateIntWithResult( &nStatus ), 7 );
	EXPECT_EQ( nStatus, 1 );
	EXPECT_TRUE( tdkit::TraceIs( td, { "-3" } ) );

	// Without the hooks: nothing runs, and each event gives its default.
	tdkit::TestGraph empty;
	empty.Method( "Nothing" );
	IZeltoGraphInstance_TestDomain &bare = kit.Create( empty );
	bare.HandleInt( 1 );
	EXPECT_EQ( bare.GenerateInt( 21 ), 0 );
	EXPECT_EQ( bare.GenerateIntWithResult( &nStatus ), 999 );
	EXPECT_EQ( nStatus, 0 );
	EXPECT_TRUE( tdkit::TraceIs( bare, {} ) );
}

TEST( TestDomainGraph, TheTestIntegerAnnouncesItsChangesToEveryTestDomainInstance )
{
	tdkit::TestGraph graph;
	tdkit::Entry &changed = graph.EventHandler( "CZeltoTestFuncs_LibraryA::AValueChanged" );
	changed.TraceValue( changed.Param( "nValue", "ZVAL_INT" ) );
	graph.EventHandler( "CZeltoTestFuncs_LibraryA::AGreaterThan5" ).Trace( "above 5" );
	graph.EventHandler( "CZeltoTestFuncs_LibraryA::AZeroed" ).Trace( "zeroed" );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &a = kit.Create( graph );
	IZeltoGraphInstance_TestDomain &b = kit.Create( graph );
	CZeltoSystem &system = kit.System();
	system.SetTestInt( 0, false );
	const struct
	{
		int32_t m_nValue;
		bool m_bEvents;
	} kSteps[] = { { 3, true }, { 8, true }, { 8, true }, { 0, true }, { 0, true }, { -4, true }, { 9, false }, { 9, true } };
	for ( const auto &step : kSteps )
		system.SetTestInt( step.m_nValue, step.m_bEvents );
	EXPECT_EQ( system.GetTestInt(), 9 );
	// The value is signed: -4 is not above 5. A silent change, then the same value with events, announces nothing.
	const std::vector<std::string> expected = { "3", "8", "above 5", "0", "zeroed", "-4" };
	EXPECT_TRUE( tdkit::TraceIs( a, expected ) );
	EXPECT_TRUE( tdkit::TraceIs( b, expected ) );
	system.SetTestInt( 0, false );
}

// The test float and string are one each per process: the system hands out their addresses, and writes through one
// are what every later reader sees.
TEST( TestDomainGraph, TheTestFloatAndStringAreOneEachPerProcess )
{
	if ( !testkit::InFreshProcess() )
		return;
	tdkit::TestDomainKit kit;
	IZeltoSystem &system = kit.System();
	float *pFloat = system.GetTestFloatPtr();
	CUtlString *pString = system.GetTestStringPtr();
	ASSERT_NE( pFloat, nullptr );
	ASSERT_NE( pString, nullptr );
	EXPECT_EQ( *pFloat, 0.0f );
	EXPECT_TRUE( !pString->Get() || !*pString->Get() );
	*pFloat = 2.5f;
	pString->Set( "written" );
	EXPECT_EQ( system.GetTestFloatPtr(), pFloat );
	EXPECT_EQ( system.GetTestStringPtr(), pString );
	EXPECT_EQ( *system.GetTestFloatPtr(), 2.5f );
	EXPECT_STREQ( system.GetTestStringPtr()->Get(), "written" );
}

TEST( TestDomainGraph, ValidationComparesAndCountsEveryMismatch )
{
	tdkit::TestGraph graph;
	tdkit::Entry &run = graph.Method( "Run" );
	run.Trace( "one" ).Trace( "two" ).Trace( "three" );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_EQ( tdkit::Trace( td ), ( std::vector<std::string>{ "one", "two", "three" } ) );

	testkit::LogCapture log;
	td.ValidateNextTracepoint( "one" );
	td.ValidateNextTracepoint( "TWO" ); // compared byte for byte
	EXPECT_EQ( td.GetValidationFailureCount(), 1 );
	EXPECT_TRUE( log.Contains( "expected 'TWO', recorded 'two'" ) ) << log.AllText();
	td.ValidateNextTracepoint( "three" );
	td.ValidateNextTracepoint( "four" ); // past the end: counted, the index stays
	EXPECT_EQ( td.GetValidationFailureCount(), 2 );
	EXPECT_EQ( td.GetNextValidateIndex(), 3 );
	EXPECT_TRUE( log.Contains( "expected 'four', none recorded" ) ) << log.AllText();

	// The kit's assertion fails on a wrong, a missing or a left-over tracepoint, and passes on the right trace.
	td.ResetTestState();
	EXPECT_EQ( td.GetTracepointCount(), 0 );
	EXPECT_EQ( td.GetNextValidateIndex(), 0 );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	const ::testing::AssertionResult wrong = tdkit::TraceIs( td, { "one", "2", "three" } );
	EXPECT_FALSE( wrong );
	EXPECT_NE( std::string( wrong.message() ).find( "recorded:\n    one\n    two\n    three" ), std::string::npos ) << wrong.message();
	td.ResetTestState();
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_FALSE( tdkit::TraceIs( td, { "one", "two" } ) ) << "one left over";
	td.ResetTestState();
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_FALSE( tdkit::TraceIs( td, { "one", "two", "three", "four" } ) ) << "one missing";
	td.ResetTestState();
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( td, { "one", "two", "three" } ) );
	// The instance counted the wrong texts and the missing one; a left-over tracepoint is the kit's finding.
	EXPECT_EQ( td.GetValidationFailureCount(), 4 );
}

TEST( TestDomainGraph, PublicOutputsAreRecordedAsTheyAreValidated )
{
	tdkit::TestGraph graph;
	graph.Method( "Run" );
	const int nDone = graph.PublicOutput( "Done" );
	const int nScore = graph.PublicOutput( "Score", { { "nPoints", "ZVAL_INT" }, { "pWho", "ZVAL_STRING" } } );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	td.RaisePublicOutput( nDone, nullptr );
	CZeltoArgumentFrame arguments;
	CZeltoVariant who;
	who.SetString( "Bob, \"the\" builder" );
	arguments.SetArgument( COV3MemberName::FromText( "nPoints" ), 0, IntValue( 5 ), CZeltoValueFullType() );
	arguments.SetArgument( COV3MemberName::FromText( "pWho" ), 1, who, CZeltoValueFullType() );
	td.RaisePublicOutput( nScore, &arguments );
	td.RaisePublicOutput( 7, nullptr ); // no such output: the empty name
	// An argument the frame has no type for records the empty value.
	CZeltoArgumentFrame untyped;
	untyped.EnsureArgumentCount( 0 );
	td.RaisePublicOutput( nDone, &untyped );
	EXPECT_EQ( tdkit::Trace( td ),
		( std::vector<std::string>{ "public_output::Done", "public_output::Score::i32 5", "public_output::Score::\"Bob, \\\"the\\\" builder\"",
			"public_output::", "public_output::Done::null" } ) );

	// One argument, one tracepoint: the value alone in the document encoding. Validation forms the same texts from the
	// expected values.
	td.ValidatePublicOutput( "Done", nullptr );
	td.ValidatePublicOutputValue( "Score", IntValue( 5 ) );
	td.ValidatePublicOutputValue( "Score", who );
	td.ValidatePublicOutput( "", nullptr );
	EXPECT_EQ( td.GetValidationFailureCount(), 0 );
	EXPECT_EQ( td.GetNextValidateIndex(), 4 );
}

// The graph's own public-output steps leave the texts that validating the expected outputs consumes.
TEST( TestDomainGraph, AGraphsPublicOutputStepsAreRecordedInFlowOrder )
{
	tdkit::TestGraph graph;
	const int nDone = graph.PublicOutput( "Done" );
	const int nScore = graph.PublicOutput( "Score", { { "nPoints", "ZVAL_INT" }, { "flShare", "ZVAL_FLOAT" } } );
	tdkit::Entry &run = graph.Method( "Run" );
	run.Trace( "start" );
	run.PublicOutput( nScore, { { "nPoints", run.Int( 12 ) }, { "flShare", run.Float( 0.5 ) } } );
	run.Wait( 0.5 );
	run.PublicOutput( nDone );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	td.ValidateNextTracepoint( "start" );
	td.ValidatePublicOutputValue( "Score", IntValue( 12 ) );
	CZeltoVariant share;
	share.SetFloat( 0.5f );
	td.ValidatePublicOutputValue( "Score", share );
	EXPECT_EQ( td.GetNextValidateIndex(), 3 );
	kit.Frames( td, 1, 0.5 );
	td.ValidatePublicOutput( "Done", nullptr );
	EXPECT_EQ( td.GetValidationFailureCount(), 0 ) << ::testing::PrintToString( tdkit::Trace( td ) );
	EXPECT_EQ( td.GetNextValidateIndex(), td.GetTracepointCount() );
}

// A graph kept as a document file runs the same way, of the domain the document names.
TEST( TestDomainGraph, AGraphLoadsFromItsDocumentFile )
{
	tdkit::TestGraph graph;
	graph.Method( "Run" ).Trace( "from the file" );
	testkit::TempDirectory folder;
	folder.Write( "graph.ov3", graph.Build().DocumentText() );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.CreateFromFile( folder.Path() + "/graph.ov3" );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( td, { "from the file" } ) );
}

TEST( TestDomainGraph, AGraphReadsAndWritesAnotherInstancesVariablesThroughTheBlackboardRegistryAndTheirDataBreakpointsHit )
{
	tdkit::TestDomainKit kit;
	struct ClearBoards
	{
		CZeltoSystem &m_System;
		~ClearBoards() { m_System.ClearBlackboards(); }
	} clear{ kit.System() };

	// The blackboard: an int "score" (node 100, default 3) that its own method traces.
	tdkit::TestGraph board;
	const int score = board.Builder().AddVariable( "score", "ZVAL_INT", graphkit::Int( 3 ), 100 );
	tdkit::Entry &show = board.Method( "Show" );
	const int shown = show.Int( 0 );
	show.Chunk().Add( Code::GET_VAR ).R0( shown ).Var( score ).Node( show.NewNode() );
	show.TraceValue( shown );
	IZeltoGraphInstance_TestDomain &boardInstance = kit.Create( board );
	IZeltoBlackboardView *pView = boardInstance.GetBlackboardView();
	ASSERT_NE( pView, nullptr );
	EXPECT_EQ( pView->GetOwningGraphInstance(), boardInstance.GetGraphInstance() );
	const ZeltoSymbol_t boardName = pView->GetBlackboardName();

	// The reader reaches it by the blackboard's resource name: reads, writes 42, reads again.
	tdkit::TestGraph reader;
	const int reference = reader.Builder().AddBlackboardReference( boardName.String(), 100, "score" );
	tdkit::Entry &run = reader.Method( "Run" );
	const int value = run.Int( 0 );
	run.Chunk().Add( Code::GET_BLACKBOARD_REFERENCE ).R0( value ).BlackboardReference( reference ).Node( run.NewNode() );
	run.TraceValue( value );
	const int written = run.Int( 42 );
	const int nWriteNode = run.NewNode();
	run.Chunk().Add( Code::SET_BLACKBOARD_REFERENCE ).R0( written ).BlackboardReference( reference ).Node( nWriteNode );
	run.Chunk().Add( Code::GET_BLACKBOARD_REFERENCE ).R0( value ).BlackboardReference( reference ).Node( run.NewNode() );
	run.TraceValue( value );
	IZeltoGraphInstance_TestDomain &readerInstance = kit.Create( reader );

	// Before the board is registered the reader's domain finds nothing, and says so.
	{
		testkit::LogCapture log;
		ASSERT_TRUE( readerInstance.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
		EXPECT_NE( log.AllText().find( std::string( "Could not find blackboard instance for " ) + boardName.String() ), std::string::npos ) << log.AllText();
	}
	EXPECT_TRUE( tdkit::TraceIs( readerInstance, { "0", "0" } ) );

	kit.System().RegisterBlackboard( boardName, pView );
	EXPECT_EQ( readerInstance.GetGraphInstance()->FindBlackboardInstance( boardName ), pView );
	ASSERT_TRUE( readerInstance.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( readerInstance, { "3", "42" } ) );
	ASSERT_TRUE( boardInstance.CallMethodByName( "Show", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( boardInstance, { "42" } ) ) << "the write went to the board's own storage";

	// A data breakpoint on the board's variable hits when the reader's write lands, and breaks the reader's cursor
	// at the writing node.
	class BreakRecorder final : public testkit::QuietDebugger
	{
	public:
		int32_t OnBreak( CZeltoExecCursor *, int32_t nFlowNodeID, bool bHasMessage, const char *pszMessage ) override
		{
			m_Breaks.push_back( std::to_string( nFlowNodeID ) + ":" + ( bHasMessage ? pszMessage : "" ) );
			return -1;
		}
		std::vector<std::string> m_Breaks;
	} debugger;
	bool bCreated = false;
	ZeltoBreakpoint_t *pBreakpoint = kit.System().FindOrAddBreakpoint( boardInstance.GetGraphDefResource(), 100, &bCreated );
	ASSERT_NE( pBreakpoint, nullptr );
	pBreakpoint->m_bEnabled = true;
	kit.System().SetGraphInstanceDebugger( boardInstance.GetGraphInstance(), &debugger );
	kit.System().SetGraphInstanceDebugger( readerInstance.GetGraphInstance(), &debugger );
	ASSERT_TRUE( readerInstance.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	kit.System().SetGraphInstanceDebugger( boardInstance.GetGraphInstance(), nullptr );
	kit.System().SetGraphInstanceDebugger( readerInstance.GetGraphInstance(), nullptr );
	kit.System().RemoveBreakpoint( boardInstance.GetGraphDefResource(), pBreakpoint );
	EXPECT_EQ( debugger.m_Breaks, std::vector<std::string>{ std::to_string( nWriteNode ) + ":Data breakpoint hit" } );
	EXPECT_TRUE( tdkit::TraceIs( readerInstance, { "42", "42" } ) );
}

} // namespace
