// The rule actions of the expression parser: nodes recorded in the parse state, literal values, the nesting limit.
#include "mathlib/extended/generic_expr_parser_actions.h"

#include "foundation/string_literal.h"
#include "foundation/utlvector.h"
#include "kovo0/stringparse.h"
#include "mathlib/extended/generic_expr_driver.h"

namespace
{
// Requires the user pointer of the recognizer state to be set to a live GenericExprParseState_t
// before any action runs; the cast checks neither null nor type.
GenericExprParseState_t &StateOf( pANTLR3_PARSER pParser )
{
	return *static_cast<GenericExprParseState_t *>( pParser->rec->state->userp );
}

// Each node allocated by the Make functions passes through here as soon as it is constructed, so
// m_Nodes lists it even when its rule fails later. The concrete type is returned so the caller can
// go on filling in the node.
template <typename T> T *Record( pANTLR3_PARSER pParser, T *pNode )
{
	StateOf( pParser ).m_Nodes.AddToTail( pNode );
	return pNode;
}

// The bytes of a matched token: the 8-bit input stream keeps each token's first and last character address.
struct TokenText_t
{
	// Points into the input and has no terminator, so it must be read together with the length.
	const char *m_pText;
	int m_nLength;
};

TokenText_t TextOf( pANTLR3_COMMON_TOKEN pToken )
{
	// The stop index addresses the last character itself, hence the + 1: a token from address 100
	// to 102 has 3 bytes.
	const ANTLR3_MARKER nStart = pToken->getStartIndex( pToken );
	const ANTLR3_MARKER nStop = pToken->getStopIndex( pToken );
	return { reinterpret_cast<const char *>( nStart ), int( nStop - nStart + 1 ) };
}

// Tokens short enough for names and numbers stay off the heap.
typedef CBufferStringN<64> CTokenTextBuffer;

void CopyText( pANTLR3_COMMON_TOKEN pToken, CBufferString &out )
{
	const TokenText_t text = TextOf( pToken );
	out.Set( text.m_pText, text.m_nLength );
}

// The nesting limit is hit: one line, counted as a parser error (unless an error is being recovered from already),
// and the parse ends.
void AbandonTooDeep( pANTLR3_PARSER pParser )
{
	pANTLR3_RECOGNIZER_SHARED_STATE pShared = pParser->rec->state;
	// Tested before GenericExprSkipRest sets the same flag. Rules that go too deep again while the
	// parse unwinds find it set and add no second line.
	if ( !pShared->errorRecovery )
	{
		CFormatBufferString line;
		line.Format( "Expression nested more than %d levels deep", GENERIC_EXPR_MAX_NESTING );
		StateOf( pParser ).AppendLine( line.Get() );
		// The line was appended directly, so the count has to be raised by hand to make the parse
		// register as failed.
		pShared->errorCount++;
	}
	GenericExprSkipRest( pParser );
}

} // namespace

CGenericExprPart *GenericExprMakeBinary( pANTLR3_PARSER pParser, uint32_t nOperator, CGenericExprPart *pLeft, CGenericExprPart *pRight )
{
	return Record( pParser, new CGenericExpr_Binary( nOperator, pLeft, pRight ) );
}

CGenericExprPart *GenericExprMakeTernary( pANTLR3_PARSER pParser, CGenericExprPart *pCondition, CGenericExprPart *pTrue, CGenericExprPart *pFalse )
{
	return Record( pParser, new CGenericExpr_TernaryConditional( pCondition, pTrue, pFalse ) );
}

CGenericExprPart *GenericExprMakeProperty( pANTLR3_PARSER pParser, CGenericExprPart *pOperand, pANTLR3_COMMON_TOKEN pName )
{
	// Recorded with an empty name first and filled in afterwards; the token text is copied, so the
	// node does not depend on the input buffer.
	CGenericExpr_Property *pNode = Record( pParser, new CGenericExpr_Property( pOperand, nullptr ) );
	CopyText( pName, pNode->m_MemberName );
	return pNode;
}

CGenericExprPart *GenericExprMakeVariable( pANTLR3_PARSER pParser, pANTLR3_COMMON_TOKEN pName )
{
	CGenericExpr_VariableReference *pNode = Record( pParser, new CGenericExpr_VariableReference( nullptr ) );
	CopyText( pName, pNode->m_Name );
	return pNode;
}

CGenericExpr_FunctionCall *GenericExprMakeCall( pANTLR3_PARSER pParser, pANTLR3_COMMON_TOKEN pName )
{
	CGenericExpr_FunctionCall *pNode = Record( pParser, new CGenericExpr_FunctionCall( nullptr ) );
	CopyText( pName, pNode->m_Name );
	return pNode;
}

// A null pArg still takes a place, so the positions in m_Args match the arguments as they were
// parsed.
void GenericExprAddArgument( CGenericExpr_FunctionCall *pCall, CGenericExprPart *pArg )
{
	if ( pCall )
		pCall->m_Args.AddToTail( pArg );
}

CGenericExpr_Unary *GenericExprMakeUnary( pANTLR3_PARSER pParser, uint32_t nOperator )
{
	return Record( pParser, new CGenericExpr_Unary( nOperator, nullptr ) );
}

// The node was already recorded by GenericExprMakeUnary, so only the operand is linked here. If an
// operator was matched but this call never comes, m_pOperand stays null, which the tree walks
// accept.
CGenericExprPart *GenericExprFinishUnary( CGenericExpr_Unary *pUnary, CGenericExprPart *pOperand )
{
	if ( !pUnary )
		return pOperand;
	pUnary->m_pOperand = pOperand;
	return pUnary;
}

CGenericExprPart *GenericExprMakeBool( pANTLR3_PARSER pParser, bool bValue )
{
	return Record( pParser, new CGenericExpr_BoolLiteral( bValue ) );
}

CGenericExprPart *GenericExprMakeInt( pANTLR3_PARSER pParser, pANTLR3_COMMON_TOKEN pToken )
{
	// Apostrophes separate digits anywhere after the first one ("1'000", "0x'FF"): they carry no value.
	const TokenText_t text = TextOf( pToken );
	// Holds tokens of up to 63 characters plus the terminator; a token of 64 or more goes to
	// longText. Dropping separators only shortens the text, so sizing by the token length is
	// enough.
	char szShort[ 64 ];
	CUtlVector<char> longText;
	char *pDigits = szShort;
	if ( text.m_nLength >= int( sizeof( szShort ) ) )
	{
		longText.SetCount( text.m_nLength + 1 );
		pDigits = longText.Base();
	}
	// Counts the characters kept, not those read: "1'000" has 5 characters, leaves "1000" and puts
	// the terminator at index 4.
	int nDigits = 0;
	for ( int i = 0; i < text.m_nLength; ++i )
	{
		if ( text.m_pText[ i ] != '\'' )
			pDigits[ nDigits++ ] = text.m_pText[ i ];
	}
	pDigits[ nDigits ] = '\0';
	return Record( pParser, new CGenericExpr_IntLiteral( V_atoi( pDigits ) ) );
}

CGenericExprPart *GenericExprMakeFloat( pANTLR3_PARSER pParser, pANTLR3_COMMON_TOKEN pToken )
{
	// The copy supplies the terminator that V_atof needs; the token itself runs straight on into
	// the rest of the input.
	CTokenTextBuffer text;
	CopyText( pToken, text );
	return Record( pParser, new CGenericExpr_FloatLiteral( V_atof( text.Get() ) ) );
}

CGenericExprPart *GenericExprMakeString( pANTLR3_PARSER pParser, pANTLR3_COMMON_TOKEN pToken, uint32_t nQuoteFlag )
{
	CGenericExpr_StringLiteral *pNode = Record( pParser, new CGenericExpr_StringLiteral( nullptr, nQuoteFlag ) );
	CTokenTextBuffer literal;
	CopyText( pToken, literal );
	UnquoteStringLiteral( literal.Get(), pNode->m_Text );
	return pNode;
}

void GenericExprSkipRest( pANTLR3_PARSER pParser )
{
	// Set before the loop, so that it already holds when control returns to the enclosing rules.
	pParser->rec->state->errorRecovery = ANTLR3_TRUE;
	pANTLR3_INT_STREAM pStream = pParser->tstream->istream;
	// Stops in front of the end token without consuming it.
	while ( pStream->_LA( pStream, 1 ) != ANTLR3_TOKEN_EOF )
		pStream->consume( pStream );
}

// Counts first and tests afterwards: level 256 is accepted, the 257th abandons the parse. The
// count stays raised in that case too, so each call needs its GenericExprLeaveNesting even when
// the rule fails.
void GenericExprEnterNesting( pANTLR3_PARSER pParser )
{
	if ( ++StateOf( pParser ).m_nNesting > GENERIC_EXPR_MAX_NESTING )
		AbandonTooDeep( pParser );
}

void GenericExprLeaveNesting( pANTLR3_PARSER pParser )
{
	--StateOf( pParser ).m_nNesting;
}

void GenericExprStoreRoot( pANTLR3_PARSER pParser, CGenericExprPart *pRoot )
{
	// On the early return below, the root slot keeps what it held before, so its initial value
	// decides what a failed parse yields.
	pANTLR3_RECOGNIZER_SHARED_STATE pShared = pParser->rec->state;
	if ( pShared->errorRecovery )
		return;
	*StateOf( pParser ).RootSlot() = pRoot;
}
