// The math library's functions of plain numbers.
//
// Rules to keep: single precision in the order written (a < b ? p : q picks q when either side is NaN, which is what
// the NaN behaviour of Min, Max, Clamp, Saturate and Remap rests on); integer arithmetic goes through uint32_t where
// it may overflow, so it wraps instead of being undefined.
#include <bit>
#include <cmath>
#include <cstdint>

#include "kovo0/mathutil.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/libraries/mathlib.h"

namespace
{

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.2957763671875f; // one unit in the last place below the float nearest 180 / pi
constexpr float kPi = 3.14159274f;
static_assert( std::bit_cast<uint32_t>( kDegreesToRadians ) == 0x3C8EFA35u );
static_assert( std::bit_cast<uint32_t>( kRadiansToDegrees ) == 0x42652EE0u );
static_assert( std::bit_cast<uint32_t>( kPi ) == 0x40490FDBu );

// Out of range is outside [-1, 1]; NaN is not reported.
void ReportOutsideUnitRange( float flValue, const char *pszMessage )
{
	if ( flValue < -1.0f || flValue > 1.0f )
		ZeltoReportExecError( "%s", pszMessage );
}

void ReportDivideByZero()
{
	ZeltoReportExecError( "Divide by zero!" );
}

} // namespace

float CZeltoMathlib::Sin( float flRadians ) { return float( V_sind( double( flRadians ) ) ); }
float CZeltoMathlib::Cos( float flRadians ) { return float( V_cosd( double( flRadians ) ) ); }
float CZeltoMathlib::Tan( float flRadians ) { return float( V_tand( double( flRadians ) ) ); }

float CZeltoMathlib::ArcSin( float flValue )
{
	ReportOutsideUnitRange( flValue, "ArcSin input out of range (-1, 1)" );
	return float( V_asind( double( flValue ) ) );
}

float CZeltoMathlib::ArcCos( float flValue )
{
	ReportOutsideUnitRange( flValue, "ArcCos input out of range (-1, 1)" );
	return float( V_acosd( double( flValue ) ) );
}

float CZeltoMathlib::ArcTan( float flValue ) { return float( V_atand( double( flValue ) ) ); }
float CZeltoMathlib::Deg2Rad( float flDegrees ) { return kDegreesToRadians * flDegrees; }
float CZeltoMathlib::Rad2Deg( float flRadians ) { return kRadiansToDegrees * flRadians; }
float CZeltoMathlib::Pow( float flValue, float flExponent ) { return V_powf( flValue, flExponent ); }

float CZeltoMathlib::MinFloat( float x, float y ) { return x < y ? x : y; }
int32_t CZeltoMathlib::MinInt( int32_t x, int32_t y ) { return x < y ? x : y; }
float CZeltoMathlib::MaxFloat( float x, float y ) { return x > y ? x : y; }
int32_t CZeltoMathlib::MaxInt( int32_t x, int32_t y ) { return x > y ? x : y; }

float CZeltoMathlib::ClampFloat( float x, float flMin, float flMax )
{
	const float t = x > flMin ? x : flMin;
	return t < flMax ? t : flMax;
}

int32_t CZeltoMathlib::ClampInt( int32_t x, int32_t nMin, int32_t nMax )
{
	const int32_t t = x > nMin ? x : nMin;
	return t < nMax ? t : nMax;
}

float CZeltoMathlib::RemapClampedFloat( float flVal, float flInputA, float flInputB, float flOutputA, float flOutputB )
{
	// An empty input range divides nothing: a step at its one point.
	if ( flInputA == flInputB )
		return flVal - flInputB >= 0.0f ? flOutputB : flOutputA;
	float t = ( flVal - flInputA ) / ( flInputB - flInputA );
	t = t > 0.0f ? t : 0.0f;
	t = t < 1.0f ? t : 1.0f;
	return ( flOutputB - flOutputA ) * t + flOutputA;
}

float CZeltoMathlib::LerpFloat( float flFrac, float flValueA, float flValueB ) { return ( flValueB - flValueA ) * flFrac + flValueA; }

float CZeltoMathlib::AbsFloat( float x ) { return std::bit_cast<float>( std::bit_cast<uint32_t>( x ) & 0x7FFFFFFFu ); }
int32_t CZeltoMathlib::AbsInt( int32_t x ) { return x >= 0 ? x : int32_t( 0u - uint32_t( x ) ); }

int32_t CZeltoMathlib::IntegerDivide( int32_t nNumerator, int32_t nDenominator )
{
	if ( nDenominator == 0 )
	{
		ReportDivideByZero();
		return 0;
	}
	// The one quotient that does not fit: it wraps like every other integer operation here.
	if ( nDenominator == -1 )
		return int32_t( 0u - uint32_t( nNumerator ) );
	return nNumerator / nDenominator;
}

int32_t CZeltoMathlib::Invoke_IntegerDivide( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *, const ZeltoHostInterfaceSet_t *,
	CZeltoArgumentFrame *pArguments, uint64_t, CZeltoArgumentFrame *pResults )
{
	const void *pNumerator = pArguments->GetArgumentValue( 0 );
	const void *pDenominator = pArguments->GetArgumentValue( 1 );
	if ( !pNumerator || !pDenominator )
		return ZELTO_INVOKE_ARGUMENT_MISSING;
	const int32_t nNumerator = *static_cast<const int32_t *>( pNumerator );
	const int32_t nDenominator = *static_cast<const int32_t *>( pDenominator );
	// The result is prepared either way; a zero denominator leaves whatever its storage holds (a fresh one holds 0).
	const ZeltoBindingParamList_t outputs = GetOutputs_IntegerDivide();
	void *pResult = pResults->PrepareReturnValue( outputs.m_pParams[ 0 ].m_Name, outputs.m_pParams[ 0 ].m_Type );
	if ( nDenominator == 0 )
		ReportDivideByZero();
	else
		*static_cast<int32_t *>( pResult ) = IntegerDivide( nNumerator, nDenominator );
	return ZELTO_INVOKE_OK;
}

float CZeltoMathlib::RoundFloat( float flValue ) { return V_roundf( flValue ); }
float CZeltoMathlib::FloorFloat( float flValue ) { return std::floor( flValue ); }
float CZeltoMathlib::CeilingFloat( float flValue ) { return std::ceil( flValue ); }
float CZeltoMathlib::Pi() { return kPi; }
float CZeltoMathlib::Sqrt( float flValue ) { return std::sqrt( flValue ); }
float CZeltoMathlib::RSqrt( float flValue ) { return 1.0f / std::sqrt( flValue ); }
float CZeltoMathlib::SqrFloat( float flValue ) { return flValue * flValue; }
int32_t CZeltoMathlib::SqrInt( int32_t nValue ) { return int32_t( uint32_t( nValue ) * uint32_t( nValue ) ); }
float CZeltoMathlib::Frac( float flValue ) { return flValue - std::floor( flValue ); }

float CZeltoMathlib::Saturate( float flValue )
{
	const float t = flValue > 0.0f ? flValue : 0.0f;
	return t < 1.0f ? t : 1.0f;
}

float CZeltoMathlib::Log( float flValue ) { return V_logf( flValue ); }
float CZeltoMathlib::Log2( float flValue ) { return V_log2f( flValue ); }
float CZeltoMathlib::Log10( float flValue ) { return V_log10f( flValue ); }
float CZeltoMathlib::Exp( float flValue ) { return V_expf( flValue ); }
float CZeltoMathlib::Exp2( float flValue ) { return V_exp2f( flValue ); }

float CZeltoMathlib::SignFloat( float flValue )
{
	if ( flValue < 0.0f )
		return -1.0f;
	return flValue == 0.0f ? 0.0f : 1.0f;
}

int32_t CZeltoMathlib::SignInt( int32_t nValue ) { return nValue == 0 ? 0 : ( nValue < 0 ? -1 : 1 ); }
