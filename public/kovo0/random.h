// The core library's shared random stream. Thread-safe; seedable so that tests can reproduce a run.
//
// The stream starts from a seed taken from the operating system; RandomSeed restarts it, and the same seed always
// gives the same sequence of results (on every platform: the generator and the range mapping are the library's own).
#pragma once

#include "kovo0/kovo0_base.h"

extern "C" KOVO0_API void RandomSeed( uint32_t nSeed );

// A uniformly drawn integer from nMin to nMax, both included. nMin > nMax swaps the bounds; the full 32-bit range
// is allowed.
extern "C" KOVO0_API int RandomInt( int nMin, int nMax );

// A uniformly drawn float between the two bounds, in either order: from the smaller (included) to the larger
// (reached only through rounding). Equal bounds give that value; a NaN bound gives NaN, an infinite one that
// infinity or NaN.
extern "C" KOVO0_API float RandomFloat( float flMin = 0.0f, float flMax = 1.0f );
