#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_map>

#include "foundation/utlhashtable.h"
#include "testkit.h"

namespace
{

using testkit::AllocatorCall;
using testkit::AllocatorSpy;

// Keys that are their own hash, so tests can place entries in chosen buckets.
typedef CUtlHashTable<uint32_t, int32_t, CUtlHashIdentity> IdentityTable;

// A weak hash that piles keys into few buckets (long runs, many relocations), keeping the high hash bits apart.
struct ClumpingHash
{
	uint32_t operator()( uint32_t nKey ) const { return ( nKey % 7 ) | ( ( nKey & 0xff00 ) << 22 ); }
};

// Checks the table's structure: counts, home slots, run order and run-end marks, and that every entry is found
// with the right previous index.
template <typename Table> ::testing::AssertionResult RunInvariantHolds( const Table &table )
{
	const uint32_t nBuckets = table.BucketCount();
	const int nSlots = table.SlotCount();
	if ( nBuckets == 0 )
		return table.Count() == 0 ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "entries without buckets";
	if ( ( nBuckets & ( nBuckets - 1 ) ) != 0 || int64_t( nBuckets ) > nSlots )
		return ::testing::AssertionFailure() << "bad bucket count " << nBuckets;
	const uint32_t nMask = nBuckets - 1;
	int nOccupied = 0;
	std::vector<bool> isHome( nBuckets, false );
	for ( int i = 0; i < nSlots; ++i )
	{
		uint32_t w = table.ControlWord( i );
		if ( w & UTL_HASH_EMPTY )
		{
			if ( w != UTL_HASH_EMPTY )
				return ::testing::AssertionFailure() << "empty slot " << i << " word " << std::hex << w;
			continue;
		}
		if ( uint32_t( i ) >= nBuckets )
			return ::testing::AssertionFailure() << "entry beyond the buckets at " << i;
		++nOccupied;
		isHome[ w & nMask ] = true;
	}
	if ( nOccupied != table.Count() )
		return ::testing::AssertionFailure() << nOccupied << " occupied slots for count " << table.Count();
	// Walk every run from its home to its last mark. Entries lying past their run's last mark would be missed, so
	// the runs must cover every occupied slot.
	int nCovered = 0;
	for ( uint32_t home = 0; home < nBuckets; ++home )
	{
		if ( !isHome[ home ] )
			continue;
		uint32_t wHome = table.ControlWord( int( home ) );
		if ( ( wHome & UTL_HASH_EMPTY ) || ( wHome & nMask ) != home )
			return ::testing::AssertionFailure() << "home slot " << home << " does not hold its bucket";
		int nPrevSlot = -1;
		for ( uint32_t d = 0;; ++d )
		{
			if ( d >= nBuckets )
				return ::testing::AssertionFailure() << "bucket " << home << " has no last mark";
			uint32_t j = ( home + d ) & nMask;
			uint32_t w = table.ControlWord( int( j ) );
			if ( ( w & UTL_HASH_EMPTY ) || ( w & nMask ) != home )
				continue;
			++nCovered;
			int nPrev = -2;
			int nFound = table.Find( table.Key( int( j ) ), w & UTL_HASH_BITS, &nPrev );
			if ( nFound != int( j ) )
				return ::testing::AssertionFailure() << "entry at " << j << " found at " << nFound;
			if ( nPrev != nPrevSlot )
				return ::testing::AssertionFailure() << "previous of " << j << " is " << nPrev << ", expected " << nPrevSlot;
			nPrevSlot = int( j );
			if ( w & UTL_HASH_LAST_IN_RUN )
				break;
		}
	}
	if ( nCovered != nOccupied )
		return ::testing::AssertionFailure() << nOccupied - nCovered << " entries lie outside their runs";
	return ::testing::AssertionSuccess();
}

TEST( UtlHashTable, BucketCountGrowsAtThreeQuarters )
{
	IdentityTable table;
	EXPECT_EQ( table.BucketCount(), 0u );
	EXPECT_EQ( table.Find( 5 ), -1 ); // no storage to touch
	table.Insert( 1000, 0 );
	EXPECT_EQ( table.BucketCount(), 32u );
	EXPECT_EQ( table.SlotCount(), 32 );
	for ( uint32_t k = 1; k < 24; ++k )
		table.Insert( 1000 + k * 13, int( k ) );
	EXPECT_EQ( table.Count(), 24 );
	EXPECT_EQ( table.BucketCount(), 32u ); // 32 * 3 is not below 24 * 4
	table.Insert( 5000, 24 );
	EXPECT_EQ( table.BucketCount(), 64u );
	EXPECT_TRUE( RunInvariantHolds( table ) );
	for ( uint32_t k = 0; k < 24; ++k )
		EXPECT_EQ( table.Element( table.Find( 1000 + k * 13 ) ), int( k ) );
}

TEST( UtlHashTable, LaterEntryOfABucketTakesTheHomeSlot )
{
	IdentityTable table;
	int a = table.Insert( 5, 1 );
	EXPECT_EQ( a, 5 );
	EXPECT_EQ( table.ControlWord( 5 ), 5u | UTL_HASH_LAST_IN_RUN );
	int b = table.Insert( 37, 2 ); // 37 & 31 == 5
	EXPECT_EQ( b, 5 );
	EXPECT_EQ( table.ControlWord( 5 ), 37u );
	EXPECT_EQ( table.ControlWord( 6 ), 5u | UTL_HASH_LAST_IN_RUN );
	EXPECT_EQ( table.Find( 5 ), 6 );
	EXPECT_EQ( table.Find( 37 ), 5 );
	EXPECT_EQ( table.Element( 6 ), 1 );

	// Key 6 belongs in slot 6, which holds an entry of bucket 5: that entry moves on.
	EXPECT_EQ( table.Insert( 6, 3 ), 6 );
	EXPECT_EQ( table.ControlWord( 6 ), 6u | UTL_HASH_LAST_IN_RUN );
	EXPECT_EQ( table.ControlWord( 7 ), 5u | UTL_HASH_LAST_IN_RUN );
	EXPECT_EQ( table.Find( 5 ), 7 );
	EXPECT_TRUE( RunInvariantHolds( table ) );
}

// A value taken from one of the table's own entries survives the insertion moving that entry: by relocation out of
// the new key's home slot, or by the rehash that releases the old block.
TEST( UtlHashTable, InsertingAValueOfItsOwnEntriesCopiesItFirst )
{
	typedef CUtlHashTable<uint32_t, std::string, CUtlHashIdentity> TextTable;
	const std::string longValue( 100, 'v' ); // on the heap, so a moved-from or released source reads differently
	struct Case
	{
		const char *m_pWhat;
		uint32_t m_nFillers; // entries inserted before the aliasing insertion
		uint32_t m_nNewKey;
	};
	const Case cases[] = {
		{ "relocated out of the home slot", 0, 37 }, // 37 & 31 == 5, the home of the source entry
		{ "moved by the rehash", 23, 5000 },         // the 25th entry grows 32 buckets to 64
	};
	for ( const Case &c : cases )
	{
		TextTable table;
		table.Insert( 5, longValue );
		for ( uint32_t k = 0; k < c.m_nFillers; ++k )
			table.Insert( 100 + k, std::to_string( k ) );
		const uint32_t nBuckets = table.BucketCount();
		table.Insert( c.m_nNewKey, table.Element( table.Find( 5 ) ) );
		EXPECT_EQ( table.BucketCount() != nBuckets, c.m_nFillers > 0 ) << c.m_pWhat;
		EXPECT_EQ( table.Element( table.Find( c.m_nNewKey ) ), longValue ) << c.m_pWhat;
		EXPECT_EQ( table.Element( table.Find( 5 ) ), longValue ) << c.m_pWhat;
		EXPECT_TRUE( RunInvariantHolds( table ) ) << c.m_pWhat;
	}
}

TEST( UtlHashTable, RemovalKeepsHomeSlotsAndRunMarks )
{
	IdentityTable table;
	table.Insert( 5, 1 );
	table.Insert( 37, 2 );
	table.Insert( 69, 3 );
	// 69 heads the run, then 5, then 37 (last).
	EXPECT_EQ( table.Find( 69 ), 5 );
	EXPECT_EQ( table.Find( 5 ), 6 );
	EXPECT_EQ( table.Find( 37 ), 7 );
	EXPECT_EQ( table.ControlWord( 7 ), 37u | UTL_HASH_LAST_IN_RUN );

	EXPECT_TRUE( table.Remove( 69 ) ); // the head: the next entry of the run moves home
	EXPECT_EQ( table.Find( 5 ), 5 );
	EXPECT_EQ( table.ControlWord( 6 ), UTL_HASH_EMPTY );
	EXPECT_TRUE( RunInvariantHolds( table ) );

	EXPECT_TRUE( table.Remove( 37 ) ); // the last: the mark moves to the previous entry
	EXPECT_EQ( table.ControlWord( 5 ), 5u | UTL_HASH_LAST_IN_RUN );
	EXPECT_FALSE( table.Remove( 37 ) );
	EXPECT_TRUE( RunInvariantHolds( table ) );

	// A gap inside a run (left by removing an entry that is neither home nor last): an entry that ends the run and
	// is moved into the gap hands the last mark to the run's entry behind the gap.
	IdentityTable gap;
	for ( uint32_t k : { 5u, 37u, 69u, 101u } )
		gap.Insert( k, int( k ) );
	// Slots 5..8: 101, 5, 37, 69 (last).
	EXPECT_EQ( gap.Find( 69 ), 8 );
	EXPECT_TRUE( gap.Remove( 5 ) );
	EXPECT_EQ( gap.ControlWord( 6 ), UTL_HASH_EMPTY );
	EXPECT_TRUE( RunInvariantHolds( gap ) );
	EXPECT_EQ( gap.Insert( 8, 8 ), 8 ); // slot 8 held 69, which moves into the gap
	EXPECT_EQ( gap.Find( 69 ), 6 );
	EXPECT_EQ( gap.ControlWord( 6 ), 69u );
	EXPECT_EQ( gap.ControlWord( 7 ), 37u | UTL_HASH_LAST_IN_RUN );
	EXPECT_TRUE( RunInvariantHolds( gap ) );
	for ( uint32_t k : { 37u, 69u, 101u, 8u } )
		EXPECT_EQ( gap.Element( gap.Find( k ) ), int( k ) );
}

TEST( UtlHashTable, HashesDifferingAboveBit29AreToldApartByTheKey )
{
	IdentityTable table;
	const uint32_t a = 9, b = 9 | 0x40000000u, c = 9 | 0x80000000u;
	table.Insert( a, 1 );
	table.Insert( b, 2 );
	table.Insert( c, 3 );
	EXPECT_EQ( table.ControlWord( table.Find( b ) ) & UTL_HASH_BITS, 9u );
	EXPECT_EQ( table.Element( table.Find( a ) ), 1 );
	EXPECT_EQ( table.Element( table.Find( b ) ), 2 );
	EXPECT_EQ( table.Element( table.Find( c ) ), 3 );
	EXPECT_EQ( table.Insert( b, 99 ), table.Find( b ) ); // insert unique returns the existing slot
	EXPECT_EQ( table.Element( table.Find( b ) ), 2 );
	EXPECT_TRUE( RunInvariantHolds( table ) );
}

// Inserts, removals, lookups and rehashes in random order, checked against std::unordered_map.
template <typename THash> void RandomOperationsAgainstReference( uint32_t nSeed, uint32_t nKeyRange, int nSteps )
{
	std::mt19937 rng( nSeed );
	CUtlHashTable<uint32_t, std::string, THash> table;
	std::unordered_map<uint32_t, std::string> ref;
	for ( int step = 0; step < nSteps; ++step )
	{
		uint32_t key = rng() % nKeyRange;
		uint32_t op = rng() % 100;
		if ( op < 55 )
		{
			std::string value = std::to_string( key ) + "#" + std::to_string( step );
			int i = table.Insert( key, value );
			ref.emplace( key, value );
			ASSERT_EQ( table.Element( i ), ref.at( key ) );
		}
		else if ( op < 90 )
		{
			ASSERT_EQ( table.Remove( key ), ref.erase( key ) == 1 ) << key;
		}
		else if ( op < 99 )
		{
			int i = table.Find( key );
			auto it = ref.find( key );
			ASSERT_EQ( i >= 0, it != ref.end() ) << key;
			if ( i >= 0 )
			{
				ASSERT_EQ( table.Element( i ), it->second );
			}
		}
		else
		{
			table.Rehash( rng() % 512 );
		}
		ASSERT_EQ( table.Count(), int( ref.size() ) );
		if ( step < 2000 || step % 8 == 0 || op >= 99 )
		{
			ASSERT_TRUE( RunInvariantHolds( table ) ) << "step " << step;
		}
	}
	ASSERT_TRUE( RunInvariantHolds( table ) );
	std::set<uint32_t> seen;
	for ( int i = table.FirstIndex(); i >= 0; i = table.NextIndex( i ) )
	{
		EXPECT_TRUE( seen.insert( table.Key( i ) ).second );
		EXPECT_EQ( table.Element( i ), ref.at( table.Key( i ) ) );
	}
	EXPECT_EQ( seen.size(), ref.size() );
}

TEST( UtlHashTable, RandomOperationsKeepTheRunInvariant )
{
	RandomOperationsAgainstReference<CUtlHashDefault<uint32_t>>( 1, 3000, 12000 );
	RandomOperationsAgainstReference<ClumpingHash>( 2, 400, 8000 );
	RandomOperationsAgainstReference<CUtlHashIdentity>( 3, 64, 4000 );
}

TEST( UtlHashTable, RemoveAllKeepsStorageAndPurgeReleasesIt )
{
	CUtlHashTable<uint32_t, std::string> table;
	for ( uint32_t k = 0; k < 40; ++k )
		table.Insert( k, std::string( 40, char( 'a' + k % 26 ) ) );
	const uint32_t nBuckets = table.BucketCount();
	{
		AllocatorSpy spy;
		table.RemoveAll();
		EXPECT_EQ( table.Count(), 0 );
		EXPECT_EQ( table.BucketCount(), nBuckets );
		EXPECT_EQ( spy.Count( AllocatorCall::FREE ), 40 ); // the strings only
	}
	for ( int i = 0; i < table.SlotCount(); ++i )
		EXPECT_EQ( table.ControlWord( i ), UTL_HASH_EMPTY );
	table.Insert( 7, std::string( 40, 's' ) );
	{
		AllocatorSpy spy;
		table.Purge();
		EXPECT_EQ( spy.Count( AllocatorCall::FREE ), 2 ); // the string and the entry block
	}
	EXPECT_EQ( table.BucketCount(), 0u );
	EXPECT_EQ( table.Find( 7 ), -1 );
	table.Insert( 8, "eight" );
	EXPECT_EQ( table.BucketCount(), 32u );
	EXPECT_TRUE( RunInvariantHolds( table ) );
}

TEST( UtlHashTable, LockedTableDoesNotGrowAndRefusesToOverfill )
{
	IdentityTable table;
	table.Rehash( 8 ); // the minimum of 32 holds
	EXPECT_EQ( table.BucketCount(), 32u );
	table.SetLocked( true );
	for ( uint32_t k = 0; k < 32; ++k )
		table.Insert( k * 7 + 1, int( k ) );
	EXPECT_EQ( table.BucketCount(), 32u );
	EXPECT_EQ( table.Count(), 32 );
	EXPECT_TRUE( RunInvariantHolds( table ) );
	EXPECT_EQ( table.Find( 1000 ), -1 ); // a miss in a full table ends
	std::string message = testkit::ExpectFatal( [ & ] { table.Insert( 1000, 0 ); } );
	EXPECT_NE( message.find( "32 buckets" ), std::string::npos ) << message;
	EXPECT_EQ( table.Count(), 32 );
	EXPECT_TRUE( RunInvariantHolds( table ) );
}

TEST( UtlHashTable, TextKeysCompareByContentAndNullIsEmpty )
{
	CUtlHashTable<const char *, int> table;
	std::string sin = "CZeltoMathlib::Sin";
	table.Insert( "CZeltoMathlib::Sin", 1 );
	table.Insert( "", 2 );
	EXPECT_EQ( table.Element( table.Find( sin.c_str() ) ), 1 );
	EXPECT_EQ( table.Element( table.Find( nullptr ) ), 2 );
	EXPECT_EQ( table.Find( "czeltomathlib::sin" ), -1 );
}

TEST( HashFunctions, PublishedFormsGiveStableValues )
{
	static_assert( HashInt32Jenkins( 0 ) == 0x6b4ed927u );
	static_assert( HashInt32Jenkins( 1 ) == 0xb48681b6u );
	static_assert( HashInt32Jenkins( 0xdeadbeefu ) == 0x7ff0eadau );
	static_assert( HashInt64Wang( 0 ) == 0xf01bca90u );
	static_assert( HashInt64Wang( 1 ) == 0xb794f8ceu );
	static_assert( HashInt64Wang( 0x123456789abcdef0ull ) == 0xd9f20f7fu );
	EXPECT_EQ( HashStringFNV1a( "" ), 0xba96a1cdu );
	EXPECT_EQ( HashStringFNV1a( nullptr ), 0xba96a1cdu );
	EXPECT_EQ( HashStringFNV1a( "a" ), 0xb654304cu );
	EXPECT_EQ( HashStringFNV1a( "CZeltoMathlib::Sin" ), 0x211137d4u );
	EXPECT_EQ( CUtlHashDefault<int64_t>()( 1 ), HashInt64Wang( 1 ) );
	EXPECT_EQ( CUtlHashDefault<int32_t>()( -1 ), HashInt32Jenkins( 0xffffffffu ) );
}

} // namespace
