// The vocabulary tables of the document text encoding and the quoting both sides share.
#include "foundation/documents/ov3_text_syntax.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>

#include "foundation/hex_digit.h"

namespace OV3Text
{

namespace
{

// Five of these words (i16, i32, f32, f64, u8) also stand in s_PackedWords, so a word alone does
// not settle its meaning: directly followed by '[' it names a packed array. Each word and each
// pair of basic type and subtype appears once, so the first match is the only one.
constexpr SubtypeWord_t s_SubtypeWords[] = {
	{ "i16", 3, OV3_BASIC_INT, OV3_SUBTYPE_INT16, RANGE_INT16 },
	{ "i32", 3, OV3_BASIC_INT, OV3_SUBTYPE_INT32, RANGE_INT32 },
	{ "i64", 3, OV3_BASIC_INT, OV3_SUBTYPE_INT64, RANGE_NONE },
	{ "u8", 2, OV3_BASIC_UINT, OV3_SUBTYPE_UINT8, RANGE_UINT8 },
	{ "u32", 3, OV3_BASIC_UINT, OV3_SUBTYPE_UINT32, RANGE_UINT32 },
	{ "u64", 3, OV3_BASIC_UINT, OV3_SUBTYPE_UINT64, RANGE_NONE },
	{ "ptr", 3, OV3_BASIC_UINT, OV3_SUBTYPE_POINTER, RANGE_NONE },
	{ "f32", 3, OV3_BASIC_DOUBLE, OV3_SUBTYPE_FLOAT32, RANGE_FLOAT32 },
	{ "f64", 3, OV3_BASIC_DOUBLE, OV3_SUBTYPE_FLOAT64, RANGE_NONE },
	{ "resource", 8, OV3_BASIC_STRING, OV3_SUBTYPE_STRING_RESOURCE, RANGE_NONE },
	{ "resource_name", 13, OV3_BASIC_STRING, OV3_SUBTYPE_STRING_RESOURCE_NAME, RANGE_NONE },
	{ "sound_event", 11, OV3_BASIC_STRING, OV3_SUBTYPE_STRING_SOUND_EVENT, RANGE_NONE },
	{ "entity_name", 11, OV3_BASIC_STRING, OV3_SUBTYPE_STRING_ENTITY_NAME, RANGE_NONE },
	{ "color", 5, OV3_BASIC_ARRAY, OV3_SUBTYPE_ARRAY_COLOR, RANGE_NONE },
	{ "transform", 9, OV3_BASIC_ARRAY, OV3_SUBTYPE_ARRAY_TRANSFORM, RANGE_NONE },
};

constexpr PackedWord_t s_PackedWords[] = {
	{ "f32", 3, OV3_TYPE_ARRAY_FLOAT32 },
	{ "f64", 3, OV3_TYPE_ARRAY_FLOAT64 },
	{ "i16", 3, OV3_TYPE_ARRAY_INT16 },
	{ "i32", 3, OV3_TYPE_ARRAY_INT32 },
	{ "u8", 2, OV3_TYPE_ARRAY_UINT8_INLINE },
	{ "i16p", 4, OV3_TYPE_ARRAY_INT16_INLINE },
};
// A packed kind added without a word stops the build here.
static_assert( sizeof( s_PackedWords ) / sizeof( s_PackedWords[ 0 ] ) == OV3_PACKED_KIND_COUNT );

// The lengths are typed by hand, and both the lookups and the writer rely on them: "u8" with
// length 3 would never match and would be written with its NUL.
constexpr bool LengthsMatch()
{
	for ( const SubtypeWord_t &w : s_SubtypeWords )
	{
		if ( std::char_traits<char>::length( w.m_pWord ) != w.m_nLength )
			return false;
	}
	for ( const PackedWord_t &w : s_PackedWords )
	{
		if ( std::char_traits<char>::length( w.m_pWord ) != w.m_nLength )
			return false;
	}
	return true;
}
static_assert( LengthsMatch() );

// The words of up to 4 bytes as an integer of their bytes, the first lowest (0 for longer words, which no key of a 1
// to 4 byte word equals: no word holds a NUL).
struct ShortKeys_t
{
	// Runs parallel to s_SubtypeWords, index for index.
	uint32_t m_nKeys[ std::size( s_SubtypeWords ) ];
	constexpr ShortKeys_t() : m_nKeys()
	{
		for ( size_t i = 0; i < std::size( s_SubtypeWords ); ++i )
		{
			uint32_t nKey = 0;
			// The length test also keeps the shift below 32 bits. For "u8" the key is 0x75 | 0x38
			// << 8 = 0x3875.
			for ( size_t k = 0; s_SubtypeWords[ i ].m_nLength <= 4 && k < s_SubtypeWords[ i ].m_nLength; ++k )
				nKey |= uint32_t( uint8_t( s_SubtypeWords[ i ].m_pWord[ k ] ) ) << ( 8 * k );
			m_nKeys[ i ] = nKey;
		}
	}
	constexpr uint32_t operator[]( size_t i ) const { return m_nKeys[ i ]; }
};
constexpr ShortKeys_t s_ShortSubtypeKeys;

} // namespace

// The match is exact, case included. The result points into the static table, so nobody frees it.
const SubtypeWord_t *FindSubtypeWord( const char *pWord, size_t nLength )
{
	// Most values that start with a word carry a short number word (i32, f32, u8...): compared as one integer.
	if ( nLength <= 4 )
	{
		uint32_t nKey = 0;
		for ( size_t k = 0; k < nLength; ++k )
			nKey |= uint32_t( uint8_t( pWord[ k ] ) ) << ( 8 * k );
		for ( size_t i = 0; i < std::size( s_SubtypeWords ); ++i )
		{
			// The key alone is not enough: an empty word has key 0, like every long entry, and
			// "u8" followed by a NUL has the key of "u8". The length tells them apart.
			if ( s_ShortSubtypeKeys[ i ] == nKey && s_SubtypeWords[ i ].m_nLength == nLength )
				return &s_SubtypeWords[ i ];
		}
		return nullptr;
	}
	for ( const SubtypeWord_t &w : s_SubtypeWords )
	{
		if ( w.m_nLength == nLength && memcmp( w.m_pWord, pWord, nLength ) == 0 )
			return &w;
	}
	return nullptr;
}

// Null means either the default subtype or one without a word; CTextWriter::Value tests for the
// default itself, and writes "<N>" for the other case.
const SubtypeWord_t *FindSubtypeWordFor( uint8_t nBasicType, uint8_t nSubtype )
{
	if ( nSubtype == Orvane3::GetDefaultSubtype( nBasicType ) )
		return nullptr;
	for ( const SubtypeWord_t &w : s_SubtypeWords )
	{
		if ( w.m_nBasicType == nBasicType && w.m_nSubtype == nSubtype )
			return &w;
	}
	return nullptr;
}

const PackedWord_t *FindPackedWord( const char *pWord, size_t nLength )
{
	for ( const PackedWord_t &w : s_PackedWords )
	{
		if ( w.m_nLength == nLength && memcmp( w.m_pWord, pWord, nLength ) == 0 )
			return &w;
	}
	return nullptr;
}

const PackedWord_t *FindPackedWordFor( uint8_t nType )
{
	for ( const PackedWord_t &w : s_PackedWords )
	{
		if ( w.m_nType == nType )
			return &w;
	}
	return nullptr;
}

const char *DescribeBasicType( uint8_t nBasicType )
{
	switch ( nBasicType )
	{
	case OV3_BASIC_INT:
	case OV3_BASIC_UINT:
		return "an integer";
	case OV3_BASIC_DOUBLE:
		return "a number";
	case OV3_BASIC_STRING:
		return "a text";
	case OV3_BASIC_ARRAY:
		return "an array";
	case OV3_BASIC_TABLE:
		return "a table";
	default:
		return "a value";
	}
}

bool IsExactFloat( double flValue )
{
	// Other NaNs fail, so the writer drops the f32 word and spells out all 64 bits, which a float
	// could not carry.
	if ( std::isnan( flValue ) )
		return std::bit_cast<uint64_t>( flValue ) == CANONICAL_NAN64;
	if ( std::isinf( flValue ) )
		return true;
	// Out of float range: the conversion itself would be undefined.
	if ( std::fabs( flValue ) > double( FLT_MAX ) )
		return false;
	// Comparing bits rather than values keeps the sign of zero. 1.5 survives the trip through
	// float; 0.1 comes back as 0.10000000149... and fails.
	return std::bit_cast<uint64_t>( double( float( flValue ) ) ) == std::bit_cast<uint64_t>( flValue );
}

// nMax counts bytes of the source text, so escapes and quotes can make the result longer. The dots
// follow the closing quote.
std::string QuoteForMessage( const char *pText, size_t nLength, size_t nMax )
{
	std::string out;
	const bool bCut = nLength > nMax;
	AppendQuoted( out, pText, bCut ? nMax : nLength );
	if ( bCut )
		out.append( "..." );
	return out;
}

// The 39 bytes are 32 digits, 4 hyphens, 2 braces and the final NUL.
void FormatGuid( const uint8_t guid[ 16 ], char szOut[ 39 ] )
{
	// The first three fields are little-endian numbers; the last eight bytes are written in order.
	static constexpr int s_Order[ 16 ] = { 3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
	char *p = szOut;
	*p++ = '{';
	for ( int i = 0; i < 16; ++i )
	{
		if ( i == 4 || i == 6 || i == 8 || i == 10 )
			*p++ = '-';
		// s_Order maps the position in the text to the byte in memory: the first two digits come
		// from guid[ 3 ].
		const uint8_t b = guid[ s_Order[ i ] ];
		*p++ = HEX_DIGITS[ b >> 4 ];
		*p++ = HEX_DIGITS[ b & 0xf ];
	}
	*p++ = '}';
	*p = 0;
}

// Success is -1 because 0 is a real failure offset, a missing '{'. Bytes are stored as they are
// read, so after a failure guid may be partly overwritten.
ptrdiff_t ParseGuid( const char *pText, size_t nAvailable, uint8_t guid[ 16 ] )
{
	// Must stay the same as the order in FormatGuid, or GUIDs would not read back equal.
	static constexpr int s_Order[ 16 ] = { 3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
	size_t nPos = 0;
	// Moves on only after a match, so on failure nPos is still the offset of the wrong character.
	auto expect = [ & ]( char c ) {
		if ( nPos >= nAvailable || pText[ nPos ] != c )
			return false;
		++nPos;
		return true;
	};
	if ( !expect( '{' ) )
		return ptrdiff_t( nPos );
	for ( int i = 0; i < 16; ++i )
	{
		if ( ( i == 4 || i == 6 || i == 8 || i == 10 ) && !expect( '-' ) )
			return ptrdiff_t( nPos );
		int nByte = 0;
		for ( int k = 0; k < 2; ++k )
		{
			// The end of the bytes counts as a bad digit, which gives nAvailable as the offset.
			const int v = nPos < nAvailable ? HexDigitValue( pText[ nPos ] ) : -1;
			if ( v < 0 )
				return ptrdiff_t( nPos );
			nByte = nByte * 16 + v;
			++nPos;
		}
		guid[ s_Order[ i ] ] = uint8_t( nByte );
	}
	// Whatever follows the brace is left to the caller.
	if ( !expect( '}' ) )
		return ptrdiff_t( nPos );
	return -1;
}

} // namespace OV3Text
