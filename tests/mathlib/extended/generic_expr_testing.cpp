/*
 * Turns expression texts into plain strings that tests can compare. Lex runs the generated lexer
 * by itself and VisibleTokens flattens its result, while Compile runs the full parse and hands the
 * tree to PrintTree. Lexer and parser errors come back as text in the result, so a test can
 * compare them like any other output.
 */
#include "generic_expr_testing.h"

#include "generic_exprLexer.h"
#include "mathlib/extended/generic_expr_driver.h"

namespace exprtest
{

LexResult Lex( const std::string &text )
{
	LexResult result;
	CBufferString errors;
	GenericExprParseState_t state( nullptr, errors );
	// The length is passed along, so a zero byte inside the text is lexed too, whereas Compile
	// hands over a C string that ends there.
	pANTLR3_INPUT_STREAM pInput = antlr3StringStreamNew( reinterpret_cast<pANTLR3_UINT8>( const_cast<char *>( text.data() ) ), ANTLR3_ENC_8BIT,
		ANTLR3_UINT32( text.size() ), reinterpret_cast<pANTLR3_UINT8>( const_cast<char *>( GENERIC_EXPR_INPUT_NAME ) ) );
	pgeneric_exprLexer pLexer = generic_exprLexerNew( pInput );
	// The error handler and its state must be in place before the first token is requested, or
	// early errors would not reach the errors buffer.
	pLexer->pLexer->rec->displayRecognitionError = GenericExprDisplayRecognitionError;
	pLexer->pLexer->rec->state->userp = &state;
	pANTLR3_TOKEN_SOURCE pSource = TOKENSOURCE( pLexer );
	for ( ;; )
	{
		pANTLR3_COMMON_TOKEN pToken = pSource->nextToken( pSource );
		if ( !pToken || pToken->getType( pToken ) == ANTLR3_TOKEN_EOF )
			break;
		// The text is copied because the token does not outlive the lexer freed below.
		result.m_Tokens.push_back( { int( pToken->getType( pToken ) ), int( pToken->getChannel( pToken ) ),
			reinterpret_cast<const char *>( pToken->getText( pToken )->chars ) } );
	}
	// The lexer reads from the stream, so it goes first.
	pLexer->free( pLexer );
	pInput->close( pInput );
	result.m_Errors = errors.Get();
	return result;
}

std::string VisibleTokens( const LexResult &result )
{
	// Indexed by token type: 6 is "ID", so a name prints as "ID:health". Types with an empty entry
	// or beyond the table print as their number.
	static const char *const s_Names[] = { "", "", "", "", "OPEN_PAREN", "CLOSE_PAREN", "ID", "LITERAL_TRUE", "LITERAL_FALSE", "POS_INTLITERAL",
		"POS_FLOATLITERAL", "DOUBLE_QUOTED_STRING", "SINGLE_QUOTED_STRING", "NEGATIVE_TOK", "DOUBLE_AND", "DOUBLE_OR", "COMMA", "TOK_COLON",
		"OPEN_BRACE", "CLOSE_BRACE", "OPEN_BRACKET", "CLOSE_BRACKET", "SEMICOLON", "OP_EQUAL", "", "", "", "SCOPE_QUALIFIER", "", "", "", "", "", "",
		"", "", "", "", "", "UNRECOGNIZED" };
	std::string out;
	for ( const Token &token : result.m_Tokens )
	{
		if ( token.m_nChannel != 0 )
			continue;
		if ( !out.empty() )
			out += ' ';
		if ( token.m_nType < int( sizeof( s_Names ) / sizeof( s_Names[ 0 ] ) ) && s_Names[ token.m_nType ][ 0 ] )
			out += s_Names[ token.m_nType ];
		else
			out += std::to_string( token.m_nType );
		out += ':' + token.m_Text;
	}
	return out;
}

std::string PrintTree( const CGenericExprPart *pNode )
{
	if ( !pNode )
		return "null";
	CBufferString text;
	pNode->Describe( text );
	std::string out = text.Get();
	const int nChildren = pNode->GetChildCount();
	if ( nChildren > 0 )
	{
		out += '[';
		for ( int i = 0; i < nChildren; ++i )
		{
			if ( i > 0 )
				out += ", ";
			out += PrintTree( pNode->GetChild( i ) );
		}
		out += ']';
	}
	return out;
}

std::string Compile( const std::string &text )
{
	CGenericExpr expr;
	CBufferString err;
	if ( !expr.Parse( text.c_str(), &err ) )
		return std::string( "error:" ) + err.Get();
	return PrintTree( expr.GetRoot() );
}

} // namespace exprtest
