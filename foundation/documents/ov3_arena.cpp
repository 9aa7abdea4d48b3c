// Document arena: node clusters, storage pools, linear buffers, teardown and source locations.
#include "foundation/documents/ov3_arena.h"

#include <new>

#include "foundation/documents/ov3_array.h"
#include "foundation/documents/ov3_table.h"
#include "kovo0/dbg.h"
#include "kovo0/memalloc.h"

// Hands out fixed-size slots for a document's nodes and for its table and array storage, and takes
// all of them back in Purge. Slots come from clusters chained into a free and a full list per
// kind: TakeSlot and ReturnSlot move clusters between the two, and the table below gives each kind
// its geometry. Allocation and release of nodes sit on top of these two calls. Node clusters can
// also carry a parallel block of location records, which SetSourceLocation fills and
// COV3LocationApplier feeds from delta-encoded lists. Purge must release node values before it
// drops the blocks that hold them.
const OV3ClusterKindInfo_t g_OV3ClusterKinds[ OV3_CLUSTER_KIND_COUNT ] = {
	{ OV3_NODE_CLUSTER_SLOTS, int( sizeof( Orvane3 ) ), OV3_NODE_CLUSTER_BYTES },
	{ OV3_ARRAY_CLUSTER_SLOTS, OV3_ARRAY_SLOT_BYTES, OV3_ARRAY_CLUSTER_BYTES },
	{ OV3_TABLE_CLUSTER_SLOTS, OV3_TABLE_SLOT_BYTES, OV3_TABLE_CLUSTER_BYTES },
};

namespace
{
// Free-list links live in the first word of a free slot.
void *NextFree( const void *pSlot )
{
	// The link is copied bytewise because the slot's memory otherwise holds a node or storage
	// object, not a pointer.
	void *p;
	memcpy( &p, pSlot, sizeof( p ) );
	return p;
}
void SetNextFree( void *pSlot, void *pNext ) { memcpy( pSlot, &pNext, sizeof( pNext ) ); }

// One bit per slot, set for the slots on the cluster's free list (at most 253 slots).
struct SlotBits_t
{
	// Four words give 256 bits, enough for the 253 slots of a node cluster. Slot 70 is bit 6 of
	// word 1: 70 >> 6 is 1 and 70 & 63 is 6.
	uint64_t m_nWords[ 4 ] = {};
	void Set( int i ) { m_nWords[ i >> 6 ] |= 1ull << ( i & 63 ); }
	bool Test( int i ) const { return ( m_nWords[ i >> 6 ] >> ( i & 63 ) ) & 1; }
};

SlotBits_t FreeSlotsOf( const COV3ClusterHeader *pCluster, int nSlotSize )
{
	// Walks the free list once and marks each slot it meets, so teardown can tell live slots from
	// free ones, whose first word is a link and not a value. For nodes of 16 bytes, a link 48
	// bytes past the first slot marks slot 3.
	SlotBits_t bits;
	const char *pSlots = pCluster->Slots();
	const int nSlots = pCluster->SlotCount();
	for ( const void *p = pCluster->m_pFreeList; p; p = NextFree( p ) )
	{
		const ptrdiff_t nOffset = static_cast<const char *>( p ) - pSlots;
		const int i = int( nOffset / nSlotSize );
		Assert( nOffset >= 0 && nOffset % nSlotSize == 0 && i < nSlots );
		// This check stays when Assert is compiled out: a link outside the cluster would otherwise
		// index past the bit words.
		if ( nOffset < 0 || i >= nSlots )
			Plat_FatalError( "%s: cluster free list is corrupt\n", "Purge" );
		bits.Set( i );
	}
	return bits;
}

COV3ClusterHeader *ClusterOfSlot( void *pSlot, int32_t nSlotIndex, int nSlotSize )
{
	// Steps back over the preceding slots and the header. Table storage in slot 2 lies 2 * 192 +
	// 48 = 432 bytes past the start of its cluster. A wrong index yields a wrong header address,
	// so the index must be the one handed out with the slot.
	return reinterpret_cast<COV3ClusterHeader *>( static_cast<char *>( pSlot ) - size_t( nSlotIndex ) * size_t( nSlotSize ) - sizeof( COV3ClusterHeader ) );
}

constexpr uint64_t PooledHeader( uint32_t nSlot, uint8_t nType, uint8_t nSubtype )
{
	// Leaves HEADER_FREE_STANDING unset; AllocNodeGeneral adds that bit itself for heap nodes.
	return ( uint64_t( nSlot ) << Orvane3::HEADER_CLUSTER_INDEX_SHIFT ) | ( uint64_t( nType ) << Orvane3::HEADER_TYPE_SHIFT ) |
		   ( uint64_t( nSubtype ) << Orvane3::HEADER_SUBTYPE_SHIFT );
}
} // namespace

// ---- Cluster lists ----

void COV3ClusterList::PushHead( COV3ClusterHeader *pCluster )
{
	// Both links are overwritten, so the cluster must already be off any other list.
	pCluster->m_pPrev = nullptr;
	pCluster->m_pNext = m_pHead;
	if ( m_pHead )
		m_pHead->m_pPrev = pCluster;
	else
		m_pTail = pCluster;
	m_pHead = pCluster;
}

void COV3ClusterList::Unlink( COV3ClusterHeader *pCluster )
{
	// The membership test walks the whole list and runs inside Assert only. A cluster unlinked
	// from the wrong list could change that list's head or tail.
	Assert( Contains( pCluster ) );
	if ( pCluster->m_pPrev )
		pCluster->m_pPrev->m_pNext = pCluster->m_pNext;
	else
		m_pHead = pCluster->m_pNext;
	if ( pCluster->m_pNext )
		pCluster->m_pNext->m_pPrev = pCluster->m_pPrev;
	else
		m_pTail = pCluster->m_pPrev;
	pCluster->m_pNext = nullptr;
	pCluster->m_pPrev = nullptr;
}

int COV3ClusterList::Count() const
{
	int n = 0;
	for ( const COV3ClusterHeader *p = m_pHead; p; p = p->m_pNext )
		++n;
	return n;
}

bool COV3ClusterList::Contains( const COV3ClusterHeader *pCluster ) const
{
	for ( const COV3ClusterHeader *p = m_pHead; p; p = p->m_pNext )
	{
		if ( p == pCluster )
			return true;
	}
	return false;
}

void *COV3LinearBuffer::Carve( uint32_t nBytes )
{
	// The minimum of 16 leaves at least 8 bytes of storage after the link word.
	Assert( ( nBytes & 7 ) == 0 && nBytes >= 16 );
	if ( !m_pBase || Remaining() < nBytes )
		return nullptr;
	// Blocks may differ in size, so each records where the next begins; PurgeLinearBuffer depends
	// on this to walk them. Carving 72 bytes from an empty buffer stores base + 72 in the link
	// word and returns base + 8, with 64 bytes to use.
	char *pBlock = m_pBase + m_nUsed;
	char *pNext = pBlock + nBytes;
	memcpy( pBlock, &pNext, sizeof( pNext ) );
	m_nUsed += nBytes;
	return pBlock + sizeof( char * );
}

// ---- Construction ----

COV3Arena::COV3Arena()
	: m_pArena( this ), m_NodeClustersFree{}, m_NodeClustersFull{}, m_ArrayClustersFree{}, m_ArrayClustersFull{}, m_LinearArrays{},
	  m_TableClustersFree{}, m_TableClustersFull{}, m_LinearTables{}, m_Symbols( 0 ), m_nFlags( 0 )
{
	// The embedded cluster gets a slot count without HEAP_BLOCK. That missing bit is what keeps
	// ReturnSlot from releasing it when its last slot comes back.
	COV3ClusterHeader &first = m_FirstCluster.m_Header;
	first.m_pArena = m_pArena;
	first.m_nSlotCount = OV3_NODE_CLUSTER_SLOTS;
	first.m_nUsed = 0;
	first.m_pNext = nullptr;
	first.m_pPrev = nullptr;
	first.m_pLocations = nullptr;
	ChainAllSlots( &first, int( sizeof( Orvane3 ) ) );
	m_NodeClustersFree.PushHead( &first );
	m_nFlags = FLAG_HAS_ROOT;
	InitRoot();
}

void COV3Arena::InitRoot()
{
	// Relies on the first cluster heading the free list with its slots freshly chained in address
	// order, so that the slot taken is slot 0, the one Root returns. The constructor and
	// PurgeNodeClusters both set this up.
	int32_t nSlot = -1;
	Orvane3 *pRoot = static_cast<Orvane3 *>( TakeSlot( OV3_CLUSTER_NODES, &nSlot ) );
	Assert( pRoot == &m_FirstCluster.m_Nodes[ 0 ] && nSlot == 0 );
	pRoot->m_nHeader = PooledHeader( uint32_t( nSlot ), OV3_TYPE_NULL, OV3_SUBTYPE_NULL );
	pRoot->m_nPayload = 0;
	pRoot->InitStorageForType( 0 );
}

Orvane3 *COV3Arena::Root()
{
	if ( !( m_nFlags & FLAG_HAS_ROOT ) )
		Plat_FatalError( "%s called on a pool arena (no root available)\n", "Root" );
	return &m_FirstCluster.m_Nodes[ 0 ];
}

COV3Arena::Lists_t COV3Arena::ListsOf( int nKind ) const
{
	Assert( nKind >= 0 && nKind < OV3_CLUSTER_KIND_COUNT );
	// The const_cast lets one function serve both the const inspection accessors and the code that
	// changes the lists.
	COV3Arena *pThis = const_cast<COV3Arena *>( this );
	switch ( nKind )
	{
	case OV3_CLUSTER_NODES:
		return { &pThis->m_NodeClustersFree, &pThis->m_NodeClustersFull };
	case OV3_CLUSTER_ARRAYS:
		return { &pThis->m_ArrayClustersFree, &pThis->m_ArrayClustersFull };
	default:
		return { &pThis->m_TableClustersFree, &pThis->m_TableClustersFull };
	}
}

// ---- Slots ----

void COV3Arena::ChainAllSlots( COV3ClusterHeader *pCluster, int nSlotSize )
{
	char *pSlots = pCluster->Slots();
	const int nSlots = pCluster->SlotCount();
	// Chains in address order, so a fresh cluster hands out slot 0 first. With 32 array slots of
	// 64 bytes, slot 0 links to offset 64 and slot 31, at offset 1984, holds null.
	for ( int i = 0; i < nSlots; ++i )
		SetNextFree( pSlots + size_t( i ) * size_t( nSlotSize ), i + 1 < nSlots ? pSlots + size_t( i + 1 ) * size_t( nSlotSize ) : nullptr );
	pCluster->m_pFreeList = pSlots;
	pCluster->m_nUsed = 0;
}

COV3ClusterHeader *COV3Arena::NewCluster( int nKind )
{
	const OV3ClusterKindInfo_t &kind = g_OV3ClusterKinds[ nKind ];
	COV3ClusterHeader *pCluster = static_cast<COV3ClusterHeader *>( g_pMemAlloc->AllocTagged( MEMTAG_PAGE_ALLOC, size_t( kind.m_nBlockSize ) ) );
	pCluster->m_pArena = m_pArena;
	pCluster->m_pFreeList = nullptr;
	// The slot count and the heap mark share one field: 253 node slots are stored as 0x800000FD,
	// and SlotCount masks the top bit off again.
	pCluster->m_nSlotCount = int32_t( uint32_t( kind.m_nSlots ) | COV3ClusterHeader::HEAP_BLOCK );
	pCluster->m_nUsed = 0;
	pCluster->m_pNext = nullptr;
	pCluster->m_pPrev = nullptr;
	pCluster->m_pLocations = nullptr;
	ChainAllSlots( pCluster, kind.m_nSlotSize );
	// A cluster made after tracking was switched on needs its records before its first node is
	// handed out, or locations set on that node would be dropped.
	if ( nKind == OV3_CLUSTER_NODES && TracksSourceLocations() )
		AllocClusterMetadata( pCluster );
	return pCluster;
}

void COV3Arena::ReleaseCluster( COV3ClusterHeader *pCluster )
{
	// The caller must have unlinked the cluster or be discarding its whole list, since no list is
	// touched here.
	Assert( pCluster->IsHeapBlock() && pCluster != &m_FirstCluster.m_Header );
	ReleaseLocationBlock( pCluster );
	g_pMemAlloc->FreeTagged( MEMTAG_PAGE_FREE, pCluster );
}

void *COV3Arena::TakeSlot( int nKind, int32_t *pnSlotIndex )
{
	const Lists_t lists = ListsOf( nKind );
	COV3ClusterHeader *pCluster = lists.m_pFree->m_pHead;
	if ( !pCluster )
	{
		pCluster = NewCluster( nKind );
		lists.m_pFree->PushHead( pCluster );
	}
	// A cluster on the free list has at least one free slot, so the head link is not null. This
	// holds because a cluster leaves the list in the same call that takes its last slot.
	void *pSlot = pCluster->m_pFreeList;
	Assert( pSlot != nullptr );
	pCluster->m_pFreeList = NextFree( pSlot );
	++pCluster->m_nUsed;
	*pnSlotIndex = int32_t( ( static_cast<char *>( pSlot ) - pCluster->Slots() ) / g_OV3ClusterKinds[ nKind ].m_nSlotSize );
	// Tested after the increment: taking slot number 253 of a node cluster brings the count to 253
	// and moves the cluster to the full list.
	if ( pCluster->m_nUsed == pCluster->SlotCount() )
	{
		lists.m_pFree->Unlink( pCluster );
		lists.m_pFull->PushHead( pCluster );
	}
	return pSlot;
}

void COV3Arena::ReturnSlot( int nKind, COV3ClusterHeader *pCluster, void *pSlot )
{
	const Lists_t lists = ListsOf( nKind );
	Assert( pCluster->m_nUsed > 0 );
	// Must be read before the count drops, because it tells which list the cluster is on now.
	const bool bWasFull = pCluster->m_nUsed == pCluster->SlotCount();
	// The slot goes to the front of the chain, so the slot returned last is the next one taken
	// from this cluster. Its first word is overwritten here, so the value must have been released
	// already.
	SetNextFree( pSlot, pCluster->m_pFreeList );
	pCluster->m_pFreeList = pSlot;
	--pCluster->m_nUsed;
	// The embedded first cluster fails the IsHeapBlock test and stays listed even with no slot in
	// use.
	if ( pCluster->m_nUsed == 0 && pCluster->IsHeapBlock() )
	{
		( bWasFull ? lists.m_pFull : lists.m_pFree )->Unlink( pCluster );
		ReleaseCluster( pCluster );
	}
	else if ( bWasFull )
	{
		lists.m_pFull->Unlink( pCluster );
		lists.m_pFree->PushHead( pCluster );
	}
}

void *COV3Arena::TakeStorageSlot( int nKind, int32_t *pnSlotIndex )
{
	Assert( nKind == OV3_CLUSTER_ARRAYS || nKind == OV3_CLUSTER_TABLES );
	return TakeSlot( nKind, pnSlotIndex );
}

void COV3Arena::ReturnStorageSlot( int nKind, void *pSlot, int32_t nSlotIndex )
{
	Assert( nKind == OV3_CLUSTER_ARRAYS || nKind == OV3_CLUSTER_TABLES );
	const OV3ClusterKindInfo_t &kind = g_OV3ClusterKinds[ nKind ];
	Assert( nSlotIndex >= 0 && nSlotIndex < kind.m_nSlots );
	COV3ClusterHeader *pCluster = ClusterOfSlot( pSlot, nSlotIndex, kind.m_nSlotSize );
	Assert( pCluster->m_pArena == this );
	ReturnSlot( nKind, pCluster, pSlot );
}

// ---- Nodes ----

Orvane3 *COV3Arena::TakeNodeSlotGeneral( uint32_t *pnSlotIndex )
{
	int32_t nSlot = -1;
	Orvane3 *pNode = static_cast<Orvane3 *>( TakeSlot( OV3_CLUSTER_NODES, &nSlot ) );
	*pnSlotIndex = uint32_t( nSlot );
	return pNode;
}

Orvane3 *COV3Arena::AllocNodeGeneral( Orvane3 *pParent, uint8_t nType, uint8_t nSubtype )
{
	// Resolves the default from the low four bits of the type byte, which hold the basic type.
	if ( nSubtype == OV3_SUBTYPE_DEFAULT )
		nSubtype = Orvane3::GetDefaultSubtype( nType & 0xf );
	// An owned copy of nothing would be a null pointer: a new text starts as the empty inline text.
	if ( nType == OV3_TYPE_STRING )
		nType = OV3_TYPE_STRING_INLINE;
	COV3Arena *pArena = pParent ? pParent->GetArena() : nullptr;
	Orvane3 *pNode;
	if ( pArena )
	{
		int32_t nSlot = -1;
		pNode = static_cast<Orvane3 *>( pArena->TakeSlot( OV3_CLUSTER_NODES, &nSlot ) );
		pNode->m_nHeader = PooledHeader( uint32_t( nSlot ), nType, nSubtype );
	}
	else
	{
		pNode = static_cast<Orvane3 *>( MemAlloc_AllocFunc( sizeof( Orvane3 ) ) );
		pNode->m_nHeader = Orvane3::HEADER_FREE_STANDING | PooledHeader( 0, nType, nSubtype );
	}
	// Header and payload are set first because InitStorageForType is not passed the type and has
	// only the node to take it from.
	pNode->m_nPayload = 0;
	pNode->InitStorageForType( 0 );
	return pNode;
}

void COV3Arena::FreeNode( Orvane3 *pParent, Orvane3 *pNode )
{
	if ( !pNode )
		return;
	COV3Arena *pParentArena = pParent ? pParent->GetArena() : nullptr;
	COV3Arena *pArena = pNode->GetArena();
	// Besides mismatched arenas, this stops a node that has no arena but is not marked
	// free-standing: it lies inside a cluster and must not reach MemAlloc_FreeFunc.
	if ( pArena != pParentArena || ( !pArena && !pNode->IsFreeStanding() ) )
		Plat_FatalError( "%s: node %p does not belong where its parent %p keeps its nodes\n", "FreeNode", static_cast<void *>( pNode ),
						 static_cast<void *>( pParent ) );
	if ( !pArena )
	{
		pNode->ReleaseValue( OV3_RELEASE_FULL );
		MemAlloc_FreeFunc( pNode );
		return;
	}
	COV3ClusterHeader *pCluster = pNode->GetCluster();
	const uint32_t nSlot = pNode->GetClusterIndex();
	// Records belong to slots, not nodes. Without clearing, the next node in this slot would
	// inherit the old line, file and attached texts.
	if ( pCluster->m_pLocations && nSlot < uint32_t( pCluster->m_pLocations->m_nRecordCount ) )
		pCluster->m_pLocations->Records()[ nSlot ].Clear();
	if ( nSlot >= uint32_t( pCluster->SlotCount() ) )
		return;
	Assert( pNode != &pArena->m_FirstCluster.m_Nodes[ 0 ] );
	// The value goes before the slot, since ReturnSlot overwrites the node's header with a link
	// and may free the whole cluster.
	pNode->ReleaseValue( OV3_RELEASE_FULL );
	pArena->ReturnSlot( OV3_CLUSTER_NODES, pCluster, pNode );
}

// ---- Teardown ----

void COV3Arena::Purge()
{
	// 1. The byte buffer.
	m_Buffer.Purge();
	// 2, 3. Every live node, then the node clusters.
	PurgeNodeClusters();
	// 4, 5. Storage pools.
	PurgeStorageClusters( OV3_CLUSTER_ARRAYS );
	PurgeStorageClusters( OV3_CLUSTER_TABLES );
	// 6, 7. Linear buffers.
	PurgeLinearBuffer( OV3_CLUSTER_ARRAYS );
	PurgeLinearBuffer( OV3_CLUSTER_TABLES );
	// 8. Interned texts.
	m_Symbols.Purge();
	// 9. The first cluster's location records.
	ReleaseLocationBlock( &m_FirstCluster.m_Header );
	// Tracking ends with the purge and has to be enabled again. If the flag stayed set, new heap
	// clusters would get records while the first cluster had none.
	m_nFlags &= uint8_t( ~FLAG_TRACK_LOCATIONS );
	// As newly constructed: a null root, so a purged arena can be used again (or purged again by its destructor).
	if ( m_nFlags & FLAG_HAS_ROOT )
		InitRoot();
}

// Types whose teardown release has something to free: owned texts and blobs, container storage (hash indexes and
// heap blocks), packed arrays (their heap block). Every other node owns nothing and is skipped.
static bool HoldsTeardownWork( const Orvane3 &node )
{
	// Arrays are matched on the low four bits, so every array variant of the type byte counts. The
	// other types are compared as whole bytes, which keeps inline texts apart from owned ones.
	const uint8_t nType = node.GetType();
	return nType == OV3_TYPE_STRING || nType == OV3_TYPE_BLOB || nType == OV3_TYPE_BLOB_EXTERNAL || nType == OV3_TYPE_TABLE ||
		   ( nType & 0xf ) == OV3_BASIC_ARRAY;
}

void COV3Arena::PurgeNodeClusters()
{
	// Works in two passes: the first releases values in every cluster, the second frees the
	// blocks. All node memory therefore still exists while any value is being released.
	COV3ClusterList *pLists[ 2 ] = { &m_NodeClustersFree, &m_NodeClustersFull };
	COV3ClusterHeader *const pFirst = &m_FirstCluster.m_Header;
	for ( COV3ClusterList *pList : pLists )
	{
		for ( COV3ClusterHeader *pCluster = pList->m_pHead; pCluster; pCluster = pCluster->m_pNext )
		{
			Orvane3 *pNodes = reinterpret_cast<Orvane3 *>( pCluster->Slots() );
			const int nSlots = pCluster->SlotCount();
			// A full cluster has no free slot to skip.
			const bool bFull = pCluster->m_nUsed == nSlots;
			const SlotBits_t freeSlots = bFull ? SlotBits_t() : FreeSlotsOf( pCluster, int( sizeof( Orvane3 ) ) );
			// Heap clusters are released below: their nodes need not be left null, their slots not chained, their
			// location records not cleared (releasing the block destroys them).
			const bool bKept = pCluster == pFirst;
			for ( int i = 0; i < nSlots; ++i )
			{
				if ( !bFull && freeSlots.Test( i ) )
					continue;
				if ( HoldsTeardownWork( pNodes[ i ] ) )
					pNodes[ i ].ReleaseValue( OV3_RELEASE_TEARDOWN );
				if ( bKept )
					pNodes[ i ].SetNullBits();
			}
			if ( bKept )
			{
				// Rechaining all slots puts slot 0 back at the front for InitRoot and resets the
				// used count, whatever order slots were freed in before.
				ChainAllSlots( pCluster, int( sizeof( Orvane3 ) ) );
				if ( COV3LocationBlock *pBlock = pCluster->m_pLocations )
				{
					for ( int i = 0; i < pBlock->m_nRecordCount; ++i )
						pBlock->Records()[ i ].Clear();
				}
			}
		}
	}
	for ( COV3ClusterList *pList : pLists )
	{
		COV3ClusterHeader *pCluster = pList->m_pHead;
		while ( pCluster )
		{
			// The next link is read first because ReleaseCluster frees the header that holds it.
			COV3ClusterHeader *pNext = pCluster->m_pNext;
			if ( pCluster != pFirst )
				ReleaseCluster( pCluster );
			pCluster = pNext;
		}
		pList->m_pHead = nullptr;
		pList->m_pTail = nullptr;
	}
	// The first cluster may have been on the full list; with every slot free again it belongs on
	// the free list, where it is now the sole entry.
	m_NodeClustersFree.PushHead( pFirst );
}

void COV3Arena::PurgeStorageClusters( int nKind )
{
	const OV3ClusterKindInfo_t &kind = g_OV3ClusterKinds[ nKind ];
	const Lists_t lists = ListsOf( nKind );
	COV3ClusterList *pLists[ 2 ] = { lists.m_pFree, lists.m_pFull };
	for ( COV3ClusterList *pList : pLists )
	{
		COV3ClusterHeader *pCluster = pList->m_pHead;
		while ( pCluster )
		{
			COV3ClusterHeader *pNext = pCluster->m_pNext;
			// Free slots have to be skipped: their bytes are a link plus leftovers, and releasing
			// them as an array or table would act on stale pointers. Storage clusters are all heap
			// blocks, so each one is released after its live slots.
			const SlotBits_t freeSlots = FreeSlotsOf( pCluster, kind.m_nSlotSize );
			char *pSlots = pCluster->Slots();
			for ( int i = 0; i < pCluster->SlotCount(); ++i )
			{
				if ( freeSlots.Test( i ) )
					continue;
				void *pSlot = pSlots + size_t( i ) * size_t( kind.m_nSlotSize );
				if ( nKind == OV3_CLUSTER_ARRAYS )
				{
					COV3Array *pArray = static_cast<COV3Array *>( pSlot );
					pArray->FreeHeapElements();
					pArray->m_nCount = 0;
				}
				else
				{
					static_cast<COV3Table *>( pSlot )->Free();
				}
			}
			ReleaseCluster( pCluster );
			pCluster = pNext;
		}
		pList->m_pHead = nullptr;
		pList->m_pTail = nullptr;
	}
}

void COV3Arena::PurgeLinearBuffer( int nKind )
{
	COV3LinearBuffer &buffer = LinearBuffer( nKind );
	if ( buffer.m_pBase )
	{
		char *pBlock = buffer.m_pBase;
		char *const pEnd = buffer.m_pBase + buffer.m_nUsed;
		while ( pBlock < pEnd )
		{
			char *pNext;
			memcpy( &pNext, pBlock, sizeof( pNext ) );
			// Each link must move forward and stay within the used bytes. This guarantees that the
			// loop ends and does not read past the carved part.
			if ( pNext <= pBlock || pNext > pEnd )
				Plat_FatalError( "%s: linear buffer links are corrupt\n", "Purge" );
			void *pStorage = pBlock + sizeof( char * );
			if ( nKind == OV3_CLUSTER_ARRAYS )
			{
				COV3Array *pArray = static_cast<COV3Array *>( pStorage );
				pArray->FreeHeapElements();
				pArray->m_nCount = 0;
			}
			else
			{
				static_cast<COV3Table *>( pStorage )->Free();
			}
			pBlock = pNext;
		}
	}
	// Memory that is not owned keeps its base and capacity and can be carved again from the start;
	// owned memory is freed below.
	buffer.m_nUsed = 0;
	if ( buffer.IsOwned() && buffer.m_pBase )
	{
		MemAlloc_FreeFunc( buffer.m_pBase );
		buffer.m_pBase = nullptr;
		buffer.m_nCapacity = 0;
	}
}

void COV3Arena::ReserveLinearBuffers( uint32_t nArrayBytes, uint32_t nTableBytes )
{
	COV3LinearBuffer *pBuffers[ 2 ] = { &m_LinearArrays, &m_LinearTables };
	// Rounding 100 gives 96, and a request under 8 becomes 0, which leaves that buffer alone. Bit
	// 31 is masked off because in m_nCapacity it would mark the memory as not owned.
	const uint32_t nBytes[ 2 ] = { nArrayBytes & ~7u & ~COV3LinearBuffer::NOT_OWNED, nTableBytes & ~7u & ~COV3LinearBuffer::NOT_OWNED };
	for ( int i = 0; i < 2; ++i )
	{
		if ( !nBytes[ i ] )
			continue;
		COV3LinearBuffer &buffer = *pBuffers[ i ];
		// Replacing a buffer with carved blocks would free or lose storage that live nodes still
		// use.
		if ( buffer.m_nUsed != 0 )
			Plat_FatalError( "%s: the arena's linear buffer is in use\n", "ReserveLinearBuffers" );
		if ( buffer.IsOwned() && buffer.m_pBase )
			MemAlloc_FreeFunc( buffer.m_pBase );
		buffer.m_pBase = static_cast<char *>( MemAlloc_AllocFunc( nBytes[ i ] ) );
		buffer.m_nCapacity = nBytes[ i ];
		buffer.m_nUsed = 0;
	}
}

// ---- Source locations ----

void COV3Arena::EnableSourceLocations()
{
	m_nFlags |= FLAG_TRACK_LOCATIONS;
	COV3ClusterList *pLists[ 2 ] = { &m_NodeClustersFree, &m_NodeClustersFull };
	for ( COV3ClusterList *pList : pLists )
	{
		for ( COV3ClusterHeader *pCluster = pList->m_pHead; pCluster; pCluster = pCluster->m_pNext )
			AllocClusterMetadata( pCluster );
	}
}

void COV3Arena::AllocClusterMetadata( COV3ClusterHeader *pCluster )
{
	if ( pCluster->m_pLocations )
		return;
	const int nSlots = pCluster->SlotCount();
	// For a node cluster this is 8 + 253 * 48 = 12152 bytes.
	const size_t nBytes = sizeof( COV3LocationBlock ) + size_t( nSlots ) * sizeof( COV3LocationRecord );
	COV3LocationBlock *pBlock = static_cast<COV3LocationBlock *>( g_pMemAlloc->AllocTagged( MEMTAG_PAGE_ALLOC, nBytes ) );
	pBlock->m_nRecordCount = nSlots;
	pBlock->m_nReserved = 0;
	// The block is raw memory and each record contains a map, so records are constructed in place
	// here and destroyed by hand in ReleaseLocationBlock.
	for ( int i = 0; i < nSlots; ++i )
		::new ( static_cast<void *>( pBlock->Records() + i ) ) COV3LocationRecord{ 0, 0, nullptr, {} };
	pCluster->m_pLocations = pBlock;
}

void COV3Arena::ReleaseLocationBlock( COV3ClusterHeader *pCluster )
{
	COV3LocationBlock *pBlock = pCluster->m_pLocations;
	if ( !pBlock )
		return;
	for ( int i = 0; i < pBlock->m_nRecordCount; ++i )
		pBlock->Records()[ i ].~COV3LocationRecord();
	g_pMemAlloc->FreeTagged( MEMTAG_PAGE_FREE, pBlock );
	pCluster->m_pLocations = nullptr;
}

COV3LocationRecord *COV3Arena::GetLocationRecord( const Orvane3 *pNode )
{
	// Yields null for a null node, a node outside any cluster, a cluster without an arena and a
	// cluster without records, so callers need just one test.
	const COV3ClusterHeader *pCluster = pNode ? pNode->GetCluster() : nullptr;
	if ( !pCluster || !pCluster->m_pArena || !pCluster->m_pLocations )
		return nullptr;
	const uint32_t nSlot = pNode->GetClusterIndex();
	if ( nSlot >= uint32_t( pCluster->SlotCount() ) || nSlot >= uint32_t( pCluster->m_pLocations->m_nRecordCount ) )
		return nullptr;
	return pCluster->m_pLocations->Records() + nSlot;
}

void Orvane3::SetSourceLocation( const char *pFile, int32_t nLine, int32_t nColumn )
{
	// Without a record the call does nothing, so it can be made whether or not tracking is on.
	COV3LocationRecord *pRecord = COV3Arena::GetLocationRecord( this );
	if ( !pRecord )
		return;
	const char *pInterned = nullptr;
	// A null or empty file name, or one that gets no valid index, is stored as null; line and
	// column are still recorded. Texts attached to the node are left as they are.
	if ( pFile && *pFile )
	{
		int32_t nIndex = -1;
		const char *p = GetArena()->GetSymbolTable().AddString( pFile, &nIndex );
		pInterned = nIndex >= 0 ? p : nullptr;
	}
	pRecord->m_nLine = nLine;
	pRecord->m_nColumn = nColumn;
	pRecord->m_pFile = pInterned;
}

bool Orvane3::GetSourceLocation( int32_t *pnLine, int32_t *pnColumn, const char **ppFile ) const
{
	// Every output is optional and is written even on failure, as 0 or null. True means that a
	// record exists, not that a location was ever set in it.
	const COV3LocationRecord *pRecord = COV3Arena::GetLocationRecord( this );
	if ( pnLine )
		*pnLine = pRecord ? pRecord->m_nLine : 0;
	if ( pnColumn )
		*pnColumn = pRecord ? pRecord->m_nColumn : 0;
	if ( ppFile )
		*ppFile = pRecord ? pRecord->m_pFile : nullptr;
	return pRecord != nullptr;
}

bool COV3LocationApplier::ApplyNext( Orvane3 *pNode )
{
	// The position, running line and running column persist across the recursion, so one applier
	// serves a whole document walk.
	if ( m_nNextEntry >= m_nEntryCount || m_nNextEntry < 0 )
		return false;
	if ( !m_pFileIndices || !m_pLines || !m_pColumns || !m_pFileNames )
		return false;
	Orvane3 *pIndex = m_pFileIndices->GetArrayElement( m_nNextEntry );
	Orvane3 *pLine = m_pLines->GetArrayElement( m_nNextEntry );
	Orvane3 *pColumn = m_pColumns->GetArrayElement( m_nNextEntry );
	// Lists shorter than the entry count are malformed: stop rather than read past them.
	if ( !pIndex || !pLine || !pColumn )
		return false;
	const int32_t nFile = pIndex->GetInt();
	if ( nFile < 0 || !m_pFileNames->IsArray() || nFile >= m_pFileNames->GetArrayCount() )
		return false;
	const char *pFile = m_pFileNames->GetArrayElement( nFile )->GetString();
	// Deltas wrap like the 32-bit fields they accumulate into.
	const int32_t nNewLine = int32_t( uint32_t( m_nLine ) + uint32_t( pLine->GetInt() ) );
	const int32_t nNewColumn = int32_t( uint32_t( m_nColumn ) + uint32_t( pColumn->GetInt() ) );
	pNode->SetSourceLocation( pFile, nNewLine, nNewColumn );
	m_nLine = nNewLine;
	m_nColumn = nNewColumn;
	// Advanced before descending, so the first child takes the entry right after its parent's. The
	// entry counts as used even if the node has no record to store it in.
	++m_nNextEntry;

	if ( pNode->IsArray() )
	{
		// A failure below ends the whole walk, but locations already applied to earlier nodes
		// stay.
		for ( Orvane3 *pElement : pNode->GetArrayElements() )
		{
			if ( !ApplyNext( pElement ) )
				return false;
		}
	}
	else if ( COV3Table *pTable = pNode->GetTable() )
	{
		// Members are visited in the table's index order, so the entries must have been written in
		// that same order to match their nodes.
		for ( uint32_t i = 0; i < pTable->Count(); ++i )
		{
			if ( !ApplyNext( pTable->Nodes()[ i ] ) )
				return false;
		}
	}
	return true;
}
