// What the document reader refuses, and where it says the fault is; what the writer refuses to write.
#include <string>

#include <gtest/gtest.h>

#include "foundation/documents/ov3.h"
#include "kovo0/ov3_file.h"
#include "ov3_codec_support.h"
#include "ov3_testing.h"
#include "testkit.h"

using namespace ov3test;

namespace
{

// It ends in a line break, so the column expected for a body case is the 1-based byte position
// within the string appended to it, and the line is 2 plus the line breaks before the fault.
const std::string H = kGenericHeader; // the body starts on line 2

// Every bad input with the line, column and message the reader must give.
struct RejectCase
{
	// A std::string rather than a C string, because some inputs carry a NUL byte in the middle and
	// are built with an explicit length; a plain literal would be cut off at that byte.
	std::string m_Input;
	int m_nLine;
	// Counted from 1, and a tab counts as one column: in "{\n\ta = [1, 2" the '[' stands in column
	// 6. When the input ends too early, this is the column just past the last byte, here 11.
	int m_nColumn;
	// Matched as a substring, so a case may give just the start or the telling part of a longer
	// message.
	const char *m_pMessage;
};

} // namespace

// Each input is loaded into its own arena. The load must report the exact position and the
// message, leave the root null and keep the arena's bookkeeping sound.
TEST( OV3TextReader, RejectsBadInputNamingLineAndColumn )
{
	// The position names the offending token, not the enclosing value. A bad escape is reported at
	// its backslash, a repeated member at the second name, and a packed array with too many values
	// at the first one that does not fit: "f32[" puts the first value in column 5 and each takes
	// two columns, so the 32nd stands at 5 + 31 * 2 = 67. Unclosed constructs are reported at the
	// end of the input, with the opening position inside the message. Names are compared after
	// escapes are decoded, and within one table only, so an inner "a" does not clash with an outer
	// one.
	const RejectCase cases[] = {
		// The header line.
		{ "", 1, 1, "not a document text: a document starts with the line \"%ov3-text 1 <format> {<guid>}\"" },
		{ "{}", 1, 1, "not a document text" },
		{ "%ov3-tex", 1, 9, "not a document text" },
		{ "%ov3-text", 1, 10, "the document ends where a blank and the encoding version should follow" },
		{ "%ov3-text 2 generic {7412167c-06e9-4698-aff2-e63eb59037e7}\n1", 1, 11, "unsupported encoding version 2 (this reader reads version 1)" },
		{ "%ov3-text 1 generic {7412167c-06e9-4698-aff2-e63eb59037e}\n1", 1, 57, "malformed format GUID" },
		{ "%ov3-text 1 generic {7412167c-06e9", 1, 35, "the document ends inside the format GUID" },
		{ "%ov3-text 1 gen/eric {7412167c-06e9-4698-aff2-e63eb59037e7}\n1", 1, 16, "unexpected '/' where a blank and the format GUID should follow" },
		{ "%ov3-text 1 generic {7412167c-06e9-4698-aff2-e63eb59037e7} x\n1", 1, 60, "unexpected 'x' where the end of the header line should follow" },
		// A missing or doubled value.
		{ H, 2, 1, "the document holds no value after its header" },
		{ H + "// only a comment\n", 3, 1, "the document holds no value after its header" },
		{ H + "1 2", 2, 3, "unexpected text after the document's value" },
		{ H + "{}\n}", 3, 1, "unexpected text after the document's value" },
		// Truncated input.
		{ H + "{ a = 1", 2, 8, "the document ends inside the table that opens at line 2, column 1" },
		{ H + "{\n\ta = [1, 2", 3, 11, "the document ends inside the array that opens at line 3, column 6" },
		{ H + "{ a =", 2, 6, "the document ends where a value should follow" },
		{ H + "{ a", 2, 4, "the document ends where '=' after the member name should follow" },
		{ H + "\"abc", 2, 5, "the document ends inside the text that starts at line 2, column 1" },
		{ H + "\"abc\\", 2, 6, "the document ends inside the text that starts at line 2, column 1" },
		{ H + "\"abc\\x4", 2, 8, "the document ends inside the text that starts at line 2, column 1" },
		{ H + "f32[1, 2", 2, 9, "the document ends inside the array that opens at line 2, column 4" },
		{ H + "blob \"00f", 2, 10, "the document ends inside the text that starts at line 2, column 6" },
		{ H + "[1] /* open", 2, 12, "the document ends inside the comment that opens at line 2, column 5" },
		{ H + "nan(0x7ff8", 2, 11, "the document ends where ')' after the NaN's bits should follow" },
		{ H + "1e", 2, 3, "the document ends where the exponent's digits should follow" },
		{ H + "<3", 2, 3, "the document ends where a subtype number, \"flags=\" or '>' should follow" },
		// Bad escapes and bytes inside texts.
		{ H + "\"a\\qb\"", 2, 3, "bad escape \\q" },
		{ H + "\"a\\x00\"", 2, 3, "bad escape: \\x00 (texts cannot hold NUL)" },
		{ H + "\"a\\xZ1\"", 2, 3, "bad escape: \\x takes two hexadecimal digits" },
		{ H + "\"a\\u0041\"", 2, 3, "bad escape \\u" },
		{ H + "\"a\nb\"", 2, 3, "line break inside a text (write it as \\n)" },
		{ H + "\"a\x01\"", 2, 3, "control byte 0x01 inside a text (write it as \\x01)" },
		{ H + std::string( "[1, \"a\0\"]", 9 ), 2, 7, "NUL byte in the document" },
		{ H + std::string( "1\0", 2 ), 2, 2, "NUL byte in the document" },
		{ H + std::string( "// \0\n1", 6 ), 2, 4, "NUL byte in the document" },
		// Numbers out of range for their width, or malformed.
		{ H + "i16 40000", 2, 5, "40000 is out of range for i16" },
		{ H + "i16 -32769", 2, 5, "-32769 is out of range for i16" },
		{ H + "i32 2147483648", 2, 5, "2147483648 is out of range for i32" },
		{ H + "u8 256", 2, 4, "256 is out of range for u8" },
		{ H + "u8 -1", 2, 4, "-1 is out of range for u8" },
		{ H + "u32 4294967296", 2, 5, "4294967296 is out of range for u32" },
		{ H + "[i32 -2147483649]", 2, 6, "-2147483649 is out of range for i32" },
		{ H + "{ a = i16 32768 }", 2, 11, "32768 is out of range for i16" },
		{ H + "u64 -3", 2, 5, "-3 is out of range for u64" },
		{ H + "[1, -3u]", 2, 5, "an unsigned integer (suffix u) cannot be negative" },
		{ H + "1000000000000000000000", 2, 1, "1000000000000000000000 is out of range for i64" },
		{ H + "[12x]", 2, 2, "malformed number" },
		{ H + "-", 2, 2, "the document ends where a digit should follow" },
		{ H + "f32 1e39", 2, 5, "1e39 is out of range for f32" },
		{ H + "9223372036854775808", 2, 1, "9223372036854775808 is out of range for i64 (an unsigned integer takes the suffix u)" },
		{ H + "-9223372036854775809", 2, 1, "-9223372036854775809 is out of range for i64" },
		{ H + "18446744073709551616u", 2, 1, "18446744073709551616 is out of range for u64" },
		{ H + "0x10000000000000000u", 2, 1, "0x10000000000000000 is out of range for u64" },
		{ H + "1e400", 2, 1, "1e400 is out of range for f64" },
		{ H + "-5u", 2, 1, "an unsigned integer (suffix u) cannot be negative" },
		{ H + "1.5u", 2, 4, "only integers take the suffix u" },
		{ H + "i32 1.5", 2, 5, "i32 takes an integer" },
		{ H + "i32 5u", 2, 5, "i32 takes a signed integer (without the suffix u)" },
		{ H + "f32 0x10", 2, 5, "f32 takes a decimal number" },
		{ H + "12abc", 2, 1, "malformed number" },
		{ H + "1.2.3", 2, 1, "malformed number" },
		{ H + "1.", 2, 3, "the document ends where a digit after the decimal point should follow" },
		{ H + "-nan", 2, 1, "write a NaN with its sign bit set as nan(0x...)" },
		{ H + "nan(0x1)", 2, 1, "nan(0x...) holds the 64 bits of a NaN" },
		{ H + "nan(0x12345678123456781)", 2, 7, "a NaN's bits take at most 16 hexadecimal digits" },
		{ H + "f32 nan(0x7ff8000000000001)", 2, 5, "f32 takes inf, nan or a number" },
		{ H + "u8[256]", 2, 4, "256 is out of range for a packed u8 array" },
		{ H + "i16[1, 40000]", 2, 8, "40000 is out of range for a packed i16 array" },
		{ H + "i16p[1, 2, 3, 4, 5]", 2, 18, "a packed i16p array holds at most 4 values" },
		{ H + "u8[1,2,3,4,5,6,7,8,9]", 2, 20, "a packed u8 array holds at most 8 values" },
		{ H + "f32[0,1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7,8,9,0,1]", 2, 67, "a packed f32 array holds at most 31 values" },
		{ H + "f32[nan(0x7f800000)]", 2, 5, "nan(0x...) of f32 holds the 32 bits of a float NaN" },
		{ H + "i32[1.5]", 2, 5, "i32 takes an integer" },
		{ H + "f32[\"a\"]", 2, 5, "unexpected '\"' where a number or ']' should follow" },
		// Duplicate member names.
		{ H + "{ a = 1\n  a = 2 }", 3, 3, "duplicate member name \"a\"" },
		{ H + "{ Name = 1, name = 2 }", 2, 13, "duplicate member name \"name\" (member names ignore case; the table has \"Name\")" },
		{ H + "{ \"\" = 1, \"\" = 2 }", 2, 11, "duplicate member name \"\"" },
		{ H + "{ x = { a = 1 }, a = 2, x = 3 }", 2, 25, "duplicate member name \"x\"" },
		{ H + "{ x = { abcdefghijklmnop = 1 }, abcdefghijklmnop = 2, \"abcdefghijklmno\\x70\" = 3 }", 2, 55, "duplicate member name \"abcdefghijklmnop\"" },
		{ H + "{ abcdefghijklmnopq = 1, ABCDEFGHIJKLMNOPQ = 2 }", 2, 26, "duplicate member name \"ABCDEFGHIJKLMNOPQ\" (member names ignore case" },
		// Annotations and words.
		{ H + "<8> 5", 2, 2, "subtype 8 cannot be stored (it stands for the default subtype)" },
		{ H + "<256> 5", 2, 2, "the subtype must lie in 0 to 255" },
		{ H + "<flags=0x100> 5", 2, 8, "the value flags must lie in 0 to 255" },
		{ H + "<3 3> 5", 2, 4, "the annotation gives the subtype twice" },
		{ H + "<> 5", 2, 1, "empty annotation <>" },
		{ H + "<colour> 5", 2, 2, "unexpected 'c' where a subtype number, \"flags=\" or '>' should follow" },
		{ H + "<3> i32 5", 2, 5, "the value has its subtype <3> already; give either <N> or a word" },
		{ H + "i32 \"x\"", 2, 5, "\"i32\" takes an integer" },
		{ H + "resource 5", 2, 10, "\"resource\" takes a text" },
		{ H + "color {}", 2, 7, "\"color\" takes an array" },
		{ H + "i32 i32 5", 2, 5, "\"i32\" takes an integer" },
		{ H + "i32", 2, 4, "the document ends where an integer should follow" },
		{ H + "nul", 2, 1, "unknown word \"nul\"" },
		{ H + "x[1]", 2, 1, "unknown packed array kind \"x\"" },
		{ H + "color[1]", 2, 1, "\"color\" is a subtype word; put a blank between it and its array" },
		{ H + "blob \"abc\"", 2, 9, "a blob's text holds whole bytes" },
		{ H + "blob \"zz\"", 2, 7, "a blob's text holds hexadecimal digits only" },
		{ H + "blob 5", 2, 6, "unexpected '5' where the blob's bytes as a text of hexadecimal digits should follow" },
		// Punctuation.
		{ H + "[1,,2]", 2, 4, "unexpected ',' where a value should follow" },
		{ H + "{ a 1 }", 2, 5, "unexpected '1' where '=' after the member name should follow" },
		{ H + "{ = 1 }", 2, 3, "unexpected '=' where a member name or '}' should follow" },
		{ H + "{ a = 1 ] }", 2, 9, "unexpected ']' where a member name or '}' should follow" },
		{ H + "\xc3\xa9", 2, 1, "unexpected byte 0xc3 where a value should follow" },
		{ H + "/ 1", 2, 1, "unexpected '/' where a value should follow" },
	};
	for ( const RejectCase &c : cases )
	{
		SCOPED_TRACE( c.m_Input );
		// A new arena for each case, so nothing left by one refused input can influence the next.
		COV3Arena arena;
		const std::string error = LoadText( arena, c.m_Input, nullptr, "doc.ov3" );
		// The closing ": " matters: without it an expected column 1 would also match a reported
		// column 10 or 16.
		const std::string prefix = "doc.ov3:" + std::to_string( c.m_nLine ) + ":" + std::to_string( c.m_nColumn ) + ": ";
		// If the reader wrongly accepts the input, the error is empty; substr from position 0 then
		// yields an empty string and the comparison fails instead of throwing.
		EXPECT_EQ( error.substr( 0, prefix.size() ), prefix ) << error;
		EXPECT_NE( error.find( c.m_pMessage ), std::string::npos ) << error;
		// Many cases fail after part of the document has been read, so this checks that no
		// half-built table or array stays reachable from the root.
		EXPECT_TRUE( arena.Root()->IsNull() );
		EXPECT_TRUE( BookkeepingHolds( arena ) );
	}
}

// A failed load leaves the root null and the arena as good as new; the next load into it works.
TEST( OV3TextReader, FailedLoadLeavesANullRootAndAUsableArena )
{
	COV3Arena arena;
	// Fills the arena first, so the failing load below has an earlier document to replace and not
	// just an empty root.
	LoadBody( arena, "{ a = [1, 2, \"a text that is long\"], b = { c = f32[1, 2] } }" );
	EXPECT_EQ( arena.Root()->GetMemberCount(), 2 );
	// Taken while the good document is held; it is the ceiling for what the failed load may leave
	// allocated.
	const int64_t nBlocks = LiveBlocks();
	// The same content as before plus a second "a" at the very end, so the fault appears only
	// after the nested array, the long text and the packed array have been read.
	EXPECT_NE( LoadText( arena, H + "{ a = [1, 2, \"a text that is long\"], b = { c = f32[1, 2] }, a = 3 }" ), "" );
	EXPECT_TRUE( arena.Root()->IsNull() );
	EXPECT_EQ( arena.Root()->GetValueFlags(), 0 );
	EXPECT_TRUE( BookkeepingHolds( arena ) );
	// At most, not equal: the failed load may give blocks back, but must not hold more than the
	// complete document did.
	EXPECT_LE( LiveBlocks(), nBlocks );
	// Gives the root nonzero flags. The first document had none, so only the failure after this
	// load can show whether flags outlive a refused document.
	LoadBody( arena, "<flags=2> [1]" );
	EXPECT_EQ( arena.Root()->GetArrayCount(), 1 );
	EXPECT_NE( LoadText( arena, H + "[" ), "" );
	EXPECT_EQ( arena.Root()->GetValueFlags(), 0 );
}

// The format in the header must be the one asked for, by name and by GUID.
TEST( OV3TextReader, HeaderMustNameTheFormatAskedFor )
{
	const std::string graph = "%ov3-text 1 vzelto_c2 {0a77a200-ffb7-471f-a0b3-137267336f06}\n{}";
	COV3Arena arena;
	EXPECT_EQ( LoadText( arena, graph, &OV3_FORMAT_VZELTO_C2 ), "" );
	EXPECT_EQ( LoadText( arena, graph ), "" ); // no format asked: any
	// Hexadecimal digits of the GUID may be upper case, and the header line may end in a carriage
	// return and line feed.
	EXPECT_EQ( LoadText( arena, "%ov3-text 1 vzelto_c2 {0A77A200-FFB7-471F-A0B3-137267336F06}\r\n{}", &OV3_FORMAT_VZELTO_C2 ), "" );

	// A mismatch of format is reported at the start of the document, with the name and GUID of
	// both the format found and the one expected.
	EXPECT_EQ( LoadText( arena, H + "{}", &OV3_FORMAT_VZELTO_C2, "a.vzelto" ),
			   "a.vzelto:1:1: the document is in format \"generic\" {7412167c-06e9-4698-aff2-e63eb59037e7}, expected \"vzelto_c2\" "
			   "{0a77a200-ffb7-471f-a0b3-137267336f06}" );
	// The right name with another GUID is another format.
	EXPECT_NE( LoadText( arena, "%ov3-text 1 vzelto_c2 {7412167c-06e9-4698-aff2-e63eb59037e7}\n{}", &OV3_FORMAT_VZELTO_C2 ).find( "expected \"vzelto_c2\"" ),
			   std::string::npos );
	// Unlike member names, format names are compared with case: "Vzelto_c2" is refused although
	// the GUID is right.
	EXPECT_NE( LoadText( arena, "%ov3-text 1 Vzelto_c2 {0a77a200-ffb7-471f-a0b3-137267336f06}\n{}", &OV3_FORMAT_VZELTO_C2 ), "" );
	// The last accepted load left an empty table here, so a null root shows that the refusals
	// cleared it.
	EXPECT_TRUE( arena.Root()->IsNull() );

	OV3TextHeader_t header;
	CBufferString error;
	// Reads the header on its own, without an arena. It is an ASSERT because the checks below read
	// fields that are meaningful only after success.
	ASSERT_TRUE( ReadOV3TextHeader( graph.data(), graph.size(), &header, &error ) );
	EXPECT_EQ( header.m_nVersion, 1 );
	EXPECT_STREQ( header.m_szFormatName, "vzelto_c2" );
	EXPECT_EQ( memcmp( header.m_Guid, OV3_FORMAT_VZELTO_C2.m_Guid, 16 ), 0 );
	// The offset points at the first byte after the header's line break, where the body begins.
	EXPECT_EQ( header.m_nBodyOffset, graph.find( '\n' ) + 1 );
	// Room for 32 hexadecimal digits, 4 hyphens, 2 braces and the closing NUL: 39 bytes.
	char szGuid[ 39 ];
	OV3FormatGuidText( OV3_FORMAT_GENERIC.m_Guid, szGuid );
	EXPECT_STREQ( szGuid, "{7412167c-06e9-4698-aff2-e63eb59037e7}" );
	// The length is passed explicitly: "%ov3-text 1" is 11 bytes, so the input ends where column
	// 12 would be. With no file name given, the message starts directly with the line.
	EXPECT_FALSE( ReadOV3TextHeader( "%ov3-text 1", 11, &header, &error ) );
	EXPECT_STREQ( error.Get(), "1:12: the document ends where a blank and the format name should follow" );
}

// Nesting is bounded: OV3_TEXT_MAX_DEPTH levels load and save, one more is refused by both sides.
TEST( OV3TextReader, NestingDepthIsBounded )
{
	// The deepest nesting allowed, with an empty array innermost.
	std::string ok = std::string( OV3_TEXT_MAX_DEPTH, '[' ) + std::string( OV3_TEXT_MAX_DEPTH, ']' );
	COV3Arena arena;
	LoadBody( arena, ok );
	COV3Arena again;
	// Saving and loading again shows that reader and writer agree on the limit; a writer that
	// allowed more would produce text the reader refuses.
	EXPECT_EQ( LoadText( again, H + SaveBody( arena.Root() ) ), "" );

	std::string deep = std::string( OV3_TEXT_MAX_DEPTH + 1, '[' ) + std::string( OV3_TEXT_MAX_DEPTH + 1, ']' );
	// Each bracket takes one column, so the first one too many, the 257th, stands in column 257.
	EXPECT_EQ( LoadText( arena, H + deep ), "2:257: tables and arrays nest deeper than 256 levels" );

	std::string tables;
	// Tables must count toward the same limit as arrays. The innermost value is a plain number,
	// which adds no level of its own.
	for ( int i = 0; i < OV3_TEXT_MAX_DEPTH; ++i )
		tables += "{a=";
	tables += "1" + std::string( OV3_TEXT_MAX_DEPTH, '}' );
	LoadBody( arena, tables );
	// One more table goes around the 256. Each "{a=" takes three columns, so the 257th brace
	// stands at 256 * 3 + 1 = 769.
	EXPECT_EQ( LoadText( arena, H + "{a=" + tables + "}" ), "2:769: tables and arrays nest deeper than 256 levels" );

	// A deeper document built in memory is refused by the writer (it would not load back).
	arena.Root()->SetNull();
	Orvane3 *p = arena.Root();
	// The <= is deliberate: it makes 257 passes, each adding an element to the current node and
	// stepping into it, which builds one array more than the limit.
	for ( int i = 0; i <= OV3_TEXT_MAX_DEPTH; ++i )
		p = p->ArrayAddToTail();
	CBufferString text, error;
	EXPECT_FALSE( SaveOV3Text_NoHeader( arena.Root(), &text, &error ) );
	// The writer has no source text to point into, so its messages carry no line and column.
	EXPECT_STREQ( error.Get(), "tables and arrays nest deeper than 256 levels" );
}

// Huge counts, long names and long texts are refused or stored without reaching the limits of the document core.
TEST( OV3TextReader, LongNamesAndTextsStayWithinTheCoreLimits )
{
	COV3Arena arena;
	// One byte over the limit of 65536; the load further down drops one character to land exactly
	// on it.
	const std::string longName( 65537, 'n' );
	// Column 3 is the opening quote of the name, not the byte at which it became too long.
	EXPECT_EQ( LoadText( arena, H + "{ \"" + longName + "\" = 1 }" ), "2:3: member name longer than 65536 bytes" );
	LoadBody( arena, "{ \"" + longName.substr( 1 ) + "\" = 1 }" );
	// A text far longer than a symbol page is kept as an owned copy.
	const std::string longText( 3 << 20, 't' );
	LoadBody( arena, "[\"" + longText + "\"]" );
	EXPECT_EQ( arena.Root()->GetArrayElement( 0 )->GetType(), OV3_TYPE_STRING );
	// The text holds no NUL, so strlen measures all of it; a shortened copy of the 3145728 bytes
	// would show here.
	EXPECT_EQ( strlen( arena.Root()->GetArrayElement( 0 )->GetString() ), longText.size() );
}

// The writer refuses a table whose members' names compare equal (the reader would refuse the text); the debug
// printer prints it anyway, saying so.
TEST( OV3TextWriter, RefusesDuplicateMemberKeysDebugPrintShowsThem )
{
	COV3Arena arena;
	Orvane3 *pRoot = arena.Root();
	pRoot->MakeEmptyTable();
	COV3Table *pTable = pRoot->GetTable();
	// Both members are inserted through the table itself, which stores "Key" and "key" side by
	// side. The reader never yields such a table, so it has to be built by hand.
	pTable->Node( pTable->InsertMember( pRoot, N( "Key" ), false ) )->SetInt64( 1 );
	pTable->Node( pTable->InsertMember( pRoot, N( "key" ), false ) )->SetInt64( 2 );
	// Seeded with a known word so that a refused save that wrote or cleared the output would be
	// noticed.
	CBufferString text( "unchanged" ), error;
	EXPECT_FALSE( SaveOV3Text_NoHeader( pRoot, &text, &error ) );
	EXPECT_STREQ( error.Get(), "a table holds two members whose names compare equal (names ignore case)" );
	EXPECT_STREQ( text.Get(), "unchanged" );
	CUtlBuffer buffer;
	EXPECT_FALSE( SaveOV3Text( pRoot, OV3_FORMAT_GENERIC, &buffer, &error ) );
	// Not even the header line may be left behind when the body is refused.
	EXPECT_EQ( buffer.TellPut(), 0 );

	testkit::LogCapture capture;
	DebugPrintOV3( pRoot );
	// The warning is printed as a comment in front of the value, and both members follow.
	EXPECT_EQ( capture.AllText(), "/* a table holds two members whose names compare equal (names ignore case) */ {\n\tKey = 1\n\tkey = 2\n}\n" );
	capture.Clear();
	DebugPrintOV3( nullptr );
	EXPECT_EQ( capture.AllText(), "(no document node)\n" );

	// A type byte the node model does not know has no text form.
	COV3Arena other;
	// Sets the type directly on the new member's node to get a combination that the writer has no
	// spelling for.
	other.Root()->InsertMember( N( "odd" ) )->SetTypeAndSubtype( OV3MakeType( OV3_BASIC_INT, 1 ), 0 );
	EXPECT_FALSE( SaveOV3Text_NoHeader( other.Root(), &text, &error ) );
	EXPECT_STREQ( error.Get(), "a node of type byte 19 has no text form" );

	// Blanks separate the fields of the header line, so a name containing one could not be read
	// back as a single name.
	const OV3FormatDescriptor_t badName = { "two words", {} };
	// Removes the duplicate members, so that the format name is the only thing left to refuse.
	pRoot->SetNull();
	EXPECT_FALSE( SaveOV3Text( pRoot, badName, &buffer, &error ) );
	EXPECT_NE( std::string( error.Get() ).find( "format name" ), std::string::npos );
}

// The whole file form: header line, body, final line break.
TEST( OV3TextWriter, SaveWritesTheHeaderLine )
{
	COV3Arena arena;
	arena.Root()->InsertMember( N( "a" ) )->SetInt64( 1 );
	CUtlBuffer buffer;
	CBufferString error;
	ASSERT_TRUE( SaveOV3Text( arena.Root(), OV3_FORMAT_VZELTO_C2, &buffer, &error ) );
	// The length comes from TellPut, so the comparison covers exactly the bytes written and does
	// not depend on a closing NUL.
	EXPECT_EQ( std::string( static_cast<const char *>( buffer.Base() ), size_t( buffer.TellPut() ) ),
			   "%ov3-text 1 vzelto_c2 {0a77a200-ffb7-471f-a0b3-137267336f06}\n{\n\ta = 1\n}\n" );
	// Appends to what the buffer holds.
	ASSERT_TRUE( SaveOV3Text_NoHeader( arena.Root()->GetMemberNode( 0 ), &buffer ) );
	// The last two bytes are the line break that ended the first save and the "1" added after it:
	// the form without a header appends the bare value and no final line break.
	EXPECT_EQ( std::string( static_cast<const char *>( buffer.Base() ), size_t( buffer.TellPut() ) ).substr( size_t( buffer.TellPut() ) - 2 ), "\n1" );
}
