// Text forms of values (the converters into ZVAL_STRING) and the two small readers used when values are read from
// documents: the float list and the flags-enum text.
//
// Rules to keep:
//  - every text converter assigns the CUtlString at pTarget; targetType is not read;
//  - floats print with "%f" and lose the trailing zeros of their fraction; vectors print each component that way,
//    one blank between them; colours print r, g and b only;
//  - a schema enum prints its enumerator's name, and its decimal value when it has no named enumerator (so the text
//    reads back through the decimal reader of the document form);
//  - the readers are total: they report nothing, and unreadable parts give 0 or leave the value as it was.
#pragma once

#include <cstdint>

class CZeltoValueFullType;
class Orvane3;
struct SchemaEnumInfo_t;

// Converters into ZVAL_STRING (converter arguments: source type, source value, target type, target CUtlString).
void ZeltoBoolToText( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &targetType, void *pTarget );
void ZeltoIntToText( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &targetType, void *pTarget );
// ZVAL_FLOAT and ZVAL_GAMETIME.
void ZeltoFloatToText( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &targetType, void *pTarget );
void ZeltoVector2DToText( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &targetType, void *pTarget );
// ZVAL_VEC3, ZVAL_QANGLE and ZVAL_VEC3_WORLDSPACE.
void ZeltoVectorToText( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &targetType, void *pTarget );
void ZeltoVector4DToText( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &targetType, void *pTarget );
void ZeltoColorToText( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &targetType, void *pTarget );
void ZeltoTestHandleToText( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &targetType,
	void *pTarget );
void ZeltoEntityNameToText( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &targetType,
	void *pTarget );
// The enum is looked up by the source type's name in the module's schema type scope.
void ZeltoSchemaEnumToText( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &targetType,
	void *pTarget );

// The text of an enum value: the name of the first enumerator (in declaration order) with that value when the name
// is not empty, else the value in decimal. pEnum may be null (decimal). Returns pBuffer or an enumerator's name.
constexpr int ZELTO_ENUM_VALUE_TEXT_SIZE = 24;
const char *ZeltoSchemaEnumValueText( const SchemaEnumInfo_t *pEnum, int64_t nValue, char ( &buffer )[ ZELTO_ENUM_VALUE_TEXT_SIZE ] );

// Reads nCount floats (1 to 8) from a node into pOut: a null node gives zeros; a text is split at blanks and each
// part read as a number; packed float arrays and generic arrays give their first values (numbers and number texts
// converted, pointer-subtype uints and other elements 0); any other node gives zeros. Positions not filled are 0.
// A packed array of another kind is normalised into a generic one on the way.
void ZeltoParseFloatList( Orvane3 *pNode, int nCount, float *pOut );

// Reads a flags text: enumerator names joined by "|" (white space around them allowed). The values of the named
// enumerators are or-ed together, skipping enumerators marked "MEnumeratorIsNotAFlag", and *pValue becomes the
// result when at least one name matched; unknown names are ignored. The empty text gives 0; no description, or no
// name matched, leaves *pValue as it is.
void ZeltoParseSchemaEnumFlagsText( const SchemaEnumInfo_t *pEnum, const char *pText, int64_t *pValue );
