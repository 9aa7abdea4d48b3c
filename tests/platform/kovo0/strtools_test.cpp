/*
 * Checks the text helpers against tables of literal inputs: each loop feeds its rows to a helper
 * and compares the results. Null pointers and empty texts run beside ordinary ones, because the
 * helpers accept both. The helper that edits in place gets a writable copy, since the rows point
 * at string literals.
 */
#include <cstring>
#include <string>

#include "kovo0/bufferstring.h"
#include "kovo0/strtools.h"
#include "testkit.h"

namespace
{

int Sign( int n )
{
	// Keeps only the sign, so a comparison may return a difference of any size: -1 and -32 both
	// count as "less".
	return n < 0 ? -1 : ( n > 0 ? 1 : 0 );
}

TEST( StrTools, StricmpFast )
{
	struct Case
	{
		const char *a, *b;
		int nSign;
	};
	// '_' (0x5F) lies between 'Z' (0x5A) and 'a' (0x61). Expecting it before both "a" and "A" pins
	// the folding to lower case; folding to upper case would put "A" (0x41) first.
	const Case cases[] = {
		{ "abc", "ABC", 0 },   { "abc", "abd", -1 }, { "ABD", "abc", 1 },  { "ab", "abc", -1 },   { "abc", "ab", 1 },
		{ "", "", 0 },         { nullptr, "", 0 },   { "", nullptr, 0 },    { nullptr, "a", -1 },  { "_", "a", -1 },
		{ "_", "A", -1 },      { "[", "z", -1 },     { "\xC3\x84", "\xC3\xA4", -1 }, // only A-Z fold
		{ "\x80", "a", 1 },    // bytes compare unsigned
	};
	for ( const Case &c : cases )
	{
		EXPECT_EQ( Sign( V_stricmp_fast( c.a, c.b ) ), c.nSign ) << ( c.a ? c.a : "(null)" ) << " / " << ( c.b ? c.b : "(null)" );
		// Swapped operands must give the opposite sign, so each row tests both directions; an
		// equal pair stays 0.
		EXPECT_EQ( Sign( V_stricmp_fast( c.b, c.a ) ), -c.nSign );
	}
}

TEST( StrTools, StristrFast )
{
	const char *pHaystack = "The Quick brown FOX";
	EXPECT_EQ( V_stristr_fast( pHaystack, "quick" ), pHaystack + 4 );
	EXPECT_EQ( V_stristr_fast( pHaystack, "fox" ), pHaystack + 16 );
	EXPECT_EQ( V_stristr_fast( pHaystack, "the" ), pHaystack );
	EXPECT_EQ( V_stristr_fast( pHaystack, "" ), pHaystack );
	EXPECT_EQ( V_stristr_fast( pHaystack, nullptr ), pHaystack );
	// "FOX" matches and then the haystack ends before "es", so the result is null.
	EXPECT_EQ( V_stristr_fast( pHaystack, "foxes" ), nullptr );
	EXPECT_EQ( V_stristr_fast( pHaystack, "dog" ), nullptr );
	EXPECT_EQ( V_stristr_fast( static_cast<const char *>( nullptr ), "a" ), nullptr );
	const char *pRepeat = "aaab";
	EXPECT_EQ( V_stristr_fast( pRepeat, "AAB" ), pRepeat + 1 ); // a partial match is not the end of the search
	// A non-const haystack gives a non-const result, so the caller can write through the match.
	char writable[] = "xYz";
	char *p = V_stristr_fast( writable, "yz" );
	ASSERT_EQ( p, writable + 1 );
	*p = 'Q';
	EXPECT_STREQ( writable, "xQz" );
}

TEST( StrTools, StripExcessTrailingZeros )
{
	struct Case
	{
		const char *pIn, *pOut;
	};
	const Case cases[] = {
		{ "2.000000", "2" },
		{ "1.500000", "1.5" },
		{ "-0.000000", "-0" },
		{ "0.000100", "0.0001" },
		{ "100", "100" },           // no fraction: the zeros are the number's own
		{ "100.000000", "100" },
		{ "1.5 2.000000", "1.5 2" },
		{ "1.000000 2.5", "1.000000 2.5" }, // only the last number
		{ "1e+10", "1e+10" },
		{ "1.0e5", "1.0e5" },
		{ "abc.000", "abc.000" },
		{ ".000", "0" },
		{ "x 3.10", "x 3.1" },
		{ "", "" },
		{ "1.", "1" },
	};
	for ( const Case &c : cases )
	{
		std::string text( c.pIn );
		EXPECT_EQ( V_StripExcessTrailingZeros( text.data() ), int( strlen( c.pOut ) ) ) << c.pIn;
		EXPECT_STREQ( text.c_str(), c.pOut ) << c.pIn;

		// The CBufferString form must shorten its stored length along with the text; comparing
		// with strlen catches a stale one.
		CBufferString buffer( c.pIn );
		V_StripExcessTrailingZeros( buffer );
		EXPECT_STREQ( buffer.Get(), c.pOut );
		EXPECT_EQ( size_t( buffer.Length() ), strlen( c.pOut ) );
	}
	EXPECT_EQ( V_StripExcessTrailingZeros( static_cast<char *>( nullptr ) ), 0 );
}

TEST( StrTools, UnicodeLength )
{
	struct Case
	{
		const char *pText;
		int nLength;
	};
	// The mixed row holds 1 + 2 + 3 + 4 + 1 = 11 bytes but 5 characters. The last literal is split
	// because 'a' is a hex digit and would otherwise be read into the escape.
	const Case cases[] = {
		{ "", 0 },
		{ nullptr, 0 },
		{ "abc", 3 },
		{ "\xC3\xA4", 1 },             // U+00E4
		{ "\xE2\x82\xAC", 1 },         // U+20AC
		{ "\xF0\x9F\x98\x80", 1 },     // U+1F600
		{ "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80z", 5 },
		{ "\x80", 1 },                 // a stray continuation byte
		{ "\xC3", 1 },                 // cut at the end
		{ "\xE2\x82", 2 },             // cut: each byte counts
		{ "\xC0\x80", 2 },             // overlong
		{ "\xED\xA0\x80", 3 },         // a surrogate
		{ "\xF4\x90\x80\x80", 4 },     // above U+10FFFF
		{ "\xFF\xFE", 2 },
		{ "\xC3" "a", 2 },             // a lead byte without its continuation, then a letter
	};
	for ( const Case &c : cases )
		EXPECT_EQ( V_UnicodeLength( c.pText ), c.nLength ) << ( c.pText ? c.pText : "(null)" );
}

} // namespace
