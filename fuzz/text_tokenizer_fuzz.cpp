// Feeds arbitrary bytes to the text tokenizer (every option combination, text not NUL-terminated at its end, so a
// look-ahead past the end is caught) and to the string literal unquoting.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/string_literal.h"
#include "foundation/text_tokenizer.h"
#include "kovo0/bufferstring.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t nSize )
{
	if ( nSize == 0 )
		return 0;
	// First byte: the options; the rest: the text, in a block of exactly its size.
	const uint8_t nOptions = pData[ 0 ];
	const size_t nLength = nSize - 1;
	std::unique_ptr<char[]> text( new char[ nLength ? nLength : 1 ] );
	memcpy( text.get(), pData + 1, nLength );

	CTextTokenizer tokenizer;
	CTextTokenizerOptions_t &options = tokenizer.Options();
	options.m_bQuotedStrings = nOptions & 1;
	options.m_bRawStrings = nOptions & 2;
	options.m_bComments = nOptions & 4;
	options.m_bSkipWhiteSpace = nOptions & 8;
	options.m_bLowBytesBreak = nOptions & 16;
	options.m_bEscapes = nOptions & 32;
	options.m_bDigitSeparators = nOptions & 64;
	if ( nOptions & 128 )
		tokenizer.SetBreakCharacters( "|/*\"'" );
	tokenizer.SetText( text.get(), int( nLength ) );
	const char *pPrevious = tokenizer.TextStart();
	while ( tokenizer.TakeToken() )
	{
		const CTextToken_t &token = tokenizer.CurrentToken();
		if ( token.m_pStart < pPrevious || token.m_pEnd <= token.m_pStart || token.m_pEnd > tokenizer.TextEnd() )
			__builtin_trap();
		pPrevious = token.m_pEnd;
	}
	tokenizer.ConsumeEither( "->", "\"\"\"" );

	std::string literal( reinterpret_cast<const char *>( pData + 1 ), nLength );
	CBufferString out;
	UnquoteStringLiteral( literal.c_str(), out );
	if ( size_t( out.Length() ) > literal.size() )
		__builtin_trap();
	return 0;
}
