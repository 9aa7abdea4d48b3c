// The engine's resource manifest registry as a module sees it: told when a module connects (once, with the address of
// the module's registration word) and untold at its last disconnect; an application system's own manifest
// registrations are taken back through it when the system disconnects.
#pragma once

#include <cstdint>

// Identifier under which a host's factory hands out the registry.
#define RESOURCE_MANIFEST_REGISTRY_INTERFACE_VERSION "ResourceManifestRegistry_001"

// One manifest registration of an application system; the registry marks it registered while it holds it.
struct ResourceManifestRegistration_t
{
	const char *m_pszManifestName;
	uint8_t m_bRegistered;
};

class IResourceManifestRegistry
{
public:
	// A module connected; pnRegistrationWord is the module's own word, the same at every call of that module.
	virtual void AddModule( uint32_t *pnRegistrationWord ) = 0;
	// The module's last connection is gone.
	virtual void RemoveModule( uint32_t *pnRegistrationWord ) = 0;
	// Registers one manifest of an application system and marks it registered.
	virtual void AddManifest( ResourceManifestRegistration_t *pRegistration ) = 0;
	// Takes back a manifest registered before.
	virtual void RemoveManifest( ResourceManifestRegistration_t *pRegistration ) = 0;

protected:
	~IResourceManifestRegistry() = default;
};
