// Scalar math services.
#include <cmath>

#include "kovo0/mathutil.h"

extern "C" KOVO0_API void V_sincosf( float flRadians, float *pSin, float *pCos )
{
	*pSin = sinf( flRadians );
	*pCos = cosf( flRadians );
}
