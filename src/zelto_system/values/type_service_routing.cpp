// Routing of type questions. No domain scope loader holds type services yet, so every question gets the answer
// of a type without service.
#include "zelto_system/values/type_service_routing.h"

#include "zelto_system/values/full_type.h"

bool ZeltoTypeServices_IsTypeAssignable( const CZeltoValueFullType &from, const CZeltoValueFullType &to )
{
	return false;
}

bool ZeltoTypeServices_IsValueOfType( const CZeltoValueFullType &type, const void *pValue, const CZeltoValueFullType &desired )
{
	return false;
}

CZeltoValueFullType ZeltoTypeServices_GetDynamicType( const CZeltoValueFullType &type, const void *pValue )
{
	return type;
}
