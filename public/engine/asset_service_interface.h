// The engine's asset service as a module sees it: the editor link sends requests to editor tools only while it is
// connected (beside the tool framework). The module calls nothing on it.
#pragma once

// Identifier under which a host's factory hands out the asset service.
#define ASSET_SERVICE_INTERFACE_VERSION "AssetService_001"

class IAssetService
{
protected:
	~IAssetService() = default;
};
