// The dynamic outflow list: its class defaults, its document round trip and its element accessor.
#include "graphdef/cells_testing.h"
#include "testkit.h"
#include "zelto_system/cells/dynamic_outflows.h"

using namespace celltest;

// Builds a list by hand, saves it into an empty document table and loads that into a fresh list,
// so a member missing from either direction shows up as a difference.
TEST_F( CellsTest, DynamicOutflowListsHaveDefaultsAndLoadBackWhatTheySave )
{
	// These stop the test on null because the name check below dereferences the element's binding.
	ASSERT_NE( g_SchemaClass_ZeltoNodeDynamicOutflows_t.m_pBinding, nullptr );
	ASSERT_NE( g_SchemaClass_ZeltoNodeDynamicOutflows_t_DynamicOutflow_t.m_pBinding, nullptr );
	// The schema name is the nested one, while the C++ type used below is
	// ZeltoNodeDynamicOutflow_t.
	EXPECT_STREQ( g_SchemaClass_ZeltoNodeDynamicOutflows_t_DynamicOutflow_t.m_pBinding->m_pszName, "ZeltoNodeDynamicOutflows_t::DynamicOutflow_t" );

	const Orvane3 &listDefaults = *ZeltoNodeDynamicOutflows_t::GetOV3ClassDefaults().m_pDefaults;
	EXPECT_EQ( MemberNames( listDefaults ), ( std::vector<std::string>{ "m_Outflows" } ) );
	EXPECT_EQ( listDefaults.FindMember( N( "m_Outflows" ) )->GetArrayCount(), 0 );
	const Orvane3 &elementDefaults = *ZeltoNodeDynamicOutflow_t::GetOV3ClassDefaults().m_pDefaults;
	// The vectors compare in order, so swapping the two members in the defaults fails here too.
	EXPECT_EQ( MemberNames( elementDefaults ), ( std::vector<std::string>{ "m_OutflowID", "m_Connection" } ) );
	const Orvane3 *pConnection = elementDefaults.FindMember( N( "m_Connection" ) );
	ASSERT_TRUE( pConnection && pConnection->IsTable() );
	EXPECT_EQ( pConnection->FindMember( N( "m_nDestChunk" ) )->GetInt(), -1 );
	EXPECT_EQ( pConnection->FindMember( N( "m_nInstruction" ) )->GetInt(), -1 );

	ZeltoNodeDynamicOutflows_t outflows;
	outflows.m_Outflows.SetCount( 2 );
	outflows.m_Outflows[ 0 ].m_OutflowID = _MakeGlobalSymbol( "OnHit" );
	outflows.m_Outflows[ 0 ].m_Connection.m_nDestChunk = 3;
	outflows.m_Outflows[ 0 ].m_Connection.m_nInstruction = 14;
	// Only the ID is set; the connection keeps its constructed values, which the last check relies
	// on.
	outflows.m_Outflows[ 1 ].m_OutflowID = _MakeGlobalSymbol( "OnMiss" );
	Document saved;
	{
		COV3TransferSaveContext context;
		saved.Root()->MakeEmptyTable();
		context.PushNode( saved.Root() );
		outflows.SaveToOV3( context );
		context.PopNode();
		EXPECT_TRUE( context.IsOk() ) << context.GetErrorString();
	}
	ZeltoNodeDynamicOutflows_t loaded;
	{
		COV3TransferLoadContext context;
		context.PushNode( saved.Root() );
		loaded.LoadFromOV3( context );
		context.PopNode();
		EXPECT_STREQ( context.GetErrorString(), "" );
	}
	ASSERT_EQ( loaded.m_Outflows.Count(), 2 );
	// Saved as "OnHit" and compared with "onhit": symbols match regardless of case.
	EXPECT_EQ( loaded.m_Outflows[ 0 ].m_OutflowID, _MakeGlobalSymbol( "onhit" ) );
	EXPECT_EQ( loaded.m_Outflows[ 0 ].m_Connection.m_nDestChunk, 3 );
	EXPECT_EQ( loaded.m_Outflows[ 0 ].m_Connection.m_nInstruction, 14 );
	EXPECT_FALSE( loaded.m_Outflows[ 1 ].m_Connection.LeadsSomewhere() );
}

// Inserts two elements in front of an existing one, so both the initial values of new elements and
// the shift of old ones can be checked.
TEST_F( CellsTest, DynamicOutflowAccessorInsertsElementsThatLeadNowhere )
{
	ZeltoNodeDynamicOutflows_t outflows;
	outflows.m_Outflows.SetCount( 1 );
	outflows.m_Outflows[ 0 ].m_OutflowID = _MakeGlobalSymbol( "Existing" );
	outflows.m_Outflows[ 0 ].m_Connection.m_nDestChunk = 5;
	// Index 0, count 2; an insert returns the address of the vector itself.
	EXPECT_EQ( ZeltoNodeDynamicOutflows_OutflowsVectorAccessor( SCHEMA_COLLECTION_OP_INSERT, &outflows.m_Outflows, 0, 2 ),
		reinterpret_cast<intptr_t>( &outflows.m_Outflows ) );
	// 1 existing + 2 inserted = 3. A wrong count must end the test, as the checks below index up
	// to 2.
	ASSERT_EQ( ZeltoNodeDynamicOutflows_OutflowsVectorAccessor( SCHEMA_COLLECTION_OP_COUNT, &outflows.m_Outflows, 0, 0 ), 3 );
	for ( int i = 0; i < 2; ++i )
	{
		EXPECT_TRUE( outflows.m_Outflows[ i ].m_OutflowID.IsNull() );
		EXPECT_EQ( outflows.m_Outflows[ i ].m_Connection.m_nDestChunk, -1 );
		EXPECT_EQ( outflows.m_Outflows[ i ].m_Connection.m_nInstruction, -1 );
		EXPECT_TRUE( outflows.m_Outflows[ i ].m_Connection.m_OutflowRegisterMap.IsEmpty() );
	}
	// The old element moved from index 0 to 2 with its ID and destination intact.
	EXPECT_EQ( outflows.m_Outflows[ 2 ].m_OutflowID, _MakeGlobalSymbol( "Existing" ) );
	EXPECT_EQ( outflows.m_Outflows[ 2 ].m_Connection.m_nDestChunk, 5 );
	// For operation 7 the accessor returns -1, which cannot be mistaken for a count.
	EXPECT_EQ( ZeltoNodeDynamicOutflows_OutflowsVectorAccessor( 7, &outflows.m_Outflows, 0, 0 ), -1 );
}
