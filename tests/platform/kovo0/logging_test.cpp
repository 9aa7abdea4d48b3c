/*
 * Checks the logging channels, the listeners attached to them, and the assertion and fatal error
 * calls built on top. A message is formatted and handed to the listeners if its severity reaches
 * the channel's minimum, and LogCapture stores what arrives for comparison. Calls that would end
 * the process run inside ExpectFatal, which returns the message instead; one death test covers the
 * real ending.
 */
#include <cstring>

#include "kovo0/dbg.h"
#include "testkit.h"

namespace
{

TEST( Logging, ChannelsFilterBySeverityAndListenersSeeEveryField )
{
	testkit::LogCapture capture;
	LoggingChannelID_t channel = LoggingSystem_RegisterLoggingChannel( "TestChannelA", nullptr, 0, LS_WARNING, Color( 0xff112233 ) );
	// Names match without regard to case, and registering one again returns the existing channel.
	// The lower minimum passed here is not applied: LS_MESSAGE is still disabled below, and the
	// first spelling is kept.
	EXPECT_EQ( LoggingSystem_RegisterLoggingChannel( "testchannela", nullptr, 0, LS_MESSAGE, Color() ), channel );
	EXPECT_EQ( LoggingSystem_FindChannel( "TESTCHANNELA" ), channel );
	EXPECT_STREQ( LoggingSystem_GetChannelName( channel ), "TestChannelA" );

	EXPECT_FALSE( LoggingSystem_IsChannelEnabled( channel, LS_MESSAGE ) );
	EXPECT_TRUE( LoggingSystem_IsChannelEnabled( channel, LS_WARNING ) );
	EXPECT_TRUE( LoggingSystem_IsChannelEnabled( channel, LS_ERROR ) );
	EXPECT_FALSE( LoggingSystem_IsChannelEnabled( LOGGING_CHANNEL_INVALID, LS_ERROR ) );
	// An id beyond the registered channels must be answered with false, not used as an index.
	EXPECT_FALSE( LoggingSystem_IsChannelEnabled( 100000, LS_ERROR ) );

	// LS_MESSAGE lies below the channel's LS_WARNING minimum, so this line leaves no record and
	// two remain from the three calls.
	LoggingSystem_Log( channel, LS_MESSAGE, "dropped %d\n", 1 );
	LoggingSystem_Log( channel, LS_ERROR, "kept %d\n", 2 );
	LoggingMetaData_t link{ "CmdLinkA", "open_graph 1 2" };
	LoggingSystem_Log( channel, LS_ERROR, &link, Color( 0xFF7F7F7F ), "(%s:%d)", "graph.vzelto", 7 );

	ASSERT_EQ( capture.Records().size(), 2u );
	const testkit::CapturedRecord &plain = capture.Records()[ 0 ];
	EXPECT_EQ( plain.m_Channel, "TestChannelA" );
	EXPECT_EQ( plain.m_nSeverity, LS_ERROR );
	EXPECT_EQ( plain.m_Text, "kept 2\n" );
	EXPECT_EQ( plain.m_LinkKind, "" );
	const testkit::CapturedRecord &linked = capture.Records()[ 1 ];
	EXPECT_EQ( linked.m_Text, "(graph.vzelto:7)" );
	EXPECT_EQ( linked.m_LinkKind, "CmdLinkA" );
	EXPECT_EQ( linked.m_LinkCommand, "open_graph 1 2" );
	EXPECT_EQ( linked.m_Color, Color( 0xFF7F7F7F ) );

	LoggingSystem_SetChannelMinimumSeverity( channel, LS_DETAILED );
	EXPECT_TRUE( LoggingSystem_IsChannelEnabled( channel, LS_DETAILED ) );
	// The channel outlives this test, so its changed minimum is put back.
	LoggingSystem_SetChannelMinimumSeverity( channel, LS_WARNING ); // as registered
}

TEST( Logging, MsgWarningAndLongTexts )
{
	testkit::LogCapture capture;
	Msg( "hello %s\n", "world" );
	Warning( "careful %d\n", 3 );
	// A text of 5000 characters would come out cut if it were formatted into a small fixed buffer.
	std::string longText( 5000, 'x' );
	Msg( "%s", longText.c_str() );

	// Selecting one channel keeps records from elsewhere out of the count.
	std::vector<testkit::CapturedRecord> general = capture.OnChannel( LOGGING_CHANNEL_GENERAL );
	ASSERT_EQ( general.size(), 3u );
	EXPECT_EQ( general[ 0 ].m_nSeverity, LS_MESSAGE );
	EXPECT_EQ( general[ 0 ].m_Text, "hello world\n" );
	EXPECT_EQ( general[ 1 ].m_nSeverity, LS_WARNING );
	EXPECT_EQ( general[ 1 ].m_Text, "careful 3\n" );
	EXPECT_EQ( general[ 2 ].m_Text, longText );
}

TEST( Logging, NestedListenersBothSeeRecords )
{
	testkit::LogCapture outer;
	{
		testkit::LogCapture inner;
		Msg( "one\n" );
		EXPECT_EQ( inner.AllText(), "one\n" );
	}
	// The inner capture is gone by now, and its removal must leave the outer one attached.
	Msg( "two\n" );
	EXPECT_EQ( outer.AllText(), "one\ntwo\n" );
}

TEST( Diagnostics, AssertionsReportAndReturnUnlessFatal )
{
	testkit::LogCapture capture;
	// This variant returns to the caller, so the record it logged can be examined. The location is
	// printed as file(line).
	Assert_ConditionFailed( "utlrbtree", 2224, "!bFound", "Found existing value" );
	EXPECT_EQ( capture.AssertionCount(), 1 );
	std::vector<testkit::CapturedRecord> asserts = capture.OnChannel( LOGGING_CHANNEL_ASSERT );
	ASSERT_EQ( asserts.size(), 1u );
	EXPECT_NE( asserts[ 0 ].m_Text.find( "utlrbtree(2224)" ), std::string::npos ) << asserts[ 0 ].m_Text;
	EXPECT_NE( asserts[ 0 ].m_Text.find( "Found existing value" ), std::string::npos );

	// No message is given here, so the failed condition itself has to appear in the report.
	std::string message = testkit::ExpectFatal( [] { Assert_ConditionFailed_Fatal( "utlmap", 504, "IsValidIndex( i )", nullptr ); } );
	EXPECT_NE( message.find( "IsValidIndex( i )" ), std::string::npos ) << message;
}

TEST( Diagnostics, FatalErrorRunsTheHookAndNonFatalReturns )
{
	testkit::LogCapture capture;
	std::string message = testkit::ExpectFatal( [] { Plat_FatalError( "broken %d", 42 ); } );
	EXPECT_EQ( message, "broken 42" );

	Plat_NonFatalErrorFunc( "AlignedByteArray not properly aligned\n" );
	std::vector<testkit::CapturedRecord> platform = capture.OnChannel( LOGGING_CHANNEL_PLATFORM );
	ASSERT_FALSE( platform.empty() );
	// The last record is compared because the fatal error above may have logged to the same
	// channel.
	EXPECT_EQ( platform.back().m_Text, "AlignedByteArray not properly aligned\n" );
	EXPECT_EQ( platform.back().m_nSeverity, LS_ERROR );
}

TEST( DiagnosticsDeathTest, FatalErrorWithoutHookEndsTheProcess )
{
	// The call runs in a child process, and the pattern is matched against what that process
	// writes to stderr before it dies.
	EXPECT_DEATH( Plat_FatalError( "SSE and SSE2 are required." ), "SSE and SSE2 are required" );
}

} // namespace
