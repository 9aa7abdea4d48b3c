// Feeds arbitrary bytes to every text parser of the core library.
#include <cstdint>
#include <cstring>
#include <string>

#include "kovo0/stringparse.h"
#include "kovo0/vector_types.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t nSize )
{
	std::string text( reinterpret_cast<const char *>( pData ), nSize );
	const char *p = text.c_str(); // stops at the first NUL, as every caller's text does
	bool bOk;
	V_StringToBool( p, false, &bOk );
	V_StringToInt16( p, 0, &bOk );
	V_StringToUint16( p, 0, &bOk );
	V_StringToInt32( p, 0, &bOk );
	V_StringToUint32( p, 0, &bOk );
	V_StringToInt64( p, 0, &bOk );
	V_StringToUint64( p, 0, &bOk );
	V_StringToFloat32( p, 0.0f, &bOk );
	V_StringToFloat64( p, 0.0, &bOk );
	V_StringToColor( p, Color(), &bOk );
	V_StringToVector2D( p, Vector2D{}, &bOk );
	V_StringToVector( p, Vector{}, &bOk );
	V_StringToVector4D( p, Vector4D{}, &bOk );
	V_StringToQAngle( p, QAngle{}, &bOk );
	V_atoi( p );
	V_atof( p );
	V_atofloat32( p );
	return 0;
}
