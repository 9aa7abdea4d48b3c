/*
 * Tests the two forms an array node can take: a packed list of plain numbers, and a generic array
 * with one node per element. Setters choose the packed form up to a limit per kind, and asking for
 * an element or changing the count converts a packed list to the generic form in place. The
 * parametrised tests run the same steps on a pooled and on a free-standing node, then check the
 * arena's bookkeeping in the pooled run. Several tests reuse one node for a series of cases on
 * purpose, so the order of the cases is part of what they check.
 */
#include <cmath>
#include <string>
#include <vector>

#include "ov3_testing.h"
#include "testkit.h"

namespace
{

using ov3test::BookkeepingHolds;
using ov3test::FreeNode;
using ov3test::N;
using ov3test::LiveBlocks;

// An array node in an arena (pooled) or free-standing.
struct ArrayFixture
{
	COV3Arena m_Arena;
	FreeNode m_Free;
	// Declared last because its initialiser reads the two members above. Both owners exist in
	// either mode, and the flag picks the node under test.
	Orvane3 *m_pNode;
	explicit ArrayFixture( bool bPooled ) : m_pNode( bPooled ? m_Arena.Root() : m_Free.Get() ) {}
};

// Runs each test once per kind of owner. The two take element nodes and storage from different
// places but must give the same results.
class OV3ArrayBoth : public ::testing::TestWithParam<bool>
{
};
// The lambda names the runs, so a failure report says which owner was in use.
INSTANTIATE_TEST_SUITE_P( Owners, OV3ArrayBoth, ::testing::Values( true, false ), []( const ::testing::TestParamInfo<bool> &info ) {
	return info.param ? "Pooled" : "FreeStanding";
} );

TEST( OV3Array, PackedKindTable )
{
	struct Row
	{
		// The in-payload kinds are limited by 8 bytes of payload: 8 elements of 1 byte or 4
		// elements of 2. The kinds stored outside the node share a limit of 31.
		uint8_t m_nType, m_nBytes, m_nLimit, m_nElementType, m_nElementSubtype;
		bool m_bInPayload;
	} rows[] = {
		{ 72, 4, 31, OV3_TYPE_DOUBLE, 24, false }, { 88, 8, 31, OV3_TYPE_DOUBLE, 25, false }, { 104, 2, 31, OV3_TYPE_INT, 18, false },
		{ 120, 4, 31, OV3_TYPE_INT, 20, false },   { 136, 1, 8, OV3_TYPE_UINT, 17, true },   { 152, 2, 4, OV3_TYPE_INT, 18, true },
	};
	for ( const Row &r : rows )
	{
		const OV3PackedKind_t *pKind = OV3GetPackedKind( r.m_nType );
		ASSERT_NE( pKind, nullptr );
		EXPECT_EQ( pKind->m_nType, r.m_nType );
		EXPECT_EQ( pKind->m_nElementBytes, r.m_nBytes );
		EXPECT_EQ( pKind->m_nCountLimit, r.m_nLimit );
		EXPECT_EQ( pKind->m_nElementType, r.m_nElementType );
		EXPECT_EQ( pKind->m_nElementSubtype, r.m_nElementSubtype );
		EXPECT_EQ( pKind->m_bInPayload, r.m_bInPayload );
	}
	// The list includes 8, the generic array itself: it is an array type but not a packed kind, so
	// it has no entry either.
	for ( uint8_t nType : { 0, 8, 9, 22, 24, 40, 168, 184 } )
		EXPECT_EQ( OV3GetPackedKind( nType ), nullptr ) << int( nType );
}

TEST_P( OV3ArrayBoth, NumberListsArePackedUpToTheLimit )
{
	ArrayFixture f( GetParam() );
	Orvane3 *n = f.m_pNode;
	std::vector<int32_t> ints( 40 );
	std::vector<float> floats( 40 );
	std::vector<uint8_t> bytes( 40 );
	for ( int i = 0; i < 40; ++i )
	{
		// Values differ by index so that a shifted or repeated element is noticed. The bytes wrap
		// at 256: index 5 holds 255 and index 6 holds 0.
		ints[ i ] = -1000 * i - 1;
		floats[ i ] = 0.25f * float( i ) - 3.0f;
		bytes[ i ] = uint8_t( 250 + i );
	}
	// The cases run in this order on one node, so each also tests the change from the form before
	// it, such as packed to generic at "32 ints" and back to packed at "8 bytes". Counts lie on
	// both sides of the limits 31 and 8. The element fields are 0 for packed rows, where they are
	// not checked.
	struct Case
	{
		const char *m_pWhat;
		int m_nCount;
		int m_nKind; // 0 int32, 1 float, 2 bytes, 3 short float
		uint8_t m_nType;
		uint8_t m_nElementType;
		uint8_t m_nElementSubtype;
	} cases[] = {
		{ "31 ints", 31, 0, 120, 0, 0 },
		{ "32 ints", 32, 0, 8, OV3_TYPE_INT, 20 },
		{ "31 floats", 31, 1, 72, 0, 0 },
		{ "32 floats", 32, 1, 8, OV3_TYPE_DOUBLE, 24 },
		{ "32 ints again", 32, 0, 8, OV3_TYPE_INT, 20 }, // over a generic array: its element nodes are reused
		{ "8 bytes", 8, 2, 136, 0, 0 },
		{ "9 bytes", 9, 2, 8, OV3_TYPE_UINT, 17 },
		{ "3 short floats", 3, 3, 72, 0, 0 },
		{ "0 ints", 0, 0, 120, 0, 0 },
		{ "40 bytes", 40, 2, 8, OV3_TYPE_UINT, 17 },
		{ "1 byte", 1, 2, 136, 0, 0 },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pWhat );
		switch ( c.m_nKind )
		{
		case 0:
			n->SetInt32Array( c.m_nCount, ints.data(), OV3_SUBTYPE_ARRAY_COLOR );
			break;
		case 1:
			n->SetFloat32Array( c.m_nCount, floats.data(), OV3_SUBTYPE_ARRAY_COLOR );
			break;
		case 2:
			n->SetUInt8Array( c.m_nCount, bytes.data(), OV3_SUBTYPE_ARRAY_COLOR );
			break;
		default:
			// Reads the same float source and ends in the same packed type, 72, as the ordinary
			// float setter.
			n->SetShortFloat32Array( c.m_nCount, floats.data(), OV3_SUBTYPE_ARRAY_COLOR );
		}
		EXPECT_EQ( n->GetType(), c.m_nType );
		EXPECT_EQ( n->GetSubtype(), OV3_SUBTYPE_ARRAY_COLOR );
		EXPECT_EQ( n->GetArrayCount(), c.m_nCount );
		if ( c.m_nType != OV3_TYPE_ARRAY )
		{
			EXPECT_EQ( n->GetPackedCount(), uint32_t( c.m_nCount ) );
			// Type 136 keeps its bytes inside the node, and an empty list needs no block, so
			// neither owns storage.
			EXPECT_EQ( n->OwnsStorage(), c.m_nType != 136 && c.m_nCount > 0 );
			uint32_t nSize;
			uint8_t nSubtype;
			const void *pData = n->GetPackedArrayData( &nSize, &nSubtype );
			// An empty packed list has no data to point at, so null is the right answer here but a
			// failure for any other count.
			if ( c.m_nCount == 0 )
			{
				EXPECT_EQ( pData, nullptr );
				continue;
			}
			ASSERT_NE( pData, nullptr );
			const void *pSource = c.m_nKind == 0 ? static_cast<const void *>( ints.data() )
												 : c.m_nKind == 2 ? static_cast<const void *>( bytes.data() ) : static_cast<const void *>( floats.data() );
			// nSize is the size of one element as the node reports it, 4 for ints and 1 for bytes,
			// so the product spans exactly the stored values.
			EXPECT_EQ( memcmp( pData, pSource, size_t( c.m_nCount ) * nSize ), 0 );
			continue;
		}
		// Past the limit there is one node per value, and each must carry the type and subtype
		// that fit the source.
		OV3ArrayElements_t elements = n->GetArrayElements();
		ASSERT_EQ( elements.m_nCount, c.m_nCount );
		for ( int i = 0; i < c.m_nCount; ++i )
		{
			Orvane3 *e = elements.m_ppElements[ i ];
			ASSERT_EQ( e->GetType(), c.m_nElementType );
			ASSERT_EQ( e->GetSubtype(), c.m_nElementSubtype );
			if ( c.m_nKind == 0 )
				EXPECT_EQ( e->GetInt64(), ints[ i ] );
			else if ( c.m_nKind == 1 )
				EXPECT_EQ( e->GetDouble(), double( floats[ i ] ) );
			else
				EXPECT_EQ( e->GetInt64(), bytes[ i ] );
		}
	}
	if ( GetParam() )
	{
		EXPECT_TRUE( BookkeepingHolds( f.m_Arena ) );
	}
}

// Without values every setter stores zeros, packed or not, also over a node whose element nodes held other values.
TEST_P( OV3ArrayBoth, NumberListsWithoutValuesAreZeros )
{
	ArrayFixture f( GetParam() );
	Orvane3 *n = f.m_pNode;
	const std::vector<int32_t> ints( 40, -7 );
	const std::vector<float> floats( 40, 2.5f );
	const std::vector<uint8_t> bytes( 40, 9 );
	struct Case
	{
		int m_nCount;
		int m_nKind; // 0 int32, 1 float, 2 bytes
	} cases[] = { { 31, 0 }, { 40, 0 }, { 31, 1 }, { 40, 1 }, { 8, 2 }, { 40, 2 } };
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( testing::Message() << "kind " << c.m_nKind << ", " << c.m_nCount << " values" );
		// The node is first filled with nonzero values and then set with null, so the zeros have
		// to replace old data: a packed list in the short cases, existing element nodes in the
		// long ones.
		for ( bool bValues : { true, false } )
		{
			switch ( c.m_nKind )
			{
			case 0:
				n->SetInt32Array( c.m_nCount, bValues ? ints.data() : nullptr );
				break;
			case 1:
				n->SetFloat32Array( c.m_nCount, bValues ? floats.data() : nullptr );
				break;
			default:
				n->SetUInt8Array( c.m_nCount, bValues ? bytes.data() : nullptr );
			}
		}
		// Asking for the elements converts a packed list into nodes, so one loop can check both
		// forms. GetDouble reads the integer elements too.
		OV3ArrayElements_t elements = n->GetArrayElements();
		ASSERT_EQ( elements.m_nCount, c.m_nCount );
		for ( Orvane3 *e : elements )
			EXPECT_EQ( e->GetDouble(), 0.0 );
	}
	if ( GetParam() )
	{
		EXPECT_TRUE( BookkeepingHolds( f.m_Arena ) );
	}
}

TEST_P( OV3ArrayBoth, EveryPackedKindNormalisesToTheUnpackedElements )
{
	ArrayFixture f( GetParam() );
	Orvane3 *n = f.m_pNode;
	const float f32[ 3 ] = { 1.5f, -2.25f, 1e30f };
	const double f64[ 2 ] = { 1e300, -0.0 };
	const int16_t i16[ 4 ] = { -1, 32767, -32768, 7 };
	const int32_t i32[ 2 ] = { -1, INT32_MIN };
	const uint8_t u8[ 3 ] = { 255, 0, 128 };
	struct Case
	{
		uint8_t m_nType;
		int m_nCount;
		const void *m_pValues;
		// The raw 64 bits expected in each element. Signed values are sign-extended, so an int16
		// of -1 becomes all ones, while the byte 255 stays 255. Floats are widened to double.
		// Comparing bits also tells -0.0 from 0.0, which compare equal as numbers.
		std::vector<uint64_t> m_Payloads;
	} cases[] = {
		{ 72, 3, f32, { std::bit_cast<uint64_t>( 1.5 ), std::bit_cast<uint64_t>( -2.25 ), std::bit_cast<uint64_t>( double( 1e30f ) ) } },
		{ 88, 2, f64, { std::bit_cast<uint64_t>( 1e300 ), std::bit_cast<uint64_t>( -0.0 ) } },
		{ 104, 4, i16, { ~uint64_t( 0 ), 32767, uint64_t( int64_t( -32768 ) ), 7 } },
		{ 120, 2, i32, { ~uint64_t( 0 ), uint64_t( int64_t( INT32_MIN ) ) } },
		{ 136, 3, u8, { 255, 0, 128 } },
		{ 152, 4, i16, { ~uint64_t( 0 ), 32767, uint64_t( int64_t( -32768 ) ), 7 } },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( int( c.m_nType ) );
		ASSERT_TRUE( n->SetPackedArray( c.m_nType, c.m_nCount, c.m_pValues, OV3_SUBTYPE_ARRAY_TRANSFORM ) );
		// Set before the conversion so that the check below can show the flags surviving it.
		n->SetValueFlags( 0x11 );
		const OV3PackedKind_t *pKind = OV3GetPackedKind( c.m_nType );
		EXPECT_EQ( n->GetArrayCount(), c.m_nCount ) << "counted without normalising";
		EXPECT_EQ( n->GetType(), c.m_nType );
		// This first access to an element converts the array in place, which is why the type and
		// the packed count differ from here on.
		Orvane3 *pFirst = n->GetArrayElement( 0 );
		ASSERT_NE( pFirst, nullptr );
		EXPECT_EQ( n->GetType(), OV3_TYPE_ARRAY );
		EXPECT_EQ( n->GetSubtype(), OV3_SUBTYPE_ARRAY_TRANSFORM ) << "the array's subtype survives";
		EXPECT_EQ( n->GetValueFlags(), 0x11 );
		EXPECT_EQ( n->GetPackedCount(), 0u );
		EXPECT_TRUE( n->OwnsStorage() );
		ASSERT_EQ( n->GetArrayCount(), c.m_nCount );
		for ( int i = 0; i < c.m_nCount; ++i )
		{
			Orvane3 *e = n->GetArrayElement( i );
			EXPECT_EQ( e->GetType(), pKind->m_nElementType );
			EXPECT_EQ( e->GetSubtype(), pKind->m_nElementSubtype );
			EXPECT_EQ( e->GetPayload(), c.m_Payloads[ size_t( i ) ] ) << i;
			// Element nodes follow their array: pooled inside an arena, free-standing outside one.
			EXPECT_EQ( e->IsFreeStanding(), !GetParam() );
		}
		EXPECT_EQ( n->GetArrayElement( c.m_nCount ), nullptr );
		EXPECT_EQ( n->GetArrayElement( -1 ), nullptr );
		n->NormalizeArray(); // a generic array is left alone
		EXPECT_EQ( n->GetArrayElement( 0 ), pFirst );
	}
	// Over their limits the packed setter refuses and leaves the node.
	n->SetInt64( 9 );
	// The next three counts are each one over the limit, while the sources hold just 3 or 4
	// values. The refusal has to come before any value is read, or the call would run past their
	// ends.
	EXPECT_FALSE( n->SetPackedArray( 136, 9, u8, OV3_SUBTYPE_ARRAY ) );
	EXPECT_FALSE( n->SetPackedArray( 152, 5, i16, OV3_SUBTYPE_ARRAY ) );
	EXPECT_FALSE( n->SetPackedArray( 72, 32, f32, OV3_SUBTYPE_ARRAY ) );
	// The generic type is not a packed kind, so it is refused even with a count well within the
	// limits.
	EXPECT_FALSE( n->SetPackedArray( OV3_TYPE_ARRAY, 1, f32, OV3_SUBTYPE_ARRAY ) );
	EXPECT_EQ( n->GetInt64(), 9 );
	// An empty packed array normalises to an empty generic array.
	ASSERT_TRUE( n->SetPackedArray( 88, 0, nullptr, OV3_SUBTYPE_ARRAY ) );
	EXPECT_EQ( n->GetArrayElements().m_nCount, 0 );
	EXPECT_EQ( n->GetType(), OV3_TYPE_ARRAY );
	// Non-arrays have no elements.
	n->SetString( "text" );
	EXPECT_EQ( n->GetArrayElements().m_ppElements, nullptr );
	EXPECT_EQ( n->GetArrayElement( 0 ), nullptr );
	EXPECT_EQ( n->GetArrayCount(), 0 );
	EXPECT_EQ( n->GetPackedArrayData( nullptr, nullptr ), nullptr );
	if ( GetParam() )
	{
		EXPECT_TRUE( BookkeepingHolds( f.m_Arena ) );
	}
}

TEST_P( OV3ArrayBoth, PackedSettersAcceptTheNodesOwnValues )
{
	ArrayFixture f( GetParam() );
	Orvane3 *n = f.m_pNode;
	const int32_t values[ 5 ] = { 1, 2, 3, 4, 5 };
	n->SetInt32Array( 5, values );
	// The source lies inside the list this call replaces, so its values must be taken before the
	// old block is given up. From { 1, 2, 3, 4, 5 }, three values starting at index 2 are { 3, 4,
	// 5 }.
	n->SetInt32Array( 3, static_cast<const int32_t *>( n->GetPackedArrayData( nullptr, nullptr ) ) + 2 );
	int32_t out[ 3 ];
	EXPECT_TRUE( n->GetInt32Array( 3, out ) );
	EXPECT_EQ( out[ 0 ], 3 );
	EXPECT_EQ( out[ 2 ], 5 );
	const uint8_t bytes[ 4 ] = { 9, 8, 7, 6 };
	n->SetUInt8Array( 4, bytes );
	// Here the source is the node's own payload. Two values starting at index 1 of { 9, 8, 7, 6 }
	// are { 8, 7 }, so element 1 reads 7.
	n->SetUInt8Array( 2, static_cast<const uint8_t *>( n->GetPackedArrayData( nullptr, nullptr ) ) + 1 );
	EXPECT_EQ( n->GetArrayElement( 1 )->GetInt64(), 7 );

	// A generic array given a long list keeps its element nodes and retypes them.
	std::vector<float> floats( 40, 0.5f );
	std::vector<int32_t> ints( 40, -3 );
	n->SetFloat32Array( 40, floats.data() );
	// Kept across the next setter to prove identity: the same node must come back as an int, not a
	// new node in its place.
	Orvane3 *pElement = n->GetArrayElement( 39 );
	n->SetInt32Array( 40, ints.data() );
	EXPECT_EQ( n->GetArrayElement( 39 ), pElement );
	EXPECT_EQ( pElement->GetType(), OV3_TYPE_INT );
	EXPECT_EQ( pElement->GetSubtype(), OV3_SUBTYPE_INT32 );
	EXPECT_EQ( pElement->GetInt64(), -3 );
}

// GetInt32Array writes as many values as it is asked for, padding with zeros, and returns true
// when the source is a list of exactly that many. Asking for 2 of "1 2 3" therefore fills { 1, 2 }
// and still returns false.
TEST( OV3Array, GetInt32ArrayReadsEveryForm )
{
	struct Case
	{
		const char *m_pWhat;
		void ( *m_pSet )( Orvane3 * );
		int m_nAsk;
		// Text is split at each single blank, so two blanks in a row enclose an empty piece that
		// reads as 0, as does a piece that is no number. Floats are cut toward zero: 1.9 gives 1
		// and -1.9 gives -1.
		std::vector<int32_t> m_Expected;
		bool m_bExact;
	} cases[] = {
		{ "null", []( Orvane3 *p ) { p->SetNull(); }, 2, { 0, 0 }, false },
		{ "text exact", []( Orvane3 *p ) { p->SetString( "1 2 3" ); }, 3, { 1, 2, 3 }, true },
		{ "text short", []( Orvane3 *p ) { p->SetString( "1 2 3" ); }, 4, { 1, 2, 3, 0 }, false },
		{ "text long", []( Orvane3 *p ) { p->SetString( "1 2 3" ); }, 2, { 1, 2 }, false },
		{ "text double blank", []( Orvane3 *p ) { p->SetString( "4  5" ); }, 3, { 4, 0, 5 }, true },
		{ "text junk", []( Orvane3 *p ) { p->SetString( "x 7" ); }, 2, { 0, 7 }, true },
		{ "empty text", []( Orvane3 *p ) { p->SetString( "" ); }, 0, {}, true },
		{ "packed int16", []( Orvane3 *p ) { const int16_t v[ 3 ] = { -1, 2, -3 }; p->SetPackedArray( 104, 3, v ); }, 3, { -1, 2, -3 }, true },
		{ "packed int16 inline", []( Orvane3 *p ) { const int16_t v[ 2 ] = { -7, 7 }; p->SetPackedArray( 152, 2, v ); }, 3, { -7, 7, 0 }, false },
		{ "packed bytes", []( Orvane3 *p ) { const uint8_t v[ 2 ] = { 255, 1 }; p->SetUInt8Array( 2, v ); }, 2, { 255, 1 }, true },
		{ "packed int32", []( Orvane3 *p ) { const int32_t v[ 2 ] = { INT32_MIN, 5 }; p->SetInt32Array( 2, v ); }, 1, { INT32_MIN }, false },
		{ "packed floats", []( Orvane3 *p ) { const float v[ 3 ] = { 1.9f, -1.9f, 3.0f }; p->SetFloat32Array( 3, v ); }, 3, { 1, -1, 3 }, true },
		{ "generic", []( Orvane3 *p ) { p->ArrayAddToTail()->SetDouble( 2.7 ); p->ArrayAddToTail()->SetString( "12" ); }, 2, { 2, 12 }, true },
		{ "int", []( Orvane3 *p ) { p->SetInt64( 5 ); }, 1, { 0 }, false },
		{ "table", []( Orvane3 *p ) { p->MakeEmptyTable(); }, 1, { 0 }, false },
	};
	for ( const Case &c : cases )
	{
		FreeNode n;
		c.m_pSet( n.Get() );
		// The filler exposes any slot the call leaves unwritten; starting from zeros would hide
		// missing padding.
		std::vector<int32_t> out( c.m_Expected.size(), 0x5a5a5a5a );
		EXPECT_EQ( n->GetInt32Array( c.m_nAsk, out.data() ), c.m_bExact ) << c.m_pWhat;
		EXPECT_EQ( out, c.m_Expected ) << c.m_pWhat;
	}
	// Float kinds are normalised by the read; integer kinds are not.
	FreeNode n;
	const float v[ 2 ] = { 1, 2 };
	n->SetFloat32Array( 2, v );
	int32_t out[ 2 ];
	n->GetInt32Array( 2, out );
	EXPECT_EQ( n->GetType(), OV3_TYPE_ARRAY );
	const int32_t w[ 2 ] = { 1, 2 };
	n->SetInt32Array( 2, w );
	n->GetInt32Array( 2, out );
	EXPECT_EQ( n->GetType(), OV3_TYPE_ARRAY_INT32 );
}

TEST_P( OV3ArrayBoth, SetArrayCountAndAddToTail )
{
	ArrayFixture f( GetParam() );
	Orvane3 *n = f.m_pNode;
	n->SetInt64( 3 );
	Orvane3 *pFirst = n->ArrayAddToTail();
	EXPECT_TRUE( n->IsGenericArray() ) << "the int is replaced by an array";
	EXPECT_EQ( n->GetSubtype(), OV3_SUBTYPE_ARRAY );
	EXPECT_EQ( n->GetArrayCount(), 1 );
	EXPECT_TRUE( pFirst->IsNull() );
	EXPECT_EQ( pFirst->GetSubtype(), OV3_SUBTYPE_NULL );

	n->SetArrayCount( 5 );
	for ( int i = 0; i < 5; ++i )
		n->GetArrayElement( i )->SetString( "an element text that is long" );
	// Taken once the texts exist. Five elements fit in the initial capacity of 6, so the shrink
	// below concerns the elements alone and not the pointer storage.
	const int64_t nBefore = LiveBlocks();
	n->SetArrayCount( 2 );
	EXPECT_EQ( n->GetArrayCount(), 2 );
	// Three long texts are freed in both modes. A free-standing owner also frees three separate
	// node blocks, which makes 6, while pooled nodes just return to their cluster.
	EXPECT_EQ( LiveBlocks(), nBefore - ( GetParam() ? 3 : 6 ) ) << "elements 2 to 4 released";
	EXPECT_EQ( n->GetArrayElement( 0 ), pFirst );
	n->SetArrayCount( 5 );
	// Growing again gives a fresh null node; the text released by the shrink must not reappear.
	EXPECT_TRUE( n->GetArrayElement( 4 )->IsNull() );
	EXPECT_STREQ( n->GetArrayElement( 1 )->GetString(), "an element text that is long" );

	// Appending to packed floats gives doubles and a null fourth element.
	const float v[ 3 ] = { 1, 2, 3 };
	n->SetFloat32Array( 3, v, OV3_SUBTYPE_ARRAY_COLOR );
	Orvane3 *pFourth = n->ArrayAddToTail();
	EXPECT_TRUE( pFourth->IsNull() );
	EXPECT_EQ( n->GetArrayCount(), 4 );
	EXPECT_EQ( n->GetSubtype(), OV3_SUBTYPE_ARRAY_COLOR );
	EXPECT_EQ( n->GetArrayElement( 2 )->GetType(), OV3_TYPE_DOUBLE );
	EXPECT_EQ( n->GetArrayElement( 2 )->GetDouble(), 3.0 );
	EXPECT_EQ( n->GetArrayElement( 3 ), pFourth );

	// A packed array resized: normalised, then resized.
	const int32_t w[ 3 ] = { 7, 8, 9 };
	n->SetInt32Array( 3, w );
	n->SetArrayCount( 4 );
	EXPECT_EQ( n->GetArrayElement( 2 )->GetInt64(), 9 );
	EXPECT_TRUE( n->GetArrayElement( 3 )->IsNull() );
	// A table made an array with the count.
	n->MakeEmptyTable();
	// The table's subtype must not carry over: the result has the plain array subtype, unlike a
	// converted packed array, which keeps its own.
	n->SetArrayCount( 3 );
	EXPECT_TRUE( n->IsGenericArray() );
	EXPECT_EQ( n->GetSubtype(), OV3_SUBTYPE_ARRAY );
	EXPECT_EQ( n->GetArrayCount(), 3 );
	int nSeen = 0;
	for ( Orvane3 *e : n->GetArrayElements() )
		nSeen += e->IsNull();
	EXPECT_EQ( nSeen, 3 );
	if ( GetParam() )
	{
		EXPECT_TRUE( BookkeepingHolds( f.m_Arena ) );
	}
}

TEST_P( OV3ArrayBoth, ElementStorageGrowsByDoubling )
{
	ArrayFixture f( GetParam() );
	Orvane3 *n = f.m_pNode;
	n->SetArrayCount( 0 );
	// The storage object keeps its address while its element pointers move, so pArray can be read
	// throughout the loop.
	COV3Array *pArray = n->GetArrayStorage();
	EXPECT_EQ( pArray->Capacity(), 6u );
	EXPECT_EQ( pArray->m_nSlotIndex >= 0, GetParam() ) << "a pool slot for pooled owners";
	std::vector<uint32_t> capacities;
	std::vector<Orvane3 *> elements;
	for ( int i = 0; i < 100; ++i )
	{
		Orvane3 *e = n->ArrayAddToTail();
		e->SetInt64( i );
		elements.push_back( e );
		// Notes a capacity just when it changes, which leaves the growth steps instead of 100
		// repeated values.
		if ( capacities.empty() || capacities.back() != pArray->Capacity() )
			capacities.push_back( pArray->Capacity() );
	}
	// The steps fall on the 7th, 13th, 25th, 49th and 97th element, so 100 elements end with room
	// for 192.
	EXPECT_EQ( capacities, ( std::vector<uint32_t>{ 6, 12, 24, 48, 96, 192 } ) );
	EXPECT_TRUE( pArray->IsOnHeap() );
	// This describes the room built into the storage, not the current block, so it stays 6 after
	// the move to the heap.
	EXPECT_EQ( pArray->m_nInlineCapacity, 6 );
	for ( int i = 0; i < 100; ++i )
		ASSERT_EQ( n->GetArrayElement( i ), elements[ size_t( i ) ] );
	n->SetArrayCount( 0 );
	EXPECT_EQ( pArray->Count(), 0 );

	// A small explicit capacity from the heap keeps exactly that.
	FreeNode g;
	g->SetTypeWithCapacity( OV3_TYPE_ARRAY, OV3_SUBTYPE_ARRAY, 3 );
	EXPECT_EQ( g->GetArrayStorage()->Capacity(), 3u );
	g->SetArrayCount( 4 );
	// Plain doubling of 3 would give 6; counting the old capacity as at least 4 gives 8.
	EXPECT_EQ( g->GetArrayStorage()->Capacity(), 8u ) << "twice the larger of 4 and the old capacity";
	if ( GetParam() )
	{
		EXPECT_TRUE( BookkeepingHolds( f.m_Arena ) );
	}
}

TEST( OV3Array, ElementLimitsAreFatal )
{
	FreeNode n;
	n->SetArrayCount( 1 );
	COV3Array *pArray = n->GetArrayStorage();
	// ExpectFatal returns the text of the fatal error, so the checks can look for the reported
	// numbers as well as the function name.
	std::string message = testkit::ExpectFatal( [ & ] { pArray->EnsureElementCapacity( 268435328 ); } );
	EXPECT_NE( message.find( "EnsureElementCapacity: element count overflow (268435328)" ), std::string::npos );
	// With one element, inserting at index 1 would append. Index 2 would leave a gap, so it is
	// refused.
	message = testkit::ExpectFatal( [ & ] { pArray->InsertMultipleBefore( n.Get(), 2, 1 ); } );
	EXPECT_NE( message.find( "InsertMultipleBefore: invalid insert point 2 (current count 1)" ), std::string::npos );
	// 1 + 268435327 is 268435328, the same total that was refused above, so the check must look at
	// the sum and not at the number of new elements alone.
	message = testkit::ExpectFatal( [ & ] { pArray->InsertMultipleBefore( n.Get(), 1, 268435327 ); } );
	EXPECT_NE( message.find( "InsertMultipleBefore: max element overflow, cur count 1 + 268435327" ), std::string::npos );
	// Inserting in the middle keeps the order of the others.
	n->GetArrayElement( 0 )->SetInt64( 1 );
	// The array still works after the three refused calls, so they must have left it unchanged.
	// Two new elements before index 0 make 3 in all, and the old one moves from index 0 to 2.
	pArray->InsertMultipleBefore( n.Get(), 0, 2 );
	EXPECT_EQ( n->GetArrayCount(), 3 );
	EXPECT_TRUE( n->GetArrayElement( 0 )->IsNull() );
	EXPECT_EQ( n->GetArrayElement( 2 )->GetInt64(), 1 );
}

} // namespace
