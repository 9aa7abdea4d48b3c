// CSplitString: counts the parts, then copies the text once with NULs in place of the separators.
#include <cstring>

#include "kovo0/dbg.h"
#include "kovo0/memalloc.h"
#include "kovo0/splitstring.h"

namespace
{

// The length of the longest separator that starts at p, 0 when none does.
size_t MatchSeparator( const char *p, const char *const *ppSeparators, int nSeparators )
{
	size_t nBest = 0;
	for ( int i = 0; i < nSeparators; ++i )
	{
		const char *pSeparator = ppSeparators[ i ];
		if ( !pSeparator )
			continue;
		size_t n = 0;
		while ( pSeparator[ n ] && p[ n ] == pSeparator[ n ] )
			++n;
		// A separator counts only when matched to its end, and the longest wins whatever the list
		// order: with "," and ", " the text ", b" matches two bytes. An empty separator gives 0,
		// so it counts as no match.
		if ( n > nBest && pSeparator[ n ] == 0 )
			nBest = n;
	}
	return nBest;
}

} // namespace

void CSplitString::Split( const char *pText, const char *pSeparator )
{
	Split( pText, &pSeparator, 1 );
}

void CSplitString::Split( const char *pText, const char *const *ppSeparators, int nSeparators )
{
	// The old block goes before pText is read, so pText must not point into this object's own
	// parts.
	Purge();
	if ( !pText || !pText[ 0 ] )
		return;
	size_t nLength = strlen( pText );
	// One more part than separators: "a,,b" has three, the middle one empty. Empty text has
	// returned above with none.
	size_t nParts = 1;
	for ( const char *p = pText; *p; )
	{
		size_t n = MatchSeparator( p, ppSeparators, nSeparators );
		if ( n )
		{
			++nParts;
			p += n;
		}
		else
		{
			++p;
		}
	}
	if ( nParts > 0x7FFFFFFF )
		Plat_FatalError( "CSplitString: %zu parts are too many\n", nParts );

	// One block holds the pointer array and then the text, so the pointers are aligned and Purge
	// has a single thing to free.
	size_t nPointerBytes = nParts * sizeof( char * );
	m_ppParts = static_cast<char **>( MemAlloc_AllocFunc( nPointerBytes + nLength + 1 ) );
	char *pCopy = reinterpret_cast<char *>( m_ppParts ) + nPointerBytes;
	memcpy( pCopy, pText, nLength + 1 );

	int nPart = 0;
	m_ppParts[ nPart++ ] = pCopy;
	for ( char *p = pCopy; *p; )
	{
		size_t n = MatchSeparator( p, ppSeparators, nSeparators );
		if ( n )
		{
			// Ends the previous part. Only bytes behind the scan position are cleared, so this
			// pass finds the same separators as the count did and fills exactly nParts pointers.
			memset( p, 0, n );
			p += n;
			m_ppParts[ nPart++ ] = p;
		}
		else
		{
			++p;
		}
	}
	m_nCount = nPart;
}

void CSplitString::Purge()
{
	MemAlloc_FreeFunc( m_ppParts );
	m_ppParts = nullptr;
	m_nCount = 0;
}

const char *CSplitString::operator[]( int i ) const
{
	Assert( i >= 0 && i < m_nCount );
	if ( i < 0 || i >= m_nCount )
		return "";
	return m_ppParts[ i ];
}
