// The engine's resource service as a module sees it: resource types are loaded through type managers that modules
// register per resource type code, and resources are known by their normalised names.
//
// How the service drives a type manager for one resource (the file's bytes stay valid for the whole load):
//  1. LoadDataBlock( binding, file, size ): the manager reads what it needs of the file ahead of the load and hands
//     the result over (or null). The service owns the result from then on and destroys it after step 2.
//  2. LoadResource( binding, pass-through word, file, size, request ): the manager builds the object and ends the
//     load with exactly one notice to the request, success (with the object) or failure. During a reload the
//     request says so; the binding still holds the live object then.
//  3. After a reload the service makes the outcome live: on success the new object goes into the binding and the
//     replaced one is given to DeallocateResource (a regular request); on failure the live object is offered to
//     DeallocateResource with a failed-reload request (the manager may keep it). Either way, while the binding
//     still holds an object, the service then reports RESOURCE_STATUS_RELOADED for it, so the manager can hand
//     over to whatever object is live.
//  4. DeallocateResource( object, request ) when the resource is unloaded; the manager frees the object.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/resource_binding.h"

// Identifier under which a host's factory hands out the resource service.
#define RESOURCE_SERVICE_INTERFACE_VERSION "ResourceService_001"

// Status changes the service reports to type managers.
enum ResourceStatus_t : int32_t
{
	RESOURCE_STATUS_RELOADED = 2, // a reload of the resource has ended; the binding holds the live object
};

// What a type manager reads of a resource ahead of its load (the parsed contents of a block, for instance). The
// service destroys it through this destructor once the load has ended.
class IAsyncProcessedDataResult
{
public:
	virtual ~IAsyncProcessedDataResult() = default;
};

// The service's side of one load: what the manager is asked through and how it ends the load.
class IResourceLoadRequest
{
public:
	// The load failed; nothing was made. Sent at most once per load, and never together with the success notice.
	virtual void OnLoadFailed() = 0;
	// The load made pObject (the manager's; the service keeps it in the binding and gives it back for deallocation).
	virtual void OnLoadSucceeded( void *pObject ) = 0;
	// True when the resource being loaded replaces an object that is live in the binding.
	virtual bool IsReload() const = 0;
	// What the manager's LoadDataBlock produced for this load, or null.
	virtual IAsyncProcessedDataResult *GetProcessedData() const = 0;
	// A resource the data being loaded refers to, by normalised name: its binding (made when there is none), or null
	// when the service refuses the name. No reference is taken: the caller takes one before the load ends.
	virtual ResourceBinding_t *ResolveResourceReference( const char *pszName ) = 0;

protected:
	~IResourceLoadRequest() = default;
};

// The service's side of one deallocation.
class IResourceDeallocationRequest
{
public:
	// The binding of the resource whose object is given back.
	virtual ResourceBinding_t *GetBinding() const = 0;
	// True when a reload of the resource failed and the object offered is the live one: the manager keeps it live,
	// unless the binding carries RESOURCE_BINDING_FLAG_COMPILE_ERROR, in which case it frees it like any other.
	virtual bool IsFailedReload() const = 0;

protected:
	~IResourceDeallocationRequest() = default;
};

// A type manager: the object the service turns the resources of one type into loaded objects with. The operations
// are in the order of the engine's type-manager interface (the ones this service never calls are left out).
class IResourceTypeManager
{
public:
	// Called when the manager is registered; pRegistration is the service's own record of the registration.
	virtual bool Init( void *pRegistration ) = 0;
	// A status change of a resource of this type (ResourceStatus_t).
	virtual void OnResourceStatusChanged( ResourceBinding_t *pBinding, int32_t nStatus ) = 0;
	// Loads the resource from its file (nSize bytes at pHeader, the header first; pHeader may be null). Ends with
	// one notice to the request. nPassThrough is the service's word, handed on unread.
	virtual void LoadResource( ResourceBinding_t *pBinding, uint64_t nPassThrough, const void *pHeader, size_t nSize, IResourceLoadRequest *pRequest ) = 0;
	// Gives an object this manager made back for freeing (see IResourceDeallocationRequest::IsFailedReload).
	virtual void DeallocateResource( void *pObject, IResourceDeallocationRequest *pRequest ) = 0;
	// Reads what the load needs of the file ahead of it; the result is handed to the service, or null.
	virtual IAsyncProcessedDataResult *LoadDataBlock( ResourceBinding_t *pBinding, const void *pHeader, size_t nSize ) = 0;

protected:
	~IResourceTypeManager() = default;
};

class IResourceService
{
public:
	// The manager registered for the resource type code, or null.
	virtual IResourceTypeManager *FindTypeManager( uint64_t nTypeCode ) = 0;
	// Registers a manager for a resource type code under a type name; the service calls its Init. A code that has a
	// manager already keeps it (the new one is refused).
	virtual void RegisterTypeManager( uint64_t nTypeCode, const char *pszTypeName, IResourceTypeManager *pManager ) = 0;
	// Unloads every resource the manager holds (through its DeallocateResource) and forgets the manager.
	virtual void UnregisterTypeManager( IResourceTypeManager *pManager ) = 0;
	// The binding of the resource of that normalised name, or null. No reference is taken.
	virtual ResourceBinding_t *FindResource( const char *pszName ) = 0;
	// The binding of the resource of that name (made when there is none, nothing is loaded), or null when the service
	// refuses the name. No reference is taken.
	virtual ResourceBinding_t *ResolveResource( const char *pszName ) = 0;
	// Makes an object the caller built the loaded object of a resource of that normalised name, which no file stands
	// for: it is given back to the manager of the name's type like any loaded object when the resource is unloaded.
	// Null, nothing taken, when the service refuses the name, has no manager for its type, or has that resource
	// loaded already. No reference is taken.
	virtual ResourceBinding_t *AddManualResource( const char *pszName, void *pObject ) = 0;
	// The binding of the resource of that normalised name, loaded now when it is not loaded yet (the call returns once
	// the load has ended), or null when the name is refused or the load fails. pszContext names who asks, for the
	// service's diagnostics. No reference is taken: the resource stays loaded until the service unloads it.
	virtual ResourceBinding_t *FindOrLoadResourceSync( const char *pszName, const char *pszContext ) = 0;

protected:
	~IResourceService() = default;
};
