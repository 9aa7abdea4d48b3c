/*
 * Drives CUtlBuffer both as an owner of growing memory and as a read-only view of a caller's
 * bytes. Writes advance the put position and reads the get position, which stays between 0 and the
 * put position. Allocator counts taken around the buffers' lifetimes show that an owner releases
 * its memory and that a view allocates none.
 */
#include <cstring>

#include "kovo0/memalloc.h"
#include "kovo0/utlbuffer.h"
#include "testkit.h"

namespace
{

TEST( UtlBuffer, OwnedBufferGrowsAndReads )
{
	MemAllocStats_t before;
	MemAlloc_GetStats( &before );
	{
		CUtlBuffer buffer;
		EXPECT_FALSE( buffer.IsReadOnly() );
		EXPECT_EQ( buffer.Base(), nullptr );
		EXPECT_EQ( buffer.TellPut(), 0 );
		for ( int i = 0; i < 1000; ++i )
			ASSERT_TRUE( buffer.Put( &i, sizeof( i ) ) );
		EXPECT_EQ( buffer.TellPut(), 4000 );
		// Growing may move the block, so the source must be copied correctly even when it lies in
		// the old one. The buffer then holds 4008 bytes, the last eight repeating the ints 0 and
		// 1.
		EXPECT_TRUE( buffer.Put( buffer.Base(), 8 ) ); // its own bytes as the source, while growing
		int value = -1;
		for ( int i = 0; i < 1000; ++i )
		{
			ASSERT_TRUE( buffer.Get( &value, sizeof( value ) ) );
			ASSERT_EQ( value, i );
		}
		int pair[ 2 ];
		EXPECT_TRUE( buffer.Get( pair, sizeof( pair ) ) );
		EXPECT_EQ( pair[ 0 ], 0 );
		EXPECT_EQ( pair[ 1 ], 1 );
		EXPECT_FALSE( buffer.Get( &value, 1 ) ); // nothing left
		EXPECT_EQ( buffer.PeekGet( 1 ), nullptr );
		buffer.SeekGet( 4 );
		EXPECT_EQ( *static_cast<const int *>( buffer.PeekGet( 4 ) ), 1 );
		buffer.SeekGet( -3 );
		EXPECT_EQ( buffer.TellGet(), 0 );
		// Seeks are clamped: -3 gave 0, and 1 << 30 gives the put position, 4008.
		buffer.SeekGet( 1 << 30 );
		EXPECT_EQ( buffer.TellGet(), buffer.TellPut() );
		EXPECT_FALSE( buffer.Put( &value, -1 ) );

		buffer.Clear();
		EXPECT_EQ( buffer.TellPut(), 0 );
		EXPECT_NE( buffer.Base(), nullptr ); // memory kept
		buffer.Purge();
		EXPECT_EQ( buffer.Base(), nullptr );

		// The size of 4 counts the terminator, which lets the copy be compared as a C string.
		CUtlBuffer copy( "abc", 4, 0 );
		EXPECT_FALSE( copy.IsReadOnly() );
		EXPECT_STREQ( static_cast<const char *>( copy.Base() ), "abc" );
	}
	MemAllocStats_t after;
	MemAlloc_GetStats( &after );
	EXPECT_EQ( after.m_nLiveBlocks, before.m_nLiveBlocks );
}

TEST( UtlBuffer, ReadOnlyView )
{
	const unsigned char block[] = { 1, 2, 3, 4, 5 };
	testkit::AllocatorSpy spy;
	{
		CUtlBuffer view( block, sizeof( block ), CUtlBuffer::READ_ONLY );
		EXPECT_TRUE( view.IsReadOnly() );
		EXPECT_EQ( view.Base(), block ); // nothing copied
		EXPECT_EQ( view.BaseForModify(), nullptr );
		EXPECT_EQ( view.TellPut(), 5 );
		unsigned char out[ 3 ];
		EXPECT_TRUE( view.Get( out, 3 ) );
		EXPECT_EQ( out[ 2 ], 3 );
		EXPECT_EQ( view.GetBytesRemaining(), 2 );
		testkit::LogCapture quiet;
		EXPECT_FALSE( view.Put( out, 1 ) ); // a view cannot be written
		EXPECT_EQ( view.TellPut(), 5 );
	}
	EXPECT_EQ( spy.Count( testkit::AllocatorCall::ALLOC ), 0 );
	EXPECT_EQ( spy.Count( testkit::AllocatorCall::FREE ), 0 );
	EXPECT_EQ( block[ 0 ], 1 );

	// A null source leaves nothing to view: the size of 10 and the flag have no effect, and an
	// empty, writable buffer results.
	CUtlBuffer empty( nullptr, 10, CUtlBuffer::READ_ONLY );
	EXPECT_EQ( empty.TellPut(), 0 );
	EXPECT_FALSE( empty.IsReadOnly() );
}

} // namespace
