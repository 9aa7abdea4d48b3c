// Requirements and selectors driven through the test domain: graphs check their requirement nodes, let a selector
// choose an outflow (each traces its name, a taken limited step commits its limit), and the trace and the results a
// recording debugger hears must match. Limit counts live in the instance, also across a save and restore.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cells/selector_graph_testing.h"
#include "graphdef/graphdef_documents.h"
#include "testkit.h"
#include "zelto_system/runtime/graph_instance.h"

namespace
{

using namespace selector_testing;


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
		const RunResult run = RunOnFreshInstance( graph, recorder );
		EXPECT_EQ( run.m_Trace, c.m_Trace );
		EXPECT_EQ( run.m_Results, c.m_Results );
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
		const RunResult run = RunOnFreshInstance( graph, recorder );
		EXPECT_EQ( run.m_Trace, c.m_Trace );
		EXPECT_EQ( run.m_Results, c.m_Results );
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
		const RunResult run = RunOnFreshInstance( graph, recorder );
		EXPECT_EQ( run.m_Trace, Lines{ bSpentFirst ? "b" : "a" } );
		EXPECT_EQ( run.m_Results, bSpentFirst ? ( Lines{ "first fail", "inline pass" } ) : ( Lines{ "first pass", "inline pass" } ) );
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
	tdkit::SaveInstance( *saved.GetGraphInstance(), document );
	const std::string text = document.Describe();
	EXPECT_NE( text.find( "m_nCurrentCount: 1" ), std::string::npos ) << text;
	kit.Destroy( saved );

	IZeltoGraphInstance_TestDomain &restored = kit.Create( graph.Graph() );
	EXPECT_EQ( tdkit::RestoreInstance( *restored.GetGraphInstance(), document.Root() ), "" );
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

// A criteria record counts only for the node it was stored for, and as what the cell that stored it made: a position
// at another node's record is no record (and warned about), and of two cells sharing a node id each record is read
// by its own cell's kind.
TEST( SelectorTrace, ARecordCountsOnlyForItsNodeAndAsItsOwnCellsKind )
{
	struct Case
	{
		const char *m_pszWhat;
		std::function<void( SelectorGraph & )> m_Build;
		Lines m_Trace, m_Results;
		const char *m_pszWarning; // the one warning, or null for none
	};
	const Case cases[] = {
		{ "best: a validity rule's position at a failing limit record is no rule",
			[]( SelectorGraph &graph ) {
				graph.Limit( "used", 0 );
				graph.Valid( "yes", true );
				graph.PickBest( "SORT_BY_OUTFLOW_INDEX", { { "a", { "yes" }, {}, { 0 } }, { "b", { "yes" } } } );
			},
			{ "a" }, { "yes pass", "selector pass" }, "outflow 0 names position 0 for requirement node" },
		{ "inline: the same, and the outflow with no rule left is taken",
			[]( SelectorGraph &graph ) {
				graph.Limit( "used", 0 );
				graph.Valid( "yes", true );
				graph.InlineSkip( true, { { "a", { "yes" }, {}, { 0 } } } );
			},
			{ "a" }, { "inline pass" }, "which holds the criteria of node" },
		{ "inline: a validity cell and a limit cell of one node each count as their kind",
			[]( SelectorGraph &graph ) {
				graph.Valid( "yes", true );
				graph.ShareNodeOf( "yes" );
				graph.Limit( "used", 0 );
				graph.InlineSkip( false, { { "a", { "yes", "used" } } } );
			},
			{ "fail" }, { "yes+used pass", "yes+used fail", "inline fail" }, nullptr },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pszWhat );
		ResultRecorder recorder;
		SelectorGraph graph( recorder );
		c.m_Build( graph );
		const RunResult run = RunOnFreshInstance( graph, recorder );
		EXPECT_EQ( run.m_Trace, c.m_Trace );
		EXPECT_EQ( run.m_Results, c.m_Results );
		ASSERT_EQ( recorder.m_Warnings.size(), c.m_pszWarning ? 1u : 0u );
		if ( c.m_pszWarning )
		{
			EXPECT_NE( recorder.m_Warnings[ 0 ].find( c.m_pszWarning ), std::string::npos ) << recorder.m_Warnings[ 0 ];
		}
	}
}

} // namespace
