// CUtlSymbolTable: a small table that numbers texts 0, 1, 2 ... in the order they are first added.
//
// Symbols are 16-bit numbers; UTL_INVAL_SYMBOL (0xFFFF) is "none", so a table holds at most 65535 texts. The table
// copies the texts it is given. Lookups hash the text (case-folded A-Z for a case-insensitive table) and probe an
// index; no allocation happens until the first text is added. A table is used by one thread at a time.
#pragma once

#include "kovo0/kovo0_base.h"

typedef uint16_t UtlSymId_t;
constexpr UtlSymId_t UTL_INVAL_SYMBOL = 0xFFFF;

class CUtlSymbol
{
public:
	constexpr CUtlSymbol() = default;
	constexpr CUtlSymbol( UtlSymId_t nId ) : m_nId( nId ) {} // NOLINT: symbols and their numbers mix freely
	constexpr operator UtlSymId_t() const { return m_nId; }
	constexpr bool IsValid() const { return m_nId != UTL_INVAL_SYMBOL; }

private:
	UtlSymId_t m_nId = UTL_INVAL_SYMBOL;
};

class KOVO0_API CUtlSymbolTable
{
public:
	// nInitSize: texts the first allocation has room for. bCaseInsensitive: "a" and "A" are one symbol (whose text
	// is the spelling added first).
	explicit CUtlSymbolTable( int nInitSize = 16, bool bCaseInsensitive = false );
	~CUtlSymbolTable();
	CUtlSymbolTable( const CUtlSymbolTable & ) = delete;
	CUtlSymbolTable &operator=( const CUtlSymbolTable & ) = delete;

	// The symbol of the text, added when it is new. Null counts as the empty text (which is a text like any other).
	// When the table is full: UTL_INVAL_SYMBOL and a Warning.
	CUtlSymbol AddString( const char *pText );
	// The symbol of the text, or UTL_INVAL_SYMBOL when it has none.
	CUtlSymbol Find( const char *pText ) const;
	// The text of a symbol; the empty text for UTL_INVAL_SYMBOL or a number the table has not given out.
	const char *String( CUtlSymbol symbol ) const;
	int GetNumStrings() const { return m_nCount; }
	bool IsCaseInsensitive() const { return m_bCaseInsensitive; }
	// Forgets every text (numbering starts at 0 again) and keeps the memory.
	void RemoveAll();
	// Forgets every text and releases the memory.
	void Purge();

private:
	uint32_t Hash( const char *pText, uint32_t nLength ) const;
	bool Equal( const char *pStored, const char *pText, uint32_t nLength ) const;
	int FindSlot( const char *pText, uint32_t nLength, uint32_t nHash ) const;
	void Rehash( int nBuckets );

	// Per symbol: offset of its text in m_pText, its length and its hash.
	struct Entry_t
	{
		uint32_t m_nOffset;
		uint32_t m_nLength;
		uint32_t m_nHash;
	};
	Entry_t *m_pEntries = nullptr;
	int m_nCount = 0;
	int m_nCapacity = 0;
	int m_nInitSize;
	char *m_pText = nullptr; // the texts, each with its NUL
	uint32_t m_nTextUsed = 0;
	uint32_t m_nTextCapacity = 0;
	UtlSymId_t *m_pBuckets = nullptr; // open addressing: symbol numbers, UTL_INVAL_SYMBOL for empty
	int m_nBuckets = 0;
	bool m_bCaseInsensitive;
};
