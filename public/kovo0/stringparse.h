// Text to number, bool, colour and vector parsers of the core library.
//
// The V_StringTo* parsers validate the whole text. The syntax:
//   - white space (blank, tab, CR, LF, VT, FF) before and after the value is allowed; nothing else may follow it;
//   - integers: an optional "+" or "-", then decimal digits ("007" is 7) or "0x"/"0X" and hexadecimal digits
//     ("-0x10" is -16); the value must lie in the type's range ("-0" is fine for unsigned types, "-1" is not);
//   - floats: an optional "+" or "-", then a decimal number with optional fraction and exponent ("1", "-2.5", ".5",
//     "5.", "1e-3"), or "inf", "infinity", "nan" (any case). Numbers are rounded to the nearest value of the type
//     (float32 directly, not through double); a magnitude too large for the type is out of range; a magnitude too
//     small becomes zero (or the nearest subnormal) and is accepted;
//   - bool: "true", "false", "yes", "no", "1" or "0", in any letter case;
//   - colour: three or four integers (each in the integer syntax, 0 to 255) separated by white space: red, green,
//     blue and alpha; alpha is 255 when only three are given;
//   - Vector2D, Vector, Vector4D, QAngle: two, three, four and three floats separated by white space.
// Null counts as the empty text. Any bytes are accepted: the parsers stop at the NUL and never read past it.
//
// Results: on success the value, with *pSuccess = true. On any failure (empty text, bad syntax, out of range) the
// given default, with *pSuccess = false. *ppEnd (when given) receives the end of the text on success, and on failure
// the position of the first byte that could not be used (the start for an empty or blank text).
//
// Reports: a failure is reported to pListener, when one is given, through V_StringParseError at nLevel (2 is an
// error, 10 a warning; see kovo0/errorlistener.h). Without a listener nothing is reported: the caller has pSuccess.
//   "Failed to parse \"%s\" as %s (returning %s)\n"        bad syntax or empty text
//   "Value \"%s\" is out of range for %s (returning %s)\n"  a number outside the type's range
// The first %s is the text (at most 64 bytes of it, then "..."; quotes, backslashes and bytes outside printable
// ASCII written as \" \\ and \xNN), the second the type: "bool", "int16", "uint16", "int32", "uint32", "int64",
// "uint64", "float32", "float64", "color", "vector2", "vector3", "vector4", "qangle", the third the default as
// text (the forms of kovo0/numbertostring.h; components separated by one blank; a colour as "r g b" when its
// alpha is 255, else "r g b a").
#pragma once

#include "kovo0/dbg.h"
#include "kovo0/kovo0_base.h"
#include "kovo0/vector_types.h"

class IErrorListener;

KOVO0_API bool V_StringToBool( const char *pString, bool bDefault, bool *pSuccess = nullptr, const char **ppEnd = nullptr,
	int nLevel = 2, IErrorListener *pListener = nullptr );
KOVO0_API int16_t V_StringToInt16( const char *pString, int16_t nDefault, bool *pSuccess = nullptr, const char **ppEnd = nullptr,
	int nLevel = 2, IErrorListener *pListener = nullptr );
KOVO0_API uint16_t V_StringToUint16( const char *pString, uint16_t nDefault, bool *pSuccess = nullptr, const char **ppEnd = nullptr,
	int nLevel = 2, IErrorListener *pListener = nullptr );
KOVO0_API int32_t V_StringToInt32( const char *pString, int32_t nDefault, bool *pSuccess = nullptr, const char **ppEnd = nullptr,
	int nLevel = 2, IErrorListener *pListener = nullptr );
KOVO0_API uint32_t V_StringToUint32( const char *pString, uint32_t nDefault, bool *pSuccess = nullptr, const char **ppEnd = nullptr,
	int nLevel = 2, IErrorListener *pListener = nullptr );
KOVO0_API int64_t V_StringToInt64( const char *pString, int64_t nDefault, bool *pSuccess = nullptr, const char **ppEnd = nullptr,
	int nLevel = 2, IErrorListener *pListener = nullptr );
KOVO0_API uint64_t V_StringToUint64( const char *pString, uint64_t nDefault, bool *pSuccess = nullptr, const char **ppEnd = nullptr,
	int nLevel = 2, IErrorListener *pListener = nullptr );
KOVO0_API float V_StringToFloat32( const char *pString, float flDefault, bool *pSuccess = nullptr, const char **ppEnd = nullptr,
	int nLevel = 2, IErrorListener *pListener = nullptr );
KOVO0_API double V_StringToFloat64( const char *pString, double flDefault, bool *pSuccess = nullptr, const char **ppEnd = nullptr,
	int nLevel = 2, IErrorListener *pListener = nullptr );
KOVO0_API Color V_StringToColor( const char *pString, Color defaultValue, bool *pSuccess = nullptr, const char **ppEnd = nullptr,
	int nLevel = 2, IErrorListener *pListener = nullptr );
KOVO0_API Vector2D V_StringToVector2D( const char *pString, const Vector2D &defaultValue, bool *pSuccess = nullptr,
	const char **ppEnd = nullptr, int nLevel = 2, IErrorListener *pListener = nullptr );
KOVO0_API Vector V_StringToVector( const char *pString, const Vector &defaultValue, bool *pSuccess = nullptr, const char **ppEnd = nullptr,
	int nLevel = 2, IErrorListener *pListener = nullptr );
KOVO0_API Vector4D V_StringToVector4D( const char *pString, const Vector4D &defaultValue, bool *pSuccess = nullptr,
	const char **ppEnd = nullptr, int nLevel = 2, IErrorListener *pListener = nullptr );
KOVO0_API QAngle V_StringToQAngle( const char *pString, const QAngle &defaultValue, bool *pSuccess = nullptr, const char **ppEnd = nullptr,
	int nLevel = 2, IErrorListener *pListener = nullptr );

// Lenient readers of a leading number: they skip leading white space, read as much of a number as there is and
// ignore the rest; no number gives 0. They never report.
//   V_atoi: an optional sign, then "0x"/"0X" and hex digits or decimal digits ("017" is 17); an apostrophe between
//     two digits is a digit separator ("1'000" is 1000); a value outside the 32-bit range is clamped to it.
//   V_atof, V_atofloat32: the float syntax above ("12.5kg" gives 12.5); too large a magnitude gives an infinity
//     of its sign. No hexadecimal form ("0x1F" gives 0).
KOVO0_API int V_atoi( const char *pString );
KOVO0_API double V_atof( const char *pString );
KOVO0_API float V_atofloat32( const char *pString );
