// Text utilities: fast case-insensitive compare and search, trailing-zero stripping, UTF-8 length.
#include <cstring>

#include "kovo0/bufferstring.h"
#include "kovo0/strtools.h"

namespace
{

inline unsigned char FoldCase( unsigned char c )
{
	return ( c >= 'A' && c <= 'Z' ) ? (unsigned char)( c + ( 'a' - 'A' ) ) : c;
}

inline bool IsDigit( char c )
{
	return c >= '0' && c <= '9';
}

} // namespace

extern "C" KOVO0_API int V_stricmp_fast( const char *pLeft, const char *pRight )
{
	const unsigned char *a = reinterpret_cast<const unsigned char *>( pLeft ? pLeft : "" );
	const unsigned char *b = reinterpret_cast<const unsigned char *>( pRight ? pRight : "" );
	for ( ;; ++a, ++b )
	{
		if ( *a != *b )
		{
			int d = int( FoldCase( *a ) ) - int( FoldCase( *b ) );
			if ( d != 0 )
				return d;
		}
		else if ( *a == 0 )
		{
			return 0;
		}
	}
}

extern "C" KOVO0_API const char *V_stristr_fast( const char *pHaystack, const char *pNeedle )
{
	if ( !pHaystack )
		return nullptr;
	if ( !pNeedle || !pNeedle[ 0 ] )
		return pHaystack;
	unsigned char first = FoldCase( (unsigned char)pNeedle[ 0 ] );
	for ( const char *p = pHaystack; *p; ++p )
	{
		if ( FoldCase( (unsigned char)*p ) != first )
			continue;
		const char *h = p + 1;
		const char *n = pNeedle + 1;
		while ( *n && *h && FoldCase( (unsigned char)*h ) == FoldCase( (unsigned char)*n ) )
		{
			++h;
			++n;
		}
		if ( !*n )
			return p;
		if ( !*h )
			return nullptr; // the rest of the haystack is shorter than the needle
	}
	return nullptr;
}

KOVO0_API int V_StripExcessTrailingZeros( char *pText )
{
	if ( !pText )
		return 0;
	int nLength = int( strlen( pText ) );
	int nWordStart = nLength;
	while ( nWordStart > 0 && pText[ nWordStart - 1 ] != ' ' && pText[ nWordStart - 1 ] != '\t' )
		--nWordStart;

	// The last word must be [sign] digits "." digits.
	int i = nWordStart;
	if ( i < nLength && ( pText[ i ] == '-' || pText[ i ] == '+' ) )
		++i;
	int nIntegerStart = i;
	while ( i < nLength && IsDigit( pText[ i ] ) )
		++i;
	if ( i == nLength || pText[ i ] != '.' )
		return nLength;
	int nDot = i++;
	while ( i < nLength && IsDigit( pText[ i ] ) )
		++i;
	if ( i != nLength )
		return nLength;

	int nEnd = nLength;
	while ( nEnd > nDot + 1 && pText[ nEnd - 1 ] == '0' )
		--nEnd;
	if ( nEnd == nDot + 1 )
	{
		nEnd = nDot; // nothing left of the fraction: the "." goes too
		if ( nEnd == nIntegerStart )
			pText[ nEnd++ ] = '0'; // ".000" keeps a digit
	}
	pText[ nEnd ] = 0;
	return nEnd;
}

KOVO0_API void V_StripExcessTrailingZeros( CBufferString &text )
{
	if ( text.IsEmpty() )
		return;
	text.Truncate( V_StripExcessTrailingZeros( text.GetForModify() ) );
}

extern "C" KOVO0_API int V_UnicodeLength( const char *pText )
{
	if ( !pText )
		return 0;
	const unsigned char *p = reinterpret_cast<const unsigned char *>( pText );
	int nCount = 0;
	while ( *p )
	{
		unsigned char c = *p;
		int nTrail;
		uint32_t nMin;
		uint32_t nCode;
		if ( c < 0x80 )
		{
			++p;
			++nCount;
			continue;
		}
		if ( ( c & 0xE0 ) == 0xC0 )
		{
			nTrail = 1;
			nMin = 0x80;
			nCode = c & 0x1F;
		}
		else if ( ( c & 0xF0 ) == 0xE0 )
		{
			nTrail = 2;
			nMin = 0x800;
			nCode = c & 0x0F;
		}
		else if ( ( c & 0xF8 ) == 0xF0 )
		{
			nTrail = 3;
			nMin = 0x10000;
			nCode = c & 0x07;
		}
		else
		{
			++p; // a stray continuation byte or an impossible lead byte
			++nCount;
			continue;
		}
		int n = 1;
		// The NUL is not a continuation byte, so this stops at the end of the text.
		for ( ; n <= nTrail && ( p[ n ] & 0xC0 ) == 0x80; ++n )
			nCode = ( nCode << 6 ) | ( p[ n ] & 0x3F );
		bool bWellFormed = n == nTrail + 1 && nCode >= nMin && nCode <= 0x10FFFF && !( nCode >= 0xD800 && nCode <= 0xDFFF );
		p += bWellFormed ? nTrail + 1 : 1;
		++nCount;
	}
	return nCount;
}
