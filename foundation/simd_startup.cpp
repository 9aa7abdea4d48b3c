/*
 * Sets the shared invalid-position vector, checks the processor for SSE and SSE2, and converts
 * angles in degrees to quaternions. Either startup function may run first or repeatedly, as flags
 * make later calls skip finished work.
 */
#include "foundation/simd_startup.h"

#include <cfloat>

#include "kovo0/dbg.h"
#include "kovo0/mathutil.h"
#include "kovo0/platform.h"

Vector g_vecInvalidWorldVector;

namespace
{
// One guard shared by every initialiser that sets the math constants: the first to run sets them.
bool s_bMathConstantsInitialised = false;
// Separate from the constants' flag, because SimdConstants_StaticInit sets those without checking
// the processor.
bool s_bProcessorChecked = false;

void InitMathConstants()
{
	if ( s_bMathConstantsInitialised )
		return;
	g_vecInvalidWorldVector = Vector{ FLT_MAX, FLT_MAX, FLT_MAX };
	s_bMathConstantsInitialised = true;
}
} // namespace

void SimdMath_StaticInit()
{
	InitMathConstants();
	if ( s_bProcessorChecked )
		return;
	const CPUInformation &cpu = GetCPUInformation();
	if ( !cpu.m_bSSE || !cpu.m_bSSE2 )
		Plat_FatalError( "SSE and SSE2 are required." );
	s_bProcessorChecked = true;
}

void SimdConstants_StaticInit() { InitMathConstants(); }

// Quaternions use half angles: (0, 90, 0) gives sy = cy = 0.7071, so the result is x = y = 0, z =
// w = 0.7071.
Quaternion QAngleToQuaternion( const QAngle &angles )
{
	constexpr float kHalfDegreesToRadians = 0.008726646f; // pi / 360
	float sp, cp, sy, cy, sr, cr;
	V_sincosf( angles.x * kHalfDegreesToRadians, &sp, &cp );
	V_sincosf( angles.y * kHalfDegreesToRadians, &sy, &cy );
	V_sincosf( angles.z * kHalfDegreesToRadians, &sr, &cr );
	Quaternion q;
	q.x = sr * cp * cy - cr * sp * sy;
	q.y = cr * sp * cy + sr * cp * sy;
	q.z = cr * cp * sy - sr * sp * cy;
	q.w = cr * cp * cy + sr * sp * sy;
	return q;
}
