// Copies of a few bytes whose count is known only at run time (inline texts, packed values, appended words and
// numbers): a library call costs more than the copy. Reads and writes exactly n bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline void OV3CopySmall( void *pTo, const void *pFrom, size_t n )
{
	char *pDst = static_cast<char *>( pTo );
	const char *pSrc = static_cast<const char *>( pFrom );
	if ( n >= 8 && n <= 16 )
	{
		// Two overlapping words cover 8 to 16 bytes.
		uint64_t a, b;
		memcpy( &a, pSrc, 8 );
		memcpy( &b, pSrc + n - 8, 8 );
		memcpy( pDst, &a, 8 );
		memcpy( pDst + n - 8, &b, 8 );
	}
	else if ( n >= 4 && n < 8 )
	{
		uint32_t a, b;
		memcpy( &a, pSrc, 4 );
		memcpy( &b, pSrc + n - 4, 4 );
		memcpy( pDst, &a, 4 );
		memcpy( pDst + n - 4, &b, 4 );
	}
	else if ( n < 4 )
	{
		for ( size_t i = 0; i < n; ++i )
			pDst[ i ] = pSrc[ i ];
	}
	else
	{
		memcpy( pDst, pSrc, n );
	}
}

// The same for at most 8 bytes (a payload word's worth).
inline void OV3CopyWord( void *pTo, const void *pFrom, size_t n )
{
	char *pDst = static_cast<char *>( pTo );
	const char *pSrc = static_cast<const char *>( pFrom );
	if ( n == 8 )
	{
		memcpy( pDst, pSrc, 8 );
	}
	else if ( n >= 4 )
	{
		uint32_t a, b;
		memcpy( &a, pSrc, 4 );
		memcpy( &b, pSrc + ( n - 4 ), 4 );
		memcpy( pDst, &a, 4 );
		memcpy( pDst + ( n - 4 ), &b, 4 );
	}
	else
	{
		for ( size_t i = 0; i < n; ++i )
			pDst[ i ] = pSrc[ i ];
	}
}
