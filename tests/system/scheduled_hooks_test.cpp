// Scheduled hook calls: scheduling, retiming and cancelling by instance and hook name, firing when due in the frame
// update of the instance's clock scope, and dropping the hooks of instances that are gone.
#include <cmath>
#include <limits>

#include "system/frame_testing.h"
#include "kovo0/strtools.h"
#include "zelto_system/runtime/argument_frame.h"

namespace
{

using namespace frame_testing;

// An instance whose graph hooks log their name and first argument, and may run a reaction.
class HookInstance : public ClockInstance
{
public:
	using ClockInstance::ClockInstance;
	bool FireGraphHook( const ZeltoSymbol_t &hookName, CZeltoArgumentFrame *pArguments, CZeltoVariant *pResult ) override
	{
		CZeltoVariant first;
		if ( pArguments )
			pArguments->GetArgument( 0, first );
		const int32_t *pnValue = first.GetType().m_nType == ZVAL_INT ? static_cast<const int32_t *>( first.GetDataPointer() ) : nullptr;
		m_Fired.push_back( std::string( hookName.String() ) + ( pnValue ? " " + std::to_string( *pnValue ) : "" ) );
		if ( m_OnFire )
			m_OnFire( hookName );
		return true;
	}
	std::vector<std::string> m_Fired;
	std::function<void( const ZeltoSymbol_t & )> m_OnFire;
};

class ScheduledHooks : public FrameTest
{
protected:
	HookInstance *AddHookInstance( uint32_t nID )
	{
		m_HookInstances.push_back( std::make_unique<HookInstance>( nID ) );
		m_Services.m_Instances[ nID ] = m_HookInstances.back().get();
		return m_HookInstances.back().get();
	}
	void Schedule( HookInstance *pInstance, const char *pszHook, float flDelay, int32_t nArgument = 0 )
	{
		ZeltoPreparedHookCall_t call;
		call.hInstance = pInstance;
		call.m_HookName = ZeltoSymbol_t( pszHook );
		CZeltoVariant value;
		value.SetInt( nArgument );
		call.m_Inargs.SetArgument( OV3_MEMBER_NAME( "n" ), 0, value, CZeltoValueFullType( ZVAL_INT ) );
		Scheduler().ScheduleHook( call, flDelay );
	}
	const CZeltoScheduledHooks &Hooks() { return Scheduler().GetScheduledHooks(); }

	std::vector<std::unique_ptr<HookInstance>> m_HookInstances;
};

// Scheduling a hook again moves its due time and keeps its first arguments; names that differ in case are one hook;
// a hook fires once its instance's clock reaches its due time, and counts no work.
TEST_F( ScheduledHooks, ARescheduledHookKeepsItsArgumentsAndFiresWhenDue )
{
	HookInstance *pInstance = AddHookInstance( 20 );
	pInstance->m_flTime = 10.0f;
	Schedule( pInstance, "OnTick", 2.0f, 1 );
	pInstance->m_flTime = 11.0f;
	Schedule( pInstance, "ONTICK", 5.0f, 2 );
	ASSERT_EQ( Hooks().Count(), 1 );
	EXPECT_EQ( Hooks().Get( 0 ).m_flWakeTime, 16.0f ) << "the second call's time + 5";
	EXPECT_EQ( Hooks().Get( 0 ).m_nInstanceID, 20u );

	pInstance->m_flTime = 15.5f;
	EXPECT_EQ( RunFrame(), 0 );
	EXPECT_TRUE( pInstance->m_Fired.empty() );
	pInstance->m_flTime = 16.0f;
	EXPECT_EQ( RunFrame(), 0 ) << "hooks count no work";
	EXPECT_EQ( pInstance->m_Fired, ( std::vector<std::string>{ "OnTick 1" } ) ) << "the first call's arguments";
	EXPECT_EQ( Hooks().Count(), 0 );

	// A NaN or negative-zero delay is due now; only the scope's own frame update fires it.
	Schedule( pInstance, "OnNow", std::numeric_limits<float>::quiet_NaN() );
	EXPECT_EQ( Hooks().Get( 0 ).m_flWakeTime, 16.0f );
	Scheduler().RunFrame( ZeltoSymbol_t( "DefaultTime" ) );
	EXPECT_EQ( pInstance->m_Fired.size(), 1u );
	RunFrame();
	EXPECT_EQ( pInstance->m_Fired.back(), "OnNow 0" );
}

// A negative delay cancels a scheduled hook (the list's last entry takes its place) and does nothing for one that is
// not scheduled; a call without an instance is refused with a warning.
TEST_F( ScheduledHooks, ANegativeDelayCancels )
{
	HookInstance *pInstance = AddHookInstance( 20 );
	Schedule( pInstance, "A", 1.0f );
	Schedule( pInstance, "B", 1.0f );
	Schedule( pInstance, "C", 1.0f );
	Schedule( pInstance, "A", -1.0f );
	ASSERT_EQ( Hooks().Count(), 2 );
	EXPECT_STREQ( Hooks().Get( 0 ).m_Call.m_HookName.String(), "C" );
	EXPECT_STREQ( Hooks().Get( 1 ).m_Call.m_HookName.String(), "B" );
	Schedule( pInstance, "D", -1.0f );
	EXPECT_EQ( Hooks().Count(), 2 );

	testkit::LogCapture log;
	ZeltoPreparedHookCall_t orphan;
	orphan.m_HookName = ZeltoSymbol_t( "Orphan" );
	Scheduler().ScheduleHook( orphan, 1.0f );
	EXPECT_EQ( Hooks().Count(), 2 );
	EXPECT_NE( log.ChannelText( "Zelto" ).find( "ScheduleHook( Orphan ): the call names no instance" ), std::string::npos ) << log.AllText();
}

// The walk fires every hook present when it starts once, whatever the hooks schedule or cancel; hooks appended
// meanwhile wait for a later pass; hooks of instances that are gone are dropped unfired.
TEST_F( ScheduledHooks, HookCallsMayScheduleAndCancelWhileTheWalkRuns )
{
	HookInstance *pInstance = AddHookInstance( 20 );
	HookInstance *pGone = AddHookInstance( 21 );
	Schedule( pGone, "Never", 0.0f );
	Schedule( pInstance, "First", 0.0f );
	Schedule( pInstance, "Second", 0.0f );
	Schedule( pInstance, "Third", 0.0f );
	m_Services.m_Instances.erase( 21 );
	pInstance->m_OnFire = [ & ]( const ZeltoSymbol_t &hook ) {
		if ( V_stricmp_fast( hook.String(), "Third" ) == 0 )
		{
			Schedule( pInstance, "Second", -1.0f ); // cancels a hook the walk has not reached
			Schedule( pInstance, "Later", 0.0f );
		}
	};
	EXPECT_EQ( RunPass(), 0 );
	EXPECT_EQ( pInstance->m_Fired, ( std::vector<std::string>{ "Third 0", "First 0" } ) );
	EXPECT_TRUE( pGone->m_Fired.empty() );
	ASSERT_EQ( Hooks().Count(), 1 );
	EXPECT_STREQ( Hooks().Get( 0 ).m_Call.m_HookName.String(), "Later" );

	// An instance being destroyed takes its hooks along.
	Scheduler().GetScheduledHooks().RemoveHooksOfInstance( 20 );
	EXPECT_EQ( Hooks().Count(), 0 );
}

} // namespace
