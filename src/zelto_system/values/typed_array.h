// Typed arrays: a ZVAL_ARRAY value is a pointer to a shared, copy-on-write block of elements.
//
// Rules to keep:
//  - copying an array value shares the block (one more reference); whoever writes calls ZeltoTypedArray_MakeUnique
//    first, which gives the value a private block when the block is shared or missing;
//  - the block does not know its element type: every operation is given the array's full type and takes the
//    element type from it (an array type without element counts as an array of ZVAL_VOID);
//  - elements are created, copied and destroyed through the typed-value operations, never moved as raw bytes,
//    except plain data, for which a byte copy is what the typed copy does anyway;
//  - a null value is the empty array: it reads as count 0 and compares equal to any other empty array;
//  - blocks are not thread-safe: values and arrays belong to the thread that runs graphs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zelto_system/values/full_type.h"
#include "zelto_system/values/typed_value.h"

struct ZeltoTypedArrayHeader_t
{
	// Values referring to the block. 32 bits wide: a graph can make more than 65535 values share one array.
	uint32_t m_nRefCount;
	// 0 in a new block; a private copy made by ZeltoTypedArray_MakeUnique gets the old block's counter plus 1.
	uint16_t m_nChangeCounter;
	uint16_t m_nUnused;
	int32_t m_nCount;
	int32_t m_nCapacity; // in elements
	// m_nCapacity elements of the element type's size, from the engine allocator; null while the capacity is 0.
	void *m_pElements;
};

static_assert( offsetof( ZeltoTypedArrayHeader_t, m_nRefCount ) == 0 );
static_assert( offsetof( ZeltoTypedArrayHeader_t, m_nChangeCounter ) == 4 );
static_assert( offsetof( ZeltoTypedArrayHeader_t, m_nCount ) == 8 );
static_assert( offsetof( ZeltoTypedArrayHeader_t, m_nCapacity ) == 12 );
static_assert( offsetof( ZeltoTypedArrayHeader_t, m_pElements ) == 16 );
static_assert( sizeof( ZeltoTypedArrayHeader_t ) == 24 );

// The element count of an array value (0 for the array without block).
inline int ZeltoTypedArray_GetCount( const ZeltoTypedArrayHeader_t *pBlock )
{
	return pBlock ? pBlock->m_nCount : 0;
}

// The element type of an array full type; ZVAL_VOID for a type without element.
const CZeltoValueFullType &ZeltoTypedArray_GetElementType( const CZeltoValueFullType &arrayType );

// Address of element i (the caller checks i against the count).
void *ZeltoTypedArray_GetElement( ZeltoTypedArrayHeader_t *pBlock, const CZeltoValueFullType &arrayType, int i );
const void *ZeltoTypedArray_GetElement( const ZeltoTypedArrayHeader_t *pBlock, const CZeltoValueFullType &arrayType, int i );

// Every resize but the one inline below.
void ZeltoTypedArray_ResizeGeneral( ZeltoTypedArrayHeader_t *pBlock, const CZeltoValueFullType &arrayType, int nNewCount );

// Sets the element count: new elements are default-initialised, removed ones destroyed. Growing past the capacity
// takes max( n, 4 ) elements from an empty block, else max( 2 x capacity, n ); the capacity never shrinks.
// Callers reject negative counts; one that gets here anyway empties the array.
// Inline for arrays built one element at a time: growing within the capacity by plain elements whose default is
// all zero bytes is a count and a few zero bytes, with no call.
inline void ZeltoTypedArray_Resize( ZeltoTypedArrayHeader_t *pBlock, const CZeltoValueFullType &arrayType, int nNewCount )
{
	if ( pBlock && nNewCount > pBlock->m_nCount && nNewCount <= pBlock->m_nCapacity && arrayType.m_pElementType )
	{
		const ZeltoValueStorageInfo_t &row = ZeltoGetValueStorageInfo( arrayType.m_pElementType->m_nType );
		if ( row.m_nKind == ZVAL_STORAGE_PLAIN && row.m_nDefaultWord == 0 )
		{
			char *pFirst = static_cast<char *>( pBlock->m_pElements ) + size_t( pBlock->m_nCount ) * row.m_nSize;
			const size_t nBytes = size_t( nNewCount - pBlock->m_nCount ) * row.m_nSize;
			// One element of 4 or 8 bytes (ints, floats, handles, 64-bit ints) is one store, not a call.
			static constexpr uint64_t s_nZero = 0;
			if ( nBytes == 4 )
				memcpy( pFirst, &s_nZero, 4 );
			else if ( nBytes == 8 )
				memcpy( pFirst, &s_nZero, 8 );
			else
				memset( pFirst, 0, nBytes );
			pBlock->m_nCount = nNewCount;
			return;
		}
	}
	ZeltoTypedArray_ResizeGeneral( pBlock, arrayType, nNewCount );
}

// Whether an array of the type may hold nCount elements: their storage (count times element size) within the value
// limit (value_limits.h). When not, the refusal is reported for pszWhat and the current run asked to end failed.
// Callers that grow an array ask first and leave it as it was when refused.
bool ZeltoTypedArray_CheckCount( const CZeltoValueFullType &arrayType, int64_t nCount, const char *pszWhat );

// Destroys every element and frees the element storage; the block stays, with count and capacity 0.
void ZeltoTypedArray_Free( ZeltoTypedArrayHeader_t *pBlock, const CZeltoValueFullType &arrayType );

// Drops the value's reference (the last one frees elements, storage and block); the value becomes null.
void ZeltoTypedArray_Release( ZeltoTypedArrayHeader_t **ppValue, const CZeltoValueFullType &arrayType );

// Drops one reference where the elements were freed already; the block is freed at zero and the value then set
// to null. A value whose block stays keeps pointing at it.
void ZeltoTypedArray_ReleaseHeader( ZeltoTypedArrayHeader_t **ppValue );

// Gives the value a block of its own before a write: a shared block is copied (change counter plus 1), a missing
// one becomes an empty block; a block the value alone refers to stays. Returns the value's block.
ZeltoTypedArrayHeader_t *ZeltoTypedArray_MakeUnique( ZeltoTypedArrayHeader_t **ppValue, const CZeltoValueFullType &arrayType );

// Makes the array unique and removes element nIndex (later elements move down one place). A bad index is reported
// to the execution log as "Bad array index %d (array has %d elements)" and changes nothing. Either way *ppResult,
// raw storage of an array value, receives a new reference to the array.
void ZeltoTypedArray_RemoveAt( ZeltoTypedArrayHeader_t **ppResult, ZeltoTypedArrayHeader_t **ppValue, const CZeltoValueFullType &arrayType,
	int nIndex );

// The text of an array, written into the CUtlString at pTargetString: "[]" when empty, else "[ a, b ]" with each
// element converted to text. Without a converter from the element type to text the target is left as it is.
// Shaped as a converter (array to ZVAL_STRING); targetType is not read.
void ZeltoFormatTypedArrayText( const CZeltoValueFullType &arrayType, const void *pArrayValue, const CZeltoValueFullType &targetType,
	void *pTargetString );

// Equality of two array values of one full type: the same block, or equal counts and every element pair equal
// under the element type. An array without block is the empty array, so two such arrays are equal.
bool ZeltoTypedArraysEqual( const CZeltoValueFullType &arrayType, const void *pA, const void *pB );
