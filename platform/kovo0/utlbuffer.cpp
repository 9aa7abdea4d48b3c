// CUtlBuffer: owned memory from the engine allocator, or a read-only view.
#include <cstring>

#include "kovo0/dbg.h"
#include "kovo0/memalloc.h"
#include "kovo0/utlbuffer.h"

// A READ_ONLY buffer points at the caller's memory, which must outlive it; otherwise the bytes are
// copied through Put.
CUtlBuffer::CUtlBuffer( const void *pData, int nSize, int nFlags )
{
	if ( !pData || nSize <= 0 )
		return;
	if ( nFlags & READ_ONLY )
	{
		m_pData = static_cast<char *>( const_cast<void *>( pData ) );
		m_nPut = nSize;
		m_nCapacity = nSize;
		m_bReadOnly = true;
		return;
	}
	Put( pData, nSize );
}

// Grows by doubling, with a floor of 64 and a cap of 0x7FFFFFFF: from capacity 64, a request for
// 65 gives 128 and one for 300 gives 300. The doubling is done in 64 bits so that it cannot
// overflow int.
void CUtlBuffer::EnsureCapacity( int nSize )
{
	if ( m_bReadOnly || nSize <= m_nCapacity )
		return;
	int64_t nNew = int64_t( m_nCapacity ) * 2;
	if ( nNew < nSize )
		nNew = nSize;
	if ( nNew < 64 )
		nNew = 64;
	if ( nNew > 0x7FFFFFFF )
		nNew = 0x7FFFFFFF;
	m_pData = static_cast<char *>( MemAlloc_ReallocFunc( m_pData, size_t( nNew ) ) );
	m_nCapacity = int( nNew );
}

bool CUtlBuffer::Put( const void *pData, int nSize )
{
	AssertMsg( !m_bReadOnly, "Put on a read-only CUtlBuffer" );
	if ( m_bReadOnly || nSize < 0 )
		return false;
	if ( nSize == 0 )
		return true;
	if ( int64_t( m_nPut ) + nSize > 0x7FFFFFFF )
		Plat_FatalError( "CUtlBuffer: %d + %d bytes is too large\n", m_nPut, nSize );
	// The source may be our own bytes, which growing can move.
	const char *pSource = static_cast<const char *>( pData );
	uintptr_t nSource = reinterpret_cast<uintptr_t>( pSource );
	uintptr_t nOwn = reinterpret_cast<uintptr_t>( m_pData );
	// The source is remembered as an offset, because its address is stale once the block is
	// reallocated.
	bool bOwn = m_pData && nSource >= nOwn && nSource < nOwn + uintptr_t( m_nCapacity );
	size_t nOffset = bOwn ? size_t( nSource - nOwn ) : 0;
	EnsureCapacity( m_nPut + nSize );
	if ( bOwn )
		pSource = m_pData + nOffset;
	memmove( m_pData + m_nPut, pSource, size_t( nSize ) );
	m_nPut += nSize;
	return true;
}

// All or nothing: a request beyond the remaining bytes fails without moving the read position.
bool CUtlBuffer::Get( void *pData, int nSize )
{
	if ( nSize < 0 || nSize > GetBytesRemaining() )
		return false;
	if ( nSize > 0 )
		memcpy( pData, m_pData + m_nGet, size_t( nSize ) );
	m_nGet += nSize;
	return true;
}

const void *CUtlBuffer::PeekGet( int nSize ) const
{
	if ( nSize < 0 || nSize > GetBytesRemaining() || !m_pData )
		return nullptr;
	return m_pData + m_nGet;
}

void CUtlBuffer::SeekGet( int nOffset )
{
	// With 10 bytes written, -3 seeks to 0 and 25 seeks to 10.
	m_nGet = nOffset < 0 ? 0 : ( nOffset > m_nPut ? m_nPut : nOffset );
}

// Keeps the block and its capacity for reuse, and leaves the read-only state as it was.
void CUtlBuffer::Clear()
{
	m_nPut = 0;
	m_nGet = 0;
}

void CUtlBuffer::Purge()
{
	// A view's memory belongs to the caller and must not be freed here.
	if ( !m_bReadOnly )
		MemAlloc_FreeFunc( m_pData );
	m_pData = nullptr;
	m_nPut = 0;
	m_nGet = 0;
	m_nCapacity = 0;
	m_bReadOnly = false;
}
