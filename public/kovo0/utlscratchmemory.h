// CUtlScratchMemoryPool: a bump allocator. Allocations are never released one by one: FreeAll (or destroying the
// pool) releases everything at once. Memory is not cleared. A pool is used by one thread at a time.
#pragma once

#include "kovo0/kovo0_base.h"

class KOVO0_API CUtlScratchMemoryPool
{
public:
	static constexpr size_t DEFAULT_BLOCK_SIZE = 16 * 1024;

	explicit CUtlScratchMemoryPool( size_t nBlockSize = DEFAULT_BLOCK_SIZE );
	~CUtlScratchMemoryPool() { FreeAll(); }
	CUtlScratchMemoryPool( const CUtlScratchMemoryPool & ) = delete;
	CUtlScratchMemoryPool &operator=( const CUtlScratchMemoryPool & ) = delete;

	// nSize bytes aligned to nAlignment (a power of two; others are rounded up to one; 0 means 1). Never null: a
	// size of 0 still gives a distinct pointer, and an allocation larger than a block gets a block of its own.
	void *AllocAligned( size_t nSize, size_t nAlignment );
	void *Alloc( size_t nSize ) { return AllocAligned( nSize, 16 ); }
	// Releases every block; every pointer handed out becomes invalid.
	void FreeAll();
	// Bytes of the blocks held (for statistics and tests).
	size_t GetBlockBytes() const { return m_nBlockBytes; }

private:
	struct Block_t
	{
		Block_t *m_pNext;
		size_t m_nSize; // bytes after this header
	};
	Block_t *m_pBlocks = nullptr; // newest first
	char *m_pCursor = nullptr;
	char *m_pEnd = nullptr;
	size_t m_nBlockSize;
	size_t m_nBlockBytes = 0;
};
