/*
 * Checks the buffer string classes through their public calls: a base type with 8 inline bytes and
 * a template whose inline size is chosen by the caller. Text starts inside the object, moves to a
 * heap block once the characters and the NUL no longer fit, and comes back inline on Purge. The
 * tests compare text, length, capacity and storage place after each step, while the allocator spy
 * and the live block statistics reveal heap traffic and leaks. The table-driven tests build a
 * fresh string for each row, so rows do not influence each other.
 */
#include <cstring>
#include <string>
#include <utility>

#include "kovo0/bufferstring.h"
#include "kovo0/memalloc.h"
#include "testkit.h"

namespace
{

// Frees are counted along with allocations, so a result of 0 also rules out the release of a block
// that was obtained before the spy existed.
int HeapCalls( const testkit::AllocatorSpy &spy )
{
	return spy.Count( testkit::AllocatorCall::ALLOC ) + spy.Count( testkit::AllocatorCall::REALLOC ) +
		spy.Count( testkit::AllocatorCall::FREE );
}

TEST( BufferString, LayoutAndEmptyState )
{
	// The object is an 8-byte header followed by its inline bytes: 8 + 8 = 16 here, 8 + 208 = 216
	// and 8 + 32 = 40 below. A new field or extra padding breaks these sums at compile time.
	static_assert( sizeof( CBufferString ) == 16 );
	static_assert( sizeof( CBufferStringN<8 + 200> ) == 216 );
	static_assert( sizeof( CBufferStringN<200> ) + 16 == 224 ); // a resource name: text, hash, type code
	static_assert( sizeof( CBufferStringN<32> ) == 40 );

	CBufferString plain;
	CBufferStringN<200> big;
	// The larger buffer is examined through a base pointer, because code that takes a
	// CBufferString reference must handle it without knowing its inline size.
	for ( CBufferString *p : { &plain, static_cast<CBufferString *>( &big ) } )
	{
		ASSERT_NE( p->Get(), nullptr );
		EXPECT_STREQ( p->Get(), "" );
		EXPECT_EQ( p->Length(), 0 );
		EXPECT_TRUE( p->IsEmpty() );
		EXPECT_FALSE( p->IsHeapAllocated() );
	}
	EXPECT_EQ( plain.GetCapacity(), 8 );
	EXPECT_EQ( big.GetCapacity(), 200 );
	EXPECT_EQ( big.GetInlineCapacity(), 200 );

	// The header word of an empty 200-byte buffer: length 0, capacity 200, storage inside.
	uint32_t header[ 2 ];
	memcpy( header, &big, sizeof( header ) );
	EXPECT_EQ( header[ 0 ], 0u );
	// The capacity sits in the low 30 bits. The mask removes the top two bits, so their state does
	// not affect the comparison.
	EXPECT_EQ( header[ 1 ] & 0x3FFFFFFFu, 200u );
}

TEST( BufferString, ShortTextsNeverTouchTheHeap )
{
	testkit::AllocatorSpy spy;
	{
		// The strings live in an inner scope so that their destructors have run before the heap
		// calls are counted.
		CBufferString plain;
		plain.Set( "1234567" ); // 7 characters and the NUL fill the 8 bytes
		// The buffer is already full, so an empty append or insert must not ask for more room.
		plain.Append( "" );
		plain.Insert( 0, "" );
		EXPECT_STREQ( plain.Get(), "1234567" );
		CBufferStringN<128> name;
		name.Format( "%s_%d", "member", 42 );
		name.AppendFormat( "%0*d", 100, 7 ); // 9 + 100 characters
		EXPECT_EQ( name.Length(), 109 );
		// The length goes 109 + 3 = 112, then 110 after the removal. Trimming takes off the single
		// '7' that follows the padding zeros, leaving 109, and ".txt" makes 113, so every step
		// fits the 128 bytes.
		name.Insert( 3, "xyz" );
		name.RemoveAt( 0, 2 );
		name.ToLowerFast();
		name.TrimTrailing( "7" );
		name.SetExtension( "txt" );
		name.Purge();
		name.Append( std::string( 127, 'a' ).c_str() ); // exactly the inline capacity
		EXPECT_FALSE( name.IsHeapAllocated() );
		CBufferStringN<128> copy( name );
		// Inline text has no block to hand over, so this move has to copy the characters, and must
		// do so without allocating.
		CBufferStringN<128> moved( std::move( copy ) );
		EXPECT_EQ( moved.Length(), 127 );
	}
	EXPECT_EQ( HeapCalls( spy ), 0 );
}

TEST( BufferString, GrowsOntoTheHeapAndReturnsOnPurge )
{
	CBufferStringN<16> s;
	// 15 characters and the NUL fill the 16 bytes exactly. The next character needs 17 bytes,
	// which forces the move to the heap.
	s.Set( "0123456789abcde" );
	EXPECT_FALSE( s.IsHeapAllocated() );
	s.AppendChar( 'f' );
	EXPECT_TRUE( s.IsHeapAllocated() );
	EXPECT_STREQ( s.Get(), "0123456789abcdef" );
	EXPECT_GE( s.GetCapacity(), 17 );
	EXPECT_EQ( s.GetInlineCapacity(), 16 ); // remembered while the text is on the heap

	std::string expected = "0123456789abcdef";
	// The many small appends cross several growth steps. The std::string built alongside shows
	// whether any of them lost or repeated characters.
	for ( int i = 0; i < 2000; ++i )
	{
		s.AppendFormat( "%d,", i );
		expected += std::to_string( i ) + ",";
	}
	EXPECT_EQ( std::string( s.Get() ), expected );
	EXPECT_EQ( s.Length(), int( expected.size() ) );

	s.Clear(); // keeps the heap block
	EXPECT_TRUE( s.IsHeapAllocated() );
	EXPECT_STREQ( s.Get(), "" );
	s.Purge();
	EXPECT_FALSE( s.IsHeapAllocated() );
	EXPECT_EQ( s.GetCapacity(), 16 );
	// The spy starts after the purge, so the release of the heap block is not counted against the
	// inline Set.
	testkit::AllocatorSpy spy;
	s.Set( "back inline" );
	EXPECT_EQ( HeapCalls( spy ), 0 );
}

TEST( BufferString, OwnTextAsSource )
{
	// Every operation that takes a text must cope with a source inside its own storage, also when it grows.
	CBufferString s( "abc" );
	// Six characters and the NUL still fit the 8 inline bytes, so this append covers the case
	// where source and destination share storage without growth.
	s.Append( s.Get() );
	EXPECT_STREQ( s.Get(), "abcabc" );
	s.Append( s.Get() ); // 12 characters: moves to the heap while reading itself
	EXPECT_STREQ( s.Get(), "abcabcabcabc" );
	// The source spans the insertion point, so shifting the tail to open the gap also moves part
	// of the text being inserted. The result has 12 + 12 = 24 characters.
	s.Insert( 3, s.Get() );
	EXPECT_STREQ( s.Get(), "abcabcabcabcabcabcabcabc" );
	// The source is the last 24 - 18 = 6 characters of the string, which are copied down to the
	// start of the same storage.
	s.Set( s.Get() + 18 );
	EXPECT_STREQ( s.Get(), "abcabc" );
	// The arguments point into the destination, so the output must not overwrite the old text
	// while it is still being read.
	s.Format( "[%s|%s]", s.Get(), s.Get() );
	EXPECT_STREQ( s.Get(), "[abcabc|abcabc]" );
	s.AppendFormat( "%s", s.Get() );
	EXPECT_STREQ( s.Get(), "[abcabc|abcabc][abcabc|abcabc]" );
	s.Set( s.Get(), 4 );
	EXPECT_STREQ( s.Get(), "[abc" );
}

TEST( BufferString, EditingOperations )
{
	struct Case
	{
		const char *pStart;
		// Lambdas without captures convert to this plain function pointer, which keeps the table a
		// simple array of constants.
		void ( *edit )( CBufferString & );
		const char *pExpected;
	};
	// Positions outside the text are clamped: inserting at 99 in "hello" lands at 5, and at -5
	// lands at 0. RemoveAt( -2, 3 ) covers positions -2 to 0, so just the 'h' goes. An extension
	// is looked for after the last slash, which is why the dot in "dir.d/graph" does not count.
	const Case cases[] = {
		{ "hello", []( CBufferString &s ) { s.Insert( 0, ">" ); }, ">hello" },
		{ "hello", []( CBufferString &s ) { s.Insert( 99, "!" ); }, "hello!" },
		{ "hello", []( CBufferString &s ) { s.Insert( -5, "<" ); }, "<hello" },
		{ "hello", []( CBufferString &s ) { s.Insert( 2, "XYZ", 2 ); }, "heXYllo" },
		{ "hello", []( CBufferString &s ) { s.RemoveAt( 1, 3 ); }, "ho" },
		{ "hello", []( CBufferString &s ) { s.RemoveAt( 3, 100 ); }, "hel" },
		{ "hello", []( CBufferString &s ) { s.RemoveAt( -2, 3 ); }, "ello" }, // the range is cut to the text,
		{ "hello", []( CBufferString &s ) { s.RemoveAt( 5, 1 ); }, "hello" },
		{ "hello", []( CBufferString &s ) { s.RemoveAt( 4, 1 ); }, "hell" }, // the last character
		{ "hello", []( CBufferString &s ) { s.Truncate( 2 ); }, "he" },
		{ "hello", []( CBufferString &s ) { s.Truncate( 9 ); }, "hello" },
		{ "err \t\r\n \n", []( CBufferString &s ) { s.TrimTrailing( "\t\r\n " ); }, "err" },
		{ " \t x ", []( CBufferString &s ) { s.TrimLeading( "\t " ); }, "x " },
		{ "\n\n", []( CBufferString &s ) { s.TrimTrailing( "\n" ); }, "" },
		{ "MiXeD_\xC3\x84.TXT", []( CBufferString &s ) { s.ToLowerFast(); }, "mixed_\xC3\x84.txt" },
		{ "a\\b/c\\\\d", []( CBufferString &s ) { s.FixSlashes(); }, "a/b/c//d" },
		{ "a/b", []( CBufferString &s ) { s.FixSlashes( '\\' ); }, "a\\b" },
		{ "graph", []( CBufferString &s ) { s.SetExtension( "vzelto" ); }, "graph.vzelto" },
		{ "graph.txt", []( CBufferString &s ) { s.SetExtension( ".vzelto" ); }, "graph.vzelto" },
		{ "dir.d/graph", []( CBufferString &s ) { s.SetExtension( "x" ); }, "dir.d/graph.x" },
		{ "graph.", []( CBufferString &s ) { s.SetExtension( "x" ); }, "graph.x" },
		{ "a.b.c", []( CBufferString &s ) { s.SetExtension( nullptr ); }, "a.b" },
		{ "a", []( CBufferString &s ) { s.Append( "bcdef", 2 ); }, "abc" },
		{ "a", []( CBufferString &s ) { s.Append( nullptr ); }, "a" },
		{ "a", []( CBufferString &s ) { s.AppendChar( 0 ); }, "a" },
		{ "a", []( CBufferString &s ) { s.Set( nullptr ); }, "" },
		{ "a", []( CBufferString &s ) { s.Set( "xy\0z", 4 ); }, "xy" },
	};
	for ( const Case &c : cases )
	{
		CBufferString s( c.pStart );
		c.edit( s );
		EXPECT_STREQ( s.Get(), c.pExpected ) << c.pStart;
		// The length is stored apart from the NUL, so an edit could update one and not the other.
		// The last row passes 4 bytes with a NUL in the middle and must end with length 2.
		EXPECT_EQ( size_t( s.Length() ), strlen( s.Get() ) ) << c.pStart;
	}
}

TEST( BufferString, FixupPathName )
{
	struct Case
	{
		const char *pIn, *pOut;
		bool bOk;
	};
	// In "a/./b/../c.vzelto" the "." is dropped and ".." cancels "b", leaving "a/c.vzelto". A
	// leading ".." has nothing to cancel, so the text stays as it is and the call returns false.
	// Letter case is kept.
	const Case cases[] = {
		{ "Graphs\\Test\\My.VZELTO", "Graphs/Test/My.VZELTO", true },
		{ "a//b.vzelto_c", "a/b.vzelto_c", true },
		{ "a/./b/../c.vzelto", "a/c.vzelto", true },
		{ "./a", "a", true },
		{ "../a", "../a", false },
		{ "", "", true },
	};
	for ( const Case &c : cases )
	{
		CBufferStringN<200> s( c.pIn );
		EXPECT_EQ( s.FixupPathName( '/' ), c.bOk ) << c.pIn;
		EXPECT_STREQ( s.Get(), c.pOut ) << c.pIn;
		EXPECT_EQ( size_t( s.Length() ), strlen( s.Get() ) );
	}
}

TEST( BufferString, FormatKeepsLongTextsWhole )
{
	std::string longText( 5000, 'q' );
	CBufferString s;
	// The result has 5000 + 2 characters, far beyond the 8 inline bytes, so a fixed-size
	// formatting buffer would show up as a cut text.
	s.Format( "<%s>", longText.c_str() );
	EXPECT_EQ( std::string( s.Get() ), "<" + longText + ">" );
	s.Format( "%s", "" );
	EXPECT_TRUE( s.IsEmpty() );
	s.Format( nullptr );
	EXPECT_TRUE( s.IsEmpty() );
}

TEST( BufferString, CopiesAndMovesBetweenCapacities )
{
	// The live block count is taken outside the scope that holds the strings, so a block that a
	// move or an assignment forgets to free makes the two snapshots differ.
	MemAllocStats_t before;
	MemAlloc_GetStats( &before );
	{
		std::string longText( 300, 'z' );
		CBufferStringN<32> a( longText.c_str() );
		ASSERT_TRUE( a.IsHeapAllocated() );
		const char *pBlock = a.Get();

		// Moving a heap text hands the block over.
		CBufferStringN<32> b( std::move( a ) );
		EXPECT_EQ( b.Get(), pBlock );
		// The source must give up the block as well as pass it on; otherwise both destructors
		// would free it.
		EXPECT_TRUE( a.IsEmpty() );
		EXPECT_FALSE( a.IsHeapAllocated() );
		EXPECT_EQ( a.GetCapacity(), 32 );

		// Into a buffer whose inline storage is large enough, the text is copied and the block released.
		CBufferStringN<512> c;
		// The cast selects the assignment from the base type, which works between different inline
		// sizes. 300 characters and the NUL fit into 512 bytes.
		c = std::move( static_cast<CBufferString &>( b ) );
		EXPECT_FALSE( c.IsHeapAllocated() );
		EXPECT_EQ( std::string( c.Get() ), longText );

		// Copies through the base type keep each side's own storage.
		CBufferString plain;
		plain = c;
		EXPECT_EQ( std::string( plain.Get() ), longText );
		CBufferStringN<32> d( plain );
		// The destination already owns a heap block here, so the assignment has to reuse or
		// release it.
		d = c;
		EXPECT_EQ( std::string( d.Get() ), longText );
		d = static_cast<const CBufferString &>( CBufferString( "x" ) );
		EXPECT_STREQ( d.Get(), "x" );
		EXPECT_EQ( d.GetInlineCapacity(), 32 );

		// A moved-into heap buffer keeps its inline capacity for later.
		CBufferStringN<16> e;
		CBufferString f( longText.c_str() );
		// 301 bytes do not fit into 16, so this time the text stays on the heap.
		e = std::move( static_cast<CBufferString &>( f ) );
		EXPECT_TRUE( e.IsHeapAllocated() );
		e.Purge();
		EXPECT_EQ( e.GetCapacity(), 16 );
	}
	MemAllocStats_t after;
	MemAlloc_GetStats( &after );
	EXPECT_EQ( after.m_nLiveBlocks, before.m_nLiveBlocks );
}

TEST( BufferString, BytewiseRelocation )
{
	// Values swap buffer strings inside arrays byte by byte: the object must not point at itself.
	alignas( 8 ) unsigned char a[ sizeof( CBufferStringN<32> ) ];
	alignas( 8 ) unsigned char b[ sizeof( CBufferStringN<32> ) ];
	auto *pA = new ( a ) CBufferStringN<32>( "inline text" );
	auto *pB = new ( b ) CBufferStringN<32>( "a heap text that is longer than thirty-two bytes" );
	unsigned char tmp[ sizeof( a ) ];
	memcpy( tmp, a, sizeof( a ) );
	memcpy( a, b, sizeof( a ) );
	memcpy( b, tmp, sizeof( a ) );
	// pA still points at the same address but now reads the other object's header and block
	// pointer. An inline string that stored its own address would read from the wrong array here.
	EXPECT_STREQ( pA->Get(), "a heap text that is longer than thirty-two bytes" );
	EXPECT_STREQ( pB->Get(), "inline text" );
	pA->Purge();
	EXPECT_EQ( pA->GetCapacity(), 32 );
	// Objects made with placement new in byte arrays are not destroyed automatically, so the
	// destructors are called by hand.
	pA->~CBufferStringN<32>();
	pB->~CBufferStringN<32>();
}

TEST( BufferString, OverlongTextIsFatal )
{
	CBufferString s;
	// The request equals MAX_CAPACITY, so the limit itself is already refused.
	std::string message = testkit::ExpectFatal( [ & ] { s.EnsureCapacity( int( CBufferString::MAX_CAPACITY ) ); } );
	EXPECT_NE( message.find( "too long" ), std::string::npos ) << message;
}

} // namespace
