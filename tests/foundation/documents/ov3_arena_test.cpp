/*
 * Tests how a document arena hands out, recycles and releases the memory behind its nodes, tables
 * and arrays. Nodes come from slot clusters, the first of them embedded in the arena; table and
 * array storage comes from pools of its own, from reserved linear buffers or from the heap. The
 * tests build content through the root node and compare allocator records, cluster lists and live
 * block counts with numbers worked out from the slot counts. Later tests cover the source
 * locations kept for pooled nodes and the applier that fills them from lists. A spy has to exist
 * before the allocations it is meant to record.
 */
#include <string>
#include <vector>

#include "ov3_testing.h"
#include "testkit.h"

namespace
{

using ov3test::BookkeepingHolds;
using ov3test::FreeNode;
using ov3test::N;
using ov3test::LiveBlocks;
using testkit::AllocatorCall;
using testkit::AllocatorSpy;

// Each comparison adds 0 or 1, so the sum counts page allocations of exactly nSize bytes. The size
// tells the cluster kinds apart, so an array cluster made on the way does not disturb a count of
// node clusters.
int TaggedAllocs( const AllocatorSpy &spy, size_t nSize )
{
	int n = 0;
	for ( const AllocatorCall &call : spy.Calls() )
		n += call.m_Kind == AllocatorCall::ALLOC_TAGGED && call.m_nSize == nSize && call.m_nTag == MEMTAG_PAGE_ALLOC;
	return n;
}

// There is no size check here, so a released cluster of any kind counts. Callers clear the spy
// just before the step they measure to keep earlier releases out of the number.
int TaggedFrees( const AllocatorSpy &spy )
{
	int n = 0;
	for ( const AllocatorCall &call : spy.Calls() )
		n += call.m_Kind == AllocatorCall::FREE_TAGGED && call.m_nTag == MEMTAG_PAGE_FREE;
	return n;
}

// The inner scope ends before the last check, so the final count covers the arena's destructor as
// well as its constructor.
TEST( OV3Arena, NewArenaHasANullRootAndAllocatesNothing )
{
	AllocatorSpy spy;
	{
		COV3Arena arena;
		Orvane3 *pRoot = arena.Root();
		EXPECT_EQ( pRoot, arena.Root() );
		EXPECT_TRUE( pRoot->IsNull() );
		EXPECT_EQ( pRoot->GetSubtype(), OV3_SUBTYPE_NULL );
		EXPECT_FALSE( pRoot->IsFreeStanding() );
		EXPECT_EQ( pRoot->GetClusterIndex(), 0u );
		EXPECT_EQ( pRoot->GetArena(), &arena );
		// The root itself occupies a slot, so an empty arena shows 1 used slot, not 0. Later tests
		// use this as their baseline.
		EXPECT_EQ( arena.FirstCluster()->m_nUsed, 1 );
		EXPECT_FALSE( arena.FirstCluster()->IsHeapBlock() );
		EXPECT_EQ( arena.GetFlags(), COV3Arena::FLAG_HAS_ROOT );
	}
	EXPECT_EQ( spy.Count( AllocatorCall::ALLOC ) + spy.Count( AllocatorCall::REALLOC ) + spy.Count( AllocatorCall::ALLOC_TAGGED ), 0 );
}

// A small document of tables, arrays, numbers and texts.
void BuildSmallDocument( Orvane3 *pRoot )
{
	// The document needs 1 root, 4 members, 5 items and 2 members per item, 20 nodes in total,
	// well under the 253 slots of the embedded cluster.
	pRoot->InsertMember( N( "m_nVersion" ) )->SetInt32( 3 );
	// Five characters fit inside the node, so this text adds no heap block to the count in the
	// next test.
	pRoot->InsertMember( N( "m_Name" ) )->SetString( "short" );
	Orvane3 *pList = pRoot->InsertMember( N( "m_Items" ) );
	for ( int i = 0; i < 5; ++i )
	{
		Orvane3 *pItem = pList->ArrayAddToTail();
		pItem->InsertMember( N( "m_nId" ) )->SetInt32( i );
		pItem->InsertMember( N( "m_flWeight" ) )->SetDouble( i * 0.5 );
	}
	float pos[ 3 ] = { 1, 2, 3 };
	pRoot->InsertMember( N( "m_vPos" ) )->SetFloat32Array( 3, pos );
}

TEST( OV3Arena, SmallDocumentAllocatesNoNodeOneByOne )
{
	AllocatorSpy spy;
	{
		COV3Arena arena;
		BuildSmallDocument( arena.Root() );
		// Counted before anything else allocates (the spy records every call, the test's own too).
		int nHeap = 0, nSingleNodes = 0;
		for ( const AllocatorCall &call : spy.Calls() )
		{
			// A node allocated on its own would show as a plain allocation of exactly this size,
			// as the test of free-standing children below confirms.
			nSingleNodes += call.m_Kind == AllocatorCall::ALLOC && call.m_nSize == sizeof( Orvane3 );
			// Reallocations count as well, so a block that grew in steps would push the total
			// above the expected 5.
			nHeap += call.m_Kind == AllocatorCall::ALLOC || call.m_Kind == AllocatorCall::REALLOC;
		}
		EXPECT_EQ( nSingleNodes, 0 ) << "a node allocated by itself";
		EXPECT_EQ( TaggedAllocs( spy, OV3_NODE_CLUSTER_BYTES ), 0 ) << "the first cluster lives in the arena";
		// Table storage of all six tables shares one table-storage cluster; the one array one array-storage cluster.
		EXPECT_EQ( TaggedAllocs( spy, OV3_TABLE_CLUSTER_BYTES ), 1 );
		EXPECT_EQ( TaggedAllocs( spy, OV3_ARRAY_CLUSTER_BYTES ), 1 );
		// Everything else: the symbol table's four blocks for the interned member names and the packed float block.
		EXPECT_EQ( nHeap, 5 );
		EXPECT_TRUE( BookkeepingHolds( arena ) );
	}
	// Checked after the scope has destroyed the arena, when the page clusters it took must have
	// been given back.
	EXPECT_EQ( spy.Count( AllocatorCall::ALLOC_TAGGED ), spy.Count( AllocatorCall::FREE_TAGGED ) );
}

// Follows the embedded cluster from partly used to full and back, while a heap cluster appears and
// vanishes. A cluster is on one list while it has room and on the other when it is full.
TEST( OV3Arena, ClustersMoveBetweenListsAndHeapClustersGoWhenEmpty )
{
	AllocatorSpy spy;
	COV3Arena arena;
	Orvane3 *pRoot = arena.Root();
	// The nodes made below are tracked in a local vector, not as elements of this array, so the
	// test has to give them back itself.
	pRoot->SetArrayCount( 0 );
	std::vector<Orvane3 *> nodes;
	for ( int i = 0; i < 252; ++i )
		nodes.push_back( COV3Arena::AllocNode( pRoot, OV3_TYPE_INT ) );
	// 253 slots less the one held by the root leave 252, so the loop takes the last slot and the
	// cluster leaves this list.
	EXPECT_EQ( arena.ClustersWithFreeSlots( OV3_CLUSTER_NODES ).Count(), 0 );
	EXPECT_EQ( arena.FullClusters( OV3_CLUSTER_NODES ).m_pHead, arena.FirstCluster() ) << "252 children fill the first cluster";
	EXPECT_EQ( TaggedAllocs( spy, OV3_NODE_CLUSTER_BYTES ), 0 );

	Orvane3 *pExtra = COV3Arena::AllocNode( pRoot, OV3_TYPE_DOUBLE );
	EXPECT_EQ( TaggedAllocs( spy, OV3_NODE_CLUSTER_BYTES ), 1 );
	const COV3ClusterHeader *pHeap = arena.ClustersWithFreeSlots( OV3_CLUSTER_NODES ).m_pHead;
	ASSERT_NE( pHeap, nullptr );
	EXPECT_TRUE( pHeap->IsHeapBlock() );
	EXPECT_EQ( pHeap->SlotCount(), 253 );
	EXPECT_EQ( pHeap->m_nUsed, 1 );
	EXPECT_EQ( pExtra->GetCluster(), pHeap );
	// No subtype was passed, so the default for the type is used.
	EXPECT_EQ( pExtra->GetSubtype(), OV3_SUBTYPE_FLOAT64 );

	spy.Clear();
	// pExtra and pHeap both dangle after this call, because the cluster's memory goes with its
	// last node.
	COV3Arena::FreeNode( pRoot, pExtra );
	EXPECT_EQ( TaggedFrees( spy ), 1 ) << "the heap cluster is released with its last node";
	EXPECT_EQ( arena.ClustersWithFreeSlots( OV3_CLUSTER_NODES ).Count(), 0 );

	COV3Arena::FreeNode( pRoot, nodes[ 100 ] );
	EXPECT_EQ( arena.ClustersWithFreeSlots( OV3_CLUSTER_NODES ).m_pHead, arena.FirstCluster() ) << "a full cluster with a free slot is back";
	EXPECT_EQ( arena.FullClusters( OV3_CLUSTER_NODES ).Count(), 0 );
	// The freed slot is the next one handed out.
	Orvane3 *pReused = COV3Arena::AllocNode( pRoot, OV3_TYPE_TABLE );
	EXPECT_EQ( pReused, nodes[ 100 ] );
	// The slot held an int before. Type and subtype must come from the new request, not from what
	// the slot last held.
	EXPECT_EQ( pReused->GetSubtype(), OV3_SUBTYPE_TABLE );
	EXPECT_TRUE( pReused->IsTable() );
	nodes[ 100 ] = pReused;
	for ( Orvane3 *p : nodes )
		COV3Arena::FreeNode( pRoot, p );
	EXPECT_EQ( arena.FirstCluster()->m_nUsed, 1 );
	EXPECT_TRUE( BookkeepingHolds( arena ) );
}

// The parent decides where a child lives: without an arena behind the parent, the child is a heap
// allocation of its own.
TEST( OV3Arena, ChildOfAFreeStandingParentIsAFreeStandingHeapNode )
{
	// FreeNode here is the test helper that holds a free-standing node; COV3Arena::FreeNode below
	// is the release call. The helper is made before the spy so that its own allocation stays out
	// of the counts.
	FreeNode parent;
	AllocatorSpy spy;
	Orvane3 *p = COV3Arena::AllocNode( parent.Get(), OV3_TYPE_STRING, OV3_SUBTYPE_DEFAULT );
	EXPECT_TRUE( p->IsFreeStanding() );
	EXPECT_EQ( p->GetArena(), nullptr );
	// A string node starts in its inline form, which needs no text block, so the node itself is
	// the single allocation.
	EXPECT_EQ( p->GetType(), OV3_TYPE_STRING_INLINE );
	EXPECT_EQ( p->GetSubtype(), OV3_SUBTYPE_STRING );
	ASSERT_EQ( spy.Count( AllocatorCall::ALLOC ), 1 );
	EXPECT_EQ( spy.Calls()[ 0 ].m_nSize, sizeof( Orvane3 ) );
	COV3Arena::FreeNode( parent.Get(), p );
	EXPECT_EQ( spy.Count( AllocatorCall::FREE ), 1 );
	COV3Arena::FreeNode( parent.Get(), nullptr ); // nothing
}

TEST( OV3Arena, NodesFreedThroughTheWrongParentAreFatal )
{
	COV3Arena arena;
	FreeNode parent;
	Orvane3 *pPooled = COV3Arena::AllocNode( arena.Root(), OV3_TYPE_INT );
	// A null parent stands for "no arena" and gives a free-standing node.
	Orvane3 *pFree = COV3Arena::AllocNode( nullptr, OV3_TYPE_INT );
	EXPECT_NE( testkit::ExpectFatal( [ & ] { COV3Arena::FreeNode( parent.Get(), pPooled ); } ).find( "FreeNode" ), std::string::npos );
	EXPECT_NE( testkit::ExpectFatal( [ & ] { COV3Arena::FreeNode( arena.Root(), pFree ); } ).find( "FreeNode" ), std::string::npos );
	COV3Arena other;
	EXPECT_NE( testkit::ExpectFatal( [ & ] { COV3Arena::FreeNode( other.Root(), pPooled ); } ).find( "FreeNode" ), std::string::npos );
	// The three refused calls must have left both nodes intact, since they are released here
	// through their proper parents.
	COV3Arena::FreeNode( arena.Root(), pPooled );
	COV3Arena::FreeNode( nullptr, pFree );
}

TEST( OV3Arena, StoragePoolSlotsReturnToTheirClusters )
{
	AllocatorSpy spy;
	COV3Arena arena;
	Orvane3 *pRoot = arena.Root();
	// 70 elements will need 64 + 6 table slots, one full cluster and a second with 6 in use.
	// Together with the root they are 71 nodes, which still fit in the embedded node cluster.
	pRoot->SetArrayCount( 70 );
	OV3ArrayElements_t elements = pRoot->GetArrayElements();
	for ( Orvane3 *p : elements )
		p->MakeEmptyTable();
	EXPECT_EQ( TaggedAllocs( spy, OV3_TABLE_CLUSTER_BYTES ), 2 ) << "64 table slots per cluster";
	EXPECT_EQ( arena.FullClusters( OV3_CLUSTER_TABLES ).Count(), 1 );
	EXPECT_EQ( arena.ClustersWithFreeSlots( OV3_CLUSTER_TABLES ).m_pHead->m_nUsed, 6 );
	EXPECT_TRUE( BookkeepingHolds( arena ) );

	// Table storage of the first cluster goes back one slot at a time.
	const COV3ClusterHeader *pFull = arena.FullClusters( OV3_CLUSTER_TABLES ).m_pHead;
	COV3Table *pFirst = elements.m_ppElements[ 0 ]->GetTable();
	EXPECT_EQ( pFirst->m_nPoolIndex, 0 );
	EXPECT_EQ( pFirst->Capacity(), 8u );
	// Slot 0 starts right behind the 48-byte cluster header.
	EXPECT_EQ( reinterpret_cast<const char *>( pFirst ) - 48, reinterpret_cast<const char *>( pFull ) );
	// Replacing the table by an int gives its storage slot back, so the full cluster drops to 63
	// used slots and joins the cluster that has 6.
	elements.m_ppElements[ 0 ]->SetInt64( 1 );
	EXPECT_EQ( arena.FullClusters( OV3_CLUSTER_TABLES ).Count(), 0 );
	EXPECT_EQ( arena.ClustersWithFreeSlots( OV3_CLUSTER_TABLES ).Count(), 2 );
	EXPECT_EQ( arena.ClustersWithFreeSlots( OV3_CLUSTER_TABLES ).m_pHead, pFull ) << "pushed at the head";
	EXPECT_TRUE( BookkeepingHolds( arena ) );

	spy.Clear();
	// Elements 64 to 69 hold the 6 used slots of the second cluster, so the last SetNull empties
	// it.
	for ( int i = 64; i < 70; ++i )
		elements.m_ppElements[ i ]->SetNull();
	EXPECT_EQ( TaggedFrees( spy ), 1 ) << "the second table cluster emptied";
	EXPECT_EQ( arena.ClustersWithFreeSlots( OV3_CLUSTER_TABLES ).Count(), 1 );

	// Arrays: 32 slots of 64 bytes per cluster (the root's 70 element pointers live on a heap block).
	spy.Clear();
	// These elements still hold tables. Turning them into arrays returns 32 table slots and takes
	// the 32 slots of one array cluster, which is therefore full at once.
	for ( int i = 1; i <= 32; ++i )
		elements.m_ppElements[ i ]->SetArrayCount( 3 );
	EXPECT_EQ( TaggedAllocs( spy, OV3_ARRAY_CLUSTER_BYTES ), 1 );
	EXPECT_EQ( arena.FullClusters( OV3_CLUSTER_ARRAYS ).Count(), 1 );
	COV3Array *pArray = elements.m_ppElements[ 1 ]->GetArrayStorage();
	EXPECT_EQ( pArray->Capacity(), 6u );
	EXPECT_EQ( pArray->m_nSlotIndex, 0 );
	// An index of -1 marks storage outside the pool: 70 pointers do not fit in a slot with room
	// for 6.
	EXPECT_EQ( pRoot->GetArrayStorage()->m_nSlotIndex, -1 );
	EXPECT_TRUE( BookkeepingHolds( arena ) );
	// Takes down the arrays in elements 1 to 32 and the tables still in 33 to 63, which empties
	// one array cluster and one table cluster. These are the two tagged frees counted at the end.
	pRoot->SetNull();
	EXPECT_EQ( arena.ClustersWithFreeSlots( OV3_CLUSTER_ARRAYS ).Count() + arena.FullClusters( OV3_CLUSTER_ARRAYS ).Count(), 0 );
	EXPECT_EQ( arena.ClustersWithFreeSlots( OV3_CLUSTER_TABLES ).Count() + arena.FullClusters( OV3_CLUSTER_TABLES ).Count(), 0 );
	EXPECT_EQ( arena.ClustersWithFreeSlots( OV3_CLUSTER_NODES ).Count(), 1 );
	EXPECT_EQ( arena.FirstCluster()->m_nUsed, 1 );
	EXPECT_EQ( spy.Count( AllocatorCall::FREE_TAGGED ), 2 );
}

TEST( OV3Arena, LinearBuffersServeStorageUntilFullAndPurgeWalksThem )
{
	const int64_t nBefore = LiveBlocks();
	{
		COV3Arena arena;
		// The sums come to 80 and 272 bytes. The array room is sized so that the storage of a and
		// b fits and that of c does not, while the table room serves both the root and d.
		arena.ReserveLinearBuffers( 8 + 16 + 8 * 3 + 32, 40 + 8 + 24 + 200 );
		Orvane3 *pRoot = arena.Root();
		pRoot->SetTypeWithCapacity( OV3_TYPE_TABLE, OV3_SUBTYPE_TABLE, 0 );
		COV3Table *pRootTable = pRoot->GetTable();
		EXPECT_TRUE( arena.LinearTableBuffer().Contains( pRootTable ) );
		EXPECT_EQ( pRootTable->m_nPoolIndex, -1 );
		EXPECT_EQ( pRootTable->Capacity(), 0u );
		// A carved table with capacity 0 costs 40 bytes, the first term of the table sum above.
		EXPECT_EQ( arena.LinearTableBuffer().m_nUsed, 40u );

		Orvane3 *pA = pRoot->InsertMember( N( "a" ) ); // grows the root table onto the heap
		// The table object stays in the linear buffer and its members move, so pRootTable remains
		// valid across the growth.
		EXPECT_TRUE( pRootTable->IsOnHeap() );
		EXPECT_EQ( pRootTable->Capacity(), 8u );
		pA->SetTypeWithCapacity( OV3_TYPE_ARRAY, OV3_SUBTYPE_ARRAY, 3 );
		COV3Array *pArray = pA->GetArrayStorage();
		EXPECT_TRUE( arena.LinearArrayBuffer().Contains( pArray ) );
		EXPECT_EQ( pArray->Capacity(), 3u );
		EXPECT_EQ( pArray->m_nSlotIndex, -1 );
		pA->SetArrayCount( 10 ); // moves the element pointers to the heap
		EXPECT_TRUE( pArray->IsOnHeap() );

		Orvane3 *pB = pRoot->InsertMember( N( "b" ) );
		pB->SetArrayCount( 0 );
		EXPECT_TRUE( arena.LinearArrayBuffer().Contains( pB->GetArrayStorage() ) );
		EXPECT_EQ( pB->GetArrayStorage()->Capacity(), 0u );
		Orvane3 *pC = pRoot->InsertMember( N( "c" ) );
		pC->SetArrayCount( 0 );
		EXPECT_FALSE( arena.LinearArrayBuffer().Contains( pC->GetArrayStorage() ) ) << "the room ran out: a pool slot";
		EXPECT_GE( pC->GetArrayStorage()->m_nSlotIndex, 0 );

		Orvane3 *pD = pRoot->InsertMember( N( "d" ) );
		pD->SetTypeWithCapacity( OV3_TYPE_TABLE, OV3_SUBTYPE_TABLE, 3 );
		EXPECT_TRUE( arena.LinearTableBuffer().Contains( pD->GetTable() ) );
		EXPECT_EQ( pD->GetTable()->Capacity(), 3u );
		// 20 members exceed the carved capacity of 3, which forces the table's members onto the
		// heap, and the long texts add heap blocks of their own.
		for ( int i = 0; i < 20; ++i )
			pD->InsertMember( N( ( "m" + std::to_string( i ) ) ) )->SetString( "a text long enough to own" );
		EXPECT_TRUE( pD->GetTable()->IsOnHeap() );
		EXPECT_TRUE( BookkeepingHolds( arena ) );

		// Releasing storage carved from a buffer resets it in place; the block is not reclaimed.
		const uint32_t nUsed = arena.LinearArrayBuffer().m_nUsed;
		// pArray can still be read afterwards because the buffer keeps its memory. The heap block
		// with the grown pointers is dropped and the capacity falls back to the 3 it was carved
		// with.
		pA->SetNull();
		EXPECT_EQ( arena.LinearArrayBuffer().m_nUsed, nUsed );
		EXPECT_FALSE( pArray->IsOnHeap() );
		EXPECT_EQ( pArray->Capacity(), 3u );
		EXPECT_EQ( pArray->Count(), 0 );
		// The rest (heap member blocks of both carved tables) is left for Purge.
	}
	// The arena's destructor has run by now. Equality shows that it also found the heap blocks
	// hanging from storage carved out of the linear buffers.
	EXPECT_EQ( LiveBlocks(), nBefore );
}

TEST( OV3Arena, PurgeReleasesEverythingExactlyOnceAndLeavesANullRoot )
{
	const int64_t nBefore = LiveBlocks();
	COV3Arena arena;
	arena.ReserveLinearBuffers( 256, 512 );
	Orvane3 *pRoot = arena.Root();
	// Each of the six storage forms gets 50 members. Cases 1 and 2 add 600 and 500 nodes, so with
	// 300 members and the root there are 1401 nodes, which need at least six clusters of 253.
	for ( int i = 0; i < 300; ++i )
	{
		Orvane3 *p = pRoot->InsertMember( N( ( "member_" + std::to_string( i ) ) ) );
		switch ( i % 6 )
		{
		case 0:
			p->SetString( "a string of more than seven bytes" );
			break;
		case 1:
			for ( int j = 0; j < 12; ++j )
				p->ArrayAddToTail()->SetStringInterned( ( "elem" + std::to_string( j ) ).c_str() );
			break;
		case 2:
			for ( int j = 0; j < 10; ++j )
				p->InsertMember( N( ( "k" + std::to_string( j ) ) ) )->SetBlob( "bytes", 5 );
			break;
		case 3:
		{
			int32_t values[ 20 ] = {};
			p->SetInt32Array( 20, values );
			break;
		}
		case 4:
		{
			// Passing true below hands this block to the node, so it has to come from the
			// allocator the node frees with. Purge releases it, not the test.
			char *pBytes = static_cast<char *>( MemAlloc_AllocFunc( 3 ) );
			p->SetExternalBlob( pBytes, 3, true );
			break;
		}
		default:
			p->SetDouble( i );
		}
	}
	arena.EnableSourceLocations();
	pRoot->FindMember( N( "member_1" ) )->SetSourceLocation( "file.vzelto", 3, 4 );
	// A table of this size carries a hash index, one more allocation that Purge has to find.
	ASSERT_NE( pRoot->GetTable()->HashIndex(), nullptr );
	EXPECT_TRUE( BookkeepingHolds( arena ) );
	// Cases 0, 3 and 4 alone own 150 blocks, so the bound proves real heap use without fixing an
	// exact number.
	EXPECT_GT( LiveBlocks(), nBefore + 100 );

	// Pointers to members are stale after this call, so the checks that follow start again from
	// the arena.
	arena.Purge();
	EXPECT_EQ( LiveBlocks(), nBefore ) << "nothing is left after Purge";
	EXPECT_TRUE( arena.Root()->IsNull() );
	EXPECT_EQ( arena.GetSymbolTable().GetNumStrings(), 0 );
	// Purge drops the linear buffers and turns location tracking off, so a reused arena has to ask
	// for both again.
	EXPECT_EQ( arena.LinearArrayBuffer().Capacity(), 0u );
	EXPECT_FALSE( arena.TracksSourceLocations() );
	EXPECT_TRUE( BookkeepingHolds( arena ) );

	// The purged arena takes a new document, and purges again.
	BuildSmallDocument( arena.Root() );
	EXPECT_TRUE( BookkeepingHolds( arena ) );
	// The second call in a row meets an already empty arena and must not release anything twice.
	arena.Purge();
	arena.Purge();
	EXPECT_EQ( LiveBlocks(), nBefore );
}

TEST( OV3Arena, SourceLocationsAreInternedAndClearedWithTheirNode )
{
	COV3Arena arena;
	Orvane3 *pRoot = arena.Root();
	Orvane3 *pEarly = pRoot->InsertMember( N( "early" ) );
	pEarly->SetSourceLocation( "a.txt", 1, 2 ); // not tracked yet: nothing
	EXPECT_FALSE( pEarly->GetSourceLocation( nullptr, nullptr, nullptr ) );

	arena.EnableSourceLocations();
	EXPECT_TRUE( arena.TracksSourceLocations() );
	pEarly->SetSourceLocation( "a.txt", 10, 20 );
	int32_t nLine, nColumn;
	const char *pFile;
	ASSERT_TRUE( pEarly->GetSourceLocation( &nLine, &nColumn, &pFile ) );
	EXPECT_EQ( nLine, 10 );
	EXPECT_EQ( nColumn, 20 );
	EXPECT_STREQ( pFile, "a.txt" );
	Orvane3 *pOther = pRoot->InsertMember( N( "other" ) );
	pOther->SetSourceLocation( "a.txt", 5, 6 );
	const char *pOtherFile = nullptr;
	pOther->GetSourceLocation( nullptr, nullptr, &pOtherFile );
	EXPECT_EQ( pOtherFile, pFile ) << "one interned file name";
	pOther->SetSourceLocation( "", 7, 8 );
	pOther->GetSourceLocation( &nLine, &nColumn, &pOtherFile );
	EXPECT_EQ( nLine, 7 );
	EXPECT_EQ( pOtherFile, nullptr ) << "an empty name stores no file";

	// Clusters made after tracking started get records too.
	pRoot->SetArrayCount( 300 );
	// The embedded cluster has room for 252 elements beside the root, so element 299 must lie in a
	// heap cluster made after tracking began.
	Orvane3 *pLate = pRoot->GetArrayElement( 299 );
	ASSERT_TRUE( pLate->GetCluster()->IsHeapBlock() );
	pLate->SetSourceLocation( "b.txt", 1, 1 );
	EXPECT_TRUE( pLate->GetSourceLocation( nullptr, nullptr, nullptr ) );
	COV3LocationRecord *pRecord = COV3Arena::GetLocationRecord( pLate );
	ASSERT_NE( pRecord, nullptr );
	pRecord->m_AttachedTexts.Insert( 7, CBufferString( "attached" ) );

	// A freed node's record is cleared before its slot is reused.
	Orvane3 *pElement = pRoot->GetArrayElement( 0 );
	pElement->SetSourceLocation( "c.txt", 9, 9 );
	COV3LocationRecord *pElementRecord = COV3Arena::GetLocationRecord( pElement );
	pElementRecord->m_AttachedTexts.Insert( 1, CBufferString( "gone soon" ) );
	// The record pointers taken above stay readable because element 0 sits in the embedded
	// cluster, which does not go away with its elements.
	pRoot->SetArrayCount( 0 );
	EXPECT_EQ( pElementRecord->m_nLine, 0 );
	EXPECT_EQ( pElementRecord->m_pFile, nullptr );
	EXPECT_EQ( pElementRecord->m_AttachedTexts.Count(), 0 );

	// Free-standing nodes have no location.
	FreeNode n;
	n->SetSourceLocation( "x", 1, 1 );
	EXPECT_FALSE( n->GetSourceLocation( &nLine, nullptr, nullptr ) );
	// A failed read still writes the outputs it was given: nLine held 7 and is now 0.
	EXPECT_EQ( nLine, 0 );
}

// A location list document {names, files, lines, columns} of n entries.
struct LocationLists
{
	COV3Arena m_Arena;
	// These point into m_Arena, so an applier made from this object must not outlive it.
	Orvane3 *m_pNames, *m_pFiles, *m_pLines, *m_pColumns;
	LocationLists( const std::vector<int> &files, const std::vector<int> &lines, const std::vector<int> &columns )
	{
		Orvane3 *pRoot = m_Arena.Root();
		m_pNames = pRoot->InsertMember( N( "names" ) );
		m_pNames->ArrayAddToTail()->SetString( "first.txt" );
		m_pNames->ArrayAddToTail()->SetString( "second.txt" );
		m_pFiles = pRoot->InsertMember( N( "files" ) );
		// Short int lists like these are stored packed, so the applier has to read packed arrays
		// here, while the names form a generic array.
		m_pFiles->SetInt32Array( int32_t( files.size() ), files.data() );
		m_pLines = pRoot->InsertMember( N( "lines" ) );
		m_pLines->SetInt32Array( int32_t( lines.size() ), lines.data() );
		m_pColumns = pRoot->InsertMember( N( "columns" ) );
		m_pColumns->SetInt32Array( int32_t( columns.size() ), columns.data() );
	}
	// The three zeros start the walk at the first entry with nothing accumulated yet.
	COV3LocationApplier Applier( int nEntries ) { return { nEntries, 0, 0, 0, m_pNames, m_pFiles, m_pLines, m_pColumns }; }
};

TEST( OV3Arena, LocationApplierWalksInPreOrderWithDeltas )
{
	// Document: root table {a: [x, y], b: 1} in pre-order root, a, x, y, b.
	COV3Arena doc;
	// Tracking has to be on before the applier runs, since untracked nodes drop the location set
	// on them.
	doc.EnableSourceLocations();
	Orvane3 *pRoot = doc.Root();
	Orvane3 *pA = pRoot->InsertMember( N( "a" ) );
	pA->ArrayAddToTail()->SetInt64( 1 );
	pA->ArrayAddToTail()->SetInt64( 2 );
	pRoot->InsertMember( N( "b" ) )->SetInt64( 3 );

	LocationLists lists( { 0, 0, 1, 1, 0 }, { 3, 0, 2, 1, -4 }, { 1, 4, 0, 0, 2 } );
	COV3LocationApplier applier = lists.Applier( 5 );
	// One call covers the node and everything below it, using one entry per node, so five nodes
	// move m_nNextEntry to 5.
	ASSERT_TRUE( applier.ApplyNext( pRoot ) );
	EXPECT_EQ( applier.m_nNextEntry, 5 );
	struct Expected
	{
		Orvane3 *m_pNode;
		int m_nLine, m_nColumn;
		const char *m_pFile;
	} expected[] = {
		{ pRoot, 3, 1, "first.txt" }, { pA, 3, 5, "first.txt" }, { pA->GetArrayElement( 0 ), 5, 5, "second.txt" },
		{ pA->GetArrayElement( 1 ), 6, 5, "second.txt" }, { pRoot->FindMember( N( "b" ) ), 2, 7, "first.txt" },
	};
	for ( const Expected &e : expected )
	{
		int32_t nLine, nColumn;
		const char *pFile;
		ASSERT_TRUE( e.m_pNode->GetSourceLocation( &nLine, &nColumn, &pFile ) );
		EXPECT_EQ( nLine, e.m_nLine );
		EXPECT_EQ( nColumn, e.m_nColumn );
		EXPECT_STREQ( pFile, e.m_pFile );
	}

	// More nodes than entries: false. Fewer nodes: true, with entries left over.
	COV3LocationApplier shortApplier = lists.Applier( 4 );
	// Root, a, x and y use up the four entries and nothing is left for b.
	EXPECT_FALSE( shortApplier.ApplyNext( pRoot ) );
	COV3LocationApplier subtree = lists.Applier( 5 );
	EXPECT_TRUE( subtree.ApplyNext( pA ) );
	EXPECT_EQ( subtree.m_nNextEntry, 3 );
	// A file index that names no file stops the walk.
	LocationLists bad( { 0, 2 }, { 1, 1 }, { 1, 1 } );
	// Two names make 0 and 1 the valid indexes. Node a takes entry 0, and its first element then
	// fails on index 2.
	COV3LocationApplier badApplier = bad.Applier( 2 );
	EXPECT_FALSE( badApplier.ApplyNext( pA ) );
	// Lists shorter than the entry count are not read past.
	COV3LocationApplier overlong = lists.Applier( 9 );
	FreeNode leaf;
	// A free-standing leaf keeps no location but still consumes an entry per call, so five calls
	// reach the end of the lists although 9 entries were announced.
	for ( int i = 0; i < 5; ++i )
		EXPECT_TRUE( overlong.ApplyNext( leaf.Get() ) );
	EXPECT_FALSE( overlong.ApplyNext( leaf.Get() ) );
	EXPECT_EQ( overlong.m_nNextEntry, 5 );
}

TEST( OV3Arena, LayoutOfClustersAndRecords )
{
	EXPECT_EQ( sizeof( COV3NodeCluster ), 4096u );
	// Each block is a 48-byte header plus its slots: 48 + 253 * 16 = 4096, 48 + 32 * 64 = 2096 and
	// 48 + 64 * 192 = 12336.
	EXPECT_EQ( g_OV3ClusterKinds[ OV3_CLUSTER_NODES ].m_nSlots, 253 );
	EXPECT_EQ( g_OV3ClusterKinds[ OV3_CLUSTER_ARRAYS ].m_nBlockSize, 2096 );
	EXPECT_EQ( g_OV3ClusterKinds[ OV3_CLUSTER_TABLES ].m_nBlockSize, 12336 );
	COV3Arena arena;
	// The root is slot 0 of the embedded cluster, so it follows 32 bytes of the arena and the
	// cluster's 48-byte header.
	EXPECT_EQ( reinterpret_cast<char *>( arena.Root() ) - reinterpret_cast<char *>( &arena ), 32 + 48 );
	EXPECT_EQ( arena.FirstCluster()->m_pArena, &arena );
	EXPECT_EQ( arena.FirstCluster()->m_nSlotCount, 253 ) << "bit 31 clear: the embedded cluster";
}

} // namespace
