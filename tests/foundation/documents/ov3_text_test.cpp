/*
 * Checks how a node is written as text, through ToText with its flags, through ToUtlString and by
 * member name through GetMemberText. A table pairs a lambda that fills a fresh node with the text
 * expected at flags 0 and with whether that text is plain or a placeholder. One loop runs the
 * cases through the flags and the CUtlString form and derives the remaining expectations from
 * those two fields. The shorter tests cover packed arrays staying packed, long strings arriving
 * whole, and lookups that find no member.
 */
#include <functional>
#include <limits>
#include <string>

#include "foundation/documents/ov3_text.h"
#include "kovo0/bufferstring.h"
#include "kovo0/utlstring.h"
#include "ov3_testing.h"

namespace
{

using ov3test::FreeNode;
using NodeMaker = std::function<void( Orvane3 & )>;

// Static storage lets the lambdas below read it without a capture. Its first three elements are
// written out as numbers, while all five give the array placeholder.
const float s_Floats[ 5 ] = { 1.0f, 2.5f, -3.0f, 4.0f, 5.0f };

// When m_bPlain is false, m_pText is a placeholder: it is still written at flags 0, but the call
// returns null.
struct TextCase
{
	const char *m_pWhat;
	NodeMaker m_Make;
	const char *m_pText;  // the text written with flags 0
	bool m_bPlain;        // ToText gives a text with flags 0
};

TEST( OV3Text, EveryValueKindHasItsTextOrPlaceholder )
{
	// Locals, so the lambdas that read them capture by reference; the cases run before the arrays
	// go out of scope.
	const uint8_t bytes[ 4 ] = { 255, 0, 0, 255 };
	const int32_t ints[ 2 ] = { -7, 2147483647 };
	const int16_t shorts[ 3 ] = { -1, 0, 32767 };
	const double doubles[ 2 ] = { 0.125, 1e100 };
	const TextCase cases[] = {
		{ "null writes nothing", []( Orvane3 &n ) { n.SetNull(); }, "", true },
		{ "true", []( Orvane3 &n ) { n.SetBool( true ); }, "true", true },
		{ "false", []( Orvane3 &n ) { n.SetBool( false ); }, "false", true },
		{ "int", []( Orvane3 &n ) { n.SetInt64( INT64_MIN ); }, "-9223372036854775808", true },
		{ "uint", []( Orvane3 &n ) { n.SetUInt64( UINT64_MAX ); }, "18446744073709551615", true },
		{ "pointer", []( Orvane3 &n ) { n.SetUInt64( 0x1000, OV3_SUBTYPE_POINTER ); }, "<pointer>", false },
		{ "double %g", []( Orvane3 &n ) { n.SetDouble( 0.1 ); }, "0.1", true },
		{ "double %g exponent", []( Orvane3 &n ) { n.SetDouble( 1e20 ); }, "1e+20", true },
		{ "text", []( Orvane3 &n ) { n.SetString( "hello world" ); }, "hello world", true },
		{ "blob", []( Orvane3 &n ) { n.SetBlob( "abcde", 5 ); }, "<binary blob: 5 bytes>", false },
		{ "blob without bytes", []( Orvane3 &n ) { n.SetBlob( nullptr, 0 ); }, "<binary blob: 0 bytes>", false },
		{ "floats", []( Orvane3 &n ) { n.SetFloat32Array( 3, s_Floats ); }, "1 2.5 -3", true },
		{ "five floats", []( Orvane3 &n ) { n.SetFloat32Array( 5, s_Floats ); }, "<array: 5 elements>", false },
		{ "empty packed array", []( Orvane3 &n ) { n.SetFloat32Array( 0, s_Floats ); }, "", true },
		{ "colour bytes", [&]( Orvane3 &n ) { n.SetUInt8Array( 4, bytes, OV3_SUBTYPE_ARRAY_COLOR ); }, "255 0 0 255", true },
		{ "int32s", [&]( Orvane3 &n ) { n.SetInt32Array( 2, ints ); }, "-7 2147483647", true },
		{ "int16s inline", [&]( Orvane3 &n ) { n.SetPackedArray( OV3_TYPE_ARRAY_INT16_INLINE, 3, shorts ); }, "-1 0 32767", true },
		{ "int16s in a block", [&]( Orvane3 &n ) { n.SetPackedArray( OV3_TYPE_ARRAY_INT16, 3, shorts ); }, "-1 0 32767", true },
		{ "doubles", [&]( Orvane3 &n ) { n.SetPackedArray( OV3_TYPE_ARRAY_FLOAT64, 2, doubles ); }, "0.125 1e+100", true },
		{ "generic array", []( Orvane3 &n ) { n.SetArrayCount( 2 ); }, "<array: 2 elements>", false },
		{ "table", []( Orvane3 &n ) {
			 // Three different names, because the placeholder shows the member count.
			 n.InsertMember( OV3_MEMBER_NAME( "a" ) );
			 n.InsertMember( OV3_MEMBER_NAME( "b" ) );
			 n.InsertMember( OV3_MEMBER_NAME( "c" ) );
		 },
		  "<table: 3 members>", false },
		{ "invalid", []( Orvane3 &n ) { n.SetTypeAndSubtype( OV3_TYPE_INVALID, 0 ); }, "<unknown OV3 basic type 'invalid' (0)>", false },
		{ "basic type 12", []( Orvane3 &n ) { n.SetTypeAndSubtype( 12, 0 ); }, "<unknown OV3 basic type '<unknown>' (12)>", false },
	};
	for ( const TextCase &c : cases )
	{
		SCOPED_TRACE( c.m_pWhat );
		FreeNode node;
		c.m_Make( node.m_Node );

		// Starts with text, so a call that appended or wrote nothing would be noticed; the null
		// value has to leave it empty.
		CBufferString out( "junk" );
		const char *pResult = node->ToText( out, 0 );
		EXPECT_STREQ( out.Get(), c.m_pText ) << "flags 0 empty the output first";
		// Only the result tells plain text from a placeholder: the blob writes "<binary blob: 5
		// bytes>" and still returns null.
		EXPECT_EQ( pResult != nullptr, c.m_bPlain );
		if ( pResult )
		{
			// The result is the buffer's own text and not a copy, so it is good only while the
			// buffer keeps that text.
			EXPECT_EQ( pResult, out.Get() );
		}

		// Placeholders: nothing with flag 4 (and the result is the text), a text with flag 8.
		CBufferString noPlaceholder;
		pResult = node->ToText( noPlaceholder, OV3_TOTEXT_NO_PLACEHOLDER );
		EXPECT_NE( pResult, nullptr );
		// With this flag five floats and an empty packed array look alike: both give an empty text
		// and a non-null result.
		EXPECT_STREQ( noPlaceholder.Get(), c.m_bPlain ? c.m_pText : "" );
		CBufferString counted;
		EXPECT_NE( node->ToText( counted, OV3_TOTEXT_PLACEHOLDER_IS_TEXT ), nullptr );
		EXPECT_STREQ( counted.Get(), c.m_pText );

		// Flag 1 appends.
		CBufferString appended( "x=" );
		node->ToText( appended, OV3_TOTEXT_APPEND | OV3_TOTEXT_PLACEHOLDER_IS_TEXT );
		EXPECT_EQ( std::string( appended.Get() ), std::string( "x=" ) + c.m_pText );

		// ToUtlString: the plain text, or the empty string for every placeholder value.
		CUtlString utl( "junk" );
		node->ToUtlString( utl );
		// The old content has to go for placeholder values too: "junk" becomes the empty string.
		EXPECT_STREQ( utl.Get(), c.m_bPlain ? c.m_pText : "" );
	}
}

// Three floats are written out element by element, so the elements are really read here; the
// node's type has to be the same afterwards.
TEST( OV3Text, TextFormsLeavePackedArraysPacked )
{
	FreeNode node;
	node->SetFloat32Array( 3, s_Floats );
	CBufferString out;
	node->ToText( out, 0 );
	EXPECT_EQ( node->GetType(), OV3_TYPE_ARRAY_FLOAT32 );
}

TEST( OV3Text, ToUtlStringTakesLongTextsWhole )
{
	// Long enough that a cut at a small fixed buffer would show in the comparison.
	const std::string text( 300, 'q' );
	FreeNode node;
	node->SetString( text.c_str() );
	CUtlString out;
	node->ToUtlString( out );
	EXPECT_EQ( std::string( out.Get() ), text );
}

TEST( OV3Text, GetMemberTextReadsOneMemberOrGivesTheEmptyText )
{
	COV3Arena arena;
	Orvane3 *pRoot = arena.Root();
	pRoot->InsertMember( OV3_MEMBER_NAME( "m_nCount" ) )->SetInt32( 42 );
	pRoot->InsertMember( OV3_MEMBER_NAME( "m_Table" ) )->MakeEmptyTable();
	pRoot->InsertMember( OV3_MEMBER_NAME( "_class" ) )->SetStringInterned( "CZeltoCell_Test" );

	CBufferString out( "junk" );
	EXPECT_STREQ( pRoot->GetMemberText( OV3_MEMBER_NAME( "M_NCOUNT" ), out ), "42" ) << "names compare without case";
	EXPECT_STREQ( pRoot->GetMemberText( OV3_MEMBER_NAME( "_class" ), out ), "CZeltoCell_Test" );
	// Null tells the caller that the text now in the buffer is a placeholder, as with ToText at
	// flags 0.
	EXPECT_EQ( pRoot->GetMemberText( OV3_MEMBER_NAME( "m_Table" ), out ), nullptr ) << "a table member has no plain text";
	EXPECT_STREQ( out.Get(), "<table: 0 members>" );
	// The buffer still holds the table placeholder from the call before, so this also shows that a
	// missing member clears it. The result is an empty text and not null, unlike for the table
	// member.
	EXPECT_STREQ( pRoot->GetMemberText( OV3_MEMBER_NAME( "m_Missing" ), out ), "" );
	EXPECT_STREQ( out.Get(), "" );

	// A node that is no table answers like a table without the member.
	FreeNode notATable;
	notATable->SetInt32( 1 );
	EXPECT_STREQ( notATable->GetMemberText( OV3_MEMBER_NAME( "m_nCount" ), out ), "" );
}

} // namespace
