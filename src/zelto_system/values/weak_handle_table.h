// The system's weak handle table: 32-bit handles naming objects that may go away (the test domains' fake entities),
// checked by slot serial so that a stale handle never reaches a dead or reused object.
//
// A handle is {bits 0-9: slot index, bits 10-31: the slot's serial when the handle was made};
// ZELTO_WEAK_HANDLE_INVALID names nothing. Serials stay below 2^22, so a valid handle never has bit 31 set.
//
// Rules to keep:
//  - a slot is free (bit 31) exactly while it holds no live handle; a live slot has the record of its handle;
//  - freeing advances the slot's serial, so every handle made before names nothing any more, also once the slot is
//    reused; a slot whose serial passed ZELTO_WEAK_HANDLE_MAX_SERIAL is retired and never handed out again;
//  - freed indices are handed out again oldest first (the free queue); only indices below 1024 ever carry a handle,
//    and an allocation that finds none takes no slot and changes nothing;
//  - the records AllocateHandle makes are the table's: FreeHandle and ReleaseAllHandles destroy them.
#pragma once

#include <cstdint>

#include "foundation/utlvector.h"
#include "zelto_system/values/full_type.h"

constexpr uint32_t ZELTO_WEAK_HANDLE_INVALID = 0xFFFFFFFFu;
constexpr uint32_t ZELTO_WEAK_HANDLE_INDEX_BITS = 10;
constexpr uint32_t ZELTO_WEAK_HANDLE_INDEX_MASK = ( 1u << ZELTO_WEAK_HANDLE_INDEX_BITS ) - 1;
// Bit 31 of a slot's word: the slot holds no live handle.
constexpr uint32_t ZELTO_WEAK_HANDLE_SLOT_FREE = 0x80000000u;
constexpr uint32_t ZELTO_WEAK_HANDLE_SERIAL_MASK = 0x7FFFFFFFu;

constexpr uint32_t ZeltoWeakHandleIndex( uint32_t nHandle ) { return nHandle & ZELTO_WEAK_HANDLE_INDEX_MASK; }
constexpr uint32_t ZeltoWeakHandleSerial( uint32_t nHandle ) { return nHandle >> ZELTO_WEAK_HANDLE_INDEX_BITS; }
constexpr uint32_t ZeltoMakeWeakHandle( uint32_t nSerial, uint32_t nIndex ) { return ( nSerial << ZELTO_WEAK_HANDLE_INDEX_BITS ) | nIndex; }

// What a live handle names: the object, the handle field the object keeps for itself, the object's full type.
struct ZeltoWeakHandleRecord_t
{
	void *m_pObject;
	uint32_t *m_pObjectHandle;
	CZeltoValueFullType m_Type;
};

struct ZeltoWeakHandleSlot_t
{
	uint32_t m_nSerialAndFlags; // serial in bits 0-30, ZELTO_WEAK_HANDLE_SLOT_FREE in bit 31
	ZeltoWeakHandleRecord_t *m_pRecord;

	uint32_t GetSerial() const { return m_nSerialAndFlags & ZELTO_WEAK_HANDLE_SERIAL_MASK; }
	bool IsFree() const { return ( m_nSerialAndFlags & ZELTO_WEAK_HANDLE_SLOT_FREE ) != 0; }
};

static_assert( sizeof( ZeltoWeakHandleSlot_t ) == 16 );

// The highest serial a slot may take and still be handed out.
constexpr uint32_t ZELTO_WEAK_HANDLE_MAX_SERIAL = 0x1FFFFE;
// Slots that can carry a handle: the index has 10 bits.
constexpr uint32_t ZELTO_WEAK_HANDLE_MAX_SLOTS = ZELTO_WEAK_HANDLE_INDEX_MASK + 1;

struct CZeltoWeakHandleTable
{
	CZeltoWeakHandleTable() = default;
	CZeltoWeakHandleTable( const CZeltoWeakHandleTable & ) = delete;
	CZeltoWeakHandleTable &operator=( const CZeltoWeakHandleTable & ) = delete;

	// A new handle for the object (of that full type, a deep copy is kept), written into *pObjectHandle and
	// returned; ZELTO_WEAK_HANDLE_INVALID, written the same way, when no slot below 1024 is left.
	uint32_t AllocateHandle( uint32_t *pObjectHandle, void *pObject, const CZeltoValueFullType &type );
	// Frees a live handle (its record goes, its slot's serial advances); anything else is left alone.
	void FreeHandle( uint32_t nHandle );
	// The record of a live handle, or null.
	const ZeltoWeakHandleRecord_t *FindRecord( uint32_t nHandle ) const;
	bool AnyHandlesAllocated() const { return m_nLiveCount != 0; }
	// Frees every live handle the table made (the system's shutdown).
	void ReleaseAllHandles();

	uint32_t m_nLiveCount = 0;               // slots that hold a live handle
	CUtlVector<ZeltoWeakHandleSlot_t> m_Slots; // by slot index
	// The free indices, a ring buffer: m_nFreeHead is the oldest, m_nFreeTail the newest; both -1 when empty.
	CUtlVector<uint32_t> m_FreeQueue;
	int32_t m_nFreeHead = -1;
	int32_t m_nFreeTail = -1;

private:
	// The slot of a live handle, or null.
	ZeltoWeakHandleSlot_t *FindLiveSlot( uint32_t nHandle );
	void PushFreeIndex( uint32_t nIndex );
	bool PopFreeIndex( uint32_t &nIndex );
};

// The system's table; null while there is none (before the system object exists and outside Init .. Shutdown).
CZeltoWeakHandleTable *ZeltoGetWeakHandleTable();
