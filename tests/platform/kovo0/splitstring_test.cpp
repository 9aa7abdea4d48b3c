/*
 * Tests CSplitString with one and with several separators, then the character set built from a
 * string. Parts copies the pieces into a vector so that a whole split can be compared at once. One
 * splitter and one set are reused on purpose: each new split or build has to replace what the last
 * one left.
 */
#include <string>
#include <vector>

#include "kovo0/characterset.h"
#include "kovo0/splitstring.h"
#include "testkit.h"

namespace
{

std::vector<std::string> Parts( const CSplitString &split )
{
	std::vector<std::string> parts;
	for ( int i = 0; i < split.Count(); ++i )
		parts.push_back( split[ i ] );
	return parts;
}

TEST( SplitString, SingleSeparator )
{
	struct Case
	{
		const char *pText;
		std::vector<std::string> parts;
	};
	const Case cases[] = {
		{ "1 2 3", { "1", "2", "3" } },
		{ "a  b", { "a", "", "b" } }, // two blanks give an empty part
		{ " a", { "", "a" } },
		{ "a ", { "a", "" } },
		{ "word", { "word" } },
		{ " ", { "", "" } },
		{ "", {} },
		{ nullptr, {} },
	};
	for ( const Case &c : cases )
	{
		CSplitString split( c.pText, " " );
		EXPECT_EQ( Parts( split ), c.parts ) << ( c.pText ? c.pText : "(null)" );
	}
}

TEST( SplitString, SeveralSeparatorsAndReuse )
{
	const char *separators[] = { "\n", "\r\n", "", ", " };
	CSplitString split;
	// "\r\n" is consumed whole, so the first part is "a" and not "a\r". The separator ", " needs
	// its blank, which keeps "d,e" together, and the empty entry is ignored.
	split.Split( "a\r\nb\nc, d,e", separators, 4 );
	EXPECT_EQ( Parts( split ), ( std::vector<std::string>{ "a", "b", "c", "d,e" } ) ); // the longest separator wins
	split.Split( "x::y", "::" );
	EXPECT_EQ( Parts( split ), ( std::vector<std::string>{ "x", "y" } ) );
	split.Split( "abc", "" ); // an empty separator never matches
	EXPECT_EQ( Parts( split ), ( std::vector<std::string>{ "abc" } ) );
	EXPECT_STREQ( split.Element( 0 ), "abc" );
	split.Purge();
	EXPECT_EQ( split.Count(), 0 );
}

TEST( CharacterSet, BuildAndTest )
{
	characterset_t set;
	CharacterSetBuild( &set, " \t\n\r|\xff" );
	for ( int c = 0; c < 256; ++c )
	{
		bool bExpected = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '|' || c == 0xFF;
		// Where char is signed, values from 128 up turn negative, 0xFF becoming -1, and must still
		// find their own slot.
		EXPECT_EQ( IN_CHARACTERSET( set, char( c ) ), bExpected ) << c;
	}
	CharacterSetBuild( &set, "|" ); // rebuilding replaces the set
	EXPECT_TRUE( IN_CHARACTERSET( set, '|' ) );
	EXPECT_FALSE( IN_CHARACTERSET( set, ' ' ) );
	CharacterSetBuild( &set, nullptr );
	EXPECT_FALSE( IN_CHARACTERSET( set, '|' ) );
	// The NUL that ends the string is not a member of the set.
	EXPECT_FALSE( IN_CHARACTERSET( set, '\0' ) );
}

} // namespace
