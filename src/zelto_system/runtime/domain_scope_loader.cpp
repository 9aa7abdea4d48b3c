// The domain scope loader: its maps and the forwarding of type questions to the services of its table.
#include "zelto_system/runtime/domain_scope_loader.h"

#include "kovo0/dbg.h"

// Fills a table indexed by value type from the linked list of type services, then answers each
// type question by picking a service from that table and handing the question on. The questions
// are const and never build the table themselves, so a caller has to build the maps first or gets
// the default answers. The table is filled once, so a service linked afterwards is not entered.
void CZeltoDomainScopeLoader::EnsureMapsBuilt()
{
	if ( !m_bMapsBuilt )
		BuildMaps();
}

int32_t CZeltoDomainScopeLoader::GetScopeIndex() const { return m_nScopeIndex; }

void CZeltoDomainScopeLoader::BuildMaps()
{
	if ( m_bMapsBuilt )
		return;
	// Set before the walk, so that a BuildMaps call made from a service's OnRegistered returns at
	// once instead of starting a second walk.
	m_bMapsBuilt = true;
	BuildTypeServiceTable();
}

void CZeltoDomainScopeLoader::BuildTypeServiceTable()
{
	// The walk runs newest first and overwrites, so the service linked earliest ends up in the table.
	for ( IZeltoTypeQueriesForScope *pService = IZeltoTypeQueriesForScope::GetRegistrationListHead(); pService;
		  pService = pService->GetNextRegistration() )
	{
		int32_t nType = pService->GetValueType();
		AssertMsg( ZeltoTypeServiceTableHasEntry( nType ), "type service for a value type outside 0..30" );
		// Skips the service even where the assert does not stop the program; an id of 31 would
		// otherwise write past the table's last entry.
		if ( !ZeltoTypeServiceTableHasEntry( nType ) )
			continue;
		m_pTypeServices[ nType ] = pService;
		// Also reaches services that are replaced later in the walk: if A was linked before B for
		// type 5, B is entered and told first, then A overwrites it and is told too.
		pService->OnRegistered();
	}
}

bool CZeltoDomainScopeLoader::IsTypeAssignable( const CZeltoValueFullType &from, const CZeltoValueFullType &to ) const
{
	// The source type alone picks the service: from type 3 to type 7 asks service 3, which must
	// cope with a foreign target type.
	IZeltoTypeQueriesForScope *pService = GetTypeService( from.GetType() );
	return pService && pService->IsTypeAssignable( from, to );
}

bool CZeltoDomainScopeLoader::IsValueOfType( const CZeltoValueFullType &type, const void *pValue, const CZeltoValueFullType &desired ) const
{
	IZeltoTypeQueriesForScope *pService = GetTypeService( type.GetType() );
	return pService && pService->IsValueOfType( type, pValue, desired );
}

bool CZeltoDomainScopeLoader::IsValueValid( const CZeltoValueFullType &type, const void *pValue ) const
{
	IZeltoTypeQueriesForScope *pService = GetTypeService( type.GetType() );
	return pService && pService->IsValueValid( type, pValue );
}

CZeltoValueFullType CZeltoDomainScopeLoader::GetParentType( const CZeltoValueFullType &type ) const
{
	IZeltoTypeQueriesForScope *pService = GetTypeService( type.GetType() );
	return pService ? pService->GetParentType( type ) : CZeltoValueFullType();
}

CZeltoValueFullType CZeltoDomainScopeLoader::GetDynamicType( const CZeltoValueFullType &type, const void *pValue ) const
{
	IZeltoTypeQueriesForScope *pService = GetTypeService( type.GetType() );
	return pService ? pService->GetDynamicType( type, pValue ) : type;
}

void CZeltoDomainScopeLoader::EnumerateTypes( int32_t nValueType, CUtlLeanVector<CZeltoValueFullType> &types,
	CUtlVector<uint32_t> *pFingerprints ) const
{
	if ( IZeltoTypeQueriesForScope *pService = GetTypeService( nValueType ) )
		pService->EnumerateTypes( types, pFingerprints );
}
