// The engine's resource side as the fuzz targets need it: one graph stands for every resource a document or a reload
// names.
#pragma once

#include <cstring>

#include "engine/resource_service_interface.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/values/transfer_interfaces.h"

namespace fuzzkit
{

// Saved instances name their definition: every name resolves to the one graph.
class CFuzzResources final : public IOV3TransferInterface_ResourceLoad
{
public:
	bool LoadResourceHandle( COV3TransferLoadContext &, Orvane3 *pNode, uint64_t, CStrongHandle *pHandle ) override
	{
		if ( m_pBinding && pNode && pNode->IsString() && pNode->GetString()[ 0 ] )
			pHandle->AssignBinding( m_pBinding );
		else
			pHandle->Release();
		return true;
	}
	ResourceBinding_t *m_pBinding = nullptr;
};

// The engine's resource service as far as a reload asks it: the one graph, by its name.
class CFuzzResourceService final : public IResourceService
{
public:
	IResourceTypeManager *FindTypeManager( uint64_t ) override { return nullptr; }
	void RegisterTypeManager( uint64_t, const char *, IResourceTypeManager * ) override {}
	void UnregisterTypeManager( IResourceTypeManager * ) override {}
	ResourceBinding_t *FindResource( const char *pszName ) override
	{
		return m_pBinding && pszName && m_pBinding->m_pNameRecord && strcmp( pszName, m_pBinding->m_pNameRecord->m_pName ) == 0 ? m_pBinding : nullptr;
	}
	ResourceBinding_t *ResolveResource( const char *pszName ) override { return FindResource( pszName ); }
	ResourceBinding_t *AddManualResource( const char *, void * ) override { return nullptr; }
	ResourceBinding_t *FindOrLoadResourceSync( const char *pszName, const char * ) override { return FindResource( pszName ); }
	ResourceBinding_t *m_pBinding = nullptr;
};

class CFuzzDeallocationRequest final : public IResourceDeallocationRequest
{
public:
	explicit CFuzzDeallocationRequest( ResourceBinding_t *pBinding ) : m_pBinding( pBinding ) {}
	ResourceBinding_t *GetBinding() const override { return m_pBinding; }
	bool IsFailedReload() const override { return false; }

private:
	ResourceBinding_t *m_pBinding;
};

} // namespace fuzzkit
