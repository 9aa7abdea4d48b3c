// Text tokenizer: white space and comments, words, break characters, quoted, triple-quoted and raw strings.
#include "foundation/text_tokenizer.h"

#include <cstring>
#include <initializer_list>

#include "kovo0/memalloc.h"

namespace
{
bool IsWhiteSpace( char c )
{
	return c == ' ' || ( c >= 9 && c <= 13 );
}

// The signed cast makes 0x80 to 0xFF negative, so they pass along with the controls and the blank:
// 0xE9 becomes -23.
bool IsLowByte( char c )
{
	return int8_t( c ) < 0x21;
}

bool IsHexDigit( char c )
{
	return ( c >= '0' && c <= '9' ) || ( c >= 'a' && c <= 'f' ) || ( c >= 'A' && c <= 'F' );
}

constexpr CTextToken_t NO_TOKEN = { nullptr, nullptr, nullptr, nullptr, -1 };
} // namespace

CTextTokenizer::CTextTokenizer()
	: m_pTextStart( nullptr ), m_pCurrent( nullptr ), m_pTextEnd( nullptr ), m_CurrentToken( NO_TOKEN ), m_Name( "(None)" ),
	  m_Options{ true, false, true, true, true, true, false }, m_nTokenNumber( 0 ), m_pLineStart( nullptr ), m_nLineNumber( 1 )
{
	CharacterSetBuild( &m_BreakSet, " \t\n\r" );
}

CTextTokenizer::~CTextTokenizer()
{
	DiscardTokens();
}

void CTextTokenizer::DiscardTokens()
{
	for ( CTextToken_t &token : m_Tokens )
		MemAlloc_FreeFunc( token.m_pOwnedText );
	m_Tokens.RemoveAll();
	MemAlloc_FreeFunc( m_CurrentToken.m_pOwnedText );
	// Besides marking "no token", this clears the freed pointer, so a second call, such as the
	// destructor's after SetText, does not free the same block twice.
	m_CurrentToken = NO_TOKEN;
}

void CTextTokenizer::SetText( const char *pText, int nLength )
{
	DiscardTokens();
	// Recorded errors hold pointers into the previous text, so they go together with its tokens.
	m_Errors.RemoveAll();
	if ( !pText )
		pText = "";
	m_pTextStart = pText;
	m_pCurrent = pText;
	m_pTextEnd = pText + ( nLength < 0 ? strlen( pText ) : size_t( nLength ) );
	m_nTokenNumber = 0;
	m_pLineStart = pText;
	m_nLineNumber = 1;
}

void CTextTokenizer::SetBreakCharacters( const char *pChars )
{
	CharacterSetBuild( &m_BreakSet, pChars );
}

bool CTextTokenizer::IsBreak( char c ) const
{
	return IN_CHARACTERSET( m_BreakSet, c );
}

void CTextTokenizer::AddError( const char *pMessage, const char *pPosition )
{
	m_Errors.EmplaceTail( CTextTokenizerError_t{ CUtlString( pMessage ), pPosition } );
}

bool CTextTokenizer::SkipFiller()
{
	const char *p = m_pCurrent;
	const char *const pEnd = m_pTextEnd;
	for ( ;; )
	{
		// A pass that moves nothing ends the loop. Blanks may follow a comment and another comment
		// may follow those, so one pass is not enough.
		const char *const pBefore = p;
		if ( m_Options.m_bSkipWhiteSpace )
		{
			while ( p < pEnd && IsWhiteSpace( *p ) )
				++p;
		}
		if ( m_Options.m_bComments && pEnd - p >= 2 && p[ 0 ] == '/' && p[ 1 ] == '/' )
		{
			// To the first line feed that no backslash continues (a backslash before CR LF continues it too).
			for ( p += 2; p < pEnd; ++p )
			{
				if ( *p != '\n' )
					continue;
				// The look-behind stays inside the comment, since p is at least two bytes past its
				// first slash.
				const bool bContinued = p[ -1 ] == '\\' || ( p[ -1 ] == '\r' && p[ -2 ] == '\\' );
				if ( !bContinued )
				{
					++p;
					break;
				}
			}
		}
		else if ( m_Options.m_bComments && pEnd - p >= 4 && p[ 0 ] == '/' && p[ 1 ] == '*' )
		{
			const char *q = p + 2;
			while ( pEnd - q >= 2 && !( q[ 0 ] == '*' && q[ 1 ] == '/' ) )
				++q;
			if ( pEnd - q < 2 )
			{
				// The scan position moves to the text end, so a later call returns false without
				// recording the error again.
				AddError( "No closing */ before end of file", pEnd );
				m_pCurrent = pEnd;
				return false;
			}
			p = q + 2;
		}
		if ( p == pBefore )
			break;
	}
	m_pCurrent = p;
	return p < pEnd;
}

const char *CTextTokenizer::ScanRawString( const char *p ) const
{
	const char *const pEnd = m_pTextEnd;
	const char *pDelimiter = p + 2;
	const char *q = pDelimiter;
	while ( q < pEnd && *q != '(' )
		++q;
	if ( q == pEnd )
		return pEnd;
	const size_t nDelimiter = size_t( q - pDelimiter );
	for ( ++q; q < pEnd; ++q )
	{
		// The closing sequence takes nDelimiter + 2 bytes from q: in R"x(a)x" the delimiter is one
		// byte, so three bytes must remain and the token ends at q + 3.
		if ( *q == ')' && size_t( pEnd - q ) >= nDelimiter + 2 && memcmp( q + 1, pDelimiter, nDelimiter ) == 0 && q[ 1 + nDelimiter ] == '"' )
			return q + nDelimiter + 2;
	}
	return pEnd;
}

const char *CTextTokenizer::ScanTripleQuoted( const char *p ) const
{
	// From the opening line break: the first line feed that is followed by three double quotes and not preceded by
	// a backslash closes the string (the opening break itself when the string is empty).
	const char *const pEnd = m_pTextEnd;
	for ( const char *q = p + 3; q < pEnd; ++q )
	{
		if ( *q != '\n' || pEnd - q < 4 || q[ 1 ] != '"' || q[ 2 ] != '"' || q[ 3 ] != '"' )
			continue;
		const bool bEscaped = q[ -1 ] == '\\' || ( q[ -1 ] == '\r' && q[ -2 ] == '\\' );
		if ( !bEscaped )
			return q + 4;
	}
	return pEnd;
}

const char *CTextTokenizer::ScanQuoted( const char *p )
{
	const char *const pEnd = m_pTextEnd;
	const char cQuote = *p;
	bool bBackslash = false; // the byte before is a backslash that is not itself escaped
	bool bNewlineReported = false;
	for ( const char *q = p + 1; q < pEnd; ++q )
	{
		const char c = *q;
		// An escaped backslash escapes nothing itself: with escapes on, a quote after two
		// backslashes closes the string, while after one it does not.
		const bool bEscaped = m_Options.m_bEscapes && bBackslash;
		// A NUL closes the string as well and is counted into the token.
		if ( ( c == cQuote && !bEscaped ) || c == '\0' )
			return q + 1;
		if ( ( c == '\r' || c == '\n' ) && !bNewlineReported )
		{
			// This looks at the raw bytes, so a backslash continues the line even with m_bEscapes
			// off. The second test covers the line feed of a CR LF pair.
			const bool bContinued = q[ -1 ] == '\\' || ( c == '\n' && q[ -1 ] == '\r' && q - 2 >= p && q[ -2 ] == '\\' );
			if ( !bContinued )
			{
				AddError( "Newline in string literal", q + 1 );
				bNewlineReported = true;
			}
		}
		bBackslash = c == '\\' && !bEscaped;
	}
	return pEnd;
}

const char *CTextTokenizer::ScanWord( const char *p ) const
{
	const char *q = p + 1;
	for ( ; q < m_pTextEnd; ++q )
	{
		const char c = *q;
		if ( IsBreak( c ) || ( m_Options.m_bLowBytesBreak && IsLowByte( c ) ) )
			break;
		if ( c == '"' && q[ -1 ] != '\\' )
			break;
		// With digit separators on, 1'000 stays one word, while in can't the apostrophe follows an
		// n and ends the word.
		if ( c == '\'' && q[ -1 ] != '\\' && !( m_Options.m_bDigitSeparators && IsHexDigit( q[ -1 ] ) ) )
			break;
	}
	return q;
}

bool CTextTokenizer::Tokenize()
{
	if ( m_Tokens.Count() > 0 )
		return true;
	if ( !m_pCurrent )
		return false;
	// Taken before SkipFiller moves m_pCurrent, so the record also covers the skipped filler.
	const char *const pScanStart = m_pCurrent;
	if ( !SkipFiller() )
		return false;
	const char *const p = m_pCurrent;
	const char *const pEnd = m_pTextEnd;
	const char b = *p;
	// A NUL ends the scan even when bytes follow it. The position stays on it, so calling again
	// gives the same answer.
	if ( b == '\0' )
		return false;

	// The order of the tests matters. Raw strings come before words, or the R would start a word;
	// triple quotes come before plain ones, or their first two quotes would read as an empty
	// string. Quotes are also handled ahead of the break set.
	const bool bQuote = b == '"' || b == '\'';
	const char *pTokenEnd;
	if ( bQuote && !m_Options.m_bQuotedStrings )
		pTokenEnd = p + 1;
	else if ( m_Options.m_bQuotedStrings && m_Options.m_bRawStrings && b == 'R' && pEnd - p >= 2 && p[ 1 ] == '"' )
		pTokenEnd = ScanRawString( p );
	else if ( m_Options.m_bQuotedStrings && b == '"' && pEnd - p >= 4 && p[ 1 ] == '"' && p[ 2 ] == '"' &&
			  ( p[ 3 ] == '\n' || ( p[ 3 ] == '\r' && pEnd - p >= 5 && p[ 4 ] == '\n' ) ) )
		pTokenEnd = ScanTripleQuoted( p );
	else if ( bQuote )
		pTokenEnd = ScanQuoted( p );
	else if ( IsBreak( b ) || ( m_Options.m_bLowBytesBreak && IsLowByte( b ) ) )
		pTokenEnd = p + 1;
	else
		pTokenEnd = ScanWord( p );

	m_pCurrent = pTokenEnd;
	m_Tokens.AddToTail( CTextToken_t{ nullptr, pScanStart, p, pTokenEnd, m_nTokenNumber++ } );
	return true;
}

bool CTextTokenizer::TakeToken()
{
	// The previous token's owned text is freed first, so it is gone after this call even when no
	// token follows.
	MemAlloc_FreeFunc( m_CurrentToken.m_pOwnedText );
	m_CurrentToken = NO_TOKEN;
	if ( !Tokenize() )
		return false;
	// An owned text goes with the record into the current token, which frees it when it is replaced.
	m_CurrentToken = m_Tokens[ 0 ];
	m_Tokens.Remove( 0 );
	return true;
}

// Compares at the scan position, which lies past any queued tokens, and skips no white space or
// comments first. An empty alternative matches without moving.
bool CTextTokenizer::ConsumeEither( const char *pFirst, const char *pSecond )
{
	if ( !m_pCurrent )
		return false;
	for ( const char *pAlternative : { pFirst, pSecond } )
	{
		if ( !pAlternative )
			continue;
		const size_t n = strlen( pAlternative );
		if ( size_t( m_pTextEnd - m_pCurrent ) >= n && memcmp( m_pCurrent, pAlternative, n ) == 0 )
		{
			m_pCurrent += n;
			return true;
		}
	}
	return false;
}
