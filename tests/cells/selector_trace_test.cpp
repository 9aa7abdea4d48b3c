// Requirements and selectors driven through the test domain: graphs check their requirement nodes, let a selector
// choose an outflow (each traces its name, a taken limited step commits its limit), and the trace and the results a
// recording debugger hears must match. Limit counts live in the instance, also across a save and restore.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphdef/graphdef_documents.h"
#include "support/quiet_debugger.h"
#include "support/test_domain_kit.h"
#include "testkit.h"
#include "zelto_system/runtime/cursor_requirement_store.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/test_domains/test_domain_interface.h"
#include "zelto_system/values/transfer_interfaces.h"

namespace
{

using graphkit::Array;
using graphkit::Bool;
using graphkit::Code;
using graphkit::Doc;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

Doc Map( std::vector<std::pair<std::string, Doc>> inputs = {} )
{
	return Table( { { "m_Inparams", Table( std::move( inputs ) ) }, { "m_Outparams", Table( {} ) } } );
}

Doc At( int nChunk, int nInstruction ) { return Table( { { "m_nDestChunk", Int( nChunk ) }, { "m_nInstruction", Int( nInstruction ) } } ); }

// The requirement results a debugger hears, as "<name> pass" or "<name> fail" by the names the graph gave its nodes.
class ResultRecorder final : public testkit::QuietDebugger
{
public:
	void OnRequirementResult( CZeltoExecCursor *pCursor, int32_t nNodeID, bool bPassed ) override
	{
		auto it = m_Names.find( nNodeID );
		m_Results.push_back( ( it != m_Names.end() ? it->second : "node " + std::to_string( nNodeID ) ) + ( bPassed ? " pass" : " fail" ) );
	}
	// Criteria left on a cursor after its run would leak into the next selection.
	void OnRunEnd( CZeltoExecCursor *pCursor ) override { m_nEndsWithCriteria += pCursor->GetRequirementStore() ? 1 : 0; }
	void OnLogWarning( CZeltoExecCursor *, const char *pszText ) override { m_Warnings.push_back( pszText ); }

	std::map<int32_t, std::string> m_Names;
	std::vector<std::string> m_Results;
	std::vector<std::string> m_Warnings;
	int m_nEndsWithCriteria = 0;
};

struct OutflowSpec
{
	std::string m_Name;
	std::vector<std::string> m_Requirements; // the requirement nodes guarding it, by name
	std::vector<std::string> m_Commits = {}; // the limit nodes its step commits
};

// "Run" checks every requirement (in the order they were added: their store positions), then runs the selector;
// each outflow traces its name and commits its limits. The inline selector's fail outflow traces "fail".
class SelectorGraph
{
public:
	explicit SelectorGraph( ResultRecorder &recorder ) : m_Recorder( recorder ), m_Run( m_Graph.Method( "Run" ) ) {}

	void Limit( const std::string &name, int32_t nLimit )
	{
		const int nNode = AddNode( name );
		m_Cells[ name ] = m_Graph.Builder().AddCell(
			Table( { { "_class", Text( "CZeltoCell_LimitCount" ) }, { "m_nEditorNodeID", Int( nNode ) }, { "m_nLimitCount", Int( nLimit ) } } ) );
		Invoke( "CZeltoCell_LimitCount::CheckRequirement", m_Cells[ name ], nNode );
		m_Positions[ name ] = m_nChecks++;
	}
	void Valid( const std::string &name, bool bValid )
	{
		const int nNode = AddNode( name );
		m_Cells[ name ] = m_Graph.Builder().AddCell( Table( { { "_class", Text( "CZeltoCell_IsRequirementValid" ) }, { "m_nEditorNodeID", Int( nNode ) } } ) );
		const int r = m_Run.Chunk().AddRegister( "ZVAL_BOOL", ( "flag_" + name ).c_str() );
		m_Run.Chunk().Add( Code::GET_CONST ).R0( r ).Const( m_Graph.Builder().AddConstant( "ZVAL_BOOL", Bool( bValid ) ) ).Node( m_Run.NewNode() );
		Invoke( "CZeltoCell_IsRequirementValid::CheckRequirement", m_Cells[ name ], nNode, Map( { { "m_bIsValid", Int( r ) } } ) );
		m_Positions[ name ] = m_nChecks++;
	}
	// A requirement cell the graph never checks (no store position), and a node id without any cell.
	void ValidUnchecked( const std::string &name )
	{
		const int nNode = AddNode( name );
		m_Cells[ name ] = m_Graph.Builder().AddCell( Table( { { "_class", Text( "CZeltoCell_IsRequirementValid" ) }, { "m_nEditorNodeID", Int( nNode ) } } ) );
	}
	void NoCell( const std::string &name, int nNode ) { m_Nodes[ name ] = nNode; }

	// The best-outflow selector over the outflows.
	void PickBest( const char *pszCheckType, const std::vector<OutflowSpec> &outflows )
	{
		Selector( "CZeltoCell_PickBestOutflowSelector::ProcessSelector", outflows, [ & ]( int nNode, const Doc &list ) {
			return Table( { { "_class", Text( "CZeltoCell_PickBestOutflowSelector" ) }, { "m_nEditorNodeID", Int( nNode ) },
				{ "m_nCheckType", Text( pszCheckType ) }, { "m_OutflowList", list } } );
		} );
	}
	// The inline-skip selector, reporting for node "inline".
	void InlineSkip( bool bAnd, const std::vector<OutflowSpec> &outflows )
	{
		const int nInline = AddNode( "inline" );
		Selector( "CZeltoCell_InlineNodeSkipSelector::ProcessSelector", outflows, [ & ]( int nNode, const Doc &list ) {
			return Table( { { "_class", Text( "CZeltoCell_InlineNodeSkipSelector" ) }, { "m_nEditorNodeID", Int( nNode ) },
				{ "m_nFlowNodeID", Int( nInline ) }, { "m_bAnd", Bool( bAnd ) }, { "m_PassOutflow", list }, { "m_FailOutflow", At( m_Run.ChunkIndex(), m_nFail ) } } );
		} );
	}

	tdkit::TestGraph &Graph() { return m_Graph; }

private:
	int AddNode( const std::string &name )
	{
		const int nNode = m_Run.NewNode();
		m_Nodes[ name ] = nNode;
		m_Recorder.m_Names[ nNode ] = name;
		return nNode;
	}
	void Invoke( const char *pszBinding, int nCell, int nNode, const Doc &map = Map() )
	{
		const int i = m_Run.Chunk().InstructionCount();
		m_Run.Chunk().Add( Code::CELL_INVOKE ).Invoke( m_Graph.Builder().AddInvokeBinding( pszBinding, nCell, m_Run.ChunkIndex(), i, map ) ).Node( nNode );
	}
	template <typename MakeCell> void Selector( const char *pszBinding, const std::vector<OutflowSpec> &outflows, MakeCell makeCell )
	{
		const int nNode = AddNode( "selector" );
		const int nSelect = m_Run.Chunk().InstructionCount();
		graphkit::InstructionRef select = m_Run.Chunk().Add( Code::CELL_INVOKE );
		select.Node( nNode );
		m_Run.Chunk().Add( Code::RETURN_VOID ).Node( m_Run.NewNode() );
		std::vector<Doc> list;
		for ( const OutflowSpec &outflow : outflows )
		{
			const int nStart = m_Run.Chunk().InstructionCount();
			m_Run.Trace( outflow.m_Name.c_str() );
			for ( const std::string &limit : outflow.m_Commits )
				Invoke( "CZeltoCell_LimitCount::CommitStep", m_Cells.at( limit ), m_Nodes.at( limit ) );
			m_Run.Chunk().Add( Code::RETURN_VOID ).Node( m_Run.NewNode() );
			std::vector<Doc> ids, positions;
			for ( const std::string &requirement : outflow.m_Requirements )
			{
				ids.push_back( Int( m_Nodes.at( requirement ) ) );
				auto it = m_Positions.find( requirement );
				positions.push_back( Int( it != m_Positions.end() ? it->second : 99 ) );
			}
			list.push_back( Table( { { "m_Connection", At( m_Run.ChunkIndex(), nStart ) }, { "m_DestinationFlowNodeID", Int( -1 ) },
				{ "m_RequirementNodeIDs", Array( ids ) }, { "m_nCursorStateBlockIndex", Array( positions ) } } ) );
		}
		m_nFail = m_Run.Chunk().InstructionCount();
		m_Run.Trace( "fail" );
		const int nCell = m_Graph.Builder().AddCell( makeCell( nNode, Table( { { "m_Outflows", Array( list ) } } ) ) );
		select.Invoke( m_Graph.Builder().AddInvokeBinding( pszBinding, nCell, m_Run.ChunkIndex(), nSelect, Map() ) );
	}

	ResultRecorder &m_Recorder;
	tdkit::TestGraph m_Graph;
	tdkit::Entry &m_Run;
	std::map<std::string, int> m_Nodes, m_Cells, m_Positions;
	int m_nChecks = 0;
	int m_nFail = 0;
};

struct RunResult
{
	std::vector<std::string> m_Trace;
	std::vector<std::string> m_Results;
};

// Runs "Run" once: what it traced and which results the debugger heard.
RunResult RunOnce( IZeltoGraphInstance_TestDomain &td, ResultRecorder &recorder )
{
	const size_t nTraced = tdkit::Trace( td ).size();
	recorder.m_Results.clear();
	EXPECT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	const std::vector<std::string> trace = tdkit::Trace( td );
	return { std::vector<std::string>( trace.begin() + std::ptrdiff_t( nTraced ), trace.end() ), recorder.m_Results };
}

using Lines = std::vector<std::string>;

TEST( SelectorTrace, TheBestOutflowSelectorWeighsValidityAndLimitRules )
{
	struct Case
	{
		const char *m_pszWhat;
		const char *m_pszCheckType;
		std::vector<std::pair<std::string, bool>> m_Valid;
		std::vector<OutflowSpec> m_Outflows;
		Lines m_Trace, m_Results;
	};
	const Case cases[] = {
		{ "without requirements the first outflow", "SORT_BY_NUMBER_OF_VALID_CRITERIA", {}, { { "a", {} }, { "b", {} } }, { "a" }, { "selector pass" } },
		{ "counts 1, 2, 2: the most passing rules, the earliest among equals",
			"SORT_BY_NUMBER_OF_VALID_CRITERIA",
			{ { "v1", true }, { "v2", true }, { "v3", true } },
			{ { "a", { "v1" } }, { "b", { "v1", "v2" } }, { "c", { "v2", "v3" } } },
			{ "b" },
			{ "v1 pass", "v1 pass", "v2 pass", "v2 pass", "v3 pass", "selector pass" } },
		{ "counts 1, 2, 2 by position: the first",
			"SORT_BY_OUTFLOW_INDEX",
			{ { "v1", true }, { "v2", true }, { "v3", true } },
			{ { "a", { "v1" } }, { "b", { "v1", "v2" } }, { "c", { "v2", "v3" } } },
			{ "a" },
			{ "v1 pass", "v1 pass", "v2 pass", "v2 pass", "v3 pass", "selector pass" } },
		{ "one failing rule disqualifies whatever passes beside it",
			"SORT_BY_NUMBER_OF_VALID_CRITERIA",
			{ { "yes", true }, { "no", false } },
			{ { "a", { "yes", "no" } }, { "b", {} } },
			{ "b" },
			{ "yes pass", "no fail", "selector pass" } },
		{ "nothing qualifies: the frame ends and the selector fails",
			"SORT_BY_NUMBER_OF_VALID_CRITERIA",
			{ { "no", false } },
			{ { "a", { "no" } } },
			{},
			{ "no fail", "selector fail" } },
		{ "an empty list: the frame ends", "SORT_BY_OUTFLOW_INDEX", {}, {}, {}, { "selector fail" } },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pszWhat );
		ResultRecorder recorder;
		SelectorGraph graph( recorder );
		for ( const auto &[ name, bValid ] : c.m_Valid )
			graph.Valid( name, bValid );
		graph.PickBest( c.m_pszCheckType, c.m_Outflows );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph.Graph() );
		td.GetGraphInstance()->SetDebugger( &recorder );
		const RunResult run = RunOnce( td, recorder );
		EXPECT_EQ( run.m_Trace, c.m_Trace );
		EXPECT_EQ( run.m_Results, c.m_Results );
		EXPECT_FALSE( td.HasYieldedCursors() );
		EXPECT_EQ( recorder.m_nEndsWithCriteria, 0 );
		td.GetGraphInstance()->SetDebugger( nullptr );
	}
}

TEST( SelectorTrace, TheInlineSkipSelectorTakesTheFirstPassingOutflow )
{
	struct Case
	{
		const char *m_pszWhat;
		bool m_bAnd;
		std::vector<OutflowSpec> m_Outflows;
		Lines m_Trace, m_Results;
	};
	const Case cases[] = {
		{ "or: one passing rule is enough", false, { { "a", { "no", "yes" } }, { "b", {} } }, { "a" }, { "no fail", "yes pass", "inline pass" } },
		{ "and: every rule must pass; later outflows are looked at only when needed",
			true,
			{ { "a", { "no", "yes" } }, { "b", { "yes" } }, { "c", {} } },
			{ "b" },
			{ "no fail", "yes pass", "yes pass", "inline pass" } },
		{ "nothing passes: the fail outflow", true, { { "a", { "no" } } }, { "fail" }, { "no fail", "inline fail" } },
		{ "an empty list: the fail outflow", false, {}, { "fail" }, { "inline fail" } },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pszWhat );
		ResultRecorder recorder;
		SelectorGraph graph( recorder );
		graph.Valid( "no", false );
		graph.Valid( "yes", true );
		graph.InlineSkip( c.m_bAnd, c.m_Outflows );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph.Graph() );
		td.GetGraphInstance()->SetDebugger( &recorder );
		const RunResult run = RunOnce( td, recorder );
		EXPECT_EQ( run.m_Trace, c.m_Trace );
		EXPECT_EQ( run.m_Results, c.m_Results );
		EXPECT_EQ( recorder.m_nEndsWithCriteria, 0 );
		td.GetGraphInstance()->SetDebugger( nullptr );
	}
}

// A limited step is taken until its count reaches the limit; the count is the instance's, shared by its cursors, and
// only committed steps count. The limit result is reported before the validity rules (best selector) or after them
// (inline selector).
TEST( SelectorTrace, LimitCountsDisqualifyOutflowsOnceTheirStepsAreTaken )
{
	ResultRecorder recorder;
	SelectorGraph graph( recorder );
	graph.Limit( "twice", 2 );
	graph.Limit( "never", 0 );
	graph.Valid( "yes", true );
	graph.PickBest( "SORT_BY_OUTFLOW_INDEX",
		{ { "blocked", { "never" }, { "never" } }, { "limited", { "twice", "yes" }, { "twice" } }, { "fallback", {}, {} } } );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph.Graph() );
	IZeltoGraphInstance_TestDomain &other = kit.Create( graph.Graph() );
	td.GetGraphInstance()->SetDebugger( &recorder );

	const Lines limitedTaken = { "never fail", "twice pass", "yes pass", "selector pass" };
	const Lines limitedSpent = { "never fail", "twice fail", "yes pass", "selector pass" };
	RunResult run = RunOnce( td, recorder );
	EXPECT_EQ( run.m_Trace, Lines{ "limited" } );
	EXPECT_EQ( run.m_Results, limitedTaken );
	EXPECT_EQ( RunOnce( td, recorder ).m_Trace, Lines{ "limited" } );
	run = RunOnce( td, recorder );
	EXPECT_EQ( run.m_Trace, Lines{ "fallback" } );
	EXPECT_EQ( run.m_Results, limitedSpent );
	EXPECT_EQ( RunOnce( td, recorder ).m_Trace, Lines{ "fallback" } );
	// Another instance of the same graph counts for itself.
	EXPECT_EQ( RunOnce( other, recorder ).m_Trace, Lines{ "limited" } );
	td.GetGraphInstance()->SetDebugger( nullptr );
}

// Two limit requirements on one outflow: the first one decides, the second is not looked at.
TEST( SelectorTrace, OnlyTheFirstLimitOfAnOutflowCounts )
{
	for ( const bool bSpentFirst : { false, true } )
	{
		SCOPED_TRACE( bSpentFirst ? "the first is spent" : "the second is spent" );
		ResultRecorder recorder;
		SelectorGraph graph( recorder );
		graph.Limit( "first", bSpentFirst ? 0 : 5 );
		graph.Limit( "second", bSpentFirst ? 5 : 0 );
		graph.InlineSkip( false, { { "a", { "first", "second" } }, { "b", {} } } );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph.Graph() );
		td.GetGraphInstance()->SetDebugger( &recorder );
		const RunResult run = RunOnce( td, recorder );
		EXPECT_EQ( run.m_Trace, Lines{ bSpentFirst ? "b" : "a" } );
		EXPECT_EQ( run.m_Results, bSpentFirst ? ( Lines{ "first fail", "inline pass" } ) : ( Lines{ "first pass", "inline pass" } ) );
		td.GetGraphInstance()->SetDebugger( nullptr );
	}
}

// The count travels with a saved instance: the restored one goes on where the saved one stood.
TEST( SelectorTrace, LimitCountsSurviveASaveAndRestore )
{
	ResultRecorder recorder;
	SelectorGraph graph( recorder );
	graph.Limit( "twice", 2 );
	graph.PickBest( "SORT_BY_NUMBER_OF_VALID_CRITERIA", { { "limited", { "twice" }, { "twice" } }, { "fallback", {}, {} } } );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &saved = kit.Create( graph.Graph() );
	EXPECT_EQ( RunOnce( saved, recorder ).m_Trace, Lines{ "limited" } );

	graphdef_testing::CDocument document;
	{
		COV3TransferSaveContext context;
		CZeltoInterfaceHelpers_Save_NoOp interfaces( context );
		document.Root()->MakeEmptyTable();
		context.PushNode( document.Root() );
		saved.GetGraphInstance()->SaveInstanceState( context );
		context.PopNode();
		ASSERT_TRUE( context.IsOk() ) << context.GetErrorString();
	}
	const std::string text = document.Describe();
	EXPECT_NE( text.find( "m_nCurrentCount: 1" ), std::string::npos ) << text;
	kit.Destroy( saved );

	IZeltoGraphInstance_TestDomain &restored = kit.Create( graph.Graph() );
	{
		COV3TransferLoadContext context;
		CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
		context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), interfaces.ResourceLoadInterface() );
		context.PushNode( document.Root() );
		restored.GetGraphInstance()->LoadInstanceState( context, false );
		context.PopNode();
		EXPECT_STREQ( context.GetErrorString(), "" );
	}
	EXPECT_EQ( RunOnce( restored, recorder ).m_Trace, Lines{ "limited" } );
	EXPECT_EQ( RunOnce( restored, recorder ).m_Trace, Lines{ "fallback" } );
}

// Entries the compiled graph got wrong (a node without requirement cell, a position outside the store) are no
// criteria at all and are warned about; the outflow is judged on what is left.
TEST( SelectorTrace, BadRequirementEntriesCountAsNoCriteriaAndWarn )
{
	ResultRecorder recorder;
	SelectorGraph graph( recorder );
	graph.Valid( "no", false );
	graph.NoCell( "nocell", 777 );
	graph.ValidUnchecked( "unchecked" );
	graph.PickBest( "SORT_BY_NUMBER_OF_VALID_CRITERIA", { { "a", { "nocell" } }, { "b", { "no" } }, { "c", { "unchecked" } } } );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph.Graph() );
	td.GetGraphInstance()->SetDebugger( &recorder );
	const RunResult run = RunOnce( td, recorder );
	EXPECT_EQ( run.m_Trace, Lines{ "a" } );
	EXPECT_EQ( run.m_Results, ( Lines{ "no fail", "selector pass" } ) );
	ASSERT_EQ( recorder.m_Warnings.size(), 2u );
	EXPECT_NE( recorder.m_Warnings[ 0 ].find( "outflow 0 names requirement node 777" ), std::string::npos ) << recorder.m_Warnings[ 0 ];
	EXPECT_NE( recorder.m_Warnings[ 1 ].find( "outflow 2 names no stored criteria" ), std::string::npos ) << recorder.m_Warnings[ 1 ];
	td.GetGraphInstance()->SetDebugger( nullptr );
}

} // namespace
