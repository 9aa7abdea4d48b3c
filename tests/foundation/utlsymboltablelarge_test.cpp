/*
 * Checks a table that interns texts: equal texts share one index and one stored copy, and the
 * copies are packed into pages of growing size. The tests add texts, mostly built by Text, then
 * read the index, the location and the page figures back. A text costs its length plus 5 bytes (a
 * 4-byte hash in front, a terminator behind), and the lengths are picked from that sum to land on
 * a chosen side of a page boundary. Changing that overhead would shift almost every expected page.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/stringtoken.h"
#include "foundation/utlsymboltablelarge.h"
#include "testkit.h"

namespace
{

// A text of nLength characters, distinct per tag.
std::string Text( int nTag, size_t nLength )
{
	char szTag[ 16 ];
	snprintf( szTag, sizeof( szTag ), "%06d", nTag );
	std::string text( nLength, 'x' );
	// Text( 7, 10 ) gives "000007xxxx". A length below 6 keeps just the leading digits, so Text(
	// 7, 3 ) and Text( 8, 3 ) would both be "000" and be interned as one text.
	text.replace( 0, nLength < 6 ? nLength : 6, szTag, nLength < 6 ? nLength : 6 );
	return text;
}

// The low 21 bits of a location are the offset inside the page, enough for the largest page of
// 2097152 bytes (2^21); the page number sits above them. Location 13 is therefore offset 13 of
// page 0.
int PageOf( const CUtlSymbolTableLarge &table, int32_t nIndex ) { return int( table.GetLocation( nIndex ) >> 21 ); }

TEST( UtlSymbolTableLarge, InternsTextsCaseSensitively )
{
	CUtlSymbolTableLarge table;
	int32_t a = -1, b = -1, c = -1;
	const char *pA = table.AddString( "Name", &a );
	const char *pB = table.AddString( "name", &b );
	const char *pC = table.AddString( "Name", &c );
	EXPECT_EQ( a, 0 );
	EXPECT_EQ( b, 1 );
	EXPECT_EQ( c, 0 );
	EXPECT_EQ( pA, pC );
	EXPECT_NE( pA, pB );
	EXPECT_STREQ( pB, "name" );
	EXPECT_EQ( table.String( 1 ), pB );
	EXPECT_EQ( table.GetNumStrings(), 2 );
	// Two stored texts of 4 characters plus a terminator make 10; the hashes are not counted, and
	// the repeated "Name" adds nothing.
	EXPECT_EQ( table.GetTextBytes(), 10u );
	EXPECT_EQ( table.Find( "name" ), 1 );
	EXPECT_EQ( table.Find( "NAME" ), -1 );
	EXPECT_EQ( table.String( 2 ), nullptr );
	EXPECT_EQ( table.String( -1 ), nullptr );

	// The location points at the text; the case-sensitive hash sits in the four bytes before it.
	uint32_t nStored;
	// The second hash starts at offset 9, which is no multiple of 4, so it is copied out instead
	// of being read through a cast pointer.
	memcpy( &nStored, pB - 4, 4 );
	EXPECT_EQ( nStored, CUtlSymbolTableLarge::HashText( "name", 4 ) );
	EXPECT_EQ( nStored, MakeStringToken( "name" ) ); // a token of a lower-case text is its hash
	EXPECT_NE( CUtlSymbolTableLarge::HashText( "Name", 4 ), MakeStringToken( "Name" ) );
	EXPECT_EQ( table.GetLocation( 0 ), 4u );
	// The first entry takes 4 + 4 + 1 = 9 bytes, and the second text follows its own 4-byte hash:
	// 13.
	EXPECT_EQ( table.GetLocation( 1 ), 4u + 9u );
}

TEST( UtlSymbolTableLarge, EmptyTextHasNoIndex )
{
	CUtlSymbolTableLarge table;
	// 77 is a marker: adding an empty or null text leaves the caller's index as it was, so a
	// caller must set it beforehand to notice this.
	int32_t nIndex = 77;
	const char *pEmpty = table.AddString( "", &nIndex );
	EXPECT_STREQ( pEmpty, "" );
	EXPECT_EQ( table.AddString( nullptr, &nIndex ), pEmpty );
	EXPECT_EQ( nIndex, 77 );
	EXPECT_EQ( table.GetNumStrings(), 0 );
	EXPECT_EQ( table.GetPageCount(), 0 );
}

TEST( UtlSymbolTableLarge, PagesGrowInSteps )
{
	CUtlSymbolTableLarge table;
	// Each text fills a page exactly (length + 5 bytes), so every text starts a page.
	int nTag = 0;
	for ( int i = 0; i < 8; ++i )
		table.AddString( Text( nTag++, 2048 - 5 ).c_str() );
	// Pages 0 to 7 were 2048 bytes; the next eight are 65536, and the seventeenth is 524288. All
	// earlier pages are full, so the short text below cannot go back into one of them.
	for ( int i = 0; i < 8; ++i )
		table.AddString( Text( nTag++, 65536 - 5 ).c_str() );
	table.AddString( Text( nTag++, 10 ).c_str() );
	ASSERT_EQ( table.GetPageCount(), 17 );
	for ( int i = 0; i < 8; ++i )
		EXPECT_EQ( table.GetPageSize( i ), 2048u ) << i;
	for ( int i = 8; i < 16; ++i )
		EXPECT_EQ( table.GetPageSize( i ), 65536u ) << i;
	EXPECT_EQ( table.GetPageSize( 16 ), 524288u );
	EXPECT_EQ( table.GetPageUsed( 16 ), 15u );
	for ( int i = 0; i < table.GetNumStrings(); ++i )
		EXPECT_EQ( table.Find( table.String( i ) ), i );
}

TEST( UtlSymbolTableLarge, PageChoice )
{
	struct Step
	{
		size_t m_nLength;
		int m_nExpectedPage;
		int m_nExpectedPageNoSearch;
	};
	// The rows build on each other, so none can be moved or dropped alone. With the search, page 0
	// goes from 1005 to 1510 to 1615 bytes used.
	const Step steps[] = {
		{ 1000, 0, 0 }, // page 0: 1005 used, 1043 free
		{ 2043, 1, 1 }, // does not fit page 0: page 1, full
		{ 500, 0, 2 },  // the last page is full: the earlier page 0 has room, unless pages are not searched
		{ 100, 0, 2 },  // page 0 still has room; without the search the new last page has
	};
	for ( bool bNoSearch : { false, true } )
	{
		CUtlSymbolTableLarge table;
		table.SetNoPageSearch( bNoSearch );
		int nTag = 0;
		for ( const Step &step : steps )
		{
			int32_t nIndex = -1;
			table.AddString( Text( nTag++, step.m_nLength ).c_str(), &nIndex );
			EXPECT_EQ( PageOf( table, nIndex ), bNoSearch ? step.m_nExpectedPageNoSearch : step.m_nExpectedPage )
				<< "length " << step.m_nLength << ( bNoSearch ? " without search" : "" );
		}
	}
}

// An existing page must have more room than the text needs, while a new page may be filled to its
// last byte, as the 2043-character texts in other tests do.
TEST( UtlSymbolTableLarge, TheLastPageNeedsMoreRoomThanTheText )
{
	CUtlSymbolTableLarge table;
	int32_t a, b, c;
	table.AddString( Text( 0, 1019 ).c_str(), &a ); // 1024 of 2048 bytes used
	table.AddString( Text( 1, 1019 ).c_str(), &b ); // needs exactly the 1024 left: a new page
	table.AddString( Text( 2, 1018 ).c_str(), &c ); // needs 1023: page 1 has more than that
	EXPECT_EQ( PageOf( table, a ), 0 );
	EXPECT_EQ( PageOf( table, b ), 1 );
	EXPECT_EQ( PageOf( table, c ), 1 );
	// Page 0 still had 1024 bytes free when the third text needed 1023, so the last page is
	// preferred over an earlier one that also fits.
	EXPECT_EQ( table.GetPageUsed( 0 ), 1024u );
}

TEST( UtlSymbolTableLarge, ElementLimit )
{
	// The constructor argument is not the element limit, which still reads as one below the
	// largest int32_t.
	CUtlSymbolTableLarge table( 16 );
	EXPECT_EQ( table.GetElementLimit(), 2147483646u );
	table.SetElementLimit( 3 );
	for ( const char *p : { "a", "b", "c" } )
		table.AddString( p );
	int32_t nIndex = 5;
	EXPECT_STREQ( table.AddString( "b", &nIndex ), "b" ); // known texts are still found
	EXPECT_EQ( nIndex, 1 );
	std::string message = testkit::ExpectFatal( [ & ] { table.AddString( "d" ); } );
	EXPECT_EQ( message, "CUtlSymbolTableLarge element limit of 3 exceeded\n" );

	table.SetFatalAtLimit( false );
	testkit::LogCapture capture;
	// With the fatal switched off, a refused text gives "" and index -1. The pointer is not null,
	// so the index is what tells a caller about the refusal.
	const char *p = table.AddString( "d", &nIndex );
	EXPECT_STREQ( p, "" );
	EXPECT_EQ( nIndex, -1 );
	EXPECT_EQ( capture.AllText(), "ERROR: CUtlSymbolTableLarge element limit of 3 exceeded\n" );
	EXPECT_EQ( capture.Records()[ 0 ].m_nSeverity, LS_WARNING );
	EXPECT_EQ( table.GetNumStrings(), 3 );
}

TEST( UtlSymbolTableLarge, TextLargerThanThePagesIsFatal )
{
	CUtlSymbolTableLarge table;
	std::string largest = Text( 1, 2097152 - 5 );
	int32_t nIndex = -1;
	table.AddString( largest.c_str(), &nIndex );
	// The first page is usually 2048 bytes, but it is made as large as this text needs.
	EXPECT_EQ( table.GetPageSize( PageOf( table, nIndex ) ), 2097152u );
	std::string tooLarge = Text( 2, 2097152 - 4 );
	EXPECT_EQ( testkit::ExpectFatal( [ & ] { table.AddString( tooLarge.c_str() ); } ), "Alloc: allocation of 2097153 too large, max 2097152\n" );

	CUtlSymbolTableLarge fixed;
	// A fixed page size also caps the text: the maximum falls from 2097152 to 2048 bytes.
	fixed.SetFixedPageSize( true );
	std::string fits = Text( 3, 2048 - 5 );
	fixed.AddString( fits.c_str() );
	std::string over = Text( 4, 2048 - 4 );
	EXPECT_EQ( testkit::ExpectFatal( [ & ] { fixed.AddString( over.c_str() ); } ), "Alloc: allocation of 2049 too large, max 2048\n" );
}

TEST( UtlSymbolTableLarge, AtMost2048Pages )
{
	CUtlSymbolTableLarge table;
	table.SetFixedPageSize( true );
	// Pages of 16 bytes let the test reach the page limit with 32 KB of pages. 2048 page numbers
	// take 11 bits, which with the 21 offset bits makes 32.
	table.SetMinimumPageSize( 16 );
	for ( int i = 0; i < 2048; ++i )
		table.AddString( Text( i, 11 ).c_str() ); // 16 bytes: one page each
	ASSERT_EQ( table.GetPageCount(), 2048 );
	EXPECT_EQ( table.GetPageSize( 2047 ), 16u );
	EXPECT_EQ( PageOf( table, 2047 ), 2047 );
	EXPECT_STREQ( table.String( 2047 ), Text( 2047, 11 ).c_str() );
	// Tag 5000 is outside the 2048 tags used above; a known text would be found and need no page.
	std::string next = Text( 5000, 11 );
	EXPECT_EQ( testkit::ExpectFatal( [ & ] { table.AddString( next.c_str() ); } ), "AddPage: no space for allocation of 16\n" );
}

TEST( UtlSymbolTableLarge, PurgeReleasesEverything )
{
	MemAllocStats_t before;
	MemAlloc_GetStats( &before );
	{
		CUtlSymbolTableLarge table;
		for ( int i = 0; i < 3000; ++i )
			table.AddString( ( std::to_string( i ) + std::string( size_t( i % 40 ), 'x' ) ).c_str() );
		EXPECT_EQ( table.GetNumStrings(), 3000 );
		table.Purge();
		MemAllocStats_t after;
		MemAlloc_GetStats( &after );
		// Compared while the table still exists, so it is Purge and not the destructor that gave
		// the blocks back. Text pointers taken earlier are dead from here on.
		EXPECT_EQ( after.m_nLiveBlocks, before.m_nLiveBlocks );
		EXPECT_EQ( table.GetNumStrings(), 0 );
		EXPECT_EQ( table.GetTextBytes(), 0u );
		int32_t nIndex = -1;
		table.AddString( "again", &nIndex );
		EXPECT_EQ( nIndex, 0 );
	}
	MemAllocStats_t end;
	MemAlloc_GetStats( &end );
	EXPECT_EQ( end.m_nLiveBlocks, before.m_nLiveBlocks );
}

} // namespace
