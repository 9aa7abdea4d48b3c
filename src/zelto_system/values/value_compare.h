// ZeltoTypedValuesEqual: the one equality of values. The EQ and NE instructions, tag matching, array searches and
// CZeltoVariant::Equals all end here.
//
// Rules to keep:
//  - both values are of the one full type given; arrays take their element type from it;
//  - floats compare with a relative tolerance of 0.001 (at least 0.001 absolute), vectors component by component
//    with an absolute one of 0.001; game time, angles and transforms exactly; NaN equals nothing, and a value
//    equals itself, and an infinity equals only itself;
//  - texts compare ignoring the case of A-Z, sound event names exactly, resource names by hash and type code;
//  - two arrays without block are two empty arrays: equal to each other and to any empty array;
//  - cursor flow values and ids outside -1..30 are never equal.
#pragma once

#include <cmath>

class CZeltoValueFullType;

// The tolerance of floats and vector components, and the floor of the magnitude floats scale it by.
constexpr float ZELTO_VALUE_EQUALITY_TOLERANCE = 0.001f;
constexpr float ZELTO_VALUE_EQUALITY_RELATIVE_FLOOR = 1.0f;

// The float rule: |a - b| <= 0.001 * max( 1, |a|, |b| ) in single precision. An infinite side would make the
// tolerance infinite and every value equal to it, so infinities equal only themselves; NaN equals nothing.
inline bool ZeltoFloatsEqualRelative( float a, float b )
{
	const float flAbsA = std::fabs( a );
	const float flAbsB = std::fabs( b );
	float flMagnitude = flAbsA > flAbsB ? flAbsA : flAbsB;
	if ( flMagnitude < ZELTO_VALUE_EQUALITY_RELATIVE_FLOOR )
		flMagnitude = ZELTO_VALUE_EQUALITY_RELATIVE_FLOOR;
	if ( std::isinf( flMagnitude ) )
		return a == b;
	return a == b || std::fabs( a - b ) <= ZELTO_VALUE_EQUALITY_TOLERANCE * flMagnitude;
}

// The vector component rule: |a - b| <= 0.001; a value equals itself (infinities included), NaN equals nothing.
inline bool ZeltoFloatsEqualAbsolute( float a, float b )
{
	return a == b || std::fabs( a - b ) <= ZELTO_VALUE_EQUALITY_TOLERANCE;
}

bool ZeltoTypedValuesEqual( const CZeltoValueFullType &type, const void *pA, const void *pB );
