// Reads document texts (grammar: docs/document-format.md).
//
// Rules to keep:
//  - the input is untrusted: every byte is read through m_pCur < m_pEnd checks (Peek answers 0 at the end), a NUL
//    byte anywhere is an error, and nothing is read past m_pEnd (a 16- or 32-byte load only while that many bytes
//    remain);
//  - texts and names without escapes are used where they stand in the input, which is not NUL-terminated: they
//    travel as pointer and length;
//  - the member name cache answers only for the very same bytes and length (names of 1 to 32 bytes);
//  - tables and arrays recurse with a depth that never passes OV3_TEXT_MAX_DEPTH, so the stack stays bounded;
//  - the first error stops the read: every parse function returns false at once and its callers only pass it up;
//  - limits that would end the process inside the document core (members per table, elements per array, interned
//    bytes, the length of an interned name) are checked here before the core is asked;
//  - error positions are found afresh from the start of the input (1-based lines and byte columns), so no error path
//    depends on the running line count.
#include "foundation/documents/ov3_text_reader.h"

#include <bit>
#include <cfloat>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#if defined( __SSE2__ )
#include <emmintrin.h>
#endif

#include "foundation/documents/ov3_arena.h"
#include "foundation/documents/ov3_array.h"
#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_table.h"
#include "foundation/documents/ov3_text_syntax.h"
#include "foundation/hex_digit.h"

namespace OV3Text
{

namespace
{

// A number as written, before the value's type decides what it becomes.
struct NumberLiteral_t
{
	const char *m_pStart = nullptr; // the first character ('-' included)
	const char *m_pEnd = nullptr;   // past the last digit (the 'u' suffix excluded)
	bool m_bNegative = false;
	bool m_bInteger = true;  // no fraction, no exponent, not inf or nan
	bool m_bUnsigned = false; // the 'u' suffix
	bool m_bOverflow = false; // the integer's magnitude does not fit 64 bits
	bool m_bInf = false;
	bool m_bNan = false;
	bool m_bNanBits = false; // nan(0x...): m_nMagnitude holds the bits
	bool m_bHex = false;
	bool m_bManyDigits = false; // more than 19 significant digits: m_nSignificand is not the whole number
	uint64_t m_nSignificand = 0; // decimal digits without the point; the value is it times 10^m_nExponent
	int m_nExponent = 0;
	int m_nNanDigits = 0;
	uint64_t m_nMagnitude = 0;
};

inline bool IsDigit( char c ) { return c >= '0' && c <= '9'; }

// Byte classes the hot loops look up instead of comparing.
struct CharClass_t
{
	bool m_bSpaceOrSlash; // blank, tab, line break, CR, or the '/' that may open a comment
	bool m_bSpace;        // blank, tab, line break, CR
	bool m_bBareName;     // a character of a bare member name
	bool m_bTextStop;     // ends a run of plain text bytes: quote, backslash, controls other than tab
};
struct CharClasses_t
{
	CharClass_t m_Classes[ 256 ];
	constexpr CharClasses_t() : m_Classes()
	{
		for ( int c = 0; c < 256; ++c )
		{
			m_Classes[ c ].m_bSpace = c == ' ' || c == '\t' || c == '\n' || c == '\r';
			m_Classes[ c ].m_bSpaceOrSlash = m_Classes[ c ].m_bSpace || c == '/';
			m_Classes[ c ].m_bBareName = ( c >= 'a' && c <= 'z' ) || ( c >= 'A' && c <= 'Z' ) || ( c >= '0' && c <= '9' ) || c == '_';
			m_Classes[ c ].m_bTextStop = c == '"' || c == '\\' || ( c < 0x20 && c != '\t' );
		}
	}
	constexpr const CharClass_t &operator[]( unsigned char c ) const { return m_Classes[ c ]; }
};
constexpr CharClasses_t s_CharClass;
static_assert( s_CharClass[ '_' ].m_bBareName && !s_CharClass[ '-' ].m_bBareName && s_CharClass[ '"' ].m_bTextStop && !s_CharClass[ '\t' ].m_bTextStop );

// Member names seen lately, found by their bytes: token, interned text and symbol. A hit spares the token's hash
// and the symbol table's lookup (the table still checks the symbol's text pointer before it trusts the hint). Only
// names of up to 32 bytes are kept (the long names of generated records included), inside the entry and zero padded,
// so a lookup is a few word comparisons.
struct NameCache_t
{
	static constexpr uint32_t SIZE = 512;
	static constexpr size_t LONGEST = 32;
	static constexpr size_t WORDS = LONGEST / 8;
	struct Entry_t
	{
		uint64_t m_nBytes[ WORDS ];
		uint32_t m_nLength; // 0: the entry is empty
		StringToken_t m_nToken;
		int32_t m_nSymbol;
		const char *m_pText;
	};
	// The name as zero-padded words (nLength at most LONGEST); LONGEST bytes from p must be readable when bWide.
	struct Key_t
	{
		uint64_t m_nBytes[ WORDS ];
		uint32_t m_nLength;
		uint32_t m_nSlot;
	};
	Entry_t m_Entries[ SIZE ];

	NameCache_t() { memset( m_Entries, 0, sizeof( m_Entries ) ); }

	static Key_t MakeKey( const char *p, size_t nLength, bool bWide )
	{
		Assert( nLength > 0 && nLength <= LONGEST );
		Key_t key;
		uint64_t w[ WORDS ] = {};
		if ( bWide )
		{
			memcpy( w, p, LONGEST );
			for ( size_t i = 0; i < WORDS; ++i )
			{
				const size_t nFirst = 8 * i;
				w[ i ] &= nLength >= nFirst + 8 ? ~0ull : nLength <= nFirst ? 0 : ( 1ull << ( 8 * ( nLength - nFirst ) ) ) - 1;
			}
		}
		else
		{
			memcpy( w, p, nLength );
		}
		static_assert( WORDS == 4 );
		// Independent products, so the slot (and the entry's load) is not held up by a chain of them.
		uint64_t h = ( w[ 0 ] * 0x9e3779b97f4a7c15ull ) ^ ( w[ 1 ] * 0xc2b2ae3d27d4eb4full ) ^ ( w[ 2 ] * 0x165667b19e3779f9ull ) ^
					 ( w[ 3 ] * 0xd6e8feb86659fd93ull ) ^ nLength;
		h ^= h >> 29;
		for ( size_t i = 0; i < WORDS; ++i )
			key.m_nBytes[ i ] = w[ i ];
		key.m_nLength = uint32_t( nLength );
		key.m_nSlot = uint32_t( ( h ^ ( h >> 47 ) ) & ( SIZE - 1 ) );
		return key;
	}
	const Entry_t *Find( const Key_t &key ) const
	{
		const Entry_t &e = m_Entries[ key.m_nSlot ];
		uint64_t nDiffer = uint64_t( e.m_nLength ^ key.m_nLength );
		for ( size_t i = 0; i < WORDS; ++i )
			nDiffer |= e.m_nBytes[ i ] ^ key.m_nBytes[ i ];
		return nDiffer ? nullptr : &e;
	}
	void Remember( const Key_t &key, StringToken_t nToken, int32_t nSymbol, const char *pText )
	{
		if ( !pText || key.m_nLength == 0 )
			return;
		Entry_t &e = m_Entries[ key.m_nSlot ];
		memcpy( e.m_nBytes, key.m_nBytes, sizeof( e.m_nBytes ) );
		e.m_nLength = key.m_nLength;
		e.m_nToken = nToken;
		e.m_nSymbol = nSymbol;
		e.m_pText = pText;
	}
};

constexpr double s_PowersOfTen[] = { 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
									   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

// A decimal whose significand and power of ten are both exact doubles needs one correctly rounded operation, so
// it is the exact value. Anything else goes to the full parser.
bool FastDouble( const NumberLiteral_t &n, double *pflValue )
{
	if ( n.m_bManyDigits || n.m_nSignificand > ( uint64_t( 1 ) << 53 ) || n.m_nExponent < -22 || n.m_nExponent > 22 )
		return false;
	double d = double( n.m_nSignificand );
	d = n.m_nExponent < 0 ? d / s_PowersOfTen[ -n.m_nExponent ] : d * s_PowersOfTen[ n.m_nExponent ];
	*pflValue = n.m_bNegative ? -d : d;
	return true;
}

// A float from the exact double: rounding twice differs from rounding once only when the double lies exactly
// halfway between two floats, or outside the normal floats; those go to the full parser.
bool FastFloat( const NumberLiteral_t &n, float *pfValue )
{
	double d;
	if ( !FastDouble( n, &d ) )
		return false;
	if ( d == 0.0 )
	{
		*pfValue = float( d );
		return true;
	}
	const double flMagnitude = d < 0 ? -d : d;
	if ( flMagnitude < double( FLT_MIN ) || flMagnitude > double( FLT_MAX ) || ( std::bit_cast<uint64_t>( d ) & 0x1fffffffu ) == 0x10000000u )
		return false;
	*pfValue = float( d );
	return true;
}

inline bool FastParse( const NumberLiteral_t &n, double *pflValue ) { return FastDouble( n, pflValue ); }
inline bool FastParse( const NumberLiteral_t &n, float *pfValue ) { return FastFloat( n, pfValue ); }

// A number as it stands in the text, for messages (long ones cut).
std::string NumberText( const NumberLiteral_t &number )
{
	const size_t n = size_t( number.m_pEnd - number.m_pStart );
	return n > 40 ? std::string( number.m_pStart, 40 ) + "..." : std::string( number.m_pStart, n );
}

class CTextReader
{
public:
	CTextReader( const char *pData, size_t nSize, ReadError_t *pError ) : m_pBegin( pData ), m_pCur( pData ), m_pEnd( pData + nSize ), m_pLineStart( pData ), m_pError( pError ) {}

	bool ReadHeader( OV3TextHeader_t *pHeader );
	bool ReadBody( size_t nBodyOffset, Orvane3 *pRoot, const char *pLocationFile );

private:
	// ---- positions and errors ----

	bool AtEnd() const { return m_pCur >= m_pEnd; }
	char Peek() const { return m_pCur < m_pEnd ? *m_pCur : '\0'; }
	int Column() const
	{
		const ptrdiff_t n = m_pCur - m_pLineStart;
		return n < 0x7ffffffe ? int( n ) + 1 : 0x7fffffff;
	}
	void PositionOf( const char *p, int *pnLine, int *pnColumn ) const;
	bool Fail( const char *pAt, const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 3, 4 );
	// The character at the cursor does not start what should follow (pWhat): end, NUL or another character.
	bool Unexpected( const char *pWhat );
	std::string PositionText( const char *p ) const;

	// ---- lexing ----

	// Most calls find no blank at all, or a single blank (around '='): those tests stay inline.
	bool SkipSpace()
	{
		const char *p = m_pCur;
		if ( p < m_pEnd && !s_CharClass[ static_cast<unsigned char>( *p ) ].m_bSpaceOrSlash )
			return true;
		if ( p + 1 < m_pEnd && *p == ' ' && !s_CharClass[ static_cast<unsigned char>( p[ 1 ] ) ].m_bSpaceOrSlash )
		{
			m_pCur = p + 1;
			return true;
		}
		return SkipSpaceAndComments();
	}
	bool SkipSpaceAndComments();
	size_t ScanWord();
	// The end of the run of bare-name characters from p on.
	const char *ScanBareName( const char *p ) const;

	// ---- values ----

	bool ParseValue( Orvane3 *pNode, int nDepth );
	bool ParseAnnotation( int *pnSubtype, int *pnFlags );
	bool ParseLiteral( Orvane3 *pNode, uint8_t nSubtype, const SubtypeWord_t *pWord, int nDepth );
	bool ParseTable( Orvane3 *pNode, uint8_t nSubtype, int nDepth );
	bool DuplicateName( Orvane3 *pNode, int32_t nFound, const char *pAt, const std::string &nameText );
	bool ParseArray( Orvane3 *pNode, uint8_t nSubtype, int nDepth );
	bool ParsePacked( Orvane3 *pNode, const PackedWord_t &kind, uint8_t nSubtype );
	bool ParseQuoted( std::string &out );
	// A quoted text: a text without escapes is handed out where it stands in the input, any other one is unescaped
	// into out (errors as ParseQuoted).
	bool ParseQuotedSpan( std::string &out, const char **ppText, size_t *pnLength );
	bool ParseBlob( Orvane3 *pNode, uint8_t nSubtype );
	// A plain decimal integer (at most 18 digits, no suffix, nothing after it that makes it another kind of number)
	// for an integer word or none, stored at once; false, with the cursor unmoved, for everything else, errors
	// included, which the general path then reads from the same position.
	bool StorePlainInteger( Orvane3 *pNode, const SubtypeWord_t *pWord, uint8_t nSubtype );
	bool ScanNumber( NumberLiteral_t *pNumber );
	bool StoreNumber( Orvane3 *pNode, const NumberLiteral_t &number, const SubtypeWord_t *pWord, uint8_t nSubtype );
	bool ToInt64( const NumberLiteral_t &number, const char *pWordName, int64_t *pnValue );
	bool ToUInt64( const NumberLiteral_t &number, const char *pWordName, uint64_t *pnValue );
	bool ToDouble( const NumberLiteral_t &number, bool bFloat, const char *pWordName, double *pflValue, uint32_t *pnFloatBits );
	// A float or double of a decimal literal: the exact fast path, else the full parser (out of range fails).
	template <typename T> bool ParseFloating( const NumberLiteral_t &number, const char *pWordName, T *pValue );
	void StoreText( Orvane3 *pNode, const char *pText, size_t nLength, uint8_t nSubtype );
	bool InternBudgetAllows( const char *pText, size_t nLength, bool *pbAlreadyInterned );

	const char *m_pBegin;
	const char *m_pCur;
	const char *m_pEnd;
	// Running line of the cursor, for location records only (error positions are found afresh).
	const char *m_pLineStart;
	int m_nLine = 1;
	bool m_bLocations = false;
	const char *m_pLocationFile = nullptr;
	ReadError_t *m_pError;
	std::string m_Text; // the text value being read
	std::string m_Name; // the member name being read
	NameCache_t m_NameCache;
	CUtlSymbolTableLarge *m_pSymbols = nullptr; // of the arena being read into
};

// ---- positions and errors ----

void CTextReader::PositionOf( const char *p, int *pnLine, int *pnColumn ) const
{
	if ( p < m_pBegin )
		p = m_pBegin;
	if ( p > m_pEnd )
		p = m_pEnd;
	int64_t nLine = 1;
	const char *pLine = m_pBegin;
	for ( const char *q = m_pBegin; q < p; )
	{
		const void *pFound = memchr( q, '\n', size_t( p - q ) );
		if ( !pFound )
			break;
		q = static_cast<const char *>( pFound ) + 1;
		pLine = q;
		++nLine;
	}
	const int64_t nColumn = int64_t( p - pLine ) + 1;
	*pnLine = nLine < 0x7fffffff ? int( nLine ) : 0x7fffffff;
	*pnColumn = nColumn < 0x7fffffff ? int( nColumn ) : 0x7fffffff;
}

std::string CTextReader::PositionText( const char *p ) const
{
	int nLine, nColumn;
	PositionOf( p, &nLine, &nColumn );
	char sz[ 64 ];
	snprintf( sz, sizeof( sz ), "line %d, column %d", nLine, nColumn );
	return sz;
}

bool CTextReader::Fail( const char *pAt, const char *pFormat, ... )
{
	PositionOf( pAt, &m_pError->m_nLine, &m_pError->m_nColumn );
	char sz[ 512 ];
	va_list args;
	va_start( args, pFormat );
	vsnprintf( sz, sizeof( sz ), pFormat, args );
	va_end( args );
	m_pError->m_Message = sz;
	return false;
}

bool CTextReader::Unexpected( const char *pWhat )
{
	if ( AtEnd() )
		return Fail( m_pCur, "the document ends where %s should follow", pWhat );
	const unsigned char c = static_cast<unsigned char>( *m_pCur );
	if ( c == 0 )
		return Fail( m_pCur, "NUL byte in the document" );
	if ( c > 0x20 && c < 0x7f )
		return Fail( m_pCur, "unexpected '%c' where %s should follow", c, pWhat );
	return Fail( m_pCur, "unexpected byte 0x%02x where %s should follow", c, pWhat );
}

// ---- lexing ----

bool CTextReader::SkipSpaceAndComments()
{
	for ( ;; )
	{
		if ( m_bLocations )
		{
			// The running line is kept only for location records.
			while ( m_pCur < m_pEnd && s_CharClass[ static_cast<unsigned char>( *m_pCur ) ].m_bSpace )
			{
				if ( *m_pCur++ == '\n' )
				{
					++m_nLine;
					m_pLineStart = m_pCur;
				}
			}
		}
		else
		{
			const char *p = m_pCur;
			const char *pEnd = m_pEnd;
#if defined( __SSE2__ )
			// Indentation runs: 16 bytes at a time while 16 remain.
			while ( pEnd - p >= 16 )
			{
				const __m128i v = _mm_loadu_si128( reinterpret_cast<const __m128i *>( p ) );
				const __m128i blank = _mm_or_si128( _mm_or_si128( _mm_cmpeq_epi8( v, _mm_set1_epi8( ' ' ) ), _mm_cmpeq_epi8( v, _mm_set1_epi8( '\t' ) ) ),
					_mm_or_si128( _mm_cmpeq_epi8( v, _mm_set1_epi8( '\n' ) ), _mm_cmpeq_epi8( v, _mm_set1_epi8( '\r' ) ) ) );
				const uint32_t nOther = ~uint32_t( _mm_movemask_epi8( blank ) ) & 0xffffu;
				if ( nOther )
				{
					p += std::countr_zero( nOther );
					break;
				}
				p += 16;
			}
#endif
			while ( p < pEnd && s_CharClass[ static_cast<unsigned char>( *p ) ].m_bSpace )
				++p;
			m_pCur = p;
		}
		if ( m_pCur >= m_pEnd )
			return true;
		const char c = *m_pCur;
		if ( c != '/' || m_pCur + 1 >= m_pEnd )
			return true;
		if ( m_pCur[ 1 ] == '/' )
		{
			// A line comment runs to the line break, which the loop above counts.
			const char *p = m_pCur + 2;
			const void *pBreak = memchr( p, '\n', size_t( m_pEnd - p ) );
			const char *pStop = pBreak ? static_cast<const char *>( pBreak ) : m_pEnd;
			if ( const void *pNul = memchr( p, 0, size_t( pStop - p ) ) )
				return Fail( static_cast<const char *>( pNul ), "NUL byte in the document" );
			m_pCur = pStop;
			continue;
		}
		if ( m_pCur[ 1 ] == '*' )
		{
			const char *pOpen = m_pCur;
			const char *p = m_pCur + 2;
			for ( ;; )
			{
				if ( p + 1 >= m_pEnd )
					return Fail( m_pEnd, "the document ends inside the comment that opens at %s", PositionText( pOpen ).c_str() );
				if ( *p == '*' && p[ 1 ] == '/' )
					break;
				if ( *p == '\n' )
				{
					++m_nLine;
					m_pLineStart = p + 1;
				}
				else if ( *p == 0 )
				{
					return Fail( p, "NUL byte in the document" );
				}
				++p;
			}
			m_pCur = p + 2;
			continue;
		}
		return true;
	}
}

const char *CTextReader::ScanBareName( const char *p ) const
{
	const char *const pEnd = m_pEnd;
#if defined( __SSE2__ )
	while ( pEnd - p >= 16 )
	{
		const __m128i v = _mm_loadu_si128( reinterpret_cast<const __m128i *>( p ) );
		// Unsigned ranges as signed comparisons: c in [lo, lo + n) when c - lo - 128 < n - 128.
		const __m128i lower = _mm_or_si128( v, _mm_set1_epi8( 0x20 ) );
		const __m128i letter = _mm_cmplt_epi8( _mm_add_epi8( lower, _mm_set1_epi8( char( 0x80 - 'a' ) ) ), _mm_set1_epi8( char( 0x80 + 26 ) ) );
		const __m128i digit = _mm_cmplt_epi8( _mm_add_epi8( v, _mm_set1_epi8( char( 0x80 - '0' ) ) ), _mm_set1_epi8( char( 0x80 + 10 ) ) );
		const __m128i under = _mm_cmpeq_epi8( v, _mm_set1_epi8( '_' ) );
		const uint32_t nOther = ~uint32_t( _mm_movemask_epi8( _mm_or_si128( _mm_or_si128( letter, digit ), under ) ) ) & 0xffffu;
		if ( nOther )
			return p + std::countr_zero( nOther );
		p += 16;
	}
#endif
	while ( p < pEnd && s_CharClass[ static_cast<unsigned char>( *p ) ].m_bBareName )
		++p;
	return p;
}

size_t CTextReader::ScanWord()
{
	const char *pStart = m_pCur;
	while ( m_pCur < m_pEnd && IsWordChar( *m_pCur ) )
		++m_pCur;
	return size_t( m_pCur - pStart );
}

// ---- header ----

bool CTextReader::ReadHeader( OV3TextHeader_t *pHeader )
{
	const char kUsage[] = "a document starts with the line \"%ov3-text 1 <format> {<guid>}\"";
	const size_t nSize = size_t( m_pEnd - m_pBegin );
	if ( nSize < HEADER_MAGIC_LENGTH || memcmp( m_pBegin, HEADER_MAGIC, HEADER_MAGIC_LENGTH ) != 0 )
	{
		// Point at the first byte that differs from the magic.
		size_t i = 0;
		while ( i < nSize && i < HEADER_MAGIC_LENGTH && m_pBegin[ i ] == HEADER_MAGIC[ i ] )
			++i;
		return Fail( m_pBegin + i, "not a document text: %s", kUsage );
	}
	m_pCur = m_pBegin + HEADER_MAGIC_LENGTH;

	auto skipBlanks = [ this ]() {
		const char *p = m_pCur;
		while ( m_pCur < m_pEnd && ( *m_pCur == ' ' || *m_pCur == '\t' ) )
			++m_pCur;
		return m_pCur > p;
	};

	if ( !skipBlanks() )
		return Unexpected( "a blank and the encoding version" );
	const char *pVersion = m_pCur;
	int64_t nVersion = 0;
	while ( m_pCur < m_pEnd && IsDigit( *m_pCur ) && m_pCur - pVersion < 9 )
		nVersion = nVersion * 10 + ( *m_pCur++ - '0' );
	if ( m_pCur == pVersion || IsDigit( Peek() ) )
		return m_pCur == pVersion ? Unexpected( "the encoding version" ) : Fail( pVersion, "the encoding version is out of range" );
	if ( nVersion != OV3_TEXT_ENCODING_VERSION )
		return Fail( pVersion, "unsupported encoding version %d (this reader reads version %d)", int( nVersion ), OV3_TEXT_ENCODING_VERSION );

	if ( !skipBlanks() )
		return Unexpected( "a blank and the format name" );
	const char *pName = m_pCur;
	while ( m_pCur < m_pEnd && IsFormatNameChar( *m_pCur ) )
		++m_pCur;
	const size_t nName = size_t( m_pCur - pName );
	if ( nName == 0 )
		return Unexpected( "the format name" );
	if ( nName > size_t( OV3_FORMAT_NAME_MAX ) )
		return Fail( pName, "the format name is longer than %d characters", OV3_FORMAT_NAME_MAX );

	if ( !skipBlanks() )
		return Unexpected( "a blank and the format GUID" );
	const char *pGuid = m_pCur;
	const ptrdiff_t nBad = ParseGuid( pGuid, size_t( m_pEnd - pGuid ), pHeader->m_Guid );
	if ( nBad >= 0 )
	{
		m_pCur = pGuid + nBad;
		if ( AtEnd() )
			return Fail( m_pCur, "the document ends inside the format GUID" );
		return Fail( m_pCur, "malformed format GUID (write it as {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx})" );
	}
	m_pCur = pGuid + GUID_TEXT_LENGTH;
	skipBlanks();
	if ( Peek() == '\r' )
		++m_pCur;
	if ( !AtEnd() )
	{
		if ( *m_pCur != '\n' )
			return Unexpected( "the end of the header line" );
		++m_pCur;
	}

	pHeader->m_nVersion = int( nVersion );
	memcpy( pHeader->m_szFormatName, pName, nName );
	pHeader->m_szFormatName[ nName ] = 0;
	pHeader->m_nBodyOffset = size_t( m_pCur - m_pBegin );
	return true;
}

// ---- body ----

bool CTextReader::ReadBody( size_t nBodyOffset, Orvane3 *pRoot, const char *pLocationFile )
{
	if ( nBodyOffset > size_t( m_pEnd - m_pBegin ) )
		nBodyOffset = size_t( m_pEnd - m_pBegin );
	// The running line starts after the header (which ends with its line break when a body follows).
	m_pCur = m_pBegin;
	m_nLine = 1;
	m_pLineStart = m_pBegin;
	for ( const char *p = m_pBegin; p < m_pBegin + nBodyOffset; ++p )
	{
		if ( *p == '\n' )
		{
			++m_nLine;
			m_pLineStart = p + 1;
		}
	}
	m_pCur = m_pBegin + nBodyOffset;
	m_bLocations = pLocationFile != nullptr;
	m_pLocationFile = pLocationFile;
	COV3Arena *pArena = pRoot->GetArena();
	m_pSymbols = pArena ? &pArena->GetSymbolTable() : nullptr;

	if ( !SkipSpace() )
		return false;
	if ( AtEnd() )
		return Fail( m_pCur, "the document holds no value after its header" );
	if ( !ParseValue( pRoot, 0 ) )
		return false;
	if ( !SkipSpace() )
		return false;
	if ( !AtEnd() )
	{
		if ( *m_pCur == 0 )
			return Fail( m_pCur, "NUL byte in the document" );
		return Fail( m_pCur, "unexpected text after the document's value (a document holds one value)" );
	}
	return true;
}

bool CTextReader::ParseValue( Orvane3 *pNode, int nDepth )
{
	if ( m_bLocations )
		pNode->SetSourceLocation( m_pLocationFile, m_nLine, Column() );

	int nSubtype = -1;
	int nFlags = -1;
	if ( Peek() == '<' )
	{
		if ( !ParseAnnotation( &nSubtype, &nFlags ) || !SkipSpace() )
			return false;
	}

	// A subtype word: a word that is neither a literal keyword nor a packed kind (a word directly followed by '[').
	const SubtypeWord_t *pWord = nullptr;
	if ( IsWordStart( Peek() ) )
	{
		const char *pStart = m_pCur;
		const size_t nLength = ScanWord();
		pWord = Peek() == '[' ? nullptr : FindSubtypeWord( pStart, nLength );
		if ( pWord )
		{
			if ( nSubtype >= 0 )
				return Fail( pStart, "the value has its subtype <%d> already; give either <N> or a word", nSubtype );
			if ( !SkipSpace() )
				return false;
		}
		else
		{
			m_pCur = pStart; // a literal: read again below
		}
	}

	const uint8_t nResolved = nSubtype >= 0 ? uint8_t( nSubtype ) : pWord ? pWord->m_nSubtype : uint8_t( OV3_SUBTYPE_DEFAULT );
	if ( !ParseLiteral( pNode, nResolved, pWord, nDepth ) )
		return false;
	if ( nFlags > 0 )
		pNode->SetValueFlags( uint8_t( nFlags ) );
	return true;
}

// "<" [subtype] ["flags=" N] ">": numbers are decimal or 0x hexadecimal, 0 to 255.
bool CTextReader::ParseAnnotation( int *pnSubtype, int *pnFlags )
{
	const char *pOpen = m_pCur++;
	bool bAny = false;
	for ( ;; )
	{
		while ( Peek() == ' ' || Peek() == '\t' )
			++m_pCur;
		if ( Peek() == '>' )
		{
			if ( !bAny )
				return Fail( pOpen, "empty annotation <>" );
			++m_pCur;
			return true;
		}
		const char *pItem = m_pCur;
		int *pnTarget = pnSubtype;
		const char *pWhat = "subtype";
		if ( IsWordStart( Peek() ) )
		{
			const size_t nLength = ScanWord();
			if ( nLength != 5 || memcmp( pItem, "flags", 5 ) != 0 || Peek() != '=' )
			{
				m_pCur = pItem;
				return Unexpected( "a subtype number, \"flags=\" or '>'" );
			}
			++m_pCur;
			pnTarget = pnFlags;
			pWhat = "value flags";
		}
		else if ( !IsDigit( Peek() ) )
		{
			return Unexpected( "a subtype number, \"flags=\" or '>'" );
		}
		if ( *pnTarget >= 0 )
			return Fail( pItem, "the annotation gives the %s twice", pWhat );
		const char *pNumber = m_pCur;
		int64_t nValue = 0;
		const bool bHex = Peek() == '0' && m_pCur + 1 < m_pEnd && ( m_pCur[ 1 ] == 'x' || m_pCur[ 1 ] == 'X' );
		if ( bHex )
			m_pCur += 2;
		const char *pDigits = m_pCur;
		for ( ;; )
		{
			const int v = bHex ? HexDigitValue( Peek() ) : IsDigit( Peek() ) ? *m_pCur - '0' : -1;
			if ( v < 0 )
				break;
			nValue = nValue * ( bHex ? 16 : 10 ) + v;
			if ( nValue > 0xffff )
				nValue = 0xffff; // saturated: out of range either way
			++m_pCur;
		}
		if ( m_pCur == pDigits )
			return Unexpected( bHex ? "hexadecimal digits" : "a number" );
		if ( IsWordChar( Peek() ) )
			return Fail( pNumber, "malformed %s number", pWhat );
		if ( nValue > 255 )
			return Fail( pNumber, "the %s must lie in 0 to 255", pWhat );
		if ( pnTarget == pnSubtype && nValue == OV3_SUBTYPE_DEFAULT )
			return Fail( pNumber, "subtype 8 cannot be stored (it stands for the default subtype)" );
		*pnTarget = int( nValue );
		bAny = true;
	}
}

bool CTextReader::ParseLiteral( Orvane3 *pNode, uint8_t nSubtype, const SubtypeWord_t *pWord, int nDepth )
{
	const char *pStart = m_pCur;
	const char c = Peek();
	const uint8_t nWanted = pWord ? pWord->m_nBasicType : uint8_t( OV3_BASIC_INVALID );
	auto wrongKind = [ & ]() { return Fail( pStart, "\"%s\" takes %s", pWord->m_pWord, DescribeBasicType( pWord->m_nBasicType ) ); };

	if ( c == '{' )
	{
		if ( pWord )
			return wrongKind();
		return ParseTable( pNode, nSubtype, nDepth );
	}
	if ( c == '[' )
	{
		if ( pWord && nWanted != OV3_BASIC_ARRAY )
			return wrongKind();
		return ParseArray( pNode, nSubtype, nDepth );
	}
	if ( c == '"' )
	{
		if ( pWord && nWanted != OV3_BASIC_STRING )
			return wrongKind();
		const char *pText;
		size_t nLength;
		if ( !ParseQuotedSpan( m_Text, &pText, &nLength ) )
			return false;
		StoreText( pNode, pText, nLength, nSubtype );
		return true;
	}
	if ( c == '-' || IsDigit( c ) )
	{
		if ( StorePlainInteger( pNode, pWord, nSubtype ) )
			return true;
		NumberLiteral_t number;
		if ( !ScanNumber( &number ) )
			return false;
		return StoreNumber( pNode, number, pWord, nSubtype );
	}
	if ( !IsWordStart( c ) )
		return Unexpected( pWord ? DescribeBasicType( nWanted ) : "a value" );

	const size_t nLength = ScanWord();
	if ( Peek() == '[' )
	{
		const PackedWord_t *pKind = FindPackedWord( pStart, nLength );
		if ( !pKind && FindSubtypeWord( pStart, nLength ) )
			return Fail( pStart, "\"%.*s\" is a subtype word; put a blank between it and its array", int( nLength ), pStart );
		if ( !pKind )
			return Fail( pStart, "unknown packed array kind \"%.*s\" (f32, f64, i16, i32, u8 or i16p)", int( nLength ), pStart );
		if ( pWord && nWanted != OV3_BASIC_ARRAY )
			return wrongKind();
		return ParsePacked( pNode, *pKind, nSubtype );
	}
	auto is = [ & ]( const char *pKeyword ) { return strlen( pKeyword ) == nLength && memcmp( pStart, pKeyword, nLength ) == 0; };
	if ( is( "inf" ) || is( "nan" ) )
	{
		m_pCur = pStart;
		NumberLiteral_t number;
		if ( !ScanNumber( &number ) )
			return false;
		return StoreNumber( pNode, number, pWord, nSubtype );
	}
	if ( pWord )
		return wrongKind();
	if ( is( "null" ) )
	{
		pNode->SetTypeAndSubtype( OV3_TYPE_NULL, nSubtype );
		return true;
	}
	if ( is( "true" ) || is( "false" ) )
	{
		pNode->SetBool( pStart[ 0 ] == 't' );
		pNode->SetSubtype( nSubtype );
		return true;
	}
	if ( is( "blob" ) )
	{
		if ( !SkipSpace() )
			return false;
		return ParseBlob( pNode, nSubtype );
	}
	if ( is( "invalid" ) )
	{
		pNode->SetTypeAndSubtype( OV3_TYPE_INVALID, nSubtype );
		return true;
	}
	if ( FindSubtypeWord( pStart, nLength ) )
		return Fail( pStart, "\"%.*s\" stands before a value of its own; a value takes one subtype word", int( nLength ), pStart );
	return Fail( pStart, "unknown word \"%.*s\"", int( nLength ), pStart );
}

bool CTextReader::ParseTable( Orvane3 *pNode, uint8_t nSubtype, int nDepth )
{
	const char *pOpen = m_pCur;
	if ( nDepth >= OV3_TEXT_MAX_DEPTH )
		return Fail( pOpen, "tables and arrays nest deeper than %d levels", OV3_TEXT_MAX_DEPTH );
	++m_pCur;
	pNode->SetTypeAndSubtype( OV3_TYPE_TABLE, nSubtype );
	COV3Table *pTable = pNode->GetTable();
	for ( ;; )
	{
		if ( !SkipSpace() )
			return false;
		if ( AtEnd() )
			return Fail( m_pCur, "the document ends inside the table that opens at %s", PositionText( pOpen ).c_str() );
		const char c = *m_pCur;
		if ( c == '}' )
		{
			++m_pCur;
			return true;
		}

		// The name: a bare one, or a quoted one without escapes, is used where it stands in the input; any other
		// quoted one is unescaped into m_Name.
		const char *pName = m_pCur;
		const char *pNameText;
		size_t nNameLength;
		if ( c == '"' )
		{
			if ( !ParseQuotedSpan( m_Name, &pNameText, &nNameLength ) )
				return false;
		}
		else if ( s_CharClass[ static_cast<unsigned char>( c ) ].m_bBareName )
		{
			m_pCur = ScanBareName( m_pCur + 1 );
			pNameText = pName;
			nNameLength = size_t( m_pCur - pName );
		}
		else
		{
			return Unexpected( "a member name or '}'" );
		}
		if ( nNameLength > MEMBER_NAME_MAX )
			return Fail( pName, "member name longer than %zu bytes", MEMBER_NAME_MAX );

		// Short names seen lately come with their token, interned text and symbol.
		const bool bInNameBuffer = pNameText == m_Name.data();
		const bool bCacheable = nNameLength > 0 && nNameLength <= NameCache_t::LONGEST;
		NameCache_t::Key_t key = {};
		const NameCache_t::Entry_t *pSeen = nullptr;
		if ( bCacheable )
		{
			key = NameCache_t::MakeKey( pNameText, nNameLength, !bInNameBuffer && size_t( m_pEnd - pNameText ) >= NameCache_t::LONGEST );
			pSeen = m_NameCache.Find( key );
		}
		const StringToken_t nToken = pSeen ? pSeen->m_nToken : MakeStringToken( pNameText, nNameLength );
		if ( pTable->Count() > 0 )
		{
			uint32_t nHint = 0;
			const int32_t nFound = pTable->FindTokenIndex( nToken, nHint );
			if ( nFound >= 0 )
				return DuplicateName( pNode, nFound, pName, std::string( pNameText, nNameLength ) );
			if ( pTable->Count() >= COV3Table::MAX_MEMBERS )
				return Fail( pName, "a table holds at most %u members", COV3Table::MAX_MEMBERS );
		}

		COV3MemberName name;
		name.m_nToken = nToken;
		if ( pSeen )
		{
			name.m_nSymbolIndexHint = pSeen->m_nSymbol;
			name.m_pText = pSeen->m_pText;
		}
		else
		{
			// The table takes the name as a C string.
			if ( !bInNameBuffer )
				m_Name.assign( pNameText, nNameLength );
			bool bInterned = false;
			if ( !InternBudgetAllows( m_Name.data(), m_Name.size(), &bInterned ) )
				return Fail( pName, "the document's member names and texts need more than %u bytes", INTERN_BUDGET );
			name.m_nSymbolIndexHint = -1;
			name.m_pText = m_Name.c_str();
		}

		if ( !SkipSpace() )
			return false;
		if ( Peek() != '=' )
			return Unexpected( "'=' after the member name" );
		++m_pCur;
		if ( !SkipSpace() )
			return false;

		const int32_t i = pTable->InsertMember( pNode, name, false );
		if ( bCacheable && !pSeen && ( pTable->NameFlags()[ i ] & COV3Table::NAME_INTERNED ) )
			m_NameCache.Remember( key, nToken, int32_t( uint32_t( pTable->NameWords()[ i ] ) ), pTable->GetMemberName( pNode, i ) );
		if ( !ParseValue( pTable->Node( i ), nDepth + 1 ) )
			return false;
		if ( !SkipSpace() )
			return false;
		if ( Peek() == ',' )
			++m_pCur;
	}
}

bool CTextReader::DuplicateName( Orvane3 *pNode, int32_t nFound, const char *pAt, const std::string &nameText )
{
	const char *pOther = pNode->GetTable()->GetMemberName( pNode, nFound );
	if ( !pOther )
		pOther = "";
	const std::string name = QuoteForMessage( nameText.data(), nameText.size() );
	if ( strcmp( pOther, nameText.c_str() ) == 0 )
		return Fail( pAt, "duplicate member name %s", name.c_str() );
	const std::string other = QuoteForMessage( pOther, strlen( pOther ) );
	if ( strcasecmp( pOther, nameText.c_str() ) == 0 )
		return Fail( pAt, "duplicate member name %s (member names ignore case; the table has %s)", name.c_str(), other.c_str() );
	return Fail( pAt, "member name %s has the same key as %s in this table", name.c_str(), other.c_str() );
}

bool CTextReader::ParseArray( Orvane3 *pNode, uint8_t nSubtype, int nDepth )
{
	const char *pOpen = m_pCur;
	if ( nDepth >= OV3_TEXT_MAX_DEPTH )
		return Fail( pOpen, "tables and arrays nest deeper than %d levels", OV3_TEXT_MAX_DEPTH );
	++m_pCur;
	pNode->SetTypeAndSubtype( OV3_TYPE_ARRAY, nSubtype );
	for ( ;; )
	{
		if ( !SkipSpace() )
			return false;
		if ( AtEnd() )
			return Fail( m_pCur, "the document ends inside the array that opens at %s", PositionText( pOpen ).c_str() );
		if ( *m_pCur == ']' )
		{
			++m_pCur;
			return true;
		}
		if ( pNode->GetArrayCount() >= int( COV3Array::MAX_ELEMENTS ) )
			return Fail( m_pCur, "an array holds at most %u elements", COV3Array::MAX_ELEMENTS );
		if ( !ParseValue( pNode->ArrayAddToTail(), nDepth + 1 ) )
			return false;
		if ( !SkipSpace() )
			return false;
		if ( Peek() == ',' )
			++m_pCur;
	}
}

bool CTextReader::ParsePacked( Orvane3 *pNode, const PackedWord_t &kind, uint8_t nSubtype )
{
	const char *pKindStart = m_pCur - kind.m_nLength;
	const OV3PackedKind_t *pKind = OV3GetPackedKind( kind.m_nType );
	Assert( pKind );
	const char *pOpen = m_pCur++;
	alignas( 8 ) uint8_t values[ OV3_PACKED_COUNT_MAX * 8 ];
	uint32_t nCount = 0;
	for ( ;; )
	{
		if ( !SkipSpace() )
			return false;
		if ( AtEnd() )
			return Fail( m_pCur, "the document ends inside the array that opens at %s", PositionText( pOpen ).c_str() );
		if ( *m_pCur == ']' )
		{
			++m_pCur;
			break;
		}
		const char *pElement = m_pCur;
		if ( nCount >= pKind->m_nCountLimit )
			return Fail( pElement, "a packed %s array holds at most %u values", kind.m_pWord, pKind->m_nCountLimit );
		const char c = *m_pCur;
		if ( !( c == '-' || IsDigit( c ) || c == 'i' || c == 'n' ) )
			return Unexpected( "a number or ']'" );
		NumberLiteral_t number;
		if ( !ScanNumber( &number ) )
			return false;
		uint8_t *pSlot = values + size_t( nCount ) * pKind->m_nElementBytes;
		if ( pKind->m_bFloat )
		{
			const bool bFloat = pKind->m_nElementBytes == 4;
			double flValue = 0.0;
			uint32_t nFloatBits = 0;
			if ( !ToDouble( number, bFloat, kind.m_pWord, &flValue, &nFloatBits ) )
				return false;
			if ( bFloat )
				memcpy( pSlot, &nFloatBits, 4 );
			else
				memcpy( pSlot, &flValue, 8 );
		}
		else if ( pKind->m_bSigned )
		{
			int64_t nValue = 0;
			if ( !ToInt64( number, kind.m_pWord, &nValue ) )
				return false;
			const int64_t nLimit = pKind->m_nElementBytes == 2 ? 32767 : 2147483647;
			if ( nValue > nLimit || nValue < -nLimit - 1 )
				return Fail( pElement, "%s is out of range for a packed %s array", NumberText( number ).c_str(), kind.m_pWord );
			if ( pKind->m_nElementBytes == 2 )
			{
				const int16_t n = int16_t( nValue );
				memcpy( pSlot, &n, 2 );
			}
			else
			{
				const int32_t n = int32_t( nValue );
				memcpy( pSlot, &n, 4 );
			}
		}
		else
		{
			uint64_t nValue = 0;
			if ( !ToUInt64( number, kind.m_pWord, &nValue ) )
				return false;
			if ( nValue > 255 )
				return Fail( pElement, "%s is out of range for a packed %s array", NumberText( number ).c_str(), kind.m_pWord );
			*pSlot = uint8_t( nValue );
		}
		++nCount;
		if ( !SkipSpace() )
			return false;
		if ( Peek() == ',' )
			++m_pCur;
	}
	if ( !pNode->SetPackedArray( kind.m_nType, int32_t( nCount ), values, nSubtype ) )
		return Fail( pKindStart, "the packed array cannot be stored" );
	return true;
}

bool CTextReader::ParseQuotedSpan( std::string &out, const char **ppText, size_t *pnLength )
{
	const char *const pStart = m_pCur + 1;
	const char *const pEnd = m_pEnd;
	const char *p = pStart;
#if defined( __SSE2__ )
	while ( pEnd - p >= 16 )
	{
		const __m128i v = _mm_loadu_si128( reinterpret_cast<const __m128i *>( p ) );
		// Stops: the quote, the backslash and the controls below 0x20 other than the tab.
		const __m128i control = _mm_andnot_si128( _mm_cmpeq_epi8( v, _mm_set1_epi8( '\t' ) ), _mm_cmpeq_epi8( _mm_min_epu8( v, _mm_set1_epi8( 0x1f ) ), v ) );
		const __m128i stop = _mm_or_si128( _mm_or_si128( _mm_cmpeq_epi8( v, _mm_set1_epi8( '"' ) ), _mm_cmpeq_epi8( v, _mm_set1_epi8( '\\' ) ) ), control );
		const uint32_t nStops = uint32_t( _mm_movemask_epi8( stop ) );
		if ( nStops )
		{
			p += std::countr_zero( nStops );
			break;
		}
		p += 16;
	}
#endif
	while ( p < pEnd && !s_CharClass[ static_cast<unsigned char>( *p ) ].m_bTextStop )
		++p;
	if ( p < pEnd && *p == '"' )
	{
		*ppText = pStart;
		*pnLength = size_t( p - pStart );
		m_pCur = p + 1;
		return true;
	}
	// An escape, a byte a text cannot hold, or the end: the full reader unescapes or reports it.
	if ( !ParseQuoted( out ) )
		return false;
	*ppText = out.data();
	*pnLength = out.size();
	return true;
}

bool CTextReader::ParseQuoted( std::string &out )
{
	const char *pOpen = m_pCur++;
	out.clear();
	for ( ;; )
	{
		const char *p = m_pCur;
		while ( p < m_pEnd && !s_CharClass[ static_cast<unsigned char>( *p ) ].m_bTextStop )
			++p;
		out.append( m_pCur, size_t( p - m_pCur ) );
		m_pCur = p;
		if ( p >= m_pEnd )
			return Fail( m_pEnd, "the document ends inside the text that starts at %s", PositionText( pOpen ).c_str() );
		const unsigned char c = static_cast<unsigned char>( *p );
		if ( c == '"' )
		{
			++m_pCur;
			return true;
		}
		if ( c == '\n' || c == '\r' )
			return Fail( p, "line break inside a text (write it as \\n)" );
		if ( c == 0 )
			return Fail( p, "NUL byte in the document" );
		if ( c != '\\' )
			return Fail( p, "control byte 0x%02x inside a text (write it as \\x%02x)", c, c );

		if ( p + 1 >= m_pEnd )
			return Fail( m_pEnd, "the document ends inside the text that starts at %s", PositionText( pOpen ).c_str() );
		switch ( p[ 1 ] )
		{
		case '"':
			out.push_back( '"' );
			break;
		case '\\':
			out.push_back( '\\' );
			break;
		case 'n':
			out.push_back( '\n' );
			break;
		case 't':
			out.push_back( '\t' );
			break;
		case 'r':
			out.push_back( '\r' );
			break;
		case 'x':
		{
			const int hi = p + 2 < m_pEnd ? HexDigitValue( p[ 2 ] ) : -1;
			const int lo = p + 3 < m_pEnd ? HexDigitValue( p[ 3 ] ) : -1;
			if ( hi < 0 || lo < 0 )
			{
				if ( p + 2 >= m_pEnd || ( hi >= 0 && p + 3 >= m_pEnd ) )
					return Fail( m_pEnd, "the document ends inside the text that starts at %s", PositionText( pOpen ).c_str() );
				return Fail( p, "bad escape: \\x takes two hexadecimal digits" );
			}
			if ( hi == 0 && lo == 0 )
				return Fail( p, "bad escape: \\x00 (texts cannot hold NUL)" );
			out.push_back( char( hi * 16 + lo ) );
			m_pCur = p + 4;
			continue;
		}
		default:
		{
			const unsigned char e = static_cast<unsigned char>( p[ 1 ] );
			if ( e > 0x20 && e < 0x7f )
				return Fail( p, "bad escape \\%c (texts know \\\" \\\\ \\n \\t \\r and \\xHH)", e );
			return Fail( p, "bad escape: byte 0x%02x after \\ (texts know \\\" \\\\ \\n \\t \\r and \\xHH)", e );
		}
		}
		m_pCur = p + 2;
	}
}

bool CTextReader::ParseBlob( Orvane3 *pNode, uint8_t nSubtype )
{
	if ( Peek() != '"' )
		return Unexpected( "the blob's bytes as a text of hexadecimal digits" );
	const char *pOpen = m_pCur++;
	const char *pDigits = m_pCur;
	while ( m_pCur < m_pEnd && HexDigitValue( *m_pCur ) >= 0 )
		++m_pCur;
	if ( AtEnd() )
		return Fail( m_pEnd, "the document ends inside the text that starts at %s", PositionText( pOpen ).c_str() );
	if ( *m_pCur != '"' )
		return Fail( m_pCur, "a blob's text holds hexadecimal digits only" );
	const size_t nDigits = size_t( m_pCur - pDigits );
	if ( nDigits % 2 )
		return Fail( m_pCur - 1, "a blob's text holds whole bytes (an even number of hexadecimal digits)" );
	++m_pCur;
	m_Text.resize( nDigits / 2 );
	for ( size_t i = 0; i < nDigits / 2; ++i )
		m_Text[ i ] = char( HexDigitValue( pDigits[ 2 * i ] ) * 16 + HexDigitValue( pDigits[ 2 * i + 1 ] ) );
	pNode->SetBlob( m_Text.data(), m_Text.size(), nSubtype );
	return true;
}

bool CTextReader::StorePlainInteger( Orvane3 *pNode, const SubtypeWord_t *pWord, uint8_t nSubtype )
{
	const uint8_t nBasic = pWord ? pWord->m_nBasicType : uint8_t( OV3_BASIC_INT );
	if ( nBasic != OV3_BASIC_INT && nBasic != OV3_BASIC_UINT )
		return false;
	const char *p = m_pCur;
	const char *const pEnd = m_pEnd;
	const bool bNegative = p < pEnd && *p == '-';
	if ( bNegative )
		++p;
	const char *const pDigits = p;
	uint64_t nMagnitude = 0;
	while ( p < pEnd && IsDigit( *p ) && p - pDigits < 19 )
		nMagnitude = nMagnitude * 10 + uint64_t( *p++ - '0' );
	// 18 digits always fit both signs; a longer number, a hexadecimal, fraction, exponent or suffix, or a word
	// character after the digits goes the general way.
	if ( p == pDigits || p - pDigits > 18 || ( p < pEnd && ( IsWordChar( *p ) || *p == '.' ) ) )
		return false;
	const RangeCheck_t nRange = pWord ? pWord->m_nRange : RANGE_NONE;
	if ( nBasic == OV3_BASIC_INT )
	{
		const int64_t nValue = bNegative ? -int64_t( nMagnitude ) : int64_t( nMagnitude );
		if ( ( nRange == RANGE_INT16 && ( nValue < INT16_MIN || nValue > INT16_MAX ) ) || ( nRange == RANGE_INT32 && ( nValue < INT32_MIN || nValue > INT32_MAX ) ) )
			return false;
		pNode->SetInt64( nValue, nSubtype );
	}
	else
	{
		if ( ( bNegative && nMagnitude != 0 ) || ( nRange == RANGE_UINT8 && nMagnitude > UINT8_MAX ) || ( nRange == RANGE_UINT32 && nMagnitude > UINT32_MAX ) )
			return false;
		pNode->SetUInt64( nMagnitude, nSubtype );
	}
	m_pCur = p;
	return true;
}

// -?(inf | nan | nan(0xHEX) | 0xHEX | DIGITS [. DIGITS] [e [+-] DIGITS]) [u]
bool CTextReader::ScanNumber( NumberLiteral_t *pNumber )
{
	NumberLiteral_t &n = *pNumber;
	n.m_pStart = m_pCur;
	if ( Peek() == '-' )
	{
		n.m_bNegative = true;
		++m_pCur;
	}
	if ( IsWordStart( Peek() ) )
	{
		const char *pWord = m_pCur;
		const size_t nLength = ScanWord();
		if ( nLength == 3 && memcmp( pWord, "inf", 3 ) == 0 )
		{
			n.m_bInf = true;
		}
		else if ( nLength == 3 && memcmp( pWord, "nan", 3 ) == 0 )
		{
			n.m_bNan = true;
			if ( n.m_bNegative )
				return Fail( n.m_pStart, "write a NaN with its sign bit set as nan(0x...) with all its bits" );
			if ( Peek() == '(' )
			{
				++m_pCur;
				if ( !( Peek() == '0' && m_pCur + 1 < m_pEnd && ( m_pCur[ 1 ] == 'x' || m_pCur[ 1 ] == 'X' ) ) )
					return Unexpected( "the NaN's bits as 0x and hexadecimal digits" );
				m_pCur += 2;
				const char *pDigits = m_pCur;
				while ( HexDigitValue( Peek() ) >= 0 && m_pCur - pDigits < 17 )
					n.m_nMagnitude = ( n.m_nMagnitude << 4 ) | uint64_t( HexDigitValue( *m_pCur++ ) );
				n.m_nNanDigits = int( m_pCur - pDigits );
				if ( n.m_nNanDigits == 0 )
					return Unexpected( "hexadecimal digits" );
				if ( n.m_nNanDigits > 16 )
					return Fail( pDigits, "a NaN's bits take at most 16 hexadecimal digits" );
				if ( Peek() != ')' )
					return Unexpected( "')' after the NaN's bits" );
				++m_pCur;
				n.m_bNanBits = true;
			}
		}
		else
		{
			return Fail( n.m_pStart, "malformed number" );
		}
		n.m_bInteger = false;
		n.m_pEnd = m_pCur;
	}
	else if ( Peek() == '0' && m_pCur + 1 < m_pEnd && ( m_pCur[ 1 ] == 'x' || m_pCur[ 1 ] == 'X' ) )
	{
		m_pCur += 2;
		n.m_bHex = true;
		const char *pDigits = m_pCur;
		int v;
		while ( ( v = HexDigitValue( Peek() ) ) >= 0 )
		{
			if ( n.m_nMagnitude >> 60 )
				n.m_bOverflow = true;
			n.m_nMagnitude = ( n.m_nMagnitude << 4 ) | uint64_t( v );
			++m_pCur;
		}
		if ( m_pCur == pDigits )
			return Unexpected( "hexadecimal digits" );
		n.m_pEnd = m_pCur;
	}
	else
	{
		if ( !IsDigit( Peek() ) )
			return Unexpected( "a digit" );
		// The integer's magnitude, and for the double fast path up to 19 significant digits with their exponent.
		const char *pDigits = m_pCur;
		uint64_t nMagnitude = 0;
		{
			const char *p = m_pCur;
			const char *pEnd = m_pEnd;
			while ( p < pEnd && IsDigit( *p ) )
				nMagnitude = nMagnitude * 10 + uint64_t( *p++ - '0' );
			m_pCur = p;
		}
		const char *pSignificant = pDigits;
		while ( pSignificant < m_pCur && *pSignificant == '0' )
			++pSignificant;
		int nSignificant = int( m_pCur - pSignificant );
		if ( nSignificant > 19 )
		{
			// Twenty digits may still fit 64 bits; more never do. Count again, watching for the overflow.
			nMagnitude = 0;
			for ( const char *p = pSignificant; p < m_pCur; ++p )
			{
				const uint64_t d = uint64_t( *p - '0' );
				if ( nMagnitude > ( UINT64_MAX - d ) / 10 )
				{
					n.m_bOverflow = true;
					break;
				}
				nMagnitude = nMagnitude * 10 + d;
			}
			n.m_bManyDigits = true;
		}
		n.m_nMagnitude = nMagnitude;
		uint64_t nSignificand = nMagnitude;
		if ( Peek() == '.' )
		{
			++m_pCur;
			if ( !IsDigit( Peek() ) )
				return Unexpected( "a digit after the decimal point" );
			const char *p = m_pCur;
			const char *pEnd = m_pEnd;
			int nExponent = n.m_nExponent;
			for ( ; p < pEnd && IsDigit( *p ); ++p )
			{
				if ( nSignificant < 19 )
				{
					nSignificand = nSignificand * 10 + uint64_t( *p - '0' );
					nSignificant += nSignificand != 0;
					--nExponent;
				}
				else
				{
					n.m_bManyDigits = true;
				}
			}
			n.m_nExponent = nExponent;
			m_pCur = p;
			n.m_bInteger = false;
		}
		if ( Peek() == 'e' || Peek() == 'E' )
		{
			++m_pCur;
			bool bNegative = false;
			if ( Peek() == '+' || Peek() == '-' )
				bNegative = *m_pCur++ == '-';
			if ( !IsDigit( Peek() ) )
				return Unexpected( "the exponent's digits" );
			int nExponent = 0;
			while ( IsDigit( Peek() ) )
			{
				if ( nExponent < 100000 )
					nExponent = nExponent * 10 + ( *m_pCur - '0' );
				++m_pCur;
			}
			n.m_nExponent += bNegative ? -nExponent : nExponent;
			n.m_bInteger = false;
		}
		n.m_nSignificand = nSignificand;
		n.m_pEnd = m_pCur;
	}
	if ( Peek() == 'u' )
	{
		if ( !n.m_bInteger )
			return Fail( m_pCur, "only integers take the suffix u" );
		n.m_bUnsigned = true;
		++m_pCur;
	}
	if ( IsWordChar( Peek() ) || Peek() == '.' )
		return Fail( n.m_pStart, "malformed number" );
	return true;
}

bool CTextReader::ToInt64( const NumberLiteral_t &number, const char *pWordName, int64_t *pnValue )
{
	if ( !number.m_bInteger )
		return Fail( number.m_pStart, "%s takes an integer", pWordName );
	if ( number.m_bUnsigned )
		return Fail( number.m_pStart, "%s takes a signed integer (without the suffix u)", pWordName );
	const uint64_t nLimit = number.m_bNegative ? uint64_t( 1 ) << 63 : ( uint64_t( 1 ) << 63 ) - 1;
	if ( number.m_bOverflow || number.m_nMagnitude > nLimit )
		return Fail( number.m_pStart, "%s is out of range for %s%s", NumberText( number ).c_str(), pWordName,
					 number.m_bNegative ? "" : " (an unsigned integer takes the suffix u)" );
	*pnValue = number.m_bNegative ? int64_t( 0 - number.m_nMagnitude ) : int64_t( number.m_nMagnitude );
	return true;
}

bool CTextReader::ToUInt64( const NumberLiteral_t &number, const char *pWordName, uint64_t *pnValue )
{
	if ( !number.m_bInteger )
		return Fail( number.m_pStart, "%s takes an integer", pWordName );
	if ( number.m_bOverflow || ( number.m_bNegative && number.m_nMagnitude != 0 ) )
		return Fail( number.m_pStart, "%s is out of range for %s", NumberText( number ).c_str(), pWordName );
	*pnValue = number.m_nMagnitude;
	return true;
}

bool CTextReader::ToDouble( const NumberLiteral_t &number, bool bFloat, const char *pWordName, double *pflValue, uint32_t *pnFloatBits )
{
	if ( number.m_bUnsigned )
		return Fail( number.m_pStart, "%s takes a number without the suffix u", pWordName );
	if ( number.m_bHex )
		return Fail( number.m_pStart, "%s takes a decimal number", pWordName );
	if ( number.m_bInf )
	{
		const double flInf = number.m_bNegative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
		*pflValue = flInf;
		*pnFloatBits = std::bit_cast<uint32_t>( float( flInf ) );
		return true;
	}
	if ( number.m_bNan )
	{
		if ( !number.m_bNanBits )
		{
			*pflValue = std::bit_cast<double>( CANONICAL_NAN64 );
			*pnFloatBits = CANONICAL_NAN32;
			return true;
		}
		if ( bFloat )
		{
			// Packed floats keep the 32 bits as they are.
			const uint64_t nBits = number.m_nMagnitude;
			if ( !pnFloatBits || nBits > 0xffffffffu || ( nBits & 0x7f800000u ) != 0x7f800000u || ( nBits & 0x007fffffu ) == 0 )
				return Fail( number.m_pStart, "nan(0x...) of %s holds the 32 bits of a float NaN", pWordName );
			*pnFloatBits = uint32_t( nBits );
			return true;
		}
		const uint64_t nBits = number.m_nMagnitude;
		if ( ( nBits & 0x7ff0000000000000ull ) != 0x7ff0000000000000ull || ( nBits & 0x000fffffffffffffull ) == 0 )
			return Fail( number.m_pStart, "nan(0x...) holds the 64 bits of a NaN" );
		*pflValue = std::bit_cast<double>( nBits );
		return true;
	}
	if ( bFloat )
	{
		float f = 0.0f;
		if ( !ParseFloating( number, pWordName, &f ) )
			return false;
		*pflValue = double( f );
		*pnFloatBits = std::bit_cast<uint32_t>( f );
		return true;
	}
	double d = 0.0;
	if ( !ParseFloating( number, pWordName, &d ) )
		return false;
	*pflValue = d;
	return true;
}

template <typename T> bool CTextReader::ParseFloating( const NumberLiteral_t &number, const char *pWordName, T *pValue )
{
	if ( FastParse( number, pValue ) )
		return true;
	const std::from_chars_result r = std::from_chars( number.m_pStart, number.m_pEnd, *pValue );
	if ( r.ec != std::errc() || r.ptr != number.m_pEnd )
		return Fail( number.m_pStart, "%s is out of range for %s", NumberText( number ).c_str(), pWordName );
	return true;
}

bool CTextReader::StoreNumber( Orvane3 *pNode, const NumberLiteral_t &number, const SubtypeWord_t *pWord, uint8_t nSubtype )
{
	uint8_t nBasic;
	if ( pWord )
		nBasic = pWord->m_nBasicType;
	else if ( !number.m_bInteger )
		nBasic = OV3_BASIC_DOUBLE;
	else
		nBasic = number.m_bUnsigned ? OV3_BASIC_UINT : OV3_BASIC_INT;
	if ( pWord && nBasic != OV3_BASIC_INT && nBasic != OV3_BASIC_UINT && nBasic != OV3_BASIC_DOUBLE )
		return Fail( number.m_pStart, "\"%s\" takes %s", pWord->m_pWord, DescribeBasicType( nBasic ) );
	const char *pWordName = pWord ? pWord->m_pWord : nBasic == OV3_BASIC_INT ? "i64" : nBasic == OV3_BASIC_UINT ? "u64" : "f64";
	const RangeCheck_t nRange = pWord ? pWord->m_nRange : RANGE_NONE;

	if ( nBasic == OV3_BASIC_INT )
	{
		int64_t nValue = 0;
		if ( !ToInt64( number, pWordName, &nValue ) )
			return false;
		if ( ( nRange == RANGE_INT16 && ( nValue < INT16_MIN || nValue > INT16_MAX ) ) || ( nRange == RANGE_INT32 && ( nValue < INT32_MIN || nValue > INT32_MAX ) ) )
			return Fail( number.m_pStart, "%s is out of range for %s", NumberText( number ).c_str(), pWordName );
		pNode->SetInt64( nValue, nSubtype );
		return true;
	}
	if ( nBasic == OV3_BASIC_UINT )
	{
		uint64_t nValue = 0;
		if ( !pWord && number.m_bNegative && number.m_nMagnitude != 0 )
			return Fail( number.m_pStart, "an unsigned integer (suffix u) cannot be negative" );
		if ( !ToUInt64( number, pWordName, &nValue ) )
			return false;
		if ( ( nRange == RANGE_UINT8 && nValue > UINT8_MAX ) || ( nRange == RANGE_UINT32 && nValue > UINT32_MAX ) )
			return Fail( number.m_pStart, "%s is out of range for %s", NumberText( number ).c_str(), pWordName );
		pNode->SetUInt64( nValue, nSubtype );
		return true;
	}
	const bool bFloat = nRange == RANGE_FLOAT32;
	if ( bFloat && number.m_bNanBits )
		return Fail( number.m_pStart, "f32 takes inf, nan or a number; give other NaN bit patterns as <24> nan(0x...) with the double's bits" );
	double flValue = 0.0;
	uint32_t nFloatBits = 0;
	if ( !ToDouble( number, bFloat, pWordName, &flValue, &nFloatBits ) )
		return false;
	pNode->SetDouble( flValue, nSubtype );
	return true;
}

bool CTextReader::InternBudgetAllows( const char *pText, size_t nLength, bool *pbAlreadyInterned )
{
	*pbAlreadyInterned = false;
	if ( !m_pSymbols || nLength == 0 )
		return true;
	CUtlSymbolTableLarge &symbols = *m_pSymbols;
	if ( uint64_t( symbols.GetTextBytes() ) + nLength + 1 <= INTERN_BUDGET )
		return true;
	// Over the budget only a text the table holds already may be interned.
	*pbAlreadyInterned = symbols.Find( CUtlSymbolTableLarge::HashText( pText, nLength ), pText, nLength ) >= 0;
	return *pbAlreadyInterned;
}

void CTextReader::StoreText( Orvane3 *pNode, const char *pText, size_t nLength, uint8_t nSubtype )
{
	bool bInterned = false;
	if ( nLength > 7 && nLength <= INTERN_TEXT_MAX && InternBudgetAllows( pText, nLength, &bInterned ) )
		pNode->SetStringInterned( pText, nLength, nSubtype );
	else
		pNode->SetStringWithSubtype( pText, nLength, nSubtype );
}

} // namespace

bool ReadHeader( const char *pData, size_t nSize, OV3TextHeader_t *pHeader, ReadError_t *pError )
{
	CTextReader reader( pData, nSize, pError );
	return reader.ReadHeader( pHeader );
}

bool ReadBody( const char *pData, size_t nSize, size_t nBodyOffset, Orvane3 *pRoot, const char *pLocationFile, ReadError_t *pError )
{
	CTextReader reader( pData, nSize, pError );
	return reader.ReadBody( nBodyOffset, pRoot, pLocationFile );
}

} // namespace OV3Text
