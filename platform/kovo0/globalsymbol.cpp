// Global symbol tables: open addressing over interned texts, lock-free lookups, one writer at a time.
//
// Rules to keep:
//  - nothing is ever freed or moved: entries live in never-released chunks, and a table that has been outgrown stays
//    allocated (linked from its successor) because a reader may still be probing it;
//  - an entry is completely written before its slot is published (release store); readers load slots with acquire;
//  - a reader that misses may have raced an insert or a growth: the writer path looks again under the lock, so a
//    text is never interned twice;
//  - this memory comes from malloc, not the engine allocator: it is never released, and must not show up as a live
//    block in the leak counters of the modules' tests.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kovo0/dbg.h"
#include "kovo0/globalsymbol.h"

namespace
{

using GlobalSymbolDetail::Header_t;

constexpr uint32_t FIRST_TABLE_SIZE = 1024;
constexpr size_t CHUNK_SIZE = 64 * 1024;
constexpr size_t MAX_TEXT_LENGTH = 0x7FFFFFF0u;

// A-Z + 0x20 in all eight bytes of a word at once (bytes from 0x80 up are left alone).
inline uint64_t FoldWord( uint64_t w )
{
	uint64_t nLow7 = w & 0x7F7F7F7F7F7F7F7Full;
	uint64_t nAtLeastA = nLow7 + 0x3F3F3F3F3F3F3F3Full;  // high bit set where the byte is >= 'A'
	uint64_t nAboveZ = nLow7 + 0x2525252525252525ull;    // high bit set where the byte is > 'Z'
	uint64_t nUpper = nAtLeastA & ~nAboveZ & ~w & 0x8080808080808080ull;
	return w | ( nUpper >> 2 );
}

template <bool FOLD> inline uint64_t LoadWord( const char *p )
{
	uint64_t w;
	memcpy( &w, p, 8 );
	return FOLD ? FoldWord( w ) : w;
}

// The last nTail (1 to 7) bytes of a text of nLength bytes that ends at pEnd, as a little-endian word. A text of 8
// bytes or more loads the 8 bytes that end at pEnd and drops the front ones (never outside the text); a shorter
// text goes byte by byte.
template <bool FOLD> inline uint64_t LoadTail( const char *pEnd, size_t nTail, size_t nLength )
{
	uint64_t w = 0;
	if ( nLength >= 8 )
	{
		memcpy( &w, pEnd - 8, 8 );
		w >>= 8 * ( 8 - nTail );
	}
	else
	{
		const char *pTail = pEnd - nTail;
		for ( size_t i = 0; i < nTail; ++i )
			w |= uint64_t( (unsigned char)pTail[ i ] ) << ( 8 * i );
	}
	return FOLD ? FoldWord( w ) : w;
}

template <bool FOLD> uint32_t HashText( const char *p, size_t n )
{
	uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
	const char *pEnd = p + n;
	size_t nLength = n;
	for ( ; n >= 8; p += 8, n -= 8 )
	{
		h = ( h ^ LoadWord<FOLD>( p ) ) * 0xFF51AFD7ED558CCDull;
		h ^= h >> 32;
	}
	if ( n )
	{
		h = ( h ^ LoadTail<FOLD>( pEnd, n, nLength ) ) * 0xFF51AFD7ED558CCDull;
		h ^= h >> 32;
	}
	h ^= h >> 33;
	h *= 0xC4CEB9FE1A85EC53ull;
	h ^= h >> 33;
	return uint32_t( h );
}

template <bool FOLD> bool TextsEqual( const char *a, const char *b, size_t n )
{
	if constexpr ( !FOLD )
	{
		return memcmp( a, b, n ) == 0;
	}
	else
	{
		size_t nLength = n;
		for ( ; n >= 8; a += 8, b += 8, n -= 8 )
		{
			if ( LoadWord<true>( a ) != LoadWord<true>( b ) )
				return false;
		}
		return n == 0 || LoadTail<true>( a + n, n, nLength ) == LoadTail<true>( b + n, n, nLength );
	}
}

struct Table_t
{
	uint32_t m_nMask;
	std::atomic<const char *> *m_pSlots;
	Table_t *m_pOutgrown; // the table this one replaced (kept: readers may still use it)
};

struct SymbolTable_t
{
	std::mutex m_Mutex;
	std::atomic<Table_t *> m_pTable{ nullptr };
	uint32_t m_nCount = 0;
	char *m_pChunk = nullptr; // chunks are linked through their first word
	size_t m_nChunkUsed = 0;
};

Table_t *NewTable( uint32_t nSize, Table_t *pOutgrown )
{
	Table_t *pTable = static_cast<Table_t *>( malloc( sizeof( Table_t ) ) );
	auto *pSlots = static_cast<std::atomic<const char *> *>( malloc( sizeof( std::atomic<const char *> ) * nSize ) );
	if ( !pTable || !pSlots )
		Plat_FatalError( "Global symbols: out of memory for a table of %u slots\n", nSize );
	for ( uint32_t i = 0; i < nSize; ++i )
		new ( &pSlots[ i ] ) std::atomic<const char *>( nullptr );
	pTable->m_nMask = nSize - 1;
	pTable->m_pSlots = pSlots;
	pTable->m_pOutgrown = pOutgrown;
	return pTable;
}

template <bool FOLD> const char *FindInTable( const Table_t *pTable, const char *pText, size_t n, uint32_t nHash )
{
	if ( !pTable )
		return nullptr;
	for ( uint32_t i = nHash & pTable->m_nMask;; i = ( i + 1 ) & pTable->m_nMask )
	{
		const char *pEntry = pTable->m_pSlots[ i ].load( std::memory_order_acquire );
		if ( !pEntry )
			return nullptr;
		Header_t header = GlobalSymbolDetail::HeaderOf( pEntry );
		if ( header.m_nHash == nHash && header.m_nLength == n && TextsEqual<FOLD>( pEntry, pText, n ) )
			return pEntry;
	}
}

void PlaceInTable( Table_t *pTable, const char *pEntry, uint32_t nHash )
{
	uint32_t i = nHash & pTable->m_nMask;
	while ( pTable->m_pSlots[ i ].load( std::memory_order_relaxed ) )
		i = ( i + 1 ) & pTable->m_nMask;
	pTable->m_pSlots[ i ].store( pEntry, std::memory_order_release );
}

// Room for an entry: the header, the text and its NUL, 8-byte aligned.
char *AllocateEntry( SymbolTable_t &table, size_t nLength )
{
	size_t nBytes = ( sizeof( Header_t ) + nLength + 1 + 7 ) & ~size_t( 7 );
	if ( nBytes > CHUNK_SIZE / 4 )
	{
		// A long text gets a chunk of its own, linked behind the current one (or made the current one, full).
		char *pChunk = static_cast<char *>( malloc( sizeof( char * ) + nBytes ) );
		if ( !pChunk )
			Plat_FatalError( "Global symbols: out of memory for a text of %zu bytes\n", nLength );
		if ( table.m_pChunk )
		{
			*reinterpret_cast<char **>( pChunk ) = *reinterpret_cast<char **>( table.m_pChunk );
			*reinterpret_cast<char **>( table.m_pChunk ) = pChunk;
		}
		else
		{
			*reinterpret_cast<char **>( pChunk ) = nullptr;
			table.m_pChunk = pChunk;
			table.m_nChunkUsed = CHUNK_SIZE;
		}
		return pChunk + sizeof( char * );
	}
	if ( !table.m_pChunk || table.m_nChunkUsed + nBytes > CHUNK_SIZE )
	{
		char *pChunk = static_cast<char *>( malloc( CHUNK_SIZE ) );
		if ( !pChunk )
			Plat_FatalError( "Global symbols: out of memory\n" );
		*reinterpret_cast<char **>( pChunk ) = table.m_pChunk;
		table.m_pChunk = pChunk;
		table.m_nChunkUsed = sizeof( char * );
	}
	char *pEntry = table.m_pChunk + table.m_nChunkUsed;
	table.m_nChunkUsed += nBytes;
	return pEntry;
}

template <bool FOLD> const char *Intern( SymbolTable_t &table, const char *pText )
{
	if ( !pText || !pText[ 0 ] )
		return nullptr;
	size_t n = strlen( pText );
	if ( n > MAX_TEXT_LENGTH )
		Plat_FatalError( "Global symbols: a text of %zu bytes is too long\n", n );
	uint32_t nHash = HashText<FOLD>( pText, n );
	if ( const char *pFound = FindInTable<FOLD>( table.m_pTable.load( std::memory_order_acquire ), pText, n, nHash ) )
		return pFound;

	std::lock_guard<std::mutex> lock( table.m_Mutex );
	Table_t *pTable = table.m_pTable.load( std::memory_order_relaxed );
	if ( const char *pFound = FindInTable<FOLD>( pTable, pText, n, nHash ) )
		return pFound;

	// Keep the load at one half at most, so probe sequences stay short.
	uint32_t nSize = pTable ? pTable->m_nMask + 1 : 0;
	if ( uint64_t( table.m_nCount + 1 ) * 2 > nSize )
	{
		if ( nSize >= 0x80000000u )
			Plat_FatalError( "Global symbols: too many symbols (%u)\n", table.m_nCount );
		Table_t *pGrown = NewTable( nSize ? nSize * 2 : FIRST_TABLE_SIZE, pTable );
		for ( uint32_t i = 0; i < nSize; ++i )
		{
			if ( const char *pEntry = pTable->m_pSlots[ i ].load( std::memory_order_relaxed ) )
				PlaceInTable( pGrown, pEntry, GlobalSymbolDetail::HeaderOf( pEntry ).m_nHash );
		}
		table.m_pTable.store( pGrown, std::memory_order_release );
		pTable = pGrown;
	}

	char *pMemory = AllocateEntry( table, n );
	Header_t header{ nHash, uint32_t( n ) };
	memcpy( pMemory, &header, sizeof( header ) );
	char *pEntry = pMemory + sizeof( header );
	memcpy( pEntry, pText, n + 1 );
	PlaceInTable( pTable, pEntry, nHash );
	++table.m_nCount;
	return pEntry;
}

SymbolTable_t &Table( bool bCaseSensitive )
{
	// Never destroyed: symbols stay valid through the static destructors of every module.
	static SymbolTable_t *s_pTables = new SymbolTable_t[ 2 ];
	return s_pTables[ bCaseSensitive ? 1 : 0 ];
}

template <typename Symbol> Symbol MakeSymbol( const char *pInterned )
{
	static_assert( sizeof( Symbol ) == sizeof( pInterned ) );
	Symbol symbol;
	memcpy( static_cast<void *>( &symbol ), &pInterned, sizeof( pInterned ) );
	return symbol;
}

} // namespace

KOVO0_API CGlobalSymbol _MakeGlobalSymbol( const char *pText )
{
	return MakeSymbol<CGlobalSymbol>( Intern<true>( Table( false ), pText ) );
}

KOVO0_API CGlobalSymbolCaseSensitive _MakeGlobalSymbolCaseSensitive( const char *pText )
{
	return MakeSymbol<CGlobalSymbolCaseSensitive>( Intern<false>( Table( true ), pText ) );
}
