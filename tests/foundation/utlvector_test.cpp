/*
 * Checks a growable array with owned, inline and fixed storage: when it allocates, who frees the
 * block, and whether elements keep their order. Who owns the memory decides what happens when it
 * is full: an owned block is reallocated, growable inline storage is copied out to a new block,
 * and fixed memory ends in a fatal error. An AllocatorSpy is created after any setup whose
 * allocations should not count, so its position in a test matters.
 */
#include <random>
#include <vector>

#include "foundation/utlvector.h"
#include "testkit.h"

namespace
{

using testkit::AllocatorCall;
using testkit::AllocatorSpy;

// Allocation counts seen while appending one element at a time.
template <typename T> std::vector<int> AllocationSteps( CUtlVector<T> &v, int nAppends )
{
	// Keeps a capacity only when it differs from the last one, so 70 appends of int shrink to the
	// five sizes 8, 16, 32, 64 and 128.
	std::vector<int> steps;
	for ( int i = 0; i < nAppends; ++i )
	{
		v.AddToTail( T( i ) );
		if ( steps.empty() || steps.back() != v.NumAllocated() )
			steps.push_back( v.NumAllocated() );
	}
	return steps;
}

TEST( UtlVector, GrowthFollowsTheCoreLibraryPolicy )
{
	CUtlVector<int> doubling;
	EXPECT_EQ( AllocationSteps( doubling, 70 ), ( std::vector<int>{ 8, 16, 32, 64, 128 } ) );
	CUtlVector<double> wide;
	// The first block holds 32 bytes in both cases: 8 ints or 4 doubles.
	EXPECT_EQ( AllocationSteps( wide, 9 ), ( std::vector<int>{ 4, 8, 16 } ) );
	// The constructor argument is a growth step: capacity rises by 5 instead of doubling, so 12
	// elements end at 15.
	CUtlVector<int> stepped( 5 );
	EXPECT_EQ( AllocationSteps( stepped, 12 ), ( std::vector<int>{ 5, 10, 15 } ) );
	EXPECT_EQ( stepped.Memory().GetGrowSize(), 5 );
	for ( int i = 0; i < 12; ++i )
		EXPECT_EQ( stepped[ i ], i );
}

TEST( UtlVector, OwnedBlockGrowsByReallocation )
{
	CUtlVector<int> v;
	v.AddToTail( 1 );
	// The first append has already allocated 8 elements. Eight more make nine, which forces
	// exactly one growth inside the spy's view.
	AllocatorSpy spy;
	for ( int i = 0; i < 8; ++i )
		v.AddToTail( i );
	EXPECT_EQ( spy.Count( AllocatorCall::REALLOC ), 1 );
	EXPECT_EQ( spy.Count( AllocatorCall::ALLOC ), 0 );
	EXPECT_EQ( spy.Count( AllocatorCall::FREE ), 0 );
}

TEST( UtlVector, GrowableInlineStorageIsCopiedOutAndThenOwned )
{
	CUtlVectorFixedGrowable<int, 4> v;
	const int *pInline = v.Base();
	AllocatorSpy spy;
	for ( int i = 0; i < 4; ++i )
		v.AddToTail( i * 10 );
	EXPECT_TRUE( spy.Calls().empty() );
	EXPECT_EQ( v.Memory().GetFlags(), UTL_MEMORY_EXTERNAL_GROWABLE );

	v.AddToTail( 40 );
	// The fifth element does not fit the inline 4. That storage is part of the object, so it
	// cannot be passed to a reallocation; a new block is allocated, and flags of 0 then mark it as
	// owned.
	ASSERT_EQ( spy.Count( AllocatorCall::ALLOC ), 1 );
	EXPECT_EQ( spy.Count( AllocatorCall::REALLOC ), 0 );
	EXPECT_EQ( spy.Count( AllocatorCall::FREE ), 0 ); // the inline block is never released
	EXPECT_NE( v.Base(), pInline );
	EXPECT_EQ( v.Memory().GetFlags(), 0u );
	EXPECT_GE( v.NumAllocated(), 5 );
	for ( int i = 0; i < 5; ++i )
		EXPECT_EQ( v[ i ], i * 10 );
}

TEST( UtlVector, FixedMemoryNeverGrowsAndRefusesToOverflow )
{
	CUtlVectorFixed<int, 3> v;
	AllocatorSpy spy;
	for ( int i = 0; i < 3; ++i )
		v.AddToTail( i );
	// Calling Grow directly on fixed memory is silently ignored; it is the insertion with no room
	// left that is fatal.
	v.Memory().Grow( 10 ); // no growth, no message
	EXPECT_EQ( v.NumAllocated(), 3 );
	EXPECT_TRUE( spy.Calls().empty() );
	std::string message = testkit::ExpectFatal( [ & ] { v.AddToTail( 3 ); } );
	EXPECT_NE( message.find( "fixed memory of 3 elements" ), std::string::npos ) << message;
	message = testkit::ExpectFatal( [ & ] { v.InsertBefore( 0, 7 ); } );
	EXPECT_NE( message.find( "fixed memory of 3 elements" ), std::string::npos ) << message;
	EXPECT_EQ( v.Count(), 3 );
}

TEST( UtlVector, GrowthPastTheElementLimitIsReported )
{
	// Nothing is read or written through the pointer: the limit check comes first.
	int *pFake = reinterpret_cast<int *>( uintptr_t( 0x1000 ) );
	CUtlMemory<int> memory;
	// 2147483632 + 32 exceeds the largest int, 2147483647.
	memory.SetGrowableExternalBuffer( pFake, 0x7ffffff0 );
	std::string message = testkit::ExpectFatal( [ & ] { memory.Grow( 0x20 ); } );
	EXPECT_NE( message.find( "2147483632" ), std::string::npos ) << message;
	// Drops the made-up address before the destructor runs.
	memory.SetGrowableExternalBuffer( nullptr, 0 );

	CUtlVector<int> full( pFake, 0x7fffffff, 0x7fffffff );
	// Marked growable so that the append tries to grow and reaches the limit check; fixed memory
	// would stop with its own message.
	full.Memory().SetGrowableExternalBuffer( pFake, 0x7fffffff );
	message = testkit::ExpectFatal( [ & ] { full.AddToTail( 1 ); } );
	EXPECT_NE( message.find( "2147483647 elements by 1" ), std::string::npos ) << message;
	full.Memory().SetGrowableExternalBuffer( nullptr, 0 );
	full.RemoveAll();
}

// Insertions and removals shift bytes; a random mix is checked against std::vector.
TEST( UtlVector, InsertAndRemoveKeepOrderAgainstReference )
{
	std::mt19937 rng( 1234 );
	CUtlVector<int> v;
	std::vector<int> ref;
	for ( int step = 0; step < 4000; ++step )
	{
		// Values lie in 0 to 99999, which is why the search for -1 at the end must fail.
		int value = int( rng() % 100000 );
		int n = v.Count();
		switch ( rng() % 8 )
		{
		case 0:
		case 1:
			v.AddToTail( value );
			ref.push_back( value );
			break;
		case 2:
			v.AddToHead( value );
			ref.insert( ref.begin(), value );
			break;
		case 3:
		{
			// n + 1 positions include the end, and the modulus stays above zero for an empty
			// vector.
			int i = int( rng() % uint32_t( n + 1 ) );
			v.InsertBefore( i, value );
			ref.insert( ref.begin() + i, value );
			break;
		}
		case 4:
			if ( n )
			{
				int i = int( rng() % uint32_t( n ) );
				v.Remove( i );
				ref.erase( ref.begin() + i );
			}
			break;
		case 5:
			if ( n )
			{
				int i = int( rng() % uint32_t( n ) );
				v.FastRemove( i );
				// FastRemove fills the gap with the last element and does not keep the order, so
				// the reference does the same.
				ref[ i ] = ref.back();
				ref.pop_back();
			}
			break;
		case 6:
			if ( n >= 3 )
			{
				// With n - 2 start positions, i + 3 never passes the end; n = 3 allows just 0.
				int i = int( rng() % uint32_t( n - 2 ) );
				v.RemoveMultiple( i, 3 );
				ref.erase( ref.begin() + i, ref.begin() + i + 3 );
			}
			break;
		case 7:
		{
			int i = int( rng() % uint32_t( n + 1 ) );
			// The two new elements are written right after the insertion, so their initial
			// contents are not relied on.
			v.InsertMultipleBefore( i, 2 );
			v[ i ] = value;
			v[ i + 1 ] = value + 1;
			ref.insert( ref.begin() + i, { value, value + 1 } );
			break;
		}
		}
		ASSERT_EQ( v.Count(), int( ref.size() ) );
	}
	for ( int i = 0; i < v.Count(); ++i )
		ASSERT_EQ( v[ i ], ref[ size_t( i ) ] ) << i;
	EXPECT_TRUE( v.FindAndRemove( ref.front() ) );
	EXPECT_EQ( v.Find( -1 ), -1 );
}

TEST( UtlVector, SetCountOfANegativeCountEmptiesTheVector )
{
	CUtlVector<int> v;
	v.SetCount( 5 );
	EXPECT_EQ( v.Count(), 5 );
	v.SetCount( -3 ); // a count that came out of bad input: nothing is touched outside the elements
	EXPECT_EQ( v.Count(), 0 );
	v.SetCount( 2 );
	EXPECT_EQ( v.Count(), 2 );
}

TEST( UtlVector, AppendingOwnElementWhileGrowingCopiesFirst )
{
	CUtlVector<int> v;
	for ( int i = 0; i < 8; ++i )
		v.AddToTail( i + 100 );
	ASSERT_EQ( v.Count(), v.NumAllocated() );
	// The argument refers into the full block that this append replaces, so the value must be
	// taken before the old block goes.
	v.AddToTail( v[ 3 ] );
	EXPECT_EQ( v[ 8 ], 103 );
}

TEST( UtlVector, MoveTakesOwnedBlockAndCopiesExternalElements )
{
	CUtlVector<int> a;
	a.AddToTail( 1 );
	a.AddToTail( 2 );
	const int *pBlock = a.Base();
	CUtlVector<int> b( std::move( a ) );
	EXPECT_EQ( b.Base(), pBlock );
	EXPECT_EQ( a.Count(), 0 );

	CUtlVectorFixedGrowable<int, 4> inlineVector;
	inlineVector.AddToTail( 7 );
	// The cast selects the plain vector's move. Inline storage cannot change owner, so the
	// elements are copied into a block of c's own.
	CUtlVector<int> c( std::move( static_cast<CUtlVector<int> &>( inlineVector ) ) );
	ASSERT_EQ( c.Count(), 1 );
	EXPECT_EQ( c[ 0 ], 7 );
	EXPECT_NE( c.Base(), inlineVector.Base() );
	EXPECT_FALSE( c.Memory().IsExternallyAllocated() );
}

TEST( UtlVector, PurgeReleasesOnlyOwnedBlocks )
{
	CUtlVector<int> owned;
	owned.AddToTail( 1 );
	// Taken beforehand, because Purge sets the base to null.
	void *pBlock = owned.Base();
	CUtlVectorFixedGrowable<int, 2> external;
	external.AddToTail( 1 );
	AllocatorSpy spy;
	owned.Purge();
	external.Purge();
	ASSERT_EQ( spy.Count( AllocatorCall::FREE ), 1 );
	EXPECT_EQ( spy.Calls()[ 0 ].m_pMem, pBlock );
	EXPECT_EQ( owned.Base(), nullptr );
	EXPECT_EQ( owned.NumAllocated(), 0 );
}

} // namespace
