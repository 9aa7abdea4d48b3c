// The cursor as an execution log: the records of its reports, their link to the graph node, the debugger's notice
// and the pending error; and the running cursor as the thread's current log.
#include "runtime/runtime_testing.h"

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
