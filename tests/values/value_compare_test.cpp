// Equality of typed values: the rule of every type id, the float and vector tolerances, texts, arrays.
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "typed_holder.h"
#include "zelto_system/values/value_compare.h"

using namespace values_test;

namespace
{

// Returns a setter that runs later, when the case loop has a live value. The floats are copied
// into the closure because the braced list at the call is a temporary that is gone by then. N
// comes from the list, so three floats write 12 bytes and eight write 32.
template <size_t N> std::function<void( void * )> Floats( const float ( &values )[ N ] )
{
	std::vector<float> copy( values, values + N );
	return [ copy ]( void *p ) { memcpy( p, copy.data(), copy.size() * sizeof( float ) ); };
}

// One float captured by value, with its exact bits copied in, which also carries NaN and the
// infinities.
std::function<void( void * )> Float( float flValue )
{
	return [ flValue ]( void *p ) { memcpy( p, &flValue, sizeof( flValue ) ); };
}

// Writes just as many bytes as the list has, so a row must give the full size of its type; a
// shorter list would leave default bytes behind.
std::function<void( void * )> Bytes( std::vector<uint8_t> bytes )
{
	return [ bytes ]( void *p ) { memcpy( p, bytes.data(), bytes.size() ); };
}

// Keeps only the pointer, so the text must outlive the setter, as string literals do. The target
// must already be a live CUtlString, because Set works on the existing object. A null pointer is
// allowed and stands for no text.
std::function<void( void * )> Text( const char *pText )
{
	return [ pText ]( void *p ) { static_cast<CUtlString *>( p )->Set( pText ); };
}

// Counterpart of Text for values stored as a CBufferString. The two classes are not
// interchangeable, so the setter has to match the type id of its row.
std::function<void( void * )> BufferText( const char *pText )
{
	return [ pText ]( void *p ) { static_cast<CBufferString *>( p )->Set( pText ); };
}

// Leaves the default in place, for kinds that have no bytes to set.
std::function<void( void * )> Nothing()
{
	return []( void * ) {};
}

// One row of the rule table. Setters are used instead of values because the types differ in size
// and layout, and some must be assigned through their class.
struct Case
{
	ZeltoValueType_t m_nType;
	// Both setters run on a value that already holds its default.
	std::function<void( void * )> m_SetA;
	std::function<void( void * )> m_SetB;
	bool m_bEqual;
	// Printed on failure; several rows share a type id, so the id alone would not tell them apart.
	const char *m_pWhat;
};

TEST( ValueEquality, RuleOfEveryType )
{
	// NaN differs even from itself, so two values with the same NaN bits must be unequal. A
	// comparison of raw bytes would get this wrong.
	const float kNaN = std::numeric_limits<float>::quiet_NaN();
	// Infinities need care with a tolerance. Infinity minus itself is NaN, which fails a test
	// against a limit although the values are equal. Infinity against 3e38 gives an infinite
	// difference and an infinite limit, which would pass although they differ.
	const float kInf = std::numeric_limits<float>::infinity();
	// The two lists differ in the last byte only, so a comparison that stops after four of the
	// eight bytes would call them equal.
	const std::vector<uint8_t> eight = { 1, 2, 3, 4, 5, 6, 7, 8 };
	const std::vector<uint8_t> eightHigh = { 1, 2, 3, 4, 5, 6, 7, 9 };
	// For 1000 and 1000.9 the float limit is 1.0009 and the difference 0.9, so they are equal; for
	// 1001.1 the limit is 1.0011 and the difference 1.1, so they are not. Near zero the limit
	// stays at 0.001. Vectors do not scale it: 1000 and 1000.01 differ by 0.01 and are unequal,
	// though the float rule would accept them. The exact kinds still treat 0 and -0 as equal, so
	// they cannot be compared as bytes.
	const Case cases[] = {
		{ ZVAL_VOID, Nothing(), Nothing(), true, "void" },
		{ ZVAL_UNKNOWN, Nothing(), Nothing(), true, "unknown" },
		{ ZVAL_CURSOR_FLOW, Nothing(), Nothing(), false, "cursor flow never" },
		{ ZVAL_BOOL, Bytes( { 1 } ), Bytes( { 1 } ), true, "bool" },
		{ ZVAL_BOOL, Bytes( { 1 } ), Bytes( { 0 } ), false, "bool" },

		// Floats: relative tolerance 0.001 x max( 1, |a|, |b| ).
		{ ZVAL_FLOAT, Float( 1000.0f ), Float( 1000.9f ), true, "1000 ~ 1000.9" },
		{ ZVAL_FLOAT, Float( -1000.0f ), Float( -1000.9f ), true, "-1000 ~ -1000.9" },
		{ ZVAL_FLOAT, Float( 1000.0f ), Float( 1001.1f ), false, "1000 !~ 1001.1" },
		{ ZVAL_FLOAT, Float( 0.0f ), Float( 0.0009f ), true, "0 ~ 0.0009" },
		{ ZVAL_FLOAT, Float( 0.0f ), Float( 0.002f ), false, "0 !~ 0.002" },
		{ ZVAL_FLOAT, Float( 1.0f ), Float( 1.0011f ), false, "1 !~ 1.0011" },
		{ ZVAL_FLOAT, Float( 0.0f ), Float( -0.0f ), true, "0 ~ -0" },
		{ ZVAL_FLOAT, Float( kNaN ), Float( kNaN ), false, "NaN equals nothing" },
		{ ZVAL_FLOAT, Float( kNaN ), Float( 0.0f ), false, "NaN equals nothing" },
		{ ZVAL_FLOAT, Float( kInf ), Float( kInf ), true, "an infinity equals itself" },
		{ ZVAL_FLOAT, Float( kInf ), Float( -kInf ), false, "opposite infinities" },
		{ ZVAL_FLOAT, Float( kInf ), Float( 3e38f ), false, "an infinity and a finite value" },
		{ ZVAL_FLOAT, Float( -kInf ), Float( 0.0f ), false, "an infinity and zero" },
		{ ZVAL_FLOAT, Float( 3e38f ), Float( -3e38f ), false, "a difference beyond the float range" },

		// Game time, angles and transforms compare exactly.
		{ ZVAL_GAMETIME, Float( 1.0f ), Float( 1.0000001f ), false, "game time 1 vs 1.0000001" },
		{ ZVAL_GAMETIME, Float( 12.5f ), Float( 12.5f ), true, "game time" },
		{ ZVAL_QANGLE, Floats( { 0.0f, 90.0f, 0.0f } ), Floats( { -0.0f, 90.0f, 0.0f } ), true, "angle, 0 and -0" },
		{ ZVAL_QANGLE, Floats( { 0.0f, 90.0f, 0.0f } ), Floats( { 0.0f, 90.0001f, 0.0f } ), false, "angle, exact" },
		{ ZVAL_TRANSFORM, Floats( { 1, 2, 3, 1, 0, 0, 0, 1 } ), Floats( { 1, 2, 3, 1, -0.0f, 0, 0, 1 } ), true, "transform, 0 and -0" },
		{ ZVAL_TRANSFORM, Floats( { 1, 2, 3, 1, 0, 0, 0, 1 } ), Floats( { 1, 2, 3, 1, 0, 0, 0, 1.0001f } ), false, "transform, last float" },
		{ ZVAL_TRANSFORM_WORLDSPACE, Floats( { 1, 2, 3, 1, 0, 0, 0, 1 } ), Floats( { 1.0001f, 2, 3, 1, 0, 0, 0, 1 } ), false,
			"world transform, first float" },

		// Vectors: absolute tolerance 0.001 per component.
		{ ZVAL_VEC3, Floats( { 1000, 0, 0 } ), Floats( { 1000.01f, 0, 0 } ), false, "vector 1000 vs 1000.01" },
		{ ZVAL_VEC3, Floats( { 1, 2, 3 } ), Floats( { 1.0005f, 2, 2.9995f } ), true, "vector within 0.001" },
		{ ZVAL_VEC3, Floats( { 1, 2, 3 } ), Floats( { 1, 2.01f, 3 } ), false, "vector, second component" },
		{ ZVAL_VEC3, Floats( { kInf, 0, 0 } ), Floats( { kInf, 0, 0 } ), true, "vector of infinities" },
		{ ZVAL_VEC3, Floats( { kNaN, 0, 0 } ), Floats( { kNaN, 0, 0 } ), false, "vector with NaN" },
		{ ZVAL_VEC3_WORLDSPACE, Floats( { 0, 0, 5 } ), Floats( { 0, 0, 5.002f } ), false, "world vector, third component" },
		{ ZVAL_VEC2, Floats( { 1, 2 } ), Floats( { 1.0009f, 2 } ), true, "vector2" },
		{ ZVAL_VEC2, Floats( { 1, 2 } ), Floats( { 1, 2.002f } ), false, "vector2, second component" },
		{ ZVAL_VEC4, Floats( { 1, 2, 3, 4 } ), Floats( { 1, 2, 3, 4.002f } ), false, "vector4, fourth component" },
		{ ZVAL_VEC4, Floats( { 1, 2, 3, 4 } ), Floats( { 1, 2, 3, 4.0004f } ), true, "vector4" },

		// Four-byte kinds.
		{ ZVAL_INT, Bytes( { 1, 0, 0, 0 } ), Bytes( { 1, 0, 0, 0 } ), true, "int" },
		{ ZVAL_INT, Bytes( { 1, 0, 0, 0 } ), Bytes( { 1, 0, 0, 1 } ), false, "int, high byte" },
		{ ZVAL_TYPESAFE_INT, Bytes( { 1, 0, 0, 0 } ), Bytes( { 2, 0, 0, 0 } ), false, "type-safe int" },
		{ ZVAL_EHANDLE, Bytes( { 9, 9, 9, 9 } ), Bytes( { 9, 9, 9, 9 } ), true, "entity handle" },
		{ ZVAL_OPAQUE_HANDLE, Bytes( { 9, 9, 9, 9 } ), Bytes( { 9, 9, 9, 8 } ), false, "opaque handle" },
		{ ZVAL_TEST_HANDLE, Bytes( { 9, 9, 9, 9 } ), Bytes( { 8, 9, 9, 9 } ), false, "test handle" },
		{ ZVAL_COLOR_RGB, Bytes( { 10, 20, 30, 255 } ), Bytes( { 10, 20, 30, 255 } ), true, "colour" },
		{ ZVAL_COLOR_RGB, Bytes( { 10, 20, 30, 255 } ), Bytes( { 10, 20, 30, 254 } ), false, "colour, alpha counts" },

		// Eight-byte kinds.
		{ ZVAL_SCHEMA_ENUM, Bytes( eight ), Bytes( eight ), true, "enum" },
		{ ZVAL_SCHEMA_ENUM, Bytes( eight ), Bytes( eightHigh ), false, "enum, high byte" },
		{ ZVAL_TYPESAFE_INT64, Bytes( eight ), Bytes( eightHigh ), false, "type-safe int64" },
		{ ZVAL_LUMORA_PANEL_HANDLE, Bytes( eight ), Bytes( eightHigh ), false, "panel handle" },
		{ ZVAL_PARTICLE_EHANDLE, Bytes( eight ), Bytes( eightHigh ), false, "particle handle" },
		{ ZVAL_PARTICLE_EHANDLE, Bytes( eight ), Bytes( eight ), true, "particle handle" },

		// Sound event instance handles: all twenty bytes.
		{ ZVAL_SNDEVT_GUID, Bytes( std::vector<uint8_t>( 20, 3 ) ), Bytes( std::vector<uint8_t>( 20, 3 ) ), true, "sound event instance" },
		{ ZVAL_SNDEVT_GUID, Bytes( std::vector<uint8_t>( 20, 3 ) ),
			Bytes( { 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4 } ), false, "sound event instance, last byte" },

		// Texts.
		{ ZVAL_STRING, Text( "Hello World" ), Text( "hELLO wORLD" ), true, "texts ignoring case" },
		{ ZVAL_STRING, Text( nullptr ), Text( "" ), true, "no text is the empty text" },
		{ ZVAL_STRING, Text( "a" ), Text( "b" ), false, "different texts" },
		{ ZVAL_STRING, Text( "a" ), Text( "a " ), false, "a trailing blank" },
		{ ZVAL_MODEL_MATERIAL_GROUP, Text( "Skin" ), Text( "SKIN" ), true, "material group ignoring case" },
		{ ZVAL_SNDEVT_NAME, BufferText( "Boom.Large" ), BufferText( "boom.large" ), false, "sound event names: case matters" },
		{ ZVAL_SNDEVT_NAME, BufferText( "Boom.Large" ), BufferText( "Boom.Large" ), true, "sound event names" },
		{ ZVAL_SNDEVT_NAME, BufferText( "Boom" ), BufferText( "Boom.Large" ), false, "sound event names, length" },
	};
	for ( const Case &c : cases )
	{
		// Fresh values for each row; their destructors release any text that the setters stored.
		TypedValue a( c.m_nType ), b( c.m_nType );
		c.m_SetA( a.Get() );
		c.m_SetB( b.Get() );
		EXPECT_EQ( ZeltoTypedValuesEqual( a.Type(), a.Get(), b.Get() ), c.m_bEqual ) << c.m_pWhat;
		// Equality must not depend on the order. A limit scaled by only one of the two sides could
		// give different answers near the edge.
		EXPECT_EQ( ZeltoTypedValuesEqual( a.Type(), b.Get(), a.Get() ), c.m_bEqual ) << c.m_pWhat << " (swapped)";
		// The hooks that storage, arrays and variants use compare the same way.
		EXPECT_EQ( g_ZeltoValueHooks.m_pfnTypedValuesEqual( a.Type(), a.Get(), b.Get() ), c.m_bEqual ) << c.m_pWhat;
	}
}

// An unknown id has no comparison rule, so the answer is false whatever the storage holds.
TEST( ValueEquality, IdsOutsideTheEnumerationAreNeverEqual )
{
	// Zeroed by hand, since there is no default to create for these ids. Both slots hold the same
	// bytes, so a fallback to comparing memory would show up as equal.
	Slot a{}, b{};
	for ( int32_t nType : { int32_t( ZVAL_COUNT ), 1000, -2, INT32_MIN } )
	{
		// The id is written into the member through a cast, because these numbers are not
		// enumerators.
		CZeltoValueFullType type;
		type.m_nType = ZeltoValueType_t( nType );
		EXPECT_FALSE( ZeltoTypedValuesEqual( type, a.Get(), b.Get() ) ) << nType;
		// The same address on both sides must not be taken as a shortcut to true before the id is
		// checked.
		EXPECT_FALSE( ZeltoTypedValuesEqual( type, a.Get(), a.Get() ) ) << nType;
	}
}

TEST( ValueEquality, ResourcesEntityNamesAndResourceNames )
{
	SampleWorld world;
	// none keeps its default and stands for a resource without a binding.
	TypedValue r1( ZVAL_RESOURCE ), r2( ZVAL_RESOURCE ), none( ZVAL_RESOURCE );
	world.Write( r1.Type(), r1.Get() );
	world.Write( r2.Type(), r2.Get() );
	EXPECT_TRUE( ZeltoTypedValuesEqual( r1.Type(), r1.Get(), r2.Get() ) ); // the same binding
	EXPECT_FALSE( ZeltoTypedValuesEqual( r1.Type(), r1.Get(), none.Get() ) );

	TypedValue n1( ZVAL_ENTITY_NAME ), n2( ZVAL_ENTITY_NAME ), n3( ZVAL_ENTITY_NAME );
	// Set copies the bytes of the symbol into the slot, so the symbol must fit the 8 bytes of an
	// entity name. Door and DOOR must come out equal, so case does not count.
	n1.Set( _MakeGlobalSymbol( "Door" ) );
	n2.Set( _MakeGlobalSymbol( "DOOR" ) );
	n3.Set( _MakeGlobalSymbol( "Window" ) );
	EXPECT_TRUE( ZeltoTypedValuesEqual( n1.Type(), n1.Get(), n2.Get() ) );
	EXPECT_FALSE( ZeltoTypedValuesEqual( n1.Type(), n1.Get(), n3.Get() ) );

	// Resource names compare by hash and type code; the texts are not read.
	TypedValue a( ZVAL_RESOURCE_NAME ), b( ZVAL_RESOURCE_NAME );
	// Hash and type code are set by hand below, without FixupResourceName, so that two different
	// texts can agree in both.
	a.As<CResourceNameBuffer>().m_Name.Set( "models/a.vmdl" );
	b.As<CResourceNameBuffer>().m_Name.Set( "something else" );
	a.As<CResourceNameBuffer>().m_nNameHash = b.As<CResourceNameBuffer>().m_nNameHash = 77;
	a.As<CResourceNameBuffer>().m_nTypeCode = b.As<CResourceNameBuffer>().m_nTypeCode = 5;
	EXPECT_TRUE( ZeltoTypedValuesEqual( a.Type(), a.Get(), b.Get() ) );
	// Only the type code differs now, 5 against 6, while both hashes are still 77.
	b.As<CResourceNameBuffer>().m_nTypeCode = 6;
	EXPECT_FALSE( ZeltoTypedValuesEqual( a.Type(), a.Get(), b.Get() ) );
	// Put back first, so that the hash, 77 against 78, is the only difference in the last check.
	b.As<CResourceNameBuffer>().m_nTypeCode = 5;
	b.As<CResourceNameBuffer>().m_nNameHash = 78;
	EXPECT_FALSE( ZeltoTypedValuesEqual( a.Type(), a.Get(), b.Get() ) );
}

// Both sides have the type ZVAL_VARIANT, but the values inside may have different types, and the
// comparison has to bridge them.
TEST( ValueEquality, VariantsCompareAcrossTypes )
{
	TypedValue a( ZVAL_VARIANT ), b( ZVAL_VARIANT );
	a.As<CZeltoVariant>().SetInt( 1 );
	b.As<CZeltoVariant>().SetFloat( 1.0f );
	// The int 1 and the float 1.0 count as the same value.
	EXPECT_TRUE( ZeltoTypedValuesEqual( a.Type(), a.Get(), b.Get() ) );
	// Replaces the float held so far. The text 2 does not match the int 1.
	b.As<CZeltoVariant>().SetString( "2" );
	EXPECT_FALSE( ZeltoTypedValuesEqual( a.Type(), a.Get(), b.Get() ) );
	a.As<CZeltoVariant>().Reset();
	b.As<CZeltoVariant>().Reset();
	EXPECT_TRUE( ZeltoTypedValuesEqual( a.Type(), a.Get(), b.Get() ) ); // two empty variants
}

// Arrays: no block counts as empty, a shared block is equal at once, else element by element under the element type.
TEST( ValueEquality, Arrays )
{
	const CZeltoValueFullType ints = ArrayOf( ZVAL_INT );
	const CZeltoValueFullType floats = ArrayOf( ZVAL_FLOAT );
	const CZeltoValueFullType texts = ArrayOf( ZVAL_STRING );
	// Resizing comes before the write, so that the block has room for the elements. Floats own
	// nothing, so their bytes can be copied straight in.
	auto fillFloats = []( TypedValue &v, std::vector<float> values ) {
		ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &v.Block(), v.Type() );
		ZeltoTypedArray_Resize( pBlock, v.Type(), int( values.size() ) );
		memcpy( pBlock->m_pElements, values.data(), values.size() * sizeof( float ) );
	};
	// Strings own their text, so each element is assigned through Set instead of having its bytes
	// overwritten. This relies on the resize leaving live strings behind. A null entry is allowed.
	auto fillTexts = []( TypedValue &v, std::vector<const char *> values ) {
		ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &v.Block(), v.Type() );
		ZeltoTypedArray_Resize( pBlock, v.Type(), int( values.size() ) );
		for ( size_t i = 0; i < values.size(); ++i )
			static_cast<CUtlString *>( pBlock->m_pElements )[ i ].Set( values[ i ] );
	};

	// none1 and none2 are never filled and so stay without a block.
	TypedValue none1( ints ), none2( ints ), empty( ints ), a( ints ), same( ints ), other( ints ), longer( ints ), sharer( ints );
	// Gives empty a block with no elements, which differs in storage from having no block but must
	// compare the same.
	ZeltoTypedArray_MakeUnique( &empty.Block(), ints );
	FillInts( a.Get(), ints, { 1, 2 } );
	// Same elements as a in a block of its own, so equality has to come from the elements and not
	// from the address.
	FillInts( same.Get(), ints, { 1, 2 } );
	FillInts( other.Get(), ints, { 1, 3 } );
	FillInts( longer.Get(), ints, { 1, 2, 3 } );
	// Copying an array shares the block, so sharer and a point to the same one.
	ZeltoCopyTypedValue( ints, a.Get(), sharer.Get() );

	TypedValue f1( floats ), f2( floats ), f3( floats ), t1( texts ), t2( texts ), t3( texts );
	fillFloats( f1, { 1000.0f, 0.0f } );
	// Against f1 the first pair differs by 0.5 with a limit of about 1.0005, and the second by
	// 0.0005 with a limit of 0.001, so both pass. In f3 the second difference is 0.005 and fails.
	fillFloats( f2, { 1000.5f, 0.0005f } );
	fillFloats( f3, { 1000.5f, 0.005f } );
	fillTexts( t1, { "Alpha", nullptr } );
	// Pairs null with the empty text in the second element, so the rule for single texts must hold
	// inside arrays too.
	fillTexts( t2, { "ALPHA", "" } );
	fillTexts( t3, { "ALPHA", "x" } );

	// Holds pointers because a TypedValue cannot be copied; the values above outlive the table.
	struct ArrayCase
	{
		TypedValue *m_pA;
		TypedValue *m_pB;
		bool m_bEqual;
		const char *m_pWhat;
	};
	const ArrayCase cases[] = {
		{ &none1, &none2, true, "two arrays without block are two empty arrays" },
		{ &none1, &none1, true, "an array without block and itself" },
		{ &none1, &empty, true, "no block and an empty block" },
		{ &none1, &a, false, "no block and two elements" },
		{ &a, &sharer, true, "a shared block" },
		{ &a, &same, true, "equal elements" },
		{ &a, &other, false, "the last element differs" },
		{ &a, &longer, false, "counts differ" },
		{ &f1, &f2, true, "float elements within tolerance" },
		{ &f1, &f3, false, "a float element beyond tolerance" },
		{ &t1, &t2, true, "text elements ignoring case, null and empty" },
		{ &t1, &t3, false, "text elements differ" },
	};
	// Both values of a row have the same array type, so the type of the first serves for either
	// order. The swapped call also puts the side without a block second.
	for ( const ArrayCase &c : cases )
	{
		EXPECT_EQ( ZeltoTypedValuesEqual( c.m_pA->Type(), c.m_pA->Get(), c.m_pB->Get() ), c.m_bEqual ) << c.m_pWhat;
		EXPECT_EQ( ZeltoTypedValuesEqual( c.m_pA->Type(), c.m_pB->Get(), c.m_pA->Get() ), c.m_bEqual ) << c.m_pWhat;
	}
	// The type text names the element type after the array type, so arrays of different elements
	// can be told apart.
	EXPECT_EQ( TypeText( ints ), "ZVAL_ARRAY:ZVAL_INT" );
}

} // namespace
