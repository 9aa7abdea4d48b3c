/*
 * Exercises CUtlLeanVector for growth, ownership and element lifetime, then the word handling of
 * CBitVecDynamic and the first-match lookup of FindEntryByKey64. The expected values are exact
 * capacities, slot contents and allocator call counts, so a changed growth policy fails here even
 * if the elements stay right. Where only later calls matter, the spy is created after the set-up.
 * SelfRef keeps static counters that outlive a test, so a test that uses it must destroy all it
 * created.
 */
#include <string>

#include "foundation/bitvecdynamic.h"
#include "foundation/findentrybykey.h"
#include "foundation/utlleanvector.h"
#include "testkit.h"

namespace
{

using testkit::AllocatorCall;
using testkit::AllocatorSpy;

struct Record16
{
	uint64_t a, b;
};
struct Record32
{
	uint64_t a[ 4 ];
};

// Counts constructions and destructions, and points into itself so that a bytewise move would be caught.
struct SelfRef
{
	static int s_nLive;
	static int s_nConstructed;
	int m_nValue = 0;
	// This initializer runs in the copy constructor too, which does not list the member, so a copy
	// points at itself and not at its source.
	SelfRef *m_pSelf = this;
	SelfRef() { ++s_nLive, ++s_nConstructed; }
	explicit SelfRef( int n ) : m_nValue( n ) { ++s_nLive, ++s_nConstructed; }
	// Declaring this suppresses the implicit move constructor, so a move construction also ends up
	// here and is counted.
	SelfRef( const SelfRef &o ) : m_nValue( o.m_nValue ) { ++s_nLive, ++s_nConstructed; }
	SelfRef &operator=( const SelfRef &o )
	{
		// m_pSelf is left out on purpose: copying it would make the destructor's check fail.
		m_nValue = o.m_nValue;
		return *this;
	}
	~SelfRef()
	{
		EXPECT_EQ( m_pSelf, this );
		--s_nLive;
	}
	bool operator==( const SelfRef &o ) const { return m_nValue == o.m_nValue; }
};
int SelfRef::s_nLive = 0;
int SelfRef::s_nConstructed = 0;
// If this became true, growth could take the reallocation path and the SelfRef tests below would
// no longer cover element-by-element moves.
static_assert( !CUtlLeanVector<SelfRef>::BYTEWISE );

// A nonzero nInitial is set up in exact mode, which allows starting capacities such as 5 that
// doubling from empty would not give.
template <typename T> int CapacityAfter( int nInitial, int nRequest, int nMode )
{
	CUtlLeanVector<T> v;
	if ( nInitial )
		v.EnsureCapacity( nInitial, UTL_LEAN_GROW_EXACT );
	v.EnsureCapacity( nRequest, nMode );
	return v.Capacity();
}

TEST( UtlLeanVector, CapacityRules )
{
	EXPECT_EQ( CUtlLeanVector<int>::FIRST_CAPACITY, 8u );
	EXPECT_EQ( CUtlLeanVector<Record16>::FIRST_CAPACITY, 2u );
	EXPECT_EQ( CUtlLeanVector<Record32>::FIRST_CAPACITY, 1u );
	struct Case
	{
		int m_nActual, m_nExpected;
	};
	// Doubling starts from the current capacity and does not round to a power of two: 5 becomes 10
	// for a request of 6, while 8 passes 16 and 32 to reach 64 for a request of 40. An empty
	// vector starts from its first capacity, so a request of 9 ints goes 8, 16.
	const Case cases[] = {
		{ CapacityAfter<int>( 0, 1, UTL_LEAN_GROW_DOUBLING ), 8 },
		{ CapacityAfter<int>( 0, 9, UTL_LEAN_GROW_DOUBLING ), 16 },
		{ CapacityAfter<int>( 8, 9, UTL_LEAN_GROW_DOUBLING ), 16 },
		{ CapacityAfter<int>( 5, 6, UTL_LEAN_GROW_DOUBLING ), 10 },
		{ CapacityAfter<int>( 8, 40, UTL_LEAN_GROW_DOUBLING ), 64 },
		{ CapacityAfter<int>( 8, 8, UTL_LEAN_GROW_DOUBLING ), 8 },
		{ CapacityAfter<Record16>( 0, 1, UTL_LEAN_GROW_DOUBLING ), 2 },
		{ CapacityAfter<Record32>( 0, 1, UTL_LEAN_GROW_DOUBLING ), 1 },
		{ CapacityAfter<Record32>( 0, 3, UTL_LEAN_GROW_DOUBLING ), 4 },
		{ CapacityAfter<int>( 0, 5, UTL_LEAN_GROW_EXACT ), 5 },
		{ CapacityAfter<int>( 5, 6, UTL_LEAN_GROW_EXACT ), 6 },
		{ CapacityAfter<int>( 16, 3, UTL_LEAN_GROW_EXACT ), 16 },
		{ CapacityAfter<int>( 16, 3, UTL_LEAN_GROW_EXACT_SHRINK ), 3 },
	};
	for ( size_t i = 0; i < ARRAYSIZE( cases ); ++i )
		EXPECT_EQ( cases[ i ].m_nActual, cases[ i ].m_nExpected ) << "case " << i;
}

TEST( UtlLeanVector, DoublingSaturatesAtTheCapacityLimit )
{
	// 0x3fffffff goes straight to the limit, while one less still doubles, to 0x7ffffffc.
	EXPECT_EQ( UtlLeanVector_CalcDoublingCapacity( 0x3fffffffu, 8, 0x40000000u ), 0x7fffffffu );
	EXPECT_EQ( UtlLeanVector_CalcDoublingCapacity( 0x3ffffffeu, 8, 0x3fffffffu ), 0x7ffffffcu );
	// The first doubling gives 0x40000000, still below the request, and the next step saturates.
	// The last case does the same after climbing from 8.
	EXPECT_EQ( UtlLeanVector_CalcDoublingCapacity( 0x20000000u, 8, 0x50000000u ), 0x7fffffffu );
	EXPECT_EQ( UtlLeanVector_CalcDoublingCapacity( 0, 8, 0x7fffffffu ), 0x7fffffffu );
}

TEST( UtlLeanVector, ShrinkModeCutsTheCountAndKeepsTheFirstElements )
{
	CUtlLeanVector<int> v;
	for ( int i = 0; i < 10; ++i )
		v.AddToTail( i );
	v.EnsureCapacity( 3, UTL_LEAN_GROW_EXACT_SHRINK );
	EXPECT_EQ( v.Count(), 3 );
	EXPECT_EQ( v.Capacity(), 3 );
	EXPECT_EQ( v[ 2 ], 2 );
	AllocatorSpy spy;
	// A request of zero gives the block back with a single free.
	v.EnsureCapacity( 0, UTL_LEAN_GROW_EXACT_SHRINK );
	EXPECT_EQ( v.Capacity(), 0 );
	EXPECT_EQ( spy.Count( AllocatorCall::FREE ), 1 );
}

TEST( UtlLeanVector, BytewiseElementsGrowByReallocation )
{
	CUtlLeanVector<int> v;
	// Makes the first block of 8 before the spy starts. The loop then brings the count to 21,
	// growing at the 9th and 17th element.
	v.AddToTail( 1 );
	AllocatorSpy spy;
	for ( int i = 0; i < 20; ++i )
		v.AddToTail( i );
	EXPECT_EQ( spy.Count( AllocatorCall::REALLOC ), 2 ); // 8 -> 16 -> 32
	EXPECT_EQ( spy.Count( AllocatorCall::ALLOC ), 0 );
	EXPECT_EQ( v.Capacity(), 32 );
}

TEST( UtlLeanVector, ElementsThatCannotMoveBytewiseAreMoveConstructed )
{
	{
		CUtlLeanVector<SelfRef> v;
		v.AddToTail( SelfRef( 0 ) );
		AllocatorSpy spy;
		for ( int i = 1; i < 5; ++i )
			v.AddToTail( SelfRef( i ) );
		v.InsertBefore( 1, SelfRef( 100 ) );
		v.Remove( 0 );
		// Fills the hole with the last element instead of shifting: 100, 1, 2, 3, 4 becomes 4, 1,
		// 2, 3.
		v.FastRemove( 0 );
		EXPECT_EQ( spy.Count( AllocatorCall::REALLOC ), 0 );
		// Each growth pairs a new block with the release of the old one: 2 to 4 to 8 gives two of
		// each.
		EXPECT_EQ( spy.Count( AllocatorCall::ALLOC ), spy.Count( AllocatorCall::FREE ) );
		ASSERT_EQ( v.Count(), 4 );
		const int expected[] = { 4, 1, 2, 3 };
		for ( int i = 0; i < 4; ++i )
		{
			EXPECT_EQ( v[ i ].m_nValue, expected[ i ] );
			EXPECT_EQ( v[ i ].m_pSelf, &v[ i ] );
		}
		v.EnsureCapacity( 2, UTL_LEAN_GROW_EXACT_SHRINK );
		EXPECT_EQ( v.Count(), 2 );
		// Also shows that the originals left behind by the move to a smaller block were destroyed.
		EXPECT_EQ( SelfRef::s_nLive, 2 );
	}
	EXPECT_EQ( SelfRef::s_nLive, 0 );
}

TEST( UtlLeanVector, StorageItDoesNotOwnIsCopiedOutOnGrowth )
{
	CUtlLeanVectorFixedGrowable<int, 4> v;
	const int *pInline = v.Base();
	EXPECT_FALSE( v.IsMemoryOwned() );
	AllocatorSpy spy;
	for ( int i = 0; i < 4; ++i )
		v.AddToTail( i );
	EXPECT_TRUE( spy.Calls().empty() );
	v.AddToTail( 4 );
	// The inline array did not come from the allocator, so it can be neither reallocated nor
	// freed; growth needs a fresh block.
	EXPECT_EQ( spy.Count( AllocatorCall::ALLOC ), 1 );
	EXPECT_EQ( spy.Count( AllocatorCall::REALLOC ), 0 );
	EXPECT_EQ( spy.Count( AllocatorCall::FREE ), 0 );
	EXPECT_TRUE( v.IsMemoryOwned() );
	EXPECT_NE( v.Base(), pInline );
	EXPECT_EQ( v.Capacity(), 8 );
	for ( int i = 0; i < 5; ++i )
		EXPECT_EQ( v[ i ], i );
}

TEST( UtlLeanVector, PurgeOfStorageItDoesNotOwnReleasesNothing )
{
	alignas( SelfRef ) unsigned char storage[ 3 * sizeof( SelfRef ) ];
	SelfRef *external = reinterpret_cast<SelfRef *>( storage );
	{
		CUtlLeanVector<SelfRef> v( external, 3 );
		v.AddToTail( SelfRef( 1 ) );
		v.AddToTail( SelfRef( 2 ) );
		AllocatorSpy spy;
		// The two elements must still be destroyed although no memory is released.
		v.Purge();
		EXPECT_TRUE( spy.Calls().empty() );
		EXPECT_EQ( v.Count(), 0 );
		EXPECT_EQ( SelfRef::s_nLive, 0 );
		EXPECT_FALSE( v.IsMemoryOwned() );
		EXPECT_EQ( v.Base(), external );
	}
}

TEST( UtlLeanVector, SetCountConstructsRecordsAndDestroysThePast )
{
	CUtlLeanVector<SelfRef> v;
	// Earlier tests have already raised this counter. s_nLive is not reset, as it should be back
	// at zero.
	SelfRef::s_nConstructed = 0;
	v.SetCount( 5 );
	// Exactly five means the elements are built in place, with no temporary copied into the slots.
	EXPECT_EQ( SelfRef::s_nConstructed, 5 );
	EXPECT_EQ( v.Capacity(), 8 ); // 16-byte records: 2, 4, 8
	v.SetCount( 2 );
	EXPECT_EQ( SelfRef::s_nLive, 2 );
	v.Purge();
	EXPECT_EQ( SelfRef::s_nLive, 0 );

	CUtlLeanVector<int> raw;
	raw.SetCount( 9 );
	EXPECT_EQ( raw.Count(), 9 );
	EXPECT_EQ( raw.Capacity(), 16 );
}

// A record whose plain member has no initializer: new elements must not take the bytes an earlier element left.
struct PartlyInitialised
{
	std::string m_Name;
	// The implicit constructor leaves this member alone under default-initialization, but
	// value-initialization zeroes it first. That difference is what the test below detects.
	int32_t m_nRegister;
};

TEST( UtlLeanVector, SetCountStartsRecordsWithoutStaleMembers )
{
	CUtlLeanVector<PartlyInitialised> v;
	v.SetCount( 4 );
	for ( PartlyInitialised &r : v )
	{
		r.m_Name = "stale";
		r.m_nRegister = 77;
	}
	v.SetCount( 0 ); // same block: the next elements reuse these slots
	v.SetCount( 4 );
	for ( const PartlyInitialised &r : v )
	{
		EXPECT_EQ( r.m_Name, "" );
		EXPECT_EQ( r.m_nRegister, 0 );
	}
}

TEST( UtlLeanVector, MisalignedRawSlotsAreReportedAndTheOperationGoesOn )
{
	alignas( 8 ) unsigned char bytes[ 64 ];
	int *pMisaligned = reinterpret_cast<int *>( bytes + 1 );
	testkit::LogCapture capture;
	CUtlLeanVector<int> v( pMisaligned, 8 );
	// Capacity 8 covers the request, so the vector stays on the misaligned storage and does not
	// move to a block of its own.
	v.SetCount( 3 ); // raw elements are not touched, only checked
	EXPECT_EQ( v.Count(), 3 );
	int nReports = 0;
	for ( const testkit::CapturedRecord &record : capture.Records() )
		nReports += record.m_Text == "AlignedByteArray not properly aligned\n";
	EXPECT_EQ( nReports, 3 );
	v.SetCountRaw( 0 );
}

TEST( BitVecDynamic, GrowingKeepsOldBitsAndZeroesTheNewOnes )
{
	CBitVecDynamic bits( 40 );
	for ( int i = 0; i < 40; i += 3 )
		bits.Set( i );
	bits.Base()[ 1 ] |= 0xffffff00u; // stale bits past the count in the last word
	bits.Resize( 100 );
	EXPECT_EQ( bits.GetNumDWords(), 4 );
	EXPECT_TRUE( bits.IsHeap() );
	for ( int i = 0; i < 100; ++i )
		EXPECT_EQ( bits.IsBitSet( i ), i < 40 && i % 3 == 0 ) << i;
}

TEST( BitVecDynamic, ShrinkingBelowThreeWordsMovesInlineAndReleasesTheBlock )
{
	CBitVecDynamic bits( 100 );
	bits.Set( 5 );
	bits.Set( 19 );
	bits.Set( 70 );
	AllocatorSpy spy;
	bits.Resize( 20 );
	EXPECT_EQ( spy.Count( AllocatorCall::FREE ), 1 );
	EXPECT_FALSE( bits.IsHeap() );
	EXPECT_EQ( bits.GetNumDWords(), 1 );
	EXPECT_TRUE( bits.IsBitSet( 5 ) );
	EXPECT_TRUE( bits.IsBitSet( 19 ) );
	bits.Resize( 130 );
	bits.Resize( 200 );
	EXPECT_TRUE( bits.IsBitSet( 5 ) );
	// Bit 70 was dropped by the cut to 20 bits and must not reappear when its word comes back.
	EXPECT_FALSE( bits.IsBitSet( 70 ) );
}

TEST( BitVecDynamic, SameWordCountClearsBitsComingIntoRange )
{
	CBitVecDynamic bits( 40 );
	bits.Base()[ 0 ] = 0xffffffffu;
	bits.Base()[ 1 ] = 0xffffffffu; // bits 40-63 stale
	bits.Resize( 35 );              // shrinking within the word count changes no word
	EXPECT_EQ( bits.Base()[ 1 ], 0xffffffffu );
	bits.Resize( 40 ); // bits from 35 up read as zero again
	// Bits 32 to 34 survive, the low three of the second word.
	EXPECT_EQ( bits.Base()[ 1 ], 0x7u );
	bits.Resize( 30 );
	bits.Resize( 40 );
	// The cut to 30 bits leaves one word, so growing again clears bits 30 and 31 here and adds a
	// zero second word.
	EXPECT_EQ( bits.Base()[ 0 ], 0x3fffffffu );
	EXPECT_EQ( bits.Base()[ 1 ], 0u );

	CBitVecDynamic full( 32 );
	full.Base()[ 0 ] = 0xffffffffu;
	// The count is a multiple of 32: a keep-mask built from the remainder 0 would wipe the whole
	// first word.
	full.Resize( 60 );
	EXPECT_EQ( full.Base()[ 0 ], 0xffffffffu ); // a full last word has no bits past the count
	EXPECT_EQ( full.Base()[ 1 ], 0u );
}

struct EnumeratorRecord
{
	const char *m_pName;
	int64_t m_nValue;
	const void *m_pMetadata;
};

TEST( FindEntryByKey64, FindsTheFirstEnumeratorWithTheValue )
{
	// The record type is spelled out because it cannot be deduced from nullptr.
	EXPECT_EQ( FindEntryByKey64<EnumeratorRecord>( 0, nullptr, 0 ), nullptr );
	// B and C share a value to show that the first one wins. The low 32 bits of D's value are
	// zero, so a comparison cut to 32 bits would return A.
	const EnumeratorRecord records[] = { { "A", 0, nullptr }, { "B", -7, nullptr }, { "C", -7, nullptr }, { "D", 1ll << 40, nullptr } };
	EXPECT_STREQ( FindEntryByKey64( 4, records, -7 )->m_pName, "B" );
	EXPECT_STREQ( FindEntryByKey64( 4, records, 1ll << 40 )->m_pName, "D" );
	EXPECT_EQ( FindEntryByKey64( 4, records, 5 ), nullptr );
	// D lies just past the given count and must not be reached.
	EXPECT_EQ( FindEntryByKey64( 3, records, 1ll << 40 ), nullptr );
}

} // namespace
