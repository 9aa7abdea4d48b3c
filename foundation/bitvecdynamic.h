// CBitVecDynamic: a resizable bit set {bit count, word count, two inline words or a pointer to heap words}.
//
// Rules to keep:
//  - up to 64 bits the words lie inside the object; above, the same place holds the heap block's pointer;
//  - bits that come into range on growth read as zero; shrinking leaves the words it keeps untouched.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kovo0/dbg.h"

class CBitVecDynamic
{
public:
	CBitVecDynamic() = default;
	explicit CBitVecDynamic( int nBits ) { Resize( nBits ); }
	~CBitVecDynamic() { Purge(); }
	CBitVecDynamic( const CBitVecDynamic & ) = delete;
	CBitVecDynamic &operator=( const CBitVecDynamic & ) = delete;

	// Sets the number of bits (negative counts as 0).
	void Resize( int nBits );
	// Zero bits, inline storage.
	void Purge();

	int GetNumBits() const { return m_nNumBits; }
	int GetNumDWords() const { return m_nNumInts; }
	bool IsHeap() const { return m_nNumInts > INLINE_WORDS; }
	uint32_t *Base() { return IsHeap() ? m_pHeap : m_Inline; }
	const uint32_t *Base() const { return IsHeap() ? m_pHeap : m_Inline; }

	bool IsBitSet( int nBit ) const
	{
		Assert( nBit >= 0 && nBit < m_nNumBits );
		return ( Base()[ nBit >> 5 ] >> ( nBit & 31 ) ) & 1u;
	}
	void Set( int nBit )
	{
		Assert( nBit >= 0 && nBit < m_nNumBits );
		Base()[ nBit >> 5 ] |= 1u << ( nBit & 31 );
	}
	void Clear( int nBit )
	{
		Assert( nBit >= 0 && nBit < m_nNumBits );
		Base()[ nBit >> 5 ] &= ~( 1u << ( nBit & 31 ) );
	}
	void Set( int nBit, bool bValue ) { bValue ? Set( nBit ) : Clear( nBit ); }
	// Clears every word in use.
	void ClearAll();
	// Resize and ClearAll in one: a count that fits the inline words, on a vector that holds no heap words, costs a
	// few stores.
	void ResizeAndClearAll( int nBits )
	{
		if ( nBits >= 0 && nBits <= INLINE_WORDS * 32 && !IsHeap() )
		{
			m_Inline[ 0 ] = 0;
			m_Inline[ 1 ] = 0;
			m_nNumInts = ( nBits + 31 ) >> 5;
			m_nNumBits = nBits;
			return;
		}
		Resize( nBits );
		ClearAll();
	}

	static constexpr int INLINE_WORDS = 2;

private:
	int32_t m_nNumBits = 0;
	int32_t m_nNumInts = 0;
	union
	{
		uint32_t m_Inline[ INLINE_WORDS ] = { 0, 0 };
		uint32_t *m_pHeap;
	};

	friend struct CBitVecDynamicLayout;
};

struct CBitVecDynamicLayout
{
	static_assert( offsetof( CBitVecDynamic, m_nNumBits ) == 0 && offsetof( CBitVecDynamic, m_nNumInts ) == 4 );
	static_assert( offsetof( CBitVecDynamic, m_Inline ) == 8 && offsetof( CBitVecDynamic, m_pHeap ) == 8 );
	static_assert( sizeof( CBitVecDynamic ) == 16 );
};
