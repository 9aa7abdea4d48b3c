// The engine's resource service as a module sees it: resource types are loaded through type managers that modules
// register per resource type code, and resources are known by their normalised names.
#pragma once

#include <cstdint>

#include "engine/resource_binding.h"

// Identifier under which a host's factory hands out the resource service.
#define RESOURCE_SERVICE_INTERFACE_VERSION "ResourceService_001"

// What a module's loading of one resource is told and asked through (failure and success notices, reload query).
class IResourceLoadRequest;

// A type manager: the object the service turns the resources of one type into loaded objects with.
class IResourceTypeManager
{
public:
	// Called when the manager is registered; pRegistration is the service's own record of the registration.
	virtual bool Init( void *pRegistration ) = 0;

protected:
	~IResourceTypeManager() = default;
};

class IResourceService
{
public:
	// The manager registered for the resource type code, or null.
	virtual IResourceTypeManager *FindTypeManager( uint64_t nTypeCode ) = 0;
	// Registers a manager for a resource type code under a type name; the service calls its Init.
	virtual void RegisterTypeManager( uint64_t nTypeCode, const char *pszTypeName, IResourceTypeManager *pManager ) = 0;
	virtual void UnregisterTypeManager( IResourceTypeManager *pManager ) = 0;
	// The binding of the resource of that normalised name, or null. No reference is taken.
	virtual ResourceBinding_t *FindResource( const char *pszName ) = 0;

protected:
	~IResourceService() = default;
};
