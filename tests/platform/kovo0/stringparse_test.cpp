/*
 * Tests the strict V_StringTo* parsers and the lenient V_ato* readers. A strict parser must use
 * the whole text or else return the caller's default, clear the success flag and send one report
 * to the listener, if there is one. RunTable checks that contract for the scalar types from tables
 * of IntCase rows. Separate tests cover report wording, end pointers, vectors and colors. Lenient
 * readers take the number at the front and ignore the rest. The last test throws random bytes at
 * both groups.
 */
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "errorcapture.h"
#include "kovo0/stringparse.h"
#include "testkit.h"

namespace
{

// A text in a heap block of exactly its size, so that AddressSanitizer catches any read past its NUL.
class ExactText
{
public:
	// Owns the block from here to the destructor, so a pointer from Get() must not outlive the
	// object.
	explicit ExactText( const std::string &text ) : m_pText( new char[ text.size() + 1 ] )
	{
		memcpy( m_pText, text.c_str(), text.size() + 1 );
	}
	~ExactText() { delete[] m_pText; }
	// A copy would share m_pText, and the block would be deleted twice.
	ExactText( const ExactText & ) = delete;
	ExactText &operator=( const ExactText & ) = delete;
	const char *Get() const { return m_pText; }

private:
	char *m_pText;
};

// The expected result of a parse. The two failures differ in their report: SYNTAX means the text
// is no number, RANGE that it is one the type cannot hold.
enum Outcome
{
	OK,
	SYNTAX, // "Failed to parse"
	RANGE,  // "is out of range"
};

// Serves float, double and bool tables as well, despite its name.
template <typename T> struct IntCase
{
	std::string m_Text;
	Outcome m_nOutcome;
	T m_nValue; // when OK
};

// Runs a table through one parser with a sentinel default and a capturing listener: checks value, success flag,
// end pointer and the one report of each failure.
template <typename T, typename Parser> void RunTable( const std::vector<IntCase<T>> &cases, Parser parse, const char *pTypeName, T nDefault )
{
	for ( const IntCase<T> &c : cases )
	{
		SCOPED_TRACE( "text \"" + c.m_Text.substr( 0, 40 ) + "\" as " + pTypeName );
		ExactText text( c.m_Text );
		testkit::ErrorCapture capture;
		// Starts as the opposite of the expected result, so a parser that never writes the flag
		// fails the test.
		bool bSuccess = !( c.m_nOutcome == OK );
		const char *pEnd = nullptr;
		// Parsers arrive as function pointers, which carry no default arguments, so all six are
		// passed.
		T value = parse( text.Get(), nDefault, &bSuccess, &pEnd, 10, &capture );
		ASSERT_NE( pEnd, nullptr );
		EXPECT_GE( pEnd, text.Get() );
		// The end may point at the NUL but not beyond it.
		EXPECT_LE( pEnd, text.Get() + c.m_Text.size() );
		if ( c.m_nOutcome == OK )
		{
			EXPECT_TRUE( bSuccess );
			if constexpr ( std::is_floating_point_v<T> )
			{
				// NaN is unequal to itself, so it needs its own check.
				if ( std::isnan( c.m_nValue ) )
					EXPECT_TRUE( std::isnan( value ) );
				else
					EXPECT_EQ( value, c.m_nValue );
			}
			else
			{
				EXPECT_EQ( value, c.m_nValue );
			}
			// On success the parser has also consumed trailing blanks, so the end is the NUL
			// itself.
			EXPECT_EQ( *pEnd, 0 );
			EXPECT_TRUE( capture.Errors().empty() );
			continue;
		}
		EXPECT_FALSE( bSuccess );
		// A failure hands back the default bit for bit, whatever part of the text was already
		// read.
		EXPECT_EQ( memcmp( &value, &nDefault, sizeof( T ) ), 0 );
		ASSERT_EQ( capture.Errors().size(), 1u );
		EXPECT_EQ( capture.Errors()[ 0 ].m_nSeverity, 10 );
		const std::string &message = capture.Errors()[ 0 ].m_Message;
		// rfind with position 0 can match only at the start, so this is a prefix test.
		EXPECT_EQ( message.rfind( c.m_nOutcome == SYNTAX ? "Failed to parse \"" : "Value \"", 0 ), 0u ) << message;
		EXPECT_NE( message.find( std::string( c.m_nOutcome == SYNTAX ? " as " : " is out of range for " ) + pTypeName + " (returning " ),
			std::string::npos )
			<< message;
	}
}

// Texts that no number parser accepts.
const char *const s_Garbage[] = {
	"", " ", "\t\r\n", "-", "+", "--1", "+-1", "-+1", "1 2", "12a", "a12", "0x", "0xG", "x10", "1,5", "\xC3\xA9", "1\x01",
	"\x7f", "\xff\xfe", "#1", "1#", "()", "- 1",
};

TEST( StringParse, Integers )
{
	// Syntax is judged before range: ten thousand nines are out of range, but a longer run of ones
	// followed by "x" is a syntax error. Leading zeros neither select octal nor count towards
	// overflow, so "007" is 7.
	std::vector<IntCase<int32_t>> int32Cases = {
		{ "0", OK, 0 },
		{ "42", OK, 42 },
		{ "-42", OK, -42 },
		{ "+7", OK, 7 },
		{ "  12  ", OK, 12 },
		{ "\t-3\n", OK, -3 },
		{ "007", OK, 7 },
		{ "0x1F", OK, 31 },
		{ "0X1f", OK, 31 },
		{ "-0x10", OK, -16 },
		{ "0x0", OK, 0 },
		{ "2147483647", OK, INT32_MAX },
		{ "-2147483648", OK, INT32_MIN },
		{ "0x7FFFFFFF", OK, INT32_MAX },
		{ "1.0", SYNTAX, 0 },
		{ "1e3", SYNTAX, 0 },
		{ "0x1.8", SYNTAX, 0 },
		{ "2147483648", RANGE, 0 },
		{ "-2147483649", RANGE, 0 },
		{ "0x80000000", RANGE, 0 },
		{ "99999999999999999999999", RANGE, 0 },
		{ "-0x99999999999999999999999", RANGE, 0 },
		{ std::string( 100000, '0' ) + "1", OK, 1 },
		{ "5" + std::string( 100000, ' ' ), OK, 5 },
		{ std::string( 10000, '9' ), RANGE, 0 },
		{ std::string( 100000, '1' ) + "x", SYNTAX, 0 },
	};
	for ( const char *pGarbage : s_Garbage )
		int32Cases.push_back( { pGarbage, SYNTAX, 0 } );
	// The default -77 is not the value of any row, so it cannot be mistaken for a parsed result.
	RunTable<int32_t>( int32Cases, V_StringToInt32, "int32", -77 );

	// 40000 fits a wider integer, so this row catches a parser that narrows without checking.
	RunTable<int16_t>( { { "32767", OK, 32767 }, { "-32768", OK, -32768 }, { "-0x8000", OK, -32768 }, { "32768", RANGE, 0 },
						   { "-32769", RANGE, 0 }, { "40000", RANGE, 0 }, { "", SYNTAX, 0 }, { "1.5", SYNTAX, 0 } },
		V_StringToInt16, "int16", int16_t( -5 ) );
	// A minus sign is allowed for unsigned types as long as the value is zero: "-0" passes and
	// "-1" is out of range.
	RunTable<uint16_t>( { { "65535", OK, 65535 }, { "0xFFFF", OK, 65535 }, { "-0", OK, 0 }, { "65536", RANGE, 0 }, { "-1", RANGE, 0 },
							{ "", SYNTAX, 0 } },
		V_StringToUint16, "uint16", uint16_t( 9 ) );
	RunTable<uint32_t>( { { "4294967295", OK, UINT32_MAX }, { "0xFFFFFFFF", OK, UINT32_MAX }, { "4294967296", RANGE, 0 },
							{ "-1", RANGE, 0 }, { "+0", OK, 0 }, { "1 ", OK, 1 } },
		V_StringToUint32, "uint32", 3u );
	// Hex digits are a magnitude, not a bit pattern. Sixteen F digits are therefore out of range
	// here instead of meaning -1, while "-0x8000000000000000" is exactly INT64_MIN.
	RunTable<int64_t>( { { "9223372036854775807", OK, INT64_MAX }, { "-9223372036854775808", OK, INT64_MIN },
						   { "-0x8000000000000000", OK, INT64_MIN }, { "9223372036854775808", RANGE, 0 },
						   { "-9223372036854775809", RANGE, 0 }, { "0xFFFFFFFFFFFFFFFF", RANGE, 0 } },
		V_StringToInt64, "int64", int64_t( 11 ) );
	RunTable<uint64_t>( { { "18446744073709551615", OK, UINT64_MAX }, { "0xFFFFFFFFFFFFFFFF", OK, UINT64_MAX },
							{ "18446744073709551616", RANGE, 0 }, { "0x10000000000000000", RANGE, 0 }, { "-1", RANGE, 0 },
							{ "-0x0", OK, 0 } },
		V_StringToUint64, "uint64", uint64_t( 12 ) );
}

TEST( StringParse, Floats )
{
	const double inf = std::numeric_limits<double>::infinity();
	const double nan = std::numeric_limits<double>::quiet_NaN();
	// The two ends of the range are treated differently: a number too large is a RANGE failure,
	// but one too small succeeds as zero. Hex is not accepted for floating point, although the
	// integer parsers take it.
	std::vector<IntCase<double>> doubleCases = {
		{ "1.5", OK, 1.5 },
		{ "-2.5e3", OK, -2500.0 },
		{ ".5", OK, 0.5 },
		{ "5.", OK, 5.0 },
		{ "+1", OK, 1.0 },
		{ " 3 ", OK, 3.0 },
		{ "0.1", OK, 0.1 },
		{ "1E2", OK, 100.0 },
		{ "inf", OK, inf },
		{ "-Infinity", OK, -inf },
		{ "NaN", OK, nan },
		{ "1.7976931348623157e308", OK, DBL_MAX },
		{ "4.9406564584124654e-324", OK, 4.9406564584124654e-324 },
		{ "1e-400", OK, 0.0 },  // too small: becomes zero
		{ "-1e-400", OK, -0.0 },
		{ "1e309", RANGE, 0 },
		{ "-1e309", RANGE, 0 },
		{ "1" + std::string( 400, '0' ), RANGE, 0 },
		{ "0." + std::string( 100000, '0' ) + "1", OK, 0.0 },
		{ std::string( 100000, '0' ) + "2.25", OK, 2.25 },
		{ "1e99999999999999999999", RANGE, 0 },
		{ "1e-99999999999999999999", OK, 0.0 },
		{ "0x10", SYNTAX, 0 },
		{ "1e", SYNTAX, 0 },
		{ "e5", SYNTAX, 0 },
		{ "1.2.3", SYNTAX, 0 },
		{ ".", SYNTAX, 0 },
		{ "++1", SYNTAX, 0 },
		{ "infinite", SYNTAX, 0 },
		{ "1.5f", SYNTAX, 0 },
	};
	for ( const char *pGarbage : s_Garbage )
		doubleCases.push_back( { pGarbage, SYNTAX, 0 } );
	RunTable<double>( doubleCases, V_StringToFloat64, "float64", -7.25 );

	const float finf = std::numeric_limits<float>::infinity();
	// 16777217 is 2^24 + 1, halfway between two floats, and rounds to the even one, 16777216.
	// 3.5e38 is an ordinary double but lies above FLT_MAX, so the limit has to be that of the
	// float.
	std::vector<IntCase<float>> floatCases = {
		{ "0.1", OK, 0.1f }, // rounded once, to the nearest float
		{ "16777217", OK, 16777216.0f },
		{ "3.4028235e38", OK, FLT_MAX },
		{ "-inf", OK, -finf },
		{ "1e-50", OK, 0.0f },
		{ "1.4e-45", OK, 1.4e-45f },
		{ "3.5e38", RANGE, 0 },
		{ "-1e39", RANGE, 0 },
		{ "1e308", RANGE, 0 },
		{ "", SYNTAX, 0 },
		{ "1..", SYNTAX, 0 },
	};
	RunTable<float>( floatCases, V_StringToFloat32, "float32", 2.5f );
}

TEST( StringParse, Bools )
{
	std::vector<IntCase<bool>> cases = {
		{ "true", OK, true }, { "TRUE", OK, true }, { "False", OK, false }, { "yes", OK, true }, { "No", OK, false },
		{ "1", OK, true },    { "0", OK, false },   { " false\t", OK, false }, { "yEs", OK, true },
		{ "2", SYNTAX, 0 },   { "-1", SYNTAX, 0 },  { "truee", SYNTAX, 0 }, { "t", SYNTAX, 0 },     { "on", SYNTAX, 0 },
		{ "yes no", SYNTAX, 0 }, { "01", SYNTAX, 0 }, { "", SYNTAX, 0 },    { std::string( 100000, 'y' ), SYNTAX, 0 },
	};
	// With true as the default, a failed parse that simply returned false would be noticed.
	RunTable<bool>( cases, V_StringToBool, "bool", true );
}

TEST( StringParse, ReportTexts )
{
	struct Case
	{
		// Takes only the listener, so parsers with different value types can share one table.
		std::function<void( IErrorListener * )> parse;
		const char *pExpected;
	};
	// The default is printed in the form of its type. A color shows its alpha only when that is
	// not 255, hence "255 128 0" but "255 128 0 10". Quotes and backslashes in the text get a
	// backslash, and bytes such as a newline or 0xFF appear as \x and two hex digits.
	const Case cases[] = {
		{ []( IErrorListener *l ) { V_StringToInt32( "12a", 5, nullptr, nullptr, 2, l ); },
			"Failed to parse \"12a\" as int32 (returning 5)\n" },
		{ []( IErrorListener *l ) { V_StringToUint16( "70000", 0, nullptr, nullptr, 2, l ); },
			"Value \"70000\" is out of range for uint16 (returning 0)\n" },
		{ []( IErrorListener *l ) { V_StringToInt64( "", -1, nullptr, nullptr, 2, l ); },
			"Failed to parse \"\" as int64 (returning -1)\n" },
		{ []( IErrorListener *l ) { V_StringToUint64( "x", UINT64_MAX, nullptr, nullptr, 2, l ); },
			"Failed to parse \"x\" as uint64 (returning 18446744073709551615)\n" },
		{ []( IErrorListener *l ) { V_StringToFloat32( "x", 2.5f, nullptr, nullptr, 2, l ); },
			"Failed to parse \"x\" as float32 (returning 2.5)\n" },
		{ []( IErrorListener *l ) { V_StringToFloat64( "1e999", 0.1, nullptr, nullptr, 2, l ); },
			"Value \"1e999\" is out of range for float64 (returning 0.1)\n" },
		{ []( IErrorListener *l ) { V_StringToBool( "maybe", false, nullptr, nullptr, 2, l ); },
			"Failed to parse \"maybe\" as bool (returning false)\n" },
		{ []( IErrorListener *l ) { V_StringToVector( "1 2", Vector{ 0, 0.5f, -1 }, nullptr, nullptr, 2, l ); },
			"Failed to parse \"1 2\" as vector3 (returning 0 0.5 -1)\n" },
		{ []( IErrorListener *l ) { V_StringToColor( "1 2", Color( 0xFFFF8000 ), nullptr, nullptr, 2, l ); },
			"Failed to parse \"1 2\" as color (returning 255 128 0)\n" },
		{ []( IErrorListener *l ) { V_StringToColor( "1 2 300", Color( 0x0AFF8000 ), nullptr, nullptr, 2, l ); },
			"Value \"1 2 300\" is out of range for color (returning 255 128 0 10)\n" },
		{ []( IErrorListener *l ) { V_StringToInt32( "say \"hi\"\\\n\x01\xff", 0, nullptr, nullptr, 2, l ); },
			"Failed to parse \"say \\\"hi\\\"\\\\\\x0A\\x01\\xFF\" as int32 (returning 0)\n" },
	};
	for ( const Case &c : cases )
	{
		testkit::ErrorCapture capture;
		c.parse( &capture );
		EXPECT_EQ( capture.Only(), c.pExpected );
		ASSERT_EQ( capture.Errors().size(), 1u );
		EXPECT_EQ( capture.Errors()[ 0 ].m_nSeverity, 2 );
	}

	// A long text is cut to 64 bytes in the message.
	testkit::ErrorCapture capture;
	// 68 bytes long, so the last four are dropped and "..." marks the cut.
	std::string longText = std::string( 64, 'a' ) + "bbbb";
	V_StringToInt32( longText.c_str(), 0, nullptr, nullptr, 10, &capture );
	EXPECT_EQ( capture.Only(), "Failed to parse \"" + std::string( 64, 'a' ) + "...\" as int32 (returning 0)\n" );

	// Without a listener the parsers are silent: the caller has the success flag.
	testkit::LogCapture log;
	bool bSuccess = true;
	EXPECT_EQ( V_StringToInt32( "oops", 4, &bSuccess ), 4 );
	EXPECT_FALSE( bSuccess );
	V_StringToBool( "oops", false, nullptr, nullptr, 0x1a, nullptr );
	// Neither the omitted listener nor the explicit null one may fall back to writing to the log.
	EXPECT_TRUE( log.Records().empty() );
}

TEST( StringParse, EndPointer )
{
	const char *pText = "  12a";
	const char *pEnd = nullptr;
	V_StringToInt32( pText, 0, nullptr, &pEnd );
	// Two blanks and two digits are consumed, which leaves the end at the "a".
	EXPECT_EQ( pEnd, pText + 4 ); // the first byte that could not be used
	pText = "   ";
	V_StringToFloat64( pText, 0, nullptr, &pEnd );
	// With nothing but blanks, the end is the NUL after them.
	EXPECT_EQ( pEnd, pText + 3 );
	pText = " 99999999999 ";
	V_StringToInt32( pText, 0, nullptr, &pEnd );
	EXPECT_EQ( pEnd, pText + 1 ); // out of range: the number itself
	pText = "1.5x";
	V_StringToFloat32( pText, 0, nullptr, &pEnd );
	EXPECT_EQ( pEnd, pText + 3 );
	pText = "1 2 x";
	V_StringToVector( pText, Vector{}, nullptr, &pEnd );
	// "1 2 " is used up, so the end is the start of the component that failed, not of the whole
	// text.
	EXPECT_EQ( pEnd, pText + 4 );

	// A null text is the empty text.
	bool bSuccess = true;
	// The default comes back and the flag is cleared, just as for "".
	EXPECT_EQ( V_StringToInt32( nullptr, 8, &bSuccess ), 8 );
	EXPECT_FALSE( bSuccess );
	EXPECT_EQ( V_StringToBool( nullptr, true, &bSuccess ), true );
	EXPECT_FALSE( bSuccess );
}

TEST( StringParse, VectorsAndColors )
{
	struct Case
	{
		const char *pText;
		bool bOk;
		// Rows for three components leave the fourth at zero, and it is not read.
		float v[ 4 ];
	};
	const Case vector3[] = {
		{ "1 2 3", true, { 1, 2, 3 } },
		{ "  -1\t2.5 \n1e2 ", true, { -1, 2.5f, 100 } },
		{ "inf 0 -0", true, { INFINITY, 0, -0.0f } },
		{ "1 2", false, {} },
		{ "1 2 3 4", false, {} },
		{ "1,2,3", false, {} },
		{ "1, 2, 3", false, {} },
		{ "1 2 x", false, {} },
		{ "1 2 1e39", false, {} },
		{ "", false, {} },
	};
	const Vector def{ 7, 8, 9 };
	for ( const Case &c : vector3 )
	{
		// Inverted beforehand, so a flag that is never written shows up.
		bool bSuccess = !c.bOk;
		Vector v = V_StringToVector( c.pText, def, &bSuccess );
		EXPECT_EQ( bSuccess, c.bOk ) << c.pText;
		Vector expected = c.bOk ? Vector{ c.v[ 0 ], c.v[ 1 ], c.v[ 2 ] } : def;
		// Bytes are compared so that the "-0" component must keep its sign.
		EXPECT_EQ( memcmp( &v, &expected, sizeof( v ) ), 0 ) << c.pText;
		QAngle a = V_StringToQAngle( c.pText, QAngle{ 7, 8, 9 }, &bSuccess );
		EXPECT_EQ( bSuccess, c.bOk ) << c.pText;
		// Compared with the Vector result directly, which works because both defaults are 7 8 9
		// and the two types are expected to hold the same three floats.
		EXPECT_EQ( memcmp( &a, &expected, sizeof( a ) ), 0 ) << c.pText;
	}

	bool bSuccess = false;
	Vector2D v2 = V_StringToVector2D( "0.5 -0.25", Vector2D{}, &bSuccess );
	EXPECT_TRUE( bSuccess );
	EXPECT_EQ( v2.x, 0.5f );
	EXPECT_EQ( v2.y, -0.25f );
	V_StringToVector2D( "0.5", Vector2D{}, &bSuccess );
	EXPECT_FALSE( bSuccess );
	Vector4D v4 = V_StringToVector4D( "1 2 3 4", Vector4D{}, &bSuccess );
	EXPECT_TRUE( bSuccess );
	EXPECT_EQ( v4.w, 4.0f );
	V_StringToVector4D( "1 2 3", Vector4D{}, &bSuccess );
	EXPECT_FALSE( bSuccess );

	struct ColorCase
	{
		const char *pText;
		bool bOk;
		uint32_t nARGB;
	};
	// Components are written red, green, blue and optional alpha, but alpha is the top byte of the
	// packed value. "255 128 0" gets alpha 255 and gives 0xFFFF8000; a fourth component of 10
	// gives 0x0AFF8000.
	const ColorCase colors[] = {
		{ "255 128 0", true, 0xFFFF8000 },
		{ "255 128 0 10", true, 0x0AFF8000 },
		{ "0x10 0 0", true, 0xFF100000 },
		{ " 1\t2 3  ", true, 0xFF010203 },
		{ "256 0 0", false, 0 },
		{ "-1 0 0", false, 0 },
		{ "1 2", false, 0 },
		{ "1 2 3 4 5", false, 0 },
		{ "1.5 2 3", false, 0 },
		{ "", false, 0 },
	};
	for ( const ColorCase &c : colors )
	{
		bool bOk = !c.bOk;
		// The default has four different bytes, so a swapped or partly overwritten channel in a
		// failed parse would be visible.
		Color color = V_StringToColor( c.pText, Color( 0x12345678 ), &bOk );
		EXPECT_EQ( bOk, c.bOk ) << c.pText;
		EXPECT_EQ( color.GetARGB(), c.bOk ? c.nARGB : 0x12345678u ) << c.pText;
	}
}

TEST( StringParse, LenientReaders )
{
	struct IntCase
	{
		const char *pText;
		int nValue;
	};
	// V_atoi clamps to the int limits instead of failing, and gives 0 when no number comes first.
	// An apostrophe is skipped only between two digits: "1'000" is 1000, but "1''0" stops after
	// the 1. A leading zero does not mean octal, so "017" is 17.
	const IntCase ints[] = {
		{ "12abc", 12 },        { "  -7", -7 },        { "+5", 5 },          { "0x1F", 31 },       { "0X1fz", 31 },
		{ "1'000", 1000 },      { "0xFF'FF", 65535 },  { "1''0", 1 },        { "'1", 0 },          { "1'", 1 },
		{ "017", 17 },          { "0x", 0 },           { "99999999999", INT32_MAX }, { "-99999999999", INT32_MIN },
		{ "2147483647", INT32_MAX }, { "-2147483648", INT32_MIN }, { "", 0 }, { nullptr, 0 }, { "abc", 0 }, { "- 3", 0 },
	};
	for ( const IntCase &c : ints )
		EXPECT_EQ( V_atoi( c.pText ), c.nValue ) << ( c.pText ? c.pText : "(null)" );

	struct FloatCase
	{
		const char *pText;
		double flValue;
	};
	// V_atof knows neither hex nor digit separators, so "0x1F" gives 0 and "1'000.5" gives 1. An
	// exponent without digits is ignored, which makes "1e" 1, and overflow becomes infinity.
	const FloatCase floats[] = {
		{ "12.5kg", 12.5 }, { "1e", 1.0 },   { ".5", 0.5 },    { "  3", 3.0 },        { "-2.5e1x", -25.0 }, { "inf", INFINITY },
		{ "1e999", INFINITY }, { "-1e999", -INFINITY }, { "1e-999", 0.0 }, { "0x1F", 0.0 }, { "", 0.0 }, { nullptr, 0.0 },
		{ "abc", 0.0 },     { "+1.5", 1.5 }, { "1'000.5", 1.0 },
	};
	for ( const FloatCase &c : floats )
	{
		EXPECT_EQ( V_atof( c.pText ), c.flValue ) << ( c.pText ? c.pText : "(null)" );
		EXPECT_EQ( V_atofloat32( c.pText ), float( c.flValue ) ) << ( c.pText ? c.pText : "(null)" );
	}
	EXPECT_EQ( V_atofloat32( "0.1" ), 0.1f );
	// 1e39 is finite as a double, so infinity here comes from the range of the float.
	EXPECT_EQ( V_atofloat32( "1e39" ), INFINITY );
	EXPECT_TRUE( std::isnan( V_atof( "nan" ) ) );
}

TEST( StringParse, AnyBytesAreSafe )
{
	// Random byte strings (NUL excluded) from an alphabet rich in the characters the parsers look at, each in a
	// block of exactly its size: no crash, no read past the end, and every failure returns the default.
	const char alphabet[] = "0123456789abcdefxXeE+-.' \t\n\r,inftyINFTYNA\x01\x7f\x80\xff";
	// The fixed seed produces the same strings on each run, so a failure can be repeated.
	std::mt19937 rng( 1234 );
	testkit::LogCapture quiet;
	for ( int i = 0; i < 20000; ++i )
	{
		size_t nLength = rng() % 24;
		std::string s;
		// The -1 leaves out the literal's own NUL, which would otherwise cut a text short.
		for ( size_t j = 0; j < nLength; ++j )
			s += alphabet[ rng() % ( sizeof( alphabet ) - 1 ) ];
		ExactText text( s );
		testkit::ErrorCapture capture;
		// Left unset, as is pEnd: the parsers must write both on success and on failure.
		bool bOk;
		const char *pEnd;
		int32_t n = V_StringToInt32( text.Get(), -99, &bOk, &pEnd, 2, &capture );
		// Only one direction is checked, since a text could also parse to -99 successfully.
		EXPECT_TRUE( bOk || n == -99 );
		EXPECT_TRUE( pEnd >= text.Get() && pEnd <= text.Get() + s.size() );
		double d = V_StringToFloat64( text.Get(), -99.0, &bOk, &pEnd, 2, &capture );
		EXPECT_TRUE( bOk || d == -99.0 );
		V_StringToUint64( text.Get(), 0, &bOk, &pEnd, 2, &capture );
		V_StringToFloat32( text.Get(), 0, &bOk, &pEnd, 2, &capture );
		V_StringToBool( text.Get(), false, &bOk, &pEnd, 2, &capture );
		V_StringToColor( text.Get(), Color(), &bOk, &pEnd, 2, &capture );
		V_StringToVector4D( text.Get(), Vector4D{}, &bOk, &pEnd, 2, &capture );
		V_atoi( text.Get() );
		V_atof( text.Get() );
		V_atofloat32( text.Get() );
		// At most 23 bytes go in, and an escaped byte takes four characters, so the quoted part
		// stays within 92 and the rest is fixed wording and the default.
		for ( const testkit::CapturedError &e : capture.Errors() )
			EXPECT_LT( e.m_Message.size(), 400u );
	}
}

} // namespace
