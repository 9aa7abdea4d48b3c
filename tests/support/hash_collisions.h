// Texts and names made to collide in the hashes a document stores: the interned-text hash (MurmurHash2 of the bytes,
// seed 0x31415926 ^ length) and the name token (the same over the lower-cased bytes). Loading such input must stay
// near-linear; tests and benchmarks build it here instead of keeping large files.
//
// How: MurmurHash2 of 8 bytes is two block steps and a final mix, and each block step can be undone, so for any
// first block there is exactly one second block that leads to a chosen state (and so to a chosen hash). Candidates
// whose forced block holds a byte the caller does not allow are skipped.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/hashfunctions.h"

namespace testkit
{

// The multiplicative inverse of an odd number modulo 2^32 (Newton's iteration).
constexpr uint32_t InverseOdd( uint32_t a )
{
	uint32_t x = a; // right to 3 bits
	for ( int i = 0; i < 5; ++i )
		x *= 2u - a * x;
	return x;
}
static_assert( InverseOdd( MURMUR2_MULTIPLIER ) * MURMUR2_MULTIPLIER == 1u );

// The block k whose mixed form (k * m, k ^= k >> 24, k * m) is y.
constexpr uint32_t UnmixMurmurBlock( uint32_t y )
{
	constexpr uint32_t kInverse = InverseOdd( MURMUR2_MULTIPLIER );
	y *= kInverse;
	y ^= y >> 24;
	return y * kInverse;
}

// The state h whose final mix is the given hash.
constexpr uint32_t UnmixMurmurFinal( uint32_t h )
{
	h ^= ( h >> 15 ) ^ ( h >> 30 );
	h *= InverseOdd( MURMUR2_MULTIPLIER );
	return h ^ ( h >> 13 ) ^ ( h >> 26 );
}
static_assert( MurmurHash2FinalMix( UnmixMurmurFinal( 0xdeadbeefu ) ) == 0xdeadbeefu );

// Bytes that can stand inside a quoted document text or name without an escape; with bNoCapitals, only those that
// lower-casing leaves alone (so the text's name token is its text hash).
inline bool IsPlainCollisionByte( unsigned char c, bool bNoCapitals = false )
{
	return c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && !( bNoCapitals && c >= 'A' && c <= 'Z' );
}

// An 8-byte text whose MurmurHash2 (seed STRING_TOKEN_SEED) is nHash, from the n-th candidate first block; empty when
// the forced second block holds a byte that is not plain.
inline std::string EightByteTextOfHash( uint32_t nCandidate, uint32_t nHash, bool bNoCapitals )
{
	// First block: base-64 digits of the candidate number in plain bytes ('0'..'o' is 64 plain bytes from '0').
	static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz!#$%&'()*+,-./:;<=>?@[]^_`{|}";
	char text[ 8 ];
	for ( int i = 0; i < 4; ++i )
		text[ i ] = kDigits[ ( nCandidate >> ( 6 * i ) ) & 63 ];
	uint32_t k1;
	memcpy( &k1, text, 4 );
	const uint32_t h1 = MurmurHash2Block( STRING_TOKEN_SEED ^ 8u, k1 );
	const uint32_t nState = UnmixMurmurFinal( nHash );
	const uint32_t k2 = UnmixMurmurBlock( nState ^ ( h1 * MURMUR2_MULTIPLIER ) );
	memcpy( text + 4, &k2, 4 );
	for ( int i = 4; i < 8; ++i )
	{
		if ( !IsPlainCollisionByte( static_cast<unsigned char>( text[ i ] ), bNoCapitals ) )
			return std::string();
	}
	return std::string( text, 8 );
}

// nCount distinct 8-byte texts that all have the interned-text hash nHash.
inline std::vector<std::string> TextsOfOneHash( size_t nCount, uint32_t nHash = 0x5eed1e55u )
{
	std::vector<std::string> texts;
	for ( uint32_t c = 0; texts.size() < nCount && c < ( 1u << 24 ); ++c )
	{
		std::string text = EightByteTextOfHash( c, nHash, false );
		if ( !text.empty() )
			texts.push_back( std::move( text ) );
	}
	return texts;
}

// nCount 8-byte names whose tokens are distinct but equal in their low nSharedBits bits.
inline std::vector<std::string> NamesSharingTokenBits( size_t nCount, int nSharedBits )
{
	std::vector<std::string> names;
	for ( uint32_t c = 0; names.size() < nCount && c < ( 1u << 24 ); ++c )
	{
		const uint32_t nToken = ( ( uint32_t( names.size() ) + 1 ) << nSharedBits ) | ( 0x2545f491u & ( ( 1u << nSharedBits ) - 1 ) );
		std::string name = EightByteTextOfHash( c, nToken, true );
		if ( !name.empty() )
			names.push_back( std::move( name ) );
	}
	return names;
}

} // namespace testkit
