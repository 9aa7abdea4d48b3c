/*
 * Tests V_qsort_s for order, stability, cost and behaviour under a comparator that contradicts
 * itself. The context pointer carries a compare counter in one test and a random generator in the
 * other, which also proves that it reaches the callback.
 */
#include <algorithm>
#include <random>
#include <vector>

#include "kovo0/sorttools.h"
#include "testkit.h"

namespace
{

struct Item
{
	int m_nKey;
	int m_nOrder; // position before sorting
	// Makes the element larger than its two ints, so whole elements have to be moved, not just the
	// keys.
	char m_Padding[ 5 ];
};

int CompareKeys( void *pContext, const void *pLeft, const void *pRight )
{
	++*static_cast<int *>( pContext );
	int a = static_cast<const Item *>( pLeft )->m_nKey;
	int b = static_cast<const Item *>( pRight )->m_nKey;
	return a < b ? -1 : ( a > b ? 1 : 0 );
}

TEST( SortTools, SortsStablyWithContext )
{
	std::mt19937 rng( 7 );
	for ( int nCount : { 0, 1, 2, 3, 17, 1000 } )
	{
		std::vector<Item> items( static_cast<size_t>( nCount ) );
		for ( int i = 0; i < nCount; ++i )
			items[ size_t( i ) ] = Item{ int( rng() % 10 ), i, {} };
		int nCompares = 0;
		V_qsort_s( items.data(), items.size(), sizeof( Item ), CompareKeys, &nCompares );
		for ( size_t i = 1; i < items.size(); ++i )
		{
			ASSERT_LE( items[ i - 1 ].m_nKey, items[ i ].m_nKey );
			if ( items[ i - 1 ].m_nKey == items[ i ].m_nKey )
			{
				ASSERT_LT( items[ i - 1 ].m_nOrder, items[ i ].m_nOrder ); // equal keys keep their order
			}
		}
		// For 1000 items, n log2 n is about 9966, under the limit of 11000; a quadratic sort would
		// need hundreds of thousands.
		EXPECT_LE( nCompares, nCount * 11 ); // n log n, not n^2
	}
}

TEST( SortTools, InconsistentComparatorStaysInBounds )
{
	std::vector<int> values( 257 );
	for ( size_t i = 0; i < values.size(); ++i )
		values[ i ] = int( i );
	std::mt19937 rng( 3 );
	auto randomAnswer = []( void *pContext, const void *, const void * ) -> int {
		// Gives -1, 0 or 1 regardless of the elements, so no consistent order exists.
		return int( ( *static_cast<std::mt19937 *>( pContext ) )() % 3 ) - 1;
	};
	V_qsort_s( values.data(), values.size(), sizeof( int ), randomAnswer, &rng );
	std::sort( values.begin(), values.end() );
	for ( size_t i = 0; i < values.size(); ++i )
		EXPECT_EQ( values[ i ], int( i ) ); // a permutation: nothing lost or duplicated
	// A null array or a zero element size must return without touching memory; getting past both
	// calls is the check.
	V_qsort_s( nullptr, 5, 4, randomAnswer, &rng );
	V_qsort_s( values.data(), 5, 0, randomAnswer, &rng );
}

} // namespace
