/*
 * Checks the engine allocator and the growth helpers that vectors use on top of it. Blocks are
 * obtained through the allocator object or the MemAlloc functions, then checked for exact size,
 * alignment, preserved contents and their effect on the live statistics. Impossible requests must
 * end in a fatal error, whose text ExpectFatal returns.
 */
#include <cstdint>
#include <cstring>

#include "kovo0/memalloc.h"
#include "testkit.h"

namespace
{

TEST( MemAlloc, GetSizeIsExactAndBlocksAreAligned )
{
	EarlyInit_Kovo0();
	for ( size_t nSize : { size_t( 0 ), size_t( 1 ), size_t( 7 ), size_t( 16 ), size_t( 100 ), size_t( 4097 ) } )
	{
		void *p = g_pMemAlloc->Alloc( nSize );
		// Even a request for 0 bytes yields a real block, which reports size 0 and has to be
		// freed.
		ASSERT_NE( p, nullptr );
		EXPECT_EQ( g_pMemAlloc->GetSize( p ), nSize );
		EXPECT_EQ( reinterpret_cast<uintptr_t>( p ) % 16, 0u ) << nSize;
		g_pMemAlloc->Free( p );
	}
	for ( size_t nAlign : { size_t( 8 ), size_t( 32 ), size_t( 64 ), size_t( 4096 ) } )
	{
		void *p = g_pMemAlloc->AllocAligned( MEMTAG_ALIGNED_SCALAR_ALLOC, 40, nAlign );
		// 16 is the smallest alignment given out, so a request for 8 is checked against 16.
		EXPECT_EQ( reinterpret_cast<uintptr_t>( p ) % ( nAlign < 16 ? 16 : nAlign ), 0u );
		EXPECT_EQ( g_pMemAlloc->GetSize( p ), 40u );
		g_pMemAlloc->FreeAligned( MEMTAG_ALIGNED_SCALAR_FREE, p );
	}
}

TEST( MemAlloc, ReallocKeepsContentsAndTracksSize )
{
	char *p = static_cast<char *>( MemAlloc_AllocFunc( 10 ) );
	memcpy( p, "abcdefghi", 10 );
	p = static_cast<char *>( MemAlloc_ReallocFunc( p, 100000 ) );
	EXPECT_STREQ( p, "abcdefghi" );
	EXPECT_EQ( g_pMemAlloc->GetSize( p ), 100000u );
	p = static_cast<char *>( MemAlloc_ReallocFunc( p, 4 ) );
	// The block now ends after four characters and has lost its NUL, so it is compared by length
	// rather than as a string.
	EXPECT_EQ( memcmp( p, "abcd", 4 ), 0 );
	EXPECT_EQ( g_pMemAlloc->GetSize( p ), 4u );
	MemAlloc_FreeFunc( p );

	// An over-aligned block keeps its contents when it is reallocated.
	char *q = static_cast<char *>( g_pMemAlloc->AllocAligned( 60, 8, 256 ) );
	memcpy( q, "1234567", 8 );
	q = static_cast<char *>( g_pMemAlloc->Realloc( q, 64 ) );
	EXPECT_STREQ( q, "1234567" );
	g_pMemAlloc->Free( q );

	// Realloc of null allocates; Free of null is accepted.
	void *r = g_pMemAlloc->Realloc( nullptr, 12 );
	EXPECT_EQ( g_pMemAlloc->GetSize( r ), 12u );
	g_pMemAlloc->Free( r );
	g_pMemAlloc->Free( nullptr );
	g_pMemAlloc->FreeAligned( 61, nullptr );
}

TEST( MemAlloc, StatsCountLiveBlocks )
{
	MemAllocStats_t before, during, after;
	MemAlloc_GetStats( &before );
	void *a = MemAlloc_AllocFunc( 24 );
	char *b = MemAlloc_StrDupFunc( "hello" );
	MemAlloc_GetStats( &during );
	EXPECT_EQ( during.m_nLiveBlocks - before.m_nLiveBlocks, 2 );
	// 24 bytes plus the five characters of "hello" and their NUL make 30. Differences are used
	// because other blocks may already be live.
	EXPECT_EQ( during.m_nLiveBytes - before.m_nLiveBytes, 30 );
	EXPECT_STREQ( b, "hello" );
	EXPECT_EQ( MemAlloc_StrDupFunc( nullptr ), nullptr );
	MemAlloc_FreeFunc( a );
	MemAlloc_FreeFunc( b );
	MemAlloc_GetStats( &after );
	EXPECT_EQ( after.m_nLiveBlocks, before.m_nLiveBlocks );
	EXPECT_EQ( after.m_nLiveBytes, before.m_nLiveBytes );
}

TEST( MemAlloc, ImpossibleRequestsAreFatal )
{
	// Adding more than 4 bytes of overhead to this size would wrap round to a small number, so the
	// size must be rejected before such a sum is used.
	std::string message = testkit::ExpectFatal( [] { g_pMemAlloc->Alloc( SIZE_MAX - 4 ); } );
	EXPECT_NE( message.find( "out of memory" ), std::string::npos ) << message;

	message = testkit::ExpectFatal( [] { g_pMemAlloc->AllocAligned( 60, 16, 48 ); } );
	EXPECT_NE( message.find( "power of two" ), std::string::npos ) << message;

	// The pointer is aligned like a real block and has 16 bytes of the array in front of it, so
	// neither its alignment nor unreadable memory gives it away.
	alignas( 16 ) char notABlock[ 48 ] = {};
	message = testkit::ExpectFatal( [&] { g_pMemAlloc->GetSize( notABlock + 16 ); } );
	EXPECT_NE( message.find( "not a live block" ), std::string::npos ) << message;
}

TEST( UtlVectorMemory, GrowthPolicyCoversTheRequest )
{
	struct Case
	{
		int nCurrent, nGrowSize, nRequested, nElementSize, nExpected;
	};
	// Without a grow size the count starts at 32 / 4 = 8 and doubles to 16 for a request of 9;
	// 64-byte elements go 1, 2, 4. Doubling 0x40000000 would overflow an int, so the largest int
	// is returned instead.
	const Case cases[] = {
		{ 0, 0, 1, 4, 8 },        // starts with 32 bytes' worth
		{ 0, 0, 9, 4, 16 },       // then doubles
		{ 8, 0, 9, 4, 16 },
		{ 0, 0, 1, 64, 1 },       // large elements start at one
		{ 0, 0, 3, 64, 4 },
		{ 4, 10, 5, 4, 10 },      // a grow size rounds up to its multiples
		{ 10, 10, 25, 4, 30 },
		{ 16, 0, 3, 4, 16 },      // already large enough
		{ 0x40000000, 0, 0x40000001, 1, 0x7fffffff }, // saturates
	};
	for ( const Case &c : cases )
	{
		int n = UtlVectorMemory_CalcNewAllocationCount( c.nCurrent, c.nGrowSize, c.nRequested, c.nElementSize );
		EXPECT_EQ( n, c.nExpected ) << c.nCurrent << " " << c.nGrowSize << " " << c.nRequested << " " << c.nElementSize;
		EXPECT_GE( n, c.nRequested );
	}
}

TEST( UtlVectorMemory, AllocCopiesOutOfExternalMemoryAndLeavesItAlone )
{
	char external[ 8 ] = "abcdefg";
	// The false flag says that the old memory is not owned, so its 8 bytes are copied to a new
	// block and the array is neither resized nor freed. The later call passes true for a block the
	// allocator does own.
	char *p = static_cast<char *>( UtlVectorMemory_Alloc( external, false, 32, 8 ) );
	EXPECT_NE( p, external );
	EXPECT_STREQ( p, "abcdefg" );
	EXPECT_STREQ( external, "abcdefg" );
	p = static_cast<char *>( UtlVectorMemory_Alloc( p, true, 4096, 32 ) );
	EXPECT_STREQ( p, "abcdefg" );
	EXPECT_EQ( g_pMemAlloc->GetSize( p ), 4096u );
	g_pMemAlloc->Free( p );

	std::string message = testkit::ExpectFatal( [] { UtlVectorMemory_FailedAllocation( 0x7fffffff, 1 ); } );
	EXPECT_NE( message.find( "0x7fffffff" ), std::string::npos ) << message;
}

} // namespace
