// The console-variable value types: the traits table, text forms, equality, clamping, strings and placeholders.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/convar_types.h"
#include "kovo0/bufferstring.h"
#include "kovo0/utlstring.h"
#include "testkit.h"

namespace
{

// Valid only for types from 0 to CONVAR_TYPE_COUNT - 1. The lookup gives null outside that range,
// and the failed expectation does not stop the function before the dereference.
const ConVarTypeTraits_t &Traits( int16_t nType )
{
	const ConVarTypeTraits_t *pTraits = GetConVarTypeTraits( nType );
	EXPECT_NE( pTraits, nullptr ) << nType;
	return *pTraits;
}

// T must be the C++ type that nType stores: the conversion receives only an address, so a mismatch
// would compile and read the wrong bytes.
template <typename T> std::string ToText( int16_t nType, const T &value )
{
	// Starting with text in the buffer makes each comparison also prove that the conversion
	// replaces the contents instead of appending.
	CBufferString text( "old text that must go" );
	Traits( nType ).m_pfnToString( &value, text );
	return text.Get();
}

TEST( ConVarTypes, TableNamesSizesAndPlaceholdersAreFilledByTheFirstLookup )
{
	// The table is filled once, and for good: only a process of its own shows it before.
	if ( !testkit::InFreshProcess() )
		return;
	// Reads the global array directly, because a call to GetConVarTypeTraits would already fill
	// it.
	EXPECT_STREQ( g_ConVarTypeTraits[ CONVAR_TYPE_BOOL ].m_pszTypeName, "" );
	EXPECT_EQ( g_ConVarTypeTraits[ CONVAR_TYPE_BOOL ].m_pPlaceholder, nullptr );

	// Rows are indexed by type number, so their order must follow the CONVAR_TYPE constants; a
	// type inserted in the middle needs its row at the same place.
	struct Row
	{
		const char *m_pName;
		uint32_t m_nSize;
		uint32_t m_bScalar;
		// A fixed text of the table, not what the conversion prints for zero: float32 has "0"
		// here, while a zero float prints as "0.000000".
		const char *m_pDefault;
	} rows[ CONVAR_TYPE_COUNT ] = {
		{ "bool", 1, 1, "false" },
		{ "int16", 2, 1, "0" },
		{ "uint16", 2, 1, "0" },
		{ "int32", 4, 1, "0" },
		{ "uint32", 4, 1, "0" },
		{ "int64", 8, 1, "0" },
		{ "uint64", 8, 1, "0" },
		{ "float32", 4, 1, "0" },
		{ "float64", 8, 1, "0" },
		{ "string", 8, 0, "" },
		{ "color", 4, 0, "0 0 0 255" },
		{ "vector2", 8, 0, "0 0" },
		{ "vector3", 12, 0, "0 0 0" },
		{ "vector4", 16, 0, "0 0 0 0" },
		{ "qangle", 12, 0, "0 0 0" },
	};
	for ( int16_t nType = 0; nType < CONVAR_TYPE_COUNT; ++nType )
	{
		const ConVarTypeTraits_t &traits = Traits( nType );
		// The lookup hands out the table entry itself, not a copy.
		EXPECT_EQ( &traits, &g_ConVarTypeTraits[ nType ] );
		EXPECT_STREQ( traits.m_pszTypeName, rows[ nType ].m_pName );
		EXPECT_EQ( traits.m_nSize, rows[ nType ].m_nSize ) << nType;
		EXPECT_EQ( traits.m_bIsScalar, rows[ nType ].m_bScalar ) << nType;
		EXPECT_STREQ( traits.m_pszDefaultText, rows[ nType ].m_pDefault );
		ASSERT_NE( traits.m_pPlaceholder, nullptr );
		EXPECT_EQ( traits.m_pPlaceholder, GetConVarPlaceholder( nType ) );
		EXPECT_EQ( traits.m_pPlaceholder->m_nTypeIndex, nType );
		EXPECT_STREQ( traits.m_pPlaceholder->m_pszName, "<undefined>" );
		EXPECT_EQ( traits.m_pPlaceholder->m_nFlags, CONVAR_FLAG_PLACEHOLDER );
		// Each placeholder is compared with those of the lower types, type 3 with 0, 1 and 2, so
		// by the end of the outer loop every pair has been checked once.
		for ( int16_t nOther = 0; nOther < nType; ++nOther )
			EXPECT_NE( traits.m_pPlaceholder, GetConVarPlaceholder( nOther ) );
	}

	// Outside the table: no traits, and the untyped placeholder.
	testkit::LogCapture capture;
	// The values just below and just above the valid range, and one far outside it. The casts give
	// the list a single element type.
	for ( int16_t nType : { int16_t( -1 ), int16_t( CONVAR_TYPE_COUNT ), int16_t( 1000 ) } )
	{
		EXPECT_EQ( GetConVarTypeTraits( nType ), nullptr );
		EXPECT_EQ( GetConVarPlaceholder( nType )->m_nTypeIndex, CONVAR_TYPE_INVALID );
	}
}

TEST( ConVarTypes, TextForms )
{
	EXPECT_EQ( ToText( CONVAR_TYPE_BOOL, true ), "true" );
	EXPECT_EQ( ToText( CONVAR_TYPE_BOOL, false ), "false" );
	// The explicit type matters: a plain -1 would make T an int, and the conversion would get the
	// address of a value of another size.
	EXPECT_EQ( ToText<int16_t>( CONVAR_TYPE_INT16, -1 ), "-1" );
	EXPECT_EQ( ToText<uint16_t>( CONVAR_TYPE_UINT16, 65535 ), "65535" );
	EXPECT_EQ( ToText<int32_t>( CONVAR_TYPE_INT32, std::numeric_limits<int32_t>::min() ), "-2147483648" );
	EXPECT_EQ( ToText<uint32_t>( CONVAR_TYPE_UINT32, 4294967295u ), "4294967295" );
	EXPECT_EQ( ToText<int64_t>( CONVAR_TYPE_INT64, std::numeric_limits<int64_t>::min() ), "-9223372036854775808" );
	EXPECT_EQ( ToText<uint64_t>( CONVAR_TYPE_UINT64, std::numeric_limits<uint64_t>::max() ), "18446744073709551615" );
	// Floating-point text has six decimals, trailing zeros included.
	EXPECT_EQ( ToText( CONVAR_TYPE_FLOAT32, 2.5f ), "2.500000" );
	EXPECT_EQ( ToText( CONVAR_TYPE_FLOAT64, -0.125 ), "-0.125000" );
	// An alpha of 255 is left out of the text; another alpha, such as 10 in the next case, is
	// printed as a fourth number.
	EXPECT_EQ( ToText( CONVAR_TYPE_COLOR, ConVarColor_t{ 255, 128, 0, 255 } ), "255 128 0" );
	EXPECT_EQ( ToText( CONVAR_TYPE_COLOR, ConVarColor_t{ 255, 128, 0, 10 } ), "255 128 0 10" );
	EXPECT_EQ( ToText( CONVAR_TYPE_VECTOR2, Vector2D{ 1, -2 } ), "1.000000 -2.000000" );
	EXPECT_EQ( ToText( CONVAR_TYPE_VECTOR3, Vector{ 1, 2, 3.5f } ), "1.000000 2.000000 3.500000" );
	EXPECT_EQ( ToText( CONVAR_TYPE_VECTOR4, Vector4D{ 0, 0, 0, 1 } ), "0.000000 0.000000 0.000000 1.000000" );
	EXPECT_EQ( ToText( CONVAR_TYPE_QANGLE, QAngle{ 0, 90, -180 } ), "0.000000 90.000000 -180.000000" );

	CUtlString text( "Some Text" ), empty;
	EXPECT_EQ( ToText( CONVAR_TYPE_STRING, text ), "Some Text" );
	EXPECT_EQ( ToText( CONVAR_TYPE_STRING, empty ), "" );
	// A long text goes past the buffer's inline storage.
	CUtlString longText( std::string( 300, 'x' ).c_str() );
	EXPECT_EQ( ToText( CONVAR_TYPE_STRING, longText ), std::string( 300, 'x' ) );
}

TEST( ConVarTypes, ParsingStoresTheParsedValueOrZero )
{
	// A text must be valid as a whole and in range: "12 apples" fails despite its leading number,
	// and "40000" is above the int16 maximum of 32767, so it gives 0 rather than a clamped or
	// wrapped value. A failed colour is zero in alpha too, hence four printed numbers instead of
	// three.
	struct Case
	{
		int16_t m_nType;
		const char *m_pText;
		bool m_bSuccess;
		const char *m_pPrinted; // the value afterwards, in its text form
	} cases[] = {
		{ CONVAR_TYPE_BOOL, "yes", true, "true" },
		{ CONVAR_TYPE_BOOL, "FALSE", true, "false" },
		{ CONVAR_TYPE_BOOL, "maybe", false, "false" },
		{ CONVAR_TYPE_INT16, "-32768", true, "-32768" },
		{ CONVAR_TYPE_INT16, "40000", false, "0" },
		{ CONVAR_TYPE_UINT16, "65535", true, "65535" },
		{ CONVAR_TYPE_UINT16, "-1", false, "0" },
		{ CONVAR_TYPE_INT32, "0x10", true, "16" },
		{ CONVAR_TYPE_INT32, "12 apples", false, "0" },
		{ CONVAR_TYPE_UINT32, "4294967295", true, "4294967295" },
		{ CONVAR_TYPE_INT64, "-9223372036854775808", true, "-9223372036854775808" },
		{ CONVAR_TYPE_UINT64, "18446744073709551615", true, "18446744073709551615" },
		{ CONVAR_TYPE_FLOAT32, "2.5", true, "2.500000" },
		{ CONVAR_TYPE_FLOAT32, "", false, "0.000000" },
		{ CONVAR_TYPE_FLOAT64, "1e-3", true, "0.001000" },
		{ CONVAR_TYPE_COLOR, "255 128 0", true, "255 128 0" },
		{ CONVAR_TYPE_COLOR, "1 2 3 4", true, "1 2 3 4" },
		{ CONVAR_TYPE_COLOR, "1 2", false, "0 0 0 0" },
		{ CONVAR_TYPE_VECTOR2, "1 -2", true, "1.000000 -2.000000" },
		{ CONVAR_TYPE_VECTOR3, "1 2 3", true, "1.000000 2.000000 3.000000" },
		{ CONVAR_TYPE_VECTOR3, "1 2", false, "0.000000 0.000000 0.000000" },
		{ CONVAR_TYPE_VECTOR4, "1 2 3 4", true, "1.000000 2.000000 3.000000 4.000000" },
		{ CONVAR_TYPE_QANGLE, "0 90 180", true, "0.000000 90.000000 180.000000" },
	};
	for ( const Case &c : cases )
	{
		const ConVarTypeTraits_t &traits = Traits( c.m_nType );
		ConVarValue_t value;
		// The table has no string case because of this fill: a string value must be constructed
		// before it is parsed into, as StringValuesOwnTheirText does.
		memset( &value, 0x11, sizeof( value ) ); // a failed parse does not keep the old value
		EXPECT_EQ( traits.m_pfnFromString( c.m_pText, &value ), c.m_bSuccess ) << c.m_nType << " '" << c.m_pText << "'";
		CBufferString text;
		traits.m_pfnToString( &value, text );
		EXPECT_STREQ( text.Get(), c.m_pPrinted ) << c.m_nType << " '" << c.m_pText << "'";
	}
	// Parsing reports nothing: the success flag is the answer.
	testkit::LogCapture capture;
	ConVarValue_t value{};
	Traits( CONVAR_TYPE_INT32 ).m_pfnFromString( "junk", &value );
	EXPECT_TRUE( capture.Records().empty() );
}

// As with ToText, T must match nType; narrow types are spelled out at the call because an integer
// literal alone would deduce int.
template <typename T> bool Equal( int16_t nType, const T &a, const T &b ) { return Traits( nType ).m_pfnEqual( &a, &b ); }

TEST( ConVarTypes, Equality )
{
	const float flNaN = std::numeric_limits<float>::quiet_NaN();
	EXPECT_TRUE( Equal( CONVAR_TYPE_BOOL, true, true ) );
	EXPECT_FALSE( Equal( CONVAR_TYPE_BOOL, true, false ) );
	EXPECT_TRUE( Equal<int64_t>( CONVAR_TYPE_INT64, -5, -5 ) );
	EXPECT_FALSE( Equal<uint16_t>( CONVAR_TYPE_UINT16, 1, 2 ) );
	// Floats compare by value and not by bytes: the two zeros differ in their sign bit yet are
	// equal, while a NaN is unequal even to itself.
	EXPECT_TRUE( Equal( CONVAR_TYPE_FLOAT32, 0.0f, -0.0f ) );
	EXPECT_FALSE( Equal( CONVAR_TYPE_FLOAT32, flNaN, flNaN ) );
	EXPECT_FALSE( Equal( CONVAR_TYPE_FLOAT64, double( flNaN ), 1.0 ) );
	EXPECT_TRUE( Equal( CONVAR_TYPE_COLOR, ConVarColor_t{ 1, 2, 3, 4 }, ConVarColor_t{ 1, 2, 3, 4 } ) );
	EXPECT_FALSE( Equal( CONVAR_TYPE_COLOR, ConVarColor_t{ 1, 2, 3, 4 }, ConVarColor_t{ 1, 2, 3, 5 } ) );
	EXPECT_TRUE( Equal( CONVAR_TYPE_VECTOR3, Vector{ 1, 2, 3 }, Vector{ 1, 2, 3 } ) );
	EXPECT_FALSE( Equal( CONVAR_TYPE_VECTOR3, Vector{ 1, 2, 3 }, Vector{ 1, 2, 4 } ) );
	// One NaN component is enough to make a vector unequal to an identical one.
	EXPECT_FALSE( Equal( CONVAR_TYPE_VECTOR2, Vector2D{ flNaN, 0 }, Vector2D{ flNaN, 0 } ) );
	EXPECT_FALSE( Equal( CONVAR_TYPE_QANGLE, QAngle{ 0, 0, 1 }, QAngle{ 0, 0, 2 } ) );

	// The string comparison ignores case, and a default-constructed string counts as equal to one
	// made from "".
	CUtlString upper( "HELLO" ), lower( "hello" ), other( "hellO!" ), null, empty( "" );
	EXPECT_TRUE( Equal( CONVAR_TYPE_STRING, upper, lower ) );
	EXPECT_FALSE( Equal( CONVAR_TYPE_STRING, upper, other ) );
	EXPECT_TRUE( Equal( CONVAR_TYPE_STRING, null, empty ) );
	EXPECT_FALSE( Equal( CONVAR_TYPE_STRING, null, lower ) );
}

// std::type_identity_t keeps the bounds out of template deduction, so T comes from the value alone
// and nullptr can be passed for a missing bound. The clamp works in place on the by-value
// parameter, which is then returned.
template <typename T> T Clamped( int16_t nType, T value, const std::type_identity_t<T> *pMin, const std::type_identity_t<T> *pMax )
{
	Traits( nType ).m_pfnClamp( &value, pMin, pMax );
	return value;
}

TEST( ConVarTypes, Clamping )
{
	const int32_t nMin = 0, nMax = 10, nHighMin = 60;
	EXPECT_EQ( Clamped<int32_t>( CONVAR_TYPE_INT32, 50, &nMin, &nMax ), 10 );
	// A null bound is not applied: with only a minimum of 60, the value 50 rises to 60.
	EXPECT_EQ( Clamped<int32_t>( CONVAR_TYPE_INT32, 50, &nHighMin, nullptr ), 60 );
	EXPECT_EQ( Clamped<int32_t>( CONVAR_TYPE_INT32, -3, &nMin, nullptr ), 0 );
	EXPECT_EQ( Clamped<int32_t>( CONVAR_TYPE_INT32, 5, nullptr, nullptr ), 5 );

	// Signedness follows the type.
	const int16_t nSignedMin = -5;
	EXPECT_EQ( Clamped<int16_t>( CONVAR_TYPE_INT16, -100, &nSignedMin, nullptr ), -5 );
	const uint32_t nUnsignedMax = 0x80000000u;
	EXPECT_EQ( Clamped<uint32_t>( CONVAR_TYPE_UINT32, 0xffffffffu, nullptr, &nUnsignedMax ), 0x80000000u );
	const uint64_t nBigMin = 1ull << 63;
	// This case needs an unsigned comparison: read as signed, 1 << 63 would be the lowest 64-bit
	// value and 5 would stay as it is.
	EXPECT_EQ( Clamped<uint64_t>( CONVAR_TYPE_UINT64, 5, &nBigMin, nullptr ), 1ull << 63 );

	// A NaN takes the minimum, or the maximum without a minimum.
	const float flNaN = std::numeric_limits<float>::quiet_NaN();
	const float flMin = -1, flMax = 1;
	EXPECT_EQ( Clamped( CONVAR_TYPE_FLOAT32, 0.5f, &flMin, &flMax ), 0.5f );
	EXPECT_EQ( Clamped( CONVAR_TYPE_FLOAT32, flNaN, &flMin, &flMax ), -1.0f );
	EXPECT_EQ( Clamped( CONVAR_TYPE_FLOAT32, flNaN, nullptr, &flMax ), 1.0f );
	const double dMax = 2;
	EXPECT_EQ( Clamped( CONVAR_TYPE_FLOAT64, 1e300, nullptr, &dMax ), 2.0 );

	// Per component, alpha included.
	const ConVarColor_t colorMin{ 10, 10, 10, 10 }, colorMax{ 200, 200, 200, 200 };
	// Red rises from 0 to 10, green stays at 100, and blue and alpha drop from 255 to 200.
	ConVarColor_t color = Clamped( CONVAR_TYPE_COLOR, ConVarColor_t{ 0, 100, 255, 255 }, &colorMin, &colorMax );
	EXPECT_EQ( std::vector<int>( { color.r, color.g, color.b, color.a } ), std::vector<int>( { 10, 100, 200, 200 } ) );
	const Vector vecMin{ 0, 0, 0 }, vecMax{ 1, 2, 3 };
	// Each component uses its own bounds: -1 rises to 0, 5 drops to 2, and the NaN takes its
	// minimum, 0.
	EXPECT_EQ( Clamped( CONVAR_TYPE_VECTOR3, Vector{ -1, 5, flNaN }, &vecMin, &vecMax ), ( Vector{ 0, 2, 0 } ) );
	const Vector4D vec4Max{ 1, 1, 1, 1 };
	Vector4D vec4 = Clamped( CONVAR_TYPE_VECTOR4, Vector4D{ 0, 2, 0, 2 }, nullptr, &vec4Max );
	EXPECT_EQ( std::vector<float>( { vec4.x, vec4.y, vec4.z, vec4.w } ), std::vector<float>( { 0, 1, 0, 1 } ) );

	// Bools and strings have no order: clamping leaves them alone.
	const bool bFalse = false;
	// With both bounds false, an ordered clamp would turn true into false.
	EXPECT_TRUE( Clamped( CONVAR_TYPE_BOOL, true, &bFalse, &bFalse ) );
}

// Walks one string value through construct, parse, copy and destruct, the order in which the
// traits functions must be used on raw storage.
TEST( ConVarTypes, StringValuesOwnTheirText )
{
	const ConVarTypeTraits_t &traits = Traits( CONVAR_TYPE_STRING );
	// Raw aligned bytes instead of CUtlString objects, because the traits construct and destroy in
	// place; a real object would be destroyed a second time at the end of the scope.
	alignas( CUtlString ) unsigned char source[ sizeof( CUtlString ) ];
	alignas( CUtlString ) unsigned char copy[ sizeof( CUtlString ) ];
	// Non-zero filler shows that construction does not rely on cleared memory.
	memset( source, 0xcd, sizeof( source ) );
	traits.m_pfnConstruct( source );
	EXPECT_TRUE( reinterpret_cast<CUtlString *>( source )->IsEmpty() );

	char szText[] = "parsed text";
	EXPECT_TRUE( traits.m_pfnFromString( szText, source ) );
	// Overwriting the parsed buffer shows that the value holds its own characters and not a
	// pointer into the input.
	szText[ 0 ] = 'X';
	EXPECT_STREQ( reinterpret_cast<CUtlString *>( source )->Get(), "parsed text" );
	// An empty text is a successful parse for a string, though it fails for a float32, and it must
	// clear the earlier text.
	EXPECT_TRUE( traits.m_pfnFromString( "", source ) );
	EXPECT_TRUE( reinterpret_cast<CUtlString *>( source )->IsEmpty() );
	EXPECT_TRUE( traits.m_pfnFromString( "again", source ) );

	// The target is still unconstructed memory here, so the copy has to construct it rather than
	// assign over an existing string.
	traits.m_pfnCopy( copy, source );
	EXPECT_STREQ( reinterpret_cast<CUtlString *>( copy )->Get(), "again" );
	EXPECT_NE( reinterpret_cast<CUtlString *>( copy )->Get(), reinterpret_cast<CUtlString *>( source )->Get() );
	// The source goes first, so a copy that shared its characters would be left dangling for the
	// next check.
	traits.m_pfnDestruct( source );
	EXPECT_STREQ( reinterpret_cast<CUtlString *>( copy )->Get(), "again" );
	traits.m_pfnDestruct( copy );

	// The placeholder's zero value reads as the empty text.
	EXPECT_TRUE( traits.m_pfnEqual( &traits.m_pPlaceholder->m_Value, &traits.m_pPlaceholder->m_Value ) );
	EXPECT_EQ( ToText( CONVAR_TYPE_STRING, *reinterpret_cast<const CUtlString *>( &traits.m_pPlaceholder->m_Value ) ), "" );
}

TEST( ConVarTypes, ConstructionGivesTheEmptyState )
{
	// Colours become all zero; the numbers and vectors keep their bytes (construction does nothing for them).
	ConVarValue_t value;
	memset( &value, 0xab, sizeof( value ) );
	Traits( CONVAR_TYPE_COLOR ).m_pfnConstruct( &value );
	// The components cannot be negative, so a sum of 0 means that each of them is 0.
	EXPECT_EQ( value.m_Color.r + value.m_Color.g + value.m_Color.b + value.m_Color.a, 0 );
	// Byte 4 is the first one after the four-byte colour; its filler must survive, which shows
	// that construction stays within the size of the type.
	EXPECT_EQ( value.m_Bytes[ 4 ], 0xab );

	ConVarValue_t copy{};
	for ( int16_t nType = 0; nType < CONVAR_TYPE_COUNT; ++nType )
	{
		// Strings are skipped because the filler bytes do not form a valid CUtlString to copy
		// from.
		if ( nType == CONVAR_TYPE_STRING )
			continue;
		memset( &value, 0x5a, sizeof( value ) );
		memset( &copy, 0, sizeof( copy ) );
		Traits( nType ).m_pfnCopy( &copy, &value );
		// The two fills differ, so the result shows exactly how many bytes were copied: for
		// vector3, bytes 0 to 11 become 0x5a and those from 12 on stay 0.
		for ( uint32_t i = 0; i < sizeof( copy ); ++i )
			EXPECT_EQ( copy.m_Bytes[ i ], i < Traits( nType ).m_nSize ? 0x5a : 0 ) << nType << " byte " << i;
	}
}

} // namespace
