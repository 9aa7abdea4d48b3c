// CZeltoScopeEnumeratingTypeService: the type service of a kind whose possible full types the module itself
// registers (type_registration.h). It lists those types and answers every other question with the default.
#pragma once

#include "zelto_system/values/type_queries.h"

class CZeltoScopeEnumeratingTypeService final : public IZeltoTypeQueriesForScope
{
public:
	constexpr explicit CZeltoScopeEnumeratingTypeService( ZeltoValueType_t nValueType ) : IZeltoTypeQueriesForScope( nValueType ) {}

	ZeltoValueType_t GetValueType() const override { return ZeltoValueType_t( m_nValueType ); }
	void OnRegistered() override {}
	bool IsTypeAssignable( const CZeltoValueFullType &, const CZeltoValueFullType & ) const override { return false; }
	bool IsValueOfType( const CZeltoValueFullType &, const void *, const CZeltoValueFullType & ) const override { return false; }
	bool IsValueValid( const CZeltoValueFullType &, const void * ) const override { return false; }
	CZeltoValueFullType GetParentType( const CZeltoValueFullType & ) const override { return CZeltoValueFullType(); }
	CZeltoValueFullType GetDynamicType( const CZeltoValueFullType &type, const void * ) const override { return type; }
	// Every registered full type of the service's value type, newest registration first, with its fingerprint.
	void EnumerateTypes( CUtlLeanVector<CZeltoValueFullType> &types, CUtlVector<uint32_t> *pFingerprints ) const override;
};

// The module's five enumerating services.
extern CZeltoScopeEnumeratingTypeService g_ZeltoTypeService_ResourceName;
extern CZeltoScopeEnumeratingTypeService g_ZeltoTypeService_Resource;
extern CZeltoScopeEnumeratingTypeService g_ZeltoTypeService_TypesafeInt64;
extern CZeltoScopeEnumeratingTypeService g_ZeltoTypeService_TypesafeInt;
extern CZeltoScopeEnumeratingTypeService g_ZeltoTypeService_SchemaEnum;

// The unit initialiser: sets the shared math constants and links the five services at the head of the type-service
// list, so that it reads ZVAL_RESOURCE_NAME, ZVAL_RESOURCE, ZVAL_TYPESAFE_INT64, ZVAL_TYPESAFE_INT, ZVAL_SCHEMA_ENUM,
// then whatever was linked before.
void ZeltoRegisterScopeTypeServices();
