// The run loop on loaded graphs: what a run returns, the instruction budget, the nesting limit, the disabled
// instance, and positions outside a chunk's code.
#include "runtime/runtime_testing.h"

namespace
{

using namespace runtime_testing;
using graphkit::GraphBuilder;
using graphkit::Int;

// Chunk 0: n := 5, return n.
GraphBuilder ReturnFive()
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int n = chunk.AddRegister( "ZVAL_INT", "n" );
	// Node 1 marks the first instruction of a run. The nesting test below starts one nested run
	// whenever it sees that id, so a different number here would leave it with no nesting at all.
	chunk.Add( Code::GET_CONST ).R0( n ).Const( graph.AddConstant( "ZVAL_INT", Int( 5 ) ) ).Node( 1 );
	chunk.Add( Code::RETURN_VALUE ).R0( n ).Node( 2 );
	return graph;
}

// Chunk 0 jumps to itself for ever; chunk 1 returns at once.
GraphBuilder EndlessLoop()
{
	GraphBuilder graph;
	// The jump lands on itself, so each pass is one instruction and one history entry. That lets a
	// test read the number of executed instructions from the size of the history.
	graph.AddChunk().Add( Code::JUMP ).Dest( 0 ).Node( 1 );
	graph.AddChunk().Add( Code::RETURN_VOID ).Node( 2 );
	return graph;
}

class RunLoop : public RuntimeTest
{
};

TEST_F( RunLoop, ARunGetsWhatTheChunkReturnsAndCompletesTheCursor )
{
	TestInstance &instance = Instantiate( ReturnFive() );
	CZeltoVariant result;
	CursorPtr pCursor( RunNew( instance, 0, 0, &result ) );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	ASSERT_EQ( result.GetValueType(), ZVAL_INT );
	EXPECT_EQ( *static_cast<const int32_t *>( result.GetDataPointer() ), 5 );
	// A finished run has to leave the shared execution state as it found it. A context level left
	// behind would use up part of the nesting limit for whatever runs next.
	EXPECT_FALSE( pCursor->HasFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP ) );
	EXPECT_EQ( ZeltoGetExecutionContextDepth(), 0u );
	EXPECT_EQ( ZeltoGetCurrentExecLog(), nullptr );
}

TEST_F( RunLoop, NoChunkOrACursorThatCannotRunDoesNothing )
{
	TestInstance &instance = Instantiate( ReturnFive() );
	CZeltoVariant result;
	// 9 is a marker: if either of the two runs below wrote or cleared the result, the later reads
	// of 9 would fail.
	result.SetInt( 9 );
	// With a start chunk of -1 the cursor is left as it was created, still runnable and with its
	// frame at -1. A chunk number that is merely too high is treated differently: the position
	// test below expects a report and a completed cursor.
	CursorPtr pUnstarted( RunNew( instance, -1, 0, &result ) );
	EXPECT_EQ( pUnstarted->GetState(), ZELTO_CURSOR_RUNNABLE );
	EXPECT_EQ( pUnstarted->GetActiveFrame().GetChunkIndex(), -1 );
	EXPECT_EQ( pUnstarted->GetHostInterfaces(), nullptr ) << "the run never started";
	EXPECT_EQ( *static_cast<const int32_t *>( result.GetDataPointer() ), 9 );

	CursorPtr pDone( RunNew( instance ) );
	ASSERT_EQ( pDone->GetState(), ZELTO_CURSOR_COMPLETED );
	// The first run of pDone left its two instructions in the history. They have to go, so that an
	// empty history speaks for the second Run alone.
	m_Services.m_History.clear();
	ZeltoCursorRunArgs_t args;
	args.m_pResult = &result;
	pDone->Run( 0, 0, &args );
	EXPECT_TRUE( m_Services.m_History.empty() );
	EXPECT_EQ( *static_cast<const int32_t *>( result.GetDataPointer() ), 9 );
}

TEST_F( RunLoop, AnEndlessLoopStopsAtTheBudgetAndTheInstanceStaysUsable )
{
	TestInstance &instance = Instantiate( EndlessLoop() );
	testkit::LogCapture log;
	CursorPtr pCursor( RunNew( instance ) );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( m_Services.m_History.size(), size_t( ZELTO_RUN_INSTRUCTION_BUDGET ) ) << "the 10,000th instruction runs, no more";
	std::vector<testkit::CapturedRecord> records = log.OnChannel( "Zelto" );
	ASSERT_GE( records.size(), 1u ) << log.AllText();
	// The text says 10001 while the history holds 10,000 entries: the number in the report is one
	// more than the instructions that ran.
	EXPECT_EQ( records[ 0 ].m_Text, "Zelto: Probable infinite loop detected! Terminating zelto cursor after 10001 consecutive instructions "
									"(graph0.vzelto (uid=7)) " );
	EXPECT_EQ( records[ 0 ].m_nSeverity, LS_ERROR );
	// Running out of budget ends this cursor only. The nesting limit, in contrast, poisons the
	// whole instance, after which the run of chunk 1 below could not record its RETURN_VOID.
	EXPECT_FALSE( instance.IsPoisoned() );

	m_Services.m_History.clear();
	CursorPtr pNext( RunNew( instance, 1 ) );
	EXPECT_EQ( pNext->GetState(), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( m_Services.m_History, std::vector<std::string>{ "RETURN_VOID@2" } );
}

// The budget counts instructions that ran on: a cursor that yields during its 10,000th instruction is not reported,
// one that yields during its 10,001st never gets there.
TEST_F( RunLoop, ACursorThatYieldsOnItsLastBudgetedInstructionIsNotReported )
{
	TestInstance &instance = Instantiate( EndlessLoop() );
	RecordingDebugger debugger;
	instance.m_pDebugger = &debugger;
	int nInstructions = 0;
	// The hook counts its calls and yields on call number 10,000, so the loop has used its whole
	// budget by the time it is left through the yield.
	debugger.m_OnInstruction = [ &nInstructions ]( CZeltoExecCursor *pCursor, const CZelto_InstructionDebug & ) {
		if ( ++nInstructions == ZELTO_RUN_INSTRUCTION_BUDGET )
			pCursor->Yield( nullptr );
	};
	testkit::LogCapture log;
	CursorPtr pCursor( RunNew( instance ) );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_YIELDED );
	EXPECT_EQ( nInstructions, ZELTO_RUN_INSTRUCTION_BUDGET );
	EXPECT_EQ( log.ChannelText( "Zelto" ), "" );
}

TEST_F( RunLoop, SixtyFourNestedRunsRunAndTheNextIsRefusedForGood )
{
	TestInstance &instance = Instantiate( ReturnFive() );
	RecordingDebugger debugger;
	instance.m_pDebugger = &debugger;
	// Every first instruction of a run starts a nested run of a new cursor, until one is refused.
	std::vector<CursorPtr> cursors;
	// RETURN_VALUE carries node 2 and is filtered out, so a run nests once at most. The test
	// against 70 only ends the recursion should no run be refused; with the limit working, it
	// stops at 64 cursors.
	debugger.m_OnInstruction = [ & ]( CZeltoExecCursor *pCursor, const CZelto_InstructionDebug &debug ) {
		if ( debug.m_nFlowNodeID != 1 || cursors.size() > 70 )
			return;
		// The cursor is stored before it runs, so the refused one is counted too and is the last
		// element: numbers 1 to 63 run inside each other and number 64 is turned away.
		cursors.emplace_back( instance.CreateCursor( pCursor ) );
		// Deeper levels append to the same vector while this Run is still under way. Reallocation
		// moves the owning pointers but not the cursors, so the cursor that is running keeps its
		// address.
		cursors.back()->Run( 0, 0, nullptr );
	};
	testkit::LogCapture log;
	CursorPtr pOuter( RunNew( instance ) );

	// The outer run and 63 nested ones fit in 64 levels; the 64th nested cursor is refused.
	ASSERT_EQ( cursors.size(), 64u );
	EXPECT_EQ( cursors.back()->GetState(), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( cursors.back()->GetActiveFrame().GetChunkIndex(), -1 ) << "a refused run does not start";
	EXPECT_TRUE( instance.IsPoisoned() );
	const std::string text = log.ChannelText( "Zelto" );
	const std::string report = "Probable runaway cursor creation detected! Permanently disabling this graph instance (graph0.vzelto (uid=7))";
	ASSERT_NE( text.find( report ), std::string::npos ) << text;
	// The first and the last occurrence are at the same position only if the text holds the report
	// exactly once.
	EXPECT_EQ( text.find( report ), text.rfind( report ) ) << "reported once";
	// The runs that were under way stop at their next instruction; none returned a value.
	EXPECT_EQ( pOuter->GetState(), ZELTO_CURSOR_COMPLETED );
	for ( const CursorPtr &pCursor : cursors )
		EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	// One outer run and 63 nested ones make 64. The refused cursor adds no run end, because its
	// run never started.
	EXPECT_EQ( debugger.CallsStartingWith( "run end" ).size(), 64u ) << "every run that started ended";
	EXPECT_EQ( ZeltoGetExecutionContextDepth(), 0u );

	// From now on every run of the instance completes at once, before its first instruction.
	debugger.m_Calls.clear();
	// Instruction calls were not recorded until now. Without this switch the final check for an
	// empty list would pass even if instructions ran.
	debugger.m_bRecordInstructions = true;
	CZeltoVariant result;
	CursorPtr pLater( RunNew( instance, 0, 0, &result ) );
	EXPECT_EQ( pLater->GetState(), ZELTO_CURSOR_COMPLETED );
	EXPECT_TRUE( result.IsEmpty() );
	EXPECT_TRUE( debugger.CallsStartingWith( "instruction" ).empty() );
}

TEST_F( RunLoop, APoisonedInstanceFailsItsCursorsAtTheFirstInstruction )
{
	TestInstance &instance = Instantiate( ReturnFive() );
	// The flag is set directly, which gives the disabled state without first nesting 64 runs to
	// reach it.
	instance.m_bPoisoned = true;
	CZeltoVariant result;
	CursorPtr pCursor( RunNew( instance, 0, 0, &result ) );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	EXPECT_TRUE( result.IsEmpty() );
	EXPECT_TRUE( m_Services.m_History.empty() );
}

// Code that runs off its chunk, or into a chunk that does not exist, is reported and fails the cursor.
TEST_F( RunLoop, APositionOutsideTheCodeFailsTheCursor )
{
	struct Case
	{
		const char *m_pszName;
		int m_nStartChunk, m_nStartInstruction;
		const char *m_pszReport;
	};
	// The chunk holds a single NOP at I0. The first case runs it and steps on to I1, which is
	// outside; the other two start outside, so their reports name the start position itself.
	const Case kCases[] = {
		{ "past the last instruction", 0, 0, "Cursor position C0:I1 lies outside the graph's code" },
		{ "a start past the end", 0, 5, "Cursor position C0:I5 lies outside the graph's code" },
		{ "a chunk the definition lacks", 3, 0, "Cursor position C3:I0 lies outside the graph's code" },
	};
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	chunk.AddRegister( "ZVAL_INT", "n" );
	chunk.Add( Code::NOP ).Node( 1 );
	TestInstance &instance = Instantiate( graph );
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_pszName );
		// Each case has its own capture, so a report from an earlier case cannot satisfy the
		// search of a later one.
		testkit::LogCapture log;
		CursorPtr pCursor( RunNew( instance, c.m_nStartChunk, c.m_nStartInstruction ) );
		EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
		EXPECT_NE( log.ChannelText( "Zelto" ).find( c.m_pszReport ), std::string::npos ) << log.AllText();
	}
}

TEST_F( RunLoop, AValueNodeRecordNeitherEntersANodeNorMovesTheCurrentNode )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	chunk.Add( Code::NOP ).Node( 10 );
	// The second argument makes this the value node record. It shows up in the history as 11, yet
	// there is no break at 11 and the current node stays 10.
	chunk.Add( Code::NOP ).Node( 11, 12 );
	chunk.Add( Code::NOP ).Node( 10 );
	chunk.Add( Code::RETURN_VOID ).Node( 13 );
	TestInstance &instance = Instantiate( graph );
	RecordingDebugger debugger;
	instance.m_pDebugger = &debugger;
	debugger.m_Answers = { 0 }; // break at every node entered
	// The breakpoint causes the first stop, at node 10. The scripted answer 0 then causes the stop
	// at node 13, which has no breakpoint; by then the answers are used up and the debugger
	// returns -1.
	m_Services.SetBreakpoint( instance, 10 );
	std::vector<int32_t> currentNodes;
	debugger.m_OnInstruction = [ & ]( CZeltoExecCursor *pCursor, const CZelto_InstructionDebug & ) {
		currentNodes.push_back( pCursor->GetCurrentNodeID() );
	};
	CursorPtr pCursor( RunNew( instance ) );
	// The third instruction belongs to node 10 again, but the value node in between did not move
	// the current node, so node 10 is not entered a second time and breaks only once.
	EXPECT_EQ( debugger.CallsStartingWith( "break" ), ( std::vector<std::string>{ "break 10 depth 0", "break 13 depth 0" } ) );
	EXPECT_EQ( currentNodes, ( std::vector<int32_t>{ 10, 10, 10, 13 } ) );
	EXPECT_EQ( m_Services.m_History, ( std::vector<std::string>{ "NOP@10", "NOP@11", "NOP@10", "RETURN_VOID@13" } ) );
}

} // namespace
