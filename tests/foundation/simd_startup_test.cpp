/*
 * Checks the start-up of the SIMD constants and the processor test, then compares
 * QAngleToQuaternion with known values and with the same formula in double. Float results are
 * compared by bit pattern, by distance in representable steps or within a small tolerance, as
 * rounding demands.
 */
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

#include "foundation/simd_startup.h"
#include "kovo0/platform.h"
#include "testkit.h"

namespace
{

// Maps floats to integers that keep their order, so neighbouring floats differ by 1. Negative bit
// patterns grow away from zero and are mirrored: -0 (0x80000000) becomes 0, and the smallest
// negative (0x80000001) becomes -1.
int32_t OrderedBits( float f )
{
	int32_t n;
	memcpy( &n, &f, sizeof( n ) );
	return n < 0 ? int32_t( 0x80000000u - uint32_t( n ) ) : n;
}

// Distance in units in the last place; +0 and -0 are one value.
int64_t UlpDistance( float a, float b ) { return std::llabs( int64_t( OrderedBits( a ) ) - int64_t( OrderedBits( b ) ) ); }

TEST( SimdStartup, InvalidWorldVectorIsThreeLargestFloats )
{
	SimdConstants_StaticInit();
	for ( float component : { g_vecInvalidWorldVector.x, g_vecInvalidWorldVector.y, g_vecInvalidWorldVector.z } )
	{
		uint32_t nBits;
		memcpy( &nBits, &component, sizeof( nBits ) );
		EXPECT_EQ( nBits, 0x7f7fffffu );
		EXPECT_EQ( component, FLT_MAX );
	}
}

TEST( SimdStartup, ProcessorWithoutSse2IsRefusedOnce )
{
	// Only one of the two flags is set here and the other one below, so each is shown to be
	// required by itself. Both refusals must precede the first passing call, after which the check
	// is skipped.
	CPUInformation noSse2{};
	noSse2.m_bSSE = true;
	Plat_OverrideCPUInformation( &noSse2 );
	std::string message = testkit::ExpectFatal( [] { SimdMath_StaticInit(); } );
	EXPECT_EQ( message, "SSE and SSE2 are required." );

	CPUInformation noSse{};
	noSse.m_bSSE2 = true;
	Plat_OverrideCPUInformation( &noSse );
	EXPECT_EQ( testkit::ExpectFatal( [] { SimdMath_StaticInit(); } ), "SSE and SSE2 are required." );

	// The real processor passes; afterwards the check is not made again.
	Plat_OverrideCPUInformation( nullptr );
	SimdMath_StaticInit();
	Plat_OverrideCPUInformation( &noSse2 );
	SimdMath_StaticInit();
	// Puts the real processor back for the tests that follow.
	Plat_OverrideCPUInformation( nullptr );
	EXPECT_EQ( g_vecInvalidWorldVector.x, FLT_MAX );
}

TEST( QAngleToQuaternion, KnownAnglesWithinOneUlp )
{
	struct Case
	{
		QAngle m_Angles;
		Quaternion m_Expected;
	};
	// A turn by 90 degrees about one axis gives sin and cos of 45 degrees, 0.70710677. At 180 the
	// half angle is 90, so w is a cosine that only comes close to 0.
	const Case cases[] = {
		{ { 0, 0, 0 }, { 0, 0, 0, 1 } },
		{ { 0, 90, 0 }, { 0, 0, 0.70710677f, 0.70710677f } },
		{ { 90, 0, 0 }, { 0, 0.70710677f, 0, 0.70710677f } },
		{ { 0, 0, 90 }, { 0.70710677f, 0, 0, 0.70710677f } },
		{ { 0, 0, 180 }, { 1, 0, 0, 0 } },
	};
	for ( const Case &c : cases )
	{
		Quaternion q = QAngleToQuaternion( c.m_Angles );
		const float got[] = { q.x, q.y, q.z, q.w };
		const float want[] = { c.m_Expected.x, c.m_Expected.y, c.m_Expected.z, c.m_Expected.w };
		for ( int i = 0; i < 4; ++i )
		{
			// Components that are mathematically 0 come out as cos(pi/2) in float: within 1e-7 of it.
			if ( want[ i ] == 0.0f )
				EXPECT_NEAR( got[ i ], 0.0f, 1e-7f ) << c.m_Angles.x << " " << c.m_Angles.y << " " << c.m_Angles.z << " [" << i << "]";
			else
				EXPECT_LE( UlpDistance( got[ i ], want[ i ] ), 1 ) << got[ i ] << " vs " << want[ i ];
		}
	}
}

TEST( QAngleToQuaternion, MatchesTheDoubleFormulaForRandomAngles )
{
	// The fixed seed repeats the same angles in every run.
	std::mt19937 rng( 1234 );
	std::uniform_real_distribution<float> angle( -360.0f, 360.0f );
	for ( int n = 0; n < 2000; ++n )
	{
		QAngle a{ angle( rng ), angle( rng ), angle( rng ) };
		Quaternion q = QAngleToQuaternion( a );
		// Converts degrees to radians and halves them in one factor: 90 * pi / 360 is pi / 4.
		const double k = M_PI / 360.0;
		double sp = sin( a.x * k ), cp = cos( a.x * k ), sy = sin( a.y * k ), cy = cos( a.y * k ), sr = sin( a.z * k ), cr = cos( a.z * k );
		EXPECT_NEAR( q.x, sr * cp * cy - cr * sp * sy, 1e-6 );
		EXPECT_NEAR( q.y, cr * sp * cy + sr * cp * sy, 1e-6 );
		EXPECT_NEAR( q.z, cr * cp * sy - sr * sp * cy, 1e-6 );
		EXPECT_NEAR( q.w, cr * cp * cy + sr * sp * sy, 1e-6 );
		// Squares in double, so the check of unit length adds no float rounding of its own.
		EXPECT_NEAR( double( q.x ) * q.x + double( q.y ) * q.y + double( q.z ) * q.z + double( q.w ) * q.w, 1.0, 4e-6 );
	}
}

} // namespace
