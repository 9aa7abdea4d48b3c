// The document text encoding: the canonical text of every kind of node, and round trips that keep every type,
// subtype, packed kind, value flag, bit pattern, text byte and member name.
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/documents/ov3.h"
#include "kovo0/ov3_file.h"
#include "ov3_codec_support.h"
#include "ov3_compare.h"
#include "ov3_testing.h"
#include "testkit.h"

using namespace ov3test;

namespace
{

// A builder fills the node it is handed. RoundTrip calls it on the untouched root of a new arena,
// so a builder that sets nothing would leave that root as the arena made it.
typedef std::function<void( Orvane3 * )> Builder_t;

// Builds a document, saves it, loads the text into a second arena and compares node for node. Returns the text.
std::string RoundTrip( const Builder_t &build )
{
	// Source and copy live in two separate arenas, so the loaded nodes come from the text alone.
	// The checks are EXPECTs, which lets the function go on after a mismatch and still return the
	// body for the caller to compare.
	COV3Arena source;
	build( source.Root() );
	const std::string body = SaveBody( source.Root() );
	COV3Arena loaded;
	LoadBody( loaded, body );
	EXPECT_TRUE( SameDocument( source.Root(), loaded.Root() ) ) << body;
	// Saving the loaded copy must give the same bytes, so canonical text is a fixed point of load
	// and save. This second check works on text and not through SameDocument, so it can show a
	// difference the node comparison passes over.
	EXPECT_EQ( SaveBody( loaded.Root() ), body );
	return body;
}

// Turns plain numbers into the raw element bytes of one packed kind and hands them to the node.
// Doubles can carry the numbers of the tables below because a double holds each 8, 16 and 32-bit
// integer exactly. At most 31 values fit the buffer, which is sized for 31 elements of 8 bytes.
void PackedOf( Orvane3 *p, uint8_t nType, std::initializer_list<double> values, uint8_t nSubtype = OV3_SUBTYPE_ARRAY )
{
	// nType has to be one of the packed types, since the row looked up here is used at once for
	// the element width.
	const OV3PackedKind_t *pKind = OV3GetPackedKind( nType );
	uint8_t raw[ 31 * 8 ] = {};
	int i = 0;
	for ( double v : values )
	{
		// Slots are spaced by the element width of the kind: for 2-byte elements the value with
		// index 3 lands at byte 6. After the loop i is the number of values, which becomes the
		// element count.
		uint8_t *pSlot = raw + i++ * pKind->m_nElementBytes;
		// The two float kinds are picked by type before the width is looked at, because a float
		// element is as wide as a 32-bit integer and would otherwise be stored as an integer.
		if ( nType == OV3_TYPE_ARRAY_FLOAT32 )
		{
			// Narrowing undoes the widening in the caller: double( 0.1f ) comes back as exactly
			// 0.1f, so the array holds that float and its text is 0.1.
			const float f = float( v );
			memcpy( pSlot, &f, 4 );
		}
		else if ( nType == OV3_TYPE_ARRAY_FLOAT64 )
		{
			memcpy( pSlot, &v, 8 );
		}
		else if ( pKind->m_nElementBytes == 2 )
		{
			const int16_t n = int16_t( v );
			memcpy( pSlot, &n, 2 );
		}
		else if ( pKind->m_nElementBytes == 4 )
		{
			const int32_t n = int32_t( v );
			memcpy( pSlot, &n, 4 );
		}
		else
		{
			*pSlot = uint8_t( v );
		}
	}
	// ASSERT_TRUE leaves the function by a plain return, so it compiles only in functions that
	// return void. Giving this helper a result would mean another kind of check here.
	ASSERT_TRUE( p->SetPackedArray( nType, i, raw, nSubtype ) );
}

// Callers use this on nodes that were not made tables first: the insert itself turns the node into
// one. That is why calls can be nested, as with "_9" and "inner" below. A member that is inserted
// and not set afterwards is null.
Orvane3 *Member( Orvane3 *pTable, const char *pName ) { return pTable->InsertMember( N( pName ) ); }

// Copies the bits instead of converting the number. BitsToDouble( 1 ) is the smallest subnormal,
// written 5e-324, where a conversion would give 1.0.
double BitsToDouble( uint64_t n ) { return std::bit_cast<double>( n ); }

} // namespace

// One row per kind of node: the text the writer gives, which must also load back to the same node.
TEST( OV3TextEncoding, CanonicalTextOfEveryKindOfNode )
{
	// The rows show when a subtype gets its word and when its number. For INT16, -32768 fits and
	// gives "i16 -32768", while 40000 does not and gives "<18> 40000". A subtype that disagrees
	// with the signedness of the node is a number too: an unsigned 7 with the INT64 subtype is
	// "<22> 7u", where the u keeps the node unsigned.
	struct Case
	{
		// A std::string and not a C string because the rows on line width put their text together
		// from repeated letters at run time.
		std::string m_pExpected;
		Builder_t m_Build;
	} cases[] = {
		{ "null", []( Orvane3 *p ) { p->SetNull(); } },
		{ "invalid", []( Orvane3 *p ) { p->SetTypeAndSubtype( OV3_TYPE_INVALID, 0 ); } },
		{ "true", []( Orvane3 *p ) { p->SetBool( true ); } },
		{ "false", []( Orvane3 *p ) { p->SetBool( false ); } },
		{ "-5", []( Orvane3 *p ) { p->SetInt64( -5 ); } },
		{ "-9223372036854775808", []( Orvane3 *p ) { p->SetInt64( INT64_MIN ); } },
		{ "9223372036854775807", []( Orvane3 *p ) { p->SetInt64( INT64_MAX ); } },
		{ "5u", []( Orvane3 *p ) { p->SetUInt64( 5 ); } },
		{ "18446744073709551615u", []( Orvane3 *p ) { p->SetUInt64( UINT64_MAX ); } },
		{ "i16 -32768", []( Orvane3 *p ) { p->SetInt64( -32768, OV3_SUBTYPE_INT16 ); } },
		{ "<18> 40000", []( Orvane3 *p ) { p->SetInt64( 40000, OV3_SUBTYPE_INT16 ); } },
		{ "i32 -7", []( Orvane3 *p ) { p->SetInt32( -7 ); } },
		{ "<20> 4294967296", []( Orvane3 *p ) { p->SetInt64( 4294967296ll, OV3_SUBTYPE_INT32 ); } },
		{ "u8 255", []( Orvane3 *p ) { p->SetUInt64( 255, OV3_SUBTYPE_UINT8 ); } },
		{ "<17> 256u", []( Orvane3 *p ) { p->SetUInt64( 256, OV3_SUBTYPE_UINT8 ); } },
		{ "u32 4294967295", []( Orvane3 *p ) { p->SetUInt64( UINT32_MAX, OV3_SUBTYPE_UINT32 ); } },
		{ "ptr 140737488355328", []( Orvane3 *p ) { p->SetUInt64( 140737488355328ull, OV3_SUBTYPE_POINTER ); } },
		{ "<22> 7u", []( Orvane3 *p ) { p->SetUInt64( 7, OV3_SUBTYPE_INT64 ); } },
		{ "<23> 7", []( Orvane3 *p ) { p->SetInt64( 7, OV3_SUBTYPE_UINT64 ); } },
		{ "1.5", []( Orvane3 *p ) { p->SetDouble( 1.5 ); } },
		{ "100.0", []( Orvane3 *p ) { p->SetDouble( 100.0 ); } },
		{ "-0.0", []( Orvane3 *p ) { p->SetDouble( -0.0 ); } },
		{ "1e+300", []( Orvane3 *p ) { p->SetDouble( 1e300 ); } },
		{ "0.1", []( Orvane3 *p ) { p->SetDouble( 0.1 ); } },
		{ "5e-324", []( Orvane3 *p ) { p->SetDouble( BitsToDouble( 1 ) ); } },
		{ "inf", []( Orvane3 *p ) { p->SetDouble( HUGE_VAL ); } },
		{ "-inf", []( Orvane3 *p ) { p->SetDouble( -HUGE_VAL ); } },
		{ "nan", []( Orvane3 *p ) { p->SetDouble( BitsToDouble( 0x7ff8000000000000ull ) ); } },
		{ "nan(0xfff8000000000000)", []( Orvane3 *p ) { p->SetDouble( BitsToDouble( 0xfff8000000000000ull ) ); } },
		{ "nan(0x7ff0000000000001)", []( Orvane3 *p ) { p->SetDouble( BitsToDouble( 0x7ff0000000000001ull ) ); } },
		{ "f32 0.1", []( Orvane3 *p ) { p->SetFloat( 0.1f ); } },
		{ "f32 16777216", []( Orvane3 *p ) { p->SetFloat( 16777216.0f ); } },
		{ "f32 -inf", []( Orvane3 *p ) { p->SetFloat( -HUGE_VALF ); } },
		{ "<24> 0.1", []( Orvane3 *p ) { p->SetDouble( 0.1, OV3_SUBTYPE_FLOAT32 ); } },
		{ "<24> 1e+300", []( Orvane3 *p ) { p->SetDouble( 1e300, OV3_SUBTYPE_FLOAT32 ); } },
		{ "\"abc\"", []( Orvane3 *p ) { p->SetString( "abc" ); } },
		{ "\"\"", []( Orvane3 *p ) { p->SetString( "" ); } },
		{ "\"a longer text, owned\"", []( Orvane3 *p ) { p->SetString( "a longer text, owned" ); } },
		{ "\"interned text\"", []( Orvane3 *p ) { p->SetStringInterned( "interned text" ); } },
		{ "\"q\\\"b\\\\n\\nt\\tr\\r\\x01\\x7f\xc3\xa9\"", []( Orvane3 *p ) { p->SetString( "q\"b\\n\nt\tr\r\x01\x7f\xc3\xa9" ); } },
		{ "resource \"models/a.vmdl\"", []( Orvane3 *p ) { p->SetStringWithSubtype( "models/a.vmdl", OV3_SUBTYPE_STRING_RESOURCE ); } },
		{ "resource_name \"x\"", []( Orvane3 *p ) { p->SetStringWithSubtype( "x", OV3_SUBTYPE_STRING_RESOURCE_NAME ); } },
		{ "sound_event \"beep\"", []( Orvane3 *p ) { p->SetStringWithSubtype( "beep", OV3_SUBTYPE_STRING_SOUND_EVENT ); } },
		{ "entity_name \"door\"", []( Orvane3 *p ) { p->SetStringWithSubtype( "door", OV3_SUBTYPE_STRING_ENTITY_NAME ); } },
		{ "<3> \"x\"", []( Orvane3 *p ) { p->SetStringWithSubtype( "x", 3 ); } },
		{ "blob \"\"", []( Orvane3 *p ) { p->SetBlob( nullptr, 0 ); } },
		{ "blob \"00ff10\"", []( Orvane3 *p ) { p->SetBlob( "\x00\xff\x10", 3 ); } },
		{ "<77> blob \"41\"", []( Orvane3 *p ) { p->SetBlob( "A", 1, 77 ); } },
		{ "{}", []( Orvane3 *p ) { p->MakeEmptyTable(); } },
		{ "[]", []( Orvane3 *p ) { p->SetArrayCount( 0 ); } },
		{ "[1, 2.5, true, null, 3u, i32 4]",
		  []( Orvane3 *p ) {
			  p->ArrayAddToTail()->SetInt64( 1 );
			  p->ArrayAddToTail()->SetDouble( 2.5 );
			  p->ArrayAddToTail()->SetBool( true );
			  // An element that is added and not set is null, which accounts for the fourth entry
			  // of the expected text.
			  p->ArrayAddToTail();
			  p->ArrayAddToTail()->SetUInt64( 3 );
			  p->ArrayAddToTail()->SetInt32( 4 );
		  } },
		{ "[\"a\", 1, \"b\"]",
		  []( Orvane3 *p ) {
			  p->ArrayAddToTail()->SetString( "a" );
			  p->ArrayAddToTail()->SetInt64( 1 );
			  p->ArrayAddToTail()->SetString( "b" );
		  } },
		{ "[\n\t\"" + std::string( 37, 'x' ) + "\"\n\t\"" + std::string( 37, 'y' ) + "\"\n]",
		  []( Orvane3 *p ) {
			  // On one line this array would take 82 characters: two quoted texts of 39, two
			  // brackets, and a comma with a blank. That is too wide, so each element goes on its
			  // own line, indented by a tab and without commas.
			  p->ArrayAddToTail()->SetString( std::string( 37, 'x' ).c_str() );
			  p->ArrayAddToTail()->SetString( std::string( 37, 'y' ).c_str() );
		  } },
		{ "[\"" + std::string( 36, 'x' ) + "\", \"" + std::string( 36, 'y' ) + "\"]",
		  []( Orvane3 *p ) {
			  // One letter less in each text makes the line exactly 80 characters, and it stays
			  // whole. Together with the row above this pins the width limit, so a change of the
			  // limit in the writer shows up here.
			  p->ArrayAddToTail()->SetString( std::string( 36, 'x' ).c_str() );
			  p->ArrayAddToTail()->SetString( std::string( 36, 'y' ).c_str() );
		  } },
		{ "[\n\t\"a\"\n\t{}\n]",
		  []( Orvane3 *p ) {
			  // The one-line form would be short, but a table among the elements, even an empty
			  // one, puts each element on a line of its own.
			  p->ArrayAddToTail()->SetString( "a" );
			  p->ArrayAddToTail()->MakeEmptyTable();
		  } },
		{ "f32[1, 2.5, -3, 0.1]", []( Orvane3 *p ) { PackedOf( p, OV3_TYPE_ARRAY_FLOAT32, { 1, 2.5, -3, double( 0.1f ) } ); } },
		{ "f32[]", []( Orvane3 *p ) { PackedOf( p, OV3_TYPE_ARRAY_FLOAT32, {} ); } },
		{ "f64[0.1, -1e-300]", []( Orvane3 *p ) { PackedOf( p, OV3_TYPE_ARRAY_FLOAT64, { 0.1, -1e-300 } ); } },
		{ "i16[-32768, 32767]", []( Orvane3 *p ) { PackedOf( p, OV3_TYPE_ARRAY_INT16, { -32768, 32767 } ); } },
		{ "i32[-2147483648, 2147483647]", []( Orvane3 *p ) { PackedOf( p, OV3_TYPE_ARRAY_INT32, { -2147483648.0, 2147483647 } ); } },
		{ "u8[0, 255, 7]", []( Orvane3 *p ) { PackedOf( p, OV3_TYPE_ARRAY_UINT8_INLINE, { 0, 255, 7 } ); } },
		{ "i16p[-1, 2, 3, 4]", []( Orvane3 *p ) { PackedOf( p, OV3_TYPE_ARRAY_INT16_INLINE, { -1, 2, 3, 4 } ); } },
		{ "color u8[255, 128, 0]", []( Orvane3 *p ) { PackedOf( p, OV3_TYPE_ARRAY_UINT8_INLINE, { 255, 128, 0 }, OV3_SUBTYPE_ARRAY_COLOR ); } },
		{ "transform f32[1, 2, 3, 0, 0, 0, 1, 1]",
		  []( Orvane3 *p ) { PackedOf( p, OV3_TYPE_ARRAY_FLOAT32, { 1, 2, 3, 0, 0, 0, 1, 1 }, OV3_SUBTYPE_ARRAY_TRANSFORM ); } },
		{ "color [1, 2]",
		  []( Orvane3 *p ) {
			  // The type and subtype are set first and must outlast the appends that follow. The
			  // text then has the word color but no kind before the bracket, which keeps this
			  // generic array apart from the packed "color u8[...]" above.
			  p->SetTypeAndSubtype( OV3_TYPE_ARRAY, OV3_SUBTYPE_ARRAY_COLOR );
			  p->ArrayAddToTail()->SetInt64( 1 );
			  p->ArrayAddToTail()->SetInt64( 2 );
		  } },
		{ "{\n\ta = 1\n\t\"b c\" = \"x\"\n\t\"\" = null\n\t_9 = {\n\t\tinner = []\n\t}\n}",
		  []( Orvane3 *p ) {
			  // Members are written in the order of insertion. "a" and "_9" can stand bare, while
			  // a name with a blank and the empty name need quotes.
			  Member( p, "a" )->SetInt64( 1 );
			  Member( p, "b c" )->SetString( "x" );
			  Member( p, "" );
			  Member( Member( p, "_9" ), "inner" )->SetArrayCount( 0 );
		  } },
		{ "<flags=3> 5",
		  []( Orvane3 *p ) {
			  p->SetInt64( 5 );
			  p->SetValueFlags( 3 );
		  } },
		{ "<flags=255> i32 5",
		  []( Orvane3 *p ) {
			  p->SetInt32( 5 );
			  p->SetValueFlags( 255 );
		  } },
		{ "<3 flags=1> \"x\"",
		  []( Orvane3 *p ) {
			  // Subtype 3 has no word of its own in the text, so its number and the flags share
			  // one pair of angle brackets. In the row before, i32 has a word, so there the
			  // brackets hold the flags alone.
			  p->SetStringWithSubtype( "x", 3 );
			  p->SetValueFlags( 1 );
		  } },
		{ "<0> {}", []( Orvane3 *p ) { p->SetTypeAndSubtype( OV3_TYPE_TABLE, 0 ); } },
	};
	for ( const Case &c : cases )
	{
		// Names the row in a failure message, including failures raised inside RoundTrip, which
		// could not tell by themselves which row they belong to.
		SCOPED_TRACE( c.m_pExpected );
		EXPECT_EQ( RoundTrip( c.m_Build ), c.m_pExpected );
	}
}

// Every subtype byte (8 only means "the default" and is never stored) on every kind of node.
TEST( OV3TextEncoding, EverySubtypeByteOfEveryKindSurvives )
{
	// Some kinds come twice with values on either side of a range, so that a subtype meets both a
	// value it can hold and one it cannot: 200 fits a uint8 and 300 does not, 5000000000 needs
	// more than 32 bits, and 0.5 is exact as a float where 0.1 is not. The 15 kinds with 255
	// subtypes each make 3825 round trips.
	const std::vector<Builder_t> kinds = {
		[]( Orvane3 *p ) { p->SetNull(); },
		[]( Orvane3 *p ) { p->SetTypeAndSubtype( OV3_TYPE_INVALID, 0 ); },
		[]( Orvane3 *p ) { p->SetBool( true ); },
		[]( Orvane3 *p ) { p->SetInt64( -40000 ); },
		[]( Orvane3 *p ) { p->SetInt64( 200 ); },
		[]( Orvane3 *p ) { p->SetUInt64( 300 ); },
		[]( Orvane3 *p ) { p->SetUInt64( 5000000000ull ); },
		[]( Orvane3 *p ) { p->SetDouble( 0.1 ); },
		[]( Orvane3 *p ) { p->SetDouble( 0.5 ); },
		[]( Orvane3 *p ) { p->SetString( "some text" ); },
		[]( Orvane3 *p ) { p->SetBlob( "ab", 2 ); },
		[]( Orvane3 *p ) { p->ArrayAddToTail()->SetInt64( 1 ); },
		[]( Orvane3 *p ) { p->InsertMember( N( "m" ) )->SetInt64( 1 ); },
		[]( Orvane3 *p ) { PackedOf( p, OV3_TYPE_ARRAY_FLOAT32, { 1, 2 } ); },
		[]( Orvane3 *p ) { PackedOf( p, OV3_TYPE_ARRAY_UINT8_INLINE, { 1, 2 } ); },
	};
	for ( size_t k = 0; k < kinds.size(); ++k )
	{
		for ( int nSubtype = 0; nSubtype < 256; ++nSubtype )
		{
			if ( nSubtype == OV3_SUBTYPE_DEFAULT )
				continue;
			SCOPED_TRACE( testing::Message() << "kind " << k << ", subtype " << nSubtype );
			RoundTrip( [ & ]( Orvane3 *p ) {
				kinds[ k ]( p );
				p->SetSubtype( uint8_t( nSubtype ) );
				// Proves that the node took the subtype before it is saved. If SetSubtype had
				// quietly kept the old one, the round trip would still succeed and show nothing.
				ASSERT_EQ( p->GetSubtype(), nSubtype );
			} );
		}
	}
}

// Doubles keep their exact bits: special values, NaN payloads and random patterns, as scalars of both double
// subtypes and in packed double and float arrays.
TEST( OV3TextEncoding, DoublesAndFloatsKeepTheirBits )
{
	// In the order of the IEEE 754 layout: zero of both signs, the smallest and largest subnormal,
	// the smallest normal and the largest finite value, both infinities, then NaNs that differ in
	// payload and sign, and last the double nearest to 0.1.
	std::vector<uint64_t> bits = { 0, 0x8000000000000000ull, 1, 0x000fffffffffffffull, 0x0010000000000000ull, 0x7fefffffffffffffull,
								   0x7ff0000000000000ull, 0xfff0000000000000ull, 0x7ff8000000000000ull, 0x7ff0000000000001ull,
								   0x7fffffffffffffffull, 0xffffffffffffffffull, 0x3fb999999999999aull };
	// The seed is fixed and the C++ standard defines the output of this generator, so each run
	// tests the same patterns and a failure can be repeated.
	std::mt19937_64 random( 7 );
	for ( int i = 0; i < 4000; ++i )
		bits.push_back( random() );
	for ( uint64_t n : bits )
	{
		// The subtype is a label and the payload stays a 64-bit double. Under FLOAT32 a value such
		// as 0.1, which no float equals, must therefore come back with its double bits and not
		// rounded to a float.
		for ( uint8_t nSubtype : std::initializer_list<uint8_t>{ OV3_SUBTYPE_FLOAT64, OV3_SUBTYPE_FLOAT32, 0 } )
		{
			SCOPED_TRACE( testing::Message() << std::hex << n << " subtype " << std::dec << int( nSubtype ) );
			RoundTrip( [ & ]( Orvane3 *p ) { p->SetDouble( BitsToDouble( n ), nSubtype ); } );
		}
	}
	// Packed arrays: 31 doubles, 31 floats at a time, including float NaN payloads.
	for ( size_t start = 0; start + 31 <= bits.size(); start += 31 )
	{
		// The patterns are passed as raw memory, so no conversion can alter a NaN on the way in.
		// With 4013 patterns there are 129 full groups of 31, and the last 14 patterns are left to
		// the scalar loop above.
		RoundTrip( [ & ]( Orvane3 *p ) { ASSERT_TRUE( p->SetPackedArray( OV3_TYPE_ARRAY_FLOAT64, 31, &bits[ start ] ) ); } );
		uint32_t floats[ 31 ];
		// Even places take the low half of a 64-bit pattern and odd places the high half. From
		// 0x3fb999999999999a an even place gets 0x9999999a and an odd one 0x3fb99999.
		for ( int i = 0; i < 31; ++i )
			floats[ i ] = uint32_t( bits[ start + size_t( i ) ] >> ( i & 1 ? 32 : 0 ) );
		// The first two slots are overwritten so that each group is sure to hold NaNs whose
		// payload must survive, whatever the random halves contain.
		floats[ 0 ] = 0x7fc00001u; // a quiet NaN with a payload
		floats[ 1 ] = 0xff800001u; // a signalling NaN with the sign bit
		RoundTrip( [ & ]( Orvane3 *p ) { ASSERT_TRUE( p->SetPackedArray( OV3_TYPE_ARRAY_FLOAT32, 31, floats ) ); } );
	}
}

// Packed arrays stay packed, of their own kind, at every count up to their limit; generic arrays of the same numbers
// stay generic.
TEST( OV3TextEncoding, PackedArraysKeepTheirKindAndCount )
{
	for ( int k = 0; k < OV3_PACKED_KIND_COUNT; ++k )
	{
		const OV3PackedKind_t &kind = g_OV3PackedKinds[ k ];
		// Both ends are included: count 0, where only the kind before the brackets tells an empty
		// packed array from a generic one, and the limit itself, the largest count the kind
		// allows.
		for ( uint32_t nCount = 0; nCount <= kind.m_nCountLimit; ++nCount )
		{
			SCOPED_TRACE( testing::Message() << "type " << int( kind.m_nType ) << " count " << nCount );
			uint8_t raw[ 31 * 8 ];
			// Because 37 is odd, the 248 bytes of the buffer all differ, so elements that are
			// swapped, shifted or cut short cannot look right by chance.
			for ( size_t i = 0; i < sizeof( raw ); ++i )
				raw[ i ] = uint8_t( i * 37 + 11 );
			if ( kind.m_bFloat )
			{
				// Keep the values finite so that the row also shows plain numbers.
				for ( uint32_t i = 0; i < nCount; ++i )
				{
					if ( kind.m_nElementBytes == 4 )
					{
						// Steps from -3.0 upwards, so the row has negative, fractional and
						// positive values: element 0 is -3 and element 10 is about 0.7.
						const float f = float( i ) * 0.37f - 3.0f;
						memcpy( raw + i * 4, &f, 4 );
					}
					else
					{
						const double d = double( i ) * 0.37 - 3.0;
						memcpy( raw + i * 8, &d, 8 );
					}
				}
			}
			COV3Arena source;
			ASSERT_TRUE( source.Root()->SetPackedArray( kind.m_nType, int32_t( nCount ), raw ) );
			const std::string body = SaveBody( source.Root() );
			COV3Arena loaded;
			LoadBody( loaded, body );
			// The type is compared with the table row itself and not just with the source node, so
			// a kind that was changed before saving would be noticed as well.
			EXPECT_EQ( loaded.Root()->GetType(), kind.m_nType ) << body;
			EXPECT_EQ( loaded.Root()->GetPackedCount(), nCount );
			EXPECT_TRUE( SameDocument( source.Root(), loaded.Root() ) ) << body;
		}
	}
	COV3Arena generic;
	// Here f32 stands before each number and not before the bracket. It sets the subtype of the
	// single elements and must not make the array a packed one.
	LoadBody( generic, "[f32 1, f32 2, f32 3]" );
	EXPECT_EQ( generic.Root()->GetType(), OV3_TYPE_ARRAY );
	EXPECT_EQ( generic.Root()->GetArrayCount(), 3 );
	EXPECT_EQ( generic.Root()->GetArrayStorage()->Element( 2 )->GetSubtype(), OV3_SUBTYPE_FLOAT32 );
}

// int and uint stay apart at every value, and both keep their whole 64 bits.
TEST( OV3TextEncoding, SignedAndUnsignedIntegersStayApart )
{
	// The values sit on both sides of the 8, 16, 32 and 64-bit limits, where a writer has to
	// change between the word and the number of a subtype.
	const uint64_t values[] = { 0, 1, 127, 128, 255, 256, 32767, 32768, 65535, 0x7fffffff, 0x80000000u, 0xffffffffu, 0x100000000ull,
								0x7fffffffffffffffull, 0x8000000000000000ull, 0xfffffffffffffffeull, 0xffffffffffffffffull };
	for ( uint64_t n : values )
	{
		for ( uint8_t nSubtype :
			  std::initializer_list<uint8_t>{ OV3_SUBTYPE_DEFAULT, OV3_SUBTYPE_INT16, OV3_SUBTYPE_INT32, OV3_SUBTYPE_UINT8, OV3_SUBTYPE_UINT32, OV3_SUBTYPE_POINTER } )
		{
			RoundTrip( [ & ]( Orvane3 *p ) {
				// The first two elements have the same 64 bits and differ in type alone. For the
				// last value of the list they are -1 and 18446744073709551615.
				p->ArrayAddToTail()->SetInt64( int64_t( n ), nSubtype );
				p->ArrayAddToTail()->SetUInt64( n, nSubtype );
				// The negation is done on the unsigned value, where it wraps. Negating as int64_t
				// would overflow for 0x8000000000000000, which here simply gives INT64_MIN again.
				p->ArrayAddToTail()->SetInt64( int64_t( 0 - n ), nSubtype );
			} );
		}
	}
	COV3Arena arena;
	LoadBody( arena, "[5, 5u, u32 5, i32 5, -0, 0x10, 0xffffffffffffffffu, -0x8000000000000000]" );
	OV3ArrayElements_t e = arena.Root()->GetArrayElements();
	// Has to stop the test when the count is wrong, since the lines below index the elements
	// directly.
	ASSERT_EQ( e.m_nCount, 8 );
	EXPECT_EQ( e.m_ppElements[ 0 ]->GetType(), OV3_TYPE_INT );
	EXPECT_EQ( e.m_ppElements[ 1 ]->GetType(), OV3_TYPE_UINT );
	EXPECT_EQ( e.m_ppElements[ 2 ]->GetType(), OV3_TYPE_UINT );
	EXPECT_EQ( e.m_ppElements[ 2 ]->GetSubtype(), OV3_SUBTYPE_UINT32 );
	EXPECT_EQ( e.m_ppElements[ 3 ]->GetType(), OV3_TYPE_INT );
	EXPECT_EQ( e.m_ppElements[ 3 ]->GetSubtype(), OV3_SUBTYPE_INT32 );
	EXPECT_EQ( e.m_ppElements[ 4 ]->GetInt64(), 0 );
	EXPECT_EQ( e.m_ppElements[ 5 ]->GetInt64(), 16 );
	EXPECT_EQ( e.m_ppElements[ 6 ]->GetPayload(), UINT64_MAX );
	EXPECT_EQ( e.m_ppElements[ 7 ]->GetInt64(), INT64_MIN );

	// Spellings around the reader's short-integer path (up to 18 digits, integer words only) read as the long way
	// reads them.
	struct Spelling
	{
		const char *m_pText;
		uint8_t m_nType;
		uint8_t m_nSubtype;
		// The raw 64 bits of the node, whatever its type. Negative integers are given in two's
		// complement, and doubles by their bit pattern, so "f32 3" expects the bits of the double
		// 3.0 and not those of a float.
		uint64_t m_nPayload;
	} spellings[] = {
		{ "999999999999999999", OV3_TYPE_INT, OV3_SUBTYPE_INT64, 999999999999999999ull },
		{ "-999999999999999999", OV3_TYPE_INT, OV3_SUBTYPE_INT64, uint64_t( -999999999999999999ll ) },
		{ "1000000000000000000", OV3_TYPE_INT, OV3_SUBTYPE_INT64, 1000000000000000000ull },
		{ "000000000000000000000012", OV3_TYPE_INT, OV3_SUBTYPE_INT64, 12 },
		{ "0007", OV3_TYPE_INT, OV3_SUBTYPE_INT64, 7 },
		{ "-0", OV3_TYPE_INT, OV3_SUBTYPE_INT64, 0 },
		{ "u8 -0", OV3_TYPE_UINT, OV3_SUBTYPE_UINT8, 0 },
		{ "u8 255", OV3_TYPE_UINT, OV3_SUBTYPE_UINT8, 255 },
		{ "i16 -32768", OV3_TYPE_INT, OV3_SUBTYPE_INT16, uint64_t( -32768ll ) },
		{ "i16 32767", OV3_TYPE_INT, OV3_SUBTYPE_INT16, 32767 },
		{ "i32 -2147483648", OV3_TYPE_INT, OV3_SUBTYPE_INT32, uint64_t( -2147483648ll ) },
		{ "u32 4294967295", OV3_TYPE_UINT, OV3_SUBTYPE_UINT32, 4294967295ull },
		{ "u64 18446744073709551615", OV3_TYPE_UINT, OV3_SUBTYPE_UINT64, UINT64_MAX },
		{ "ptr 12", OV3_TYPE_UINT, OV3_SUBTYPE_POINTER, 12 },
		{ "<3> -12", OV3_TYPE_INT, 3, uint64_t( -12ll ) },
		{ "f32 3", OV3_TYPE_DOUBLE, OV3_SUBTYPE_FLOAT32, std::bit_cast<uint64_t>( 3.0 ) },
		{ "f64 -3", OV3_TYPE_DOUBLE, OV3_SUBTYPE_FLOAT64, std::bit_cast<uint64_t>( -3.0 ) },
		{ "12e1", OV3_TYPE_DOUBLE, OV3_SUBTYPE_FLOAT64, std::bit_cast<uint64_t>( 120.0 ) },
		{ "12u", OV3_TYPE_UINT, OV3_SUBTYPE_UINT64, 12 },
	};
	for ( const Spelling &c : spellings )
	{
		SCOPED_TRACE( c.m_pText );
		// The same spelling is read alone, before a comma and before a closing brace, so the
		// number ends once at the end of the input and twice at a character that must not be taken
		// into it.
		for ( const std::string &body : { std::string( c.m_pText ), "[" + std::string( c.m_pText ) + ",1]", "{a=" + std::string( c.m_pText ) + "}" } )
		{
			COV3Arena spelled;
			LoadBody( spelled, body );
			// Finds the value under test in each of the three shapes: the first element of the
			// array, the first member of the table, or the root when the spelling stands alone.
			const Orvane3 *p = spelled.Root()->IsArray() ? spelled.Root()->GetArrayElement( 0 ) : spelled.Root()->IsTable() ? spelled.Root()->GetMemberNode( 0 ) : spelled.Root();
			ASSERT_TRUE( p );
			EXPECT_EQ( p->GetType(), c.m_nType );
			EXPECT_EQ( p->GetSubtype(), c.m_nSubtype );
			EXPECT_EQ( p->GetPayload(), c.m_nPayload );
		}
	}
}

// More member names than the writer remembers, bare and quoted ones taking turns and each in several tables (the
// same symbols), and a free-standing copy whose names are not interned: every name is written as it is.
TEST( OV3TextWriter, ManyMemberNamesEachWrittenAsItIs )
{
	// The expected text is built next to the document, piece by piece, so both must follow the
	// same order and indentation: one tab for a table and two for its members.
	std::string expected = "[\n";
	COV3Arena arena;
	Orvane3 *pRoot = arena.Root();
	for ( int nTable = 0; nTable < 3; ++nTable )
	{
		Orvane3 *pTable = pRoot->ArrayAddToTail();
		pTable->MakeEmptyTable();
		expected += "\t{\n";
		for ( int i = 0; i < 700; ++i )
		{
			// Odd numbers give bare names and even ones names with a blank, which need quotes:
			// member 1 is written as m7919 = 1 and member 2 as "q 2" = 2. A quoting decision
			// remembered for the wrong name would show at once.
			const std::string name = i % 2 ? "m" + std::to_string( i * 7919 ) : "q " + std::to_string( i );
			pTable->InsertMember( COV3MemberName::FromText( name.c_str() ) )->SetInt64( i );
			expected += "\t\t" + ( i % 2 ? name : "\"" + name + "\"" ) + " = " + std::to_string( i ) + "\n";
		}
		expected += "\t}\n";
	}
	expected += "]";
	EXPECT_EQ( SaveBody( pRoot ), expected );

	FreeNode copy;
	// The copy has to be saved to the same text as the original, so the writer may not depend on
	// names being interned symbols.
	copy.Get()->CopyFrom( pRoot );
	EXPECT_EQ( SaveBody( copy.Get() ), expected );
}

// Texts hold every byte but NUL; member names are any text (the empty one too) and keep their tokens.
TEST( OV3TextEncoding, TextsAndMemberNamesOfAnyBytes )
{
	// NUL is left out because SetString takes a C string, which would end there.
	std::string allBytes;
	for ( int c = 1; c < 256; ++c )
		allBytes.push_back( char( c ) );
	// Several names look like something else in the text, such as null, true, 12 or a=b, and must
	// still be read back as names. The literal with \xb6 is split before "de" because d and e are
	// hex digits and C++ would count them into the escape.
	const std::string names[] = { "", " ", "null", "true", "0", "12", "a=b", "with space", "\"quoted\"", "back\\slash", "line\nbreak",
								  "Upper", "\xc3\xbcnic\xc3\xb6" "de", allBytes, std::string( 5000, 'n' ) };
	RoundTrip( [ & ]( Orvane3 *p ) {
		int i = 0;
		for ( const std::string &name : names )
			p->InsertMember( N( name ) )->SetInt64( i++ );
		p->InsertMember( N( "text" ) )->SetString( allBytes.c_str() );
		p->InsertMember( N( "long" ) )->SetString( std::string( 100000, 'x' ).c_str() );
		p->InsertMember( N( "short" ) )->SetString( "\x01\x02" );
		// A list that is tried on one line and then written one element per line, across the writer's chunks.
		Orvane3 *pList = p->InsertMember( N( "list" ) );
		pList->ArrayAddToTail()->SetString( "a" );
		pList->ArrayAddToTail()->SetString( std::string( 600000, 'z' ).c_str() );
		pList->ArrayAddToTail()->SetInt64( 1 );
	} );

	// Names that differ only in case are one key, but each table keeps the spelling it was given.
	COV3Arena cases;
	// The fourth table repeats the first spelling after two others were met, so a reader that kept
	// just the latest spelling, or just the first, would fail one of the four checks.
	LoadBody( cases, "[{ Name = 1 }, { name = 2 }, { \"NAME\" = 3 }, { Name = 4 }]" );
	const char *pSpellings[] = { "Name", "name", "NAME", "Name" };
	for ( int i = 0; i < 4; ++i )
		EXPECT_STREQ( cases.Root()->GetArrayElement( i )->GetMemberNameText( 0 ), pSpellings[ i ] );

	COV3Arena arena;
	LoadBody( arena, "{ \"\" = 1, \"x\\ty\" = \"\\x41\\x7e\\\\\" }" );
	EXPECT_EQ( arena.Root()->GetMemberNameText( 0 ), std::string() );
	EXPECT_EQ( arena.Root()->GetMemberToken( 0 ), MakeStringToken( "" ) );
	EXPECT_EQ( arena.Root()->GetMemberNameText( 1 ), std::string( "x\ty" ) );
	EXPECT_STREQ( arena.Root()->GetMemberNode( 1 )->GetString(), "A~\\" );
}

// Blobs are passed with a length, so unlike texts they may contain NUL, and one blob here is a
// single NUL byte. The first blob is large and the last is set from a separate allocation, and
// both must come back with the same bytes.
TEST( OV3TextEncoding, BlobsOfAnyBytes )
{
	std::string bytes;
	// The low byte of i * 131 repeats after 256 steps. Mixing in i >> 8 changes the pattern from
	// one block to the next, so a block that is lost, doubled or moved does not go unnoticed: byte
	// 0 is 0 and byte 256 is 1.
	for ( int i = 0; i < 70000; ++i )
		bytes.push_back( char( ( i * 131 ) ^ ( i >> 8 ) ) );
	RoundTrip( [ & ]( Orvane3 *p ) {
		p->ArrayAddToTail()->SetBlob( bytes.data(), bytes.size() );
		p->ArrayAddToTail()->SetBlob( "\0", 1 );
		void *pExternal = MemAlloc_AllocFunc( 4 );
		memcpy( pExternal, "\x01\x02\x03\x04", 4 );
		p->ArrayAddToTail()->SetExternalBlob( pExternal, 4, true );
	} );
}

// Value flags travel with every kind of node, and member order is the document's, whatever the names.
TEST( OV3TextEncoding, ValueFlagsAndMemberOrderSurvive )
{
	const std::string body = RoundTrip( []( Orvane3 *p ) {
		// The order follows no sorting rule, so a writer or reader that sorted members would
		// change the expected text.
		const char *pNames[] = { "zeta", "Alpha", "mid", "_", "9" };
		uint8_t nFlags = 1;
		for ( const char *pName : pNames )
		{
			Orvane3 *pMember = p->InsertMember( N( pName ) );
			pMember->SetString( pName );
			pMember->SetValueFlags( nFlags );
			// Gives each member its own flags, 1, 4, 13, 40 and 121, so flags that end up on a
			// neighbour are seen.
			nFlags = uint8_t( nFlags * 3 + 1 );
		}
		Orvane3 *pArray = p->InsertMember( N( "list" ) );
		PackedOf( pArray, OV3_TYPE_ARRAY_INT32, { 1, 2 } );
		pArray->SetValueFlags( 128 );
		p->SetValueFlags( 9 );
	} );
	EXPECT_EQ( body, "<flags=9> {\n\tzeta = <flags=1> \"zeta\"\n\tAlpha = <flags=4> \"Alpha\"\n\tmid = <flags=13> \"mid\"\n\t_ = <flags=40> \"_\"\n\t9 = "
					 "<flags=121> \"9\"\n\tlist = <flags=128> i32[1, 2]\n}" );
}

// Random documents of every kind of node round-trip equal, and their text is a fixed point.
TEST( OV3TextEncoding, RandomDocumentsRoundTripNodeForNode )
{
	std::mt19937_64 random( 20261227 );
	// Plain modulo gives the same choices with each standard library, which the std distributions
	// do not promise. The slight bias does not matter here.
	auto pick = [ & ]( int n ) { return int( random() % uint64_t( n ) ); };
	auto randomText = [ & ]( int nMax ) {
		std::string s;
		const int n = pick( nMax + 1 );
		for ( int i = 0; i < n; ++i )
			s.push_back( char( 1 + pick( 255 ) ) );
		return s;
	};
	// Sets one node to a random kind and calls itself for the children of arrays and tables. It is
	// a std::function held by reference because a lambda cannot name itself.
	std::function<void( Orvane3 *, int )> fill = [ & ]( Orvane3 *p, int nDepth ) {
		// Kinds 9 and up are the containers. Below depth 5 they are no longer drawn, so nodes at
		// depth 6 are leaves and the recursion ends.
		const int nKind = pick( nDepth > 5 ? 9 : 12 );
		switch ( nKind )
		{
		case 0:
			p->SetNull();
			break;
		case 1:
			p->SetBool( pick( 2 ) );
			break;
		case 2:
			// The random shift spreads the numbers over all bit lengths. Without it nearly all of
			// them would be close to 19 digits long and small values would hardly occur.
			p->SetInt64( int64_t( random() ) >> pick( 64 ) );
			break;
		case 3:
			p->SetUInt64( random() >> pick( 64 ) );
			break;
		case 4:
			// Half the doubles are random bits, NaNs and infinities possible, and half are
			// multiples of 1/8 from -125 to 124.875, which have short exact decimals.
			p->SetDouble( pick( 2 ) ? BitsToDouble( random() ) : double( int64_t( random() % 2000 ) - 1000 ) / 8.0 );
			break;
		case 5:
			p->SetString( randomText( pick( 4 ) ? 12 : 200 ).c_str() );
			break;
		case 6:
		{
			const std::string bytes = randomText( 40 );
			p->SetBlob( bytes.data(), bytes.size() );
			break;
		}
		case 7:
		{
			const OV3PackedKind_t &kind = g_OV3PackedKinds[ pick( OV3_PACKED_KIND_COUNT ) ];
			uint64_t raw[ 31 ];
			for ( uint64_t &w : raw )
				w = random();
			ASSERT_TRUE( p->SetPackedArray( kind.m_nType, pick( kind.m_nCountLimit + 1 ), raw ) );
			break;
		}
		case 8:
			// A whole number below 100000 divided by 64 is exact in a float, so the value set here
			// has not been rounded.
			p->SetFloat( float( int( random() % 100000 ) ) / 64.0f );
			break;
		case 9:
		case 10:
		{
			const int n = pick( 8 );
			// Makes the node an array even when n is 0. Without this call an empty draw would
			// leave it without the array type.
			p->SetArrayCount( 0 );
			// Each new element is filled completely before the next one is added, so no element
			// pointer is kept across an append.
			for ( int i = 0; i < n; ++i )
				fill( p->ArrayAddToTail(), nDepth + 1 );
			break;
		}
		default:
		{
			p->MakeEmptyTable();
			// One table in eight may get up to 199 members and the others up to 9, so large tables
			// occur without making each document huge. Names drawn twice are skipped below, so n
			// is an upper limit.
			const int n = pick( pick( 8 ) ? 10 : 200 );
			for ( int i = 0; i < n; ++i )
			{
				const std::string name = pick( 3 ) ? "m" + std::to_string( pick( 1000 ) ) : randomText( 10 );
				const COV3MemberName memberName = N( name );
				if ( p->FindMember( memberName ) )
					continue; // names are unique in a table
				fill( p->InsertMember( memberName ), nDepth + 1 );
			}
			break;
		}
		}
		if ( !pick( 4 ) )
		{
			const int nSubtype = pick( 256 );
			if ( nSubtype != OV3_SUBTYPE_DEFAULT )
				p->SetSubtype( uint8_t( nSubtype ) );
		}
		if ( !pick( 6 ) )
			p->SetValueFlags( uint8_t( pick( 256 ) ) );
	};
	// This does the steps of RoundTrip by hand because the arenas are needed afterwards: the
	// bookkeeping of both is checked once the document is built, saved and loaded.
	for ( int nRound = 0; nRound < 300; ++nRound )
	{
		SCOPED_TRACE( nRound );
		COV3Arena arena;
		// The root starts as a table and fill then sets it to a kind of its own choice, so
		// replacing an existing value is exercised too.
		arena.Root()->MakeEmptyTable();
		fill( arena.Root(), 0 );
		const std::string body = SaveBody( arena.Root() );
		COV3Arena copy;
		LoadBody( copy, body );
		EXPECT_TRUE( SameDocument( arena.Root(), copy.Root() ) );
		EXPECT_EQ( SaveBody( copy.Root() ), body );
		EXPECT_TRUE( BookkeepingHolds( copy ) );
		EXPECT_TRUE( BookkeepingHolds( arena ) );
	}
}

// Source locations, when asked for: every node gets the line and column where its value starts, and the file.
TEST( OV3TextEncoding, SourceLocationsOfEveryNode )
{
	COV3Arena arena;
	const std::string text = kGenericHeader + "// a comment\n{\n\tname = \"x\"\n\t/* two\n\tlines */ list = [1,\n\t\t2]\n}\n";
	ASSERT_EQ( LoadText( arena, text, nullptr, "fixture.ov3", OV3_LOAD_SOURCE_LOCATIONS ), "" );
	struct Expected
	{
		const Orvane3 *m_pNode;
		int m_nLine, m_nColumn;
	} expected[] = {
		{ arena.Root(), 3, 1 },
		{ arena.Root()->GetMemberNode( 0 ), 4, 9 },
		{ arena.Root()->GetMemberNode( 1 ), 6, 18 },
		{ arena.Root()->GetMemberNode( 1 )->GetArrayStorage()->Element( 0 ), 6, 19 },
		{ arena.Root()->GetMemberNode( 1 )->GetArrayStorage()->Element( 1 ), 7, 3 },
	};
	for ( const Expected &e : expected )
	{
		int nLine = 0, nColumn = 0;
		const char *pFile = nullptr;
		ASSERT_TRUE( e.m_pNode->GetSourceLocation( &nLine, &nColumn, &pFile ) );
		EXPECT_EQ( nLine, e.m_nLine );
		EXPECT_EQ( nColumn, e.m_nColumn );
		EXPECT_STREQ( pFile, "fixture.ov3" );
	}
	// Without the flag no records are kept.
	COV3Arena plain;
	ASSERT_EQ( LoadText( plain, text ), "" );
	EXPECT_FALSE( plain.Root()->GetSourceLocation( nullptr, nullptr, nullptr ) );
}

// Names and texts are read where they stand in the input. At every length around the reader's 16-byte steps, and
// ending right before the end of an exactly sized input (so that a read past it is caught), every member keeps its
// own name, key and text; a name met again (plain, quoted or escaped) is the same key, and the same symbol.
TEST( OV3TextReader, NamesAndTextsOfEveryLengthUpToTheInputEnd )
{
	const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
	auto load = [ & ]( COV3Arena &arena, const std::string &body, uint32_t nFlags ) {
		const std::string text = kGenericHeader + body;
		// A std::string keeps a NUL behind its last byte, so a read one byte too far would stay
		// inside its memory. This copy has no such spare byte.
		std::unique_ptr<char[]> exact( new char[ text.size() ] );
		memcpy( exact.get(), text.data(), text.size() );
		CUtlBuffer buffer( exact.get(), int( text.size() ), CUtlBuffer::READ_ONLY );
		CBufferString error;
		EXPECT_TRUE( LoadOV3( &arena, &error, buffer, nullptr, "doc", nFlags ) ) << error.Get() << "\n" << body;
	};
	for ( size_t n = 1; n <= letters.size(); ++n )
	{
		SCOPED_TRACE( n );
		// Names of length 1 to n in an inner table, then again at the root: the last one quoted and its first
		// letter escaped, the root's last value a text of n bytes that ends the input.
		std::string inner, outer;
		for ( size_t k = 1; k <= n; ++k )
		{
			inner += letters.substr( 0, k ) + "=" + std::to_string( k ) + ",";
			if ( k < n )
				outer += letters.substr( 0, k ) + "=" + std::to_string( k ) + ",";
		}
		const std::string text = letters.substr( letters.size() - n );
		// For n = 2 the body is {inner={a=1,ab=2,},a=1,"\x61b"="MN"}. The escape must end after
		// two digits: the b that follows is a hex digit too, but belongs to the name, which is
		// read as ab.
		const std::string body = "{inner={" + inner + "}," + outer + "\"\\x61" + letters.substr( 1, n - 1 ) + "\"=\"" + text + "\"}";
		COV3Arena arena;
		// Odd lengths are loaded with source locations and even ones without, so names and texts
		// are checked in both modes.
		load( arena, body, n % 2 ? uint32_t( OV3_LOAD_SOURCE_LOCATIONS ) : 0u );
		const Orvane3 *pInner = arena.Root()->GetMemberNode( 0 );
		ASSERT_EQ( arena.Root()->GetMemberCount(), int( n + 1 ) );
		ASSERT_EQ( pInner->GetMemberCount(), int( n ) );
		for ( size_t k = 1; k <= n; ++k )
		{
			const std::string name = letters.substr( 0, k );
			for ( const Orvane3 *p : { pInner, static_cast<const Orvane3 *>( arena.Root() ) } )
			{
				// The root has the member "inner" in front, so the name of length k is at index k
				// there and at k - 1 in the inner table.
				const int i = p == pInner ? int( k - 1 ) : int( k );
				EXPECT_EQ( p->GetMemberNameText( i ), name );
				EXPECT_EQ( p->GetMemberToken( i ), MakeStringToken( name.c_str() ) );
			}
			// Both sides are C strings, so EXPECT_EQ compares the pointers and not the letters.
			// That is what shows the two tables share one stored name; the text itself is checked
			// above.
			EXPECT_EQ( pInner->GetMemberNameText( int( k - 1 ) ), arena.Root()->GetMemberNameText( int( k ) ) ) << "one symbol";
		}
		EXPECT_EQ( arena.Root()->GetMemberNode( int( n ) )->GetString(), text );

		// A name that differs from another in one byte only is another key, whether the two end the input or not.
		const std::string name = letters.substr( 0, n );
		for ( size_t j = 0; j < n; ++j )
		{
			std::string other = name;
			other[ j ] = '_';
			// With the empty rest the pair stands close to the end of the input. The other rest
			// adds a text of 16 letters, so a full 16-byte step from the end of the second name
			// still lies inside the input.
			for ( const char *pRest : { "", ",z=\"0123456789abcdef\"" } )
			{
				COV3Arena pair;
				load( pair, "{" + other + "=1," + name + "=2" + pRest + "}", 0 );
				ASSERT_GE( pair.Root()->GetMemberCount(), 2 );
				EXPECT_EQ( pair.Root()->GetMemberNameText( 0 ), other );
				EXPECT_EQ( pair.Root()->GetMemberNameText( 1 ), name );
				EXPECT_EQ( pair.Root()->GetMemberToken( 1 ), MakeStringToken( name.c_str() ) );
				EXPECT_EQ( pair.Root()->GetMemberNode( 1 )->GetInt64(), 2 );
			}
		}
	}

	// More names than the reader remembers, each in two tables: every one keeps its own text and key.
	std::string twice;
	// Members are separated by a blank alone and the two tables by nothing at all, so the commas
	// are shown to be optional here too. The second table meets each name again after 3000
	// different ones.
	for ( int i = 0; i < 3000; ++i )
		twice += "m" + std::to_string( i * 7919 ) + "=" + std::to_string( i ) + " ";
	COV3Arena many;
	load( many, "[{" + twice + "}{" + twice + "}]", 0 );
	for ( int nTable = 0; nTable < 2; ++nTable )
	{
		const Orvane3 *p = many.Root()->GetArrayElement( nTable );
		ASSERT_EQ( p->GetMemberCount(), 3000 );
		for ( int i = 0; i < 3000; ++i )
		{
			const std::string name = "m" + std::to_string( i * 7919 );
			ASSERT_EQ( p->GetMemberNameText( i ), name );
			ASSERT_EQ( p->GetMemberToken( i ), MakeStringToken( name.c_str() ) );
			ASSERT_EQ( p->GetMemberNode( i )->GetInt64(), i );
		}
	}

	// Long runs of blanks and line breaks still give every value its line and column.
	COV3Arena located;
	load( located, "{\n\n\n                    a = 1,\r\n\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tb =\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n  2 }", OV3_LOAD_SOURCE_LOCATIONS );
	int nLine = 0, nColumn = 0;
	ASSERT_TRUE( located.Root()->GetMemberNode( 0 )->GetSourceLocation( &nLine, &nColumn, nullptr ) );
	EXPECT_EQ( nLine, 5 );
	EXPECT_EQ( nColumn, 25 );
	ASSERT_TRUE( located.Root()->GetMemberNode( 1 )->GetSourceLocation( &nLine, &nColumn, nullptr ) );
	EXPECT_EQ( nLine, 23 );
	EXPECT_EQ( nColumn, 3 );
}

// A hand-written document: comments, optional commas, defaults without annotations; it reads as meant and its
// canonical text is the checked-in one.
TEST( OV3TextEncoding, HandWrittenFixtureLoadsAsMeant )
{
	auto readFile = []( const char *pName ) {
		std::string path = std::string( ZELTO_TEST_DATA_DIR ) + "/documents/" + pName;
		// Binary mode keeps line ends as they are in the file, since the canonical text is
		// compared byte for byte later. A missing file is reported with EXPECT and gives an empty
		// string, because ASSERT cannot be used in a lambda that returns a value.
		FILE *f = fopen( path.c_str(), "rb" );
		EXPECT_TRUE( f ) << path;
		std::string bytes;
		if ( !f )
			return bytes;
		char buffer[ 4096 ];
		size_t n;
		while ( ( n = fread( buffer, 1, sizeof( buffer ), f ) ) > 0 )
			bytes.append( buffer, n );
		fclose( f );
		return bytes;
	};
	const std::string source = readFile( "hand_written_graph.ov3" );
	COV3Arena arena;
	// The file brings its own header, so it goes through LoadText with its format. LoadBody would
	// put the generic header in front of it.
	ASSERT_EQ( LoadText( arena, source, &OV3_FORMAT_VZELTO_C2, "hand_written_graph.ov3" ), "" );
	Orvane3 *pRoot = arena.Root();
	EXPECT_STREQ( pRoot->GetMemberString( N( "m_DomainIdentifier" ), "" ), "TestDomain" );
	Orvane3 *pChunks = pRoot->FindMember( N( "m_Chunks" ) );
	ASSERT_TRUE( pChunks );
	ASSERT_EQ( pChunks->GetArrayCount(), 2 );
	Orvane3 *pChunk = pChunks->GetArrayElement( 0 );
	Orvane3 *pRegisters = pChunk->FindMember( N( "m_Registers" ) );
	ASSERT_TRUE( pRegisters );
	EXPECT_EQ( pRegisters->GetArrayCount(), 2 );
	Orvane3 *pReg = pRegisters->GetArrayElement( 1 );
	EXPECT_EQ( pReg->FindMember( N( "m_nReg" ) )->GetInt(), 1 );
	EXPECT_EQ( pReg->FindMember( N( "m_nReg" ) )->GetSubtype(), OV3_SUBTYPE_INT32 );
	EXPECT_STREQ( pReg->GetMemberString( N( "m_Type" ), "" ), "ZVAL_FLOAT" );
	Orvane3 *pPosition = pRoot->FindMember( N( "m_vPosition" ) );
	ASSERT_TRUE( pPosition );
	// Three numbers for a position must arrive as one packed float array and not as a generic
	// array of three nodes.
	EXPECT_EQ( pPosition->GetType(), OV3_TYPE_ARRAY_FLOAT32 );
	EXPECT_EQ( pPosition->GetPackedCount(), 3u );

	CUtlBuffer canonical;
	CBufferString error;
	ASSERT_TRUE( SaveOV3Text( pRoot, OV3_FORMAT_VZELTO_C2, &canonical, &error ) ) << error.Get();
	const std::string expected = readFile( "hand_written_graph.canonical.ov3" );
	// The length comes from TellPut, so the comparison covers exactly the bytes written, header
	// included. When the canonical form changes on purpose, the checked-in file has to change with
	// it.
	EXPECT_EQ( std::string( static_cast<const char *>( canonical.Base() ), size_t( canonical.TellPut() ) ), expected );
	COV3Arena again;
	// Loads the checked-in text and not the one just written, so the fixture pair is also shown to
	// describe one and the same document.
	ASSERT_EQ( LoadText( again, expected, &OV3_FORMAT_VZELTO_C2 ), "" );
	EXPECT_TRUE( SameDocument( pRoot, again.Root() ) );
}
