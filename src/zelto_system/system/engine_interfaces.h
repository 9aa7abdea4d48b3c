// The engine interfaces the module binds at Connect: one row per interface, its identifier and the module global
// that holds it.
#pragma once

#include <cstdint>

#include "engine/resource_service_interface.h"

// The resource service; bound by the system's Connect, null before (and after Disconnect).
extern IResourceService *g_pResourceService;

struct ZeltoEngineInterface_t
{
	const char *m_pszIdentifier;
	void *( *m_pfnGet )();          // the global's current value
	void ( *m_pfnSet )( void *pInterface ); // stores a factory's answer in the global
};

// The rows, in the order Connect asks the factory for them.
const ZeltoEngineInterface_t *ZeltoGetEngineInterfaces( int32_t *pnCount );
