// COV3Array: the element storage of a generic array node: a counted list of pointers to element nodes.
//
// Layout (contract): slot index (i32), capacity (u32), count (i32), inline capacity (u8), moved-to-heap flag (u8),
// then at byte 16 the inline element pointers, or (moved to heap) the pointer to a heap array of capacity entries.
// A pool slot (capacity 6) is 64 bytes.
//
// Rules to keep:
//  - every element pointer refers to a node the array owns: pooled in the owner's arena, or free-standing when the
//    owner is free-standing;
//  - growth doubles from max(4, capacity), never beyond MAX_ELEMENTS; the inline capacity never changes, so a reset
//    returns the storage to its inline form;
//  - packed arrays never reach this storage: element operations normalise them first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/documents/ov3_node.h"
#include "kovo0/dbg.h"

class COV3Array
{
public:
	static constexpr uint32_t MAX_ELEMENTS = 268435327u; // 0xfffff7f
	static constexpr uint32_t HEADER_BYTES = 16;
	static constexpr uint32_t POOL_SLOT_CAPACITY = 6;

	// Storage for a new array of owner with room for nCapacity elements: carved from the arena's linear array
	// buffer, a pool slot (capacity 6, for a hint below 7) or an exactly sized heap block; free-standing owners
	// always take a heap block (a hint below 1 gives 6).
	static COV3Array *Allocate( Orvane3 *pOwner, int32_t nCapacity );

	// Resizes the element list: elements from nCount on are freed; new elements are nodes of the given type and
	// subtype (8: the default subtype) with their storage prepared.
	void SetCount( Orvane3 *pOwner, int32_t nCount, uint8_t nElementType, uint8_t nElementSubtype );
	// Inserts nInsert null elements before position nBefore (0 to the count); a position outside that range or a
	// count beyond MAX_ELEMENTS is a fatal error.
	void InsertMultipleBefore( Orvane3 *pOwner, int32_t nBefore, int32_t nInsert );
	// Room for at least n element pointers (growth rule above); more than MAX_ELEMENTS is a fatal error.
	void EnsureElementCapacity( int32_t n );
	// Frees a heap element array and returns to the inline capacity. The count is left alone.
	void FreeHeapElements();

	int32_t Count() const { return m_nCount; }
	uint32_t Capacity() const { return m_nCapacity; }
	bool IsOnHeap() const { return m_bMovedToHeap != 0; }
	Orvane3 **Elements()
	{
		if ( m_bMovedToHeap )
		{
			Orvane3 **pp;
			memcpy( &pp, InlineStorage(), sizeof( pp ) );
			return pp;
		}
		return reinterpret_cast<Orvane3 **>( InlineStorage() );
	}
	Orvane3 *Element( int32_t i )
	{
		Assert( i >= 0 && i < m_nCount );
		return Elements()[ i ];
	}

	// Header (contract layout). The element pointers follow at byte 16.
	int32_t m_nSlotIndex; // slot in its array-storage cluster; -1 for linear-buffer and heap blocks
	uint32_t m_nCapacity;
	int32_t m_nCount;
	uint8_t m_nInlineCapacity;
	uint8_t m_bMovedToHeap;

private:
	char *InlineStorage() { return reinterpret_cast<char *>( this ) + HEADER_BYTES; }
	void Init( int32_t nSlotIndex, uint32_t nCapacity );

	friend struct COV3ArrayLayout;
};

struct COV3ArrayLayout
{
	static_assert( offsetof( COV3Array, m_nSlotIndex ) == 0 && offsetof( COV3Array, m_nCapacity ) == 4 && offsetof( COV3Array, m_nCount ) == 8 );
	static_assert( offsetof( COV3Array, m_nInlineCapacity ) == 12 && offsetof( COV3Array, m_bMovedToHeap ) == 13 );
	static_assert( sizeof( COV3Array ) == COV3Array::HEADER_BYTES );
	static_assert( COV3Array::HEADER_BYTES + COV3Array::POOL_SLOT_CAPACITY * sizeof( Orvane3 * ) == 64 );
};
