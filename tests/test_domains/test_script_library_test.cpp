// The test-script library called from graphs: checkpoints logged through the running cursor and handed to the
// test-script manager in the order the graph reaches them (so that a host can wait for one), failures and
// assertions reported as errors, the test-mode flag, and the same reports outside a running graph.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/test_script_manager.h"
#include "kovo0/platform.h"
#include "support/test_domain_kit.h"
#include "test_domains/test_library_testing.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/system/test_domain_services.h"
#include "zelto_system/test_domains/test_script_library.h"

namespace
{

// A literal to be joined with the one after it, so SCRIPT "AssertTrue" is
// "CZeltoTestScriptLib::AssertTrue".
#define SCRIPT "CZeltoTestScriptLib::"

// The stand-in manager bound as Connect binds it, and the test-mode flag, put back as they were.
class TestScriptLibrary : public ::testing::Test
{
protected:
	// The initializers run before the body, so the old manager and the old flag are saved before
	// the global pointer is replaced.
	TestScriptLibrary() : m_pManagerBefore( g_pTestScriptManager ), m_bTestModeBefore( Plat_IsInTestMode() ) { g_pTestScriptManager = &m_Manager; }
	// The global pointer is put back while m_Manager still exists, since members are destroyed
	// after this body. It never points at a destroyed manager, even when a test has set it to
	// null.
	~TestScriptLibrary() override
	{
		g_pTestScriptManager = m_pManagerBefore;
		Plat_SetTestMode( m_bTestModeBefore );
	}

	void Checkpoint( tdkit::Entry &entry, const char *pszName )
	{
		entry.Call( SCRIPT "RegisterTestCheckpoint", { { "pCheckpointName", entry.Text( pszName ) } } );
	}
	// The reports a running cursor logged at the severity (each is its text, a link to the node and a line break).
	static std::vector<std::string> Texts( const testkit::LogCapture &log, LoggingSeverity_t nSeverity )
	{
		std::vector<std::string> texts;
		for ( const testkit::CapturedRecord &record : log.OnChannel( "Zelto" ) )
		{
			// rfind from position 0 that returns 0 means "starts with". The prefix picks out the
			// report's text and leaves the link and the line break, which are records of their own
			// on the same channel.
			if ( record.m_nSeverity == nSeverity && record.m_Text.rfind( "Zelto: ", 0 ) == 0 )
				texts.push_back( record.m_Text );
		}
		return texts;
	}

	tdkit::TestDomainKit m_Kit;
	CTestScriptManager m_Manager;
	ITestScriptManager *m_pManagerBefore;
	bool m_bTestModeBefore;
};

// The names are chosen for their edge cases: an empty one, one with a format specifier and one
// used twice. The manager's list keeps all four in order, so a repeated name is a second entry and
// not merged with the first.
TEST_F( TestScriptLibrary, CheckpointsAreLoggedThroughTheCursorAndReachTheManagerInOrder )
{
	tdkit::TestGraph graph;
	tdkit::Entry &run = graph.Method( "Run" );
	Checkpoint( run, "Start" );
	Checkpoint( run, "" );
	Checkpoint( run, "100%s done" );
	Checkpoint( run, "Start" );
	IZeltoGraphInstance_TestDomain &td = m_Kit.Create( graph );
	testkit::LogCapture log;
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_EQ( m_Manager.GetCheckpoints(), ( std::vector<std::string>{ "Start", "", "100%s done", "Start" } ) );
	const std::vector<std::string> warnings = Texts( log, LS_WARNING );
	ASSERT_EQ( warnings.size(), 4u ) << log.AllText();
	EXPECT_NE( warnings[ 0 ].find( "TestCheckpoint: Start" ), std::string::npos ) << warnings[ 0 ];
	EXPECT_NE( warnings[ 1 ].find( "TestCheckpoint: " ), std::string::npos ) << warnings[ 1 ];
	EXPECT_NE( warnings[ 2 ].find( "TestCheckpoint: 100%s done" ), std::string::npos ) << "passed through as it is";
	// Through the cursor: the report links to the graph's node.
	EXPECT_EQ( log.OnChannel( "Zelto" )[ 1 ].m_LinkKind, "CmdLinkA" ) << log.AllText();
}

// The graph runs when its clock is advanced, and the manager's wait does that through the
// callback. The host therefore drives the graph while it waits, and the number of frames tells how
// long the wait took.
TEST_F( TestScriptLibrary, AHostWaitsForTheGraphToReachANamedCheckpoint )
{
	tdkit::TestGraph graph;
	tdkit::Entry &run = graph.Method( "Run" );
	Checkpoint( run, "started" );
	run.Wait( 1.0 );
	Checkpoint( run, "woke" );
	IZeltoGraphInstance_TestDomain &td = m_Kit.Create( graph );
	testkit::LogCapture quiet;
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( m_Manager.HasReached( "started" ) );
	int nFrames = 0;
	// One frame of the host: counts itself and moves the clock by a quarter of a second. Returning
	// true lets the wait go on.
	const auto frame = [ & ] {
		++nFrames;
		td.AdvanceExplicitClock( 0.25 );
		return true;
	};
	// "woke" is reached after 4 frames, 4 x 0.25 = 1.0 second, well within the limit of 10.
	EXPECT_TRUE( m_Manager.WaitForCheckpoint( "woke", frame, 10 ) );
	EXPECT_EQ( nFrames, 4 ) << "the wait of one second, a quarter at a time";
	EXPECT_EQ( m_Manager.GetCheckpoints(), ( std::vector<std::string>{ "started", "woke" } ) );
	// A checkpoint already reached is there at once; one reached before the position asked for is not, nor is one no
	// graph reaches, however long the host waits.
	nFrames = 0;
	EXPECT_TRUE( m_Manager.WaitForCheckpoint( "started", frame, 10 ) );
	EXPECT_EQ( nFrames, 0 );
	// The last argument is the position in the list to search from. With two checkpoints reached
	// it is 2, so "started" at index 0 does not count, and the wait uses up its 3 frames.
	EXPECT_FALSE( m_Manager.WaitForCheckpoint( "started", frame, 3, m_Manager.GetCheckpoints().size() ) );
	EXPECT_EQ( nFrames, 3 );
	EXPECT_FALSE( m_Manager.WaitForCheckpoint( "never", [] { return false; }, 10 ) ) << "a host whose frame fails stops waiting";
}

// One graph holds assertions that hold and assertions that fail, and the same instance runs it
// with the test mode off and then on. The difference between the two error lists is what the flag
// does.
TEST_F( TestScriptLibrary, FailuresAndAssertionsAreReportedAsErrors )
{
	tdkit::TestGraph graph;
	tdkit::Entry &run = graph.Method( "Run" );
	run.Call( SCRIPT "IndicateTestFailure", { { "pDescription", run.Text( "broken" ) } } );
	const int yes = run.Const( "ZVAL_BOOL", graphkit::Bool( true ) ), no = run.Const( "ZVAL_BOOL", graphkit::Bool( false ) );
	run.Call( SCRIPT "AssertTrue", { { "bValue", yes }, { "pDescription", run.Text( "holds" ) } } );
	run.Call( SCRIPT "AssertTrue", { { "bValue", no }, { "pDescription", run.Text( "50% off" ) } } );
	run.Call( SCRIPT "TestModeAssertTrue", { { "bValue", yes }, { "pDescription", run.Text( "holds in test mode" ) } } );
	run.Call( SCRIPT "TestModeAssertTrue", { { "bValue", no }, { "pDescription", run.Text( "fails in test mode" ) } } );
	run.TraceValue( run.CallFor( SCRIPT "IsInTestMode", {}, { { "retval", "ZVAL_BOOL" } } )[ 0 ] );
	run.Trace( "went on" );
	IZeltoGraphInstance_TestDomain &td = m_Kit.Create( graph );

	for ( const bool bTestMode : { false, true } )
	{
		SCOPED_TRACE( bTestMode );
		// Set after the graph was created, so the functions must look at the flag when they are
		// called.
		Plat_SetTestMode( bTestMode );
		testkit::LogCapture log;
		ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
		// The assertions that hold report nothing. The failure and the plain assertion are
		// reported in both modes; the test-mode assertion adds a third error when the flag is on.
		std::vector<std::string> expected = { "*** Test failure: \"broken\"", "*** Test failure: \"50% off\"" };
		if ( bTestMode )
			expected.push_back( "*** Test failure: \"fails in test mode\"" );
		const std::vector<std::string> errors = Texts( log, LS_ERROR );
		ASSERT_EQ( errors.size(), expected.size() ) << log.AllText();
		for ( size_t i = 0; i < expected.size(); ++i )
			EXPECT_NE( errors[ i ].find( expected[ i ] ), std::string::npos ) << errors[ i ];
		// "went on" comes after the failures in the graph, so a reported failure does not end the
		// method.
		EXPECT_TRUE( tdkit::TraceIs( td, { bTestMode ? "true" : "false", "went on" } ) );
		EXPECT_TRUE( m_Manager.GetCheckpoints().empty() );
	}
}

// Calls the report functions directly. With no cursor running there is no link to a node, so a
// report is two records, the text and a line break.
TEST_F( TestScriptLibrary, OutsideARunningGraphTheReportsGoToTheChannelWithALineBreak )
{
	// Lets warnings through on the channel, as the checkpoint is reported at that severity and the
	// test counts its record.
	testkit::ChannelSeverity severity( ZeltoLogChannel(), LS_WARNING );
	testkit::LogCapture log;
	ZeltoTestReportCheckpoint( nullptr );
	ZeltoTestReportFailure( "bad %d" );
	struct Line_t
	{
		LoggingSeverity_t m_nSeverity;
		std::string m_Text;
	};
	std::vector<Line_t> lines;
	for ( const testkit::CapturedRecord &record : log.OnChannel( "Zelto" ) )
		lines.push_back( { record.m_nSeverity, record.m_Text } );
	ASSERT_EQ( lines.size(), 4u ) << log.AllText();
	EXPECT_EQ( lines[ 0 ].m_nSeverity, LS_WARNING );
	EXPECT_EQ( lines[ 0 ].m_Text, "TestCheckpoint: " );
	EXPECT_EQ( lines[ 1 ].m_nSeverity, LS_ERROR );
	// The line break is logged as an error even after the checkpoint's text, which is a warning.
	EXPECT_EQ( lines[ 1 ].m_Text, "\n" );
	EXPECT_EQ( lines[ 2 ].m_nSeverity, LS_ERROR );
	EXPECT_EQ( lines[ 2 ].m_Text, "*** Test failure: \"bad %d\"" );
	EXPECT_EQ( lines[ 3 ].m_nSeverity, LS_ERROR );
	EXPECT_EQ( lines[ 3 ].m_Text, "\n" );
	EXPECT_EQ( m_Manager.GetCheckpoints(), std::vector<std::string>{ "" } ) << "a null name is the empty name";

	// Without a manager the checkpoint is only logged.
	g_pTestScriptManager = nullptr;
	// The count stays at 1, the entry from the null name. The call has to cope with the null
	// pointer, and the fixture's destructor sets the pointer back.
	ZeltoTestReportCheckpoint( "alone" );
	EXPECT_EQ( m_Manager.GetCheckpoints().size(), 1u );
}

// The turtle graph is started by its hook and not by a method name. The flag's value is kept in a
// variable, from which the test reads it after Go.
TEST_F( TestScriptLibrary, AGraphOfAnotherDomainReachesTheManagerToo )
{
	tdkit::TestGraph graph( "TurtleGraphics" );
	tdkit::Entry &go = graph.Hook( ZELTO_TURTLE_GRAPHICS_GO_HOOK );
	Checkpoint( go, "turtle" );
	library_testing::Keep( graph, go, "bTestMode", "ZVAL_BOOL", go.CallFor( SCRIPT "IsInTestMode", {}, { { "retval", "ZVAL_BOOL" } } )[ 0 ] );
	IZeltoGraphInstance_TurtleGraphics &turtle = m_Kit.CreateTurtle( graph );
	Plat_SetTestMode( true );
	testkit::LogCapture quiet;
	turtle.Go();
	EXPECT_EQ( m_Manager.GetCheckpoints(), std::vector<std::string>{ "turtle" } );
	EXPECT_TRUE( library_testing::Kept<bool>( *turtle.GetGraphInstance(), "bTestMode" ) );
}

// The names and friendly names are listed in the order of the records, so moving or adding a
// record means changing both arrays. They need an entry for each index up to the binding count.
TEST_F( TestScriptLibrary, TheRecordsAreLibraryStepsButTheTestModeQuery )
{
	const ZeltoFunctionBinding_t *pRecords = ZeltoTestScriptLib_GetBindings();
	const char *const kNames[] = { "RegisterTestCheckpoint", "IndicateTestFailure", "AssertTrue", "IsInTestMode", "TestModeAssertTrue" };
	const char *const kFriendly[] = { "Register Test Checkpoint", "Indicate Test Failure", "Assert True", "Is In Test Mode", "Test Mode Assert True" };
	for ( int i = 0; i < ZELTO_TEST_SCRIPT_LIB_BINDING_COUNT; ++i )
	{
		EXPECT_EQ( std::string( pRecords[ i ].m_pszBindingName ), std::string( SCRIPT ) + kNames[ i ] );
		EXPECT_STREQ( pRecords[ i ].m_pszFriendlyName, kFriendly[ i ] );
		// Index 3 is IsInTestMode, which returns a value and does no step of its own, so it is the
		// one record without the flow flag.
		EXPECT_EQ( pRecords[ i ].m_nFlags, i == 3 ? ZELTO_BINDING_FLAG_LIBRARY : ZELTO_BINDING_FLAG_LIBRARY | ZELTO_BINDING_FLAG_FLOW );
	}
	const ZeltoBindingParamList_t assertArgs = pRecords[ 2 ].m_pfnGetArgs();
	ASSERT_EQ( assertArgs.m_nCount, 2 );
	EXPECT_STREQ( assertArgs.m_pParams[ 0 ].m_Name.m_pText, "bValue" );
	EXPECT_STREQ( assertArgs.m_pParams[ 1 ].m_Name.m_pText, "pDescription" );
	EXPECT_EQ( pRecords[ 3 ].m_pfnGetArgs().m_nCount, 0 );
}

} // namespace
