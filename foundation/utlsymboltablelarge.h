// CUtlSymbolTableLarge: interns texts (case-sensitively) in large pages and names each by a dense 32-bit index.
//
// Rules to keep:
//  - a symbol is stored as {u32 hash, text bytes, NUL} inside a page and never moves: returned pointers stay valid
//    until the table is emptied;
//  - a location word is (page << 21 | offset of the hash word) + 4, so it points at the text; at most 2048 pages;
//  - indices are handed out densely from 0 in the order texts are added; the empty text has no index;
//  - the text hash is MurmurHash2 of the bytes as they are, seed 0x31415926 ^ length (a name token without the
//    lower-casing); it is what a symbol stores, but the index does not bucket by it directly: anyone can make texts
//    that share it. The index files a symbol under the keyed mix of that hash (HashIndexMix), so crafted partial
//    collisions spread; once CROWDED_AT texts share one full hash, a marker entry (symbol index CROWDED_MARK) goes
//    under that bucket and later texts of the hash are filed under the keyed hash of their bytes instead. A lookup
//    so compares at most CROWDED_AT texts of one hash, plus those of its keyed bucket.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/utlhashtable.h"
#include "foundation/utlleanvector.h"

class CUtlSymbolTableLarge
{
public:
	static constexpr uint32_t PAGE_SHIFT = 21;
	static constexpr uint32_t OFFSET_MASK = 0x1fffff;
	static constexpr uint32_t MAX_PAGES = 1u << ( 32 - PAGE_SHIFT );
	static constexpr uint32_t LARGEST_PAGE = OFFSET_MASK + 1;
	static constexpr uint32_t DEFAULT_MIN_PAGE_SIZE = 2048;
	static constexpr uint32_t DEFAULT_ELEMENT_LIMIT = 2147483646;

	// nInitialCapacity: room reserved in the location list.
	explicit CUtlSymbolTableLarge( uint32_t nInitialCapacity = 0 );
	~CUtlSymbolTableLarge() { Purge(); }
	CUtlSymbolTableLarge( const CUtlSymbolTableLarge & ) = delete;
	CUtlSymbolTableLarge &operator=( const CUtlSymbolTableLarge & ) = delete;

	// The interned text (found or added); *pIndex receives its symbol index. A null or empty text gives the static
	// empty text and leaves *pIndex alone. At the element limit without the fatal flag: a warning, index -1, "".
	const char *AddString( const char *pText, int32_t *pIndex = nullptr );
	// The same for the first nLength bytes of pText (no NUL among them; pText need not end there).
	const char *AddString( const char *pText, size_t nLength, int32_t *pIndex );
	// The text of a symbol; null for an index that names no symbol or a location beyond the pages.
	const char *String( int32_t nIndex ) const
	{
		if ( nIndex < 0 || nIndex >= m_Locations.Count() )
			return nullptr;
		const uint32_t nLocation = m_Locations[ nIndex ];
		const uint32_t nPage = nLocation >> m_nPageShift;
		if ( nPage >= uint32_t( m_Pages.Count() ) )
			return nullptr;
		return m_Pages[ int( nPage ) ].m_pBytes + ( nLocation & m_nOffsetMask );
	}
	// The symbol of a text of nLength bytes with the given hash, or -1.
	int32_t Find( uint32_t nHash, const char *pText, size_t nLength ) const;
	int32_t Find( const char *pText ) const;
	// Empties the table and releases all its memory.
	void Purge();

	static uint32_t HashText( const char *pText, size_t nLength ) { return MurmurHash2( pText, nLength, STRING_TOKEN_SEED ); }

	int32_t GetNumStrings() const { return m_Locations.Count(); }
	uint32_t GetTextBytes() const { return m_nTextBytes; }
	int GetPageCount() const { return m_Pages.Count(); }
	uint32_t GetPageSize( int nPage ) const { return m_Pages[ nPage ].m_nSize; }
	uint32_t GetPageUsed( int nPage ) const { return m_Pages[ nPage ].m_nUsed; }
	uint32_t GetLocation( int32_t nIndex ) const { return m_Locations[ nIndex ]; }

	// Table settings (the constructor's are the defaults).
	void SetFixedPageSize( bool bFixed ) { m_bFixedPageSize = bFixed ? 1 : 0; }
	void SetNoPageSearch( bool bNoSearch ) { m_bNoPageSearch = bNoSearch ? 1 : 0; }
	void SetMinimumPageSize( uint32_t nSize ) { m_nMinPageSize = nSize < 1 ? 1 : nSize > LARGEST_PAGE ? LARGEST_PAGE : nSize; }
	void SetElementLimit( uint32_t nLimit ) { m_nElementLimit = nLimit; }
	void SetFatalAtLimit( bool bFatal ) { m_bFatalAtLimit = bFatal ? 1 : 0; }
	uint32_t GetElementLimit() const { return m_nElementLimit; }

private:
	struct PageRecord_t
	{
		uint32_t m_nSize;
		uint32_t m_nUsed;
		char *m_pBytes;
	};
	// Hashes are computed by the table and texts compared through FindWith; the key is the symbol index.
	typedef CUtlHashTable<int32_t, CUtlHashNoValue, CUtlHashIdentity> HashIndex_t;

	// Texts of one hash filed under the hash's own bucket before the crowded marker goes in.
	static constexpr uint32_t CROWDED_AT = 8;
	static constexpr int32_t CROWDED_MARK = -2;

	// What a lookup found: the symbol (or -1), the bucket hash a new symbol of the text is filed under, whether the
	// text's hash is crowded, and how many other texts of the hash were compared on the way.
	struct Lookup_t
	{
		int32_t m_nIndex = -1;
		uint32_t m_nBucketHash = 0;
		bool m_bCrowded = false;
		uint32_t m_nSameHash = 0;
	};
	Lookup_t Look( uint32_t nHash, const char *pText, size_t nLength ) const;
	bool IsSymbolText( int32_t nIndex, uint32_t nHash, const char *pText, size_t nLength ) const;
	int AddPage( uint32_t nNeed );

	HashIndex_t m_HashIndex;
	CUtlLeanVector<uint32_t> m_Locations;
	uint32_t m_nPageShift;
	uint32_t m_nOffsetMask;
	CUtlLeanVector<PageRecord_t> m_Pages;
	uint32_t m_nMinPageSize;
	uint8_t m_bFixedPageSize;
	uint8_t m_bNoPageSearch;
	uint32_t m_nElementLimit;
	uint8_t m_bFatalAtLimit;
	uint32_t m_nTextBytes;

	friend struct CUtlSymbolTableLargeLayout;
};

struct CUtlSymbolTableLargeLayout
{
	typedef CUtlSymbolTableLarge S;
	static_assert( sizeof( S::HashIndex_t::Entry_t ) == 8 && sizeof( S::PageRecord_t ) == 16 );
	static_assert( offsetof( S, m_HashIndex ) == 0 && offsetof( S, m_Locations ) == 32 && offsetof( S, m_nPageShift ) == 48 );
	static_assert( offsetof( S, m_nOffsetMask ) == 52 && offsetof( S, m_Pages ) == 56 && offsetof( S, m_nMinPageSize ) == 72 );
	static_assert( offsetof( S, m_bFixedPageSize ) == 76 && offsetof( S, m_bNoPageSearch ) == 77 && offsetof( S, m_nElementLimit ) == 80 );
	static_assert( offsetof( S, m_bFatalAtLimit ) == 84 && offsetof( S, m_nTextBytes ) == 88 && sizeof( S ) == 96 );
};
