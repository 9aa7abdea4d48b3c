// Resource names: the canonical text of a resource name, its 64-bit hash (the resource id) and its type code.
//
// Rules to keep:
//  - a normalised name is lower case, uses "/" only, has no runs of separators and no "." or ".." segments, and
//    is relative: it never starts with a separator or a drive and never climbs above its start;
//  - every illegal name is reported once through Warning and leaves the buffer empty with hash and code 0, which
//    callers read as "no resource";
//  - the hash and the type code are stored in files and compared across processes: keep them bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kovo0/bufferstring.h"

// A resource name as the module passes it around.
struct CResourceNameBuffer
{
	CBufferStringN<200> m_Name;
	uint64_t m_nNameHash = 0; // MurmurHash64B of the normalised text; 0 when empty or invalid
	uint64_t m_nTypeCode = 0; // the extension packed into an integer; 0 when none

	CResourceNameBuffer() = default;
	explicit CResourceNameBuffer( const char *pName ) : m_Name( pName ) {}

	const char *Get() const { return m_Name.Get(); }
	bool IsEmpty() const { return m_Name.IsEmpty(); }
	// Empty text, hash and code 0.
	void Clear();
};

static_assert( sizeof( CResourceNameBuffer ) == 224 );

constexpr uint64_t RESOURCE_NAME_HASH_SEED = 0xEDABCDEFu;

// The type code of an extension: lower-cased, cut at its first "_", packed little-endian (first character in the
// lowest byte). An extension of more than 8 characters after the cut, and an empty one, give 0.
constexpr uint64_t MakeResourceTypeCode( const char *pExtension )
{
	if ( !pExtension )
		return 0;
	uint64_t nCode = 0;
	int i = 0;
	for ( ; pExtension[ i ] && pExtension[ i ] != '_'; ++i )
	{
		if ( i == 8 )
			return 0;
		char c = pExtension[ i ];
		if ( c >= 'A' && c <= 'Z' )
			c = char( c + ( 'a' - 'A' ) );
		nCode |= uint64_t( uint8_t( c ) ) << ( 8 * i );
	}
	return nCode;
}

// The type code of graph-definition resources.
constexpr uint64_t ZeltoResourceTypeCode = MakeResourceTypeCode( "vzelto" );
static_assert( ZeltoResourceTypeCode == 0x00006f746c657a76ull );

// MurmurHash2, 64-bit variant for 32-bit machines (two 32-bit lanes). Blocks are read little-endian.
uint64_t MurmurHash64B( const void *pData, size_t nLength, uint64_t nSeed );

// Normalises the name in place and computes its hash and type code. nExpectedTypeCode (0 for none) names the
// resource type the name must have: a name without extension gets that type's extension, and a name with another
// extension is refused. False (with a warning) when the name is illegal; the buffer is then empty, hash and code 0.
// An empty name is legal and stays empty.
bool FixupResourceName( CResourceNameBuffer &name, uint64_t nExpectedTypeCode );
