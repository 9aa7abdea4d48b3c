// The questions about values that only a host's type services can answer, routed by value type.
//
// Each function gives the answer a type with no service gets (false, or the declared type). The domain scope
// loaders that hold the services take over the routing when they exist; callers keep calling these.
#pragma once

class CZeltoValueFullType;

// May a value of full type "from" be used where "to" is expected, by the service of from's value type.
bool ZeltoTypeServices_IsTypeAssignable( const CZeltoValueFullType &from, const CZeltoValueFullType &to );

// May this particular value (of full type "type", at pValue) be taken as "desired".
bool ZeltoTypeServices_IsValueOfType( const CZeltoValueFullType &type, const void *pValue, const CZeltoValueFullType &desired );

// The full type of what the value refers to (an entity's class, for instance).
CZeltoValueFullType ZeltoTypeServices_GetDynamicType( const CZeltoValueFullType &type, const void *pValue );
