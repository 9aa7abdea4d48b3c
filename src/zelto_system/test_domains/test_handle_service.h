// The type-query service of ZVAL_TEST_HANDLE: what the type services ask about fake-entity handles that the full
// types alone cannot settle. It knows the fake-entity classes ("fake_derived_b" is a kind of "fake_derived_a",
// which is a kind of the plain test handle), the class of the entity a handle names, and whether a handle still
// names a live entity that is not marked destroyed.
#pragma once

#include "foundation/utlleanvector.h"
#include "zelto_system/values/type_queries.h"

class CZeltoTestHandleService final : public IZeltoTypeQueriesForScope
{
public:
	CZeltoTestHandleService() : IZeltoTypeQueriesForScope( ZVAL_TEST_HANDLE ) {}

	ZeltoValueType_t GetValueType() const override { return ZVAL_TEST_HANDLE; }
	// Enters the two parent links (each once).
	void OnRegistered() override;
	// Whether "to" is "from" or one of its ancestors.
	bool IsTypeAssignable( const CZeltoValueFullType &from, const CZeltoValueFullType &to ) const override;
	// Whether the class of the entity the handle names (else the declared type) is assignable to "desired".
	bool IsValueOfType( const CZeltoValueFullType &type, const void *pValue, const CZeltoValueFullType &desired ) const override;
	// Whether the handle names a live fake entity not marked destroyed.
	bool IsValueValid( const CZeltoValueFullType &type, const void *pValue ) const override;
	CZeltoValueFullType GetParentType( const CZeltoValueFullType &type ) const override;
	// {ZVAL_TEST_HANDLE, the entity's class} for a handle that names an entity, else the declared type.
	CZeltoValueFullType GetDynamicType( const CZeltoValueFullType &type, const void *pValue ) const override;
	// Lists nothing: the classes are not offered as types of their own.
	void EnumerateTypes( CUtlLeanVector<CZeltoValueFullType> &, CUtlVector<uint32_t> * ) const override {}

	int GetParentLinkCount() const { return m_ParentTypes.Count(); }

private:
	struct ParentLink_t
	{
		CZeltoValueFullType m_Type;
		CZeltoValueFullType m_Parent;
	};
	CUtlLeanVector<ParentLink_t> m_ParentTypes;
};

// The one service object of the module.
CZeltoTestHandleService &ZeltoTestHandleService();
// Links it at the head of the type-service list.
void ZeltoTestHandleService_Register();
