// ZeltoCursorTag_t: a named value attached to a cursor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zelto_system/values/variant.h"
#include "zelto_system/values/zelto_symbol.h"

struct ZeltoCursorTag_t
{
	ZeltoSymbol_t m_Name;            // matched case-insensitively
	CZeltoVariant m_Value;           // matched with variant equality
	int32_t m_nStackDepthWhenAdded;  // caller frames of the cursor when the tag was added
	bool m_bChildCursorsShouldInherit;
	bool m_bRemoveWhenOutOfScope;    // removed when the cursor returns from the call level it was added at
};

// The tag list of a cursor moves its records with ZeltoRelocateTypedValues, which relies on this layout.
static_assert( offsetof( ZeltoCursorTag_t, m_Value ) == 16 );
static_assert( offsetof( ZeltoCursorTag_t, m_nStackDepthWhenAdded ) == 48 );
static_assert( offsetof( ZeltoCursorTag_t, m_bRemoveWhenOutOfScope ) == 53 );

// The value a tag holds for the given one: the content of a variant value (through any depth), else the value itself.
// Cells that keep a tag to add or wait for later keep this value.
const CZeltoVariant &ZeltoCursorTagValueOf( const CZeltoVariant &value );

// Moves the cursor tag records [pFirst, pEnd) to the raw storage at pDestination, each record's variant re-seated
// by a typed copy, then destroys the sources. The ranges may overlap.
void ZeltoRelocateTypedValues( ZeltoCursorTag_t *pFirst, ZeltoCursorTag_t *pEnd, ZeltoCursorTag_t *pDestination );
