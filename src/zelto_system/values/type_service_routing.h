// The questions about values that only a host's type services can answer, routed by value type.
//
// Every function asks the domain scope loader at the head of the module's loader list, which by default forwards to
// the service its table holds for the type id of the first full type. Without a loader, for a type id outside 0..30
// or without a service, each gives the answer stated below; nothing is reported.
//
// The loaders live in a layer above the values: that layer installs the router below, which asks the head of its
// loader list, when it builds its first loader. Before that there is no loader to ask and every question gets its
// default.
#pragma once

class CZeltoValueFullType;

struct ZeltoTypeQuestionRouter_t
{
	bool ( *m_pfnIsTypeAssignable )( const CZeltoValueFullType &from, const CZeltoValueFullType &to );
	bool ( *m_pfnIsValueOfType )( const CZeltoValueFullType &type, const void *pValue, const CZeltoValueFullType &desired );
	bool ( *m_pfnIsValueValid )( const CZeltoValueFullType &type, const void *pValue );
	CZeltoValueFullType ( *m_pfnGetDynamicType )( const CZeltoValueFullType &type, const void *pValue );
};

// The router stays installed for good (it must outlive every value that asks).
void ZeltoInstallTypeQuestionRouter( const ZeltoTypeQuestionRouter_t *pRouter );

// May a value of full type "from" be used where "to" is expected. Default: false.
bool ZeltoTypeServices_IsTypeAssignable( const CZeltoValueFullType &from, const CZeltoValueFullType &to );

// May this particular value (of full type "type", at pValue) be taken as "desired". Default: false.
bool ZeltoTypeServices_IsValueOfType( const CZeltoValueFullType &type, const void *pValue, const CZeltoValueFullType &desired );

// Does the handle value at pValue (of full type "type") still name something. Default: false.
bool ZeltoIsHandleValueValid( const CZeltoValueFullType &type, const void *pValue );

// The full type of what the value refers to (an entity's class, for instance). Default: a copy of "type".
CZeltoValueFullType ZeltoTypeServices_GetDynamicType( const CZeltoValueFullType &type, const void *pValue );
