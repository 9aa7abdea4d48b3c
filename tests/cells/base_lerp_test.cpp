// The lerp base and its per-cursor state as the schema service and documents see them, with the resume-point
// classes its member is described by, and game-time members through the game-time interfaces.
#include "graphdef/cells_testing.h"
#include "testkit.h"
#include "zelto_system/cells/base_lerp.h"
#include "zelto_system/values/transfer_interfaces.h"

using namespace celltest;

namespace
{

// A game-time save interface that doubles the clock, and a load interface that halves it: what a host that maps
// its clocks does.
struct DoublingSave final : IOV3TransferInterface_GameTime_Save
{
	double ConvertGameTime( double flTime ) override { return flTime * 2.0; }
};
struct HalvingLoad final : IOV3TransferInterface_GameTime_Load
{
	double ConvertGameTime( double flTime ) override { return flTime / 2.0; }
};

} // namespace

// The resume points are classes over the outflow connection, described only; the lerp base is a cell the service
// never creates, with no defaults document of its own; its state is an ordinary record.
TEST_F( CellsTest, TheLerpBaseAndTheResumePointsAreDescribedOnTopOfWhatTheyExtend )
{
	const SchemaClassInfo_t *pResume = g_SchemaClass_CZelto_ResumePoint.m_pBinding;
	const SchemaClassInfo_t *pSignature = g_SchemaClass_SignatureOutflow_Resume.m_pBinding;
	ASSERT_TRUE( pResume && pSignature );
	EXPECT_EQ( pResume->m_nFieldCount, 0 );
	ASSERT_EQ( pResume->m_nBaseCount, 1 );
	EXPECT_EQ( pResume->m_pBases[ 0 ].m_pClass, g_SchemaClass_CZelto_OutflowConnection.m_pBinding );
	ASSERT_EQ( pSignature->m_nBaseCount, 1 );
	EXPECT_EQ( pSignature->m_pBases[ 0 ].m_pClass, pResume );
	for ( const SchemaClassInfo_t *pClass : std::initializer_list<const SchemaClassInfo_t *>{ pResume, pSignature, g_SchemaClass_CZeltoCell_BaseLerp.m_pBinding } )
		EXPECT_EQ( pClass->m_pfnCallback( SCHEMA_CLASS_OP_NEW, nullptr ), 0 ) << pClass->m_pszName << " is not created by the service";

	const SchemaClassInfo_t *pLerp = g_SchemaClass_CZeltoCell_BaseLerp.m_pBinding;
	ASSERT_TRUE( pLerp );
	ASSERT_EQ( pLerp->m_nFieldCount, 1 );
	EXPECT_STREQ( pLerp->m_pFields[ 0 ].m_pszName, "m_WakeResume" );
	ASSERT_NE( pLerp->m_pFields[ 0 ].m_pType, nullptr );
	EXPECT_STREQ( pLerp->m_pFields[ 0 ].m_pType->m_pszName, "CZelto_ResumePoint" );
	EXPECT_EQ( CZeltoCell_BaseLerp::GetOV3ClassDefaults().m_pDefaults, nullptr );

	const SchemaClassInfo_t *pState = g_SchemaClass_CZeltoCell_BaseLerp_CursorState_t.m_pBinding;
	ASSERT_TRUE( pState );
	EXPECT_STREQ( pState->m_pszName, "CZeltoCell_BaseLerp::CursorState_t" );
	ASSERT_EQ( pState->m_nFieldCount, 2 );
	ASSERT_NE( pState->m_pFields[ 0 ].m_pType, nullptr );
	EXPECT_STREQ( pState->m_pFields[ 0 ].m_pType->m_pszName, "GameTime_t" );
	const Orvane3 *pDefaults = CZeltoCell_BaseLerp::CursorState_t::GetOV3ClassDefaults().m_pDefaults;
	ASSERT_TRUE( pDefaults && pDefaults->IsTable() );
	EXPECT_EQ( MemberNames( *pDefaults ), ( std::vector<std::string>{ "m_StartTime", "m_EndTime" } ) );
	EXPECT_EQ( pDefaults->FindMember( N( "m_EndTime" ) )->GetDouble(), 0.0 );
}

// Game times pass through the context's game-time interfaces both ways; without one the save writes a null member
// and the load keeps the time, each reporting the missing interface.
TEST_F( CellsTest, GameTimesGoThroughTheGameTimeInterfaces )
{
	CZeltoCell_BaseLerp::CursorState_t state;
	state.m_StartTime.m_Value = 1.5f;
	state.m_EndTime.m_Value = 4.0f;
	DoublingSave doubling;
	Document saved;
	{
		COV3TransferSaveContext context;
		context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_GAMETIME_SAVE ), static_cast<IOV3TransferInterface_GameTime_Save *>( &doubling ) );
		saved.Root()->MakeEmptyTable();
		context.PushNode( saved.Root() );
		state.SaveToOV3( context );
		context.PopNode();
		EXPECT_TRUE( context.IsOk() ) << context.GetErrorString();
	}
	EXPECT_EQ( saved.Root()->FindMember( N( "m_StartTime" ) )->GetDouble(), 3.0 );
	EXPECT_EQ( saved.Root()->FindMember( N( "m_EndTime" ) )->GetDouble(), 8.0 );

	HalvingLoad halving;
	CZeltoCell_BaseLerp::CursorState_t loaded;
	{
		COV3TransferLoadContext context;
		context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_GAMETIME_LOAD ), static_cast<IOV3TransferInterface_GameTime_Load *>( &halving ) );
		context.PushNode( saved.Root() );
		loaded.LoadFromOV3( context );
		context.PopNode();
		EXPECT_STREQ( context.GetErrorString(), "" );
	}
	EXPECT_EQ( loaded.m_StartTime.m_Value, 1.5f );
	EXPECT_EQ( loaded.m_EndTime.m_Value, 4.0f );

	Document bare;
	{
		COV3TransferSaveContext context;
		bare.Root()->MakeEmptyTable();
		context.PushNode( bare.Root() );
		state.SaveToOV3( context );
		context.PopNode();
		EXPECT_NE( std::string( context.GetErrorString() ).find( "Missing required transfer interface: IOV3TransferInterface_GameTime_Save" ), std::string::npos )
			<< context.GetErrorString();
	}
	ASSERT_NE( bare.Root()->FindMember( N( "m_StartTime" ) ), nullptr );
	EXPECT_TRUE( bare.Root()->FindMember( N( "m_StartTime" ) )->IsNull() );
	{
		COV3TransferLoadContext context;
		context.PushNode( saved.Root() );
		loaded.LoadFromOV3( context );
		context.PopNode();
		EXPECT_NE( std::string( context.GetErrorString() ).find( "Missing required transfer interface: IOV3TransferInterface_GameTime_Load" ), std::string::npos )
			<< context.GetErrorString();
	}
	EXPECT_EQ( loaded.m_StartTime.m_Value, 1.5f ) << "kept";
}
