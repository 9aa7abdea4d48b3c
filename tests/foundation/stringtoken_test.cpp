/*
 * Checks string tokens, which are case-folded 32-bit hashes, against fixed values, against chains
 * of the single mixing steps and against a plain reference written here. The static_asserts cover
 * evaluation by the compiler, the tests the run-time calls. The length is mixed into the seed, so
 * a chain of steps has to start from the seed XORed with the length of the whole text.
 */
#include <random>
#include <string>

#include "foundation/stringtoken.h"
#include "testkit.h"

namespace
{

// The token as written out in words: lower-case A-Z, MurmurHash2 with seed 0x31415926 ^ length.
uint32_t ReferenceToken( const unsigned char *p, size_t n )
{
	const uint32_t m = 0x5bd1e995u;
	uint32_t h = 0x31415926u ^ uint32_t( n );
	// The result is widened to 32 bits, so the shifts by up to 24 below lose no bits.
	auto lower = []( unsigned char c ) -> uint32_t { return c >= 'A' && c <= 'Z' ? c + 0x20u : c; };
	size_t i = 0;
	for ( ; n - i >= 4; i += 4 )
	{
		// Builds the block from single bytes, lowest first, so neither the alignment of p nor the
		// byte order of the machine matters.
		uint32_t k = lower( p[ i ] ) | lower( p[ i + 1 ] ) << 8 | lower( p[ i + 2 ] ) << 16 | lower( p[ i + 3 ] ) << 24;
		k *= m;
		k ^= k >> 24;
		k *= m;
		h *= m;
		h ^= k;
	}
	// The 0 to 3 bytes left over are XORed in without mixing, and one multiplication follows for
	// all of them. For 19 bytes the loop takes 16 and r is 3; for r = 0 this multiplication is
	// left out.
	size_t r = n - i;
	if ( r == 3 )
		h ^= lower( p[ i + 2 ] ) << 16;
	if ( r >= 2 )
		h ^= lower( p[ i + 1 ] ) << 8;
	if ( r >= 1 )
	{
		h ^= lower( p[ i ] );
		h *= m;
	}
	h ^= h >> 13;
	h *= m;
	h ^= h >> 15;
	return h;
}

constexpr StringToken_t kRetval = MakeStringTokenLiteral( "retval" );
static_assert( kRetval == 0x8da44542u );
static_assert( MakeStringToken( "-5" ) == 0xa0c11e59u );
// "_Target" has 7 characters: one block of 4, then a tail of 3.
static_assert( StringTokenFinish3( "get", StringTokenMix4( "_Tar", STRING_TOKEN_SEED ^ 7u ) ) == MakeStringTokenLiteral( "_Target" ) );

TEST( StringToken, ValuesOfTheNamingRules )
{
	struct Case
	{
		const char *m_pText;
		uint32_t m_nToken;
	};
	const Case cases[] = {
		{ "retval", 0x8da44542u }, { "RetVal", 0x8da44542u }, { "RETVAL", 0x8da44542u }, { "", 0xb5d89f2fu },
		{ "-5", 0xa0c11e59u },     { "0", 0x3ee2a214u },      { "_Target", 0x272fcb4du },
	};
	for ( const Case &c : cases )
	{
		std::string copy = c.m_pText; // not a literal: the run-time path
		EXPECT_EQ( MakeStringToken( copy.c_str() ), c.m_nToken ) << c.m_pText;
		EXPECT_EQ( MakeStringToken( copy.data(), copy.size() ), c.m_nToken ) << c.m_pText;
	}
	const char *pNull = nullptr;
	// A null pointer yields the token of the empty text.
	EXPECT_EQ( MakeStringToken( pNull ), 0xb5d89f2fu );
}

TEST( StringToken, StepChainsMatchTheWholeText )
{
	const char *p = "m_flWaitIntervalXYZ"; // 19 characters: 16 + tail of 3
	uint32_t h = STRING_TOKEN_SEED ^ 19u;
	// The innermost call runs first, so the blocks are mixed in text order.
	uint32_t four = StringTokenMix4( p + 12, StringTokenMix4( p + 8, StringTokenMix4( p + 4, StringTokenMix4( p, h ) ) ) );
	EXPECT_EQ( StringTokenMix16( p, h ), four );
	EXPECT_EQ( StringTokenMix8( p + 8, StringTokenMix8( p, h ) ), four );
	EXPECT_EQ( StringTokenFinish3( p + 16, four ), MakeStringToken( p ) );
	const char *q = "m_nLimitCount_ab"; // 16 characters, then nothing: the final mix alone
	EXPECT_EQ( MurmurHash2FinalMix( StringTokenMix16( q, STRING_TOKEN_SEED ^ 16u ) ), MakeStringToken( q ) );
	// 0x31415920 is the seed 0x31415926 XORed with 6, the length of "retval".
	EXPECT_EQ( StringTokenFinish2( "al", StringTokenMix4( "retv", 0x31415920u ) ), 0x8da44542u );
}

TEST( StringToken, OnlyAsciiLettersAreFolded )
{
	// The bytes next to the letter ranges, and two-byte encodings of an accented capital and small letter.
	EXPECT_NE( MakeStringToken( std::string( "@" ).c_str() ), MakeStringToken( "`" ) );
	// '[' (0x5B) and '{' (0x7B) lie 0x20 apart like a letter pair, so a range one too wide would
	// make them equal.
	EXPECT_NE( MakeStringToken( std::string( "[" ).c_str() ), MakeStringToken( "{" ) );
	EXPECT_NE( MakeStringToken( std::string( "\xc3\x89t\xc3\xa9" ).c_str() ), MakeStringToken( "\xc3\xa9t\xc3\xa9" ) );
	EXPECT_EQ( MakeStringToken( std::string( "ABCDEFGHIJKLMNOPQRSTUVWXYZ" ).c_str() ), MakeStringToken( "abcdefghijklmnopqrstuvwxyz" ) );
	EXPECT_NE( MakeStringToken( std::string( "\xc1" ).c_str() ), MakeStringToken( "\xe1" ) ); // 0xC1 is not 'A' + 0x80
}

TEST( StringToken, RunTimeCompileTimeAndReferenceAgree )
{
	std::mt19937 rng( 99 );
	// Favours the bytes at the edges of the letter ranges and above 0x7F, where folding mistakes
	// show.
	const char alphabet[] = "AZaz@[`{_09\x80\xc1\xe1\xff\x41\x5a\x5b\x7f";
	unsigned char buffer[ 400 ];
	for ( int round = 0; round < 3000; ++round )
	{
		// Varying the start covers each alignment modulo 8. At most 7 + 299 = 306 bytes of the
		// buffer are used.
		size_t nOffset = rng() % 8;
		size_t nLength = rng() % 300;
		for ( size_t i = 0; i < nLength; ++i )
			buffer[ nOffset + i ] = ( rng() & 1 ) ? uint8_t( rng() ) : uint8_t( alphabet[ rng() % ( sizeof( alphabet ) - 1 ) ] );
		const char *p = reinterpret_cast<const char *>( buffer + nOffset );
		uint32_t nExpected = ReferenceToken( buffer + nOffset, nLength );
		// The length is passed because the random bytes may include NUL.
		ASSERT_EQ( MakeStringToken( p, nLength ), nExpected ) << "length " << nLength << " offset " << nOffset;
		ASSERT_EQ( StringTokenDetail::HashConstant( p, nLength ), nExpected );
	}
}

} // namespace
