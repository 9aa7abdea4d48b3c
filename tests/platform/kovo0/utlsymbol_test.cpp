/*
 * Checks that CUtlSymbolTable gives each distinct text a number, counting up from 0, and maps
 * numbers back to texts. Adding a known text returns its old number, and lookups of unknown texts
 * or numbers give an invalid symbol or the empty text. The last test fills a table to its limit
 * and checks that it still answers afterwards and releases its memory.
 */
#include <string>

#include "kovo0/memalloc.h"
#include "kovo0/utlsymbol.h"
#include "testkit.h"

namespace
{

TEST( UtlSymbolTable, NumbersTextsInOrderOfFirstAddition )
{
	CUtlSymbolTable table;
	EXPECT_EQ( table.GetNumStrings(), 0 );
	EXPECT_EQ( table.AddString( "b" ), 0 );
	EXPECT_EQ( table.AddString( "a" ), 1 );
	EXPECT_EQ( table.AddString( "b" ), 0 );
	EXPECT_EQ( table.AddString( "A" ), 2 ); // case-sensitive by default
	EXPECT_EQ( table.GetNumStrings(), 3 );
	EXPECT_STREQ( table.String( 1 ), "a" );
	EXPECT_STREQ( table.String( 2 ), "A" );
	EXPECT_EQ( table.Find( "a" ), 1 );
	EXPECT_FALSE( table.Find( "c" ).IsValid() );
	EXPECT_STREQ( table.String( UTL_INVAL_SYMBOL ), "" );
	EXPECT_STREQ( table.String( 3 ), "" ); // not given out yet
	EXPECT_EQ( table.AddString( nullptr ), table.AddString( "" ) );

	// Numbering restarts at 0 after this, so symbols handed out earlier no longer stand for their
	// texts.
	table.RemoveAll();
	EXPECT_EQ( table.GetNumStrings(), 0 );
	EXPECT_FALSE( table.Find( "b" ).IsValid() );
	EXPECT_EQ( table.AddString( "x" ), 0 );
}

TEST( UtlSymbolTable, CaseInsensitiveTable )
{
	CUtlSymbolTable table( 4, true );
	EXPECT_TRUE( table.IsCaseInsensitive() );
	EXPECT_EQ( table.AddString( "Name" ), 0 );
	EXPECT_EQ( table.AddString( "NAME" ), 0 );
	EXPECT_EQ( table.Find( "name" ), 0 );
	// The spelling added first is the one kept; "NAME" only found it.
	EXPECT_STREQ( table.String( 0 ), "Name" );
}

TEST( UtlSymbolTable, ManyTextsOwnTextsAndLimit )
{
	MemAllocStats_t before;
	MemAlloc_GetStats( &before );
	{
		CUtlSymbolTable table;
		{
			testkit::AllocatorSpy spy;
			CUtlSymbolTable untouched;
			EXPECT_EQ( spy.Count( testkit::AllocatorCall::ALLOC ), 0 ); // nothing until the first text
		}
		// Uses up the numbers 0 to 65534, so the next new text must be refused while known ones
		// still resolve.
		for ( int i = 0; i < 65535; ++i )
			ASSERT_EQ( table.AddString( ( "name" + std::to_string( i ) ).c_str() ), UtlSymId_t( i ) );
		for ( int i = 0; i < 65535; i += 97 )
			ASSERT_EQ( table.Find( ( "name" + std::to_string( i ) ).c_str() ), UtlSymId_t( i ) );
		// The argument points into the table's own storage, and must be found as number 5 rather
		// than added again.
		EXPECT_EQ( table.AddString( table.String( 5 ) ), 5 ); // its own text as the source

		testkit::LogCapture log;
		EXPECT_FALSE( table.AddString( "one too many" ).IsValid() );
		EXPECT_TRUE( log.Contains( "no room for more than 65535 symbols" ) ) << log.AllText();
		EXPECT_EQ( table.GetNumStrings(), 65535 );
		EXPECT_EQ( table.AddString( "name7" ), 7 ); // existing texts are still found
	}
	MemAllocStats_t after;
	MemAlloc_GetStats( &after );
	EXPECT_EQ( after.m_nLiveBlocks, before.m_nLiveBlocks );
}

} // namespace
