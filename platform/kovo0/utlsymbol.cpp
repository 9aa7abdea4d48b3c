// CUtlSymbolTable: entries in insertion order, texts in one pool, an open-addressing index of symbol numbers.
//
// Rules to keep: the index has at least twice as many buckets as entries (so probes end); bucket count is a power
// of two; every entry's hash is the hash of its text under the table's case rule.
#include <cstring>

#include "kovo0/dbg.h"
#include "kovo0/memalloc.h"
#include "kovo0/utlsymbol.h"

namespace
{

constexpr int MAX_SYMBOLS = 0xFFFF; // numbers 0 .. 0xFFFE

inline unsigned char FoldCase( unsigned char c )
{
	return ( c >= 'A' && c <= 'Z' ) ? (unsigned char)( c + ( 'a' - 'A' ) ) : c;
}

} // namespace

// Allocates nothing; the size only sets minimums for later growth. The lower bound of 1 keeps the
// first entry array from having zero elements.
CUtlSymbolTable::CUtlSymbolTable( int nInitSize, bool bCaseInsensitive )
	: m_nInitSize( nInitSize < 1 ? 1 : ( nInitSize > MAX_SYMBOLS ? MAX_SYMBOLS : nInitSize ) ), m_bCaseInsensitive( bCaseInsensitive )
{
}

CUtlSymbolTable::~CUtlSymbolTable()
{
	Purge();
}

// Must fold exactly as Equal does: in a case-insensitive table "Foo" and "foo" need the same hash,
// or the second would be stored as a new symbol.
uint32_t CUtlSymbolTable::Hash( const char *pText, uint32_t nLength ) const
{
	// FNV-1a: the texts here are short names.
	uint32_t h = 2166136261u;
	for ( uint32_t i = 0; i < nLength; ++i )
	{
		unsigned char c = (unsigned char)pText[ i ];
		h = ( h ^ ( m_bCaseInsensitive ? FoldCase( c ) : c ) ) * 16777619u;
	}
	return h;
}

bool CUtlSymbolTable::Equal( const char *pStored, const char *pText, uint32_t nLength ) const
{
	if ( !m_bCaseInsensitive )
		return memcmp( pStored, pText, nLength ) == 0;
	for ( uint32_t i = 0; i < nLength; ++i )
	{
		if ( FoldCase( (unsigned char)pStored[ i ] ) != FoldCase( (unsigned char)pText[ i ] ) )
			return false;
	}
	return true;
}

// The bucket that holds the text's symbol, or the empty bucket where it would go (-1 without an index).
int CUtlSymbolTable::FindSlot( const char *pText, uint32_t nLength, uint32_t nHash ) const
{
	if ( !m_nBuckets )
		return -1;
	int nMask = m_nBuckets - 1;
	// Linear probing that wraps through the mask: with 32 buckets, bucket 31 is followed by 0. An
	// empty bucket ends the search, so single entries cannot be removed by just emptying their
	// bucket.
	for ( int i = int( nHash & uint32_t( nMask ) );; i = ( i + 1 ) & nMask )
	{
		UtlSymId_t nId = m_pBuckets[ i ];
		if ( nId == UTL_INVAL_SYMBOL )
			return i;
		Assert( nId < m_nCount );
		const Entry_t &entry = m_pEntries[ nId ];
		// The hash and length tests are cheap and come first; equal lengths also keep Equal inside
		// the stored text.
		if ( entry.m_nHash == nHash && entry.m_nLength == nLength && Equal( m_pText + entry.m_nOffset, pText, nLength ) )
			return i;
	}
}

// Rebuilds the index from the entries alone, so the old buckets can be freed first. Stored hashes
// are reused, and no texts are compared because the entries are already distinct. nBuckets must be
// a power of two greater than m_nCount.
void CUtlSymbolTable::Rehash( int nBuckets )
{
	MemAlloc_FreeFunc( m_pBuckets );
	m_pBuckets = static_cast<UtlSymId_t *>( MemAlloc_AllocFunc( sizeof( UtlSymId_t ) * size_t( nBuckets ) ) );
	m_nBuckets = nBuckets;
	for ( int i = 0; i < nBuckets; ++i )
		m_pBuckets[ i ] = UTL_INVAL_SYMBOL;
	int nMask = nBuckets - 1;
	for ( int nId = 0; nId < m_nCount; ++nId )
	{
		int i = int( m_pEntries[ nId ].m_nHash & uint32_t( nMask ) );
		while ( m_pBuckets[ i ] != UTL_INVAL_SYMBOL )
			i = ( i + 1 ) & nMask;
		m_pBuckets[ i ] = UtlSymId_t( nId );
	}
}

CUtlSymbol CUtlSymbolTable::Find( const char *pText ) const
{
	if ( !pText )
		pText = "";
	size_t n = strlen( pText );
	if ( n > 0xFFFFFFF0u )
		return CUtlSymbol();
	int nSlot = FindSlot( pText, uint32_t( n ), Hash( pText, uint32_t( n ) ) );
	// On a miss the slot is an empty bucket, so the result is built from UTL_INVAL_SYMBOL.
	return nSlot < 0 ? CUtlSymbol() : CUtlSymbol( m_pBuckets[ nSlot ] );
}

// Returns the existing symbol for a text already present; otherwise stores the text, then its
// entry, then its bucket. Null counts as the empty text, which gets a symbol like any other.
CUtlSymbol CUtlSymbolTable::AddString( const char *pText )
{
	if ( !pText )
		pText = "";
	size_t nLength = strlen( pText );
	// Passing this test means the used bytes, the text and its NUL total at most 0x7FFFFFFF, so
	// the 32-bit sums below cannot wrap and the capped capacity is still enough.
	if ( nLength >= 0x7FFFFFFFu - m_nTextUsed )
		Plat_FatalError( "CUtlSymbolTable: texts of %zu bytes are too long\n", size_t( m_nTextUsed ) + nLength );
	uint32_t n = uint32_t( nLength );
	uint32_t nHash = Hash( pText, n );
	int nSlot = FindSlot( pText, n, nHash );
	if ( nSlot >= 0 && m_pBuckets[ nSlot ] != UTL_INVAL_SYMBOL )
		return CUtlSymbol( m_pBuckets[ nSlot ] );

	if ( m_nCount >= MAX_SYMBOLS )
	{
		Warning( "CUtlSymbolTable: no room for more than %d symbols; \"%.64s\" not added\n", MAX_SYMBOLS, pText );
		return CUtlSymbol();
	}

	// Copy the text first: pText may point into our own pool, which growing moves.
	if ( m_nTextUsed + n + 1 > m_nTextCapacity )
	{
		uint64_t nNew = uint64_t( m_nTextCapacity ) * 2;
		if ( nNew < uint64_t( m_nTextUsed ) + n + 1 )
			nNew = uint64_t( m_nTextUsed ) + n + 1;
		// The first pool allows 16 bytes per expected symbol: an initial size of 100 reserves 1600
		// bytes.
		if ( nNew < 16 * uint64_t( m_nInitSize ) )
			nNew = 16 * uint64_t( m_nInitSize );
		if ( nNew > 0x7FFFFFFFu )
			nNew = 0x7FFFFFFFu;
		char *pNew = static_cast<char *>( MemAlloc_AllocFunc( size_t( nNew ) ) );
		if ( m_nTextUsed )
			memcpy( pNew, m_pText, m_nTextUsed );
		memcpy( pNew + m_nTextUsed, pText, n + 1 );
		MemAlloc_FreeFunc( m_pText );
		m_pText = pNew;
		m_nTextCapacity = uint32_t( nNew );
	}
	else
	{
		memmove( m_pText + m_nTextUsed, pText, n + 1 );
	}

	if ( m_nCount == m_nCapacity )
	{
		int nNew = m_nCapacity ? m_nCapacity * 2 : m_nInitSize;
		// Doubling 40000 would pass the limit, so it becomes 65535. The count was checked above,
		// so there is still room for this entry.
		if ( nNew > MAX_SYMBOLS )
			nNew = MAX_SYMBOLS;
		m_pEntries = static_cast<Entry_t *>( MemAlloc_ReallocFunc( m_pEntries, sizeof( Entry_t ) * size_t( nNew ) ) );
		m_nCapacity = nNew;
	}
	UtlSymId_t nId = UtlSymId_t( m_nCount );
	// The entry records an offset, not a pointer, so it stays valid when the pool moves.
	m_pEntries[ nId ] = Entry_t{ m_nTextUsed, n, nHash };
	m_nTextUsed += n + 1;
	++m_nCount;

	// The count already includes the new entry, so with 32 buckets the 17th symbol triggers growth
	// to 64. An initial size of 100 starts at 256, the first doubling of 32 that reaches 200.
	// Rehash also places the new entry.
	if ( m_nCount * 2 > m_nBuckets )
	{
		int nBuckets = m_nBuckets ? m_nBuckets : 32;
		while ( nBuckets < m_nCount * 2 || nBuckets < m_nInitSize * 2 )
			nBuckets *= 2;
		Rehash( nBuckets );
	}
	else
	{
		m_pBuckets[ FindSlot( m_pText + m_pEntries[ nId ].m_nOffset, n, nHash ) ] = nId;
	}
	return CUtlSymbol( nId );
}

// The pointer leads into the pool, so it lasts only until an AddString that grows the pool, or a
// Purge; after RemoveAll its bytes may be overwritten.
const char *CUtlSymbolTable::String( CUtlSymbol symbol ) const
{
	UtlSymId_t nId = symbol;
	if ( nId >= m_nCount )
		return "";
	return m_pText + m_pEntries[ nId ].m_nOffset;
}

// Keeps all three blocks for reuse. Numbering restarts at 0, so symbols handed out earlier may
// come to name other texts.
void CUtlSymbolTable::RemoveAll()
{
	m_nCount = 0;
	m_nTextUsed = 0;
	for ( int i = 0; i < m_nBuckets; ++i )
		m_pBuckets[ i ] = UTL_INVAL_SYMBOL;
}

void CUtlSymbolTable::Purge()
{
	MemAlloc_FreeFunc( m_pEntries );
	MemAlloc_FreeFunc( m_pText );
	MemAlloc_FreeFunc( m_pBuckets );
	m_pEntries = nullptr;
	m_pText = nullptr;
	m_pBuckets = nullptr;
	// Zero capacities and buckets make the next AddString allocate afresh, so the table stays
	// usable.
	m_nCount = m_nCapacity = m_nBuckets = 0;
	m_nTextUsed = m_nTextCapacity = 0;
}
