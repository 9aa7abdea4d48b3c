// Name tokens: the 32-bit case-insensitive key of member, interface and parameter names.
//
// Rules to keep:
//  - a token is MurmurHash2 of the name with only the bytes 'A'..'Z' lower-cased (every other byte, 0x80..0xFF
//    included, as it is), seeded with 0x31415926 ^ length; stored documents and generated code rely on the value;
//  - the compile-time path, the step functions and the run-time path must give the same value for the same text;
//  - no allocation: lower-casing happens block by block inside the hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "foundation/hashfunctions.h"

typedef uint32_t StringToken_t;

namespace StringTokenDetail
{

constexpr uint32_t LowerByte( char c )
{
	uint32_t b = uint8_t( c );
	return ( b >= 0x41 && b <= 0x5a ) ? b + 0x20 : b;
}

// Four characters as a little-endian block, lower-cased.
constexpr uint32_t LowerBlock( const char *p )
{
	return LowerByte( p[ 0 ] ) | ( LowerByte( p[ 1 ] ) << 8 ) | ( LowerByte( p[ 2 ] ) << 16 ) | ( LowerByte( p[ 3 ] ) << 24 );
}

// Lower-cases the 'A'..'Z' bytes of eight bytes at once. Bytes with the top bit set are left alone.
inline uint64_t LowerWord64( uint64_t w )
{
	constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
	constexpr uint64_t kHigh = 0x8080808080808080ull;
	uint64_t t = w & kLow7;
	uint64_t nAtLeastA = t + 0x3f3f3f3f3f3f3f3full;   // top bit set where byte >= 0x41
	uint64_t nAboveZ = t + 0x2525252525252525ull;     // top bit set where byte >= 0x5b
	uint64_t nUpper = nAtLeastA & ~nAboveZ & ~w & kHigh;
	return w | ( nUpper >> 2 );
}

inline uint32_t LowerWord32( uint32_t w ) { return uint32_t( LowerWord64( w ) ); }

// Tail of 0 to 3 characters, then the final mix.
constexpr uint32_t FinishTail( const char *p, size_t nTail, uint32_t h )
{
	switch ( nTail )
	{
	case 3:
		h ^= LowerByte( p[ 2 ] ) << 16;
		[[fallthrough]];
	case 2:
		h ^= LowerByte( p[ 1 ] ) << 8;
		[[fallthrough]];
	case 1:
		h ^= LowerByte( p[ 0 ] );
		h *= MURMUR2_MULTIPLIER;
		break;
	default:
		break;
	}
	return MurmurHash2FinalMix( h );
}

constexpr StringToken_t HashConstant( const char *pText, size_t nLength )
{
	uint32_t h = STRING_TOKEN_SEED ^ uint32_t( nLength );
	size_t i = 0;
	for ( ; nLength - i >= 4; i += 4 )
		h = MurmurHash2Block( h, LowerBlock( pText + i ) );
	return FinishTail( pText + i, nLength - i, h );
}

inline StringToken_t HashRuntime( const char *pText, size_t nLength )
{
	uint32_t h = STRING_TOKEN_SEED ^ uint32_t( nLength );
	const char *p = pText;
	size_t n = nLength;
	for ( ; n >= 8; n -= 8, p += 8 )
	{
		uint64_t w;
		memcpy( &w, p, 8 );
		w = LowerWord64( w );
		h = MurmurHash2Block( h, uint32_t( w ) );
		h = MurmurHash2Block( h, uint32_t( w >> 32 ) );
	}
	if ( n >= 4 )
	{
		uint32_t w;
		memcpy( &w, p, 4 );
		h = MurmurHash2Block( h, LowerWord32( w ) );
		n -= 4;
		p += 4;
	}
	return FinishTail( p, n, h );
}

} // namespace StringTokenDetail

// Step functions for literal names: start from STRING_TOKEN_SEED ^ length, apply the block steps left to right over
// the whole 4-character blocks, then StringTokenFinish2/3 for a tail of 2 or 3 characters.
constexpr uint32_t StringTokenMix4( const char *p, uint32_t h ) { return MurmurHash2Block( h, StringTokenDetail::LowerBlock( p ) ); }
constexpr uint32_t StringTokenMix8( const char *p, uint32_t h ) { return StringTokenMix4( p + 4, StringTokenMix4( p, h ) ); }
constexpr uint32_t StringTokenMix16( const char *p, uint32_t h ) { return StringTokenMix8( p + 8, StringTokenMix8( p, h ) ); }
constexpr uint32_t StringTokenFinish2( const char *p, uint32_t h ) { return StringTokenDetail::FinishTail( p, 2, h ); }
constexpr uint32_t StringTokenFinish3( const char *p, uint32_t h ) { return StringTokenDetail::FinishTail( p, 3, h ); }

// Token of nLength characters (NULs included as bytes).
constexpr StringToken_t MakeStringToken( const char *pText, size_t nLength )
{
	if ( std::is_constant_evaluated() )
		return StringTokenDetail::HashConstant( pText, nLength );
	return StringTokenDetail::HashRuntime( pText, nLength );
}

// Token of a NUL-terminated text; a null pointer hashes as the empty text.
constexpr StringToken_t MakeStringToken( const char *pText )
{
	if ( !pText )
		pText = "";
	return MakeStringToken( pText, std::char_traits<char>::length( pText ) );
}

// Token of a literal, always folded while building.
template <size_t N> consteval StringToken_t MakeStringTokenLiteral( const char ( &text )[ N ] )
{
	return StringTokenDetail::HashConstant( text, N - 1 );
}

static_assert( MakeStringTokenLiteral( "retval" ) == 0x8da44542u );
static_assert( MakeStringToken( "RetVal" ) == 0x8da44542u );
static_assert( StringTokenFinish2( "al", StringTokenMix4( "retv", STRING_TOKEN_SEED ^ 6u ) ) == 0x8da44542u );
static_assert( MakeStringToken( "" ) == 0xb5d89f2fu );
