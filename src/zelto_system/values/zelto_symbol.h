// ZeltoSymbol_t: a name inside graph definitions and bindings, interned twice from one text: case-sensitively
// (for display and exact matches) and case-insensitively (for lookups that ignore case).
#pragma once

#include "kovo0/globalsymbol.h"

struct ZeltoSymbol_t
{
	CGlobalSymbolCaseSensitive m_SymbolCaseSensitive;
	CGlobalSymbol m_Symbol;

	ZeltoSymbol_t() = default;
	explicit ZeltoSymbol_t( const char *pText ) { SetText( pText ); }

	// Both symbols from the text; a null or empty text leaves both null.
	void SetText( const char *pText );

	// The text as it was given (the empty text for an empty symbol).
	const char *String() const { return m_SymbolCaseSensitive.String(); }
	bool IsEmpty() const { return m_SymbolCaseSensitive.IsNull(); }
};

static_assert( sizeof( ZeltoSymbol_t ) == 16 );
