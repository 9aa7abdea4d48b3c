// The target of a domain's cursor or instance method. Binding names resolve in graphs of every domain, so a method of
// one domain's cursor or instance class can be invoked by a cursor of another domain's instance: a method takes its
// target through these and answers ZELTO_INVOKE_TARGET_MISSING (the invoke path reports the missing target) when the
// object is of another class, instead of casting it blindly.
#pragma once

#include <type_traits>

#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"

// The cursor as an object of the domain's cursor class (or a class derived from it), or null.
template <typename Cursor> Cursor *ZeltoDomainCursorOf( CZeltoExecCursor *pCursor )
{
	static_assert( std::is_base_of_v<CZeltoExecCursor, Cursor> );
	return dynamic_cast<Cursor *>( pCursor );
}

// The instance as an object of the domain's instance class (or a class derived from it), or null.
template <typename Instance> Instance *ZeltoDomainInstanceOf( CBaseZeltoGraphInstance *pInstance )
{
	static_assert( std::is_base_of_v<CBaseZeltoGraphInstance, Instance> );
	return dynamic_cast<Instance *>( pInstance );
}
