#include "testkit.h"
#include "zelto_system/runtime/exec_log.h"
#include "zelto_system/runtime/zelto_log_channel.h"
#include "zelto_system/system/module_init.h"

namespace
{

// The module initialiser runs when the module is loaded (here: when this program starts, as it links it).
TEST( ZeltoLogChannel, RegisteredByTheModuleInitialiser )
{
	LoggingChannelID_t channel = LoggingSystem_FindChannel( "Zelto" );
	ASSERT_NE( channel, LOGGING_CHANNEL_INVALID );
	EXPECT_EQ( ZeltoLogChannel(), channel );
	EXPECT_STREQ( LoggingSystem_GetChannelName( channel ), "Zelto" );
	// Warnings and errors go out; the lifecycle trace at severity 1 only when asked for.
	EXPECT_TRUE( LoggingSystem_IsChannelEnabled( channel, LS_WARNING ) );
	EXPECT_FALSE( LoggingSystem_IsChannelEnabled( channel, LS_MESSAGE ) );
	ZeltoModuleStaticInit();
	ZeltoLogChannel_StaticInit();
	EXPECT_EQ( ZeltoLogChannel(), channel );
}

TEST( ExecLog, WithoutARunningCursorReportsGoToTheChannel )
{
	EXPECT_EQ( ZeltoGetCurrentExecLog(), nullptr );
	testkit::LogCapture log;
	ZeltoReportExecError( "error %d", 1 );
	ZeltoReportExecWarning( "warning %s", "two" );
	std::vector<testkit::CapturedRecord> records = log.OnChannel( "Zelto" );
	ASSERT_EQ( records.size(), 4u ) << log.AllText();
	EXPECT_EQ( records[ 0 ].m_Text, "error 1" );
	EXPECT_EQ( records[ 0 ].m_nSeverity, LS_ERROR );
	EXPECT_EQ( records[ 1 ].m_Text, "\n" );
	EXPECT_EQ( records[ 1 ].m_nSeverity, LS_ERROR );
	EXPECT_EQ( records[ 2 ].m_Text, "warning two" );
	EXPECT_EQ( records[ 2 ].m_nSeverity, LS_WARNING );
	EXPECT_EQ( records[ 3 ].m_Text, "\n" );
	EXPECT_EQ( records[ 3 ].m_nSeverity, LS_ERROR ); // the line ending goes out at the error severity
}

TEST( ExecLog, EachRecordOnlyWhenTheChannelTakesItsSeverity )
{
	LoggingSystem_SetChannelMinimumSeverity( ZeltoLogChannel(), LS_ERROR );
	testkit::LogCapture log;
	ZeltoReportExecWarning( "dropped" );
	EXPECT_EQ( log.ChannelText( "Zelto" ), "\n" );
	log.Clear();
	LoggingSystem_SetChannelMinimumSeverity( ZeltoLogChannel(), LS_FATAL );
	ZeltoReportExecError( "dropped too" );
	EXPECT_TRUE( log.Records().empty() );
	LoggingSystem_SetChannelMinimumSeverity( ZeltoLogChannel(), LS_WARNING ); // as registered, for the tests after this one
}

} // namespace
