// The observable cells as their documents and bindings see them: the condition record with its dependency lists,
// the switch's instance state, and its debug info.
#include "graphdef/cells_testing.h"
#include "testkit.h"
#include "zelto_system/cells/boolean_switch_state_cell.h"
#include "zelto_system/cells/wait_for_observable_cell.h"

using namespace celltest;

// The wait cell's condition and resume point go out in member order and come back whole; the dependency lists are
// integer arrays, the 16-bit references read with their width's range check.
TEST_F( CellsTest, AWaitUntilCellRoundTripsItsConditionAndItsDependencyLists )
{
	Document source;
	TableBuilder cell = source.Cell( "CZeltoCell_WaitForObservable" );
	cell.Int( "m_nEditorNodeID", 7 );
	TableBuilder condition = cell.Table( "m_Condition" );
	condition.Table( "m_EvaluateConnection" ).Int( "m_nDestChunk", 2 ).Int( "m_nInstruction", 5 );
	Orvane3 *pVars = condition.Add( "m_DependentObservableVars" );
	pVars->SetArrayCount( 2 );
	pVars->GetArrayElement( 0 )->SetInt32( 3 );
	pVars->GetArrayElement( 1 )->SetInt32( 0 );
	Orvane3 *pReferences = condition.Add( "m_DependentObservableBlackboardReferences" );
	pReferences->SetArrayCount( 1 );
	pReferences->GetArrayElement( 0 )->SetInt32( 1 );
	cell.Table( "m_OnTrue" ).Int( "m_nDestChunk", 2 ).Int( "m_nInstruction", 1 );

	LoadedCell loaded;
	ASSERT_EQ( LoadCell( loaded, source.Root() ), "" );
	const auto &wait = *static_cast<const CZeltoCell_WaitForObservable *>( loaded.m_pCell );
	EXPECT_EQ( wait.m_Condition.m_EvaluateConnection.m_nDestChunk, 2 );
	EXPECT_EQ( wait.m_Condition.m_EvaluateConnection.m_nInstruction, 5 );
	ASSERT_EQ( wait.m_Condition.m_DependentObservableVars.Count(), 2 );
	EXPECT_EQ( wait.m_Condition.m_DependentObservableVars[ 0 ].m_Value, 3 );
	ASSERT_EQ( wait.m_Condition.m_DependentObservableBlackboardReferences.Count(), 1 );
	EXPECT_EQ( wait.m_Condition.m_DependentObservableBlackboardReferences[ 0 ].m_Value, 1 );
	EXPECT_EQ( wait.m_OnTrue.m_nInstruction, 1 );

	Document saved;
	COV3TransferSaveContext context;
	SavePolymorphicCellToOV3( context, saved.Root(), loaded.m_pCell );
	EXPECT_TRUE( context.IsOk() ) << context.GetErrorString();
	EXPECT_EQ( MemberNames( *saved.Root() ), ( std::vector<std::string>{ "_class", "m_nEditorNodeID", "m_Condition", "m_OnTrue" } ) );
	const Orvane3 *pCondition = saved.Root()->FindMember( N( "m_Condition" ) );
	ASSERT_NE( pCondition, nullptr );
	EXPECT_EQ( MemberNames( *pCondition ),
		( std::vector<std::string>{ "m_EvaluateConnection", "m_DependentObservableVars", "m_DependentObservableBlackboardReferences" } ) );
	EXPECT_TRUE( pCondition->FindMember( N( "m_DependentObservableVars" ) )->IsEqual( pVars ) );
	// Each list adds its element bytes, rounded up to 16: 2 x 4 and 1 x 2 bytes.
	EXPECT_EQ( context.GetScratchTotal() % 16, 0u );
	EXPECT_GE( context.GetScratchTotal(), 32u );

	// A reference index beyond 16 bits is reported, not truncated silently.
	pReferences->GetArrayElement( 0 )->SetInt32( 70000 );
	LoadedCell wide;
	EXPECT_NE( LoadCell( wide, source.Root() ), "" );
}

namespace
{

struct SwitchStateCase
{
	const char *m_pszWhat;
	void ( *m_pfnWrite )( Orvane3 *pNode );
	bool m_bFirstEvaluate, m_bConditionValue;
	int m_nReports; // "Class data is a 'int', not a table" lines
};

} // namespace

// The switch's state reads a table's two booleans. A state never saved (a null node, absent members) stays as
// constructed, idle; a node of another kind is reported once per member and reads false.
TEST_F( CellsTest, TheSwitchStateLoadsFromTablesAndKeepsItsConstructedValuesWithoutThem )
{
	const SwitchStateCase cases[] = {
		{ "both members", []( Orvane3 *p ) { TableBuilder( p ).Bool( "m_bFirstEvaluate", false ).Bool( "m_bConditionValue", true ); }, false, true, 0 },
		{ "numbers convert", []( Orvane3 *p ) { TableBuilder( p ).Int( "m_bFirstEvaluate", 0 ).Int( "m_bConditionValue", 1 ); }, false, true, 0 },
		{ "an empty table", []( Orvane3 *p ) { TableBuilder t( p ); }, true, false, 0 },
		{ "one member", []( Orvane3 *p ) { TableBuilder( p ).Bool( "m_bConditionValue", true ); }, true, true, 0 },
		{ "a null node", []( Orvane3 *p ) { p->SetNull(); }, true, false, 0 },
		{ "an integer", []( Orvane3 *p ) { p->SetInt32( 1 ); }, false, false, 2 },
	};
	CellHolder<CZeltoCell_BooleanSwitchState> cell( g_SchemaClass_CZeltoCell_BooleanSwitchState );
	const ZeltoCellStateLayout_t layout = cell->GetInstanceStateLayout();
	EXPECT_EQ( layout.m_nSize, 2u );
	EXPECT_EQ( layout.m_nAlignment, 1u );
	for ( const SwitchStateCase &test : cases )
	{
		SCOPED_TRACE( test.m_pszWhat );
		Document document;
		test.m_pfnWrite( document.Root() );
		// Constructed first, as the instance does, then loaded over.
		alignas( 2 ) uint8_t storage[ 2 ] = { 0xAA, 0xAA };
		cell->ConstructInstanceState( storage );
		COV3TransferLoadContext context;
		context.PushNode( document.Root() );
		cell->LoadInstanceState( storage, context );
		context.PopNode();
		const auto &state = *reinterpret_cast<const CZeltoCell_BooleanSwitchState::InstanceState_t *>( storage );
		EXPECT_EQ( state.m_bFirstEvaluate, test.m_bFirstEvaluate );
		EXPECT_EQ( state.m_bConditionValue, test.m_bConditionValue );
		std::string errors = context.GetErrorString();
		int nReports = 0;
		const std::string report = "Class data is a 'int', not a table";
		for ( size_t at = errors.find( report ); at != std::string::npos; at = errors.find( report, at + report.size() ) )
			++nReports;
		EXPECT_EQ( nReports, test.m_nReports ) << errors;
		cell->DestroyInstanceState( storage );
	}
}

// Both members are always written, in order; a member already there is reported and written over.
TEST_F( CellsTest, TheSwitchStateSavesBothFlags )
{
	CellHolder<CZeltoCell_BooleanSwitchState> cell( g_SchemaClass_CZeltoCell_BooleanSwitchState );
	const CZeltoCell_BooleanSwitchState::InstanceState_t state{ false, true };
	Document document;
	document.Root()->MakeEmptyTable();
	COV3TransferSaveContext context;
	context.PushNode( document.Root() );
	cell->SaveInstanceState( &state, context );
	EXPECT_TRUE( context.IsOk() ) << context.GetErrorString();
	EXPECT_EQ( MemberNames( *document.Root() ), ( std::vector<std::string>{ "m_bFirstEvaluate", "m_bConditionValue" } ) );
	EXPECT_FALSE( document.Root()->FindMember( N( "m_bFirstEvaluate" ) )->GetBool() );
	EXPECT_TRUE( document.Root()->FindMember( N( "m_bConditionValue" ) )->GetBool() );
	cell->SaveInstanceState( &state, context );
	context.PopNode();
	EXPECT_NE( std::string( context.GetErrorString() ).find( "Double-save to Member 'm_bFirstEvaluate'" ), std::string::npos );
	EXPECT_EQ( document.Root()->GetMemberCount(), 2 );
}

// The state base is described but never created; the switch is.
TEST_F( CellsTest, TheStateBaseIsAbstractAndTheSwitchDerivesFromIt )
{
	EXPECT_NE( g_SchemaClass_CZeltoCell_BaseState.m_nFlags & SCHEMA_CLASS_FLAG_ABSTRACT, 0u );
	CellHolder<CZeltoCell_BooleanSwitchState> cell( g_SchemaClass_CZeltoCell_BooleanSwitchState );
	EXPECT_TRUE( cell->IsA( "CZeltoCell_BaseState" ) );
	EXPECT_TRUE( cell->IsA( "CZeltoCell_BaseYieldingInflow" ) );
	EXPECT_STREQ( cell->GetClassName(), "CZeltoCell_BooleanSwitchState" );
}
