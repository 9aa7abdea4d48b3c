// Scalar math services of the core library.
#pragma once

#include "kovo0/kovo0_base.h"

// Sine and cosine of an angle in radians, single precision.
extern "C" KOVO0_API void V_sincosf( float flRadians, float *pSin, float *pCos );
