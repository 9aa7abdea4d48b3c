#include "runtime_testing.h"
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

	previous[ 64 ] = &logs[ 0 ];
	EXPECT_EQ( ZeltoPushExecutionContext( &logs[ 64 ], &previous[ 64 ] ), ZELTO_EXECUTION_CONTEXT_REFUSED );
	EXPECT_EQ( ZeltoGetExecutionContextDepth(), 64u ) << "a refused push changes nothing";
	EXPECT_EQ( ZeltoGetCurrentExecLog(), &logs[ 63 ] );
	EXPECT_EQ( previous[ 64 ], &logs[ 0 ] );

	for ( int i = 63; i >= 0; --i )
	{
		ZeltoPopExecutionContext( &logs[ i ], previous[ i ] );
		EXPECT_EQ( ZeltoGetCurrentExecLog(), previous[ i ] ) << i;
	}
	EXPECT_EQ( ZeltoGetExecutionContextDepth(), 0u );
}

} // namespace

namespace
{

using namespace runtime_testing;

class CursorLog : public RuntimeTest
{
protected:
	// A graph whose only instruction (node 5) runs fn while it executes; a second instruction has no debug record.
	TestInstance &InstanceRunning()
	{
		graphkit::GraphBuilder graph;
		graphkit::ChunkBuilder &chunk = graph.AddChunk();
		chunk.Add( Code::NOP ).Node( 5 );
		chunk.Add( Code::NOP );
		chunk.Add( Code::RETURN_VOID );
		TestInstance &instance = Instantiate( graph );
		instance.m_pDebugger = &m_Debugger;
		return instance;
	}

	RecordingDebugger m_Debugger;
};

// Each report of a running cursor: the text, then a grey link to the graph node that opens it in the editor, then
// the line end, all at the report's severity; the debugger hears of it first.
TEST_F( CursorLog, ReportsCarryALinkToTheNodeOfTheInstruction )
{
	struct Case
	{
		const char *m_pszName;
		bool m_bError;
		int m_nInstruction;
		const char *m_pszLink;
		const char *m_pszCommand;
	};
	const Case kCases[] = {
		{ "error at a node", true, 0, "(graph0.vzelto:5)", "zelto_open_graph_id 7 5" },
		{ "warning at a node", false, 0, "(graph0.vzelto:5)", "zelto_open_graph_id 7 5" },
		{ "error without a debug record", true, 1, "(graph0.vzelto:-1)", "zelto_open_graph_id 7 4294967295" },
	};
	InstanceRunning();
	TestInstance &instance = *m_Instances.back();
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_pszName );
		m_Debugger.m_Calls.clear();
		CursorPtr pCursor( instance.CreateCursor( nullptr ) );
		pCursor->GetActiveFrame().SetPosition( 0, c.m_nInstruction, instance.GetGraphDef()->m_Chunks[ 0 ] );
		testkit::LogCapture log;
		if ( c.m_bError )
			pCursor->LogError( "value %d is %s", 3, "bad" );
		else
			pCursor->LogWarning( "value %d is %s", 3, "bad" );

		const LoggingSeverity_t nSeverity = c.m_bError ? LS_ERROR : LS_WARNING;
		std::vector<testkit::CapturedRecord> records = log.OnChannel( "Zelto" );
		ASSERT_EQ( records.size(), 3u ) << log.AllText();
		EXPECT_EQ( records[ 0 ].m_Text, "Zelto: value 3 is bad " );
		EXPECT_EQ( records[ 0 ].m_LinkKind, "" );
		EXPECT_EQ( records[ 1 ].m_Text, c.m_pszLink );
		EXPECT_EQ( records[ 1 ].m_LinkKind, "CmdLinkA" );
		EXPECT_EQ( records[ 1 ].m_LinkCommand, c.m_pszCommand );
		EXPECT_EQ( records[ 1 ].m_Color.GetARGB(), 0xFF7F7F7Fu );
		EXPECT_EQ( records[ 2 ].m_Text, "\n" );
		for ( const testkit::CapturedRecord &record : records )
			EXPECT_EQ( record.m_nSeverity, nSeverity );
		EXPECT_EQ( m_Debugger.m_Calls, std::vector<std::string>{ std::string( c.m_bError ? "error" : "warning" ) + " \"value 3 is bad\"" } );
		// Only an error waits for the run loop to offer it to the debugger.
		EXPECT_STREQ( pCursor->GetPendingErrorMessage(), c.m_bError ? "value 3 is bad" : "" );
		EXPECT_EQ( pCursor->GetPendingErrorNodeID(), c.m_bError ? pCursor->GetCurrentInstructionFlowNodeID() : -1 );
	}
}

TEST_F( CursorLog, WhileACursorRunsItIsTheCurrentLog )
{
	TestInstance &instance = InstanceRunning();
	IZeltoExecLog *pDuring = nullptr;
	m_Debugger.m_OnInstruction = [ &pDuring ]( CZeltoExecCursor *, const CZelto_InstructionDebug & ) {
		pDuring = ZeltoGetCurrentExecLog();
		ZeltoReportExecError( "from the run" );
	};
	testkit::LogCapture log;
	CursorPtr pCursor( RunNew( instance ) );
	EXPECT_EQ( pDuring, static_cast<IZeltoExecLog *>( pCursor.get() ) );
	EXPECT_EQ( ZeltoGetCurrentExecLog(), nullptr );
	EXPECT_EQ( log.ChannelText( "Zelto" ), "Zelto: from the run (graph0.vzelto:5)\n" );
}

} // namespace
