// The math library's functions of plain numbers, called through their records' invoke functions with argument
// frames: exact results (bit patterns for floats) on tables of inputs with the signed zeros, infinities and NaNs
// where the rules decide them, integer wrap-around, and the three functions that report.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "libraries/mathlib_testing.h"
#include "testkit.h"
#include "zelto_system/diagnostics/exec_log.h"

namespace
{

using namespace mathlib_testing;

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr uint32_t kPlusZero = 0x00000000u, kMinusZero = 0x80000000u, kPlusInf = 0x7F800000u, kMinusInf = 0xFF800000u;
constexpr uint32_t kOne = 0x3F800000u, kMinusOne = 0xBF800000u;
constexpr uint32_t kAnyNaN = 0xFFFFFFFFu; // stands for "some NaN" in the tables
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min(), kIntMax = std::numeric_limits<int32_t>::max();

struct FloatCase
{
	const char *m_pszFunction;
	std::vector<float> m_Args;
	uint32_t m_nExpected; // the result's bits, or kAnyNaN
};

std::string Describe( const FloatCase &c )
{
	std::string text = c.m_pszFunction;
	for ( float fl : c.m_Args )
		text += " " + std::to_string( fl ) + "(" + std::to_string( Bits( fl ) ) + ")";
	return text;
}

const FloatCase kFloatCases[] = {
	// Radians in and out: pi/2 as a float is not taken for degrees.
	{ "Sin", { 1.5707964f }, kOne },
	{ "Sin", { -0.0f }, kMinusZero },
	{ "Cos", { 0.0f }, kOne },
	{ "Tan", { 0.7853982f }, kOne },
	{ "Sin", { kInf }, kAnyNaN },
	{ "ArcSin", { 1.0f }, 0x3FC90FDBu },
	{ "ArcSin", { 1.5f }, kAnyNaN }, // the core library's result for the unclamped argument
	{ "ArcCos", { -1.0f }, 0x40490FDBu },
	{ "ArcTan", { kInf }, 0x3FC90FDBu },
	// The conversion factors: radians to degrees is one unit in the last place below the float nearest 180 / pi.
	{ "Deg2Rad", { 180.0f }, 0x40490FDBu },
	{ "Rad2Deg", { 1.0f }, 0x42652EE0u },
	{ "Rad2Deg", { 3.14159274f }, 0x43340000u }, // exactly 180
	{ "Pow", { 2.0f, 10.0f }, 0x44800000u },
	{ "Pow", { 0.0f, -1.0f }, kPlusInf },
	// x < y ? x : y: a NaN on either side gives the second argument, and so do two zeros.
	{ "MinFloat", { 1.0f, kNaN }, kAnyNaN },
	{ "MinFloat", { kNaN, 1.0f }, kOne },
	{ "MinFloat", { -0.0f, 0.0f }, kPlusZero },
	{ "MinFloat", { 0.0f, -0.0f }, kMinusZero },
	{ "MinFloat", { -kInf, 3.0f }, kMinusInf },
	{ "MaxFloat", { 1.0f, kNaN }, kAnyNaN },
	{ "MaxFloat", { kNaN, 1.0f }, kOne },
	{ "MaxFloat", { 2.0f, kInf }, kPlusInf },
	// The lower bound first: an upside-down range gives its upper bound.
	{ "ClampFloat", { 5.0f, 10.0f, 0.0f }, kPlusZero },
	{ "ClampFloat", { 0.5f, 0.0f, 1.0f }, 0x3F000000u },
	{ "ClampFloat", { kNaN, 0.0f, 1.0f }, kPlusZero },
	{ "ClampFloat", { 5.0f, 0.0f, kNaN }, kAnyNaN },
	{ "ClampFloat", { -kInf, -1.0f, 1.0f }, kMinusOne },
	// An empty input range is a step; otherwise the fraction is clamped before it is mapped.
	{ "RemapClampedFloat", { 3.0f, 2.0f, 2.0f, 10.0f, 20.0f }, 0x41A00000u },
	{ "RemapClampedFloat", { 1.0f, 2.0f, 2.0f, 10.0f, 20.0f }, 0x41200000u },
	{ "RemapClampedFloat", { 2.0f, 2.0f, 2.0f, 10.0f, 20.0f }, 0x41A00000u },
	{ "RemapClampedFloat", { kNaN, 2.0f, 2.0f, 10.0f, 20.0f }, 0x41200000u },
	{ "RemapClampedFloat", { 15.0f, 0.0f, 10.0f, 0.0f, 1.0f }, kOne },
	{ "RemapClampedFloat", { 3.0f, 0.0f, 10.0f, 0.0f, 1.0f }, 0x3E99999Au },
	{ "RemapClampedFloat", { 2.0f, 10.0f, 0.0f, 0.0f, 1.0f }, 0x3F4CCCCDu }, // backwards
	{ "RemapClampedFloat", { kNaN, 0.0f, 10.0f, 5.0f, 7.0f }, 0x40A00000u },
	// ( B - A ) * frac + A, unclamped.
	{ "LerpFloat", { 2.0f, 0.0f, 10.0f }, 0x41A00000u },
	{ "LerpFloat", { 0.1f, 1.0f, 2.0f }, 0x3F8CCCCDu },
	{ "LerpFloat", { -1.0f, 0.0f, 10.0f }, 0xC1200000u },
	{ "AbsFloat", { -0.0f }, kPlusZero },
	{ "AbsFloat", { -kInf }, kPlusInf },
	{ "AbsFloat", { FromBits( 0xFFC00001u ) }, 0x7FC00001u }, // the sign bit alone is cleared, the payload stays
	// Rounding: halfway cases away from zero (the core library's rule), signed zeros kept.
	{ "RoundFloat", { 2.5f }, 0x40400000u },
	{ "RoundFloat", { -2.5f }, 0xC0400000u },
	{ "RoundFloat", { -0.4f }, kMinusZero },
	{ "FloorFloat", { -0.5f }, kMinusOne },
	{ "FloorFloat", { 3.0f }, 0x40400000u },
	{ "CeilingFloat", { -0.5f }, kMinusZero },
	{ "CeilingFloat", { 0.25f }, kOne },
	{ "Pi", {}, 0x40490FDBu },
	{ "Sqrt", { 2.0f }, 0x3FB504F3u },
	{ "Sqrt", { -0.0f }, kMinusZero },
	{ "Sqrt", { -1.0f }, kAnyNaN },
	{ "Sqrt", { kInf }, kPlusInf },
	{ "RSqrt", { 0.0f }, kPlusInf },
	{ "RSqrt", { -0.0f }, kMinusInf },
	{ "RSqrt", { 2.0f }, 0x3F3504F3u },
	{ "RSqrt", { kInf }, kPlusZero },
	{ "RSqrt", { -4.0f }, kAnyNaN },
	{ "SqrFloat", { -3.0f }, 0x41100000u },
	{ "SqrFloat", { 1e20f }, kPlusInf },
	// The value minus its floor.
	{ "Frac", { -1.25f }, 0x3F400000u },
	{ "Frac", { 12.5f }, 0x3F000000u },
	{ "Frac", { 12.34f }, 0x3EAE1480u },
	{ "Frac", { -3.0f }, kPlusZero },
	{ "Frac", { kInf }, kAnyNaN },
	{ "Saturate", { kNaN }, kPlusZero },
	{ "Saturate", { 2.0f }, kOne },
	{ "Saturate", { -3.0f }, kPlusZero },
	{ "Saturate", { -0.0f }, kPlusZero },
	{ "Saturate", { 0.25f }, 0x3E800000u },
	{ "Log", { 1.0f }, kPlusZero },
	{ "Log", { 0.0f }, kMinusInf },
	{ "Log2", { 8.0f }, 0x40400000u },
	{ "Log10", { 1000.0f }, 0x40400000u },
	{ "Exp", { 0.0f }, kOne },
	{ "Exp", { -kInf }, kPlusZero },
	{ "Exp2", { 10.0f }, 0x44800000u },
	// Zeros of either sign give +0, a NaN 1.
	{ "SignFloat", { -0.0f }, kPlusZero },
	{ "SignFloat", { 0.0f }, kPlusZero },
	{ "SignFloat", { kNaN }, kOne },
	{ "SignFloat", { -5.0f }, kMinusOne },
	{ "SignFloat", { FromBits( 1 ) }, kOne },
	{ "SignFloat", { -kInf }, kMinusOne },
};

struct IntCase
{
	const char *m_pszFunction;
	std::vector<int32_t> m_Args;
	int32_t m_nExpected;
};

const IntCase kIntCases[] = {
	{ "MinInt", { -3, 2 }, -3 },
	{ "MinInt", { kIntMax, kIntMin }, kIntMin },
	{ "MaxInt", { -3, 2 }, 2 },
	{ "ClampInt", { 5, 10, 0 }, 0 },
	{ "ClampInt", { kIntMin, -5, 5 }, -5 },
	{ "ClampInt", { 3, -5, 5 }, 3 },
	{ "AbsInt", { -7 }, 7 },
	{ "AbsInt", { kIntMin }, kIntMin },
	{ "AbsInt", { kIntMax }, kIntMax },
	{ "SqrInt", { -12 }, 144 },
	{ "SqrInt", { 65536 }, 0 },
	{ "SqrInt", { 46341 }, -2147479015 },
	{ "SignInt", { -5 }, -1 },
	{ "SignInt", { 0 }, 0 },
	{ "SignInt", { kIntMax }, 1 },
	{ "SignInt", { kIntMin }, -1 },
	// Truncated toward zero; the one quotient beyond 32 bits wraps.
	{ "IntegerDivide", { 7, 2 }, 3 },
	{ "IntegerDivide", { -7, 2 }, -3 },
	{ "IntegerDivide", { 7, -2 }, -3 },
	{ "IntegerDivide", { kIntMin, 1 }, kIntMin },
	{ "IntegerDivide", { kIntMin, -1 }, kIntMin },
	{ "IntegerDivide", { kIntMax, -1 }, -kIntMax },
};

// An execution log that keeps what it is told, current while it lives.
class RecordingLog final : public IZeltoExecLog
{
public:
	RecordingLog() { ZeltoPushExecutionContext( this, &m_pPrevious ); }
	~RecordingLog() { ZeltoPopExecutionContext( this, m_pPrevious ); }
	void LogWarning( const char *pFormat, ... ) override
	{
		va_list args;
		va_start( args, pFormat );
		Keep( "warning ", pFormat, args );
		va_end( args );
	}
	void LogError( const char *pFormat, ... ) override
	{
		va_list args;
		va_start( args, pFormat );
		Keep( "error ", pFormat, args );
		va_end( args );
	}
	std::vector<std::string> m_Lines;

private:
	void Keep( const char *pszKind, const char *pFormat, va_list args )
	{
		char text[ 256 ];
		vsnprintf( text, sizeof( text ), pFormat, args );
		m_Lines.push_back( std::string( pszKind ) + text );
	}
	IZeltoExecLog *m_pPrevious = nullptr;
};

std::vector<CZeltoVariant> Floats( const std::vector<float> &values )
{
	std::vector<CZeltoVariant> args;
	for ( float fl : values )
		args.push_back( Float( fl ) );
	return args;
}

} // namespace

TEST( MathlibScalars, FloatFunctionsGiveTheirExactResults )
{
	for ( const FloatCase &c : kFloatCases )
	{
		SCOPED_TRACE( Describe( c ) );
		testkit::LogCapture log; // ArcSin of 1.5 reports; that is looked at below
		const MathCall_t call = CallMath( c.m_pszFunction, Floats( c.m_Args ) );
		EXPECT_EQ( call.m_nCode, ZELTO_INVOKE_OK );
		ASSERT_EQ( call.m_Results.size(), 1u );
		EXPECT_EQ( call.m_Names[ 0 ], "retval" );
		ASSERT_EQ( call.Type( 0 ), ZVAL_FLOAT );
		if ( c.m_nExpected == kAnyNaN )
			EXPECT_TRUE( std::isnan( call.GetFloat() ) ) << std::hex << Bits( call.GetFloat() );
		else
			EXPECT_EQ( Bits( call.GetFloat() ), c.m_nExpected ) << call.GetFloat();
	}
}

TEST( MathlibScalars, IntegerFunctionsWrapAndNeverTrap )
{
	for ( const IntCase &c : kIntCases )
	{
		std::vector<CZeltoVariant> args;
		std::string text = c.m_pszFunction;
		for ( int32_t n : c.m_Args )
		{
			args.push_back( Int( n ) );
			text += " " + std::to_string( n );
		}
		SCOPED_TRACE( text );
		const MathCall_t call = CallMath( c.m_pszFunction, args );
		EXPECT_EQ( call.m_nCode, ZELTO_INVOKE_OK );
		ASSERT_EQ( call.Type( 0 ), ZVAL_INT );
		EXPECT_EQ( call.Get<int32_t>( 0 ), c.m_nExpected );
	}
}

TEST( MathlibScalars, TheCFunctionsAreWhatTheRecordsCall )
{
	// The direct forms the library offers C++ callers agree with the invoke functions (a few spot checks).
	EXPECT_EQ( Bits( CZeltoMathlib::Rad2Deg( 1.0f ) ), 0x42652EE0u );
	EXPECT_EQ( Bits( CZeltoMathlib::RemapClampedFloat( 3.0f, 0.0f, 10.0f, 0.0f, 1.0f ) ), 0x3E99999Au );
	EXPECT_EQ( CZeltoMathlib::SqrInt( 65536 ), 0 );
	testkit::LogCapture log;
	EXPECT_EQ( CZeltoMathlib::IntegerDivide( 7, 0 ), 0 );
	EXPECT_TRUE( log.Contains( "Divide by zero!" ) );
}

TEST( MathlibScalars, ArcSinAndArcCosReportArgumentsOutsideTheUnitRange )
{
	struct Case
	{
		const char *m_pszFunction;
		float m_flValue;
		const char *m_pszReport; // null: nothing
	} cases[] = {
		{ "ArcSin", 1.5f, "ArcSin input out of range (-1, 1)" },
		{ "ArcSin", -1.0000001f, "ArcSin input out of range (-1, 1)" },
		{ "ArcSin", 1.0f, nullptr },
		{ "ArcSin", -1.0f, nullptr },
		{ "ArcSin", kNaN, nullptr },
		{ "ArcCos", -kInf, "ArcCos input out of range (-1, 1)" },
		{ "ArcCos", 0.5f, nullptr },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( std::string( c.m_pszFunction ) + " " + std::to_string( c.m_flValue ) );
		// With no execution log: the message, then a line break, both at severity 3 on "Zelto".
		{
			testkit::LogCapture log;
			const MathCall_t call = CallMath( c.m_pszFunction, { Float( c.m_flValue ) } );
			EXPECT_EQ( call.m_nCode, ZELTO_INVOKE_OK );
			const std::vector<testkit::CapturedRecord> records = log.OnChannel( "Zelto" );
			if ( !c.m_pszReport )
			{
				EXPECT_TRUE( records.empty() ) << log.AllText();
				continue;
			}
			ASSERT_EQ( records.size(), 2u ) << log.AllText();
			EXPECT_EQ( records[ 0 ].m_Text, c.m_pszReport );
			EXPECT_EQ( records[ 1 ].m_Text, "\n" );
			EXPECT_EQ( records[ 0 ].m_nSeverity, LS_ERROR );
			EXPECT_EQ( records[ 1 ].m_nSeverity, LS_ERROR );
			// The result is the core library's for the unclamped argument.
			EXPECT_TRUE( std::isnan( call.GetFloat() ) );
		}
		// With one: its error operation alone.
		testkit::LogCapture log;
		RecordingLog exec;
		CallMath( c.m_pszFunction, { Float( c.m_flValue ) } );
		EXPECT_EQ( exec.m_Lines, std::vector<std::string>{ std::string( "error " ) + c.m_pszReport } );
		EXPECT_TRUE( log.OnChannel( "Zelto" ).empty() );
	}
}

TEST( MathlibScalars, ADivisionByZeroIsReportedAndStoresNoQuotient )
{
	testkit::LogCapture log;
	RecordingLog exec;
	// A fresh result: the prepared default, 0.
	const MathCall_t fresh = CallMath( "IntegerDivide", { Int( 7 ), Int( 0 ) } );
	EXPECT_EQ( fresh.m_nCode, ZELTO_INVOKE_OK );
	ASSERT_EQ( fresh.m_Results.size(), 1u );
	EXPECT_EQ( fresh.m_Names[ 0 ], "retval" );
	EXPECT_EQ( fresh.Type( 0 ), ZVAL_INT );
	EXPECT_EQ( fresh.Get<int32_t>( 0 ), 0 );
	EXPECT_EQ( exec.m_Lines, std::vector<std::string>{ "error Divide by zero!" } );

	// A result bound to the caller's storage keeps what it held; a division writes there.
	const ZeltoBindingParamList_t args = CZeltoMathlib::GetArgs_IntegerDivide(), results = CZeltoMathlib::GetOutputs_IntegerDivide();
	const int32_t numerator = 9, zero = 0, three = 3;
	int32_t nDestination = 42;
	CZeltoArgumentFrame inputs, outputs;
	inputs.SetSignature( &args );
	outputs.SetSignature( &results );
	inputs.EnsureArgumentCount( 1 );
	inputs.BindArgumentToStorage( 0, CZeltoValueFullType( ZVAL_INT ), const_cast<int32_t *>( &numerator ) );
	inputs.BindArgumentToStorage( 1, CZeltoValueFullType( ZVAL_INT ), const_cast<int32_t *>( &zero ) );
	outputs.EnsureArgumentCount( 0 );
	outputs.BindArgumentToStorage( 0, CZeltoValueFullType( ZVAL_INT ), &nDestination );
	EXPECT_EQ( CZeltoMathlib::Invoke_IntegerDivide( nullptr, nullptr, nullptr, nullptr, &inputs, 0, &outputs ), ZELTO_INVOKE_OK );
	EXPECT_EQ( nDestination, 42 );
	EXPECT_EQ( outputs.GetArgumentValue( 0 ), &nDestination );
	inputs.BindArgumentToStorage( 1, CZeltoValueFullType( ZVAL_INT ), const_cast<int32_t *>( &three ) );
	EXPECT_EQ( CZeltoMathlib::Invoke_IntegerDivide( nullptr, nullptr, nullptr, nullptr, &inputs, 0, &outputs ), ZELTO_INVOKE_OK );
	EXPECT_EQ( nDestination, 3 );
	EXPECT_EQ( exec.m_Lines.size(), 2u );
}

TEST( MathlibScalars, ResultsWithoutSignatureAreNamedAndTypedByTheRecord )
{
	const MathCall_t call = CallMath( "Sqrt", { Float( 9.0f ) }, false );
	ASSERT_EQ( call.m_Results.size(), 1u );
	EXPECT_EQ( call.m_Names[ 0 ], "retval" );
	EXPECT_EQ( call.Type( 0 ), ZVAL_FLOAT );
	EXPECT_EQ( call.GetFloat(), 3.0f );
	// An argument that arrives as another type is converted by the frame, never by the function.
	const MathCall_t converted = CallMath( "SqrFloat", { Int( 3 ) } );
	EXPECT_EQ( converted.GetFloat(), 9.0f );
}
