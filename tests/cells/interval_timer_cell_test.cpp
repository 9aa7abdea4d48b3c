// The interval timer's inflows, start arguments and per-cursor state as the bindings and documents see them.
#include <cstring>

#include "graphdef/cells_testing.h"
#include "testkit.h"
#include "zelto_system/cells/interval_timer_cell.h"
#include "zelto_system/values/transfer_interfaces.h"

using namespace celltest;

namespace
{

// Hands each time back unchanged, so the round trip can compare the loaded times directly with the
// ones it set, with no clock offset between them.
struct IdentitySave final : IOV3TransferInterface_GameTime_Save
{
	double ConvertGameTime( double flTime ) override { return flTime; }
};
// Has to mirror the conversion used when saving: an offset applied on one side only would shift
// both loaded times.
struct IdentityLoad final : IOV3TransferInterface_GameTime_Load
{
	double ConvertGameTime( double flTime ) override { return flTime; }
};

} // namespace

// Start takes the duration, the interval and its high bound (defaults -1, 1, -1); Stop Timer takes nothing.
TEST_F( CellsTest, TheTimersInflowsAndStartArguments )
{
	// The bindings are looked up by position, so swapping the two entries in the table fails here
	// even though both names still exist.
	EXPECT_STREQ( g_CZeltoCell_IntervalTimer_Bindings[ 0 ].m_pszBindingName, "CZeltoCell_IntervalTimer::Start" );
	EXPECT_STREQ( g_CZeltoCell_IntervalTimer_Bindings[ 1 ].m_pszBindingName, "CZeltoCell_IntervalTimer::StopTimer" );
	const ZeltoBindingParamList_t args = ZeltoIntervalTimerStartArgs();
	// Asserted rather than expected, because both loops below index three parameters and would
	// read past a shorter list.
	ASSERT_EQ( args.m_nCount, 3 );
	const char *const names[] = { "flDuration", "flWaitInterval", "flWaitIntervalHigh" };
	const float defaults[] = { -1.0f, 1.0f, -1.0f };
	for ( int i = 0; i < 3; ++i )
	{
		EXPECT_STREQ( args.m_pParams[ i ].m_Name.m_pText, names[ i ] );
		ASSERT_NE( args.m_pParams[ i ].m_DefaultValue.GetDataPointer(), nullptr );
		// The default comes back as an untyped pointer, so the cast relies on it being stored as a
		// float. Exact comparison works because -1 and 1 have exact float values.
		EXPECT_EQ( *static_cast<const float *>( args.m_pParams[ i ].m_DefaultValue.GetDataPointer() ), defaults[ i ] ) << names[ i ];
	}
	// Description texts are read through the pair's text pointer, as every metadata reader does.
	const char *const descriptions[] = { "If -1 timer will continue forever", nullptr,
		"If specified, each wait interval will vary randomly between WaitInterval this value" };
	for ( int i = 0; i < 3; ++i )
	{
		// Reset for each parameter, so a description found for flDuration cannot carry over to
		// flWaitInterval, which must have none.
		const char *pszDescription = nullptr;
		for ( uint16_t j = 0; j < args.m_pParams[ i ].m_nMetadataCount; ++j )
			if ( !strcmp( args.m_pParams[ i ].m_pMetadata[ j ].m_pszKey, "MPropertyDescription" ) )
				pszDescription = ZeltoBindingMetadataText( args.m_pParams[ i ].m_pMetadata[ j ] );
		if ( descriptions[ i ] )
			EXPECT_STREQ( pszDescription, descriptions[ i ] ) << names[ i ];
		else
			EXPECT_EQ( pszDescription, nullptr ) << names[ i ];
	}
}

// A waiting cursor's state goes out and comes back whole, its members in order.
TEST_F( CellsTest, TheTimersCursorStateRoundTrips )
{
	// The four numbers differ from one another, so two members swapped on the way show up, and 2,
	// 4.5, 0.5 and 1.5 are exact in binary, so plain equality holds.
	CZeltoCell_IntervalTimer::CursorState_t state;
	state.m_StartTime.m_Value = 2.0f;
	state.m_EndTime.m_Value = 4.5f;
	state.m_flWaitInterval = 0.5f;
	state.m_flWaitIntervalHigh = 1.5f;
	state.m_bCompleteOnNextWake = true;
	IdentitySave saveTimes;
	Document saved;
	{
		COV3TransferSaveContext context;
		context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_GAMETIME_SAVE ), static_cast<IOV3TransferInterface_GameTime_Save *>( &saveTimes ) );
		// The root becomes a table before it is pushed, since the state's members are written into
		// it by name.
		saved.Root()->MakeEmptyTable();
		context.PushNode( saved.Root() );
		state.SaveToOV3( context );
		context.PopNode();
		EXPECT_TRUE( context.IsOk() ) << context.GetErrorString();
	}
	// Comparing the whole list catches a missing, an extra or a reordered member alike.
	EXPECT_EQ( MemberNames( *saved.Root() ),
		( std::vector<std::string>{ "m_StartTime", "m_EndTime", "m_flWaitInterval", "m_flWaitIntervalHigh", "m_bCompleteOnNextWake" } ) );
	IdentityLoad loadTimes;
	// A separate state object, so nothing checked below can be left over from the one that was
	// saved.
	CZeltoCell_IntervalTimer::CursorState_t loaded;
	{
		COV3TransferLoadContext context;
		context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_GAMETIME_LOAD ), static_cast<IOV3TransferInterface_GameTime_Load *>( &loadTimes ) );
		context.PushNode( saved.Root() );
		loaded.LoadFromOV3( context );
		context.PopNode();
		EXPECT_STREQ( context.GetErrorString(), "" );
	}
	EXPECT_EQ( loaded.m_StartTime.m_Value, 2.0f );
	EXPECT_EQ( loaded.m_EndTime.m_Value, 4.5f );
	EXPECT_EQ( loaded.m_flWaitInterval, 0.5f );
	EXPECT_EQ( loaded.m_flWaitIntervalHigh, 1.5f );
	EXPECT_TRUE( loaded.m_bCompleteOnNextWake );
}
