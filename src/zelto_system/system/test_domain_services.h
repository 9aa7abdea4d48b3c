// What the system keeps for the test domains: the process-wide test values (the test integer, the time of the
// explicitly stepped test clock) and the maker of test-domain instances, which the test-domain layer installs at
// start-up (the instance classes lie above the system).
//
// Rules to keep:
//  - the test values are plain process-wide globals, used unguarded from the thread that drives the system;
//  - the system never names a test-domain class: it makes and casts them only through the installed maker.
#pragma once

#include <cstdint>

#include "engine/test_script_manager_interface.h"

class CBaseZeltoGraphInstance;
class IZeltoGraphInstance_TestDomain;

// The explicitly stepped test clock's time, seconds; 1000.0 when the module loads.
double ZeltoGetExplicitTestTime();
void ZeltoSetExplicitTestTime( double flTime );

// The test-domain layer's side of RestoreTestDomainInstance.
struct ZeltoTestDomainMaker_t
{
	// A new, uninitialised instance of a test domain this layer builds (by name, ignoring case), or null.
	CBaseZeltoGraphInstance *( *m_pfnCreate )( const char *pszDomainName );
	// The test-domain interface of an instance, or null when it is not a test-domain instance.
	IZeltoGraphInstance_TestDomain *( *m_pfnInterfaceOf )( CBaseZeltoGraphInstance *pInstance );
};

// Installs the maker (null: none; RestoreTestDomainInstance then makes nothing).
void ZeltoInstallTestDomainMaker( const ZeltoTestDomainMaker_t *pMaker );
const ZeltoTestDomainMaker_t *ZeltoGetTestDomainMaker();

// The engine's test-script manager, bound at Connect (null while the host offers none): where the test-script
// library's checkpoints go.
extern ITestScriptManager *g_pTestScriptManager;
