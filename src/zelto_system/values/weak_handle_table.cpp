#include "zelto_system/values/weak_handle_table.h"

#include "zelto_system/interfaces/zelto_system_interface.h"

CZeltoWeakHandleTable *ZeltoGetWeakHandleTable()
{
	IZeltoSystem *pSystem = ZeltoGetInstalledSystem();
	return pSystem ? pSystem->GetWeakHandleTable() : nullptr;
}
