/*
 * Hands out handles for objects and resolves them back to their records. AllocateHandle takes an
 * index from the free queue, or appends a slot when the queue is empty, and combines it with the
 * slot's serial. FindRecord and FreeHandle both go through FindLiveSlot, which turns stale handles
 * away. FreeHandle advances the serial before the index can return to the queue, and
 * ReleaseAllHandles frees through it.
 */
#include "zelto_system/values/weak_handle_table.h"

#include "zelto_system/interfaces/zelto_system_interface.h"

CZeltoWeakHandleTable *ZeltoGetWeakHandleTable()
{
	IZeltoSystem *pSystem = ZeltoGetInstalledSystem();
	return pSystem ? pSystem->GetWeakHandleTable() : nullptr;
}

ZeltoWeakHandleSlot_t *CZeltoWeakHandleTable::FindLiveSlot( uint32_t nHandle )
{
	if ( nHandle == ZELTO_WEAK_HANDLE_INVALID )
		return nullptr;
	const uint32_t nIndex = ZeltoWeakHandleIndex( nHandle );
	if ( nIndex >= uint32_t( m_Slots.Count() ) )
		return nullptr;
	ZeltoWeakHandleSlot_t &slot = m_Slots[ int( nIndex ) ];
	// With slot 3 at serial 0 the handle is 3; once freed, the slot has serial 1 and its next
	// handle is 1027, so 3 no longer matches.
	if ( slot.IsFree() || slot.GetSerial() != ZeltoWeakHandleSerial( nHandle ) || !slot.m_pRecord )
		return nullptr;
	return &slot;
}

const ZeltoWeakHandleRecord_t *CZeltoWeakHandleTable::FindRecord( uint32_t nHandle ) const
{
	const ZeltoWeakHandleSlot_t *pSlot = const_cast<CZeltoWeakHandleTable *>( this )->FindLiveSlot( nHandle );
	return pSlot ? pSlot->m_pRecord : nullptr;
}

void CZeltoWeakHandleTable::PushFreeIndex( uint32_t nIndex )
{
	const int32_t nCapacity = m_FreeQueue.Count();
	if ( m_nFreeHead < 0 )
	{
		if ( nCapacity == 0 )
			m_FreeQueue.AddToTail( 0 );
		m_nFreeHead = m_nFreeTail = 0;
		m_FreeQueue[ 0 ] = nIndex;
		return;
	}
	int32_t nNext = m_nFreeTail + 1 == nCapacity ? 0 : m_nFreeTail + 1;
	// Meeting the head means every position is taken; a single entry in a queue of one position
	// gets here too.
	if ( nNext == m_nFreeHead )
	{
		// Full: double the storage and lay the queue out from position 0 in its order.
		CUtlVector<uint32_t> ordered;
		ordered.EnsureCapacity( nCapacity );
		// With 4 positions, head 2 and tail 1, the entries are read from 2, 3, 0, 1 into 0 to 3;
		// the queue grows to 8 and the new index goes to 4.
		for ( int32_t i = 0, p = m_nFreeHead; i < nCapacity; ++i, p = p + 1 == nCapacity ? 0 : p + 1 )
			ordered.AddToTail( m_FreeQueue[ p ] );
		m_FreeQueue.SetCount( nCapacity * 2 );
		for ( int32_t i = 0; i < nCapacity; ++i )
			m_FreeQueue[ i ] = ordered[ i ];
		m_nFreeHead = 0;
		nNext = nCapacity;
	}
	m_FreeQueue[ nNext ] = nIndex;
	m_nFreeTail = nNext;
}

bool CZeltoWeakHandleTable::PopFreeIndex( uint32_t &nIndex )
{
	if ( m_nFreeHead < 0 )
		return false;
	nIndex = m_FreeQueue[ m_nFreeHead ];
	// Equal head and tail mean one last entry, so emptiness needs its own mark, -1.
	if ( m_nFreeHead == m_nFreeTail )
		m_nFreeHead = m_nFreeTail = -1;
	else
		m_nFreeHead = m_nFreeHead + 1 == m_FreeQueue.Count() ? 0 : m_nFreeHead + 1;
	return true;
}

uint32_t CZeltoWeakHandleTable::AllocateHandle( uint32_t *pObjectHandle, void *pObject, const CZeltoValueFullType &type )
{
	// The index is settled before anything is taken: an allocation without a usable index leaves the table as it
	// was (no record, no slot, no live count).
	uint32_t nIndex = 0;
	if ( !PopFreeIndex( nIndex ) )
	{
		if ( uint32_t( m_Slots.Count() ) >= ZELTO_WEAK_HANDLE_MAX_SLOTS )
		{
			if ( pObjectHandle )
				*pObjectHandle = ZELTO_WEAK_HANDLE_INVALID;
			return ZELTO_WEAK_HANDLE_INVALID;
		}
		nIndex = uint32_t( m_Slots.Count() );
		m_Slots.AddToTail( ZeltoWeakHandleSlot_t{ 0, nullptr } );
	}
	ZeltoWeakHandleSlot_t &slot = m_Slots[ int( nIndex ) ];
	// Drops the free bit but keeps the serial that FreeHandle advanced.
	slot.m_nSerialAndFlags &= ZELTO_WEAK_HANDLE_SERIAL_MASK;
	slot.m_pRecord = new ZeltoWeakHandleRecord_t{ pObject, pObjectHandle, type };
	++m_nLiveCount;
	const uint32_t nHandle = ZeltoMakeWeakHandle( slot.GetSerial(), nIndex );
	if ( pObjectHandle )
		*pObjectHandle = nHandle;
	return nHandle;
}

void CZeltoWeakHandleTable::FreeHandle( uint32_t nHandle )
{
	ZeltoWeakHandleSlot_t *pSlot = FindLiveSlot( nHandle );
	if ( !pSlot )
		return;
	delete pSlot->m_pRecord;
	pSlot->m_pRecord = nullptr;
	const uint32_t nSerial = ( pSlot->GetSerial() + 1 ) & ZELTO_WEAK_HANDLE_SERIAL_MASK;
	pSlot->m_nSerialAndFlags = nSerial | ZELTO_WEAK_HANDLE_SLOT_FREE;
	--m_nLiveCount;
	// Serial 0x1FFFFE is still queued; at 0x1FFFFF the index stays out and the slot remains marked
	// free for good.
	if ( nSerial <= ZELTO_WEAK_HANDLE_MAX_SERIAL )
		PushFreeIndex( ZeltoWeakHandleIndex( nHandle ) );
}

void CZeltoWeakHandleTable::ReleaseAllHandles()
{
	for ( int i = 0; i < m_Slots.Count(); ++i )
	{
		const ZeltoWeakHandleSlot_t &slot = m_Slots[ i ];
		// Slots stay in the table with their advanced serials, so handles from before the release
		// still fail to match.
		if ( !slot.IsFree() && slot.m_pRecord )
			FreeHandle( ZeltoMakeWeakHandle( slot.GetSerial(), uint32_t( i ) ) );
	}
}
