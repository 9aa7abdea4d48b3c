// The per-thread cache of blocks that finished cursors leave behind.
#include "zelto_system/runtime/recycled_blocks.h"

#include <cstdint>

#include "kovo0/memalloc.h"

#if defined( __SANITIZE_ADDRESS__ )
#define ZELTO_RECYCLE_POISONS 1
#elif defined( __has_feature )
#if __has_feature( address_sanitizer )
#define ZELTO_RECYCLE_POISONS 1
#endif
#endif

#ifdef ZELTO_RECYCLE_POISONS
#include <sanitizer/asan_interface.h>
#define ZELTO_POISON( p, n ) ASAN_POISON_MEMORY_REGION( p, n )
#define ZELTO_UNPOISON( p, n ) ASAN_UNPOISON_MEMORY_REGION( p, n )
#else
#define ZELTO_POISON( p, n ) ( (void)( p ), (void)( n ) )
#define ZELTO_UNPOISON( p, n ) ( (void)( p ), (void)( n ) )
#endif

namespace
{

// Blocks are kept by the power of two below their capacity: a take looks only at the blocks of its request's class,
// whose capacities lie between the request's class size and twice it, so a fit serves without waste.
constexpr size_t kMaxKeptSize = 1024; // larger blocks (register storage of big chunks) are not worth keeping
constexpr int kClassCount = 11;       // capacities 1 to 1024: classes 0 to 10
constexpr int kBlocksPerClass = ZELTO_RECYCLED_BLOCKS_PER_CLASS;

int SizeClass( size_t nSize )
{
	return 63 - __builtin_clzll( uint64_t( nSize ) );
}

// A kept block holds its own link and capacity (every block the allocator gives is 16-byte aligned and at least 16
// bytes long): a take or a recycle touches one list head and the block.
struct KeptBlock_t
{
	KeptBlock_t *m_pNext;
	size_t m_nCapacity;
};
static_assert( sizeof( KeptBlock_t ) <= 16 );

struct BlockClass_t
{
	KeptBlock_t *m_pFirst; // the most recently recycled block
	int m_nCount;
};

// Trivially destructible, so that it can still be read while the thread's other objects are destroyed (cursors
// of a static object may end after the closer below has run).
struct RecycledBlocks_t
{
	BlockClass_t m_Classes[ kClassCount ];
	int m_nCount;   // over all classes
	bool m_bOpened; // the closer is armed
	bool m_bClosed; // the thread is ending: nothing is kept any more
};

thread_local RecycledBlocks_t t_Blocks;

void ReleaseAll( RecycledBlocks_t &blocks )
{
	for ( BlockClass_t &blockClass : blocks.m_Classes )
	{
		while ( KeptBlock_t *pBlock = blockClass.m_pFirst )
		{
			ZELTO_UNPOISON( pBlock, sizeof( KeptBlock_t ) );
			blockClass.m_pFirst = pBlock->m_pNext;
			ZELTO_UNPOISON( pBlock, pBlock->m_nCapacity );
			MemAlloc_FreeFunc( pBlock );
		}
		blockClass.m_nCount = 0;
	}
	blocks.m_nCount = 0;
}

// Frees the thread's blocks when the thread ends.
struct RecycledBlocksCloser_t
{
	RecycledBlocksCloser_t() {} // constructed (and its destructor registered) on the thread's first recycle
	~RecycledBlocksCloser_t()
	{
		t_Blocks.m_bClosed = true;
		ReleaseAll( t_Blocks );
	}
};

thread_local RecycledBlocksCloser_t t_Closer;

// The first recycle of a thread: arms the closer, or refuses once the thread is ending.
__attribute__( ( noinline ) ) bool OpenForRecycling( RecycledBlocks_t &blocks )
{
	if ( blocks.m_bClosed )
		return false;
	// Touching the closer constructs it for this thread, which registers its destructor.
	static_cast<void>( &t_Closer );
	blocks.m_bOpened = true;
	return true;
}

} // namespace

void *ZeltoTakeRecycledBlock( size_t nSize, size_t *pnCapacity )
{
	// Never below the size of the link a kept block holds.
	if ( nSize < sizeof( KeptBlock_t ) )
		nSize = sizeof( KeptBlock_t );
	if ( nSize <= kMaxKeptSize )
	{
		RecycledBlocks_t &blocks = t_Blocks;
		BlockClass_t &blockClass = blocks.m_Classes[ SizeClass( nSize ) ];
		// Only the class's most recent block is looked at: the blocks of one kind of object have one size, so it
		// mostly fits, and a miss costs an allocation, never a search.
		if ( KeptBlock_t *pBlock = blockClass.m_pFirst )
		{
			ZELTO_UNPOISON( pBlock, sizeof( KeptBlock_t ) );
			const size_t nCapacity = pBlock->m_nCapacity;
			if ( nCapacity >= nSize )
			{
				blockClass.m_pFirst = pBlock->m_pNext;
				--blockClass.m_nCount;
				--blocks.m_nCount;
				ZELTO_UNPOISON( pBlock, nCapacity );
				if ( pnCapacity )
					*pnCapacity = nCapacity;
				return pBlock;
			}
			ZELTO_POISON( pBlock, sizeof( KeptBlock_t ) );
		}
	}
	if ( pnCapacity )
		*pnCapacity = nSize;
	return MemAlloc_AllocFunc( nSize );
}

void ZeltoRecycleBlock( void *pBlock, size_t nCapacity )
{
	if ( !pBlock )
		return;
	RecycledBlocks_t &blocks = t_Blocks;
	BlockClass_t *pClass = nCapacity - sizeof( KeptBlock_t ) <= kMaxKeptSize - sizeof( KeptBlock_t ) ? &blocks.m_Classes[ SizeClass( nCapacity ) ] : nullptr;
	if ( !pClass || pClass->m_nCount == kBlocksPerClass || ( !blocks.m_bOpened && !OpenForRecycling( blocks ) ) || blocks.m_bClosed )
	{
		MemAlloc_FreeFunc( pBlock );
		return;
	}
	KeptBlock_t *pKept = static_cast<KeptBlock_t *>( pBlock );
	pKept->m_pNext = pClass->m_pFirst;
	pKept->m_nCapacity = nCapacity;
	ZELTO_POISON( pBlock, nCapacity );
	pClass->m_pFirst = pKept;
	++pClass->m_nCount;
	++blocks.m_nCount;
}

void ZeltoReleaseRecycledBlocks()
{
	ReleaseAll( t_Blocks );
}

int ZeltoRecycledBlockCount()
{
	return t_Blocks.m_nCount;
}
