// The typed arithmetic, comparison, scaling and component codes: one instruction per case, loaded from its generic
// code so that the post-load pass picks the typed code, then executed on set operands.
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "own_type_service_loader.h"
#include "runtime/instruction_rig.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/values/weak_handle_table.h"

namespace
{

using namespace runtime_testing;

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The usual path of a test: load a generic code with the register types in the order destination,
// left operand, right operand; assert which typed code it became; set registers 1 and 2; execute;
// read register 0.
class TypedInstructions : public InstructionTest
{
protected:
	// The Zelto channel's text of what the instruction reported (outside a run: the bare message, then "\n").
	template <typename Fn> std::string Reported( Fn fn )
	{
		// The capture lives only as long as this call, so the returned text covers what fn
		// reported and nothing from the set-up before it.
		testkit::LogCapture log;
		fn();
		return log.ChannelText( "Zelto" );
	}
};

// ---- Integers ----

TEST_F( TypedInstructions, IntegerArithmeticWrapsAroundAtThirtyTwoBits )
{
	struct Case
	{
		// The generic code is what gets loaded and the typed code is what it must have become.
		// Without that check a case could pass through a different instruction that happens to
		// give the same number.
		Code m_nGeneric, m_nTyped;
		int32_t a, b, m_nExpected;
	};
	// Expected values are the exact results reduced modulo 2^32 and read as signed. INT_MAX * 2 is
	// 2^32 - 2, which reads as -2; 65536 * 65536 is 2^32, which leaves 0; 0 - INT_MIN and INT_MIN
	// * -1 are both 2^31, which reads as INT_MIN.
	const Case kCases[] = {
		{ Code::ADD, Code::ADD_INT, 5, -7, -2 },
		{ Code::ADD, Code::ADD_INT, INT_MAX, 1, INT_MIN },
		{ Code::ADD, Code::ADD_INT, INT_MIN, -1, INT_MAX },
		{ Code::SUB, Code::SUB_INT, 3, 10, -7 },
		{ Code::SUB, Code::SUB_INT, INT_MIN, 1, INT_MAX },
		{ Code::SUB, Code::SUB_INT, 0, INT_MIN, INT_MIN },
		{ Code::MUL, Code::MUL_INT, -3, 7, -21 },
		{ Code::MUL, Code::MUL_INT, 65536, 65536, 0 },
		{ Code::MUL, Code::MUL_INT, INT_MAX, 2, -2 },
		{ Code::MUL, Code::MUL_INT, INT_MIN, -1, INT_MIN },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( std::string( ZeltoInstructionCodeName( c.m_nTyped ) ) + " " + std::to_string( c.a ) + ", " + std::to_string( c.b ) );
		Load( c.m_nGeneric, { "ZVAL_INT", "ZVAL_INT", "ZVAL_INT" } );
		ASSERT_EQ( LoadedCode(), c.m_nTyped );
		Set( 1, c.a );
		Set( 2, c.b );
		Execute();
		EXPECT_EQ( Get<int32_t>( 0 ), c.m_nExpected );
	}

	// Negation has one operand, so only two register types are given. INT_MIN has no positive
	// counterpart in 32 bits and wraps to itself, while -INT_MAX still fits.
	Load( Code::NEGATE, { "ZVAL_INT", "ZVAL_INT" } );
	ASSERT_EQ( LoadedCode(), Code::NEGATE_INT );
	for ( const auto &[ a, nExpected ] : { std::pair{ 5, -5 }, { 0, 0 }, { INT_MIN, INT_MIN }, { -INT_MAX, INT_MAX } } )
	{
		Set( 1, a );
		Execute();
		EXPECT_EQ( Get<int32_t>( 0 ), nExpected ) << a;
	}
}

TEST_F( TypedInstructions, IntegerRemainderTakesTheSignOfTheDividendAndSkipsADivisorOfZero )
{
	Load( Code::MOD, { "ZVAL_INT", "ZVAL_INT", "ZVAL_INT" } );
	ASSERT_EQ( LoadedCode(), Code::MOD_INT );
	struct Case
	{
		int32_t a, b, m_nExpected;
	};
	// The quotient is cut toward zero and the remainder makes up the difference: -7 / 2 gives -3,
	// and -7 + 6 is -1. INT_MIN / INT_MAX gives -1, which leaves INT_MIN + INT_MAX = -1. INT_MAX /
	// INT_MIN gives 0, so the whole dividend remains.
	const Case kCases[] = {
		{ -7, 2, -1 },
		{ 7, -2, 1 },
		{ 7, 2, 1 },
		{ INT_MIN, -1, 0 }, // the one quotient that does not fit: no trap, the remainder 0
		{ INT_MAX, -1, 0 },
		{ INT_MIN, INT_MAX, -1 },
		{ INT_MAX, INT_MIN, INT_MAX },
	};
	for ( const Case &c : kCases )
	{
		Set( 1, c.a );
		Set( 2, c.b );
		EXPECT_EQ( Reported( [ this ] { Execute(); } ), "" );
		EXPECT_EQ( Get<int32_t>( 0 ), c.m_nExpected ) << c.a << " % " << c.b;
	}

	// By zero: reported, nothing computed, and the destination counts as written.
	Set( 0, 99 );
	Frame().MarkRegisterDetached( 0 );
	Set( 1, 7 );
	Set( 2, 0 );
	Frame().MarkRegisterDetached( 0 );
	EXPECT_EQ( Reported( [ this ] { Execute(); } ), "Divide by zero!\n" );
	// 99 was put there beforehand, so a stored 0 or remainder would show. The detached mark set
	// above must be gone all the same, just as after a normal write.
	EXPECT_EQ( Get<int32_t>( 0 ), 99 );
	EXPECT_FALSE( Frame().IsRegisterDetached( 0 ) );
}

// ---- Floats and game time ----

TEST_F( TypedInstructions, FloatArithmeticGivesTheIeeeSinglePrecisionResult )
{
	struct Case
	{
		Code m_nGeneric, m_nTyped;
		float a, b, m_flExpected;
		bool m_bDivideByZero;
	};
	// Several rows depend on rounding. Floats are 2 apart from 16777216 upwards, so adding 1 is
	// lost; 1e-8 is less than half the step below 1, so subtracting it changes nothing; 1e30 *
	// 1e30 exceeds the float range and becomes infinity. For -7.5 and 2 the quotient -3.75 is cut
	// to -3, which leaves -7.5 + 6 = -1.5.
	const Case kCases[] = {
		{ Code::ADD, Code::ADD_FLOAT, 0.1f, 0.2f, 0.1f + 0.2f, false },
		{ Code::ADD, Code::ADD_FLOAT, 16777216.0f, 1.0f, 16777216.0f, false },
		{ Code::ADD, Code::ADD_FLOAT, kInf, -kInf, kNaN, false },
		{ Code::SUB, Code::SUB_FLOAT, 1.0f, 1e-8f, 1.0f, false },
		{ Code::SUB, Code::SUB_FLOAT, 0.0f, 0.0f, 0.0f, false },
		{ Code::MUL, Code::MUL_FLOAT, 1e30f, 1e30f, kInf, false },
		{ Code::MUL, Code::MUL_FLOAT, -0.0f, 5.0f, -0.0f, false },
		{ Code::DIV, Code::DIV_FLOAT, 1.0f, 3.0f, 1.0f / 3.0f, false },
		// Division by zero of either sign is reported and still carried out.
		{ Code::DIV, Code::DIV_FLOAT, 1.0f, 0.0f, kInf, true },
		{ Code::DIV, Code::DIV_FLOAT, 1.0f, -0.0f, -kInf, true },
		{ Code::DIV, Code::DIV_FLOAT, -2.0f, 0.0f, -kInf, true },
		{ Code::DIV, Code::DIV_FLOAT, 0.0f, 0.0f, kNaN, true },
		// The remainder of the truncated quotient, with the sign of a; by zero reported, and NaN.
		{ Code::MOD, Code::MOD_FLOAT, -7.5f, 2.0f, -1.5f, false },
		{ Code::MOD, Code::MOD_FLOAT, 7.5f, -2.0f, 1.5f, false },
		{ Code::MOD, Code::MOD_FLOAT, 5.0f, 0.0f, kNaN, true },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( std::string( ZeltoInstructionCodeName( c.m_nTyped ) ) + " " + std::to_string( c.a ) + ", " + std::to_string( c.b ) );
		Load( c.m_nGeneric, { "ZVAL_FLOAT", "ZVAL_FLOAT", "ZVAL_FLOAT" } );
		ASSERT_EQ( LoadedCode(), c.m_nTyped );
		SetFloats( 1, { c.a } );
		SetFloats( 2, { c.b } );
		EXPECT_EQ( Reported( [ this ] { Execute(); } ), c.m_bDivideByZero ? "Divide by zero!\n" : "" );
		const float flResult = Get<float>( 0 );
		// NaN has many bit patterns and equals nothing, so it is only recognised as NaN. Other
		// results are compared by their bits, because == would accept 0.0 where -0.0 is expected.
		if ( std::isnan( c.m_flExpected ) )
			EXPECT_TRUE( std::isnan( flResult ) ) << flResult;
		else
			EXPECT_EQ( Bits( flResult ), Bits( c.m_flExpected ) ) << flResult;
	}
}

TEST_F( TypedInstructions, NegationFlipsTheSignBitOfEveryComponent )
{
	struct Case
	{
		const char *m_pszType;
		Code m_nTyped;
		std::vector<float> a;
	};
	// Zeros and NaN are the telling inputs: computing 0 - x would turn 0.0 into 0.0 instead of
	// -0.0. World space vectors use the same typed code as plain ones here, unlike in addition and
	// subtraction.
	const Case kCases[] = {
		{ "ZVAL_FLOAT", Code::NEGATE_FLOAT, { 0.0f } },
		{ "ZVAL_FLOAT", Code::NEGATE_FLOAT, { -0.0f } },
		{ "ZVAL_FLOAT", Code::NEGATE_FLOAT, { kNaN } },
		{ "ZVAL_FLOAT", Code::NEGATE_FLOAT, { -kInf } },
		{ "ZVAL_VEC2", Code::NEGATE_VEC2, { 1.5f, 0.0f } },
		{ "ZVAL_VEC3", Code::NEGATE_VEC3, { -2.0f, kInf, 0.0f } },
		{ "ZVAL_VEC3_WORLDSPACE", Code::NEGATE_VEC3, { 3.0f, -0.0f, 7.25f } },
		{ "ZVAL_VEC4", Code::NEGATE_VEC4, { 1.0f, -1.0f, kNaN, 0.0f } },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_pszType );
		Load( Code::NEGATE, { c.m_pszType, c.m_pszType } );
		ASSERT_EQ( LoadedCode(), c.m_nTyped );
		SetFloats( 1, c.a );
		Execute();
		// The expectation is made by flipping bit 31 of the input, with no float arithmetic in the
		// test: 1.5 is 0x3FC00000 and becomes 0xBFC00000. This also allows NaN to be compared bit
		// by bit.
		std::vector<uint32_t> expected = Bits( c.a );
		for ( uint32_t &nBits : expected )
			nBits ^= 0x80000000u;
		EXPECT_EQ( FloatBits( 0 ), expected );
	}
}

TEST_F( TypedInstructions, GameTimeAndFloatMixAsTheirTypedCodes )
{
	struct Case
	{
		Code m_nGeneric;
		// All three types take part in the choice of the code. Time plus float and float plus time
		// are separate codes that both give a time, and the difference of two times is a plain
		// float.
		const char *m_pszResult, *m_pszLeft, *m_pszRight;
		Code m_nTyped;
		float a, b, m_flExpected;
	};
	// The sums and differences are exact in binary, apart from the last row, so comparing bits is
	// fair. 16777216 - 16777215 gives exactly 1, because both values can still be represented.
	const Case kCases[] = {
		{ Code::ADD, "ZVAL_GAMETIME", "ZVAL_GAMETIME", "ZVAL_FLOAT", Code::ADD_GAMETIME_FLOAT, 100.5f, 0.25f, 100.75f },
		{ Code::ADD, "ZVAL_GAMETIME", "ZVAL_FLOAT", "ZVAL_GAMETIME", Code::ADD_FLOAT_GAMETIME, 0.25f, 100.5f, 100.75f },
		{ Code::SUB, "ZVAL_GAMETIME", "ZVAL_GAMETIME", "ZVAL_FLOAT", Code::SUB_GAMETIME_FLOAT, 100.5f, 0.25f, 100.25f },
		{ Code::SUB, "ZVAL_FLOAT", "ZVAL_GAMETIME", "ZVAL_GAMETIME", Code::SUB_GAMETIME, 16777216.0f, 16777215.0f, 1.0f },
		// In single precision a second is lost once the clock passes 2^24 seconds.
		{ Code::ADD, "ZVAL_GAMETIME", "ZVAL_GAMETIME", "ZVAL_FLOAT", Code::ADD_GAMETIME_FLOAT, 16777216.0f, 1.0f, 16777216.0f },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( ZeltoInstructionCodeName( c.m_nTyped ) );
		Load( c.m_nGeneric, { c.m_pszResult, c.m_pszLeft, c.m_pszRight } );
		ASSERT_EQ( LoadedCode(), c.m_nTyped );
		SetFloats( 1, { c.a } );
		SetFloats( 2, { c.b } );
		Execute();
		EXPECT_EQ( FloatBits( 0 ), Bits( std::vector<float>{ c.m_flExpected } ) );
	}
}

// ---- Vectors ----

TEST_F( TypedInstructions, VectorArithmeticWorksComponentByComponent )
{
	struct Case
	{
		Code m_nGeneric;
		const char *m_pszResult, *m_pszLeft, *m_pszRight;
		Code m_nTyped;
	};
	// The rows fix how positions and offsets combine: a world space vector plus or minus a plain
	// one stays in world space, while the difference of two world space vectors is a plain vector.
	// Addition accepts the two kinds in either order, each with its own code.
	const Case kCases[] = {
		{ Code::ADD, "ZVAL_VEC2", "ZVAL_VEC2", "ZVAL_VEC2", Code::ADD_VEC2 },
		{ Code::ADD, "ZVAL_VEC3", "ZVAL_VEC3", "ZVAL_VEC3", Code::ADD_VEC3 },
		{ Code::ADD, "ZVAL_VEC3_WORLDSPACE", "ZVAL_VEC3_WORLDSPACE", "ZVAL_VEC3", Code::ADD_VEC3WS_VEC3 },
		{ Code::ADD, "ZVAL_VEC3_WORLDSPACE", "ZVAL_VEC3", "ZVAL_VEC3_WORLDSPACE", Code::ADD_VEC3_VEC3WS },
		{ Code::ADD, "ZVAL_VEC4", "ZVAL_VEC4", "ZVAL_VEC4", Code::ADD_VEC4 },
		{ Code::SUB, "ZVAL_VEC2", "ZVAL_VEC2", "ZVAL_VEC2", Code::SUB_VEC2 },
		{ Code::SUB, "ZVAL_VEC3", "ZVAL_VEC3", "ZVAL_VEC3", Code::SUB_VEC3 },
		{ Code::SUB, "ZVAL_VEC3_WORLDSPACE", "ZVAL_VEC3_WORLDSPACE", "ZVAL_VEC3", Code::SUB_VEC3WS_VEC3 },
		{ Code::SUB, "ZVAL_VEC3", "ZVAL_VEC3_WORLDSPACE", "ZVAL_VEC3_WORLDSPACE", Code::SUB_VEC3WS_VEC3WS },
		{ Code::SUB, "ZVAL_VEC4", "ZVAL_VEC4", "ZVAL_VEC4", Code::SUB_VEC4 },
	};
	// The components differ in kind, so that one mixed up with its neighbour shows: a sum that
	// needs rounding, large values that cancel to 0 under subtraction, opposite numbers that
	// cancel under addition, and a plain pair.
	const std::vector<float> a = { 0.1f, 1e30f, -5.0f, 8.0f };
	const std::vector<float> b = { 0.2f, 1e30f, 5.0f, -0.5f };
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( ZeltoInstructionCodeName( c.m_nTyped ) );
		Load( c.m_nGeneric, { c.m_pszResult, c.m_pszLeft, c.m_pszRight } );
		ASSERT_EQ( LoadedCode(), c.m_nTyped );
		// The width comes from the loaded destination register, so the same four numbers serve
		// vectors of two, three and four components; only the first n are used.
		const size_t n = FloatBits( 0 ).size();
		std::vector<float> expected;
		for ( size_t i = 0; i < n; ++i )
			expected.push_back( c.m_nGeneric == Code::ADD ? a[ i ] + b[ i ] : a[ i ] - b[ i ] );
		SetFloats( 1, std::vector<float>( a.begin(), a.begin() + long( n ) ) );
		SetFloats( 2, std::vector<float>( b.begin(), b.begin() + long( n ) ) );
		Execute();
		EXPECT_EQ( FloatBits( 0 ), Bits( expected ) );
	}
}

// SCALE_INV_VEC2 and SCALE_INV_VEC3 multiply by the one reciprocal 1 / b, SCALE_INV_VEC4 divides each component:
// for 5, 7 and 10 over 3 the two differ in the last bit, so the results show which was done.
TEST_F( TypedInstructions, ScalingMultipliesAndInverseScalingUsesTheReciprocalExceptForVec4 )
{
	const float b = 3.0f;
	// The three positive values tell the two forms apart. -1 gives the same bits either way over
	// 3, but makes the fourth component come out as negative infinity once b is 0.
	const std::vector<float> a = { 5.0f, 7.0f, 10.0f, -1.0f };
	const float flReciprocal = 1.0f / b;
	// Guards the test itself: if both forms gave the same bits, the expected values could no
	// longer show whether a code divides or multiplies by the reciprocal.
	ASSERT_NE( Bits( a[ 0 ] * flReciprocal ), Bits( a[ 0 ] / b ) ) << "the case no longer tells the two apart";

	struct Case
	{
		Code m_nGeneric;
		const char *m_pszType;
		Code m_nTyped;
		int m_nForm; // 0: a * b, 1: a * ( 1 / b ), 2: a / b
	};
	const Case kCases[] = {
		{ Code::SCALE, "ZVAL_VEC2", Code::SCALE_VEC2, 0 },
		{ Code::SCALE, "ZVAL_VEC3", Code::SCALE_VEC3, 0 },
		{ Code::SCALE, "ZVAL_VEC4", Code::SCALE_VEC4, 0 },
		{ Code::SCALE_INV, "ZVAL_VEC2", Code::SCALE_INV_VEC2, 1 },
		{ Code::SCALE_INV, "ZVAL_VEC3", Code::SCALE_INV_VEC3, 1 },
		{ Code::SCALE_INV, "ZVAL_VEC4", Code::SCALE_INV_VEC4, 2 },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( ZeltoInstructionCodeName( c.m_nTyped ) );
		Load( c.m_nGeneric, { c.m_pszType, c.m_pszType, "ZVAL_FLOAT" } );
		ASSERT_EQ( LoadedCode(), c.m_nTyped );
		const size_t n = FloatBits( 0 ).size();
		std::vector<float> expected;
		for ( size_t i = 0; i < n; ++i )
			expected.push_back( c.m_nForm == 0 ? a[ i ] * b : c.m_nForm == 1 ? a[ i ] * flReciprocal : a[ i ] / b );
		SetFloats( 1, std::vector<float>( a.begin(), a.begin() + long( n ) ) );
		SetFloats( 2, { b } );
		Execute();
		EXPECT_EQ( FloatBits( 0 ), Bits( expected ) );

		// By zero: infinities and NaN, and no report.
		SetFloats( 2, { 0.0f } );
		// Plain scaling by 0 has no division in it and is left out. For the other two forms the
		// outcome is the same: 5 * (1 / 0) and 5 / 0 are both infinity.
		if ( c.m_nForm != 0 )
		{
			// This is where vectors part from DIV_FLOAT, which does report a zero divisor.
			// Register 1 still holds the components set above.
			EXPECT_EQ( Reported( [ this ] { Execute(); } ), "" );
			const std::vector<uint32_t> bits = FloatBits( 0 );
			EXPECT_EQ( bits[ 0 ], Bits( kInf ) );
			EXPECT_EQ( bits[ 1 ], Bits( kInf ) );
			if ( n == 4 )
			{
				EXPECT_EQ( bits[ 3 ], Bits( -kInf ) );
			}
		}
	}
}

TEST_F( TypedInstructions, ComponentAccessClampsTheIndex )
{
	struct Case
	{
		const char *m_pszLeft;
		Code m_nTyped;
		int32_t m_nIndex;
		float m_flExpected;
	};
	const std::vector<float> xyzw = { 1.0f, 2.0f, 3.0f, 4.0f };
	// An index below 0 reads the first component and one past the end reads the last: 2 on a VEC2
	// becomes 1 and gives 2.0, and -3 on a VEC3 becomes 0 and gives 1.0. The extreme ints show
	// that the index is limited as a signed number, not wrapped or masked.
	const Case kCases[] = {
		{ "ZVAL_VEC2", Code::ELEMENT_ACCESS_VEC2, 1, 2.0f },
		{ "ZVAL_VEC2", Code::ELEMENT_ACCESS_VEC2, 2, 2.0f },
		{ "ZVAL_VEC2", Code::ELEMENT_ACCESS_VEC2, -1, 1.0f },
		{ "ZVAL_VEC3", Code::ELEMENT_ACCESS_VEC3, 7, 3.0f },
		{ "ZVAL_VEC3", Code::ELEMENT_ACCESS_VEC3, -3, 1.0f },
		{ "ZVAL_VEC3", Code::ELEMENT_ACCESS_VEC3, 1, 2.0f },
		{ "ZVAL_VEC3_WORLDSPACE", Code::ELEMENT_ACCESS_VEC3WS, 2, 3.0f },
		{ "ZVAL_VEC3_WORLDSPACE", Code::ELEMENT_ACCESS_VEC3WS, INT_MAX, 3.0f },
		{ "ZVAL_VEC4", Code::ELEMENT_ACCESS_VEC4, 3, 4.0f },
		{ "ZVAL_VEC4", Code::ELEMENT_ACCESS_VEC4, INT_MIN, 1.0f },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( std::string( ZeltoInstructionCodeName( c.m_nTyped ) ) + " [" + std::to_string( c.m_nIndex ) + "]" );
		Load( Code::ELEMENT_ACCESS, { "ZVAL_FLOAT", c.m_pszLeft, "ZVAL_INT" } );
		ASSERT_EQ( LoadedCode(), c.m_nTyped );
		// Here the vector is register 1, and the destination is a single float, so the width is
		// taken from the operand rather than from register 0 as in the arithmetic tests.
		const size_t n = FloatBits( 1 ).size();
		SetFloats( 1, std::vector<float>( xyzw.begin(), xyzw.begin() + long( n ) ) );
		Set( 2, c.m_nIndex );
		EXPECT_EQ( Reported( [ this ] { Execute(); } ), "" );
		EXPECT_EQ( Get<float>( 0 ), c.m_flExpected );
	}

	// A colour has three components, red, green and blue, read as ints 0 to 255; alpha is never one.
	Load( Code::ELEMENT_ACCESS, { "ZVAL_INT", "ZVAL_COLOR_RGB", "ZVAL_INT" } );
	ASSERT_EQ( LoadedCode(), Code::ELEMENT_ACCESS_COLOR_RGB );
	const uint8_t rgba[ 4 ] = { 10, 200, 255, 77 };
	uint32_t nColor;
	// Copying the bytes keeps red first in memory whatever the byte order of the machine; building
	// the number with shifts would not.
	memcpy( &nColor, rgba, sizeof( nColor ) );
	Set( 1, nColor );
	// Index 3 is limited to 2 and gives blue, 255. If alpha could be reached, the result would be
	// 77.
	for ( const auto &[ nIndex, nExpected ] : { std::pair{ 0, 10 }, { 1, 200 }, { 2, 255 }, { 3, 255 }, { -1, 10 } } )
	{
		Set( 2, int32_t( nIndex ) );
		Execute();
		EXPECT_EQ( Get<int32_t>( 0 ), nExpected ) << nIndex;
	}
}

// ---- Ordering ----

TEST_F( TypedInstructions, OrderingIsFalseWhenEitherSideIsNaN )
{
	struct Case
	{
		Code m_nGeneric;
		const char *m_pszType;
		Code m_nTyped;
		float a, b;
		bool m_bExpected;
	};
	// Both orderings must be false for NaN, so LTE cannot be worked out as the opposite of LT with
	// the sides swapped: for two NaNs that would give true. The zeros of either sign count as the
	// same value, so LT is false and LTE true.
	const Case kCases[] = {
		{ Code::LT, "ZVAL_FLOAT", Code::LT_FLOAT, 1.0f, 2.0f, true },
		{ Code::LT, "ZVAL_FLOAT", Code::LT_FLOAT, 2.0f, 2.0f, false },
		{ Code::LT, "ZVAL_FLOAT", Code::LT_FLOAT, -0.0f, 0.0f, false },
		{ Code::LT, "ZVAL_FLOAT", Code::LT_FLOAT, -kInf, kInf, true },
		{ Code::LT, "ZVAL_FLOAT", Code::LT_FLOAT, kNaN, 1.0f, false },
		{ Code::LT, "ZVAL_FLOAT", Code::LT_FLOAT, 1.0f, kNaN, false },
		{ Code::LTE, "ZVAL_FLOAT", Code::LTE_FLOAT, 2.0f, 2.0f, true },
		{ Code::LTE, "ZVAL_FLOAT", Code::LTE_FLOAT, -0.0f, 0.0f, true },
		{ Code::LTE, "ZVAL_FLOAT", Code::LTE_FLOAT, kInf, kInf, true },
		{ Code::LTE, "ZVAL_FLOAT", Code::LTE_FLOAT, kNaN, kNaN, false },
		{ Code::LT, "ZVAL_GAMETIME", Code::LT_GAMETIME, 10.0f, 10.5f, true },
		{ Code::LT, "ZVAL_GAMETIME", Code::LT_GAMETIME, kNaN, 10.5f, false },
		{ Code::LTE, "ZVAL_GAMETIME", Code::LTE_GAMETIME, 10.5f, 10.5f, true },
		{ Code::LTE, "ZVAL_GAMETIME", Code::LTE_GAMETIME, 10.5f, kNaN, false },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( std::string( ZeltoInstructionCodeName( c.m_nTyped ) ) + " " + std::to_string( c.a ) + ", " + std::to_string( c.b ) );
		Load( c.m_nGeneric, { "ZVAL_BOOL", c.m_pszType, c.m_pszType } );
		ASSERT_EQ( LoadedCode(), c.m_nTyped );
		SetFloats( 1, { c.a } );
		SetFloats( 2, { c.b } );
		Execute();
		// The result is compared as a byte, so true must be stored as exactly 1; another non-zero
		// value would fail.
		EXPECT_EQ( Get<uint8_t>( 0 ), uint8_t( c.m_bExpected ) );
	}

	struct IntCase
	{
		Code m_nTyped;
		int32_t a, b;
		bool m_bExpected;
	};
	// The extremes catch a comparison done by subtracting: INT_MIN - INT_MAX wraps around to 1,
	// which would make the smaller number look larger.
	const IntCase kIntCases[] = {
		{ Code::LT_INT, INT_MIN, INT_MAX, true },
		{ Code::LT_INT, 3, 3, false },
		{ Code::LT_INT, 0, -1, false },
		{ Code::LTE_INT, 3, 3, true },
		{ Code::LTE_INT, INT_MAX, INT_MIN, false },
	};
	for ( const IntCase &c : kIntCases )
	{
		// The int cases name only their typed code, so the generic one to load is worked out from
		// it.
		Load( c.m_nTyped == Code::LT_INT ? Code::LT : Code::LTE, { "ZVAL_BOOL", "ZVAL_INT", "ZVAL_INT" } );
		ASSERT_EQ( LoadedCode(), c.m_nTyped );
		Set( 1, c.a );
		Set( 2, c.b );
		Execute();
		EXPECT_EQ( Get<uint8_t>( 0 ), uint8_t( c.m_bExpected ) ) << c.a << ", " << c.b;
	}
}

// ---- Equality: each case is run as EQ and as NE, which must give exactly the opposite ----

class Equality : public TypedInstructions
{
protected:
	// Loads EQ and NE for the operand type, checks their typed codes, and runs one case through both.
	template <typename SetOperands> void ExpectEqual( const char *pszType, Code nTypedEq, Code nTypedNe, bool bEqual, SetOperands set )
	{
		// The operands are set anew after each load, so the NE pass does not depend on what the EQ
		// pass left in the registers.
		for ( const bool bNegated : { false, true } )
		{
			Load( bNegated ? Code::NE : Code::EQ, { "ZVAL_BOOL", pszType, pszType } );
			ASSERT_EQ( LoadedCode(), bNegated ? nTypedNe : nTypedEq );
			set();
			Execute();
			// For an equal pair EQ must store 1 and NE 0; for an unequal pair it is the other way
			// round. A pair with NaN counts as unequal, so NE must be true for it.
			EXPECT_EQ( Get<uint8_t>( 0 ), uint8_t( bEqual != bNegated ) ) << ZeltoInstructionCodeName( LoadedCode() );
		}
	}
};

// The tolerance grows with the values. 1000 and 1000.9 are 0.9 apart, within about 1.0, while
// 1001.1 is 1.1 away. Near zero it stops shrinking at 0.001, which is why 1e-30 and -1e-30 are
// equal despite their signs.
TEST_F( Equality, FloatsAreEqualWithinATenthOfAPercentAndInfinitiesOnlyToThemselves )
{
	struct Case
	{
		float a, b;
		bool m_bEqual;
	};
	// Infinities need handling of their own. A tolerance taken from an infinite magnitude is
	// itself infinite and would accept FLT_MAX, while the difference of two equal infinities is
	// NaN and would fail any tolerance test.
	const Case kCases[] = {
		{ 1000.0f, 1000.9f, true }, // the tolerance is 1.0 at that magnitude
		{ 1000.0f, 1001.1f, false },
		{ 0.0f, 0.0009f, true },    // below magnitude 1 it is 0.001
		{ 0.0f, 0.002f, false },
		{ 0.0f, -0.0f, true },
		{ 1e-30f, -1e-30f, true },
		{ kInf, kInf, true },
		{ -kInf, -kInf, true },
		{ kInf, FLT_MAX, false },   // an infinity equals no finite value, however large
		{ kInf, 1.0f, false },
		{ -kInf, kInf, false },
		{ kNaN, kNaN, false },
		{ kNaN, 1.0f, false },
		{ 1.0f, kNaN, false },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( std::to_string( c.a ) + " == " + std::to_string( c.b ) );
		ExpectEqual( "ZVAL_FLOAT", Code::EQ_FLOAT, Code::NE_FLOAT, c.m_bEqual, [ & ] {
			SetFloats( 1, { c.a } );
			SetFloats( 2, { c.b } );
		} );
	}
}

TEST_F( Equality, VectorsCompareEachComponentWithAnAbsoluteToleranceAndGameTimesExactly )
{
	struct Case
	{
		const char *m_pszType;
		Code m_nEq, m_nNe;
		std::vector<float> a, b;
		bool m_bEqual;
	};
	// The tolerance is 0.001 at any magnitude, and a single component outside it makes the vectors
	// unequal. 1000 and 1000.01 therefore differ in a VEC3, although as plain floats they would be
	// equal. Game times have no tolerance: 1.0000001f is the next float after 1 and already
	// differs. They are still compared as numbers, since -0.0 equals 0.0.
	const Case kCases[] = {
		{ "ZVAL_VEC3", Code::EQ_VEC3, Code::NE_VEC3, { 1000.0f, 0.0f, 0.0f }, { 1000.01f, 0.0f, 0.0f }, false },
		{ "ZVAL_VEC3", Code::EQ_VEC3, Code::NE_VEC3, { 1.0f, 2.0f, 3.0f }, { 1.0009f, 2.0f, 3.0f }, true },
		{ "ZVAL_VEC3", Code::EQ_VEC3, Code::NE_VEC3, { kInf, 0.0f, 0.0f }, { kInf, 0.0f, 0.0f }, true },
		{ "ZVAL_VEC3", Code::EQ_VEC3, Code::NE_VEC3, { kInf, 0.0f, 0.0f }, { FLT_MAX, 0.0f, 0.0f }, false },
		{ "ZVAL_VEC3", Code::EQ_VEC3, Code::NE_VEC3, { 0.0f, kNaN, 0.0f }, { 0.0f, kNaN, 0.0f }, false },
		{ "ZVAL_VEC3_WORLDSPACE", Code::EQ_VEC3WS, Code::NE_VEC3WS, { 5.0f, 5.0f, 5.0f }, { 5.0f, 5.0f, 5.002f }, false },
		{ "ZVAL_VEC3_WORLDSPACE", Code::EQ_VEC3WS, Code::NE_VEC3WS, { 5.0f, 5.0f, 5.0f }, { 5.0f, 5.0f, 5.0005f }, true },
		{ "ZVAL_VEC2", Code::EQ_VEC2, Code::NE_VEC2, { 1.0f, 2.0f }, { 1.0f, 2.0009f }, true },
		{ "ZVAL_VEC2", Code::EQ_VEC2, Code::NE_VEC2, { 1.0f, 2.0f }, { 1.0f, 2.002f }, false },
		{ "ZVAL_VEC4", Code::EQ_VEC4, Code::NE_VEC4, { 1.0f, 2.0f, 3.0f, 4.0f }, { 1.0f, 2.0f, 3.0f, 4.0015f }, false },
		{ "ZVAL_VEC4", Code::EQ_VEC4, Code::NE_VEC4, { 1.0f, 2.0f, 3.0f, -0.0f }, { 1.0f, 2.0f, 3.0f, 0.0f }, true },
		{ "ZVAL_GAMETIME", Code::EQ_GAMETIME, Code::NE_GAMETIME, { 1.0f }, { 1.0000001f }, false },
		{ "ZVAL_GAMETIME", Code::EQ_GAMETIME, Code::NE_GAMETIME, { 2.5f }, { 2.5f }, true },
		{ "ZVAL_GAMETIME", Code::EQ_GAMETIME, Code::NE_GAMETIME, { -0.0f }, { 0.0f }, true },
		{ "ZVAL_GAMETIME", Code::EQ_GAMETIME, Code::NE_GAMETIME, { kNaN }, { kNaN }, false },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( ZeltoInstructionCodeName( c.m_nEq ) );
		ExpectEqual( c.m_pszType, c.m_nEq, c.m_nNe, c.m_bEqual, [ & ] {
			SetFloats( 1, c.a );
			SetFloats( 2, c.b );
		} );
	}
}

TEST_F( Equality, BoolsIntsColoursNamesAndEnumeratorsCompareAllTheirBits )
{
	const auto bytes = []( uint8_t r, uint8_t g, uint8_t b, uint8_t a ) {
		const uint8_t rgba[ 4 ] = { r, g, b, a };
		uint32_t n;
		memcpy( &n, rgba, sizeof( n ) );
		return n;
	};
	// A lambda cannot capture structured bindings by name in C++17, so a = a and b = b make
	// ordinary copies for it. The loops below do the same.
	for ( const auto &[ a, b ] : { std::pair<uint8_t, uint8_t>{ 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 } } )
		ExpectEqual( "ZVAL_BOOL", Code::EQ_BOOL, Code::NE_BOOL, a == b, [ &, a = a, b = b ] {
			Set( 1, a );
			Set( 2, b );
		} );
	for ( const auto &[ a, b ] : { std::pair{ 7, 7 }, { 7, -7 }, { INT_MIN, INT_MIN } } )
		ExpectEqual( "ZVAL_INT", Code::EQ_INT, Code::NE_INT, a == b, [ &, a = a, b = b ] {
			Set( 1, int32_t( a ) );
			Set( 2, int32_t( b ) );
		} );
	// Alpha is part of the colour here.
	for ( const auto &[ a, b, bEqual ] : { std::tuple{ bytes( 1, 2, 3, 4 ), bytes( 1, 2, 3, 4 ), true },
			  { bytes( 1, 2, 3, 4 ), bytes( 1, 2, 3, 5 ), false }, { bytes( 1, 2, 3, 4 ), bytes( 0, 2, 3, 4 ), false } } )
		ExpectEqual( "ZVAL_COLOR_RGB", Code::EQ_COLOR_RGB, Code::NE_COLOR_RGB, bEqual, [ &, a = a, b = b ] {
			// The second case differs in the last byte alone, 4 against 5. Component access never
			// reads that byte, but equality has to.
			Set( 1, a );
			Set( 2, b );
		} );
	// Entity names are interned symbols: equal texts (ignoring case) are one symbol.
	const auto symbol = []( const char *pszText ) {
		const CGlobalSymbol name = _MakeGlobalSymbol( pszText );
		// The register takes the symbol's raw 8 bytes, so the copy below is right only while a
		// symbol is exactly that size. A change of size stops the build here.
		static_assert( sizeof( name ) == sizeof( uint64_t ) );
		uint64_t n;
		memcpy( &n, &name, sizeof( n ) );
		return n;
	};
	const uint64_t nName = symbol( "door_01" );
	const uint64_t nSameName = symbol( "DOOR_01" );
	const uint64_t nOtherName = symbol( "door_02" );
	for ( const auto &[ a, b ] : { std::pair{ nName, nSameName }, { nName, nOtherName } } )
		ExpectEqual( "ZVAL_ENTITY_NAME", Code::EQ_ENTITY_NAME, Code::NE_ENTITY_NAME, a == b, [ &, a = a, b = b ] {
			Set( 1, a );
			Set( 2, b );
		} );
	// Enumerator values that differ only in the high word are different.
	for ( const auto &[ a, b ] : { std::pair{ int64_t( 3 ), int64_t( 3 ) }, { int64_t( 3 ), int64_t( 3 ) | ( int64_t( 1 ) << 40 ) } } )
		ExpectEqual( "ZVAL_SCHEMA_ENUM", Code::EQ_SCHEMA_ENUM, Code::NE_SCHEMA_ENUM, a == b, [ &, a = a, b = b ] {
			// The second pair is 3 against 3 + 2^40. Their low 32 bits are the same, so a
			// comparison cut to an int would call them equal.
			Set( 1, a );
			Set( 2, b );
		} );
}

TEST_F( Equality, TextsAreEqualIgnoringCaseAndNoTextIsTheEmptyText )
{
	struct Case
	{
		const char *a, *b; // null: no text
		bool m_bEqual;
	};
	const Case kCases[] = {
		{ "Hello", "hELLO", true },
		{ nullptr, "", true },
		{ nullptr, nullptr, true },
		{ "abc", "abcd", false },
		{ "a", nullptr, false },
		{ "x_1", "X_1", true },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( std::string( c.a ? c.a : "(none)" ) + " == " + ( c.b ? c.b : "(none)" ) );
		ExpectEqual( "ZVAL_STRING", Code::EQ_STRING, Code::NE_STRING, c.m_bEqual, [ & ] {
			String( 1 ).Set( c.a );
			String( 2 ).Set( c.b );
			// Checks the set-up: a null text must leave the register empty, or the null rows would
			// test something else. The pointer is tested before its first character is read. A
			// failure leaves only this lambda, and the comparison after it still runs.
			ASSERT_EQ( String( 1 ).IsEmpty(), !c.a || !c.a[ 0 ] );
		} );
	}
}

// Arrays without a block are the empty array: equal to each other and to any empty array.
TEST_F( Equality, ArraysAreEqualElementByElementAndNoBlockIsTheEmptyArray )
{
	const char *kType = "ZVAL_ARRAY:ZVAL_FLOAT";
	struct Case
	{
		const char *m_pszName;
		std::vector<float> a, b;
		// Two empty vectors cannot tell a register without a block from one whose block has no
		// elements, so the flags say which of the two to set up.
		bool m_bBlockA, m_bBlockB, m_bEqual;
	};
	const Case kCases[] = {
		{ "no block and no block", {}, {}, false, false, true },
		{ "no block and an empty block", {}, {}, false, true, true },
		{ "two empty blocks", {}, {}, true, true, true },
		{ "elements within the float tolerance", { 1.0f, 2.0f }, { 1.0f, 2.0005f }, true, true, true },
		{ "an element apart", { 1.0f, 2.0f }, { 1.0f, 2.5f }, true, true, false },
		{ "other counts", { 1.0f, 2.0f }, { 1.0f, 2.0f, 3.0f }, true, true, false },
		{ "elements and no block", { 1.0f }, {}, true, false, false },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_pszName );
		ExpectEqual( kType, Code::EQ_ARRAY, Code::NE_ARRAY, c.m_bEqual, [ & ] {
			// Without a block nothing is set, so the case counts on the load having left the
			// register without the block of an earlier case.
			if ( c.m_bBlockA )
				SetArray( 1, c.a );
			if ( c.m_bBlockB )
				SetArray( 2, c.b );
		} );
	}

	// A register compared with itself: the same block, or none.
	for ( const bool bBlock : { false, true } )
	{
		Load( Code::EQ, { "ZVAL_BOOL", kType, kType } );
		// The only element is NaN, which never equals itself when elements are compared. The
		// result can be true only because both sides are the same block.
		if ( bBlock )
			SetArray( 1, std::vector<float>{ kNaN } );
		ZGDInstruction_t itself = *m_pInstruction;
		// Only a copy of the instruction is redirected, so both operands name register 1 and the
		// loaded instruction keeps its own registers.
		itself.m_nReg2 = itself.m_nReg1;
		Execute( itself );
		EXPECT_TRUE( IsTrue( 0 ) ) << bBlock;
	}
}

// ---- Handles ----

// Handle classes of the host: handles 1, 2, 3 and -1 name live objects of every kind (so that the kinds whose -1 is
// invalid without asking show that they did not ask).
class LiveHandleService final : public IZeltoTypeQueriesForScope
{
public:
	explicit LiveHandleService( ZeltoValueType_t nType ) : IZeltoTypeQueriesForScope( nType ) {}
	ZeltoValueType_t GetValueType() const override { return ZeltoValueType_t( m_nValueType ); }
	void OnRegistered() override {}
	// The other queries give fixed answers or hand back the type they were given; only
	// IsValueValid looks at a handle.
	bool IsTypeAssignable( const CZeltoValueFullType &, const CZeltoValueFullType & ) const override { return false; }
	bool IsValueOfType( const CZeltoValueFullType &, const void *, const CZeltoValueFullType & ) const override { return false; }
	bool IsValueValid( const CZeltoValueFullType &type, const void *pValue ) const override
	{
		uint64_t nHandle = 0;
		// Panel handles are 8 bytes wide and the other kinds 4. The copy must match the width,
		// since reading 8 bytes of a 4-byte value would run past its end.
		if ( type.m_nType == ZVAL_LUMORA_PANEL_HANDLE )
			memcpy( &nHandle, pValue, sizeof( uint64_t ) );
		else
		{
			uint32_t n32;
			memcpy( &n32, pValue, sizeof( n32 ) );
			nHandle = n32;
		}
		// 2 is live and 7 is stale. The invalid values of both widths are also called live, so a
		// comparison that treats one of them as naming nothing cannot have got that from here.
		return ( nHandle >= 1 && nHandle <= 3 ) || nHandle == 0xFFFFFFFFu || nHandle == 0xFFFFFFFF00000000ull;
	}
	CZeltoValueFullType GetParentType( const CZeltoValueFullType & ) const override { return CZeltoValueFullType(); }
	CZeltoValueFullType GetDynamicType( const CZeltoValueFullType &type, const void * ) const override { return type; }
	void EnumerateTypes( CUtlLeanVector<CZeltoValueFullType> &, CUtlVector<uint32_t> * ) const override {}
};

class HandleEquality : public Equality
{
protected:
	// The maps are built last, when the three services and the loader are already linked.
	HandleEquality()
	{
		m_EHandles.LinkRegistration();
		m_PanelHandles.LinkRegistration();
		m_TestHandles.LinkRegistration();
		m_Loader.LinkRegistration();
		m_Loader.BuildMaps();
	}

	LiveHandleService m_EHandles{ ZVAL_EHANDLE };
	LiveHandleService m_PanelHandles{ ZVAL_LUMORA_PANEL_HANDLE };
	// The loader is given a reference to m_TestHandles, so it has to be declared after it. Members
	// are destroyed in reverse order, so the loader also goes first, while the services still
	// exist.
	LiveHandleService m_TestHandles{ ZVAL_TEST_HANDLE };
	// At the head of the loader list while the test runs: the type questions go to it.
	// The test handles' questions go to m_TestHandles, ahead of the module's own service.
	testkit::OwnTypeServiceLoader m_Loader{ m_TestHandles };
};

// Two different handles are equal exactly when neither names anything; a live handle equals only itself.
TEST_F( HandleEquality, DifferentHandlesAreEqualOnlyWhenNeitherNamesAnything )
{
	struct Case
	{
		uint32_t a, b;
		bool m_bEqual;
	};
	// Handles 1 to 3 are live, 7 and 8 stale; -1 is invalid without asking the host.
	const Case kEHandleCases[] = {
		{ 1, 1, true }, { 1, 2, false }, { 1, 0xFFFFFFFFu, false }, { 7, 8, true }, { 7, 0xFFFFFFFFu, true },
		{ 0xFFFFFFFFu, 0xFFFFFFFFu, true }, { 7, 1, false },
	};
	// 7 and 8 differ but are both stale, so they are equal; 1 and 2 are both live, so they are
	// not. 7 and -1 are equal only because -1 counts as invalid without a question to the service,
	// which would call it live.
	for ( const Case &c : kEHandleCases )
	{
		SCOPED_TRACE( std::to_string( c.a ) + " == " + std::to_string( c.b ) );
		ExpectEqual( "ZVAL_EHANDLE", Code::EQ_EHANDLE, Code::NE_EHANDLE, c.m_bEqual, [ & ] {
			Set( 1, c.a );
			Set( 2, c.b );
		} );
	}

	// Test handles have no invalid value of their own: -1 is put to the host too, which says it is live here.
	const Case kTestHandleCases[] = { { 7, 0xFFFFFFFFu, false }, { 7, 8, true }, { 2, 2, true }, { 2, 3, false } };
	// The pair 7 and -1 gives the opposite result from the one above: here the service is asked
	// about -1 and says it is live, so one side names something and the handles differ.
	for ( const Case &c : kTestHandleCases )
		ExpectEqual( "ZVAL_TEST_HANDLE", Code::EQ_TEST_HANDLE, Code::NE_TEST_HANDLE, c.m_bEqual, [ & ] {
			Set( 1, c.a );
			Set( 2, c.b );
		} );

	// Panel handles are 64 bits; 0xffffffff00000000 is invalid without asking.
	struct PanelCase
	{
		uint64_t a, b;
		bool m_bEqual;
	};
	// The last pair shares its low 32 bits and differs in bit 32. Cut to 32 bits, both would be 1
	// and count as the same live handle.
	const PanelCase kPanelCases[] = {
		{ 0xFFFFFFFF00000000ull, 7, true }, { 7, 8, true }, { 1, 1, true }, { 1, 0xFFFFFFFF00000000ull, false },
		{ 1, 1ull | ( 1ull << 32 ), false },
	};
	for ( const PanelCase &c : kPanelCases )
		ExpectEqual( "ZVAL_LUMORA_PANEL_HANDLE", Code::EQ_PANEL_HANDLE, Code::NE_PANEL_HANDLE, c.m_bEqual, [ & ] {
			Set( 1, c.a );
			Set( 2, c.b );
		} );
}

// Opaque handles are live when the system's handle table resolves them.
TEST_F( HandleEquality, OpaqueHandlesAreLiveWhenTheHandleTableResolvesThem )
{
	CZeltoWeakHandleTable *pTable = ZeltoGetWeakHandleTable();
	ASSERT_NE( pTable, nullptr );
	struct Object
	{
		uint32_t m_nHandle;
	} object;
	ZeltoWeakHandleRecord_t record{ &object, &object.m_nHandle, CZeltoValueFullType( ZVAL_OPAQUE_HANDLE ) };
	// The count before the append is the index the new slot will get, and the handles below are
	// made from it.
	const uint32_t nIndex = uint32_t( pTable->m_Slots.Count() );
	pTable->m_Slots.AddToTail( { 5, &record } );
	object.m_nHandle = ZeltoMakeWeakHandle( 5, nIndex );
	const uint32_t nLive = object.m_nHandle;
	// Same slot, but made with 4 where the slot holds 5, so the table does not resolve it. It
	// stands for a handle to an object that has since been replaced.
	const uint32_t nStale = ZeltoMakeWeakHandle( 4, nIndex );

	// A stale handle differs from a live one on either side, and equals -1 and any other handle
	// that does not resolve, such as nStale + 1.
	const std::tuple<uint32_t, uint32_t, bool> kCases[] = {
		{ nLive, nLive, true }, { nLive, nStale, false }, { nStale, nLive, false }, { nLive, 0xFFFFFFFFu, false },
		{ nStale, 0xFFFFFFFFu, true }, { nStale, nStale + 1, true },
	};
	for ( const auto &[ a, b, bEqual ] : kCases )
		ExpectEqual( "ZVAL_OPAQUE_HANDLE", Code::EQ_OPAQUE_HANDLE, Code::NE_OPAQUE_HANDLE, bEqual, [ &, a = a, b = b ] {
			Set( 1, a );
			Set( 2, b );
		} );
	// The record and the object are locals of this test, so the slot pointing at them must go
	// before the function returns. A failed check inside ExpectEqual returns only from that
	// helper, so this line is still reached.
	pTable->m_Slots.Remove( pTable->m_Slots.Count() - 1 );
}

// ---- Strings ----

// The result is built before it is stored, so a destination that is also an operand still adds the text it had.
TEST_F( TypedInstructions, ConcatenationIntoOneOfItsOwnOperandsKeepsBothTexts )
{
	struct Case
	{
		const char *m_pszName;
		int r0, r1, r2;
		const char *a, *b; // the texts of registers r1 and r2 (null: no text)
		const char *m_pszExpected;
	};
	// The second operand as destination is the hard case: storing "foo" in register 2 first and
	// then adding register 2 would give "foofoo" instead of "foobar".
	const Case kCases[] = {
		{ "into a third register", 0, 1, 2, "foo", "bar", "foobar" },
		{ "into the first operand", 1, 1, 2, "foo", "bar", "foobar" },
		{ "into the second operand", 2, 1, 2, "foo", "bar", "foobar" },
		{ "a register onto itself", 1, 1, 1, "ab", "ab", "abab" },
		{ "into a third register from one operand twice", 0, 2, 2, "xy", "xy", "xyxy" },
		{ "no text first", 2, 1, 2, nullptr, "tail", "tail" },
		{ "no text at all", 0, 1, 2, nullptr, nullptr, "" },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_pszName );
		Load( Code::ADD, { "ZVAL_STRING", "ZVAL_STRING", "ZVAL_STRING" } );
		ASSERT_EQ( LoadedCode(), Code::ADD_STRING );
		String( 0 ).Set( "old" );
		String( c.r1 ).Set( c.a );
		// When r1 and r2 are the same register this overwrites the text set just before, so those
		// rows must give the same text for both operands.
		String( c.r2 ).Set( c.b );
		// The register numbers are changed in a copy of the loaded instruction. Any combination
		// fits, because all three registers hold strings.
		ZGDInstruction_t instruction = *m_pInstruction;
		instruction.m_nReg0 = int16_t( c.r0 );
		instruction.m_nReg1 = int16_t( c.r1 );
		instruction.m_nReg2 = int16_t( c.r2 );
		Execute( instruction );
		EXPECT_STREQ( String( c.r0 ).Get(), c.m_pszExpected );
	}
}

} // namespace
