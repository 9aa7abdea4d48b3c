/*
 * Checks the member name record that owns its text and keeps a pointer, a token and a symbol index
 * hint beside it. Set and SetInt write into the record's own buffer and renew pointer and token
 * together, but leave the hint alone. Short texts lie inside the record, so a copied or moved
 * record must point at its own storage and not at that of its source, which PointsIntoItself
 * verifies. An allocator spy tells inline names from those on the heap.
 */
#include <climits>
#include <string>

#include "foundation/documents/ov3membername.h"
#include "foundation/utlleanvector.h"
#include "testkit.h"

namespace
{

using testkit::AllocatorSpy;

// The text pointer must point at the record's own buffer.
bool PointsIntoItself( const COV3MemberNameWithStorage &name ) { return name.m_pText == name.Buffer().Get(); }

// A static_assert needs a constant, so FromText has to stay usable at compile time. The token
// ignores case: "RetVal" below has the same one.
static_assert( COV3MemberName::FromText( "retval" ).m_nToken == 0x8da44542u );
static_assert( COV3MemberName::FromText( "retval" ).m_nSymbolIndexHint == -1 );

TEST( MemberNameWithStorage, SetTakesTheTextAndItsToken )
{
	COV3MemberNameWithStorage name;
	EXPECT_EQ( name.m_nToken, 0u );
	EXPECT_EQ( name.m_nSymbolIndexHint, -1 );
	EXPECT_STREQ( name.m_pText, "" );
	// Differs from the initial -1, so a hint that was reset would be noticed.
	name.m_nSymbolIndexHint = 7;

	struct Case
	{
		const char *m_pText;
		const char *m_pExpected;
		uint32_t m_nToken;
	};
	// The cases share one record, so the empty and the null text also have to wipe out what
	// "RetVal" left behind.
	const Case cases[] = {
		{ "RetVal", "RetVal", 0x8da44542u },
		{ "", "", 0u }, // not 0xb5d89f2f: an empty name has no token
		{ nullptr, "", 0u },
		{ "_Target", "_Target", 0x272fcb4du },
	};
	for ( const Case &c : cases )
	{
		name.Set( c.m_pText );
		EXPECT_STREQ( name.Get(), c.m_pExpected );
		EXPECT_EQ( name.m_nToken, c.m_nToken ) << c.m_pExpected;
		EXPECT_EQ( name.m_nSymbolIndexHint, 7 );
		EXPECT_TRUE( PointsIntoItself( name ) );
	}
	name.Set( "x" );
	name.Clear();
	EXPECT_STREQ( name.m_pText, "" );
	EXPECT_EQ( name.m_nToken, 0u );
	EXPECT_EQ( name.m_nSymbolIndexHint, 7 );
}

// Setting a name from its own text (or a tail of it), inline or on the heap, keeps the text.
TEST( MemberNameWithStorage, SetFromItsOwnTextKeepsIt )
{
	// 60 + 5 = 65 characters lie beyond the inline bytes, so the last two cases start on the heap.
	// Offset 60 leaves "_tail", which would fit inline again.
	const std::string longText = std::string( 60, 'L' ) + "_tail";
	struct Case
	{
		std::string m_Text;
		int m_nOffset; // where in its own text the name is set from
	};
	const Case cases[] = {
		{ "m_nValue", 0 },
		{ "m_nValue", 2 },
		{ longText, 0 },
		{ longText, 60 },
	};
	for ( const Case &c : cases )
	{
		COV3MemberNameWithStorage name( c.m_Text.c_str() );
		// The source lies in the very buffer being written, so it must not be cleared or freed
		// before it is copied: from offset 2, "m_nValue" has to become "nValue".
		name.Set( name.Get() + c.m_nOffset );
		const std::string expected = c.m_Text.substr( size_t( c.m_nOffset ) );
		EXPECT_EQ( name.Get(), expected );
		EXPECT_EQ( name.m_nToken, MakeStringToken( expected.c_str() ) ) << expected;
		EXPECT_TRUE( PointsIntoItself( name ) );
	}
}

TEST( MemberNameWithStorage, SetIntGivesNumberedNames )
{
	COV3MemberNameWithStorage name( "previous" );
	name.m_nSymbolIndexHint = 3;
	name.SetInt( -5 );
	EXPECT_STREQ( name.Get(), "-5" );
	EXPECT_EQ( name.m_nToken, 0xa0c11e59u );
	name.SetInt( 0 );
	EXPECT_STREQ( name.Get(), "0" );
	EXPECT_EQ( name.m_nToken, 0x3ee2a214u );
	// INT_MIN has no positive counterpart in an int, so a conversion that simply negates the
	// number would fail here.
	name.SetInt( INT_MIN );
	EXPECT_STREQ( name.Get(), "-2147483648" );
	EXPECT_EQ( name.m_nToken, MakeStringToken( "-2147483648" ) );
	EXPECT_EQ( name.m_nSymbolIndexHint, 3 );
}

TEST( MemberNameWithStorage, ShortNamesAndTokensNeedNoHeap )
{
	// Made before the spy, so that their own allocations do not count.
	const std::string upper( 1000, 'Q' ), lower( 1000, 'q' );
	AllocatorSpy spy;
	COV3MemberNameWithStorage name;
	name.Set( "m_flWaitIntervalForTheCursor_31" ); // 31 characters fit the 32 inline bytes
	name.SetInt( 123456 );
	// Upper and lower case have to give the same token without a lowered copy of the 1000
	// characters on the heap.
	StringToken_t nUpper = MakeStringToken( upper.c_str() );
	StringToken_t nLower = MakeStringToken( lower.c_str() );
	EXPECT_TRUE( spy.Calls().empty() );
	EXPECT_EQ( nUpper, nLower );
	name.Set( "m_flWaitIntervalForTheCursor_032" ); // 32 characters: the buffer moves to the heap
	EXPECT_FALSE( spy.Calls().empty() );
	EXPECT_TRUE( PointsIntoItself( name ) );
}

TEST( MemberNameWithStorage, CopiesAndMovesKeepTheirOwnText )
{
	std::string longText( 80, 'n' );
	CUtlLeanVector<COV3MemberNameWithStorage> names; // not bytewise: moved by construction on growth
	for ( int i = 0; i < 20; ++i )
	{
		COV3MemberNameWithStorage name;
		// Odd entries are over 80 characters and live on the heap, even ones are short and inline,
		// so growth has to move both kinds.
		if ( i % 2 )
			name.Set( ( longText + std::to_string( i ) ).c_str() );
		else
			name.SetInt( i );
		names.AddToTail( std::move( name ) );
		// The moved-from record is left empty, with its pointer on its own buffer.
		EXPECT_STREQ( name.Get(), "" );
		EXPECT_TRUE( PointsIntoItself( name ) );
	}
	// Looked at only after the last add, since growth may have moved the earlier records.
	for ( int i = 0; i < 20; ++i )
	{
		std::string expected = i % 2 ? longText + std::to_string( i ) : std::to_string( i );
		EXPECT_EQ( names[ i ].Get(), expected );
		EXPECT_EQ( names[ i ].m_nToken, MakeStringToken( expected.c_str() ) );
		EXPECT_TRUE( PointsIntoItself( names[ i ] ) );
	}
	// Entry 3 is a long text and entry 4 a short one, so the copy covers the heap and the
	// assignment the inline buffer.
	COV3MemberNameWithStorage copy( names[ 3 ] );
	COV3MemberNameWithStorage assigned;
	assigned = names[ 4 ];
	EXPECT_TRUE( PointsIntoItself( copy ) );
	EXPECT_TRUE( PointsIntoItself( assigned ) );
	EXPECT_EQ( copy.m_nToken, names[ 3 ].m_nToken );
	EXPECT_STREQ( assigned.Get(), "4" );
	// The reference shares the text of copy, so it is good only as long as copy lives.
	const COV3MemberName &record = copy; // usable wherever a member name record is expected
	EXPECT_EQ( record.m_pText, copy.Get() );
}

} // namespace
