// Routing of type questions to the first domain scope loader of the module.
#include "zelto_system/values/type_service_routing.h"

#include "zelto_system/runtime/domain_scope_loader.h"
#include "zelto_system/values/full_type.h"

namespace
{
const CZeltoDomainScopeLoader *FirstLoader() { return CZeltoDomainScopeLoader::GetRegistrationListHead(); }
} // namespace

bool ZeltoTypeServices_IsTypeAssignable( const CZeltoValueFullType &from, const CZeltoValueFullType &to )
{
	const CZeltoDomainScopeLoader *pLoader = FirstLoader();
	return pLoader && pLoader->IsTypeAssignable( from, to );
}

bool ZeltoTypeServices_IsValueOfType( const CZeltoValueFullType &type, const void *pValue, const CZeltoValueFullType &desired )
{
	const CZeltoDomainScopeLoader *pLoader = FirstLoader();
	return pLoader && pLoader->IsValueOfType( type, pValue, desired );
}

bool ZeltoIsHandleValueValid( const CZeltoValueFullType &type, const void *pValue )
{
	const CZeltoDomainScopeLoader *pLoader = FirstLoader();
	return pLoader && pLoader->IsValueValid( type, pValue );
}

CZeltoValueFullType ZeltoTypeServices_GetDynamicType( const CZeltoValueFullType &type, const void *pValue )
{
	const CZeltoDomainScopeLoader *pLoader = FirstLoader();
	return pLoader ? pLoader->GetDynamicType( type, pValue ) : type;
}
