// Element accessors of reflected vector fields: one template over the vector type serves every CUtlVector and
// CUtlLeanVector field, of values or of pointers, so a field gets its accessor from one line:
//
//   types.Set( 2, ZeltoSchemaVectorType<CUtlVector<CZelto_Chunk *>>( types, types.PointerTo( types.Class( "CZelto_Chunk" ) ) ) );
//
// The accessor (operation, vector, index i, number n) counts, reaches, swaps, inserts, removes and resizes elements
// for callers that do not know the element type (the schema service, the document loader).
//
// Rules kept here:
//  - value elements are created empty (default-constructed) and destroyed with their members; they are moved, never
//    copied bytewise, unless the vector itself moves them bytewise (CUtlVector elements, bytewise-movable lean ones);
//  - pointer elements are slots: removing one frees nothing, and new slots read null until the caller fills them;
//  - growth is the vectors' own (a fixed external block that cannot hold the count ends the process, it is never
//    written past); indices are the caller's to keep in range: out-of-range swaps, inserts and removes are
//    asserted and then kept inside the vector.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "foundation/utlleanvector.h"
#include "foundation/utlvector.h"
#include "zelto_system/values/schema_glue.h"

template <typename Vector> struct ZeltoSchemaVectorTraits;

template <typename T> struct ZeltoSchemaVectorTraits<CUtlVector<T>>
{
	typedef T Element_t;
	static constexpr const char *kName = "CUtlVector";
};

template <typename T> struct ZeltoSchemaVectorTraits<CUtlLeanVector<T>>
{
	typedef T Element_t;
	static constexpr const char *kName = "CUtlLeanVector";
};

namespace ZeltoSchemaVectorOps
{

template <typename T> T *Elements( CUtlVector<T> &vector ) { return vector.Base(); }
template <typename T> T *Elements( CUtlLeanVector<T> &vector ) { return vector.Data(); }

// Inserts n empty elements before index i (0 <= i <= count).
template <typename T> void InsertEmpty( CUtlVector<T> &vector, int32_t i, int32_t n ) { vector.InsertMultipleBefore( i, n ); }

template <typename T> void InsertEmpty( CUtlLeanVector<T> &vector, int32_t i, int32_t n )
{
	const int32_t nCount = vector.Count();
	if ( int64_t( nCount ) + n > int64_t( UTL_LEAN_CAPACITY_MASK ) )
		UtlVectorMemory_FailedAllocation( nCount, n );
	vector.EnsureCapacity( nCount + n, UTL_LEAN_GROW_DOUBLING );
	T *p = vector.Data();
	if constexpr ( CUtlLeanVector<T>::BYTEWISE )
	{
		memmove( static_cast<void *>( p + i + n ), static_cast<const void *>( p + i ), size_t( nCount - i ) * sizeof( T ) );
		for ( int32_t k = i; k < i + n; ++k )
			::new ( static_cast<void *>( p + k ) ) T();
	}
	else
	{
		// The tail moves up from its end; slots past the old count are raw, the others hold live elements.
		for ( int32_t k = nCount + n - 1; k >= i + n; --k )
		{
			if ( k >= nCount )
				::new ( static_cast<void *>( p + k ) ) T( std::move( p[ k - n ] ) );
			else
				p[ k ] = std::move( p[ k - n ] );
		}
		for ( int32_t k = i; k < i + n; ++k )
		{
			if ( k < nCount )
				p[ k ] = T();
			else
				::new ( static_cast<void *>( p + k ) ) T();
		}
	}
	vector.SetCountRaw( nCount + n );
}

// Removes n elements from index i (i + n <= count), destroying them.
template <typename T> void Remove( CUtlVector<T> &vector, int32_t i, int32_t n ) { vector.RemoveMultiple( i, n ); }

template <typename T> void Remove( CUtlLeanVector<T> &vector, int32_t i, int32_t n )
{
	const int32_t nCount = vector.Count();
	T *p = vector.Data();
	if constexpr ( CUtlLeanVector<T>::BYTEWISE )
	{
		for ( int32_t k = i; k < i + n; ++k )
			p[ k ].~T();
		memmove( static_cast<void *>( p + i ), static_cast<const void *>( p + i + n ), size_t( nCount - i - n ) * sizeof( T ) );
	}
	else
	{
		for ( int32_t k = i; k < nCount - n; ++k )
			p[ k ] = std::move( p[ k + n ] );
		for ( int32_t k = nCount - n; k < nCount; ++k )
			p[ k ].~T();
	}
	vector.SetCountRaw( nCount - n );
}

// Sets the count: values are created empty or destroyed; pointer slots are nulled or dropped.
template <typename T> void SetCount( CUtlVector<T> &vector, int32_t n )
{
	// New elements are value-initialised: records get their defaults, pointers null.
	vector.SetCount( n );
}

template <typename T> void SetCount( CUtlLeanVector<T> &vector, int32_t n )
{
	const int32_t nCount = vector.Count();
	vector.SetCount( n );
	// The lean vector leaves trivial elements raw; pointer slots read null instead.
	if constexpr ( std::is_pointer_v<T> )
	{
		for ( int32_t k = nCount; k < n; ++k )
			vector.Data()[ k ] = nullptr;
	}
}

} // namespace ZeltoSchemaVectorOps

// The element accessor of a vector field of type Vector (CUtlVector<T> or CUtlLeanVector<T>).
template <typename Vector> intptr_t ZeltoSchemaVectorAccessor( uint32_t nOperation, void *pVector, int32_t i, int32_t n )
{
	typedef typename ZeltoSchemaVectorTraits<Vector>::Element_t Element_t;
	Vector &vector = *static_cast<Vector *>( pVector );
	const int32_t nCount = vector.Count();
	switch ( nOperation )
	{
	case SCHEMA_COLLECTION_OP_COUNT:
		return nCount;
	case SCHEMA_COLLECTION_OP_ELEMENT:
	case SCHEMA_COLLECTION_OP_ELEMENT_CONST:
		Assert( i >= 0 && i <= nCount );
		return reinterpret_cast<intptr_t>( ZeltoSchemaVectorOps::Elements( vector ) + i );
	case SCHEMA_COLLECTION_OP_SWAP:
		Assert( i >= 0 && i < nCount && n >= 0 && n < nCount );
		if ( i >= 0 && i < nCount && n >= 0 && n < nCount && i != n )
		{
			Element_t *p = ZeltoSchemaVectorOps::Elements( vector );
			Element_t temporary( std::move( p[ i ] ) );
			p[ i ] = std::move( p[ n ] );
			p[ n ] = std::move( temporary );
		}
		return reinterpret_cast<intptr_t>( pVector );
	case SCHEMA_COLLECTION_OP_INSERT:
		Assert( i >= 0 && i <= nCount && n >= 0 );
		if ( n > 0 )
			ZeltoSchemaVectorOps::InsertEmpty( vector, i < 0 ? 0 : ( i > nCount ? nCount : i ), n );
		return reinterpret_cast<intptr_t>( pVector );
	case SCHEMA_COLLECTION_OP_REMOVE:
		Assert( i >= 0 && n >= 0 && int64_t( i ) + n <= nCount );
		if ( i >= 0 && i < nCount && n > 0 )
			ZeltoSchemaVectorOps::Remove( vector, i, n < nCount - i ? n : nCount - i );
		return reinterpret_cast<intptr_t>( pVector );
	case SCHEMA_COLLECTION_OP_SET_COUNT:
		Assert( i >= 0 );
		ZeltoSchemaVectorOps::SetCount( vector, i < 0 ? 0 : i );
		return reinterpret_cast<intptr_t>( pVector );
	default:
		return -1;
	}
}

// Operation 6 called directly (the loader sizes vectors before it fills them).
template <typename Vector> void ZeltoSchemaSetVectorCount( Vector *pVector, int32_t nCount )
{
	ZeltoSchemaVectorAccessor<Vector>( SCHEMA_COLLECTION_OP_SET_COUNT, pVector, nCount, 0 );
}

// The collection type of a vector field with the given element type (and accessor), for operation 0.
template <typename Vector>
SchemaType_t *ZeltoSchemaVectorType( const CZeltoSchemaFieldTypes &types, SchemaType_t *pElement,
	SchemaCollectionAccessor_t pfnAccessor = &ZeltoSchemaVectorAccessor<Vector> )
{
	typedef typename ZeltoSchemaVectorTraits<Vector>::Element_t Element_t;
	return types.Collection( ZeltoSchemaVectorTraits<Vector>::kName, int32_t( sizeof( Vector ) ), int32_t( alignof( Vector ) ),
		int32_t( sizeof( Element_t ) ), pElement, pfnAccessor );
}
