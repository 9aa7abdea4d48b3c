/*
 * Answers which full types of one value type exist, by walking the module's registration list and
 * building each node's type afresh on every call. Five constant-initialised services share that
 * list and differ only in the value type they filter by; they can be found once the initialiser
 * has linked them.
 */
#include "zelto_system/values/scope_type_services.h"

#include <utility>

#include "foundation/simd_startup.h"
#include "zelto_system/values/type_registration.h"

void CZeltoScopeEnumeratingTypeService::EnumerateTypes( CUtlLeanVector<CZeltoValueFullType> &types, CUtlVector<uint32_t> *pFingerprints ) const
{
	for ( const CZeltoTypeRegistration *pNode = CZeltoTypeRegistration::GetListHead(); pNode; pNode = pNode->GetNext() )
	{
		CZeltoValueFullType type = pNode->BuildType();
		if ( uint32_t( type.GetType() ) != m_nValueType )
			continue;
		types.AddToTail( std::move( type ) );
		// Appended only for a type just kept, so fingerprint k belongs to type k if both lists
		// start at equal length.
		if ( pFingerprints )
			pFingerprints->AddToTail( pNode->ComputeFingerprint() );
	}
}

constinit CZeltoScopeEnumeratingTypeService g_ZeltoTypeService_ResourceName( ZVAL_RESOURCE_NAME );
constinit CZeltoScopeEnumeratingTypeService g_ZeltoTypeService_Resource( ZVAL_RESOURCE );
constinit CZeltoScopeEnumeratingTypeService g_ZeltoTypeService_TypesafeInt64( ZVAL_TYPESAFE_INT64 );
constinit CZeltoScopeEnumeratingTypeService g_ZeltoTypeService_TypesafeInt( ZVAL_TYPESAFE_INT );
constinit CZeltoScopeEnumeratingTypeService g_ZeltoTypeService_SchemaEnum( ZVAL_SCHEMA_ENUM );

void ZeltoRegisterScopeTypeServices()
{
	SimdConstants_StaticInit();
	// Each link goes to the head, so calls run in reverse of the wanted order.
	g_ZeltoTypeService_SchemaEnum.LinkRegistration();
	g_ZeltoTypeService_TypesafeInt.LinkRegistration();
	g_ZeltoTypeService_TypesafeInt64.LinkRegistration();
	g_ZeltoTypeService_Resource.LinkRegistration();
	g_ZeltoTypeService_ResourceName.LinkRegistration();
}
