// The resource handle utilities service: what a module's strong handles call when they let go of a resource.
#pragma once

#include "engine/resource_binding.h"

// Identifier under which a host's factory hands out the resource handle utilities.
#define RESOURCE_HANDLE_UTILS_INTERFACE_VERSION "ResourceHandleUtils_001"

class IResourceHandleUtils
{
public:
	// The caller's decrement brought the binding's reference count to 0. The service decides what becomes of the
	// binding; it stays valid at least until the service's next purge, so a lookup may reference it again meanwhile.
	virtual void ReleaseUnreferencedBinding( ResourceBinding_t *pBinding ) = 0;

protected:
	~IResourceHandleUtils() = default;
};
