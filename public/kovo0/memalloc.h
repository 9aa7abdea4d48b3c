// The engine allocator: every heap block of a module comes from here.
//
// Contract of the core library's allocator:
//  - no allocation returns null: running out of memory ends the process through Plat_FatalError;
//  - GetSize answers exactly the size asked for (so container capacities are the same in every build);
//  - blocks are 16-byte aligned at least; Free and FreeAligned accept null;
//  - all operations may be called from any thread.
#pragma once

#include "kovo0/kovo0_base.h"

// Tags passed with tagged and aligned calls. The allocator only passes them through to its statistics.
enum MemAllocTag_t : int
{
	MEMTAG_PAGE_ALLOC = 58,
	MEMTAG_PAGE_FREE = 59,
	MEMTAG_ALIGNED_SCALAR_ALLOC = 60,
	MEMTAG_ALIGNED_SCALAR_FREE = 61,
	MEMTAG_ALIGNED_ARRAY_ALLOC = 64,
	MEMTAG_ALIGNED_ARRAY_FREE = 65,
};

class IMemAlloc
{
public:
	virtual void *Alloc( size_t nSize ) = 0;
	// Contents up to the smaller of the two sizes are kept. Realloc of null allocates.
	virtual void *Realloc( void *pMem, size_t nSize ) = 0;
	virtual void Free( void *pMem ) = 0;
	// Page allocation for document storage (tags 58 and 59).
	virtual void *AllocTagged( int nTag, size_t nSize ) = 0;
	virtual void FreeTagged( int nTag, void *pMem ) = 0;
	virtual void *AllocAligned( int nTag, size_t nSize, size_t nAlignment ) = 0;
	virtual void FreeAligned( int nTag, void *pMem ) = 0;
	// Usable size of a block from any of the allocation calls above.
	virtual size_t GetSize( void *pMem ) = 0;

protected:
	~IMemAlloc() = default;
};

// Null until the core library has been initialised (EarlyInit_Kovo0).
extern "C" KOVO0_API IMemAlloc *g_pMemAlloc;

// Sets up the core library: the allocator first. Safe to call from any static initialiser, any number of times.
extern "C" KOVO0_API void EarlyInit_Kovo0();

// Plain entry points over g_pMemAlloc (they run EarlyInit_Kovo0 when needed).
extern "C" KOVO0_API void *MemAlloc_AllocFunc( size_t nSize );
extern "C" KOVO0_API void *MemAlloc_ReallocFunc( void *pMem, size_t nSize );
extern "C" KOVO0_API void MemAlloc_FreeFunc( void *pMem );
// An owned copy of a NUL-terminated text (null gives null), released with MemAlloc_FreeFunc.
extern "C" KOVO0_API char *MemAlloc_StrDupFunc( const char *pText );

// Counters of the default allocator, for tests that look for leaks.
struct MemAllocStats_t
{
	int64_t m_nLiveBlocks;
	int64_t m_nLiveBytes;
	int64_t m_nTotalAllocations;
};
extern "C" KOVO0_API void MemAlloc_GetStats( MemAllocStats_t *pStats );

// Growth policy of CUtlVector memory.
// Returns the new allocation count for a block that must hold nNewSize elements: at least nNewSize.
// With a grow size, the count grows by multiples of it; without one it doubles (from a start that fills 32 bytes).
extern "C" KOVO0_API int UtlVectorMemory_CalcNewAllocationCount( int nAllocationCount, int nGrowSize, int nNewSize, int nBytesItem );
// With bRealloc set, reallocates the owned block pMem; otherwise allocates a fresh block and copies nOldSize bytes
// out of pMem (external memory, left alone).
extern "C" KOVO0_API void *UtlVectorMemory_Alloc( void *pMem, bool bRealloc, size_t nNewSize, size_t nOldSize );
// Reports a growth past 0x7fffffff elements and ends the process.
extern "C" [[noreturn]] KOVO0_API void UtlVectorMemory_FailedAllocation( int nTotalElements, int nNewElements );
