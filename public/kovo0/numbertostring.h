// Number printers of the core library: the shortest text that reads back (kovo0/stringparse.h) to the same value.
//
// Integers print in decimal with a "-" for negative values. Floats print the fewest digits that round-trip, in the
// shorter of plain and exponent form: 2.5 -> "2.5", 2.0 -> "2", 1e20 -> "1e+20", 1e-5 -> "1e-05", -0.0 -> "-0";
// infinities and NaN print as "inf", "-inf", "nan" and "-nan". Each printer writes into pBuffer, which must hold
// NUMBER_TO_STRING_SIZE bytes (hence "unsafe": the size is not checked), and returns pBuffer.
#pragma once

#include "kovo0/kovo0_base.h"

constexpr int NUMBER_TO_STRING_SIZE = 32;

extern "C" KOVO0_API const char *V_Int16ToString_Unsafe( int16_t nValue, char *pBuffer );
extern "C" KOVO0_API const char *V_UInt16ToString_Unsafe( uint16_t nValue, char *pBuffer );
extern "C" KOVO0_API const char *V_Int32ToString_Unsafe( int32_t nValue, char *pBuffer );
extern "C" KOVO0_API const char *V_UInt32ToString_Unsafe( uint32_t nValue, char *pBuffer );
extern "C" KOVO0_API const char *V_Int64ToString_Unsafe( int64_t nValue, char *pBuffer );
extern "C" KOVO0_API const char *V_UInt64ToString_Unsafe( uint64_t nValue, char *pBuffer );
extern "C" KOVO0_API const char *V_FloatToString_Unsafe( float flValue, char *pBuffer );
extern "C" KOVO0_API const char *V_DoubleToString_Unsafe( double flValue, char *pBuffer );
