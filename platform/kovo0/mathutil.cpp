// Scalar math services: thin wrappers over the C library, so that every module computes them the same way.
#include <cmath>

#include "kovo0/mathutil.h"

extern "C" {

// Passes trigonometry, remainder, power, rounding and logarithm calls straight to the C library,
// with no range checks and no shared state; angles are in radians, and V_sincosf needs two valid
// pointers.
KOVO0_API void V_sincosf( float flRadians, float *pSin, float *pCos )
{
	*pSin = sinf( flRadians );
	*pCos = cosf( flRadians );
}

KOVO0_API double V_sind( double flRadians ) { return sin( flRadians ); }
KOVO0_API double V_cosd( double flRadians ) { return cos( flRadians ); }
KOVO0_API double V_tand( double flRadians ) { return tan( flRadians ); }
// Values outside -1 to 1 give NaN, here and in V_acosd.
KOVO0_API double V_asind( double flValue ) { return asin( flValue ); }
KOVO0_API double V_acosd( double flValue ) { return acos( flValue ); }
KOVO0_API double V_atand( double flValue ) { return atan( flValue ); }
// The signs of both arguments pick the quadrant: (1, -1) gives about 2.356, not -0.785.
KOVO0_API float V_atan2f( float flY, float flX ) { return atan2f( flY, flX ); }
// The result takes the sign of flX: -5.5 by 2 gives -1.5.
KOVO0_API float V_fmodf( float flX, float flY ) { return fmodf( flX, flY ); }
KOVO0_API double V_fmodd( double flX, double flY ) { return fmod( flX, flY ); }
KOVO0_API float V_powf( float flBase, float flExponent ) { return powf( flBase, flExponent ); }
// Halves round away from zero: 2.5 gives 3, -2.5 gives -3.
KOVO0_API float V_roundf( float flValue ) { return roundf( flValue ); }
KOVO0_API float V_logf( float flValue ) { return logf( flValue ); }
KOVO0_API float V_log2f( float flValue ) { return log2f( flValue ); }
KOVO0_API float V_log10f( float flValue ) { return log10f( flValue ); }
KOVO0_API float V_expf( float flValue ) { return expf( flValue ); }
KOVO0_API float V_exp2f( float flValue ) { return exp2f( flValue ); }

} // extern "C"
