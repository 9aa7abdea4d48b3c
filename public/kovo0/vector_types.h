// Plain float vector, angle and quaternion records used across the engine interfaces.
#pragma once

struct Vector2D
{
	float x, y;
};

struct Vector
{
	float x, y, z;
	constexpr bool operator==( const Vector & ) const = default;
};

struct Vector4D
{
	float x, y, z, w;
};

// Euler angles in degrees: pitch, yaw, roll.
struct QAngle
{
	float x, y, z;
};

struct Quaternion
{
	float x, y, z, w;
};

// A placement: position, uniform scale, orientation.
struct alignas( 16 ) CTransform
{
	Vector m_vPosition;
	float m_flScale;
	Quaternion m_orientation;
};

static_assert( sizeof( Vector2D ) == 8 );
static_assert( sizeof( Vector ) == 12 );
static_assert( sizeof( Vector4D ) == 16 );
static_assert( sizeof( QAngle ) == 12 );
static_assert( sizeof( Quaternion ) == 16 );
static_assert( sizeof( CTransform ) == 32 && alignof( CTransform ) == 16 );
