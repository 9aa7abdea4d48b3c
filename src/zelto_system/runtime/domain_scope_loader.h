// CZeltoDomainScopeLoader: the service point of one domain scope (this module's own scope 0, server 1, client 2,
// resource compiler 3, test 4) for what is looked up by value type or by name for that scope.
//
// Loaders are linked on the module's loader list (newest first); the head of the list is the loader that the type
// questions of the value layer are routed to. A loader answers nothing specific before it has built its maps.
//
// Rules to keep:
//  - the type-service table has one entry per value type 0 to 30; every lookup by a type id checks the range first,
//    ids outside it (and empty entries) get the default answers;
//  - where two services answer for one value type, the one linked earlier (further down the type-service list)
//    stays in the table.
#pragma once

#include <cstdint>

#include "foundation/registration_hook.h"
#include "zelto_system/values/type_queries.h"

// Scope indices; ZELTO_DOMAIN_SCOPE_NONE stands for none in a definition.
enum ZeltoDomainScopeIndex_t : int32_t
{
	ZELTO_DOMAIN_SCOPE_MODULE = 0,
	ZELTO_DOMAIN_SCOPE_SERVER = 1,
	ZELTO_DOMAIN_SCOPE_CLIENT = 2,
	ZELTO_DOMAIN_SCOPE_RESOURCE_COMPILER = 3,
	ZELTO_DOMAIN_SCOPE_TEST = 4,
	ZELTO_DOMAIN_SCOPE_NONE = 5,
};

class CZeltoDomainScopeLoader : public CZeltoModuleRegistrationHook<CZeltoDomainScopeLoader>
{
public:
	explicit CZeltoDomainScopeLoader( int32_t nScopeIndex ) : m_nScopeIndex( nScopeIndex ) {}
	virtual ~CZeltoDomainScopeLoader() = default;

	// Builds the maps unless they are built already.
	virtual void EnsureMapsBuilt();
	virtual int32_t GetScopeIndex() const;

	// Type questions, forwarded to the service entered for the type id of the first full type. Without a service
	// (or for an id outside 0..30): false, false, false, the unset type, a copy of the given type, nothing.
	virtual bool IsTypeAssignable( const CZeltoValueFullType &from, const CZeltoValueFullType &to ) const;
	virtual bool IsValueOfType( const CZeltoValueFullType &type, const void *pValue, const CZeltoValueFullType &desired ) const;
	virtual bool IsValueValid( const CZeltoValueFullType &type, const void *pValue ) const;
	virtual CZeltoValueFullType GetParentType( const CZeltoValueFullType &type ) const;
	virtual CZeltoValueFullType GetDynamicType( const CZeltoValueFullType &type, const void *pValue ) const;
	virtual void EnumerateTypes( int32_t nValueType, CUtlLeanVector<CZeltoValueFullType> &types, CUtlVector<uint32_t> *pFingerprints ) const;

	// Fills the maps once; a second call does nothing. The type-service table takes every service of the
	// type-service list, from the head, and tells each it was taken.
	void BuildMaps();
	bool AreMapsBuilt() const { return m_bMapsBuilt; }

	// The service entered for a value type, or null (also for an id outside 0..30).
	IZeltoTypeQueriesForScope *GetTypeService( int32_t nValueType ) const
	{
		return ZeltoTypeServiceTableHasEntry( nValueType ) ? m_pTypeServices[ nValueType ] : nullptr;
	}

	CZeltoDomainScopeLoader( const CZeltoDomainScopeLoader & ) = delete;
	CZeltoDomainScopeLoader &operator=( const CZeltoDomainScopeLoader & ) = delete;

private:
	void BuildTypeServiceTable();

	int32_t m_nScopeIndex;
	bool m_bMapsBuilt = false;
	IZeltoTypeQueriesForScope *m_pTypeServices[ ZELTO_TYPE_SERVICE_TABLE_SIZE ] = {};
};
