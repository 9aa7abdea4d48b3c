/*
 * Checks the scalar math wrappers against known values, with tolerances where results are inexact
 * and exact comparison where they are representable. It fixes angle units, argument order,
 * rounding and the results for input outside a function's domain.
 */
#include <cmath>

#include "kovo0/mathutil.h"
#include "testkit.h"

namespace
{

TEST( MathUtil, TrigonometryIsInRadians )
{
	const double pi = 3.14159265358979323846;
	EXPECT_NEAR( V_sind( pi / 2 ), 1.0, 1e-15 );
	EXPECT_NEAR( V_cosd( pi ), -1.0, 1e-15 );
	EXPECT_NEAR( V_tand( pi / 4 ), 1.0, 1e-15 );
	EXPECT_NEAR( V_asind( 1.0 ), pi / 2, 1e-15 );
	EXPECT_NEAR( V_acosd( -1.0 ), pi, 1e-15 );
	EXPECT_NEAR( V_atand( 1.0 ), pi / 4, 1e-15 );
	EXPECT_TRUE( std::isnan( V_asind( 2.0 ) ) );
	EXPECT_NEAR( V_atan2f( 1.0f, -1.0f ), float( 3 * pi / 4 ), 1e-6f ); // y first: the quadrant from both signs
	EXPECT_NEAR( V_atan2f( -1.0f, -1.0f ), float( -3 * pi / 4 ), 1e-6f );
	float s, c;
	V_sincosf( float( pi / 6 ), &s, &c );
	EXPECT_NEAR( s, 0.5f, 1e-6f );
}

TEST( MathUtil, ScalarFunctions )
{
	EXPECT_EQ( V_fmodf( 7.5f, 2.0f ), 1.5f );
	// -7.5 is -3 * 2 - 1.5, as the quotient is cut towards zero.
	EXPECT_EQ( V_fmodf( -7.5f, 2.0f ), -1.5f ); // the sign of x
	EXPECT_TRUE( std::isnan( V_fmodf( 1.0f, 0.0f ) ) );
	EXPECT_EQ( V_fmodd( -7.5, 2.0 ), -1.5 );
	EXPECT_EQ( V_powf( 2.0f, 10.0f ), 1024.0f ); // base first
	// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3; rounding to even would give 2
	// and -2.
	EXPECT_EQ( V_roundf( 2.5f ), 3.0f );
	EXPECT_EQ( V_roundf( -2.5f ), -3.0f );
	EXPECT_EQ( V_roundf( 2.4f ), 2.0f );
	EXPECT_NEAR( V_logf( 2.7182817f ), 1.0f, 1e-6f );
	EXPECT_EQ( V_log2f( 8.0f ), 3.0f );
	EXPECT_EQ( V_log10f( 1000.0f ), 3.0f );
	EXPECT_EQ( V_logf( 0.0f ), -INFINITY );
	EXPECT_TRUE( std::isnan( V_log2f( -1.0f ) ) );
	EXPECT_NEAR( V_expf( 1.0f ), 2.7182817f, 1e-6f );
	EXPECT_EQ( V_exp2f( 10.0f ), 1024.0f );
}

} // namespace
