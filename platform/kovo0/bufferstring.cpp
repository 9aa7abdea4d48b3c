// CBufferString: inline storage first, a heap block from the engine allocator beyond it.
//
// Rules to keep:
//  - m_nLength == strlen( Get() ) at all times, and Get() is NUL-terminated;
//  - the allocation word's capacity is the capacity of the storage in use; while on the heap a large inline capacity
//    is parked in the 4 bytes after the heap pointer (they belong to the inline storage of CBufferStringN);
//  - any source text may point into our own storage: operations that could move or overwrite it copy it first.
#include <cstdio>
#include <cstring>

#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "kovo0/memalloc.h"
#include "kovo0/pathtools.h"

namespace
{

constexpr int FORMAT_SCRATCH = 256;

// Copies a text that may alias the destination's storage into a scratch block of its own.
class CScratchCopy
{
public:
	// The strict comparison leaves room for the NUL: 255 bytes still fit inline, 256 go to the
	// heap.
	CScratchCopy( const char *pText, uint32_t nLength )
	{
		m_pText = nLength < sizeof( m_Inline ) ? m_Inline : static_cast<char *>( MemAlloc_AllocFunc( nLength + 1 ) );
		memcpy( m_pText, pText, nLength );
		m_pText[ nLength ] = 0;
	}
	~CScratchCopy()
	{
		if ( m_pText != m_Inline )
			MemAlloc_FreeFunc( m_pText );
	}
	// A copied object would hold a pointer into the other's inline array, or free the same heap
	// block twice.
	CScratchCopy( const CScratchCopy & ) = delete;
	CScratchCopy &operator=( const CScratchCopy & ) = delete;
	const char *Get() const { return m_pText; }

private:
	char *m_pText;
	char m_Inline[ FORMAT_SCRATCH ];
};

// A formatted text: one pass into inline scratch, a second into a heap block only when it is longer.
class CFormatScratch
{
public:
	CFormatScratch( const char *pFormat, va_list args )
	{
		va_list copy;
		va_copy( copy, args );
		// vsnprintf uses up the argument list it is given, so each pass works on its own va_copy.
		// The result is the full length of the text even when the buffer cut it short.
		int n = vsnprintf( m_Inline, sizeof( m_Inline ), pFormat ? pFormat : "", copy );
		va_end( copy );
		m_pText = m_Inline;
		if ( n < 0 )
		{
			// An encoding error: keep nothing rather than a partial text.
			m_Inline[ 0 ] = 0;
			m_nLength = 0;
			return;
		}
		m_nLength = uint32_t( n );
		// A text of 300 bytes was cut to 255 in the first pass, so it is formatted again into a
		// block of 301.
		if ( m_nLength >= sizeof( m_Inline ) )
		{
			if ( m_nLength >= CBufferString::MAX_CAPACITY )
				Plat_FatalError( "CBufferString: formatted text of %u bytes is too long\n", m_nLength );
			m_pText = static_cast<char *>( MemAlloc_AllocFunc( m_nLength + 1 ) );
			va_copy( copy, args );
			vsnprintf( m_pText, m_nLength + 1, pFormat, copy );
			va_end( copy );
		}
	}
	~CFormatScratch()
	{
		if ( m_pText != m_Inline )
			MemAlloc_FreeFunc( m_pText );
	}
	CFormatScratch( const CFormatScratch & ) = delete;
	CFormatScratch &operator=( const CFormatScratch & ) = delete;
	const char *Get() const { return m_pText; }
	uint32_t Length() const { return m_nLength; }

private:
	char *m_pText;
	uint32_t m_nLength;
	char m_Inline[ FORMAT_SCRATCH ];
};

// A negative length means up to the NUL. Otherwise nLength is an upper limit and an earlier NUL
// still ends the text, which keeps m_nLength equal to strlen. Null counts as empty.
uint32_t TextLength( const char *pText, int nLength )
{
	if ( !pText )
		return 0;
	size_t n = nLength < 0 ? strlen( pText ) : strnlen( pText, size_t( nLength ) );
	if ( n >= CBufferString::MAX_CAPACITY )
		Plat_FatalError( "CBufferString: text of %zu bytes is too long\n", n );
	return uint32_t( n );
}

void BuildSet( bool ( &set )[ 256 ], const char *pSet )
{
	memset( set, 0, sizeof( set ) );
	// The cast keeps bytes above 127 from becoming negative indexes where char is signed. A null
	// set matches nothing.
	for ( const char *p = pSet ? pSet : ""; *p; ++p )
		set[ (unsigned char)*p ] = true;
}

inline bool IsSeparator( char c )
{
	return c == '/' || c == '\\';
}

} // namespace

// Resets the fields without freeing anything and overwrites the bytes that hold the heap pointer,
// so a caller with a heap block must save that pointer first.
void CBufferString::InitInline( int nInlineCapacity )
{
	m_nLength = 0;
	m_nAllocated = uint32_t( nInlineCapacity ) | ( nInlineCapacity > DEFAULT_INLINE_CAPACITY ? LARGE_INLINE : 0u );
	InlineStorage()[ 0 ] = 0;
}

// While a large inline buffer is in use, its size is the capacity itself; once on the heap, it is
// read from the parked 4 bytes. memcpy is used so that alignment does not matter.
int CBufferString::GetInlineCapacity() const
{
	if ( !( m_nAllocated & LARGE_INLINE ) )
		return DEFAULT_INLINE_CAPACITY;
	if ( !IsHeapAllocated() )
		return GetCapacity();
	uint32_t nInline;
	memcpy( &nInline, InlineStorage() + sizeof( char * ), sizeof( nInline ) );
	return int( nInline );
}

// Compares addresses as integers, since ordering pointers to unrelated objects is not defined. The
// range is the whole capacity, not just the text.
bool CBufferString::PointsIntoStorage( const char *p ) const
{
	uintptr_t nStart = reinterpret_cast<uintptr_t>( Get() );
	uintptr_t n = reinterpret_cast<uintptr_t>( p );
	return n >= nStart && n < nStart + uint32_t( GetCapacity() );
}

// Makes room for nLength characters plus the NUL and keeps the current text; the length is left
// for the caller to set. When it grows, pointers from an earlier Get() no longer hold.
char *CBufferString::Reserve( uint32_t nLength )
{
	if ( nLength >= MAX_CAPACITY )
		Plat_FatalError( "CBufferString: text of %u bytes is too long\n", nLength );
	uint32_t nNeeded = nLength + 1;
	uint32_t nCapacity = uint32_t( GetCapacity() );
	if ( nNeeded <= nCapacity )
		return GetForModify();

	// Doubles the capacity, or takes the need if larger, then rounds up to 16: from 100, a need of
	// 101 gives 208 and a need of 500 gives 512. 64 bits keep the doubling from overflowing.
	uint64_t nNew = uint64_t( nCapacity ) * 2;
	if ( nNew < nNeeded )
		nNew = nNeeded;
	nNew = ( nNew + 15 ) & ~uint64_t( 15 );
	if ( nNew > MAX_CAPACITY )
		nNew = MAX_CAPACITY;

	char *pBlock = static_cast<char *>( MemAlloc_AllocFunc( size_t( nNew ) ) );
	// The text must be copied out before m_pHeap or the parked capacity is written, since both lie
	// over the inline characters.
	memcpy( pBlock, Get(), m_nLength + 1 );
	if ( IsHeapAllocated() )
	{
		MemAlloc_FreeFunc( m_pHeap );
	}
	else if ( m_nAllocated & LARGE_INLINE )
	{
		// Parked only on the step from inline to heap; a later growth finds the value already
		// there.
		uint32_t nInline = nCapacity;
		memcpy( InlineStorage() + sizeof( char * ), &nInline, sizeof( nInline ) );
	}
	m_pHeap = pBlock;
	m_nAllocated = uint32_t( nNew ) | HEAP_ALLOCATED | ( m_nAllocated & LARGE_INLINE );
	return pBlock;
}

// The caller must have reserved more than nLength bytes and filled them in; this only records the
// length and writes the NUL.
void CBufferString::SetLength( uint32_t nLength )
{
	m_nLength = nLength;
	GetForModify()[ nLength ] = 0;
}

void CBufferString::EnsureCapacity( int nLength )
{
	if ( nLength > 0 )
		Reserve( uint32_t( nLength ) );
}

// Hands the heap block to the caller, who must store or free it, and leaves this string empty on
// its inline storage. For inline text it returns null and does not write *pCapacity.
char *CBufferString::DetachHeap( uint32_t *pCapacity )
{
	if ( !IsHeapAllocated() )
		return nullptr;
	char *pBlock = m_pHeap;
	*pCapacity = uint32_t( GetCapacity() );
	// The inline capacity is worked out before InitInline runs, while the heap flag and the parked
	// bytes can still be read.
	InitInline( GetInlineCapacity() );
	return pBlock;
}

void CBufferString::MoveFrom( CBufferString &other )
{
	if ( !other.IsHeapAllocated() )
	{
		// Inline characters are part of the other object and cannot change owner, so they are
		// copied.
		Set( other.Get(), other.Length() );
		other.Clear();
		return;
	}
	uint32_t nCapacity = 0;
	uint32_t nLength = other.m_nLength;
	char *pBlock = other.DetachHeap( &nCapacity );
	if ( nCapacity <= uint32_t( GetInlineCapacity() ) )
	{
		// Our own storage is at least as large: keep it and copy.
		Set( pBlock, int( nLength ) );
		MemAlloc_FreeFunc( pBlock );
		return;
	}
	// Purge comes first: it frees our own block and returns to inline storage, so GetCapacity()
	// below gives the inline size to park.
	Purge();
	if ( m_nAllocated & LARGE_INLINE )
	{
		uint32_t nInline = uint32_t( GetCapacity() );
		memcpy( InlineStorage() + sizeof( char * ), &nInline, sizeof( nInline ) );
	}
	m_pHeap = pBlock;
	m_nAllocated = nCapacity | HEAP_ALLOCATED | ( m_nAllocated & LARGE_INLINE );
	m_nLength = nLength;
}

const char *CBufferString::Set( const char *pText, int nLength )
{
	uint32_t n = TextLength( pText, nLength );
	if ( n == 0 )
	{
		Clear();
		return Get();
	}
	// The text already starts where it should, so it only needs cutting to n.
	if ( pText == Get() )
	{
		Truncate( int( n ) );
		return Get();
	}
	if ( PointsIntoStorage( pText ) )
	{
		// Inside our own text: the bytes only move toward the front.
		char *pDest = GetForModify();
		// Setting "hello world" to its own tail "world" moves 5 bytes to the front. The ranges may
		// overlap, hence memmove, and a part of our own text needs no more room.
		memmove( pDest, pText, n );
		SetLength( n );
		return pDest;
	}
	char *pDest = Reserve( n );
	memcpy( pDest, pText, n );
	SetLength( n );
	return pDest;
}

const char *CBufferString::Append( const char *pText, int nLength )
{
	uint32_t n = TextLength( pText, nLength );
	if ( n == 0 )
		return Get();
	if ( uint64_t( m_nLength ) + n >= MAX_CAPACITY )
		Plat_FatalError( "CBufferString: text of %llu bytes is too long\n", (unsigned long long)( uint64_t( m_nLength ) + n ) );
	// A source in our own storage is a problem only if Reserve would move the text and free or
	// overwrite it. The scratch copy lies outside the storage, so the call repeats once.
	if ( PointsIntoStorage( pText ) && uint64_t( m_nLength ) + n + 1 > uint64_t( GetCapacity() ) )
	{
		CScratchCopy copy( pText, n );
		return Append( copy.Get(), int( n ) );
	}
	char *pDest = Reserve( m_nLength + n );
	memmove( pDest + m_nLength, pText, n );
	SetLength( m_nLength + n );
	return pDest;
}

const char *CBufferString::AppendChar( char c )
{
	// A NUL inside the text would make the length differ from strlen, so it is ignored.
	if ( c == 0 )
		return Get();
	return Append( &c, 1 );
}

const char *CBufferString::AppendFormat( const char *pFormat, ... )
{
	va_list args;
	va_start( args, pFormat );
	const char *pResult = AppendFormatV( pFormat, args );
	va_end( args );
	return pResult;
}

const char *CBufferString::AppendFormatV( const char *pFormat, va_list args )
{
	// The text is complete before our storage is touched, so the arguments may point into this
	// string. FormatV relies on the same.
	CFormatScratch text( pFormat, args );
	return Append( text.Get(), int( text.Length() ) );
}

const char *CBufferString::Format( const char *pFormat, ... )
{
	va_list args;
	va_start( args, pFormat );
	const char *pResult = FormatV( pFormat, args );
	va_end( args );
	return pResult;
}

const char *CBufferString::FormatV( const char *pFormat, va_list args )
{
	CFormatScratch text( pFormat, args );
	return Set( text.Get(), int( text.Length() ) );
}

const char *CBufferString::Insert( int nIndex, const char *pText, int nLength )
{
	uint32_t n = TextLength( pText, nLength );
	if ( n == 0 )
		return Get();
	// Shifting the tail could move the source even without growth, so here any text of our own is
	// copied first.
	if ( PointsIntoStorage( pText ) )
	{
		CScratchCopy copy( pText, n );
		return Insert( nIndex, copy.Get(), int( n ) );
	}
	if ( uint64_t( m_nLength ) + n >= MAX_CAPACITY )
		Plat_FatalError( "CBufferString: text of %llu bytes is too long\n", (unsigned long long)( uint64_t( m_nLength ) + n ) );
	// An index outside the text is clamped to its start or end.
	uint32_t nAt = nIndex < 0 ? 0 : ( uint32_t( nIndex ) > m_nLength ? m_nLength : uint32_t( nIndex ) );
	char *pDest = Reserve( m_nLength + n );
	// Inserting "XY" at 2 in "abcd" moves "cd" to index 4 and fills the gap: "abXYcd".
	memmove( pDest + nAt + n, pDest + nAt, m_nLength - nAt );
	memcpy( pDest + nAt, pText, n );
	SetLength( m_nLength + n );
	return pDest;
}

const char *CBufferString::RemoveAt( int nIndex, int nCount )
{
	if ( nIndex < 0 )
	{
		// RemoveAt( -2, 5 ) thus removes 3 characters from index 0.
		nCount += nIndex; // the part before the start removes nothing
		nIndex = 0;
	}
	if ( nCount <= 0 || uint32_t( nIndex ) >= m_nLength )
		return Get();
	uint32_t nAt = uint32_t( nIndex );
	// A count past the end is cut to what is left; nAt is below the length, so the subtraction
	// cannot wrap.
	uint32_t n = uint32_t( nCount ) > m_nLength - nAt ? m_nLength - nAt : uint32_t( nCount );
	char *pText = GetForModify();
	memmove( pText + nAt, pText + nAt + n, m_nLength - nAt - n );
	SetLength( m_nLength - n );
	return pText;
}

// Only shortens: a length at or beyond the current one changes nothing.
void CBufferString::Truncate( int nLength )
{
	if ( nLength < 0 )
		nLength = 0;
	if ( uint32_t( nLength ) < m_nLength )
		SetLength( uint32_t( nLength ) );
}

// Keeps a heap block for reuse; Purge is what gives it back.
void CBufferString::Clear()
{
	SetLength( 0 );
}

void CBufferString::Purge()
{
	if ( IsHeapAllocated() )
	{
		// InitInline overwrites the heap pointer, so it is saved first and freed last.
		char *pBlock = m_pHeap;
		InitInline( GetInlineCapacity() );
		MemAlloc_FreeFunc( pBlock );
		return;
	}
	SetLength( 0 );
}

void CBufferString::TrimTrailing( const char *pSet )
{
	bool set[ 256 ];
	BuildSet( set, pSet );
	const char *pText = Get();
	uint32_t n = m_nLength;
	while ( n > 0 && set[ (unsigned char)pText[ n - 1 ] ] )
		--n;
	Truncate( int( n ) );
}

void CBufferString::TrimLeading( const char *pSet )
{
	bool set[ 256 ];
	BuildSet( set, pSet );
	const char *pText = Get();
	uint32_t n = 0;
	// Counts first, so the rest of the text moves once instead of once per character.
	while ( n < m_nLength && set[ (unsigned char)pText[ n ] ] )
		++n;
	RemoveAt( 0, int( n ) );
}

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters
// stay as they are.
void CBufferString::ToLowerFast()
{
	char *pText = GetForModify();
	for ( uint32_t i = 0; i < m_nLength; ++i )
	{
		if ( pText[ i ] >= 'A' && pText[ i ] <= 'Z' )
			pText[ i ] = char( pText[ i ] + ( 'a' - 'A' ) );
	}
}

void CBufferString::FixSlashes( char cSeparator )
{
	char *pText = GetForModify();
	for ( uint32_t i = 0; i < m_nLength; ++i )
	{
		if ( IsSeparator( pText[ i ] ) )
			pText[ i ] = cSeparator;
	}
}

void CBufferString::SetExtension( const char *pExtension )
{
	// Drop the current extension: everything from the last "." of the last component.
	const char *pText = Get();
	// Searches from the end and stops at a separator, so "maps/a.txt" becomes "maps/a" while the
	// dot in "a.b/c" stays.
	for ( uint32_t i = m_nLength; i > 0; --i )
	{
		char c = pText[ i - 1 ];
		if ( IsSeparator( c ) )
			break;
		if ( c == '.' )
		{
			Truncate( int( i - 1 ) );
			break;
		}
	}
	if ( pExtension && pExtension[ 0 ] == '.' )
		++pExtension;
	// A null or empty extension, or a lone ".", just removes the old one; "txt" and ".txt" give
	// the same result.
	if ( !pExtension || !pExtension[ 0 ] )
		return;
	AppendChar( '.' );
	Append( pExtension );
}

bool CBufferString::FixupPathName( char cSeparator )
{
	char *pText = GetForModify();
	bool bOk = V_RemoveDotSlashes( pText, cSeparator );
	// The path is rewritten in place, so the length is measured again, also when the call returns
	// false.
	SetLength( uint32_t( strlen( pText ) ) );
	return bOk;
}
