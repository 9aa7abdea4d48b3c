/*
 * Tests the Zelto log channel, the error and warning reports that reach it, and the stack of
 * execution contexts behind the current log. With no context pushed, a report lands on the channel
 * as two records, its text and then a line ending, each filtered by its own severity. Every push
 * stores the log it covers in a pointer the caller keeps, and the matching pop takes that pointer
 * back, so pops run in the reverse order of the pushes.
 */
#include "testkit.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/module/module_init.h"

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
	// Running both initialisers again must leave the same channel id in place.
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
	// Asserted, because the indexing below needs all four records to exist.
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
	testkit::ChannelSeverity severity( ZeltoLogChannel(), LS_ERROR );
	testkit::LogCapture log;
	ZeltoReportExecWarning( "dropped" );
	// The warning text is filtered out at LS_ERROR, but its line ending still passes.
	EXPECT_EQ( log.ChannelText( "Zelto" ), "\n" );
	log.Clear();
	severity.Set( LS_FATAL );
	ZeltoReportExecError( "dropped too" );
	EXPECT_TRUE( log.Records().empty() );
}

// A log that only stands for a running cursor on the context stack.
class CSilentLog : public IZeltoExecLog
{
public:
	void LogWarning( const char *, ... ) override {}
	void LogError( const char *, ... ) override {}
};

TEST( ExecutionContexts, SixtyFourNestCurrentIsTheInnermostAndAPopRestoresThePrevious )
{
	CSilentLog logs[ 65 ];
	IZeltoExecLog *previous[ 65 ] = {};
	for ( int i = 0; i < 64; ++i )
		ASSERT_EQ( ZeltoPushExecutionContext( &logs[ i ], &previous[ i ] ), ZELTO_EXECUTION_CONTEXT_PUSHED ) << i;
	EXPECT_EQ( previous[ 0 ], nullptr );
	EXPECT_EQ( previous[ 63 ], &logs[ 62 ] );
	EXPECT_EQ( ZeltoGetCurrentExecLog(), &logs[ 63 ] );

	// Preset to a known pointer, so the check below can tell that a refused push leaves the output
	// unwritten.
	previous[ 64 ] = &logs[ 0 ];
	EXPECT_EQ( ZeltoPushExecutionContext( &logs[ 64 ], &previous[ 64 ] ), ZELTO_EXECUTION_CONTEXT_REFUSED );
	EXPECT_EQ( ZeltoGetExecutionContextDepth(), 64u ) << "a refused push changes nothing";
	EXPECT_EQ( ZeltoGetCurrentExecLog(), &logs[ 63 ] );
	EXPECT_EQ( previous[ 64 ], &logs[ 0 ] );

	// Innermost first: popping logs[ 63 ] makes logs[ 62 ] current, and the last pop leaves null.
	for ( int i = 63; i >= 0; --i )
	{
		ZeltoPopExecutionContext( &logs[ i ], previous[ i ] );
		EXPECT_EQ( ZeltoGetCurrentExecLog(), previous[ i ] ) << i;
	}
	EXPECT_EQ( ZeltoGetExecutionContextDepth(), 0u );
}

} // namespace
