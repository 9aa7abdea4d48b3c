// The observable cells driven through the test domain on the stepped clock: a wait-until released by changes of its
// own variables and of another instance's blackboard and not by unrelated ones, the boolean switch flipping its
// children (several times in one frame), the cancel of its parked cursors, and both cells saved and restored while
// they wait.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphdef/graphdef_documents.h"
#include "support/test_domain_kit.h"
#include "testkit.h"
#include "zelto_system/cells/boolean_switch_state_cell.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/blackboard_view.h"
#include "zelto_system/runtime/cursor_cancel.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/system/test_domain_services.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/test_domains/test_domain_interface.h"
#include "zelto_system/values/transfer_interfaces.h"

namespace
{

using graphdef_testing::CDocument;
using graphkit::Array;
using graphkit::Bool;
using graphkit::Code;
using graphkit::Doc;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

// Editor node ids of the variables (far from the ids the kit hands out).
constexpr int kReadyNode = 9001;
constexpr int kOtherNode = 9002;
constexpr int kCountNode = 9003;
constexpr int kBoardReadyNode = 9101;
constexpr int kBoardOtherNode = 9102;

Doc At( int nChunk, int nInstruction ) { return Table( { { "m_nDestChunk", Int( nChunk ) }, { "m_nInstruction", Int( nInstruction ) } } ); }
Doc NoMap() { return Table( { { "m_Inparams", Table( {} ) }, { "m_Outparams", Table( {} ) } } ); }

Doc Ints( const std::vector<int> &values )
{
	std::vector<Doc> docs;
	for ( int n : values )
		docs.push_back( Int( n ) );
	return Array( docs );
}

Doc Condition( int nChunk, int nInstruction, const std::vector<int> &vars, const std::vector<int> &references )
{
	return Table( { { "m_EvaluateConnection", At( nChunk, nInstruction ) }, { "m_DependentObservableVars", Ints( vars ) },
		{ "m_DependentObservableBlackboardReferences", Ints( references ) } } );
}

int ObservableVariable( graphkit::GraphBuilder &builder, const char *pszName, const char *pszType, const Doc &value, int nNode )
{
	const int v = builder.AddVariable( pszName, pszType, value, nNode );
	builder.SetVariableMember( v, "m_bIsObservable", Bool( true ) );
	return v;
}

CBaseZeltoGraphInstance &Base( IZeltoGraphInstance_TestDomain &td ) { return *td.GetGraphInstance(); }

// How many cursors the instance has made so far.
uint32_t CursorsMade( IZeltoGraphInstance_TestDomain &td ) { return Base( td ).m_nNextCursorID; }

// "Run" waits at a wait-until cell whose condition reads one bool: the own variable "Ready", or, given a blackboard's
// name, that blackboard's variable of node kBoardReadyNode. Released, the cursor traces "released". "Cancel" enters
// the cell's Cancel inflow and traces "not reached" after it.
void WaitUntilGraph( tdkit::TestGraph &graph, const std::string &board = "" )
{
	graphkit::GraphBuilder &builder = graph.Builder();
	const int ready = ObservableVariable( builder, "Ready", "ZVAL_BOOL", Bool( false ), kReadyNode );
	ObservableVariable( builder, "Other", "ZVAL_BOOL", Bool( false ), kOtherNode );
	const int reference = board.empty() ? -1 : builder.AddBlackboardReference( board.c_str(), kBoardReadyNode, "Ready" );

	tdkit::Entry &run = graph.Method( "Run" );
	graphkit::ChunkBuilder &chunk = run.Chunk();
	const int c = run.ChunkIndex();
	const int value = chunk.AddRegister( "ZVAL_BOOL", "condition" );
	// The start, a return; the release's trace (two instructions) and return; then the condition.
	const int s = chunk.InstructionCount();
	const int nNode = run.NewNode();
	const Doc condition = board.empty() ? Condition( c, s + 5, { ready }, {} ) : Condition( c, s + 5, {}, { reference } );
	const int nCell = builder.AddCell( Table( { { "_class", Text( "CZeltoCell_WaitForObservable" ) }, { "m_nEditorNodeID", Int( nNode ) },
		{ "m_Condition", condition }, { "m_OnTrue", At( c, s + 2 ) } } ) );
	chunk.Add( Code::CELL_INVOKE ).Invoke( builder.AddInvokeBinding( "CZeltoCell_WaitForObservable::Start", nCell, c, s, NoMap() ) ).Node( nNode );
	chunk.Add( Code::RETURN_VOID ).Node( run.NewNode() );
	run.Trace( "released" );
	chunk.Add( Code::RETURN_VOID ).Node( run.NewNode() );
	EXPECT_EQ( chunk.InstructionCount(), s + 5 );
	if ( board.empty() )
		chunk.Add( Code::GET_VAR ).R0( value ).Var( ready ).Node( run.NewNode() );
	else
		chunk.Add( Code::GET_BLACKBOARD_REFERENCE ).R0( value ).BlackboardReference( reference ).Node( run.NewNode() );
	chunk.Add( Code::RETURN_VALUE ).R0( value ).Node( run.NewNode() );

	tdkit::Entry &cancel = graph.Method( "Cancel" );
	const int nCancel = cancel.Chunk().InstructionCount();
	cancel.Chunk()
		.Add( Code::CELL_INVOKE )
		.Invoke( builder.AddInvokeBinding( "CZeltoCell_WaitForObservable::Cancel", nCell, cancel.ChunkIndex(), nCancel, NoMap() ) )
		.Node( nNode );
	cancel.Trace( "not reached" );
}

// A blackboard graph: the observable bools "Ready" and "Other".
void BoardGraph( tdkit::TestGraph &graph )
{
	ObservableVariable( graph.Builder(), "Ready", "ZVAL_BOOL", Bool( false ), kBoardReadyNode );
	ObservableVariable( graph.Builder(), "Other", "ZVAL_BOOL", Bool( false ), kBoardOtherNode );
	graph.Method( "Idle" );
}

CZeltoVariant BoolValue( bool bValue )
{
	CZeltoVariant value;
	value.SetType( CZeltoValueFullType( ZVAL_BOOL ) );
	*static_cast<bool *>( value.GetDataPointer() ) = bValue;
	return value;
}

TEST( ObservableCellsTrace, AWaitUntilIsReleasedByAChangeOfItsConditionAndNotByOthers )
{
	tdkit::TestGraph graph;
	WaitUntilGraph( graph );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	ASSERT_EQ( td.GetYieldedCursorCount(), 1 );

	// A variable the condition does not list: no evaluation, so no cursor is made.
	const uint32_t nMade = CursorsMade( td );
	td.SetVariableByName( "Other", BoolValue( true ) );
	kit.Frames( td, 1, 0.1 );
	EXPECT_EQ( CursorsMade( td ), nMade );
	EXPECT_EQ( td.GetYieldedCursorCount(), 1 );

	// A listed variable whose change leaves the condition false: evaluated, still waiting.
	td.SetVariableByName( "Ready", BoolValue( false ) );
	kit.Frames( td, 1, 0.1 );
	EXPECT_GT( CursorsMade( td ), nMade );
	EXPECT_EQ( td.GetYieldedCursorCount(), 1 );
	EXPECT_TRUE( tdkit::TraceIs( td, {} ) );

	// Written without a change event, then reported as a domain's observable: the base scope takes no key for its
	// own, so nothing is evaluated.
	const bool bTrue = true;
	Base( td ).SetVariableFromRegister( td.GetGraphDef()->FindVariableByName( "Ready" ), &bTrue, nullptr );
	CUtlVector<ZeltoCursorHandle_t> waiting;
	td.GetYieldedCursorHandles( &waiting );
	ASSERT_EQ( waiting.Count(), 1 );
	const uint32_t nMadeBeforeScope = CursorsMade( td );
	waiting[ 0 ].GetCursor()->GetYieldRecord()->m_pYieldingCell->OnObservableScopeChanged( nullptr, nullptr, waiting[ 0 ], 1 );
	kit.Frames( td, 1, 0.1 );
	EXPECT_EQ( CursorsMade( td ), nMadeBeforeScope );
	EXPECT_EQ( td.GetYieldedCursorCount(), 1 );

	// True: nothing runs inside the change; the frame update releases the cursor.
	td.SetVariableByName( "Ready", BoolValue( true ) );
	EXPECT_TRUE( tdkit::TraceIs( td, {} ) );
	kit.Frames( td, 1, 0.1 );
	EXPECT_TRUE( tdkit::TraceIs( td, { "released" } ) );
	EXPECT_EQ( td.GetYieldedCursorCount(), 0 );

	// Already true on arrival: it goes on at once, in the same run.
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( td, { "released" } ) );
	EXPECT_EQ( td.GetYieldedCursorCount(), 0 );
}

// The blackboard's change reaches the waiting instance under the blackboard's name: the listed reference of the
// changed node releases it; another variable of the blackboard does not even evaluate.
TEST( ObservableCellsTrace, AWaitUntilIsReleasedByAChangeOfAnotherInstancesBlackboard )
{
	tdkit::TestDomainKit kit;
	tdkit::TestGraph boardGraph;
	BoardGraph( boardGraph );
	IZeltoGraphInstance_TestDomain &board = kit.Create( boardGraph );
	const ZeltoSymbol_t boardName = board.GetBlackboardView()->GetBlackboardName();
	kit.System().RegisterBlackboard( boardName, board.GetBlackboardView() );

	tdkit::TestGraph graph;
	WaitUntilGraph( graph, boardName.String() );
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	ASSERT_EQ( td.GetYieldedCursorCount(), 1 );

	const uint32_t nMade = CursorsMade( td );
	board.SetVariableByName( "Other", BoolValue( true ) );
	// A change of its own variables is no blackboard change.
	td.SetVariableByName( "Ready", BoolValue( true ) );
	kit.Frames( td, 1, 0.1 );
	EXPECT_EQ( CursorsMade( td ), nMade );
	EXPECT_EQ( td.GetYieldedCursorCount(), 1 );

	board.SetVariableByName( "Ready", BoolValue( true ) );
	kit.Frames( td, 1, 0.1 );
	EXPECT_TRUE( tdkit::TraceIs( td, { "released" } ) );
	EXPECT_EQ( td.GetYieldedCursorCount(), 0 );
	kit.System().ClearBlackboards();
}

// Cancel ends the calling flow at the cell and every waiting cursor Canceled; none of them goes on.
TEST( ObservableCellsTrace, CancelEndsEveryCursorWaitingAtTheCell )
{
	tdkit::TestGraph graph;
	WaitUntilGraph( graph );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ZeltoCursorHandle_t hFirst, hSecond;
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, &hFirst ) );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, &hSecond ) );
	ASSERT_EQ( td.GetYieldedCursorCount(), 2 );
	ASSERT_TRUE( td.CallMethodByName( "Cancel", nullptr, nullptr, nullptr ) );
	EXPECT_EQ( td.GetYieldedCursorCount(), 0 );
	td.SetVariableByName( "Ready", BoolValue( true ) );
	kit.Frames( td, 2, 0.1 );
	EXPECT_TRUE( tdkit::TraceIs( td, {} ) );
}

// A condition that waits (a wait cell in its chunk) is no answer: false, and its cursor does not outlive the
// evaluation.
TEST( ObservableCellsTrace, AConditionThatYieldsIsFalseAndLeavesNoCursor )
{
	tdkit::TestGraph graph;
	graphkit::GraphBuilder &builder = graph.Builder();
	const int ready = ObservableVariable( builder, "Ready", "ZVAL_BOOL", Bool( true ), kReadyNode );
	tdkit::Entry &run = graph.Method( "Run" );
	graphkit::ChunkBuilder &chunk = run.Chunk();
	const int c = run.ChunkIndex();
	const int value = chunk.AddRegister( "ZVAL_BOOL", "condition" );
	const int s = chunk.InstructionCount();
	const int nNode = run.NewNode();
	// The start, a return; the release's trace and return; the condition waits 5 s, then answers Ready.
	const int nCell = builder.AddCell( Table( { { "_class", Text( "CZeltoCell_WaitForObservable" ) }, { "m_nEditorNodeID", Int( nNode ) },
		{ "m_Condition", Condition( c, s + 5, { ready }, {} ) }, { "m_OnTrue", At( c, s + 2 ) } } ) );
	chunk.Add( Code::CELL_INVOKE ).Invoke( builder.AddInvokeBinding( "CZeltoCell_WaitForObservable::Start", nCell, c, s, NoMap() ) ).Node( nNode );
	chunk.Add( Code::RETURN_VOID ).Node( run.NewNode() );
	run.Trace( "released" );
	chunk.Add( Code::RETURN_VOID ).Node( run.NewNode() );
	ASSERT_EQ( chunk.InstructionCount(), s + 5 );
	run.Wait( 5.0 );
	chunk.Add( Code::GET_VAR ).R0( value ).Var( ready ).Node( run.NewNode() );
	chunk.Add( Code::RETURN_VALUE ).R0( value ).Node( run.NewNode() );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	// Only the waiting cursor: the evaluation's wait was ended with it.
	EXPECT_EQ( td.GetYieldedCursorCount(), 1 );
	td.SetVariableByName( "Ready", BoolValue( true ) );
	kit.Frames( td, 10, 1.0 );
	EXPECT_EQ( td.GetYieldedCursorCount(), 1 );
	EXPECT_TRUE( tdkit::TraceIs( td, {} ) );
}

// ---- The boolean switch state ----

// "Monitor" parks at a switch over "Count is odd". The m_Always child traces "always" and waits; the condition
// children trace "true" or "false", raise Count by one while it is below the limit, and wait. Each raise flips the
// condition again in the next pass, so one change flips the switch until Count reaches the limit, all in one frame.
struct SwitchGraph
{
	int m_nCellNode = -1;
	int m_nCell = -1;
};

SwitchGraph WriteSwitchGraph( tdkit::TestGraph &graph, int nLimit )
{
	graphkit::GraphBuilder &builder = graph.Builder();
	const int count = ObservableVariable( builder, "Count", "ZVAL_INT", Int( 0 ), kCountNode );
	tdkit::Entry &monitor = graph.Method( "Monitor" );
	graphkit::ChunkBuilder &chunk = monitor.Chunk();
	const int c = monitor.ChunkIndex();
	const int n = chunk.AddRegister( "ZVAL_INT", "n" ), k = chunk.AddRegister( "ZVAL_INT", "k" );
	const int below = chunk.AddRegister( "ZVAL_BOOL", "below" ), odd = chunk.AddRegister( "ZVAL_BOOL", "odd" );
	auto constant = [ & ]( int r, int nValue ) {
		chunk.Add( Code::GET_CONST ).R0( r ).Const( builder.AddConstant( "ZVAL_INT", Int( nValue ) ) ).Node( monitor.NewNode() );
	};

	const int s = chunk.InstructionCount();
	const int nAlways = s + 2, nTrue = s + 7, nFalse = s + 10, nRaise = s + 12, nPark = s + 20, nCondition = s + 23;
	SwitchGraph result;
	result.m_nCellNode = monitor.NewNode();
	result.m_nCell = builder.AddCell( Table( { { "_class", Text( "CZeltoCell_BooleanSwitchState" ) }, { "m_nEditorNodeID", Int( result.m_nCellNode ) },
		{ "m_Condition", Condition( c, nCondition, { count }, {} ) }, { "m_Always", At( c, nAlways ) }, { "m_WhenTrue", At( c, nTrue ) },
		{ "m_WhenFalse", At( c, nFalse ) } } ) );
	chunk.Add( Code::CELL_INVOKE )
		.Invoke( builder.AddInvokeBinding( "CZeltoCell_BooleanSwitchState::Activate", result.m_nCell, c, s, NoMap() ) )
		.Node( result.m_nCellNode );
	chunk.Add( Code::RETURN_VOID ).Node( monitor.NewNode() );
	EXPECT_EQ( chunk.InstructionCount(), nAlways );
	monitor.Trace( "always" ).Wait( 1000.0 );
	chunk.Add( Code::RETURN_VOID ).Node( monitor.NewNode() );
	EXPECT_EQ( chunk.InstructionCount(), nTrue );
	monitor.Trace( "true" );
	chunk.Add( Code::JUMP ).Dest( nRaise ).Node( monitor.NewNode() );
	EXPECT_EQ( chunk.InstructionCount(), nFalse );
	monitor.Trace( "false" );
	EXPECT_EQ( chunk.InstructionCount(), nRaise );
	chunk.Add( Code::GET_VAR ).R0( n ).Var( count ).Node( monitor.NewNode() );
	constant( k, nLimit );
	chunk.Add( Code::LT ).R0( below ).R1( n ).R2( k ).Node( monitor.NewNode() );
	chunk.Add( Code::NOT ).R0( below ).R1( below ).Node( monitor.NewNode() );
	chunk.Add( Code::JUMP_COND ).R0( below ).Dest( nPark ).Node( monitor.NewNode() );
	constant( k, 1 );
	chunk.Add( Code::ADD ).R0( n ).R1( n ).R2( k ).Node( monitor.NewNode() );
	chunk.Add( Code::SET_VAR_OBSERVABLE ).R0( n ).Var( count ).Node( monitor.NewNode() );
	EXPECT_EQ( chunk.InstructionCount(), nPark );
	monitor.Wait( 1000.0 );
	chunk.Add( Code::RETURN_VOID ).Node( monitor.NewNode() );
	EXPECT_EQ( chunk.InstructionCount(), nCondition );
	chunk.Add( Code::GET_VAR ).R0( n ).Var( count ).Node( monitor.NewNode() );
	constant( k, 2 );
	chunk.Add( Code::MOD ).R0( n ).R1( n ).R2( k ).Node( monitor.NewNode() );
	constant( k, 1 );
	chunk.Add( Code::EQ ).R0( odd ).R1( n ).R2( k ).Node( monitor.NewNode() );
	chunk.Add( Code::RETURN_VALUE ).R0( odd ).Node( monitor.NewNode() );

	// "Kill" cancels every other cursor of the instance.
	tdkit::Entry &kill = graph.Method( "Kill" );
	const int nKill = kill.Chunk().InstructionCount();
	kill.Chunk()
		.Add( Code::LIBRARY_INVOKE )
		.Invoke( builder.AddInvokeBinding( "CZeltoCursorFuncs::KillAllOtherCursors", -1, kill.ChunkIndex(), nKill, NoMap() ) )
		.Node( kill.NewNode() );
	return result;
}

CZeltoVariant IntValue( int32_t n ) { return tdkit::IntValue( n ); }

// The cursors parked at the switch, the children with each tag.
struct Census
{
	int m_nParked, m_nAlways, m_nCondition;
	bool operator==( const Census & ) const = default;
};

Census Count( IZeltoGraphInstance_TestDomain &td, const SwitchGraph &graph )
{
	CUtlVector<ZeltoCursorHandle_t> parked, always, condition;
	td.GetCursorsYieldedAtNode( graph.m_nCellNode, &parked );
	const CZeltoVariant tag = IntValue( graph.m_nCellNode );
	Base( td ).FindYieldedCursorsWithTag( ZELTO_STATE_CHILD_SUBGRAPH_TAG, tag, ZELTO_NO_NODE_TO_SKIP, always );
	Base( td ).FindYieldedCursorsWithTag( ZELTO_STATE_CHILD_CONDITION_TAG, tag, ZELTO_NO_NODE_TO_SKIP, condition );
	return { parked.Count(), always.Count(), condition.Count() };
}

std::ostream &operator<<( std::ostream &out, const Census &census )
{
	return out << census.m_nParked << " parked, " << census.m_nAlways << " always, " << census.m_nCondition << " condition";
}

// The value the switch last applied, as its debug info shows it.
bool SwitchValue( IZeltoGraphInstance_TestDomain &td, const SwitchGraph &graph )
{
	CUtlVector<ZeltoCursorHandle_t> parked;
	td.GetCursorsYieldedAtNode( graph.m_nCellNode, &parked );
	CZeltoExecCursor *pCursor = parked.Count() ? parked[ 0 ].GetCursor() : nullptr;
	CZeltoCell_BooleanSwitchState_DebugInfo_t info;
	EXPECT_TRUE( pCursor && pCursor->GetYieldRecord()->m_pYieldingCell->FillDebugInfo( pCursor, &info ) );
	return info.m_bConditionValue;
}

TEST( ObservableCellsTrace, TheSwitchStartsItsChildrenAndFlipsSeveralTimesInOneFrame )
{
	tdkit::TestGraph graph;
	const SwitchGraph cells = WriteSwitchGraph( graph, 4 );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );

	// Count 0 is even: m_Always first, then the false child (which raises Count to 1 on its way).
	ASSERT_TRUE( td.CallMethodByName( "Monitor", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( td, { "always", "false" } ) );
	EXPECT_EQ( Count( td, cells ), ( Census{ 1, 1, 1 } ) );
	EXPECT_FALSE( SwitchValue( td, cells ) );

	// One frame: 1 is odd (true, raises to 2), even (false, 3), odd (true, 4), even (false, at the limit).
	kit.Frames( td, 1, 0.1 );
	EXPECT_TRUE( tdkit::TraceIs( td, { "true", "false", "true", "false" } ) );
	// Each flip canceled the condition child before it: one of them is left.
	EXPECT_EQ( Count( td, cells ), ( Census{ 1, 1, 1 } ) );
	EXPECT_FALSE( SwitchValue( td, cells ) );

	// A change that leaves the value as it is starts nothing.
	td.SetVariableByName( "Count", IntValue( 6 ) );
	kit.Frames( td, 1, 0.1 );
	EXPECT_TRUE( tdkit::TraceIs( td, {} ) );
	td.SetVariableByName( "Count", IntValue( 7 ) );
	kit.Frames( td, 1, 0.1 );
	EXPECT_TRUE( tdkit::TraceIs( td, { "true" } ) );
	EXPECT_TRUE( SwitchValue( td, cells ) );
	EXPECT_EQ( Count( td, cells ), ( Census{ 1, 1, 1 } ) );
}

// A second parked cursor starts nothing and shares the state; canceling one of two leaves the children, canceling
// the last winds the cell down, and the next Activate starts it afresh.
TEST( ObservableCellsTrace, TheLastCanceledParkedCursorWindsTheSwitchDown )
{
	tdkit::TestGraph graph;
	const SwitchGraph cells = WriteSwitchGraph( graph, 0 );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	ASSERT_TRUE( td.CallMethodByName( "Monitor", nullptr, nullptr, nullptr ) );
	ASSERT_TRUE( td.CallMethodByName( "Monitor", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( td, { "always", "false" } ) );
	EXPECT_EQ( Count( td, cells ), ( Census{ 2, 1, 1 } ) );

	// Both parked cursors hear the flip; it is applied once.
	td.SetVariableByName( "Count", IntValue( 1 ) );
	kit.Frames( td, 1, 0.1 );
	EXPECT_TRUE( tdkit::TraceIs( td, { "true" } ) );
	EXPECT_EQ( Count( td, cells ), ( Census{ 2, 1, 1 } ) );

	CUtlVector<ZeltoCursorHandle_t> parked;
	td.GetCursorsYieldedAtNode( cells.m_nCellNode, &parked );
	ASSERT_EQ( parked.Count(), 2 );
	ZeltoApplyCursorCancel( parked[ 0 ].GetCursor(), ZeltoCursorCancelPriority_t::SoftCancel );
	EXPECT_EQ( Count( td, cells ), ( Census{ 1, 1, 1 } ) );
	ZeltoApplyCursorCancel( parked[ 1 ].GetCursor(), ZeltoCursorCancelPriority_t::SoftCancel );
	EXPECT_EQ( Count( td, cells ), ( Census{ 0, 0, 0 } ) );
	EXPECT_EQ( td.GetYieldedCursorCount(), 0 );

	ASSERT_TRUE( td.CallMethodByName( "Monitor", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( td, { "always", "true" } ) );
	EXPECT_EQ( Count( td, cells ), ( Census{ 1, 1, 1 } ) );

	// A kill of every other cursor reaches the parked one too: everything goes.
	ASSERT_TRUE( td.CallMethodByName( "Kill", nullptr, nullptr, nullptr ) );
	EXPECT_EQ( td.GetYieldedCursorCount(), 0 );
}

// A switch whose state was not laid out touches no storage: it starts m_Always but applies no value, fills no debug
// info, and its cancel still ends the child and the cursor.
TEST( ObservableCellsTrace, ASwitchWithoutInstanceStateAppliesNothing )
{
	tdkit::TestGraph graph;
	const SwitchGraph cells = WriteSwitchGraph( graph, 0 );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	CZeltoCell_Base *pCell = const_cast<CZeltoCell_Base *>( td.GetGraphDef()->m_Cells[ cells.m_nCell ] );
	const ZeltoRuntimeStateOffset_t nOffset = pCell->m_nInstanceStateOffset;
	pCell->m_nInstanceStateOffset = ZeltoRuntimeStateOffset_t();

	ASSERT_TRUE( td.CallMethodByName( "Monitor", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( td, { "always" } ) );
	EXPECT_EQ( Count( td, cells ), ( Census{ 1, 1, 0 } ) );
	CUtlVector<ZeltoCursorHandle_t> parked;
	td.GetCursorsYieldedAtNode( cells.m_nCellNode, &parked );
	CZeltoCell_BooleanSwitchState_DebugInfo_t info;
	EXPECT_FALSE( static_cast<const CZeltoCell_BooleanSwitchState *>( pCell )->FillDebugInfo( parked[ 0 ].GetCursor(), &info ) );
	td.SetVariableByName( "Count", IntValue( 1 ) );
	kit.Frames( td, 1, 0.1 );
	EXPECT_TRUE( tdkit::TraceIs( td, {} ) );

	ASSERT_TRUE( td.CallMethodByName( "Kill", nullptr, nullptr, nullptr ) );
	EXPECT_EQ( td.GetYieldedCursorCount(), 0 );
	pCell->m_nInstanceStateOffset = nOffset;
}

// ---- Saved and restored while waiting ----

void Save( IZeltoGraphInstance_TestDomain &td, CDocument &document )
{
	COV3TransferSaveContext context;
	CZeltoInterfaceHelpers_Save_NoOp interfaces( context );
	document.Root()->MakeEmptyTable();
	context.PushNode( document.Root() );
	Base( td ).SaveInstanceState( context );
	context.PopNode();
	EXPECT_TRUE( context.IsOk() ) << context.GetErrorString();
}

// A fresh test-domain instance over the document, on the stepped clock at the save's time.
std::unique_ptr<CBaseZeltoGraphInstance> Restore( CDocument &document, double flTime )
{
	std::unique_ptr<CBaseZeltoGraphInstance> pFresh( ZeltoGetTestDomainMaker()->m_pfnCreate( "TestDomain" ) );
	EXPECT_NE( pFresh, nullptr );
	if ( !pFresh )
		return pFresh;
	IZeltoGraphInstance_TestDomain &restored = *ZeltoGetTestDomainMaker()->m_pfnInterfaceOf( pFresh.get() );
	restored.SetQuietTracepoints();
	restored.SetExplicitTimeStepping( true );
	restored.SetExplicitClockTime( flTime );
	COV3TransferLoadContext context;
	CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
	context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), interfaces.ResourceLoadInterface() );
	context.PushNode( document.Root() );
	pFresh->LoadInstanceState( context, false );
	context.PopNode();
	EXPECT_TRUE( context.IsOk() ) << context.GetErrorString();
	EXPECT_TRUE( pFresh->IsInitialized() );
	return pFresh;
}

IZeltoGraphInstance_TestDomain &TestDomainOf( const std::unique_ptr<CBaseZeltoGraphInstance> &pInstance )
{
	return *ZeltoGetTestDomainMaker()->m_pfnInterfaceOf( pInstance.get() );
}

TEST( ObservableCellsTrace, ARestoredWaitUntilWaitsOnAndIsReleasedByItsCondition )
{
	tdkit::TestGraph graph;
	WaitUntilGraph( graph );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &saved = kit.Create( graph );
	ASSERT_TRUE( saved.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	kit.Frames( saved, 1, 0.25 );
	CDocument document;
	Save( saved, document );
	const double flTime = ZeltoGetExplicitTestTime();
	kit.Destroy( saved );

	std::unique_ptr<CBaseZeltoGraphInstance> pRestored = Restore( document, flTime );
	ASSERT_NE( pRestored, nullptr );
	IZeltoGraphInstance_TestDomain &restored = TestDomainOf( pRestored );
	ASSERT_EQ( restored.GetYieldedCursorCount(), 1 );
	restored.SetVariableByName( "Other", BoolValue( true ) );
	kit.Frames( restored, 1, 0.25 );
	EXPECT_EQ( restored.GetYieldedCursorCount(), 1 );
	restored.SetVariableByName( "Ready", BoolValue( true ) );
	kit.Frames( restored, 1, 0.25 );
	EXPECT_TRUE( tdkit::TraceIs( restored, { "released" } ) );
	EXPECT_EQ( restored.GetYieldedCursorCount(), 0 );
}

// The switch's state and its tagged children travel with the instance: the restored cell is active (a further
// Activate starts nothing) and its next flip cancels the restored condition child.
TEST( ObservableCellsTrace, ARestoredSwitchGoesOnFromItsSavedStateAndChildren )
{
	tdkit::TestGraph graph;
	const SwitchGraph cells = WriteSwitchGraph( graph, 0 );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &saved = kit.Create( graph );
	ASSERT_TRUE( saved.CallMethodByName( "Monitor", nullptr, nullptr, nullptr ) );
	saved.SetVariableByName( "Count", IntValue( 1 ) );
	kit.Frames( saved, 1, 0.25 );
	EXPECT_TRUE( tdkit::TraceIs( saved, { "always", "false", "true" } ) );
	CDocument document;
	Save( saved, document );
	const double flTime = ZeltoGetExplicitTestTime();
	kit.Destroy( saved );

	std::unique_ptr<CBaseZeltoGraphInstance> pRestored = Restore( document, flTime );
	ASSERT_NE( pRestored, nullptr );
	IZeltoGraphInstance_TestDomain &restored = TestDomainOf( pRestored );
	EXPECT_EQ( Count( restored, cells ), ( Census{ 1, 1, 1 } ) );
	EXPECT_TRUE( SwitchValue( restored, cells ) );
	ASSERT_TRUE( restored.CallMethodByName( "Monitor", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( restored, {} ) );
	EXPECT_EQ( Count( restored, cells ), ( Census{ 2, 1, 1 } ) );

	restored.SetVariableByName( "Count", IntValue( 2 ) );
	kit.Frames( restored, 1, 0.25 );
	EXPECT_TRUE( tdkit::TraceIs( restored, { "false" } ) );
	EXPECT_EQ( Count( restored, cells ), ( Census{ 2, 1, 1 } ) );
	EXPECT_FALSE( SwitchValue( restored, cells ) );
}

} // namespace
