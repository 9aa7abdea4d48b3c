// The test function library's records, parameter descriptors with their code defaults and editor hints, event
// records, choice provider, registration node and schema class.
#include <cstring>
#include <iterator>

#include "foundation/documents/ov3_node.h"
#include "kovo0/dbg.h"
#include "zelto_system/bindings/binding_param_metadata.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/test_domains/test_enums.h"
#include "zelto_system/test_domains/test_funcs_library.h"
#include "zelto_system/values/reflected_class.h"

namespace
{

// A variable and not a bare literal, because the metadata entry stores the address of this
// pointer. A reader therefore has to go through one more level to reach the text.
const char *const kLibraryDescription = "Library for interacting with a few global test values.";
const SchemaMetadataEntry_t kClassMetadata[] = { { ZELTO_META_PROPERTY_DESCRIPTION, &kLibraryDescription } };

} // namespace

// An explicit specialisation has to be declared before anything instantiates the template for this
// class, so it must stay above the macro that defines the schema class.
template <> struct ZeltoReflection<CZeltoTestFuncs_LibraryA> : ZeltoSchemaOnlyReflection<CZeltoTestFuncs_LibraryA>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kClassMetadata;
	// Written by hand: it must be raised together with the entries of kClassMetadata.
	static constexpr int32_t kMetadataCount = 1;
};
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( CZeltoTestFuncs_LibraryA );

// Appends to what the list already holds and does not clear it, so two calls on one list leave six
// entries.
void ZeltoTestExampleSuggestions( CUtlVector<ZeltoChoice_t> &choices )
{
	struct Choice_t
	{
		const char *m_pszName;
		const char *m_pszDescription;
	};
	static const Choice_t s_Choices[] = {
		{ "alpha", "Description of Alpha" },
		{ "beta", "Description of Beta" },
		{ "gamma", "Description of Gamma" },
	};
	for ( const Choice_t &choice : s_Choices )
	{
		// The reference is taken anew in each round, because the next AddToTail can move the
		// elements and leave an older reference dangling.
		ZeltoChoice_t &added = choices[ choices.AddToTail() ];
		// The value and the display name are the same text; only the description differs.
		added.m_Value = choice.m_pszName;
		added.m_DisplayName = choice.m_pszName;
		added.m_Description = choice.m_pszDescription;
	}
}

namespace
{

// Used in two places that have to agree: the suggestion_name written for the parameter and the
// name the choice provider is registered under.
const char *const kLeafSuggestionName = "RegisterChoice_CZeltoTestFuncs_LibraryA_PrintStringWithLeafSuggestions";
// Goes out only as metadata on the parameter of PrintStringWithEditorSuggestions.
const char *const kEditorSuggestionName = "zelto_test_example_suggestion";

// ---- Types and code defaults ----

CZeltoValueFullType EnumType( const char *pszEnum ) { return CZeltoValueFullType( ZVAL_SCHEMA_ENUM, pszEnum ); }
// The names are spelled here and again in the library's ColorType and ShapeType; a change in one
// place needs the same change in the other, or a function's result type no longer matches its
// record.
CZeltoValueFullType ColorEnumType() { return EnumType( "ZeltoTestEnumColor_t" ); }
CZeltoValueFullType ShapeEnumType() { return EnumType( "ZeltoTestEnumShape_t" ); }
// The element type is copied in, so the argument may be a temporary. Nested calls give arrays of
// arrays.
CZeltoValueFullType ArrayOf( const CZeltoValueFullType &element )
{
	CZeltoValueFullType type( ZVAL_ARRAY );
	type.GetElementType()->CopyFrom( element );
	return type;
}
// Built in a function of its own: a temporary nested inside another in a descriptor array's initialiser is destroyed
// by clang on every call of the getter, not only on the first (a destructor run on stack that holds no object).
CZeltoValueFullType IntArrayArrayType() { return ArrayOf( ArrayOf( CZeltoValueFullType( ZVAL_INT ) ) ); }

// Copies the raw bytes of value into the variant. T must have exactly the size and layout the type
// stores, and nothing here checks that: an enum has to arrive as int64_t, which is why the enum
// defaults below cast, and a float default needs a float literal, not a double.
template <typename T> CZeltoVariant Plain( const CZeltoValueFullType &type, const T &value )
{
	CZeltoVariant variant;
	// The type comes first, so that the data pointer asked for next belongs to a variant that
	// already has this type.
	variant.SetType( type );
	memcpy( variant.GetDataPointer(), &value, sizeof( T ) );
	return variant;
}
CZeltoVariant Text( const char *pszText )
{
	CZeltoVariant variant;
	variant.SetString( pszText );
	return variant;
}

// The defaults are functions and not constants because each is used in two ways: called for the
// value in the descriptor, and passed as a template argument to WriteDefault.
CZeltoVariant DefaultFloatOne() { return Plain( CZeltoValueFullType( ZVAL_FLOAT ), 1.0f ); }
CZeltoVariant DefaultSetString() { return Text( "A default string (set)" ); }
CZeltoVariant DefaultEchoString() { return Text( "Default echo string." ); }
CZeltoVariant DefaultEmptyText() { return Text( "" ); }
// The same colour the library starts with, so SetEnumColor with its default puts the start value
// back.
CZeltoVariant DefaultBlack() { return Plain( ColorEnumType(), int64_t( BLACK ) ); }
// The same holds for the shape: CIRCLE is also its start value.
CZeltoVariant DefaultCircle() { return Plain( ShapeEnumType(), int64_t( CIRCLE ) ); }
CZeltoVariant DefaultTrue() { return Plain( CZeltoValueFullType( ZVAL_BOOL ), true ); }
// TestOptionalParameters_AfterDefaultsAdded stores this parameter in "A", so the default shows up
// there as 2.
CZeltoVariant DefaultIntTwo() { return Plain( CZeltoValueFullType( ZVAL_INT ), int32_t( 2 ) ); }
CZeltoVariant DefaultFloatThree() { return Plain( CZeltoValueFullType( ZVAL_FLOAT ), 3.0f ); }
CZeltoVariant DefaultFoo() { return Text( "Foo" ); }
CZeltoVariant DefaultColor() { return Plain( CZeltoValueFullType( ZVAL_COLOR_RGB ), Color( 100, 200, 50, 255 ) ); }
CZeltoVariant DefaultRed() { return Plain( ColorEnumType(), int64_t( RED ) ); }
CZeltoVariant DefaultTriangle() { return Plain( ShapeEnumType(), int64_t( TRIANGLE ) ); }

// The default writer of a code default: the same value as a document node.
template <CZeltoVariant ( *Default )()> void WriteDefault( Orvane3 *pNode ) { ZeltoWriteBindingParamDefault( pNode, Default() ); }

// ---- Editor hints ----

void AddLeafSuggestionName( Orvane3 *pTable ) { pTable->InsertMember( OV3_MEMBER_NAME( "suggestion_name" ) )->SetString( kLeafSuggestionName ); }

// ---- Descriptors ----

#define PARAM( name, Type ) { OV3_MEMBER_NAME( name ), Type, CZeltoVariant(), 0, nullptr, &ZeltoBindingParamMetadata_None }
// The value and its document writer come from one function, so the default in the descriptor and
// the one written into a document cannot drift apart.
#define PARAM_WITH_DEFAULT( name, Type, Default ) \
	{ OV3_MEMBER_NAME( name ), Type, Default(), 0, nullptr, &ZeltoBindingParamMetadata_None, &WriteDefault<&Default> }
// Differs from PARAM only in the metadata writer, which marks the argument as polymorphic.
#define ARRAY_PARAM( name, Type ) { OV3_MEMBER_NAME( name ), Type, CZeltoVariant(), 0, nullptr, &ZeltoBindingParamMetadata_PolymorphicArg }

// Types by value: the descriptor arrays are built on first request, so nothing here waits for a static object.
#define INT_T CZeltoValueFullType( ZVAL_INT )
#define FLOAT_T CZeltoValueFullType( ZVAL_FLOAT )
#define BOOL_T CZeltoValueFullType( ZVAL_BOOL )
#define STRING_T CZeltoValueFullType( ZVAL_STRING )
#define COLOR_T CZeltoValueFullType( ZVAL_COLOR_RGB )
#define VECTOR_T CZeltoValueFullType( ZVAL_VEC3 )

// The returned list points into s_Params, so the array has to be static: a local one would be gone
// when the getter returns. The order of the entries is the order of argument indices the functions
// read; in ArrayAccessArgs "vec" is 0, "x" is 1 and "y" is 2. Reordering a list without its
// function makes the function read the wrong arguments.
#define PARAM_LIST( Getter, ... )                                          \
	ZeltoBindingParamList_t Getter()                                       \
	{                                                                      \
		static const ZeltoBindingParam_t s_Params[] = { __VA_ARGS__ };     \
		return ZeltoMakeBindingParamList( s_Params );                      \
	}

// The one empty list, used both for functions without arguments and for those without a result.
ZeltoBindingParamList_t None() { return ZeltoBindingParamList_t{ 0, nullptr }; }
// Results are single-entry lists under the common result name. TestArrayIntShuffle prepares its
// return value under that same name, so the two have to stay equal.
PARAM_LIST( IntResult, PARAM( ZELTO_BINDING_RESULT_NAME, INT_T ) )
PARAM_LIST( FloatResult, PARAM( ZELTO_BINDING_RESULT_NAME, FLOAT_T ) )
PARAM_LIST( BoolResult, PARAM( ZELTO_BINDING_RESULT_NAME, BOOL_T ) )
PARAM_LIST( StringResult, PARAM( ZELTO_BINDING_RESULT_NAME, STRING_T ) )
PARAM_LIST( HandleResult, PARAM( ZELTO_BINDING_RESULT_NAME, CZeltoValueFullType( ZVAL_TEST_HANDLE ) ) )
PARAM_LIST( ColorEnumResult, PARAM( ZELTO_BINDING_RESULT_NAME, ColorEnumType() ) )
PARAM_LIST( ShapeEnumResult, PARAM( ZELTO_BINDING_RESULT_NAME, ShapeEnumType() ) )
PARAM_LIST( IntArrayResult, ARRAY_PARAM( ZELTO_BINDING_RESULT_NAME, ArrayOf( INT_T ) ) )

PARAM_LIST( IntValueArgs, PARAM( "nValue", INT_T ) )
PARAM_LIST( FloatValueArgs, PARAM( "flValue", FLOAT_T ) )
PARAM_LIST( StringValueArgs, PARAM( "szValue", STRING_T ) )
PARAM_LIST( FloatOptionalArgs, PARAM_WITH_DEFAULT( "flValue", FLOAT_T, DefaultFloatOne ) )
PARAM_LIST( StringOptionalArgs, PARAM_WITH_DEFAULT( "szValue", STRING_T, DefaultSetString ) )
PARAM_LIST( EchoArgs, PARAM_WITH_DEFAULT( "pString", STRING_T, DefaultEchoString ) )
PARAM_LIST( SpawnArgs, PARAM( "pName", STRING_T ), PARAM_WITH_DEFAULT( "pClass", STRING_T, DefaultEmptyText ) )
PARAM_LIST( HandleArgs, PARAM( "nHandle", CZeltoValueFullType( ZVAL_TEST_HANDLE ) ) )
PARAM_LIST( NameArgs, PARAM( "pName", STRING_T ) )
PARAM_LIST( ColorArgs, PARAM_WITH_DEFAULT( "color", ColorEnumType(), DefaultBlack ) )
PARAM_LIST( ShapeArgs, PARAM_WITH_DEFAULT( "shape", ShapeEnumType(), DefaultCircle ) )
PARAM_LIST( DefaultsAddedArgs, PARAM_WITH_DEFAULT( "bValue", BOOL_T, DefaultTrue ), PARAM_WITH_DEFAULT( "nValue", INT_T, DefaultIntTwo ),
	PARAM_WITH_DEFAULT( "flValue", FLOAT_T, DefaultFloatThree ), PARAM_WITH_DEFAULT( "pString", STRING_T, DefaultFoo ),
	PARAM_WITH_DEFAULT( "color", COLOR_T, DefaultColor ), PARAM_WITH_DEFAULT( "nColor", ColorEnumType(), DefaultRed ),
	PARAM_WITH_DEFAULT( "nShape", ShapeEnumType(), DefaultTriangle ) )
PARAM_LIST( BeforeReorderArgs, PARAM_WITH_DEFAULT( "pString", STRING_T, DefaultFoo ), PARAM_WITH_DEFAULT( "color", COLOR_T, DefaultColor ),
	PARAM_WITH_DEFAULT( "nColor", ColorEnumType(), DefaultRed ), PARAM( "nShape", ShapeEnumType() ) )
PARAM_LIST( AfterReorderArgs, PARAM( "nShape", ShapeEnumType() ), PARAM( "nColor", ColorEnumType() ), PARAM( "color", COLOR_T ),
	PARAM( "pString", STRING_T ), PARAM( "nValue", INT_T ), PARAM( "bValue", BOOL_T ), PARAM( "flValue", FLOAT_T ) )
PARAM_LIST( BeforeTypeChangesArgs, PARAM( "arg1", FLOAT_T ), PARAM( "arg2", INT_T ), PARAM( "arg3", BOOL_T ), PARAM( "arg4", STRING_T ) )
PARAM_LIST( AfterTypeChangesArgs, PARAM( "arg1", INT_T ), PARAM( "arg2", FLOAT_T ), PARAM( "arg3", STRING_T ) )
PARAM_LIST( VectorRefArgs, PARAM( "testRef", VECTOR_T ) )
PARAM_LIST( IntArrayArgs, ARRAY_PARAM( "vec", ArrayOf( INT_T ) ) )
PARAM_LIST( ArrayAccessArgs, ARRAY_PARAM( "vec", IntArrayArrayType() ), PARAM( "x", INT_T ), PARAM( "y", INT_T ) )
PARAM_LIST( RenamedOldArgs, PARAM( "x", INT_T ), PARAM( "y", INT_T ) )
PARAM_LIST( RenamedNewArgs, PARAM( "a", INT_T ), PARAM( "b", INT_T ) )

ZeltoBindingParamList_t EditorSuggestionArgs()
{
	// Static for the same reason as the parameters: the descriptor keeps a pointer to it. The 1 in
	// the descriptor is the number of entries here and has to follow any change.
	static const ZeltoBindingMetadata_t s_Metadata[] = { { ZELTO_META_SUGGESTION_NAME, &kEditorSuggestionName } };
	static const ZeltoBindingParam_t s_Params[] = { { OV3_MEMBER_NAME( "szValue" ), STRING_T, CZeltoVariant(), 1, s_Metadata,
		&ZeltoBindingParamMetadata_None } };
	return ZeltoMakeBindingParamList( s_Params );
}

// Offers the suggestions in two forms: the metadata carries the provider function itself, and
// AddLeafSuggestionName writes the name under which that function is registered.
ZeltoBindingParamList_t LeafSuggestionArgs()
{
	// A key that carries a function has the function as its data.
	static const ZeltoBindingMetadata_t s_Metadata[] = { { ZELTO_META_LEAF_SUGGESTION_PROVIDER,
		reinterpret_cast<const void *>( &ZeltoTestExampleSuggestions ) } };
	// The writer takes the place of the empty one PARAM would set, which is why this descriptor is
	// spelled out in full.
	static const ZeltoBindingParam_t s_Params[] = { { OV3_MEMBER_NAME( "szValue" ), STRING_T, CZeltoVariant(), 1, s_Metadata, &AddLeafSuggestionName } };
	return ZeltoMakeBindingParamList( s_Params );
}

#undef INT_T
#undef FLOAT_T
#undef BOOL_T
#undef STRING_T
#undef COLOR_T
#undef VECTOR_T
#undef PARAM
#undef PARAM_WITH_DEFAULT
#undef ARRAY_PARAM
#undef PARAM_LIST

// ---- Records ----

const char *const kLegacyRenamed = "CZeltoTestFuncs_LibraryA::TestFunctionRenamed_Old_Internal";
// The legacy names end in _Internal and so differ from the _Old records, which remain in the table
// under their own names. Old and new functions can therefore both be called.
const char *const kLegacyRenamedWithArgs = "CZeltoTestFuncs_LibraryA::TestFunctionRenamed_WithArgs_Old_Internal";
// The same text as the symbol TestObservableTrue reports; the two are separate literals and have
// to be changed together.
const char *const kAliasTrue = "observable_true";
const char *const kAliasFalse = "observable_false";
// As with the class description, the data is the address of the pointer variable, not the text
// itself.
const ZeltoBindingMetadata_t kRenamedMetadata[] = { { ZELTO_META_LEGACY_NAME, &kLegacyRenamed } };
const ZeltoBindingMetadata_t kRenamedWithArgsMetadata[] = { { ZELTO_META_LEGACY_NAME, &kLegacyRenamedWithArgs } };
const ZeltoBindingMetadata_t kObservableTrueMetadata[] = { { ZELTO_META_EXPRESSION_ALIAS, &kAliasTrue } };
const ZeltoBindingMetadata_t kObservableFalseMetadata[] = { { ZELTO_META_EXPRESSION_ALIAS, &kAliasFalse } };

// For functions that are not a step in the flow, such as the getters.
constexpr uint64_t kLib = ZELTO_BINDING_FLAG_LIBRARY;
// Adds the flow flag. It does not separate writers from readers: LibraryFindFakeEntityByName and
// TestArrayIntSum carry it although they change nothing.
constexpr uint64_t kStep = ZELTO_BINDING_FLAG_LIBRARY | ZELTO_BINDING_FLAG_FLOW;
// The renamed functions leave a tracepoint on their caller through the hosts, so their records
// also ask for a cursor.
constexpr uint64_t kTracingStep = ZELTO_BINDING_FLAG_LIBRARY | ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR;
// Asks for the interface ReportObservable looks up in the host set. There is no flow flag, so
// these two are not steps.
constexpr uint64_t kObserving = ZELTO_BINDING_FLAG_LIBRARY | ZELTO_BINDING_REQUIRES_BASE_OBSERVABLE;

// Fills two fields of a record, the count and the pointer. It can still be passed as one macro
// argument, because the arguments are split before it is expanded.
#define NO_METADATA 0, nullptr
// The count is taken from the array, so adding a pair needs no second change. Pairs must be a real
// array: std::size does not compile for a pointer.
#define METADATA( Pairs ) uint16_t( std::size( Pairs ) ), Pairs
// The record's name, its friendly name and the function address all come from the one token Name,
// so a record cannot call a function other than the one it names. It also means that renaming the
// C++ function renames the record, and graphs that hold the old name then need a legacy name in
// the metadata.
#define TEST_BINDING( Name, Description, Args, Results, Metadata, Flags )                                                       \
	{                                                                                                                            \
		"CZeltoTestFuncs_LibraryA::" #Name, ZeltoFriendlyNameOf<#Name>::Text(), Description, &Args, &Results, Metadata, Flags, 0, \
			&CZeltoTestFuncs_LibraryA::Name                                                                                      \
	}

const char *const kReplacedAfterCompilation = "Function signature which has been replaced after compilation.";

// Arguments and results are stored as the addresses of their getters, so filling this table builds
// no parameter lists; each is built when its getter is first called. The Before and After versions
// are ordinary records with names of their own, and nothing in the table links them.
const ZeltoFunctionBinding_t s_Bindings[] = {
	TEST_BINDING( GetIntValue, "Get the global int value.", None, IntResult, NO_METADATA, kLib ),
	TEST_BINDING( SetIntValue, "Set the global int value.", IntValueArgs, None, NO_METADATA, kStep ),
	TEST_BINDING( GetFloatValue, "Get the global float value.", None, FloatResult, NO_METADATA, kLib ),
	TEST_BINDING( SetFloatValue, "Set the global float value.", FloatValueArgs, None, NO_METADATA, kStep ),
	TEST_BINDING( GetStringValue, "Get the global string value.", None, StringResult, NO_METADATA, kLib ),
	TEST_BINDING( SetStringValue, "Set the global string value.", StringValueArgs, None, NO_METADATA, kStep ),
	TEST_BINDING( SetFloatValueOptional, "Set the global float value (with default).", FloatOptionalArgs, None, NO_METADATA, kStep ),
	TEST_BINDING( SetStringValueOptional, "Set the global string value (with default).", StringOptionalArgs, None, NO_METADATA, kStep ),
	TEST_BINDING( GetStringWithDefault, "Return the input string, use the code default if none was supplied.", EchoArgs, StringResult, NO_METADATA,
		kLib ),
	TEST_BINDING( LibrarySpawnFakeEntity, "Spawn a fake entity from a static library function.", SpawnArgs, HandleResult, NO_METADATA, kStep ),
	TEST_BINDING( LibraryDestroyFakeEntity, "Destroy a fake entity from a static library function.", HandleArgs, None, NO_METADATA, kStep ),
	TEST_BINDING( LibraryFindFakeEntityByName, "Find a spawned entity by name.", NameArgs, HandleResult, NO_METADATA, kStep ),
	TEST_BINDING( GetEnumColorValue, "Get the global color enum value.", None, ColorEnumResult, NO_METADATA, kLib ),
	TEST_BINDING( SetEnumColor, "Set the global color enum value.", ColorArgs, None, NO_METADATA, kStep ),
	TEST_BINDING( GetEnumShapeValue, "Get the global shape enum value.", None, ShapeEnumResult, NO_METADATA, kLib ),
	TEST_BINDING( SetEnumShape, "Set the global color shape value.", ShapeArgs, None, NO_METADATA, kStep ),
	TEST_BINDING( PrintStringWithEditorSuggestions, "Print string with suggestions from editor code.", EditorSuggestionArgs, None, NO_METADATA,
		kStep ),
	TEST_BINDING( PrintStringWithLeafSuggestions, "Print string with suggestions from leaf code.", LeafSuggestionArgs, None, NO_METADATA, kStep ),
	TEST_BINDING( TestOptionalParameters_BeforeDefaultsAdded, "Function signature which will be replaced after compilation.", None, None,
		NO_METADATA, kStep ),
	TEST_BINDING( TestOptionalParameters_AfterDefaultsAdded, kReplacedAfterCompilation, DefaultsAddedArgs, None, NO_METADATA, kStep ),
	TEST_BINDING( TestOptionalParameters_BeforeReorderSparseDefaults, kReplacedAfterCompilation, BeforeReorderArgs, None, NO_METADATA, kStep ),
	TEST_BINDING( TestOptionalParameters_AfterReorderSparseDefaults, kReplacedAfterCompilation, AfterReorderArgs, None, NO_METADATA, kStep ),
	TEST_BINDING( TestCompiledParams_BeforeTypeChanges, kReplacedAfterCompilation, BeforeTypeChangesArgs, IntResult, NO_METADATA, kStep ),
	TEST_BINDING( TestCompiledParams_AfterTypeChanges, kReplacedAfterCompilation, AfterTypeChangesArgs, FloatResult, NO_METADATA, kStep ),
	TEST_BINDING( GetVectorLengthWithRef, "", VectorRefArgs, FloatResult, NO_METADATA, kLib ),
	TEST_BINDING( TestArrayIntSum, "", IntArrayArgs, IntResult, NO_METADATA, kStep ),
	TEST_BINDING( TestArrayIntShuffle, "", IntArrayArgs, IntArrayResult, NO_METADATA, kStep ),
	TEST_BINDING( TestArrayArrayAccess, "", ArrayAccessArgs, IntResult, NO_METADATA, kLib ),
	TEST_BINDING( TestFunctionRenamed_Old, "", None, None, NO_METADATA, kTracingStep ),
	TEST_BINDING( TestFunctionRenamed_New, "", None, None, METADATA( kRenamedMetadata ), kTracingStep ),
	TEST_BINDING( TestFunctionRenamed_WithArgs_Old, "", RenamedOldArgs, None, NO_METADATA, kTracingStep ),
	TEST_BINDING( TestFunctionRenamed__WithArgs_New, "", RenamedNewArgs, None, METADATA( kRenamedWithArgsMetadata ), kTracingStep ),
	TEST_BINDING( TestObservableTrue, "", None, BoolResult, METADATA( kObservableTrueMetadata ), kObserving ),
	TEST_BINDING( TestObservableFalse, "", None, BoolResult, METADATA( kObservableFalseMetadata ), kObserving ),
};
// The registration node passes the constant as the table's length, so a record added or removed
// without changing it in the header stops the build here.
static_assert( std::size( s_Bindings ) == ZELTO_TEST_FUNCS_BINDING_COUNT );

#undef TEST_BINDING

// ---- Events (the node's second table) ----

const char *const kGreaterThan5Description = "Fired when A exceeds 5.";
// The text is used twice, in the event's description field and through its metadata; both go
// through this one pointer.
const char *const kZeroedDescription = "Fired when A becomes 0 from any other number.";
const char *const kValueChangedDescription = "Fired whenever the global A value changes.";
const ZeltoBindingMetadata_t kGreaterThan5Metadata[] = { { ZELTO_META_PROPERTY_DESCRIPTION, &kGreaterThan5Description } };
const ZeltoBindingMetadata_t kZeroedMetadata[] = { { ZELTO_META_PROPERTY_DESCRIPTION, &kZeroedDescription } };
const ZeltoBindingMetadata_t kValueChangedMetadata[] = { { ZELTO_META_PROPERTY_DESCRIPTION, &kValueChangedDescription } };

// Events are signatures only and have no function to call. AValueChanged alone carries an
// argument, the nValue described by the same list SetIntValue uses; the other two have none.
const ZeltoFunctionBindingSignature_t s_Events[] = {
	{ "CZeltoTestFuncs_LibraryA::AGreaterThan5", "AGreaterThan5", kGreaterThan5Description, &None, &None, METADATA( kGreaterThan5Metadata ), 0 },
	{ "CZeltoTestFuncs_LibraryA::AZeroed", "AZeroed", kZeroedDescription, &None, &None, METADATA( kZeroedMetadata ), 0 },
	{ "CZeltoTestFuncs_LibraryA::AValueChanged", "AValueChanged", kValueChangedDescription, &IntValueArgs, &None, METADATA( kValueChangedMetadata ),
		0 },
};
// Guards the second length in the node in the same way: three events, three in the header.
static_assert( std::size( s_Events ) == ZELTO_TEST_FUNCS_EVENT_COUNT );

#undef NO_METADATA
#undef METADATA

// Has static lifetime and is not const, since registration is given its address. It ties both
// tables and their lengths to "TestDomain".
ZeltoFunctionBindingRegistration_t s_RegistrationNode = { nullptr, "TestDomain", 0, ZELTO_TEST_FUNCS_BINDING_COUNT, s_Bindings,
	ZELTO_TEST_FUNCS_EVENT_COUNT, s_Events, "CZeltoTestFuncs_LibraryA", 0, 0, 0 };

// Joins the name the parameter's document entry mentions to the function that makes the choices,
// the same function the leaf metadata holds.
ZeltoChoiceProviderRegistration_t s_SuggestionProvider = { nullptr, kLeafSuggestionName, &ZeltoTestExampleSuggestions };

} // namespace

// Gives the table without its length; callers pair it with ZELTO_TEST_FUNCS_BINDING_COUNT, and the
// events with ZELTO_TEST_FUNCS_EVENT_COUNT.
const ZeltoFunctionBinding_t *ZeltoTestFuncs_GetBindings() { return s_Bindings; }
const ZeltoFunctionBindingSignature_t *ZeltoTestFuncs_GetEvents() { return s_Events; }

void ZeltoTestFuncsLibrary_Register()
{
	// Makes later calls do nothing, so the nodes are not registered twice. It is a plain flag
	// without a lock, so the first call must not run on two threads at once.
	static bool s_bDone = false;
	if ( s_bDone )
		return;
	// Set before the work, so a call that came back here during registration would return at once.
	s_bDone = true;
	// The enum types go first: the descriptors refer to the colour and shape enums only by name,
	// and those names should be known before the records that use them are registered.
	ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::RegisterType();
	ZeltoBindingSchemaEnumTraits_t<ZeltoTestEnumColor_t>::RegisterType();
	ZeltoBindingSchemaEnumTraits_t<ZeltoTestEnumShape_t>::RegisterType();
	ZeltoRegisterChoiceProvider( &s_SuggestionProvider );
	// Comes last, when the enum types and the choice provider the records refer to are in place.
	ZeltoRegisterFunctionBindings( &s_RegistrationNode );
}
