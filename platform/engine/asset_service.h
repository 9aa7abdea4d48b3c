// Stand-in of the engine's asset service: the module only needs it connected for its editor link, so it holds
// nothing.
#pragma once

#include "engine/asset_service_interface.h"

class CAssetService final : public IAssetService
{
};
