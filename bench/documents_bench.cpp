// Documents: building and tearing down a document of about one million nodes in an arena, against the same tree
// of std::map / std::vector / std::variant nodes; member lookups in document order (position hint) and at random.
#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/documents/ov3.h"

namespace
{

// One record: a table of 7 members, 4 child tables of 2 members in an array, 2 texts in an array: 22 nodes.
constexpr int NODES_PER_RECORD = 22;
// The division rounds down: 45,454 records of 22 nodes make 999,988 nodes, not counting the root
// and the record array.
constexpr int RECORDS = 1000000 / NODES_PER_RECORD;

const COV3MemberName k_Records = OV3_MEMBER_NAME( "m_Records" );
const COV3MemberName k_Id = OV3_MEMBER_NAME( "m_nId" );
const COV3MemberName k_Name = OV3_MEMBER_NAME( "m_Name" );
const COV3MemberName k_Description = OV3_MEMBER_NAME( "m_Description" );
const COV3MemberName k_Weight = OV3_MEMBER_NAME( "m_flWeight" );
const COV3MemberName k_Enabled = OV3_MEMBER_NAME( "m_bEnabled" );
const COV3MemberName k_Children = OV3_MEMBER_NAME( "m_Children" );
const COV3MemberName k_Tags = OV3_MEMBER_NAME( "m_Tags" );
const COV3MemberName k_Index = OV3_MEMBER_NAME( "m_nIndex" );
const COV3MemberName k_Value = OV3_MEMBER_NAME( "m_flValue" );
// Lists the members in the order BuildRecord inserts them, which the in-order lookup needs. The
// keys arrays of the Std lookups repeat this order, and the literal 7 in the lookup benchmarks is
// its length, so a new member means changing all of them.
const COV3MemberName *const k_RecordMembers[] = { &k_Id, &k_Name, &k_Description, &k_Weight, &k_Enabled, &k_Children, &k_Tags };

// The builders index these with i & 3 and i & 1, so the arrays must keep four and two entries.
const char *const k_Names[] = { "alpha", "beta", "gamma", "delta" };
const char *const k_Descriptions[] = { "a description long enough to be owned", "another text that is kept on the heap" };

// Every value follows from i, so both builders can make equal trees. Record 5 gets the name
// "beta", the second description, weight 1.25, enabled true and the tags "tag" and "gamma".
void BuildRecord( Orvane3 *pRecord, int i )
{
	pRecord->MakeEmptyTable();
	pRecord->InsertMember( k_Id )->SetInt64( i );
	pRecord->InsertMember( k_Name )->SetString( k_Names[ i & 3 ] );
	pRecord->InsertMember( k_Description )->SetString( k_Descriptions[ i & 1 ] );
	pRecord->InsertMember( k_Weight )->SetDouble( i * 0.25 );
	pRecord->InsertMember( k_Enabled )->SetBool( i & 1 );
	Orvane3 *pChildren = pRecord->InsertMember( k_Children );
	for ( int c = 0; c < 4; ++c )
	{
		// Neither the array nor the child is given its type first: the code relies on
		// ArrayAddToTail and InsertMember to turn a fresh node into an array or a table.
		Orvane3 *pChild = pChildren->ArrayAddToTail();
		pChild->InsertMember( k_Index )->SetInt64( c );
		pChild->InsertMember( k_Value )->SetDouble( c * 1.5 );
	}
	Orvane3 *pTags = pRecord->InsertMember( k_Tags );
	pTags->ArrayAddToTail()->SetString( "tag" );
	pTags->ArrayAddToTail()->SetString( k_Names[ ( i + 1 ) & 3 ] );
}

void BuildDocument( Orvane3 *pRoot )
{
	Orvane3 *pRecords = pRoot->InsertMember( k_Records );
	// All elements are made before their pointers are fetched, so the array does not change size
	// while the loop uses them.
	pRecords->SetArrayCount( RECORDS );
	OV3ArrayElements_t records = pRecords->GetArrayElements();
	for ( int i = 0; i < RECORDS; ++i )
		BuildRecord( records.m_ppElements[ i ], i );
}

// The same tree in standard containers.
struct StdNode;
typedef std::map<std::string, StdNode> StdTable;
typedef std::vector<StdNode> StdArray;
// A node reaches its children through a map or vector that stores them elsewhere, which is what
// lets the type refer to itself. With monostate first, a default-made node is empty.
struct StdNode
{
	std::variant<std::monostate, bool, int64_t, double, std::string, StdTable, StdArray> m_Value;
};

// Mirrors BuildRecord value for value; a change to one must be made in the other, or the timings
// compare different trees.
void BuildStdRecord( StdNode &record, int i )
{
	StdTable &t = record.m_Value.emplace<StdTable>();
	t[ "m_nId" ].m_Value = int64_t( i );
	// The explicit std::string picks the variant's text alternative; under the first C++17 rules a
	// bare const char * would convert to bool instead.
	t[ "m_Name" ].m_Value = std::string( k_Names[ i & 3 ] );
	t[ "m_Description" ].m_Value = std::string( k_Descriptions[ i & 1 ] );
	t[ "m_flWeight" ].m_Value = i * 0.25;
	t[ "m_bEnabled" ].m_Value = bool( i & 1 );
	StdArray &children = t[ "m_Children" ].m_Value.emplace<StdArray>();
	for ( int c = 0; c < 4; ++c )
	{
		// The next emplace_back may move the vector's elements, so this reference is good only
		// within its own pass of the loop.
		StdTable &child = children.emplace_back().m_Value.emplace<StdTable>();
		child[ "m_nIndex" ].m_Value = int64_t( c );
		child[ "m_flValue" ].m_Value = c * 1.5;
	}
	StdArray &tags = t[ "m_Tags" ].m_Value.emplace<StdArray>();
	tags.emplace_back().m_Value = std::string( "tag" );
	tags.emplace_back().m_Value = std::string( k_Names[ ( i + 1 ) & 3 ] );
}

void BuildStdDocument( StdNode &root )
{
	StdTable &t = root.m_Value.emplace<StdTable>();
	StdArray &records = t[ "m_Records" ].m_Value.emplace<StdArray>();
	// Sized up front, so records are built in place and never moved by growth.
	records.resize( RECORDS );
	for ( int i = 0; i < RECORDS; ++i )
		BuildStdRecord( records[ size_t( i ) ], i );
}

// Times the whole life of a document: making the arena, filling it, purging it and deleting it.
void BM_Build1MNodes_Arena( benchmark::State &state )
{
	for ( auto _ : state )
	{
		COV3Arena *pArena = new COV3Arena;
		BuildDocument( pArena->Root() );
		benchmark::DoNotOptimize( pArena->Root() );
		pArena->Purge();
		delete pArena;
	}
	state.SetItemsProcessed( state.iterations() * RECORDS * NODES_PER_RECORD );
}
BENCHMARK( BM_Build1MNodes_Arena )->Name( "documents/Build1MNodes/Arena" )->Unit( benchmark::kMillisecond );

void BM_Build1MNodes_FreeStanding( benchmark::State &state )
{
	for ( auto _ : state )
	{
		// The same builder on a node outside any arena. InitNull has to come before the first
		// write, and ReleaseValue puts the teardown inside the timing, as Purge does for the
		// arena.
		Orvane3 root;
		root.InitNull();
		BuildDocument( &root );
		benchmark::DoNotOptimize( &root );
		root.ReleaseValue();
	}
	state.SetItemsProcessed( state.iterations() * RECORDS * NODES_PER_RECORD );
}
BENCHMARK( BM_Build1MNodes_FreeStanding )->Name( "documents/Build1MNodes/FreeStanding" )->Unit( benchmark::kMillisecond );

void BM_Build1MNodes_Std( benchmark::State &state )
{
	for ( auto _ : state )
	{
		StdNode *pRoot = new StdNode;
		BuildStdDocument( *pRoot );
		benchmark::DoNotOptimize( pRoot );
		// Deleting the root destroys the whole tree recursively, the counterpart of Purge in the
		// arena version.
		delete pRoot;
	}
	state.SetItemsProcessed( state.iterations() * RECORDS * NODES_PER_RECORD );
}
BENCHMARK( BM_Build1MNodes_Std )->Name( "documents/Build1MNodes/Std" )->Unit( benchmark::kMillisecond );

// Purge alone, after a build outside the timing.
void BM_Purge1MNodes_Arena( benchmark::State &state )
{
	for ( auto _ : state )
	{
		// The clock is stopped for the build and again for deleting the arena, leaving Purge alone
		// in the result. The timer must be running again at the end of the body, since the next
		// pass begins by pausing it.
		state.PauseTiming();
		COV3Arena *pArena = new COV3Arena;
		BuildDocument( pArena->Root() );
		state.ResumeTiming();
		pArena->Purge();
		state.PauseTiming();
		delete pArena;
		state.ResumeTiming();
	}
}
BENCHMARK( BM_Purge1MNodes_Arena )->Name( "documents/Purge1MNodes/Arena" )->Unit( benchmark::kMillisecond );

void BM_Destroy1MNodes_Std( benchmark::State &state )
{
	for ( auto _ : state )
	{
		state.PauseTiming();
		StdNode *pRoot = new StdNode;
		BuildStdDocument( *pRoot );
		state.ResumeTiming();
		// The delete is all there is to measure, so no second pause is needed.
		delete pRoot;
	}
}
BENCHMARK( BM_Destroy1MNodes_Std )->Name( "documents/Destroy1MNodes/Std" )->Unit( benchmark::kMillisecond );

// ---- Lookups ----

struct ArenaDocument
{
	COV3Arena m_Arena;
	ArenaDocument() { BuildDocument( m_Arena.Root() ); }
	// Searches the root on each call, so the benchmarks fetch the array once before their loops.
	Orvane3 *Records() { return m_Arena.Root()->FindMember( k_Records ); }
};
struct StdDocument
{
	StdNode m_Root;
	StdDocument() { BuildStdDocument( m_Root ); }
	// Throws if the member is absent or holds another type, so a tree built wrongly stops here
	// instead of being timed.
	StdArray &Records() { return std::get<StdArray>( std::get<StdTable>( m_Root.m_Value ).at( "m_Records" ).m_Value ); }
};

// Built at first use, ahead of the timing loop, and shared by the in-order and random lookups,
// which only read it. It is never deleted, so the reference holds until the program ends and no
// teardown runs at exit.
ArenaDocument &SharedArenaDocument()
{
	static ArenaDocument *s_pDocument = new ArenaDocument;
	return *s_pDocument;
}
StdDocument &SharedStdDocument()
{
	static StdDocument *s_pDocument = new StdDocument;
	return *s_pDocument;
}

// Every member of every record, in the order written, carrying one hint per record.
void BM_LookupInOrder_Arena( benchmark::State &state )
{
	OV3ArrayElements_t records = SharedArenaDocument().Records()->GetArrayElements();
	for ( auto _ : state )
	{
		int64_t nSum = 0;
		for ( Orvane3 *pRecord : records )
		{
			// Starts again at 0 for each record, because m_nId, the first name looked up, is also
			// the first member inserted.
			uint32_t nHint = 0;
			// The result of FindMember is used without a null test, so each listed name has to
			// exist in each record.
			for ( const COV3MemberName *pName : k_RecordMembers )
				nSum += pRecord->FindMember( *pName, nHint )->GetType();
		}
		benchmark::DoNotOptimize( nSum );
	}
	// One pass makes 45,454 * 7 = 318,178 lookups.
	state.SetItemsProcessed( state.iterations() * RECORDS * 7 );
}
BENCHMARK( BM_LookupInOrder_Arena )->Name( "documents/LookupInOrder/Arena" )->Unit( benchmark::kMillisecond );

void BM_LookupInOrder_Std( benchmark::State &state )
{
	StdArray &records = SharedStdDocument().Records();
	// Made once, before the loop, so that building key strings is not counted as lookup time.
	static const std::string keys[] = { "m_nId", "m_Name", "m_Description", "m_flWeight", "m_bEnabled", "m_Children", "m_Tags" };
	for ( auto _ : state )
	{
		int64_t nSum = 0;
		for ( StdNode &record : records )
		{
			StdTable &t = std::get<StdTable>( record.m_Value );
			// index() stands in for GetType: it reads the node that was found. The two sides' sums
			// need not agree; they only keep the lookups from being optimized away.
			for ( const std::string &key : keys )
				nSum += int64_t( t.find( key )->second.m_Value.index() );
		}
		benchmark::DoNotOptimize( nSum );
	}
	state.SetItemsProcessed( state.iterations() * RECORDS * 7 );
}
BENCHMARK( BM_LookupInOrder_Std )->Name( "documents/LookupInOrder/Std" )->Unit( benchmark::kMillisecond );

// Random records, random members (the hint misses: short linear scans).
std::vector<std::pair<int, int>> RandomProbes()
{
	// The fixed seed gives both sides the same 1,048,576 probes in the same order.
	std::mt19937 rng( 7 );
	std::vector<std::pair<int, int>> probes( 1 << 20 );
	// Braces evaluate left to right, so the record is drawn first and the member second in each
	// pair.
	for ( auto &p : probes )
		p = { int( rng() % RECORDS ), int( rng() % 7 ) };
	return probes;
}

void BM_LookupRandomRecords_Arena( benchmark::State &state )
{
	OV3ArrayElements_t records = SharedArenaDocument().Records()->GetArrayElements();
	const std::vector<std::pair<int, int>> probes = RandomProbes();
	for ( auto _ : state )
	{
		int64_t nSum = 0;
		for ( const auto &p : probes )
			nSum += records.m_ppElements[ p.first ]->FindMember( *k_RecordMembers[ p.second ] )->GetType();
		benchmark::DoNotOptimize( nSum );
	}
	state.SetItemsProcessed( state.iterations() * int64_t( probes.size() ) );
}
BENCHMARK( BM_LookupRandomRecords_Arena )->Name( "documents/LookupRandomRecords/Arena" )->Unit( benchmark::kMillisecond );

void BM_LookupRandomRecords_Std( benchmark::State &state )
{
	StdArray &records = SharedStdDocument().Records();
	// p.second indexes this array here and k_RecordMembers on the arena side, so the positions
	// must match: 3 is m_flWeight in both.
	static const std::string keys[] = { "m_nId", "m_Name", "m_Description", "m_flWeight", "m_bEnabled", "m_Children", "m_Tags" };
	const std::vector<std::pair<int, int>> probes = RandomProbes();
	for ( auto _ : state )
	{
		int64_t nSum = 0;
		for ( const auto &p : probes )
			nSum += int64_t( std::get<StdTable>( records[ size_t( p.first ) ].m_Value ).find( keys[ p.second ] )->second.m_Value.index() );
		benchmark::DoNotOptimize( nSum );
	}
	state.SetItemsProcessed( state.iterations() * int64_t( probes.size() ) );
}
BENCHMARK( BM_LookupRandomRecords_Std )->Name( "documents/LookupRandomRecords/Std" )->Unit( benchmark::kMillisecond );

// One large table (hash index) looked up at random.
constexpr int LARGE_TABLE = 100000;

// Position i stands for "member_i" in both name lists, so one random index asks both tables for
// the same member.
struct LargeTables
{
	COV3Arena m_Arena;
	StdTable m_Std;
	std::vector<std::string> m_Names;
	std::vector<COV3MemberName> m_MemberNames;
	LargeTables()
	{
		for ( int i = 0; i < LARGE_TABLE; ++i )
			m_Names.push_back( "member_" + std::to_string( i ) );
		// A second loop, so that m_Names is complete before c_str() is taken: a later push_back
		// could move the strings.
		for ( const std::string &name : m_Names )
		{
			m_MemberNames.push_back( COV3MemberName::FromText( name.c_str() ) );
			m_Arena.Root()->InsertMember( m_MemberNames.back() )->SetInt64( 1 );
			m_Std[ name ].m_Value = int64_t( 1 );
		}
	}
};
LargeTables &SharedLargeTables()
{
	static LargeTables *s_pTables = new LargeTables;
	return *s_pTables;
}
// About a million draws over 100,000 members, so each is looked up roughly ten times per pass.
std::vector<int> RandomMembers()
{
	std::mt19937 rng( 11 );
	std::vector<int> members( 1 << 20 );
	for ( int &m : members )
		m = int( rng() % LARGE_TABLE );
	return members;
}

// The arena's root is itself the large table. The member names were made in the constructor, so
// turning text into names is not timed.
void BM_LookupRandomLargeTable_Arena( benchmark::State &state )
{
	LargeTables &tables = SharedLargeTables();
	const std::vector<int> members = RandomMembers();
	Orvane3 *pRoot = tables.m_Arena.Root();
	for ( auto _ : state )
	{
		int64_t nSum = 0;
		for ( int m : members )
			nSum += pRoot->FindMember( tables.m_MemberNames[ size_t( m ) ] )->GetType();
		benchmark::DoNotOptimize( nSum );
	}
	state.SetItemsProcessed( state.iterations() * int64_t( members.size() ) );
}
BENCHMARK( BM_LookupRandomLargeTable_Arena )->Name( "documents/LookupRandomLargeTable/Arena" )->Unit( benchmark::kMillisecond );

// A balanced tree of 100,000 keys is about 17 levels deep, and each comparison first passes the
// seven characters "member_" that all keys share.
void BM_LookupRandomLargeTable_Std( benchmark::State &state )
{
	LargeTables &tables = SharedLargeTables();
	const std::vector<int> members = RandomMembers();
	for ( auto _ : state )
	{
		int64_t nSum = 0;
		for ( int m : members )
			nSum += int64_t( tables.m_Std.find( tables.m_Names[ size_t( m ) ] )->second.m_Value.index() );
		benchmark::DoNotOptimize( nSum );
	}
	state.SetItemsProcessed( state.iterations() * int64_t( members.size() ) );
}
BENCHMARK( BM_LookupRandomLargeTable_Std )->Name( "documents/LookupRandomLargeTable/Std" )->Unit( benchmark::kMillisecond );

} // namespace

// Supplies main, which runs everything the BENCHMARK lines registered. It stands outside the
// unnamed namespace because a main inside one would not be the program's entry point.
BENCHMARK_MAIN();
