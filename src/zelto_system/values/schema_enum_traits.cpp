/*
 * Reduces an enum description to one 32-bit number, chaining two hashes per enumerator through one
 * accumulator.
 */
#include "zelto_system/values/schema_enum_traits.h"

#include <cstring>

#include "foundation/hashfunctions.h"

namespace
{
// The shifted copies of a make order count; under plain XOR, equal hashes would cancel out.
constexpr uint32_t FoldIntoFingerprint( uint32_t a, uint32_t h ) { return a ^ ( h + 0x9e3779b9u + ( a << 6 ) + ( a >> 2 ) ); }
} // namespace

uint32_t ZeltoComputeEnumFingerprint( const SchemaEnumInfo_t &description )
{
	uint32_t a = 0;
	for ( int i = 0; i < description.m_nEnumeratorCount; ++i )
	{
		const SchemaEnumeratorInfo_t &enumerator = description.m_pEnumerators[ i ];
		uint64_t nValue = uint64_t( enumerator.m_nValue );
		unsigned char valueBytes[ 8 ];
		// Shifting yields the same bytes on any host: 258 becomes 2, 1, then six zeros.
		for ( int b = 0; b < 8; ++b )
			valueBytes[ b ] = static_cast<unsigned char>( nValue >> ( 8 * b ) );
		a = FoldIntoFingerprint( a, MurmurHash2( valueBytes, sizeof( valueBytes ), FULL_TYPE_HASH_SEED ) );

		// strlen needs a non-null pointer, so a null name hashes as an empty one.
		const char *pName = enumerator.m_pszName ? enumerator.m_pszName : "";
		a = FoldIntoFingerprint( a, MurmurHash2( pName, strlen( pName ), FULL_TYPE_HASH_SEED ) );
	}
	return a;
}
