// IZeltoTypeQueriesForScope: the type-query service of one value type.
//
// Whether one entity class may stand for another, whether a handle still names a live object and what class that
// object has: only the host knows. A host (and this module, for its own kinds) answers such questions with one
// service per value type. Services are linked on the type-service list from their unit's initialiser; a domain
// scope loader takes them into its table by value type when it builds its maps, and the routing functions
// (type_service_routing.h) ask that table.
#pragma once

#include <cstdint>

#include "foundation/registration_hook.h"
#include "foundation/utlleanvector.h"
#include "foundation/utlvector.h"
#include "zelto_system/values/full_type.h"

class IZeltoTypeQueriesForScope : public CZeltoModuleRegistrationHook<IZeltoTypeQueriesForScope>
{
public:
	// The value type the service answers for (0 to ZVAL_COUNT - 1).
	virtual ZeltoValueType_t GetValueType() const = 0;
	// Called once when a loader takes the service into its table.
	virtual void OnRegistered() = 0;
	// May a value of full type "from" be used where "to" is expected.
	virtual bool IsTypeAssignable( const CZeltoValueFullType &from, const CZeltoValueFullType &to ) const = 0;
	// May the value at pValue (of full type "type") be taken as "desired".
	virtual bool IsValueOfType( const CZeltoValueFullType &type, const void *pValue, const CZeltoValueFullType &desired ) const = 0;
	// Does the handle value at pValue still name something.
	virtual bool IsValueValid( const CZeltoValueFullType &type, const void *pValue ) const = 0;
	// The full type of the parent kind; the unset type when there is none.
	virtual CZeltoValueFullType GetParentType( const CZeltoValueFullType &type ) const = 0;
	// The full type of what the value at pValue refers to.
	virtual CZeltoValueFullType GetDynamicType( const CZeltoValueFullType &type, const void *pValue ) const = 0;
	// Appends the full types the service knows of, and, when pFingerprints is given, one fingerprint per type in
	// step with them.
	virtual void EnumerateTypes( CUtlLeanVector<CZeltoValueFullType> &types, CUtlVector<uint32_t> *pFingerprints ) const = 0;

protected:
	constexpr explicit IZeltoTypeQueriesForScope( ZeltoValueType_t nValueType ) : m_nValueType( uint32_t( nValueType ) ) {}
	~IZeltoTypeQueriesForScope() = default;

	uint32_t m_nValueType;
};

// Interface pointer, list link, value type.
static_assert( sizeof( IZeltoTypeQueriesForScope ) == 24 );

// The value types a loader's service table has an entry for: 0 to 30.
constexpr int ZELTO_TYPE_SERVICE_TABLE_SIZE = ZVAL_COUNT;

constexpr bool ZeltoTypeServiceTableHasEntry( int32_t nType )
{
	return nType >= 0 && nType < ZELTO_TYPE_SERVICE_TABLE_SIZE;
}
