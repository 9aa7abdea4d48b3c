#include "float_text.h"

#include <charconv>
#include <cmath>

namespace
{

template <typename T> std::string ShortestText( T value )
{
	char text[ 64 ];
	const std::to_chars_result result = std::to_chars( text, text + sizeof( text ), value );
	return std::string( text, result.ptr );
}

} // namespace

std::string HostFloatText( float fl ) { return ShortestText( fl ); }

std::string HostDoubleText( double fl )
{
	// NaN never equals itself; its float keeps the sign.
	if ( std::isnan( fl ) || double( float( fl ) ) == fl )
		return ShortestText( float( fl ) );
	return ShortestText( fl );
}

namespace
{

template <typename T> bool ParseWhole( std::string_view text, T &out )
{
	// A sign of its own is taken; from_chars takes a minus only.
	if ( text.starts_with( '+' ) && !text.substr( 1 ).starts_with( '-' ) )
		text.remove_prefix( 1 );
	const bool bNegative = text.starts_with( '-' );
	std::string_view digits = text.substr( bNegative ? 1 : 0 );
	std::chars_format format = std::chars_format::general;
	if ( digits.size() > 2 && digits[ 0 ] == '0' && ( digits[ 1 ] == 'x' || digits[ 1 ] == 'X' ) )
	{
		// from_chars reads hexadecimal digits without their "0x", and without a sign.
		format = std::chars_format::hex;
		digits.remove_prefix( 2 );
		if ( digits.starts_with( '-' ) || digits.starts_with( '+' ) )
			return false;
	}
	else
		digits = text;
	if ( digits.empty() )
		return false;
	T value = 0;
	const char *pEnd = digits.data() + digits.size();
	const std::from_chars_result result = std::from_chars( digits.data(), pEnd, value, format );
	if ( result.ec != std::errc() || result.ptr != pEnd )
		return false;
	out = format == std::chars_format::hex && bNegative ? -value : value;
	return true;
}

} // namespace

bool HostParseFloat( std::string_view text, float &flOut )
{
	if ( ParseWhole( text, flOut ) )
		return true;
	// from_chars refuses what lies below the float range as it refuses what lies above; below, the nearest float
	// (zero or the smallest denormal) is what the text means.
	double fl = 0.0;
	if ( !ParseWhole( text, fl ) || std::isinf( float( fl ) ) )
		return false;
	flOut = float( fl );
	return true;
}

bool HostParseDouble( std::string_view text, double &flOut ) { return ParseWhole( text, flOut ); }
