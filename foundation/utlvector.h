// CUtlVector: {count, CUtlMemory}; the module's general list, grown through the core library's growth policy.
//
// Rules to keep:
//  - elements move bytewise (insertion and removal shift bytes, growth may Realloc): element types must allow it
//    (CUtlBytewiseMovable); use CUtlLeanVector for types that do not;
//  - the one-element append grows only when the count equals the allocation count, and reports growth past
//    0x7fffffff elements through UtlVectorMemory_FailedAllocation;
//  - external memory of fixed size never grows: adding past its allocation count is a fatal error, never a write
//    past its end.
#pragma once

#include <cstring>
#include <new>
#include <utility>

#include "foundation/utlmemory.h"

// Ends the process when a vector on fixed external memory is asked to hold more than its allocation count.
[[noreturn]] void UtlVector_FixedMemoryOverflow( int nAllocationCount, int nRequested );

template <typename T> class CUtlVector
{
	static_assert( UtlIsBytewiseMovable<T>, "CUtlVector moves elements bytewise; use CUtlLeanVector for this type" );

public:
	explicit CUtlVector( int nGrowSize = 0, int nInitAllocationCount = 0 ) : m_Size( 0 ), m_Memory( nGrowSize, nInitAllocationCount ) {}
	// A vector on external memory of fixed size holding nNumElements constructed elements already.
	CUtlVector( T *pMemory, int nAllocationCount, int nNumElements = 0 ) : m_Size( nNumElements ), m_Memory( pMemory, nAllocationCount ) {}
	~CUtlVector() { Purge(); }

	CUtlVector( const CUtlVector & ) = delete;
	CUtlVector &operator=( const CUtlVector & ) = delete;
	// Moving takes over an owned block; elements on external memory are copied into a block of our own.
	CUtlVector( CUtlVector &&other ) noexcept : m_Size( 0 ) { TakeFrom( other ); }
	CUtlVector &operator=( CUtlVector &&other ) noexcept
	{
		if ( this != &other )
		{
			Purge();
			TakeFrom( other );
		}
		return *this;
	}

	int Count() const { return m_Size; }
	bool IsEmpty() const { return m_Size == 0; }
	int NumAllocated() const { return m_Memory.NumAllocated(); }
	bool IsValidIndex( int i ) const { return i >= 0 && i < m_Size; }
	static constexpr int InvalidIndex() { return -1; }
	CUtlMemory<T> &Memory() { return m_Memory; }
	const CUtlMemory<T> &Memory() const { return m_Memory; }

	T *Base() { return m_Memory.Base(); }
	const T *Base() const { return m_Memory.Base(); }
	T &operator[]( int i )
	{
		Assert( IsValidIndex( i ) );
		return Base()[ i ];
	}
	const T &operator[]( int i ) const
	{
		Assert( IsValidIndex( i ) );
		return Base()[ i ];
	}
	T &Element( int i ) { return ( *this )[ i ]; }
	const T &Element( int i ) const { return ( *this )[ i ]; }
	T &Head() { return ( *this )[ 0 ]; }
	T &Tail() { return ( *this )[ m_Size - 1 ]; }
	const T &Head() const { return ( *this )[ 0 ]; }
	const T &Tail() const { return ( *this )[ m_Size - 1 ]; }
	T *begin() { return Base(); }
	T *end() { return Base() + m_Size; }
	const T *begin() const { return Base(); }
	const T *end() const { return Base() + m_Size; }

	int AddToTail()
	{
		GrowForOne();
		::new ( static_cast<void *>( Base() + m_Size ) ) T();
		return m_Size++;
	}
	int AddToTail( const T &src )
	{
		if ( m_Size == m_Memory.NumAllocated() )
		{
			T copy( src ); // src may be one of our elements
			GrowForOne();
			::new ( static_cast<void *>( Base() + m_Size ) ) T( copy );
		}
		else
		{
			::new ( static_cast<void *>( Base() + m_Size ) ) T( src );
		}
		return m_Size++;
	}
	int AddToHead() { return InsertBefore( 0 ); }
	int AddToHead( const T &src ) { return InsertBefore( 0, src ); }
	int InsertBefore( int i )
	{
		Assert( i >= 0 && i <= m_Size );
		GrowVector( 1 );
		ShiftElementsRight( i, 1 );
		::new ( static_cast<void *>( Base() + i ) ) T();
		return i;
	}
	int InsertBefore( int i, const T &src )
	{
		Assert( i >= 0 && i <= m_Size );
		T copy( src );
		GrowVector( 1 );
		ShiftElementsRight( i, 1 );
		::new ( static_cast<void *>( Base() + i ) ) T( copy );
		return i;
	}
	int InsertAfter( int i, const T &src ) { return InsertBefore( i + 1, src ); }
	// Appends n default-constructed elements; returns the index of the first.
	int AddMultipleToTail( int n )
	{
		int nFirst = m_Size;
		GrowVector( n );
		for ( int i = nFirst; i < m_Size; ++i )
			::new ( static_cast<void *>( Base() + i ) ) T();
		return nFirst;
	}
	// Appends copies of n elements (pSrc may be null: default-constructed).
	int AddMultipleToTail( int n, const T *pSrc )
	{
		Assert( !pSrc || pSrc + n <= Base() || pSrc >= Base() + m_Size ); // not our own elements
		int nFirst = m_Size;
		GrowVector( n );
		for ( int i = 0; i < n; ++i )
		{
			if ( pSrc )
				::new ( static_cast<void *>( Base() + nFirst + i ) ) T( pSrc[ i ] );
			else
				::new ( static_cast<void *>( Base() + nFirst + i ) ) T();
		}
		return nFirst;
	}
	int InsertMultipleBefore( int i, int n )
	{
		Assert( i >= 0 && i <= m_Size );
		GrowVector( n );
		ShiftElementsRight( i, n );
		for ( int j = 0; j < n; ++j )
			::new ( static_cast<void *>( Base() + i + j ) ) T();
		return i;
	}

	// Removes element i keeping the order of the rest.
	void Remove( int i )
	{
		Assert( IsValidIndex( i ) );
		Base()[ i ].~T();
		ShiftElementsLeft( i, 1 );
		--m_Size;
	}
	void RemoveMultiple( int i, int n )
	{
		Assert( i >= 0 && n >= 0 && i + n <= m_Size );
		if constexpr ( !std::is_trivially_destructible_v<T> )
		{
			for ( int j = i; j < i + n; ++j )
				Base()[ j ].~T();
		}
		ShiftElementsLeft( i, n );
		m_Size -= n;
	}
	// Removes element i by moving the last element into its place.
	void FastRemove( int i )
	{
		Assert( IsValidIndex( i ) );
		Base()[ i ].~T();
		if ( i != m_Size - 1 )
			memcpy( static_cast<void *>( Base() + i ), static_cast<const void *>( Base() + m_Size - 1 ), sizeof( T ) );
		--m_Size;
	}
	int Find( const T &src ) const
	{
		for ( int i = 0; i < m_Size; ++i )
		{
			if ( Base()[ i ] == src )
				return i;
		}
		return -1;
	}
	bool HasElement( const T &src ) const { return Find( src ) >= 0; }
	bool FindAndRemove( const T &src )
	{
		int i = Find( src );
		if ( i < 0 )
			return false;
		Remove( i );
		return true;
	}

	// Destroys every element; the memory stays.
	void RemoveAll()
	{
		if constexpr ( !std::is_trivially_destructible_v<T> )
		{
			for ( int i = m_Size; --i >= 0; )
				Base()[ i ].~T();
		}
		m_Size = 0;
	}
	// Destroys every element and releases owned memory.
	void Purge()
	{
		RemoveAll();
		m_Memory.Purge();
	}
	// Room for at least n elements in all.
	void EnsureCapacity( int n )
	{
		m_Memory.EnsureCapacity( n );
		if ( n > m_Memory.NumAllocated() )
			UtlVector_FixedMemoryOverflow( m_Memory.NumAllocated(), n );
	}
	// Sets the count: destroys elements past n or default-constructs new ones. A negative count counts as 0.
	void SetCount( int n )
	{
		if ( n < 0 )
			n = 0;
		if ( n < m_Size )
		{
			RemoveMultiple( n, m_Size - n );
			return;
		}
		AddMultipleToTail( n - m_Size );
	}
	void SetSize( int n ) { SetCount( n ); }
	void CopyArray( const T *pSrc, int n )
	{
		RemoveAll();
		AddMultipleToTail( n, pSrc );
	}

	// Moves the elements from i to the end up by n places; the count already includes the n new places.
	void ShiftElementsRight( int i, int n = 1 )
	{
		int nToMove = m_Size - i - n;
		if ( nToMove > 0 && n > 0 )
			memmove( static_cast<void *>( Base() + i + n ), static_cast<const void *>( Base() + i ), size_t( nToMove ) * sizeof( T ) );
	}
	// Moves the elements after i + n - 1 down by n places; the count still includes the removed elements.
	void ShiftElementsLeft( int i, int n = 1 )
	{
		int nToMove = m_Size - i - n;
		if ( nToMove > 0 && n > 0 )
			memmove( static_cast<void *>( Base() + i ), static_cast<const void *>( Base() + i + n ), size_t( nToMove ) * sizeof( T ) );
	}

protected:
	// Makes room for n more elements and counts them (they are not constructed yet).
	void GrowVector( int n )
	{
		if ( n <= 0 )
			return;
		int64_t nNeeded = int64_t( m_Size ) + n;
		if ( nNeeded > m_Memory.NumAllocated() )
		{
			if ( nNeeded > UTL_MEMORY_MAX_ELEMENTS )
				UtlVectorMemory_FailedAllocation( m_Memory.NumAllocated(), int( nNeeded - m_Memory.NumAllocated() ) );
			m_Memory.Grow( int( nNeeded - m_Memory.NumAllocated() ) );
			if ( nNeeded > m_Memory.NumAllocated() )
				UtlVector_FixedMemoryOverflow( m_Memory.NumAllocated(), int( nNeeded ) );
		}
		m_Size += n;
	}
	// The inlined append path: grows only when full, with the checks of Grow made here.
	void GrowForOne()
	{
		if ( m_Size != m_Memory.NumAllocated() )
			return;
		if ( m_Memory.IsFixedSize() )
			UtlVector_FixedMemoryOverflow( m_Memory.NumAllocated(), m_Size + 1 );
		if ( m_Memory.NumAllocated() == UTL_MEMORY_MAX_ELEMENTS )
			UtlVectorMemory_FailedAllocation( UTL_MEMORY_MAX_ELEMENTS, 1 );
		m_Memory.GrowAllocation( 1 );
	}

	void TakeFrom( CUtlVector &other )
	{
		if ( !other.m_Memory.IsExternallyAllocated() )
		{
			m_Memory.Swap( other.m_Memory );
			m_Size = other.m_Size;
			other.m_Size = 0;
			return;
		}
		AddMultipleToTail( other.m_Size, other.Base() );
		other.RemoveAll();
	}

	int32_t m_Size;
	CUtlMemory<T> m_Memory;

	friend struct CUtlVectorLayout;
};

struct CUtlVectorLayout
{
	typedef CUtlVector<int> V;
	static_assert( offsetof( V, m_Size ) == 0 && offsetof( V, m_Memory ) == 8 && sizeof( V ) == 24 );
};

// A vector with room for N elements inside the object (external growable memory): it copies them out into an owned
// block when it outgrows them. It cannot be moved or copied.
template <typename T, int N> class CUtlVectorFixedGrowable : public CUtlVector<T>
{
public:
	explicit CUtlVectorFixedGrowable( int nGrowSize = 0 ) : CUtlVector<T>( nGrowSize )
	{
		this->m_Memory.SetGrowableExternalBuffer( reinterpret_cast<T *>( m_InlineStorage ), N );
	}
	~CUtlVectorFixedGrowable() { this->Purge(); }
	CUtlVectorFixedGrowable( const CUtlVectorFixedGrowable & ) = delete;
	CUtlVectorFixedGrowable &operator=( const CUtlVectorFixedGrowable & ) = delete;

private:
	alignas( T ) unsigned char m_InlineStorage[ N * sizeof( T ) ];
};

// A vector of at most N elements inside the object (external memory of fixed size).
template <typename T, int N> class CUtlVectorFixed : public CUtlVector<T>
{
public:
	CUtlVectorFixed() : CUtlVector<T>( reinterpret_cast<T *>( m_InlineStorage ), N ) {}
	~CUtlVectorFixed() { this->Purge(); }
	CUtlVectorFixed( const CUtlVectorFixed & ) = delete;
	CUtlVectorFixed &operator=( const CUtlVectorFixed & ) = delete;

private:
	alignas( T ) unsigned char m_InlineStorage[ N * sizeof( T ) ];
};
