// The converter table, the converter selector and the converters that are not text forms.
#include "zelto_system/values/value_convert.h"

#include <cstring>

#include "kovo0/dbg.h"
#include "kovo0/globalsymbol.h"
#include "kovo0/stringparse.h"
#include "kovo0/utlstring.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/handle_resolution.h"
#include "zelto_system/values/type_service_routing.h"
#include "zelto_system/values/typed_array.h"
#include "zelto_system/values/typed_value.h"
#include "zelto_system/values/value_text.h"
#include "zelto_system/values/variant.h"

namespace
{

// Reads raw storage by copying bytes, so T must be trivially copyable. It suits plain data only; a
// CUtlString is read through SourceText.
template <typename T> T Read( const void *p )
{
	T value;
	memcpy( &value, p, sizeof( T ) );
	return value;
}

// Overwrites the target without releasing what was there, so it may only be used for targets that
// own nothing: numbers, handles and interned symbols.
template <typename T> void Write( void *p, T value )
{
	memcpy( p, &value, sizeof( T ) );
}

// Stores exactly 0 or 1, which the bytewise equality of bools relies on.
void WriteBool( void *pTarget, bool bValue )
{
	*static_cast<uint8_t *>( pTarget ) = bValue ? 1 : 0;
}

// The source must be a live CUtlString. The pointer belongs to that string and is good only while
// the string is unchanged.
const char *SourceText( const void *pSource )
{
	return static_cast<const CUtlString *>( pSource )->Get(); // never null: a null text reads as the empty text
}

// Like the other converters here, it has the common signature of the table and leaves the types it
// does not need unnamed. A nonzero source byte counts as true and gives 1.
void BoolToInt( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	Write<int32_t>( pTarget, Read<uint8_t>( pSource ) ? 1 : 0 );
}

void BoolToFloat( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	Write<float>( pTarget, Read<uint8_t>( pSource ) ? 1.0f : 0.0f );
}

// Integers beyond 24 bits may be rounded: 16777217 becomes 16777216.0.
void IntToFloat( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	Write<float>( pTarget, float( Read<int32_t>( pSource ) ) );
}

void IntToBool( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	WriteBool( pTarget, Read<int32_t>( pSource ) != 0 );
}

// Goes through ZeltoFloatToInt32 because a bare C++ cast is undefined for NaN and for values that
// do not fit, such as 3e9.
void FloatToInt( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	Write<int32_t>( pTarget, ZeltoFloatToInt32( Read<float>( pSource ) ) );
}

void FloatToBool( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	WriteBool( pTarget, Read<float>( pSource ) != 0.0f ); // -0.0 is false, NaN true
}

void StringToInt( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	Write<int32_t>( pTarget, V_atoi( SourceText( pSource ) ) );
}

void StringToFloat( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	Write<float>( pTarget, V_atofloat32( SourceText( pSource ) ) );
}

void StringToBool( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	WriteBool( pTarget, V_StringToBool( SourceText( pSource ), false ) );
}

// Makes the symbol again from its text instead of copying the stored bits. The old target symbol
// is simply overwritten, as entity names own nothing.
void EntityNameToEntityName( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	Write<CGlobalSymbol>( pTarget, _MakeGlobalSymbol( Read<CGlobalSymbol>( pSource ).String() ) );
}

// Moves the bits unchanged and asks nothing about the object: an invalid or stale handle arrives
// just as invalid or stale.
void CopyHandle32( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	Write<uint32_t>( pTarget, Read<uint32_t>( pSource ) );
}

void CopyHandle64( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	Write<uint64_t>( pTarget, Read<uint64_t>( pSource ) );
}

// The cast to a named type, decided by the value at run time: the handle is kept if the type
// services say it is of the target type. Otherwise the target becomes 0xFFFFFFFF, so a failed cast
// does not leave the old target value behind.
void CastHandle32( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &targetType, void *pTarget )
{
	uint32_t nHandle = Read<uint32_t>( pSource );
	bool bIsOfType = ZeltoTypeServices_IsValueOfType( sourceType, pSource, targetType );
	Write<uint32_t>( pTarget, bIsOfType ? nHandle : uint32_t( ZELTO_INVALID_HANDLE32 ) );
}

// The 64-bit form of CastHandle32. A failed cast writes ZELTO_INVALID_HANDLE64, whose low half is
// 0, and not all ones.
void CastHandle64( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &targetType, void *pTarget )
{
	uint64_t nHandle = Read<uint64_t>( pSource );
	bool bIsOfType = ZeltoTypeServices_IsValueOfType( sourceType, pSource, targetType );
	Write<uint64_t>( pTarget, bIsOfType ? nHandle : ZELTO_INVALID_HANDLE64 );
}

// The comparison with the invalid handle settles the empty case without a lookup. A handle of 0 is
// not the invalid value here and goes on to the validity check.
void EHandleToBool( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	WriteBool( pTarget, Read<uint32_t>( pSource ) != ZELTO_INVALID_HANDLE32 && ZeltoIsHandleValueValid( sourceType, pSource ) );
}

// Has no shortcut for the invalid value: the validity check decides for every bit pattern,
// 0xFFFFFFFF included.
void TestHandleToBool( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	WriteBool( pTarget, ZeltoIsHandleValueValid( sourceType, pSource ) );
}

void PanelHandleToBool( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	WriteBool( pTarget, Read<uint64_t>( pSource ) != ZELTO_INVALID_HANDLE64 && ZeltoIsHandleValueValid( sourceType, pSource ) );
}

// True only if the handle resolves to an object at this moment, so the same handle may give
// another answer later.
void OpaqueHandleToBool( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	uint32_t nHandle = Read<uint32_t>( pSource );
	WriteBool( pTarget, nHandle != ZELTO_INVALID_HANDLE32 && ZeltoResolveHandleObject( nHandle, sourceType ) != nullptr );
}

} // namespace

// In the order of ZeltoValueConverterIndex_t.
constinit const ZeltoValueConverter_t g_ZeltoValueConverters[ ZELTO_CONVERTER_COUNT ] = {
	{ &ZeltoCopyTypedValueToVariant, 0 },
	{ &BoolToInt, 0 },
	{ &BoolToFloat, 0 },
	{ &ZeltoBoolToText, 0 },
	{ &IntToFloat, 0 },
	{ &IntToBool, 0 },
	{ &ZeltoIntToText, 0 },
	{ &FloatToInt, 0 },
	{ &FloatToBool, 0 },
	{ &ZeltoFloatToText, 0 },
	{ &StringToInt, 0 },
	{ &StringToFloat, 0 },
	{ &StringToBool, 0 },
	{ &ZeltoVector2DToText, 0 },
	{ &ZeltoVectorToText, 0 },
	{ &ZeltoVector4DToText, 0 },
	{ &ZeltoColorToText, 0 },
	{ &ZeltoFloatToText, 0 },
	{ &ZeltoTestHandleToText, 0 },
	{ &ZeltoEntityNameToText, 0 },
	{ &ZeltoSchemaEnumToText, 0 },
	{ &ZeltoFormatTypedArrayText, 0 },
	{ &ZeltoConvertTypedArray, 0 },
	{ &EntityNameToEntityName, 0 },
	{ &CopyHandle32, 0 },
	{ &CopyHandle32, 0 },
	{ &CopyHandle64, 0 },
	{ &CopyHandle32, 0 },
	{ &CopyHandle32, 0 },
	{ &CastHandle32, 0 },
	{ &CastHandle32, 0 },
	{ &CastHandle64, 0 },
	{ &EHandleToBool, 0 },
	{ &TestHandleToBool, 0 },
	{ &PanelHandleToBool, 0 },
	{ &OpaqueHandleToBool, 0 },
};

namespace
{

// Must lie outside the table's indices: 0 is a real entry, the conversion into a variant.
constexpr int32_t NONE = -1;

// Turns an index into a pointer to the constant table, or null for NONE. The entry lives as long
// as the program and is not owned by the caller.
const ZeltoValueConverter_t *Entry( int32_t nIndex )
{
	if ( nIndex == NONE )
		return nullptr;
	Assert( nIndex >= 0 && nIndex < ZELTO_CONVERTER_COUNT );
	return &g_ZeltoValueConverters[ nIndex ];
}

// A handle kind to a target of its own kind: a plain copy to the unnamed type, else the checked cast, which the
// selection offers only when allowed to skip the assignability question or when the services allow it.
int32_t SameHandleKind( const CZeltoValueFullType &source, const CZeltoValueFullType &target, bool bSkip, int32_t nCopy, int32_t nCast )
{
	if ( !target.HasName() )
		return nCopy;
	// With bSkip the services are not asked, and the cast is offered for any named target. The
	// cast then checks the value itself when it runs.
	return ( bSkip || ZeltoTypeServices_IsTypeAssignable( source, target ) ) ? nCast : NONE;
}

// The entry for a pair whose source is not an array (arrays are unwrapped by the caller).
int32_t ScalarConverterIndex( const CZeltoValueFullType &source, const CZeltoValueFullType &target, bool bSkip )
{
	const ZeltoValueType_t s = source.m_nType;
	const ZeltoValueType_t t = target.m_nType;
	// Pairs of one same type outside the handle kinds and entity names have no entry: int to int
	// gives NONE. Such values are assigned with ZeltoCopyTypedValue, not converted.
	switch ( s )
	{
	case ZVAL_BOOL:
		return t == ZVAL_INT ? ZELTO_CONVERT_BOOL_TO_INT
			: t == ZVAL_FLOAT ? ZELTO_CONVERT_BOOL_TO_FLOAT
			: t == ZVAL_STRING ? ZELTO_CONVERT_BOOL_TO_STRING
							   : NONE;
	case ZVAL_INT:
		return t == ZVAL_FLOAT ? ZELTO_CONVERT_INT_TO_FLOAT
			: t == ZVAL_BOOL ? ZELTO_CONVERT_INT_TO_BOOL
			: t == ZVAL_STRING ? ZELTO_CONVERT_INT_TO_STRING
							   : NONE;
	case ZVAL_FLOAT:
		return t == ZVAL_INT ? ZELTO_CONVERT_FLOAT_TO_INT
			: t == ZVAL_BOOL ? ZELTO_CONVERT_FLOAT_TO_BOOL
			: t == ZVAL_STRING ? ZELTO_CONVERT_FLOAT_TO_STRING
							   : NONE;
	// Texts are read back only as numbers and bools; vectors, colors and handles can be written as
	// text but not parsed here.
	case ZVAL_STRING:
		return t == ZVAL_INT ? ZELTO_CONVERT_STRING_TO_INT
			: t == ZVAL_FLOAT ? ZELTO_CONVERT_STRING_TO_FLOAT
			: t == ZVAL_BOOL ? ZELTO_CONVERT_STRING_TO_BOOL
							 : NONE;
	case ZVAL_VEC2:
		return t == ZVAL_STRING ? ZELTO_CONVERT_VEC2_TO_STRING : NONE;
	// The three types share one converter because each is stored as three floats in 12 bytes.
	case ZVAL_VEC3:
	case ZVAL_QANGLE:
	case ZVAL_VEC3_WORLDSPACE:
		return t == ZVAL_STRING ? ZELTO_CONVERT_VEC3_TO_STRING : NONE;
	case ZVAL_VEC4:
		return t == ZVAL_STRING ? ZELTO_CONVERT_VEC4_TO_STRING : NONE;
	case ZVAL_COLOR_RGB:
		return t == ZVAL_STRING ? ZELTO_CONVERT_COLOR_TO_STRING : NONE;
	case ZVAL_GAMETIME:
		return t == ZVAL_STRING ? ZELTO_CONVERT_GAMETIME_TO_STRING : NONE;
	// Only a target of the same kind goes through the name and assignability questions. Towards a
	// test handle the target's name is not looked at.
	case ZVAL_EHANDLE:
		if ( t == ZVAL_EHANDLE )
			return SameHandleKind( source, target, bSkip, ZELTO_CONVERT_EHANDLE_TO_EHANDLE, ZELTO_CONVERT_EHANDLE_CAST );
		return t == ZVAL_TEST_HANDLE ? ZELTO_CONVERT_EHANDLE_TO_TEST_HANDLE : t == ZVAL_BOOL ? ZELTO_CONVERT_EHANDLE_TO_BOOL : NONE;
	case ZVAL_TEST_HANDLE:
		if ( t == ZVAL_TEST_HANDLE )
			return SameHandleKind( source, target, bSkip, ZELTO_CONVERT_TEST_HANDLE_TO_TEST_HANDLE, ZELTO_CONVERT_TEST_HANDLE_CAST );
		return t == ZVAL_EHANDLE ? ZELTO_CONVERT_TEST_HANDLE_TO_EHANDLE
			: t == ZVAL_BOOL ? ZELTO_CONVERT_TEST_HANDLE_TO_BOOL
			: t == ZVAL_STRING ? ZELTO_CONVERT_TEST_HANDLE_TO_STRING
							   : NONE;
	case ZVAL_LUMORA_PANEL_HANDLE:
		if ( t == ZVAL_LUMORA_PANEL_HANDLE )
			return SameHandleKind( source, target, bSkip, ZELTO_CONVERT_PANEL_HANDLE_TO_PANEL_HANDLE, ZELTO_CONVERT_PANEL_HANDLE_CAST );
		return t == ZVAL_BOOL ? ZELTO_CONVERT_PANEL_HANDLE_TO_BOOL : NONE;
	// Only the unnamed entity name type can be a target; one with a name gets no converter,
	// whatever bSkip says.
	case ZVAL_ENTITY_NAME:
		if ( t == ZVAL_ENTITY_NAME )
			return target.HasName() ? NONE : ZELTO_CONVERT_ENTITY_NAME_TO_ENTITY_NAME;
		return t == ZVAL_STRING ? ZELTO_CONVERT_ENTITY_NAME_TO_STRING : NONE;
	case ZVAL_OPAQUE_HANDLE:
		return t == ZVAL_BOOL ? ZELTO_CONVERT_OPAQUE_HANDLE_TO_BOOL : NONE;
	case ZVAL_SCHEMA_ENUM:
		return t == ZVAL_STRING ? ZELTO_CONVERT_SCHEMA_ENUM_TO_STRING : NONE;
	default:
		// Transforms, resources, resource names, sound events, type-safe integers, material groups, cursor flow,
		// variants and unknown values convert only into variants; arrays are handled by the caller.
		return NONE;
	}
}

// Shuts out void (-1) and the two ids after ZVAL_ARRAY, type-safe 64-bit integers and particle
// handles. They can still go into a variant, as the callers test for that target first.
bool IsConvertibleSource( ZeltoValueType_t nType )
{
	return nType >= 0 && nType <= ZVAL_ARRAY;
}

} // namespace

// Returns the table entry for the pair, or null if there is no conversion. Without
// bSkipAssignabilityCheck, a cast between handles of one kind to a named type is offered only if
// the type services call it assignable.
const ZeltoValueConverter_t *ZeltoFindValueConverter( const CZeltoValueFullType &source, const CZeltoValueFullType &target,
	bool bSkipAssignabilityCheck )
{
	// Tested before the source is looked at, so that sources which IsConvertibleSource refuses
	// still find their way into a variant.
	if ( target.m_nType == ZVAL_VARIANT )
		return Entry( ZELTO_CONVERT_ANY_TO_VARIANT );
	if ( !IsConvertibleSource( source.m_nType ) )
		return nullptr;
	if ( source.m_nType != ZVAL_ARRAY )
		return Entry( ScalarConverterIndex( source, target, bSkipAssignabilityCheck ) );

	// Arrays convert when their elements do: walk both element chains together (a loop, as full types may be
	// deep), then ask for the innermost pair.
	int32_t nArrayEntry;
	// The outer target alone picks the entry; the loop below only decides whether it may be used.
	// An array converts to an array, a text or a variant, so array to bool ends here with null.
	if ( target.m_nType == ZVAL_ARRAY )
		nArrayEntry = ZELTO_CONVERT_ARRAY_TO_ARRAY;
	else if ( target.m_nType == ZVAL_STRING )
		nArrayEntry = ZELTO_CONVERT_ARRAY_TO_STRING;
	else
		return nullptr;

	// Static because pTarget may point to it across the rounds of the loop.
	static const CZeltoValueFullType s_StringType( ZVAL_STRING );
	const CZeltoValueFullType *pSource = &source;
	const CZeltoValueFullType *pTarget = &target;
	// Each round peels one array level off the source. Array of array of int to string: the first
	// round gives array of int and string, the second int and string, which has an entry, so the
	// result is the array to string entry.
	for ( ;; )
	{
		// pSource is an array and pTarget an array or a text: step to the element pair.
		pSource = &ZeltoTypedArray_GetElementType( *pSource );
		// A text target stays a text at each deeper level, as the elements of an array written as
		// text must themselves be writable as text.
		pTarget = pTarget->m_nType == ZVAL_ARRAY ? &ZeltoTypedArray_GetElementType( *pTarget ) : &s_StringType;
		// A variant takes any element, so the walk can end here. As with single values, this comes
		// before the test of the source.
		if ( pTarget->m_nType == ZVAL_VARIANT )
			return Entry( nArrayEntry );
		if ( !IsConvertibleSource( pSource->m_nType ) )
			return nullptr;
		if ( pSource->m_nType != ZVAL_ARRAY )
			break;
		// The source is still an array at this level, so the target must be able to take one:
		// array of array of int to array of int stops here, with array of int against int.
		if ( pTarget->m_nType != ZVAL_ARRAY && pTarget->m_nType != ZVAL_STRING )
			return nullptr;
	}
	// The innermost pair is only a test. The entry returned is the one for the whole array, which
	// looks up its element converter itself when it runs.
	return ScalarConverterIndex( *pSource, *pTarget, bSkipAssignabilityCheck ) == NONE ? nullptr : Entry( nArrayEntry );
}

// Gives the bare function for callers that need nothing else; the rest of the table entry is
// dropped. Null means there is no conversion and must be tested before the call.
ZeltoValueConverterFn_t ZeltoFindValueConverterFunction( const CZeltoValueFullType &source, const CZeltoValueFullType &target,
	bool bSkipAssignabilityCheck )
{
	const ZeltoValueConverter_t *pEntry = ZeltoFindValueConverter( source, target, bSkipAssignabilityCheck );
	return pEntry ? pEntry->m_pfnConvert : nullptr;
}

// Both values must be live and of the types given. If the pair has no converter the target keeps
// its value and nothing is reported, so a caller that must know asks ZeltoFindValueConverter
// first. Handle casts are let through without the assignability question and are checked by value.
void ZeltoConvertTypedValue( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &targetType,
	void *pTarget )
{
	if ( const ZeltoValueConverter_t *pEntry = ZeltoFindValueConverter( sourceType, targetType, true ) )
		pEntry->m_pfnConvert( sourceType, pSource, targetType, pTarget );
}

// Converts element by element into a block that the target does not share. Both types must be
// arrays, and both pointers lead to the variables that hold the block pointers. The other holders
// of the source block, and of the target's old block, see no change.
void ZeltoConvertTypedArray( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &targetType,
	void *pTarget )
{
	const CZeltoValueFullType &sourceElement = ZeltoTypedArray_GetElementType( sourceType );
	const CZeltoValueFullType &targetElement = ZeltoTypedArray_GetElementType( targetType );
	// Looked up once for the whole array, since the elements share one type. For nested arrays
	// this finds ZeltoConvertTypedArray again, which then runs once per inner array. The lookup
	// comes before anything is changed, so a pair without converter leaves the target as it was.
	const ZeltoValueConverter_t *pElementConverter = ZeltoFindValueConverter( sourceElement, targetElement, true );
	if ( !pElementConverter )
		return;

	ZeltoTypedArrayHeader_t **ppTarget = static_cast<ZeltoTypedArrayHeader_t **>( pTarget );
	ZeltoTypedArrayHeader_t *pSourceBlock = *static_cast<ZeltoTypedArrayHeader_t *const *>( pSource );
	if ( !pSourceBlock )
	{
		// A source without block is an empty array. The target is made unique before it is cut to
		// 0 elements, or other variables sharing its block would be emptied too.
		ZeltoTypedArray_Resize( ZeltoTypedArray_MakeUnique( ppTarget, targetType ), targetType, 0 );
		return;
	}
	// Elements of a larger type may take the converted array past the value limit: the target then stays as it is.
	if ( !ZeltoTypedArray_CheckCount( targetType, pSourceBlock->m_nCount, "Array conversion" ) )
		return;

	// Hold the source block while the target is rewritten: the target may be the source itself, or share its
	// block, and must then get a block of its own without the source changing under the conversion. Its elements
	// are the source's, of the source's element type, so they are not copied into the new block: every element
	// is written by the conversion below.
	++pSourceBlock->m_nRefCount;
	// Catches both a target that is the source variable itself and another variable sharing its
	// block.
	if ( *ppTarget == pSourceBlock )
	{
		// Example with source and target the same variable and a count of 1: the hold above makes
		// it 2, this step 1, and the block lives on through the hold alone.
		--pSourceBlock->m_nRefCount; // the target's reference; the one taken above keeps the block
		*ppTarget = nullptr;
		// The new block continues the change counter of the old one, one step further, so the
		// array does not appear unchanged. The counter has 16 bits and wraps from 65535 to 0.
		ZeltoTypedArray_MakeUnique( ppTarget, targetType )->m_nChangeCounter = uint16_t( pSourceBlock->m_nChangeCounter + 1 );
	}
	// In the other case, where the target had a block of its own or none, this is the step that
	// separates it from other holders. After the branch above the block is already unique.
	ZeltoTypedArrayHeader_t *pTargetBlock = ZeltoTypedArray_MakeUnique( ppTarget, targetType );
	Assert( pTargetBlock != pSourceBlock );
	int nCount = pSourceBlock->m_nCount;
	// Sized once before the loop, so that each index below nCount has a target element for the
	// converter to assign to.
	ZeltoTypedArray_Resize( pTargetBlock, targetType, nCount );
	for ( int i = 0; i < nCount; ++i )
	{
		// Each side is addressed with its own array type because the strides can differ: from int
		// to variant, element 2 lies 8 bytes into the source elements and 64 bytes into the target
		// elements.
		pElementConverter->m_pfnConvert( sourceElement, ZeltoTypedArray_GetElement( pSourceBlock, sourceType, i ), targetElement,
			ZeltoTypedArray_GetElement( pTargetBlock, targetType, i ) );
	}
	// Gives back the hold taken above; if the target was the source itself and nobody else shares
	// the block, this ends it. The source type is needed to destroy the old elements, and only the
	// local pointer is passed, not the caller's variable.
	ZeltoTypedArray_Release( &pSourceBlock, sourceType );
}
