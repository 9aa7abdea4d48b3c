// The vocabulary of the document text encoding, shared by its reader and writer: the header line, the subtype words,
// the packed array kinds, the characters of bare member names, and the limits both sides keep.
//
// Rules to keep:
//  - one table per vocabulary, read by both sides: a word the writer writes is a word the reader reads with the same
//    meaning; the writer uses a word only when the value lies inside the word's range (else it writes "<N>");
//  - every limit here holds for both sides, so whatever the writer writes loads back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/documents/ov3_node.h"

namespace OV3Text
{

// The header line: "%ov3-text <version> <format name> {<guid>}".
constexpr char HEADER_MAGIC[] = "%ov3-text";
constexpr size_t HEADER_MAGIC_LENGTH = sizeof( HEADER_MAGIC ) - 1;

// Longest member name, in bytes (names are interned in the arena's symbol table).
constexpr size_t MEMBER_NAME_MAX = 65536;
// Texts longer than this are kept as owned copies rather than interned.
constexpr size_t INTERN_TEXT_MAX = 4096;
// Interned bytes (member names and texts) one document may add to its arena's symbol table; beyond it texts are
// owned copies and new member names are refused, so the symbol table never reaches its own limits.
constexpr uint32_t INTERN_BUDGET = 256u << 20;
// Generic arrays of at most this many scalars and texts are written on one line, when the line's part for the
// array (brackets included) stays within INLINE_ARRAY_WIDTH bytes.
constexpr int INLINE_ARRAY_MAX = 16;
constexpr size_t INLINE_ARRAY_WIDTH = 80;

// Range a subtype word asks of its value.
enum RangeCheck_t : uint8_t
{
	RANGE_NONE,
	RANGE_INT16,
	RANGE_INT32,
	RANGE_UINT8,
	RANGE_UINT32,
	RANGE_FLOAT32, // a 32-bit float (the literal is read as one)
};

// A word written before a value to give it a subtype (and, for numbers, its basic type): "i32 5", "u8 7",
// "f32 1.5", "resource \"x\"", "color u8[255, 0, 0]".
struct SubtypeWord_t
{
	const char *m_pWord;
	uint8_t m_nLength;
	uint8_t m_nBasicType;
	uint8_t m_nSubtype;
	RangeCheck_t m_nRange;
};

// A packed array kind, written as the word directly followed by '[': "f32[1, 2, 3]".
struct PackedWord_t
{
	const char *m_pWord;
	uint8_t m_nLength;
	uint8_t m_nType;
};

const SubtypeWord_t *FindSubtypeWord( const char *pWord, size_t nLength );
// The word of a basic type and subtype, or null (defaults have none).
const SubtypeWord_t *FindSubtypeWordFor( uint8_t nBasicType, uint8_t nSubtype );
const PackedWord_t *FindPackedWord( const char *pWord, size_t nLength );
const PackedWord_t *FindPackedWordFor( uint8_t nType );

// What a value of the basic type is called in messages ("an integer", "a text", ...).
const char *DescribeBasicType( uint8_t nBasicType );

inline bool IsWordStart( char c ) { return ( c >= 'a' && c <= 'z' ) || ( c >= 'A' && c <= 'Z' ) || c == '_'; }
inline bool IsWordChar( char c ) { return IsWordStart( c ) || ( c >= '0' && c <= '9' ); }
// Characters of a bare (unquoted) member name.
inline bool IsBareNameChar( char c ) { return IsWordChar( c ); }
inline bool IsFormatNameChar( char c ) { return IsWordChar( c ) || c == '.' || c == '-'; }

// True when a double holds exactly a 32-bit float's value (infinities, and the one NaN "nan" stands for, included).
bool IsExactFloat( double flValue );

constexpr uint64_t CANONICAL_NAN64 = 0x7ff8000000000000ull;
constexpr uint32_t CANONICAL_NAN32 = 0x7fc00000u;

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// Bytes a text needs escaped: controls, DEL, the quote and the backslash.
inline bool NeedsEscape( unsigned char c ) { return c < 0x20 || c == 0x7f || c == '"' || c == '\\'; }

// Appends the text quoted and escaped as the encoding writes it (to a std::string or the writer's output).
template <typename TOut> void AppendQuoted( TOut &out, const char *pText, size_t nLength )
{
	out.push_back( '"' );
	const char *p = pText;
	const char *pEnd = pText + nLength;
	while ( p < pEnd )
	{
		const char *pRun = p;
		while ( p < pEnd && !NeedsEscape( static_cast<unsigned char>( *p ) ) )
			++p;
		out.append( pRun, size_t( p - pRun ) );
		if ( p >= pEnd )
			break;
		const unsigned char c = static_cast<unsigned char>( *p++ );
		switch ( c )
		{
		case '"':
			out.append( "\\\"", 2 );
			break;
		case '\\':
			out.append( "\\\\", 2 );
			break;
		case '\n':
			out.append( "\\n", 2 );
			break;
		case '\t':
			out.append( "\\t", 2 );
			break;
		case '\r':
			out.append( "\\r", 2 );
			break;
		default:
		{
			const char escape[ 4 ] = { '\\', 'x', HEX_DIGITS[ c >> 4 ], HEX_DIGITS[ c & 0xf ] };
			out.append( escape, 4 );
			break;
		}
		}
	}
	out.push_back( '"' );
}

// A member name: bare when it can be, else quoted.
template <typename TOut> void AppendMemberName( TOut &out, const char *pText, size_t nLength )
{
	bool bBare = nLength > 0;
	for ( size_t i = 0; i < nLength && bBare; ++i )
		bBare = IsBareNameChar( pText[ i ] );
	if ( bBare )
		out.append( pText, nLength );
	else
		AppendQuoted( out, pText, nLength );
}
// For messages: the text quoted, cut to at most nMax bytes with "..." after.
std::string QuoteForMessage( const char *pText, size_t nLength, size_t nMax = 64 );

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" from GUID bytes (lower case), and back (either case). ParseGuid reads
// the 38 characters of that form from at most nAvailable bytes: -1 when they are one, else the offset of the first
// character that is wrong (nAvailable when the bytes end first).
void FormatGuid( const uint8_t guid[ 16 ], char szOut[ 39 ] );
constexpr size_t GUID_TEXT_LENGTH = 38;
ptrdiff_t ParseGuid( const char *pText, size_t nAvailable, uint8_t guid[ 16 ] );

} // namespace OV3Text
