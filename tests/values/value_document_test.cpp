// Typed values in documents: the form of every value type, round trips with and without the transfer interfaces,
// the edge cases of the forms, the depth limit, and stores of named values.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "document_harness.h"
#include "typed_holder.h"
#include "zelto_system/handles/resource_name.h"
#include "zelto_system/values/value_compare.h"
#include "zelto_system/values/value_text.h"

using namespace values_test;

namespace
{

// Prefix of the error a context reports when a value needs an interface it was not given; the
// interface's name follows directly. The texts are compared whole, so the trailing space counts.
const std::string kMissing = "Missing required transfer interface: ";

// A value unlike the default of every type, chosen so that its form keeps it exactly.
void WriteSample( const CZeltoValueFullType &type, void *p, ResourceWorld &world )
{
	// The string, handle and variant cases call methods on the object at p, so p must already hold
	// a constructed default value of the type. Raw memory would do only for the cases that merely
	// overwrite bytes.
	switch ( type.m_nType )
	{
	case ZVAL_BOOL:
		*static_cast<uint8_t *>( p ) = 1;
		break;
	case ZVAL_INT:
	case ZVAL_TYPESAFE_INT:
		*static_cast<int32_t *>( p ) = -42;
		break;
	// 0.1f has no exact binary form, so the round trip compares equal only if the very same float
	// comes back. Widening to double and narrowing again does that.
	case ZVAL_FLOAT:
		*static_cast<float *>( p ) = 0.1f;
		break;
	case ZVAL_STRING:
	case ZVAL_MODEL_MATERIAL_GROUP:
		static_cast<CUtlString *>( p )->Set( "Some Text" );
		break;
	case ZVAL_VEC2:
	{
		const float values[] = { 1.5f, -2.0f };
		memcpy( p, values, sizeof( values ) );
		break;
	}
	case ZVAL_VEC3:
	case ZVAL_QANGLE:
	case ZVAL_VEC3_WORLDSPACE:
	{
		const float values[] = { 1.0f, 2.5f, -3.0f };
		memcpy( p, values, sizeof( values ) );
		break;
	}
	case ZVAL_VEC4:
	{
		const float values[] = { 1.0f, 2.0f, 3.0f, 4.0f };
		memcpy( p, values, sizeof( values ) );
		break;
	}
	case ZVAL_TRANSFORM:
	case ZVAL_TRANSFORM_WORLDSPACE:
	{
		// Position, scale, then rotation. The scale is 2 because a loaded scale of 0 turns into 1
		// and could hide a lost one; the rotation has unit length, as 0.36 + 0.64 = 1.
		const float values[] = { 1.0f, 2.0f, 3.0f, 2.0f, 0.0f, 0.0f, 0.6f, 0.8f };
		memcpy( p, values, sizeof( values ) );
		break;
	}
	case ZVAL_COLOR_RGB:
	{
		// An alpha other than 255, so that the form has to carry a fourth component; an opaque
		// alpha is left out and filled in again on load.
		const uint8_t rgba[] = { 10, 20, 30, 40 };
		memcpy( p, rgba, sizeof( rgba ) );
		break;
	}
	// Must not be 0.0: that time saves as null even with no interface at hand, and the double
	// expected in kForms would not appear.
	case ZVAL_GAMETIME:
		*static_cast<float *>( p ) = 12.25f;
		break;
	case ZVAL_EHANDLE:
		*static_cast<uint32_t *>( p ) = 0x00120034;
		break;
	case ZVAL_RESOURCE:
		static_cast<CStrongHandle *>( p )->AssignBinding( world.Add( "models/sample.vmdl" ) );
		break;
	case ZVAL_RESOURCE_NAME:
	{
		CResourceNameBuffer &name = *static_cast<CResourceNameBuffer *>( p );
		name.m_Name.Set( "materials/stone.vmat" );
		// The text was set on the inner buffer, so the fixup is called by hand. A loaded name is
		// normalised as well, and the sample has to be in that same form to compare equal.
		FixupResourceName( name, 0 );
		break;
	}
	case ZVAL_SNDEVT_GUID:
	{
		// Only the leading 64-bit number goes into the form. Anything other than 0 in the bytes
		// after it would be lost on the way and break the comparison.
		const uint64_t nGuid = 0x123456789abcdef0ull;
		memcpy( p, &nGuid, sizeof( nGuid ) ); // the rest stays 0
		break;
	}
	case ZVAL_SNDEVT_NAME:
		static_cast<CBufferString *>( p )->Set( "ui.click.soft" );
		break;
	case ZVAL_ENTITY_NAME:
	{
		const CGlobalSymbol name = _MakeGlobalSymbol( "door_number_1" );
		memcpy( p, &name, sizeof( name ) );
		break;
	}
	case ZVAL_OPAQUE_HANDLE:
	case ZVAL_TEST_HANDLE:
		*static_cast<uint32_t *>( p ) = 77;
		break;
	case ZVAL_VARIANT:
		static_cast<CZeltoVariant *>( p )->SetString( "inner text" );
		break;
	// The kForms row expects an inline string node here, so the number travels as text.
	case ZVAL_SCHEMA_ENUM:
		*static_cast<int64_t *>( p ) = 5; // no schema service: written and read as a number
		break;
	// Both 32-bit halves are non-zero, so a handle cut to 32 bits anywhere on the way would
	// compare unequal.
	case ZVAL_LUMORA_PANEL_HANDLE:
		*static_cast<uint64_t *>( p ) = 0x0000000500000007ull;
		break;
	case ZVAL_ARRAY:
	{
		// The sample array holds strings, as the casts below require. MakeUnique comes first
		// because it gives a block that belongs to this value alone; resizing and filling then
		// cannot reach another value that shares the old one.
		ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &ArrayValue( p ), type );
		ZeltoTypedArray_Resize( pBlock, type, 2 );
		static_cast<CUtlString *>( ZeltoTypedArray_GetElement( pBlock, type, 0 ) )->Set( "a" );
		static_cast<CUtlString *>( ZeltoTypedArray_GetElement( pBlock, type, 1 ) )->Set( "bb" );
		break;
	}
	// Minus 2 to the power of 40 lies outside the int32 range, so a passage through 32 bits would
	// not go unnoticed.
	case ZVAL_TYPESAFE_INT64:
		*static_cast<int64_t *>( p ) = -( int64_t( 1 ) << 40 );
		break;
	case ZVAL_PARTICLE_EHANDLE:
		*static_cast<uint64_t *>( p ) = 0x0102030405060708ull;
		break;
	default: // cursor flow and unknown hold nothing
		break;
	}
}

// One row of expectations for a value type. The round trip test reads the node type and subtype;
// the test without interfaces reads the last three fields, and the node type again where the form
// is still written.
struct FormCase
{
	ZeltoValueType_t m_nType;
	uint8_t m_nNodeType; // the node written with the no-operation interfaces
	uint8_t m_nSubtype;
	// Without any interface: the save's error, whether the form is still written, the load's error.
	const char *m_pSaveMissing;
	// False means that the node must be null after the save, whether or not the save reported an
	// error.
	bool m_bWrittenWithout;
	// When set, the load must also leave the value at its default; when null, the load must
	// succeed and give the full sample.
	const char *m_pLoadMissing;
};

// A row ending in nullptr, true, nullptr is a type that needs no interface in either direction.
// The two directions are independent: a resource saves its name without help, but loading it needs
// an interface to turn the name into a handle.
const FormCase kForms[] = {
	{ ZVAL_BOOL, OV3_TYPE_BOOL, OV3_SUBTYPE_BOOL, nullptr, true, nullptr },
	{ ZVAL_INT, OV3_TYPE_INT, OV3_SUBTYPE_INT32, nullptr, true, nullptr },
	{ ZVAL_FLOAT, OV3_TYPE_DOUBLE, OV3_SUBTYPE_FLOAT32, nullptr, true, nullptr },
	{ ZVAL_STRING, OV3_TYPE_STRING, OV3_SUBTYPE_STRING, nullptr, true, nullptr },
	{ ZVAL_VEC2, OV3_TYPE_ARRAY_FLOAT32, OV3_SUBTYPE_ARRAY, nullptr, true, nullptr },
	{ ZVAL_VEC3, OV3_TYPE_ARRAY_FLOAT32, OV3_SUBTYPE_ARRAY, nullptr, true, nullptr },
	{ ZVAL_QANGLE, OV3_TYPE_ARRAY_FLOAT32, OV3_SUBTYPE_ARRAY, nullptr, true, nullptr },
	// The save context lets the world-space vector go without an interface: silently nothing.
	{ ZVAL_VEC3_WORLDSPACE, OV3_TYPE_ARRAY_FLOAT32, OV3_SUBTYPE_ARRAY, nullptr, false, "IOV3TransferInterface_Worldspace_Load" },
	{ ZVAL_VEC4, OV3_TYPE_ARRAY_FLOAT32, OV3_SUBTYPE_ARRAY, nullptr, true, nullptr },
	{ ZVAL_TRANSFORM, OV3_TYPE_ARRAY_FLOAT32, OV3_SUBTYPE_ARRAY_TRANSFORM, nullptr, true, nullptr },
	{ ZVAL_TRANSFORM_WORLDSPACE, OV3_TYPE_ARRAY_FLOAT32, OV3_SUBTYPE_ARRAY, "IOV3TransferInterface_Worldspace_Save", false,
		"IOV3TransferInterface_Worldspace_Load" },
	{ ZVAL_COLOR_RGB, OV3_TYPE_ARRAY_UINT8_INLINE, OV3_SUBTYPE_ARRAY_COLOR, nullptr, true, nullptr },
	{ ZVAL_GAMETIME, OV3_TYPE_DOUBLE, OV3_SUBTYPE_FLOAT64, "IOV3TransferInterface_GameTime_Save", false, "IOV3TransferInterface_GameTime_Load" },
	{ ZVAL_EHANDLE, OV3_TYPE_UINT, OV3_SUBTYPE_UINT64, "IOV3TransferInterface_EHandle_Save", false, "IOV3TransferInterface_EHandle_Load" },
	{ ZVAL_RESOURCE, OV3_TYPE_STRING, OV3_SUBTYPE_STRING_RESOURCE, nullptr, true, "IOV3TransferInterface_ResourceLoad" },
	{ ZVAL_RESOURCE_NAME, OV3_TYPE_STRING, OV3_SUBTYPE_STRING_RESOURCE_NAME, nullptr, true, nullptr },
	{ ZVAL_SNDEVT_GUID, OV3_TYPE_UINT, OV3_SUBTYPE_UINT64, nullptr, true, nullptr },
	{ ZVAL_SNDEVT_NAME, OV3_TYPE_STRING, OV3_SUBTYPE_STRING_SOUND_EVENT, nullptr, true, nullptr },
	{ ZVAL_ENTITY_NAME, OV3_TYPE_STRING, OV3_SUBTYPE_STRING_ENTITY_NAME, nullptr, true, nullptr },
	{ ZVAL_OPAQUE_HANDLE, OV3_TYPE_UINT, OV3_SUBTYPE_UINT32, nullptr, true, nullptr },
	{ ZVAL_TYPESAFE_INT, OV3_TYPE_INT, OV3_SUBTYPE_INT32, nullptr, true, nullptr },
	{ ZVAL_MODEL_MATERIAL_GROUP, OV3_TYPE_STRING, OV3_SUBTYPE_STRING, nullptr, true, nullptr },
	{ ZVAL_CURSOR_FLOW, OV3_TYPE_NULL, OV3_SUBTYPE_NULL, nullptr, true, nullptr },
	{ ZVAL_VARIANT, OV3_TYPE_ARRAY, OV3_SUBTYPE_ARRAY, nullptr, true, nullptr },
	{ ZVAL_UNKNOWN, OV3_TYPE_NULL, OV3_SUBTYPE_NULL, nullptr, true, nullptr },
	{ ZVAL_SCHEMA_ENUM, OV3_TYPE_STRING_INLINE, OV3_SUBTYPE_STRING, nullptr, true, nullptr },
	{ ZVAL_LUMORA_PANEL_HANDLE, OV3_TYPE_UINT, OV3_SUBTYPE_POINTER, nullptr, true, nullptr },
	{ ZVAL_TEST_HANDLE, OV3_TYPE_UINT, OV3_SUBTYPE_UINT32, nullptr, true, nullptr },
	{ ZVAL_ARRAY, OV3_TYPE_ARRAY, OV3_SUBTYPE_ARRAY, nullptr, true, nullptr },
	{ ZVAL_TYPESAFE_INT64, OV3_TYPE_INT, OV3_SUBTYPE_INT64, nullptr, true, nullptr },
	{ ZVAL_PARTICLE_EHANDLE, OV3_TYPE_UINT, OV3_SUBTYPE_POINTER, nullptr, true, nullptr },
};
// Makes the build fail when a value type is added without a row here. It counts rows only, so keep
// exactly one row for each type.
static_assert( sizeof( kForms ) / sizeof( kForms[ 0 ] ) == ZVAL_COUNT );

// A null name gives the empty string, which is also what the save and load helpers return when
// nothing went wrong. One EXPECT_EQ thus covers both the rows with an error and those without.
std::string Missing( const char *pName )
{
	return pName ? kMissing + pName : std::string();
}

bool SameValue( const CZeltoValueFullType &type, const void *pA, const void *pB )
{
	// Cursor flow values are never equal; they hold nothing either.
	return type.m_nType == ZVAL_CURSOR_FLOW || ZeltoTypedValuesEqual( type, pA, pB );
}

TEST( ValueDocument, EveryTypeRoundTripsThroughItsFormWithTheNoOpInterfaces )
{
	// Declared before the typed values so that it is destroyed after them: the resource sample
	// refers to a binding obtained from it.
	ResourceWorld world;
	for ( const FormCase &c : kForms )
	{
		const CZeltoValueFullType type = SampleType( c.m_nType );
		SCOPED_TRACE( ZeltoValueTypeToString( c.m_nType ) );
		// The loaded value starts at the type's default and the sample differs from it, so a load
		// that silently did nothing fails the comparison, except for the types that hold nothing.
		TypedValue sample( type ), loaded( type );
		WriteSample( type, sample.Get(), world );

		FreeNode node;
		EXPECT_EQ( SaveThrough( node.Get(), type, sample.Get() ), "" );
		EXPECT_EQ( node->GetType(), c.m_nNodeType );
		EXPECT_EQ( node->GetSubtype(), c.m_nSubtype );
		EXPECT_EQ( LoadThrough( node.Get(), type, loaded.Get() ), "" );
		EXPECT_TRUE( SameValue( type, sample.Get(), loaded.Get() ) );
	}
}

TEST( ValueDocument, WithoutInterfacesHostValuesReportTheMissingOneAndKeepTheirValue )
{
	ResourceWorld world;
	for ( const FormCase &c : kForms )
	{
		const CZeltoValueFullType type = SampleType( c.m_nType );
		SCOPED_TRACE( ZeltoValueTypeToString( c.m_nType ) );
		// A third value that is never written stands for the default, to prove that a refused load
		// changed nothing.
		TypedValue sample( type ), loaded( type ), untouched( type );
		WriteSample( type, sample.Get(), world );

		FreeNode without, with;
		EXPECT_EQ( SaveThrough( without.Get(), type, sample.Get(), Interfaces::None ), Missing( c.m_pSaveMissing ) );
		if ( c.m_bWrittenWithout )
			EXPECT_EQ( without->GetType(), c.m_nNodeType );
		else
			EXPECT_TRUE( without->IsNull() );

		// The form written with the interfaces, read without them.
		SaveThrough( with.Get(), type, sample.Get() );
		EXPECT_EQ( LoadThrough( with.Get(), type, loaded.Get(), Interfaces::None ), Missing( c.m_pLoadMissing ) );
		// A missing interface must leave the old value whole rather than half converted; without
		// an error, the value must have arrived completely.
		if ( c.m_pLoadMissing )
			EXPECT_TRUE( SameValue( type, untouched.Get(), loaded.Get() ) );
		else
			EXPECT_TRUE( SameValue( type, sample.Get(), loaded.Get() ) );
	}
}

TEST( ValueDocument, TypeIdsWithoutAFormAreIgnored )
{
	for ( int32_t nType : { int32_t( ZVAL_VOID ), int32_t( ZVAL_COUNT ), 99, -7 } )
	{
		CZeltoValueFullType type;
		type.m_nType = ZeltoValueType_t( nType );
		// Both sides carry a marker, 3 in the node and 0x55 in the value. Ignoring an id means
		// touching neither, unlike cursor flow, whose save turns the node to null.
		uint64_t nValue = 0x55;
		FreeNode node;
		node->SetInt32( 3 );
		EXPECT_EQ( SaveThrough( node.Get(), type, &nValue ), "" );
		EXPECT_EQ( node->GetInt(), 3 ) << nType;
		EXPECT_EQ( LoadThrough( node.Get(), type, &nValue ), "" );
		EXPECT_EQ( nValue, 0x55u ) << nType;
	}
}

// ---- Forms one by one ----

template <typename T> T LoadAs( ZeltoValueType_t nType, Orvane3 *pNode, T initial, std::string *pErrors = nullptr )
{
	// Loads the node into a fresh value that starts as the given initial one, and returns the
	// result. A distinctive initial value lets the caller tell a load that wrote a default from
	// one that kept what was there. T must have the layout of the type's storage.
	TypedValue value( nType );
	value.Set( initial );
	std::string errors = LoadThrough( pNode, value.Type(), value.Get() );
	// With pErrors the caller judges the error text; without it, any error fails the running test.
	if ( pErrors )
		*pErrors = errors;
	else
		EXPECT_EQ( errors, "" );
	return value.As<T>();
}

// Counterpart of LoadAs: wraps a raw value of the type's layout, saves it into the node in place
// of what was there, and fails the test on any error.
template <typename T> void SaveAs( ZeltoValueType_t nType, Orvane3 *pNode, const T &raw )
{
	TypedValue value( nType );
	value.Set( raw );
	EXPECT_EQ( SaveThrough( pNode, value.Type(), value.Get() ), "" );
}

// Reads through the element accessor, so the caller need not care that the node stores its numbers
// packed.
std::vector<uint32_t> PackedBytes( Orvane3 *pNode )
{
	std::vector<uint32_t> bytes;
	for ( int i = 0; i < pNode->GetArrayCount(); ++i )
		bytes.push_back( uint32_t( pNode->GetArrayElement( i )->GetInt() ) );
	return bytes;
}

TEST( ValueDocument, ColoursKeepAlphaOnlyWhenItIsNotOpaque )
{
	struct Rgba
	{
		uint8_t c[ 4 ];
	};
	// Alpha 255 is dropped, leaving three packed components, and comes back as 255 on load.
	// Starting from 9, 9, 9, 9 shows that the alpha really is written and not just left alone.
	FreeNode node;
	SaveAs( ZVAL_COLOR_RGB, node.Get(), Rgba{ { 1, 2, 3, 255 } } );
	EXPECT_EQ( node->GetPackedCount(), 3u );
	Rgba back = LoadAs( ZVAL_COLOR_RGB, node.Get(), Rgba{ { 9, 9, 9, 9 } } );
	EXPECT_EQ( std::vector<int>( back.c, back.c + 4 ), ( std::vector<int>{ 1, 2, 3, 255 } ) );

	// Alpha 0 is the opposite extreme: it must be stored as a fourth component, or the colour
	// would come back opaque.
	SaveAs( ZVAL_COLOR_RGB, node.Get(), Rgba{ { 1, 2, 3, 0 } } );
	EXPECT_EQ( PackedBytes( node.Get() ), ( std::vector<uint32_t>{ 1, 2, 3, 0 } ) );

	// Three or four components make a colour; other counts give opaque black. Each integer keeps
	// its low 8 bits: 257 becomes 1, -1 becomes 255, 512 becomes 0 and 128 stays.
	struct Case
	{
		const char *m_pWhat;
		std::vector<int32_t> m_Ints; // set as a packed int array, unless m_pText
		const char *m_pText;
		std::vector<int> m_Expected;
	} cases[] = {
		{ "two integers", { 5, 6 }, nullptr, { 0, 0, 0, 255 } },
		{ "five integers", { 1, 2, 3, 4, 5 }, nullptr, { 0, 0, 0, 255 } },
		{ "low 8 bits", { 257, -1, 512, 128 }, nullptr, { 1, 255, 0, 128 } },
		{ "a text of three", {}, "10 20 30", { 10, 20, 30, 255 } },
		{ "no array", {}, "", { 0, 0, 0, 255 } },
	};
	for ( const Case &c : cases )
	{
		// The pointer decides, not the length: the empty text of the last row is still set as a
		// text, while the integer rows pass nullptr.
		if ( c.m_pText )
			node->SetString( c.m_pText );
		else
			node->SetInt32Array( int32_t( c.m_Ints.size() ), c.m_Ints.data() );
		back = LoadAs( ZVAL_COLOR_RGB, node.Get(), Rgba{ { 9, 9, 9, 9 } } );
		EXPECT_EQ( std::vector<int>( back.c, back.c + 4 ), c.m_Expected ) << c.m_pWhat;
	}
}

// The raw layout of a transform: three floats of position, one of scale, four of rotation. Get()
// turns it into a vector so that one comparison covers all eight.
struct Floats8
{
	float f[ 8 ];
	std::vector<float> Get() const { return std::vector<float>( f, f + 8 ); }
};

TEST( ValueDocument, TransformsFillInTheScale )
{
	FreeNode node;
	// Seven floats are a transform without a scale. A 1 is inserted at index 3 and the rotation
	// moves up by one, so 0.1 goes from index 3 to index 4.
	const float seven[] = { 1, 2, 3, 0.1f, 0.2f, 0.3f, 0.9f };
	node->SetFloat32Array( 7, seven );
	EXPECT_EQ( LoadAs( ZVAL_TRANSFORM, node.Get(), Floats8{} ).Get(), ( std::vector<float>{ 1, 2, 3, 1, 0.1f, 0.2f, 0.3f, 0.9f } ) );

	// Eight floats keep their places, but a scale of 0 is read as 1.
	const float eight[] = { 1, 2, 3, 0, 0.1f, 0.2f, 0.3f, 0.9f };
	node->SetFloat32Array( 8, eight );
	EXPECT_EQ( LoadAs( ZVAL_TRANSFORM, node.Get(), Floats8{} ).Get(), ( std::vector<float>{ 1, 2, 3, 1, 0.1f, 0.2f, 0.3f, 0.9f } ) );
	// A world-space transform has no such rule.
	EXPECT_EQ( LoadAs( ZVAL_TRANSFORM_WORLDSPACE, node.Get(), Floats8{} ).Get(), ( std::vector<float>{ 1, 2, 3, 0, 0.1f, 0.2f, 0.3f, 0.9f } ) );
	// The same seven floats fill a world-space transform strictly in order: 0.1 lands in the
	// scale's place and the last float is 0.
	node->SetFloat32Array( 7, seven );
	EXPECT_EQ( LoadAs( ZVAL_TRANSFORM_WORLDSPACE, node.Get(), Floats8{} ).Get(), ( std::vector<float>{ 1, 2, 3, 0.1f, 0.2f, 0.3f, 0.9f, 0 } ) );
	// A text of numbers is no seven-element array.
	node->SetString( "1 2 3 4 5 6 7" );
	// The numbers are placed in order with no scale inserted: 4 becomes the scale and the eighth
	// float is 0.
	EXPECT_EQ( LoadAs( ZVAL_TRANSFORM, node.Get(), Floats8{} ).Get(), ( std::vector<float>{ 1, 2, 3, 4, 5, 6, 7, 0 } ) );
}

TEST( ValueDocument, GameTimesEntityHandlesAndTheirInterfaces )
{
	FreeNode node;
	// 0.0 needs no interface and gives null; any other time requires one and gives null without it.
	TypedValue time( ZVAL_GAMETIME );
	time.Set( 0.0f );
	// The node holds a 1 before each save, so finding null afterwards proves that the save wrote
	// it.
	node->SetInt32( 1 );
	EXPECT_EQ( SaveThrough( node.Get(), time.Type(), time.Get(), Interfaces::None ), "" );
	EXPECT_TRUE( node->IsNull() );
	time.Set( 1.5f );
	node->SetInt32( 1 );
	EXPECT_EQ( SaveThrough( node.Get(), time.Type(), time.Get(), Interfaces::None ), kMissing + "IOV3TransferInterface_GameTime_Save" );
	EXPECT_TRUE( node->IsNull() );
	// A null node is 0.0 without asking anything; a text is parsed.
	time.Set( 7.0f );
	// Starting from 7.0 shows that the null node sets the time to 0.0 and does not merely leave
	// it.
	node->SetNull();
	EXPECT_EQ( LoadThrough( node.Get(), time.Type(), time.Get(), Interfaces::None ), "" );
	EXPECT_EQ( time.As<float>(), 0.0f );
	node->SetString( "2.5" );
	EXPECT_EQ( LoadAs( ZVAL_GAMETIME, node.Get(), 0.0f ), 2.5f );

	// The invalid entity handle is null and needs no interface to save, but loading it still asks for one.
	TypedValue handle( ZVAL_EHANDLE );
	EXPECT_EQ( handle.As<uint32_t>(), 0xFFFFFFFFu );
	node->SetInt32( 1 );
	EXPECT_EQ( SaveThrough( node.Get(), handle.Type(), handle.Get(), Interfaces::None ), "" );
	EXPECT_TRUE( node->IsNull() );
	handle.Set<uint32_t>( 5 );
	// The node is still null from the save above. Without the interface the old handle 5 survives
	// next to the error; with the no-operation interface, below, the same node gives the invalid
	// handle.
	EXPECT_EQ( LoadThrough( node.Get(), handle.Type(), handle.Get(), Interfaces::None ), kMissing + "IOV3TransferInterface_EHandle_Load" );
	EXPECT_EQ( handle.As<uint32_t>(), 5u );
	EXPECT_EQ( LoadAs( ZVAL_EHANDLE, node.Get(), uint32_t( 5 ) ), 0xFFFFFFFFu );
}

// A host's world-space interfaces: positions shift by 100 on the way out and back on the way in.
class ShiftingWorld final : public IOV3TransferInterface_Worldspace_Save, public IOV3TransferInterface_Worldspace_Load
{
public:
	Vector Shift( const Vector &v, float flBy ) { return Vector{ v.x + flBy, v.y, v.z }; }
	// One override answers both the save and the load interface, so it cannot tell which side is
	// calling. The direction comes from the sign of m_flBy alone.
	Vector ConvertVector( const Vector &v ) override { return Shift( v, m_flBy ); }
	CTransform ConvertTransform( const CTransform &t ) override
	{
		CTransform out = t;
		out.m_vPosition = Shift( t.m_vPosition, m_flBy );
		return out;
	}
	// Positive for saving. The test flips it to -100 before loading, so x goes from 1 to 101 and
	// back to 1.
	float m_flBy = 100.0f;
};

TEST( ValueDocument, WorldSpaceValuesGoThroughTheHostsInterfaces )
{
	ShiftingWorld world;
	FreeNode node;
	const Vector v{ 1, 2, 3 };
	{
		COV3TransferSaveContext ctx;
		// The object has two interface bases at different addresses; the cast selects the one that
		// belongs to the name being registered.
		ctx.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_WORLDSPACE_SAVE ), static_cast<IOV3TransferInterface_Worldspace_Save *>( &world ) );
		ctx.PushNode( node.Get() );
		ZeltoSaveTypedValueToOV3( CZeltoValueFullType( ZVAL_VEC3_WORLDSPACE ), &v, ctx );
		ctx.PopNode();
		EXPECT_TRUE( ctx.IsOk() );
	}
	// Looks at the stored numbers directly: a round trip alone would also succeed if neither
	// direction had called the interface.
	float saved[ 3 ];
	ZeltoParseFloatList( node.Get(), 3, saved );
	EXPECT_EQ( saved[ 0 ], 101.0f );
	{
		world.m_flBy = -100.0f;
		COV3TransferLoadContext ctx;
		ctx.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_WORLDSPACE_LOAD ), static_cast<IOV3TransferInterface_Worldspace_Load *>( &world ) );
		Vector back{ 0, 0, 0 };
		ctx.PushNode( node.Get() );
		ZeltoLoadTypedValueFromOV3( CZeltoValueFullType( ZVAL_VEC3_WORLDSPACE ), &back, ctx );
		ctx.PopNode();
		EXPECT_EQ( back, v );
	}
	// A save context that does not let world-space vectors go without an interface reports it.
	COV3TransferSaveContext strict;
	strict.m_bWorldspaceInterfaceOptional = 0;
	strict.PushNode( node.Get() );
	ZeltoSaveTypedValueToOV3( CZeltoValueFullType( ZVAL_VEC3_WORLDSPACE ), &v, strict );
	strict.PopNode();
	EXPECT_STREQ( strict.GetErrorString(), ( kMissing + "IOV3TransferInterface_Worldspace_Save" ).c_str() );
}

TEST( ValueDocument, HandlesOfThePointerSubtype )
{
	FreeNode node;
	// The invalid handle is written with the plain uint64 subtype. It still survives the round
	// trip, because a panel handle reads every node without the pointer subtype as invalid.
	SaveAs( ZVAL_LUMORA_PANEL_HANDLE, node.Get(), uint64_t( ZELTO_INVALID_HANDLE64 ) );
	EXPECT_EQ( node->GetSubtype(), OV3_SUBTYPE_UINT64 );
	EXPECT_EQ( LoadAs( ZVAL_LUMORA_PANEL_HANDLE, node.Get(), uint64_t( 3 ) ), ZELTO_INVALID_HANDLE64 );

	// Both handle types accept only integers of the pointer subtype, and a signed one keeps its
	// bits. For other nodes they differ: a panel handle becomes the invalid value, a particle
	// handle becomes 0. The starting value 3 shows that these are written.
	struct Case
	{
		const char *m_pWhat;
		void ( *m_pfnMake )( Orvane3 * );
		uint64_t m_nPanel;
		uint64_t m_nParticle;
	} cases[] = {
		{ "uint of subtype 27", []( Orvane3 *p ) { p->SetUInt64( 0xAB, OV3_SUBTYPE_POINTER ); }, 0xAB, 0xAB },
		{ "int of subtype 27", []( Orvane3 *p ) { p->SetInt64( -2, OV3_SUBTYPE_POINTER ); }, uint64_t( -2 ), uint64_t( -2 ) },
		{ "plain int", []( Orvane3 *p ) { p->SetInt32( 5 ); }, ZELTO_INVALID_HANDLE64, 0 },
		{ "plain uint", []( Orvane3 *p ) { p->SetUInt64( 5 ); }, ZELTO_INVALID_HANDLE64, 0 },
		{ "text", []( Orvane3 *p ) { p->SetString( "171" ); }, ZELTO_INVALID_HANDLE64, 0 },
		{ "null", []( Orvane3 *p ) { p->SetNull(); }, ZELTO_INVALID_HANDLE64, 0 },
	};
	for ( const Case &c : cases )
	{
		c.m_pfnMake( node.Get() );
		EXPECT_EQ( LoadAs( ZVAL_LUMORA_PANEL_HANDLE, node.Get(), uint64_t( 3 ) ), c.m_nPanel ) << c.m_pWhat;
		EXPECT_EQ( LoadAs( ZVAL_PARTICLE_EHANDLE, node.Get(), uint64_t( 3 ) ), c.m_nParticle ) << c.m_pWhat;
	}

	// Opaque and test handles: a null node keeps the value.
	node->SetNull();
	// Unlike the two handle types above, which reset themselves on a null node, these leave the 9
	// in place.
	EXPECT_EQ( LoadAs( ZVAL_OPAQUE_HANDLE, node.Get(), uint32_t( 9 ) ), 9u );
	EXPECT_EQ( LoadAs( ZVAL_TEST_HANDLE, node.Get(), uint32_t( 9 ) ), 9u );
	node->SetInt32( 12 );
	EXPECT_EQ( LoadAs( ZVAL_TEST_HANDLE, node.Get(), uint32_t( 9 ) ), 12u );
}

// Raw view of a guid value: the number that the form carries, then 12 bytes that it does not.
struct Guid
{
	uint64_t m_nNumber;
	uint32_t m_nRest[ 3 ];
};

TEST( ValueDocument, SoundEventGuidsReadTheirNumberFromAnyNode )
{
	// Integers keep their bits, so -1 sets all 64. Doubles are truncated, 3.9 to 3; negative, too
	// large and NaN ones give 0. The text is the largest 64-bit number, which a detour through
	// double could not hold exactly. The pointer subtype, the one form that panel handles accept,
	// gives 0 here.
	struct Case
	{
		const char *m_pWhat;
		void ( *m_pfnMake )( Orvane3 * );
		uint64_t m_nExpected;
	} cases[] = {
		{ "null", []( Orvane3 *p ) { p->SetNull(); }, 0 },
		{ "bool", []( Orvane3 *p ) { p->SetBool( true ); }, 1 },
		{ "int", []( Orvane3 *p ) { p->SetInt64( -1 ); }, ~0ull },
		{ "uint", []( Orvane3 *p ) { p->SetUInt64( 1ull << 63 ); }, 1ull << 63 },
		{ "pointer", []( Orvane3 *p ) { p->SetUInt64( 5, OV3_SUBTYPE_POINTER ); }, 0 },
		{ "double", []( Orvane3 *p ) { p->SetDouble( 3.9 ); }, 3 },
		{ "negative double", []( Orvane3 *p ) { p->SetDouble( -3.0 ); }, 0 },
		{ "huge double", []( Orvane3 *p ) { p->SetDouble( 1e30 ); }, 0 },
		{ "NaN", []( Orvane3 *p ) { p->SetDouble( std::nan( "" ) ); }, 0 },
		{ "text", []( Orvane3 *p ) { p->SetString( "18446744073709551615" ); }, ~0ull },
		{ "bad text", []( Orvane3 *p ) { p->SetString( "x1" ); }, 0 },
		{ "array", []( Orvane3 *p ) { p->SetArrayCount( 2 ); }, 0 },
		{ "table", []( Orvane3 *p ) { p->MakeEmptyTable(); }, 0 },
	};
	FreeNode node;
	for ( const Case &c : cases )
	{
		c.m_pfnMake( node.Get() );
		const Guid back = LoadAs( ZVAL_SNDEVT_GUID, node.Get(), Guid{ 77, { 1, 2, 3 } } );
		EXPECT_EQ( back.m_nNumber, c.m_nExpected ) << c.m_pWhat;
		// The OR is 0 only if all three words are. They started as 1, 2, 3, so the load has to
		// clear the part it has no data for.
		EXPECT_EQ( back.m_nRest[ 0 ] | back.m_nRest[ 1 ] | back.m_nRest[ 2 ], 0u ) << c.m_pWhat;
	}
	// Only the number is saved.
	SaveAs( ZVAL_SNDEVT_GUID, node.Get(), Guid{ 0x99, { 1, 2, 3 } } );
	EXPECT_EQ( node->GetType(), OV3_TYPE_UINT );
	EXPECT_EQ( node->GetPayload(), 0x99u );
	COV3TransferSaveContext ctx;
	node->SetInt32( 1 );
	// A null pointer in place of the guid writes null over the 1 set just before. The node is
	// passed directly, so nothing is pushed on the context.
	ZeltoSaveSndEvtGuidToOV3( ctx, nullptr, node.Get() );
	EXPECT_TRUE( node->IsNull() );
}

TEST( ValueDocument, TextsNamesAndResources )
{
	ResourceWorld world;
	FreeNode node;
	// Strings take the node's text form; a node without one empties them.
	node->SetInt32( 42 );
	TypedValue text( ZVAL_STRING );
	// Old content that must be gone after the load, whether the node has a text form or not.
	text.As<CUtlString>().Set( "old" );
	EXPECT_EQ( LoadThrough( node.Get(), text.Type(), text.Get() ), "" );
	EXPECT_STREQ( text.Text(), "42" );
	node->MakeEmptyTable();
	LoadThrough( node.Get(), text.Type(), text.Get() );
	EXPECT_STREQ( text.Text(), "" );
	// A missing text saves as the empty text.
	SaveThrough( node.Get(), text.Type(), text.Get() );
	EXPECT_TRUE( node->IsString() );
	EXPECT_STREQ( node->GetString(), "" );

	// Resource names are normalised when read; entity names interned.
	node->SetString( "Materials\\Stone.VMAT" );
	TypedValue name( ZVAL_RESOURCE_NAME );
	LoadThrough( node.Get(), name.Type(), name.Get() );
	EXPECT_STREQ( name.As<CResourceNameBuffer>().Get(), "materials/stone.vmat" );
	EXPECT_NE( name.As<CResourceNameBuffer>().m_nNameHash, 0u );
	node->SetString( "Door_Number_1" );
	EXPECT_EQ( LoadAs( ZVAL_ENTITY_NAME, node.Get(), CGlobalSymbol() ), _MakeGlobalSymbol( "door_number_1" ) );

	// A resource: an empty text clears the handle without asking; a name is resolved through the interface.
	ResourceBinding_t *pBinding = world.Add( "models/sample.vmdl" );
	TypedValue resource( ZVAL_RESOURCE );
	// The handle is bound first so that the empty text has something to clear; passing no
	// interfaces proves that clearing asks for none.
	resource.As<CStrongHandle>().AssignBinding( pBinding );
	node->SetString( "" );
	EXPECT_EQ( LoadThrough( node.Get(), resource.Type(), resource.Get(), Interfaces::None ), "" );
	EXPECT_TRUE( resource.As<CStrongHandle>().IsNull() );
	// The spelling differs in case from the added resource, yet must lead to the same binding.
	node->SetStringWithSubtype( "MODELS/sample.vmdl", OV3_SUBTYPE_STRING_RESOURCE );
	EXPECT_EQ( LoadThrough( node.Get(), resource.Type(), resource.Get() ), "" );
	EXPECT_EQ( resource.As<CStrongHandle>().GetBinding(), pBinding );
	// A null handle saves as the empty text.
	resource.As<CStrongHandle>().Release();
	SaveThrough( node.Get(), resource.Type(), resource.Get() );
	EXPECT_EQ( node->GetSubtype(), OV3_SUBTYPE_STRING_RESOURCE );
	EXPECT_STREQ( node->GetString(), "" );
}

TEST( ValueDocument, CheckedNumbersReportTheirConversionsToTheContext )
{
	// Only a characteristic part of each message is listed, because the reported text may go on,
	// for instance with the value returned instead. The inputs cover unreadable text, numbers out
	// of the target's range, a pointer, and a node kind that holds no number.
	struct Case
	{
		ZeltoValueType_t m_nType;
		void ( *m_pfnMake )( Orvane3 * );
		const char *m_pFragment;
	} cases[] = {
		{ ZVAL_INT, []( Orvane3 *p ) { p->SetString( "abc" ); }, "Failed to parse \"abc\" as int32" },
		{ ZVAL_INT, []( Orvane3 *p ) { p->SetDouble( 1e20 ); }, "loses value information" },
		{ ZVAL_FLOAT, []( Orvane3 *p ) { p->SetUInt64( 1, OV3_SUBTYPE_POINTER ); }, "Pointers cannot be used as numeric values" },
		{ ZVAL_TYPESAFE_INT64, []( Orvane3 *p ) { p->MakeEmptyTable(); }, "Unsupported OV3 basic type 'table' (9)!" },
		{ ZVAL_OPAQUE_HANDLE, []( Orvane3 *p ) { p->SetInt32( -1 ); }, "loses value information" },
	};
	for ( const Case &c : cases )
	{
		FreeNode node;
		c.m_pfnMake( node.Get() );
		TypedValue value( c.m_nType );
		const std::string errors = LoadThrough( node.Get(), value.Type(), value.Get() );
		EXPECT_NE( errors.find( c.m_pFragment ), std::string::npos ) << errors;
	}
}

// ---- Arrays ----

TEST( ValueDocument, ArraysWriteEveryElementAndReadIntoAPrivateBlock )
{
	const CZeltoValueFullType ints = ArrayOf( ZVAL_INT );
	FreeNode node;
	TypedValue empty( ints );
	// The temporary vector lives until the end of the statement, so its data is valid during the
	// call.
	node->SetFloat32Array( 3, std::vector<float>{ 1, 2, 3 }.data() ); // replaced, not kept
	SaveThrough( node.Get(), ints, empty.Get() );
	EXPECT_EQ( node->GetType(), OV3_TYPE_ARRAY );
	EXPECT_EQ( node->GetArrayCount(), 0 );

	// Loading an empty array or a node that is no array leaves a private block of count 0.
	for ( bool bArray : { true, false } )
	{
		TypedValue value( ints ), other( ints );
		FillInts( value.Get(), ints, { 4, 5 } );
		// After this copy both values refer to one block. The load has to detach before it empties
		// its own, otherwise the other value would lose its 4,5 too.
		ZeltoCopyTypedValue( ints, value.Get(), other.Get() ); // shared
		if ( !bArray )
			node->SetString( "not an array" );
		LoadThrough( node.Get(), ints, value.Get() );
		ASSERT_NE( value.Block(), nullptr );
		EXPECT_NE( value.Block(), other.Block() );
		EXPECT_EQ( ZeltoTypedArray_GetCount( value.Block() ), 0 );
		EXPECT_EQ( IntsOf( other.Block() ), "4,5" );
	}

	// A packed array of numbers reads element by element.
	const int32_t values[] = { 7, -8, 9 };
	node->SetInt32Array( 3, values );
	TypedValue value( ints );
	LoadThrough( node.Get(), ints, value.Get() );
	EXPECT_EQ( IntsOf( value.Block() ), "7,-8,9" );

	// Arrays of arrays of variants go through the nested forms and back.
	CZeltoValueFullType nested( ZVAL_ARRAY );
	// Constructing with ZVAL_ARRAY already provides an element type object, which is filled in
	// here to make an array of arrays of variants.
	nested.m_pElementType->CopyFrom( ArrayOf( ZVAL_VARIANT ) );
	TypedValue outer( nested ), back( nested );
	// Only the second of the two inner arrays is filled: an int, a text and a variant left unset.
	// The first stays empty and must be saved as an array of count 0, not skipped.
	ZeltoTypedArrayHeader_t *pOuter = ZeltoTypedArray_MakeUnique( &outer.Block(), nested );
	ZeltoTypedArray_Resize( pOuter, nested, 2 );
	const CZeltoValueFullType variants = ArrayOf( ZVAL_VARIANT );
	void *pInner = ZeltoTypedArray_GetElement( pOuter, nested, 1 );
	ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &ArrayValue( pInner ), variants );
	ZeltoTypedArray_Resize( pBlock, variants, 3 );
	static_cast<CZeltoVariant *>( ZeltoTypedArray_GetElement( pBlock, variants, 0 ) )->SetInt( 3 );
	static_cast<CZeltoVariant *>( ZeltoTypedArray_GetElement( pBlock, variants, 1 ) )->SetString( "three" );
	EXPECT_EQ( SaveThrough( node.Get(), nested, outer.Get() ), "" );
	ASSERT_EQ( node->GetArrayCount(), 2 );
	EXPECT_EQ( node->GetArrayElement( 0 )->GetArrayCount(), 0 );
	// Second inner array, third variant, first entry: the form of a variant is itself an array
	// that starts with the name of its type, here that of the unset variant.
	EXPECT_STREQ( node->GetArrayElement( 1 )->GetArrayElement( 2 )->GetArrayElement( 0 )->GetString(), "ZVAL_VOID" );
	EXPECT_EQ( LoadThrough( node.Get(), nested, back.Get() ), "" );
	EXPECT_TRUE( ZeltoTypedValuesEqual( nested, outer.Get(), back.Get() ) );
}

// ---- Depth ----

TEST( ValueDocument, NestedFormsStopAtTheDepthLimit )
{
	// 62 enclosing nodes and the value's own node: entering that node again for the nested form makes depth 64.
	std::vector<FreeNode> outer( 62 );
	FreeNode node;
	CZeltoVariant variant;
	variant.SetInt( 1 );
	const uint64_t nGuid[ 3 ] = { 5, 0, 0 };
	struct Case
	{
		ZeltoValueType_t m_nType;
		const void *m_pValue;
	} cases[] = { { ZVAL_VARIANT, &variant }, { ZVAL_SNDEVT_GUID, nGuid } };
	for ( const Case &c : cases )
	{
		const CZeltoValueFullType type( c.m_nType );
		COV3TransferSaveContext save;
		for ( FreeNode &n : outer )
			save.PushNode( n.Get() );
		save.PushNode( node.Get() );
		ZeltoSaveTypedValueToOV3( type, c.m_pValue, save );
		save.PopNode();
		// Only the 62 outer nodes remain after the pop, so the refused entry left nothing behind
		// on the stack. An unbalanced push would show up here as a wrong depth.
		EXPECT_EQ( save.GetDepth(), 62 );
		EXPECT_STREQ( save.GetErrorString(), "Stack depth limit hit (64)" );
		EXPECT_TRUE( node->IsNull() );

		// Reading at that depth reports the same and leaves the value alone.
		TypedValue value( type );
		// The value starts as the sample and the node gets a different content. A guid read
		// despite the limit would become 9 instead of staying 5.
		ZeltoCopyTypedValue( type, c.m_pValue, value.Get() );
		node->SetInt32( 9 );
		COV3TransferLoadContext load;
		for ( FreeNode &n : outer )
			load.PushNode( n.Get() );
		load.PushNode( node.Get() );
		ZeltoLoadTypedValueFromOV3( type, value.Get(), load );
		load.PopNode();
		EXPECT_STREQ( load.GetErrorString(), "Stack depth limit hit (64)" );
		EXPECT_TRUE( ZeltoTypedValuesEqual( type, c.m_pValue, value.Get() ) );
	}
}

// ---- Named value stores ----

struct NamedStoreFixture : ::testing::Test
{
	// Builds six values in one block of storage, described by parallel arrays where index i means
	// the same value in each, and a document whose members fit them only in part.
	NamedStoreFixture()
	{
		const char *pNames[] = { "Health", "Speed", "Label", "Absent", "NullMember", "" };
		const ZeltoValueType_t types[] = { ZVAL_INT, ZVAL_FLOAT, ZVAL_STRING, ZVAL_INT, ZVAL_OPAQUE_HANDLE, ZVAL_INT };
		// The text at offset 8 has 8 bytes up to the next value; the others take 4 each, so the
		// storage must reach at least to byte 28.
		const uint16_t offsets[] = { 0, 4, 8, 16, 20, 24 };
		for ( int i = 0; i < kCount; ++i )
		{
			m_Names[ i ].Set( pNames[ i ] );
			m_Types[ i ].SetType( types[ i ] );
			m_Offsets[ i ] = offsets[ i ];
			// Loading and destroying both work on constructed values, so each slot gets its
			// default before anything else touches it.
			ZeltoInitDefaultValue( types[ i ], At( i ) );
		}
		// Markers 11, 12 and 13 sit in the three values that no load may change: one without a
		// member, one with a null member and one with an empty name.
		Int( 3 ) = 11;
		Int( 5 ) = 13;
		*static_cast<uint32_t *>( At( 4 ) ) = 12;
		// The store refers to the fixture's own arrays and storage, so it is usable only as long
		// as the fixture lives.
		m_Store = ZeltoNamedValueStore_t{ kCount, m_Names, m_Types, m_Offsets, m_Storage.Get() };

		auto member = [ & ]( const char *pName ) { return m_Document->InsertMember( COV3MemberName::FromText( pName ) ); };
		// The members are spelled in another case than the stored names, so they are found only if
		// the lookup ignores case.
		member( "speed" )->SetDouble( 2.5 );
		member( "HEALTH" )->SetInt32( 100 );
		member( "label" )->SetString( "a label" );
		member( "nullmember" );
		member( "" )->SetInt32( 99 ); // the empty name's key is 0, not this member's token
		member( "unrelated" )->SetInt32( 1 );
	}
	~NamedStoreFixture() override
	{
		// Ends what the constructor began, the text's memory included. This body runs before the
		// members are destroyed, so storage, types and offsets are still valid.
		for ( int i = 0; i < kCount; ++i )
			ZeltoDestroyTypedValue( m_Types[ i ], At( i ) );
	}

	void *At( int i ) { return static_cast<char *>( m_Storage.Get() ) + m_Offsets[ i ]; }
	int32_t &Int( int i ) { return *static_cast<int32_t *>( At( i ) ); }
	// Loads the store from the node and returns the error text, empty if all went well. The result
	// is a string of its own because the context that holds the text ends with this call.
	std::string Load( Orvane3 *pNode, const char *pPath = nullptr )
	{
		COV3TransferLoadContext ctx;
		if ( pPath )
			ctx.PushPathText( pPath );
		ctx.PushNode( pNode );
		ZeltoLoadNamedValuesFromOV3( m_Store, ctx );
		ctx.PopNode();
		// Node pushes must balance even after errors. The path text is never popped, and the depth
		// is still 0, so it does not count as a level.
		EXPECT_EQ( ctx.GetDepth(), 0 );
		return ctx.GetErrorString();
	}

	// Must match the length of the three lists in the constructor, which are indexed up to this
	// count.
	static constexpr int kCount = 6;
	COV3MemberNameWithStorage m_Names[ kCount ];
	CZeltoValueFullType m_Types[ kCount ];
	uint16_t m_Offsets[ kCount ];
	Slot m_Storage;
	ZeltoNamedValueStore_t m_Store;
	FreeNode m_Document;
};

TEST_F( NamedStoreFixture, ReadsEveryValueFromTheMemberOfItsName )
{
	EXPECT_EQ( Load( m_Document.Get() ), "" );
	EXPECT_EQ( Int( 0 ), 100 );
	EXPECT_EQ( *static_cast<float *>( At( 1 ) ), 2.5f );
	EXPECT_STREQ( static_cast<CUtlString *>( At( 2 ) )->Get(), "a label" );
	EXPECT_EQ( Int( 3 ), 11 );                             // no member
	EXPECT_EQ( *static_cast<uint32_t *>( At( 4 ) ), 12u ); // a null member
	EXPECT_EQ( Int( 5 ), 13 );                             // an empty name
}

TEST_F( NamedStoreFixture, ANodeThatIsNoTableChangesNothing )
{
	FreeNode node;
	// With no table to search, every value keeps what the constructor gave it: defaults in the
	// first slots and the marker 11.
	node->SetInt32( 5 );
	EXPECT_EQ( Load( node.Get() ), "" );
	EXPECT_EQ( Int( 0 ), 0 );
	EXPECT_STREQ( static_cast<CUtlString *>( At( 2 ) )->Get(), "" );
	EXPECT_EQ( Int( 3 ), 11 );
}

TEST_F( NamedStoreFixture, ErrorsCarryTheSurroundingPathOnly )
{
	m_Document->FindMember( COV3MemberName::FromText( "health" ) )->SetString( "lots" );
	// The prefix is the path pushed by the caller; the name of the failing member is not added to
	// it. The failed parse stores 0 and does not stop the load with an exception or a changed
	// depth.
	EXPECT_EQ( Load( m_Document.Get(), "m_Values" ), "m_Values: Failed to parse \"lots\" as int32 (returning 0)" );
	EXPECT_EQ( Int( 0 ), 0 );
}

} // namespace
