/*
 * Takes allocations of many sizes and alignments from a CUtlScratchMemoryPool, then checks that
 * they are aligned, writable, disjoint and released together. A second test checks that one
 * oversized request leaves the pool's current block in use.
 */
#include <cstring>
#include <algorithm>
#include <vector>

#include "kovo0/memalloc.h"
#include "kovo0/utlscratchmemory.h"
#include "testkit.h"

namespace
{

TEST( ScratchMemoryPool, AlignedAllocationsDoNotOverlap )
{
	MemAllocStats_t before;
	MemAlloc_GetStats( &before );
	{
		CUtlScratchMemoryPool pool( 1024 );
		struct Range
		{
			char *p;
			size_t n;
		};
		std::vector<Range> ranges;
		const size_t sizes[] = { 0, 1, 7, 16, 100, 1000, 5000, 3, 64 };
		const size_t alignments[] = { 1, 2, 16, 64, 256, 4096, 3, 0 };
		for ( int round = 0; round < 20; ++round )
		{
			for ( size_t nSize : sizes )
			{
				for ( size_t nAlign : alignments )
				{
					char *p = static_cast<char *>( pool.AllocAligned( nSize, nAlign ) );
					ASSERT_NE( p, nullptr );
					// An alignment of 3 is expected to round up to 4, and 0 to mean no alignment
					// at all.
					size_t nEffective = nAlign == 3 ? 4 : ( nAlign == 0 ? 1 : nAlign );
					ASSERT_EQ( reinterpret_cast<uintptr_t>( p ) % nEffective, 0u ) << nSize << " " << nAlign;
					memset( p, 0xAB, nSize ); // writable over its whole size
					// A zero-size request counts as one byte, so two of them must not share an
					// address.
					ranges.push_back( { p, nSize ? nSize : 1 } );
				}
			}
		}
		// Once sorted by address, comparing neighbours rules out overlap among all 1440 ranges (20
		// rounds, 9 sizes, 8 alignments).
		std::sort( ranges.begin(), ranges.end(), []( const Range &a, const Range &b ) { return a.p < b.p; } );
		for ( size_t i = 1; i < ranges.size(); ++i )
			ASSERT_LE( ranges[ i - 1 ].p + ranges[ i - 1 ].n, ranges[ i ].p );
		EXPECT_GT( pool.GetBlockBytes(), 0u );
		pool.FreeAll();
		EXPECT_EQ( pool.GetBlockBytes(), 0u );
		EXPECT_NE( pool.Alloc( 10 ), nullptr ); // usable again after FreeAll
	}
	MemAllocStats_t after;
	MemAlloc_GetStats( &after );
	EXPECT_EQ( after.m_nLiveBlocks, before.m_nLiveBlocks );
}

TEST( ScratchMemoryPool, LargeAllocationKeepsTheCurrentBlock )
{
	CUtlScratchMemoryPool pool( 4096 );
	char *a = static_cast<char *>( pool.Alloc( 16 ) );
	char *big = static_cast<char *>( pool.Alloc( 100000 ) );
	char *b = static_cast<char *>( pool.Alloc( 16 ) );
	EXPECT_NE( big, nullptr );
	EXPECT_EQ( b, a + 16 ); // small allocations go on filling the block they were using
}

} // namespace
