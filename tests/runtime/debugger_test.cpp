// The run loop and the instance's debugger: stepping answers, breakpoints and logpoints on the nodes an instruction
// enters, error breaks and data breakpoints after an instruction, and the end of each run.
#include "runtime/runtime_testing.h"

namespace
{

using namespace runtime_testing;
using graphkit::GraphBuilder;
using Strings = std::vector<std::string>;

// Chunk 0 calls chunk 1 at node 2 and returns; chunk 1 runs three nodes.
//   C0: I0 NOP (1), I1 CALL C1 (2), I2 NOP (3), I3 RETURN_VOID (4)
//   C1: I0 NOP (10), I1 NOP (11), I2 RETURN_VOID (12)
GraphBuilder CallingGraph()
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &caller = graph.AddChunk();
	graphkit::ChunkBuilder &callee = graph.AddChunk();
	caller.Add( Code::NOP ).Node( 1 );
	caller.Add( Code::ZELTO_CALL_SYNC ).Chunk( 1 ).Dest( 0 ).CallInfo( graph.AddCallInfo( 2, 99, 0, 1 ) ).Node( 2 );
	caller.Add( Code::NOP ).Node( 3 );
	caller.Add( Code::RETURN_VOID ).Node( 4 );
	callee.Add( Code::NOP ).Node( 10 );
	callee.Add( Code::NOP ).Node( 11 );
	callee.Add( Code::RETURN_VOID ).Node( 12 );
	return graph;
}

class Debugger : public RuntimeTest
{
protected:
	TestInstance &Attach( const GraphBuilder &graph )
	{
		TestInstance &instance = Instantiate( graph );
		instance.m_pDebugger = &m_Debugger;
		return instance;
	}

	RecordingDebugger m_Debugger;
};

TEST_F( Debugger, EachStepAnswerDecidesTheNextBreak )
{
	struct Case
	{
		const char *m_pszName;
		uint32_t m_nBreakpointNode;
		std::vector<int32_t> m_Answers;
		Strings m_Breaks;
	};
	const Case kCases[] = {
		{ "no stepping: only the breakpoint", 1, {}, { "break 1 depth 0" } },
		{ "step mode 0: every node entered", 1, { 0, 0, 0, 0, 0, 0, 0 },
			{ "break 1 depth 0", "break 2 depth 0", "break 10 depth 1", "break 11 depth 1", "break 12 depth 1", "break 3 depth 0",
				"break 4 depth 0" } },
		{ "step mode 1: nodes at the depth of the break, not deeper", 1, { 1, 1 }, { "break 1 depth 0", "break 2 depth 0", "break 3 depth 0" } },
		{ "step mode 2: the first node above the depth of the break", 10, { 2 }, { "break 10 depth 1", "break 3 depth 0" } },
		{ "step mode 2 at the top: nothing is above", 1, { 2 }, { "break 1 depth 0" } },
	};
	TestInstance &instance = Attach( CallingGraph() );
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_pszName );
		m_Debugger.m_Calls.clear();
		m_Debugger.m_Answers = c.m_Answers;
		m_Debugger.m_nNextAnswer = 0;
		m_Services.m_Breakpoints.clear();
		m_Services.SetBreakpoint( instance, c.m_nBreakpointNode );
		CursorPtr pCursor( RunNew( instance ) );
		EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
		EXPECT_EQ( m_Debugger.CallsStartingWith( "break" ), c.m_Breaks );
		EXPECT_EQ( m_Debugger.CallsStartingWith( "run end" ), Strings{ "run end " + std::to_string( pCursor->GetCursorID() ) } );
	}
}

// Stepping out before an instruction leaves the frame as a return does; the instruction at the position the return
// leaves (the call just returned from) does not run again.
TEST_F( Debugger, SteppingOutOfACalleeContinuesAfterTheCall )
{
	TestInstance &instance = Attach( CallingGraph() );
	m_Services.SetBreakpoint( instance, 10 );
	m_Debugger.m_Answers = { ZELTO_DEBUGGER_STEP_OUT };
	CursorPtr pCursor( RunNew( instance ) );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( m_Debugger.CallsStartingWith( "break" ), Strings{ "break 10 depth 1" } );
	EXPECT_EQ( m_Services.m_History, ( Strings{ "NOP@1", "ZELTO_CALL_SYNC@2", "NOP@10", "NOP@3", "RETURN_VOID@4" } ) );
}

TEST_F( Debugger, SteppingOutAtTheTopCompletesTheCursorWithoutRunningTheInstruction )
{
	GraphBuilder graph;
	graph.AddChunk().Add( Code::IMMEDIATE_HALT ).Node( 1 );
	TestInstance &instance = Attach( graph );
	m_Services.SetBreakpoint( instance, 1 );
	m_Debugger.m_Answers = { ZELTO_DEBUGGER_STEP_OUT };
	testkit::LogCapture log;
	CursorPtr pCursor( RunNew( instance ) );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( log.ChannelText( "Zelto" ), "" ) << "the halt did not run";
	EXPECT_TRUE( m_Debugger.CallsStartingWith( "error" ).empty() );
}

TEST_F( Debugger, BreakpointsThatDoNotBreak )
{
	struct Case
	{
		const char *m_pszName;
		bool m_bEnabled;
		const char *m_pszCondition;
		const char *m_pszLogText;
		Strings m_Warnings;
	};
	const Case kCases[] = {
		{ "disabled", false, "", "", {} },
		// A name without a variable of the graph is an empty value.
		{ "logpoint", true, "", "n + 1", { "warning \"Breakpoint Log [3] - 1\"" } },
		{ "logpoint with a condition: the log text wins", true, "true", "n", { "warning \"Breakpoint Log [3] - \"" } },
		{ "logpoint that does not parse: the short form", true, "", "1 +", { "warning \"Breakpoint Log [3]\"" } },
		{ "condition that does not hold", true, "n > 0", "", {} },
		{ "condition that does not parse", true, "(1", "", {} },
		{ "empty condition text: no expression", true, "/* nothing */", "", {} },
	};
	TestInstance &instance = Attach( CallingGraph() );
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_pszName );
		m_Debugger.m_Calls.clear();
		ZeltoBreakpoint_t &breakpoint = m_Services.SetBreakpoint( instance, 3 );
		breakpoint.m_bEnabled = c.m_bEnabled;
		breakpoint.m_Condition.Set( c.m_pszCondition );
		breakpoint.m_LogText.Set( c.m_pszLogText );
		testkit::LogCapture quiet;
		CursorPtr pCursor( RunNew( instance ) );
		EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
		EXPECT_TRUE( m_Debugger.CallsStartingWith( "break" ).empty() );
		EXPECT_EQ( m_Debugger.CallsStartingWith( "warning" ), c.m_Warnings );
	}
}

TEST_F( Debugger, ALogpointLogsEachTimeItsNodeIsEntered )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int flag = chunk.AddRegister( "ZVAL_BOOL", "again" );
	chunk.Add( Code::NOP ).Node( 5 );
	chunk.Add( Code::JUMP_COND ).R0( flag ).Dest( 4 ).Node( 6 );
	chunk.Add( Code::GET_CONST ).R0( flag ).Const( graph.AddConstant( "ZVAL_BOOL", graphkit::Bool( true ) ) ).Node( 7 );
	chunk.Add( Code::JUMP ).Dest( 0 ).Node( 8 );
	chunk.Add( Code::RETURN_VOID ).Node( 9 );
	TestInstance &instance = Attach( graph );
	// "again" names a register, not a variable: it is an empty value.
	m_Services.SetBreakpoint( instance, 5 ).m_LogText.Set( "again" );
	testkit::LogCapture log;
	CursorPtr pCursor( RunNew( instance ) );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( m_Debugger.CallsStartingWith( "warning" ), ( Strings{ "warning \"Breakpoint Log [5] - \"", "warning \"Breakpoint Log [5] - \"" } ) );
	EXPECT_TRUE( m_Debugger.CallsStartingWith( "break" ).empty() );
	EXPECT_EQ( log.ChannelText( "Zelto" ), "Zelto: Breakpoint Log [5] -  (graph0.vzelto:5)\nZelto: Breakpoint Log [5] -  (graph0.vzelto:5)\n" );
}

// After an instruction: a data breakpoint breaks with its message first; an error is offered when the debugger
// asks to break on errors, and waits while a data breakpoint goes first. A warning is never offered.
TEST_F( Debugger, BreaksAfterAnInstruction )
{
	struct Case
	{
		const char *m_pszName;
		bool m_bBreakOnError;
		std::function<void( CZeltoExecCursor * )> m_During; // runs while the first instruction (node 1) runs
		Strings m_Calls;
	};
	const Case kCases[] = {
		{ "an error, breaking on errors", true, []( CZeltoExecCursor * ) { ZeltoReportExecError( "bad %d", 1 ); },
			{ "error \"bad 1\"", "should break on error", "break 1 depth 0 \"bad 1\"" } },
		{ "an error, not breaking on errors", false, []( CZeltoExecCursor * ) { ZeltoReportExecError( "bad" ); },
			{ "error \"bad\"", "should break on error" } },
		{ "a warning", true, []( CZeltoExecCursor * ) { ZeltoReportExecWarning( "careful" ); }, { "warning \"careful\"" } },
		{ "a data breakpoint", true, []( CZeltoExecCursor *pCursor ) { pCursor->SetPendingDataBreakpointNodeID( 40 ); },
			{ "break 40 depth 0 \"Data breakpoint hit\"" } },
		{ "a data breakpoint and an error: the error waits for the next instruction", true,
			[]( CZeltoExecCursor *pCursor ) {
				pCursor->SetPendingDataBreakpointNodeID( 40 );
				ZeltoReportExecError( "bad" );
			},
			// (the next instruction is the call: the break comes one frame deeper)
			{ "error \"bad\"", "break 40 depth 0 \"Data breakpoint hit\"", "should break on error", "break 1 depth 1 \"bad\"" } },
	};
	TestInstance &instance = Attach( CallingGraph() );
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_pszName );
		m_Debugger.m_Calls.clear();
		m_Debugger.m_bBreakOnError = c.m_bBreakOnError;
		m_Debugger.m_OnInstruction = [ &c ]( CZeltoExecCursor *pCursor, const CZelto_InstructionDebug &debug ) {
			if ( debug.m_nFlowNodeID == 1 )
				c.m_During( pCursor );
		};
		testkit::LogCapture quiet;
		CursorPtr pCursor( RunNew( instance ) );
		Strings calls = m_Debugger.m_Calls;
		calls.pop_back(); // the run's end
		EXPECT_EQ( calls, c.m_Calls );
		EXPECT_EQ( pCursor->GetPendingErrorNodeID(), -1 );
		EXPECT_STREQ( pCursor->GetPendingErrorMessage(), "" );
	}
}

// The error break of an instruction that completed the cursor: stepping out must not complete it again.
TEST_F( Debugger, SteppingOutOfTheErrorBreakOfAFinishedCursorKeepsItsResult )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	chunk.Add( Code::IMMEDIATE_HALT ).Node( 1 );
	chunk.Add( Code::RETURN_VOID ).Node( 2 );
	TestInstance &instance = Attach( graph );
	m_Debugger.m_bBreakOnError = true;
	m_Debugger.m_Answers = { ZELTO_DEBUGGER_STEP_OUT };
	CursorPtr pObserver( instance.CreateCursor( nullptr ) );
	pObserver->Yield( nullptr );
	CursorPtr pCursor( instance.CreateCursor( nullptr ) );
	CZeltoExecCursor::RegisterObserver( *pCursor, *pObserver );
	testkit::LogCapture quiet;
	pCursor->Run( 0, 0, nullptr );
	EXPECT_EQ( m_Debugger.CallsStartingWith( "break" ).size(), 1u );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	const std::string failed = std::to_string( pCursor->GetCursorID() ) + "->" + std::to_string( pObserver->GetCursorID() ) + ":" +
		std::to_string( int( ZeltoCursorExecResult_t::Failed ) );
	EXPECT_EQ( m_Services.m_ResultEvents, Strings{ failed } );
}

TEST_F( Debugger, WithoutADebuggerNothingStaysPending )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	chunk.Add( Code::IMMEDIATE_HALT ).Node( 1 );
	TestInstance &instance = Instantiate( graph );
	testkit::LogCapture quiet;
	CursorPtr pCursor( RunNew( instance ) );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( pCursor->GetPendingErrorNodeID(), -1 );
	EXPECT_STREQ( pCursor->GetPendingErrorMessage(), "" );
}

// Destroying an instance from a callback of one of its own cursors' runs is outside the design: the run would go on
// with the freed instance. A debug build stops at the destruction and says why; another instance may go.
TEST_F( Debugger, AnInstanceDestroyedFromInsideItsOwnRunStopsADebugBuild )
{
#if defined( ZELTO_DEBUG_ASSERTS )
	TestInstance &instance = Attach( CallingGraph() );
	EXPECT_DEATH(
		{
			TestInstance *pInstance = m_Instances.back().release();
			m_Debugger.m_OnInstruction = [ pInstance ]( CZeltoExecCursor *, const CZelto_InstructionDebug & ) { delete pInstance; };
			RunNew( *pInstance );
		},
		"destroyed from inside a run of one of its own cursors" );

	TestInstance *pOther = new TestInstance( m_Instances.back()->m_hDef.GetBinding(), 99 );
	m_Debugger.m_OnInstruction = [ &pOther ]( CZeltoExecCursor *, const CZelto_InstructionDebug & ) {
		delete pOther;
		pOther = nullptr;
	};
	testkit::LogCapture log;
	CursorPtr pCursor( RunNew( instance ) );
	EXPECT_EQ( pOther, nullptr );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( log.AssertionCount(), 0 );
#else
	GTEST_SKIP() << "checked in debug builds only";
#endif
}

} // namespace
