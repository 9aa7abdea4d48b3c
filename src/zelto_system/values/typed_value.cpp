// Creation, copy and destruction of the typed values that own something (plain data is handled inline).
#include "zelto_system/values/typed_value.h"

#include <cstring>
#include <new>

#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "kovo0/utlstring.h"
#include "zelto_system/handles/resource_name.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/typed_array.h"
#include "zelto_system/values/variant.h"

// The switches below cast raw storage straight to these types, so a size or alignment that changes
// stops the build here.
static_assert( sizeof( CUtlString ) == 8 && alignof( CUtlString ) <= 8 );
static_assert( sizeof( CStrongHandle ) == 8 && alignof( CStrongHandle ) <= 8 );
static_assert( sizeof( CResourceNameBuffer ) == 224 && alignof( CResourceNameBuffer ) <= 8 );
static_assert( sizeof( CBufferString ) == 16 && alignof( CBufferString ) <= 8 );
static_assert( sizeof( CZeltoVariant ) == 32 && alignof( CZeltoVariant ) <= 16 );
static_assert( sizeof( ZeltoTypedArrayHeader_t * ) == 8 );

using ZeltoValueStorageDetail::IsAligned;

// Constructs in place by storage kind. pValue must be raw storage: a live value there would be
// overwritten without releasing what it owns.
void ZeltoValueStorageDetail::InitOwningValue( const ZeltoValueStorageInfo_t &row, void *pValue )
{
	Assert( pValue && IsAligned( pValue, row.m_nAlignment ) );
	switch ( row.m_nKind )
	{
	case ZVAL_STORAGE_NONE:
	case ZVAL_STORAGE_PLAIN:
		break;
	case ZVAL_STORAGE_UTLSTRING:
		new ( pValue ) CUtlString();
		break;
	case ZVAL_STORAGE_STRONG_HANDLE:
		new ( pValue ) CStrongHandle();
		break;
	case ZVAL_STORAGE_RESOURCE_NAME:
		new ( pValue ) CResourceNameBuffer();
		break;
	case ZVAL_STORAGE_BUFFER_STRING:
		new ( pValue ) CBufferString();
		break;
	case ZVAL_STORAGE_VARIANT:
		new ( pValue ) CZeltoVariant();
		break;
	// A null pointer is the empty array, so no block is allocated until the first write.
	case ZVAL_STORAGE_ARRAY:
		*static_cast<ZeltoTypedArrayHeader_t **>( pValue ) = nullptr;
		break;
	}
}

// The full type serves the array case alone: a block doesn't record its element type, yet dropping
// its last reference has to destroy the elements.
void ZeltoValueStorageDetail::DestroyOwningValue( const CZeltoValueFullType &type, const ZeltoValueStorageInfo_t &row, void *pValue )
{
	Assert( pValue && IsAligned( pValue, row.m_nAlignment ) );
	switch ( row.m_nKind )
	{
	case ZVAL_STORAGE_NONE:
	case ZVAL_STORAGE_PLAIN:
		break;
	case ZVAL_STORAGE_UTLSTRING:
		static_cast<CUtlString *>( pValue )->~CUtlString();
		break;
	case ZVAL_STORAGE_STRONG_HANDLE:
		static_cast<CStrongHandle *>( pValue )->~CStrongHandle();
		break;
	case ZVAL_STORAGE_RESOURCE_NAME:
		static_cast<CResourceNameBuffer *>( pValue )->~CResourceNameBuffer();
		break;
	case ZVAL_STORAGE_BUFFER_STRING:
		static_cast<CBufferString *>( pValue )->~CBufferString();
		break;
	case ZVAL_STORAGE_VARIANT:
		static_cast<CZeltoVariant *>( pValue )->~CZeltoVariant();
		break;
	case ZVAL_STORAGE_ARRAY:
		ZeltoTypedArray_Release( static_cast<ZeltoTypedArrayHeader_t **>( pValue ), type );
		break;
	}
}

// The target must already be live: the cases replace its old content instead of constructing anew,
// so raw storage has to go through InitOwningValue first.
void ZeltoValueStorageDetail::CopyOwningValue( const CZeltoValueFullType &type, const ZeltoValueStorageInfo_t &row, const void *pSource,
	void *pTarget )
{
	Assert( pSource && pTarget && IsAligned( pSource, row.m_nAlignment ) && IsAligned( pTarget, row.m_nAlignment ) );
	switch ( row.m_nKind )
	{
	case ZVAL_STORAGE_NONE:
	case ZVAL_STORAGE_PLAIN:
		break;
	case ZVAL_STORAGE_UTLSTRING:
		static_cast<CUtlString *>( pTarget )->Set( static_cast<const CUtlString *>( pSource )->Get() );
		break;
	case ZVAL_STORAGE_STRONG_HANDLE:
		static_cast<CStrongHandle *>( pTarget )->Assign( *static_cast<const CStrongHandle *>( pSource ) );
		break;
	case ZVAL_STORAGE_RESOURCE_NAME:
	{
		const CResourceNameBuffer &source = *static_cast<const CResourceNameBuffer *>( pSource );
		CResourceNameBuffer &target = *static_cast<CResourceNameBuffer *>( pTarget );
		// Text, hash and type code are copied together, so the target's hash stays in step with
		// its name without being computed again.
		target.m_Name.Set( source.m_Name.Get(), source.m_Name.Length() );
		target.m_nNameHash = source.m_nNameHash;
		target.m_nTypeCode = source.m_nTypeCode;
		break;
	}
	case ZVAL_STORAGE_BUFFER_STRING:
	{
		const CBufferString &source = *static_cast<const CBufferString *>( pSource );
		static_cast<CBufferString *>( pTarget )->Set( source.Get(), source.Length() );
		break;
	}
	case ZVAL_STORAGE_VARIANT:
		static_cast<CZeltoVariant *>( pTarget )->CopyFrom( *static_cast<const CZeltoVariant *>( pSource ) );
		break;
	case ZVAL_STORAGE_ARRAY:
	{
		ZeltoTypedArrayHeader_t *pSourceBlock = *static_cast<ZeltoTypedArrayHeader_t *const *>( pSource );
		ZeltoTypedArrayHeader_t **ppTarget = static_cast<ZeltoTypedArrayHeader_t **>( pTarget );
		// Covers self-copy, two empty arrays and two values that already share a block; the count
		// is right in all of them.
		if ( pSourceBlock == *ppTarget )
			break;
		// The reference is taken before the old block goes: the source may be an element of that very block.
		if ( pSourceBlock )
		{
			// At UINT32_MAX one more reference would wrap the count to 0, and a later release
			// would misjudge who still uses the block.
			Assert( pSourceBlock->m_nRefCount != 0 && pSourceBlock->m_nRefCount != UINT32_MAX );
			++pSourceBlock->m_nRefCount;
		}
		// With a source block at count 1 and another block at count 1 in the target, the source
		// block ends at 2 and the old one is freed here.
		ZeltoTypedArray_Release( ppTarget, type );
		*ppTarget = pSourceBlock;
		break;
	}
	}
}

void ZeltoSwapTypedValues( const CZeltoValueFullType &type, void *pA, void *pB )
{
	const ZeltoValueStorageInfo_t &row = ZeltoGetValueStorageInfo( type.m_nType );
	if ( pA == pB || row.m_nKind == ZVAL_STORAGE_NONE )
		return;
	Assert( IsAligned( pA, row.m_nAlignment ) && IsAligned( pB, row.m_nAlignment ) );
	if ( row.m_nKind == ZVAL_STORAGE_VARIANT )
	{
		// Whether a variant's value sits inside it depends on its address: it changes places through a copy.
		CZeltoVariant &a = *static_cast<CZeltoVariant *>( pA );
		CZeltoVariant &b = *static_cast<CZeltoVariant *>( pB );
		// The temporary keeps the first value alive while a is overwritten; its destructor drops
		// that extra copy on return.
		CZeltoVariant held( a );
		a.CopyFrom( b );
		b.CopyFrom( held );
		return;
	}
	// Every other kind holds no pointer into itself, so its bytes may change places (a word without a call).
	if ( row.m_nSize == 8 )
	{
		// Strings, strong handles and array pointers are all 8 bytes: ownership travels with the
		// bytes, so no reference count changes and nothing is allocated.
		uint64_t nHeld;
		memcpy( &nHeld, pA, 8 );
		memcpy( pA, pB, 8 );
		memcpy( pB, &nHeld, 8 );
		return;
	}
	// CResourceNameBuffer, at 224 bytes the largest of the owning types asserted above, fits in
	// these 256; a kind with a bigger row size would overrun the buffer.
	alignas( 16 ) unsigned char held[ 256 ];
	static_assert( sizeof( CResourceNameBuffer ) <= sizeof( held ) );
	memcpy( held, pA, row.m_nSize );
	memcpy( pA, pB, row.m_nSize );
	memcpy( pB, held, row.m_nSize );
}
