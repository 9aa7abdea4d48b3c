// The per-thread cache of the blocks finished cursors leave: what it hands out again, what it refuses to keep, and
// that its blocks are plain allocator blocks.
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kovo0/memalloc.h"
#include "testkit.h"
#include "zelto_system/runtime/recycled_blocks.h"

namespace
{

class RecycledBlocks : public ::testing::Test
{
protected:
	void SetUp() override { ZeltoReleaseRecycledBlocks(); }
	void TearDown() override { ZeltoReleaseRecycledBlocks(); }
};

TEST_F( RecycledBlocks, ABlockComesBackOnlyForARequestItServesWithoutWaste )
{
	const struct
	{
		size_t m_nCapacity, m_nRequest;
		bool m_bReused;
	} kCases[] = {
		{ 64, 64, true },  // the same size
		{ 48, 40, true },  // a smaller request it still fits well
		{ 48, 32, true },
		{ 48, 24, false }, // a small request does not hold a large block
		{ 48, 49, false }, // never above its capacity
	};
	for ( const auto &c : kCases )
	{
		SCOPED_TRACE( std::to_string( c.m_nCapacity ) + " for " + std::to_string( c.m_nRequest ) );
		void *pBlock = ZeltoTakeRecycledBlock( c.m_nCapacity );
		ZeltoRecycleBlock( pBlock, c.m_nCapacity );
		size_t nCapacity = 0;
		void *pTaken = ZeltoTakeRecycledBlock( c.m_nRequest, &nCapacity );
		EXPECT_EQ( pTaken == pBlock, c.m_bReused );
		EXPECT_EQ( nCapacity, c.m_bReused ? c.m_nCapacity : c.m_nRequest );
		memset( pTaken, 0xA5, c.m_nRequest ); // all of it is usable
		ZeltoRecycleBlock( pTaken, nCapacity );
		ZeltoReleaseRecycledBlocks();
	}

	// A request below the 16 bytes a kept block needs gets 16, which a later small request finds again (a frame's
	// few registers take the same block call after call).
	size_t nSmall = 0;
	void *pSmall = ZeltoTakeRecycledBlock( 8, &nSmall );
	EXPECT_EQ( nSmall, 16u );
	ZeltoRecycleBlock( pSmall, nSmall );
	void *pAgain = ZeltoTakeRecycledBlock( 12 );
	EXPECT_EQ( pAgain, pSmall );
	MemAlloc_FreeFunc( pAgain );
}

TEST_F( RecycledBlocks, KeepsAFewSmallBlocksAndGivesTheRestToTheAllocator )
{
	constexpr int kKept = ZELTO_RECYCLED_BLOCKS_PER_CLASS;
	constexpr int kTaken = kKept + 32;
	void *pLarge = ZeltoTakeRecycledBlock( 4096 );
	std::vector<void *> blocks;
	blocks.reserve( kTaken ); // the test's own vector does not count
	testkit::AllocatorSpy spy;
	ZeltoRecycleBlock( pLarge, 4096 );
	EXPECT_EQ( spy.Count( testkit::AllocatorCall::FREE ), 1 ) << "a large block is not kept";
	ZeltoRecycleBlock( nullptr, 16 );

	for ( int i = 0; i < kTaken; ++i )
		blocks.push_back( ZeltoTakeRecycledBlock( 48 ) );
	EXPECT_EQ( spy.Count( testkit::AllocatorCall::ALLOC ), kTaken );
	for ( void *pBlock : blocks )
		ZeltoRecycleBlock( pBlock, 48 );
	EXPECT_EQ( ZeltoRecycledBlockCount(), kKept );
	EXPECT_EQ( spy.Count( testkit::AllocatorCall::FREE ), 1 + 32 ) << "past the bound the blocks are freed";

	for ( int i = 0; i < kKept; ++i )
		blocks[ size_t( i ) ] = ZeltoTakeRecycledBlock( 48 );
	for ( int i = 0; i < kKept; ++i )
		ZeltoRecycleBlock( blocks[ size_t( i ) ], 48 );
	EXPECT_EQ( spy.Count( testkit::AllocatorCall::ALLOC ), kTaken ) << "kept blocks are handed out again";
	ZeltoReleaseRecycledBlocks();
	EXPECT_EQ( ZeltoRecycledBlockCount(), 0 );
	EXPECT_EQ( spy.Count( testkit::AllocatorCall::FREE ), 1 + 32 + kKept );
}

TEST_F( RecycledBlocks, BlocksAreAllocatorBlocksAndEachThreadKeepsItsOwn )
{
	// A block the allocator made is taken in, and a block taken out is freed by the allocator.
	ZeltoRecycleBlock( MemAlloc_AllocFunc( 24 ), 24 );
	MemAlloc_FreeFunc( ZeltoTakeRecycledBlock( 24 ) );
	EXPECT_EQ( ZeltoRecycledBlockCount(), 0 );

	ZeltoRecycleBlock( ZeltoTakeRecycledBlock( 24 ), 24 );
	int nOtherThreadSaw = -1;
	std::thread other( [ & ] {
		nOtherThreadSaw = ZeltoRecycledBlockCount();
		ZeltoRecycleBlock( ZeltoTakeRecycledBlock( 200 ), 200 );
	} );
	other.join(); // the other thread's block is freed as it ends (the leak check of the sanitizer build sees it)
	EXPECT_EQ( nOtherThreadSaw, 0 );
	EXPECT_EQ( ZeltoRecycledBlockCount(), 1 );
}

} // namespace
