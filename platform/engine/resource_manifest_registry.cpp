/*
 * Tracks modules and manifests as lists of pointers compared by address, and appends a line to
 * m_Events for each add or remove, refused ones included. A refused call leaves the lists
 * unchanged and its line ends in "(again)" or "(unknown)". Nothing here frees what the pointers
 * refer to.
 */
#include "engine/resource_manifest_registry.h"

#include <algorithm>

#include "kovo0/dbg.h"

namespace
{

// Erases the first match and keeps the order of the rest; one erase is enough because the add
// methods refuse duplicates.
template <typename T> bool Remove( std::vector<T *> &items, T *pItem )
{
	auto it = std::find( items.begin(), items.end(), pItem );
	if ( it == items.end() )
		return false;
	items.erase( it );
	return true;
}

std::string ManifestName( const ResourceManifestRegistration_t *pRegistration )
{
	// A null record or null name reads as empty text, so callers can log before or without
	// checking the pointer.
	return pRegistration && pRegistration->m_pszManifestName ? pRegistration->m_pszManifestName : "";
}

} // namespace

void CResourceManifestRegistry::AddModule( uint32_t *pnRegistrationWord )
{
	if ( !pnRegistrationWord || HasModule( pnRegistrationWord ) )
	{
		m_Events.push_back( pnRegistrationWord ? "add module (again)" : "add module (unknown)" );
		return;
	}
	m_Modules.push_back( pnRegistrationWord );
	m_Events.push_back( "add module" );
}

void CResourceManifestRegistry::RemoveModule( uint32_t *pnRegistrationWord )
{
	if ( !Remove( m_Modules, pnRegistrationWord ) )
	{
		Warning( "Resource manifest registry: a module that never registered was removed\n" );
		m_Events.push_back( "remove module (unknown)" );
		return;
	}
	m_Events.push_back( "remove module" );
}

void CResourceManifestRegistry::AddManifest( ResourceManifestRegistration_t *pRegistration )
{
	// Two different records with the same name are both accepted, as only the address counts.
	if ( !pRegistration || std::find( m_Manifests.begin(), m_Manifests.end(), pRegistration ) != m_Manifests.end() )
	{
		m_Events.push_back( "add manifest " + ManifestName( pRegistration ) + ( pRegistration ? " (again)" : " (unknown)" ) );
		return;
	}
	m_Manifests.push_back( pRegistration );
	// Written into the caller's record, and only once it is accepted.
	pRegistration->m_bRegistered = 1;
	m_Events.push_back( "add manifest " + ManifestName( pRegistration ) );
}

void CResourceManifestRegistry::RemoveManifest( ResourceManifestRegistration_t *pRegistration )
{
	if ( !Remove( m_Manifests, pRegistration ) )
	{
		Warning( "Resource manifest registry: manifest '%s' was never registered\n", ManifestName( pRegistration ).c_str() );
		m_Events.push_back( "remove manifest " + ManifestName( pRegistration ) + " (unknown)" );
		return;
	}
	// The name is read after the pointer has left the list, so the record must stay alive until
	// this call returns.
	m_Events.push_back( "remove manifest " + ManifestName( pRegistration ) );
}

bool CResourceManifestRegistry::HasModule( const uint32_t *pnRegistrationWord ) const
{
	return std::find( m_Modules.begin(), m_Modules.end(), pnRegistrationWord ) != m_Modules.end();
}
