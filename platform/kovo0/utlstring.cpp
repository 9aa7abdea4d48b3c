// CUtlString: one owned heap block per non-empty text, null for the empty text.
#include <cstring>

#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "kovo0/memalloc.h"
#include "kovo0/utlstring.h"

namespace
{

// One less than the int maximum, so a length and its terminator together still fit in an int.
constexpr size_t MAX_LENGTH = 0x7FFFFFFEu;

char *CopyText( const char *pText, size_t nLength )
{
	if ( nLength > MAX_LENGTH )
		Plat_FatalError( "CUtlString: text of %zu bytes is too long\n", nLength );
	char *pBlock = static_cast<char *>( MemAlloc_AllocFunc( nLength + 1 ) );
	memcpy( pBlock, pText, nLength );
	pBlock[ nLength ] = 0;
	return pBlock;
}

inline unsigned char FoldCase( unsigned char c )
{
	return ( c >= 'A' && c <= 'Z' ) ? (unsigned char)( c + ( 'a' - 'A' ) ) : c;
}

} // namespace

CUtlString &CUtlString::operator=( CUtlString &&other ) noexcept
{
	// Without this test, self-assignment would free the block and then drop the pointer to it.
	if ( this != &other )
	{
		Adopt( other.m_pString );
		other.m_pString = nullptr;
	}
	return *this;
}

// Takes ownership of pBlock, which must come from the engine allocator and must not be the block
// already held, since that one is freed.
void CUtlString::Adopt( char *pBlock )
{
	char *pOld = m_pString;
	m_pString = pBlock;
	if ( pOld )
		MemAlloc_FreeFunc( pOld );
}

int CUtlString::Length() const
{
	return m_pString ? int( strlen( m_pString ) ) : 0;
}

void CUtlString::Set( const char *pText )
{
	if ( !pText || !pText[ 0 ] )
	{
		Purge();
		return;
	}
	if ( pText == m_pString )
		return;
	// Copy before releasing: the source may be our own text.
	Adopt( CopyText( pText, strlen( pText ) ) );
}

// Copies at most nLength bytes and stops at an earlier NUL, so pText needs no terminator within
// that range.
void CUtlString::SetDirect( const char *pText, int nLength )
{
	if ( !pText || nLength <= 0 )
	{
		Purge();
		return;
	}
	size_t n = strnlen( pText, size_t( nLength ) );
	if ( n == 0 )
	{
		Purge();
		return;
	}
	Adopt( CopyText( pText, n ) );
}

void CUtlString::Append( const char *pText )
{
	// The scan stops one past MAX_LENGTH: the count still fits an int, yet an oversized text is
	// still caught by the length check in the other overload.
	if ( pText )
		Append( pText, int( strnlen( pText, MAX_LENGTH + 1 ) ) );
}

void CUtlString::Append( const char *pText, int nLength )
{
	if ( !pText || nLength <= 0 )
		return;
	size_t nAdd = strnlen( pText, size_t( nLength ) );
	if ( nAdd == 0 )
		return;
	size_t nOld = m_pString ? strlen( m_pString ) : 0;
	if ( nOld + nAdd > MAX_LENGTH )
		Plat_FatalError( "CUtlString: text of %zu bytes is too long\n", nOld + nAdd );
	// A fresh block: the source may be our own text.
	char *pBlock = static_cast<char *>( MemAlloc_AllocFunc( nOld + nAdd + 1 ) );
	if ( nOld )
		memcpy( pBlock, m_pString, nOld );
	memcpy( pBlock + nOld, pText, nAdd );
	pBlock[ nOld + nAdd ] = 0;
	Adopt( pBlock );
}

void CUtlString::Purge()
{
	Adopt( nullptr );
}

// Leaves the source without its text either way: its heap block is taken over, or the text is
// copied and the source purged. With a length of 10, a heap block of up to 84 bytes is adopted; a
// larger one is copied into a block of 11.
void CUtlString::TakeOwnership( CBufferString &source )
{
	if ( source.IsEmpty() )
	{
		Purge();
		source.Purge();
		return;
	}
	uint32_t nLength = uint32_t( source.Length() );
	// A block much larger than its text is not worth keeping.
	if ( source.IsHeapAllocated() && uint64_t( source.GetCapacity() ) <= uint64_t( nLength ) * 2 + 64 )
	{
		uint32_t nCapacity = 0;
		Adopt( source.DetachHeap( &nCapacity ) );
		return;
	}
	Adopt( CopyText( source.Get(), nLength ) );
	source.Purge();
}

bool CUtlString::IsEqual_CaseSensitive( const char *pText ) const
{
	return strcmp( Get(), pText ? pText : "" ) == 0;
}

bool CUtlString::IsEqual_FastCaseInsensitive( const char *pText ) const
{
	const unsigned char *a = reinterpret_cast<const unsigned char *>( Get() );
	const unsigned char *b = reinterpret_cast<const unsigned char *>( pText ? pText : "" );
	for ( ;; ++a, ++b )
	{
		if ( *a != *b && FoldCase( *a ) != FoldCase( *b ) )
			return false;
		// Both texts end here: NUL folds to itself and no other byte folds to it, so a shorter
		// text has already failed the test above.
		if ( *a == 0 )
			return true;
	}
}
