/*
 * Checks which pairs of document nodes IsEqual treats as equal. Small maker functions return
 * closures that fill a node, and a table row pairs two of them with the expected answer. Check
 * runs both closures on fresh nodes and compares the first with the second. Most rules are
 * therefore plain rows, while facts about the nodes themselves, such as a type that changes during
 * a comparison, are tested by hand after the rows. Comparison runs from the left node to the right
 * one, so a rule meant to hold both ways needs a row for each direction.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "ov3_testing.h"

namespace
{

using ov3test::FreeNode;
using ov3test::N;
using NodeMaker = std::function<void( Orvane3 & )>;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// The makers capture by value, so a closure can outlive the call that made it and can be run on a
// node that doesn't exist yet.
NodeMaker Double( double d )
{
	return [=]( Orvane3 &n ) { n.SetDouble( d ); };
}
NodeMaker Int( int64_t v, uint8_t nSubtype = OV3_SUBTYPE_INT64 )
{
	return [=]( Orvane3 &n ) { n.SetInt64( v, nSubtype ); };
}
NodeMaker UInt( uint64_t v, uint8_t nSubtype = OV3_SUBTYPE_UINT64 )
{
	return [=]( Orvane3 &n ) { n.SetUInt64( v, nSubtype ); };
}
// The closure holds the pointer and not the characters, so the text must live until the closure
// has run. The callers here pass string literals, which live for the whole program.
NodeMaker Text( const char *p, uint8_t nSubtype = OV3_SUBTYPE_STRING )
{
	return [=]( Orvane3 &n ) { n.SetStringWithSubtype( p, nSubtype ); };
}
NodeMaker Floats( std::initializer_list<float> values )
{
	// The array behind an initializer_list is gone once the row has been built, so the values move
	// to a vector that the closure owns.
	std::vector<float> v( values );
	return [=]( Orvane3 &n ) { n.SetFloat32Array( int( v.size() ), v.data() ); };
}
// The bytes are the raw element memory of the packed kind nType, and nCount counts elements, not
// bytes: three 16-bit values need six bytes. The caller must keep the two in step, since nothing
// here compares them.
NodeMaker Packed( uint8_t nType, std::vector<uint8_t> bytes, int nCount )
{
	return [=]( Orvane3 &n ) { n.SetPackedArray( nType, nCount, bytes.data() ); };
}
NodeMaker Ints( std::initializer_list<int32_t> values )
{
	std::vector<int32_t> v( values );
	return [=]( Orvane3 &n ) { n.SetInt32Array( int( v.size() ), v.data() ); };
}
// A generic array of double elements (subtype 25 unless given).
NodeMaker DoubleElements( std::initializer_list<double> values, uint8_t nSubtype = OV3_SUBTYPE_FLOAT64 )
{
	std::vector<double> v( values );
	return [=]( Orvane3 &n ) {
		for ( double d : v )
			n.ArrayAddToTail()->SetDouble( d, nSubtype );
	};
}
NodeMaker IntElements( std::initializer_list<int64_t> values )
{
	std::vector<int64_t> v( values );
	return [=]( Orvane3 &n ) {
		for ( int64_t x : v )
			n.ArrayAddToTail()->SetInt64( x );
	};
}
// A table of int members, in the given order (names may repeat: each pair is appended).
NodeMaker Members( std::vector<std::pair<const char *, int>> members )
{
	return [=]( Orvane3 &n ) {
		n.MakeEmptyTable();
		for ( const auto &[ pName, nValue ] : members )
		{
			// The table is fetched from the node again for each pair, because the insertion is
			// also given the node and no table pointer should be held across it. The member's node
			// is then looked up by the index the insertion returned.
			COV3Table *pTable = n.GetTable();
			const int32_t i = pTable->InsertMember( &n, N( pName ), false );
			pTable->Nodes()[ i ]->SetInt32( nValue );
		}
	};
}
NodeMaker WithFlags( NodeMaker make, uint8_t nFlags )
{
	return [=]( Orvane3 &n ) {
		// The value goes in first and the flags last, so the node ends up with nFlags whatever the
		// maker did to them.
		make( n );
		n.SetValueFlags( nFlags );
	};
}

// m_A fills the node IsEqual is called on and m_B fills its argument.
struct EqualCase
{
	const char *m_pWhat;
	NodeMaker m_A;
	NodeMaker m_B;
	bool m_bEqual;
};

void Check( const EqualCase &c )
{
	SCOPED_TRACE( c.m_pWhat );
	// Each case gets two new nodes. A comparison can convert a packed array in place, so a shared
	// node could carry one case's effect into the next.
	FreeNode a;
	FreeNode b;
	c.m_A( a.m_Node );
	c.m_B( b.m_Node );
	EXPECT_EQ( a->IsEqual( b.Get() ), c.m_bEqual );
}

TEST( OV3Equal, DoublesUseTheToleranceThenTheFloatRoundingRule )
{
	const EqualCase cases[] = {
		{ "within the tolerance", Double( 1.0 ), Double( 1.00000005 ), true },
		{ "1.0 is a float, the other rounds to another float", Double( 1.0 ), Double( 1.0000002 ), false },
		{ "a value and its float rounding", Double( 1000.1 ), Double( double( 1000.1f ) ), true },
		{ "the same the other way round", Double( double( 1000.1f ) ), Double( 1000.1 ), true },
		{ "no float on either side", Double( 1000.1 ), Double( 1000.1 + 1e-5 ), false },
		{ "NaN equals NaN", Double( NaN ), Double( NaN ), true },
		{ "NaN is not a number", Double( NaN ), Double( 1.0 ), false },
		{ "a number is not NaN", Double( 1.0 ), Double( NaN ), false },
		{ "infinity equals itself", Double( Inf ), Double( Inf ), true },
		{ "infinities of two signs", Double( Inf ), Double( -Inf ), false },
		{ "infinity and the largest double", Double( Inf ), Double( 1.7976931348623157e308 ), false },
		{ "zeros of two signs", Double( 0.0 ), Double( -0.0 ), true },
		{ "zero and a value beyond the tolerance", Double( 0.0 ), Double( 1e-6 ), false },
		{ "a small float against zero", Double( double( 1e-6f ) ), Double( 0.0 ), false },
		{ "subnormal doubles within the tolerance", Double( 5e-324 ), Double( 0.0 ), true },
		{ "floats saved as doubles (subtype 24 vs 25)", []( Orvane3 &n ) { n.SetFloat( 0.3f ); }, Double( 0.3 ), true },
	};
	for ( const EqualCase &c : cases )
		Check( c );
}

// Integers compare by their 64 bits across the signed and unsigned types, so -1 equals UINT64_MAX,
// whereas the int 1 and the double 1.0 differ. Storage does not count: inline, owned and borrowed
// texts or blobs with the same bytes are equal. Value flags do count, even when the values agree.
TEST( OV3Equal, ScalarsTextsSubtypesAndValueFlags )
{
	const EqualCase cases[] = {
		{ "int and uint of one value", Int( 5 ), UInt( 5 ), true },
		{ "uint and int", UInt( 5 ), Int( 5 ), true },
		{ "int -1 and the uint of its bits", Int( -1 ), UInt( UINT64_MAX ), true },
		{ "a pointer reads as 0 across types", UInt( 77, OV3_SUBTYPE_POINTER ), Int( 0 ), true },
		{ "int subtypes 20 and 22", Int( 5, OV3_SUBTYPE_INT32 ), Int( 5, OV3_SUBTYPE_INT64 ), true },
		{ "different ints", Int( 5 ), Int( 6 ), false },
		{ "int and double", Int( 1 ), Double( 1.0 ), false },
		{ "bools", []( Orvane3 &n ) { n.SetBool( true ); }, []( Orvane3 &n ) { n.SetBool( true ); }, true },
		{ "bool and false", []( Orvane3 &n ) { n.SetBool( true ); }, []( Orvane3 &n ) { n.SetBool( false ); }, false },
		{ "nulls", []( Orvane3 &n ) { n.SetNull(); }, []( Orvane3 &n ) { n.SetNull(); }, true },
		{ "invalid equals nothing", []( Orvane3 &n ) { n.SetTypeAndSubtype( 0, 0 ); }, []( Orvane3 &n ) { n.SetTypeAndSubtype( 0, 0 ); }, false },
		{ "texts compare bytes", Text( "Abc" ), Text( "abc" ), false },
		{ "inline and owned texts", Text( "short" ), []( Orvane3 &n ) { n.SetStringBorrowed( "short" ); }, true },
		{ "value flags differ", WithFlags( Int( 5 ), 1 ), Int( 5 ), false },
		{ "value flags agree", WithFlags( Int( 5 ), 3 ), WithFlags( UInt( 5 ), 3 ), true },
		{ "blobs by content", []( Orvane3 &n ) { n.SetBlob( "xyz", 3 ); }, []( Orvane3 &n ) { n.SetBlob( "xyz", 3 ); }, true },
		{ "blobs of two kinds", []( Orvane3 &n ) { n.SetBlob( "xyz", 3 ); },
		  []( Orvane3 &n ) { n.SetExternalBlob( const_cast<char *>( "xyz" ), 3, false ); }, true },
		{ "blob bytes differ", []( Orvane3 &n ) { n.SetBlob( "xyz", 3 ); }, []( Orvane3 &n ) { n.SetBlob( "xyw", 3 ); }, false },
		{ "a missing blob is empty", []( Orvane3 &n ) { n.SetBlob( nullptr, 0 ); },
		  []( Orvane3 &n ) { n.SetExternalBlob( nullptr, 0, false ); }, true },
	};
	for ( const EqualCase &c : cases )
		Check( c );

	// Subtypes 1 to 7 of texts are significant; others are not.
	for ( int nSubtype = 0; nSubtype < 40; ++nSubtype )
	{
		if ( nSubtype == OV3_SUBTYPE_DEFAULT )
			continue;
		const bool bSignificant = nSubtype >= 1 && nSubtype <= 7;
		// Subtypes 0 and 8, on either side of the range, still equal the plain text, while 1 and 7
		// do not. That is why the expected answer is the negation.
		Check( { "text subtype", Text( "res", uint8_t( nSubtype ) ), Text( "res" ), !bSignificant } );
		// Even a significant subtype must equal itself, so the inequality above comes from the
		// difference between subtypes and not from a subtype that refuses comparison.
		Check( { "text subtype against itself", Text( "res", uint8_t( nSubtype ) ), Text( "res", uint8_t( nSubtype ) ), true } );
	}
	Check( { "two significant subtypes", Text( "res", 1 ), Text( "res", 2 ), false } );
}

// Two packed arrays of one element kind compare as raw bytes, and other pairs compare element by
// element under the scalar rules. The two ways can disagree: 0.0 and -0.0 are equal as elements
// but differ as packed bytes.
TEST( OV3Equal, ArraysPackedBytewiseGenericByElement )
{
	const double zero = 0.0;
	const double negativeZero = -0.0;
	std::vector<uint8_t> zeroBytes( 8 );
	std::vector<uint8_t> negativeZeroBytes( 8 );
	// Copying the object bytes keeps the sign bit, the one bit in which the two zeros differ.
	// Comparing them as doubles would not show it.
	memcpy( zeroBytes.data(), &zero, 8 );
	memcpy( negativeZeroBytes.data(), &negativeZero, 8 );
	// Each value is stored low byte first, so the pair 2, 0 is the number 2. The row thus assumes
	// a little-endian machine.
	const std::vector<uint8_t> shorts = { 0xff, 0xff, 2, 0, 3, 0 }; // -1, 2, 3
	const EqualCase cases[] = {
		{ "packed floats", Floats( { 1, 2, 3 } ), Floats( { 1, 2, 3 } ), true },
		{ "packed floats differ", Floats( { 1, 2, 3 } ), Floats( { 1, 2, 4 } ), false },
		{ "counts differ", Floats( { 1, 2 } ), Floats( { 1, 2, 3 } ), false },
		{ "packed and generic floats", Floats( { 1, 2.5f, 3 } ), DoubleElements( { 1, 2.5, 3 }, OV3_SUBTYPE_FLOAT32 ), true },
		{ "packed floats and doubles of one value", Floats( { 0.1f } ), Packed( OV3_TYPE_ARRAY_FLOAT64, [] {
			  // Widening a float to a double is exact, so this double holds the very value of
			  // 0.1f. The double literal 0.1 would be a different number.
			  const double d = double( 0.1f );
			  std::vector<uint8_t> b( 8 );
			  memcpy( b.data(), &d, 8 );
			  return b;
		  }(), 1 ),
		  true },
		{ "packed int32 and generic ints", Ints( { 4, -5, 6 } ), IntElements( { 4, -5, 6 } ), true },
		{ "16-bit kinds inline and in a block", Packed( OV3_TYPE_ARRAY_INT16_INLINE, shorts, 3 ), Packed( OV3_TYPE_ARRAY_INT16, shorts, 3 ), true },
		{ "packed zeros of two signs differ bytewise", Packed( OV3_TYPE_ARRAY_FLOAT64, zeroBytes, 1 ),
		  Packed( OV3_TYPE_ARRAY_FLOAT64, negativeZeroBytes, 1 ), false },
		{ "generic zeros of two signs are equal", DoubleElements( { 0.0 } ), DoubleElements( { -0.0 } ), true },
		{ "empty packed and empty generic", Floats( {} ), []( Orvane3 &n ) { n.SetArrayCount( 0 ); }, true },
		{ "nested arrays", []( Orvane3 &n ) { n.ArrayAddToTail()->SetFloat32Array( 2, std::vector<float>{ 1, 2 }.data() ); },
		  []( Orvane3 &n ) { DoubleElements( { 1, 2 }, OV3_SUBTYPE_FLOAT32 )( *n.ArrayAddToTail() ); }, true },
	};
	for ( const EqualCase &c : cases )
		Check( c );

	// Element-wise comparison normalises the packed side; the bytewise one leaves both packed.
	FreeNode packed;
	FreeNode generic;
	Ints( { 1, 2 } )( packed.m_Node );
	IntElements( { 1, 2 } )( generic.m_Node );
	// Although it is a comparison, this call rewrites the packed node as a generic array, as the
	// type check after it shows. Code that looks at a node's type must not assume it survives
	// IsEqual.
	EXPECT_TRUE( packed->IsEqual( generic.Get() ) );
	EXPECT_EQ( packed->GetType(), OV3_TYPE_ARRAY );
	FreeNode packed2;
	FreeNode packed3;
	Ints( { 1, 2 } )( packed2.m_Node );
	Ints( { 1, 2 } )( packed3.m_Node );
	EXPECT_TRUE( packed2->IsEqual( packed3.Get() ) );
	EXPECT_EQ( packed2->GetType(), OV3_TYPE_ARRAY_INT32 );
	EXPECT_EQ( packed3->GetType(), OV3_TYPE_ARRAY_INT32 );
}

// Members are matched by name, and a repeated name by its occurrence: the first x is compared with
// the first x on the other side, the second with the second. So x=1, x=2 equals y=0, x=1, x=2 once
// y=0 is added, but not x=2, x=1. In the last row the counts agree at two, yet the second x finds
// no partner.
TEST( OV3Equal, TablesIgnoreOrderAndMatchRepeatedNamesByOccurrence )
{
	const EqualCase cases[] = {
		{ "same members in another order", Members( { { "a", 1 }, { "b", 2 }, { "c", 3 } } ), Members( { { "c", 3 }, { "a", 1 }, { "b", 2 } } ), true },
		{ "names compare without case", Members( { { "m_nX", 1 } } ), Members( { { "M_NX", 1 } } ), true },
		{ "an extra member", Members( { { "a", 1 }, { "b", 2 } } ), Members( { { "a", 1 }, { "b", 2 }, { "c", 3 } } ), false },
		{ "a different member", Members( { { "a", 1 }, { "b", 2 } } ), Members( { { "a", 1 }, { "c", 2 } } ), false },
		{ "a different value", Members( { { "a", 1 } } ), Members( { { "a", 2 } } ), false },
		{ "empty tables", Members( {} ), Members( {} ), true },
		{ "repeated names in one order", Members( { { "x", 1 }, { "x", 2 }, { "y", 0 } } ), Members( { { "y", 0 }, { "x", 1 }, { "x", 2 } } ), true },
		{ "repeated names swapped", Members( { { "x", 1 }, { "x", 2 } } ), Members( { { "x", 2 }, { "x", 1 } } ), false },
		{ "a repeat against a single", Members( { { "x", 1 }, { "x", 1 } } ), Members( { { "x", 1 }, { "y", 1 } } ), false },
	};
	for ( const EqualCase &c : cases )
		Check( c );

	// Large tables go through the hash index: the same members in reverse order.
	FreeNode a;
	FreeNode b;
	for ( int i = 0; i < 300; ++i )
	{
		// Each name carries its own number in both tables and just the position differs: in the
		// first pass a gets member0 = 0 and b gets member299 = 299.
		const std::string name = "member" + std::to_string( i );
		const std::string reversed = "member" + std::to_string( 299 - i );
		a->InsertMember( N( name.c_str() ) )->SetInt32( i );
		b->InsertMember( N( reversed.c_str() ) )->SetInt32( 299 - i );
	}
	// Without this check the comparison could pass on tables that have no index, and the indexed
	// lookup would go untested.
	ASSERT_NE( a->GetTable()->HashIndex(), nullptr );
	EXPECT_TRUE( a->IsEqual( b.Get() ) );
	// Position 7 of b holds member292, because 299 - 7 = 292. Its value becomes -1 while a still
	// has 292 under that name, so one changed member among 300 must be noticed.
	b->GetMemberNode( 7 )->SetInt32( -1 );
	EXPECT_FALSE( a->IsEqual( b.Get() ) );
}

TEST( OV3Equal, PooledAndFreeStandingDocumentsCompareByValue )
{
	COV3Arena arena;
	Orvane3 *pRoot = arena.Root();
	pRoot->InsertMember( OV3_MEMBER_NAME( "m_Name" ) )->SetStringInterned( "an interned text" );
	// The vector dies at the end of this statement and the comparison comes later, so the node
	// must hold its own copy of the two floats.
	pRoot->InsertMember( OV3_MEMBER_NAME( "m_Values" ) )->SetFloat32Array( 2, std::vector<float>{ 1, 2 }.data() );

	FreeNode free;
	free->InsertMember( OV3_MEMBER_NAME( "m_Values" ) )->SetFloat32Array( 2, std::vector<float>{ 1, 2 }.data() );
	free->InsertMember( OV3_MEMBER_NAME( "m_Name" ) )->SetString( "an interned text" );
	// The two documents differ in member order, in ownership and in how the text is stored, and
	// must still be equal from either side.
	EXPECT_TRUE( pRoot->IsEqual( free.Get() ) );
	EXPECT_TRUE( free->IsEqual( pRoot ) );
	EXPECT_TRUE( pRoot->IsEqual( pRoot ) ) << "a table equals itself";
	EXPECT_FALSE( pRoot->IsEqual( nullptr ) );
}

} // namespace
