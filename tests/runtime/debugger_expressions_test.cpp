// Breakpoint conditions, log texts and data-breakpoint conditions in the expression language, over an instance's
// variables; and the execution history a debugged run leaves, printed line for line.
#include "engine/console_service.h"
#include "foundation/convar_registration.h"
#include "graphdef/graphdef_documents.h"
#include "module_schema.h"
#include "runtime/runtime_testing.h"
#include "zelto_system/module/expression_evaluator.h"
#include "zelto_system/runtime/breakpoint_expressions.h"
#include "zelto_system/runtime/execution_history.h"
#include "zelto_system/values/schema_registration.h"

namespace
{

using namespace runtime_testing;
using graphkit::GraphBuilder;
using Strings = std::vector<std::string>;

// One chunk over two variables: count (int, 3) and label (string, "go"); nodes 1 to 3.
GraphBuilder VariableGraph()
{
	// Variables take their index in the definition from the order they are added, so count is
	// m_Vars[ 0 ]; the data-breakpoint test relies on that.
	GraphBuilder graph;
	graph.AddVariable( "count", "ZVAL_INT", graphkit::Int( 3 ), 100 );
	graph.AddVariable( "label", "ZVAL_STRING", graphkit::Text( "go" ), 101 );
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	chunk.Add( Code::NOP ).Node( 1 );
	chunk.Add( Code::NOP ).Node( 2 );
	chunk.Add( Code::RETURN_VOID ).Node( 3 );
	return graph;
}

// Ties a RecordingDebugger to an initialised instance. A test either reads the strings the
// debugger collected in m_Calls, or hooks m_OnInstruction and feeds the execution history from
// there.
class DebuggerExpressions : public RuntimeTest
{
protected:
	// GoogleTest builds a new fixture for each test, so this initialisation is repeated when
	// several tests share a process and has to bear that.
	DebuggerExpressions() { ZeltoExpressionEvaluator_StaticInit(); }

	// Init gets the instance's own definition handle and id. The check is EXPECT_TRUE because the
	// ASSERT macros return without a value and so cannot be used in a function that returns a
	// reference.
	TestInstance &Attach( const GraphBuilder &graph )
	{
		TestInstance &instance = Instantiate( graph );
		EXPECT_TRUE( instance.Init( instance.m_hDef, nullptr, instance.GetInstanceID() ) );
		// Set once Init is done, so nothing Init does with this instance can reach the recorder
		// through it.
		instance.m_pDebugger = &m_Debugger;
		return instance;
	}

	// Instances get the address of this member. Its m_Calls grows over all runs of a test, so a
	// test that compares calls case by case has to clear it first.
	RecordingDebugger m_Debugger;
};

TEST_F( DebuggerExpressions, ConditionsAndLogTextsSeeTheInstanceVariables )
{
	// An empty condition or log text means the breakpoint has none. The two lists are the exact
	// debugger calls expected, filtered by their first word.
	struct Case
	{
		const char *m_pszCondition;
		const char *m_pszLogText;
		Strings m_Breaks;
		Strings m_Warnings;
	};
	// With count at 3, count % 2 is 1, so the third case breaks, and count * 2 logs 6. A log text
	// is reported as a warning and never breaks. A condition that does not parse counts as not
	// holding, while a log text that gives no value still logs, in the short form without " - ".
	const Case kCases[] = {
		{ "count > 2", "", { "break 2 depth 0" }, {} },
		{ "COUNT == 4", "", {}, {} },
		{ "label == 'go' && count % 2 == 1", "", { "break 2 depth 0" }, {} },
		{ "count >", "", {}, {} },
		{ "", "count * 2", {}, { "warning \"Breakpoint Log [2] - 6\"" } },
		{ "", "label + '!'", {}, { "warning \"Breakpoint Log [2] - go!\"" } },
		{ "", "missing('x')", {}, { "warning \"Breakpoint Log [2]\"" } },
	};
	TestInstance &instance = Attach( VariableGraph() );
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( std::string( c.m_pszCondition ) + " | " + c.m_pszLogText );
		m_Debugger.m_Calls.clear();
		ZeltoBreakpoint_t &breakpoint = m_Services.SetBreakpoint( instance, 2 );
		// Both texts are written in every case, the empty ones too, so that no text of the case
		// before can decide this one.
		breakpoint.m_Condition.Set( c.m_pszCondition );
		breakpoint.m_LogText.Set( c.m_pszLogText );
		testkit::LogCapture quiet;
		CursorPtr pCursor( RunNew( instance ) );
		// The cursor completes in the breaking cases as well: the recorder notes the break and
		// lets the run go on.
		EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
		EXPECT_EQ( m_Debugger.CallsStartingWith( "break" ), c.m_Breaks );
		EXPECT_EQ( m_Debugger.CallsStartingWith( "warning" ), c.m_Warnings );
	}
}

TEST_F( DebuggerExpressions, ADataBreakpointConditionSeesOnlyTheWrittenVariable )
{
	TestInstance &instance = Attach( VariableGraph() );
	const CZeltoGraphDef &def = *instance.GetGraphDef();
	const CZelto_Variable &count = def.m_Vars[ 0 ];
	EXPECT_TRUE( ZeltoDataBreakpointConditionHolds( instance, count, "count == 3" ) );
	// Names are matched without regard to case, so Count finds count and 3 > 1 holds.
	EXPECT_TRUE( ZeltoDataBreakpointConditionHolds( instance, count, "Count > 1" ) );
	EXPECT_FALSE( ZeltoDataBreakpointConditionHolds( instance, count, "count == 4" ) );
	// Another variable of the graph is not bound: it stands for its own name.
	EXPECT_FALSE( ZeltoDataBreakpointConditionHolds( instance, count, "label == 'go'" ) );
	// The unbound name yields the text 'label', which equals the literal here and differs from
	// 'go' above. A misspelt name therefore gives no error, just a comparison with its own
	// spelling.
	EXPECT_TRUE( ZeltoDataBreakpointConditionHolds( instance, count, "label == 'label'" ) );
	EXPECT_FALSE( ZeltoDataBreakpointConditionHolds( instance, count, "count ==" ) );
	// An empty text does not hold, just like one that fails to parse. A caller that means "no
	// condition, stop at each write" has to decide that before it asks this function.
	EXPECT_FALSE( ZeltoDataBreakpointConditionHolds( instance, count, "" ) );
}

// Chunk 0 calls chunk 1 at node 2: the run enters 1, 2, 10, 11, 12, 3, 4.
GraphBuilder CallingGraph()
{
	// By their node ids the instructions run as 1, 1, 2, then 10 and 12 in the callee, then -1
	// back in the caller.
	GraphBuilder graph;
	graphkit::ChunkBuilder &caller = graph.AddChunk();
	graphkit::ChunkBuilder &callee = graph.AddChunk();
	caller.Add( Code::NOP ).Node( 1 );
	// A second instruction of the same node, entered straight after the first: the printed history
	// has one line for cell 1, not two.
	caller.Add( Code::NOP ).Node( 1 );
	caller.Add( Code::ZELTO_CALL_SYNC ).Chunk( 1 ).Dest( 0 ).CallInfo( graph.AddCallInfo( 2, 99, 0, 1 ) ).Node( 2 );
	// Node -1 stands for no node, so this return leaves no entry although it runs last.
	caller.Add( Code::RETURN_VOID ).Node( -1 );
	callee.Add( Code::NOP ).Node( 10 );
	callee.Add( Code::RETURN_VOID ).Node( 12 );
	return graph;
}

TEST_F( DebuggerExpressions, TheHistoryOfADebuggedRunPrintsLineForLine )
{
	TestInstance &instance = Attach( CallingGraph() );
	// A fixed time makes the printed text predictable, and 1.25 has an exact binary form, so it
	// prints without rounding noise.
	instance.m_flFixedTime = 1.25f;
	CZeltoGraphExecutionHistory &history = *instance.GetExecutionHistory();
	// The run loop hands every instruction with a debug record to the system, which records while a debugger is
	// attached; here the debugger does it.
	m_Debugger.m_OnInstruction = [ &history ]( CZeltoExecCursor *pCursor, const CZelto_InstructionDebug &debug ) {
		// The callback gets the cursor and the debug record but no opcode, so the opcode is looked
		// up at the active frame's instruction index. That frame is the callee's while nodes 10
		// and 12 run.
		const CZelto_Chunk *pChunk = pCursor->GetActiveFrame().GetChunk();
		history.RecordInstruction( pCursor, uint16_t( pChunk->m_Instructions[ pCursor->GetActiveFrame().GetInstructionIndex() ].m_nCode ),
			debug.m_nFlowNodeID );
	};
	CursorPtr pCursor( RunNew( instance ) );
	// The run is already over here. The tag, and the retirement below, mark the cursor's latest
	// entry instead of adding new ones, which is why both show up in the line for cell 12.
	pCursor->AddTag( "seen", IntValue( 1 ), false, false );
	// Read now because the cursor no longer exists after RetireAndDelete, while the expected text
	// still needs its id.
	const int32_t nCursor = pCursor->GetCursorID();
	// The smart pointer gives up ownership first; otherwise it would delete the cursor a second
	// time at the end of the test.
	pCursor.release()->RetireAndDelete();

	testkit::LogCapture log;
	history.Print();
	// The prefix stops before the closing bracket because the marks of the last line are printed
	// inside it, between the cursor id and "]".
	const std::string prefix = "graph0.vzelto [" + std::to_string( instance.GetInstanceID() ) + "] - Cursor [" + std::to_string( nCursor );
	EXPECT_EQ( log.ChannelText( "General" ), prefix + "] @ 1.25. Cell: 1 => <No Cell>: <No Cell>\n" + prefix +
		"] @ 1.25. Cell: 2 => <No Cell>: <No Cell>\n" + prefix + "] @ 1.25. Cell: 10 => <No Cell>: <No Cell>\n" + prefix +
		". Tag Added: 'seen'. Retired] @ 1.25. Cell: 12 => <No Cell>: <No Cell>\n" );
	ASSERT_EQ( history.m_vecHistory.Count(), 4 ) << "the final RETURN_VOID outside any node is not recorded";

	// Clearing drops the entries and both description maps but keeps the instance id, so the
	// history still belongs to its instance and can go on recording.
	history.Clear();
	EXPECT_EQ( history.m_vecHistory.Count(), 0 );
	EXPECT_EQ( history.m_mapCellDesc.Count(), 0 );
	EXPECT_EQ( history.m_mapCursorDesc.Count(), 0 );
	EXPECT_EQ( history.m_nInstanceID, instance.GetInstanceID() );
}

// Five nodes in a row.
GraphBuilder FiveNodes()
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	for ( int nNode = 1; nNode <= 4; ++nNode )
		chunk.Add( Code::NOP ).Node( nNode );
	chunk.Add( Code::RETURN_VOID ).Node( 5 );
	return graph;
}

TEST_F( DebuggerExpressions, TheHistoryKeepsAsManyEntriesAsTheLimitVariableSays )
{
	// Registering the module's variables with a console cannot be undone in a process.
	if ( !testkit::InFreshProcess() )
		return;
	CConsoleService console;
	// The global has to point at the console before the registration below, which is given no
	// console of its own. It points at a local object, so it is set back to null at the end of the
	// test.
	g_pConsoleService = &console;
	ConsoleRegistration_Init();
	EXPECT_EQ( ZeltoExecutionHistoryLimit(), ZELTO_EXECUTION_HISTORY_DEFAULT_LIMIT );

	TestInstance &instance = Attach( FiveNodes() );
	CZeltoGraphExecutionHistory &history = *instance.GetExecutionHistory();
	m_Debugger.m_OnInstruction = [ &history ]( CZeltoExecCursor *pCursor, const CZelto_InstructionDebug &debug ) {
		history.RecordInstruction( pCursor, uint16_t( Code::NOP ), debug.m_nFlowNodeID );
	};
	ASSERT_EQ( console.ExecuteCommandLine( "zelto_save_execution_history_limit 3" ), CONSOLE_EXEC_OK );
	// The cursor is a temporary that goes away with this statement; the entries it left in the
	// history stay.
	CursorPtr( RunNew( instance ) );
	// A full history turns new entries away instead of dropping old ones: of nodes 1 to 5 it keeps
	// 1, 2 and 3, so the tail is 3.
	EXPECT_EQ( history.m_vecHistory.Count(), 3 ) << "the first three nodes only";
	EXPECT_EQ( history.m_vecHistory.Tail()->nEditorID, 3 );

	// 0 stops all recording; raising the limit again records from the next node entered.
	history.Clear();
	ASSERT_EQ( console.ExecuteCommandLine( "zelto_save_execution_history_limit 0" ), CONSOLE_EXEC_OK );
	m_Debugger.m_OnInstruction = [ &history, &console ]( CZeltoExecCursor *pCursor, const CZelto_InstructionDebug &debug ) {
		// The limit is raised before the node is recorded, so node 3 itself already counts. Nodes
		// 1 and 2 were met at limit 0 and are lost; 3, 4 and 5 make the three entries checked
		// below.
		if ( debug.m_nFlowNodeID == 3 )
			console.ExecuteCommandLine( "zelto_save_execution_history_limit 10" );
		history.RecordInstruction( pCursor, uint16_t( Code::NOP ), debug.m_nFlowNodeID );
	};
	CursorPtr( RunNew( instance ) );
	ASSERT_EQ( history.m_vecHistory.Count(), 3 );
	// The first entry tells this result apart from the run before, which also left three entries
	// but began at node 1.
	EXPECT_EQ( history.m_vecHistory[ 0 ]->nEditorID, 3 );
	g_pConsoleService = nullptr;
}

TEST_F( DebuggerExpressions, AHistoryIsSavedWithItsMapsByDecimalKeyAndReadBack )
{
	testkit::ModuleSchema();
	CZeltoGraphExecutionHistory history;
	history.m_nInstanceID = 4;
	history.m_strFileName.Set( "graphs/a.vzelto" );
	auto *pEntry = new ZeltoGraphExecutionHistoryEntry_t;
	pEntry->nCursorID = 2;
	pEntry->nEditorID = 1234;
	pEntry->flExecTime = 0.5f;
	// Flags are saved as one plain number, 5 for these two together, so giving the enumerators
	// other values would change the meaning of histories already saved.
	pEntry->unFlags = CURSOR_ADD_TAG | CURSOR_RETIRED;
	pEntry->tagName.SetText( "t" );
	history.m_vecHistory.AddToTail( pEntry );
	// A null entry is written as null and read back as a null pointer, not skipped, so the entries
	// after it would keep their index.
	history.m_vecHistory.AddToTail( nullptr );
	// The keys go in as 1234, -1 and are written as -1, 1234: the order of insertion does not
	// carry over to the saved text.
	for ( const int32_t nNode : { 1234, -1 } )
	{
		auto *pDesc = new ZeltoGraphExecutionHistoryNodeDesc_t;
		pDesc->strCellDesc.Set( nNode == -1 ? "<No Cell>" : "cell" );
		pDesc->strBindingName.SetText( "Binding" );
		history.m_mapCellDesc.Insert( nNode, pDesc );
	}
	// Fields left unset here, such as nRetiredAtNodeID, are written as well with their defaults
	// (-1, 0, false), so a new field in this type changes the expected text below.
	auto *pCursor = new ZeltoGraphExecutionHistoryCursorDesc_t;
	pCursor->vecAncestorCursorIDs.AddToTail( 1 );
	pCursor->nSpawnNodeID = 1234;
	pCursor->nLastValidEntryIdx = 0;
	history.m_mapCursorDesc.Insert( 2, pCursor );

	graphdef_testing::CDocument document;
	COV3TransferSaveContext save;
	EXPECT_EQ( graphdef_testing::SaveRecord( history, document, save ),
		"{m_nInstanceID: 4u, m_strFileName: \"graphs/a.vzelto\", m_vecHistory: [{nCursorID: 2, nEditorID: 1234, flExecTime: 0.5, unFlags: 5u, "
		"tagName: \"t\"}, null], m_mapCellDesc: {-1: {strCellDesc: \"<No Cell>\", strBindingName: \"Binding\"}, 1234: {strCellDesc: \"cell\", "
		"strBindingName: \"Binding\"}}, m_mapCursorDesc: {2: {vecAncestorCursorIDs: [1], nSpawnNodeID: 1234, nRetiredAtNodeID: -1, "
		"flLastReferenced: 0, nLastValidEntryIdx: 0, bWasAnObservableComputation: false}}}" );
	EXPECT_TRUE( save.IsOk() ) << save.GetErrorString();

	CZeltoGraphExecutionHistory loaded;
	COV3TransferLoadContext load;
	graphdef_testing::LoadRecord( loaded, document.Root(), load );
	EXPECT_TRUE( load.IsOk() ) << load.GetErrorString();
	EXPECT_EQ( loaded.m_nInstanceID, 4u );
	EXPECT_STREQ( loaded.m_strFileName.Get(), "graphs/a.vzelto" );
	ASSERT_EQ( loaded.m_vecHistory.Count(), 2 );
	ASSERT_NE( loaded.m_vecHistory[ 0 ], nullptr );
	EXPECT_EQ( loaded.m_vecHistory[ 0 ]->nEditorID, 1234 );
	EXPECT_EQ( loaded.m_vecHistory[ 0 ]->unFlags, uint32_t( CURSOR_ADD_TAG | CURSOR_RETIRED ) );
	EXPECT_STREQ( loaded.m_vecHistory[ 0 ]->tagName.String(), "t" );
	EXPECT_EQ( loaded.m_vecHistory[ 1 ], nullptr );
	ASSERT_EQ( loaded.m_mapCellDesc.Count(), 2 );
	// Find gives an index, not a description, and Element must get a valid one. Checking the count
	// first and then the text shows that the decimal key became the integer 1234 again.
	EXPECT_STREQ( loaded.m_mapCellDesc.Element( loaded.m_mapCellDesc.Find( 1234 ) )->strCellDesc.Get(), "cell" );
	ASSERT_NE( loaded.FindCursorDesc( 2 ), nullptr );
	EXPECT_EQ( loaded.FindCursorDesc( 2 )->vecAncestorCursorIDs.Count(), 1 );

	// The same maps as arrays of {key, value} pairs read the same; a history read again replaces what it held.
	graphdef_testing::CDocument pairs( graphdef_testing::Table( { { "m_mapCellDesc",
		graphdef_testing::Array( { graphdef_testing::Table( { { "key", graphdef_testing::Int( 7 ) }, { "value", graphdef_testing::Table( { { "strCellDesc", graphdef_testing::Text( "seven" ) } } ) } } ) } ) } } ) );
	graphdef_testing::LoadRecord( loaded, pairs.Root(), load );
	ASSERT_EQ( loaded.m_mapCellDesc.Count(), 1 );
	EXPECT_STREQ( loaded.m_mapCellDesc.Element( loaded.m_mapCellDesc.Find( 7 ) )->strCellDesc.Get(), "seven" );
	// The second document names neither the entries nor the cursor map, yet both end up empty:
	// loading also resets the fields it does not find.
	EXPECT_EQ( loaded.m_vecHistory.Count(), 0 );
	EXPECT_EQ( loaded.m_mapCursorDesc.Count(), 0 );
}

// The history itself is a class of the schema service: its five fields typed (the maps as ordered maps of
// description pointers, the entries as a vector of entry pointers), and made through its class.
TEST_F( DebuggerExpressions, TheHistoryIsDescribedToTheSchemaServiceWithItsMaps )
{
	testkit::ModuleSchema();
	ISchemaTypeScope *pScope = ZeltoGetSchemaTypeScope();
	ASSERT_NE( pScope, nullptr );
	const SchemaType_t *pType = pScope->FindDeclaredClass( "CZeltoGraphExecutionHistory" );
	ASSERT_NE( pType, nullptr );
	const SchemaClassInfo_t *pClass = pType->m_pClassInfo;
	ASSERT_NE( pClass, nullptr );
	// The count has to stop the test when it is wrong, because the loop and the checks below index
	// the fields by position, 2 for the entries and 3 and 4 for the maps.
	ASSERT_EQ( pClass->m_nFieldCount, 5 );
	const char *const kNames[] = { "m_nInstanceID", "m_strFileName", "m_vecHistory", "m_mapCellDesc", "m_mapCursorDesc" };
	for ( int i = 0; i < 5; ++i )
	{
		EXPECT_STREQ( pClass->m_pFields[ i ].m_pszName, kNames[ i ] );
		ASSERT_NE( pClass->m_pFields[ i ].m_pType, nullptr ) << kNames[ i ];
	}
	// The type is peeled layer by layer through m_pInner: collection, then pointer, then the entry
	// class. The last step compares addresses, so the scope has to hand out one type object for a
	// declared class.
	const SchemaType_t *pEntries = pClass->m_pFields[ 2 ].m_pType;
	EXPECT_EQ( pEntries->m_nCategory, SCHEMA_TYPE_COLLECTION );
	ASSERT_NE( pEntries->m_pInner, nullptr );
	EXPECT_EQ( pEntries->m_pInner->m_nCategory, SCHEMA_TYPE_POINTER );
	EXPECT_EQ( pEntries->m_pInner->m_pInner, pScope->FindDeclaredClass( "ZeltoGraphExecutionHistoryEntry_t" ) );
	const struct
	{
		int m_nField;
		const char *m_pszDesc;
	} kMaps[] = { { 3, "ZeltoGraphExecutionHistoryNodeDesc_t" }, { 4, "ZeltoGraphExecutionHistoryCursorDesc_t" } };
	for ( const auto &map : kMaps )
	{
		const SchemaType_t *pMap = pClass->m_pFields[ map.m_nField ].m_pType;
		EXPECT_EQ( pMap->m_nCategory, SCHEMA_TYPE_ATOMIC_TEMPLATE );
		EXPECT_STREQ( pMap->m_pszName, "CUtlOrderedMap" );
		// One size serves for both maps, since each stores a pointer as its value and pointers to
		// different classes have the same size.
		EXPECT_EQ( pMap->m_nSize, int32_t( sizeof( CUtlMap<int32_t, ZeltoGraphExecutionHistoryNodeDesc_t *> ) ) );
		// For a map, m_pInner describes the value; the key type is not looked at here.
		ASSERT_NE( pMap->m_pInner, nullptr );
		EXPECT_EQ( pMap->m_pInner->m_nCategory, SCHEMA_TYPE_POINTER );
		EXPECT_EQ( pMap->m_pInner->m_pInner, pScope->FindDeclaredClass( map.m_pszDesc ) );
	}

	// The class callback returns an untyped object, hence the cast. The caller owns it and deletes
	// it below.
	auto *pMade = reinterpret_cast<CZeltoGraphExecutionHistory *>( pClass->m_pfnCallback( SCHEMA_CLASS_OP_NEW, nullptr ) );
	ASSERT_NE( pMade, nullptr );
	EXPECT_EQ( pMade->m_nInstanceID, 0u );
	EXPECT_EQ( pMade->m_mapCellDesc.Count(), 0 );
	delete pMade;
}

// Map keys that are no decimal integers are reported and skipped; a value that is no table is reported and holds no
// description; null stays a null description.
TEST_F( DebuggerExpressions, ABadMapKeyOrValueIsReportedAndTheRestIsRead )
{
	testkit::ModuleSchema();
	using namespace graphdef_testing;
	// Four keys go in: x7 is dropped for its key, 3 is read in full, 4 stays without a description
	// because an integer is no table, and 5 stays null by right.
	CDocument document( Table( { { "m_mapCellDesc", Table( { { "x7", Table( {} ) }, { "3", Table( { { "strCellDesc", Text( "three" ) } } ) },
										{ "4", Int( 5 ) }, { "5", Null() } } ) } } ) );
	CZeltoGraphExecutionHistory loaded;
	COV3TransferLoadContext load;
	LoadRecord( loaded, document.Root(), load );
	const std::string errors = load.GetErrorString();
	EXPECT_NE( errors.find( "Map key 'x7' is not a decimal integer" ), std::string::npos ) << errors;
	EXPECT_NE( errors.find( "not a table" ), std::string::npos ) << errors;
	// Keys 3, 4 and 5 are left: a bad value costs only its description, a bad key the whole pair.
	ASSERT_EQ( loaded.m_mapCellDesc.Count(), 3 );
	EXPECT_STREQ( loaded.m_mapCellDesc.Element( loaded.m_mapCellDesc.Find( 3 ) )->strCellDesc.Get(), "three" );
	EXPECT_EQ( loaded.m_mapCellDesc.Element( loaded.m_mapCellDesc.Find( 5 ) ), nullptr );
}

// The cursor part starts with the entry's own id, followed by the ancestors from the description
// stored under that id, here 2 and then 1. At most one tag or requirement mark follows; Retired is
// added on top of it.
TEST_F( DebuggerExpressions, AnEntryLineShowsTheAncestorsAndTheFirstMarkThenRetired )
{
	struct Case
	{
		uint32_t m_nFlags;
		const char *m_pszCursor;
	};
	// The fifth case fixes the precedence: with both a tag added and a requirement passed, only
	// the tag is shown.
	const Case kCases[] = {
		{ NO_FLAGS, "2,1" },
		{ CURSOR_ADD_TAG | CURSOR_RETIRED, "2,1. Tag Added: 'tag'. Retired" },
		{ CURSOR_REMOVE_TAG, "2,1. Tag Removed: 'tag'" },
		{ REQUIREMENT_FAIL | CURSOR_RETIRED, "2,1. Req FAIL. Retired" },
		{ CURSOR_ADD_TAG | REQUIREMENT_PASS, "2,1. Tag Added: 'tag'" },
		{ REQUIREMENT_PASS, "2,1. Req PASS" },
	};
	CZeltoGraphExecutionHistory history;
	auto *pDesc = new ZeltoGraphExecutionHistoryCursorDesc_t;
	pDesc->vecAncestorCursorIDs.AddToTail( 1 );
	history.m_mapCursorDesc.Insert( 2, pDesc );
	for ( const Case &c : kCases )
	{
		ZeltoGraphExecutionHistoryEntry_t entry;
		entry.nCursorID = 2;
		entry.unFlags = c.m_nFlags;
		entry.tagName.SetText( "tag" );
		CBufferStringN<64> text;
		history.FormatEntryCursor( entry, text );
		EXPECT_STREQ( text.Get(), c.m_pszCursor ) << c.m_nFlags;
	}
}

// A child whose parent is yielded names the parent and the parent's own ancestors; a running parent ends the chain.
TEST_F( DebuggerExpressions, ACursorDescriptionNamesTheAncestorsThatCanBeFound )
{
	TestInstance &instance = Attach( FiveNodes() );
	CursorPtr pGrandparent( instance.CreateCursor( nullptr ) );
	CursorPtr pParent( instance.CreateCursor( pGrandparent.get() ) );
	// Has to happen before the child is recorded: the walk can read the parent's own ancestor only
	// while the parent is yielded.
	pParent->Yield( nullptr );
	CursorPtr pChild( instance.CreateCursor( pParent.get() ) );
	CZeltoGraphExecutionHistory &history = *instance.GetExecutionHistory();
	// Recorded by hand without running the cursor; the first entry of a cursor is also what
	// creates its description.
	history.RecordInstruction( pChild.get(), uint16_t( Code::NOP ), 1 );
	// The grandparent runs (it is not yielded): the chain ends after its id.
	CursorPtr pOther( instance.CreateCursor( pChild.get() ) );
	history.RecordInstruction( pOther.get(), uint16_t( Code::NOP ), 1 );
	ASSERT_NE( history.FindCursorDesc( pChild->GetCursorID() ), nullptr );
	const CUtlVector<int32_t> &chain = history.FindCursorDesc( pChild->GetCursorID() )->vecAncestorCursorIDs;
	ASSERT_EQ( chain.Count(), 2 );
	EXPECT_EQ( chain[ 0 ], pParent->GetCursorID() );
	EXPECT_EQ( chain[ 1 ], pGrandparent->GetCursorID() );
	const CUtlVector<int32_t> &other = history.FindCursorDesc( pOther->GetCursorID() )->vecAncestorCursorIDs;
	// The child was never yielded, so the walk notes its id and stops there, although the child
	// has two ancestors of its own.
	ASSERT_EQ( other.Count(), 1 );
	EXPECT_EQ( other[ 0 ], pChild->GetCursorID() );
	// Both cursors were recorded at node 1 and each has its entry: the same node under another
	// cursor is not folded into the entry before.
	EXPECT_EQ( history.m_vecHistory.Count(), 2 );
}

} // namespace
