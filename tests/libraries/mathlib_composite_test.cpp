// The math library's functions of vectors, angles, transforms, colours, game times and texts, through their records'
// invoke functions: exact components where the rules fix them (the single-precision sums, the double fallback of
// NormalizeVector at tiny and huge lengths), angles round-tripped through transforms, colour bytes, texts, and the
// random position's radius and its three draws.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "foundation/simd_startup.h"
#include "kovo0/random.h"
#include "libraries/mathlib_testing.h"
#include "testkit.h"

namespace
{

using namespace mathlib_testing;

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

CZeltoVariant Vec3( float x, float y, float z ) { return Value( ZVAL_VEC3, Vector{ x, y, z } ); }
CZeltoVariant WorldVec3( float x, float y, float z ) { return Value( ZVAL_VEC3_WORLDSPACE, Vector{ x, y, z } ); }
CZeltoVariant Angle( float p, float y, float r ) { return Value( ZVAL_QANGLE, QAngle{ p, y, r } ); }

// Compares by bits rather than by value, because float equality takes -0 for +0 and never matches
// a NaN with itself. The tests below depend on both distinctions.
std::vector<uint32_t> VectorBits( const Vector &v ) { return { Bits( v.x ), Bits( v.y ), Bits( v.z ) }; }

} // namespace

TEST( MathlibVectors, LengthsAndDotProductsSumZThenYThenX )
{
	// Inputs whose sums round differently in the other order.
	const float x = -4.898619651794434f, y = -0.09129825979471207f, z = -1.0101786851882935f;
	// The expected bits fix the last binary digit of about 5.0025, so adding the same three
	// squares in another order can fail here although the value looks equal.
	EXPECT_EQ( Bits( CallMath( "LengthVector", { Vec3( x, y, z ) } ).GetFloat() ), 0x40A014B3u );
	const MathCall_t dot = CallMath( "DotProductVector", { Vec3( 0.10567641258239746f, 1.7800451517105103f, -9.309483528137207f ),
															Vec3( -5.145200729370117f, 5.948084831237793f, -1.7137199640274048f ) } );
	EXPECT_EQ( Bits( dot.GetFloat() ), 0x41CFFBDDu );
	// The square root of 1 + 4 + 9 = 14, about 3.7416575 in single precision.
	EXPECT_EQ( Bits( CallMath( "LengthVector", { Vec3( 1.0f, 2.0f, 3.0f ) } ).GetFloat() ), 0x406F7751u );
	EXPECT_EQ( CallMath( "LengthVector2D", { Value( ZVAL_VEC2, Vector2D{ 3.0f, 4.0f } ) } ).GetFloat(), 5.0f );
	// The square of 1e20 is 1e40, above the float maximum of about 3.4e38, so the sum is already
	// infinite before the root is taken.
	EXPECT_EQ( CallMath( "LengthVector", { Vec3( 1e20f, 0.0f, 0.0f ) } ).GetFloat(), kInf ) << "no fallback outside NormalizeVector";
	const Vector cross = CallMath( "CrossProductVector", { Vec3( 1.0f, 0.0f, 0.0f ), Vec3( 0.0f, 1.0f, 0.0f ) } ).Get<Vector>( 0 );
	// The bit pattern 0 also demands +0 in x and y; a -0 left by the subtraction would fail.
	EXPECT_EQ( VectorBits( cross ), ( std::vector<uint32_t>{ 0, 0, 0x3F800000u } ) );
	const Vector cross2 = CallMath( "CrossProductVector", { Vec3( 1.0f, 2.0f, 3.0f ), Vec3( 4.0f, 5.0f, 6.0f ) } ).Get<Vector>( 0 );
	// By hand: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3.
	EXPECT_EQ( VectorBits( cross2 ), VectorBits( Vector{ -3.0f, 6.0f, -3.0f } ) );
}

TEST( MathlibVectors, NormalizeFallsBackToDoubleForTinyAndHugeLengths )
{
	// The tiny cases differ in what is left of the squares. For 3e-20 and -4e-20 they sum to about
	// 2.5e-39, a subnormal float with few good digits, and double restores 0.6 and -0.8. For 1e-25
	// the square would be 1e-50, below the smallest subnormal of about 1.4e-45, so the length is
	// exactly 0 and the zero rule applies instead of the fallback.
	struct Case
	{
		Vector m_In;
		std::vector<uint32_t> m_Expected; // empty: every component NaN
	} cases[] = {
		{ { 0.0f, 0.0f, 0.0f }, { 0, 0, 0 } },
		{ { -0.0f, 0.0f, -0.0f }, { 0, 0, 0 } },           // a zero length gives +0 throughout
		{ { 1.0f, 1.0f, 1.0f }, { 0x3F13CD3Au, 0x3F13CD3Au, 0x3F13CD3Au } },
		{ { 3.0f, 4.0f, 0.0f }, { 0x3F19999Au, 0x3F4CCCCDu, 0 } },
		{ { 1e-18f, 0.0f, 0.0f }, { 0x3F800000u, 0, 0 } },  // length below 1e-17: double
		{ { 3e-20f, -4e-20f, 0.0f }, { 0x3F19999Au, 0xBF4CCCCDu, 0 } },
		{ { 1e-25f, 0.0f, 0.0f }, { 0, 0, 0 } },            // the square underflows: length 0
		{ { 1e20f, 0.0f, 0.0f }, { 0x3F800000u, 0, 0 } },   // the single-precision length overflows
		{ { -0x3p100f, 0x4p100f, 0.0f }, { 0xBF19999Au, 0x3F4CCCCDu, 0 } },
		// At the bounds: single precision, whose length is a little off (double would give exactly 1).
		{ { 1e-17f, 0.0f, 0.0f }, { 0x3F7FFFFFu, 0, 0 } },
		{ { 1e17f, 0.0f, 0.0f }, { 0x3F7FFFFFu, 0, 0 } },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( std::to_string( c.m_In.x ) + " " + std::to_string( c.m_In.y ) + " " + std::to_string( c.m_In.z ) );
		const MathCall_t call = CallMath( "NormalizeVector", { Vec3( c.m_In.x, c.m_In.y, c.m_In.z ) } );
		ASSERT_EQ( call.Type( 0 ), ZVAL_VEC3 );
		// The comparison is by bits because the two cases at the bounds expect 0x3F7FFFFF, one
		// step below 1.0, which a tolerance would not tell from the double result.
		EXPECT_EQ( VectorBits( call.Get<Vector>( 0 ) ), c.m_Expected );
	}
	// A NaN length stays on the single-precision road; an infinite component makes its own a NaN.
	const Vector nan = CallMath( "NormalizeVector", { Vec3( kNaN, 1.0f, 0.0f ) } ).Get<Vector>( 0 );
	// Dividing by a NaN length spoils all three components, also the finite 1 and 0.
	EXPECT_TRUE( std::isnan( nan.x ) && std::isnan( nan.y ) && std::isnan( nan.z ) );
	const Vector inf = CallMath( "NormalizeVector", { Vec3( kInf, 1.0f, 0.0f ) } ).Get<Vector>( 0 );
	// An infinite length stays infinite in double too: infinity over infinity is NaN, while the
	// finite 1 over infinity becomes 0.
	EXPECT_TRUE( std::isnan( inf.x ) );
	EXPECT_EQ( inf.y, 0.0f );
}

TEST( MathlibVectors, ValidityRejectsTheNotSetMarkerAndNonFiniteComponents )
{
	ZeltoModuleStaticInit();
	// The marker is recognised only when all three components equal +FLT_MAX. One such component,
	// or a third with the opposite sign, is an ordinary finite vector. Otherwise a single infinity
	// or NaN in any place is enough to reject, while -0 and the smallest subnormal pass.
	struct Case
	{
		Vector m_In;
		bool m_bValid;
	} cases[] = {
		{ { FLT_MAX, FLT_MAX, FLT_MAX }, false },
		{ { FLT_MAX, 0.0f, 0.0f }, true },
		{ { FLT_MAX, FLT_MAX, -FLT_MAX }, true },
		{ { kInf, 0.0f, 0.0f }, false },
		{ { 0.0f, -kInf, 0.0f }, false },
		{ { 0.0f, 0.0f, kNaN }, false },
		{ { 0.0f, -0.0f, 1e-45f }, true },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( std::to_string( c.m_In.x ) + " " + std::to_string( c.m_In.y ) + " " + std::to_string( c.m_In.z ) );
		EXPECT_EQ( CallMath( "IsValidVector", { Vec3( c.m_In.x, c.m_In.y, c.m_In.z ) } ).Get<bool>( 0 ), c.m_bValid );
		// The same table runs through the world-space function, so the two checks cannot drift
		// apart.
		EXPECT_EQ( CallMath( "IsValidWorldVector", { WorldVec3( c.m_In.x, c.m_In.y, c.m_In.z ) } ).Get<bool>( 0 ), c.m_bValid );
	}
	// Ties the check to the global marker itself, not just to the FLT_MAX values written out in
	// the table.
	EXPECT_FALSE( CZeltoMathlib::IsValidWorldVector( ZeltoWorldVector_t{ g_vecInvalidWorldVector } ) );
}

TEST( MathlibVectors, MakeSplitLerpAndConvertKeepEveryBit )
{
	// Values that arithmetic or a normalising copy could change: -0, a NaN with payload bits,
	// minus infinity, and 1e-45, which rounds to the smallest subnormal with the bits 1.
	const float odd[] = { -0.0f, FromBits( 0x7FC01234u ), -kInf, 1e-45f };
	const MathCall_t make = CallMath( "MakeVector4D", { Float( odd[ 0 ] ), Float( odd[ 1 ] ), Float( odd[ 2 ] ), Float( odd[ 3 ] ) } );
	ASSERT_EQ( make.Type( 0 ), ZVAL_VEC4 );
	const Vector4D v = make.Get<Vector4D>( 0 );
	EXPECT_EQ( ( std::vector<uint32_t>{ Bits( v.x ), Bits( v.y ), Bits( v.z ), Bits( v.w ) } ),
		( std::vector<uint32_t>{ 0x80000000u, 0x7FC01234u, 0xFF800000u, 1u } ) );
	// Takes the variant made above as it is, so a change of bits or of component order in either
	// function shows up in the loop below.
	const MathCall_t split = CallMath( "SplitVector4D", { make.m_Results[ 0 ] } );
	// The names are part of the contract along with the order: a graph's m_Outparams table binds
	// results to registers by name, as the SplitTransform call in mathlib_invoke_test.cpp does.
	EXPECT_EQ( split.m_Names, ( std::vector<std::string>{ "X", "Y", "Z", "W" } ) );
	for ( size_t i = 0; i < 4; ++i )
	{
		EXPECT_EQ( split.Type( i ), ZVAL_FLOAT );
		EXPECT_EQ( Bits( split.GetFloat( i ) ), Bits( odd[ i ] ) );
	}

	// The conversion may change only the value type; the three floats must come through bit for
	// bit, with 0x40200000 being 2.5.
	const MathCall_t world = CallMath( "VectorToWorldVector", { Vec3( -0.0f, 2.5f, FromBits( 0x7FC01234u ) ) } );
	ASSERT_EQ( world.Type( 0 ), ZVAL_VEC3_WORLDSPACE );
	EXPECT_EQ( VectorBits( world.Get<Vector>( 0 ) ), ( std::vector<uint32_t>{ 0x80000000u, 0x40200000u, 0x7FC01234u } ) );
	const MathCall_t back = CallMath( "WorldVectorToVector", { world.m_Results[ 0 ] } );
	ASSERT_EQ( back.Type( 0 ), ZVAL_VEC3 );
	EXPECT_EQ( VectorBits( back.Get<Vector>( 0 ) ), VectorBits( world.Get<Vector>( 0 ) ) );

	const MathCall_t splitWorld = CallMath( "SplitWorldVector", { WorldVec3( 1.0f, 2.0f, 3.0f ) } );
	EXPECT_EQ( splitWorld.m_Names, ( std::vector<std::string>{ "X", "Y", "Z" } ) );
	EXPECT_EQ( splitWorld.GetFloat( 2 ), 3.0f );
	const MathCall_t split2 = CallMath( "SplitVector2D", { CallMath( "MakeVector2D", { Float( 7.0f ), Float( -8.0f ) } ).m_Results[ 0 ] } );
	EXPECT_EQ( split2.m_Names, ( std::vector<std::string>{ "X", "Y" } ) );
	EXPECT_EQ( split2.GetFloat( 1 ), -8.0f );
	EXPECT_EQ( CallMath( "MakeWorldVector", { Float( 1.0f ), Float( 2.0f ), Float( 3.0f ) } ).Type( 0 ), ZVAL_VEC3_WORLDSPACE );

	// ( B - A ) * frac + A per component, frac unclamped.
	const Vector lerp = CallMath( "LerpVector", { Float( 0.5f ), Vec3( 0.0f, 0.0f, 0.0f ), Vec3( 2.0f, 4.0f, -6.0f ) } ).Get<Vector>( 0 );
	// With frac 0.5 between 0 and 2, x is ( 2 - 0 ) * 0.5 + 0 = 1; frac comes first in the
	// argument list, before A and B.
	EXPECT_EQ( VectorBits( lerp ), VectorBits( Vector{ 1.0f, 2.0f, -3.0f } ) );
	// A frac of 2 goes past B: x is ( 2 - 1 ) * 2 + 1 = 3 and y is ( 0 - 1 ) * 2 + 1 = -1. For z
	// the expected value repeats the formula in float, since 1.1f - 1.0f is not exactly 0.1.
	const MathCall_t lerpWorld = CallMath( "LerpWorldVector", { Float( 2.0f ), WorldVec3( 1.0f, 1.0f, 1.0f ), WorldVec3( 2.0f, 0.0f, 1.1f ) } );
	ASSERT_EQ( lerpWorld.Type( 0 ), ZVAL_VEC3_WORLDSPACE );
	EXPECT_EQ( VectorBits( lerpWorld.Get<Vector>( 0 ) ), VectorBits( Vector{ 3.0f, -1.0f, ( 1.1f - 1.0f ) * 2.0f + 1.0f } ) );
}

TEST( MathlibVectors, SeveralResultsAreWrittenOnceEachIntoWhereTheCallerBoundThem )
{
	const ZeltoBindingParamList_t args = CZeltoMathlib::GetArgs_SplitVector(), results = CZeltoMathlib::GetOutputs_SplitVector();
	const Vector in{ 1.0f, 2.0f, 3.0f };
	float flY = -1.0f;
	CZeltoArgumentFrame inputs, outputs;
	inputs.SetSignature( &args );
	outputs.SetSignature( &results );
	// The value passed is the last index wanted: 0 for the single input here, and 2 below for
	// results 0 to 2.
	inputs.EnsureArgumentCount( 0 );
	// The frame refers to the caller's storage, so the vector has to outlive the call. The cast
	// only fits the parameter type; the object is const and must not be written through it.
	inputs.BindArgumentToStorage( 0, CZeltoValueFullType( ZVAL_VEC3 ), const_cast<Vector *>( &in ) );
	outputs.EnsureArgumentCount( 2 );
	// Only the middle result gets storage from the caller. Results 0 and 2 stay unbound, so one
	// call covers both ways of receiving a result.
	outputs.BindArgumentToStorage( 1, CZeltoValueFullType( ZVAL_FLOAT ), &flY );
	ASSERT_EQ( FindMathRecord( "SplitVector" )->m_pfnInvoke( nullptr, nullptr, nullptr, nullptr, &inputs, 0, &outputs ), ZELTO_INVOKE_OK );
	// The address is checked as well as the value, to show that the binding survived the call and
	// the result was not redirected to other storage.
	EXPECT_EQ( outputs.GetArgumentValue( 1 ), &flY );
	EXPECT_EQ( flY, 2.0f );
	// Results without storage from the caller can still be read from the frame by index after the
	// call.
	EXPECT_EQ( *static_cast<const float *>( outputs.GetArgumentValue( 0 ) ), 1.0f );
	EXPECT_EQ( *static_cast<const float *>( outputs.GetArgumentValue( 2 ) ), 3.0f );

	// Without a signature each result is named and typed by the record.
	const MathCall_t call = CallMath( "SplitTransform", { Value( ZVAL_TRANSFORM, CZeltoMathlib::MakeTransform( in, QAngle{}, 2.0f ) ) }, false );
	EXPECT_EQ( call.m_Names, ( std::vector<std::string>{ "Origin", "Angle", "Scale" } ) );
	EXPECT_EQ( call.Type( 0 ), ZVAL_VEC3 );
	EXPECT_EQ( call.Type( 1 ), ZVAL_QANGLE );
	EXPECT_EQ( call.Type( 2 ), ZVAL_FLOAT );
	const MathCall_t world = CallMath( "SplitWorldTransform",
		{ Value( ZVAL_TRANSFORM_WORLDSPACE, CZeltoMathlib::MakeWorldTransform( ZeltoWorldVector_t{ in }, QAngle{}, 2.0f ) ) }, false );
	EXPECT_EQ( world.Type( 0 ), ZVAL_VEC3_WORLDSPACE );
	EXPECT_EQ( world.GetFloat( 2 ), 2.0f );
}

TEST( MathlibAngles, TransformsCarryTheQuaternionOfTheirAngleAndGiveTheAngleBack )
{
	const Vector origin{ 1.0f, -2.0f, 3.5f };
	const MathCall_t make = CallMath( "MakeTransform", { Vec3( origin.x, origin.y, origin.z ), Angle( 10.0f, 20.0f, 30.0f ), Float( 2.5f ) } );
	ASSERT_EQ( make.Type( 0 ), ZVAL_TRANSFORM );
	const CTransform transform = make.Get<CTransform>( 0 );
	// The expected quaternion comes from the shared conversion and is compared by bits, so
	// MakeTransform must store that function's result without normalising it again.
	const Quaternion q = QAngleToQuaternion( QAngle{ 10.0f, 20.0f, 30.0f } );
	EXPECT_EQ( ( std::vector<uint32_t>{ Bits( transform.m_orientation.x ), Bits( transform.m_orientation.y ), Bits( transform.m_orientation.z ),
				   Bits( transform.m_orientation.w ) } ),
		( std::vector<uint32_t>{ Bits( q.x ), Bits( q.y ), Bits( q.z ), Bits( q.w ) } ) );
	EXPECT_EQ( VectorBits( transform.m_vPosition ), VectorBits( origin ) );
	EXPECT_EQ( transform.m_flScale, 2.5f );

	// Split angles come back with yaw between -180 and 180, so 200 returns as 200 - 360 = -160. At
	// a pitch of 90 or -90 yaw and roll turn about the same axis and only their combination
	// survives: 30 - 40 = -10 looking down, 0 + 25 = 25 looking up.
	struct Case
	{
		QAngle m_In, m_Out;
	} cases[] = {
		{ { 10.0f, 20.0f, 30.0f }, { 10.0f, 20.0f, 30.0f } },
		{ { 45.0f, 200.0f, 0.0f }, { 45.0f, -160.0f, 0.0f } },
		{ { -30.0f, -179.0f, 170.0f }, { -30.0f, -179.0f, 170.0f } },
		{ { 90.0f, 30.0f, 40.0f }, { 90.0f, -10.0f, 0.0f } },   // straight up or down: the roll goes into the yaw
		{ { -90.0f, 0.0f, 25.0f }, { -90.0f, 25.0f, 0.0f } },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( std::to_string( c.m_In.x ) + " " + std::to_string( c.m_In.y ) + " " + std::to_string( c.m_In.z ) );
		// Builds the input by a direct call, so that only the splitting goes through the record's
		// invoke function.
		const CTransform t = CZeltoMathlib::MakeTransform( origin, c.m_In, 2.5f );
		const MathCall_t split = CallMath( "SplitTransform", { Value( ZVAL_TRANSFORM, t ) } );
		EXPECT_EQ( VectorBits( split.Get<Vector>( 0 ) ), VectorBits( origin ) );
		const QAngle angle = split.Get<QAngle>( 1 );
		// The angles pass through trigonometry both ways in floating point and get a tolerance;
		// position and scale are only carried along and must be exact.
		EXPECT_NEAR( angle.x, c.m_Out.x, 0.01f );
		EXPECT_NEAR( angle.y, c.m_Out.y, 0.01f );
		EXPECT_NEAR( angle.z, c.m_Out.z, 0.01f );
		EXPECT_EQ( split.GetFloat( 2 ), 2.5f );
	}
	// The homogeneous form: the quaternion's length does not matter.
	CTransform doubled{ origin, 1.0f, Quaternion{ 0.0f, 0.0f, 0.0f, 2.0f } };
	// This is the identity rotation at twice unit length. Each matrix term is a product of two
	// components, so all grow by 4 and their ratios, which decide the angles, stay the same.
	const QAngle zero = std::get<1>( CZeltoMathlib::SplitTransform( doubled ) );
	EXPECT_EQ( zero.x, 0.0f );
	EXPECT_EQ( zero.y, 0.0f );
	EXPECT_EQ( zero.z, 0.0f );
	// The result is in degrees through the float factor 57.2957763671875: a half turn of yaw is exactly 180.
	const QAngle half = CZeltoMathlib::RotationMatrixToQAngle( -1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 1.0f );
	// These bits are 180.0f. Float pi lies slightly above pi and the factor slightly below 180 /
	// pi, and their product rounds to exactly 180.
	EXPECT_EQ( Bits( half.y ), 0x43340000u );
}

TEST( MathlibAngles, AnglesFromForwardVectorsLieInZeroTo360 )
{
	// Pitch counts downwards, so straight up is -90 + 360 = 270 and straight down is 90. With no
	// horizontal part, only a z above 0 gives 270; zero and NaN both fail that comparison and end
	// at 90. Negative yaws wrap the same way: pointing along -y gives -90 + 360 = 270.
	struct Case
	{
		Vector m_In;
		float m_flPitch, m_flYaw;
	} cases[] = {
		{ { 0.0f, 0.0f, 1.0f }, 270.0f, 0.0f },
		{ { 0.0f, 0.0f, -1.0f }, 90.0f, 0.0f },
		{ { 0.0f, 0.0f, 0.0f }, 90.0f, 0.0f },
		{ { 0.0f, 0.0f, kNaN }, 90.0f, 0.0f },
		{ { -0.0f, 0.0f, 5.0f }, 270.0f, 0.0f },
		{ { 1.0f, 0.0f, 1.0f }, 315.0f, 0.0f },
		{ { 1.0f, 0.0f, -1.0f }, 45.0f, 0.0f },
		{ { 0.0f, -1.0f, 0.0f }, 0.0f, 270.0f },
		{ { -1.0f, 0.0f, 0.0f }, 0.0f, 180.0f },
		{ { 1.0f, 1.0f, 0.0f }, 0.0f, 45.0f },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( std::to_string( c.m_In.x ) + " " + std::to_string( c.m_In.y ) + " " + std::to_string( c.m_In.z ) );
		const MathCall_t call = CallMath( "MakeAngleFromForwardVector", { Vec3( c.m_In.x, c.m_In.y, c.m_In.z ) } );
		ASSERT_EQ( call.Type( 0 ), ZVAL_QANGLE );
		EXPECT_EQ( call.m_Names[ 0 ], "retval" );
		const QAngle angle = call.Get<QAngle>( 0 );
		EXPECT_EQ( angle.x, c.m_flPitch );
		EXPECT_EQ( angle.y, c.m_flYaw );
		// Roll must be +0 by bits; a value comparison would let -0 through.
		EXPECT_EQ( Bits( angle.z ), 0u );
	}
	const QAngle angle = CZeltoMathlib::MakeAngleFromForwardVector( Vector{ 0.5f, -0.5f, 0.25f } );
	// The horizontal length is about 0.7071, so the elevation is atan( 0.25 / 0.7071 ), about
	// 19.4712 degrees, and the pitch 360 - 19.4712. The result is not a whole number, hence the
	// comparison within a few float steps.
	EXPECT_FLOAT_EQ( angle.x, 340.52878f );
	EXPECT_EQ( angle.y, 315.0f );

	// Make and split leave angles as they are: no normalisation.
	const MathCall_t split = CallMath( "SplitAngle", { CallMath( "MakeAngle", { Float( 400.0f ), Float( -720.0f ), Float( kNaN ) } ).m_Results[ 0 ] } );
	// The inputs 400 and -720 lie outside a single turn, so any wrapping in either function would
	// change them.
	EXPECT_EQ( split.m_Names, ( std::vector<std::string>{ "Pitch", "Yaw", "Roll" } ) );
	EXPECT_EQ( split.GetFloat( 0 ), 400.0f );
	EXPECT_EQ( split.GetFloat( 1 ), -720.0f );
	EXPECT_TRUE( std::isnan( split.GetFloat( 2 ) ) );
}

TEST( MathlibColours, ChannelsAreTheLowEightBitsAndAlphaIsOpaque )
{
	// Channels wrap instead of clamping: 300 is 256 + 44 and gives 44, -1 has all bits set and
	// gives 255, and 256 and -256 both have a zero low byte.
	struct Case
	{
		int32_t r, g, b;
		uint8_t m_Expected[ 3 ];
	} cases[] = {
		{ 300, -1, 128, { 44, 255, 128 } },
		{ 0, 255, 256, { 0, 255, 0 } },
		{ INT32_MIN, INT32_MAX, -256, { 0, 255, 0 } },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( std::to_string( c.r ) + " " + std::to_string( c.g ) + " " + std::to_string( c.b ) );
		const MathCall_t make = CallMath( "MakeColor", { Int( c.r ), Int( c.g ), Int( c.b ) } );
		ASSERT_EQ( make.Type( 0 ), ZVAL_COLOR_RGB );
		const Color color = make.Get<Color>( 0 );
		EXPECT_EQ( color.r(), c.m_Expected[ 0 ] );
		EXPECT_EQ( color.g(), c.m_Expected[ 1 ] );
		EXPECT_EQ( color.b(), c.m_Expected[ 2 ] );
		EXPECT_EQ( color.a(), 255 );
		const MathCall_t split = CallMath( "SplitColor", { make.m_Results[ 0 ] } );
		EXPECT_EQ( split.m_Names, ( std::vector<std::string>{ "R", "G", "B" } ) );
		for ( size_t i = 0; i < 3; ++i )
		{
			// The channels come back as full ints between 0 and 255, so the original 300 or -1
			// cannot be recovered.
			EXPECT_EQ( split.Type( i ), ZVAL_INT );
			EXPECT_EQ( split.Get<int32_t>( i ), c.m_Expected[ i ] );
		}
	}
	// Alpha is dropped on the way out.
	EXPECT_EQ( CZeltoMathlib::SplitColor( Color( 1, 2, 3, 0 ) ), std::make_tuple( 1, 2, 3 ) );
}

TEST( MathlibGameTime, TheFloatIsCopiedUnchangedEitherWay )
{
	// The patterns are 2.5, -0, a NaN with payload bits and minus infinity; all but the first are
	// easily altered or hidden by float operations.
	for ( uint32_t nBits : { 0x40200000u, 0x80000000u, 0x7FC01234u, 0xFF800000u } )
	{
		const MathCall_t time = CallMath( "FloatToGameTime", { Float( FromBits( nBits ) ) } );
		ASSERT_EQ( time.Type( 0 ), ZVAL_GAMETIME );
		// Reads the game time's four bytes as an integer, so no float copy or comparison stands
		// between the stored bits and the check.
		EXPECT_EQ( time.Get<uint32_t>( 0 ), nBits );
		const MathCall_t back = CallMath( "GameTimeToFloat", { time.m_Results[ 0 ] } );
		EXPECT_EQ( Bits( back.GetFloat() ), nBits );
	}
}

TEST( MathlibTexts, EqualityIsCaseSensitiveAndLengthCountsCodePoints )
{
	const struct
	{
		const char *a, *b;
		bool m_bEqual;
	} equal[] = {
		{ "Abc", "abc", false }, { "abc", "abc", true }, { "", "", true }, { "abc", "abcd", false }, { "é", "É", false },
	};
	// The accented pair shows that letters outside ASCII are not case-folded either.
	for ( const auto &c : equal )
		EXPECT_EQ( CallMath( "StringsAreEqualCaseSensitive", { Text( c.a ), Text( c.b ) } ).Get<bool>( 0 ), c.m_bEqual ) << c.a << " " << c.b;

	// The counts match the number of bytes that are not UTF-8 continuation bytes. The second text
	// has 6 bytes but 5 code points, the third two of 3 bytes each, the fourth one of 4 bytes and
	// an exclamation mark. A lead byte cut off at the end still counts as one.
	const struct
	{
		const char *m_pszText;
		int32_t m_nLength;
	} lengths[] = { { "", 0 }, { "hello", 5 }, { "h\xC3\xA9llo", 5 }, { "\xE6\x97\xA5\xE6\x9C\xAC", 2 }, { "\xF0\x9F\x99\x82!", 2 }, { "a\xC3", 2 } };
	for ( const auto &c : lengths )
		EXPECT_EQ( CallMath( "StringLength", { Text( c.m_pszText ) } ).Get<int32_t>( 0 ), c.m_nLength ) << c.m_pszText;

	// A text value without storage (a null pointer) is the empty text.
	CUtlString none, empty, some;
	empty.Set( "" );
	some.Set( "x" );
	// The precondition of the checks below: a string never set really holds a null pointer. If it
	// ever held an empty buffer, they would no longer cover the null case.
	ASSERT_EQ( *reinterpret_cast<const char *const *>( &none ), nullptr );
	// Tried in both orders, since the null pointer can arrive on either side of the comparison.
	EXPECT_TRUE( CZeltoMathlib::StringsAreEqualCaseSensitive( none, empty ) );
	EXPECT_TRUE( CZeltoMathlib::StringsAreEqualCaseSensitive( empty, none ) );
	EXPECT_FALSE( CZeltoMathlib::StringsAreEqualCaseSensitive( none, some ) );
	EXPECT_EQ( CZeltoMathlib::StringLength( none ), 0 );
}

TEST( MathlibRandom, APositionLiesAtTheDrawnRadiusAndTakesThreeDraws )
{
	const ZeltoWorldVector_t center{ { 10.0f, -20.0f, 30.0f } };
	// Both radii 0: the centre itself.
	RandomSeed( 5 );
	// With a radius of 0 the drawn direction is multiplied away, so the result does not depend on
	// the seed.
	const MathCall_t same = CallMath( "RandomWorldPosition", { WorldVec3( center.x, center.y, center.z ), Float( 0.0f ), Float( 0.0f ) } );
	ASSERT_EQ( same.Type( 0 ), ZVAL_VEC3_WORLDSPACE );
	EXPECT_EQ( VectorBits( same.Get<Vector>( 0 ) ), VectorBits( center ) );

	double sum[ 3 ] = { 0, 0, 0 };
	int nOctants = 0;
	constexpr int kCalls = 2000;
	for ( int i = 0; i < kCalls; ++i )
	{
		// Each round has its own fixed seed, so the test is repeatable and a failing round can be
		// rerun from its index.
		RandomSeed( uint32_t( 1000 + i ) );
		const float flRadius = RandomFloat( 2.0f, 5.0f ); // the first draw is the radius
		// Skips the second and third values and keeps the fourth, which is what the generator must
		// deliver next after a call that took three.
		const float flFourth = [] {
			RandomFloat();
			RandomFloat();
			return RandomFloat();
		}();
		// Rewinds the generator to the same start, so the call draws the values just recorded.
		RandomSeed( uint32_t( 1000 + i ) );
		const ZeltoWorldVector_t p = CZeltoMathlib::RandomWorldPosition( center, 2.0f, 5.0f );
		EXPECT_EQ( RandomFloat(), flFourth ) << "three draws per call";
		const double dx = p.x - center.x, dy = p.y - center.y, dz = p.z - center.z;
		const double flDistance = std::sqrt( dx * dx + dy * dy + dz * dz );
		// Adding the offset to coordinates of up to 30 rounds it by a few millionths, well inside
		// the tolerance, which is at least 2e-4 for radii from 2 up.
		ASSERT_NEAR( flDistance, flRadius, 1e-4 * flRadius ) << i;
		sum[ 0 ] += dx / flDistance;
		sum[ 1 ] += dy / flDistance;
		sum[ 2 ] += dz / flDistance;
		// The shifts bind tighter than the ors, so the signs of dx, dy and dz form bits 0, 1 and 2
		// of an octant number. Positive dx and dz with negative dy give 5 and set bit 5; eight
		// octants reached make 0xFF.
		nOctants |= 1 << ( ( dx > 0 ) | ( dy > 0 ) << 1 | ( dz > 0 ) << 2 );
	}
	// Directions spread over the whole sphere: every octant reached, no pull to any side.
	EXPECT_EQ( nOctants, 0xFF );
	// For uniform directions each component has a standard deviation of about 0.577, so the mean
	// of 2000 has about 0.013. The limit of 0.05 is nearly four times that and still catches a
	// clear bias.
	for ( double s : sum )
		EXPECT_LT( std::fabs( s / kCalls ), 0.05 );
}
