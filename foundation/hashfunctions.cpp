/*
 * Hashes byte ranges in two ways: MurmurHash2 depends on its arguments alone, while the index
 * hashes also depend on a per-process key. Both index hashes fetch that key through IndexKeys,
 * which builds it on first use and then keeps it. SipHash24 does the work of the text hash and
 * also derives the mix keys from the random bytes.
 */
#include "foundation/hashfunctions.h"

#include <cstring>

#include <sys/auxv.h>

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
	// The cases fall through, so 7 bytes take one block and then case 3; with no bytes left, h
	// goes straight to the final mix.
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

namespace
{

// b must stay within 1 to 63, since shifting by 64 is undefined.
inline uint64_t RotateLeft( uint64_t x, int b ) { return ( x << b ) | ( x >> ( 64 - b ) ); }

inline void SipRound( uint64_t &v0, uint64_t &v1, uint64_t &v2, uint64_t &v3 )
{
	v0 += v1;
	v1 = RotateLeft( v1, 13 );
	v1 ^= v0;
	v0 = RotateLeft( v0, 32 );
	v2 += v3;
	v3 = RotateLeft( v3, 16 );
	v3 ^= v2;
	v0 += v3;
	v3 = RotateLeft( v3, 21 );
	v3 ^= v0;
	v2 += v1;
	v1 = RotateLeft( v1, 17 );
	v1 ^= v2;
	v2 = RotateLeft( v2, 32 );
}

struct IndexKeys_t
{
	uint8_t m_SipKey[ 16 ];
	uint64_t m_nMixXor;
	uint64_t m_nMixMultiplier; // odd
};

const IndexKeys_t &IndexKeys()
{
	static const IndexKeys_t s_Keys = [] {
		IndexKeys_t keys;
		// AT_RANDOM: 16 bytes the kernel hands every process at start, the same for every library in it.
		const void *pRandom = reinterpret_cast<const void *>( getauxval( AT_RANDOM ) );
		if ( pRandom )
			memcpy( keys.m_SipKey, pRandom, 16 );
		else
			memcpy( keys.m_SipKey, "zelto index key!", 16 );
		// The mix keys are derived from the random bytes, which the process uses for other things too.
		keys.m_nMixXor = SipHash24( keys.m_SipKey, "mix xor", 7 );
		// An odd multiplier is invertible modulo 2^64, so distinct hashes stay distinct until
		// HashIndexMix cuts the result to 32 bits.
		keys.m_nMixMultiplier = SipHash24( keys.m_SipKey, "mix multiplier", 14 ) | 1u;
		return keys;
	}();
	return s_Keys;
}

} // namespace

uint64_t SipHash24( const uint8_t key[ 16 ], const void *pData, size_t nLength )
{
	uint64_t k0, k1;
	memcpy( &k0, key, 8 );
	memcpy( &k1, key + 8, 8 );
	uint64_t v0 = 0x736f6d6570736575ull ^ k0, v1 = 0x646f72616e646f6dull ^ k1;
	uint64_t v2 = 0x6c7967656e657261ull ^ k0, v3 = 0x7465646279746573ull ^ k1;
	const unsigned char *p = static_cast<const unsigned char *>( pData );
	size_t n = nLength;
	for ( ; n >= 8; n -= 8, p += 8 )
	{
		uint64_t m;
		memcpy( &m, p, 8 );
		v3 ^= m;
		SipRound( v0, v1, v2, v3 );
		SipRound( v0, v1, v2, v3 );
		v0 ^= m;
	}
	// This last word is mixed in even when no bytes remain. Its top byte is the length modulo 256:
	// 9 bytes give 9 there and the ninth byte at the bottom.
	uint64_t b = uint64_t( nLength ) << 56;
	for ( size_t i = 0; i < n; ++i )
		b |= uint64_t( p[ i ] ) << ( 8 * i );
	v3 ^= b;
	SipRound( v0, v1, v2, v3 );
	SipRound( v0, v1, v2, v3 );
	v0 ^= b;
	v2 ^= 0xff;
	for ( int i = 0; i < 4; ++i )
		SipRound( v0, v1, v2, v3 );
	return v0 ^ v1 ^ v2 ^ v3;
}

uint32_t HashIndexMix( uint32_t nHash )
{
	const IndexKeys_t &keys = IndexKeys();
	uint64_t x = ( uint64_t( nHash ) ^ keys.m_nMixXor ) * keys.m_nMixMultiplier;
	x ^= x >> 29;
	x *= 0xbf58476d1ce4e5b9ull;
	// Carries only move upward in a multiplication, so the high half depends on more input bits.
	return uint32_t( x >> 32 );
}

uint32_t HashIndexKeyedText( const void *pData, size_t nLength )
{
	const uint64_t h = SipHash24( IndexKeys().m_SipKey, pData, nLength );
	return uint32_t( h ) ^ uint32_t( h >> 32 );
}
