// Documents: nodes (ov3_node.h), arenas and clusters (ov3_arena.h), tables (ov3_table.h) and arrays (ov3_array.h).
#pragma once

#include "foundation/documents/ov3_arena.h"
#include "foundation/documents/ov3_array.h"
#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_table.h"
#include "foundation/documents/ov3membername.h"
