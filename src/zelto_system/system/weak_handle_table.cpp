/*
 * Fetches the system's weak handle table, null outside Init to Shutdown.
 */
#include "zelto_system/system/weak_handle_table.h"

#include "zelto_system/system/zelto_system.h"

CZeltoWeakHandleTable *ZeltoGetWeakHandleTable()
{
	CZeltoSystem *pSystem = ZeltoGetSystemObject();
	return pSystem ? pSystem->GetWeakHandleTable() : nullptr;
}
