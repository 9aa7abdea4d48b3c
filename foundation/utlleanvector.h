// CUtlLeanVector: a 16-byte growable vector {count, capacity with a not-owned bit, element pointer}, grown inside the
// module; the storage of the hash tables and red-black trees as well.
//
// Rules to keep:
//  - the capacity is what the allocator reports usable (it may exceed the request), never above 0x7fffffff;
//  - bit 31 of the capacity marks memory the vector does not own (inline or external): it is never reallocated or
//    freed, only copied out of into a fresh owned block when the vector grows;
//  - element types that cannot move bytewise never go through Realloc: they are move-constructed into a fresh block;
//  - the element pointer means something only while the capacity is not 0.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "foundation/memory.h"
#include "foundation/utlelementtraits.h"
#include "kovo0/dbg.h"

// EnsureCapacity modes.
enum UtlLeanGrowMode_t : int
{
	UTL_LEAN_GROW_DOUBLING = 0,     // geometric, from the first capacity
	UTL_LEAN_GROW_EXACT = 1,        // exactly the request (when it is above the capacity)
	UTL_LEAN_GROW_EXACT_SHRINK = 2, // exactly the request, shrinking and cutting the count when it is smaller
};

constexpr uint32_t UTL_LEAN_NOT_OWNED = 0x80000000u;
constexpr uint32_t UTL_LEAN_CAPACITY_MASK = 0x7fffffffu;

// First capacity of a doubling lean vector: the smallest power of two whose block holds at least 32 bytes.
template <typename T> constexpr uint32_t UtlLeanVectorFirstCapacity()
{
	uint32_t n = 1;
	while ( n * sizeof( T ) < 32 )
		n *= 2;
	return n;
}

// Doubling rule: the larger of the first capacity and twice the current one, doubled until it holds nRequested;
// a capacity of 0x3fffffff or more to be doubled saturates at 0x7fffffff.
uint32_t UtlLeanVector_CalcDoublingCapacity( uint32_t nCapacity, uint32_t nFirstCapacity, uint32_t nRequested );

template <typename T> class CUtlLeanVector
{
	static_assert( alignof( T ) <= UTL_MAX_ELEMENT_ALIGNMENT, "engine allocator blocks are 16-byte aligned" );

public:
	static constexpr uint32_t FIRST_CAPACITY = UtlLeanVectorFirstCapacity<T>();
	static constexpr bool BYTEWISE = UtlIsBytewiseMovable<T>;

	CUtlLeanVector() = default;
	// A vector over memory it does not own (inline storage of its owner, or any external block).
	CUtlLeanVector( T *pExternal, int nCapacity )
		: m_nCount( 0 ), m_nAllocated( ( uint32_t( nCapacity ) & UTL_LEAN_CAPACITY_MASK ) | UTL_LEAN_NOT_OWNED ), m_pElements( pExternal )
	{
	}
	~CUtlLeanVector()
	{
		// A vector that never held anything (the common short-lived one) has nothing to give back.
		if ( m_nCount != 0 || m_nAllocated != 0 )
			Purge();
	}

	CUtlLeanVector( const CUtlLeanVector & ) = delete;
	CUtlLeanVector &operator=( const CUtlLeanVector & ) = delete;
	CUtlLeanVector( CUtlLeanVector &&other ) noexcept { TakeFrom( other ); }
	CUtlLeanVector &operator=( CUtlLeanVector &&other ) noexcept
	{
		if ( this != &other )
		{
			Purge();
			ReleaseOwned();
			TakeFrom( other );
		}
		return *this;
	}

	int Count() const { return m_nCount; }
	bool IsEmpty() const { return m_nCount == 0; }
	int Capacity() const { return int( m_nAllocated & UTL_LEAN_CAPACITY_MASK ); }
	bool IsMemoryOwned() const { return ( m_nAllocated & UTL_LEAN_NOT_OWNED ) == 0; }
	bool IsValidIndex( int i ) const { return i >= 0 && i < m_nCount; }
	static constexpr int InvalidIndex() { return -1; }

	T *Base() { return Capacity() ? m_pElements : nullptr; }
	// The element pointer without the capacity test, for callers that know the capacity is not 0.
	T *Data() { return m_pElements; }
	const T *Data() const { return m_pElements; }
	const T *Base() const { return Capacity() ? m_pElements : nullptr; }
	T &operator[]( int i )
	{
		Assert( IsValidIndex( i ) );
		return m_pElements[ i ];
	}
	const T &operator[]( int i ) const
	{
		Assert( IsValidIndex( i ) );
		return m_pElements[ i ];
	}
	T &Element( int i ) { return ( *this )[ i ]; }
	const T &Element( int i ) const { return ( *this )[ i ]; }
	T &Head() { return ( *this )[ 0 ]; }
	T &Tail() { return ( *this )[ m_nCount - 1 ]; }
	T *begin() { return Base(); }
	T *end() { return Base() + m_nCount; }
	const T *begin() const { return Base(); }
	const T *end() const { return Base() + m_nCount; }

	// Room for at least n elements (modes above).
	void EnsureCapacity( int n, int nMode = UTL_LEAN_GROW_DOUBLING );
	// Sets the count: destroys the elements past n, or makes room (doubling) and default-constructs the new ones.
	// Trivial elements are left uninitialised.
	void SetCount( int n );

	int AddToTail()
	{
		GrowForOne();
		::new ( static_cast<void *>( m_pElements + m_nCount ) ) T();
		return m_nCount++;
	}
	int AddToTail( const T &src ) { return EmplaceTail( src ); }
	int AddToTail( T &&src ) { return EmplaceTail( std::move( src ) ); }
	template <typename... Args> int EmplaceTail( Args &&...args );
	// Inserts at index i (0 <= i <= count), moving the later elements up.
	int InsertBefore( int i, const T &src );
	// Removes element i keeping the order of the rest.
	void Remove( int i );
	// Removes element i by moving the last element into its place.
	void FastRemove( int i );
	int Find( const T &src ) const
	{
		for ( int i = 0; i < m_nCount; ++i )
		{
			if ( m_pElements[ i ] == src )
				return i;
		}
		return -1;
	}

	// Destroys every element; the memory stays.
	void RemoveAll()
	{
		DestroyRange( 0, m_nCount );
		m_nCount = 0;
	}
	// Destroys every element and releases owned memory. Memory the vector does not own stays attached (it is still
	// the owner's storage), so the vector remains usable.
	void Purge()
	{
		RemoveAll();
		if ( IsMemoryOwned() )
			ReleaseOwned();
	}
	// Releases the block without looking at ownership (the caller has checked it); the elements must be gone.
	void FreeMemory()
	{
		Assert( m_nCount == 0 );
		if ( Capacity() )
			MemAlloc_FreeFunc( m_pElements );
		m_pElements = nullptr;
		m_nAllocated = 0;
	}

	// Raw access for containers that keep raw slots in the vector (hash tables, trees): replaces the storage without
	// touching elements. The old block is returned through the out parameters; it is not released.
	void DetachStorage( T **ppOld, int *pnCount, bool *pbOwned )
	{
		*ppOld = Base();
		*pnCount = m_nCount;
		*pbOwned = IsMemoryOwned() && Capacity() != 0;
		m_nCount = 0;
		m_nAllocated = 0;
		m_pElements = nullptr;
	}
	void AttachOwnedStorage( T *pElements, int nCapacity, int nCount )
	{
		Assert( nCount >= 0 && nCount <= nCapacity );
		m_pElements = pElements;
		m_nAllocated = uint32_t( nCapacity ) & UTL_LEAN_CAPACITY_MASK;
		m_nCount = nCount;
	}
	void SetCountRaw( int n )
	{
		Assert( n >= 0 && n <= Capacity() );
		m_nCount = n;
	}

private:
	void GrowForOne()
	{
		if ( uint32_t( m_nCount ) >= ( m_nAllocated & UTL_LEAN_CAPACITY_MASK ) )
			EnsureCapacity( m_nCount + 1, UTL_LEAN_GROW_DOUBLING );
	}
	void Reallocate( uint32_t nNewCapacity );
	void DestroyRange( int nFirst, int nEnd )
	{
		if constexpr ( !std::is_trivially_destructible_v<T> )
		{
			for ( int i = nFirst; i < nEnd; ++i )
				m_pElements[ i ].~T();
		}
	}
	void ReleaseOwned()
	{
		if ( IsMemoryOwned() && Capacity() )
			MemAlloc_FreeFunc( m_pElements );
		m_pElements = nullptr;
		m_nAllocated = 0;
	}
	void TakeFrom( CUtlLeanVector &other )
	{
		if ( other.IsMemoryOwned() )
		{
			m_nCount = other.m_nCount;
			m_nAllocated = other.m_nAllocated;
			m_pElements = other.m_pElements;
			other.m_nCount = 0;
			other.m_nAllocated = 0;
			other.m_pElements = nullptr;
			return;
		}
		// The other's storage belongs to the other's owner: copy the elements out.
		m_nCount = 0;
		m_nAllocated = 0;
		m_pElements = nullptr;
		if ( other.m_nCount )
		{
			EnsureCapacity( other.m_nCount, UTL_LEAN_GROW_EXACT );
			for ( int i = 0; i < other.m_nCount; ++i )
				::new ( static_cast<void *>( m_pElements + i ) ) T( std::move( other.m_pElements[ i ] ) );
			m_nCount = other.m_nCount;
		}
		other.RemoveAll();
	}

	int32_t m_nCount = 0;
	uint32_t m_nAllocated = 0; // capacity in bits 0-30; bit 31: memory not owned
	T *m_pElements = nullptr;

	friend struct CUtlLeanVectorLayout;
};

// A lean vector with room for N elements inside the object; it moves to the heap when it outgrows them.
// It cannot be moved or copied (the element pointer may point into the object).
template <typename T, int N> class CUtlLeanVectorFixedGrowable : public CUtlLeanVector<T>
{
public:
	CUtlLeanVectorFixedGrowable() : CUtlLeanVector<T>( reinterpret_cast<T *>( m_InlineStorage ), N ) {}
	~CUtlLeanVectorFixedGrowable() { this->Purge(); }
	CUtlLeanVectorFixedGrowable( const CUtlLeanVectorFixedGrowable & ) = delete;
	CUtlLeanVectorFixedGrowable &operator=( const CUtlLeanVectorFixedGrowable & ) = delete;

private:
	alignas( T ) unsigned char m_InlineStorage[ N * sizeof( T ) ];
};

template <typename T> void CUtlLeanVector<T>::EnsureCapacity( int n, int nMode )
{
	uint32_t nCapacity = m_nAllocated & UTL_LEAN_CAPACITY_MASK;
	if ( n < 0 )
		n = 0;
	if ( nMode == UTL_LEAN_GROW_EXACT_SHRINK )
	{
		if ( m_nCount > n )
		{
			DestroyRange( n, m_nCount );
			m_nCount = n;
		}
		if ( uint32_t( n ) == nCapacity )
			return;
		if ( n == 0 )
		{
			// Shrinking to nothing releases the block rather than keeping a zero-byte one.
			ReleaseOwned();
			return;
		}
		Reallocate( uint32_t( n ) );
		return;
	}
	if ( uint32_t( n ) <= nCapacity )
		return;
	uint32_t nNew = nMode == UTL_LEAN_GROW_DOUBLING ? UtlLeanVector_CalcDoublingCapacity( nCapacity, FIRST_CAPACITY, uint32_t( n ) )
													: uint32_t( n );
	Reallocate( nNew );
}

template <typename T> void CUtlLeanVector<T>::Reallocate( uint32_t nNewCapacity )
{
	uint32_t nCapacity = m_nAllocated & UTL_LEAN_CAPACITY_MASK;
	size_t nBytes = size_t( nNewCapacity ) * sizeof( T );
	size_t nUsable = 0;
	int nKeep = m_nCount < int( nNewCapacity ) ? m_nCount : int( nNewCapacity );
	T *pNew;
	if ( BYTEWISE && IsMemoryOwned() )
	{
		pNew = static_cast<T *>( MemAlloc_ReallocWithSize( nCapacity ? m_pElements : nullptr, nBytes, &nUsable ) );
	}
	else
	{
		pNew = static_cast<T *>( MemAlloc_AllocWithSize( nBytes, &nUsable ) );
		if ( nCapacity && nKeep )
		{
			if constexpr ( BYTEWISE )
			{
				memcpy( static_cast<void *>( pNew ), static_cast<const void *>( m_pElements ), size_t( nKeep ) * sizeof( T ) );
			}
			else
			{
				for ( int i = 0; i < nKeep; ++i )
				{
					::new ( static_cast<void *>( pNew + i ) ) T( std::move( m_pElements[ i ] ) );
					m_pElements[ i ].~T();
				}
			}
		}
		if ( IsMemoryOwned() && nCapacity )
			MemAlloc_FreeFunc( m_pElements );
	}
	size_t nSlots = nUsable / sizeof( T );
	m_pElements = pNew;
	m_nAllocated = nSlots > UTL_LEAN_CAPACITY_MASK ? UTL_LEAN_CAPACITY_MASK : uint32_t( nSlots );
}

template <typename T> void CUtlLeanVector<T>::SetCount( int n )
{
	if ( n < 0 )
		n = 0;
	if ( n < m_nCount )
	{
		DestroyRange( n, m_nCount );
		m_nCount = n;
		return;
	}
	EnsureCapacity( n, UTL_LEAN_GROW_DOUBLING );
	if constexpr ( std::is_trivially_default_constructible_v<T> )
	{
		UtlCheckRawSlots( m_pElements + m_nCount, n - m_nCount, sizeof( T ), alignof( T ) );
	}
	else
	{
		// Value-initialised: members of a record without an initializer start at zero, never as stale bytes.
		for ( int i = m_nCount; i < n; ++i )
			::new ( static_cast<void *>( m_pElements + i ) ) T();
	}
	m_nCount = n;
}

template <typename T> template <typename... Args> int CUtlLeanVector<T>::EmplaceTail( Args &&...args )
{
	if ( uint32_t( m_nCount ) >= ( m_nAllocated & UTL_LEAN_CAPACITY_MASK ) )
	{
		// The argument may be one of our own elements: build the new element before the storage moves.
		T value( std::forward<Args>( args )... );
		EnsureCapacity( m_nCount + 1, UTL_LEAN_GROW_DOUBLING );
		::new ( static_cast<void *>( m_pElements + m_nCount ) ) T( std::move( value ) );
	}
	else
	{
		::new ( static_cast<void *>( m_pElements + m_nCount ) ) T( std::forward<Args>( args )... );
	}
	return m_nCount++;
}

template <typename T> int CUtlLeanVector<T>::InsertBefore( int i, const T &src )
{
	Assert( i >= 0 && i <= m_nCount );
	T value( src );
	GrowForOne();
	if constexpr ( BYTEWISE )
	{
		memmove( static_cast<void *>( m_pElements + i + 1 ), static_cast<const void *>( m_pElements + i ), size_t( m_nCount - i ) * sizeof( T ) );
		::new ( static_cast<void *>( m_pElements + i ) ) T( std::move( value ) );
	}
	else
	{
		if ( i == m_nCount )
		{
			::new ( static_cast<void *>( m_pElements + i ) ) T( std::move( value ) );
		}
		else
		{
			::new ( static_cast<void *>( m_pElements + m_nCount ) ) T( std::move( m_pElements[ m_nCount - 1 ] ) );
			for ( int j = m_nCount - 1; j > i; --j )
				m_pElements[ j ] = std::move( m_pElements[ j - 1 ] );
			m_pElements[ i ] = std::move( value );
		}
	}
	++m_nCount;
	return i;
}

template <typename T> void CUtlLeanVector<T>::Remove( int i )
{
	Assert( IsValidIndex( i ) );
	if constexpr ( BYTEWISE )
	{
		m_pElements[ i ].~T();
		memmove( static_cast<void *>( m_pElements + i ), static_cast<const void *>( m_pElements + i + 1 ), size_t( m_nCount - i - 1 ) * sizeof( T ) );
	}
	else
	{
		for ( int j = i; j < m_nCount - 1; ++j )
			m_pElements[ j ] = std::move( m_pElements[ j + 1 ] );
		m_pElements[ m_nCount - 1 ].~T();
	}
	--m_nCount;
}

template <typename T> void CUtlLeanVector<T>::FastRemove( int i )
{
	Assert( IsValidIndex( i ) );
	if ( i != m_nCount - 1 )
		m_pElements[ i ] = std::move( m_pElements[ m_nCount - 1 ] );
	m_pElements[ m_nCount - 1 ].~T();
	--m_nCount;
}

struct CUtlLeanVectorLayout
{
	typedef CUtlLeanVector<int> V;
	static_assert( offsetof( V, m_nCount ) == 0 && offsetof( V, m_nAllocated ) == 4 && offsetof( V, m_pElements ) == 8 );
	static_assert( sizeof( V ) == 16 );
};
