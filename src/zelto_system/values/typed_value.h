// Typed values in raw storage: how many bytes each value type takes, what they hold, and how they are created,
// copied and destroyed. Registers, variables, constants, arguments, array elements and the inside of a variant are
// all such storage, and all of them go through these operations.
//
// Rules to keep:
//  - storage is created with ZeltoInitDefaultValue, changed with ZeltoCopyTypedValue (or a conversion) and ended
//    with ZeltoDestroyTypedValue; it is never copied, moved or cleared as raw bytes by anyone else;
//  - every per-type question is answered from g_ZeltoValueStorage, one row per type id; init, copy, destroy,
//    array element loops and the variant's inline rule all read their answer from there;
//  - storage must lie on its type's alignment (asserted in debug builds);
//  - the sizes and alignments are contract: layouts of instances, registers and constants are computed from them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kovo0/dbg.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/value_type.h"

// What the bytes of a value hold, and so how the value is created, copied and destroyed.
enum ZeltoValueStorageKind_t : uint8_t
{
	// The two kinds that own nothing come first (inline paths test "kind > ZVAL_STORAGE_PLAIN").
	ZVAL_STORAGE_NONE,          // no bytes, nothing to do
	ZVAL_STORAGE_PLAIN,         // plain data: copied bytewise, owns nothing
	ZVAL_STORAGE_UTLSTRING,     // CUtlString: an owned heap text, null for the empty text
	ZVAL_STORAGE_STRONG_HANDLE, // CStrongHandle: a counted reference to a resource binding
	ZVAL_STORAGE_RESOURCE_NAME, // CResourceNameBuffer: 200 bytes of text inside, name hash, type code
	ZVAL_STORAGE_BUFFER_STRING, // CBufferString with 8 bytes of text inside
	ZVAL_STORAGE_VARIANT,       // CZeltoVariant
	ZVAL_STORAGE_ARRAY,         // pointer to a shared ZeltoTypedArrayHeader_t, null for the empty array
};

struct ZeltoValueStorageInfo_t
{
	ZeltoValueType_t m_nType;
	uint16_t m_nSize; // also the element stride of arrays
	uint8_t m_nAlignment;
	ZeltoValueStorageKind_t m_nKind;
	// Default of plain data: the first min( size, 8 ) bytes hold this word (little-endian), the rest are 0.
	uint64_t m_nDefaultWord;
};

// Default words are written as they lie in memory, low byte first.
static_assert( std::endian::native == std::endian::little );

constexpr uint64_t ZELTO_INVALID_HANDLE32 = 0xFFFFFFFFull;
constexpr uint64_t ZELTO_INVALID_HANDLE64 = 0xFFFFFFFF00000000ull; // low half 0, high half all ones

// One row per type id from ZVAL_VOID to ZVAL_PARTICLE_EHANDLE: row i describes the id i - 1.
inline constexpr ZeltoValueStorageInfo_t g_ZeltoValueStorage[] = {
	{ ZVAL_VOID, 0, 1, ZVAL_STORAGE_NONE, 0 },
	{ ZVAL_BOOL, 1, 1, ZVAL_STORAGE_PLAIN, 0 },
	{ ZVAL_INT, 4, 4, ZVAL_STORAGE_PLAIN, 0 },
	{ ZVAL_FLOAT, 4, 4, ZVAL_STORAGE_PLAIN, 0 },
	{ ZVAL_STRING, 8, 8, ZVAL_STORAGE_UTLSTRING, 0 },
	{ ZVAL_VEC2, 8, 4, ZVAL_STORAGE_PLAIN, 0 },
	{ ZVAL_VEC3, 12, 4, ZVAL_STORAGE_PLAIN, 0 },
	{ ZVAL_QANGLE, 12, 4, ZVAL_STORAGE_PLAIN, 0 },
	{ ZVAL_VEC3_WORLDSPACE, 12, 4, ZVAL_STORAGE_PLAIN, 0 },
	{ ZVAL_VEC4, 16, 4, ZVAL_STORAGE_PLAIN, 0 },
	{ ZVAL_TRANSFORM, 32, 16, ZVAL_STORAGE_PLAIN, 0 }, // position x, y, z, scale, rotation quaternion
	{ ZVAL_TRANSFORM_WORLDSPACE, 32, 16, ZVAL_STORAGE_PLAIN, 0 },
	{ ZVAL_COLOR_RGB, 4, 1, ZVAL_STORAGE_PLAIN, 0 }, // r, g, b, a
	{ ZVAL_GAMETIME, 4, 4, ZVAL_STORAGE_PLAIN, 0 },
	{ ZVAL_EHANDLE, 4, 4, ZVAL_STORAGE_PLAIN, ZELTO_INVALID_HANDLE32 },
	{ ZVAL_RESOURCE, 8, 8, ZVAL_STORAGE_STRONG_HANDLE, 0 },
	{ ZVAL_RESOURCE_NAME, 224, 8, ZVAL_STORAGE_RESOURCE_NAME, 0 },
	{ ZVAL_SNDEVT_GUID, 20, 4, ZVAL_STORAGE_PLAIN, ZELTO_INVALID_HANDLE64 }, // 64-bit number, then 12 bytes
	{ ZVAL_SNDEVT_NAME, 16, 8, ZVAL_STORAGE_BUFFER_STRING, 0 },
	{ ZVAL_ENTITY_NAME, 8, 8, ZVAL_STORAGE_PLAIN, 0 }, // an interned case-insensitive symbol, never freed here
	{ ZVAL_OPAQUE_HANDLE, 4, 4, ZVAL_STORAGE_PLAIN, ZELTO_INVALID_HANDLE32 },
	{ ZVAL_TYPESAFE_INT, 4, 4, ZVAL_STORAGE_PLAIN, 0 },
	{ ZVAL_MODEL_MATERIAL_GROUP, 8, 8, ZVAL_STORAGE_UTLSTRING, 0 },
	{ ZVAL_CURSOR_FLOW, 0, 1, ZVAL_STORAGE_NONE, 0 },
	{ ZVAL_VARIANT, 32, 16, ZVAL_STORAGE_VARIANT, 0 },
	{ ZVAL_UNKNOWN, 0, 1, ZVAL_STORAGE_NONE, 0 },
	{ ZVAL_SCHEMA_ENUM, 8, 8, ZVAL_STORAGE_PLAIN, 0 }, // signed 64-bit enumerator value
	{ ZVAL_LUMORA_PANEL_HANDLE, 8, 8, ZVAL_STORAGE_PLAIN, ZELTO_INVALID_HANDLE64 },
	{ ZVAL_TEST_HANDLE, 4, 4, ZVAL_STORAGE_PLAIN, ZELTO_INVALID_HANDLE32 },
	{ ZVAL_ARRAY, 8, 8, ZVAL_STORAGE_ARRAY, 0 },
	{ ZVAL_TYPESAFE_INT64, 8, 8, ZVAL_STORAGE_PLAIN, 0 },
	// No default is fixed for particle handles; 0 is what a document that cannot be read yields for one.
	{ ZVAL_PARTICLE_EHANDLE, 8, 8, ZVAL_STORAGE_PLAIN, 0 },
};

inline constexpr int ZELTO_VALUE_STORAGE_ROW_COUNT = int( sizeof( g_ZeltoValueStorage ) / sizeof( g_ZeltoValueStorage[ 0 ] ) );
static_assert( ZELTO_VALUE_STORAGE_ROW_COUNT == ZVAL_COUNT + 1 );

namespace ZeltoValueStorageDetail
{
constexpr bool RowsAreSound()
{
	for ( int i = 0; i < ZELTO_VALUE_STORAGE_ROW_COUNT; ++i )
	{
		const ZeltoValueStorageInfo_t &row = g_ZeltoValueStorage[ i ];
		if ( row.m_nType != i - 1 )
			return false;
		// Alignment a power of two that the size is a multiple of (sizes are array strides).
		if ( row.m_nAlignment == 0 || ( row.m_nAlignment & ( row.m_nAlignment - 1 ) ) != 0 || row.m_nSize % row.m_nAlignment != 0 )
			return false;
		if ( ( row.m_nKind == ZVAL_STORAGE_NONE ) != ( row.m_nSize == 0 ) )
			return false;
		// A variant keeps values of up to 8 bytes inside itself and moves them between its own words bytewise:
		// that is sound only for kinds that hold no pointer into themselves and need at most 8-byte alignment.
		if ( row.m_nSize <= 8
			&& ( row.m_nAlignment > 8 || row.m_nKind == ZVAL_STORAGE_VARIANT || row.m_nKind == ZVAL_STORAGE_RESOURCE_NAME
				|| row.m_nKind == ZVAL_STORAGE_BUFFER_STRING ) )
			return false;
	}
	return true;
}
static_assert( RowsAreSound() );
} // namespace ZeltoValueStorageDetail

// The row of a type id; ids without storage (outside -1..30) get the row of ZVAL_VOID.
constexpr const ZeltoValueStorageInfo_t &ZeltoGetValueStorageInfo( int32_t nType )
{
	return ( nType >= ZVAL_VOID && nType < ZVAL_COUNT ) ? g_ZeltoValueStorage[ nType + 1 ] : g_ZeltoValueStorage[ 0 ];
}

struct ZeltoValueSizeAndAlignment_t
{
	int32_t m_nSize;
	int32_t m_nAlignment;
};

// Size and alignment in bytes; 0 and 1 for ids that hold nothing (void, cursor flow, unknown, ids outside -1..30).
constexpr ZeltoValueSizeAndAlignment_t ZeltoGetValueTypeSizeAndAlignment( int32_t nType )
{
	const ZeltoValueStorageInfo_t &row = ZeltoGetValueStorageInfo( nType );
	return { row.m_nSize, row.m_nAlignment };
}

static_assert( ZeltoGetValueTypeSizeAndAlignment( ZVAL_RESOURCE_NAME ).m_nSize == 224 );
static_assert( ZeltoGetValueTypeSizeAndAlignment( ZVAL_VARIANT ).m_nAlignment == 16 );
static_assert( ZeltoGetValueTypeSizeAndAlignment( ZVAL_COUNT ).m_nSize == 0 );

namespace ZeltoValueStorageDetail
{
// The kinds that own something; plain data and empty kinds are handled inline below.
void InitOwningValue( const ZeltoValueStorageInfo_t &row, void *pValue );
void DestroyOwningValue( const CZeltoValueFullType &type, const ZeltoValueStorageInfo_t &row, void *pValue );
void CopyOwningValue( const CZeltoValueFullType &type, const ZeltoValueStorageInfo_t &row, const void *pSource, void *pTarget );

inline bool IsAligned( const void *p, uint8_t nAlignment )
{
	return ( reinterpret_cast<uintptr_t>( p ) & ( nAlignment - 1 ) ) == 0;
}

inline void InitPlainValue( const ZeltoValueStorageInfo_t &row, void *pValue )
{
	Assert( pValue && IsAligned( pValue, row.m_nAlignment ) );
	uint64_t nWord = row.m_nDefaultWord; // little-endian: the low bytes come first
	size_t nHead = row.m_nSize < 8 ? row.m_nSize : 8;
	memcpy( pValue, &nWord, nHead );
	if ( row.m_nSize > nHead )
		memset( static_cast<char *>( pValue ) + nHead, 0, row.m_nSize - nHead );
}
} // namespace ZeltoValueStorageDetail

// Writes the default value into raw storage: zeros, invalid handles, empty texts and names, the empty variant,
// the array without block. Ids that hold nothing are left alone.
inline void ZeltoInitDefaultValue( int32_t nType, void *pValue )
{
	const ZeltoValueStorageInfo_t &row = ZeltoGetValueStorageInfo( nType );
	if ( row.m_nKind == ZVAL_STORAGE_PLAIN )
		ZeltoValueStorageDetail::InitPlainValue( row, pValue );
	else if ( row.m_nKind != ZVAL_STORAGE_NONE )
		ZeltoValueStorageDetail::InitOwningValue( row, pValue );
}

// Releases what the value owns (texts, resource reference, variant contents, array reference). The storage stays
// and must be initialised again before it is used.
inline void ZeltoDestroyTypedValue( const CZeltoValueFullType &type, void *pValue )
{
	const ZeltoValueStorageInfo_t &row = ZeltoGetValueStorageInfo( type.m_nType );
	if ( row.m_nKind > ZVAL_STORAGE_PLAIN )
		ZeltoValueStorageDetail::DestroyOwningValue( type, row, pValue );
}

// Assigns the value at pSource onto the live value at pTarget, both of this type. Texts are duplicated, resource
// references taken, variants copied, arrays shared. Copying a value onto itself, or onto a value that owns the
// source (an array holding the source array, for instance), is safe.
inline void ZeltoCopyTypedValue( const CZeltoValueFullType &type, const void *pSource, void *pTarget )
{
	const ZeltoValueStorageInfo_t &row = ZeltoGetValueStorageInfo( type.m_nType );
	if ( pSource == pTarget || row.m_nKind == ZVAL_STORAGE_NONE )
		return;
	if ( row.m_nKind == ZVAL_STORAGE_PLAIN )
	{
		Assert( ZeltoValueStorageDetail::IsAligned( pSource, row.m_nAlignment ) && ZeltoValueStorageDetail::IsAligned( pTarget, row.m_nAlignment ) );
		memcpy( pTarget, pSource, row.m_nSize );
	}
	else
		ZeltoValueStorageDetail::CopyOwningValue( type, row, pSource, pTarget );
}

// Exchanges two live values of this type whole: texts, resource references and array blocks change places without
// being copied or counted again. Ids that hold nothing are left alone.
void ZeltoSwapTypedValues( const CZeltoValueFullType &type, void *pA, void *pB );
