/*
 * Formats messages for stderr: both public printers hand their arguments to one helper, which
 * formats the whole text first and escapes it afterwards, so a line break inside an argument
 * cannot split a message.
 */
#include "host_messages.h"

#include <cstdarg>
#include <cstdio>

namespace
{

void PrintMessage( const char *pPrefix, const char *pFormat, va_list args )
{
	// Measuring uses up a va_list, so the first pass gets a copy; a negative length leaves the
	// text empty.
	va_list copy;
	va_copy( copy, args );
	const int nLength = vsnprintf( nullptr, 0, pFormat, copy );
	va_end( copy );
	std::string text( nLength > 0 ? size_t( nLength ) : 0, '\0' );
	if ( nLength > 0 )
		vsnprintf( text.data(), text.size() + 1, pFormat, args );
	fprintf( stderr, "%s%s\n", pPrefix, PrintableText( text ).c_str() );
}

} // namespace

std::string PrintableText( std::string_view text )
{
	static const char kHexDigits[] = "0123456789abcdef";
	std::string out;
	out.reserve( text.size() );
	for ( const char ch : text )
	{
		// Unsigned, so that bytes from 0x80 up pass as they are instead of comparing as negative.
		const unsigned char c = static_cast<unsigned char>( ch );
		if ( c >= 0x20 && c != 0x7f )
		{
			out += ch;
			continue;
		}
		out += '\\';
		switch ( c )
		{
		case '\n':
			out += 'n';
			break;
		case '\t':
			out += 't';
			break;
		case '\r':
			out += 'r';
			break;
		default:
			out += 'x';
			out += kHexDigits[ c >> 4 ];
			out += kHexDigits[ c & 0xf ];
			break;
		}
	}
	return out;
}

void HostError( const char *pFormat, ... )
{
	va_list args;
	va_start( args, pFormat );
	PrintMessage( "zelto: ", pFormat, args );
	va_end( args );
}

void HostWarning( const char *pFormat, ... )
{
	va_list args;
	va_start( args, pFormat );
	PrintMessage( "zelto: warning: ", pFormat, args );
	va_end( args );
}
