// Text parsers: whole-text validation, one syntax for every type, reports through V_StringParseError.
//
// Rules to keep:
//  - every scan stops at the NUL; nothing reads past it (std::from_chars gets an end pointer found by scanning);
//  - the value is either fully parsed or the default; a partly read text is a failure;
//  - the lenient V_atoi / V_atof family shares the scanners but never reports.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <strings.h>

#include "foundation/hex_digit.h"

#include "kovo0/errorlistener.h"
#include "kovo0/numbertostring.h"
#include "kovo0/stringparse.h"

namespace
{

// PARSE_SYNTAX means the text as a whole does not have the expected form; PARSE_RANGE means it
// does, but the type cannot hold the value.
enum ParseStatus_t
{
	PARSE_OK,
	PARSE_SYNTAX,
	PARSE_RANGE,
};

inline bool IsSpace( char c )
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline const char *SkipSpace( const char *p )
{
	// NUL is not white space, so the loop ends at the end of the text at the latest.
	while ( IsSpace( *p ) )
		++p;
	return p;
}

// ---- integers -----------------------------------------------------------------------------------------------

struct IntegerText_t
{
	bool m_bNegative = false;
	bool m_bOverflow = false; // the magnitude does not fit 64 bits
	// Meaningless once m_bOverflow is set, because digits that did not fit were dropped.
	uint64_t m_nMagnitude = 0;
	const char *m_pEnd = nullptr; // first byte not used
};

inline bool IsDecimal( char c )
{
	// The unsigned cast covers both bounds with one comparison: '/' lies one below '0' and wraps
	// to 255.
	return (unsigned char)( c - '0' ) < 10;
}

// Reads sign and digits at p (no white space skipping). SEPARATORS: an apostrophe between two digits is skipped.
// Returns false when there is no digit. Overflow is tested against constants (no division per digit); the digits
// are read to their end either way, so the end position does not depend on the value.
template <bool SEPARATORS> [[gnu::always_inline]] inline bool ScanInteger( const char *p, IntegerText_t &out )
{
	if ( *p == '+' || *p == '-' )
	{
		// Written only when there is a sign, so callers must pass a fresh IntegerText_t; a reused
		// one would keep an old minus.
		out.m_bNegative = *p == '-';
		++p;
	}
	uint64_t n = 0;
	bool bOverflow = false;
	const char *pDigits;
	// The prefix counts only with a hex digit behind it. A bare "0x" is read as the decimal 0 and
	// the scan ends at the 'x', which whole-text parsing then rejects. Each character is looked at
	// only after the one before it matched, so the test stays inside the text.
	if ( p[ 0 ] == '0' && ( p[ 1 ] == 'x' || p[ 1 ] == 'X' ) && HexDigitValue( p[ 2 ] ) >= 0 )
	{
		p += 2;
		pDigits = p;
		for ( ;; ++p )
		{
			int d = HexDigitValue( *p );
			if ( d < 0 )
			{
				// The loop's increment steps over the apostrophe onto the digit behind it. No
				// check for a digit in front is needed, since the prefix test guarantees that the
				// first character here is one.
				if ( SEPARATORS && *p == '\'' && HexDigitValue( p[ 1 ] ) >= 0 )
					continue;
				break;
			}
			// Any bit in the top four would be shifted out by another digit. Sixteen significant
			// hex digits fit, a seventeenth overflows, and leading zeros cost nothing.
			if ( n >> 60 )
				bOverflow = true;
			else
				n = ( n << 4 ) | uint64_t( d );
		}
	}
	else
	{
		pDigits = p;
		// Nineteen digits always fit 64 bits: no overflow test for them.
		if constexpr ( !SEPARATORS )
		{
			for ( int k = 0; k < 19; ++k, ++p )
			{
				// Characters below '0' wrap to large unsigned values, so the one comparison
				// rejects them too. After the break the loop below sees the same character and
				// ends at once.
				unsigned d = unsigned( (unsigned char)*p ) - '0';
				if ( d >= 10 )
					break;
				n = n * 10 + d;
			}
		}
		constexpr uint64_t LIMIT = UINT64_MAX / 10; // 1844674407370955161, and UINT64_MAX % 10 == 5
		for ( ;; ++p )
		{
			if ( !IsDecimal( *p ) )
			{
				// Requiring p > pDigits refuses a leading apostrophe, and the look ahead refuses
				// doubled or trailing ones: "1'000" is 1000, while "1''0" stops after the 1.
				if ( SEPARATORS && *p == '\'' && p > pDigits && IsDecimal( p[ 1 ] ) )
					continue;
				break;
			}
			uint64_t d = uint64_t( *p - '0' );
			// Tested before multiplying. At n == LIMIT a final 5 gives 18446744073709551615, the
			// largest 64-bit value, and a 6 no longer fits.
			if ( n > LIMIT || ( n == LIMIT && d > 5 ) )
				bOverflow = true;
			else
				n = n * 10 + d;
		}
	}
	out.m_nMagnitude = n;
	out.m_bOverflow = bOverflow;
	out.m_pEnd = p;
	return p > pDigits;
}

// Whole-text integer: white space, the number, white space, NUL.
[[gnu::always_inline]] inline ParseStatus_t ParseIntegerText( const char *pString, IntegerText_t &out )
{
	const char *p = SkipSpace( pString );
	if ( !ScanInteger<false>( p, out ) )
	{
		// ScanInteger may have moved past a sign; the reported position goes back to the start of
		// the number.
		out.m_pEnd = p;
		return PARSE_SYNTAX;
	}
	const char *pAfter = SkipSpace( out.m_pEnd );
	// Trailing text is checked before overflow, so an oversized number followed by letters is a
	// syntax error, not a range error. The end then points at the first unexpected character: the
	// 'x' in "12 x".
	if ( *pAfter )
	{
		out.m_pEnd = pAfter;
		return PARSE_SYNTAX;
	}
	out.m_pEnd = pAfter;
	return out.m_bOverflow ? PARSE_RANGE : PARSE_OK;
}

// The value of the text as a T, when it lies in the range of T.
template <typename T> bool IntegerInRange( const IntegerText_t &text, T *pValue )
{
	if ( text.m_bOverflow )
		return false;
	if constexpr ( std::numeric_limits<T>::is_signed )
	{
		// The negative side reaches one further: for int16 the limit is 32767, or 32768 after a
		// minus.
		uint64_t nMaxMagnitude = uint64_t( std::numeric_limits<T>::max() ) + ( text.m_bNegative ? 1u : 0u );
		if ( text.m_nMagnitude > nMaxMagnitude )
			return false;
		// Subtracting 1 before the negation keeps it inside int64: a magnitude of 2^63 becomes
		// -(2^63 - 1) - 1, the minimum, while negating 2^63 as a signed value is impossible.
		if ( text.m_bNegative )
			*pValue = text.m_nMagnitude == 0 ? T( 0 ) : T( -int64_t( text.m_nMagnitude - 1 ) - 1 );
		else
			*pValue = T( text.m_nMagnitude );
	}
	else
	{
		// "-0" is a valid unsigned zero. "-1" is well formed, so callers report it as out of range
		// and not as a syntax error.
		if ( text.m_bNegative && text.m_nMagnitude != 0 )
			return false;
		if ( text.m_nMagnitude > uint64_t( std::numeric_limits<T>::max() ) )
			return false;
		*pValue = T( text.m_nMagnitude );
	}
	return true;
}

// ---- floats -------------------------------------------------------------------------------------------------

// Whether the decimal number at [p, pEnd) has a magnitude of 1 or more (an out-of-range one: too large rather than
// too small). Exponents are saturated, so any length of text is fine.
bool DecimalMagnitudeIsLarge( const char *p, const char *pEnd )
{
	if ( p < pEnd && ( *p == '-' || *p == '+' ) )
		++p;
	// The digits give the power of ten of the first nonzero one: "123" gives 2 and "0.004" gives
	// -3. A written exponent is added at the end, so "0.004e5" gives 2.
	int64_t nExponent = 0; // decimal exponent of the first significant digit
	bool bFound = false;
	int64_t nIntegerDigits = 0;
	while ( p < pEnd && *p >= '0' && *p <= '9' )
	{
		if ( *p != '0' || bFound )
		{
			bFound = true;
			if ( nIntegerDigits < ( int64_t( 1 ) << 40 ) )
				++nIntegerDigits;
		}
		++p;
	}
	if ( bFound )
		nExponent = nIntegerDigits - 1;
	if ( p < pEnd && *p == '.' )
	{
		++p;
		int64_t nZeros = 0;
		while ( p < pEnd && *p >= '0' && *p <= '9' )
		{
			if ( !bFound )
			{
				if ( *p == '0' )
				{
					if ( nZeros < ( int64_t( 1 ) << 40 ) )
						++nZeros;
				}
				else
				{
					bFound = true;
					nExponent = -( nZeros + 1 );
				}
			}
			++p;
		}
	}
	if ( p < pEnd && ( *p == 'e' || *p == 'E' ) )
	{
		++p;
		bool bNegative = false;
		if ( p < pEnd && ( *p == '-' || *p == '+' ) )
		{
			bNegative = *p == '-';
			++p;
		}
		int64_t nExp = 0;
		while ( p < pEnd && *p >= '0' && *p <= '9' )
		{
			// Growth stops once the value has reached 2^40, so it stays below about 10 * 2^40 and
			// int64 cannot overflow however many digits follow.
			if ( nExp < ( int64_t( 1 ) << 40 ) )
				nExp = nExp * 10 + ( *p - '0' );
			++p;
		}
		nExponent += bNegative ? -nExp : nExp;
	}
	// Splitting at 1 is enough because the caller asks only about numbers outside the type's
	// range, and those lie far from 1 on either side.
	return nExponent >= 0;
}

// Reads a float at [p, pEnd): the longest number there. Returns the status and the end of what was read.
template <typename T> [[gnu::always_inline]] inline ParseStatus_t ScanFloat( const char *p, const char *pEnd, T *pValue, const char **ppStop )
{
	const char *pStart = p;
	// std::from_chars accepts a minus but no plus, so the plus is consumed here. The next
	// character must then not be a sign, or "+-5" would pass as -5.
	if ( p < pEnd && *p == '+' )
	{
		++p;
		if ( p < pEnd && ( *p == '+' || *p == '-' ) )
		{
			*ppStop = pStart;
			return PARSE_SYNTAX;
		}
	}
	T value = 0;
	// The general format takes decimal numbers with an optional exponent, and also "inf" and
	// "nan". It has no hex form: "0x10" reads as 0 and stops at the 'x'.
	std::from_chars_result result = std::from_chars( p, pEnd, value, std::chars_format::general );
	if ( result.ec == std::errc::invalid_argument )
	{
		*ppStop = pStart;
		return PARSE_SYNTAX;
	}
	*ppStop = result.ptr;
	// std::from_chars leaves value unmodified in this case and does not say which side was missed,
	// so the result is worked out from the text. As a double, "-1e400" gives minus infinity and
	// PARSE_RANGE, while "1e-400" gives 0 and PARSE_OK.
	if ( result.ec == std::errc::result_out_of_range )
	{
		bool bNegative = *p == '-';
		if ( DecimalMagnitudeIsLarge( p, result.ptr ) )
		{
			*pValue = bNegative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
			return PARSE_RANGE;
		}
		*pValue = bNegative ? -T( 0 ) : T( 0 );
		return PARSE_OK;
	}
	*pValue = value;
	return PARSE_OK;
}

// Whole-text float.
template <typename T> [[gnu::always_inline]] inline ParseStatus_t ParseFloatText( const char *pString, T *pValue, const char **ppStop )
{
	const char *p = SkipSpace( pString );
	const char *pEnd = p + strlen( p );
	// Trailing white space is cut off first, so the number is good exactly when the scan ends at
	// pEnd.
	while ( pEnd > p && IsSpace( pEnd[ -1 ] ) )
		--pEnd;
	if ( p == pEnd )
	{
		*ppStop = p;
		return PARSE_SYNTAX;
	}
	const char *pStop;
	ParseStatus_t status = ScanFloat( p, pEnd, pValue, &pStop );
	// Text left over is a syntax error even after an out-of-range number. The stop is where the
	// number ended, so for "1.5 2" it is the blank and not the 2.
	if ( status == PARSE_SYNTAX || pStop != pEnd )
	{
		*ppStop = pStop;
		return PARSE_SYNTAX;
	}
	// Out of range: the number itself is what could not be used.
	*ppStop = status == PARSE_RANGE ? p : SkipSpace( pEnd );
	return status;
}

// ---- reports ------------------------------------------------------------------------------------------------

constexpr int QUOTE_MAX_BYTES = 64;

// The text as it appears in a message: at most 64 bytes, escaped, "..." when cut.
void QuoteForMessage( const char *pText, char ( &out )[ QUOTE_MAX_BYTES * 4 + 8 ] )
{
	char *w = out;
	int n = 0;
	for ( const char *p = pText; *p; ++p, ++n )
	{
		// Reached only when a 65th byte exists, so text of exactly 64 bytes appears without dots.
		// The worst case is 64 * 4 characters of "\xNN" plus the dots and the NUL, 260 in all,
		// which fits the 264 of the array.
		if ( n == QUOTE_MAX_BYTES )
		{
			memcpy( w, "...", 3 );
			w += 3;
			break;
		}
		// Unsigned, so bytes from 0x80 up take the hex branch and index the digit table correctly
		// where char is signed.
		unsigned char c = (unsigned char)*p;
		if ( c == '"' || c == '\\' )
		{
			*w++ = '\\';
			*w++ = char( c );
		}
		else if ( c < 0x20 || c > 0x7E )
		{
			static const char s_Hex[] = "0123456789ABCDEF";
			*w++ = '\\';
			*w++ = 'x';
			*w++ = s_Hex[ c >> 4 ];
			*w++ = s_Hex[ c & 15 ];
		}
		else
		{
			*w++ = char( c );
		}
	}
	*w = 0;
}

void ReportFailure( ParseStatus_t status, const char *pString, const char *pTypeName, const char *pDefaultText, int nLevel,
	IErrorListener *pListener )
{
	// Without a listener nothing is quoted or formatted; the caller still learns of the failure
	// through Finish.
	if ( !pListener )
		return;
	char szQuoted[ QUOTE_MAX_BYTES * 4 + 8 ];
	QuoteForMessage( pString, szQuoted );
	if ( status == PARSE_RANGE )
		V_StringParseError( nLevel, pListener, "Value \"%s\" is out of range for %s (returning %s)\n", szQuoted, pTypeName, pDefaultText );
	else
		V_StringParseError( nLevel, pListener, "Failed to parse \"%s\" as %s (returning %s)\n", szQuoted, pTypeName, pDefaultText );
}

// Both outputs are optional. Each parser calls this once on every path, so a caller's variables
// are set on success and on failure alike.
inline void Finish( bool bOk, const char *pStop, bool *pSuccess, const char **ppEnd )
{
	if ( pSuccess )
		*pSuccess = bOk;
	if ( ppEnd )
		*ppEnd = pStop;
}

// These overloads let the templates print a default of type T through the matching C function. The
// buffer must hold NUMBER_TO_STRING_SIZE bytes.
const char *DefaultText( int16_t n, char *p )
{
	return V_Int16ToString_Unsafe( n, p );
}
const char *DefaultText( uint16_t n, char *p )
{
	return V_UInt16ToString_Unsafe( n, p );
}
const char *DefaultText( int32_t n, char *p )
{
	return V_Int32ToString_Unsafe( n, p );
}
const char *DefaultText( uint32_t n, char *p )
{
	return V_UInt32ToString_Unsafe( n, p );
}
const char *DefaultText( int64_t n, char *p )
{
	return V_Int64ToString_Unsafe( n, p );
}
const char *DefaultText( uint64_t n, char *p )
{
	return V_UInt64ToString_Unsafe( n, p );
}
const char *DefaultText( float f, char *p )
{
	return V_FloatToString_Unsafe( f, p );
}
const char *DefaultText( double f, char *p )
{
	return V_DoubleToString_Unsafe( f, p );
}

template <typename T>
T ParseInteger( const char *pString, T nDefault, bool *pSuccess, const char **ppEnd, int nLevel, IErrorListener *pListener,
	const char *pTypeName )
{
	// Null is handled as empty text: a syntax failure that returns the default. The end pointer
	// then refers to this literal, not to anything of the caller's.
	if ( !pString )
		pString = "";
	IntegerText_t text;
	ParseStatus_t status = ParseIntegerText( pString, text );
	T value = nDefault;
	// Two range checks cooperate: text beyond 64 bits already has PARSE_RANGE, and this one
	// catches what fits 64 bits but not T, such as "70000" for int16.
	if ( status == PARSE_OK && !IntegerInRange( text, &value ) )
		status = PARSE_RANGE;
	if ( status != PARSE_OK )
	{
		char szDefault[ NUMBER_TO_STRING_SIZE ];
		ReportFailure( status, pString, pTypeName, DefaultText( nDefault, szDefault ), nLevel, pListener );
		// Out of range: the number itself is what could not be used.
		Finish( false, status == PARSE_RANGE ? SkipSpace( pString ) : text.m_pEnd, pSuccess, ppEnd );
		return nDefault;
	}
	Finish( true, text.m_pEnd, pSuccess, ppEnd );
	return value;
}

template <typename T>
T ParseFloat( const char *pString, T flDefault, bool *pSuccess, const char **ppEnd, int nLevel, IErrorListener *pListener,
	const char *pTypeName )
{
	if ( !pString )
		pString = "";
	T value = flDefault;
	const char *pStop;
	ParseStatus_t status = ParseFloatText( pString, &value, &pStop );
	if ( status != PARSE_OK )
	{
		char szDefault[ NUMBER_TO_STRING_SIZE ];
		ReportFailure( status, pString, pTypeName, DefaultText( flDefault, szDefault ), nLevel, pListener );
		Finish( false, pStop, pSuccess, ppEnd );
		// The default and not value: for a number that is too large, value already holds an
		// infinity.
		return flDefault;
	}
	Finish( true, pStop, pSuccess, ppEnd );
	return value;
}

// ---- component lists (colours and vectors) ------------------------------------------------------------------

// Splits [p, NUL) at white space into exactly nCount components; pEnds[i] is the end of component i.
// Returns false (with *ppStop) when there are fewer or more.
bool SplitComponents( const char *pString, int nCount, const char **pStarts, const char **pEnds, const char **ppStop )
{
	const char *p = SkipSpace( pString );
	for ( int i = 0; i < nCount; ++i )
	{
		// Too few components: the stop is the NUL, where the next one was expected.
		if ( !*p )
		{
			*ppStop = p;
			return false;
		}
		pStarts[ i ] = p;
		while ( *p && !IsSpace( *p ) )
			++p;
		pEnds[ i ] = p;
		p = SkipSpace( p );
	}
	*ppStop = p;
	// With too many components the stop is the first extra one: for a count of 3, the '4' in "1 2
	// 3 4".
	return *p == 0;
}

template <typename V, int N>
V ParseFloatComponents( const char *pString, const V &defaultValue, bool *pSuccess, const char **ppEnd, int nLevel,
	IErrorListener *pListener, const char *pTypeName )
{
	// The value is copied to and from a float array with memcpy, which is right only if V consists
	// of exactly N floats.
	static_assert( sizeof( V ) == N * sizeof( float ) );
	if ( !pString )
		pString = "";
	const char *pStarts[ N ];
	const char *pEnds[ N ];
	const char *pStop;
	ParseStatus_t status = PARSE_OK;
	float components[ N ];
	if ( !SplitComponents( pString, N, pStarts, pEnds, &pStop ) )
	{
		status = PARSE_SYNTAX;
	}
	else
	{
		for ( int i = 0; i < N && status == PARSE_OK; ++i )
		{
			const char *pComponentStop;
			status = ScanFloat( pStarts[ i ], pEnds[ i ], &components[ i ], &pComponentStop );
			// A component must be a number to its last character. Only white space separates, so
			// "1,2" is a single component that fails at the comma.
			if ( status == PARSE_OK && pComponentStop != pEnds[ i ] )
				status = PARSE_SYNTAX;
			// As with single values, a range failure points at the start of the number and a
			// syntax failure at the character that did not fit.
			if ( status != PARSE_OK )
				pStop = status == PARSE_RANGE ? pStarts[ i ] : ( pComponentStop > pStarts[ i ] ? pComponentStop : pStarts[ i ] );
		}
	}
	if ( status != PARSE_OK )
	{
		if ( pListener )
		{
			float defaults[ N ];
			memcpy( defaults, &defaultValue, sizeof( defaults ) );
			// Each number takes at most NUMBER_TO_STRING_SIZE - 1 characters, and the blank
			// overwrites the NUL of the one before, so N times the size is enough.
			char szDefault[ N * NUMBER_TO_STRING_SIZE ];
			char *w = szDefault;
			for ( int i = 0; i < N; ++i )
			{
				if ( i )
					*w++ = ' ';
				V_FloatToString_Unsafe( defaults[ i ], w );
				w += strlen( w );
			}
			ReportFailure( status, pString, pTypeName, szDefault, nLevel, pListener );
		}
		Finish( false, pStop, pSuccess, ppEnd );
		return defaultValue;
	}
	V value;
	// Filled only after every component has parsed, so a partly read list does not reach the
	// caller.
	memcpy( &value, components, sizeof( value ) );
	Finish( true, pStop, pSuccess, ppEnd );
	return value;
}

} // namespace

KOVO0_API bool V_StringToBool( const char *pString, bool bDefault, bool *pSuccess, const char **ppEnd, int nLevel, IErrorListener *pListener )
{
	if ( !pString )
		pString = "";
	static const struct
	{
		const char *m_pWord;
		bool m_bValue;
	} s_Words[] = { { "true", true }, { "false", false }, { "yes", true }, { "no", false }, { "1", true }, { "0", false } };

	const char *p = SkipSpace( pString );
	const char *pWordEnd = p;
	while ( *pWordEnd && !IsSpace( *pWordEnd ) )
		++pWordEnd;
	size_t nWord = size_t( pWordEnd - p );
	const char *pAfter = SkipSpace( pWordEnd );
	// Exactly one word is allowed; "yes no" goes straight to the failure below.
	if ( !*pAfter )
	{
		for ( const auto &word : s_Words )
		{
			// The length test comes first so that a mere prefix such as "tr" does not match. The
			// comparison is bounded because the word in the text may be followed by white space
			// instead of a NUL.
			if ( strlen( word.m_pWord ) == nWord && strncasecmp( word.m_pWord, p, nWord ) == 0 )
			{
				Finish( true, pAfter, pSuccess, ppEnd );
				return word.m_bValue;
			}
		}
	}
	ReportFailure( PARSE_SYNTAX, pString, "bool", bDefault ? "true" : "false", nLevel, pListener );
	Finish( false, p, pSuccess, ppEnd );
	return bDefault;
}

KOVO0_API int16_t V_StringToInt16( const char *pString, int16_t nDefault, bool *pSuccess, const char **ppEnd, int nLevel, IErrorListener *pListener )
{
	// T is deduced from the default's type. The last argument only names the type in messages and
	// has no effect on parsing.
	return ParseInteger( pString, nDefault, pSuccess, ppEnd, nLevel, pListener, "int16" );
}

KOVO0_API uint16_t V_StringToUint16( const char *pString, uint16_t nDefault, bool *pSuccess, const char **ppEnd, int nLevel,
	IErrorListener *pListener )
{
	return ParseInteger( pString, nDefault, pSuccess, ppEnd, nLevel, pListener, "uint16" );
}

KOVO0_API int32_t V_StringToInt32( const char *pString, int32_t nDefault, bool *pSuccess, const char **ppEnd, int nLevel, IErrorListener *pListener )
{
	return ParseInteger( pString, nDefault, pSuccess, ppEnd, nLevel, pListener, "int32" );
}

KOVO0_API uint32_t V_StringToUint32( const char *pString, uint32_t nDefault, bool *pSuccess, const char **ppEnd, int nLevel,
	IErrorListener *pListener )
{
	return ParseInteger( pString, nDefault, pSuccess, ppEnd, nLevel, pListener, "uint32" );
}

KOVO0_API int64_t V_StringToInt64( const char *pString, int64_t nDefault, bool *pSuccess, const char **ppEnd, int nLevel, IErrorListener *pListener )
{
	return ParseInteger( pString, nDefault, pSuccess, ppEnd, nLevel, pListener, "int64" );
}

KOVO0_API uint64_t V_StringToUint64( const char *pString, uint64_t nDefault, bool *pSuccess, const char **ppEnd, int nLevel,
	IErrorListener *pListener )
{
	return ParseInteger( pString, nDefault, pSuccess, ppEnd, nLevel, pListener, "uint64" );
}

KOVO0_API float V_StringToFloat32( const char *pString, float flDefault, bool *pSuccess, const char **ppEnd, int nLevel, IErrorListener *pListener )
{
	return ParseFloat( pString, flDefault, pSuccess, ppEnd, nLevel, pListener, "float32" );
}

KOVO0_API double V_StringToFloat64( const char *pString, double flDefault, bool *pSuccess, const char **ppEnd, int nLevel, IErrorListener *pListener )
{
	return ParseFloat( pString, flDefault, pSuccess, ppEnd, nLevel, pListener, "float64" );
}

KOVO0_API Color V_StringToColor( const char *pString, Color defaultValue, bool *pSuccess, const char **ppEnd, int nLevel, IErrorListener *pListener )
{
	if ( !pString )
		pString = "";
	const char *pStarts[ 4 ];
	const char *pEnds[ 4 ];
	const char *pStop;
	int nCount = 4;
	ParseStatus_t status = PARSE_OK;
	// Four components are tried first, then three. When both fail, the stop comes from the second
	// attempt: for five components it is the fourth.
	if ( !SplitComponents( pString, 4, pStarts, pEnds, &pStop ) )
	{
		nCount = 3;
		if ( !SplitComponents( pString, 3, pStarts, pEnds, &pStop ) )
			status = PARSE_SYNTAX;
	}
	// Alpha is preset to opaque, which is what remains when only three components are given.
	uint32_t rgba[ 4 ] = { 0, 0, 0, 255 };
	for ( int i = 0; i < nCount && status == PARSE_OK; ++i )
	{
		IntegerText_t text;
		// The scan ends at white space by itself, so comparing with the component's end rejects
		// leftovers such as "12x". Hex is accepted, so "0xFF" is 255. Unlike the float lists,
		// every failure here points at the start of the component.
		if ( !ScanInteger<false>( pStarts[ i ], text ) || text.m_pEnd != pEnds[ i ] )
		{
			status = PARSE_SYNTAX;
			pStop = pStarts[ i ];
		}
		else
		{
			uint8_t nByte = 0;
			if ( !IntegerInRange( text, &nByte ) )
			{
				status = PARSE_RANGE;
				pStop = pStarts[ i ];
			}
			rgba[ i ] = nByte;
		}
	}
	if ( status != PARSE_OK )
	{
		char szDefault[ 32 ];
		// An opaque default is printed with three numbers, the short form that the parser reads
		// back as the same colour.
		if ( defaultValue.a() == 255 )
			snprintf( szDefault, sizeof( szDefault ), "%d %d %d", defaultValue.r(), defaultValue.g(), defaultValue.b() );
		else
			snprintf( szDefault, sizeof( szDefault ), "%d %d %d %d", defaultValue.r(), defaultValue.g(), defaultValue.b(), defaultValue.a() );
		ReportFailure( status, pString, "color", szDefault, nLevel, pListener );
		Finish( false, pStop, pSuccess, ppEnd );
		return defaultValue;
	}
	Finish( true, pStop, pSuccess, ppEnd );
	// Packed with alpha in the top byte, then red, green and blue: "255 128 0" becomes 0xFFFF8000.
	return Color( ( ( rgba[ 3 ] & 0xFF ) << 24 ) | ( ( rgba[ 0 ] & 0xFF ) << 16 ) | ( ( rgba[ 1 ] & 0xFF ) << 8 ) | ( rgba[ 2 ] & 0xFF ) );
}

KOVO0_API Vector2D V_StringToVector2D( const char *pString, const Vector2D &defaultValue, bool *pSuccess, const char **ppEnd, int nLevel,
	IErrorListener *pListener )
{
	return ParseFloatComponents<Vector2D, 2>( pString, defaultValue, pSuccess, ppEnd, nLevel, pListener, "vector2" );
}

KOVO0_API Vector V_StringToVector( const char *pString, const Vector &defaultValue, bool *pSuccess, const char **ppEnd, int nLevel,
	IErrorListener *pListener )
{
	return ParseFloatComponents<Vector, 3>( pString, defaultValue, pSuccess, ppEnd, nLevel, pListener, "vector3" );
}

KOVO0_API Vector4D V_StringToVector4D( const char *pString, const Vector4D &defaultValue, bool *pSuccess, const char **ppEnd, int nLevel,
	IErrorListener *pListener )
{
	return ParseFloatComponents<Vector4D, 4>( pString, defaultValue, pSuccess, ppEnd, nLevel, pListener, "vector4" );
}

KOVO0_API QAngle V_StringToQAngle( const char *pString, const QAngle &defaultValue, bool *pSuccess, const char **ppEnd, int nLevel,
	IErrorListener *pListener )
{
	return ParseFloatComponents<QAngle, 3>( pString, defaultValue, pSuccess, ppEnd, nLevel, pListener, "qangle" );
}

// ---- lenient readers ----------------------------------------------------------------------------------------

KOVO0_API int V_atoi( const char *pString )
{
	if ( !pString )
		return 0;
	IntegerText_t text;
	// Only the front of the text has to be a number and the rest is ignored: "12'500 units" gives
	// 12500. Text without a leading number gives 0.
	if ( !ScanInteger<true>( SkipSpace( pString ), text ) )
		return 0;
	// Out-of-range values are clamped, not wrapped: "-3000000000" gives INT32_MIN. The magnitude
	// 2147483648 is allowed here because its negation still fits, and negating in 64 bits avoids
	// overflow on the way.
	if ( text.m_bNegative )
		return ( text.m_bOverflow || text.m_nMagnitude > uint64_t( INT32_MAX ) + 1 ) ? INT32_MIN : int( -int64_t( text.m_nMagnitude ) );
	return ( text.m_bOverflow || text.m_nMagnitude > uint64_t( INT32_MAX ) ) ? INT32_MAX : int( text.m_nMagnitude );
}

template <typename T> T LenientFloat( const char *pString )
{
	if ( !pString )
		return 0;
	const char *p = SkipSpace( pString );
	const char *pEnd = p;
	// A number contains no white space, so the end of the first word is far enough and the rest of
	// a long text is not scanned.
	while ( *pEnd && !IsSpace( *pEnd ) )
		++pEnd;
	T value = 0;
	const char *pStop;
	// Where the scan stopped is ignored, so "1.5abc" gives 1.5.
	if ( ScanFloat( p, pEnd, &value, &pStop ) == PARSE_SYNTAX )
		return 0;
	return value; // an out-of-range magnitude has been given its infinity
}

KOVO0_API double V_atof( const char *pString )
{
	return LenientFloat<double>( pString );
}

KOVO0_API float V_atofloat32( const char *pString )
{
	// Scanned directly as a float, so the text is rounded once and float limits apply: "1e39"
	// gives infinity here but a finite value from V_atof.
	return LenientFloat<float>( pString );
}
