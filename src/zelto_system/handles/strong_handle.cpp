// Reference counting of resource bindings through strong handles.
#include "zelto_system/handles/strong_handle.h"

#include "kovo0/dbg.h"

IResourceHandleUtils *g_pResourceHandleUtils = nullptr;
IResourceService *g_pResourceService = nullptr;

CStrongHandle &CStrongHandle::operator=( CStrongHandle &&other ) noexcept
{
	if ( this == &other )
		return *this;
	if ( m_pBinding == other.m_pBinding )
	{
		// One binding, two references: the source's goes away with it.
		other.Release();
		return *this;
	}
	Release();
	m_pBinding = other.m_pBinding;
	other.m_pBinding = nullptr;
	return *this;
}

void CStrongHandle::Release()
{
	if ( !m_pBinding || !g_pResourceHandleUtils )
		return;
	uint32_t nBefore = m_pBinding->m_nRefCount.fetch_sub( 1, std::memory_order_acq_rel );
	AssertMsg( nBefore != 0, "resource binding released more often than referenced" );
	if ( nBefore == 1 )
		g_pResourceHandleUtils->ReleaseUnreferencedBinding( m_pBinding );
	m_pBinding = nullptr;
}

void CStrongHandle::AssignBinding( ResourceBinding_t *pBinding )
{
	// Releasing first would drop the last reference of the very binding about to be taken.
	if ( pBinding == m_pBinding )
		return;
	Release();
	m_pBinding = pBinding;
	if ( pBinding )
		pBinding->m_nRefCount.fetch_add( 1, std::memory_order_relaxed );
}

void CStrongHandle::GetBindingResourceName( const ResourceBinding_t *pBinding, CResourceNameBuffer &name )
{
	if ( !pBinding || !pBinding->m_pNameRecord )
	{
		// Hash and code too: a caller that keys by the hash must not find the previous name's resource.
		name.Clear();
		return;
	}
	const char *pName = pBinding->m_pNameRecord->m_pName;
	name.m_Name.Set( pName ? pName : "" );
	FixupResourceName( name, 0 );
}
