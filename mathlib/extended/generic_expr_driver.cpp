// The parse driver and the recognition error texts.
#include "mathlib/extended/generic_expr_driver.h"

#include <cstdint>

#include "generic_exprLexer.h"
#include "generic_exprParser.h"
#include "mathlib/extended/generic_expr_parser_actions.h"
#include "mathlib/extended/generic_expr_part.h"

namespace
{
// Token types are 0 to the last literal; the name table has one entry for each.
constexpr ANTLR3_UINT32 TOKEN_NAME_COUNT = 53;

void AddLine( GenericExprParseState_t &state, const char *pFormat, const char *pArg )
{
	CFormatBufferString line;
	line.Format( pFormat, pArg );
	state.AppendLine( line.Get() );
}

GenericExprParseState_t *StateOf( pANTLR3_BASE_RECOGNIZER pRecognizer )
{
	return static_cast<GenericExprParseState_t *>( pRecognizer->state->userp );
}

// "(Expecting ...)" for an expected token type, empty when none is known. A lexer has no name table: the types
// it would expect are characters.
void FormatExpectation( pANTLR3_EXCEPTION pException, pANTLR3_UINT8 *ppTokenNames, CBufferString &out )
{
	const ANTLR3_UINT32 nExpecting = pException->expecting;
	if ( nExpecting == ANTLR3_TOKEN_EOF )
		out.Set( "(Expecting EOF)" );
	else if ( nExpecting != 0 && ppTokenNames && nExpecting < TOKEN_NAME_COUNT )
		out.Format( "(Expecting %s)", reinterpret_cast<const char *>( ppTokenNames[ nExpecting ] ) );
}

const char *TextOrEmpty( const void *pText )
{
	return pText ? static_cast<const char *>( pText ) : "";
}
} // namespace

void GenericExprParseState_t::FreeNodes()
{
	for ( CGenericExprPart *pNode : m_Nodes )
	{
		const int nChildren = pNode->GetChildCount();
		for ( int i = 0; i < nChildren; ++i )
		{
			if ( CGenericExprPart **ppChild = pNode->GetChildSlot( i ) )
				*ppChild = nullptr;
		}
		delete pNode;
	}
	m_Nodes.RemoveAll();
}

void GenericExprRecognizers_t::Free()
{
	if ( m_pParser )
		m_pParser->free( m_pParser );
	if ( m_pTokens )
		m_pTokens->free( m_pTokens );
	if ( m_pLexer )
		m_pLexer->free( m_pLexer );
	if ( m_pInput )
		m_pInput->close( m_pInput );
	m_pParser = nullptr;
	m_pTokens = nullptr;
	m_pLexer = nullptr;
	m_pInput = nullptr;
}

bool ParseGenericExprText( GenericExprRecognizers_t &recognizers, const char *pText, size_t nLength )
{
	GenericExprParseState_t &state = *recognizers.m_pState;
	if ( nLength == 0 )
	{
		AddLine( state, "No input data for '%s'. (Empty buffer.)", GENERIC_EXPR_INPUT_NAME );
		return false;
	}

	// The runtime reads the bytes in place and never writes them.
	recognizers.m_pInput = antlr3StringStreamNew( reinterpret_cast<pANTLR3_UINT8>( const_cast<char *>( pText ) ), ANTLR3_ENC_8BIT,
		ANTLR3_UINT32( nLength ), reinterpret_cast<pANTLR3_UINT8>( const_cast<char *>( GENERIC_EXPR_INPUT_NAME ) ) );
	if ( recognizers.m_pInput )
		recognizers.m_pLexer = generic_exprLexerNew( recognizers.m_pInput );
	if ( !recognizers.m_pLexer )
	{
		AddLine( state, "Failed to allocate a lexer for '%s'. (Out of memory?)", GENERIC_EXPR_INPUT_NAME );
		return false;
	}
	pANTLR3_BASE_RECOGNIZER pLexerRecognizer = recognizers.m_pLexer->pLexer->rec;
	pLexerRecognizer->displayRecognitionError = GenericExprDisplayRecognitionError;
	pLexerRecognizer->state->userp = &state;

	recognizers.m_pTokens = antlr3CommonTokenStreamSourceNew( ANTLR3_SIZE_HINT, TOKENSOURCE( recognizers.m_pLexer ) );
	if ( recognizers.m_pTokens )
		recognizers.m_pParser = generic_exprParserNew( recognizers.m_pTokens );
	if ( !recognizers.m_pParser )
	{
		AddLine( state, "Failed to allocate a parser for '%s'. (Out of memory?)", GENERIC_EXPR_INPUT_NAME );
		return false;
	}
	// The generated constructor has set the token-name table and created the rule-scope stacks.
	pANTLR3_BASE_RECOGNIZER pParserRecognizer = recognizers.m_pParser->pParser->rec;
	pParserRecognizer->displayRecognitionError = GenericExprDisplayRecognitionError;
	pParserRecognizer->state->userp = &state;

	recognizers.m_pParser->start( recognizers.m_pParser );

	if ( const ANTLR3_UINT32 nLexerErrors = pLexerRecognizer->state->errorCount )
	{
		CFormatBufferString line;
		line.Format( "Lexer encountered %d error(s)", int( nLexerErrors ) );
		state.AppendLine( line.Get() );
		return false;
	}
	if ( const ANTLR3_UINT32 nParserErrors = pParserRecognizer->state->errorCount )
	{
		CFormatBufferString line;
		line.Format( "Parser encountered %d error(s)", int( nParserErrors ) );
		state.AppendLine( line.Get() );
		return false;
	}
	return true;
}

void GenericExprDisplayRecognitionError( pANTLR3_BASE_RECOGNIZER pRecognizer, pANTLR3_UINT8 *ppTokenNames )
{
	GenericExprParseState_t *pState = StateOf( pRecognizer );
	pANTLR3_EXCEPTION pException = pRecognizer->state->exception;
	if ( !pState || !pException )
		return;

	const char *pTokenText = "<Unknown>";
	pANTLR3_COMMON_TOKEN pToken = static_cast<pANTLR3_COMMON_TOKEN>( pException->token );
	if ( pToken )
	{
		if ( pANTLR3_STRING pText = pToken->getText( pToken ) )
			pTokenText = reinterpret_cast<const char *>( pText->chars );
	}
	CFormatBufferString expectation;
	FormatExpectation( pException, ppTokenNames, expectation );

	CFormatBufferString line;
	switch ( pException->type )
	{
	case ANTLR3_UNWANTED_TOKEN_EXCEPTION:
		line.Format( "Unwanted token '%s' %s", pTokenText, expectation.Get() );
		break;
	case ANTLR3_MISSING_TOKEN_EXCEPTION:
		line.Format( "Missing token %s", expectation.Get() );
		break;
	case ANTLR3_RECOGNITION_EXCEPTION:
	case ANTLR3_NO_VIABLE_ALT_EXCEPTION:
		if ( pToken )
			line.Format( "Unexpected token '%s' %s", pTokenText, expectation.Get() );
		else if ( pException->c == 0 )
			line.Set( "Recognition exception" );
		else if ( pException->c == ANTLR3_CHARSTREAM_EOF )
			line.Set( "Unexpected end of file" );
		else
		{
			// Input is 8-bit: the character is one byte, shown as itself and as its unsigned value.
			const uint8_t nByte = uint8_t( pException->c );
			line.Format( "Unexpected character '%c' (0x%02X)", char( nByte ), unsigned( nByte ) );
		}
		break;
	default:
		line.Format( "%s: %s %s", TextOrEmpty( pException->name ), TextOrEmpty( pException->message ), expectation.Get() );
		break;
	}
	pState->AppendLine( line.Get() );

	// Each recovery of the parser costs time in proportion to the nesting, so a long text of errors could keep it
	// busy for minutes: after enough errors it stops.
	if ( pRecognizer->type == ANTLR3_TYPE_PARSER && pRecognizer->state->errorCount >= ANTLR3_UINT32( GENERIC_EXPR_MAX_SYNTAX_ERRORS ) )
		GenericExprSkipRest( static_cast<pANTLR3_PARSER>( pRecognizer->super ) );
}
