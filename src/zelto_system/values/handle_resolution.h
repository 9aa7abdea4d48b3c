// Resolution of 32-bit object handles through the system's weak handle table.
#pragma once

#include <cstdint>

class CZeltoValueFullType;
struct CZeltoWeakHandleTable;

// The object a handle names when it is wanted as "desired", or null: for the invalid handle, a slot index outside
// the table, a free slot, a serial that is not the slot's, a slot without record, an object whose type is not
// assignable to "desired", a record without object, or an object that keeps another handle for itself.
void *ZeltoResolveHandleObject( uint32_t nHandle, const CZeltoValueFullType &desired );
// The same against a given table (null: nothing resolves).
void *ZeltoResolveHandleObjectInTable( const CZeltoWeakHandleTable *pTable, uint32_t nHandle, const CZeltoValueFullType &desired );
