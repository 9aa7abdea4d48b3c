// Global symbols: process-wide interned texts, one pointer wide.
//
// Rules:
//  - a symbol is a pointer to an interned text that is never freed, so symbols may be kept anywhere, for the life
//    of the process, and compared by pointer: equal texts give equal symbols;
//  - _MakeGlobalSymbol folds A-Z, so "Name" and "NAME" are one symbol (its text is the spelling interned first);
//    _MakeGlobalSymbolCaseSensitive keeps them apart; the two kinds are separate tables;
//  - the empty text (and null) gives the null symbol: an empty name and an absent name are one thing;
//  - each symbol carries a 32-bit hash (of its folded text for the case-insensitive kind) that callers may use to
//    key their own hash tables; the hash and the length are stored right before the text;
//  - making a symbol is thread-safe; making one that exists already takes no lock and one hash probe.
#pragma once

#include <cstring>

#include "kovo0/kovo0_base.h"

namespace GlobalSymbolDetail
{
// What precedes every interned text.
struct Header_t
{
	uint32_t m_nHash;
	uint32_t m_nLength;
};
inline Header_t HeaderOf( const char *pText )
{
	Header_t header;
	memcpy( &header, pText - sizeof( Header_t ), sizeof( header ) );
	return header;
}
} // namespace GlobalSymbolDetail

template <typename Tag> class CGlobalSymbolBase
{
public:
	constexpr CGlobalSymbolBase() = default;

	// The text; the empty text for the null symbol.
	const char *String() const { return m_pText ? m_pText : ""; }
	const char *Get() const { return String(); }
	bool IsValid() const { return m_pText != nullptr; }
	bool IsNull() const { return m_pText == nullptr; }
	uint32_t GetHash() const { return m_pText ? GlobalSymbolDetail::HeaderOf( m_pText ).m_nHash : 0; }
	int Length() const { return m_pText ? int( GlobalSymbolDetail::HeaderOf( m_pText ).m_nLength ) : 0; }
	// The handle itself (null for the null symbol), for callers that key tables by identity.
	const void *GetHandle() const { return m_pText; }

	bool operator==( const CGlobalSymbolBase & ) const = default;

private:
	const char *m_pText = nullptr;
};

struct GlobalSymbolCaseInsensitiveTag_t;
struct GlobalSymbolCaseSensitiveTag_t;
typedef CGlobalSymbolBase<GlobalSymbolCaseInsensitiveTag_t> CGlobalSymbol;
typedef CGlobalSymbolBase<GlobalSymbolCaseSensitiveTag_t> CGlobalSymbolCaseSensitive;

// Symbols are stored raw in values and records: one pointer, trivially copyable.
static_assert( sizeof( CGlobalSymbol ) == sizeof( void * ) );

KOVO0_API CGlobalSymbol _MakeGlobalSymbol( const char *pText );
KOVO0_API CGlobalSymbolCaseSensitive _MakeGlobalSymbolCaseSensitive( const char *pText );
