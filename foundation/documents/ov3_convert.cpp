// Checked number conversions of document nodes: every conversion that changes the value is reported.
//
// Rules to keep:
//  - one report per call at most (plus whatever the text parser reports), at the level the getter was given;
//  - double to integer never goes through an undefined C++ conversion: NaN and values outside the range give the
//    most negative value of the width truncated to (OV3TruncateToInt32 / OV3TruncateToInt64), and the round-trip
//    tests convert back only values known to be in range;
//  - int and uint sources round-trip in 64 bits: a narrowed result is sign-extended (int16, int32) or zero-extended
//    (uint32) and compared with the source bits; the int64 getter keeps every bit pattern without a report.
#include <bit>
#include <cmath>
#include <type_traits>

#include "foundation/documents/ov3_node.h"
#include "kovo0/errorlistener.h"
#include "kovo0/numbertostring.h"
#include "kovo0/stringparse.h"

namespace
{
constexpr double TWO_POW_63 = 9223372036854775808.0;
constexpr double TWO_POW_64 = 18446744073709551616.0;

// Whether d (a value converted from an integer) reads back as that integer.
bool DoubleIsInt64( double d, int64_t n )
{
	return d >= -TWO_POW_63 && d < TWO_POW_63 && int64_t( d ) == n;
}
bool DoubleIsUInt64( double d, uint64_t n )
{
	return d >= 0.0 && d < TWO_POW_64 && uint64_t( d ) == n;
}

// Double to unsigned 64 bits, truncated toward zero: values from 2^63 up through the upper range, negative values
// through the signed route; NaN and values from 2^64 up give 0x8000000000000000.
uint64_t TruncateToUInt64( double d )
{
	if ( d >= TWO_POW_63 && d < TWO_POW_64 )
		return uint64_t( d );
	if ( d >= TWO_POW_64 )
		return uint64_t( INT64_MIN );
	return uint64_t( OV3TruncateToInt64( d ) );
}

// An integer source: its 64 bits and how to read them.
struct IntSource_t
{
	uint64_t m_nBits;
	bool m_bUnsigned;
};

const char *SourceText( const IntSource_t &source, char *pBuffer )
{
	return source.m_bUnsigned ? V_UInt64ToString_Unsafe( source.m_nBits, pBuffer ) : V_Int64ToString_Unsafe( int64_t( source.m_nBits ), pBuffer );
}

void ReportCast( int nLevel, IErrorListener *pListener, const char *pSource, const char *pResult )
{
	V_StringParseError( nLevel, pListener, "Cast of %s loses value information (returning %s)\n", pSource, pResult );
}

void ReportPointer( int nLevel, IErrorListener *pListener )
{
	V_StringParseError( nLevel, pListener, "Pointers cannot be used as numeric values" );
}

void ReportUnsupported( int nLevel, IErrorListener *pListener, uint8_t nBasicType )
{
	V_StringParseError( nLevel, pListener, "Unsupported OV3 basic type '%s' (%d)!", Orvane3::GetBasicTypeName( nBasicType ), int( nBasicType ) );
}

// One row per result type of the checked getters: how each source kind narrows, whether the result reads back as
// the source, the parser of texts and the printer of results.
struct CheckedInt16
{
	using T = int16_t;
	static T FromBits( uint64_t n ) { return int16_t( uint16_t( n ) ); }
	static bool ReadsBack( T r, const IntSource_t &s ) { return uint64_t( int64_t( r ) ) == s.m_nBits; }
	static T FromDouble( double d ) { return int16_t( uint16_t( uint32_t( OV3TruncateToInt32( d ) ) ) ); }
	static constexpr bool REPORTS_DOUBLE = true;
	static T Parse( const char *p, int nLevel, IErrorListener *pListener ) { return V_StringToInt16( p, 0, nullptr, nullptr, nLevel, pListener ); }
	static const char *Print( T r, char *p ) { return V_Int16ToString_Unsafe( r, p ); }
};

struct CheckedInt32
{
	using T = int32_t;
	static T FromBits( uint64_t n ) { return int32_t( uint32_t( n ) ); }
	static bool ReadsBack( T r, const IntSource_t &s ) { return uint64_t( int64_t( r ) ) == s.m_nBits; }
	static T FromDouble( double d ) { return OV3TruncateToInt32( d ); }
	static constexpr bool REPORTS_DOUBLE = true;
	static T Parse( const char *p, int nLevel, IErrorListener *pListener ) { return V_StringToInt32( p, 0, nullptr, nullptr, nLevel, pListener ); }
	static const char *Print( T r, char *p ) { return V_Int32ToString_Unsafe( r, p ); }
};

struct CheckedUInt32
{
	using T = uint32_t;
	static T FromBits( uint64_t n ) { return uint32_t( n ); }
	static bool ReadsBack( T r, const IntSource_t &s ) { return uint64_t( r ) == s.m_nBits; }
	static T FromDouble( double d ) { return uint32_t( uint64_t( OV3TruncateToInt64( d ) ) ); }
	static constexpr bool REPORTS_DOUBLE = true;
	static T Parse( const char *p, int nLevel, IErrorListener *pListener ) { return V_StringToUint32( p, 0, nullptr, nullptr, nLevel, pListener ); }
	static const char *Print( T r, char *p ) { return V_UInt32ToString_Unsafe( r, p ); }
};

struct CheckedInt64
{
	using T = int64_t;
	static T FromBits( uint64_t n ) { return int64_t( n ); }
	static bool ReadsBack( T, const IntSource_t & ) { return true; }
	static T FromDouble( double d ) { return OV3TruncateToInt64( d ); }
	static constexpr bool REPORTS_DOUBLE = true;
	static T Parse( const char *p, int nLevel, IErrorListener *pListener ) { return V_StringToInt64( p, 0, nullptr, nullptr, nLevel, pListener ); }
	static const char *Print( T r, char *p ) { return V_Int64ToString_Unsafe( r, p ); }
};

struct CheckedFloat
{
	using T = float;
	static T FromSource( const IntSource_t &s ) { return s.m_bUnsigned ? float( s.m_nBits ) : float( int64_t( s.m_nBits ) ); }
	// The float is converted back to a 64-bit integer of the source's kind.
	static bool ReadsBack( T r, const IntSource_t &s )
	{
		return s.m_bUnsigned ? DoubleIsUInt64( double( r ), s.m_nBits ) : DoubleIsInt64( double( r ), int64_t( s.m_nBits ) );
	}
	static T FromDouble( double d ) { return float( d ); }
	static constexpr bool REPORTS_DOUBLE = false; // narrowing a double to the nearest float is what was asked for
	static T Parse( const char *p, int nLevel, IErrorListener *pListener ) { return V_StringToFloat32( p, 0.0f, nullptr, nullptr, nLevel, pListener ); }
	static const char *Print( T r, char *p ) { return V_FloatToString_Unsafe( r, p ); }
};

template <typename Row> typename Row::T FromIntSource( const IntSource_t &s )
{
	if constexpr ( std::is_floating_point_v<typename Row::T> )
		return Row::FromSource( s );
	else
		return Row::FromBits( s.m_nBits );
}

template <typename Row> typename Row::T ConvertChecked( const Orvane3 &node, int nLevel, IErrorListener *pListener )
{
	using T = typename Row::T;
	char szSource[ NUMBER_TO_STRING_SIZE ];
	char szResult[ NUMBER_TO_STRING_SIZE ];
	const uint64_t nPayload = node.GetPayload();
	switch ( node.GetBasicType() )
	{
	case OV3_BASIC_NULL:
		return T( 0 );
	case OV3_BASIC_BOOL:
		return T( uint8_t( nPayload ) );
	case OV3_BASIC_INT:
	case OV3_BASIC_UINT:
	{
		const bool bUnsigned = node.GetBasicType() == OV3_BASIC_UINT;
		if ( bUnsigned && node.GetSubtype() == OV3_SUBTYPE_POINTER )
		{
			ReportPointer( nLevel, pListener );
			return T( 0 );
		}
		const IntSource_t source = { nPayload, bUnsigned };
		const T r = FromIntSource<Row>( source );
		if ( !Row::ReadsBack( r, source ) )
			ReportCast( nLevel, pListener, SourceText( source, szSource ), Row::Print( r, szResult ) );
		return r;
	}
	case OV3_BASIC_DOUBLE:
	{
		const double d = std::bit_cast<double>( nPayload );
		const T r = Row::FromDouble( d );
		// NaN never compares equal, so it always reports.
		if ( Row::REPORTS_DOUBLE && !( double( r ) == d ) )
			ReportCast( nLevel, pListener, V_DoubleToString_Unsafe( d, szSource ), Row::Print( r, szResult ) );
		return r;
	}
	case OV3_BASIC_STRING:
		return Row::Parse( node.GetString(), nLevel, pListener );
	default:
		ReportUnsupported( nLevel, pListener, node.GetBasicType() );
		return T( 0 );
	}
}

int LevelOfSelector( int32_t nFlagsSelector )
{
	return nFlagsSelector == -1 ? V_PARSE_LEVEL_WARNING : V_PARSE_LEVEL_ERROR;
}
} // namespace

int16_t Orvane3::GetInt16Checked( IErrorListener *pListener ) const
{
	return ConvertChecked<CheckedInt16>( *this, V_PARSE_LEVEL_ERROR, pListener );
}

int32_t Orvane3::GetInt32Checked( IErrorListener *pListener ) const
{
	return ConvertChecked<CheckedInt32>( *this, V_PARSE_LEVEL_ERROR, pListener );
}

int32_t Orvane3::GetInt32CheckedDefaultFlags( IErrorListener *pListener ) const
{
	return ConvertChecked<CheckedInt32>( *this, V_PARSE_LEVEL_WARNING, pListener );
}

uint32_t Orvane3::GetUInt32Checked( IErrorListener *pListener, int32_t nFlagsSelector ) const
{
	return ConvertChecked<CheckedUInt32>( *this, LevelOfSelector( nFlagsSelector ), pListener );
}

int64_t Orvane3::GetInt64Checked( IErrorListener *pListener, int32_t nFlagsSelector ) const
{
	return ConvertChecked<CheckedInt64>( *this, LevelOfSelector( nFlagsSelector ), pListener );
}

float Orvane3::GetFloatChecked( IErrorListener *pListener ) const
{
	return ConvertChecked<CheckedFloat>( *this, V_PARSE_LEVEL_ERROR, pListener );
}

void Orvane3::ConvertToBasicType( uint8_t nBasicType )
{
	if ( nBasicType < OV3_BASIC_BOOL || nBasicType > OV3_BASIC_DOUBLE )
		return;
	const uint8_t nSource = GetBasicType();
	if ( nSource == nBasicType )
	{
		SetSubtype( GetDefaultSubtype( nBasicType ) );
		return;
	}

	// In-place conversions report as warnings, with nowhere to deliver them but the core library's default.
	constexpr int nLevel = V_PARSE_LEVEL_WARNING;
	IErrorListener *const pListener = nullptr;
	char szSource[ NUMBER_TO_STRING_SIZE ];
	char szResult[ NUMBER_TO_STRING_SIZE ];
	const bool bPointer = nSource == OV3_BASIC_UINT && GetSubtype() == OV3_SUBTYPE_POINTER;
	const bool bUnsupported = nSource == OV3_BASIC_INVALID || nSource > OV3_BASIC_STRING;
	uint64_t nNewPayload = 0;

	switch ( nBasicType )
	{
	case OV3_BASIC_UINT:
	{
		uint64_t n = 0;
		if ( nSource == OV3_BASIC_BOOL )
			n = uint8_t( m_nPayload );
		else if ( nSource == OV3_BASIC_INT )
			n = m_nPayload; // a negative int becomes a large uint, as its bits say
		else if ( nSource == OV3_BASIC_DOUBLE )
		{
			const double d = std::bit_cast<double>( m_nPayload );
			n = TruncateToUInt64( d );
			// Compared as doubles: the truncated value read back through another truncation would always match.
			if ( !( double( n ) == d ) )
				ReportCast( nLevel, pListener, V_DoubleToString_Unsafe( d, szSource ), V_UInt64ToString_Unsafe( n, szResult ) );
		}
		else if ( nSource == OV3_BASIC_STRING )
			n = V_StringToUint64( GetString(), 0, nullptr, nullptr, nLevel, pListener );
		else if ( bUnsupported )
			ReportUnsupported( nLevel, pListener, nSource );
		nNewPayload = n;
		break;
	}
	case OV3_BASIC_DOUBLE:
	{
		double d = 0.0;
		if ( nSource == OV3_BASIC_BOOL )
			d = double( uint8_t( m_nPayload ) );
		else if ( nSource == OV3_BASIC_INT )
		{
			const int64_t n = int64_t( m_nPayload );
			d = double( n );
			if ( !DoubleIsInt64( d, n ) )
				ReportCast( nLevel, pListener, V_Int64ToString_Unsafe( n, szSource ), V_DoubleToString_Unsafe( d, szResult ) );
		}
		else if ( bPointer )
			ReportPointer( nLevel, pListener );
		else if ( nSource == OV3_BASIC_UINT )
		{
			d = double( m_nPayload );
			if ( !DoubleIsUInt64( d, m_nPayload ) )
				ReportCast( nLevel, pListener, V_UInt64ToString_Unsafe( m_nPayload, szSource ), V_DoubleToString_Unsafe( d, szResult ) );
		}
		else if ( nSource == OV3_BASIC_STRING )
			d = V_StringToFloat64( GetString(), 0.0, nullptr, nullptr, nLevel, pListener );
		else if ( bUnsupported )
			ReportUnsupported( nLevel, pListener, nSource );
		nNewPayload = std::bit_cast<uint64_t>( d );
		break;
	}
	case OV3_BASIC_INT:
		nNewPayload = uint64_t( GetInt64Checked( pListener, -1 ) );
		break;
	case OV3_BASIC_BOOL:
	{
		bool b = false;
		if ( nSource == OV3_BASIC_BOOL )
			b = uint8_t( m_nPayload ) != 0;
		else if ( bPointer )
			ReportPointer( nLevel, pListener );
		else if ( nSource == OV3_BASIC_INT || nSource == OV3_BASIC_UINT )
			b = m_nPayload != 0;
		else if ( nSource == OV3_BASIC_DOUBLE )
			b = std::bit_cast<double>( m_nPayload ) != 0.0; // NaN is true
		else if ( nSource == OV3_BASIC_STRING )
			b = V_StringToBool( GetString(), false, nullptr, nullptr, nLevel, pListener );
		else if ( bUnsupported )
			ReportUnsupported( nLevel, pListener, nSource );
		nNewPayload = b ? 1 : 0;
		break;
	}
	default:
		break;
	}

	ReleaseValue( OV3_RELEASE_FULL );
	SetTypeAndSubtype( nBasicType, OV3_SUBTYPE_DEFAULT );
	m_nPayload = nNewPayload;
}

bool Orvane3::IsScalarOrShortVector() const
{
	switch ( GetBasicType() )
	{
	case OV3_BASIC_NULL:
	case OV3_BASIC_BOOL:
	case OV3_BASIC_INT:
	case OV3_BASIC_DOUBLE:
	case OV3_BASIC_STRING:
		return true;
	case OV3_BASIC_UINT:
		return GetSubtype() != OV3_SUBTYPE_POINTER;
	case OV3_BASIC_ARRAY:
		return IsPackedArray() && GetPackedCount() < 5;
	default:
		return false;
	}
}
