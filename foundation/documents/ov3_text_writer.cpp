// Writes document texts in their one canonical form (grammar: docs/document-format.md).
//
// Rules to keep:
//  - the same document always gives the same bytes: no choice depends on anything but the nodes (no locale, no
//    addresses, no storage kind of a text or blob);
//  - whatever is written reads back equal: a subtype word is used only when the value lies in the word's range,
//    doubles are the shortest text that reads back to the same bits, NaNs other than the one "nan" stands for carry
//    their bits, and anything that could not load back (duplicate member keys, too deep, unknown type bytes,
//    overlong member names) stops a strict write;
//  - the writer reads nodes only: packed arrays are never normalised, nothing is allocated in the document.
#include "foundation/documents/ov3_text_writer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "foundation/documents/ov3_arena.h"
#include "foundation/documents/ov3_array.h"
#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_table.h"
#include "foundation/documents/ov3_text_output.h"
#include "foundation/documents/ov3_text_syntax.h"
#include "foundation/documents/ov3_value_walk.h"
#include "kovo0/dbg.h"
#include "kovo0/ov3_file.h"

namespace OV3Text
{

namespace
{

// Values that may share a line with their neighbours in an array: scalars and texts.
bool IsInlineType( uint8_t nBasicType )
{
	return nBasicType <= OV3_BASIC_STRING; // invalid, null, bool, int, uint, double, string
}

class CTextWriter
{
public:
	CTextWriter( bool bStrict, CTextOutput &out ) : m_bStrict( bStrict ), m_Out( out ) {}

	bool Write( const Orvane3 *pNode )
	{
		Value( pNode, 0 );
		return !m_bFailed;
	}
	const std::string &Error() const { return m_Error; }

private:
	void Value( const Orvane3 *pNode, int nDepth );
	struct CValuePolicy;
	void Table( const Orvane3 *pNode, int nDepth );
	void Array( const Orvane3 *pNode, int nDepth );
	void Packed( const Orvane3 *pNode );
	void Blob( const Orvane3 *pNode );

	void AppendInt( int64_t n )
	{
		char sz[ 24 ];
		const std::to_chars_result r = std::to_chars( sz, sz + sizeof( sz ), n );
		m_Out.append( sz, size_t( r.ptr - sz ) );
	}
	void AppendUInt( uint64_t n )
	{
		char sz[ 24 ];
		const std::to_chars_result r = std::to_chars( sz, sz + sizeof( sz ), n );
		m_Out.append( sz, size_t( r.ptr - sz ) );
	}
	// bMark: make sure the text reads as a double (not an integer) on its own.
	void Double( double flValue, bool bMark );
	void Float( float flValue );
	void Indent( int n ) { m_Out.append( size_t( n ), '\t' ); }

	// A node that cannot be written to load back: stops a strict write; a debug write carries on after a comment.
	bool Refuse( const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 2, 3 );
	bool HasDuplicateKeys( const COV3Table *pTable );

	// Interned member names that stand bare, by symbol: records repeat their names, so each is looked up, measured
	// and checked once per write. An entry answers only for the same arena and symbol index.
	struct BareName_t
	{
		const COV3Arena *m_pArena = nullptr;
		int32_t m_nSymbol = -1;
		uint32_t m_nLength = 0;
		const char *m_pText = nullptr;
	};
	static constexpr uint32_t BARE_NAME_SLOTS = 256;
	// Appends member i's name (refusing an overlong one); false when the write stops.
	bool MemberName( const Orvane3 *pNode, const COV3Table *pTable, uint32_t i );

	bool m_bStrict;
	bool m_bFailed = false;
	CTextOutput &m_Out;
	std::string m_Error;
	std::vector<StringToken_t> m_Tokens;
	std::unique_ptr<BareName_t[]> m_pBareNames;
};

bool CTextWriter::MemberName( const Orvane3 *pNode, const COV3Table *pTable, uint32_t i )
{
	const bool bInterned = ( pTable->NameFlags()[ i ] & COV3Table::NAME_INTERNED ) != 0;
	const COV3Arena *pArena = bInterned && !pNode->IsFreeStanding() ? pNode->GetArena() : nullptr;
	const int32_t nSymbol = int32_t( uint32_t( pTable->NameWords()[ i ] ) );
	BareName_t *pSlot = nullptr;
	if ( pArena )
	{
		if ( !m_pBareNames )
			m_pBareNames = std::make_unique<BareName_t[]>( BARE_NAME_SLOTS );
		pSlot = &m_pBareNames[ uint32_t( nSymbol ) % BARE_NAME_SLOTS ];
		if ( pSlot->m_pArena == pArena && pSlot->m_nSymbol == nSymbol )
		{
			m_Out.append( pSlot->m_pText, pSlot->m_nLength );
			return true;
		}
	}
	const char *pName = pTable->GetMemberName( pNode, int32_t( i ) );
	if ( !pName )
		pName = "";
	const size_t nName = strlen( pName );
	if ( nName > MEMBER_NAME_MAX && !Refuse( "a member name is longer than %zu bytes", MEMBER_NAME_MAX ) )
		return false;
	AppendMemberName( m_Out, pName, nName );
	bool bBare = nName > 0 && nName <= MEMBER_NAME_MAX;
	for ( size_t k = 0; k < nName && bBare; ++k )
		bBare = IsBareNameChar( pName[ k ] );
	if ( pSlot && bBare )
		*pSlot = { pArena, nSymbol, uint32_t( nName ), pName };
	return true;
}

bool CTextWriter::Refuse( const char *pFormat, ... )
{
	char sz[ 256 ];
	va_list args;
	va_start( args, pFormat );
	vsnprintf( sz, sizeof( sz ), pFormat, args );
	va_end( args );
	if ( m_bStrict )
	{
		if ( !m_bFailed )
			m_Error = sz;
		m_bFailed = true;
		return false;
	}
	m_Out.append( "/* " );
	m_Out.append( sz );
	m_Out.append( " */ " );
	return true;
}

void CTextWriter::Double( double flValue, bool bMark )
{
	const uint64_t nBits = std::bit_cast<uint64_t>( flValue );
	if ( std::isnan( flValue ) )
	{
		if ( nBits == CANONICAL_NAN64 )
		{
			m_Out.append( "nan" );
			return;
		}
		char sz[ 32 ];
		const int n = snprintf( sz, sizeof( sz ), "nan(0x%016llx)", static_cast<unsigned long long>( nBits ) );
		m_Out.append( sz, size_t( n ) );
		return;
	}
	if ( std::isinf( flValue ) )
	{
		m_Out.append( flValue < 0 ? "-inf" : "inf" );
		return;
	}
	char sz[ 40 ];
	const std::to_chars_result r = std::to_chars( sz, sz + sizeof( sz ) - 2, flValue );
	char *pEnd = r.ptr;
	if ( bMark && !memchr( sz, '.', size_t( pEnd - sz ) ) && !memchr( sz, 'e', size_t( pEnd - sz ) ) )
	{
		*pEnd++ = '.';
		*pEnd++ = '0';
	}
	m_Out.append( sz, size_t( pEnd - sz ) );
}

void CTextWriter::Float( float flValue )
{
	const uint32_t nBits = std::bit_cast<uint32_t>( flValue );
	if ( std::isnan( flValue ) )
	{
		if ( nBits == CANONICAL_NAN32 )
		{
			m_Out.append( "nan" );
			return;
		}
		char sz[ 24 ];
		const int n = snprintf( sz, sizeof( sz ), "nan(0x%08x)", nBits );
		m_Out.append( sz, size_t( n ) );
		return;
	}
	if ( std::isinf( flValue ) )
	{
		m_Out.append( flValue < 0 ? "-inf" : "inf" );
		return;
	}
	char sz[ 32 ];
	const std::to_chars_result r = std::to_chars( sz, sz + sizeof( sz ), flValue );
	m_Out.append( sz, size_t( r.ptr - sz ) );
}

// Does the value lie in the range its subtype word asks for?
bool FitsWord( const Orvane3 *pNode, const SubtypeWord_t &word )
{
	const uint64_t nPayload = pNode->GetPayload();
	switch ( word.m_nRange )
	{
	case RANGE_INT16:
		return int64_t( nPayload ) >= INT16_MIN && int64_t( nPayload ) <= INT16_MAX;
	case RANGE_INT32:
		return int64_t( nPayload ) >= INT32_MIN && int64_t( nPayload ) <= INT32_MAX;
	case RANGE_UINT8:
		return nPayload <= UINT8_MAX;
	case RANGE_UINT32:
		return nPayload <= UINT32_MAX;
	case RANGE_FLOAT32:
		return IsExactFloat( std::bit_cast<double>( nPayload ) );
	default:
		return true;
	}
}

// How the encoding writes each kind of value; the subtype word (written already) picks the form of a number.
struct CTextWriter::CValuePolicy
{
	CTextWriter &m_Writer;
	int m_nDepth;
	const SubtypeWord_t *m_pWord;

	void Invalid() { m_Writer.m_Out.append( "invalid" ); }
	void Null() { m_Writer.m_Out.append( "null" ); }
	void Bool( bool b ) { m_Writer.m_Out.append( b ? "true" : "false" ); }
	void Int( int64_t n ) { m_Writer.AppendInt( n ); }
	void UInt( uint64_t n )
	{
		m_Writer.AppendUInt( n );
		if ( !m_pWord )
			m_Writer.m_Out.push_back( 'u' );
	}
	void Double( double d )
	{
		if ( m_pWord && m_pWord->m_nRange == RANGE_FLOAT32 )
			m_Writer.Float( float( d ) );
		else
			m_Writer.Double( d, true );
	}
	void Text( const char *pText ) { AppendQuoted( m_Writer.m_Out, pText, strlen( pText ) ); }
	void Blob( const Orvane3 &node ) { m_Writer.Blob( &node ); }
	void Array( const Orvane3 &node ) { m_Writer.Array( &node, m_nDepth ); }
	void Table( const Orvane3 &node ) { m_Writer.Table( &node, m_nDepth ); }
	void Packed( const Orvane3 &node, const OV3PackedKind_t & ) { m_Writer.Packed( &node ); }
	void Unknown( uint8_t nType )
	{
		if ( m_Writer.Refuse( "a node of type byte %u has no text form", nType ) )
			m_Writer.m_Out.append( "null" );
	}
};

void CTextWriter::Value( const Orvane3 *pNode, int nDepth )
{
	const uint8_t nType = pNode->GetType();
	const uint8_t nBasic = nType & 0xf;
	const uint8_t nSubtype = pNode->GetSubtype();
	const uint8_t nFlags = pNode->GetValueFlags();

	// The subtype: nothing for the default, a word when one fits, else <N>.
	const SubtypeWord_t *pWord = nullptr;
	bool bExplicit = false;
	if ( nBasic < OV3_BASIC_COUNT && nSubtype != Orvane3::GetDefaultSubtype( nBasic ) )
	{
		pWord = FindSubtypeWordFor( nBasic, nSubtype );
		if ( pWord && !FitsWord( pNode, *pWord ) )
			pWord = nullptr;
		bExplicit = !pWord;
	}
	if ( bExplicit || nFlags )
	{
		m_Out.push_back( '<' );
		if ( bExplicit )
			AppendUInt( nSubtype );
		if ( nFlags )
		{
			m_Out.append( bExplicit ? " flags=" : "flags=" );
			AppendUInt( nFlags );
		}
		m_Out.append( "> " );
	}
	if ( pWord )
	{
		m_Out.append( pWord->m_pWord, pWord->m_nLength );
		m_Out.push_back( ' ' );
	}

	CValuePolicy policy{ *this, nDepth, pWord };
	OV3WalkValue( *pNode, policy );
}

void CTextWriter::Blob( const Orvane3 *pNode )
{
	uint64_t nLength = 0;
	const uint8_t *pBytes = static_cast<const uint8_t *>( pNode->GetBlob( &nLength ) );
	m_Out.append( "blob \"" );
	char *p = m_Out.Reserve( size_t( nLength ) * 2 );
	for ( uint64_t i = 0; i < nLength; ++i )
	{
		*p++ = HEX_DIGITS[ pBytes[ i ] >> 4 ];
		*p++ = HEX_DIGITS[ pBytes[ i ] & 0xf ];
	}
	m_Out.push_back( '"' );
}

void CTextWriter::Packed( const Orvane3 *pNode )
{
	const uint8_t nType = pNode->GetType();
	const OV3PackedKind_t *pKind = OV3GetPackedKind( nType );
	const PackedWord_t *pWord = FindPackedWordFor( nType );
	Assert( pKind && pWord );
	const uint32_t nCount = pNode->GetPackedCount();
	uint32_t nElementBytes = 0;
	uint8_t nElementSubtype = 0;
	const uint8_t *pValues = static_cast<const uint8_t *>( pNode->GetPackedArrayData( &nElementBytes, &nElementSubtype ) );
	if ( nCount > pKind->m_nCountLimit || ( nCount > 0 && !pValues ) )
	{
		if ( Refuse( "a packed %s array of %u values cannot hold them", pWord->m_pWord, nCount ) )
			m_Out.append( "null" );
		return;
	}
	m_Out.append( pWord->m_pWord, pWord->m_nLength );
	m_Out.push_back( '[' );
	for ( uint32_t i = 0; i < nCount; ++i )
	{
		if ( i )
			m_Out.append( ", " );
		OV3VisitPackedValue( *pKind, pValues, i, [ this ]( auto value ) {
			using Value_t = decltype( value );
			if constexpr ( std::is_same_v<Value_t, float> )
				Float( value );
			else if constexpr ( std::is_same_v<Value_t, double> )
				Double( value, false );
			else if constexpr ( std::is_same_v<Value_t, uint8_t> )
				AppendUInt( value );
			else
				AppendInt( value );
		} );
	}
	m_Out.push_back( ']' );
}

void CTextWriter::Array( const Orvane3 *pNode, int nDepth )
{
	COV3Array *pArray = pNode->GetArrayStorage();
	const int nCount = pArray ? pArray->Count() : 0;
	if ( nDepth >= OV3_TEXT_MAX_DEPTH )
	{
		if ( Refuse( "tables and arrays nest deeper than %d levels", OV3_TEXT_MAX_DEPTH ) )
			m_Out.append( "null" );
		return;
	}
	if ( nCount == 0 )
	{
		m_Out.append( "[]" );
		return;
	}
	Orvane3 **ppElements = pArray->Elements();
	// Short lists of numbers and texts stand on one line; anything longer or holding containers, one per line.
	bool bOneLine = nCount <= INLINE_ARRAY_MAX;
	for ( int i = 0; i < nCount && bOneLine; ++i )
		bOneLine = IsInlineType( ppElements[ i ]->GetBasicType() );
	if ( bOneLine )
	{
		const size_t nStart = m_Out.size();
		m_Out.push_back( '[' );
		for ( int i = 0; i < nCount; ++i )
		{
			if ( i )
				m_Out.append( ", " );
			Value( ppElements[ i ], nDepth + 1 );
		}
		m_Out.push_back( ']' );
		if ( m_Out.size() - nStart <= INLINE_ARRAY_WIDTH )
			return;
		m_Out.truncate( nStart );
	}
	m_Out.append( "[\n" );
	for ( int i = 0; i < nCount && !m_bFailed; ++i )
	{
		Indent( nDepth + 1 );
		Value( ppElements[ i ], nDepth + 1 );
		m_Out.push_back( '\n' );
	}
	Indent( nDepth );
	m_Out.push_back( ']' );
}

bool CTextWriter::HasDuplicateKeys( const COV3Table *pTable )
{
	const uint32_t nCount = pTable->Count();
	const StringToken_t *pTokens = pTable->Tokens();
	if ( nCount <= 16 )
	{
		for ( uint32_t i = 1; i < nCount; ++i )
		{
			for ( uint32_t k = 0; k < i; ++k )
			{
				if ( pTokens[ i ] == pTokens[ k ] )
					return true;
			}
		}
		return false;
	}
	m_Tokens.assign( pTokens, pTokens + nCount );
	std::sort( m_Tokens.begin(), m_Tokens.end() );
	return std::adjacent_find( m_Tokens.begin(), m_Tokens.end() ) != m_Tokens.end();
}

void CTextWriter::Table( const Orvane3 *pNode, int nDepth )
{
	const COV3Table *pTable = pNode->GetTable();
	const uint32_t nCount = pTable ? pTable->Count() : 0;
	if ( nDepth >= OV3_TEXT_MAX_DEPTH )
	{
		if ( Refuse( "tables and arrays nest deeper than %d levels", OV3_TEXT_MAX_DEPTH ) )
			m_Out.append( "null" );
		return;
	}
	if ( nCount == 0 )
	{
		m_Out.append( "{}" );
		return;
	}
	if ( HasDuplicateKeys( pTable ) && !Refuse( "a table holds two members whose names compare equal (names ignore case)" ) )
		return;
	m_Out.append( "{\n" );
	for ( uint32_t i = 0; i < nCount && !m_bFailed; ++i )
	{
		Indent( nDepth + 1 );
		if ( !MemberName( pNode, pTable, i ) )
			return;
		m_Out.append( " = " );
		Value( pTable->Nodes()[ i ], nDepth + 1 );
		m_Out.push_back( '\n' );
	}
	Indent( nDepth );
	m_Out.push_back( '}' );
}

} // namespace

bool WriteBody( const Orvane3 *pNode, bool bStrict, CTextOutput &out, std::string *pError )
{
	CTextWriter writer( bStrict, out );
	if ( writer.Write( pNode ) )
		return true;
	if ( pError )
		*pError = writer.Error();
	return false;
}

} // namespace OV3Text
