// Helpers of the document tests: a free-standing node that releases itself, and a check of an arena's bookkeeping.
#pragma once

#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/documents/ov3.h"
#include "kovo0/memalloc.h"

namespace ov3test
{

// The member name record of a text.
inline COV3MemberName N( const char *pText ) { return COV3MemberName::FromText( pText ); }
inline COV3MemberName N( const std::string &text ) { return COV3MemberName::FromText( text.c_str() ); }

// A free-standing node on the stack.
struct FreeNode
{
	Orvane3 m_Node;
	FreeNode() { m_Node.InitNull(); }
	~FreeNode() { m_Node.ReleaseValue( OV3_RELEASE_FULL ); }
	FreeNode( const FreeNode & ) = delete;
	FreeNode &operator=( const FreeNode & ) = delete;
	Orvane3 *operator->() { return &m_Node; }
	Orvane3 *Get() { return &m_Node; }
};

inline int64_t LiveBlocks()
{
	MemAllocStats_t stats;
	MemAlloc_GetStats( &stats );
	return stats.m_nLiveBlocks;
}

// Live nodes below (and including) a node; pooled tables and arrays holding pool slots are counted too.
struct TreeCounts_t
{
	int m_nNodes = 0;
	int m_nTableSlots = 0;
	int m_nArraySlots = 0;
};

inline void CountTree( Orvane3 *pNode, TreeCounts_t &counts )
{
	++counts.m_nNodes;
	if ( COV3Table *pTable = pNode->GetTable() )
	{
		if ( pTable->m_nPoolIndex >= 0 && !pNode->IsFreeStanding() )
			++counts.m_nTableSlots;
		for ( uint32_t i = 0; i < pTable->Count(); ++i )
			CountTree( pTable->Nodes()[ i ], counts );
	}
	else if ( COV3Array *pArray = pNode->GetArrayStorage() )
	{
		if ( pArray->m_nSlotIndex >= 0 && !pNode->IsFreeStanding() )
			++counts.m_nArraySlots;
		for ( int i = 0; i < pArray->Count(); ++i )
			CountTree( pArray->Elements()[ i ], counts );
	}
}

// Checks one cluster list: every cluster belongs to the arena, its used count matches its free list, it stands in
// the right list (full clusters only in the full list), and no empty heap cluster is kept. Adds the used slots.
inline ::testing::AssertionResult CheckList( COV3Arena &arena, int nKind, bool bFull, int &nUsed, std::set<const void *> &seen )
{
	const COV3ClusterList &list = bFull ? arena.FullClusters( nKind ) : arena.ClustersWithFreeSlots( nKind );
	const int nSlotSize = g_OV3ClusterKinds[ nKind ].m_nSlotSize;
	const COV3ClusterHeader *pPrev = nullptr;
	for ( const COV3ClusterHeader *p = list.m_pHead; p; p = p->m_pNext )
	{
		if ( !seen.insert( p ).second )
			return ::testing::AssertionFailure() << "cluster in two lists (kind " << nKind << ")";
		if ( p->m_pArena != &arena )
			return ::testing::AssertionFailure() << "cluster of another arena";
		if ( p->m_pPrev != pPrev )
			return ::testing::AssertionFailure() << "broken back link";
		int nFree = 0;
		for ( const void *f = p->m_pFreeList; f; )
		{
			const ptrdiff_t nOffset = static_cast<const char *>( f ) - p->Slots();
			if ( nOffset < 0 || nOffset % nSlotSize || nOffset / nSlotSize >= p->SlotCount() )
				return ::testing::AssertionFailure() << "free slot outside its cluster";
			if ( ++nFree > p->SlotCount() )
				return ::testing::AssertionFailure() << "free list loops";
			memcpy( &f, f, sizeof( f ) );
		}
		if ( nFree + p->m_nUsed != p->SlotCount() )
			return ::testing::AssertionFailure() << "used " << p->m_nUsed << " + free " << nFree << " != " << p->SlotCount();
		if ( bFull != ( p->m_nUsed == p->SlotCount() ) )
			return ::testing::AssertionFailure() << "cluster with used " << p->m_nUsed << " in the " << ( bFull ? "full" : "free" ) << " list";
		if ( p->IsHeapBlock() && p->m_nUsed == 0 )
			return ::testing::AssertionFailure() << "empty heap cluster kept";
		nUsed += p->m_nUsed;
		pPrev = p;
	}
	if ( list.m_pTail != pPrev )
		return ::testing::AssertionFailure() << "list tail is not its last cluster";
	return ::testing::AssertionSuccess();
}

// The arena's bookkeeping agrees with the document under its root: one used node slot per live node, one table or
// array pool slot per pooled table or array holding one, and every list consistent.
inline ::testing::AssertionResult BookkeepingHolds( COV3Arena &arena )
{
	TreeCounts_t counts;
	CountTree( arena.Root(), counts );
	const int nExpected[ OV3_CLUSTER_KIND_COUNT ] = { counts.m_nNodes, counts.m_nArraySlots, counts.m_nTableSlots };
	std::set<const void *> seen;
	for ( int nKind = 0; nKind < OV3_CLUSTER_KIND_COUNT; ++nKind )
	{
		int nUsed = 0;
		for ( bool bFull : { false, true } )
		{
			::testing::AssertionResult result = CheckList( arena, nKind, bFull, nUsed, seen );
			if ( !result )
				return result;
		}
		if ( nUsed != nExpected[ nKind ] )
			return ::testing::AssertionFailure() << "kind " << nKind << ": " << nUsed << " used slots for " << nExpected[ nKind ] << " in the tree";
	}
	if ( !seen.count( arena.FirstCluster() ) )
		return ::testing::AssertionFailure() << "the first cluster is in no list";
	return ::testing::AssertionSuccess();
}

} // namespace ov3test
