// Copy-on-write typed arrays: growth, sharing, removal, text form and equality.
#include "zelto_system/values/typed_array.h"

#include <cstring>

#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "kovo0/memalloc.h"
#include "kovo0/utlstring.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/typed_value.h"
#include "zelto_system/values/value_hooks.h"
#include "zelto_system/values/value_limits.h"

namespace
{

// The largest value the 32-bit capacity field can hold; computed capacities are clamped to it
// before being narrowed.
constexpr int64_t MAX_ELEMENT_COUNT = 0x7fffffff;

// The element type of an array and the storage row that drives every loop over its elements.
struct ElementInfo_t
{
	// Both members are references, so an ElementInfo_t must not outlive the array type it was
	// built from. m_Type has to stay declared before m_Row, because m_Row is looked up from it
	// during construction.
	const CZeltoValueFullType &m_Type;
	const ZeltoValueStorageInfo_t &m_Row;

	explicit ElementInfo_t( const CZeltoValueFullType &arrayType )
		: m_Type( ZeltoTypedArray_GetElementType( arrayType ) ), m_Row( ZeltoGetValueStorageInfo( m_Type.m_nType ) )
	{
	}
	// The index is widened before the multiplication, so the byte offset of a far element doesn't
	// overflow an int.
	char *At( void *pElements, int i ) const { return static_cast<char *>( pElements ) + size_t( i ) * m_Row.m_nSize; }
	const char *At( const void *pElements, int i ) const { return static_cast<const char *>( pElements ) + size_t( i ) * m_Row.m_nSize; }
	bool HoldsNothing() const { return m_Row.m_nKind == ZVAL_STORAGE_NONE; }
	bool IsPlain() const { return m_Row.m_nKind == ZVAL_STORAGE_PLAIN; }
	bool IsZeroDefault() const { return m_Row.m_nKind == ZVAL_STORAGE_PLAIN && m_Row.m_nDefaultWord == 0; }
};

const CZeltoValueFullType s_VoidElementType;

// Turns the raw slots nFirst to nEnd - 1 into live defaults. Slots that are still live must be
// destroyed first, since nothing here releases what they own.
void InitElements( const ElementInfo_t &element, void *pElements, int nFirst, int nEnd )
{
	if ( nFirst >= nEnd || element.HoldsNothing() )
		return;
	if ( element.IsZeroDefault() )
	{
		memset( element.At( pElements, nFirst ), 0, size_t( nEnd - nFirst ) * element.m_Row.m_nSize );
		return;
	}
	for ( int i = nFirst; i < nEnd; ++i )
		ZeltoInitDefaultValue( element.m_Type.m_nType, element.At( pElements, i ) );
}

// Counterpart of InitElements over the same half-open range: afterwards the slots count as raw
// storage again. Plain elements own nothing, so they are skipped.
void DestroyElements( const ElementInfo_t &element, void *pElements, int nFirst, int nEnd )
{
	if ( nFirst >= nEnd || element.HoldsNothing() || element.IsPlain() )
		return;
	for ( int i = nFirst; i < nEnd; ++i )
		ZeltoDestroyTypedValue( element.m_Type, element.At( pElements, i ) );
}

// Copies nCount live elements onto nCount live elements of another block.
void CopyElements( const ElementInfo_t &element, const void *pSource, void *pTarget, int nCount )
{
	if ( nCount <= 0 || element.HoldsNothing() )
		return;
	if ( element.IsPlain() )
	{
		memcpy( pTarget, pSource, size_t( nCount ) * element.m_Row.m_nSize );
		return;
	}
	for ( int i = 0; i < nCount; ++i )
		ZeltoCopyTypedValue( element.m_Type, element.At( pSource, i ), element.At( pTarget, i ) );
}

// The element storage comes from the engine allocator and the header from new, so each part goes
// back its own way; the elements go first because the header holds their address and count.
void FreeBlock( ZeltoTypedArrayHeader_t *pBlock, const CZeltoValueFullType &arrayType )
{
	ZeltoTypedArray_Free( pBlock, arrayType );
	delete pBlock;
}

ZeltoTypedArrayHeader_t *NewBlock()
{
	// The leading 1 is the reference of the value that is about to point at the block.
	return new ZeltoTypedArrayHeader_t{ 1, 0, 0, 0, 0, nullptr };
}

} // namespace

const CZeltoValueFullType &ZeltoTypedArray_GetElementType( const CZeltoValueFullType &arrayType )
{
	AssertMsg( arrayType.m_nType == ZVAL_ARRAY && arrayType.m_pElementType, "array operation on a type that is no array" );
	return arrayType.m_pElementType ? *arrayType.m_pElementType : s_VoidElementType;
}

void *ZeltoTypedArray_GetElement( ZeltoTypedArrayHeader_t *pBlock, const CZeltoValueFullType &arrayType, int i )
{
	Assert( pBlock && i >= 0 && i < pBlock->m_nCount );
	return ElementInfo_t( arrayType ).At( pBlock->m_pElements, i );
}

const void *ZeltoTypedArray_GetElement( const ZeltoTypedArrayHeader_t *pBlock, const CZeltoValueFullType &arrayType, int i )
{
	Assert( pBlock && i >= 0 && i < pBlock->m_nCount );
	return ElementInfo_t( arrayType ).At( static_cast<const void *>( pBlock->m_pElements ), i );
}

void ZeltoTypedArray_ResizeGeneral( ZeltoTypedArrayHeader_t *pBlock, const CZeltoValueFullType &arrayType, int nNewCount )
{
	Assert( pBlock );
	if ( !pBlock )
		return;
	AssertMsg( nNewCount >= 0, "negative array count" );
	if ( nNewCount < 0 )
		nNewCount = 0;
	int nCount = pBlock->m_nCount;
	if ( nNewCount == nCount )
		return;

	ElementInfo_t element( arrayType );
	if ( nNewCount > pBlock->m_nCapacity )
	{
		int64_t nCapacity = pBlock->m_nCapacity;
		// From capacity 4, a count of 5 gives max( 8, 5 ) = 8, while a count of 20 gives 20; an
		// empty block asked for 3 gets 4. The arithmetic is 64 bits wide so that doubling a large
		// capacity can't overflow before the clamp.
		int64_t nNewCapacity = nCapacity == 0 ? ( nNewCount > 4 ? nNewCount : 4 ) : ( 2 * nCapacity > nNewCount ? 2 * nCapacity : nNewCount );
		if ( nNewCapacity > MAX_ELEMENT_COUNT )
			nNewCapacity = MAX_ELEMENT_COUNT;
		// Doubling stops at the value limit: the storage of a count within it stays within it.
		if ( element.m_Row.m_nSize > 0 )
		{
			// If the limit allows 10 elements, growing from capacity 8 to count 9 gives 10 instead
			// of 16. A count of 12 would still get exactly 12: this trims only the spare room, and
			// refusing a count is the job of ZeltoTypedArray_CheckCount.
			const int64_t nMostWithinLimit = int64_t( ZeltoGetValueByteLimit() / element.m_Row.m_nSize );
			if ( nNewCapacity > nMostWithinLimit )
				nNewCapacity = nMostWithinLimit > nNewCount ? nMostWithinLimit : nNewCount;
		}
		size_t nBytes = size_t( nNewCapacity ) * element.m_Row.m_nSize;
		void *pNewElements = nBytes ? MemAlloc_AllocFunc( nBytes ) : nullptr;
		if ( element.IsPlain() )
		{
			if ( nCount )
				memcpy( pNewElements, pBlock->m_pElements, size_t( nCount ) * element.m_Row.m_nSize );
		}
		else if ( !element.HoldsNothing() )
		{
			// Strings, handles, variants and shared arrays are re-seated through their own copy.
			InitElements( element, pNewElements, 0, nCount );
			// The typed copy assigns to live values, hence the InitElements before it; the old
			// elements are destroyed only after they have been read.
			CopyElements( element, pBlock->m_pElements, pNewElements, nCount );
			DestroyElements( element, pBlock->m_pElements, 0, nCount );
		}
		MemAlloc_FreeFunc( pBlock->m_pElements );
		pBlock->m_pElements = pNewElements;
		pBlock->m_nCapacity = int32_t( nNewCapacity );
	}

	if ( nNewCount > nCount )
		InitElements( element, pBlock->m_pElements, nCount, nNewCount );
	else
		DestroyElements( element, pBlock->m_pElements, nNewCount, nCount );
	pBlock->m_nCount = nNewCount;
}

bool ZeltoTypedArray_CheckCount( const CZeltoValueFullType &arrayType, int64_t nCount, const char *pszWhat )
{
	if ( nCount <= 0 )
		return true;
	// The product is formed in 64 bits: 1000 elements of 8 bytes are checked as 8000 bytes.
	const uint64_t nElementSize = ZeltoGetValueStorageInfo( ZeltoTypedArray_GetElementType( arrayType ).m_nType ).m_nSize;
	return ZeltoCheckValueBytes( pszWhat, uint64_t( nCount ) * nElementSize );
}

void ZeltoTypedArray_Free( ZeltoTypedArrayHeader_t *pBlock, const CZeltoValueFullType &arrayType )
{
	if ( !pBlock )
		return;
	// Uses the old count, so it must precede the reset below; elements that are arrays themselves
	// drop their references here.
	DestroyElements( ElementInfo_t( arrayType ), pBlock->m_pElements, 0, pBlock->m_nCount );
	MemAlloc_FreeFunc( pBlock->m_pElements );
	pBlock->m_pElements = nullptr;
	pBlock->m_nCount = 0;
	pBlock->m_nCapacity = 0;
}

void ZeltoTypedArray_Release( ZeltoTypedArrayHeader_t **ppValue, const CZeltoValueFullType &arrayType )
{
	// The value is cleared before the count drops, so it no longer points at the block while the
	// elements are being destroyed.
	ZeltoTypedArrayHeader_t *pBlock = *ppValue;
	if ( !pBlock )
		return;
	*ppValue = nullptr;
	Assert( pBlock->m_nRefCount != 0 );
	if ( --pBlock->m_nRefCount == 0 )
		FreeBlock( pBlock, arrayType );
}

void ZeltoTypedArray_ReleaseHeader( ZeltoTypedArrayHeader_t **ppValue )
{
	ZeltoTypedArrayHeader_t *pBlock = *ppValue;
	if ( !pBlock )
		return;
	Assert( pBlock->m_nRefCount != 0 );
	if ( --pBlock->m_nRefCount != 0 )
		return;
	AssertMsg( pBlock->m_nCount == 0, "array block released with live elements" );
	MemAlloc_FreeFunc( pBlock->m_pElements );
	delete pBlock;
	*ppValue = nullptr;
}

ZeltoTypedArrayHeader_t *ZeltoTypedArray_MakeUnique( ZeltoTypedArrayHeader_t **ppValue, const CZeltoValueFullType &arrayType )
{
	ZeltoTypedArrayHeader_t *pOld = *ppValue;
	// A count of 1 means no other value can see a write, so the block is handed back as it is,
	// with its change counter untouched.
	if ( pOld && pOld->m_nRefCount < 2 )
		return pOld;
	ZeltoTypedArrayHeader_t *pNew = NewBlock();
	if ( pOld )
	{
		pNew->m_nChangeCounter = uint16_t( pOld->m_nChangeCounter + 1 );
		ElementInfo_t element( arrayType );
		if ( element.IsPlain() && pOld->m_nCount > 0 )
		{
			// The capacity a resize from empty gives, filled by one byte copy in place of defaults and copies.
			pNew->m_nCapacity = pOld->m_nCount > 4 ? pOld->m_nCount : 4;
			pNew->m_pElements = MemAlloc_AllocFunc( size_t( pNew->m_nCapacity ) * element.m_Row.m_nSize );
			memcpy( pNew->m_pElements, pOld->m_pElements, size_t( pOld->m_nCount ) * element.m_Row.m_nSize );
			pNew->m_nCount = pOld->m_nCount;
		}
		else
		{
			// Resizing first gives the copy live targets to assign to. Elements that are arrays
			// are shared, not duplicated: the inner blocks gain a reference and are separated only
			// when they are written in turn.
			ZeltoTypedArray_Resize( pNew, arrayType, pOld->m_nCount );
			CopyElements( element, pOld->m_pElements, pNew->m_pElements, pOld->m_nCount );
		}
		--pOld->m_nRefCount; // the other sharers keep it
	}
	*ppValue = pNew;
	return pNew;
}

void ZeltoTypedArray_RemoveAt( ZeltoTypedArrayHeader_t **ppResult, ZeltoTypedArrayHeader_t **ppValue, const CZeltoValueFullType &arrayType,
	int nIndex )
{
	// Happens before the index is checked, so even a bad index leaves a value that was null or
	// shared with a private block.
	ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( ppValue, arrayType );
	int nCount = pBlock->m_nCount;
	if ( nIndex >= 0 && nIndex < nCount )
	{
		ElementInfo_t element( arrayType );
		if ( element.IsPlain() )
		{
			// With 5 elements and nIndex 1, the 3 elements from slot 2 on move to slot 1. The
			// ranges overlap, which memmove allows; removing the last element moves 0 bytes.
			memmove( element.At( pBlock->m_pElements, nIndex ), element.At( pBlock->m_pElements, nIndex + 1 ),
				size_t( nCount - nIndex - 1 ) * element.m_Row.m_nSize );
		}
		else if ( !element.HoldsNothing() )
		{
			// Going upwards, each element is read before its own slot is overwritten.
			for ( int i = nIndex + 1; i < nCount; ++i )
				ZeltoCopyTypedValue( element.m_Type, element.At( pBlock->m_pElements, i ), element.At( pBlock->m_pElements, i - 1 ) );
		}
		// After the shift the last slot is a leftover copy; shrinking by one destroys it and keeps
		// the capacity.
		ZeltoTypedArray_Resize( pBlock, arrayType, nCount - 1 );
	}
	else
	{
		ZeltoReportExecError( "Bad array index %d (array has %d elements)", nIndex, nCount );
	}
	// A result written over the value itself already holds the value's reference.
	if ( ppResult != ppValue )
	{
		++pBlock->m_nRefCount;
		*ppResult = pBlock;
	}
}

void ZeltoFormatTypedArrayText( const CZeltoValueFullType &arrayType, const void *pArrayValue, const CZeltoValueFullType &,
	void *pTargetString )
{
	const CZeltoValueFullType &elementType = ZeltoTypedArray_GetElementType( arrayType );
	const CZeltoValueFullType stringType( ZVAL_STRING );
	ZeltoValueConverterFn_t pfnToText = ZeltoHook_FindValueConverter( elementType, stringType, true );
	if ( !pfnToText )
		return;

	const ZeltoTypedArrayHeader_t *pBlock = *static_cast<const ZeltoTypedArrayHeader_t *const *>( pArrayValue );
	CBufferStringN<256> text( "[" );
	if ( !pBlock || pBlock->m_nCount == 0 )
	{
		text.AppendChar( ']' );
	}
	else
	{
		ElementInfo_t element( arrayType );
		CUtlString elementText;
		for ( int i = 0; i < pBlock->m_nCount; ++i )
		{
			elementText.Set( "" );
			pfnToText( elementType, element.At( static_cast<const void *>( pBlock->m_pElements ), i ), stringType, &elementText );
			// The text of a large array may pass the value limit long before its storage does: the target then
			// keeps what it held.
			if ( !ZeltoCheckValueBytes( "Array to text", uint64_t( text.Length() ) + 2 + uint64_t( elementText.Length() ) + 2 ) )
				return;
			// Elements 1, 2 and 3 come out as "[ 1, 2, 3 ]". The check above counts 2 bytes for
			// this separator and 2 for the closing bracket, although the first separator is just
			// one.
			text.Append( i == 0 ? " " : ", " );
			text.Append( elementText.Get() );
		}
		text.Append( " ]" );
	}
	static_cast<CUtlString *>( pTargetString )->Set( text.Get() );
}

bool ZeltoTypedArraysEqual( const CZeltoValueFullType &arrayType, const void *pA, const void *pB )
{
	const ZeltoTypedArrayHeader_t *pBlockA = *static_cast<const ZeltoTypedArrayHeader_t *const *>( pA );
	const ZeltoTypedArrayHeader_t *pBlockB = *static_cast<const ZeltoTypedArrayHeader_t *const *>( pB );
	if ( pBlockA == pBlockB )
		return true;
	int nCount = ZeltoTypedArray_GetCount( pBlockA );
	if ( nCount != ZeltoTypedArray_GetCount( pBlockB ) )
		return false;
	// One side may be null and the other an empty block. Past this point both counts are above
	// zero, so both pointers can be dereferenced.
	if ( nCount == 0 )
		return true;
	ElementInfo_t element( arrayType );
	for ( int i = 0; i < nCount; ++i )
	{
		if ( !ZeltoHook_TypedValuesEqual( element.m_Type, element.At( static_cast<const void *>( pBlockA->m_pElements ), i ),
				 element.At( static_cast<const void *>( pBlockB->m_pElements ), i ) ) )
			return false;
	}
	return true;
}
