// The math library's functions of vectors, angles, transforms, colours, game times and texts.
//
// Rules to keep: single precision in the order written (sums of squares run z, y, x); only NormalizeVector widens to
// double, and only for lengths outside [1e-17, 1e17]; RandomWorldPosition draws exactly three numbers, radius first.
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "foundation/simd_startup.h"
#include "kovo0/mathutil.h"
#include "kovo0/random.h"
#include "kovo0/strtools.h"
#include "zelto_system/libraries/mathlib.h"

namespace
{

constexpr float kRadiansToDegrees = 57.2957763671875f;
constexpr float kPi = 3.14159274f;
// The lengths NormalizeVector divides by in single precision.
constexpr float kShortestLength = 1e-17f;
constexpr float kLongestLength = 1e17f;
static_assert( std::bit_cast<uint32_t>( kShortestLength ) == 0x233877AAu && std::bit_cast<uint32_t>( kLongestLength ) == 0x5BB1A2BCu );
// 2 pi and 1 / pi: the azimuth in half turns.
constexpr float kTwoPi = 6.2831855f;
constexpr float kInversePi = 0.31830987f;
static_assert( std::bit_cast<uint32_t>( kTwoPi ) == 0x40C90FDBu && std::bit_cast<uint32_t>( kInversePi ) == 0x3EA2F983u );

Vector Lerp( float flFrac, const Vector &a, const Vector &b )
{
	return Vector{ ( b.x - a.x ) * flFrac + a.x, ( b.y - a.y ) * flFrac + a.y, ( b.z - a.z ) * flFrac + a.z };
}

bool IsValid( const Vector &a, const Vector &invalid )
{
	if ( a.x == invalid.x && a.y == invalid.y && a.z == invalid.z )
		return false;
	return std::isfinite( a.x ) && std::isfinite( a.y ) && std::isfinite( a.z );
}

// Degrees from radians the way MakeAngleFromForwardVector turns them: times 180, then divided by pi, into [0, 360).
float ToPositiveDegrees( float flRadians )
{
	float flDegrees = flRadians * 180.0f / kPi;
	if ( flDegrees < 0.0f )
		flDegrees += 360.0f;
	return flDegrees;
}

// The sine of pi * a by a parabola with one correction term, within about 0.001 of the true value; its cosine from
// the sine, so that (cosine, sine) is of unit length whatever the approximation's error.
void ApproximateSinCos( float a, float &flSine, float &flCosine )
{
	const float flAbs = std::fabs( a );
	const float m = flAbs - 2.0f * std::floor( flAbs / 2.0f ); // |a| in [0, 2)
	const bool bSecondHalf = m >= 1.0f;
	const float g = bSecondHalf ? m - 1.0f : m;
	const float p = 4.0f * g * ( 1.0f - g );
	flSine = p + 0.225f * ( p * p - p );
	if ( std::signbit( a ) != bSecondHalf )
		flSine = -flSine;
	flCosine = std::sqrt( 1.0f - flSine * flSine );
	if ( m >= 0.5f && m <= 1.5f )
		flCosine = -flCosine;
}

} // namespace

// ---- Vectors ----

Vector CZeltoMathlib::LerpVector( float flFrac, Vector vecValueA, Vector vecValueB ) { return Lerp( flFrac, vecValueA, vecValueB ); }

ZeltoWorldVector_t CZeltoMathlib::LerpWorldVector( float flFrac, ZeltoWorldVector_t vecValueA, ZeltoWorldVector_t vecValueB )
{
	return ZeltoWorldVector_t{ Lerp( flFrac, vecValueA, vecValueB ) };
}

ZeltoWorldVector_t CZeltoMathlib::RandomWorldPosition( ZeltoWorldVector_t vCenter, float flMinRadius, float flMaxRadius )
{
	const float r = RandomFloat( flMinRadius, flMaxRadius );
	const float u = RandomFloat( 0.0f, 1.0f );
	const float t = RandomFloat( 0.0f, 1.0f );
	const float c = 2.0f * u - 1.0f; // the direction's z
	const float s = std::sqrt( 1.0f - c * c );
	const float a = t * kTwoPi * kInversePi;
	float flSine, flCosine;
	ApproximateSinCos( a, flSine, flCosine );
	return ZeltoWorldVector_t{ { vCenter.x + r * ( s * flCosine ), vCenter.y + r * ( s * flSine ), vCenter.z + r * c } };
}

bool CZeltoMathlib::IsValidVector( Vector a ) { return IsValid( a, Vector{ FLT_MAX, FLT_MAX, FLT_MAX } ); }
bool CZeltoMathlib::IsValidWorldVector( ZeltoWorldVector_t a ) { return IsValid( a, g_vecInvalidWorldVector ); }
float CZeltoMathlib::LengthVector( Vector a ) { return std::sqrt( a.z * a.z + a.y * a.y + a.x * a.x ); }
float CZeltoMathlib::LengthVector2D( Vector2D a ) { return std::sqrt( a.x * a.x + a.y * a.y ); }

Vector CZeltoMathlib::NormalizeVector( Vector a )
{
	const float flLength = std::sqrt( a.z * a.z + a.y * a.y + a.x * a.x );
	if ( flLength == 0.0f )
		return Vector{ 0.0f, 0.0f, 0.0f };
	if ( ( flLength >= kShortestLength && flLength <= kLongestLength ) || std::isnan( flLength ) )
	{
		const float flInverse = 1.0f / flLength;
		return Vector{ a.x * flInverse, a.y * flInverse, a.z * flInverse };
	}
	// The squares under- or overflowed single precision (or nearly): the same steps in double.
	const double x = a.x, y = a.y, z = a.z;
	const double flInverse = 1.0 / std::sqrt( z * z + y * y + x * x );
	return Vector{ float( x * flInverse ), float( y * flInverse ), float( z * flInverse ) };
}

Vector CZeltoMathlib::CrossProductVector( Vector a, Vector b )
{
	return Vector{ a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

float CZeltoMathlib::DotProductVector( Vector a, Vector b ) { return a.z * b.z + a.y * b.y + a.x * b.x; }
Vector2D CZeltoMathlib::MakeVector2D( float x, float y ) { return Vector2D{ x, y }; }
std::tuple<float, float> CZeltoMathlib::SplitVector2D( Vector2D vecValue ) { return { vecValue.x, vecValue.y }; }
Vector CZeltoMathlib::MakeVector( float x, float y, float z ) { return Vector{ x, y, z }; }
std::tuple<float, float, float> CZeltoMathlib::SplitVector( Vector vecValue ) { return { vecValue.x, vecValue.y, vecValue.z }; }
Vector4D CZeltoMathlib::MakeVector4D( float x, float y, float z, float w ) { return Vector4D{ x, y, z, w }; }

std::tuple<float, float, float, float> CZeltoMathlib::SplitVector4D( Vector4D vecValue )
{
	return { vecValue.x, vecValue.y, vecValue.z, vecValue.w };
}

ZeltoWorldVector_t CZeltoMathlib::MakeWorldVector( float x, float y, float z ) { return ZeltoWorldVector_t{ { x, y, z } }; }

std::tuple<float, float, float> CZeltoMathlib::SplitWorldVector( ZeltoWorldVector_t vecValue )
{
	return { vecValue.x, vecValue.y, vecValue.z };
}

ZeltoWorldVector_t CZeltoMathlib::VectorToWorldVector( Vector vecValue ) { return ZeltoWorldVector_t{ vecValue }; }
Vector CZeltoMathlib::WorldVectorToVector( ZeltoWorldVector_t vecValue ) { return vecValue; }

// ---- Transforms and angles ----

CTransform CZeltoMathlib::MakeTransform( Vector origin, QAngle angle, float flScale )
{
	return CTransform{ origin, flScale, QAngleToQuaternion( angle ) };
}

std::tuple<Vector, QAngle, float> CZeltoMathlib::SplitTransform( const CTransform &transform )
{
	const Quaternion &q = transform.m_orientation;
	const float x = q.x, y = q.y, z = q.z, w = q.w;
	// The matrix terms in homogeneous form: no unit quaternion needed.
	const float fx = w * w + x * x - y * y - z * z;
	const float lx = 2.0f * ( x * y - w * z );
	const float fy = 2.0f * ( x * y + w * z );
	const float ly = w * w - x * x + y * y - z * z;
	const float fz = 2.0f * ( x * z - w * y );
	const float lz = 2.0f * ( y * z + w * x );
	const float uz = w * w - x * x - y * y + z * z;
	return { transform.m_vPosition, RotationMatrixToQAngle( fx, lx, fy, ly, fz, lz, uz ), transform.m_flScale };
}

ZeltoWorldTransform_t CZeltoMathlib::MakeWorldTransform( ZeltoWorldVector_t origin, QAngle angle, float flScale )
{
	return ZeltoWorldTransform_t{ MakeTransform( origin, angle, flScale ) };
}

std::tuple<ZeltoWorldVector_t, QAngle, float> CZeltoMathlib::SplitWorldTransform( const ZeltoWorldTransform_t &transform )
{
	const auto [ origin, angle, flScale ] = SplitTransform( transform );
	return { ZeltoWorldVector_t{ origin }, angle, flScale };
}

QAngle CZeltoMathlib::RotationMatrixToQAngle( float fx, float lx, float fy, float ly, float fz, float lz, float uz )
{
	const float d = std::sqrt( fx * fx + fy * fy );
	float flPitch, flYaw, flRoll;
	if ( d > 0.001f )
	{
		flYaw = V_atan2f( fy, fx );
		flPitch = V_atan2f( -fz, d );
		flRoll = V_atan2f( lz, uz );
	}
	else
	{
		// The forward axis points straight up or down: the yaw comes from the left axis, and there is no roll.
		flYaw = V_atan2f( -lx, ly );
		flPitch = V_atan2f( -fz, d );
		flRoll = 0.0f;
	}
	return QAngle{ flPitch * kRadiansToDegrees, flYaw * kRadiansToDegrees, flRoll * kRadiansToDegrees };
}

QAngle CZeltoMathlib::MakeAngle( float flPitch, float flYaw, float flRoll ) { return QAngle{ flPitch, flYaw, flRoll }; }
std::tuple<float, float, float> CZeltoMathlib::SplitAngle( QAngle angle ) { return { angle.x, angle.y, angle.z }; }

QAngle CZeltoMathlib::MakeAngleFromForwardVector( Vector vForward )
{
	const float x = vForward.x, y = vForward.y, z = vForward.z;
	if ( x == 0.0f && y == 0.0f )
		return QAngle{ z > 0.0f ? 270.0f : 90.0f, 0.0f, 0.0f };
	const float flYaw = ToPositiveDegrees( V_atan2f( y, x ) );
	const float flPitch = ToPositiveDegrees( V_atan2f( -z, std::sqrt( x * x + y * y ) ) );
	return QAngle{ flPitch, flYaw, 0.0f };
}

// ---- Colours, game time, texts ----

Color CZeltoMathlib::MakeColor( int32_t r, int32_t g, int32_t b ) { return Color( uint8_t( r ), uint8_t( g ), uint8_t( b ), 255 ); }

std::tuple<int32_t, int32_t, int32_t> CZeltoMathlib::SplitColor( Color color ) { return { color.r(), color.g(), color.b() }; }

ZeltoGameTime_t CZeltoMathlib::FloatToGameTime( float flFloat ) { return ZeltoGameTime_t{ flFloat }; }
float CZeltoMathlib::GameTimeToFloat( ZeltoGameTime_t flTime ) { return flTime.m_flTime; }

bool CZeltoMathlib::StringsAreEqualCaseSensitive( const CUtlString &a, const CUtlString &b ) { return a.IsEqual_CaseSensitive( b.Get() ); }
int32_t CZeltoMathlib::StringLength( const CUtlString &strValue ) { return V_UnicodeLength( strValue.Get() ); }
