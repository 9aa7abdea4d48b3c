// Entity-class descriptions: what a unit tells an editor about the entity classes it binds functions for. Each is a
// static node on the module's list (newest first) whose callback describes its classes to a describer: a class by
// its full type, the function tables that act on it, and its components with their tables.
//
// Rules to keep:
//  - nodes are static records linked from the module initialiser and never unlinked;
//  - a callback opens and closes what it describes in pairs: a component inside its class.
#pragma once

#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/values/full_type.h"

// The component of that kind on an entity object, or null.
typedef void *( *ZeltoComponentAccessorFn_t )( void *pEntity );

// What a description is told to, in slot order.
class IZeltoEntityClassDescriber
{
public:
	virtual void BeginEntityClass( const CZeltoValueFullType &type ) = 0;
	virtual void EndEntityClass() = 0;
	virtual void BeginComponent( const char *pszName, ZeltoComponentAccessorFn_t pfnAccessor ) = 0;
	virtual void EndComponent() = 0;
	virtual void AddFunctionTable( const ZeltoFunctionBindingRegistration_t *pTable ) = 0;

protected:
	~IZeltoEntityClassDescriber() = default;
};

typedef void ( *ZeltoEntityClassDescriptionFn_t )( IZeltoEntityClassDescriber &describer );

struct ZeltoEntityClassDescription_t
{
	ZeltoEntityClassDescription_t *m_pNext; // the node linked before this one
	ZeltoEntityClassDescriptionFn_t m_pfnDescribe;
};

// Links a node at the head of the list. A node already in the list stays where it is.
void ZeltoRegisterEntityClassDescription( ZeltoEntityClassDescription_t *pNode );
// The newest node, or null.
ZeltoEntityClassDescription_t *ZeltoGetEntityClassDescriptionListHead();
