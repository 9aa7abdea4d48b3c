// Stand-in of the engine's resource manifest registry: no manifests are loaded here, so it keeps which modules told
// it (by their registration words) and which manifests are registered, and says so in order for tests. A word or a
// manifest it does not hold is reported on removal and ignored; a module told twice is counted once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/resource_manifest_registry_interface.h"

class CResourceManifestRegistry final : public IResourceManifestRegistry
{
public:
	void AddModule( uint32_t *pnRegistrationWord ) override;
	void RemoveModule( uint32_t *pnRegistrationWord ) override;
	void AddManifest( ResourceManifestRegistration_t *pRegistration ) override;
	void RemoveManifest( ResourceManifestRegistration_t *pRegistration ) override;

	bool HasModule( const uint32_t *pnRegistrationWord ) const;
	int GetModuleCount() const { return int( m_Modules.size() ); }
	int GetManifestCount() const { return int( m_Manifests.size() ); }
	// Every call in order: "add module", "remove module", "add manifest NAME", "remove manifest NAME", each with
	// " (unknown)" when it named nothing held, " (again)" for a module told twice.
	const std::vector<std::string> &GetEventLog() const { return m_Events; }
	void ClearEventLog() { m_Events.clear(); }

private:
	std::vector<uint32_t *> m_Modules;
	std::vector<ResourceManifestRegistration_t *> m_Manifests;
	std::vector<std::string> m_Events;
};
