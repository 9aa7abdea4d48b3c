// The array library's binding records, their parameter descriptors, the registration node and the schema class.
#include "foundation/documents/ov3_node.h"
#include "zelto_system/bindings/binding_param_metadata.h"
#include "zelto_system/libraries/array_library.h"
#include "zelto_system/values/reflected_class.h"
#include "zelto_system/values/variant.h"

namespace
{

// The metadata pairs store the address of these pointers, not the text itself, so each text needs
// a named pointer with static storage. The part before the colon is the name of the parameter the
// type is taken from; it has to stay equal to the "a" that the argument lists below give their
// first parameter.
const char *const kDependsOnFullType = "a:fulltype";
const char *const kDependsOnTypeParam = "a:typeparam";
const char *const kLibraryDescription = "Array support.";

// The result has a's full type.
const ZeltoBindingMetadata_t kResultFollowsA[] = { { ZELTO_META_POLYMORPHIC_DEPENDENT_RETURN, &kDependsOnFullType } };
// An element has a's element type; b has a's full type.
const ZeltoBindingMetadata_t kElementFollowsA[] = { { ZELTO_META_POLYMORPHIC_DEPENDENT_ARG, &kDependsOnTypeParam } };
const ZeltoBindingMetadata_t kArrayFollowsA[] = { { ZELTO_META_POLYMORPHIC_DEPENDENT_ARG, &kDependsOnFullType } };

// Array of any: ZVAL_ARRAY of ZVAL_UNKNOWN, no name.
CZeltoValueFullType AnyArray()
{
	// The next line writes through m_pElementType, so it relies on this constructor having given
	// an array type its element type.
	CZeltoValueFullType type( ZVAL_ARRAY );
	type.m_pElementType->SetType( ZVAL_UNKNOWN );
	return type;
}

// Both forms of a default value, the variant in the descriptor and the one written for the editor,
// are made here, so they have the same type.
CZeltoVariant IntDefault( int32_t n )
{
	CZeltoVariant value;
	value.SetInt( n );
	return value;
}

// The editor's default of nMaxElements: the ZVAL_INT variant 1.
void WriteDefaultOne( Orvane3 *pNode ) { ZeltoWriteBindingParamDefault( pNode, IntDefault( 1 ) ); }

// These initialisers stop before the descriptor's last member, the function that writes a default
// value, which therefore stays null. A parameter that has a default is spelled out in full
// instead, as nMaxElements is.
#define ARRAY_PARAM( name ) { OV3_MEMBER_NAME( name ), AnyArray(), CZeltoVariant(), 0, nullptr, &ZeltoBindingParamMetadata_PolymorphicArg }
#define INT_PARAM( name ) { OV3_MEMBER_NAME( name ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, &ZeltoBindingParamMetadata_None }
// The declared type is only ZVAL_VARIANT; what ties the element to the array is the metadata pair.
// The 1 is the length of kElementFollowsA and has to change with it.
#define ELEMENT_PARAM                                                                                                                           \
	{                                                                                                                                       \
		OV3_MEMBER_NAME( "element" ), CZeltoValueFullType( ZVAL_VARIANT ), CZeltoVariant(), 1, kElementFollowsA, &ZeltoBindingParamMetadata_None \
	}

// Getters of the descriptor lists. Functions with the same parameters share one list.
ZeltoBindingParamList_t ArrayOnlyArgs()
{
	// The returned list refers to this array, so it must outlive the call. As a function-local
	// static it is built on the first call, and later calls return the same descriptors.
	static const ZeltoBindingParam_t s_Params[] = { ARRAY_PARAM( "a" ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t SetCountArgs()
{
	static const ZeltoBindingParam_t s_Params[] = { ARRAY_PARAM( "a" ), INT_PARAM( "nCount" ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t FirstNElementsArgs()
{
	// The default of 1 is given twice, as the variant in the descriptor and through
	// WriteDefaultOne. A new default has to be set in both places.
	static const ZeltoBindingParam_t s_Params[] = { ARRAY_PARAM( "a" ),
		{ OV3_MEMBER_NAME( "nMaxElements" ), CZeltoValueFullType( ZVAL_INT ), IntDefault( 1 ), 0, nullptr, &ZeltoBindingParamMetadata_None,
			&WriteDefaultOne } };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t ElementArgs()
{
	// Append, RemoveElementMatching and FindElementMatching share this list, so a change here
	// alters the signature of all three.
	static const ZeltoBindingParam_t s_Params[] = { ARRAY_PARAM( "a" ), ELEMENT_PARAM };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t InsertArgs()
{
	static const ZeltoBindingParam_t s_Params[] = { ARRAY_PARAM( "a" ), INT_PARAM( "nIndex" ), ELEMENT_PARAM };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t RemoveIndexArgs()
{
	// Same types as SetCountArgs, but the second parameter has another name, so the list cannot be
	// shared.
	static const ZeltoBindingParam_t s_Params[] = { ARRAY_PARAM( "a" ), INT_PARAM( "nIndex" ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t ConcatenateArgs()
{
	// b carries two kinds of metadata: the polymorphic-argument writer that every array parameter
	// has, and the pair that binds its full type to that of a.
	static const ZeltoBindingParam_t s_Params[] = { ARRAY_PARAM( "a" ),
		{ OV3_MEMBER_NAME( "b" ), AnyArray(), CZeltoVariant(), 1, kArrayFollowsA, &ZeltoBindingParamMetadata_PolymorphicArg } };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t IntResult()
{
	// The type is fixed, so the records using this result take NO_METADATA.
	static const ZeltoBindingParam_t s_Params[] = { INT_PARAM( ZELTO_BINDING_RESULT_NAME ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t ArrayResult()
{
	// This only declares an array of any. The concrete type comes from the record, so each record
	// using this list also takes RESULT_FOLLOWS_A.
	static const ZeltoBindingParam_t s_Params[] = { ARRAY_PARAM( ZELTO_BINDING_RESULT_NAME ) };
	return ZeltoMakeBindingParamList( s_Params );
}

#undef ARRAY_PARAM
#undef INT_PARAM
#undef ELEMENT_PARAM

constexpr uint64_t kLibrary = ZELTO_BINDING_FLAG_LIBRARY;
// Used by the two records that remove elements by testing them, ArrayRemoveElementMatching and
// ArrayRemoveInvalidElements; the other nine take kLibrary.
constexpr uint64_t kLibraryNeedingCursor = ZELTO_BINDING_FLAG_LIBRARY | ZELTO_BINDING_REQUIRES_CURSOR;

// One record: binding name "CZeltoArraylib::<Name>", friendly name made from Name; Metadata is a count and a pointer.
#define ARRAYLIB_BINDING( Name, Description, Args, Result, Metadata, Flags )                                                                  \
	{                                                                                                                                       \
		"CZeltoArraylib::" #Name, ZeltoFriendlyNameOf<#Name>::Text(), Description, &Args, &Result, Metadata, Flags, 0, &CZeltoArraylib::Name \
	}
// Each of these two macros fills two fields, the count and the pointer. It passes through
// ARRAYLIB_BINDING as one argument, and its comma separates initialisers only after the expansion.
#define NO_METADATA 0, nullptr
#define RESULT_FOLLOWS_A 1, kResultFollowsA

// Name serves as text and as identifier: the ArrayCount row yields the binding name
// "CZeltoArraylib::ArrayCount" and the address of CZeltoArraylib::ArrayCount. Renaming a method
// therefore also renames its binding. The rows hold the addresses of the getters, not their lists,
// so filling the table builds no descriptors.
const ZeltoFunctionBinding_t s_Bindings[] = {
	ARRAYLIB_BINDING( ArrayCount, "Return the number of elements in the array.", ArrayOnlyArgs, IntResult, NO_METADATA, kLibrary ),
	ARRAYLIB_BINDING( ArraySetCount, "Set the number of elements in the array.", SetCountArgs, ArrayResult, RESULT_FOLLOWS_A, kLibrary ),
	ARRAYLIB_BINDING( ArrayFirstNElements, "Returns up to the maximum requested elements. Never grows the array (unlike SetCount).",
		FirstNElementsArgs, ArrayResult, RESULT_FOLLOWS_A, kLibrary ),
	ARRAYLIB_BINDING( ArrayAppend, "Copy 'element' to the end of 'a', increasing its count by one.", ElementArgs, ArrayResult, RESULT_FOLLOWS_A,
		kLibrary ),
	ARRAYLIB_BINDING( ArrayInsert,
		"Insert 'element' in the given index in 'a', increasing its count by one and moving the elements after index.", InsertArgs,
		ArrayResult, RESULT_FOLLOWS_A, kLibrary ),
	ARRAYLIB_BINDING( ArrayRemoveIndex,
		"Remove the element at the given index in 'a', decreasing its count by one and moving the elements after index.", RemoveIndexArgs,
		ArrayResult, RESULT_FOLLOWS_A, kLibrary ),
	ARRAYLIB_BINDING( ArrayRemoveElementMatching, "Remove all elements from 'a' which compare equal to 'element'.", ElementArgs, ArrayResult,
		RESULT_FOLLOWS_A, kLibraryNeedingCursor ),
	ARRAYLIB_BINDING( ArrayRemoveInvalidElements, "Remove all elements from 'a' which are invalid instances.", ArrayOnlyArgs, ArrayResult,
		RESULT_FOLLOWS_A, kLibraryNeedingCursor ),
	ARRAYLIB_BINDING( ArrayConcatenate, "Add the array 'b' to the end of 'a'.", ConcatenateArgs, ArrayResult, RESULT_FOLLOWS_A, kLibrary ),
	ARRAYLIB_BINDING( ArrayShuffle, "Randomizes the order of items in the array (Knuth/Fisher-Yates Shuffle)", ArrayOnlyArgs, ArrayResult,
		RESULT_FOLLOWS_A, kLibrary ),
	ARRAYLIB_BINDING( ArrayFindElementMatching, "Find first element 'a' which compare equal to 'element' and return its index.", ElementArgs,
		IntResult, NO_METADATA, kLibrary ),
};

#undef ARRAYLIB_BINDING
#undef NO_METADATA
#undef RESULT_FOLLOWS_A

// The registration node and outside users of the table take its length from the constant, so a row
// added or removed without updating the constant must stop the build.
static_assert( std::size( s_Bindings ) == ZELTO_ARRAYLIB_BINDING_COUNT );

// Not const, unlike the records it points to, because registration links this node into a list.
ZeltoFunctionBindingRegistration_t s_RegistrationNode = { nullptr, "BaseDomain", 0, ZELTO_ARRAYLIB_BINDING_COUNT, s_Bindings, 0, nullptr,
	"CZeltoArraylib", 0, 0, 0 };

const SchemaMetadataEntry_t kClassMetadata[] = { { ZELTO_META_PROPERTY_DESCRIPTION, &kLibraryDescription } };

} // namespace

// This specialisation has to come before the macro below, which defines the schema class from it;
// kMetadataCount is the length of kClassMetadata.
template <> struct ZeltoReflection<CZeltoArraylib> : ZeltoSchemaOnlyReflection<CZeltoArraylib>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kClassMetadata;
	static constexpr int32_t kMetadataCount = 1;
};
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( CZeltoArraylib );

// Returns only the first record; the caller bounds its walk with ZELTO_ARRAYLIB_BINDING_COUNT.
const ZeltoFunctionBinding_t *ZeltoArraylib_GetBindings()
{
	return s_Bindings;
}

void ZeltoArraylib_Register()
{
	// The node is passed by address and stays in the list after this call, which is why it is a
	// static object and not a local.
	ZeltoRegisterFunctionBindings( &s_RegistrationNode );
}
