// Graphs of requirements and selectors for the test domain: "Run" checks each requirement node in the order the
// test adds it (its position in the cursor's requirement store), then runs the selector; each outflow traces its
// name and commits the limits it names. A recording debugger hears the requirement results by the nodes' names.
//
//   selector_testing::ResultRecorder recorder;
//   selector_testing::SelectorGraph graph( recorder );
//   graph.Valid( "yes", true );
//   graph.PickBest( "SORT_BY_OUTFLOW_INDEX", { { "a", { "yes" } }, { "b", {} } } );
//   IZeltoGraphInstance_TestDomain &td = kit.Create( graph.Graph() );
//   td.GetGraphInstance()->SetDebugger( &recorder );
//   RunOnce( td, recorder ) gives the trace { "a" } and the results { "yes pass", "selector pass" }.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/quiet_debugger.h"
#include "support/test_domain_kit.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/test_domains/test_domain_interface.h"

namespace selector_testing
{

using graphkit::Array;
using graphkit::Bool;
using graphkit::Code;
using graphkit::Doc;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

inline Doc Map( std::vector<std::pair<std::string, Doc>> inputs = {} )
{
	return Table( { { "m_Inparams", Table( std::move( inputs ) ) }, { "m_Outparams", Table( {} ) } } );
}

inline Doc At( int nChunk, int nInstruction ) { return Table( { { "m_nDestChunk", Int( nChunk ) }, { "m_nInstruction", Int( nInstruction ) } } ); }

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
	std::vector<int> m_Positions = {};       // when given, the store positions it names (a compiled graph gone wrong)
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
		const int r = m_Run.Const( "ZVAL_BOOL", Bool( bValid ) );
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
	// The next requirement added takes the node id of that one (the one added first is the node's first cell); the
	// debugger names the node "<first>+<next>".
	void ShareNodeOf( const std::string &name ) { m_ShareNodeOf = name; }
	// An example criteria node checked with the three values.
	void Criteria( const std::string &name, double fl1, double fl2, bool bMyBool )
	{
		const int nNode = AddNode( name );
		m_Cells[ name ] = m_Graph.Builder().AddCell( Table( { { "_class", Text( "CZeltoCell_ExampleCriteria" ) }, { "m_nEditorNodeID", Int( nNode ) } } ) );
		const int a = m_Run.Float( fl1 ), b = m_Run.Float( fl2 );
		const int r = m_Run.Const( "ZVAL_BOOL", Bool( bMyBool ) );
		Invoke( "CZeltoCell_ExampleCriteria::CheckRequirement", m_Cells[ name ], nNode,
			Map( { { "m_flFloatValue1", Int( a ) }, { "m_flFloatValue2", Int( b ) }, { "m_bMyBool", Int( r ) } } ) );
		m_Positions[ name ] = m_nChecks++;
	}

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

	// The example selector over the outflows.
	void ExampleSelector( const std::vector<OutflowSpec> &outflows )
	{
		Selector( "CZeltoCell_ExampleSelector::ProcessSelector", outflows, [ & ]( int nNode, const Doc &list ) {
			return Table( { { "_class", Text( "CZeltoCell_ExampleSelector" ) }, { "m_nEditorNodeID", Int( nNode ) }, { "m_OutflowList", list } } );
		} );
	}

	tdkit::TestGraph &Graph() { return m_Graph; }

private:
	int AddNode( const std::string &name )
	{
		if ( !m_ShareNodeOf.empty() )
		{
			const int nShared = m_Nodes.at( m_ShareNodeOf );
			m_Recorder.m_Names[ nShared ] += "+" + name;
			m_ShareNodeOf.clear();
			return m_Nodes[ name ] = nShared;
		}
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
				if ( outflow.m_Positions.empty() )
					positions.push_back( Int( it != m_Positions.end() ? it->second : 99 ) );
			}
			for ( const int nPosition : outflow.m_Positions )
				positions.push_back( Int( nPosition ) );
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
	std::string m_ShareNodeOf;
};

struct RunResult
{
	std::vector<std::string> m_Trace;
	std::vector<std::string> m_Results;
};

// Runs "Run" once: what it traced and which results the debugger heard.
inline RunResult RunOnce( IZeltoGraphInstance_TestDomain &td, ResultRecorder &recorder )
{
	const size_t nTraced = tdkit::Trace( td ).size();
	recorder.m_Results.clear();
	EXPECT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	const std::vector<std::string> trace = tdkit::Trace( td );
	return { std::vector<std::string>( trace.begin() + std::ptrdiff_t( nTraced ), trace.end() ), recorder.m_Results };
}

using Lines = std::vector<std::string>;

// Runs the graph once on a fresh instance with the recorder attached (every outcome above, and no criteria left on
// the cursor when its run ends).
inline RunResult RunOnFreshInstance( SelectorGraph &graph, ResultRecorder &recorder )
{
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph.Graph() );
	td.GetGraphInstance()->SetDebugger( &recorder );
	RunResult run = RunOnce( td, recorder );
	EXPECT_EQ( recorder.m_nEndsWithCriteria, 0 );
	EXPECT_FALSE( td.HasYieldedCursors() );
	td.GetGraphInstance()->SetDebugger( nullptr );
	return run;
}

} // namespace selector_testing
