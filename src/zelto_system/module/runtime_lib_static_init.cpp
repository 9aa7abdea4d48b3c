/*
 * Start-up work for the runtime library's bindings: math constants first, then one enum's traits.
 */
#include "zelto_system/module/runtime_lib_static_init.h"

#include "foundation/simd_startup.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"

void ZeltoRuntimeLib_StaticInit()
{
	SimdConstants_StaticInit();
	// ZeltoStandardCells_Register makes the same call, so registering twice has to stay harmless.
	ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::RegisterType();
}
