/*
 * Runs the path helpers over tables of relative, rooted, drive and server paths, with empty and
 * null input where the helper accepts it. V_RemoveDotSlashes edits its argument in place, so its
 * tests first copy the literal into writable memory and then check both the returned flag and the
 * text left behind. A last test tries short strings exhaustively instead of by example.
 */
#include <cstring>
#include <string>

#include "kovo0/pathtools.h"
#include "testkit.h"

namespace
{

TEST( PathTools, IsAbsolutePath )
{
	struct Case
	{
		const char *pPath;
		bool bAbsolute;
	};
	const Case cases[] = {
		{ "/a/b", true }, { "\\a", true }, { "\\\\server\\x", true }, { "c:", true }, { "C:\\x", true },
		{ "a/b", false }, { "./a", false }, { "", false }, { nullptr, false }, { "1:/x", false }, { ":x", false },
	};
	for ( const Case &c : cases )
		EXPECT_EQ( V_IsAbsolutePath( c.pPath ), c.bAbsolute ) << ( c.pPath ? c.pPath : "(null)" );
}

TEST( PathTools, GetFileExtension )
{
	struct Case
	{
		const char *pPath, *pExtension; // null: no extension
	};
	const Case cases[] = {
		{ "graph.vzelto", "vzelto" }, { "a/b.vzelto_c", "vzelto_c" }, { "x.tar.gz", "gz" }, { "a/b.c/d", nullptr },
		{ "a\\b.c\\d", nullptr },     { "x.", nullptr },             { "noext", nullptr }, { ".hidden", "hidden" },
		{ "", nullptr },              { nullptr, nullptr },
	};
	for ( const Case &c : cases )
	{
		const char *pExt = V_GetFileExtension( c.pPath );
		if ( !c.pExtension )
		{
			EXPECT_EQ( pExt, nullptr ) << c.pPath;
			continue;
		}
		ASSERT_NE( pExt, nullptr ) << c.pPath;
		EXPECT_STREQ( pExt, c.pExtension );
		// The extension is a pointer into the caller's path, so it is valid only as long as that
		// path is.
		EXPECT_TRUE( pExt > c.pPath && pExt < c.pPath + strlen( c.pPath ) ); // points into the path
	}
}

TEST( PathTools, RemoveDotSlashes )
{
	struct Case
	{
		const char *pIn, *pOut;
		bool bOk;
	};
	const Case cases[] = {
		{ "a/./b/../c.vzelto", "a/c.vzelto", true },
		{ "a//b", "a/b", true },
		{ "a\\b\\..\\c", "a/c", true },
		{ "./a/.", "a", true },
		{ "a/b/", "a/b/", true },
		{ "a/b/../", "a/", true },
		{ "a/..", "", true },
		{ "a/../..", "..", false },
		{ "../a", "../a", false },
		{ "../../a/../b", "../../b", false },
		{ "/x/../../y", "/y", false },
		{ "//x//y//", "/x/y/", true },
		{ "c:/a/../b", "c:/b", true },
		{ "c:/..", "c:/", false },
		{ "/", "/", true },
		{ ".", "", true },
		{ "...", "...", true }, // not a dot segment
		{ "..a/.b", "..a/.b", true },
		{ "", "", true },
	};
	for ( const Case &c : cases )
	{
		std::string text( c.pIn );
		// False means a ".." had nothing left to remove. A relative path keeps it, so "a/../.."
		// leaves "..", while a rooted one drops it, so "/x/../../y" leaves "/y".
		EXPECT_EQ( V_RemoveDotSlashes( text.data(), '/' ), c.bOk ) << c.pIn;
		EXPECT_STREQ( text.c_str(), c.pOut ) << c.pIn;
	}
	std::string backslashed( "a/./b" );
	V_RemoveDotSlashes( backslashed.data(), '\\' );
	EXPECT_STREQ( backslashed.c_str(), "a\\b" );
	EXPECT_TRUE( V_RemoveDotSlashes( nullptr ) );
}

TEST( PathTools, RemoveDotSlashesNeverGrowsTheText )
{
	// Every input of a small alphabet, written into a buffer exactly as long as the text: the result must fit.
	const char alphabet[] = { 'a', '.', '/', '\\' };
	for ( int nLength = 0; nLength <= 6; ++nLength )
	{
		// Four characters give 4^nLength strings, which is 1 shifted by two bits per character:
		// 4096 for length 6.
		int nCombinations = 1 << ( 2 * nLength );
		for ( int n = 0; n < nCombinations; ++n )
		{
			std::string text;
			// Each pair of bits in n picks one character, lowest pair first. For length 2 and n =
			// 6, the pairs are 2 and 1, giving "/.".
			for ( int i = 0; i < nLength; ++i )
				text += alphabet[ ( n >> ( 2 * i ) ) & 3 ];
			// With no spare bytes in the block, a memory checker can see even a one-byte overrun.
			char *pBuffer = new char[ text.size() + 1 ];
			memcpy( pBuffer, text.c_str(), text.size() + 1 );
			V_RemoveDotSlashes( pBuffer, '/' );
			EXPECT_LE( strlen( pBuffer ), text.size() ) << text;
			EXPECT_EQ( std::string( pBuffer ).find( "//" ), std::string::npos ) << text;
			delete[] pBuffer;
		}
	}
}

} // namespace
