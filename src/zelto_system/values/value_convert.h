// Value conversion: one table of converters and the selector that picks the converter for a pair of full types.
//
// Callers first ask whether the source may simply be taken as the target (CZeltoValueFullType::IsCompatibleWith,
// ZeltoIsValueOfFullType) and copy it then; the table holds the real conversions between different types, the
// handle casts and the copies between handle kinds.
//
// Rules to keep:
//  - a converter assigns onto a live value of the target type (typed_value.h) and returns nothing; it reports
//    nothing either: callers that need a converter report its absence themselves;
//  - g_ZeltoValueConverters is the only place converter functions are named; the selector returns addresses of its
//    entries, and the value hooks (value_hooks.h) reach the same entries through ZeltoFindValueConverterFunction;
//  - every converter into ZVAL_VARIANT is the store into a variant, whatever the source, ZVAL_VOID included;
//  - a checked handle cast writes the invalid handle, without a message, when the value is not of the target kind;
//  - float to integer never invokes undefined behaviour: NaN and values outside the 32-bit range give INT32_MIN.
#pragma once

#include <cstdint>

#include "zelto_system/values/value_hooks.h"

class CZeltoValueFullType;

// One entry of the converter table: the function, and a word that is always 0.
struct ZeltoValueConverter_t
{
	ZeltoValueConverterFn_t m_pfnConvert;
	uintptr_t m_nReserved;
};

static_assert( sizeof( ZeltoValueConverter_t ) == 16 );

// Entries of the converter table, in table order.
enum ZeltoValueConverterIndex_t : int32_t
{
	ZELTO_CONVERT_ANY_TO_VARIANT,
	ZELTO_CONVERT_BOOL_TO_INT,
	ZELTO_CONVERT_BOOL_TO_FLOAT,
	ZELTO_CONVERT_BOOL_TO_STRING,
	ZELTO_CONVERT_INT_TO_FLOAT,
	ZELTO_CONVERT_INT_TO_BOOL,
	ZELTO_CONVERT_INT_TO_STRING,
	ZELTO_CONVERT_FLOAT_TO_INT,
	ZELTO_CONVERT_FLOAT_TO_BOOL,
	ZELTO_CONVERT_FLOAT_TO_STRING,
	ZELTO_CONVERT_STRING_TO_INT,
	ZELTO_CONVERT_STRING_TO_FLOAT,
	ZELTO_CONVERT_STRING_TO_BOOL,
	ZELTO_CONVERT_VEC2_TO_STRING,
	ZELTO_CONVERT_VEC3_TO_STRING, // also angles and world-space vectors
	ZELTO_CONVERT_VEC4_TO_STRING,
	ZELTO_CONVERT_COLOR_TO_STRING,
	ZELTO_CONVERT_GAMETIME_TO_STRING,
	ZELTO_CONVERT_TEST_HANDLE_TO_STRING,
	ZELTO_CONVERT_ENTITY_NAME_TO_STRING,
	ZELTO_CONVERT_SCHEMA_ENUM_TO_STRING,
	ZELTO_CONVERT_ARRAY_TO_STRING,
	ZELTO_CONVERT_ARRAY_TO_ARRAY,
	ZELTO_CONVERT_ENTITY_NAME_TO_ENTITY_NAME,
	ZELTO_CONVERT_EHANDLE_TO_EHANDLE,
	ZELTO_CONVERT_TEST_HANDLE_TO_TEST_HANDLE,
	ZELTO_CONVERT_PANEL_HANDLE_TO_PANEL_HANDLE,
	ZELTO_CONVERT_EHANDLE_TO_TEST_HANDLE,
	ZELTO_CONVERT_TEST_HANDLE_TO_EHANDLE,
	ZELTO_CONVERT_EHANDLE_CAST,
	ZELTO_CONVERT_TEST_HANDLE_CAST,
	ZELTO_CONVERT_PANEL_HANDLE_CAST,
	ZELTO_CONVERT_EHANDLE_TO_BOOL,
	ZELTO_CONVERT_TEST_HANDLE_TO_BOOL,
	ZELTO_CONVERT_PANEL_HANDLE_TO_BOOL,
	ZELTO_CONVERT_OPAQUE_HANDLE_TO_BOOL,
	ZELTO_CONVERTER_COUNT,
};

static_assert( ZELTO_CONVERTER_COUNT == 36 );

extern const ZeltoValueConverter_t g_ZeltoValueConverters[ ZELTO_CONVERTER_COUNT ];

// The entry converting a value of "source" into one of "target", or null. With bSkipAssignabilityCheck clear, the
// checked handle casts (to a named type of the handle's own kind) are returned only when the type services say
// the source type may be assigned to the target type; with it set they are returned without asking, and the cast
// then decides by the value.
const ZeltoValueConverter_t *ZeltoFindValueConverter( const CZeltoValueFullType &source, const CZeltoValueFullType &target,
	bool bSkipAssignabilityCheck );

// The function of that entry, or null: the form the value hooks take.
ZeltoValueConverterFn_t ZeltoFindValueConverterFunction( const CZeltoValueFullType &source, const CZeltoValueFullType &target,
	bool bSkipAssignabilityCheck );

// Converts the value at pSource into the live value at pTarget with the converter selected without asking
// assignability; without a converter the target is left as it is.
void ZeltoConvertTypedValue( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &targetType,
	void *pTarget );

// The array to array converter: the target array gets a private block of the source's count, each element
// converted from the source's element. Nothing happens when the element types do not convert; a source without a
// block leaves the target an empty private block. Other values sharing the target's old block keep it unchanged.
void ZeltoConvertTypedArray( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &targetType,
	void *pTarget );

// Float to a signed 32-bit integer: truncation toward zero; NaN and values outside the range give INT32_MIN.
constexpr int32_t ZeltoFloatToInt32( float flValue )
{
	double flWide = flValue;
	return ( flWide > -2147483649.0 && flWide < 2147483648.0 ) ? int32_t( flWide ) : INT32_MIN;
}
