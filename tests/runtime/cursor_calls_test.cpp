// Chunk calls and child cursors: recursion up to the budget, outflows with and without a destination, children
// launched from an outflow or by an asynchronous call that end first or outlive their parent.
#include <string>

#include "runtime/cursor_flow_testing.h"

namespace
{

using namespace flow_testing;
using graphkit::GraphBuilder;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

// Runs small hand-built graphs through cursors and checks where control goes, which frames and
// cursors remain, and which results are queued. A test adds chunks and call infos to a builder,
// instantiates the graph, hangs lambdas on graph nodes to act in the middle of a run, then reads
// the recorded history, result events and log. A result event is written as the subject's cursor
// id, "->", the observer's cursor id, ":" and the result code, so the fake observer's handle shows
// up as "->99:0" after a success. The later fixtures build on this one and add child cursors.
class CursorCalls : public FlowTest
{
protected:
	// A fake observer: the services record what the cursor's results queue for it.
	static void Observe( CZeltoExecCursor &cursor ) { cursor.EnsureControlStorage().m_ObserverHandles.AddToTail( { 7, 99, 5 } ); }
};

TEST_F( CursorCalls, RecursionWithoutEndStopsAtTheBudgetAndFreesEveryFrame )
{
	for ( const bool bAcrossChunks : { false, true } )
	{
		SCOPED_TRACE( bAcrossChunks ? "across chunks" : "within a chunk" );
		GraphBuilder graph;
		// The last two call info arguments are the chunk and instruction of the call itself, here
		// chunk 0, instruction 0. The destination is the start of this same chunk, or of chunk 1,
		// so every call leads to another call and no return is ever reached.
		graph.AddChunk().Add( Code::ZELTO_CALL_SYNC ).Chunk( bAcrossChunks ? 1 : 0 ).Dest( 0 ).CallInfo( graph.AddCallInfo( 1, 99, 0, 0 ) ).Node( 1 );
		if ( bAcrossChunks )
			graph.AddChunk().Add( Code::ZELTO_CALL_SYNC ).Chunk( 0 ).Dest( 0 ).CallInfo( graph.AddCallInfo( 2, 99, 1, 0 ) ).Node( 2 );
		CountingInstance &instance = InstantiateCounting( graph );
		testkit::LogCapture log;
		// Held by a plain pointer because the test deletes the cursor itself, before it counts the
		// live ones.
		CZeltoExecCursor *pCursor = RunNew( instance );
		EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
		// Nothing returns, so no frame is ever taken off: the frame count at the stop equals the
		// number of calls the budget let through.
		EXPECT_EQ( pCursor->GetCallerFrameCount(), ZELTO_RUN_INSTRUCTION_BUDGET ) << "one frame per call made";
		EXPECT_TRUE( log.Contains( "after 10001 consecutive instructions" ) ) << log.AllText();
		delete pCursor;
		// The cursor has to be deleted first: a completed one still counts as live while its owner
		// holds it.
		EXPECT_EQ( instance.m_nLiveCursors, 0 );
	}
}

// C0: I0 r := 1, I1 CALL C1, I2 r := 2, I3 RETURN_VALUE r
// C1: I0 jump to the outflow under test, I1 RETURN_VOID
TEST_F( CursorCalls, AnOutflowThatLeadsNowhereReturnsFromTheChunk )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &c0 = graph.AddChunk();
	const int r = c0.AddRegister( "ZVAL_INT", "r" );
	c0.Add( Code::GET_CONST ).R0( r ).Const( graph.AddConstant( "ZVAL_INT", Int( 1 ) ) ).Node( 1 );
	c0.Add( Code::ZELTO_CALL_SYNC ).Chunk( 1 ).Dest( 0 ).CallInfo( graph.AddCallInfo( 2, 99, 0, 1 ) ).Node( 2 );
	c0.Add( Code::GET_CONST ).R0( r ).Const( graph.AddConstant( "ZVAL_INT", Int( 2 ) ) ).Node( 3 );
	c0.Add( Code::RETURN_VALUE ).R0( r ).Node( 4 );
	graphkit::ChunkBuilder &c1 = graph.AddChunk();
	c1.Add( Code::NOP ).Node( 10 );
	c1.Add( Code::RETURN_VOID ).Node( 11 );
	TestInstance &instance = Instantiate( graph );

	// One negative half is enough to make an outflow lead nowhere, and the value need not be -1:
	// the last entry has a valid instruction but chunk -3.
	const CZelto_OutflowConnection nowhere[] = { Outflow( -1, -1 ), Outflow( -1, 0 ), Outflow( 0, -1 ), Outflow( -3, 1 ) };
	for ( const CZelto_OutflowConnection &outflow : nowhere )
	{
		SCOPED_TRACE( std::to_string( outflow.m_nDestChunk ) + ":" + std::to_string( outflow.m_nInstruction ) );
		NodeActions actions( instance );
		actions.At( 10, [ &outflow ]( CZeltoExecCursor &cursor ) {
			Observe( cursor );
			// Node 10 is followed by a RETURN_VOID at node 11. The jump must leave the chunk by
			// itself, so node 11 may not show up in the history.
			cursor.JumpToOutflow( outflow, nullptr );
		} );
		testkit::LogCapture log;

		// Called: the caller goes on after its call.
		m_Services.m_History.clear();
		CZeltoVariant result;
		CursorPtr pCalled( RunNew( instance, 0, 0, &result ) );
		EXPECT_EQ( pCalled->GetState(), ZELTO_CURSOR_COMPLETED );
		// r is 1 before the call and 2 after it, so a result of 2 proves that the caller resumed
		// at the instruction after its call, not at the call or at its own end.
		EXPECT_EQ( IntResult( result ), "2" );
		// Node 11 is missing because the jump already returned from C1. The constants are built as
		// GET_CONST but run, and are recorded, as GET_CONST_INLINE_STORAGE.
		EXPECT_EQ( m_Services.m_History, ( std::vector<std::string>{ "GET_CONST_INLINE_STORAGE@1", "ZELTO_CALL_SYNC@2", "NOP@10",
											  "GET_CONST_INLINE_STORAGE@3", "RETURN_VALUE@4" } ) );

		// At the top: the cursor completes, and succeeds.
		m_Services.m_ResultEvents.clear();
		// Starting directly in chunk 1 leaves no caller frame, so the same return from the chunk
		// now ends the whole cursor.
		CursorPtr pTop( RunNew( instance, 1, 0 ) );
		EXPECT_EQ( pTop->GetState(), ZELTO_CURSOR_COMPLETED );
		// Stops the test here when nothing was queued, since back() on an empty vector is
		// undefined.
		ASSERT_FALSE( m_Services.m_ResultEvents.empty() );
		EXPECT_EQ( m_Services.m_ResultEvents.back(), std::to_string( pTop->GetCursorID() ) + "->99:0" ) << "Succeeded";
		// A missing destination is an ordinary way to end a chunk, so neither run may write to the
		// channel.
		EXPECT_TRUE( log.OnChannel( "Zelto" ).empty() ) << log.AllText();
		m_Services.m_ResultEvents.clear();
	}
}

// C0: I0 jump, I1 RETURN_VOID
// C1: I0 r := 5, I1 RETURN_VALUE r, I2 r := 7, I3 RETURN_VALUE r
TEST_F( CursorCalls, AnOutflowWithADestinationContinuesThereAndCountsAsAMoveInsideAnInvoke )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &c0 = graph.AddChunk();
	c0.Add( Code::NOP ).Node( 1 );
	c0.Add( Code::RETURN_VOID ).Node( 2 );
	graphkit::ChunkBuilder &c1 = graph.AddChunk();
	const int r = c1.AddRegister( "ZVAL_INT", "r" );
	c1.Add( Code::GET_CONST ).R0( r ).Const( graph.AddConstant( "ZVAL_INT", Int( 5 ) ) ).Node( 10 );
	c1.Add( Code::RETURN_VALUE ).R0( r ).Node( 11 );
	c1.Add( Code::GET_CONST ).R0( r ).Const( graph.AddConstant( "ZVAL_INT", Int( 7 ) ) ).Node( 12 );
	c1.Add( Code::RETURN_VALUE ).R0( r ).Node( 13 );
	TestInstance &instance = Instantiate( graph );

	NodeActions actions( instance );
	bool bMoved = false;
	actions.At( 1, [ &bMoved ]( CZeltoExecCursor &cursor ) {
		// The flag is set by hand to put the cursor in the state of an invoke. The jump then has
		// to raise the moved flag, which is read before both are cleared so that the rest of the
		// run goes on without them.
		cursor.SetFlag( ZELTO_CURSOR_FLAG_INSIDE_INVOKE );
		cursor.JumpToOutflow( Outflow( 1, 2 ), nullptr );
		bMoved = cursor.HasFlag( ZELTO_CURSOR_FLAG_CONTROL_MOVED_IN_INVOKE );
		cursor.ClearFlag( ZELTO_CURSOR_FLAG_INSIDE_INVOKE | ZELTO_CURSOR_FLAG_CONTROL_MOVED_IN_INVOKE );
	} );
	CZeltoVariant result;
	CursorPtr pCursor( RunNew( instance, 0, 0, &result ) );
	EXPECT_TRUE( bMoved );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	// Outflow( 1, 2 ) enters C1 at its third instruction, r := 7. Entering at instruction 0 would
	// have returned 5.
	EXPECT_EQ( IntResult( result ), "7" ) << "the destination instruction ran next, nothing before it";
	EXPECT_EQ( pCursor->GetCallerFrameCount(), 0 ) << "a jump opens no frame";
}

// C0 (register r): I0 r := 42, I1 the parent launches, I2 RETURN_VOID, I3 the child looks (and may yield),
//     I4 RETURN_VOID
// C1 (register r): I0 the child looks (and may yield), I1 RETURN_VOID
class LaunchFromOutflow : public CursorCalls
{
protected:
	// Chunk 0 serves both sides: the parent runs nodes 1 to 3 and ends there, while a child
	// launched at instruction 3 runs nodes 4 and 5. Both chunks have an integer register at index
	// 0, so the child's action can read the same index in either.
	void SetUp() override
	{
		GraphBuilder graph;
		graphkit::ChunkBuilder &c0 = graph.AddChunk();
		const int r = c0.AddRegister( "ZVAL_INT", "r" );
		c0.Add( Code::GET_CONST ).R0( r ).Const( graph.AddConstant( "ZVAL_INT", Int( 42 ) ) ).Node( 1 );
		c0.Add( Code::NOP ).Node( 2 );
		c0.Add( Code::RETURN_VOID ).Node( 3 );
		c0.Add( Code::NOP ).Node( 4 );
		c0.Add( Code::RETURN_VOID ).Node( 5 );
		graphkit::ChunkBuilder &c1 = graph.AddChunk();
		c1.AddRegister( "ZVAL_INT", "r" );
		c1.Add( Code::NOP ).Node( 10 );
		c1.Add( Code::RETURN_VOID ).Node( 11 );
		m_pInstance = &InstantiateCounting( graph );
		m_pActions = std::make_unique<NodeActions>( *m_pInstance );
		// The child (any cursor but the first) looks at its register, yields when asked to.
		for ( const int nNode : { 4, 10 } )
		{
			m_pActions->At( nNode, [ this ]( CZeltoExecCursor &cursor ) {
				// A parent id of -1 marks a cursor the test started itself. Only launched cursors
				// may record what they see.
				if ( cursor.GetParentCursorID() == -1 )
					return;
				m_nChildSaw = IntRegister( cursor, 0 );
				// Read when the child runs, not when the action is added, so a test can still set
				// it after SetUp.
				if ( m_bChildYields )
					cursor.Yield( nullptr );
			} );
		}
	}
	// Drops the actions while the fixture, whose instance and members they refer to, still exists.
	void TearDown() override { m_pActions.reset(); }

	// Runs a parent that launches a child at the outflow from node 2 (yielding first when asked to).
	CZeltoExecCursor *RunParent( const CZelto_OutflowConnection &outflow, bool bWithChildID, bool bParentYields = false )
	{
		// The outflow and the switches are captured by value because the action stays in
		// m_pActions after this call has returned. The caller owns the cursor that comes back.
		m_pActions->At( 2, [ this, outflow, bWithChildID, bParentYields ]( CZeltoExecCursor &cursor ) {
			// The yield comes before the launch because a handle carries the cursor's current
			// yield. The handle registered as the child's observer then matches one taken from the
			// parent after the run.
			if ( bParentYields )
				cursor.Yield( nullptr );
			const int nLiveBefore = m_pInstance->m_nLiveCursors;
			m_hChild = cursor.LaunchChildFromOutflow( outflow, nullptr, bWithChildID ? &m_nChildID : nullptr );
			// Ids are handed out in sequence, so the difference counts children even if they are
			// already gone. With parent 1 and one child 2 the next id is 3, and 3 - 1 - 1 = 1;
			// without a child it is 2 - 1 - 1 = 0.
			m_nCreated = int( m_pInstance->m_nNextCursorID ) - int( cursor.GetCursorID() ) - 1;
			// Counts only children that still exist: 0 for one that ended during the launch, 1 for
			// one that yielded.
			m_nLiveAfterLaunch = m_pInstance->m_nLiveCursors - nLiveBefore;
		} );
		return RunNew( *m_pInstance );
	}

	CountingInstance *m_pInstance = nullptr;
	std::unique_ptr<NodeActions> m_pActions;
	bool m_bChildYields = false;
	// Starts at a value that neither case expects (42 or 0), so a child that never ran can't pass
	// for one that did.
	int32_t m_nChildSaw = -1;
	// The odd start value shows whether a launch wrote an id at all.
	int32_t m_nChildID = -7;
	int m_nCreated = 0;
	int m_nLiveAfterLaunch = 0;
	ZeltoCursorHandle_t m_hChild;
};

TEST_F( LaunchFromOutflow, AnOutflowWithoutDestinationLaunchesNothing )
{
	for ( const CZelto_OutflowConnection &outflow : { Outflow( -1, -1 ), Outflow( 0, -1 ), Outflow( -1, 3 ) } )
	{
		// Starts from a handle that is not null, so the null seen below must come from the launch.
		m_hChild = { 1, 2, 3 };
		CursorPtr pParent( RunParent( outflow, true ) );
		EXPECT_EQ( m_hChild, ZELTO_NULL_CURSOR_HANDLE );
		EXPECT_EQ( m_nCreated, 0 );
		EXPECT_EQ( m_nChildID, -7 ) << "no child, no id";
		EXPECT_EQ( pParent->GetState(), ZELTO_CURSOR_COMPLETED ) << "the parent goes on";
	}
}

TEST_F( LaunchFromOutflow, AChildStartsFromTheParentsRegistersWithinTheParentsChunkOnly )
{
	struct Case
	{
		CZelto_OutflowConnection m_Outflow;
		int32_t m_nSeen;
	};
	// Instruction 3 of chunk 0 lies in the parent's chunk, so the child sees the 42 the parent
	// stored before launching. Chunk 1 has its own register, which nothing has written, and the
	// child reads 0.
	const Case cases[] = { { Outflow( 0, 3 ), 42 }, { Outflow( 1, 0 ), 0 } };
	for ( const Case &c : cases )
	{
		m_nChildSaw = -1;
		CursorPtr pParent( RunParent( c.m_Outflow, false ) );
		EXPECT_EQ( m_nChildSaw, c.m_nSeen ) << c.m_Outflow.m_nDestChunk;
	}
}

TEST_F( LaunchFromOutflow, AChildThatEndsInItsFirstRunIsGoneBeforeTheLaunchReturns )
{
	CursorPtr pParent( RunParent( Outflow( 0, 3 ), true ) );
	EXPECT_EQ( m_nCreated, 1 );
	EXPECT_EQ( m_nChildID, pParent->GetCursorID() + 1 ) << "the child's id, given although the child is gone";
	EXPECT_EQ( m_nLiveAfterLaunch, 0 );
	// The id and the handle differ here: the id still names the finished child, but the handle is
	// null as there is no cursor left to refer to.
	EXPECT_EQ( m_hChild, ZELTO_NULL_CURSOR_HANDLE );
	EXPECT_EQ( pParent->GetState(), ZELTO_CURSOR_COMPLETED );
}

TEST_F( LaunchFromOutflow, AYieldedChildOutlivesItsParentAndReportsToIt )
{
	m_bChildYields = true;
	CZeltoExecCursor *pParent = RunParent( Outflow( 0, 3 ), true, true );
	ASSERT_TRUE( pParent->IsYielded() );
	// Taken while the parent exists; it is compared with the child's observer entry before the
	// parent is deleted.
	const ZeltoCursorHandle_t hParent = ZeltoCursorHandle_t::FromCursor( pParent );

	CZeltoExecCursor *pChild = m_hChild.GetCursor();
	ASSERT_NE( pChild, nullptr ) << "the handle carries the child's current yield";
	EXPECT_EQ( m_hChild, ZeltoCursorHandle_t::FromCursor( pChild ) );
	EXPECT_EQ( pChild->GetCursorID(), m_nChildID );
	EXPECT_EQ( pChild->GetParentCursorID(), pParent->GetCursorID() );
	ASSERT_NE( pChild->GetControlStorage(), nullptr );
	EXPECT_EQ( pChild->GetControlStorage()->m_ObserverHandles.Count(), 1 );
	EXPECT_EQ( pChild->GetControlStorage()->m_ObserverHandles[ 0 ], hParent ) << "the launching cursor observes the child";

	// Deleting the parent must not take the child along: one live cursor remains and the child's
	// handle still finds it.
	delete pParent;
	EXPECT_EQ( m_pInstance->m_nLiveCursors, 1 );
	EXPECT_EQ( m_hChild.GetCursor(), pChild );

	// Completed from outside its run, the child ends for good and its observer hears of it.
	m_Services.m_ResultEvents.clear();
	// This destroys the child, so pChild must not be used afterwards; the expected event is built
	// from m_nChildID instead. With parent 1 and child 2 it reads "2->1:0", queued for the
	// parent's id although the parent is already deleted.
	pChild->Complete( ZeltoCursorExecResult_t::Succeeded );
	EXPECT_EQ( m_pInstance->m_nLiveCursors, 0 );
	EXPECT_EQ( m_Services.m_ResultEvents, ( std::vector<std::string>{ std::to_string( m_nChildID ) + "->1:0" } ) );
}

TEST_F( LaunchFromOutflow, WithoutAChildIdTheChildRunsUnobserved )
{
	m_bChildYields = true;
	CursorPtr pParent( RunParent( Outflow( 1, 0 ), false, true ) );
	CZeltoExecCursor *pChild = m_hChild.GetCursor();
	ASSERT_NE( pChild, nullptr );
	EXPECT_EQ( pChild->GetControlStorage(), nullptr ) << "no id asked, no control storage, no observer";
	pChild->Complete( ZeltoCursorExecResult_t::Canceled );
	// The one left is the parent, which yielded and is still held by pParent.
	EXPECT_EQ( m_pInstance->m_nLiveCursors, 1 );
}

// C0: I0 the parent fires, I1 RETURN_VOID
// C1 (the method of node 50): I0 the child looks (and may yield), I1 RETURN_VOID
class AsyncChild : public CursorCalls
{
protected:
	// The method sits on node 51, whose first cell names chunk 1 as its entry. Node 50 has only a
	// flow cell, and node 53 has a method cell that comes second and so does not count.
	void SetUp() override
	{
		GraphBuilder graph;
		graphkit::ChunkBuilder &c0 = graph.AddChunk();
		c0.Add( Code::NOP ).Node( 1 );
		c0.Add( Code::RETURN_VOID ).Node( 2 );
		graphkit::ChunkBuilder &c1 = graph.AddChunk();
		c1.Add( Code::NOP ).Node( 10 );
		c1.Add( Code::RETURN_VOID ).Node( 11 );
		graph.AddCell( Table( { { "_class", Text( "CZeltoCell_BaseFlow" ) }, { "m_nEditorNodeID", Int( 50 ) } } ) );
		graph.AddCell( Table( { { "_class", Text( "CZeltoCell_Inflow_Method" ) }, { "m_nEditorNodeID", Int( 51 ) },
			{ "m_MethodName", Text( "Fire" ) }, { "m_EntryChunk", Int( 1 ) } } ) );
		// Only the first cell of a node counts: 51 is a method, 53 is not.
		graph.AddCell( Table( { { "_class", Text( "CZeltoCell_BaseFlow" ) }, { "m_nEditorNodeID", Int( 51 ) } } ) );
		graph.AddCell( Table( { { "_class", Text( "CZeltoCell_BaseFlow" ) }, { "m_nEditorNodeID", Int( 53 ) } } ) );
		graph.AddCell( Table( { { "_class", Text( "CZeltoCell_Inflow_Method" ) }, { "m_nEditorNodeID", Int( 53 ) },
			{ "m_MethodName", Text( "Shadowed" ) }, { "m_EntryChunk", Int( 1 ) } } ) );
		// The second argument is the node called and decides what a fire finds: 51 a method, 77 no
		// cell at all, 50 a flow cell, 53 a flow cell in front of the method.
		m_nToMethod = graph.AddCallInfo( 1, 51, 0, 0 );
		m_nToNoCell = graph.AddCallInfo( 1, 77, 0, 0 );
		m_nToFlowCell = graph.AddCallInfo( 1, 50, 0, 0 );
		m_nToShadowed = graph.AddCallInfo( 1, 53, 0, 0 );
		m_pInstance = &InstantiateCounting( graph );
		m_pActions = std::make_unique<NodeActions>( *m_pInstance );
		m_pActions->At( 10, [ this ]( CZeltoExecCursor &cursor ) {
			m_ChildTags.push_back( cursor.HasTag( "owner", IntValue( 1 ) ) );
			m_nChildParentID = cursor.GetParentCursorID();
			if ( m_bChildYields )
				cursor.Yield( nullptr );
		} );
	}
	void TearDown() override { m_pActions.reset(); }

	// Runs a parent that fires the call info at node 1; answers the number of cursors the fire created.
	int Fire( int32_t nCallInfo, CursorPtr &pParent )
	{
		m_pActions->At( 1, [ nCallInfo ]( CZeltoExecCursor &cursor ) {
			// The tag has to be on the parent before the launch, as the child starts with the
			// parent's inheritable tags and checks for this one at node 10.
			cursor.AddTag( "owner", IntValue( 1 ), true, true );
			cursor.LaunchAsyncChild( nCallInfo, 1, 0 );
		} );
		const uint32_t nNextBefore = m_pInstance->m_nNextCursorID;
		pParent.reset( RunNew( *m_pInstance ) );
		// The parent takes one id itself and is subtracted: from 1 to 3 means parent 1 and child
		// 2, so 3 - 1 - 1 = 1.
		return int( m_pInstance->m_nNextCursorID - nNextBefore ) - 1;
	}

	CountingInstance *m_pInstance = nullptr;
	std::unique_ptr<NodeActions> m_pActions;
	int m_nToMethod = -1, m_nToNoCell = -1, m_nToFlowCell = -1, m_nToShadowed = -1;
	bool m_bChildYields = false;
	std::vector<bool> m_ChildTags;
	// Differs from -1, the id of no parent, so a child that never ran can be told from one without
	// a parent.
	int32_t m_nChildParentID = -5;
};

TEST_F( AsyncChild, AFireWithoutAMethodToRunDoesNothing )
{
	// The last two values lie outside the call infos of the graph, below the first and beyond the
	// last. They must be ignored just like a call info whose node has no usable method.
	for ( const int32_t nCallInfo : { m_nToNoCell, m_nToFlowCell, m_nToShadowed, int32_t( -1 ), int32_t( 1000 ) } )
	{
		CursorPtr pParent;
		EXPECT_EQ( Fire( nCallInfo, pParent ), 0 ) << nCallInfo;
		EXPECT_EQ( pParent->GetState(), ZELTO_CURSOR_COMPLETED );
	}
	EXPECT_TRUE( m_ChildTags.empty() );
}

TEST_F( AsyncChild, TheChildRunsTheMethodWithTheParentsInheritableTagsWhileTheParentGoesOn )
{
	CursorPtr pParent;
	EXPECT_EQ( Fire( m_nToMethod, pParent ), 1 );
	EXPECT_EQ( m_ChildTags, std::vector<bool>{ true } );
	EXPECT_EQ( m_nChildParentID, pParent->GetCursorID() );
	EXPECT_EQ( pParent->GetState(), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( m_pInstance->m_nLiveCursors, 1 ) << "the child ended in its run and is gone";
}

TEST_F( AsyncChild, AYieldedChildLivesOnAfterItsParent )
{
	m_bChildYields = true;
	CursorPtr pParent;
	EXPECT_EQ( Fire( m_nToMethod, pParent ), 1 );
	EXPECT_EQ( pParent->GetState(), ZELTO_CURSOR_COMPLETED );
	pParent.reset();
	// Fire keeps no handle to the child, so the instance's list of yielded cursors is the way to
	// reach it. The assert guards the access to its first entry.
	ASSERT_EQ( m_pInstance->m_YieldedCursors.Count(), 1 );
	CZeltoExecCursor *pChild = m_pInstance->m_YieldedCursors[ 0 ];
	EXPECT_EQ( m_pInstance->m_nLiveCursors, 1 );
	EXPECT_TRUE( pChild->HasTag( "owner", IntValue( 1 ) ) );
	EXPECT_FALSE( pChild->GetControlStorage()->m_Tags[ 0 ].m_bRemoveWhenOutOfScope ) << "inherited tags are never scoped";
	pChild->Complete( ZeltoCursorExecResult_t::Succeeded );
	EXPECT_EQ( m_pInstance->m_nLiveCursors, 0 );
}

} // namespace

namespace
{

// An instance of a domain of its own, that may derive from the test domain, in a scope of its choice.
class OtherDomainInstance : public TestInstance
{
public:
	OtherDomainInstance( ResourceBinding_t *pBinding, uint32_t nInstanceID, bool bDerivesFromTestDomain, int32_t nScopeIndex )
		: TestInstance( pBinding, nInstanceID ), m_bDerives( bDerivesFromTestDomain ), m_nScopeIndex( nScopeIndex )
	{
	}
	const char *GetDomainName() const override { return "OtherDomain"; }
	// Takes every domain the test instance takes and, when deriving, also the test domain,
	// whatever bForInit says.
	bool IsDomain( const ZeltoSymbol_t &domain, bool bForInit ) const override
	{
		return TestInstance::IsDomain( domain, bForInit ) || ( m_bDerives && domain.m_Symbol == ZeltoSymbol_t( "TestDomain" ).m_Symbol );
	}
	int32_t GetScopeIndex() const override { return m_nScopeIndex; }

private:
	bool m_bDerives;
	int32_t m_nScopeIndex;
};

TEST_F( CursorCalls, ObserversRegisterOnceAndOnlyFromADomainThatTakesTheSubjects )
{
	TestInstance &instance = Instantiate( [] {
		GraphBuilder graph;
		graph.AddChunk().Add( Code::RETURN_VOID );
		return graph;
	}() );
	// The order of creation fixes the ids used at the end: the subject is 1, the observer 2.
	CursorPtr pSubject( instance.CreateCursor( nullptr ) );
	CursorPtr pObserver( instance.CreateCursor( nullptr ) );
	pObserver->Yield( nullptr );
	CZeltoExecCursor::RegisterObserver( *pSubject, *pSubject );
	EXPECT_EQ( pSubject->GetControlStorage(), nullptr ) << "a cursor does not observe itself";
	CZeltoExecCursor::RegisterObserver( *pSubject, *pObserver );
	// The second registration repeats the first on purpose; the list must still hold a single
	// handle.
	CZeltoExecCursor::RegisterObserver( *pSubject, *pObserver );
	ASSERT_NE( pSubject->GetControlStorage(), nullptr );
	EXPECT_EQ( pSubject->GetControlStorage()->m_ObserverHandles.Count(), 1 );

	struct Case
	{
		const char *m_pszWhat;
		bool m_bDerives;
		int32_t m_nScopeIndex;
		bool m_bAccepted;
	};
	const Case cases[] = {
		{ "a derived domain of the same scope", true, instance.GetScopeIndex(), true },
		{ "an unrelated domain of the same scope", false, instance.GetScopeIndex(), false },
		{ "a derived domain of another scope", true, 2, false },
	};
	for ( const Case &c : cases )
	{
		// Declared before its cursor, so that the cursor is destroyed first and never outlives its
		// instance.
		OtherDomainInstance other( instance.m_hDef.GetBinding(), 30, c.m_bDerives, c.m_nScopeIndex );
		CursorPtr pStranger( other.CreateCursor( nullptr ) );
		pStranger->Yield( nullptr );
		testkit::LogCapture log;
		CZeltoExecCursor::RegisterObserver( *pSubject, *pStranger );
		CUtlVector<ZeltoCursorHandle_t> &observers = pSubject->GetControlStorage()->m_ObserverHandles;
		EXPECT_EQ( observers.Count(), c.m_bAccepted ? 2 : 1 ) << c.m_pszWhat;
		EXPECT_EQ( log.Contains( "Cannot reference domain 'TestDomain' from 'OtherDomain'" ), !c.m_bAccepted ) << c.m_pszWhat << log.AllText();
		// Back to the first observer alone, so the next case counts from 1 and no handle of a
		// destroyed stranger gets the result below.
		observers.SetCount( 1 );
	}

	pSubject->Complete( ZeltoCursorExecResult_t::Failed );
	// Subject 1, observer 2, result code 2 for Failed. A single event also shows that the double
	// registration had no effect.
	EXPECT_EQ( m_Services.m_ResultEvents, ( std::vector<std::string>{ "1->2:2" } ) );
}

// C0: I0 the cursor moves into C1 as a call from an instruction that is no call, I1 RETURN_VOID
// C1: I0 RETURN_VOID
TEST_F( CursorCalls, AReturnToAnInstructionThatIsNoCallEndsTheCursor )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &c0 = graph.AddChunk();
	c0.Add( Code::NOP ).Node( 1 );
	c0.Add( Code::RETURN_VOID ).Node( 2 );
	graph.AddChunk().Add( Code::RETURN_VOID ).Node( 10 );
	// Gives chunk 0, instruction 0 as the place of the call, but that instruction is a NOP. The
	// return from C1 finds no call there to finish, so the cursor ends without running node 2.
	const int nCallInfo = graph.AddCallInfo( 1, 99, 0, 0 );
	TestInstance &instance = Instantiate( graph );
	NodeActions actions( instance );
	actions.At( 1, [ nCallInfo ]( CZeltoExecCursor &cursor ) {
		Observe( cursor );
		cursor.CallChunk( 1, 0, nCallInfo );
	} );
	CursorPtr pCursor( RunNew( instance ) );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( m_Services.m_ResultEvents, ( std::vector<std::string>{ "1->99:0" } ) ) << "Succeeded";
	EXPECT_EQ( pCursor->GetCallerFrameCount(), 1 ) << "the frame that has no call to return to stays";
}

} // namespace
