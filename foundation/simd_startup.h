// Start-up checks of the module's vector math, the shared math constants and Euler-angle conversion.
#pragma once

#include "kovo0/vector_types.h"

// Three largest finite floats: the marker of "no valid world vector".
extern Vector g_vecInvalidWorldVector;

// Processor check (SSE and SSE2 are required; a processor without them ends the process) and the math constants.
void SimdMath_StaticInit();
// The math constants alone.
void SimdConstants_StaticInit();

// Euler angles in degrees (pitch, yaw, roll) to a quaternion (x, y, z, w), all in float32.
Quaternion QAngleToQuaternion( const QAngle &angles );
