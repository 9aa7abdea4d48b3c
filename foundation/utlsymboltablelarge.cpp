/*
 * Interns texts by hash. AddString hashes the bytes and asks Look for an existing symbol; on a
 * miss it copies hash, text and NUL into a page, appends a location word and files the new index.
 * Look also hands back the bucket hash it searched last, and the insertion must use that one, or
 * later lookups would miss the symbol. Symbols are not removed singly; Purge drops them together.
 */
#include "foundation/utlsymboltablelarge.h"

#include <cstring>

#include "kovo0/dbg.h"

namespace
{
const char s_EmptyText[] = "";
}

CUtlSymbolTableLarge::CUtlSymbolTableLarge( uint32_t nInitialCapacity )
	: m_nPageShift( PAGE_SHIFT ), m_nOffsetMask( OFFSET_MASK ), m_nMinPageSize( DEFAULT_MIN_PAGE_SIZE ), m_bFixedPageSize( 0 ), m_bNoPageSearch( 0 ),
	  m_nElementLimit( DEFAULT_ELEMENT_LIMIT ), m_bFatalAtLimit( 1 ), m_nTextBytes( 0 )
{
	if ( nInitialCapacity > 0 )
		m_Locations.EnsureCapacity( int( nInitialCapacity & UTL_LEAN_CAPACITY_MASK ), UTL_LEAN_GROW_EXACT );
}

bool CUtlSymbolTableLarge::IsSymbolText( int32_t nIndex, uint32_t nHash, const char *pText, size_t nLength ) const
{
	if ( nIndex < 0 || nIndex >= m_Locations.Count() )
		return false;
	const char *pStored = String( nIndex );
	if ( !pStored )
		return false;
	// The hash word sits directly before the text. Records are packed without padding, so it may
	// be unaligned and is copied out: "ab" takes 7 bytes, which puts the next hash word at an odd
	// offset.
	uint32_t nStoredHash;
	memcpy( &nStoredHash, pStored - 4, 4 );
	// The final NUL test rejects a longer stored text that merely starts with the sought one, such
	// as "abc" when "ab" is looked up.
	return nStoredHash == nHash && strncmp( pStored, pText, nLength ) == 0 && pStored[ nLength ] == '\0';
}

CUtlSymbolTableLarge::Lookup_t CUtlSymbolTableLarge::Look( uint32_t nHash, const char *pText, size_t nLength ) const
{
	Lookup_t lookup;
	lookup.m_nBucketHash = HashIndexMix( nHash );
	uint32_t nSameHash = 0;
	int nSlot = m_HashIndex.FindWith( lookup.m_nBucketHash, [ & ]( int32_t nIndex ) {
		if ( nIndex == CROWDED_MARK )
		{
			// Returning false keeps the walk going, since texts filed before the marker still live
			// in this bucket.
			lookup.m_bCrowded = true;
			return false;
		}
		if ( IsSymbolText( nIndex, nHash, pText, nLength ) )
			return true;
		// Another text of the very same hash (the marker's bucket hash may also stand for other hashes, harmlessly).
		if ( nIndex >= 0 && nIndex < m_Locations.Count() )
		{
			const char *pStored = String( nIndex );
			uint32_t nStoredHash;
			if ( pStored && ( memcpy( &nStoredHash, pStored - 4, 4 ), nStoredHash == nHash ) )
				++nSameHash;
		}
		return false;
	} );
	if ( nSlot >= 0 )
	{
		lookup.m_nIndex = m_HashIndex.Key( nSlot );
		return lookup;
	}
	lookup.m_nSameHash = nSameHash;
	if ( lookup.m_bCrowded )
	{
		// Texts of a crowded hash that came after the marker are filed by a keyed hash of their bytes.
		lookup.m_nBucketHash = HashIndexMix( HashIndexKeyedText( pText, nLength ) );
		// The keyed bucket hash stays in the result on a miss too, so AddString files the new text
		// where this search will look.
		nSlot = m_HashIndex.FindWith( lookup.m_nBucketHash, [ & ]( int32_t nIndex ) { return IsSymbolText( nIndex, nHash, pText, nLength ); } );
		if ( nSlot >= 0 )
			lookup.m_nIndex = m_HashIndex.Key( nSlot );
	}
	return lookup;
}

int32_t CUtlSymbolTableLarge::Find( uint32_t nHash, const char *pText, size_t nLength ) const
{
	return Look( nHash, pText, nLength ).m_nIndex;
}

int32_t CUtlSymbolTableLarge::Find( const char *pText ) const
{
	if ( !pText || !*pText )
		return -1;
	size_t nLength = strlen( pText );
	return Find( HashText( pText, nLength ), pText, nLength );
}

int CUtlSymbolTableLarge::AddPage( uint32_t nNeed )
{
	int nPages = m_Pages.Count();
	// The page number has only the 11 bits above the 21-bit offset in a location word.
	if ( uint32_t( nPages ) >= MAX_PAGES )
		Plat_FatalError( "%s: no space for allocation of %u\n", "AddPage", nNeed );
	if ( nPages == m_Pages.Capacity() )
	{
		// The page list grows by 8 records at a time.
		if ( uint64_t( nPages ) + 8 > 0x7fffffffu )
		{
			Msg( "%s allocation count overflow( %llu + %llu > %llu )\n", "EnsureUnusedCapacity", (unsigned long long)nPages, 8ull, 2147483647ull );
			Plat_FatalError( "%s allocation count overflow", "EnsureUnusedCapacity" );
		}
		m_Pages.EnsureCapacity( nPages + 8, UTL_LEAN_GROW_EXACT );
	}
	uint32_t nSize;
	if ( m_bFixedPageSize )
	{
		// AddString has already refused any text that needs more than this fixed size.
		nSize = m_nMinPageSize;
	}
	else
	{
		// Pages 0 to 7 start from 2048 bytes, 8 to 15 from 65536, later ones from 524288. The need
		// can raise this: with default settings, a text of 100000 bytes arriving as page 3 gets a
		// request for 100005.
		nSize = nPages < 8 ? 2048u : nPages < 16 ? 65536u : 524288u;
		if ( nSize > LARGEST_PAGE )
			nSize = LARGEST_PAGE;
		if ( nSize < m_nMinPageSize )
			nSize = m_nMinPageSize;
		if ( nSize < nNeed )
			nSize = nNeed;
	}
	size_t nUsable = 0;
	char *pBytes = static_cast<char *>( MemAlloc_AllocWithSize( nSize, &nUsable ) );
	if ( nUsable > LARGEST_PAGE )
		nUsable = LARGEST_PAGE; // offsets must fit their 21 bits
	int nNew = m_Pages.AddToTail( PageRecord_t{ uint32_t( nUsable ), 0, pBytes } );
	return nNew;
}

const char *CUtlSymbolTableLarge::AddString( const char *pText, int32_t *pIndex )
{
	if ( !pText || !*pText )
		return s_EmptyText;
	return AddString( pText, strlen( pText ), pIndex );
}

const char *CUtlSymbolTableLarge::AddString( const char *pText, size_t nLength, int32_t *pIndex )
{
	if ( !pText || nLength == 0 )
		return s_EmptyText;
	Assert( memchr( pText, 0, nLength ) == nullptr );
	uint32_t nHash = HashText( pText, nLength );
	const Lookup_t lookup = Look( nHash, pText, nLength );
	if ( lookup.m_nIndex >= 0 )
	{
		if ( pIndex )
			*pIndex = lookup.m_nIndex;
		return String( lookup.m_nIndex );
	}

	// Checked after the lookup, so a full table still returns the texts it already holds.
	if ( uint32_t( m_Locations.Count() ) >= m_nElementLimit )
	{
		if ( m_bFatalAtLimit )
			Plat_FatalError( "CUtlSymbolTableLarge element limit of %u exceeded\n", m_nElementLimit );
		Warning( "ERROR: CUtlSymbolTableLarge element limit of %u exceeded\n", m_nElementLimit );
		if ( pIndex )
			*pIndex = -1;
		return s_EmptyText;
	}

	// Four bytes of hash plus the NUL. The sum is kept in 64 bits so that a length beyond 32 bits
	// meets the size check uncut.
	const uint64_t nNeed64 = uint64_t( nLength ) + 5;
	const uint32_t nMaxNeed = m_bFixedPageSize ? m_nMinPageSize : LARGEST_PAGE;
	if ( nNeed64 > nMaxNeed )
		Plat_FatalError( "%s: allocation of %u too large, max %u\n", "Alloc", uint32_t( nNeed64 > 0xffffffffu ? 0xffffffffu : nNeed64 ), nMaxNeed );
	const uint32_t nNeed = uint32_t( nNeed64 );

	// The last page when it has more room than needed; else the first earlier page with room; else a new page.
	int nPage = -1;
	const int nPages = m_Pages.Count();
	if ( nPages > 0 )
	{
		const PageRecord_t &last = m_Pages[ nPages - 1 ];
		if ( last.m_nSize - last.m_nUsed > nNeed )
			nPage = nPages - 1;
	}
	if ( nPage < 0 && !m_bNoPageSearch )
	{
		for ( int i = 0; i < nPages - 1; ++i )
		{
			if ( m_Pages[ i ].m_nSize - m_Pages[ i ].m_nUsed >= nNeed )
			{
				nPage = i;
				break;
			}
		}
	}
	if ( nPage < 0 )
		nPage = AddPage( nNeed );

	// Taken only after AddPage, which may grow the page list and move its records.
	PageRecord_t &page = m_Pages[ nPage ];
	const uint32_t nOffset = page.m_nUsed;
	char *pSlot = page.m_pBytes + nOffset;
	memcpy( pSlot, &nHash, 4 );
	memcpy( pSlot + 4, pText, nLength );
	pSlot[ 4 + nLength ] = 0;
	page.m_nUsed += nNeed;
	m_nTextBytes += uint32_t( nLength + 1 );

	const int32_t nIndex = m_Locations.Count();
	// With "abc" first in page 0, its location is 4 and the next symbol, at offset 8, gets 12. The
	// first in page 1 gets 2097156, which String splits back into page 1, offset 4.
	m_Locations.AddToTail( ( ( uint32_t( nPage ) << m_nPageShift ) | nOffset ) + 4 );
	// Look has just shown the text to be absent, so no second check is needed. The eighth text of
	// one hash sees 7 others, still goes into the shared bucket and is followed by the marker; the
	// ninth is filed by its bytes.
	m_HashIndex.InsertUnchecked( lookup.m_nBucketHash, nIndex );
	// Too many texts share this hash: mark it, so that the ones still to come are filed by their bytes instead.
	if ( !lookup.m_bCrowded && lookup.m_nSameHash + 1 >= CROWDED_AT )
		m_HashIndex.InsertUnchecked( lookup.m_nBucketHash, CROWDED_MARK );
	if ( pIndex )
		*pIndex = nIndex;
	return pSlot + 4;
}

// The page bytes are freed before the records that point to them. Settings survive, and indices
// start from 0 again.
void CUtlSymbolTableLarge::Purge()
{
	m_HashIndex.Purge();
	m_Locations.Purge();
	for ( int i = 0; i < m_Pages.Count(); ++i )
		MemAlloc_FreeFunc( m_Pages[ i ].m_pBytes );
	m_Pages.Purge();
	m_nTextBytes = 0;
}
