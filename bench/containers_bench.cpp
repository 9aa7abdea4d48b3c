// The module's containers and name tokens beside their standard peers, in one run:
//  - CUtlHashTable against std::unordered_map and absl::flat_hash_map: insert, hit and miss with 1,000,000 random
//    32-bit integer keys (Jenkins hash) and with 100,000 name tokens (the token is its own hash);
//  - CUtlMap against std::map: insert and find with 1,000,000 random keys;
//  - MakeStringToken throughput in bytes per second.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#if defined( ZELTO_HAVE_ABSL )
#include <absl/container/flat_hash_map.h>
#endif

#include "foundation/stringtoken.h"
#include "foundation/utlhashtable.h"
#include "foundation/utlmap.h"
#include "foundation/utlsymboltablelarge.h"

namespace
{

// Each count is also the number of timed operations per iteration, since the loops below walk a
// whole key list once per pass.
constexpr size_t INT_KEY_COUNT = 1000000;
constexpr size_t TOKEN_KEY_COUNT = 100000;
constexpr size_t TREE_KEY_COUNT = 1000000;

// Holds the input of one table comparison. The inserted keys have no repeats and share nothing
// with the miss keys; BM_Find depends on both, as it expects each hit probe to be found and no
// miss probe to be.
struct KeySet
{
	std::vector<uint32_t> m_Keys;      // insertion order
	std::vector<uint32_t> m_HitOrder;  // the same keys, shuffled
	std::vector<uint32_t> m_MissKeys;  // keys not in the set
};

// The lists come by value so that the callers can move them in. m_HitOrder is copied from m_Keys
// before the shuffle, so it holds the same keys in another order, and the fixed seed repeats that
// order from run to run.
KeySet MakeKeySet( std::vector<uint32_t> keys, std::vector<uint32_t> missKeys, uint32_t nSeed )
{
	KeySet set;
	set.m_Keys = std::move( keys );
	set.m_HitOrder = set.m_Keys;
	std::mt19937 rng( nSeed );
	std::shuffle( set.m_HitOrder.begin(), set.m_HitOrder.end(), rng );
	set.m_MissKeys = std::move( missKeys );
	return set;
}

const KeySet &IntKeys()
{
	// Built by the first caller and shared afterwards. The benchmarks ask for the set ahead of
	// their timing loop, so making it is not measured.
	static const KeySet s_Set = [] {
		std::mt19937 rng( 1 );
		std::unordered_set<uint32_t> seen;
		std::vector<uint32_t> keys, miss;
		while ( keys.size() < INT_KEY_COUNT )
		{
			uint32_t k = rng();
			// A repeated draw is skipped and the loop goes on until the count is full. Repeats do
			// occur: a million draws from 2^32 values give about 116 of them.
			if ( seen.insert( k ).second )
				keys.push_back( k );
		}
		// The same seen set carries on here, which keeps an inserted key from being drawn again as
		// a miss.
		while ( miss.size() < INT_KEY_COUNT )
		{
			uint32_t k = rng();
			if ( seen.insert( k ).second )
				miss.push_back( k );
		}
		return MakeKeySet( std::move( keys ), std::move( miss ), 2 );
	}();
	return s_Set;
}

// Tokens of member-like names ("m_nValue123", "m_flSpeed_7", ...); colliding tokens are dropped.
const KeySet &TokenKeys()
{
	static const KeySet s_Set = [] {
		static const char *const s_Prefixes[] = { "m_n", "m_fl", "m_b", "m_p", "m_vec", "m_h", "m_sz", "m_Graph" };
		static const char *const s_Words[] = { "Value", "Speed", "Target", "Count", "Name", "Cursor", "Handle", "Index" };
		std::unordered_set<uint32_t> seen;
		std::vector<uint32_t> keys, miss;
		char szName[ 64 ];
		// The loop ends on the number of tokens kept, not on i, so a dropped collision costs one
		// more name and the set still reaches its full size.
		for ( int i = 0; keys.size() < TOKEN_KEY_COUNT; ++i )
		{
			// The prefix changes with each i and the word with each eighth, e.g. i = 9 gives
			// "m_flSpeed9" and i = 10 gives "m_bSpeed10". The 64 pairs then repeat, and the number
			// at the end keeps the names distinct.
			snprintf( szName, sizeof( szName ), "%s%s%d", s_Prefixes[ i % 8 ], s_Words[ ( i / 8 ) % 8 ], i );
			uint32_t k = MakeStringToken( szName );
			if ( seen.insert( k ).second )
				keys.push_back( k );
		}
		// The tables see only tokens, so a different name is not enough for a miss: its token must
		// be new to seen as well.
		for ( int i = 0; miss.size() < TOKEN_KEY_COUNT; ++i )
		{
			snprintf( szName, sizeof( szName ), "m_Missing%s%d", s_Words[ i % 8 ], i );
			uint32_t k = MakeStringToken( szName );
			if ( seen.insert( k ).second )
				miss.push_back( k );
		}
		return MakeKeySet( std::move( keys ), std::move( miss ), 3 );
	}();
	return s_Set;
}

// One adapter per table kind: Insert, Contains.
template <typename THash> struct UtlTable
{
	CUtlHashTable<uint32_t, uint32_t, THash> m_Table;
	void Insert( uint32_t k, uint32_t v ) { m_Table.Insert( k, v ); }
	// Find gives an index, and 0 is a valid one, hence >= 0 and not a test for nonzero.
	bool Contains( uint32_t k ) const { return m_Table.Find( k ) >= 0; }
};

// Uses std::hash for both key sets, while UtlTable takes its hash as a parameter.
struct StdTable
{
	std::unordered_map<uint32_t, uint32_t> m_Table;
	void Insert( uint32_t k, uint32_t v ) { m_Table.emplace( k, v ); }
	bool Contains( uint32_t k ) const { return m_Table.find( k ) != m_Table.end(); }
};

#if defined( ZELTO_HAVE_ABSL )
// Guarded by the same macro as its entry in RegisterTableBenchmarks; the two conditions must stay
// alike or the entry names a missing type.
struct AbslTable
{
	absl::flat_hash_map<uint32_t, uint32_t> m_Table;
	void Insert( uint32_t k, uint32_t v ) { m_Table.emplace( k, v ); }
	bool Contains( uint32_t k ) const { return m_Table.find( k ) != m_Table.end(); }
};
#endif

// Times filling an empty table with no reserve, so growth and rehashing are part of the result.
// The key set comes as a function pointer, which lets registration finish without building any
// keys.
template <typename TTable> void BM_Insert( benchmark::State &state, const KeySet &( *keySet )() )
{
	const KeySet &set = keySet();
	for ( auto _ : state )
	{
		auto table = std::make_unique<TTable>();
		for ( uint32_t k : set.m_Keys )
			table->Insert( k, k );
		benchmark::DoNotOptimize( table.get() );
		// The table lives on the heap so that it can be freed here, with the clock stopped, and
		// the next iteration starts from an empty one.
		state.PauseTiming();
		table.reset();
		state.ResumeTiming();
	}
	state.SetItemsProcessed( int64_t( state.iterations() ) * int64_t( set.m_Keys.size() ) );
}

// Fills the table once outside the timing, then probes it. Hits go in shuffled order, so a lookup
// does not follow the order of insertion.
template <typename TTable> void BM_Find( benchmark::State &state, const KeySet &( *keySet )(), bool bHit )
{
	const KeySet &set = keySet();
	TTable table;
	for ( uint32_t k : set.m_Keys )
		table.Insert( k, k );
	const std::vector<uint32_t> &probes = bHit ? set.m_HitOrder : set.m_MissKeys;
	for ( auto _ : state )
	{
		size_t nFound = 0;
		for ( uint32_t k : probes )
			nFound += table.Contains( k );
		benchmark::DoNotOptimize( nFound );
		// Adding up the bools counts the finds: with the integer keys a pass must give 1,000,000
		// for hits and 0 for misses.
		if ( nFound != ( bHit ? probes.size() : 0 ) )
			state.SkipWithError( "wrong lookup result" );
	}
	state.SetItemsProcessed( int64_t( state.iterations() ) * int64_t( probes.size() ) );
}

// Ordered maps.
const std::vector<int32_t> &TreeKeys()
{
	static const std::vector<int32_t> s_Keys = [] {
		std::mt19937 rng( 5 );
		std::vector<int32_t> keys( TREE_KEY_COUNT );
		// The keys are the even numbers 0 to 1,999,998, so k + 1 is absent for each key k;
		// BM_MapFind takes its misses from that.
		for ( size_t i = 0; i < keys.size(); ++i )
			keys[ i ] = int32_t( i * 2 );
		std::shuffle( keys.begin(), keys.end(), rng );
		return keys;
	}();
	return s_Keys;
}

struct UtlOrderedMap
{
	CUtlMap<int32_t, int32_t> m_Map;
	void Insert( int32_t k ) { m_Map.Insert( k, k ); }
	bool Contains( int32_t k ) const { return m_Map.Find( k ) >= 0; }
};

struct StdOrderedMap
{
	std::map<int32_t, int32_t> m_Map;
	void Insert( int32_t k ) { m_Map.emplace( k, k ); }
	bool Contains( int32_t k ) const { return m_Map.find( k ) != m_Map.end(); }
};

// The keys arrive shuffled, so new entries land all over the tree instead of at its right edge.
// Freeing the map is kept out of the timing as in BM_Insert.
template <typename TMap> void BM_MapInsert( benchmark::State &state )
{
	const std::vector<int32_t> &keys = TreeKeys();
	for ( auto _ : state )
	{
		auto map = std::make_unique<TMap>();
		for ( int32_t k : keys )
			map->Insert( k );
		benchmark::DoNotOptimize( map.get() );
		state.PauseTiming();
		map.reset();
		state.ResumeTiming();
	}
	state.SetItemsProcessed( int64_t( state.iterations() ) * int64_t( keys.size() ) );
}

template <typename TMap> void BM_MapFind( benchmark::State &state )
{
	const std::vector<int32_t> &keys = TreeKeys();
	TMap map;
	for ( int32_t k : keys )
		map.Insert( k );
	for ( auto _ : state )
	{
		size_t nFound = 0;
		// For k = 10 this finds 10 and fails on 11, two lookups per key, which is why the item
		// count below is doubled.
		for ( int32_t k : keys )
			nFound += map.Contains( k ) + map.Contains( k + 1 ); // a hit and a miss
		benchmark::DoNotOptimize( nFound );
	}
	state.SetItemsProcessed( int64_t( state.iterations() ) * int64_t( keys.size() ) * 2 );
}

// Name tokens: a mixed-case text of the given length hashed over and over.
void BM_MakeStringToken( benchmark::State &state )
{
	const size_t nLength = size_t( state.range( 0 ) );
	std::string text;
	// The literal has 26 characters, so the modulo wraps just before its terminator; a stray zero
	// byte would end the hashed text early. Length 32 gives the whole literal and then "m_flWa".
	for ( size_t i = 0; i < nLength; ++i )
		text.push_back( "m_flWaitIntervalXYZ_Cursor"[ i % 26 ] );
	for ( auto _ : state )
	{
		const char *p = text.c_str();
		// Makes the compiler treat p as changed in each iteration, so it cannot hash the text once
		// and reuse the result.
		benchmark::DoNotOptimize( p );
		benchmark::DoNotOptimize( MakeStringToken( p ) );
	}
	state.SetBytesProcessed( int64_t( state.iterations() ) * int64_t( nLength ) );
}

// The case-sensitive text hash of the symbol table, for comparison (no lower-casing).
void BM_SymbolTextHash( benchmark::State &state )
{
	const size_t nLength = size_t( state.range( 0 ) );
	std::string text( nLength, 'q' );
	for ( auto _ : state )
	{
		const char *p = text.c_str();
		benchmark::DoNotOptimize( p );
		// The strlen call is inside the timing, so the result covers finding the length as well as
		// hashing.
		benchmark::DoNotOptimize( CUtlSymbolTableLarge::HashText( p, strlen( p ) ) );
	}
	state.SetBytesProcessed( int64_t( state.iterations() ) * int64_t( nLength ) );
}

// Registers one key set for each peer, in three loops so that the report puts the peers of one
// operation side by side, e.g. "IntKeys_1M/Insert/CUtlHashTable" and then
// "IntKeys_1M/Insert/std_unordered_map".
template <typename TUtl> void RegisterTableBenchmarks( const char *pKeys, const KeySet &( *keySet )() )
{
	struct Peer
	{
		const char *m_pName;
		void ( *m_pfnInsert )( benchmark::State &, const KeySet &( * )() );
		void ( *m_pfnFind )( benchmark::State &, const KeySet &( * )(), bool );
	};
	const Peer peers[] = {
		{ "CUtlHashTable", &BM_Insert<TUtl>, &BM_Find<TUtl> },
		{ "std_unordered_map", &BM_Insert<StdTable>, &BM_Find<StdTable> },
#if defined( ZELTO_HAVE_ABSL )
		{ "absl_flat_hash_map", &BM_Insert<AbslTable>, &BM_Find<AbslTable> },
#endif
	};
	for ( const Peer &peer : peers )
		benchmark::RegisterBenchmark( ( std::string( pKeys ) + "/Insert/" + peer.m_pName ).c_str(), peer.m_pfnInsert, keySet )->Unit( benchmark::kMillisecond );
	// Hit and Miss run the same BM_Find; the last argument picks the probe list and the expected
	// count.
	for ( const Peer &peer : peers )
		benchmark::RegisterBenchmark( ( std::string( pKeys ) + "/Hit/" + peer.m_pName ).c_str(), peer.m_pfnFind, keySet, true )->Unit( benchmark::kMillisecond );
	for ( const Peer &peer : peers )
		benchmark::RegisterBenchmark( ( std::string( pKeys ) + "/Miss/" + peer.m_pName ).c_str(), peer.m_pfnFind, keySet, false )->Unit( benchmark::kMillisecond );
}

} // namespace

// Registration has to come before RunSpecifiedBenchmarks, which runs what is registered by then.
// Initialize removes the flags it knows, so an argument left over is an error and ends the program
// with 1.
int main( int argc, char **argv )
{
	RegisterTableBenchmarks<UtlTable<CUtlHashDefault<uint32_t>>>( "IntKeys_1M", &IntKeys );
	RegisterTableBenchmarks<UtlTable<CUtlHashIdentity>>( "Tokens_100k", &TokenKeys );
	benchmark::RegisterBenchmark( "Map_1M/Insert/CUtlMap", &BM_MapInsert<UtlOrderedMap> )->Unit( benchmark::kMillisecond );
	benchmark::RegisterBenchmark( "Map_1M/Insert/std_map", &BM_MapInsert<StdOrderedMap> )->Unit( benchmark::kMillisecond );
	benchmark::RegisterBenchmark( "Map_1M/Find/CUtlMap", &BM_MapFind<UtlOrderedMap> )->Unit( benchmark::kMillisecond );
	benchmark::RegisterBenchmark( "Map_1M/Find/std_map", &BM_MapFind<StdOrderedMap> )->Unit( benchmark::kMillisecond );
	// Each Arg becomes state.range( 0 ), the text length in bytes.
	benchmark::RegisterBenchmark( "MakeStringToken", &BM_MakeStringToken )->Arg( 8 )->Arg( 16 )->Arg( 32 )->Arg( 1024 );
	benchmark::RegisterBenchmark( "MurmurHash2_CaseSensitive", &BM_SymbolTextHash )->Arg( 16 )->Arg( 1024 );
	benchmark::Initialize( &argc, argv );
	if ( benchmark::ReportUnrecognizedArguments( argc, argv ) )
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
