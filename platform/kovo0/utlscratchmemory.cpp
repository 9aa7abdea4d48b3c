// CUtlScratchMemoryPool: blocks from the engine allocator, carved front to back.
#include "kovo0/dbg.h"
#include "kovo0/memalloc.h"
#include "kovo0/utlscratchmemory.h"

namespace
{

constexpr size_t HEADER_BYTES = 16; // keeps the first allocation of a block 16-byte aligned

size_t RoundUpToPowerOfTwo( size_t n )
{
	size_t p = 1;
	while ( p < n && p < ( size_t( 1 ) << 62 ) )
		p <<= 1;
	return p;
}

} // namespace

CUtlScratchMemoryPool::CUtlScratchMemoryPool( size_t nBlockSize ) : m_nBlockSize( nBlockSize < 256 ? 256 : nBlockSize ) {}

void *CUtlScratchMemoryPool::AllocAligned( size_t nSize, size_t nAlignment )
{
	static_assert( sizeof( Block_t ) <= HEADER_BYTES );
	if ( nAlignment == 0 )
		nAlignment = 1;
	if ( nAlignment & ( nAlignment - 1 ) )
		nAlignment = RoundUpToPowerOfTwo( nAlignment );
	if ( nSize == 0 )
		nSize = 1;

	uintptr_t nCursor = reinterpret_cast<uintptr_t>( m_pCursor );
	uintptr_t nAligned = ( nCursor + nAlignment - 1 ) & ~uintptr_t( nAlignment - 1 );
	if ( m_pCursor && nAligned >= nCursor && nAligned <= reinterpret_cast<uintptr_t>( m_pEnd ) &&
		nSize <= size_t( reinterpret_cast<uintptr_t>( m_pEnd ) - nAligned ) )
	{
		m_pCursor = reinterpret_cast<char *>( nAligned + nSize );
		return reinterpret_cast<void *>( nAligned );
	}

	// A new block, large enough for this allocation at any alignment.
	size_t nPadding = nAlignment > HEADER_BYTES ? nAlignment : 0;
	if ( nSize > SIZE_MAX / 2 || nPadding > SIZE_MAX / 4 )
		Plat_FatalError( "CUtlScratchMemoryPool: allocation of %zu bytes is too large\n", nSize );
	size_t nUsable = nSize + nPadding > m_nBlockSize ? nSize + nPadding : m_nBlockSize;
	char *pRaw = static_cast<char *>( MemAlloc_AllocFunc( HEADER_BYTES + nUsable ) );
	Block_t *pBlock = reinterpret_cast<Block_t *>( pRaw );
	pBlock->m_pNext = m_pBlocks;
	pBlock->m_nSize = nUsable;
	m_nBlockBytes += nUsable;

	char *pStart = pRaw + HEADER_BYTES;
	char *pEnd = pStart + nUsable;
	uintptr_t nStart = ( reinterpret_cast<uintptr_t>( pStart ) + nAlignment - 1 ) & ~uintptr_t( nAlignment - 1 );
	char *pResult = reinterpret_cast<char *>( nStart );
	// A block made for one large allocation does not become the current block unless it has more room left.
	if ( size_t( pEnd - ( pResult + nSize ) ) >= size_t( m_pEnd - m_pCursor ) || !m_pCursor )
	{
		m_pBlocks = pBlock;
		m_pCursor = pResult + nSize;
		m_pEnd = pEnd;
	}
	else
	{
		// Keep the current block in front: link the new one behind it.
		pBlock->m_pNext = m_pBlocks->m_pNext;
		m_pBlocks->m_pNext = pBlock;
	}
	return pResult;
}

void CUtlScratchMemoryPool::FreeAll()
{
	while ( m_pBlocks )
	{
		Block_t *pNext = m_pBlocks->m_pNext;
		MemAlloc_FreeFunc( m_pBlocks );
		m_pBlocks = pNext;
	}
	m_pCursor = nullptr;
	m_pEnd = nullptr;
	m_nBlockBytes = 0;
}
