/*
 * Checks how an Orvane3 node packs type, subtype, flags and value into a 64-bit header and a
 * 64-bit payload, and how that encoding behaves as values change. Each test builds its own nodes,
 * either free-standing through FreeNode or inside a COV3Arena, sets a value, then reads it back
 * through the getters and often through the raw words. The difference matters because interned
 * texts need the arena's symbol table, while a free-standing node has none. Several tests depend
 * on the order of their steps, since one node is reused and each setter must cope with what the
 * previous one left.
 */
#include <cmath>
#include <limits>
#include <string>

#include "ov3_testing.h"
#include "testkit.h"

namespace
{

using ov3test::FreeNode;
using ov3test::N;

// The expected headers are written as shifts so that a moved field fails here. Bits 0 and 1 are
// single flags, the type starts at bit 2, the subtype at bit 10, the value flags at bit 18, and an
// inline array's count at bit 42. Null is 1 + (1 << 2) + (9 << 10) = 1 + 4 + 9216 = 9221, which is
// type 1 with subtype 9.
TEST( OV3Node, HeaderFieldsSitWhereTheLayoutSaysAndNullIs9221 )
{
	FreeNode n;
	EXPECT_EQ( n->GetHeader(), 9221u );
	EXPECT_EQ( n->GetPayload(), 0u );
	EXPECT_TRUE( n->IsFreeStanding() );
	EXPECT_EQ( Orvane3::GlobalNull.GetHeader(), 9221u );
	EXPECT_EQ( Orvane3::GlobalNull.GetPayload(), 0u );

	n->SetInt64( 5, OV3_SUBTYPE_INT32 );
	// The flags are set after the value and are still expected once the node has become an array,
	// so changing the value must rewrite only the other header fields.
	n->SetValueFlags( 0xa5 );
	EXPECT_EQ( n->GetHeader(), 1u | ( 3u << 2 ) | ( 20u << 10 ) | ( 0xa5ull << 18 ) );
	EXPECT_EQ( n->GetValueFlags(), 0xa5 );

	// Five one-byte elements fit in the 8-byte payload, so the array is stored inline as type 136
	// and its count goes into the header. The three 32-bit values below need 12 bytes and so take
	// a heap block.
	uint8_t bytes[ 5 ] = { 1, 2, 3, 4, 5 };
	n->SetUInt8Array( 5, bytes, OV3_SUBTYPE_ARRAY_COLOR );
	EXPECT_EQ( n->GetHeader(), 1u | ( 136ull << 2 ) | ( 28ull << 10 ) | ( 0xa5ull << 18 ) | ( 5ull << 42 ) ) << "value flags travel with the node";
	int32_t values[ 3 ] = { 1, 2, 3 };
	n->SetInt32Array( 3, values );
	EXPECT_EQ( n->GetHeader() & 3u, 3u ) << "a packed heap block sets the owns bit";

	COV3Arena arena;
	Orvane3 *pRoot = arena.Root();
	pRoot->MakeEmptyTable();
	Orvane3 *pLast = nullptr;
	// The root takes slot 0 of the cluster, so the forty members take slots 1 to 40 and the last
	// one has index 40.
	for ( int i = 0; i < 40; ++i )
		pLast = pRoot->InsertMember( N( ( "m" + std::to_string( i ) ) ) );
	EXPECT_FALSE( pLast->IsFreeStanding() );
	// For a pooled node the bits from 26 up hold its slot index in the cluster.
	EXPECT_EQ( pLast->GetHeader() & Orvane3::HEADER_CLUSTER_INDEX_MASK, uint64_t( 40 ) << 26 );
	// The index leads back to the cluster without a stored pointer: step back 40 nodes of 16
	// bytes, then the 48 bytes that precede the first node. Changing the node size or the
	// cluster's leading fields breaks this arithmetic.
	EXPECT_EQ( reinterpret_cast<char *>( pLast ) - 40 * 16 - 48, reinterpret_cast<const char *>( arena.FirstCluster() ) );
}

// A type number holds the basic type in its low four bits and the storage kind in the bits above.
// For example, 166 is 10 * 16 + 6, so basic type 6 in kind 10, and 22 is 1 * 16 + 6, the same
// basic type in kind 1.
TEST( OV3Node, TypeNumbersAndNames )
{
	struct Case
	{
		uint8_t m_nType, m_nBasic, m_nKind;
	} cases[] = { { 22, 6, 1 }, { 38, 6, 2 }, { 166, 6, 10 }, { 55, 7, 3 }, { 72, 8, 4 }, { 88, 8, 5 }, { 104, 8, 6 }, { 120, 8, 7 }, { 136, 8, 8 }, { 152, 8, 9 } };
	for ( const Case &c : cases )
	{
		FreeNode n;
		// The default subtype is only a request: the node resolves it from the basic type, so all
		// the storage kinds of one basic type end up with the same subtype.
		n->SetTypeAndSubtype( c.m_nType, OV3_SUBTYPE_DEFAULT );
		EXPECT_EQ( n->GetType(), c.m_nType );
		EXPECT_EQ( n->GetBasicType(), c.m_nBasic );
		EXPECT_EQ( n->GetStorageKind(), c.m_nKind );
		EXPECT_EQ( n->GetSubtype(), Orvane3::GetDefaultSubtype( c.m_nBasic ) ) << "subtype 8 is never stored";
	}
	const char *names[] = { "invalid", "null", "bool", "int", "uint", "double", "string", "binary_blob", "array", "table" };
	const uint8_t defaults[] = { 0, 9, 13, 22, 23, 25, 26, 10, 11, 12 };
	for ( int i = 0; i < 10; ++i )
	{
		EXPECT_STREQ( Orvane3::GetBasicTypeName( i ), names[ i ] );
		EXPECT_EQ( Orvane3::GetDefaultSubtype( uint8_t( i ) ), defaults[ i ] );
	}
	// Just past the end, negative and far out of range: the name lookup must check both bounds
	// before it indexes.
	EXPECT_STREQ( Orvane3::GetBasicTypeName( 10 ), "<unknown>" );
	EXPECT_STREQ( Orvane3::GetBasicTypeName( -1 ), "<unknown>" );
	EXPECT_STREQ( Orvane3::GetBasicTypeName( 255 ), "<unknown>" );
}

// Setting the same type again is not uniform. Tables, ints and borrowed texts keep their payload
// and only change subtype, while an owned text drops its copy and is left with a null payload.
TEST( OV3Node, RetypingKeepsOrReleasesAsTheTypeSays )
{
	FreeNode n;
	n->MakeEmptyTable();
	n->InsertMember( N( "a" ) )->SetInt64( 1 );
	n->SetTypeAndSubtype( OV3_TYPE_TABLE, OV3_SUBTYPE_TABLE );
	EXPECT_EQ( n->GetMemberCount(), 1 ) << "a table set to type 9 again keeps its members";
	// Unlike retyping, MakeEmptyTable on a node that is already a table discards the members.
	n->MakeEmptyTable();
	EXPECT_EQ( n->GetMemberCount(), 0 );
	EXPECT_EQ( n->GetSubtype(), OV3_SUBTYPE_TABLE );

	n->SetInt64( 77 );
	n->SetTypeAndSubtype( OV3_TYPE_INT, OV3_SUBTYPE_INT32 );
	EXPECT_EQ( n->GetInt64(), 77 ) << "an int set to type 3 again keeps its value";
	EXPECT_EQ( n->GetSubtype(), OV3_SUBTYPE_INT32 );

	// The text has 13 characters, too many for inline storage, so the node owns a heap copy. The
	// assert guards that, because the release checked below applies to the owned form.
	n->SetString( "a longer text" );
	ASSERT_EQ( n->GetType(), OV3_TYPE_STRING );
	n->SetTypeAndSubtype( OV3_TYPE_STRING, OV3_SUBTYPE_STRING );
	EXPECT_EQ( n->GetPayload(), 0u ) << "the old copy is released";
	EXPECT_STREQ( n->GetString(), "" ) << "a null payload reads as the empty text";

	n->SetStringBorrowed( "kept" );
	n->SetTypeAndSubtype( OV3_TYPE_STRING_BORROWED, OV3_SUBTYPE_STRING_RESOURCE );
	EXPECT_STREQ( n->GetString(), "kept" );
	EXPECT_EQ( n->GetSubtype(), OV3_SUBTYPE_STRING_RESOURCE );

	// The text reads as empty because a free-standing node has no symbol table to resolve an index
	// in.
	n->SetTypeAndSubtype( OV3_TYPE_STRING_INTERNED, OV3_SUBTYPE_STRING );
	EXPECT_STREQ( n->GetString(), "" );

	// The public release leaves a null node.
	n->SetString( "another long text" );
	n->ReleaseValue();
	EXPECT_EQ( n->GetHeader(), 9221u );
	EXPECT_EQ( n->GetPayload(), 0u );
}

// Which form a text takes depends on the setter and the length. A copied text of up to seven
// characters fits the 8-byte payload with its terminator, so "1234567" is inline and "12345678"
// goes to the heap. Borrowing and interning ignore length, so "ab" is still interned, but an empty
// text given to the interning setter becomes inline.
TEST( OV3Node, TextStorageKinds )
{
	COV3Arena arena;
	Orvane3 *pRoot = arena.Root();
	pRoot->MakeEmptyTable();
	struct Case
	{
		const char *m_pName;
		const char *m_pText;
		int m_nHow; // 0 copy, 1 borrowed, 2 interned
		uint8_t m_nType;
		const char *m_pExpected;
	} cases[] = {
		{ "seven", "1234567", 0, OV3_TYPE_STRING_INLINE, "1234567" },
		{ "eight", "12345678", 0, OV3_TYPE_STRING, "12345678" },
		{ "null", nullptr, 0, OV3_TYPE_STRING_INLINE, "" },
		{ "empty", "", 0, OV3_TYPE_STRING_INLINE, "" },
		{ "borrowed", "static text", 1, OV3_TYPE_STRING_BORROWED, "static text" },
		{ "borrowed_null", nullptr, 1, OV3_TYPE_STRING_BORROWED, "" },
		{ "interned", "interned text", 2, OV3_TYPE_STRING_INTERNED, "interned text" },
		{ "interned_short", "ab", 2, OV3_TYPE_STRING_INTERNED, "ab" },
		{ "interned_empty", "", 2, OV3_TYPE_STRING_INLINE, "" },
	};
	// The cases are members of an arena's table, not free-standing nodes, so that the interning
	// ones have a symbol table to use.
	for ( const Case &c : cases )
	{
		Orvane3 *p = pRoot->InsertMember( N( c.m_pName ) );
		if ( c.m_nHow == 0 )
			p->SetStringWithSubtype( c.m_pText, OV3_SUBTYPE_STRING_ENTITY_NAME );
		else if ( c.m_nHow == 1 )
			p->SetStringBorrowed( c.m_pText, OV3_SUBTYPE_STRING_ENTITY_NAME );
		else
			p->SetStringInterned( c.m_pText, OV3_SUBTYPE_STRING_ENTITY_NAME );
		EXPECT_EQ( p->GetType(), c.m_nType ) << c.m_pName;
		EXPECT_STREQ( p->GetString(), c.m_pExpected ) << c.m_pName;
		EXPECT_EQ( p->GetSubtype(), OV3_SUBTYPE_STRING_ENTITY_NAME ) << c.m_pName;
		// This covers the heap-copied text too: its ownership is told by the type number, so code
		// that releases values cannot rely on the owns bit alone.
		EXPECT_EQ( p->GetHeader() & Orvane3::HEADER_OWNS_STORAGE, 0u ) << "texts never set the owns bit";
	}
	// An interned payload is the symbol's index in the arena's table, not a pointer.
	EXPECT_EQ( pRoot->FindMember( N( "interned" ) )->GetPayload(), uint64_t( arena.GetSymbolTable().Find( "interned text" ) ) );

	// A free-standing node cannot intern: it keeps a copy.
	FreeNode n;
	n->SetStringInterned( "not interned here" );
	EXPECT_EQ( n->GetType(), OV3_TYPE_STRING );
	EXPECT_STREQ( n->GetString(), "not interned here" );
}

TEST( OV3Node, GetStringIsNeverNull )
{
	COV3Arena arena;
	Orvane3 *pRoot = arena.Root();
	pRoot->SetStringInterned( "only symbol" );
	ASSERT_EQ( pRoot->GetType(), OV3_TYPE_STRING_INTERNED );
	// Indices the symbol table does not hold.
	for ( uint64_t nIndex : { uint64_t( 1 ), uint64_t( 1000 ), uint64_t( 0xffffffff ), uint64_t( 0x80000000 ) } )
	{
		// Writing the payload directly bypasses the setter, so the index is one that was never
		// handed out. The last two values have the top bit of 32 set, which catches a bounds check
		// made on a signed index.
		pRoot->SetPayload( nIndex );
		ASSERT_NE( pRoot->GetString(), nullptr );
		EXPECT_STREQ( pRoot->GetString(), "" ) << nIndex;
	}
	// Index 0 belongs to the first symbol added, so a zero payload is a real text here, whereas
	// for owned and borrowed texts it means a null pointer.
	pRoot->SetPayload( 0 );
	EXPECT_STREQ( pRoot->GetString(), "only symbol" );

	// An interned text in a free-standing node (no arena to look in).
	FreeNode n;
	n->SetTypeAndSubtype( OV3_TYPE_STRING_INTERNED, OV3_SUBTYPE_STRING );
	n->SetPayload( 0 );
	EXPECT_STREQ( n->GetString(), "" );
	// Null owned and borrowed pointers, and every non-text kind.
	for ( uint8_t nType : { OV3_TYPE_STRING, OV3_TYPE_STRING_BORROWED, OV3_TYPE_INT, OV3_TYPE_NULL, OV3_TYPE_TABLE, OV3_TYPE_BLOB, OV3_TYPE_INVALID } )
	{
		n->SetTypeAndSubtype( nType, OV3_SUBTYPE_DEFAULT );
		ASSERT_NE( n->GetString(), nullptr ) << int( nType );
		EXPECT_STREQ( n->GetString(), "" ) << int( nType );
	}
	// A node made for a text starts as the empty inline text, pooled or free-standing.
	Orvane3 *pPooled = COV3Arena::AllocNode( pRoot, OV3_TYPE_STRING );
	Orvane3 *pFree = COV3Arena::AllocNode( nullptr, OV3_TYPE_STRING );
	EXPECT_EQ( pPooled->GetType(), OV3_TYPE_STRING_INLINE );
	EXPECT_EQ( pFree->GetType(), OV3_TYPE_STRING_INLINE );
	EXPECT_STREQ( pPooled->GetString(), "" );
	EXPECT_STREQ( pFree->GetString(), "" );
	// Each node goes back with the same first argument it was allocated with, the arena node for
	// the pooled one and null for the free-standing one.
	COV3Arena::FreeNode( pRoot, pPooled );
	COV3Arena::FreeNode( nullptr, pFree );
}

// The source pointer lies inside the storage that the setter is about to replace, so the new text
// must be taken before the old one is released. The steps cover heap to heap, heap to inline
// (offset 17 leaves "seven", five characters), and inline to inline, where source and target
// overlap within the same eight bytes.
TEST( OV3Node, SettingANodesOwnTextKeepsIt )
{
	FreeNode n;
	n->SetString( "a text longer than seven" );
	n->SetString( n->GetString() + 2 );
	EXPECT_STREQ( n->GetString(), "text longer than seven" );
	n->SetString( n->GetString() + 17 );
	EXPECT_STREQ( n->GetString(), "seven" );
	n->SetString( n->GetString() + 1 );
	EXPECT_STREQ( n->GetString(), "even" );

	// A member's text stored into its own table.
	n->MakeEmptyTable();
	n->InsertMember( N( "x" ) )->SetString( "member text, long" );
	// Here the source belongs to a member that goes away when the table turns into a text, so the
	// copy must come before the members are destroyed.
	n->SetString( n->FindMember( N( "x" ) )->GetString() );
	EXPECT_STREQ( n->GetString(), "member text, long" );
}

double Nan() { return std::numeric_limits<double>::quiet_NaN(); }

// One row per source value, with the result of each of the four getters. GetInt on an integer
// keeps the low 32 bits, so 2^32+5 gives 5, but a double outside the int range gives INT32_MIN, as
// 3e9 does. Doubles truncate toward zero, so -2.9 gives -2, and 0.5 reads as false while NaN reads
// as true. Texts are parsed separately for each getter: "42" is 42 but false, "true" is true but
// 0, and "2.5" is 0 as an integer.
TEST( OV3Node, PlainGettersFollowTheConversionTable )
{
	struct Case
	{
		const char *m_pWhat;
		// Lambdas without captures convert to this plain function pointer, so a row's setter
		// cannot use local variables.
		void ( *m_pSet )( Orvane3 * );
		bool m_bBool;
		int32_t m_nInt;
		int64_t m_nInt64;
		double m_flDouble;
	} cases[] = {
		{ "invalid", []( Orvane3 *p ) { p->SetTypeAndSubtype( OV3_TYPE_INVALID, 0 ); }, false, 0, 0, 0.0 },
		{ "null", []( Orvane3 *p ) { p->SetNull(); }, false, 0, 0, 0.0 },
		{ "bool", []( Orvane3 *p ) { p->SetBool( true ); }, true, 1, 1, 1.0 },
		{ "int 2^32+5", []( Orvane3 *p ) { p->SetInt64( ( int64_t( 1 ) << 32 ) + 5 ); }, true, 5, ( int64_t( 1 ) << 32 ) + 5, 4294967301.0 },
		{ "int -7", []( Orvane3 *p ) { p->SetInt64( -7 ); }, true, -7, -7, -7.0 },
		{ "uint max", []( Orvane3 *p ) { p->SetUInt64( ~uint64_t( 0 ) ); }, true, -1, -1, 18446744073709551615.0 },
		{ "uint pointer", []( Orvane3 *p ) { p->SetUInt64( 0x1234, OV3_SUBTYPE_POINTER ); }, false, 0, 0, 0.0 },
		{ "double 0.5", []( Orvane3 *p ) { p->SetDouble( 0.5 ); }, false, 0, 0, 0.5 },
		{ "double -1.0", []( Orvane3 *p ) { p->SetDouble( -1.0 ); }, true, -1, -1, -1.0 },
		{ "double -2.9", []( Orvane3 *p ) { p->SetDouble( -2.9 ); }, true, -2, -2, -2.9 },
		{ "double 3e9", []( Orvane3 *p ) { p->SetDouble( 3e9 ); }, true, INT32_MIN, 3000000000, 3e9 },
		{ "double NaN", []( Orvane3 *p ) { p->SetDouble( Nan() ); }, true, INT32_MIN, INT64_MIN, Nan() },
		{ "double +inf", []( Orvane3 *p ) { p->SetDouble( INFINITY ); }, true, INT32_MIN, INT64_MIN, INFINITY },
		{ "double 1e19", []( Orvane3 *p ) { p->SetDouble( 1e19 ); }, true, INT32_MIN, INT64_MIN, 1e19 },
		{ "double -2^63", []( Orvane3 *p ) { p->SetDouble( -9223372036854775808.0 ); }, true, INT32_MIN, INT64_MIN, -9223372036854775808.0 },
		{ "double -2^31", []( Orvane3 *p ) { p->SetDouble( -2147483648.0 ); }, true, INT32_MIN, -2147483648LL, -2147483648.0 },
		{ "text true", []( Orvane3 *p ) { p->SetString( "true" ); }, true, 0, 0, 0.0 },
		{ "text 42", []( Orvane3 *p ) { p->SetString( "42" ); }, false, 42, 42, 42.0 },
		{ "text 2.5", []( Orvane3 *p ) { p->SetString( "2.5" ); }, false, 0, 0, 2.5 },
		{ "text junk", []( Orvane3 *p ) { p->SetString( "junk" ); }, false, 0, 0, 0.0 },
		{ "blob", []( Orvane3 *p ) { p->SetBlob( "ab", 2 ); }, false, 0, 0, 0.0 },
		{ "table", []( Orvane3 *p ) { p->MakeEmptyTable(); }, false, 0, 0, 0.0 },
		{ "array", []( Orvane3 *p ) { p->SetArrayCount( 2 ); }, false, 0, 0, 0.0 },
	};
	for ( const Case &c : cases )
	{
		FreeNode n;
		c.m_pSet( n.Get() );
		EXPECT_EQ( n->GetBool(), c.m_bBool ) << c.m_pWhat;
		EXPECT_EQ( n->GetInt(), c.m_nInt ) << c.m_pWhat;
		EXPECT_EQ( n->GetInt64(), c.m_nInt64 ) << c.m_pWhat;
		// NaN compares unequal to itself, so an equality check would fail even on the right
		// result.
		if ( std::isnan( c.m_flDouble ) )
			EXPECT_TRUE( std::isnan( n->GetDouble() ) ) << c.m_pWhat;
		else
			EXPECT_EQ( n->GetDouble(), c.m_flDouble ) << c.m_pWhat;
	}
	// A bool payload is its lowest byte.
	FreeNode b;
	b->SetTypeAndSubtype( OV3_TYPE_BOOL, OV3_SUBTYPE_BOOL );
	// In 0x100 the lowest byte is zero while the whole word is not, so a getter that tested the
	// full payload would return true.
	b->SetPayload( 0x100 );
	EXPECT_FALSE( b->GetBool() );
	EXPECT_EQ( b->GetInt(), 0 );
}

TEST( OV3Node, BlobsOfBothKinds )
{
	FreeNode n;
	// The zero byte in the middle shows that the length comes from the argument and not from a
	// terminator.
	n->SetBlob( "\x01\x00\x02", 3 );
	uint64_t nLength = 0;
	const void *p = n->GetBlob( &nLength );
	ASSERT_EQ( nLength, 3u );
	EXPECT_EQ( memcmp( p, "\x01\x00\x02", 3 ), 0 );
	EXPECT_EQ( n->GetType(), OV3_TYPE_BLOB );
	EXPECT_EQ( n->GetSubtype(), OV3_SUBTYPE_BLOB );
	uint64_t nStored;
	memcpy( &nStored, reinterpret_cast<const char *>( n->GetPayload() ), 8 );
	EXPECT_EQ( nStored, 3u ) << "one block: the 64-bit length, then the bytes";

	// As with texts, the source is the node's own block, so the bytes must be copied before that
	// block is released. The null argument shows that the length output is optional.
	n->SetBlob( n->GetBlob( nullptr ), 2 ); // its own bytes
	EXPECT_EQ( memcmp( n->GetBlob( &nLength ), "\x01\x00", 2 ), 0 );
	EXPECT_EQ( nLength, 2u );

	// A null source overrides the stated length of 10: the node is still a blob, but with no
	// block, and it reports length 0.
	n->SetBlob( nullptr, 10 );
	EXPECT_EQ( n->GetType(), OV3_TYPE_BLOB );
	EXPECT_EQ( n->GetPayload(), 0u );
	// nLength still holds 2 from the earlier read, so the check after this one proves that GetBlob
	// writes the length even when it returns null.
	EXPECT_EQ( n->GetBlob( &nLength ), nullptr );
	EXPECT_EQ( nLength, 0u );

	char *pOwned = static_cast<char *>( MemAlloc_AllocFunc( 4 ) );
	memcpy( pOwned, "wxyz", 4 );
	// The last argument hands the block to the node, which is why it comes from MemAlloc_AllocFunc
	// and the test does not free it. An external blob is not copied: GetBlob returns the very same
	// pointer.
	n->SetExternalBlob( pOwned, 4, true );
	EXPECT_EQ( n->GetType(), OV3_TYPE_BLOB_EXTERNAL );
	EXPECT_EQ( n->GetBlob( &nLength ), pOwned );
	EXPECT_EQ( nLength, 4u );
	static const char s_Bytes[] = "borrowed";
	n->SetExternalBlob( const_cast<char *>( s_Bytes ), 8, false ); // releases the owned bytes
	EXPECT_EQ( n->GetBlob( &nLength ), s_Bytes );
	n->SetInt64( 1 );
	EXPECT_EQ( n->GetBlob( &nLength ), nullptr );
	EXPECT_EQ( nLength, 0u );
}

// The lookup converts nothing: a member that is not a text gives the caller's default, just like a
// missing one. The first lookup also shows that member names match regardless of case.
TEST( OV3Node, GetMemberStringTakesTextsOnly )
{
	COV3Arena arena;
	Orvane3 *pRoot = arena.Root();
	pRoot->InsertMember( N( "inline" ) )->SetString( "abc" );
	pRoot->InsertMember( N( "owned" ) )->SetString( "a long owned text" );
	pRoot->InsertMember( N( "interned" ) )->SetStringInterned( "an interned one" );
	pRoot->InsertMember( N( "borrowed" ) )->SetStringBorrowed( "borrowed" );
	pRoot->InsertMember( N( "number" ) )->SetInt64( 12 );
	EXPECT_STREQ( pRoot->GetMemberString( N( "INLINE" ), "d" ), "abc" );
	EXPECT_STREQ( pRoot->GetMemberString( N( "owned" ), "d" ), "a long owned text" );
	EXPECT_STREQ( pRoot->GetMemberString( N( "interned" ), "d" ), "an interned one" );
	EXPECT_STREQ( pRoot->GetMemberString( N( "borrowed" ), "d" ), "borrowed" );
	EXPECT_STREQ( pRoot->GetMemberString( N( "number" ), "d" ), "d" ) << "not the number's text";
	EXPECT_STREQ( pRoot->GetMemberString( N( "missing" ), "d" ), "d" );
	FreeNode n;
	// A node that is not a table has no members to search, so the default comes back here too.
	n->SetInt64( 3 );
	EXPECT_STREQ( n->GetMemberString( N( "inline" ), "d" ), "d" );
}

// The shared null can be read like any other node without a special case. Plain FindMember returns
// a null pointer on it, while the overload with a hint returns the fallback it was given, compared
// here by address.
TEST( OV3Node, GlobalNullReadsAsNullEverywhere )
{
	const Orvane3 &g = Orvane3::GlobalNull;
	EXPECT_TRUE( g.IsNull() );
	EXPECT_STREQ( g.GetString(), "" );
	EXPECT_EQ( g.GetInt(), 0 );
	EXPECT_EQ( g.FindMember( N( "anything" ) ), nullptr );
	EXPECT_EQ( g.GetArena(), nullptr );
	EXPECT_EQ( g.GetArrayCount(), 0 );
	uint32_t nHint = 0;
	EXPECT_EQ( g.FindMember( N( "x" ), nHint, &Orvane3::GlobalNull ), &Orvane3::GlobalNull );
}

} // namespace
