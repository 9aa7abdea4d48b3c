// CBufferString: a growable text with inline storage inside the object and a heap block beyond it.
//
// Layout (values and records embed buffer strings, so it is contract):
//   u32 length; u32 allocation word; then 8 bytes that hold either the heap pointer or the first inline bytes.
//   CBufferStringN<N> continues the inline storage right after, so it is 8 + N bytes (rounded up to 8).
//   The object holds no pointer to itself: a buffer string may be moved with memcpy (swapped inside arrays).
//
// Rules:
//  - Get() is never null and always NUL-terminated;
//  - a text shorter than the inline capacity never touches the heap; once on the heap the text stays there until
//    Purge, which returns to the inline storage;
//  - every operation accepts a source that points into the buffer's own text;
//  - texts are byte strings: nothing here decodes multi-byte characters, and ToLowerFast touches A-Z only;
//  - a text of 1 GiB or more ends the process through Plat_FatalError, like running out of memory.
#pragma once

#include <cstdarg>

#include "kovo0/kovo0_base.h"

class KOVO0_API CBufferString
{
public:
	// Capacity of a plain CBufferString: the bytes inside the object (so 7 characters and the NUL).
	static constexpr int DEFAULT_INLINE_CAPACITY = 8;
	static constexpr uint32_t MAX_CAPACITY = 0x3FFFFFFFu;

	CBufferString() { InitInline( DEFAULT_INLINE_CAPACITY ); }
	explicit CBufferString( const char *pText )
	{
		InitInline( DEFAULT_INLINE_CAPACITY );
		Set( pText );
	}
	CBufferString( const CBufferString &other )
	{
		InitInline( DEFAULT_INLINE_CAPACITY );
		Set( other.Get(), other.Length() );
	}
	CBufferString( CBufferString &&other ) noexcept
	{
		InitInline( DEFAULT_INLINE_CAPACITY );
		MoveFrom( other );
	}
	~CBufferString() { Purge(); }

	CBufferString &operator=( const CBufferString &other )
	{
		if ( this != &other )
			Set( other.Get(), other.Length() );
		return *this;
	}
	CBufferString &operator=( CBufferString &&other ) noexcept
	{
		if ( this != &other )
			MoveFrom( other );
		return *this;
	}

	const char *Get() const { return IsHeapAllocated() ? m_pHeap : InlineStorage(); }
	// Writable characters: Length() bytes and the NUL. Changing the length must go through the operations below.
	char *GetForModify() { return IsHeapAllocated() ? m_pHeap : InlineStorage(); }
	int Length() const { return int( m_nLength ); }
	bool IsEmpty() const { return m_nLength == 0; }
	// Bytes the current storage holds, the NUL included.
	int GetCapacity() const { return int( m_nAllocated & CAPACITY_MASK ); }
	int GetInlineCapacity() const;
	bool IsHeapAllocated() const { return ( m_nAllocated & HEAP_ALLOCATED ) != 0; }

	// Texts given with a length are read up to nLength bytes or their first NUL, whichever comes first (nLength < 0:
	// up to the NUL), so Length() is always strlen( Get() ). A null text counts as the empty text.
	const char *Set( const char *pText, int nLength = -1 );
	const char *Append( const char *pText, int nLength = -1 );
	const char *AppendChar( char c );
	const char *AppendFormat( const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 2, 3 );
	const char *AppendFormatV( const char *pFormat, va_list args );
	// Replaces the text with the formatted text (the arguments may point into the old text).
	const char *Format( const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 2, 3 );
	const char *FormatV( const char *pFormat, va_list args );
	// Inserts at byte nIndex (clamped to 0..Length()).
	const char *Insert( int nIndex, const char *pText, int nLength = -1 );
	// Removes nCount bytes from nIndex on (both clamped to the text).
	const char *RemoveAt( int nIndex, int nCount );
	// Keeps the first nLength bytes (nothing happens when the text is not longer).
	void Truncate( int nLength );

	// Empties the text and keeps the storage.
	void Clear();
	// Empties the text and releases a heap block, returning to the inline storage.
	void Purge();
	// Makes room for a text of nLength bytes without changing the text.
	void EnsureCapacity( int nLength );

	// Removes trailing / leading bytes that are in pSet (for example "\t\r\n ").
	void TrimTrailing( const char *pSet );
	void TrimLeading( const char *pSet );
	// A-Z become a-z; every other byte stays.
	void ToLowerFast();
	// Every "/" and "\" becomes cSeparator.
	void FixSlashes( char cSeparator = '/' );
	// Replaces the extension of the last path component (the text after its last "."), or adds one when it has none.
	// pExtension may start with its "."; a null or empty extension removes the extension.
	void SetExtension( const char *pExtension );
	// Path clean-up: separators become cSeparator, runs of separators become one, and "." and ".." segments are
	// resolved (V_RemoveDotSlashes). Returns false when ".." segments climb above the start of a relative path; those
	// are kept at its front. Letter case is left alone.
	bool FixupPathName( char cSeparator = '/' );

protected:
	static constexpr uint32_t CAPACITY_MASK = 0x3FFFFFFFu;
	static constexpr uint32_t HEAP_ALLOCATED = 0x40000000u;
	// The inline storage is larger than the 8 bytes of the base: while the text is on the heap its capacity is kept
	// in the 4 bytes after the heap pointer.
	static constexpr uint32_t LARGE_INLINE = 0x80000000u;
	static constexpr int INLINE_OFFSET = 8;

	struct InlineTag_t
	{
	};
	CBufferString( InlineTag_t, int nInlineCapacity ) { InitInline( nInlineCapacity ); }

	void InitInline( int nInlineCapacity );
	void MoveFrom( CBufferString &other );

private:
	friend class CUtlString;

	char *InlineStorage() { return reinterpret_cast<char *>( this ) + INLINE_OFFSET; }
	const char *InlineStorage() const { return reinterpret_cast<const char *>( this ) + INLINE_OFFSET; }
	// Storage for a text of nLength bytes; keeps the text (it may move to a new block).
	char *Reserve( uint32_t nLength );
	bool PointsIntoStorage( const char *p ) const;
	void SetLength( uint32_t nLength );
	// Hands out the heap block (for CUtlString) and returns to the inline storage; null when the text is inline.
	char *DetachHeap( uint32_t *pCapacity );

	uint32_t m_nLength;
	uint32_t m_nAllocated;
	union
	{
		char *m_pHeap;
		char m_szInline[ 8 ];
	};
};

static_assert( sizeof( CBufferString ) == 16 );

// A buffer string with room for N bytes (N - 1 characters) inside the object.
template <int N> class CBufferStringN : public CBufferString
{
	static_assert( N >= 12, "use CBufferString for 8 bytes of inline storage" );
	static_assert( uint32_t( N ) <= MAX_CAPACITY );

public:
	CBufferStringN() : CBufferString( InlineTag_t(), N ) {}
	explicit CBufferStringN( const char *pText ) : CBufferString( InlineTag_t(), N ) { Set( pText ); }
	CBufferStringN( const CBufferString &other ) : CBufferString( InlineTag_t(), N ) { Set( other.Get(), other.Length() ); }
	CBufferStringN( const CBufferStringN &other ) : CBufferString( InlineTag_t(), N ) { Set( other.Get(), other.Length() ); }
	CBufferStringN( CBufferStringN &&other ) noexcept : CBufferString( InlineTag_t(), N ) { MoveFrom( other ); }

	CBufferStringN &operator=( const CBufferString &other )
	{
		CBufferString::operator=( other );
		return *this;
	}
	CBufferStringN &operator=( const CBufferStringN &other )
	{
		CBufferString::operator=( other );
		return *this;
	}
	CBufferStringN &operator=( CBufferString &&other ) noexcept
	{
		CBufferString::operator=( static_cast<CBufferString &&>( other ) );
		return *this;
	}
	CBufferStringN &operator=( CBufferStringN &&other ) noexcept
	{
		CBufferString::operator=( static_cast<CBufferString &&>( other ) );
		return *this;
	}

private:
	[[maybe_unused]] char m_ExtraStorage[ N - INLINE_OFFSET ];
};

static_assert( sizeof( CBufferStringN<200> ) == 208 );
