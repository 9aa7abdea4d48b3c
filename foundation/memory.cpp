// The module's global allocation operators: every form goes to the engine allocator.
//
// Allocation forms run the core library's early initialisation when the allocator is not set up yet (a static
// initialiser may allocate before the core library's own has run); release forms cannot be first, so they do not.
// The allocator never returns null (out of memory is fatal), so the throwing forms never see null either.
#include <new>

#include "foundation/memory.h"

namespace
{

enum : int
{
	TAG_SCALAR_ALIGNED_ALLOC = 60,
	TAG_SCALAR_ALIGNED_FREE = 61,
	TAG_ARRAY_ALIGNED_ALLOC = 64,
	TAG_ARRAY_ALIGNED_FREE = 65,
};

inline IMemAlloc *AllocatorForAllocation()
{
	IMemAlloc *pAlloc = g_pMemAlloc;
	if ( !pAlloc )
	{
		EarlyInit_Kovo0();
		pAlloc = g_pMemAlloc;
	}
	return pAlloc;
}

} // namespace

void *MemAlloc_AllocWithSize( size_t nSize, size_t *pnUsable )
{
	IMemAlloc *pAlloc = AllocatorForAllocation();
	void *pMem = pAlloc->Alloc( nSize );
	if ( pnUsable )
	{
		size_t nUsable = pAlloc->GetSize( pMem );
		*pnUsable = nUsable > nSize ? nUsable : nSize;
	}
	return pMem;
}

void *MemAlloc_ReallocWithSize( void *pMem, size_t nSize, size_t *pnUsable )
{
	IMemAlloc *pAlloc = AllocatorForAllocation();
	void *pNew = pAlloc->Realloc( pMem, nSize );
	if ( pnUsable )
	{
		size_t nUsable = pAlloc->GetSize( pNew );
		*pnUsable = nUsable > nSize ? nUsable : nSize;
	}
	return pNew;
}

#define ZELTO_OPERATOR __attribute__( ( visibility( "default" ) ) )

ZELTO_OPERATOR void *operator new( size_t nSize ) { return AllocatorForAllocation()->Alloc( nSize ); }
ZELTO_OPERATOR void *operator new( size_t nSize, const std::nothrow_t & ) noexcept { return AllocatorForAllocation()->Alloc( nSize ); }
ZELTO_OPERATOR void *operator new[]( size_t nSize ) { return AllocatorForAllocation()->Alloc( nSize ); }
ZELTO_OPERATOR void *operator new[]( size_t nSize, const std::nothrow_t & ) noexcept { return AllocatorForAllocation()->Alloc( nSize ); }

ZELTO_OPERATOR void *operator new( size_t nSize, std::align_val_t nAlign )
{
	return AllocatorForAllocation()->AllocAligned( TAG_SCALAR_ALIGNED_ALLOC, nSize, size_t( nAlign ) );
}
ZELTO_OPERATOR void *operator new( size_t nSize, std::align_val_t nAlign, const std::nothrow_t & ) noexcept
{
	return AllocatorForAllocation()->AllocAligned( TAG_SCALAR_ALIGNED_ALLOC, nSize, size_t( nAlign ) );
}
ZELTO_OPERATOR void *operator new[]( size_t nSize, std::align_val_t nAlign )
{
	return AllocatorForAllocation()->AllocAligned( TAG_ARRAY_ALIGNED_ALLOC, nSize, size_t( nAlign ) );
}
ZELTO_OPERATOR void *operator new[]( size_t nSize, std::align_val_t nAlign, const std::nothrow_t & ) noexcept
{
	return AllocatorForAllocation()->AllocAligned( TAG_ARRAY_ALIGNED_ALLOC, nSize, size_t( nAlign ) );
}

ZELTO_OPERATOR void operator delete( void *pMem ) noexcept { g_pMemAlloc->Free( pMem ); }
ZELTO_OPERATOR void operator delete( void *pMem, size_t ) noexcept { g_pMemAlloc->Free( pMem ); }
ZELTO_OPERATOR void operator delete[]( void *pMem ) noexcept { g_pMemAlloc->Free( pMem ); }
ZELTO_OPERATOR void operator delete[]( void *pMem, size_t ) noexcept { g_pMemAlloc->Free( pMem ); }
ZELTO_OPERATOR void operator delete( void *pMem, std::align_val_t ) noexcept { g_pMemAlloc->FreeAligned( TAG_SCALAR_ALIGNED_FREE, pMem ); }
ZELTO_OPERATOR void operator delete( void *pMem, size_t, std::align_val_t ) noexcept
{
	g_pMemAlloc->FreeAligned( TAG_SCALAR_ALIGNED_FREE, pMem );
}
ZELTO_OPERATOR void operator delete[]( void *pMem, std::align_val_t ) noexcept { g_pMemAlloc->FreeAligned( TAG_ARRAY_ALIGNED_FREE, pMem ); }
ZELTO_OPERATOR void operator delete[]( void *pMem, size_t, std::align_val_t ) noexcept
{
	g_pMemAlloc->FreeAligned( TAG_ARRAY_ALIGNED_FREE, pMem );
}
