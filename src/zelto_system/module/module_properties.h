// What the module loader asks the module about itself besides its interfaces and manifests.
#pragma once

#include <cstdint>

#include "kovo0/kovo0_base.h"

// One property value: a text pointer (kind 0) or an integer (kind 1) in m_nValue.
struct ZeltoBinaryPropertyValue_t
{
	uint64_t m_nValue;
	uint32_t m_nKind;
};

constexpr uint32_t ZELTO_BINARY_PROPERTY_TEXT = 0;
constexpr uint32_t ZELTO_BINARY_PROPERTY_INTEGER = 1;

// Properties 0 to 6 fill the record and answer true; any other id answers false and leaves it untouched.
MODULE_EXPORT bool BinaryProperties_GetValue( uint32_t nPropertyID, ZeltoBinaryPropertyValue_t *pValue );
// Points the argument at the module's metadata text; 0.
MODULE_EXPORT int32_t ExtractModuleMetadata( const char **ppText );
