// Path helpers: absolute-path test, extension lookup and "." / ".." resolution.
#include <cstring>

#include "kovo0/pathtools.h"

namespace
{

inline bool IsSeparator( char c )
{
	return c == '/' || c == '\\';
}

inline bool IsDriveLetter( char c )
{
	return ( c >= 'a' && c <= 'z' ) || ( c >= 'A' && c <= 'Z' );
}

} // namespace

extern "C" KOVO0_API bool V_IsAbsolutePath( const char *pPath )
{
	if ( !pPath || !pPath[ 0 ] )
		return false;
	if ( IsSeparator( pPath[ 0 ] ) )
		return true;
	return IsDriveLetter( pPath[ 0 ] ) && pPath[ 1 ] == ':';
}

extern "C" KOVO0_API const char *V_GetFileExtension( const char *pPath )
{
	if ( !pPath )
		return nullptr;
	const char *pDot = nullptr;
	for ( const char *p = pPath; *p; ++p )
	{
		if ( *p == '.' )
			pDot = p;
		else if ( IsSeparator( *p ) )
			pDot = nullptr;
	}
	if ( !pDot || !pDot[ 1 ] )
		return nullptr;
	return pDot + 1;
}

// Rules to keep: the output is written over the input and never overtakes the read position (every output byte
// comes from an input byte at or after it); segments are only ever dropped, never reordered; the separator must be
// "/" or "" so that no segment contains it.
extern "C" KOVO0_API bool V_RemoveDotSlashes( char *pPath, char cSeparator )
{
	if ( !pPath )
		return true;
	bool bOk = true;
	const char *pRead = pPath;
	char *pWrite = pPath;

	// The root: a drive, then a separator.
	bool bRooted = false;
	if ( IsDriveLetter( pRead[ 0 ] ) && pRead[ 1 ] == ':' )
	{
		*pWrite++ = *pRead++;
		*pWrite++ = *pRead++;
		bRooted = true;
	}
	if ( IsSeparator( *pRead ) )
	{
		*pWrite++ = cSeparator;
		while ( IsSeparator( *pRead ) )
			++pRead;
		bRooted = true;
	}
	char *pBodyStart = pWrite;
	int nPoppable = 0; // named segments written after the root (leading ".." segments are not)
	bool bTrailingSeparator = false;

	while ( *pRead )
	{
		const char *pSegment = pRead;
		while ( *pRead && !IsSeparator( *pRead ) )
			++pRead;
		size_t nLength = size_t( pRead - pSegment );
		bTrailingSeparator = *pRead != 0;
		while ( IsSeparator( *pRead ) )
			++pRead;

		if ( nLength == 1 && pSegment[ 0 ] == '.' )
			continue;
		if ( nLength == 2 && pSegment[ 0 ] == '.' && pSegment[ 1 ] == '.' )
		{
			if ( nPoppable > 0 )
			{
				// Back to the separator in front of the last segment (or the body start for the first).
				while ( pWrite > pBodyStart && pWrite[ -1 ] != cSeparator )
					--pWrite;
				if ( pWrite > pBodyStart )
					--pWrite;
				--nPoppable;
				continue;
			}
			bOk = false;
			if ( bRooted )
				continue;
		}
		else
		{
			++nPoppable;
		}
		// Separators go in front of segments, so nothing is written past the segment just read.
		if ( pWrite > pBodyStart )
			*pWrite++ = cSeparator;
		memmove( pWrite, pSegment, nLength );
		pWrite += nLength;
	}

	// The output is shorter than the input by at least the separators it collapsed, so this stays inside the text.
	if ( bTrailingSeparator && pWrite > pBodyStart )
		*pWrite++ = cSeparator;
	*pWrite = 0;
	return bOk;
}
