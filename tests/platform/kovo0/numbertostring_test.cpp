/*
 * Prints extreme, special and random numbers with the V_*ToString_Unsafe functions and compares
 * either the exact text or the value read back. Forms pins down the spelling with a fixed table,
 * while the second test feeds printed text into the parsers of stringparse.h, so it fails if
 * either side changes its format alone. One buffer of NUMBER_TO_STRING_SIZE is reused, so a
 * returned text lasts only until the next call.
 */
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "kovo0/numbertostring.h"
#include "kovo0/stringparse.h"
#include "testkit.h"

namespace
{

TEST( NumberToString, Forms )
{
	char buf[ NUMBER_TO_STRING_SIZE ];
	EXPECT_STREQ( V_Int16ToString_Unsafe( -32768, buf ), "-32768" );
	EXPECT_STREQ( V_UInt16ToString_Unsafe( 65535, buf ), "65535" );
	EXPECT_STREQ( V_Int32ToString_Unsafe( INT32_MIN, buf ), "-2147483648" );
	EXPECT_STREQ( V_UInt32ToString_Unsafe( UINT32_MAX, buf ), "4294967295" );
	EXPECT_STREQ( V_Int64ToString_Unsafe( INT64_MIN, buf ), "-9223372036854775808" );
	EXPECT_STREQ( V_UInt64ToString_Unsafe( UINT64_MAX, buf ), "18446744073709551615" );
	// Compares pointers, not text: the result must start at the first byte of the buffer.
	EXPECT_EQ( V_Int32ToString_Unsafe( 0, buf ), buf );

	struct Case
	{
		double flValue;
		const char *pDouble, *pFloat;
	};
	const Case cases[] = {
		{ 2.5, "2.5", "2.5" },
		{ 2.0, "2", "2" },
		{ 0.1, "0.1", "0.1" },
		{ 1e20, "1e+20", "1e+20" },
		{ 1e-5, "1e-05", "1e-05" },
		{ -0.0, "-0", "-0" },
		{ 16777216.0, "16777216", "16777216" },
		{ 1.0 / 3.0, "0.3333333333333333", "0.33333334" },
		{ INFINITY, "inf", "inf" },
		{ -INFINITY, "-inf", "-inf" },
		{ NAN, "nan", "nan" },
		{ -NAN, "-nan", "-nan" },
	};
	for ( const Case &c : cases )
	{
		EXPECT_STREQ( V_DoubleToString_Unsafe( c.flValue, buf ), c.pDouble );
		// Narrowing comes first, so the float column holds the shortest digits that identify the
		// float: 1/3 prints as 0.33333334, against sixteen digits for the double.
		EXPECT_STREQ( V_FloatToString_Unsafe( float( c.flValue ), buf ), c.pFloat );
	}
	// The longest forms fit the buffer size.
	EXPECT_LT( strlen( V_DoubleToString_Unsafe( -2.2250738585072014e-308, buf ) ), size_t( NUMBER_TO_STRING_SIZE ) );
	EXPECT_LT( strlen( V_FloatToString_Unsafe( -1.17549435e-38f, buf ) ), size_t( NUMBER_TO_STRING_SIZE ) );
}

TEST( NumberToString, EveryPrintedValueReadsBack )
{
	std::mt19937_64 rng( 99 );
	char buf[ NUMBER_TO_STRING_SIZE ];
	for ( int i = 0; i < 50000; ++i )
	{
		uint64_t bits = rng();
		double d;
		memcpy( &d, &bits, sizeof( d ) );
		float f;
		// Takes bits 17 to 48 of the draw, so sign, exponent and fraction of the float are all
		// random too.
		uint32_t fbits = uint32_t( bits >> 17 );
		memcpy( &f, &fbits, sizeof( f ) );
		bool bOk = false;
		if ( !std::isnan( d ) )
		{
			double back = V_StringToFloat64( V_DoubleToString_Unsafe( d, buf ), 0.0, &bOk );
			ASSERT_TRUE( bOk ) << buf;
			// Comparing bytes tells -0 from 0, which == would not. NaNs are skipped above because
			// the text "nan" cannot carry their payload bits.
			ASSERT_EQ( memcmp( &back, &d, sizeof( d ) ), 0 ) << buf;
		}
		if ( !std::isnan( f ) )
		{
			float back = V_StringToFloat32( V_FloatToString_Unsafe( f, buf ), 0.0f, &bOk );
			ASSERT_TRUE( bOk ) << buf;
			ASSERT_EQ( memcmp( &back, &f, sizeof( f ) ), 0 ) << buf;
		}
		int64_t n = int64_t( bits );
		ASSERT_EQ( V_StringToInt64( V_Int64ToString_Unsafe( n, buf ), 0, &bOk ), n );
		ASSERT_EQ( V_StringToUint64( V_UInt64ToString_Unsafe( bits, buf ), 0, &bOk ), bits );
	}
	bool bOk = false;
	EXPECT_TRUE( std::isnan( V_StringToFloat64( V_DoubleToString_Unsafe( -NAN, buf ), 0.0, &bOk ) ) );
	EXPECT_TRUE( bOk );
}

} // namespace
