#include <cstring>
#include <string>
#include <utility>

#include "kovo0/bufferstring.h"
#include "kovo0/memalloc.h"
#include "kovo0/utlstring.h"
#include "testkit.h"

namespace
{

TEST( UtlString, EmptyTextIsNullAndGetIsNeverNull )
{
	CUtlString s;
	EXPECT_TRUE( s.IsEmpty() );
	EXPECT_STREQ( s.Get(), "" );
	EXPECT_EQ( s.Length(), 0 );

	s.Set( "abc" );
	EXPECT_FALSE( s.IsEmpty() );
	EXPECT_EQ( s.Length(), 3 );
	s.Set( "" );
	EXPECT_TRUE( s.IsEmpty() );
	s.Set( "abc" );
	s.Set( nullptr );
	EXPECT_TRUE( s.IsEmpty() );

	// The payload is the bare pointer: null for the empty text.
	CUtlString t( "" );
	void *pRaw;
	memcpy( &pRaw, &t, sizeof( pRaw ) );
	EXPECT_EQ( pRaw, nullptr );
}

TEST( UtlString, SetDirectAndAppendReadOnlyWhatTheyAreGiven )
{
	const char text[] = { 'h', 'e', 'l', 'l', 'o' }; // no NUL: only the given length may be read
	CUtlString s;
	s.SetDirect( text, 3 );
	EXPECT_STREQ( s.Get(), "hel" );
	s.Append( text + 3, 2 );
	EXPECT_STREQ( s.Get(), "hello" );
	s.Append( "!" );
	EXPECT_STREQ( s.Get(), "hello!" );

	s.SetDirect( "ab\0cd", 5 ); // stops at the NUL
	EXPECT_EQ( s.Length(), 2 );
	s.SetDirect( "abc", 0 );
	EXPECT_TRUE( s.IsEmpty() );
	s.SetDirect( nullptr, 4 );
	EXPECT_TRUE( s.IsEmpty() );
	s.Append( nullptr );
	s.Append( "x", -3 );
	EXPECT_TRUE( s.IsEmpty() );
}

TEST( UtlString, OwnTextAsSource )
{
	CUtlString s( "abcdef" );
	s.Set( s.Get() + 2 );
	EXPECT_STREQ( s.Get(), "cdef" );
	s.Append( s.Get() );
	EXPECT_STREQ( s.Get(), "cdefcdef" );
	CUtlString &alias = s;
	s = alias;
	EXPECT_STREQ( s.Get(), "cdefcdef" );
	s.SetDirect( s.Get() + 1, 2 );
	EXPECT_STREQ( s.Get(), "de" );
}

TEST( UtlString, CopyMoveAndRelease )
{
	MemAllocStats_t before;
	MemAlloc_GetStats( &before );
	{
		CUtlString a( "first" );
		CUtlString b( a );
		EXPECT_NE( a.Get(), b.Get() );
		EXPECT_TRUE( a == b );
		const char *pText = a.Get();
		CUtlString c( std::move( a ) );
		EXPECT_EQ( c.Get(), pText );
		EXPECT_TRUE( a.IsEmpty() );
		b = std::move( c );
		EXPECT_EQ( b.Get(), pText );
		b = "other";
		EXPECT_STREQ( b.Get(), "other" );
	}
	MemAllocStats_t after;
	MemAlloc_GetStats( &after );
	EXPECT_EQ( after.m_nLiveBlocks, before.m_nLiveBlocks );
}

TEST( UtlString, Comparisons )
{
	struct Case
	{
		const char *a, *b;
		bool bSensitive, bInsensitive;
	};
	const Case cases[] = {
		{ "Hello", "Hello", true, true },
		{ "Hello", "hELLO", false, true },
		{ "Hello", "Hell", false, false },
		{ "", nullptr, true, true },   // null is the empty text
		{ nullptr, "", true, true },
		{ "\xC3\x84", "\xC3\xA4", false, false }, // only A-Z fold
		{ "a[", "A{", false, false },           // '[' and '{' differ by 0x20 but are not letters
	};
	for ( const Case &c : cases )
	{
		CUtlString s( c.a );
		EXPECT_EQ( s.IsEqual_CaseSensitive( c.b ), c.bSensitive ) << ( c.a ? c.a : "(null)" );
		EXPECT_EQ( s.IsEqual_FastCaseInsensitive( c.b ), c.bInsensitive ) << ( c.a ? c.a : "(null)" );
	}
}

TEST( UtlString, TakeOwnershipOfABufferString )
{
	// A heap text changes hands without a copy.
	CBufferString heap;
	heap.Set( "a text longer than the inline bytes" );
	ASSERT_TRUE( heap.IsHeapAllocated() );
	const char *pBlock = heap.Get();
	CUtlString s( "old" );
	s.TakeOwnership( heap );
	EXPECT_EQ( s.Get(), pBlock );
	EXPECT_STREQ( s.Get(), "a text longer than the inline bytes" );
	EXPECT_TRUE( heap.IsEmpty() );
	EXPECT_FALSE( heap.IsHeapAllocated() );
	heap.Append( "reuse" );
	EXPECT_STREQ( heap.Get(), "reuse" );

	// An inline text is copied, and the empty text gives the null string.
	CBufferStringN<100> small( "short" );
	s.TakeOwnership( small );
	EXPECT_STREQ( s.Get(), "short" );
	EXPECT_TRUE( small.IsEmpty() );
	CBufferString empty;
	s.TakeOwnership( empty );
	EXPECT_TRUE( s.IsEmpty() );

	// A block far larger than its text is copied into a fitting one.
	CBufferString big;
	big.EnsureCapacity( 4096 );
	big.Set( "tiny" );
	s.TakeOwnership( big );
	EXPECT_STREQ( s.Get(), "tiny" );
	EXPECT_EQ( g_pMemAlloc->GetSize( const_cast<char *>( s.Get() ) ), 5u );
}

} // namespace
