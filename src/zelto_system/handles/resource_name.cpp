// Normalisation of resource names, the name hash and the type code.
#include "zelto_system/handles/resource_name.h"

#include <cstring>

#include "foundation/hashfunctions.h"
#include "kovo0/dbg.h"
#include "kovo0/pathtools.h"
#include "kovo0/strtools.h"

namespace
{

// Brings a resource name to its canonical text and derives the hash and type code from that text.
// FixupResourceName refuses absolute paths, then takes one of two routes: with an expected type it
// checks or supplies the extension, without one it demands an extension and uses RebuildName.
// Hashing comes last, since two spellings of a name get one id only after normalising.
inline uint32_t ReadLittleEndian32( const uint8_t *p )
{
	return uint32_t( p[ 0 ] ) | ( uint32_t( p[ 1 ] ) << 8 ) | ( uint32_t( p[ 2 ] ) << 16 ) | ( uint32_t( p[ 3 ] ) << 24 );
}

inline bool IsSeparator( char c )
{
	return c == '/' || c == '\\';
}

inline char ToLowerAscii( char c )
{
	return ( c >= 'A' && c <= 'Z' ) ? char( c + ( 'a' - 'A' ) ) : c;
}

// The extension a type code stands for: its bytes up to the first 0, at most 8.
void TypeCodeToExtension( uint64_t nTypeCode, char ( &extension )[ 9 ] )
{
	int i = 0;
	for ( ; i < 8; ++i )
	{
		// Byte i of the code is character i, lowest byte first: the code of "vzelto" gives 'v'
		// (0x76) at i = 0 and ends at i = 6, where the byte is 0.
		char c = char( ( nTypeCode >> ( 8 * i ) ) & 0xff );
		if ( !c )
			break;
		extension[ i ] = c;
	}
	extension[ i ] = 0;
}

bool RejectName( CResourceNameBuffer &name )
{
	name.Clear();
	return false;
}

// A-Z to lower case, both separators to "/", runs of separators to one; "." and ".." segments are resolved when
// anything before the extension could form one. False when ".." climbs above the start of the name.
bool RebuildName( CBufferString &text )
{
	char *pText = text.GetForModify();
	int nWrite = 0;
	for ( int nRead = 0; nRead < text.Length(); ++nRead )
	{
		char c = pText[ nRead ];
		if ( IsSeparator( c ) )
		{
			// Looks at the last character written, not read, so mixed runs collapse too: "a\//b"
			// becomes "a/b".
			if ( nWrite > 0 && pText[ nWrite - 1 ] == '/' )
				continue;
			c = '/';
		}
		pText[ nWrite++ ] = ToLowerAscii( c );
	}
	text.Truncate( nWrite );

	const char *pExtension = V_GetFileExtension( text.Get() );
	// The extension pointer is just past the dot, hence the - 1: in "a/b.vzelto" it is at 4 and
	// the dot at 3. The scan below stops before that dot, so an ordinary name skips dot
	// resolution.
	int nExtensionDot = pExtension ? int( pExtension - text.Get() ) - 1 : text.Length();
	bool bNeedsDotResolution = false;
	for ( int i = 0; i < nExtensionDot; ++i )
	{
		if ( pText[ i ] == '.' || pText[ i ] == ':' )
		{
			bNeedsDotResolution = true;
			break;
		}
	}
	if ( !bNeedsDotResolution )
		return true;
	bool bOk = V_RemoveDotSlashes( pText, '/' );
	// The call above edits the raw characters, so the string's length has to be brought back in
	// line, on failure as well, because the caller prints the text.
	text.Truncate( int( strlen( pText ) ) );
	return bOk;
}

} // namespace

void CResourceNameBuffer::Clear()
{
	m_Name.Clear();
	m_nNameHash = 0;
	m_nTypeCode = 0;
}

uint64_t MurmurHash64B( const void *pData, size_t nLength, uint64_t nSeed )
{
	const uint8_t *p = static_cast<const uint8_t *>( pData );
	uint32_t h1 = uint32_t( nSeed ) ^ uint32_t( nLength );
	uint32_t h2 = uint32_t( nSeed >> 32 );
	constexpr uint32_t m = MURMUR2_MULTIPLIER;

	size_t nLeft = nLength;
	for ( ; nLeft >= 8; nLeft -= 8, p += 8 )
	{
		h1 = MurmurHash2Block( h1, ReadLittleEndian32( p ) );
		h2 = MurmurHash2Block( h2, ReadLittleEndian32( p + 4 ) );
	}
	if ( nLeft >= 4 )
	{
		h1 = MurmurHash2Block( h1, ReadLittleEndian32( p ) );
		nLeft -= 4;
		p += 4;
	}
	// The last 1 to 3 bytes go into h2 alone. For 15 bytes, 8 go through the loop, 4 into h1 and 3
	// here.
	switch ( nLeft )
	{
	case 3:
		h2 ^= uint32_t( p[ 2 ] ) << 16;
		[[fallthrough]];
	case 2:
		h2 ^= uint32_t( p[ 1 ] ) << 8;
		[[fallthrough]];
	case 1:
		h2 ^= uint32_t( p[ 0 ] );
		h2 *= m;
		break;
	default:
		break;
	}

	// Each step mixes in the lane changed just before it, so reordering them would change every
	// stored hash.
	h1 ^= h2 >> 18;
	h1 *= m;
	h2 ^= h1 >> 22;
	h2 *= m;
	h1 ^= h2 >> 17;
	h1 *= m;
	h2 ^= h1 >> 19;
	h2 *= m;
	return ( uint64_t( h1 ) << 32 ) | h2;
}

bool FixupResourceName( CResourceNameBuffer &name, uint64_t nExpectedTypeCode )
{
	CBufferString &text = name.m_Name;
	if ( text.IsEmpty() )
	{
		name.Clear();
		return true;
	}

	if ( V_IsAbsolutePath( text.Get() ) || text.Get()[ 0 ] == '/' )
	{
		Warning( "FixupResourceName: Illegal full path passed in (\"%s\")!\n", text.Get() );
		return RejectName( name );
	}

	bool bResolved;
	if ( nExpectedTypeCode != 0 )
	{
		char expected[ 9 ];
		TypeCodeToExtension( nExpectedTypeCode, expected );
		const char *pExtension = V_GetFileExtension( text.Get() );
		if ( !pExtension )
		{
			text.SetExtension( expected );
		}
		else if ( V_stricmp_fast( pExtension, expected ) != 0 )
		{
			Warning( "ERROR: Resource name \"%s\" has the incorrect extension \"%s\" for the specified resource type "
					 "(expected \"%s\")!\n",
				text.Get(), pExtension, expected );
			return RejectName( name );
		}
		bResolved = text.FixupPathName( '/' );
		text.ToLowerFast();
		text.FixSlashes( '/' );
	}
	else
	{
		if ( !V_GetFileExtension( text.Get() ) )
		{
			Warning( "FixupResourceName: Illegal path, missing extension passed in (\"%s\")!\n", text.Get() );
			return RejectName( name );
		}
		bResolved = RebuildName( text );
	}

	// A name whose ".." segments climb above its start would name something outside the resource tree.
	if ( !bResolved )
	{
		Warning( "FixupResourceName: Illegal path, \"..\" leads above the root (\"%s\")!\n", text.Get() );
		return RejectName( name );
	}

	name.m_nNameHash = MurmurHash64B( text.Get(), size_t( text.Length() ), RESOURCE_NAME_HASH_SEED );
	// Taken from the final text; "_" ends the code, so "a.vzelto_c" gets the same code as
	// "a.vzelto".
	name.m_nTypeCode = MakeResourceTypeCode( V_GetFileExtension( text.Get() ) );
	return true;
}
