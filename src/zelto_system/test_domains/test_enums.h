// The test enumerations: schema enums of 32-bit values that test graphs pass, store and compare, one starting at 0
// and one without an enumerator 0.
#pragma once

#include <cstdint>

#include "zelto_system/values/schema_enum_traits.h"

enum ZeltoTestEnumColor_t : int32_t
{
	BLACK = 0,
	WHITE = 1,
	RED = 2,
	GREEN = 3,
	BLUE = 4,
};

enum ZeltoTestEnumShape_t : int32_t
{
	CIRCLE = 100,
	SQUARE = 200,
	TRIANGLE = 300,
};

static_assert( sizeof( ZeltoTestEnumColor_t ) == 4 && sizeof( ZeltoTestEnumShape_t ) == 4 );

ZELTO_SCHEMA_ENUM_DESCRIPTION( ZeltoTestEnumColor_t );
ZELTO_SCHEMA_ENUM_DESCRIPTION( ZeltoTestEnumShape_t );

// The enumeration unit's initialiser: the two enums' type nodes for the type services, each once.
void ZeltoTestEnums_StaticInit();
