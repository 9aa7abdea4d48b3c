// Interned name pairs.
#include "zelto_system/values/zelto_symbol.h"

// Sets both symbols together, because IsEmpty() looks only at the case-sensitive one.
void ZeltoSymbol_t::SetText( const char *pText )
{
	m_SymbolCaseSensitive = _MakeGlobalSymbolCaseSensitive( pText );
	m_Symbol = _MakeGlobalSymbol( pText );
}
