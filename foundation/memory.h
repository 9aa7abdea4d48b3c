// Sized allocation entry points used by container growth.
#pragma once

#include <cstddef>

#include "kovo0/memalloc.h"

// Allocates nSize bytes; *pnUsable (when given) receives the larger of the block's usable size and nSize.
void *MemAlloc_AllocWithSize( size_t nSize, size_t *pnUsable );
// Reallocates pMem to nSize bytes; *pnUsable as above.
void *MemAlloc_ReallocWithSize( void *pMem, size_t nSize, size_t *pnUsable );
