// The example criteria and selector: the criteria's values stored by each check, and the selector following the
// outflow they score highest, traced through the test domain.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cells/selector_graph_testing.h"
#include "graphdef/cells_testing.h"
#include "testkit.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/test_domains/example_selector_cells.h"

namespace
{

using namespace selector_testing;

// Values of one criteria cell. The cases score it as m_fl1 + m_fl2, and a cleared m_bMyBool bars
// it whatever the sum. Outflows refer to it by m_Name.
struct CriteriaSpec
{
	std::string m_Name;
	double m_fl1, m_fl2;
	bool m_bMyBool;
};

TEST( ExampleSelectorTrace, TheSelectorFollowsTheHighestScore )
{
	struct Case
	{
		const char *m_pszWhat;
		std::vector<CriteriaSpec> m_Criteria; // checked in this order
		// List order matters: on equal scores the earlier outflow wins. An outflow that names no
		// criteria scores 0.
		std::vector<OutflowSpec> m_Outflows;
		// m_Trace holds the name of the outflow followed and is empty when the frame ends.
		// m_Results holds the selector's own pass or fail; the criteria cells add no line to it.
		Lines m_Trace, m_Results;
	};
	// In the first row c1 gives 1 + 2 = 3 and c2 gives 2 + 2 = 4, so "b" is followed. In the
	// position row the records lie in the order high 5, low 1, mid 2. "a" names low first and so
	// scores 1, and "b" wins with 2; reading high's record for "a" would give 5 and turn the
	// result round.
	const Case cases[] = {
		{ "the higher sum", { { "c1", 1, 2, true }, { "c2", 2, 2, true } }, { { "a", { "c1" } }, { "b", { "c2" } } }, { "b" }, { "selector pass" } },
		{ "equal scores keep the earlier", { { "c1", 1, 1, true }, { "c2", 2, 0, true } }, { { "a", { "c1" } }, { "b", { "c2" } } }, { "a" }, { "selector pass" } },
		{ "a cleared flag is never followed", { { "c1", 9, 9, false }, { "c2", 0, 1, true } }, { { "a", { "c1" } }, { "b", { "c2" } } }, { "b" },
			{ "selector pass" } },
		{ "a score of -1.5 is never followed: the frame ends", { { "c1", -1, -0.5, true } }, { { "a", { "c1" } } }, {}, { "selector fail" } },
		{ "no criteria score 0, above a negative score", { { "c1", -0.5, 0, true } }, { { "a", { "c1" } }, { "b", {} } }, { "b" }, { "selector pass" } },
		{ "no criteria score 0, not above 0", { { "c1", 0, 0, true } }, { { "a", { "c1" } }, { "b", {} } }, { "a" }, { "selector pass" } },
		{ "an outflow's first criteria decide, at the position stored for them",
			{ { "high", 5, 0, true }, { "low", 1, 0, true }, { "mid", 2, 0, true } },
			{ { "a", { "low", "high" } }, { "b", { "mid" } } },
			{ "b" },
			{ "selector pass" } },
		{ "an empty list: the frame ends", {}, {}, {}, { "selector fail" } },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pszWhat );
		// A recorder for each row keeps the results and warnings of one case out of the next.
		ResultRecorder recorder;
		SelectorGraph graph( recorder );
		// Criteria go in before the selector, which names them; the order of these calls fixes the
		// position of each record.
		for ( const CriteriaSpec &criteria : c.m_Criteria )
			graph.Criteria( criteria.m_Name, criteria.m_fl1, criteria.m_fl2, criteria.m_bMyBool );
		graph.ExampleSelector( c.m_Outflows );
		const RunResult run = RunOnFreshInstance( graph, recorder );
		// Both checks are needed: "selector pass" is the same whichever outflow was followed, and
		// only the trace tells them apart.
		EXPECT_EQ( run.m_Trace, c.m_Trace );
		EXPECT_EQ( run.m_Results, c.m_Results );
		// The empty list and outflows without criteria must be quiet too: neither counts as a bad
		// reference.
		EXPECT_TRUE( recorder.m_Warnings.empty() );
	}
}

// An outflow whose limit fails is skipped before its criteria are read; a taken limited step commits its limit.
TEST( ExampleSelectorTrace, LimitsAreCheckedBeforeTheCriteria )
{
	ResultRecorder recorder;
	SelectorGraph graph( recorder );
	graph.Limit( "once", 1 );
	graph.Criteria( "best", 5, 5, true );
	graph.Criteria( "good", 1, 1, true );
	graph.ExampleSelector( { { "limited", { "once", "best" }, { "once" } }, { "other", { "good" } } } );
	// Both runs need one instance, because the limit used up by the first must still be used up in
	// the second. RunOnFreshInstance would start the count again.
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph.Graph() );
	td.GetGraphInstance()->SetDebugger( &recorder );
	RunResult run = RunOnce( td, recorder );
	// Both outflows are open in the first run, and "limited" wins with 5 + 5 = 10 against 1 + 1 =
	// 2.
	EXPECT_EQ( run.m_Trace, Lines{ "limited" } );
	EXPECT_EQ( run.m_Results, ( Lines{ "once pass", "selector pass" } ) );
	run = RunOnce( td, recorder );
	// "limited" would still score 10, so "other" shows that the failed limit took it out before
	// any scores were compared.
	EXPECT_EQ( run.m_Trace, Lines{ "other" } );
	EXPECT_EQ( run.m_Results, ( Lines{ "once fail", "selector pass" } ) );
	// The instance was given a plain pointer to the local recorder, so it is taken back while both
	// exist. The checks above are EXPECTs, which do not leave the test early; an ASSERT among them
	// could skip this line.
	td.GetGraphInstance()->SetDebugger( nullptr );
}

// The example's criteria are larger than a limit's record: a position at a limit record is no criteria (warned), and
// a criteria record whose cell shares its node id with a limit cell is read as criteria, never as a limit.
TEST( ExampleSelectorTrace, OnlyRecordsOfTheNamedNodeAndOfItsCriteriaKindAreRead )
{
	ResultRecorder recorder;
	SelectorGraph atLimit( recorder );
	// The limit comes first so that its record lies at position 0 and the criteria's after it.
	atLimit.Limit( "once", 1 );
	atLimit.Criteria( "c", 5, 5, true );
	// Both outflows name "c", but the last list of "a" replaces its stored position with 0, the
	// limit's record. Read properly, both would score 10 and the tie would go to "a"; following
	// "b" proves that "a" was dropped.
	atLimit.ExampleSelector( { { "a", { "c" }, {}, { 0 } }, { "b", { "c" } } } );
	RunResult run = RunOnFreshInstance( atLimit, recorder );
	EXPECT_EQ( run.m_Trace, Lines{ "b" } );
	EXPECT_EQ( run.m_Results, Lines{ "selector pass" } );
	// An ASSERT, since the next check reads element 0.
	ASSERT_EQ( recorder.m_Warnings.size(), 1u );
	EXPECT_NE( recorder.m_Warnings[ 0 ].find( "outflow 0 names position 0 for requirement node" ), std::string::npos ) << recorder.m_Warnings[ 0 ];

	ResultRecorder sharedRecorder;
	SelectorGraph shared( sharedRecorder );
	shared.Limit( "once", 1 );
	// Called between the two cells so that "c" gets the node id of "once".
	shared.ShareNodeOf( "once" );
	shared.Criteria( "c", 5, 5, true );
	// "b" scores 0 without criteria, so "a" is followed only if the shared-node record is read as
	// criteria worth 10.
	shared.ExampleSelector( { { "a", { "c" } }, { "b", {} } } );
	run = RunOnFreshInstance( shared, sharedRecorder );
	EXPECT_EQ( run.m_Trace, Lines{ "a" } );
	EXPECT_EQ( run.m_Results, Lines{ "selector pass" } );
	EXPECT_TRUE( sharedRecorder.m_Warnings.empty() );
}

} // namespace

// The cells as bindings and documents see them.
using celltest::CellsTest;

TEST_F( CellsTest, TheExampleCellsBindingsAndDocuments )
{
	celltest::CellHolder<CZeltoCell_ExampleCriteria> criteria( g_SchemaClass_CZeltoCell_ExampleCriteria );
	EXPECT_STREQ( criteria->GetRequirementStateClassName(), "CZeltoCell_ExampleCriteria::Criteria_t" );
	// The state is made by the cell and goes back to the same cell to be destroyed. The cast
	// relies on the class name checked just above.
	auto *pState = static_cast<CZeltoCell_ExampleCriteria::Criteria_t *>( criteria->CreateRequirementState() );
	EXPECT_EQ( pState->m_flFloatValue1, 0.0f );
	EXPECT_EQ( pState->m_flFloatValue2, 0.0f );
	// The flag starts true, so a state with no values stored yet scores 0 and is not barred.
	EXPECT_TRUE( pState->m_bMyBool );
	criteria->DestroyRequirementState( pState );
	// Destroying a null state must be harmless.
	criteria->DestroyRequirementState( nullptr );

	const ZeltoFunctionBinding_t &check = g_CZeltoCell_ExampleCriteria_Bindings[ 0 ];
	ASSERT_NE( check.m_pfnGetArgs, nullptr );
	const ZeltoBindingParamList_t args = check.m_pfnGetArgs();
	// Must hold before the parameters at 1 and 2 are read.
	ASSERT_EQ( args.m_nCount, 3 );
	EXPECT_STREQ( args.m_pParams[ 2 ].m_Name.m_pText, "m_bMyBool" );
	EXPECT_EQ( args.m_pParams[ 1 ].m_Type.m_nType, ZVAL_FLOAT );
	EXPECT_EQ( check.m_bDynamicSignature, 1 );

	graphdef_testing::CDocument saved;
	ASSERT_EQ( celltest::SaveCell( criteria.m_pCell, saved.Root() ), "" );
	// The floats and the flag are arguments of the check and part of its state, not members of the
	// cell, so a saved cell does not contain them.
	EXPECT_EQ( celltest::MemberNames( *saved.Root() ), ( std::vector<std::string>{ "_class", "m_nEditorNodeID" } ) );
	celltest::CellHolder<CZeltoCell_ExampleSelector> selector( g_SchemaClass_CZeltoCell_ExampleSelector );
	selector->m_OutflowList.SetOutflowCount( 2 );
	graphdef_testing::CDocument savedSelector;
	ASSERT_EQ( celltest::SaveCell( selector.m_pCell, savedSelector.Root() ), "" );
	EXPECT_EQ( celltest::MemberNames( *savedSelector.Root() ), ( std::vector<std::string>{ "_class", "m_nEditorNodeID", "m_OutflowList" } ) );
	celltest::LoadedCell loaded;
	ASSERT_EQ( celltest::LoadCell( loaded, savedSelector.Root() ), "" );
	// The two outflows were never filled in, so this shows that the list keeps its length through
	// saving and loading even with empty entries.
	EXPECT_EQ( static_cast<const CZeltoCell_ExampleSelector *>( loaded.m_pCell )->m_OutflowList.m_Outflows.Count(), 2 );
}
