/*
 * Moves a bit set's words between the object and the heap as its size changes. Shrinking may leave
 * stale bits above the new count, so the growing paths of Resize clear them while the old counts
 * are still at hand; the new counts are stored last.
 */
#include "foundation/bitvecdynamic.h"

#include <cstring>

#include "kovo0/memalloc.h"

namespace
{
// Clears the bits of the last of nInts words at or above nBits.
void ClearBitsPast( uint32_t *pWords, int nInts, int nBits )
{
	// Zero here means the last word is fully used; a mask built from it would wipe the whole word.
	int nUsedInLast = nBits & 31;
	if ( nInts >= 1 && nUsedInLast != 0 )
		pWords[ nInts - 1 ] &= ( 1u << nUsedInLast ) - 1;
}
} // namespace

void CBitVecDynamic::Resize( int nBits )
{
	if ( nBits < 0 )
		nBits = 0;
	// Summed in 64 bits because adding 31 to a count near INT_MAX overflows an int. 33 bits give
	// 64 / 32 = 2 words.
	int nNewInts = int( ( int64_t( nBits ) + 31 ) / 32 );
	int nOldInts = m_nNumInts;
	if ( nNewInts > nOldInts )
	{
		uint32_t *pWords;
		if ( nOldInts > INLINE_WORDS )
		{
			pWords = static_cast<uint32_t *>( MemAlloc_ReallocFunc( m_pHeap, size_t( nNewInts ) * sizeof( uint32_t ) ) );
		}
		else if ( nNewInts > INLINE_WORDS )
		{
			pWords = static_cast<uint32_t *>( MemAlloc_AllocFunc( size_t( nNewInts ) * sizeof( uint32_t ) ) );
			memcpy( pWords, m_Inline, size_t( nOldInts ) * sizeof( uint32_t ) );
		}
		else
		{
			pWords = m_Inline;
		}
		// After shrinking from 40 bits to 35, word 1 may still hold old bits 3 to 7; growing to 70
		// masks it with (1 << 3) - 1 = 7.
		ClearBitsPast( pWords, nOldInts, m_nNumBits );
		memset( pWords + nOldInts, 0, size_t( nNewInts - nOldInts ) * sizeof( uint32_t ) );
		// The pointer overlays the inline words, so it is stored only after they have been copied
		// out.
		if ( pWords != m_Inline )
			m_pHeap = pWords;
	}
	else if ( nNewInts == nOldInts )
	{
		if ( nBits >= m_nNumBits )
			ClearBitsPast( Base(), m_nNumInts, m_nNumBits );
	}
	else if ( nNewInts > INLINE_WORDS )
	{
		m_pHeap = static_cast<uint32_t *>( MemAlloc_ReallocFunc( m_pHeap, size_t( nNewInts ) * sizeof( uint32_t ) ) );
	}
	else if ( nOldInts > INLINE_WORDS )
	{
		// Kept in a local because zeroing the inline words overwrites the pointer.
		uint32_t *pHeap = m_pHeap;
		m_Inline[ 0 ] = 0;
		m_Inline[ 1 ] = 0;
		memcpy( m_Inline, pHeap, size_t( nNewInts ) * sizeof( uint32_t ) );
		MemAlloc_FreeFunc( pHeap );
	}
	m_nNumInts = nNewInts;
	m_nNumBits = nBits;
}

void CBitVecDynamic::ClearAll()
{
	if ( m_nNumInts )
		memset( Base(), 0, size_t( m_nNumInts ) * sizeof( uint32_t ) );
}

void CBitVecDynamic::Purge()
{
	if ( IsHeap() )
		MemAlloc_FreeFunc( m_pHeap );
	m_nNumInts = 0;
	m_nNumBits = 0;
	m_Inline[ 0 ] = 0;
	m_Inline[ 1 ] = 0;
}
