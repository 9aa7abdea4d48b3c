// CUtlString: an owned, heap-allocated text that is one pointer wide.
//
// Rules of the class:
//  - the pointer is null exactly when the text is empty: setting "" (or null) releases the block;
//  - Get() never returns null (the empty text for a null pointer), so callers may pass it on to printf and strcmp;
//  - the block comes from the engine allocator (MemAlloc_AllocFunc), so code that holds a raw CUtlString payload
//    (typed values, documents) may release it with MemAlloc_FreeFunc;
//  - every operation accepts its own text as the source (s.Set( s.Get() + 1 ) and s.Append( s.Get() ) work).
#pragma once

#include "kovo0/kovo0_base.h"

class CBufferString;

class KOVO0_API CUtlString
{
public:
	CUtlString() = default;
	CUtlString( const char *pText ) { Set( pText ); } // NOLINT: implicit on purpose, as texts are passed around
	CUtlString( const char *pText, int nLength ) { SetDirect( pText, nLength ); }
	CUtlString( const CUtlString &other ) { Set( other.m_pString ); }
	CUtlString( CUtlString &&other ) noexcept : m_pString( other.m_pString ) { other.m_pString = nullptr; }
	~CUtlString() { Purge(); }

	CUtlString &operator=( const CUtlString &other )
	{
		Set( other.m_pString );
		return *this;
	}
	CUtlString &operator=( CUtlString &&other ) noexcept;
	CUtlString &operator=( const char *pText )
	{
		Set( pText );
		return *this;
	}

	// The text; the empty text when nothing is held. Valid until the string next changes.
	const char *Get() const { return m_pString ? m_pString : ""; }
	operator const char *() const { return Get(); }
	int Length() const;
	bool IsEmpty() const { return m_pString == nullptr; }

	// Copies the text (null and "" make the string empty).
	void Set( const char *pText );
	// Copies nLength bytes of pText, or fewer when a NUL comes first, and terminates them. nLength <= 0 or a null
	// pText make the string empty.
	void SetDirect( const char *pText, int nLength );
	void Append( const char *pText );
	void Append( const char *pText, int nLength );
	// Releases the text: the string becomes empty (null).
	void Purge();
	void Clear() { Purge(); }

	// Takes the text of a buffer string, leaving the buffer string empty. A heap-held text changes hands without a
	// copy when its block is not much larger than the text; an inline text is copied.
	void TakeOwnership( CBufferString &source );

	// Comparisons treat a null text (on either side) as the empty text.
	bool IsEqual_CaseSensitive( const char *pText ) const;
	// Compares ignoring the case of A-Z only; other bytes (UTF-8 included) must be equal.
	bool IsEqual_FastCaseInsensitive( const char *pText ) const;
	bool operator==( const CUtlString &other ) const { return IsEqual_CaseSensitive( other.m_pString ); }
	bool operator==( const char *pText ) const { return IsEqual_CaseSensitive( pText ); }

private:
	void Adopt( char *pBlock );

	char *m_pString = nullptr;
};

static_assert( sizeof( CUtlString ) == sizeof( void * ), "CUtlString is one pointer: values and records embed it raw" );
