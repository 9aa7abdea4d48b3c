// COV3Arena: owner of one document's pooled nodes, table and array storage, interned texts and source locations.
//
// Rules to keep:
//  - a cluster is a 48-byte header followed by its slots; a pooled node finds its cluster by subtracting
//    cluster index x 16 bytes and the header from its own address, and its arena from the header. The arena never
//    moves once constructed (it cannot be copied or moved): every cluster points at it;
//  - the first node cluster lives inside the arena and is never released; its slot 0 is the root. Heap clusters
//    (bit 31 of the slot count) are released as soon as their last slot returns;
//  - a cluster with a free slot is on its kind's "free" list, a cluster without one on its "full" list, never both;
//    slots are taken from the head of the free list only;
//  - a free slot's first word points at the next free slot (null at the end); everything else in it is garbage;
//  - every allocation made for a pooled node (child nodes, table and array storage, interned names) goes to the
//    node's own arena; a pooled table or array holds pooled nodes of that arena only. Free-standing nodes and all
//    their storage come from the general allocator;
//  - storage carved from a linear buffer is never reclaimed one block by one: releasing it only resets it, and only
//    Purge walks and frees what those blocks hold;
//  - Purge releases every value in teardown mode (children are not freed one by one, pooled storage is left to the
//    pool steps), so each heap block is freed exactly once; afterwards the arena is as newly constructed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/documents/ov3_node.h"
#include "foundation/utlmap.h"
#include "foundation/utlsymboltablelarge.h"
#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "kovo0/utlbuffer.h"

// Header shared by node, array-storage and table-storage clusters; the slots follow it directly.
struct COV3ClusterHeader
{
	static constexpr uint32_t HEAP_BLOCK = 0x80000000u;

	COV3Arena *m_pArena;                  // owning arena (null: its nodes act as free-standing)
	void *m_pFreeList;                    // first free slot
	int32_t m_nSlotCount;                 // low 31 bits: slots; bit 31: a heap block of its own
	int32_t m_nUsed;                      // slots handed out
	COV3ClusterHeader *m_pNext;           // in its list
	COV3ClusterHeader *m_pPrev;
	struct COV3LocationBlock *m_pLocations; // node clusters only: per-slot location records, or null

	int SlotCount() const { return int( uint32_t( m_nSlotCount ) & ~HEAP_BLOCK ); }
	bool IsHeapBlock() const { return ( uint32_t( m_nSlotCount ) & HEAP_BLOCK ) != 0; }
	char *Slots() { return reinterpret_cast<char *>( this + 1 ); }
	const char *Slots() const { return reinterpret_cast<const char *>( this + 1 ); }
};
static_assert( sizeof( COV3ClusterHeader ) == 48 && sizeof( COV3ClusterHeader ) == Orvane3::CLUSTER_HEADER_BYTES );
static_assert( offsetof( COV3ClusterHeader, m_pFreeList ) == 8 && offsetof( COV3ClusterHeader, m_nSlotCount ) == 16 &&
			   offsetof( COV3ClusterHeader, m_nUsed ) == 20 && offsetof( COV3ClusterHeader, m_pNext ) == 24 &&
			   offsetof( COV3ClusterHeader, m_pPrev ) == 32 && offsetof( COV3ClusterHeader, m_pLocations ) == 40 );

// A doubly linked list of clusters.
struct COV3ClusterList
{
	COV3ClusterHeader *m_pHead;
	COV3ClusterHeader *m_pTail;

	void PushHead( COV3ClusterHeader *pCluster );
	void Unlink( COV3ClusterHeader *pCluster );
	int Count() const;
	bool Contains( const COV3ClusterHeader *pCluster ) const;
};

// The three cluster kinds, one row each in g_OV3ClusterKinds.
enum OV3ClusterKind_t : int
{
	OV3_CLUSTER_NODES = 0,
	OV3_CLUSTER_ARRAYS = 1,
	OV3_CLUSTER_TABLES = 2,
	OV3_CLUSTER_KIND_COUNT = 3,
};
struct OV3ClusterKindInfo_t
{
	int m_nSlots;
	int m_nSlotSize;
	int m_nBlockSize;
};
extern const OV3ClusterKindInfo_t g_OV3ClusterKinds[ OV3_CLUSTER_KIND_COUNT ];

constexpr int OV3_NODE_CLUSTER_SLOTS = 253;
constexpr int OV3_NODE_CLUSTER_BYTES = 4096;
constexpr int OV3_ARRAY_CLUSTER_SLOTS = 32;
constexpr int OV3_ARRAY_SLOT_BYTES = 64;
constexpr int OV3_ARRAY_CLUSTER_BYTES = 2096;
constexpr int OV3_TABLE_CLUSTER_SLOTS = 64;
constexpr int OV3_TABLE_SLOT_BYTES = 192;
constexpr int OV3_TABLE_CLUSTER_BYTES = 12336;
static_assert( sizeof( COV3ClusterHeader ) + OV3_NODE_CLUSTER_SLOTS * sizeof( Orvane3 ) == OV3_NODE_CLUSTER_BYTES );
static_assert( sizeof( COV3ClusterHeader ) + OV3_ARRAY_CLUSTER_SLOTS * OV3_ARRAY_SLOT_BYTES == OV3_ARRAY_CLUSTER_BYTES );
static_assert( sizeof( COV3ClusterHeader ) + OV3_TABLE_CLUSTER_SLOTS * OV3_TABLE_SLOT_BYTES == OV3_TABLE_CLUSTER_BYTES );

// A node cluster: the embedded first cluster of an arena, or a 4096-byte heap block.
struct COV3NodeCluster
{
	COV3ClusterHeader m_Header;
	Orvane3 m_Nodes[ OV3_NODE_CLUSTER_SLOTS ];
};
static_assert( sizeof( COV3NodeCluster ) == OV3_NODE_CLUSTER_BYTES && offsetof( COV3NodeCluster, m_Nodes ) == 48 );

// Where one node stands in its source file, and the texts the document reader attached to it.
struct COV3LocationRecord
{
	int32_t m_nLine;   // 0 when absent
	int32_t m_nColumn; // 0 when absent
	const char *m_pFile; // interned in the arena's symbol table, or null
	CUtlMap<int32_t, CBufferString> m_AttachedTexts;

	void Clear()
	{
		m_nLine = 0;
		m_nColumn = 0;
		m_pFile = nullptr;
		m_AttachedTexts.Purge();
	}
};
static_assert( sizeof( COV3LocationRecord ) == 48 );

// The location records of one node cluster: a record count, then one record per slot in slot order.
struct COV3LocationBlock
{
	int32_t m_nRecordCount;
	int32_t m_nReserved;
	COV3LocationRecord *Records() { return reinterpret_cast<COV3LocationRecord *>( this + 1 ); }
};
static_assert( sizeof( COV3LocationBlock ) == 8 );

// A preallocated run of bytes from which storage is carved while room remains; never grown by carving.
struct COV3LinearBuffer
{
	static constexpr uint32_t NOT_OWNED = 0x80000000u;

	uint32_t m_nUsed;
	uint32_t m_nCapacity; // bit 31: the memory is not the arena's
	char *m_pBase;

	uint32_t Capacity() const { return m_nCapacity & ~NOT_OWNED; }
	bool IsOwned() const { return ( m_nCapacity & NOT_OWNED ) == 0; }
	uint32_t Remaining() const { return Capacity() - m_nUsed; }
	bool Contains( const void *p ) const
	{
		const char *c = static_cast<const char *>( p );
		return m_pBase && c >= m_pBase && c < m_pBase + Capacity();
	}
	// A block of nBytes (a multiple of 8): its link word holds the address just past the block; the storage starts
	// after the link word. Null when the room is short.
	void *Carve( uint32_t nBytes );
};
static_assert( sizeof( COV3LinearBuffer ) == 16 );

class COV3Arena
{
public:
	static constexpr uint8_t FLAG_TRACK_LOCATIONS = 1u << 0;
	static constexpr uint8_t FLAG_HAS_ROOT = 1u << 2;

	// An empty document: the root exists and is null. No allocation is made.
	COV3Arena();
	~COV3Arena() { Purge(); }
	COV3Arena( const COV3Arena & ) = delete;
	COV3Arena &operator=( const COV3Arena & ) = delete;

	// The root node (slot 0 of the first cluster), the same node every time.
	Orvane3 *Root();

	// A new node for a child of pParent: a pooled node of pParent's arena when pParent is pooled, else (pParent
	// free-standing or null) a free-standing heap node. The node gets the type byte and subtype (8: the default of
	// the basic type) and the storage its type needs; an owned-text type (6) starts as the empty inline text.
	static inline Orvane3 *AllocNode( Orvane3 *pParent, uint8_t nType, uint8_t nSubtype = OV3_SUBTYPE_DEFAULT );
	// Releases the node's value (in full) and gives the node back: to its cluster when pooled, to the heap when
	// free-standing. pParent must be the node's parent (or null for a free-standing node without one): a node that
	// does not belong where its parent says is a fatal error. A null node does nothing.
	static void FreeNode( Orvane3 *pParent, Orvane3 *pNode );

	// Tears the arena down: every node, storage block, linear buffer, interned text and location record is released.
	// Afterwards the arena is as newly constructed (a null root, no memory held).
	void Purge();

	// ---- Source locations ----

	// Switches location tracking on: every node cluster, now and later, gets its location records.
	void EnableSourceLocations();
	bool TracksSourceLocations() const { return ( m_nFlags & FLAG_TRACK_LOCATIONS ) != 0; }
	// Gives a node cluster its block of location records (nothing when it has one).
	void AllocClusterMetadata( COV3ClusterHeader *pCluster );
	// The location record of a pooled node, or null.
	static COV3LocationRecord *GetLocationRecord( const Orvane3 *pNode );

	// ---- Owned services ----

	CUtlSymbolTableLarge &GetSymbolTable() { return m_Symbols; }
	const CUtlSymbolTableLarge &GetSymbolTable() const { return m_Symbols; }
	CUtlBuffer &GetByteBuffer() { return m_Buffer; }
	uint8_t GetFlags() const { return m_nFlags; }

	// ---- Linear buffers ----

	// Gives the arena owned linear buffers of the given sizes (rounded down to multiples of 8; 0 leaves that buffer
	// as it is). Table and array storage of pooled nodes is carved from them while room remains. Only an arena whose
	// buffer of that kind is unused may be given one.
	void ReserveLinearBuffers( uint32_t nArrayBytes, uint32_t nTableBytes );
	const COV3LinearBuffer &LinearArrayBuffer() const { return m_LinearArrays; }
	const COV3LinearBuffer &LinearTableBuffer() const { return m_LinearTables; }

	// ---- Storage pools (table and array storage) ----

	// A storage slot of a cluster of the kind, and its index in the cluster.
	void *TakeStorageSlot( int nKind, int32_t *pnSlotIndex );
	// Gives back the storage slot nSlotIndex that lies at pSlot.
	void ReturnStorageSlot( int nKind, void *pSlot, int32_t nSlotIndex );
	COV3LinearBuffer &LinearBuffer( int nKind ) { return nKind == OV3_CLUSTER_ARRAYS ? m_LinearArrays : m_LinearTables; }

	// ---- Cluster lists (for inspection) ----

	const COV3ClusterList &ClustersWithFreeSlots( int nKind ) const { return *ListsOf( nKind ).m_pFree; }
	const COV3ClusterList &FullClusters( int nKind ) const { return *ListsOf( nKind ).m_pFull; }
	const COV3ClusterHeader *FirstCluster() const { return &m_FirstCluster.m_Header; }

private:
	struct Lists_t
	{
		COV3ClusterList *m_pFree;
		COV3ClusterList *m_pFull;
	};
	Lists_t ListsOf( int nKind ) const;

	// Takes a slot of a cluster of the kind (a new heap cluster when none has room).
	void *TakeSlot( int nKind, int32_t *pnSlotIndex );
	// TakeSlot for nodes, inline while the head cluster has room.
	inline Orvane3 *TakeNodeSlot( uint32_t *pnSlotIndex );
	// The node slot of a cluster that is becoming full (moves it to the full list), or of a new cluster.
	Orvane3 *TakeNodeSlotGeneral( uint32_t *pnSlotIndex );
	static Orvane3 *AllocNodeGeneral( Orvane3 *pParent, uint8_t nType, uint8_t nSubtype );
	// Returns a slot to its cluster and keeps the cluster in the right list (or releases it).
	void ReturnSlot( int nKind, COV3ClusterHeader *pCluster, void *pSlot );
	COV3ClusterHeader *NewCluster( int nKind );
	void ReleaseCluster( COV3ClusterHeader *pCluster );
	static void ReleaseLocationBlock( COV3ClusterHeader *pCluster );
	static void ChainAllSlots( COV3ClusterHeader *pCluster, int nSlotSize );
	void InitRoot();
	void PurgeNodeClusters();
	void PurgeStorageClusters( int nKind );
	void PurgeLinearBuffer( int nKind );

	COV3Arena *m_pArena;
	CUtlBuffer m_Buffer;
	COV3NodeCluster m_FirstCluster;
	COV3ClusterList m_NodeClustersFree;
	COV3ClusterList m_NodeClustersFull;
	COV3ClusterList m_ArrayClustersFree;
	COV3ClusterList m_ArrayClustersFull;
	COV3LinearBuffer m_LinearArrays;
	COV3ClusterList m_TableClustersFree;
	COV3ClusterList m_TableClustersFull;
	COV3LinearBuffer m_LinearTables;
	CUtlSymbolTableLarge m_Symbols;
	uint8_t m_nFlags;

	friend struct COV3ArenaLayout;
};

inline Orvane3 *COV3Arena::TakeNodeSlot( uint32_t *pnSlotIndex )
{
	COV3ClusterHeader *pCluster = m_NodeClustersFree.m_pHead;
	// The last free slot of a cluster moves the cluster to the full list: that, and a missing cluster, go the long way.
	if ( !pCluster || pCluster->m_nUsed + 1 >= pCluster->SlotCount() )
		return TakeNodeSlotGeneral( pnSlotIndex );
	void *pSlot = pCluster->m_pFreeList;
	Assert( pSlot != nullptr );
	void *pNext;
	memcpy( &pNext, pSlot, sizeof( pNext ) );
	pCluster->m_pFreeList = pNext;
	++pCluster->m_nUsed;
	*pnSlotIndex = uint32_t( size_t( static_cast<char *>( pSlot ) - pCluster->Slots() ) / sizeof( Orvane3 ) );
	return static_cast<Orvane3 *>( pSlot );
}

inline Orvane3 *COV3Arena::AllocNode( Orvane3 *pParent, uint8_t nType, uint8_t nSubtype )
{
	// A pooled child of a type that needs no storage is a slot and a header; everything else is the general path.
	COV3Arena *pArena = pParent ? pParent->GetArena() : nullptr;
	if ( !pArena || !Orvane3::IsPlainType( nType ) )
		return AllocNodeGeneral( pParent, nType, nSubtype );
	if ( nSubtype == OV3_SUBTYPE_DEFAULT )
		nSubtype = Orvane3::GetDefaultSubtype( nType & 0xf );
	uint32_t nSlot;
	Orvane3 *pNode = pArena->TakeNodeSlot( &nSlot );
	pNode->m_nHeader = ( uint64_t( nSlot ) << Orvane3::HEADER_CLUSTER_INDEX_SHIFT ) | ( uint64_t( nType ) << Orvane3::HEADER_TYPE_SHIFT ) |
					   ( uint64_t( nSubtype ) << Orvane3::HEADER_SUBTYPE_SHIFT );
	pNode->m_nPayload = 0;
	return pNode;
}

struct COV3ArenaLayout
{
	static_assert( offsetof( COV3Arena, m_pArena ) == 0 && offsetof( COV3Arena, m_Buffer ) == 8 && offsetof( COV3Arena, m_FirstCluster ) == 32 );
	static_assert( offsetof( COV3Arena, m_NodeClustersFree ) == 4128 && offsetof( COV3Arena, m_NodeClustersFull ) == 4144 );
	static_assert( offsetof( COV3Arena, m_ArrayClustersFree ) == 4160 && offsetof( COV3Arena, m_ArrayClustersFull ) == 4176 );
	static_assert( offsetof( COV3Arena, m_LinearArrays ) == 4192 && offsetof( COV3Arena, m_TableClustersFree ) == 4208 );
	static_assert( offsetof( COV3Arena, m_TableClustersFull ) == 4224 && offsetof( COV3Arena, m_LinearTables ) == 4240 );
	static_assert( offsetof( COV3Arena, m_Symbols ) == 4256 && offsetof( COV3Arena, m_nFlags ) == 4352 );
};

// Applies a resource's delta-encoded source locations to a document in pre-order, one entry per node.
struct COV3LocationApplier
{
	int32_t m_nEntryCount;
	int32_t m_nNextEntry;
	int32_t m_nLine;
	int32_t m_nColumn;
	Orvane3 *m_pFileNames;   // array of texts
	Orvane3 *m_pFileIndices; // int arrays of m_nEntryCount elements
	Orvane3 *m_pLines;
	Orvane3 *m_pColumns;

	// Consumes one entry for pNode, then one for each element or member below it, in order. False when the entries
	// ran out or an entry names no file; the walk stops there.
	bool ApplyNext( Orvane3 *pNode );
};
