// The engine interfaces the module binds at Connect: one row per interface, its identifier and the module global
// that holds it.
#pragma once

#include <cstdint>

#include "zelto_system/handles/strong_handle.h" // g_pResourceService

struct ZeltoEngineInterface_t
{
	const char *m_pszIdentifier;
	void *( *m_pfnGet )();          // the global's current value
	void ( *m_pfnSet )( void *pInterface ); // stores a factory's answer in the global
};

// The rows, in the order Connect asks the factory for them.
const ZeltoEngineInterface_t *ZeltoGetEngineInterfaces( int32_t *pnCount );
