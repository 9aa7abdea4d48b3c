// Equality of typed values, driven by one row per type id.
#include "zelto_system/values/value_compare.h"

#include <cstdint>
#include <cstring>

#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "kovo0/strtools.h"
#include "kovo0/utlstring.h"
#include "zelto_system/handles/resource_name.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/typed_array.h"
#include "zelto_system/values/typed_value.h"
#include "zelto_system/values/variant.h"

namespace
{

// RulesMatchStorage depends on this order: the two kinds that read no bytes come first, and the
// kinds from EQUAL_FLOAT_RELATIVE on, together with EQUAL_BYTES, need a value with storage.
enum EqualityKind_t : uint8_t
{
	EQUAL_NEVER,
	EQUAL_ALWAYS,
	EQUAL_BYTES,             // m_nCount bytes
	EQUAL_FLOAT_RELATIVE,    // one float, relative tolerance
	EQUAL_FLOATS_ABSOLUTE,   // m_nCount floats, absolute tolerance each
	EQUAL_FLOATS_EXACT,      // m_nCount floats, exactly (0.0 equals -0.0, NaN equals nothing)
	EQUAL_TEXT_NO_CASE,      // CUtlString
	EQUAL_BUFFER_TEXT_EXACT, // CBufferString
	EQUAL_RESOURCE_NAME,     // name hash and type code
	EQUAL_VARIANT,
	EQUAL_ARRAY,
};

// How one type id is compared. m_nCount is in bytes for EQUAL_BYTES and in floats for the three
// float kinds, so 3 for ZVAL_VEC3 means 12 bytes; the other kinds do not read it.
struct EqualityRule_t
{
	ZeltoValueType_t m_nType;
	EqualityKind_t m_nKind;
	uint8_t m_nCount;
};

// One row per type id from ZVAL_VOID to ZVAL_PARTICLE_EHANDLE: row i describes the id i - 1.
constexpr EqualityRule_t s_EqualityRules[] = {
	{ ZVAL_VOID, EQUAL_ALWAYS, 0 },
	{ ZVAL_BOOL, EQUAL_BYTES, 1 },
	{ ZVAL_INT, EQUAL_BYTES, 4 },
	{ ZVAL_FLOAT, EQUAL_FLOAT_RELATIVE, 1 },
	{ ZVAL_STRING, EQUAL_TEXT_NO_CASE, 0 },
	{ ZVAL_VEC2, EQUAL_FLOATS_ABSOLUTE, 2 },
	{ ZVAL_VEC3, EQUAL_FLOATS_ABSOLUTE, 3 },
	{ ZVAL_QANGLE, EQUAL_FLOATS_EXACT, 3 },
	{ ZVAL_VEC3_WORLDSPACE, EQUAL_FLOATS_ABSOLUTE, 3 },
	{ ZVAL_VEC4, EQUAL_FLOATS_ABSOLUTE, 4 },
	{ ZVAL_TRANSFORM, EQUAL_FLOATS_EXACT, 8 },
	{ ZVAL_TRANSFORM_WORLDSPACE, EQUAL_FLOATS_EXACT, 8 },
	{ ZVAL_COLOR_RGB, EQUAL_BYTES, 4 }, // alpha counts
	{ ZVAL_GAMETIME, EQUAL_FLOATS_EXACT, 1 },
	{ ZVAL_EHANDLE, EQUAL_BYTES, 4 },
	{ ZVAL_RESOURCE, EQUAL_BYTES, 8 }, // the same binding
	{ ZVAL_RESOURCE_NAME, EQUAL_RESOURCE_NAME, 0 },
	{ ZVAL_SNDEVT_GUID, EQUAL_BYTES, 20 },
	{ ZVAL_SNDEVT_NAME, EQUAL_BUFFER_TEXT_EXACT, 0 },
	{ ZVAL_ENTITY_NAME, EQUAL_BYTES, 8 }, // the same interned symbol: texts equal ignoring case
	{ ZVAL_OPAQUE_HANDLE, EQUAL_BYTES, 4 },
	{ ZVAL_TYPESAFE_INT, EQUAL_BYTES, 4 },
	{ ZVAL_MODEL_MATERIAL_GROUP, EQUAL_TEXT_NO_CASE, 0 },
	{ ZVAL_CURSOR_FLOW, EQUAL_NEVER, 0 },
	{ ZVAL_VARIANT, EQUAL_VARIANT, 0 },
	{ ZVAL_UNKNOWN, EQUAL_ALWAYS, 0 },
	{ ZVAL_SCHEMA_ENUM, EQUAL_BYTES, 8 },
	{ ZVAL_LUMORA_PANEL_HANDLE, EQUAL_BYTES, 8 },
	{ ZVAL_TEST_HANDLE, EQUAL_BYTES, 4 },
	{ ZVAL_ARRAY, EQUAL_ARRAY, 0 },
	{ ZVAL_TYPESAFE_INT64, EQUAL_BYTES, 8 },
	{ ZVAL_PARTICLE_EHANDLE, EQUAL_BYTES, 8 },
};

constexpr int EQUALITY_RULE_COUNT = int( sizeof( s_EqualityRules ) / sizeof( s_EqualityRules[ 0 ] ) );
// Ids start at -1, so the table has one row more than ZVAL_COUNT: ids -1..30 make 32 rows.
static_assert( EQUALITY_RULE_COUNT == ZVAL_COUNT + 1 );

// Checks the rules against g_ZeltoValueStorage row by row at compile time, so a new or resized
// type cannot be added to one table alone.
constexpr bool RulesMatchStorage()
{
	for ( int i = 0; i < EQUALITY_RULE_COUNT; ++i )
	{
		const EqualityRule_t &rule = s_EqualityRules[ i ];
		const ZeltoValueStorageInfo_t &storage = g_ZeltoValueStorage[ i ];
		// ZeltoTypedValuesEqual finds its rule by index without a search, so a row out of place
		// would compare values by another type's rule.
		if ( rule.m_nType != i - 1 )
			return false;
		// Byte and float comparisons read the value's whole storage, never beyond it.
		if ( rule.m_nKind == EQUAL_BYTES && rule.m_nCount != storage.m_nSize )
			return false;
		// For example, ZVAL_TRANSFORM has 8 floats of 4 bytes, which matches its 32 bytes of
		// storage.
		if ( ( rule.m_nKind == EQUAL_FLOAT_RELATIVE || rule.m_nKind == EQUAL_FLOATS_ABSOLUTE || rule.m_nKind == EQUAL_FLOATS_EXACT )
			&& rule.m_nCount * sizeof( float ) != storage.m_nSize )
			return false;
		// Ids without storage may only be EQUAL_NEVER or EQUAL_ALWAYS, since there are no bytes
		// behind their pointers to read.
		if ( ( rule.m_nKind == EQUAL_BYTES || rule.m_nKind >= EQUAL_FLOAT_RELATIVE ) && storage.m_nKind == ZVAL_STORAGE_NONE )
			return false;
	}
	return true;
}
static_assert( RulesMatchStorage() );

// The index counts floats, not bytes: i = 2 reads bytes 8 to 11. Copying the bytes out avoids
// reading the raw storage through a float pointer.
float FloatAt( const void *p, int i )
{
	float flValue;
	memcpy( &flValue, static_cast<const char *>( p ) + size_t( i ) * sizeof( float ), sizeof( flValue ) );
	return flValue;
}

// Compares component by component and stops at the first unequal pair. It must only be given a
// rule of a float kind, as m_nCount is taken as a number of floats.
bool FloatsEqual( const EqualityRule_t &rule, const void *pA, const void *pB )
{
	for ( int i = 0; i < rule.m_nCount; ++i )
	{
		float a = FloatAt( pA, i );
		float b = FloatAt( pB, i );
		bool bEqual;
		switch ( rule.m_nKind )
		{
		case EQUAL_FLOAT_RELATIVE:
			// The tolerance grows with the magnitude: 1000.0 and 1000.5 are equal here, since 0.5
			// is below 0.001 * 1000.5.
			bEqual = ZeltoFloatsEqualRelative( a, b );
			break;
		case EQUAL_FLOATS_ABSOLUTE:
			// The tolerance stays fixed: components 1000.0 and 1000.5 differ, since 0.5 is above
			// 0.001.
			bEqual = ZeltoFloatsEqualAbsolute( a, b );
			break;
		default:
			bEqual = a == b;
			break;
		}
		if ( !bEqual )
			return false;
	}
	return true;
}

} // namespace

// Both pointers must lead to live values of the given type; nothing is converted first. With the
// tolerant float rules equality does not carry over: 0 equals 0.0008 and 0.0008 equals 0.0016, but
// 0 does not equal 0.0016.
bool ZeltoTypedValuesEqual( const CZeltoValueFullType &type, const void *pA, const void *pB )
{
	int32_t nType = type.m_nType;
	// Must come before the table access, because the id is used as an index right after.
	if ( nType < ZVAL_VOID || nType >= ZVAL_COUNT )
		return false;
	const EqualityRule_t &rule = s_EqualityRules[ nType + 1 ];
	Assert( rule.m_nType == nType );
	switch ( rule.m_nKind )
	{
	case EQUAL_NEVER:
		return false;
	case EQUAL_ALWAYS:
		return true;
	case EQUAL_BYTES:
		// Bools are compared as stored bytes, so 1 and 2 would differ although both convert to
		// true. WriteBool in the converters stores only 0 or 1.
		return memcmp( pA, pB, rule.m_nCount ) == 0;
	case EQUAL_FLOAT_RELATIVE:
	case EQUAL_FLOATS_ABSOLUTE:
	case EQUAL_FLOATS_EXACT:
		return FloatsEqual( rule, pA, pB );
	case EQUAL_TEXT_NO_CASE:
		return V_stricmp_fast( static_cast<const CUtlString *>( pA )->Get(), static_cast<const CUtlString *>( pB )->Get() ) == 0;
	case EQUAL_BUFFER_TEXT_EXACT:
	{
		const CBufferString &a = *static_cast<const CBufferString *>( pA );
		const CBufferString &b = *static_cast<const CBufferString *>( pB );
		// The lengths are compared first, so that memcmp never reads past the end of the shorter
		// text.
		return a.Length() == b.Length() && memcmp( a.Get(), b.Get(), size_t( a.Length() ) ) == 0;
	}
	case EQUAL_RESOURCE_NAME:
	{
		const CResourceNameBuffer &a = *static_cast<const CResourceNameBuffer *>( pA );
		const CResourceNameBuffer &b = *static_cast<const CResourceNameBuffer *>( pB );
		// The text inside the buffers is not looked at, so the hash and type code must be up to
		// date with it.
		return a.m_nNameHash == b.m_nNameHash && a.m_nTypeCode == b.m_nTypeCode;
	}
	case EQUAL_VARIANT:
		return static_cast<const CZeltoVariant *>( pA )->Equals( *static_cast<const CZeltoVariant *>( pB ) );
	case EQUAL_ARRAY:
		// pA and pB point to the variables holding the block pointers, not to the blocks. The full
		// type goes along because the element type is taken from it.
		return ZeltoTypedArraysEqual( type, pA, pB );
	}
	return false;
}
