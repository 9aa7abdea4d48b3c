#include "foundation/hashfunctions.h"

#include <cstring>

uint32_t MurmurHash2( const void *pData, size_t nLength, uint32_t nSeed )
{
	const unsigned char *p = static_cast<const unsigned char *>( pData );
	uint32_t h = nSeed ^ uint32_t( nLength );
	size_t n = nLength;
	for ( ; n >= 4; n -= 4, p += 4 )
	{
		uint32_t k;
		memcpy( &k, p, 4 ); // little-endian hosts only (x86-64)
		h = MurmurHash2Block( h, k );
	}
	switch ( n )
	{
	case 3:
		h ^= uint32_t( p[ 2 ] ) << 16;
		[[fallthrough]];
	case 2:
		h ^= uint32_t( p[ 1 ] ) << 8;
		[[fallthrough]];
	case 1:
		h ^= p[ 0 ];
		h *= MURMUR2_MULTIPLIER;
	}
	return MurmurHash2FinalMix( h );
}
