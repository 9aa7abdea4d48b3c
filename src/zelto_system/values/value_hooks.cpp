// The conversion and comparison hooks, and their default answers.
#include "zelto_system/values/value_hooks.h"

#include <cstring>

#include "kovo0/bufferstring.h"
#include "kovo0/utlstring.h"
#include "zelto_system/handles/resource_name.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/typed_array.h"
#include "zelto_system/values/typed_value.h"
#include "zelto_system/values/value_compare.h"
#include "zelto_system/values/value_convert.h"
#include "zelto_system/values/variant.h"

// Routes conversion and equality of typed values through one writable pair of function pointers
// and supplies a plainer pair of answers. The pointers start on the functions of the conversion
// and comparison units, so the defaults defined here act only once they are assigned to a hook or
// called directly. Both defaults choose by the type's kind, and equality then compares by how that
// kind is stored.
constinit ZeltoValueHooks_t g_ZeltoValueHooks = { &ZeltoFindValueConverterFunction, &ZeltoTypedValuesEqual };

ZeltoValueConverterFn_t ZeltoDefaultFindValueConverter( const CZeltoValueFullType &, const CZeltoValueFullType &target, bool )
{
	// The source type plays no part, so even int to int gives null, which
	// ZeltoHook_ConvertTypedValue turns into false.
	return target.m_nType == ZVAL_VARIANT ? &ZeltoCopyTypedValueToVariant : nullptr;
}

bool ZeltoDefaultTypedValuesEqual( const CZeltoValueFullType &type, const void *pA, const void *pB )
{
	int32_t nType = type.m_nType;
	// Decided before pA and pB are read, so neither needs to point at anything for these two
	// kinds.
	if ( nType == ZVAL_VOID || nType == ZVAL_UNKNOWN )
		return true;
	const ZeltoValueStorageInfo_t &row = ZeltoGetValueStorageInfo( nType );
	switch ( row.m_nKind )
	{
	case ZVAL_STORAGE_NONE: // cursor flow and ids outside -1..30
		return false;
	case ZVAL_STORAGE_PLAIN:
		// Bytes decide, not numbers: 0.0f and -0.0f differ, while two NaNs with the same bits are
		// equal.
		return memcmp( pA, pB, row.m_nSize ) == 0;
	case ZVAL_STORAGE_UTLSTRING:
		return strcmp( static_cast<const CUtlString *>( pA )->Get(), static_cast<const CUtlString *>( pB )->Get() ) == 0;
	case ZVAL_STORAGE_STRONG_HANDLE:
		return *static_cast<const CStrongHandle *>( pA ) == *static_cast<const CStrongHandle *>( pB );
	case ZVAL_STORAGE_RESOURCE_NAME:
	{
		const CResourceNameBuffer &a = *static_cast<const CResourceNameBuffer *>( pA );
		const CResourceNameBuffer &b = *static_cast<const CResourceNameBuffer *>( pB );
		return a.m_nNameHash == b.m_nNameHash && a.m_nTypeCode == b.m_nTypeCode;
	}
	case ZVAL_STORAGE_BUFFER_STRING:
	{
		const CBufferString &a = *static_cast<const CBufferString *>( pA );
		const CBufferString &b = *static_cast<const CBufferString *>( pB );
		// The length test comes first so that memcmp stays inside both texts.
		return a.Length() == b.Length() && memcmp( a.Get(), b.Get(), size_t( a.Length() ) ) == 0;
	}
	case ZVAL_STORAGE_VARIANT:
		return static_cast<const CZeltoVariant *>( pA )->Equals( *static_cast<const CZeltoVariant *>( pB ) );
	case ZVAL_STORAGE_ARRAY:
		return ZeltoTypedArraysEqual( type, pA, pB );
	}
	return false;
}
