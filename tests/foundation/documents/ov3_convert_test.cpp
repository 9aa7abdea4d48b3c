/*
 * Checks how a node's value is converted: by the checked getters, which return a number and report
 * any loss, and by ConvertToBasicType, which rewrites the node in place. The larger tests are
 * tables of cases. A case holds a maker that fills a fresh node, the expected result and the
 * expected report, and the loop below the table runs the conversion with an error listener or a
 * log capture in place. The last test checks which nodes count as a scalar or a short vector.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "errorcapture.h"
#include "ov3_testing.h"
#include "testkit.h"

namespace
{

using ov3test::FreeNode;
using NodeMaker = std::function<void( Orvane3 & )>;

// The makers capture their arguments by value, because the returned function runs later, when the
// loop reaches its case.
NodeMaker Int( int64_t n, uint8_t nSubtype = OV3_SUBTYPE_INT64 )
{
	return [=]( Orvane3 &node ) { node.SetInt64( n, nSubtype ); };
}
NodeMaker UInt( uint64_t n, uint8_t nSubtype = OV3_SUBTYPE_UINT64 )
{
	return [=]( Orvane3 &node ) { node.SetUInt64( n, nSubtype ); };
}
NodeMaker Double( double d )
{
	return [=]( Orvane3 &node ) { node.SetDouble( d ); };
}
// This captures the pointer and not the characters, so the text must outlive the case table.
// String literals do.
NodeMaker Text( const char *p )
{
	return [=]( Orvane3 &node ) { node.SetString( p ); };
}
const NodeMaker Null = []( Orvane3 &node ) { node.SetNull(); };
const NodeMaker True = []( Orvane3 &node ) { node.SetBool( true ); };
// Type and subtype are set directly, which lets the cases reach the report for an unsupported type
// with type number 0.
const NodeMaker Invalid = []( Orvane3 &node ) { node.SetTypeAndSubtype( OV3_TYPE_INVALID, 0 ); };
const NodeMaker Blob = []( Orvane3 &node ) { node.SetBlob( "ab", 2 ); };
const NodeMaker GenericArray = []( Orvane3 &node ) { node.SetArrayCount( 2 ); };
// Its basic type is still array, so the integer getter reports it with the same words and number
// as the generic array.
const NodeMaker PackedArray = []( Orvane3 &node ) {
	const float values[ 2 ] = { 1.0f, 2.0f };
	node.SetFloat32Array( 2, values );
};
const NodeMaker Table = []( Orvane3 &node ) { node.InsertMember( OV3_MEMBER_NAME( "a" ) )->SetInt32( 1 ); };

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Builds the expected report of a lossy cast. The getter tests compare whole messages, so the
// newline at the end counts, and both numbers must be spelled the way the report prints them, such
// as "1e+20".
std::string Cast( const char *pFrom, const char *pTo )
{
	return std::string( "Cast of " ) + pFrom + " loses value information (returning " + pTo + ")\n";
}
// Unlike the cast report, this one ends without a newline.
const std::string Pointer = "Pointers cannot be used as numeric values";

// Names a getter together with the argument it is called with. In the cases below, selectors 0 and
// 2 report with severity 2, while selector -1 and the default flags report with severity 10.
enum Getter_t
{
	GET_INT16,
	GET_INT32,
	GET_INT32_DEFAULT_FLAGS,
	GET_UINT32_SELECTOR_2,
	GET_UINT32_SELECTOR_MINUS_1,
	GET_INT64_SELECTOR_0,
	GET_INT64_SELECTOR_MINUS_1,
};

// Widens the results to 64 bits so that one expected column serves all getters. A uint32 of
// 4294967295 stays positive here, while an int32 of -1 stays -1.
int64_t Call( Getter_t getter, const Orvane3 &node, IErrorListener *pListener )
{
	switch ( getter )
	{
	case GET_INT16:
		return node.GetInt16Checked( pListener );
	case GET_INT32:
		return node.GetInt32Checked( pListener );
	case GET_INT32_DEFAULT_FLAGS:
		return node.GetInt32CheckedDefaultFlags( pListener );
	case GET_UINT32_SELECTOR_2:
		return node.GetUInt32Checked( pListener, 2 );
	case GET_UINT32_SELECTOR_MINUS_1:
		return node.GetUInt32Checked( pListener, -1 );
	case GET_INT64_SELECTOR_0:
		return node.GetInt64Checked( pListener, 0 );
	case GET_INT64_SELECTOR_MINUS_1:
		return node.GetInt64Checked( pListener, -1 );
	}
	// The switch returns for all enumerators, so this is reached only by a value outside the enum.
	return 0;
}

struct IntegerCase
{
	const char *m_pWhat;
	Getter_t m_Getter;
	NodeMaker m_Make;
	// Holds the result after widening by Call, so uint32 results are written as positive numbers.
	int64_t m_nExpected;
	std::string m_Report; // empty: no report
	// Compared only when a report is expected. Cases without one put 0 here.
	int m_nLevel;
};

TEST( OV3Convert, CheckedIntegerGettersReturnTheTruncatedValueAndReportEveryLoss )
{
	// Integers that do not fit keep their low bits: 40000 as int16 is 40000 - 65536 = -25536, and
	// 0xFFFFFFFF as int32 is -1. A NaN or a double out of the int32 range gives INT32_MIN, which
	// is 0x80000000. Its low 16 bits are 0, hence the expected 0 for the int16 of NaN. Text that
	// cannot be parsed or is out of range gives 0 instead of a truncated value.
	const IntegerCase cases[] = {
		{ "null is 0", GET_INT32, Null, 0, "", 0 },
		{ "bool is its byte", GET_INT32, True, 1, "", 0 },
		{ "double 2.5", GET_INT32, Double( 2.5 ), 2, Cast( "2.5", "2" ), 2 },
		{ "double 3.0 is exact", GET_INT32, Double( 3.0 ), 3, "", 0 },
		{ "double -2^31 is exact", GET_INT32, Double( -2147483648.0 ), INT32_MIN, "", 0 },
		{ "double NaN", GET_INT32, Double( NaN ), INT32_MIN, Cast( "nan", "-2147483648" ), 2 },
		{ "double 1e20 out of range", GET_INT32, Double( 1e20 ), INT32_MIN, Cast( "1e+20", "-2147483648" ), 2 },
		{ "double -inf", GET_INT32, Double( -Inf ), INT32_MIN, Cast( "-inf", "-2147483648" ), 2 },
		{ "int 2^31", GET_INT32, Int( 2147483648ll ), INT32_MIN, Cast( "2147483648", "-2147483648" ), 2 },
		{ "uint 0xFFFFFFFF is sign-extended back", GET_INT32, UInt( 0xFFFFFFFFu ), -1, Cast( "4294967295", "-1" ), 2 },
		{ "uint pointer", GET_INT32, UInt( 1234, OV3_SUBTYPE_POINTER ), 0, Pointer, 2 },
		{ "text", GET_INT32, Text( "-12" ), -12, "", 0 },
		{ "bad text: the parser's report", GET_INT32, Text( "abc" ), 0, "Failed to parse \"abc\" as int32 (returning 0)\n", 2 },
		{ "invalid", GET_INT32, Invalid, 0, "Unsupported OV3 basic type 'invalid' (0)!", 2 },
		{ "blob", GET_INT32, Blob, 0, "Unsupported OV3 basic type 'binary_blob' (7)!", 2 },
		{ "generic array", GET_INT32, GenericArray, 0, "Unsupported OV3 basic type 'array' (8)!", 2 },
		{ "packed array", GET_INT32, PackedArray, 0, "Unsupported OV3 basic type 'array' (8)!", 2 },
		{ "table", GET_INT32, Table, 0, "Unsupported OV3 basic type 'table' (9)!", 2 },
		{ "default flags report as warnings", GET_INT32_DEFAULT_FLAGS, Double( 2.5 ), 2, Cast( "2.5", "2" ), 10 },
		{ "default flags: unsupported as a warning", GET_INT32_DEFAULT_FLAGS, Table, 0, "Unsupported OV3 basic type 'table' (9)!", 10 },

		{ "int16 of 40000", GET_INT16, Int( 40000 ), -25536, Cast( "40000", "-25536" ), 2 },
		{ "int16 of -32768 is exact", GET_INT16, Int( -32768 ), -32768, "", 0 },
		{ "int16 of double 40000", GET_INT16, Double( 40000.0 ), -25536, Cast( "40000", "-25536" ), 2 },
		{ "int16 of NaN: the low bits of the 32-bit minimum", GET_INT16, Double( NaN ), 0, Cast( "nan", "0" ), 2 },
		{ "int16 of uint 65535", GET_INT16, UInt( 65535 ), -1, Cast( "65535", "-1" ), 2 },
		{ "int16 text out of range", GET_INT16, Text( "40000" ), 0, "Value \"40000\" is out of range for int16 (returning 0)\n", 2 },

		{ "uint32 of int -1 (selector 2)", GET_UINT32_SELECTOR_2, Int( -1 ), 4294967295ll, Cast( "-1", "4294967295" ), 2 },
		{ "uint32 of int -1 (selector -1)", GET_UINT32_SELECTOR_MINUS_1, Int( -1 ), 4294967295ll, Cast( "-1", "4294967295" ), 10 },
		{ "uint32 of double 4294967295 is exact", GET_UINT32_SELECTOR_2, Double( 4294967295.0 ), 4294967295ll, "", 0 },
		{ "uint32 of double -1", GET_UINT32_SELECTOR_2, Double( -1.0 ), 4294967295ll, Cast( "-1", "4294967295" ), 2 },
		{ "uint32 of double 1e30", GET_UINT32_SELECTOR_2, Double( 1e30 ), 0, Cast( "1e+30", "0" ), 2 },
		{ "uint32 of uint 2^32", GET_UINT32_SELECTOR_2, UInt( 4294967296ull ), 0, Cast( "4294967296", "0" ), 2 },
		{ "uint32 pointer (selector -1)", GET_UINT32_SELECTOR_MINUS_1, UInt( 7, OV3_SUBTYPE_POINTER ), 0, Pointer, 10 },

		{ "int64 keeps every uint bit pattern", GET_INT64_SELECTOR_0, UInt( UINT64_MAX ), -1, "", 0 },
		{ "int64 of the largest int", GET_INT64_SELECTOR_0, Int( INT64_MAX ), INT64_MAX, "", 0 },
		{ "int64 of double -2^63 is exact", GET_INT64_SELECTOR_0, Double( -9223372036854775808.0 ), INT64_MIN, "", 0 },
		{ "int64 of double 1e19", GET_INT64_SELECTOR_0, Double( 1e19 ), INT64_MIN, Cast( "1e+19", "-9223372036854775808" ), 2 },
		{ "int64 of NaN (selector -1)", GET_INT64_SELECTOR_MINUS_1, Double( NaN ), INT64_MIN, Cast( "nan", "-9223372036854775808" ), 10 },
		{ "int64 of double 2.75", GET_INT64_SELECTOR_0, Double( -2.75 ), -2, Cast( "-2.75", "-2" ), 2 },
	};
	for ( const IntegerCase &c : cases )
	{
		// All cases share the assertions below, so the trace is what tells which case failed.
		SCOPED_TRACE( c.m_pWhat );
		// A new node for each case keeps the value and subtype of one case out of the next.
		FreeNode node;
		c.m_Make( node.m_Node );
		testkit::ErrorCapture listener;
		EXPECT_EQ( Call( c.m_Getter, node.m_Node, &listener ), c.m_nExpected );
		if ( c.m_Report.empty() )
		{
			// The message after << is evaluated only when the check fails, which means there is at
			// least one error, so the index is valid.
			EXPECT_TRUE( listener.Errors().empty() ) << listener.Errors()[ 0 ].m_Message;
			continue;
		}
		// This must be an ASSERT because the next lines read the first error. A failure here
		// leaves the whole test, so the later cases do not run.
		ASSERT_EQ( listener.Errors().size(), 1u );
		EXPECT_EQ( listener.Errors()[ 0 ].m_Message, c.m_Report );
		EXPECT_EQ( listener.Errors()[ 0 ].m_nSeverity, c.m_nLevel );
		EXPECT_EQ( listener.Errors()[ 0 ].m_SourceFile, "" );
	}
}

// Has no severity field, since the loop expects severity 2 for all reports.
struct FloatCase
{
	const char *m_pWhat;
	NodeMaker m_Make;
	float m_flExpected;
	std::string m_Report;
};

TEST( OV3Convert, CheckedFloatReportsIntegersAFloatCannotHoldButNarrowsDoublesSilently )
{
	// A float has 24 significant bits. 16777217 is 2^24 + 1 and lies halfway between two floats,
	// so it rounds to the even one, 16777216, and is reported. INT64_MAX rounds up to 2^63, which
	// an int64 cannot hold, so a check that casts the float back has to treat that value apart.
	// Doubles are narrowed without a report, even when 1e300 becomes infinity.
	const FloatCase cases[] = {
		{ "int 16777217", Int( 16777217 ), 16777216.0f, Cast( "16777217", "16777216" ) },
		{ "int 16777216 is exact", Int( 16777216 ), 16777216.0f, "" },
		{ "int -2^63 is exact", Int( INT64_MIN ), -9223372036854775808.0f, "" },
		{ "int 2^63-1 rounds up to 2^63", Int( INT64_MAX ), 9223372036854775808.0f, Cast( "9223372036854775807", "9.223372e+18" ) },
		{ "uint 2^64-1 rounds up to 2^64", UInt( UINT64_MAX ), 18446744073709551616.0f, Cast( "18446744073709551615", "1.8446744e+19" ) },
		{ "uint pointer", UInt( 1, OV3_SUBTYPE_POINTER ), 0.0f, Pointer },
		{ "double 0.1: the nearest float", Double( 0.1 ), 0.1f, "" },
		{ "double 1e300 is too large: infinity, no report", Double( 1e300 ), std::numeric_limits<float>::infinity(), "" },
		{ "bool", True, 1.0f, "" },
		{ "text", Text( "2.5" ), 2.5f, "" },
		{ "table", Table, 0.0f, "Unsupported OV3 basic type 'table' (9)!" },
	};
	for ( const FloatCase &c : cases )
	{
		SCOPED_TRACE( c.m_pWhat );
		FreeNode node;
		c.m_Make( node.m_Node );
		testkit::ErrorCapture listener;
		// Exact equality is right here because the expected values are floats themselves, and
		// infinity equals infinity.
		EXPECT_EQ( node->GetFloatChecked( &listener ), c.m_flExpected );
		if ( c.m_Report.empty() )
		{
			EXPECT_TRUE( listener.Errors().empty() );
			continue;
		}
		ASSERT_EQ( listener.Errors().size(), 1u );
		EXPECT_EQ( listener.Errors()[ 0 ].m_Message, c.m_Report );
		EXPECT_EQ( listener.Errors()[ 0 ].m_nSeverity, 2 );
	}
	// NaN is unequal to everything, itself included, so it cannot be a row of the table and needs
	// isnan.
	FreeNode nan;
	nan->SetDouble( NaN );
	EXPECT_TRUE( std::isnan( nan->GetFloatChecked( nullptr ) ) );
}

TEST( OV3Convert, WithoutAListenerReportsGoToTheWarningOutput )
{
	// The capture must exist before the getter runs, or the warning would go past it.
	testkit::LogCapture log;
	FreeNode node;
	node->SetDouble( 2.5 );
	EXPECT_EQ( node->GetInt32Checked( nullptr ), 2 );
	EXPECT_TRUE( log.Contains( "Cast of 2.5 loses value information (returning 2)\n" ) ) << log.AllText();
}

// One conversion in place. The payload is compared as raw bits whatever the target type, so
// doubles are written through Bits and negative results as large unsigned numbers.
struct ConvertCase
{
	const char *m_pWhat;
	NodeMaker m_Make;
	uint8_t m_nTarget;
	uint64_t m_nPayload; // the converted value's bits
	std::string m_Warning; // empty: none
};

// Gives the bit pattern that a node holding this double has as its payload.
uint64_t Bits( double d )
{
	return std::bit_cast<uint64_t>( d );
}

TEST( OV3Convert, ConvertToBasicTypeConvertsInPlaceWithTheDefaultSubtypeAndWarns )
{
	// Signed and unsigned integers convert into each other bit for bit without a warning, so int
	// -1 becomes UINT64_MAX silently, while double -1.0 gives the same bits with a warning. 1e19
	// lies between 2^63 (about 9.2e18) and 2^64 (about 1.8e19), so it fits a uint exactly. NaN and
	// 2^64 do not fit and become 2^63. For bool, anything but zero is true, NaN included, and no
	// loss is reported.
	const ConvertCase cases[] = {
		{ "text to int", Text( "12" ), OV3_BASIC_INT, 12, "" },
		{ "double to int", Double( 2.5 ), OV3_BASIC_INT, 2, Cast( "2.5", "2" ) },
		{ "NaN to int", Double( NaN ), OV3_BASIC_INT, uint64_t( INT64_MIN ), Cast( "nan", "-9223372036854775808" ) },
		{ "infinity to int", Double( Inf ), OV3_BASIC_INT, uint64_t( INT64_MIN ), Cast( "inf", "-9223372036854775808" ) },
		{ "table to int", Table, OV3_BASIC_INT, 0, "Unsupported OV3 basic type 'table' (9)!" },
		{ "double 0.5 to bool", Double( 0.5 ), OV3_BASIC_BOOL, 1, "" },
		{ "NaN to bool", Double( NaN ), OV3_BASIC_BOOL, 1, "" },
		{ "double 0 to bool", Double( 0.0 ), OV3_BASIC_BOOL, 0, "" },
		{ "uint to bool", UInt( 4 ), OV3_BASIC_BOOL, 1, "" },
		{ "pointer to bool", UInt( 4, OV3_SUBTYPE_POINTER ), OV3_BASIC_BOOL, 0, Pointer },
		{ "text to bool", Text( "yes" ), OV3_BASIC_BOOL, 1, "" },
		{ "blob to bool", Blob, OV3_BASIC_BOOL, 0, "Unsupported OV3 basic type 'binary_blob' (7)!" },
		{ "negative int to uint keeps its bits", Int( -1 ), OV3_BASIC_UINT, UINT64_MAX, "" },
		{ "double 1e19 to uint (upper range)", Double( 1e19 ), OV3_BASIC_UINT, 10000000000000000000ull, "" },
		{ "double -1 to uint", Double( -1.0 ), OV3_BASIC_UINT, UINT64_MAX, Cast( "-1", "18446744073709551615" ) },
		{ "double with a fraction to uint", Double( 2.5 ), OV3_BASIC_UINT, 2, Cast( "2.5", "2" ) },
		{ "NaN to uint", Double( NaN ), OV3_BASIC_UINT, 0x8000000000000000ull, Cast( "nan", "9223372036854775808" ) },
		{ "double 2^64 to uint", Double( 18446744073709551616.0 ), OV3_BASIC_UINT, 0x8000000000000000ull,
		  Cast( "18446744073709551616", "9223372036854775808" ) },
		{ "text to uint", Text( "18446744073709551615" ), OV3_BASIC_UINT, UINT64_MAX, "" },
		{ "bool to uint", True, OV3_BASIC_UINT, 1, "" },
		{ "int to double", Int( -3 ), OV3_BASIC_DOUBLE, Bits( -3.0 ), "" },
		{ "int 2^63-1 to double", Int( INT64_MAX ), OV3_BASIC_DOUBLE, Bits( 9223372036854775808.0 ), Cast( "9223372036854775807", "9223372036854775808" ) },
		{ "uint to double", UInt( 1ull << 60 ), OV3_BASIC_DOUBLE, Bits( 1152921504606846976.0 ), "" },
		{ "uint 2^64-1 to double", UInt( UINT64_MAX ), OV3_BASIC_DOUBLE, Bits( 18446744073709551616.0 ),
		  Cast( "18446744073709551615", "18446744073709551616" ) },
		{ "pointer to double", UInt( 9, OV3_SUBTYPE_POINTER ), OV3_BASIC_DOUBLE, Bits( 0.0 ), Pointer },
		{ "text to double", Text( "0.25" ), OV3_BASIC_DOUBLE, Bits( 0.25 ), "" },
		{ "null to double", Null, OV3_BASIC_DOUBLE, Bits( 0.0 ), "" },
	};
	for ( const ConvertCase &c : cases )
	{
		SCOPED_TRACE( c.m_pWhat );
		FreeNode node;
		c.m_Make( node.m_Node );
		// The capture starts after the node is filled, so it records the output of the conversion
		// alone.
		testkit::LogCapture log;
		node->ConvertToBasicType( c.m_nTarget );
		EXPECT_EQ( node->GetBasicType(), c.m_nTarget );
		// For these four targets the storage type has the same number as the basic type.
		EXPECT_EQ( node->GetType(), c.m_nTarget ) << "scalar storage";
		EXPECT_EQ( node->GetSubtype(), Orvane3::GetDefaultSubtype( c.m_nTarget ) );
		EXPECT_EQ( node->GetPayload(), c.m_nPayload );
		// A case without a warning must log nothing at all. A case with one needs its text to
		// appear somewhere in the log.
		if ( c.m_Warning.empty() )
			EXPECT_EQ( log.Records().size(), 0u ) << log.AllText();
		else
			EXPECT_TRUE( log.Contains( c.m_Warning ) ) << log.AllText();
	}
}

TEST( OV3Convert, ConvertToTheSameBasicTypeOnlyResetsTheSubtype )
{
	FreeNode node;
	// The subtype differs from the default for ints on purpose, so that the reset to INT64 can be
	// seen.
	node->SetInt64( 5, OV3_SUBTYPE_INT32 );
	node->ConvertToBasicType( OV3_BASIC_INT );
	EXPECT_EQ( node->GetSubtype(), OV3_SUBTYPE_INT64 );
	EXPECT_EQ( node->GetInt64(), 5 );

	// 0.5 is exact both as a float and as a double, so the value can be compared with ==.
	node->SetFloat( 0.5f );
	node->ConvertToBasicType( OV3_BASIC_DOUBLE );
	EXPECT_EQ( node->GetSubtype(), OV3_SUBTYPE_FLOAT64 );
	EXPECT_EQ( node->GetDouble(), 0.5 );

	// The plain getter truncates first, the conversion does not.
	node->SetDouble( 0.5 );
	// The getter cuts 0.5 down to 0 and reads false. The conversion below tests the double against
	// zero and gets true.
	EXPECT_FALSE( node->GetBool() );
	node->ConvertToBasicType( OV3_BASIC_BOOL );
	EXPECT_TRUE( node->GetBool() );

	// A text of 8 or more characters owns a copy: converting releases it (checked by the leak detector).
	node->SetString( "123456789" );
	node->ConvertToBasicType( OV3_BASIC_UINT );
	// The nine characters are parsed before their block goes, and the payload then holds the
	// number instead of an address.
	EXPECT_EQ( node->GetPayload(), 123456789u );
	EXPECT_EQ( node->GetSubtype(), OV3_SUBTYPE_UINT64 );

	// Targets other than bool, int, uint and double leave the node alone.
	node->ConvertToBasicType( OV3_BASIC_STRING );
	// The node still holds the uint from the step before, so asking for a string changed nothing.
	EXPECT_EQ( node->GetType(), OV3_TYPE_UINT );
}

TEST( OV3Convert, IsScalarOrShortVector )
{
	// The array makers below capture this by reference and run inside this test, while it is still
	// alive. Five values serve the counts 0, 4 and 5, where 4 is accepted and 5 is not.
	const float values[ 5 ] = { 1, 2, 3, 4, 5 };
	struct Case
	{
		const char *m_pWhat;
		NodeMaker m_Make;
		// Element count alone does not decide: a generic array of one element is refused, and so
		// is a uint with the pointer subtype, although a plain uint passes.
		bool m_bExpected;
	} cases[] = {
		{ "null", Null, true },
		{ "bool", True, true },
		{ "int", Int( 1 ), true },
		{ "uint", UInt( 1 ), true },
		{ "pointer", UInt( 1, OV3_SUBTYPE_POINTER ), false },
		{ "double", Double( 1 ), true },
		{ "text", Text( "x" ), true },
		{ "invalid", Invalid, false },
		{ "blob", Blob, false },
		{ "table", Table, false },
		{ "packed float array of 4", [&]( Orvane3 &n ) { n.SetFloat32Array( 4, values ); }, true },
		{ "packed float array of 5", [&]( Orvane3 &n ) { n.SetFloat32Array( 5, values ); }, false },
		{ "empty packed array", [&]( Orvane3 &n ) { n.SetFloat32Array( 0, values ); }, true },
		{ "generic array of 1", []( Orvane3 &n ) { n.SetArrayCount( 1 ); }, false },
	};
	for ( const Case &c : cases )
	{
		FreeNode node;
		c.m_Make( node.m_Node );
		// The case name is streamed here because this loop sets no trace.
		EXPECT_EQ( node->IsScalarOrShortVector(), c.m_bExpected ) << c.m_pWhat;
	}
}

} // namespace
