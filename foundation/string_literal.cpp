// String literal unquoting.
#include "foundation/string_literal.h"

#include <cstring>

#include "kovo0/bufferstring.h"

namespace
{
bool IsQuote( char c )
{
	return c == '"' || c == '\'';
}

// Replaces every occurrence of pFrom by pTo (pTo no longer than pFrom, so the text only shrinks).
void ReplaceAll( CBufferString &text, const char *pFrom, const char *pTo )
{
	const int nFrom = int( strlen( pFrom ) );
	const int nTo = int( strlen( pTo ) );
	for ( int i = 0; i + nFrom <= text.Length(); )
	{
		if ( memcmp( text.Get() + i, pFrom, size_t( nFrom ) ) == 0 )
		{
			text.RemoveAt( i, nFrom );
			text.Insert( i, pTo, nTo );
			i += nTo;
		}
		else
		{
			++i;
		}
	}
}
} // namespace

void UnquoteStringLiteral( const char *pLiteral, CBufferString &out )
{
	out.Clear();
	if ( !pLiteral )
		return;
	const size_t n = strlen( pLiteral );

	if ( n > 5 && memcmp( pLiteral, "\"\"\"", 3 ) == 0 && memcmp( pLiteral + n - 3, "\"\"\"", 3 ) == 0 )
	{
		out.Set( pLiteral + 3, int( n - 6 ) );
		ReplaceAll( out, "\r\n", "\n" );
		if ( !out.IsEmpty() )
			out.RemoveAt( 0, 1 );
		if ( !out.IsEmpty() )
			out.Truncate( out.Length() - 1 );
		ReplaceAll( out, "\\\"\"\"", "\"\"\"" );
		return;
	}

	// [nFirst, nEnd): the bytes between the dropped quotes; a one-byte quote is both ends and gives nothing.
	const size_t nFirst = n > 0 && IsQuote( pLiteral[ 0 ] ) ? 1 : 0;
	size_t nEnd = n;
	if ( nEnd > nFirst && IsQuote( pLiteral[ nEnd - 1 ] ) )
		--nEnd;
	out.EnsureCapacity( int( nEnd - nFirst ) );
	for ( size_t i = nFirst; i < nEnd; ++i )
	{
		char c = pLiteral[ i ];
		if ( c == '\\' )
		{
			if ( ++i == nEnd )
				break;
			c = pLiteral[ i ];
			if ( c == 'n' )
				c = '\n';
			else if ( c == 't' )
				c = '\t';
		}
		out.AppendChar( c );
	}
}
