// The blocks a finished cursor or a returning call leaves behind (the cursor object, its host-interface set, its
// frames' register storage and return values, the copies of its callers' frames), kept per thread for the next cursor, so that a host call that creates and ends a cursor
// does not go to the allocator for each piece every time.
//
// Rules to keep:
//  - every block is a plain engine-allocator block (MemAlloc_AllocFunc): one taken here may be freed by
//    MemAlloc_FreeFunc or global operator delete, and a block of either may be recycled here;
//  - a block is recycled with the capacity it was taken with; it is handed out again only for a request of at most
//    that capacity and more than half of it (so a small request never holds a large block);
//  - the cache is small and bounded (a few blocks of each size, none large, none below the 16 bytes a kept block
//    uses for its link and capacity): what does not fit goes back to the allocator;
//  - blocks are taken and recycled by the thread that runs the cursor; each thread has its own cache, freed when the
//    thread ends (or by ZeltoReleaseRecycledBlocks), and no lock is taken;
//  - under AddressSanitizer a recycled block is poisoned until it is taken again, so a stale pointer to a finished
//    cursor is still caught.
#pragma once

#include <cstddef>

// The most blocks of one size class a thread keeps: the pieces of a few cursors alive at once, and the frame copies
// of a call stack a few dozen calls deep.
constexpr int ZELTO_RECYCLED_BLOCKS_PER_CLASS = 32;

// A block of at least nSize bytes, and of 16 at least (16-byte aligned); *pnCapacity, when given, receives its
// capacity.
void *ZeltoTakeRecycledBlock( size_t nSize, size_t *pnCapacity = nullptr );
// Gives a block of that capacity back (null does nothing): kept for a later take, or freed.
void ZeltoRecycleBlock( void *pBlock, size_t nCapacity );
// Frees every block the calling thread keeps.
void ZeltoReleaseRecycledBlocks();
// The number of blocks the calling thread keeps (for tests).
int ZeltoRecycledBlockCount();
