// The system's weak handle table: 32-bit handles naming objects that may go away (the test domains' fake entities),
// checked by slot serial so that a stale handle never reaches a dead or reused object.
//
// A handle is {bits 0-9: slot index, bits 10-31: the slot's serial when the handle was made};
// ZELTO_WEAK_HANDLE_INVALID names nothing. Serials stay below 2^22, so a valid handle never has bit 31 set.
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

// The records are made and destroyed by whoever hands out and frees the handles; the table only holds them.
struct CZeltoWeakHandleTable
{
	uint32_t m_nLiveCount = 0;               // slots that hold a live handle
	CUtlVector<ZeltoWeakHandleSlot_t> m_Slots; // by slot index
};

// The system's table; null while there is none (before the system object exists and outside Init .. Shutdown).
CZeltoWeakHandleTable *ZeltoGetWeakHandleTable();
