// The parse driver and the recognition error texts.
#include "mathlib/extended/generic_expr_driver.h"

#include <atomic>
#include <cstdint>

#include "generic_exprLexer.h"
#include "generic_exprParser.h"
#include "mathlib/extended/generic_expr_direct_parse.h"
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

void CGenericExprRecognizers::Free()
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
	m_nBaseStrings = 0;
}

bool CGenericExprRecognizers::IsReusable() const
{
	if ( !IsCreated() )
		return false;
	const pANTLR3_RECOGNIZER_SHARED_STATE pLexerState = m_pLexer->pLexer->rec->state;
	const pANTLR3_RECOGNIZER_SHARED_STATE pParserState = m_pParser->pParser->rec->state;
	for ( const pANTLR3_RECOGNIZER_SHARED_STATE pShared : { pLexerState, pParserState } )
	{
		if ( pShared->errorCount != 0 || pShared->error || pShared->errorRecovery || pShared->exception )
			return false;
	}
	// The parser makes a token factory of its own for the tokens it invents while recovering; the lexer's factory
	// starts a second pool past ANTLR3_FACTORY_POOL_SIZE tokens, which a reset would keep.
	const pANTLR3_TOKEN_FACTORY pTokenFactory = pLexerState->tokFactory;
	return !pParserState->tokFactory && pTokenFactory && pTokenFactory->thisPool == 0 && m_pInput->strFactory->index == m_nBaseStrings &&
		   pParserState->following->size( pParserState->following ) == 0;
}

namespace
{
// The set kept between parses and whether a parse holds it.
CGenericExprRecognizers s_KeptRecognizers;
std::atomic<bool> s_bKeptInUse{ false };

void ResetSharedState( pANTLR3_RECOGNIZER_SHARED_STATE pShared, GenericExprParseState_t &state )
{
	pShared->error = ANTLR3_FALSE;
	pShared->errorRecovery = ANTLR3_FALSE;
	pShared->lastErrorIndex = -1;
	pShared->failed = ANTLR3_FALSE;
	pShared->errorCount = 0;
	pShared->backtracking = 0;
	pShared->userp = &state;
}

// A new set over the text; false (with a line) when an object could not be made.
bool CreateRecognizers( CGenericExprRecognizers &recognizers, GenericExprParseState_t &state, pANTLR3_UINT8 pBytes, ANTLR3_UINT32 nLength )
{
	recognizers.m_pInput =
		antlr3StringStreamNew( pBytes, ANTLR3_ENC_8BIT, nLength, reinterpret_cast<pANTLR3_UINT8>( const_cast<char *>( GENERIC_EXPR_INPUT_NAME ) ) );
	if ( recognizers.m_pInput )
		recognizers.m_pLexer = generic_exprLexerNew( recognizers.m_pInput );
	if ( !recognizers.m_pLexer )
	{
		AddLine( state, "Failed to allocate a lexer for '%s'. (Out of memory?)", GENERIC_EXPR_INPUT_NAME );
		return false;
	}
	recognizers.m_nBaseStrings = recognizers.m_pInput->strFactory->index;
	recognizers.m_pLexer->pLexer->rec->displayRecognitionError = GenericExprDisplayRecognitionError;

	recognizers.m_pTokens = antlr3CommonTokenStreamSourceNew( ANTLR3_SIZE_HINT, TOKENSOURCE( recognizers.m_pLexer ) );
	if ( recognizers.m_pTokens )
		recognizers.m_pParser = generic_exprParserNew( recognizers.m_pTokens );
	if ( !recognizers.m_pParser )
	{
		AddLine( state, "Failed to allocate a parser for '%s'. (Out of memory?)", GENERIC_EXPR_INPUT_NAME );
		return false;
	}
	// The generated constructor has set the token-name table and created the rule-scope stacks.
	recognizers.m_pParser->pParser->rec->displayRecognitionError = GenericExprDisplayRecognitionError;
	return true;
}

// A set that IsReusable accepted, over a new text: the input at its first character, the lexer's token pool and
// the token list empty, both recognizers' error bookkeeping cleared. Rule-scope stacks and the follow stack are
// empty after every complete parse.
void ResetRecognizers( CGenericExprRecognizers &recognizers, pANTLR3_UINT8 pBytes, ANTLR3_UINT32 nLength )
{
	recognizers.m_pInput->reuse( recognizers.m_pInput, pBytes, nLength, reinterpret_cast<pANTLR3_UINT8>( const_cast<char *>( GENERIC_EXPR_INPUT_NAME ) ) );
	recognizers.m_pLexer->reset( recognizers.m_pLexer );
	recognizers.m_pTokens->reset( recognizers.m_pTokens );
}
} // namespace

CGenericExprRecognizerLease::CGenericExprRecognizerLease()
{
	m_pRecognizers = s_bKeptInUse.exchange( true, std::memory_order_acquire ) ? &m_Own : &s_KeptRecognizers;
}

CGenericExprRecognizerLease::~CGenericExprRecognizerLease()
{
	if ( m_pRecognizers == &s_KeptRecognizers )
		s_bKeptInUse.store( false, std::memory_order_release );
}

bool ParseGenericExprText( CGenericExprRecognizers &recognizers, GenericExprParseState_t &state, const char *pText, size_t nLength, GenericExprParseMode_t eMode )
{
	if ( nLength == 0 )
	{
		AddLine( state, "No input data for '%s'. (Empty buffer.)", GENERIC_EXPR_INPUT_NAME );
		return false;
	}

	// The runtime reads the bytes in place and never writes them.
	pANTLR3_UINT8 pBytes = reinterpret_cast<pANTLR3_UINT8>( const_cast<char *>( pText ) );
	if ( recognizers.IsCreated() )
	{
		ResetRecognizers( recognizers, pBytes, ANTLR3_UINT32( nLength ) );
	}
	else if ( !CreateRecognizers( recognizers, state, pBytes, ANTLR3_UINT32( nLength ) ) )
	{
		recognizers.Free();
		return false;
	}
	pANTLR3_BASE_RECOGNIZER pLexerRecognizer = recognizers.m_pLexer->pLexer->rec;
	pANTLR3_BASE_RECOGNIZER pParserRecognizer = recognizers.m_pParser->pParser->rec;
	ResetSharedState( pLexerRecognizer->state, state );
	ResetSharedState( pParserRecognizer->state, state );

	// The whole text is lexed before the parser reads a token. A text that lexed cleanly is tried directly first;
	// whatever that made is freed again when it gives up.
	bool bParsedDirectly = false;
	if ( eMode == GENERIC_EXPR_PARSE_DIRECT_FIRST )
	{
		fillBufferExt( recognizers.m_pTokens );
		if ( pLexerRecognizer->state->errorCount == 0 )
		{
			bParsedDirectly = GenericExprParseDirectly( recognizers.m_pParser->pParser, recognizers.m_pTokens->tokens, state.RootSlot() );
			if ( !bParsedDirectly )
				state.FreeNodes();
		}
	}
	if ( !bParsedDirectly )
		recognizers.m_pParser->start( recognizers.m_pParser );

	bool bOk = true;
	if ( const ANTLR3_UINT32 nLexerErrors = pLexerRecognizer->state->errorCount )
	{
		CFormatBufferString line;
		line.Format( "Lexer encountered %d error(s)", int( nLexerErrors ) );
		state.AppendLine( line.Get() );
		bOk = false;
	}
	else if ( const ANTLR3_UINT32 nParserErrors = pParserRecognizer->state->errorCount )
	{
		CFormatBufferString line;
		line.Format( "Parser encountered %d error(s)", int( nParserErrors ) );
		state.AppendLine( line.Get() );
		bOk = false;
	}
	// Every line is in the parse state and every node holds copies of its texts: nothing refers to the
	// recognizers any more.
	if ( !recognizers.IsReusable() )
		recognizers.Free();
	return bOk;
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
