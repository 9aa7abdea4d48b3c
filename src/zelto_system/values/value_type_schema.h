// The schema description of ZeltoValueType_t, generated from the value-type table.
#pragma once

#include "engine/schema_interface.h"

extern SchemaEnumInfo_t g_SchemaEnum_ZeltoValueType_t;
