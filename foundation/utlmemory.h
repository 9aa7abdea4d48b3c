// CUtlMemory: the element block of a CUtlVector {pointer, allocation count, grow size with two ownership flags},
// grown through the core library's growth policy.
//
// Rules to keep:
//  - flags in the top two bits of the grow size: 00 owned; 10 external memory that may grow (growth copies the
//    elements into a fresh owned block and leaves the external block alone); x1 external memory of fixed size, never
//    grown;
//  - once grown the block is owned (both flags clear);
//  - elements move bytewise (Realloc and memmove); CUtlVector only holds element types that allow it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/utlelementtraits.h"
#include "kovo0/dbg.h"
#include "kovo0/memalloc.h"

constexpr uint32_t UTL_MEMORY_EXTERNAL_GROWABLE = 0x80000000u;
constexpr uint32_t UTL_MEMORY_EXTERNAL_FIXED = 0x40000000u;
constexpr uint32_t UTL_MEMORY_FLAG_MASK = 0xc0000000u;
constexpr uint32_t UTL_MEMORY_GROW_SIZE_MASK = 0x3fffffffu;
constexpr int UTL_MEMORY_MAX_ELEMENTS = 0x7fffffff;

template <typename T> class CUtlMemory
{
	static_assert( alignof( T ) <= UTL_MAX_ELEMENT_ALIGNMENT, "engine allocator blocks are 16-byte aligned" );

public:
	explicit CUtlMemory( int nGrowSize = 0, int nInitAllocationCount = 0 )
		: m_pMemory( nullptr ), m_nAllocationCount( 0 ), m_nGrowSize( uint32_t( nGrowSize ) & UTL_MEMORY_GROW_SIZE_MASK )
	{
		if ( nInitAllocationCount > 0 )
			Grow( nInitAllocationCount );
	}
	// External memory of fixed size.
	CUtlMemory( T *pMemory, int nAllocationCount ) : m_pMemory( pMemory ), m_nAllocationCount( nAllocationCount ), m_nGrowSize( UTL_MEMORY_EXTERNAL_FIXED ) {}
	~CUtlMemory() { Purge(); }
	CUtlMemory( const CUtlMemory & ) = delete;
	CUtlMemory &operator=( const CUtlMemory & ) = delete;

	T *Base() { return m_pMemory; }
	const T *Base() const { return m_pMemory; }
	int NumAllocated() const { return m_nAllocationCount; }
	int GetGrowSize() const { return int( m_nGrowSize & UTL_MEMORY_GROW_SIZE_MASK ); }
	uint32_t GetFlags() const { return m_nGrowSize & UTL_MEMORY_FLAG_MASK; }
	bool IsExternallyAllocated() const { return GetFlags() != 0; }
	bool IsFixedSize() const { return ( m_nGrowSize & UTL_MEMORY_EXTERNAL_FIXED ) != 0; }

	// Points the block at external memory: fixed (never grows) or growable (copied out on growth).
	void SetExternalBuffer( T *pMemory, int nAllocationCount )
	{
		Purge();
		m_pMemory = pMemory;
		m_nAllocationCount = nAllocationCount;
		m_nGrowSize = ( m_nGrowSize & UTL_MEMORY_GROW_SIZE_MASK ) | UTL_MEMORY_EXTERNAL_FIXED;
	}
	void SetGrowableExternalBuffer( T *pMemory, int nAllocationCount )
	{
		Purge();
		m_pMemory = pMemory;
		m_nAllocationCount = nAllocationCount;
		m_nGrowSize = ( m_nGrowSize & UTL_MEMORY_GROW_SIZE_MASK ) | UTL_MEMORY_EXTERNAL_GROWABLE;
	}

	// Grows so that the allocation count + n elements fit; external memory of fixed size does not grow.
	void Grow( int n )
	{
		if ( n < 1 )
			return;
		if ( m_nGrowSize & UTL_MEMORY_EXTERNAL_FIXED )
			return;
		if ( int64_t( m_nAllocationCount ) + n > UTL_MEMORY_MAX_ELEMENTS )
			UtlVectorMemory_FailedAllocation( m_nAllocationCount, n );
		GrowAllocation( n );
	}
	// The allocation steps of Grow alone, for callers that made its checks.
	void GrowAllocation( int n )
	{
		int nNewCount = UtlVectorMemory_CalcNewAllocationCount( m_nAllocationCount, GetGrowSize(), m_nAllocationCount + n, int( sizeof( T ) ) );
		bool bOwned = ( m_nGrowSize & UTL_MEMORY_FLAG_MASK ) == 0;
		m_pMemory = static_cast<T *>(
			UtlVectorMemory_Alloc( m_pMemory, bOwned, size_t( nNewCount ) * sizeof( T ), size_t( m_nAllocationCount ) * sizeof( T ) ) );
		m_nGrowSize &= UTL_MEMORY_GROW_SIZE_MASK;
		m_nAllocationCount = nNewCount;
	}
	// Room for at least n elements in all.
	void EnsureCapacity( int n )
	{
		if ( n > m_nAllocationCount )
			Grow( n - m_nAllocationCount );
	}
	// Releases an owned block; pointer and allocation count become zero.
	void Purge()
	{
		if ( m_pMemory && ( m_nGrowSize & UTL_MEMORY_FLAG_MASK ) == 0 )
			MemAlloc_FreeFunc( m_pMemory );
		m_pMemory = nullptr;
		m_nAllocationCount = 0;
	}

	// Hands the block over to another CUtlMemory (which must be empty and owned).
	void Swap( CUtlMemory &other )
	{
		T *p = m_pMemory;
		int n = m_nAllocationCount;
		uint32_t g = m_nGrowSize;
		m_pMemory = other.m_pMemory;
		m_nAllocationCount = other.m_nAllocationCount;
		m_nGrowSize = other.m_nGrowSize;
		other.m_pMemory = p;
		other.m_nAllocationCount = n;
		other.m_nGrowSize = g;
	}

private:
	T *m_pMemory;
	int32_t m_nAllocationCount;
	uint32_t m_nGrowSize; // grow size in bits 0-29, ownership flags in bits 30-31

	friend struct CUtlMemoryLayout;
};

struct CUtlMemoryLayout
{
	typedef CUtlMemory<int> M;
	static_assert( offsetof( M, m_pMemory ) == 0 && offsetof( M, m_nAllocationCount ) == 8 && offsetof( M, m_nGrowSize ) == 12 );
	static_assert( sizeof( M ) == 16 );
};
