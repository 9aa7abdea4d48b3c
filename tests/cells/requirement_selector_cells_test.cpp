// The requirement and selector cells as documents and bindings see them: criteria records and their class names,
// the selectors' outflow lists in documents, the check type by name or number, and a limit count without laid-out
// state or at the top of its range.
#include <climits>
#include <functional>
#include <string>

#include "graphdef/cells_testing.h"
#include "graphdef/graphdef_documents.h"
#include "runtime/runtime_testing.h"
#include "support/test_domain_kit.h"
#include "testkit.h"
#include "zelto_system/cells/requirement_cells.h"
#include "zelto_system/cells/selector_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/cursor_requirement_store.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/values/transfer_interfaces.h"

using namespace celltest;

namespace
{

using graphdef_testing::CDocument;
using graphkit::Array;
using graphkit::Doc;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

Doc Outflow( int nChunk, std::vector<Doc> ids, std::vector<Doc> positions )
{
	return Table( { { "m_Connection", Table( { { "m_nDestChunk", Int( nChunk ) }, { "m_nInstruction", Int( 0 ) } } ) },
		{ "m_DestinationFlowNodeID", Int( 9 ) }, { "m_RequirementNodeIDs", Array( std::move( ids ) ) },
		{ "m_nCursorStateBlockIndex", Array( std::move( positions ) ) } } );
}

} // namespace

// Each requirement cell makes criteria of its own class, created passing, named as the schema service knows them.
TEST_F( CellsTest, RequirementCellsMakeCriteriaOfTheirOwnClass )
{
	CellHolder<CZeltoCell_LimitCount> limit( g_SchemaClass_CZeltoCell_LimitCount );
	CellHolder<CZeltoCell_IsRequirementValid> valid( g_SchemaClass_CZeltoCell_IsRequirementValid );
	EXPECT_STREQ( limit->GetClassName(), "CZeltoCell_LimitCount" );
	EXPECT_EQ( limit->m_nLimitCount, 1 );
	EXPECT_STREQ( limit->GetRequirementStateClassName(), "CZeltoCell_LimitCount::Criteria_t" );
	EXPECT_STREQ( valid->GetRequirementStateClassName(), "CZeltoCell_IsRequirementValid::Criteria_t" );
	EXPECT_EQ( limit->GetInstanceStateLayout().m_nSize, 4u );
	EXPECT_EQ( limit->GetInstanceStateLayout().m_nAlignment, 4u );
	EXPECT_FALSE( valid->GetInstanceStateLayout().HasState() );

	void *pLimit = limit->CreateRequirementState();
	void *pValid = valid->CreateRequirementState();
	EXPECT_TRUE( static_cast<CZeltoCell_LimitCount::Criteria_t *>( pLimit )->m_bLimitCountPasses );
	EXPECT_TRUE( static_cast<CZeltoCell_IsRequirementValid::Criteria_t *>( pValid )->m_bIsValid );
	limit->DestroyRequirementState( pLimit );
	valid->DestroyRequirementState( pValid );
	limit->DestroyRequirementState( nullptr );

	// The check's argument is registered with the unit; its record names a dynamic signature.
	const ZeltoFunctionBinding_t &check = g_CZeltoCell_IsRequirementValid_Bindings[ 0 ];
	ASSERT_NE( check.m_pfnGetArgs, nullptr );
	EXPECT_EQ( check.m_pfnGetArgs().m_nCount, 1 );
	EXPECT_STREQ( check.m_pfnGetArgs().m_pParams[ 0 ].m_Name.m_pText, "m_bIsValid" );
	EXPECT_EQ( check.m_bDynamicSignature, 1 );
}

// The outflow lists load whole and save in their document form: ids one per node, positions packed.
TEST_F( CellsTest, SelectorOutflowListsGoThroughDocuments )
{
	CDocument source( Table( { { "_class", Text( "CZeltoCell_InlineNodeSkipSelector" ) }, { "m_nEditorNodeID", Int( 4 ) },
		{ "m_nFlowNodeID", Int( 7 ) }, { "m_bAnd", graphkit::Bool( true ) },
		{ "m_PassOutflow", Table( { { "m_Outflows", Array( { Outflow( 2, { Int( 11 ), Int( 12 ) }, { Int( 1 ), Int( 0 ) } ), Outflow( 3, {}, {} ) } ) } } ) },
		{ "m_FailOutflow", Table( { { "m_nDestChunk", Int( 5 ) }, { "m_nInstruction", Int( 1 ) } } ) } } ) );
	LoadedCell cell;
	ASSERT_EQ( LoadCell( cell, source.Root() ), "" );
	const auto &selector = *static_cast<const CZeltoCell_InlineNodeSkipSelector *>( cell.m_pCell );
	EXPECT_EQ( int32_t( selector.m_nFlowNodeID ), 7 );
	EXPECT_TRUE( selector.m_bAnd );
	ASSERT_EQ( selector.m_PassOutflow.m_Outflows.Count(), 2 );
	const OutflowWithRequirements_t &first = selector.m_PassOutflow.m_Outflows[ 0 ];
	EXPECT_EQ( first.m_Connection.m_nDestChunk, 2 );
	EXPECT_EQ( int32_t( first.m_DestinationFlowNodeID ), 9 );
	ASSERT_EQ( first.m_RequirementNodeIDs.Count(), 2 );
	EXPECT_EQ( int32_t( first.m_RequirementNodeIDs[ 1 ] ), 12 );
	ASSERT_EQ( first.m_nCursorStateBlockIndex.Count(), 2 );
	EXPECT_EQ( first.m_nCursorStateBlockIndex[ 0 ], 1 );
	EXPECT_EQ( selector.m_FailOutflow.m_nDestChunk, 5 );

	CDocument saved;
	ASSERT_EQ( SaveCell( cell.m_pCell, saved.Root() ), "" );
	EXPECT_EQ( MemberNames( *saved.Root() ),
		( std::vector<std::string>{ "_class", "m_nEditorNodeID", "m_nFlowNodeID", "m_bAnd", "m_PassOutflow", "m_FailOutflow" } ) );
	Orvane3 *pOutflow = saved.Root()->FindMember( N( "m_PassOutflow" ) )->FindMember( N( "m_Outflows" ) )->GetArrayElement( 0 );
	EXPECT_EQ( MemberNames( *pOutflow ),
		( std::vector<std::string>{ "m_Connection", "m_DestinationFlowNodeID", "m_RequirementNodeIDs", "m_nCursorStateBlockIndex" } ) );
	EXPECT_TRUE( pOutflow->FindMember( N( "m_nCursorStateBlockIndex" ) )->IsPackedArray() );
	EXPECT_TRUE( pOutflow->FindMember( N( "m_RequirementNodeIDs" ) )->IsGenericArray() );

	// And back: the same document.
	LoadedCell again;
	ASSERT_EQ( LoadCell( again, saved.Root() ), "" );
	CDocument resaved;
	ASSERT_EQ( SaveCell( again.m_pCell, resaved.Root() ), "" );
	EXPECT_EQ( resaved.Describe(), saved.Describe() );
}

// The check type is saved by name and read by name or number; absent, it is the default.
TEST_F( CellsTest, TheBestSelectorsCheckTypeByNameOrNumber )
{
	struct Case
	{
		Doc m_CheckType;
		ZeltoBestOutflowRules_t m_nExpected;
	};
	const Case cases[] = {
		{ Text( "SORT_BY_OUTFLOW_INDEX" ), SORT_BY_OUTFLOW_INDEX },
		{ Int( 1 ), SORT_BY_OUTFLOW_INDEX },
		{ Text( "SORT_BY_NUMBER_OF_VALID_CRITERIA" ), SORT_BY_NUMBER_OF_VALID_CRITERIA },
		{ graphkit::Null(), SORT_BY_NUMBER_OF_VALID_CRITERIA },
	};
	for ( const Case &c : cases )
	{
		CDocument source( Table( { { "_class", Text( "CZeltoCell_PickBestOutflowSelector" ) }, { "m_nCheckType", c.m_CheckType } } ) );
		LoadedCell cell;
		LoadCell( cell, source.Root() );
		const auto &selector = *static_cast<const CZeltoCell_PickBestOutflowSelector *>( cell.m_pCell );
		EXPECT_EQ( selector.m_nCheckType, c.m_nExpected ) << source.Describe();
		EXPECT_EQ( selector.m_OutflowList.m_Outflows.Count(), 0 );
	}
	CellHolder<CZeltoCell_PickBestOutflowSelector> byIndex( g_SchemaClass_CZeltoCell_PickBestOutflowSelector );
	byIndex->m_nCheckType = SORT_BY_OUTFLOW_INDEX;
	CDocument saved;
	ASSERT_EQ( SaveCell( byIndex.m_pCell, saved.Root() ), "" );
	EXPECT_EQ( graphdef_testing::Describe( saved.Root()->FindMember( N( "m_nCheckType" ) ) ), "\"SORT_BY_OUTFLOW_INDEX\"" );
}

// A limit cell whose state was not laid out touches no storage: its check passes as if nothing were counted and its
// commit counts nothing. A count at the top of its range stays there.
TEST( RequirementCells, LimitCountsWithoutStateOrAtTheTopOfTheirRange )
{
	tdkit::TestGraph graph;
	graph.Method( "Run" );
	graph.Builder().AddCell( Table( { { "_class", Text( "CZeltoCell_LimitCount" ) }, { "m_nEditorNodeID", Int( 90 ) }, { "m_nLimitCount", Int( INT32_MAX ) } } ) );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	CBaseZeltoGraphInstance *pInstance = td.GetGraphInstance();
	runtime_testing::CursorPtr pCursor( pInstance->CreateCursor( nullptr ) );

	// The graph's own limit cell (the one a released criteria record goes back to).
	CZeltoCell_LimitCount *pCell = nullptr;
	for ( CZeltoCell_Base *pEach : const_cast<CZeltoGraphDef *>( td.GetGraphDef() )->m_Cells )
	{
		if ( pEach->IsA( "CZeltoCell_LimitCount" ) )
			pCell = static_cast<CZeltoCell_LimitCount *>( pEach );
	}
	ASSERT_NE( pCell, nullptr );
	const ZeltoFunctionBinding_t &check = g_CZeltoCell_LimitCount_Bindings[ 0 ];
	const ZeltoFunctionBinding_t &commit = g_CZeltoCell_LimitCount_Bindings[ 1 ];
	ZeltoHostInterfaceSet_t hosts;
	auto Invoke = [ & ]( const ZeltoFunctionBinding_t &binding, void *pObject ) {
		return binding.m_pfnInvoke( pInstance, pCursor.get(), pObject, &hosts, nullptr, 0, nullptr );
	};
	auto LastCheckPasses = [ & ]() {
		const ZeltoCursorRequirementStore_t *pStore = pCursor->GetRequirementStore();
		const bool bPasses = pStore && static_cast<const CZeltoCell_LimitCount::Criteria_t *>( pStore->m_States[ pStore->m_States.Count() - 1 ] )->m_bLimitCountPasses;
		pCursor->ReleaseRequirementStates();
		return bPasses;
	};
	EXPECT_EQ( Invoke( check, nullptr ), ZELTO_INVOKE_TARGET_MISSING );
	EXPECT_EQ( Invoke( commit, nullptr ), ZELTO_INVOKE_TARGET_MISSING );

	// Its state taken away, as if it had never been laid out.
	const uint16_t nOffset = pCell->m_nInstanceStateOffset.m_Value;
	pCell->m_nInstanceStateOffset.m_Value = ZELTO_STORAGE_OFFSET_NONE;
	EXPECT_EQ( ZeltoCellInstanceState( *pCell, pInstance ), nullptr );
	const std::vector<uint8_t> storage( pInstance->GetStorage(), pInstance->GetStorage() + pInstance->GetStorageSize() );
	pCell->m_nLimitCount = 1;
	EXPECT_EQ( Invoke( commit, pCell ), ZELTO_INVOKE_OK );
	EXPECT_EQ( Invoke( check, pCell ), ZELTO_INVOKE_OK );
	EXPECT_TRUE( LastCheckPasses() );
	EXPECT_EQ( std::vector<uint8_t>( pInstance->GetStorage(), pInstance->GetStorage() + pInstance->GetStorageSize() ), storage );
	pCell->m_nInstanceStateOffset.m_Value = nOffset;

	// Laid out, at INT32_MAX (as a restored document may hold it): a commit keeps it there, and the check fails even
	// against the largest limit.
	CZeltoCell_LimitCount::InstanceState_t *pState = ZeltoCellInstanceState( *pCell, pInstance );
	ASSERT_NE( pState, nullptr );
	EXPECT_EQ( pState->m_nCurrentCount, 0 );
	pState->m_nCurrentCount = INT32_MAX;
	pCell->m_nLimitCount = INT32_MAX;
	EXPECT_EQ( Invoke( commit, pCell ), ZELTO_INVOKE_OK );
	EXPECT_EQ( pState->m_nCurrentCount, INT32_MAX );
	EXPECT_EQ( Invoke( check, pCell ), ZELTO_INVOKE_OK );
	EXPECT_FALSE( LastCheckPasses() );
}
