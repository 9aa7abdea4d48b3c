// Resource bindings and the release of unreferenced ones.
#include "engine/resource_handle_service.h"

#include <vector>

#include "kovo0/dbg.h"

CResourceHandleUtils::CResourceHandleUtils() = default;

CResourceHandleUtils::~CResourceHandleUtils() = default;

void CResourceHandleUtils::ReleaseUnreferencedBinding( ResourceBinding_t *pBinding )
{
	if ( !pBinding )
		return;
	std::lock_guard<std::mutex> lock( m_Mutex );
	++m_nReleaseNotices;
	// A notice for a binding this service never made (or freed already) is the caller's fault: it is not touched.
	if ( !m_Owned.count( pBinding ) )
	{
		AssertMsg( false, "release notice for a binding the resource service does not own" );
		return;
	}
	m_Marked.insert( pBinding );
}

ResourceBinding_t *CResourceHandleUtils::FindOrCreateBinding( const char *pName )
{
	if ( !pName || !pName[ 0 ] )
		return nullptr;
	std::lock_guard<std::mutex> lock( m_Mutex );
	auto it = m_Bindings.find( pName );
	if ( it != m_Bindings.end() )
		return &it->second->m_Binding;

	auto pEntry = std::make_unique<Entry_t>();
	pEntry->m_Name = pName;
	pEntry->m_NameRecord.m_pName = pEntry->m_Name.c_str();
	pEntry->m_Binding.m_pData = nullptr;
	pEntry->m_Binding.m_pNameRecord = &pEntry->m_NameRecord;
	pEntry->m_Binding.m_nFlags = 0;
	pEntry->m_Binding.m_nRefCount.store( 0, std::memory_order_relaxed );
	ResourceBinding_t *pBinding = &pEntry->m_Binding;
	m_Owned.insert( pBinding );
	m_Bindings.emplace( pEntry->m_Name, std::move( pEntry ) );
	return pBinding;
}

ResourceBinding_t *CResourceHandleUtils::FindBinding( const char *pName ) const
{
	if ( !pName )
		return nullptr;
	std::lock_guard<std::mutex> lock( m_Mutex );
	auto it = m_Bindings.find( pName );
	return it == m_Bindings.end() ? nullptr : &it->second->m_Binding;
}

int CResourceHandleUtils::PurgeUnreferencedBindings()
{
	std::lock_guard<std::mutex> lock( m_Mutex );
	int nFreed = 0;
	std::vector<ResourceBinding_t *> stillLoaded;
	for ( ResourceBinding_t *pBinding : m_Marked )
	{
		// Referenced again, or still holding a loaded object (the resource service unloads it first): kept.
		if ( pBinding->m_nRefCount.load( std::memory_order_acquire ) != 0 )
			continue;
		if ( pBinding->m_pData )
		{
			stillLoaded.push_back( pBinding );
			continue;
		}
		// Marked bindings are owned (checked by the notice), and their name record is the service's own.
		auto it = m_Bindings.find( pBinding->m_pNameRecord->m_pName );
		Assert( it != m_Bindings.end() && &it->second->m_Binding == pBinding );
		m_Owned.erase( pBinding );
		m_Bindings.erase( it );
		++nFreed;
	}
	m_Marked.clear();
	m_Marked.insert( stillLoaded.begin(), stillLoaded.end() );
	return nFreed;
}

int CResourceHandleUtils::GetBindingCount() const
{
	std::lock_guard<std::mutex> lock( m_Mutex );
	return int( m_Bindings.size() );
}

int CResourceHandleUtils::GetReleaseNoticeCount() const
{
	std::lock_guard<std::mutex> lock( m_Mutex );
	return m_nReleaseNotices;
}
