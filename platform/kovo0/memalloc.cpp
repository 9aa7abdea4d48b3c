// The default engine allocator: malloc underneath, with a 16-byte header per block that records the requested size,
// so GetSize is exact in every build (sanitizers included) and a freed or foreign pointer is caught.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "kovo0/dbg.h"
#include "kovo0/memalloc.h"

namespace
{

// Serves the allocation functions through g_pMemAlloc, which EarlyInit_Kovo0 points at the default
// allocator unless another is already set. The default allocator funnels its allocations through
// AllocRaw and its frees through FreeRaw; both rely on the header right below the user pointer.
// Live and total counts are kept in atomics of their own, outside any lock. A block must go back
// to the allocator that made it, so g_pMemAlloc must not change while blocks are out. The
// UtlVectorMemory functions add the growth policy for vectors on top.
constexpr uint32_t BLOCK_MAGIC = 0x4b4f564fu;
constexpr uint32_t FREED_MAGIC = 0x46524545u;
constexpr size_t HEADER_SIZE = 16;

struct BlockHeader_t
{
	uint64_t m_nSize;
	uint32_t m_nOffset; // from the start of the malloc block to the user pointer
	uint32_t m_nMagic;
};
static_assert( sizeof( BlockHeader_t ) == HEADER_SIZE );

std::atomic<int64_t> s_nLiveBlocks{ 0 };
std::atomic<int64_t> s_nLiveBytes{ 0 };
std::atomic<int64_t> s_nTotalAllocations{ 0 };

// Needs a non-null pointer; callers deal with null first.
BlockHeader_t *HeaderOf( void *pMem )
{
	BlockHeader_t *pHeader = reinterpret_cast<BlockHeader_t *>( static_cast<char *>( pMem ) - HEADER_SIZE );
	if ( pHeader->m_nMagic != BLOCK_MAGIC )
		Plat_FatalError( "MemAlloc: %p is not a live block of this allocator (%s)\n", pMem,
			pHeader->m_nMagic == FREED_MAGIC ? "already freed" : "foreign pointer" );
	return pHeader;
}

[[noreturn]] void OutOfMemory( size_t nSize )
{
	Plat_FatalError( "MemAlloc: out of memory allocating %zu bytes\n", nSize );
}

void *AllocRaw( size_t nSize, size_t nAlignment )
{
	// Smaller alignments, zero included, become 16, which keeps the header itself aligned.
	if ( nAlignment < HEADER_SIZE )
		nAlignment = HEADER_SIZE;
	if ( ( nAlignment & ( nAlignment - 1 ) ) != 0 )
		Plat_FatalError( "MemAlloc: alignment %zu is not a power of two\n", nAlignment );
	// Only larger alignments get slack to move the user pointer; plain blocks rely on malloc
	// returning 16-byte aligned memory. With alignment 64 and a raw block at 0x1010, 0x1020 rounds
	// up to 0x1040: the offset is 48, within the 80 extra bytes.
	size_t nExtra = HEADER_SIZE + ( nAlignment > HEADER_SIZE ? nAlignment : 0 );
	if ( nSize > SIZE_MAX - nExtra )
		OutOfMemory( nSize );
	char *pRaw = static_cast<char *>( malloc( nSize + nExtra ) );
	if ( !pRaw )
		OutOfMemory( nSize );
	uintptr_t nUser = reinterpret_cast<uintptr_t>( pRaw ) + HEADER_SIZE;
	nUser = ( nUser + nAlignment - 1 ) & ~( uintptr_t( nAlignment ) - 1 );
	char *pUser = reinterpret_cast<char *>( nUser );
	BlockHeader_t *pHeader = reinterpret_cast<BlockHeader_t *>( pUser - HEADER_SIZE );
	pHeader->m_nSize = nSize;
	pHeader->m_nOffset = uint32_t( pUser - pRaw );
	pHeader->m_nMagic = BLOCK_MAGIC;
	s_nLiveBlocks.fetch_add( 1, std::memory_order_relaxed );
	s_nLiveBytes.fetch_add( int64_t( nSize ), std::memory_order_relaxed );
	s_nTotalAllocations.fetch_add( 1, std::memory_order_relaxed );
	return pUser;
}

void FreeRaw( void *pMem )
{
	if ( !pMem )
		return;
	BlockHeader_t *pHeader = HeaderOf( pMem );
	s_nLiveBlocks.fetch_sub( 1, std::memory_order_relaxed );
	s_nLiveBytes.fetch_sub( int64_t( pHeader->m_nSize ), std::memory_order_relaxed );
	pHeader->m_nMagic = FREED_MAGIC;
	free( static_cast<char *>( pMem ) - pHeader->m_nOffset );
}

class CDefaultMemAlloc final : public IMemAlloc
{
public:
	constexpr CDefaultMemAlloc() = default;

	void *Alloc( size_t nSize ) override { return AllocRaw( nSize, HEADER_SIZE ); }

	void *Realloc( void *pMem, size_t nSize ) override
	{
		if ( !pMem )
			return AllocRaw( nSize, HEADER_SIZE );
		BlockHeader_t *pHeader = HeaderOf( pMem );
		size_t nOldSize = pHeader->m_nSize;
		// realloc may move the block to an address with another remainder, which would put the
		// user pointer off its alignment and the header in the wrong place. The new block is only
		// 16-byte aligned.
		if ( pHeader->m_nOffset != HEADER_SIZE )
		{
			// An over-aligned block: move it into a plain one.
			void *pNew = AllocRaw( nSize, HEADER_SIZE );
			memcpy( pNew, pMem, nOldSize < nSize ? nOldSize : nSize );
			FreeRaw( pMem );
			return pNew;
		}
		if ( nSize > SIZE_MAX - HEADER_SIZE )
			OutOfMemory( nSize );
		// The size passed is at least 16, so shrinking to 0 bytes still yields a live block.
		char *pRaw = static_cast<char *>( realloc( static_cast<char *>( pMem ) - HEADER_SIZE, nSize + HEADER_SIZE ) );
		if ( !pRaw )
			OutOfMemory( nSize );
		// realloc carried the header along, so offset and magic still hold and only the size
		// changes. Going from 100 to 40 bytes adds -60 to the live bytes.
		pHeader = reinterpret_cast<BlockHeader_t *>( pRaw );
		pHeader->m_nSize = nSize;
		s_nLiveBytes.fetch_add( int64_t( nSize ) - int64_t( nOldSize ), std::memory_order_relaxed );
		return pRaw + HEADER_SIZE;
	}

	void Free( void *pMem ) override { FreeRaw( pMem ); }
	// The tag is ignored and all blocks share one header layout, so each of the free methods
	// accepts a block from any of the allocating ones.
	void *AllocTagged( int, size_t nSize ) override { return AllocRaw( nSize, HEADER_SIZE ); }
	void FreeTagged( int, void *pMem ) override { FreeRaw( pMem ); }
	void *AllocAligned( int, size_t nSize, size_t nAlignment ) override { return AllocRaw( nSize, nAlignment ); }
	void FreeAligned( int, void *pMem ) override { FreeRaw( pMem ); }
	size_t GetSize( void *pMem ) override { return pMem ? size_t( HeaderOf( pMem )->m_nSize ) : 0; }
};

// Constant-initialised, so static initialisers of other units can allocate through it before this
// unit's own have run.
constinit CDefaultMemAlloc s_DefaultMemAlloc;

IMemAlloc *Allocator()
{
	if ( !g_pMemAlloc )
		EarlyInit_Kovo0();
	return g_pMemAlloc;
}

} // namespace

extern "C" {

KOVO0_API IMemAlloc *g_pMemAlloc = nullptr;

KOVO0_API void EarlyInit_Kovo0()
{
	if ( !g_pMemAlloc )
		g_pMemAlloc = &s_DefaultMemAlloc;
}

KOVO0_API void *MemAlloc_AllocFunc( size_t nSize ) { return Allocator()->Alloc( nSize ); }
KOVO0_API void *MemAlloc_ReallocFunc( void *pMem, size_t nSize ) { return Allocator()->Realloc( pMem, nSize ); }
KOVO0_API void MemAlloc_FreeFunc( void *pMem ) { Allocator()->Free( pMem ); }

KOVO0_API char *MemAlloc_StrDupFunc( const char *pText )
{
	if ( !pText )
		return nullptr;
	size_t nLen = strlen( pText );
	char *pCopy = static_cast<char *>( Allocator()->Alloc( nLen + 1 ) );
	memcpy( pCopy, pText, nLen + 1 );
	return pCopy;
}

// Covers the default allocator only. The three values are loaded one by one, so they may not match
// each other while other threads allocate.
KOVO0_API void MemAlloc_GetStats( MemAllocStats_t *pStats )
{
	pStats->m_nLiveBlocks = s_nLiveBlocks.load( std::memory_order_relaxed );
	pStats->m_nLiveBytes = s_nLiveBytes.load( std::memory_order_relaxed );
	pStats->m_nTotalAllocations = s_nTotalAllocations.load( std::memory_order_relaxed );
}

// Never shrinks. With grow size 16, a request for 17 gives 32. Without one the count doubles:
// 12-byte items start at 32 / 12 = 2, and a request for 5 goes 2, 4, 8.
KOVO0_API int UtlVectorMemory_CalcNewAllocationCount( int nAllocationCount, int nGrowSize, int nNewSize, int nBytesItem )
{
	if ( nNewSize <= nAllocationCount )
		return nAllocationCount;
	int64_t nCount = nAllocationCount;
	if ( nGrowSize > 0 )
	{
		// Round the request up to whole multiples of the grow size.
		nCount = ( ( int64_t( nNewSize ) + nGrowSize - 1 ) / nGrowSize ) * nGrowSize;
	}
	else
	{
		if ( nCount == 0 )
		{
			// Start with as many elements as fill 32 bytes (at least one).
			nCount = nBytesItem > 0 && nBytesItem < 32 ? 32 / nBytesItem : 1;
		}
		while ( nCount < nNewSize )
			nCount *= 2;
	}
	// Doubling runs in 64 bits, so 0x40000000 can reach 0x80000000 without overflow and is then
	// cut to the largest int.
	if ( nCount > 0x7fffffff )
		nCount = 0x7fffffff;
	if ( nCount < nNewSize )
		nCount = nNewSize;
	return int( nCount );
}

// With bRealloc the old block is consumed. Without it the bytes are copied and the old block stays
// with the caller, who must free it.
KOVO0_API void *UtlVectorMemory_Alloc( void *pMem, bool bRealloc, size_t nNewSize, size_t nOldSize )
{
	if ( bRealloc )
		return Allocator()->Realloc( pMem, nNewSize );
	void *pNew = Allocator()->Alloc( nNewSize );
	if ( pMem && nOldSize )
		memcpy( pNew, pMem, nOldSize < nNewSize ? nOldSize : nNewSize );
	return pNew;
}

KOVO0_API void UtlVectorMemory_FailedAllocation( int nTotalElements, int nNewElements )
{
	Plat_FatalError( "CUtlVector: growth of %d elements by %d passes the limit of 0x7fffffff elements\n", nTotalElements, nNewElements );
}

} // extern "C"
