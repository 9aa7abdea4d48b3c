/*
 * Turns a 32-bit handle into an object pointer by splitting it into slot index and serial, then
 * checking the slot, the record's type and the object's own handle in turn; the first check that
 * fails gives null.
 */
#include "zelto_system/values/handle_resolution.h"

#include "zelto_system/values/weak_handle_table.h"

void *ZeltoResolveHandleObjectInTable( const CZeltoWeakHandleTable *pTable, uint32_t nHandle, const CZeltoValueFullType &desired )
{
	if ( nHandle == ZELTO_WEAK_HANDLE_INVALID || !pTable )
		return nullptr;
	uint32_t nIndex = ZeltoWeakHandleIndex( nHandle );
	if ( nIndex >= uint32_t( pTable->m_Slots.Count() ) )
		return nullptr;
	const ZeltoWeakHandleSlot_t &slot = pTable->m_Slots[ int( nIndex ) ];
	// The serial tells apart successive users of one slot, so an old handle does not reach a newer
	// object.
	if ( slot.IsFree() || slot.GetSerial() != ZeltoWeakHandleSerial( nHandle ) )
		return nullptr;
	const ZeltoWeakHandleRecord_t *pRecord = slot.m_pRecord;
	if ( !pRecord || !pRecord->m_Type.IsAssignableTo( desired ) || !pRecord->m_pObject )
		return nullptr;
	if ( !pRecord->m_pObjectHandle || *pRecord->m_pObjectHandle != nHandle )
		return nullptr;
	return pRecord->m_pObject;
}

void *ZeltoResolveHandleObject( uint32_t nHandle, const CZeltoValueFullType &desired )
{
	return ZeltoResolveHandleObjectInTable( ZeltoGetWeakHandleTable(), nHandle, desired );
}
