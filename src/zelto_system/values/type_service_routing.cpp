// Routing of type questions to the router the domain scope loaders installed.
#include "zelto_system/values/type_service_routing.h"

#include "zelto_system/values/full_type.h"

namespace
{
// Null until a router is installed; only the pointer is kept, so the table it names must stay
// alive.
const ZeltoTypeQuestionRouter_t *s_pRouter = nullptr;
} // namespace

void ZeltoInstallTypeQuestionRouter( const ZeltoTypeQuestionRouter_t *pRouter ) { s_pRouter = pRouter; }

bool ZeltoTypeServices_IsTypeAssignable( const CZeltoValueFullType &from, const CZeltoValueFullType &to )
{
	// The null test comes first, so without a router nothing is called and the answer is false.
	return s_pRouter && s_pRouter->m_pfnIsTypeAssignable( from, to );
}

bool ZeltoTypeServices_IsValueOfType( const CZeltoValueFullType &type, const void *pValue, const CZeltoValueFullType &desired )
{
	return s_pRouter && s_pRouter->m_pfnIsValueOfType( type, pValue, desired );
}

bool ZeltoIsHandleValueValid( const CZeltoValueFullType &type, const void *pValue )
{
	return s_pRouter && s_pRouter->m_pfnIsValueValid( type, pValue );
}

CZeltoValueFullType ZeltoTypeServices_GetDynamicType( const CZeltoValueFullType &type, const void *pValue )
{
	// With no router the type passed in is itself the answer, returned as a copy.
	return s_pRouter ? s_pRouter->m_pfnGetDynamicType( type, pValue ) : type;
}
