// The module's resource manifests and module-metadata providers. The module has no resource manifests: both exports
// answer 0, and its one metadata provider provides nothing.
#pragma once

#include <cstdint>

#include "kovo0/kovo0_base.h"

// A provider of module metadata. Providers are static, linked from the module initialiser (newest first).
class CBaseVModuleMetadataProvider
{
public:
	// Adds the provider's metadata to pMetadata; 1 when done.
	virtual int32_t ProvideMetadata( void *pMetadata ) = 0;

	CBaseVModuleMetadataProvider *GetNext() const { return m_pNext; }
	static CBaseVModuleMetadataProvider *GetListHead() { return s_pHead; }
	// Links the provider at the head of the list; a linked provider is not linked again.
	void Link();

protected:
	constexpr CBaseVModuleMetadataProvider() = default;
	~CBaseVModuleMetadataProvider() = default;
	CBaseVModuleMetadataProvider( const CBaseVModuleMetadataProvider & ) = delete;
	CBaseVModuleMetadataProvider &operator=( const CBaseVModuleMetadataProvider & ) = delete;

private:
	CBaseVModuleMetadataProvider *m_pNext = nullptr;
	static CBaseVModuleMetadataProvider *s_pHead;
};

class CModuleMetadataProvider_ResourceManifests final : public CBaseVModuleMetadataProvider
{
public:
	constexpr CModuleMetadataProvider_ResourceManifests() = default;
	// Provides nothing; 1.
	int32_t ProvideMetadata( void *pMetadata ) override;
};

extern CModuleMetadataProvider_ResourceManifests g_ModuleMetadataProvider_ResourceManifests;

// Unit initialiser: links the resource-manifest provider.
void ZeltoResourceManifests_StaticInit();

// Exported: the number of resource manifests the module carries (0), and the manifests themselves (none: 0, and
// nothing is written).
MODULE_EXPORT int32_t GetResourceManifestCount();
MODULE_EXPORT int32_t GetResourceManifests( const void **ppManifests, int32_t nMaxCount );
