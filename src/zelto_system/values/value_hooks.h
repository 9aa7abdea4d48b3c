// Where typed storage and the variant reach value conversion and value comparison, which live in their own units.
//
// Rules to keep:
//  - g_ZeltoValueHooks is constant-initialised with the converter table's selector (value_convert.h) and
//    ZeltoTypedValuesEqual (value_compare.h), so the hooks work before and without any start-up code;
//  - the defaults below serve tests that look at storage, arrays and variants without the conversion and
//    comparison rules: only the store into a variant converts (any type, ZVAL_VOID included), and values compare
//    exactly (plain data by its bytes, texts by their bytes, resources by binding, resource names by hash and type
//    code, variants and arrays by their contents).
#pragma once

class CZeltoValueFullType;

// A converter: assigns the value at pSource, of sourceType, onto the live value at pTarget, of targetType.
typedef void ( *ZeltoValueConverterFn_t )( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &targetType,
	void *pTarget );

struct ZeltoValueHooks_t
{
	// The converter from source to target, or null. With bSkipAssignabilityCheck set, value-checked casts are
	// returned without asking the type services first.
	ZeltoValueConverterFn_t ( *m_pfnFindValueConverter )( const CZeltoValueFullType &source, const CZeltoValueFullType &target,
		bool bSkipAssignabilityCheck );
	// Equality of two values of one full type.
	bool ( *m_pfnTypedValuesEqual )( const CZeltoValueFullType &type, const void *pA, const void *pB );
};

extern ZeltoValueHooks_t g_ZeltoValueHooks;

ZeltoValueConverterFn_t ZeltoDefaultFindValueConverter( const CZeltoValueFullType &source, const CZeltoValueFullType &target,
	bool bSkipAssignabilityCheck );
bool ZeltoDefaultTypedValuesEqual( const CZeltoValueFullType &type, const void *pA, const void *pB );

inline ZeltoValueConverterFn_t ZeltoHook_FindValueConverter( const CZeltoValueFullType &source, const CZeltoValueFullType &target,
	bool bSkipAssignabilityCheck )
{
	return g_ZeltoValueHooks.m_pfnFindValueConverter( source, target, bSkipAssignabilityCheck );
}

inline bool ZeltoHook_TypedValuesEqual( const CZeltoValueFullType &type, const void *pA, const void *pB )
{
	return g_ZeltoValueHooks.m_pfnTypedValuesEqual( type, pA, pB );
}

// Converts with the converter found without asking assignability (value-checked casts decide by the value);
// false, leaving the target unchanged, when there is none.
inline bool ZeltoHook_ConvertTypedValue( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &targetType,
	void *pTarget )
{
	ZeltoValueConverterFn_t pfnConvert = ZeltoHook_FindValueConverter( sourceType, targetType, true );
	if ( !pfnConvert )
		return false;
	pfnConvert( sourceType, pSource, targetType, pTarget );
	return true;
}
