/*
 * Checks the random functions for repeatability, bounds, rough uniformity and use from several
 * threads. RandomSeed, RandomInt and RandomFloat take no generator object, so their state carries
 * over between calls; the tests that depend on a particular sequence seed it first. Fixed seeds
 * also keep the statistical checks from varying between runs.
 */
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <thread>
#include <vector>

#include "kovo0/random.h"
#include "testkit.h"

namespace
{

TEST( Random, SeedReproducesTheSequence )
{
	RandomSeed( 42 );
	std::vector<int> first;
	for ( int i = 0; i < 100; ++i )
		first.push_back( RandomInt( 0, 1000000 ) );
	float flFirst = RandomFloat( 0.0f, 1.0f );
	RandomSeed( 42 );
	for ( int i = 0; i < 100; ++i )
		ASSERT_EQ( RandomInt( 0, 1000000 ), first[ size_t( i ) ] );
	EXPECT_EQ( RandomFloat( 0.0f, 1.0f ), flFirst );
	RandomSeed( 43 );
	int nSame = 0;
	for ( int i = 0; i < 100; ++i )
		nSame += RandomInt( 0, 1000000 ) == first[ size_t( i ) ] ? 1 : 0;
	// A chance match has odds of about one in a million per draw, so even a few would point to
	// related sequences.
	EXPECT_LT( nSame, 5 );
}

TEST( Random, IntegersStayInTheirBounds )
{
	RandomSeed( 1 );
	struct Range
	{
		int lo, hi;
	};
	const Range ranges[] = { { 0, 0 }, { 0, 1 }, { -5, 5 }, { 5, -5 }, { INT_MIN, INT_MAX }, { INT_MAX - 1, INT_MAX }, { INT_MIN, INT_MIN + 2 } };
	for ( const Range &r : ranges )
	{
		// Bounds may come reversed, as in { 5, -5 }, so they are put in order before checking.
		int lo = r.lo < r.hi ? r.lo : r.hi;
		int hi = r.lo < r.hi ? r.hi : r.lo;
		bool bSawLo = false, bSawHi = false;
		for ( int i = 0; i < 2000; ++i )
		{
			int n = RandomInt( r.lo, r.hi );
			ASSERT_GE( n, lo );
			ASSERT_LE( n, hi );
			bSawLo |= n == lo;
			bSawHi |= n == hi;
		}
		// Widened to 64 bits because INT_MAX - INT_MIN overflows an int. Only narrow ranges, at
		// most 11 values here, can be expected to hit both ends in 2000 draws.
		if ( int64_t( hi ) - lo < 20 )
		{
			EXPECT_TRUE( bSawLo && bSawHi ) << lo << ".." << hi; // both bounds are included
		}
	}

	// Roughly uniform: each of 10 values within 20% of its share.
	int counts[ 10 ] = {};
	for ( int i = 0; i < 100000; ++i )
		++counts[ RandomInt( 0, 9 ) ];
	for ( int n : counts )
	{
		EXPECT_GT( n, 8000 );
		EXPECT_LT( n, 12000 );
	}
}

TEST( Random, FloatsStayInTheirBounds )
{
	RandomSeed( 2 );
	for ( int i = 0; i < 10000; ++i )
	{
		float f = RandomFloat( -2.0f, 3.0f );
		ASSERT_GE( f, -2.0f );
		ASSERT_LE( f, 3.0f );
		float g = RandomFloat( 3.0f, -2.0f ); // bounds in either order
		ASSERT_GE( g, -2.0f );
		ASSERT_LE( g, 3.0f );
		float h = RandomFloat( -FLT_MAX, FLT_MAX ); // the width overflows a float, not the result
		ASSERT_TRUE( std::isfinite( h ) );
		float u = RandomFloat();
		ASSERT_GE( u, 0.0f );
		ASSERT_LE( u, 1.0f );
	}
	EXPECT_EQ( RandomFloat( 1.5f, 1.5f ), 1.5f );
	// A NaN bound comes through as NaN rather than as some number in range.
	EXPECT_TRUE( std::isnan( RandomFloat( NAN, 1.0f ) ) );
}

TEST( Random, SharedAcrossThreads )
{
	std::atomic<int> nOutOfRange{ 0 };
	std::vector<std::thread> threads;
	for ( int t = 0; t < 4; ++t )
		threads.emplace_back( [ & ] {
			for ( int i = 0; i < 20000; ++i )
			{
				int n = RandomInt( 1, 6 );
				if ( n < 1 || n > 6 )
					++nOutOfRange;
			}
		} );
	for ( std::thread &thread : threads )
		thread.join();
	// Read after the joins, so the count includes the misses of all four workers.
	EXPECT_EQ( nOutOfRange.load(), 0 );
}

} // namespace
