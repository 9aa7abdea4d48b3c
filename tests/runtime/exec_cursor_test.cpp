// The cursor object: ids, the host-interface set, the lifecycle trace, destruction while yielded, completion,
// returns from calls, and the observable scope.
#include "runtime/runtime_testing.h"

namespace
{

using namespace runtime_testing;
using graphkit::GraphBuilder;
using graphkit::Int;

// Builds small graphs, makes cursors on an instance of them, and either runs the cursors or moves
// them by hand through yield, completion and deletion. The effects are read back from the cursor,
// from the instance's yielded list and id counter, and from the fixture's services, which record
// what cursors report to the system. CursorPtr owns a cursor; a raw pointer is used where the code
// under test or the test itself deletes it. This helper gives the smallest graph that runs to
// completion: one chunk with a single return.
GraphBuilder ReturnVoid()
{
	GraphBuilder graph;
	graph.AddChunk().Add( Code::RETURN_VOID ).Node( 1 );
	return graph;
}

class ExecCursor : public RuntimeTest
{
};

TEST_F( ExecCursor, IdsCountUpPerInstanceAndNameTheParent )
{
	TestInstance &instance = Instantiate( ReturnVoid() );
	CursorPtr pFirst( instance.CreateCursor( nullptr ) );
	CursorPtr pChild( instance.CreateCursor( pFirst.get() ) );
	// Ids start at 1, and -1 as the parent id means the cursor was created without a parent.
	EXPECT_EQ( pFirst->GetCursorID(), 1 );
	EXPECT_EQ( pFirst->GetParentCursorID(), -1 );
	EXPECT_EQ( pChild->GetCursorID(), 2 );
	EXPECT_EQ( pChild->GetParentCursorID(), 1 );
	// The counter holds the next id to hand out, so it stands at 3 once 1 and 2 are taken.
	EXPECT_EQ( instance.m_nNextCursorID, 3u );
	EXPECT_EQ( pFirst->GetState(), ZELTO_CURSOR_RUNNABLE );
	// Nothing has run yet, so the node, the step mode and the step depth all read -1 for "none".
	EXPECT_EQ( pFirst->GetCurrentNodeID(), -1 );
	EXPECT_EQ( pFirst->GetStepMode(), -1 );
	EXPECT_EQ( pFirst->GetStepDepth(), -1 );
	EXPECT_TRUE( pFirst->HasFlag( ZELTO_CURSOR_FLAG_ADVANCE_AFTER_INSTRUCTION ) );
	EXPECT_FALSE( pFirst->HasFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP ) );
}

// The first run asks the cursor, then the instance: the instance's answers win, the cursor's stay where the
// instance has none.
TEST_F( ExecCursor, TheHostInterfaceSetTakesTheInstancesAnswersOverTheCursors )
{
	TestInstance &instance = Instantiate( ReturnVoid() );
	// The ints only lend two distinct addresses to recognise in the set; their values play no
	// part.
	int nDomainHost = 0, nDomainCursorHost = 0;
	instance.m_pHostInterface0 = &nDomainHost;
	instance.m_pHostInterface3 = &nDomainCursorHost;
	CursorPtr pCursor( RunNew( instance ) );
	const ZeltoHostInterfaceSet_t *pSet = pCursor->GetHostInterfaces();
	ASSERT_NE( pSet, nullptr );
	// Bit n of the mask says that slot n is filled. Slots 0 and 3 come from the instance, 2 and 5
	// from the cursor, so the mask is 1 + 4 + 8 + 32 = 45.
	EXPECT_EQ( pSet->m_nMask, ( 1u << 0 ) | ( 1u << 2 ) | ( 1u << 3 ) | ( 1u << 5 ) );
	EXPECT_EQ( pSet->m_pInterfaces[ 0 ], &nDomainHost );
	// The cast matters: with several base classes the address of a base part can differ from the
	// address of the cursor itself.
	EXPECT_EQ( pSet->m_pInterfaces[ 2 ], static_cast<IZeltoHost_Cursor *>( pCursor.get() ) );
	EXPECT_EQ( pSet->m_pInterfaces[ 3 ], &nDomainCursorHost );
	EXPECT_EQ( pSet->m_pInterfaces[ 5 ], static_cast<IZeltoHost_BaseObservable *>( pCursor.get() ) );
	for ( int q : { 1, 4, 6 } )
		EXPECT_EQ( pSet->m_pInterfaces[ q ], nullptr ) << q;
	EXPECT_EQ( static_cast<IZeltoHost_Cursor *>( pCursor.get() )->GetExecCursor(), pCursor.get() );
}

TEST_F( ExecCursor, CreationAndDestructionAreTracedAtSeverityOne )
{
	TestInstance &instance = Instantiate( ReturnVoid() );
	testkit::LogCapture log;
	CZeltoExecCursor *pCursor;
	{
		// The channel does not take LS_MESSAGE as registered, so both the creation and the
		// deletion have to happen while this guard is alive, or the log stays empty.
		testkit::ChannelSeverity trace( ZeltoLogChannel(), LS_MESSAGE );
		pCursor = instance.CreateCursor( nullptr );
		delete pCursor;
	}
	char szExpected[ 256 ];
	snprintf( szExpected, sizeof( szExpected ),
		"Cursor[ ptr:%p | id:1 | graph:%p ]: CZeltoExecCursor()\nCursor[ ptr:%p | id:1 | graph:%p ]: ~CZeltoExecCursor()\n",
		static_cast<void *>( pCursor ), static_cast<void *>( &instance ), static_cast<void *>( pCursor ), static_cast<void *>( &instance ) );
	EXPECT_EQ( log.ChannelText( "Zelto" ), szExpected );
	for ( const testkit::CapturedRecord &record : log.OnChannel( "Zelto" ) )
		EXPECT_EQ( record.m_nSeverity, LS_MESSAGE );
}

TEST_F( ExecCursor, DeletingAYieldedCursorTakesItOutOfTheInstanceAndTheSystemFirst )
{
	TestInstance &instance = Instantiate( ReturnVoid() );
	CursorPtr pStays( instance.CreateCursor( nullptr ) );
	// This one gets id 2 and sits in the middle of the yielded list, where a removal that swapped
	// in the last entry could be told from one that keeps the order.
	CZeltoExecCursor *pGoes = instance.CreateCursor( nullptr );
	CursorPtr pAlsoStays( instance.CreateCursor( nullptr ) );
	pStays->Yield( nullptr );
	pGoes->Yield( nullptr );
	pAlsoStays->Yield( nullptr );
	delete pGoes;
	EXPECT_EQ( m_Services.m_DroppedCursorIDs, std::vector<int32_t>{ 2 } );
	ASSERT_EQ( instance.m_YieldedCursors.Count(), 2 );
	EXPECT_EQ( instance.m_YieldedCursors[ 0 ], pStays.get() );
	EXPECT_EQ( instance.m_YieldedCursors[ 1 ], pAlsoStays.get() ) << "the others keep their order";
}

// Completing a Yielded cursor from outside its run ends it for good; completing one inside a run leaves it to the
// operation that started the run.
TEST_F( ExecCursor, CompletionDeletesAYieldedCursorOnlyOutsideItsRun )
{
	TestInstance &instance = Instantiate( ReturnVoid() );
	CZeltoExecCursor *pYielded = instance.CreateCursor( nullptr );
	// The observer is only a handle with made-up numbers. Its 40 is what appears after the arrow
	// in the result event checked below.
	pYielded->EnsureControlStorage().m_ObserverHandles.AddToTail( ZeltoCursorHandle_t{ 7, 40, 3 } );
	pYielded->Yield( nullptr );
	// The handle is taken while the cursor lives. Complete deletes the cursor, so afterwards the
	// raw pointer must not be followed and only the handle can tell that it is gone.
	const ZeltoCursorHandle_t hYielded = ZeltoCursorHandle_t::FromCursor( pYielded );
	pYielded->Complete( ZeltoCursorExecResult_t::Canceled );
	EXPECT_EQ( hYielded.GetCursor(), nullptr );
	EXPECT_EQ( instance.m_YieldedCursors.Count(), 0 );
	EXPECT_EQ( m_Services.m_DroppedCursorIDs, std::vector<int32_t>{ 1 } );
	EXPECT_EQ( m_Services.m_ResultEvents, std::vector<std::string>{ "1->40:1" } ) << "observers hear of the end";

	CursorPtr pRunning( instance.CreateCursor( nullptr ) );
	// Setting the flag by hand puts the cursor in the state it has during a run, without running
	// anything. Complete then leaves the object alive, so its state can still be read and
	// CursorPtr can delete it.
	pRunning->SetFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP );
	pRunning->Yield( nullptr );
	pRunning->Complete( ZeltoCursorExecResult_t::Failed );
	EXPECT_EQ( pRunning->GetState(), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( pRunning->GetControlStorage(), nullptr );
	// No run loop is there to take the flag back, so the test does it before the cursor is
	// deleted.
	pRunning->ClearFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP );
}

// A call into the chunk that is running keeps the frame; the callee's return value must not outlive the return
// and pass as the caller's own.
//   I0 JUMP_COND deep -> I4, I1 deep := true, I2 CALL C0:I0, I3 RETURN_VOID, I4 v := 42, I5 RETURN_VALUE v
TEST_F( ExecCursor, AReturnIntoTheSameChunkLeavesNoReturnValueBehind )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int deep = chunk.AddRegister( "ZVAL_BOOL", "deep" );
	const int v = chunk.AddRegister( "ZVAL_INT", "v" );
	// The flag starts false, so the first pass falls through and sets it. The call then enters
	// here again with the flag true and jumps to instruction 4; without that switch the chunk
	// would call itself without end.
	chunk.Add( Code::JUMP_COND ).R0( deep ).Dest( 4 ).Node( 1 );
	chunk.Add( Code::GET_CONST ).R0( deep ).Const( graph.AddConstant( "ZVAL_BOOL", graphkit::Bool( true ) ) ).Node( 2 );
	chunk.Add( Code::ZELTO_CALL_SYNC ).Chunk( 0 ).Dest( 0 ).CallInfo( graph.AddCallInfo( 3, 99, 0, 2 ) ).Node( 3 );
	chunk.Add( Code::RETURN_VOID ).Node( 4 );
	chunk.Add( Code::GET_CONST ).R0( v ).Const( graph.AddConstant( "ZVAL_INT", Int( 42 ) ) ).Node( 5 );
	chunk.Add( Code::RETURN_VALUE ).R0( v ).Node( 6 );
	TestInstance &instance = Instantiate( graph );
	CZeltoVariant result;
	// The result receives what the outermost return hands back, which is why a 42 left over from
	// the callee would show up in it.
	CursorPtr pCursor( RunNew( instance, 0, 0, &result ) );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( pCursor->GetCallerFrameCount(), 0 );
	// Nodes 1, 2, 3 are the caller, 1, 5, 6 the callee, and 4 the caller again after the return.
	// The two constant loads are recorded under the inline storage code, not as the GET_CONST that
	// was added.
	EXPECT_EQ( m_Services.m_History, ( std::vector<std::string>{ "JUMP_COND@1", "GET_CONST_INLINE_STORAGE@2", "ZELTO_CALL_SYNC@3", "JUMP_COND@1",
										  "GET_CONST_INLINE_STORAGE@5", "RETURN_VALUE@6", "RETURN_VOID@4" } ) );
	EXPECT_TRUE( result.IsEmpty() ) << "the caller returned nothing";
	EXPECT_EQ( *static_cast<const int32_t *>( pCursor->GetActiveFrame().GetRegisterAddress( v ) ), 0 ) << "the caller's registers came back";
}

// Operations that this runtime cannot perform yet stop the cursor with a report, never silently.
TEST_F( ExecCursor, AnOperationThatIsNotAvailableFailsTheCursor )
{
	TestInstance &instance = Instantiate( ReturnVoid() );
	CursorPtr pCursor( instance.CreateCursor( nullptr ) );
	testkit::LogCapture log;
	COV3TransferLoadContext context;
	EXPECT_FALSE( pCursor->LoadYieldedCursor( context ) );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	EXPECT_NE( log.ChannelText( "Zelto" ).find( "Cursor operation 'LoadYieldedCursor' is not available in this runtime" ), std::string::npos )
		<< log.AllText();
}

// A scope that records what reaches it, unique by key, as the test domain's does.
class RecordingScope : public CZeltoCursorBaseObservableScope
{
public:
	// A linear search by key where the first name wins: after { "health", 4 }, an entry { "health
	// again", 4 } is dropped.
	void AddObservable( const ZeltoObservableEntry_t &entry ) override
	{
		for ( const auto &e : m_Entries )
		{
			if ( e.second == entry.m_nKey )
				return;
		}
		m_Entries.push_back( { entry.m_pszName, entry.m_nKey } );
	}
	void Clear() override { m_Entries.clear(); }
	std::vector<std::pair<std::string, uint64_t>> m_Entries;
};

class ScopedCursor : public CZeltoExecCursor
{
public:
	using CZeltoExecCursor::CZeltoExecCursor;
	// BeginObservableScope obtains its scope here, and the static_cast to RecordingScope in the
	// test below relies on that.
	CZeltoCursorBaseObservableScope *CreateObservableScope() override { return new RecordingScope; }
};

class ScopedInstance : public TestInstance
{
public:
	using TestInstance::TestInstance;
	// Replaces the cursor factory, so cursors made through the instance carry the recording scope.
	CZeltoExecCursor *CreateCursor( CZeltoExecCursor *pParent ) override { return new ScopedCursor( this, pParent ); }
};

TEST_F( ExecCursor, ObservablesReachTheNearestOpenScopeUpTheConditionLinks )
{
	ResourceBinding_t *pBinding = m_Kit.LoadResource( ReturnVoid() );
	// Declared before the cursors, so they are destroyed first and still find their instance.
	ScopedInstance instance( pBinding, 20 );
	CursorPtr pWaiting( instance.CreateCursor( nullptr ) );
	CursorPtr pCondition( instance.CreateCursor( pWaiting.get() ) );

	// Nowhere to go: nothing happens and nothing is made.
	pCondition->GetHostBaseObservable()->AddObservable( { "lost", 1 } );
	EXPECT_EQ( pCondition->GetControlStorage(), nullptr );
	EXPECT_EQ( pCondition->FindObservableScope(), nullptr );

	pWaiting->BeginObservableScope();
	auto *pScope = static_cast<RecordingScope *>( pWaiting->GetControlStorage()->m_pObservableScope );
	ASSERT_NE( pScope, nullptr );
	// The link and the child count belong together and are both set by hand here. Deleting the
	// child lowers the count of the cursor it links to, so it has to be 1 beforehand to end at 0.
	pCondition->EnsureControlStorage().m_pParentLink = pWaiting.get();
	pWaiting->GetControlStorage()->m_nLiveChildren = 1;
	pCondition->GetHostBaseObservable()->AddObservable( { "health", 4 } );
	pCondition->GetHostBaseObservable()->AddObservable( { "health again", 4 } );
	pCondition->GetHostBaseObservable()->AddObservable( { "armor", 5 } );
	// Three were added through the child, but two arrive: key 4 came twice and keeps its first
	// name.
	EXPECT_EQ( pScope->m_Entries, ( std::vector<std::pair<std::string, uint64_t>>{ { "health", 4 }, { "armor", 5 } } ) );

	// The condition child going away stops counting for the waiting cursor.
	pCondition.reset();
	EXPECT_EQ( pWaiting->GetControlStorage()->m_nLiveChildren, 0 );
	// A new scope on an open one clears it; ending the yield ends the scope.
	pWaiting->BeginObservableScope();
	// The same scope object is reused, so pScope is still good for the next check. After the
	// Unyield below it is not read again.
	EXPECT_EQ( pWaiting->GetControlStorage()->m_pObservableScope, pScope );
	EXPECT_TRUE( pScope->m_Entries.empty() );
	pWaiting->Yield( nullptr );
	pWaiting->Unyield();
	EXPECT_EQ( pWaiting->GetControlStorage()->m_pObservableScope, nullptr );
	EXPECT_EQ( pWaiting->GetState(), ZELTO_CURSOR_RUNNABLE );
}

} // namespace
