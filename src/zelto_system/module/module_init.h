// The module's one start-up initialiser.
#pragma once

// Runs every unit's initialiser in the module's fixed order. Runs once; later calls do nothing.
void ZeltoModuleStaticInit();
