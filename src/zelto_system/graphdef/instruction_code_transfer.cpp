// Instruction codes to and from their document form.
#include "zelto_system/graphdef/instruction_code_transfer.h"

#include <bit>

#include "foundation/documents/ov3_node.h"
#include "kovo0/errorlistener.h"
#include "kovo0/numbertostring.h"
#include "kovo0/stringparse.h"

// Turns instruction codes into document text and back. Saving prefers the table's name and falls
// back to decimal digits in the caller's buffer, so that buffer must outlive the use of the text.
// Loading picks a conversion by the node's basic type and yields a code for any node, with losses
// going to the listener. The code may lie outside the table.
const char *ZeltoInstructionCodeToText( ZeltoInstructionCode_t nCode, char ( &pBuffer )[ ZELTO_INSTRUCTION_CODE_TEXT_SIZE ] )
{
	// The number writer is given no size, so the buffer's room is checked here.
	static_assert( ZELTO_INSTRUCTION_CODE_TEXT_SIZE >= NUMBER_TO_STRING_SIZE );
	if ( const char *pszName = ZeltoInstructionCodeName( nCode ) )
		return pszName;
	return V_UInt16ToString_Unsafe( uint16_t( nCode ), pBuffer );
}

namespace
{

// Only reports: the caller still returns the narrowed value.
void ReportCast( IErrorListener *pListener, const char *pSource, uint16_t nResult )
{
	char szResult[ NUMBER_TO_STRING_SIZE ];
	V_StringParseError( V_PARSE_LEVEL_WARNING, pListener, "Cast of %s loses value information (returning %s)\n", pSource,
		V_UInt16ToString_Unsafe( nResult, szResult ) );
}

} // namespace

ZeltoInstructionCode_t ZeltoInstructionCodeFromNode( const Orvane3 &node, IErrorListener *pListener )
{
	constexpr int nLevel = V_PARSE_LEVEL_WARNING;
	char szSource[ NUMBER_TO_STRING_SIZE ];
	const uint64_t nPayload = node.GetPayload();
	switch ( node.GetBasicType() )
	{
	case OV3_BASIC_STRING:
	{
		const char *pszText = node.GetString();
		ZeltoInstructionCode_t nCode;
		// Names are tried before numbers, so "NOP" gives 4, while "nop" goes on to the number
		// parser. nCode is set only on success.
		if ( ZeltoFindInstructionCodeByName( pszText, &nCode ) )
			return nCode;
		return ZeltoInstructionCode_t( V_StringToUint16( pszText, 0, nullptr, nullptr, nLevel, pListener ) );
	}
	case OV3_BASIC_NULL:
		return ZeltoInstructionCode_t( 0 );
	case OV3_BASIC_BOOL:
		return ZeltoInstructionCode_t( uint8_t( nPayload ) != 0 ? 1 : 0 );
	case OV3_BASIC_INT:
	{
		const uint16_t nResult = uint16_t( nPayload );
		const int64_t nValue = int64_t( nPayload );
		// The range is tested on the full value: 65541 keeps its low 16 bits, 5, and is reported;
		// -1 becomes 65535.
		if ( nValue < 0 || nValue > 0xFFFF )
			ReportCast( pListener, V_Int64ToString_Unsafe( nValue, szSource ), nResult );
		return ZeltoInstructionCode_t( nResult );
	}
	case OV3_BASIC_UINT:
	{
		// Tested before narrowing, so a pointer's bits never become a code.
		if ( node.GetSubtype() == OV3_SUBTYPE_POINTER )
		{
			V_StringParseError( nLevel, pListener, "Pointers cannot be used as numeric values" );
			return ZeltoInstructionCode_t( 0 );
		}
		const uint16_t nResult = uint16_t( nPayload );
		if ( nPayload > 0xFFFF )
			ReportCast( pListener, V_UInt64ToString_Unsafe( nPayload, szSource ), nResult );
		return ZeltoInstructionCode_t( nResult );
	}
	case OV3_BASIC_DOUBLE:
	{
		const double flValue = std::bit_cast<double>( nPayload );
		// Going through a signed integer lets negatives wrap: -1.0 gives 65535. Comparing back
		// then reports it, as it does 4.7, which gives 4; 5.0 passes silently.
		const uint16_t nResult = uint16_t( uint64_t( OV3TruncateToInt64( flValue ) ) );
		// NaN never compares equal, so it always reports.
		if ( !( double( nResult ) == flValue ) )
			ReportCast( pListener, V_DoubleToString_Unsafe( flValue, szSource ), nResult );
		return ZeltoInstructionCode_t( nResult );
	}
	default:
		V_StringParseError( nLevel, pListener, "Unsupported OV3 basic type '%s' (%d)!", Orvane3::GetBasicTypeName( node.GetBasicType() ),
			int( node.GetBasicType() ) );
		return ZeltoInstructionCode_t( 0 );
	}
}
