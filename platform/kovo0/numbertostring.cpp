// Number printers: std::to_chars gives the shortest round-trip form without locale effects.
#include <charconv>
#include <cmath>

#include "kovo0/numbertostring.h"

namespace
{

template <typename T> const char *Print( T value, char *pBuffer )
{
	std::to_chars_result result = std::to_chars( pBuffer, pBuffer + NUMBER_TO_STRING_SIZE - 1, value );
	*result.ptr = 0;
	return pBuffer;
}

template <typename T> const char *PrintFloat( T value, char *pBuffer )
{
	// to_chars writes "nan" without a sign; the sign is kept so that the text tells the two apart.
	if ( std::isnan( value ) )
	{
		const char *pText = std::signbit( value ) ? "-nan" : "nan";
		int i = 0;
		for ( ; pText[ i ]; ++i )
			pBuffer[ i ] = pText[ i ];
		pBuffer[ i ] = 0;
		return pBuffer;
	}
	return Print( value, pBuffer );
}

} // namespace

extern "C" {

KOVO0_API const char *V_Int16ToString_Unsafe( int16_t nValue, char *pBuffer ) { return Print( nValue, pBuffer ); }
KOVO0_API const char *V_UInt16ToString_Unsafe( uint16_t nValue, char *pBuffer ) { return Print( nValue, pBuffer ); }
KOVO0_API const char *V_Int32ToString_Unsafe( int32_t nValue, char *pBuffer ) { return Print( nValue, pBuffer ); }
KOVO0_API const char *V_UInt32ToString_Unsafe( uint32_t nValue, char *pBuffer ) { return Print( nValue, pBuffer ); }
KOVO0_API const char *V_Int64ToString_Unsafe( int64_t nValue, char *pBuffer ) { return Print( nValue, pBuffer ); }
KOVO0_API const char *V_UInt64ToString_Unsafe( uint64_t nValue, char *pBuffer ) { return Print( nValue, pBuffer ); }
KOVO0_API const char *V_FloatToString_Unsafe( float flValue, char *pBuffer ) { return PrintFloat( flValue, pBuffer ); }
KOVO0_API const char *V_DoubleToString_Unsafe( double flValue, char *pBuffer ) { return PrintFloat( flValue, pBuffer ); }

} // extern "C"
