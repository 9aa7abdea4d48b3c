// Stand-in of the engine's resource service: resources are files under one resource root, named by their normalised
// path relative to it. Modules register type managers per resource type code; the host loads, reloads and unloads
// resources, and the service drives the type manager of each resource's type through the order that
// engine/resource_service_interface.h gives. The bindings are those of the resource handle utilities, so the strong
// handles of modules count references on the very bindings that hold the loaded objects.
//
// Rules to keep:
//  - a name is used only in its normalised form: lower case, "/" as the only separator, no runs of separators, no
//    "." or ".." segments, an extension; a name that is absolute, climbs above the root, or whose file (after
//    following links) lies outside the root is refused, and nothing outside the root is ever opened;
//  - a loaded resource's object is in its binding from the success notice until it is given back to its manager;
//    the service never frees an object itself;
//  - every load ends with exactly one notice from the manager; anything else is reported as the manager's fault,
//    and an object delivered by a load that is not counted a success is given back to the manager;
//  - a binding that holds an object is never freed; the handle utilities purge only bindings without one;
//  - a manager is asked for nothing after it is unregistered: unregistering unloads its resources first;
//  - the service is used from the host's thread only (the handle utilities below it may be used from any).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/resource_handle_service.h"
#include "engine/resource_service_interface.h"

// Outcome of a host's load or reload.
enum ResourceLoadResult_t
{
	RESOURCE_LOAD_OK = 0,
	RESOURCE_LOAD_BAD_NAME,        // the name is empty, illegal, without extension or leads outside the root
	RESOURCE_LOAD_NO_ROOT,         // no resource root is set
	RESOURCE_LOAD_NO_FILE,         // the file cannot be read (missing, not a regular file, too large), or the resource has none
	RESOURCE_LOAD_NO_TYPE_MANAGER, // no manager is registered for the name's type
	RESOURCE_LOAD_FAILED,          // the manager failed the load (a failed reload keeps the live object)
	RESOURCE_LOAD_NOT_LOADED,      // a reload was asked for a resource that is not loaded
};

// One entry of the service's log.
struct ResourceServiceEvent_t
{
	enum Kind_t
	{
		REGISTER_TYPE_MANAGER,   // m_Name: the type name
		REFUSE_TYPE_MANAGER,     // m_Name: the type name
		UNREGISTER_TYPE_MANAGER, // m_Name: the type name
		LOAD_DATA_BLOCK,         // m_Name: the resource; m_pObject: the result the manager handed over
		LOAD,                    // m_Name: the resource; m_bReload
		LOAD_SUCCEEDED,          // m_Name: the resource; m_pObject: the object delivered
		LOAD_FAILED,             // m_Name: the resource
		RESOLVE_REFERENCE,       // m_Name: the name asked for (as given); m_Referrer: the resource being loaded
		DEALLOCATE,              // m_Name: the resource; m_pObject: the object given back; m_bFailedReload
		STATUS_CHANGED,          // m_Name: the resource; m_nStatus
		ADD_MANUAL,              // m_Name: the resource; m_pObject: the object provided by hand
		FIND_OR_LOAD,            // m_Name: the name asked for (as given); m_Referrer: the context that asked
	};
	Kind_t m_nKind = REGISTER_TYPE_MANAGER;
	std::string m_Name;
	std::string m_Referrer;
	const void *m_pObject = nullptr;
	bool m_bReload = false;
	bool m_bFailedReload = false;
	int32_t m_nStatus = 0;
};

class CResourceService final : public IResourceService
{
public:
	// Resource files are larger than this only by mistake; the type managers read sizes as 32-bit values.
	static constexpr size_t MAX_RESOURCE_FILE_SIZE = 0x40000000;

	explicit CResourceService( CResourceHandleUtils &handles );
	// Gives back every object still loaded to its manager (managers that are still registered are still there).
	~CResourceService();
	CResourceService( const CResourceService & ) = delete;
	CResourceService &operator=( const CResourceService & ) = delete;

	// IResourceService.
	IResourceTypeManager *FindTypeManager( uint64_t nTypeCode ) override;
	void RegisterTypeManager( uint64_t nTypeCode, const char *pszTypeName, IResourceTypeManager *pManager ) override;
	void UnregisterTypeManager( IResourceTypeManager *pManager ) override;
	ResourceBinding_t *FindResource( const char *pszName ) override;
	ResourceBinding_t *ResolveResource( const char *pszName ) override;
	// The resource stays loaded until it is unloaded (a purge unloads it once nobody refers to it); it has no file, so
	// reloads leave it alone.
	ResourceBinding_t *AddManualResource( const char *pszName, void *pObject ) override;
	// Loads as LoadResource does (same name rules, under the root only), without keeping a reference for the caller.
	ResourceBinding_t *FindOrLoadResourceSync( const char *pszName, const char *pszContext ) override;

	// ---- Names and files ----

	// The directory resource names are relative to. False (the root unchanged) when it is not an existing directory.
	bool SetResourceRoot( const char *pszDirectory );
	// The root as set (absolute, links resolved); empty while none is set.
	const std::string &GetResourceRoot() const { return m_Root; }
	// The normalised form of a name; false when the name is refused (empty, absolute, a drive, a trailing separator,
	// no extension, or ".." climbing above the start).
	static bool NormaliseResourceName( const char *pszName, std::string *pNormalised );
	// The type code of a normalised name: its extension cut at the first "_", packed little-endian; 0 for an
	// extension longer than 8 characters.
	static uint64_t GetResourceTypeCode( const std::string &normalisedName );
	// The file of a name: under the root, after following links. False when the name is refused, no root is set, or
	// the file would lie outside the root.
	bool GetResourceFilePath( const char *pszName, std::string *pPath ) const;

	// ---- Host operations ----

	// Loads the resource unless it is loaded already, and takes a reference to its binding for the caller (given
	// back with ReleaseResource). Null on failure, with the reason in pError (may be null).
	ResourceBinding_t *LoadResource( const char *pszName, std::string *pError = nullptr, ResourceLoadResult_t *pResult = nullptr );
	// Drops a reference LoadResource took; the binding is handed to the handle utilities when it was the last.
	void ReleaseResource( ResourceBinding_t *pBinding );
	// Reads the file of a loaded resource again and reloads it (see the interface header for the order).
	ResourceLoadResult_t ReloadResource( const char *pszName, std::string *pError = nullptr );
	// Reloads every loaded resource whose file's bytes differ from those it was loaded from; the number of reloads
	// tried, and of those that failed in pnFailed (may be null). A file that can no longer be read is left alone.
	int ReloadChangedResources( int *pnFailed = nullptr );
	// Gives the object of a loaded resource back to its manager now, whoever still refers to the binding (their
	// handles then see no object). False when the name is refused or the resource is not loaded.
	bool UnloadResource( const char *pszName );
	// Unloads every loaded resource whose binding nobody refers to, then has the handle utilities free the
	// unreferenced bindings; the number of resources unloaded.
	int PurgeUnreferencedResources();

	int GetLoadedResourceCount() const { return int( m_Loaded.size() ); }
	const std::vector<ResourceServiceEvent_t> &GetEvents() const { return m_Events; }
	void ClearEvents() { m_Events.clear(); }

private:
	class CLoadRequest;
	class CDeallocationRequest;

	struct TypeManagerRegistration_t
	{
		uint64_t m_nTypeCode;
		std::string m_TypeName;
		IResourceTypeManager *m_pManager;
	};

	struct LoadedResource_t
	{
		TypeManagerRegistration_t *m_pRegistration;
		size_t m_nFileSize;
		uint64_t m_nContentHash; // of the bytes the live object was loaded from
		bool m_bManual = false;  // provided by hand: no file
	};

	// A name's binding and the registration of its type, after every check; the binding is made when needed.
	ResourceLoadResult_t PrepareLoad( const char *pszName, std::string *pError, ResourceBinding_t **ppBinding, TypeManagerRegistration_t **ppRegistration,
									  std::string *pPath );
	// One pass of the manager over the bytes: data block, load, and the notices' outcome. The delivered object, or
	// null when the load failed.
	void *RunLoad( ResourceBinding_t *pBinding, TypeManagerRegistration_t &registration, const std::vector<uint8_t> &bytes, bool bReload );
	void Deallocate( ResourceBinding_t *pBinding, TypeManagerRegistration_t &registration, void *pObject, bool bFailedReload );
	void UnloadBinding( ResourceBinding_t *pBinding );
	ResourceServiceEvent_t &Record( ResourceServiceEvent_t::Kind_t nKind, const std::string &name, const void *pObject = nullptr );
	static const char *BindingName( const ResourceBinding_t *pBinding );

	CResourceHandleUtils &m_Handles;
	std::string m_Root;
	std::vector<std::unique_ptr<TypeManagerRegistration_t>> m_Registrations;
	std::map<ResourceBinding_t *, LoadedResource_t> m_Loaded;
	std::vector<ResourceServiceEvent_t> m_Events;
};
