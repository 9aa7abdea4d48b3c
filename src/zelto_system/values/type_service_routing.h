// The questions about values that only a host's type services can answer, routed by value type.
//
// Every function asks the domain scope loader at the head of the module's loader list, which by default forwards to
// the service its table holds for the type id of the first full type. Without a loader, for a type id outside 0..30
// or without a service, each gives the answer stated below; nothing is reported.
#pragma once

class CZeltoValueFullType;

// May a value of full type "from" be used where "to" is expected. Default: false.
bool ZeltoTypeServices_IsTypeAssignable( const CZeltoValueFullType &from, const CZeltoValueFullType &to );

// May this particular value (of full type "type", at pValue) be taken as "desired". Default: false.
bool ZeltoTypeServices_IsValueOfType( const CZeltoValueFullType &type, const void *pValue, const CZeltoValueFullType &desired );

// Does the handle value at pValue (of full type "type") still name something. Default: false.
bool ZeltoIsHandleValueValid( const CZeltoValueFullType &type, const void *pValue );

// The full type of what the value refers to (an entity's class, for instance). Default: a copy of "type".
CZeltoValueFullType ZeltoTypeServices_GetDynamicType( const CZeltoValueFullType &type, const void *pValue );
