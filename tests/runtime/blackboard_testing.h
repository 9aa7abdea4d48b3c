// Reading what a blackboard view shows, for the blackboard tests of the runtime and of the system.
#pragma once

#include <cstdint>

#include "zelto_system/runtime/blackboard_view.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/typed_value.h"
#include "zelto_system/values/variant.h"

namespace blackboard_testing
{

// The value the view shows for the variable (by node id, else by name), as a variant of its type; an empty variant
// when the view finds none or it has no value.
inline CZeltoVariant ShownValue( IZeltoBlackboardView &view, uint32_t nNodeID, const char *pszName = nullptr )
{
	CZeltoValueFullType type;
	void *pValue = nullptr;
	CZeltoVariant value;
	if ( view.FindVariable( nNodeID, pszName, &type, &pValue ) && pValue )
	{
		value.SetType( type );
		ZeltoCopyTypedValue( type, pValue, value.GetDataPointer() );
	}
	return value;
}

} // namespace blackboard_testing
