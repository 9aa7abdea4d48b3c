// The test domain's clocks: the platform time under "TestClock_AutoRun", or the explicitly stepped test time under
// "TestClock_ExplicitStepped", whose frames test code runs itself.
//
// Rules to keep:
//  - the explicit test time is one process-wide value (the system's): stepping it through one instance steps it for
//    every instance on that clock, and a frame of that clock runs all of them;
//  - it reaches the cursors as a float: steps that are binary fractions keep waits exact.
#include "kovo0/platform.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/system/test_domain_services.h"
#include "zelto_system/test_domains/test_domain_instance.h"

namespace
{

const ZeltoSymbol_t &AutoRunClock()
{
	static const ZeltoSymbol_t s_Scope( "TestClock_AutoRun" );
	return s_Scope;
}

const ZeltoSymbol_t &ExplicitSteppedClock()
{
	static const ZeltoSymbol_t s_Scope( "TestClock_ExplicitStepped" );
	return s_Scope;
}

} // namespace

void CZeltoGraphInstance_TestDomain::GetTime( float &flTime, ZeltoSymbol_t &clockScope ) const
{
	if ( m_bExplicitTimeStepping )
	{
		flTime = float( ZeltoGetExplicitTestTime() );
		clockScope = ExplicitSteppedClock();
		return;
	}
	flTime = float( Plat_FloatTime() );
	clockScope = AutoRunClock();
}

void CZeltoGraphInstance_TestDomain::SetExplicitClockTime( double flTime ) { ZeltoSetExplicitTestTime( flTime ); }

void CZeltoGraphInstance_TestDomain::AdvanceExplicitClock( double flStep )
{
	ZeltoSetExplicitTestTime( ZeltoGetExplicitTestTime() + flStep );
	RunExplicitClockFrame();
}

void CZeltoGraphInstance_TestDomain::RunExplicitClockFrame()
{
	if ( IZeltoSystem *pSystem = ZeltoGetInstalledSystem() )
		pSystem->RunFrame( ExplicitSteppedClock() );
}
