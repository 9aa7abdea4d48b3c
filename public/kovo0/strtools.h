// Text utilities of the core library. Texts are byte strings; "fast" case folding touches A-Z only, so UTF-8 and
// every other byte compare as they are. A null text counts as the empty text wherever a text is read.
#pragma once

#include "kovo0/kovo0_base.h"

class CBufferString;

// Compares ignoring the case of A-Z: < 0, 0 or > 0 as the first text sorts before, equal to or after the second,
// comparing unsigned bytes after A-Z are folded to a-z ("a" < "B", and "_" < "a" = "A").
extern "C" KOVO0_API int V_stricmp_fast( const char *pLeft, const char *pRight );

// The first place where pNeedle occurs in pHaystack ignoring the case of A-Z, or null. An empty needle is found at
// the start; a null haystack gives null.
extern "C" KOVO0_API const char *V_stristr_fast( const char *pHaystack, const char *pNeedle );
inline char *V_stristr_fast( char *pHaystack, const char *pNeedle )
{
	return const_cast<char *>( V_stristr_fast( static_cast<const char *>( pHaystack ), pNeedle ) );
}

// Shortens a number printed with "%f" at the end of the text: the trailing zeros of its fraction go, and the "."
// too when nothing is left after it: "2.000000" -> "2", "1.500000" -> "1.5", "-0.000000" -> "-0",
// "1.5 2.000000" -> "1.5 2" (only the last number is touched). A last word without "." or with an exponent
// ("100", "1e+10", "1.0e5") stays as it is. Works in place; returns the new length. Null gives 0.
KOVO0_API int V_StripExcessTrailingZeros( char *pText );
KOVO0_API void V_StripExcessTrailingZeros( CBufferString &text );

// The number of code points of a UTF-8 text. A byte that does not start a well-formed sequence (a stray
// continuation byte, a cut or overlong sequence, a surrogate, a value above U+10FFFF) counts as one code point of
// its own, as a decoder that replaces bad bytes would show them. Null gives 0.
extern "C" KOVO0_API int V_UnicodeLength( const char *pText );
