// Name lookup of instruction codes and the schema description of ZeltoInstructionCode_t, both built from the one
// instruction table at compile time.
#include "zelto_system/graphdef/instruction_table.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/schema_interface.h"

namespace
{

constexpr int kCount = ZELTO_INSTRUCTION_CODE_COUNT;

// Codes ordered by name, so a name is found in seven comparisons. Equal names cannot occur (checked below), so the
// first match in value order is the only one.
constexpr std::array<uint16_t, kCount> kCodesByName = [] {
	std::array<uint16_t, kCount> codes{};
	for ( int i = 0; i < kCount; ++i )
		codes[ i ] = uint16_t( i );
	std::sort( codes.begin(), codes.end(), []( uint16_t a, uint16_t b ) {
		return std::string_view( g_ZeltoInstructions[ a ].m_pszName ) < std::string_view( g_ZeltoInstructions[ b ].m_pszName );
	} );
	return codes;
}();

constexpr bool NamesAreUnique()
{
	for ( int i = 1; i < kCount; ++i )
	{
		if ( std::string_view( g_ZeltoInstructions[ kCodesByName[ i - 1 ] ].m_pszName ) == g_ZeltoInstructions[ kCodesByName[ i ] ].m_pszName )
			return false;
	}
	return true;
}
static_assert( NamesAreUnique() );

constexpr std::array<SchemaEnumeratorInfo_t, kCount> kEnumerators = [] {
	std::array<SchemaEnumeratorInfo_t, kCount> enumerators{};
	for ( int i = 0; i < kCount; ++i )
		enumerators[ i ] = { g_ZeltoInstructions[ i ].m_pszName, int64_t( i ), 0, nullptr };
	return enumerators;
}();

} // namespace

bool ZeltoFindInstructionCodeByName( const char *pszName, ZeltoInstructionCode_t *pCode )
{
	if ( !pszName )
		return false;
	const std::string_view name( pszName );
	const uint16_t *pFound = std::lower_bound( kCodesByName.begin(), kCodesByName.end(), name,
		[]( uint16_t nCode, std::string_view key ) { return std::string_view( g_ZeltoInstructions[ nCode ].m_pszName ) < key; } );
	if ( pFound == kCodesByName.end() || name != g_ZeltoInstructions[ *pFound ].m_pszName )
		return false;
	*pCode = ZeltoInstructionCode_t( *pFound );
	return true;
}

SchemaEnumInfo_t g_SchemaEnum_ZeltoInstructionCode_t = { nullptr, "ZeltoInstructionCode_t", uint8_t( sizeof( ZeltoInstructionCode_t ) ),
	uint8_t( alignof( ZeltoInstructionCode_t ) ), 0, uint16_t( kCount ), kEnumerators.data(), 0, nullptr, nullptr };
