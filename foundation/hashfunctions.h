// Hash functions of the module's hash tables and name keys.
//
// Rules to keep:
//  - MurmurHash2 here is the 32-bit form (m = 0x5bd1e995, r = 24) reading blocks little-endian; stored symbol
//    hashes and name tokens depend on it bit for bit;
//  - the integer hashes only decide bucket placement (nothing persistent depends on them), but keep them stable so
//    storage orders are the same in every build;
//  - the index hashes (HashIndexMix, HashIndexKeyedText) are keyed per process, so that input made to collide in the
//    stored hashes and tokens (which anyone can compute) does not collide in the buckets. The key comes from the
//    kernel's per-process random bytes: every copy of this code in one process (the module, the host, the core
//    library) uses the same key, so an index built by one copy is found by another. Never store what they give.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t MURMUR2_MULTIPLIER = 0x5bd1e995u;
constexpr int MURMUR2_SHIFT = 24;

// Seeds in use: name tokens and interned texts, full-type hashes and enum fingerprints. Each is xor-ed with the length.
constexpr uint32_t STRING_TOKEN_SEED = 0x31415926u;
constexpr uint32_t FULL_TYPE_HASH_SEED = 0x3501a674u;

// One 4-byte block step of MurmurHash2.
constexpr uint32_t MurmurHash2Block( uint32_t h, uint32_t k )
{
	k *= MURMUR2_MULTIPLIER;
	k ^= k >> MURMUR2_SHIFT;
	k *= MURMUR2_MULTIPLIER;
	h *= MURMUR2_MULTIPLIER;
	return h ^ k;
}

constexpr uint32_t MurmurHash2FinalMix( uint32_t h )
{
	h ^= h >> 13;
	h *= MURMUR2_MULTIPLIER;
	return h ^ ( h >> 15 );
}

// MurmurHash2 of nLength bytes as they are, starting from nSeed ^ nLength.
uint32_t MurmurHash2( const void *pData, size_t nLength, uint32_t nSeed );

// Robert Jenkins' 32-bit integer hash (six shift-and-add steps), for 32-bit integer keys.
constexpr uint32_t HashInt32Jenkins( uint32_t a )
{
	a = ( a + 0x7ed55d16u ) + ( a << 12 );
	a = ( a ^ 0xc761c23cu ) ^ ( a >> 19 );
	a = ( a + 0x165667b1u ) + ( a << 5 );
	a = ( a + 0xd3a2646cu ) ^ ( a << 9 );
	a = ( a + 0xfd7046c5u ) + ( a << 3 );
	a = ( a ^ 0xb55a4f09u ) ^ ( a >> 16 );
	return a;
}

// Thomas Wang's 64-bit integer hash, low 32 bits, for 64-bit integer keys.
constexpr uint32_t HashInt64Wang( uint64_t k )
{
	k = ( ~k ) + ( k << 21 );
	k = k ^ ( k >> 24 );
	k = ( k + ( k << 3 ) ) + ( k << 8 );
	k = k ^ ( k >> 14 );
	k = ( k + ( k << 2 ) ) + ( k << 4 );
	k = k ^ ( k >> 28 );
	k = k + ( k << 31 );
	return uint32_t( k );
}

// FNV-1a over the bytes of a text, then a final mix; for text keys. A null text hashes as the empty text.
constexpr uint32_t HashStringFNV1a( const char *pText )
{
	uint32_t h = 0x811c9dc5u;
	if ( pText )
	{
		for ( ; *pText; ++pText )
		{
			h ^= uint8_t( *pText );
			h *= 16777619u;
		}
	}
	return ( ( h << 17 ) ^ h ) + ( h >> 21 );
}

static_assert( HashStringFNV1a( "" ) == 0xba96a1cdu );

// The bucket hash of a key that is a hash already (an interned text's hash, a name token): a keyed mix, so the
// buckets of crafted keys cannot be chosen from the outside.
uint32_t HashIndexMix( uint32_t nHash );
// A keyed hash of the bytes of a text (SipHash-2-4 under the process key), for the rare keys whose ordinary hashes
// collide in full.
uint32_t HashIndexKeyedText( const void *pData, size_t nLength );

// The unkeyed core of the keyed text hash, exposed for its known-answer test.
uint64_t SipHash24( const uint8_t key[ 16 ], const void *pData, size_t nLength );
