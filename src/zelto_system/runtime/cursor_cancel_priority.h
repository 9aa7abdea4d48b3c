// ZeltoCursorCancelPriority_t: how hard a request to stop a yielded cursor is. A cursor's requested cancel only
// ever rises while it stays yielded.
#pragma once

#include <cstdint>

#include "zelto_system/values/schema_enum_traits.h"
#include "zelto_system/values/schema_glue.h"

// Scoped: the enumerator names are the schema names and too common for the global scope.
enum class ZeltoCursorCancelPriority_t : int32_t
{
	None = 0,
	CancelOnSucceeded = 1, // let the current yielding node finish, then go no further
	SoftCancel = 2,        // ask for an elegant wind-down
	HardCancel = 3,        // stop at once
};

static_assert( sizeof( ZeltoCursorCancelPriority_t ) == 4 );

ZELTO_SCHEMA_ENUM_DESCRIPTION( ZeltoCursorCancelPriority_t );
// Reflected members of this type are saved by enumerator name.
ZELTO_DECLARE_SCHEMA_ENUM( ZeltoCursorCancelPriority_t );
