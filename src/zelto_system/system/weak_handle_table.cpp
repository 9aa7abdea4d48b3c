#include "zelto_system/system/weak_handle_table.h"

// The system object that owns the table is not part of the module yet: there is no table to hand out.
CZeltoWeakHandleTable *ZeltoGetWeakHandleTable() { return nullptr; }
