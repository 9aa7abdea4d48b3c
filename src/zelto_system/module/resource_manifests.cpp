// The module's resource manifests (none) and its metadata providers.
#include "zelto_system/module/resource_manifests.h"

CBaseVModuleMetadataProvider *CBaseVModuleMetadataProvider::s_pHead = nullptr;

void CBaseVModuleMetadataProvider::Link()
{
	// The walk compares addresses because a null m_pNext fits both an unlinked provider and the
	// last one in the list. Linking the head a second time would point its m_pNext at itself and
	// the walk would never end.
	for ( CBaseVModuleMetadataProvider *p = s_pHead; p; p = p->m_pNext )
	{
		if ( p == this )
			return;
	}
	// Must come before the head moves, or the older providers would be lost.
	m_pNext = s_pHead;
	s_pHead = this;
}

int32_t CModuleMetadataProvider_ResourceManifests::ProvideMetadata( void *pMetadata ) { return 1; }

constinit CModuleMetadataProvider_ResourceManifests g_ModuleMetadataProvider_ResourceManifests;

void ZeltoResourceManifests_StaticInit() { g_ModuleMetadataProvider_ResourceManifests.Link(); }

MODULE_EXPORT int32_t GetResourceManifestCount() { return 0; }

MODULE_EXPORT int32_t GetResourceManifests( const void **ppManifests, int32_t nMaxCount ) { return 0; }
