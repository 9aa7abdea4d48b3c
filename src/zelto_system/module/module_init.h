// The module's one start-up initialiser.
#pragma once

#include <cstdint>

// Runs every unit's initialiser in the module's fixed order. Runs once; later calls do nothing.
void ZeltoModuleStaticInit();

// One unit's initialiser, by name.
struct ZeltoModuleUnit_t
{
	const char *m_pszName;
	void ( *m_pfnInit )();
};

// The units in the order ZeltoModuleStaticInit runs them.
const ZeltoModuleUnit_t *ZeltoGetModuleUnits( int32_t *pnCount );
