// CZeltoMathlib: the math library graphs call through LIBRARY_INVOKE: numbers, vectors, angles, transforms, colours,
// game times and texts. Each function is a plain C++ function here and one binding record in the library's table,
// whose invoke function reads the arguments in place and writes the results (bound_function.h).
//
// Rules to keep:
//  - ZELTO_MATHLIB_BINDINGS is the one table: record order, names, descriptions (editor texts, kept as they are
//    written, mistakes included), aliases, purity, parameters and results; records, descriptor getters and their
//    declarations are all expanded from it;
//  - every float step is single precision unless a function says double, in the order its comment gives: the
//    results are compared bit for bit, so nothing may be reassociated or contracted (the library is built with
//    floating-point contraction off);
//  - integer arithmetic wraps; no function traps on any input;
//  - only ArcSin, ArcCos and IntegerDivide report (through the execution log), and they return normally after it.
#pragma once

#include <cstdint>
#include <tuple>

#include "kovo0/utlstring.h"
#include "kovo0/vector_types.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/runtime/bound_function.h"
#include "zelto_system/values/schema_glue.h"

// The records, in order. Each row:
//   ZM_ROW( Function, Description, expression alias or nullptr, PURE or IMPURE, invoke: VALUE (the C++ function through
//      ZeltoInvokeValueFunction) or OWN (CZeltoMathlib::Invoke_<Function>), ( arguments ), ( results ) )
// A parameter is ZM_PARAM( name, TYPE ), ZM_ADVANCED( name, TYPE ) (marked MZeltoAdvanced) or ZM_SCALE( name )
// (a float defaulting to 1.0, advanced); TYPE is the value type without its ZVAL_ prefix.
// clang-format off
#define ZELTO_MATHLIB_BINDINGS( ZM_ROW ) \
	ZM_ROW( Sin, "Sine of angle. Input in radians, output in radians", "sin", PURE, VALUE, ( ZM_PARAM( flRadians, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( ArcSin, "Arc Sine of input value. Input must be -1.0, 1.0 range. Output in radians, from -π/2 to π/2", "asin", PURE, VALUE, ( ZM_PARAM( flValue, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( Cos, "Cosine of angle. Input in radians, output in radians", "cos", PURE, VALUE, ( ZM_PARAM( flRadians, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( ArcCos, "Arc Cosine of input value. Input must be -1.0, 1.0 range. Output in radians, from 0 to π", "acos", PURE, VALUE, ( ZM_PARAM( flValue, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( Tan, "Tangent of angle. Input in radians, output in radians", "tan", PURE, VALUE, ( ZM_PARAM( flRadians, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( ArcTan, "Arc Tangent of input value. Input can be any real number. Output in radians, from -π/2 to π/2", "atan", PURE, VALUE, ( ZM_PARAM( flValue, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( Deg2Rad, "Convert degrees (0-180) to radians (0-pi)", "deg2rad", PURE, VALUE, ( ZM_PARAM( flDegrees, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( Rad2Deg, "Convert radians (0-pi) to degrees (0-180)", "rad2deg", PURE, VALUE, ( ZM_PARAM( flRadians, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( Pow, "X to the Y power", "pow", PURE, VALUE, ( ZM_PARAM( flValue, FLOAT ), ZM_PARAM( flExponent, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( MinFloat, "Minimum of two values (float)", "min", PURE, VALUE, ( ZM_PARAM( x, FLOAT ), ZM_PARAM( y, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( MinInt, "Minimum of two values (int)", "min", PURE, VALUE, ( ZM_PARAM( x, INT ), ZM_PARAM( y, INT ) ), ( ZM_PARAM( retval, INT ) ) ) \
	ZM_ROW( MaxFloat, "Maximum of two values (float)", "max", PURE, VALUE, ( ZM_PARAM( x, FLOAT ), ZM_PARAM( y, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( MaxInt, "Maximum of two values (int)", "max", PURE, VALUE, ( ZM_PARAM( x, INT ), ZM_PARAM( y, INT ) ), ( ZM_PARAM( retval, INT ) ) ) \
	ZM_ROW( ClampFloat, "Clamp value to range (float)", "clamp", PURE, VALUE, ( ZM_PARAM( x, FLOAT ), ZM_PARAM( flMin, FLOAT ), ZM_PARAM( flMax, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( ClampInt, "Clamp value to range (int)", "clamp", PURE, VALUE, ( ZM_PARAM( x, INT ), ZM_PARAM( nMin, INT ), ZM_PARAM( nMax, INT ) ), ( ZM_PARAM( retval, INT ) ) ) \
	ZM_ROW( RemapClampedFloat, "Remap and clamp input value from input range to output range (float)", "remap", PURE, VALUE, ( ZM_PARAM( flVal, FLOAT ), ZM_PARAM( flInputA, FLOAT ), ZM_PARAM( flInputB, FLOAT ), ZM_PARAM( flOutputA, FLOAT ), ZM_PARAM( flOutputB, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( LerpFloat, "Returns interpolated value between A and B based on frac 0.0 - 1.0 (float)", "lerp", PURE, VALUE, ( ZM_PARAM( flFrac, FLOAT ), ZM_PARAM( flValueA, FLOAT ), ZM_PARAM( flValueB, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( LerpVector, "Returns interpolated value between A and B based on frac 0.0 - 1.0 (vector)", "lerp", PURE, VALUE, ( ZM_PARAM( flFrac, FLOAT ), ZM_PARAM( vecValueA, VEC3 ), ZM_PARAM( vecValueB, VEC3 ) ), ( ZM_PARAM( retval, VEC3 ) ) ) \
	ZM_ROW( LerpWorldVector, "Returns interpolated value between A and B based on frac 0.0 - 1.0 (world vector)", "lerp", PURE, VALUE, ( ZM_PARAM( flFrac, FLOAT ), ZM_PARAM( vecValueA, VEC3_WORLDSPACE ), ZM_PARAM( vecValueB, VEC3_WORLDSPACE ) ), ( ZM_PARAM( retval, VEC3_WORLDSPACE ) ) ) \
	ZM_ROW( RandomWorldPosition, "Returns a random position centered on vCenter with random min and max radius", "random_position", IMPURE, VALUE, ( ZM_PARAM( vCenter, VEC3_WORLDSPACE ), ZM_PARAM( flMinRadius, FLOAT ), ZM_PARAM( flMaxRadius, FLOAT ) ), ( ZM_PARAM( retval, VEC3_WORLDSPACE ) ) ) \
	ZM_ROW( AbsFloat, "Absolute value (float)", "abs", PURE, VALUE, ( ZM_PARAM( x, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( AbsInt, "Absolute value (int)", "abs", PURE, VALUE, ( ZM_PARAM( x, INT ) ), ( ZM_PARAM( retval, INT ) ) ) \
	ZM_ROW( IntegerDivide, "Integer division - unlike the divide (/) node, this will truncate any remainder (floor) and return an integer.", "idiv", PURE, OWN, ( ZM_PARAM( nNumerator, INT ), ZM_PARAM( nDenominator, INT ) ), ( ZM_PARAM( retval, INT ) ) ) \
	ZM_ROW( RoundFloat, "Round - round float up or down to integer", "round", PURE, VALUE, ( ZM_PARAM( flValue, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( FloorFloat, "Floor - round float down to nearest integer", "floor", PURE, VALUE, ( ZM_PARAM( flValue, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( CeilingFloat, "Ceiling - round float up to nearest integer)", "ceil", PURE, VALUE, ( ZM_PARAM( flValue, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( Pi, "Returns the constant pi (3.14...)", "pi", PURE, VALUE, (), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( Sqrt, "Square root", "sqrt", PURE, VALUE, ( ZM_PARAM( flValue, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( RSqrt, "Reciprocoal square root (1/sqrt)", "rsqrt", PURE, VALUE, ( ZM_PARAM( flValue, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( SqrFloat, "Square", "sqr", PURE, VALUE, ( ZM_PARAM( flValue, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( SqrInt, "Square", "sqr", PURE, VALUE, ( ZM_PARAM( nValue, INT ) ), ( ZM_PARAM( retval, INT ) ) ) \
	ZM_ROW( Frac, "Fractional component (ie. returns 0.34 for 12.34)", "frac", PURE, VALUE, ( ZM_PARAM( flValue, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( Saturate, "Saturate (clamps float between 0 and 1)", "saturate", PURE, VALUE, ( ZM_PARAM( flValue, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( Log, "Natural logarithm (base e)", "log", PURE, VALUE, ( ZM_PARAM( flValue, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( Log2, "Base-2 logarithm", "log2", PURE, VALUE, ( ZM_PARAM( flValue, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( Log10, "Base-10 logarithm", "log10", PURE, VALUE, ( ZM_PARAM( flValue, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( Exp, "Computes e ( 2.71...) raised to a power", nullptr, PURE, VALUE, ( ZM_PARAM( flValue, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( Exp2, "Computes 2 ( 2.71...) raised to a power", nullptr, PURE, VALUE, ( ZM_PARAM( flValue, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( SignFloat, "Returns -1.0 or 0.0 or 1.0 based on the sign of the argument", "sign", PURE, VALUE, ( ZM_PARAM( flValue, FLOAT ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( SignInt, "Returns -1 or 0 or 1 based on the sign of the argument", "sign", PURE, VALUE, ( ZM_PARAM( nValue, INT ) ), ( ZM_PARAM( retval, INT ) ) ) \
	ZM_ROW( IsValidVector, "Returns true if the Vector is valid", nullptr, PURE, VALUE, ( ZM_PARAM( a, VEC3 ) ), ( ZM_PARAM( retval, BOOL ) ) ) \
	ZM_ROW( IsValidWorldVector, "Returns true if the World Vector is valid", nullptr, PURE, VALUE, ( ZM_PARAM( a, VEC3_WORLDSPACE ) ), ( ZM_PARAM( retval, BOOL ) ) ) \
	ZM_ROW( LengthVector, "Length (magnitude) of Vector", "length3d", PURE, VALUE, ( ZM_PARAM( a, VEC3 ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( LengthVector2D, "Length (magnitude) of Vector2D", "length2d", PURE, VALUE, ( ZM_PARAM( a, VEC2 ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( NormalizeVector, "Normalize Vector a", nullptr, PURE, VALUE, ( ZM_PARAM( a, VEC3 ) ), ( ZM_PARAM( retval, VEC3 ) ) ) \
	ZM_ROW( CrossProductVector, "Cross Product of Vector a x Vector b", nullptr, PURE, VALUE, ( ZM_PARAM( a, VEC3 ), ZM_PARAM( b, VEC3 ) ), ( ZM_PARAM( retval, VEC3 ) ) ) \
	ZM_ROW( DotProductVector, "Dot Product of Vector a • Vector b", nullptr, PURE, VALUE, ( ZM_PARAM( a, VEC3 ), ZM_PARAM( b, VEC3 ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( MakeVector2D, "Make a Vector2D from component parts.", nullptr, PURE, VALUE, ( ZM_PARAM( x, FLOAT ), ZM_PARAM( y, FLOAT ) ), ( ZM_PARAM( retval, VEC2 ) ) ) \
	ZM_ROW( SplitVector2D, "Split a Vector2D into component parts.", nullptr, PURE, VALUE, ( ZM_PARAM( vecValue, VEC2 ) ), ( ZM_PARAM( X, FLOAT ), ZM_PARAM( Y, FLOAT ) ) ) \
	ZM_ROW( MakeVector, "Make a Vector from component parts.", nullptr, PURE, VALUE, ( ZM_PARAM( x, FLOAT ), ZM_PARAM( y, FLOAT ), ZM_PARAM( z, FLOAT ) ), ( ZM_PARAM( retval, VEC3 ) ) ) \
	ZM_ROW( SplitVector, "Split a Vector into component parts.", nullptr, PURE, VALUE, ( ZM_PARAM( vecValue, VEC3 ) ), ( ZM_PARAM( X, FLOAT ), ZM_PARAM( Y, FLOAT ), ZM_PARAM( Z, FLOAT ) ) ) \
	ZM_ROW( MakeVector4D, "Make a Vector from component parts.", nullptr, PURE, VALUE, ( ZM_PARAM( x, FLOAT ), ZM_PARAM( y, FLOAT ), ZM_PARAM( z, FLOAT ), ZM_PARAM( w, FLOAT ) ), ( ZM_PARAM( retval, VEC4 ) ) ) \
	ZM_ROW( SplitVector4D, "Split a Vector into component parts.", nullptr, PURE, VALUE, ( ZM_PARAM( vecValue, VEC4 ) ), ( ZM_PARAM( X, FLOAT ), ZM_PARAM( Y, FLOAT ), ZM_PARAM( Z, FLOAT ), ZM_PARAM( W, FLOAT ) ) ) \
	ZM_ROW( MakeWorldVector, "Make a World Vector from component parts.", nullptr, PURE, VALUE, ( ZM_PARAM( x, FLOAT ), ZM_PARAM( y, FLOAT ), ZM_PARAM( z, FLOAT ) ), ( ZM_PARAM( retval, VEC3_WORLDSPACE ) ) ) \
	ZM_ROW( SplitWorldVector, "Split a World Vector into component parts.", nullptr, PURE, VALUE, ( ZM_PARAM( vecValue, VEC3_WORLDSPACE ) ), ( ZM_PARAM( X, FLOAT ), ZM_PARAM( Y, FLOAT ), ZM_PARAM( Z, FLOAT ) ) ) \
	ZM_ROW( MakeTransform, "Make a Transform from component parts.", nullptr, PURE, VALUE, ( ZM_PARAM( origin, VEC3 ), ZM_PARAM( angle, QANGLE ), ZM_SCALE( flScale ) ), ( ZM_PARAM( retval, TRANSFORM ) ) ) \
	ZM_ROW( SplitTransform, "Split a Transform into component parts.", nullptr, PURE, VALUE, ( ZM_PARAM( transform, TRANSFORM ) ), ( ZM_PARAM( Origin, VEC3 ), ZM_PARAM( Angle, QANGLE ), ZM_ADVANCED( Scale, FLOAT ) ) ) \
	ZM_ROW( MakeWorldTransform, "Make a Transform from component parts.", nullptr, PURE, VALUE, ( ZM_PARAM( origin, VEC3_WORLDSPACE ), ZM_PARAM( angle, QANGLE ), ZM_SCALE( flScale ) ), ( ZM_PARAM( retval, TRANSFORM_WORLDSPACE ) ) ) \
	ZM_ROW( SplitWorldTransform, "Split a Transform into component parts.", nullptr, PURE, VALUE, ( ZM_PARAM( transform, TRANSFORM_WORLDSPACE ) ), ( ZM_PARAM( Origin, VEC3_WORLDSPACE ), ZM_PARAM( Angle, QANGLE ), ZM_ADVANCED( Scale, FLOAT ) ) ) \
	ZM_ROW( MakeColor, "Make a Color from component parts", nullptr, PURE, VALUE, ( ZM_PARAM( r, INT ), ZM_PARAM( g, INT ), ZM_PARAM( b, INT ) ), ( ZM_PARAM( retval, COLOR_RGB ) ) ) \
	ZM_ROW( SplitColor, "Split a Color into component parts.", nullptr, PURE, VALUE, ( ZM_PARAM( color, COLOR_RGB ) ), ( ZM_PARAM( R, INT ), ZM_PARAM( G, INT ), ZM_PARAM( B, INT ) ) ) \
	ZM_ROW( MakeAngle, "Make an Angle from component parts", nullptr, PURE, VALUE, ( ZM_PARAM( flPitch, FLOAT ), ZM_PARAM( flYaw, FLOAT ), ZM_PARAM( flRoll, FLOAT ) ), ( ZM_PARAM( retval, QANGLE ) ) ) \
	ZM_ROW( SplitAngle, "Split an Angle into component parts.", nullptr, PURE, VALUE, ( ZM_PARAM( angle, QANGLE ) ), ( ZM_PARAM( Pitch, FLOAT ), ZM_PARAM( Yaw, FLOAT ), ZM_PARAM( Roll, FLOAT ) ) ) \
	ZM_ROW( FloatToGameTime, "Convert from a raw floating-point time to a Game Time that will be saved/loaded appropriately", nullptr, PURE, VALUE, ( ZM_PARAM( flFloat, FLOAT ) ), ( ZM_PARAM( retval, GAMETIME ) ) ) \
	ZM_ROW( GameTimeToFloat, "Convert from a Game Time a raw floating-point time that will NOT fixed up - use with caution!", nullptr, PURE, VALUE, ( ZM_PARAM( flTime, GAMETIME ) ), ( ZM_PARAM( retval, FLOAT ) ) ) \
	ZM_ROW( StringsAreEqualCaseSensitive, "Compare strings with case sensitivity, in contrast to normal string equality which is case-insensitive", nullptr, PURE, VALUE, ( ZM_PARAM( a, STRING ), ZM_PARAM( b, STRING ) ), ( ZM_PARAM( retval, BOOL ) ) ) \
	ZM_ROW( VectorToWorldVector, "Convert from a local-space to a world-space vector", nullptr, PURE, VALUE, ( ZM_PARAM( vecValue, VEC3 ) ), ( ZM_PARAM( retval, VEC3_WORLDSPACE ) ) ) \
	ZM_ROW( WorldVectorToVector, "Convert from a world-space to local-space vector", nullptr, PURE, VALUE, ( ZM_PARAM( vecValue, VEC3_WORLDSPACE ) ), ( ZM_PARAM( retval, VEC3 ) ) ) \
	ZM_ROW( MakeAngleFromForwardVector, "Make an Angle from a Forward Vector", nullptr, PURE, VALUE, ( ZM_PARAM( vForward, VEC3 ) ), ( ZM_PARAM( retval, QANGLE ) ) ) \
	ZM_ROW( StringLength, "Count the number of codepoints in the string (unicode-aware). If you want rendered glyphs, you probably want to consider using Lumora.", nullptr, PURE, VALUE, ( ZM_PARAM( strValue, STRING ) ), ( ZM_PARAM( retval, INT ) ) )
// clang-format on

class CZeltoMathlib
{
public:
	// ---- Scalars ----

	// Radians, through the core library's double-precision functions; the result rounded to float.
	static float Sin( float flRadians );
	static float Cos( float flRadians );
	static float Tan( float flRadians );
	// Arguments outside [-1, 1] are reported, then passed on all the same.
	static float ArcSin( float flValue );
	static float ArcCos( float flValue );
	static float ArcTan( float flValue );
	static float Deg2Rad( float flDegrees ); // 0.017453292 * flDegrees
	static float Rad2Deg( float flRadians ); // 57.2957763671875 * flRadians
	static float Pow( float flValue, float flExponent );
	// x < y ? x : y and x > y ? x : y: a NaN on either side gives y.
	static float MinFloat( float x, float y );
	static int32_t MinInt( int32_t x, int32_t y );
	static float MaxFloat( float x, float y );
	static int32_t MaxInt( int32_t x, int32_t y );
	// The lower bound first: when flMin > flMax the result is flMax.
	static float ClampFloat( float x, float flMin, float flMax );
	static int32_t ClampInt( int32_t x, int32_t nMin, int32_t nMax );
	static float RemapClampedFloat( float flVal, float flInputA, float flInputB, float flOutputA, float flOutputB );
	// ( B - A ) * flFrac + A, unclamped.
	static float LerpFloat( float flFrac, float flValueA, float flValueB );
	static float AbsFloat( float x ); // the sign bit cleared
	static int32_t AbsInt( int32_t x ); // -2147483648 stays itself
	// Truncated toward zero; a zero denominator is reported and gives 0 here (the bound function stores nothing
	// then). -2147483648 / -1 wraps to -2147483648.
	static int32_t IntegerDivide( int32_t nNumerator, int32_t nDenominator );
	static float RoundFloat( float flValue );
	static float FloorFloat( float flValue );
	static float CeilingFloat( float flValue );
	static float Pi();
	static float Sqrt( float flValue );
	static float RSqrt( float flValue ); // 1 / sqrt, exactly divided: 0 gives +inf
	static float SqrFloat( float flValue );
	static int32_t SqrInt( int32_t nValue ); // wraps
	static float Frac( float flValue );      // flValue - floor( flValue )
	static float Saturate( float flValue );  // NaN gives 0
	static float Log( float flValue );
	static float Log2( float flValue );
	static float Log10( float flValue );
	static float Exp( float flValue );
	static float Exp2( float flValue );
	static float SignFloat( float flValue ); // +-0 give +0, NaN gives 1
	static int32_t SignInt( int32_t nValue );

	// ---- Vectors ----

	static Vector LerpVector( float flFrac, Vector vecValueA, Vector vecValueB );
	static ZeltoWorldVector_t LerpWorldVector( float flFrac, ZeltoWorldVector_t vecValueA, ZeltoWorldVector_t vecValueB );
	// A point at a radius drawn from [flMinRadius, flMaxRadius] around vCenter, in a direction spread evenly over
	// the sphere; three draws of the core library's random stream.
	static ZeltoWorldVector_t RandomWorldPosition( ZeltoWorldVector_t vCenter, float flMinRadius, float flMaxRadius );
	// False for the "not set" marker (three FLT_MAX), else whether all three components are finite.
	static bool IsValidVector( Vector a );
	static bool IsValidWorldVector( ZeltoWorldVector_t a );
	static float LengthVector( Vector a );
	static float LengthVector2D( Vector2D a );
	// Single precision, with a double-precision fallback for lengths below 1e-17 or above 1e17.
	static Vector NormalizeVector( Vector a );
	static Vector CrossProductVector( Vector a, Vector b );
	static float DotProductVector( Vector a, Vector b );
	static Vector2D MakeVector2D( float x, float y );
	static std::tuple<float, float> SplitVector2D( Vector2D vecValue );
	static Vector MakeVector( float x, float y, float z );
	static std::tuple<float, float, float> SplitVector( Vector vecValue );
	static Vector4D MakeVector4D( float x, float y, float z, float w );
	static std::tuple<float, float, float, float> SplitVector4D( Vector4D vecValue );
	static ZeltoWorldVector_t MakeWorldVector( float x, float y, float z );
	static std::tuple<float, float, float> SplitWorldVector( ZeltoWorldVector_t vecValue );
	static ZeltoWorldVector_t VectorToWorldVector( Vector vecValue );
	static Vector WorldVectorToVector( ZeltoWorldVector_t vecValue );

	// ---- Transforms and angles ----

	// The orientation is QAngleToQuaternion( angle ), as it comes.
	static CTransform MakeTransform( Vector origin, QAngle angle, float flScale );
	// The angle from the quaternion through its rotation matrix in homogeneous form (its length does not matter).
	static std::tuple<Vector, QAngle, float> SplitTransform( const CTransform &transform );
	static ZeltoWorldTransform_t MakeWorldTransform( ZeltoWorldVector_t origin, QAngle angle, float flScale );
	static std::tuple<ZeltoWorldVector_t, QAngle, float> SplitWorldTransform( const ZeltoWorldTransform_t &transform );
	static QAngle MakeAngle( float flPitch, float flYaw, float flRoll );
	static std::tuple<float, float, float> SplitAngle( QAngle angle );
	// Pitch and yaw in [0, 360), roll 0; straight up is pitch 270, straight down (and no direction) 90.
	static QAngle MakeAngleFromForwardVector( Vector vForward );
	// Pitch, yaw, roll in degrees of the rotation whose forward column is (fx, fy, fz), whose left column has the
	// x, y and z terms lx, ly, lz and whose up column the z term uz.
	static QAngle RotationMatrixToQAngle( float fx, float lx, float fy, float ly, float fz, float lz, float uz );

	// ---- Colours, game time, texts ----

	// The low 8 bits of each channel, alpha 255.
	static Color MakeColor( int32_t r, int32_t g, int32_t b );
	static std::tuple<int32_t, int32_t, int32_t> SplitColor( Color color );
	static ZeltoGameTime_t FloatToGameTime( float flFloat );
	static float GameTimeToFloat( ZeltoGameTime_t flTime );
	// A null text is the empty text.
	static bool StringsAreEqualCaseSensitive( const CUtlString &a, const CUtlString &b );
	static int32_t StringLength( const CUtlString &strValue ); // code points

	// ---- Bindings ----

	// The invoke functions of the OWN rows.
	static int32_t Invoke_IntegerDivide( CBaseZeltoGraphInstance *pInstance, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
		CZeltoArgumentFrame *pArguments, uint64_t nMovableMask, CZeltoArgumentFrame *pResults );

	// The descriptor getters of every record: GetArgs_<Function> and GetOutputs_<Function>.
#define ZELTO_MATHLIB_DECLARE_GETTERS( Function, ... )  \
	static ZeltoBindingParamList_t GetArgs_##Function(); \
	static ZeltoBindingParamList_t GetOutputs_##Function();
	ZELTO_MATHLIB_BINDINGS( ZELTO_MATHLIB_DECLARE_GETTERS )
#undef ZELTO_MATHLIB_DECLARE_GETTERS

	// The record table, in table order.
	static const ZeltoFunctionBinding_t *GetBindings();
	static int32_t GetBindingCount();
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoMathlib );

// The library's unit initialiser: the shared invalid-vector constant once per module, then the library's node at the
// head of the binding registration list (domain "BaseDomain", class "CZeltoMathlib").
void ZeltoMathlib_Register();
