// Scalar math services of the core library.
//
// Angles: every trigonometric function here works in radians, including the "d" family (V_sind ... V_atand), whose
// "d" stands for double precision, not degrees. Results are those of the C library functions of the same meaning
// (IEEE special cases included: NaN in gives NaN out, V_fmodf( x, 0 ) is NaN).
#pragma once

#include "kovo0/kovo0_base.h"

// Sine and cosine of an angle in radians, single precision.
extern "C" KOVO0_API void V_sincosf( float flRadians, float *pSin, float *pCos );

// Double precision, radians.
extern "C" KOVO0_API double V_sind( double flRadians );
extern "C" KOVO0_API double V_cosd( double flRadians );
extern "C" KOVO0_API double V_tand( double flRadians );
// Inverse functions, results in radians: asin and acos of values outside -1..1 are NaN; atan in -pi/2..pi/2.
extern "C" KOVO0_API double V_asind( double flValue );
extern "C" KOVO0_API double V_acosd( double flValue );
extern "C" KOVO0_API double V_atand( double flValue );
// Arc tangent of y / x in radians (-pi..pi), y first; the quadrant comes from both signs.
extern "C" KOVO0_API float V_atan2f( float flY, float flX );

// Remainder of x / y with the quotient truncated toward zero: x - n * y, with the sign of x.
extern "C" KOVO0_API float V_fmodf( float flX, float flY );
extern "C" KOVO0_API double V_fmodd( double flX, double flY );

// flBase raised to flExponent.
extern "C" KOVO0_API float V_powf( float flBase, float flExponent );
// The nearest integral value, halfway cases away from zero (2.5 -> 3, -2.5 -> -3).
extern "C" KOVO0_API float V_roundf( float flValue );
// Logarithms: natural, base 2, base 10 (0 gives -inf, negative values NaN).
extern "C" KOVO0_API float V_logf( float flValue );
extern "C" KOVO0_API float V_log2f( float flValue );
extern "C" KOVO0_API float V_log10f( float flValue );
// e and 2 raised to the argument.
extern "C" KOVO0_API float V_expf( float flValue );
extern "C" KOVO0_API float V_exp2f( float flValue );
