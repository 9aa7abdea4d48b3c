// The one-line text form of document values (Orvane3::ToText, ToUtlString, GetMemberText).
//
// Plain forms: null and empty packed arrays write nothing (a valid, empty text); bool "true"/"false"; int "%lld";
// uint "%llu"; double "%g"; a text itself; a packed array of 1 to 4 values its numbers separated by single blanks
// (floats and doubles "%g", 16- and 32-bit integers "%d", bytes "%u"). Every other value has no plain form and
// writes a placeholder instead:
//   "<pointer>"                                  uint with the pointer subtype
//   "<binary blob: %u bytes>"                    blob (0 bytes when it has no block)
//   "<array: %u elements>"                       generic array, or packed array of more than 4 values
//   "<table: %u members>"                        table
//   "<unknown OV3 basic type '%s' (%d)>"         invalid, or a basic type of 10 or more
// The text form is for display and string building; it is not the document file format.
#pragma once

#include <cstdint>

#include "foundation/documents/ov3_node.h"

// Flags of Orvane3::ToText (other bits are ignored).
enum OV3ToTextFlags_t : uint32_t
{
	OV3_TOTEXT_APPEND = 1,               // append to the output instead of emptying it first
	OV3_TOTEXT_NO_PLACEHOLDER = 4,       // a value without a plain form writes nothing (and the result is a text)
	OV3_TOTEXT_PLACEHOLDER_IS_TEXT = 8,  // a written placeholder counts as a text
};

// The inline capacity of the scratch text behind Orvane3::ToUtlString: shorter texts make no heap allocation
// before the final copy.
constexpr int OV3_TOUTLSTRING_SCRATCH_BYTES = 100;
