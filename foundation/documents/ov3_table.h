// COV3Table: the member storage of a table node: an ordered list of (name, node) pairs keyed by name token.
//
// Layout (contract): a 24-byte header, then the storage (inline), or a pointer to it (heap flag set). The storage of
// capacity C holds four columns in this order: C name tokens (u32, the column padded to 8 bytes), C member node
// pointers, C name words (a text pointer or a symbol index), C name flag bytes. A pool slot (capacity 8) is 192 bytes.
//
// Rules to keep:
//  - members keep insertion order; lookups compare tokens only, never texts; duplicates are kept and every find
//    returns the first;
//  - the position hint makes reading members in document order one comparison each: a hit at index i sets the hint
//    to i + 1; the hash index path leaves the hint alone;
//  - a table of more than 128 members has a hash index holding the first member of every token; insertion keeps it
//    up to date;
//  - member names: static (flag bit 0, never freed), interned in the owner's arena (bit 1: the word is a symbol
//    index), or an owned heap copy (neither bit), the last only for free-standing owners;
//  - the inline capacity is never changed after allocation, so teardown can return the storage to its inline form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/documents/ov3_node.h"
#include "foundation/utlhashtable.h"
#include "kovo0/dbg.h"

// Tokens bucket by their keyed mix, never by their own low bits: a document can hold many names whose tokens share
// those.
struct COV3TokenBucketHash
{
	uint32_t operator()( uint32_t nToken ) const { return HashIndexMix( nToken ); }
};

// The hash index of a large table: the first member index of every token.
struct COV3TableHashIndex
{
	typedef CUtlHashTable<uint32_t, int32_t, COV3TokenBucketHash> Table_t;
	uint8_t m_bStale;         // set: lookups search linearly until the fifth one rebuilds the index
	uint8_t m_nStaleLookups;  // lookups made while stale
	Table_t m_Table;
};
static_assert( offsetof( COV3TableHashIndex, m_Table ) == 8 && sizeof( COV3TableHashIndex::Table_t::Entry_t ) == 12 );

class COV3Table
{
public:
	static constexpr uint8_t NAME_STATIC = 1u << 0;
	static constexpr uint8_t NAME_INTERNED = 1u << 1;
	static constexpr uint32_t MAX_MEMBERS = 102261076u;
	static constexpr uint32_t HASH_INDEX_THRESHOLD = 128; // tables of more members keep a hash index
	static constexpr uint32_t HEADER_BYTES = 24;
	static constexpr uint32_t POOL_SLOT_CAPACITY = 8;

	// Bytes of the member storage for capacity C: 4C padded to 8, then 17C.
	static constexpr uint64_t StorageBytes( uint64_t nCapacity ) { return ( ( nCapacity * 4 + 7 ) & ~uint64_t( 7 ) ) + nCapacity * 17; }

	// Storage for a new table of owner: carved from the arena's linear table buffer, a pool slot (capacity 8) or an
	// exactly sized heap block; free-standing owners always take a heap block (capacity below 1 gives 8).
	static COV3Table *Allocate( Orvane3 *pOwner, int32_t nCapacity );

	// Room for at least n members. exact: exactly n, else doubling from max(capacity, 4). discard: the members need
	// not be kept (the table is being emptied). More than MAX_MEMBERS is a fatal error.
	void EnsureMemberCapacity( int32_t n, bool bExact, bool bDiscard );
	// Appends a member holding a new null node, without looking for an existing one; returns its index.
	// bStaticName: the text is borrowed for the table's life (never copied or freed).
	int32_t InsertMember( Orvane3 *pOwner, const COV3MemberName &name, bool bStaticName );
	// Index of the first member with the name's token, or -1 (position hint: see the rules above).
	int32_t FindMemberIndex( const COV3MemberName &name, uint32_t &nHint ) { return FindTokenIndex( name.m_nToken, nHint ); }
	int32_t FindTokenIndex( StringToken_t nToken, uint32_t &nHint );
	// Text of member i's name; null when an interned name's index is not in the owner's symbol table (see
	// Orvane3::GetMemberNameText for a text that is never null).
	const char *GetMemberName( const Orvane3 *pOwner, int32_t i ) const;
	// Frees every member (node and owned name) and empties the table. A capacity hint above 0 sizes the storage for
	// that many members; a hint of 128 or more keeps an empty hash index sized for it, a smaller one drops the index.
	void RemoveAll( Orvane3 *pOwner, int32_t nCapacityHint );
	// Creates or rebuilds the hash index from the members.
	void BuildHashIndex();
	// Teardown: frees the hash index and a heap member block (back to the inline capacity); count 0. Member nodes
	// and names are left alone (they die with their arena).
	void Free();

	uint32_t Count() const { return m_nCount; }
	uint32_t Capacity() const { return m_nCapacity; }
	bool IsOnHeap() const { return m_bHeap != 0; }
	COV3TableHashIndex *HashIndex() const { return m_pHashIndex; }

	// The columns (valid for the current capacity).
	StringToken_t *Tokens() { return reinterpret_cast<StringToken_t *>( Storage() ); }
	Orvane3 **Nodes() { return reinterpret_cast<Orvane3 **>( Storage() + NodeColumnOffset( m_nCapacity ) ); }
	uint64_t *NameWords() { return reinterpret_cast<uint64_t *>( Storage() + NameColumnOffset( m_nCapacity ) ); }
	uint8_t *NameFlags() { return reinterpret_cast<uint8_t *>( Storage() + FlagColumnOffset( m_nCapacity ) ); }
	const StringToken_t *Tokens() const { return const_cast<COV3Table *>( this )->Tokens(); }
	Orvane3 *const *Nodes() const { return const_cast<COV3Table *>( this )->Nodes(); }
	const uint64_t *NameWords() const { return const_cast<COV3Table *>( this )->NameWords(); }
	const uint8_t *NameFlags() const { return const_cast<COV3Table *>( this )->NameFlags(); }
	Orvane3 *Node( int32_t i ) const
	{
		Assert( i >= 0 && uint32_t( i ) < m_nCount );
		return Nodes()[ i ];
	}
	StringToken_t Token( int32_t i ) const
	{
		Assert( i >= 0 && uint32_t( i ) < m_nCount );
		return Tokens()[ i ];
	}

	// Header (contract layout). The storage follows at byte 24.
	int32_t m_nPoolIndex;              // slot in its table-storage cluster; -1 for linear-buffer and heap blocks
	uint32_t m_nCapacity;
	COV3TableHashIndex *m_pHashIndex;
	uint32_t m_nCount;
	uint8_t m_nInlineCapacity;
	uint8_t m_bHeap;

private:
	static constexpr uint64_t NodeColumnOffset( uint64_t c ) { return ( c * 4 + 7 ) & ~uint64_t( 7 ); }
	static constexpr uint64_t NameColumnOffset( uint64_t c ) { return NodeColumnOffset( c ) + c * 8; }
	static constexpr uint64_t FlagColumnOffset( uint64_t c ) { return NodeColumnOffset( c ) + c * 16; }

	char *InlineStorage() { return reinterpret_cast<char *>( this ) + HEADER_BYTES; }
	char *Storage()
	{
		if ( m_bHeap )
		{
			char *p;
			memcpy( &p, InlineStorage(), sizeof( p ) );
			return p;
		}
		return InlineStorage();
	}
	void SetHeapStorage( char *p )
	{
		memcpy( InlineStorage(), &p, sizeof( p ) );
		m_bHeap = 1;
	}
	void Init( int32_t nPoolIndex, uint32_t nCapacity );
	void FreeHashIndex();
	void FreeHeapMembers();
	int32_t FindLinear( StringToken_t nToken, uint32_t &nHint ) const;

	friend class Orvane3;
	friend struct COV3TableLayout;
};

struct COV3TableLayout
{
	static_assert( offsetof( COV3Table, m_nPoolIndex ) == 0 && offsetof( COV3Table, m_nCapacity ) == 4 && offsetof( COV3Table, m_pHashIndex ) == 8 );
	static_assert( offsetof( COV3Table, m_nCount ) == 16 && offsetof( COV3Table, m_nInlineCapacity ) == 20 && offsetof( COV3Table, m_bHeap ) == 21 );
	static_assert( sizeof( COV3Table ) <= COV3Table::HEADER_BYTES );
	static_assert( COV3Table::HEADER_BYTES + COV3Table::StorageBytes( COV3Table::POOL_SLOT_CAPACITY ) == 192 );
	static_assert( COV3Table::StorageBytes( COV3Table::MAX_MEMBERS ) == 2147482596u );
};
