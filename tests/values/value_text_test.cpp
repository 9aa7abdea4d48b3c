// Text forms of values, their round trips, enum texts and the float-list reader.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "document_harness.h"
#include "foundation/documents/ov3_node.h"
#include "module_schema.h"
#include "typed_holder.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/values/schema_registration.h"
#include "zelto_system/values/value_compare.h"
#include "zelto_system/values/value_convert.h"
#include "zelto_system/values/value_text.h"

using namespace values_test;

namespace
{

// The text of a value through the converter table.
std::string TextOf( TypedValue &value )
{
	TypedValue text( ZVAL_STRING );
	// A marker set beforehand tells "no converter ran" apart from "the text is empty": a transform
	// comes back as "untouched", an empty entity name as "".
	text.As<CUtlString>().Set( "untouched" );
	ZeltoConvertTypedValue( value.Type(), value.Get(), text.Type(), text.Get() );
	return text.Text();
}

// Wraps a raw value in typed storage and hands it to the overload above, so a kind without a text
// gives "untouched" here too.
template <typename T> std::string TextOf( ZeltoValueType_t nType, const T &raw )
{
	TypedValue value( nType );
	value.Set( raw );
	return TextOf( value );
}

// Four floats serve the vector kinds of two, three and four components. Components a row does not
// list are zero by aggregate initialisation, so { 1.5f, -2.0f } also holds two zeros at the end.
struct Components
{
	float m_fl[ 4 ];
};

TEST( ValueText, EveryKindThatHasAText )
{
	const float kNaN = std::numeric_limits<float>::quiet_NaN();
	const float kInf = std::numeric_limits<float>::infinity();
	EXPECT_EQ( TextOf( ZVAL_BOOL, uint8_t( 1 ) ), "true" );
	EXPECT_EQ( TextOf( ZVAL_BOOL, uint8_t( 0 ) ), "false" );
	EXPECT_EQ( TextOf( ZVAL_INT, int32_t( -42 ) ), "-42" );

	struct FloatCase
	{
		float m_flValue;
		const char *m_pText;
	};
	// The expected texts are "%f" output with the trailing zeros cut, and the point too when
	// nothing follows it: 2.0f goes from "2.000000" to "2". There is no exponent form, so 1e20f
	// appears as all the digits of the nearest float.
	const FloatCase floats[] = {
		{ 1.5f, "1.5" },
		{ 2.0f, "2" },
		{ -0.25f, "-0.25" },
		{ 0.0f, "0" },
		{ 1e-7f, "0" }, // "%f" keeps six decimals
		{ 0.1f, "0.1" },
		{ 123456.5f, "123456.5" },
		{ 1e20f, "100000002004087734272" },
		{ kInf, "inf" },
		{ -kInf, "-inf" },
	};
	for ( const FloatCase &c : floats )
	{
		EXPECT_EQ( TextOf( ZVAL_FLOAT, c.m_flValue ), c.m_pText ) << c.m_flValue;
		EXPECT_EQ( TextOf( ZVAL_GAMETIME, c.m_flValue ), c.m_pText ) << c.m_flValue;
	}
	// Whether a NaN prints with a sign depends on the C library, so both spellings are accepted.
	std::string nanText = TextOf( ZVAL_FLOAT, kNaN );
	EXPECT_TRUE( nanText == "nan" || nanText == "-nan" ) << nanText;

	// Each component loses its own trailing zeros; one blank between components.
	EXPECT_EQ( TextOf( ZVAL_VEC2, Components{ { 1.5f, -2.0f } } ), "1.5 -2" );
	EXPECT_EQ( TextOf( ZVAL_VEC3, Components{ { 1.0f, 2.0f, 3.0f } } ), "1 2 3" );
	EXPECT_EQ( TextOf( ZVAL_QANGLE, Components{ { 0.25f, 0.0f, 90.0f } } ), "0.25 0 90" );
	EXPECT_EQ( TextOf( ZVAL_VEC3_WORLDSPACE, Components{ { -100.5f, 0.125f, 10.0f } } ), "-100.5 0.125 10" );
	EXPECT_EQ( TextOf( ZVAL_VEC4, Components{ { 1.0f, 0.5f, 0.0f, -1.0f } } ), "1 0.5 0 -1" );

	// The last byte is neither 0 nor 255, so it would stand out as a fourth number if alpha were
	// printed.
	const uint8_t rgba[ 4 ] = { 255, 128, 0, 7 };
	TypedValue colour( ZVAL_COLOR_RGB );
	memcpy( colour.Get(), rgba, 4 );
	EXPECT_EQ( TextOf( colour ), "255 128 0" ); // alpha is not shown

	// All bits set must print as an unsigned number; read as a signed one it would be "-1".
	EXPECT_EQ( TextOf( ZVAL_TEST_HANDLE, uint32_t( 0xFFFFFFFFu ) ), "4294967295" );
	EXPECT_EQ( TextOf( ZVAL_TEST_HANDLE, uint32_t( 17 ) ), "17" );
	EXPECT_EQ( TextOf( ZVAL_ENTITY_NAME, _MakeGlobalSymbol( "Door_01" ) ), "Door_01" );
	// An empty symbol does have a text, the empty one: the marker is overwritten, unlike with the
	// kinds below.
	EXPECT_EQ( TextOf( ZVAL_ENTITY_NAME, CGlobalSymbol() ), "" );

	// Kinds without a text leave the target alone.
	for ( ZeltoValueType_t nType : { ZVAL_TRANSFORM, ZVAL_EHANDLE, ZVAL_OPAQUE_HANDLE, ZVAL_SNDEVT_NAME, ZVAL_TYPESAFE_INT64, ZVAL_VOID } )
	{
		TypedValue value( nType );
		EXPECT_EQ( TextOf( value ), "untouched" ) << TypeText( value.Type() );
	}
}

// Values that have a text and a reader of it come back equal.
TEST( ValueText, RoundTrips )
{
	for ( int32_t nValue : { INT32_MIN, -1, 0, 7, 1000000, INT32_MAX } )
	{
		TypedValue i( ZVAL_INT ), text( ZVAL_STRING ), back( ZVAL_INT );
		i.Set( nValue );
		// The second conversion reads exactly what the first wrote. The failure message prints
		// that text, which shows which of the two directions went wrong.
		ZeltoConvertTypedValue( i.Type(), i.Get(), text.Type(), text.Get() );
		ZeltoConvertTypedValue( text.Type(), text.Get(), back.Type(), back.Get() );
		EXPECT_EQ( back.As<int32_t>(), nValue ) << text.Text();
	}
	for ( uint8_t nBool : { uint8_t( 0 ), uint8_t( 1 ) } )
	{
		TypedValue b( ZVAL_BOOL ), text( ZVAL_STRING ), back( ZVAL_BOOL );
		b.Set( nBool );
		// Starts from the opposite value, so a reader that leaves its target alone fails the
		// check.
		back.Set( uint8_t( !nBool ) );
		ZeltoConvertTypedValue( b.Type(), b.Get(), text.Type(), text.Get() );
		ZeltoConvertTypedValue( text.Type(), text.Get(), back.Type(), back.Get() );
		EXPECT_EQ( back.As<uint8_t>(), nBool ) << text.Text();
	}
	// Floats keep six decimals: values that need no more come back exactly, others within the equality tolerance.
	for ( float flValue : { 0.0f, 1.5f, -2.25f, 1000.125f, 123456.5f, 0.1f, -3e9f, 1e-3f, 16777216.0f } )
	{
		TypedValue f( ZVAL_FLOAT ), text( ZVAL_STRING ), back( ZVAL_FLOAT );
		f.Set( flValue );
		ZeltoConvertTypedValue( f.Type(), f.Get(), text.Type(), text.Get() );
		ZeltoConvertTypedValue( text.Type(), text.Get(), back.Type(), back.Get() );
		// Exact comparison works even for 0.1f, which is not exactly 0.1: it prints as "0.1", and
		// the float nearest to that text is the same one.
		EXPECT_EQ( back.As<float>(), flValue ) << text.Text();
	}
	// These have more digits than the text can hold: 12.3456789f prints as "12.345679". They are
	// therefore compared through ZeltoTypedValuesEqual and its tolerance instead of bit for bit.
	for ( float flValue : { 1.0e-4f, 0.333333f, 12.3456789f } )
	{
		TypedValue f( ZVAL_FLOAT ), text( ZVAL_STRING ), back( ZVAL_FLOAT );
		f.Set( flValue );
		ZeltoConvertTypedValue( f.Type(), f.Get(), text.Type(), text.Get() );
		ZeltoConvertTypedValue( text.Type(), text.Get(), back.Type(), back.Get() );
		EXPECT_TRUE( ZeltoTypedValuesEqual( f.Type(), f.Get(), back.Get() ) ) << text.Text();
	}
	// Vector texts read back through the float-list reader of the document form.
	struct VectorCase
	{
		ZeltoValueType_t m_nType;
		// How many floats are read back and compared; the rest of m_Value is ignored.
		int m_nCount;
		Components m_Value;
	};
	const VectorCase vectors[] = {
		{ ZVAL_VEC2, 2, { { 1.5f, -2.0f } } },
		{ ZVAL_VEC3, 3, { { 100.25f, 0.0f, -7.5f } } },
		{ ZVAL_QANGLE, 3, { { 0.0f, 90.0f, 180.0f } } },
		{ ZVAL_VEC3_WORLDSPACE, 3, { { -16384.0f, 16384.0f, 0.125f } } },
		{ ZVAL_VEC4, 4, { { 1.0f, 0.5f, 0.25f, 0.0f } } },
	};
	for ( const VectorCase &c : vectors )
	{
		TypedValue v( c.m_nType );
		v.Set( c.m_Value );
		std::string text = TextOf( v );
		// This node is managed by hand: InitNull comes before the first setter, and ReleaseValue
		// runs as soon as the numbers have been copied into back.
		Orvane3 node;
		node.InitNull();
		node.SetString( text.c_str() );
		// No row expects -1, so a component the reader fails to write is noticed.
		float back[ 4 ] = { -1, -1, -1, -1 };
		ZeltoParseFloatList( &node, c.m_nCount, back );
		node.ReleaseValue();
		for ( int i = 0; i < c.m_nCount; ++i )
			EXPECT_EQ( back[ i ], c.m_Value.m_fl[ i ] ) << text;
	}
}

// ---- Schema enums ----

const SchemaMetadataEntry_t s_NotAFlag[] = { { "MEnumeratorIsNotAFlag", nullptr } };
// Row order matters, since the first enumerator of a value decides its text. The low 32 bits of
// "Big" are all zero, so a lookup that compared only those would answer "Zero". Its metadata entry
// does not affect the text.
const SchemaEnumeratorInfo_t s_TextEnumerators[] = {
	{ "Zero", 0, 0, nullptr },
	{ "One", 1, 0, nullptr },
	{ "", 2, 0, nullptr },     // an enumerator without name: its value prints as a number
	{ "Two", 2, 0, nullptr },  // a later enumerator of that value does not count
	{ "OneAgain", 1, 0, nullptr },
	{ "Big", int64_t( 1 ) << 40, 1, s_NotAFlag },
};
// The 6 is the number of rows in s_TextEnumerators and has to change along with the table.
const SchemaEnumInfo_t s_TextEnum = { nullptr, "TestTextEnum_t", 8, 8, 0, 6, s_TextEnumerators, 0, nullptr, nullptr };

TEST( ValueText, EnumValueTexts )
{
	// One buffer serves all the calls, so each returned text is compared before the next call can
	// overwrite it.
	char buffer[ ZELTO_ENUM_VALUE_TEXT_SIZE ];
	struct Case
	{
		int64_t m_nValue;
		const char *m_pText;
	};
	const Case cases[] = {
		{ 0, "Zero" },
		{ 1, "One" }, // the first enumerator of the value
		{ 2, "2" },
		{ int64_t( 1 ) << 40, "Big" },
		{ 7, "7" },
		{ -1, "-1" },
		{ ( int64_t( 1 ) << 40 ) + 5, "1099511627781" }, // all 64 bits
		{ INT64_MIN, "-9223372036854775808" },
	};
	for ( const Case &c : cases )
		EXPECT_STREQ( ZeltoSchemaEnumValueText( &s_TextEnum, c.m_nValue, buffer ), c.m_pText ) << c.m_nValue;
	// Without an enum description, or with one that has no enumerators, the number itself is the
	// text, and that includes 0.
	EXPECT_STREQ( ZeltoSchemaEnumValueText( nullptr, 3, buffer ), "3" );
	const SchemaEnumInfo_t empty = { nullptr, "Empty_t", 4, 4, 0, 0, nullptr, 0, nullptr, nullptr };
	EXPECT_STREQ( ZeltoSchemaEnumValueText( &empty, 0, buffer ), "0" );
}

// The converter finds the enum by the value's type name in the module's type scope.
TEST( ValueText, SchemaEnumThroughTheModulesTypeScope )
{
	// The type name is what the lookup goes by; the type id alone only says that the value is some
	// schema enum.
	const CZeltoValueFullType priority( ZVAL_SCHEMA_ENUM, "ZeltoCursorCancelPriority_t" );
	TypedValue value( priority );
	value.Set<int64_t>( 2 );
	{
		// Only this block runs without a schema. The value is not changed in between: it prints as
		// "2" here and as "SoftCancel" after ModuleSchema() below.
		testkit::NoModuleSchema noSchema;
		EXPECT_EQ( TextOf( value ), "2" ); // no schema service: the number
	}

	testkit::ModuleSchema();
	EXPECT_EQ( TextOf( value ), "SoftCancel" );
	value.Set<int64_t>( 3 );
	EXPECT_EQ( TextOf( value ), "HardCancel" );
	value.Set<int64_t>( 9 );
	EXPECT_EQ( TextOf( value ), "9" ); // a value without enumerator
	// The low 32 bits are zero, so comparing only those would find the enumerator of 0, "None".
	// The full value has no enumerator and prints as a number.
	value.Set<int64_t>( int64_t( 5 ) << 32 );
	EXPECT_EQ( TextOf( value ), "21474836480" );

	// Two ways to find no enum: a name the type scope does not know, and no name at all. Both fall
	// back to the signed number.
	TypedValue unknownEnum( CZeltoValueFullType( ZVAL_SCHEMA_ENUM, "NoSuchEnum_t" ) ), unnamed( ZVAL_SCHEMA_ENUM );
	unknownEnum.Set<int64_t>( 1 );
	unnamed.Set<int64_t>( -4 );
	EXPECT_EQ( TextOf( unknownEnum ), "1" );
	EXPECT_EQ( TextOf( unnamed ), "-4" );

	// An array of enums prints each element's name.
	CZeltoValueFullType arrayType( ZVAL_ARRAY );
	// Copies the whole element type, name included. ArrayOf() sets only the type id, and without
	// the name the elements would print as numbers.
	arrayType.m_pElementType->CopyFrom( priority );
	TypedValue array( arrayType );
	ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &array.Block(), arrayType );
	ZeltoTypedArray_Resize( pBlock, arrayType, 3 );
	// Element 0 is left as Resize made it, which is 0 and prints as "None"; 42 has no enumerator
	// and prints as a number.
	static_cast<int64_t *>( pBlock->m_pElements )[ 1 ] = 1;
	static_cast<int64_t *>( pBlock->m_pElements )[ 2 ] = 42;
	EXPECT_EQ( TextOf( array ), "[ None, CancelOnSucceeded, 42 ]" );
}

// ---- Float lists ----

std::vector<float> ReadFloats( Orvane3 *pNode, int nCount )
{
	// No test expects -99, so a slot the reader skips shows up. The reader has to fill all nCount
	// slots, with zeros where the node has nothing to offer.
	std::vector<float> out( size_t( nCount ), -99.0f );
	ZeltoParseFloatList( pNode, nCount, out.data() );
	return out;
}

TEST( FloatList, NullAndTexts )
{
	FreeNode node;
	// A node in which nothing was stored and a missing node are treated alike.
	EXPECT_EQ( ReadFloats( &node.m_Node, 3 ), ( std::vector<float>{ 0, 0, 0 } ) );
	EXPECT_EQ( ReadFloats( nullptr, 2 ), ( std::vector<float>{ 0, 0 } ) );

	struct Case
	{
		const char *m_pText;
		int m_nCount;
		std::vector<float> m_Expected;
	};
	// The text is split at each single blank and each part is read on its own: "1  2" has the
	// parts "1", "" and "2", which gives 1, 0, 2. Parts beyond the count are dropped and missing
	// ones are 0. 1e39 fits a double but is beyond the float range, so narrowing makes it
	// infinite.
	const Case cases[] = {
		{ "1 2", 3, { 1, 2, 0 } },
		{ "1 2 3 4", 2, { 1, 2 } },
		{ "1.5 -2.25e1 0x10", 3, { 1.5f, -22.5f, 0 } }, // no hexadecimal floats
		{ "1.5 abc 3", 3, { 1.5f, 0, 3 } },  // a malformed part reads as 0
		{ "1  2", 3, { 1, 0, 2 } },         // two blanks leave an empty part between them
		{ " 4", 2, { 0, 4 } },
		{ "", 2, { 0, 0 } },
		{ "1e39 -1e39", 2, { INFINITY, -INFINITY } }, // read as doubles, narrowed
		{ "nan", 1, { NAN } },
		{ "0.1", 1, { float( 0.1 ) } },
	};
	for ( const Case &c : cases )
	{
		node->SetString( c.m_pText );
		std::vector<float> out = ReadFloats( &node.m_Node, c.m_nCount );
		// Keeps the index below in range if a row's count and its expected list differ in length.
		ASSERT_EQ( out.size(), c.m_Expected.size() );
		for ( size_t i = 0; i < out.size(); ++i )
		{
			// A NaN compares unequal even to itself, so it needs a check of its own.
			if ( std::isnan( c.m_Expected[ i ] ) )
				EXPECT_TRUE( std::isnan( out[ i ] ) ) << c.m_pText;
			else
				EXPECT_EQ( out[ i ], c.m_Expected[ i ] ) << c.m_pText << " [" << i << "]";
		}
	}
}

TEST( FloatList, PackedAndGenericArrays )
{
	FreeNode node;
	const float f32[] = { 1.5f, 2.5f, 3.5f, 4.5f };
	node->SetFloat32Array( 4, f32 );
	ASSERT_EQ( node->GetType(), OV3_TYPE_ARRAY_FLOAT32 );
	EXPECT_EQ( ReadFloats( &node.m_Node, 3 ), ( std::vector<float>{ 1.5f, 2.5f, 3.5f } ) );
	EXPECT_EQ( ReadFloats( &node.m_Node, 6 ), ( std::vector<float>{ 1.5f, 2.5f, 3.5f, 4.5f, 0, 0 } ) );
	EXPECT_EQ( node->GetType(), OV3_TYPE_ARRAY_FLOAT32 ); // read in place

	const double f64[] = { 0.25, 1e300 };
	ASSERT_TRUE( node->SetPackedArray( OV3_TYPE_ARRAY_FLOAT64, 2, f64 ) );
	// 1e300 is a valid double but becomes infinite as a float; the third slot has no element and
	// is 0.
	EXPECT_EQ( ReadFloats( &node.m_Node, 3 ), ( std::vector<float>{ 0.25f, INFINITY, 0 } ) );

	// An array of no elements behaves like a missing one.
	node->SetFloat32Array( 0, f32 );
	EXPECT_EQ( ReadFloats( &node.m_Node, 2 ), ( std::vector<float>{ 0, 0 } ) );

	// Other packed kinds are normalised and read element by element.
	const int32_t i32[] = { 1, 2, 3, 4 };
	node->SetInt32Array( 4, i32 );
	ASSERT_TRUE( node->IsPackedArray() );
	// Reading has a side effect here: the node itself turns from a packed array into a generic
	// one, as the next check shows. The float arrays above are not rewritten.
	EXPECT_EQ( ReadFloats( &node.m_Node, 3 ), ( std::vector<float>{ 1, 2, 3 } ) );
	EXPECT_TRUE( node->IsGenericArray() );

	// A generic array: each element by its basic type.
	node->SetArrayCount( 8 );
	node->GetArrayElement( 0 )->SetBool( true );
	node->GetArrayElement( 1 )->SetInt64( -5 );
	node->GetArrayElement( 2 )->SetUInt64( 7 );
	// The subtype counts as well as the type: the plain unsigned 7 above is read, while this
	// pointer gives 0.
	node->GetArrayElement( 3 )->SetUInt64( 12345, OV3_SUBTYPE_POINTER );
	node->GetArrayElement( 4 )->SetDouble( 2.5 );
	node->GetArrayElement( 5 )->SetString( "4.5" );
	node->GetArrayElement( 6 )->SetNull();
	node->GetArrayElement( 7 )->MakeEmptyTable();
	EXPECT_EQ( ReadFloats( &node.m_Node, 8 ), ( std::vector<float>{ 1, -5, 7, 0, 2.5f, 4.5f, 0, 0 } ) );
	// A string element has to be a number as a whole. It is not split at blanks as a string node
	// is, so this one gives 0 and not 4.5.
	node->GetArrayElement( 5 )->SetString( "4.5 trailing" );
	node->GetArrayElement( 0 )->SetBool( false );
	EXPECT_EQ( ReadFloats( &node.m_Node, 6 ), ( std::vector<float>{ 0, -5, 7, 0, 2.5f, 0 } ) );
}

TEST( FloatList, OtherNodesGiveZeros )
{
	// A single number is not taken as a list of one: 5 gives zeros here, although an integer
	// inside an array is read.
	FreeNode node;
	node->SetInt64( 5 );
	EXPECT_EQ( ReadFloats( &node.m_Node, 2 ), ( std::vector<float>{ 0, 0 } ) );
	node->SetDouble( 1.5 );
	EXPECT_EQ( ReadFloats( &node.m_Node, 1 ), ( std::vector<float>{ 0 } ) );
	node->SetBool( true );
	EXPECT_EQ( ReadFloats( &node.m_Node, 1 ), ( std::vector<float>{ 0 } ) );
	node->MakeEmptyTable();
	EXPECT_EQ( ReadFloats( &node.m_Node, 2 ), ( std::vector<float>{ 0, 0 } ) );
	// The bytes of a blob are not taken as numbers either.
	const uint8_t bytes[] = { 1, 2, 3 };
	node->SetBlob( bytes, 3 );
	EXPECT_EQ( ReadFloats( &node.m_Node, 2 ), ( std::vector<float>{ 0, 0 } ) );
}

} // namespace
