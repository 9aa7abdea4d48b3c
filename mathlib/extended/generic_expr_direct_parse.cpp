// The direct parse of texts without errors (see the header): one function per rule of generic_expr.g.
#include "mathlib/extended/generic_expr_direct_parse.h"

#include "foundation/utlvector.h"
#include "generic_exprParser.h"
#include "mathlib/extended/generic_expr_parser_actions.h"
#include "mathlib/extended/generic_expr_part.h"

namespace
{

// Recursive descent over the lexed tokens: each rule method parses its operands through the next
// tighter rule, then passes them to a GenericExprMake action, so precedence comes from the call
// chain alone. The rules share one forward-moving token index and one failure flag that is never
// cleared, so there is no backtracking and the first mismatch ends the parse. A rule that calls
// another must test the flag before using the result. Nodes made before a failure are not freed
// here, and an object serves for one Start call.
class CDirectParser
{
public:
	CDirectParser( pANTLR3_PARSER pParser, pANTLR3_VECTOR pTokens ) : m_pParser( pParser )
	{
		const ANTLR3_UINT32 nCount = pTokens->size( pTokens );
		for ( ANTLR3_UINT32 i = 0; i < nCount; ++i )
		{
			auto *pToken = static_cast<pANTLR3_COMMON_TOKEN>( pTokens->get( pTokens, i ) );
			// Dropping the other channels here lets LA( 2 ) see the next meaningful token,
			// whatever hidden ones lie between.
			if ( pToken->channel == ANTLR3_TOKEN_DEFAULT_CHANNEL )
				m_Tokens.AddToTail( pToken );
		}
	}

	// start: expr EOF
	CGenericExprPart *Start()
	{
		CGenericExprPart *pRoot = Expr();
		// Leftover tokens also count as failure: "1 2" stops with m_nNext at 1 of 2 and gives
		// null.
		return !m_bFailed && m_nNext == m_Tokens.Count() ? pRoot : nullptr;
	}

private:
	ANTLR3_UINT32 LA( int nAhead = 1 ) const
	{
		const int i = m_nNext + nAhead - 1;
		// Past the last token this reports EOF, so rules can look ahead freely. Consume has no
		// such check and may only follow an LA or Match that saw a real token.
		return i < m_Tokens.Count() ? m_Tokens[ i ]->type : ANTLR3_TOKEN_EOF;
	}
	pANTLR3_COMMON_TOKEN Consume() { return m_Tokens[ m_nNext++ ]; }
	// Matches one token of the type, or gives up.
	pANTLR3_COMMON_TOKEN Match( ANTLR3_UINT32 nType )
	{
		if ( LA() != nType )
		{
			m_bFailed = true;
			return nullptr;
		}
		return Consume();
	}

	// expr: ternary, one nesting level.
	CGenericExprPart *Expr()
	{
		// The outermost expression is level 1, so 31 nested parentheses still pass and the 32nd
		// gives up. This bounds the recursion, since parentheses and call arguments are the only
		// ways back into Expr.
		if ( m_bFailed || ++m_nNesting > GENERIC_EXPR_DIRECT_MAX_NESTING )
		{
			m_bFailed = true;
			return nullptr;
		}
		CGenericExprPart *pNode = Ternary();
		// Giving the level back keeps siblings from adding up: the arguments of f(a, b, c) each
		// sit at level 2.
		--m_nNesting;
		return pNode;
	}

	// ternary: logicalOr ( '?' logicalOr ':' logicalOr )?
	CGenericExprPart *Ternary()
	{
		CGenericExprPart *pCondition = LogicalOr();
		if ( m_bFailed || LA() != T__52 )
			return pCondition;
		Consume();
		// The branches are LogicalOr, not Expr, so "a ? b : c ? d : e" leaves its second '?'
		// unread and Start rejects it; a nested ternary needs parentheses.
		CGenericExprPart *pTrue = LogicalOr();
		if ( m_bFailed || !Match( TOK_COLON ) )
			return nullptr;
		CGenericExprPart *pFalse = LogicalOr();
		return m_bFailed ? nullptr : GenericExprMakeTernary( m_pParser, pCondition, pTrue, pFalse );
	}

	// logicalOr: logicalAnd ( '||' logicalAnd )*
	CGenericExprPart *LogicalOr()
	{
		CGenericExprPart *pNode = LogicalAnd();
		while ( !m_bFailed && LA() == DOUBLE_OR )
		{
			Consume();
			CGenericExprPart *pRight = LogicalAnd();
			if ( m_bFailed )
				return nullptr;
			// The tree so far becomes the left operand, so a || b || c groups as (a || b) || c.
			pNode = GenericExprMakeBinary( m_pParser, GENERIC_EXPR_BINARY_LOGICAL_OR, pNode, pRight );
		}
		return pNode;
	}

	// logicalAnd: equality ( '&&' equality )*
	CGenericExprPart *LogicalAnd()
	{
		CGenericExprPart *pNode = Equality();
		while ( !m_bFailed && LA() == DOUBLE_AND )
		{
			Consume();
			CGenericExprPart *pRight = Equality();
			if ( m_bFailed )
				return nullptr;
			pNode = GenericExprMakeBinary( m_pParser, GENERIC_EXPR_BINARY_LOGICAL_AND, pNode, pRight );
		}
		return pNode;
	}

	// equality: relational ( ( '==' | '!=' ) relational )?
	CGenericExprPart *Equality()
	{
		CGenericExprPart *pNode = Relational();
		if ( m_bFailed )
			return nullptr;
		// One comparison at most, with no loop: in "a == b == c" the second '==' stays unread and
		// the text is given up.
		uint32_t nOperator;
		switch ( LA() )
		{
		case T__50:
			nOperator = GENERIC_EXPR_BINARY_EQ;
			break;
		case T__51:
			nOperator = GENERIC_EXPR_BINARY_NE;
			break;
		default:
			return pNode;
		}
		Consume();
		CGenericExprPart *pRight = Relational();
		return m_bFailed ? nullptr : GenericExprMakeBinary( m_pParser, nOperator, pNode, pRight );
	}

	// relational: additive ( ( '<' | '>' | '<=' | '>=' ) additive )?
	CGenericExprPart *Relational()
	{
		CGenericExprPart *pNode = Additive();
		if ( m_bFailed )
			return nullptr;
		uint32_t nOperator;
		switch ( LA() )
		{
		case T__46:
			nOperator = GENERIC_EXPR_BINARY_LT;
			break;
		case T__47:
			nOperator = GENERIC_EXPR_BINARY_GT;
			break;
		case T__48:
			nOperator = GENERIC_EXPR_BINARY_LE;
			break;
		case T__49:
			nOperator = GENERIC_EXPR_BINARY_GE;
			break;
		default:
			return pNode;
		}
		Consume();
		CGenericExprPart *pRight = Additive();
		return m_bFailed ? nullptr : GenericExprMakeBinary( m_pParser, nOperator, pNode, pRight );
	}

	// additive: multiplicative ( ( '+' | '-' ) multiplicative )*
	CGenericExprPart *Additive()
	{
		CGenericExprPart *pNode = Multiplicative();
		// The loop is left through its returns; the null after it is reached only when the first
		// operand failed.
		while ( !m_bFailed )
		{
			uint32_t nOperator;
			switch ( LA() )
			{
			case T__45:
				nOperator = GENERIC_EXPR_BINARY_ADD;
				break;
			// Minus has one token type for both uses, and position decides: in "a - -b" this rule
			// takes the first and Unary the second.
			case NEGATIVE_TOK:
				nOperator = GENERIC_EXPR_BINARY_SUB;
				break;
			default:
				return pNode;
			}
			Consume();
			CGenericExprPart *pRight = Multiplicative();
			if ( m_bFailed )
				return nullptr;
			// Left grouping matters for subtraction: 7 - 2 - 1 is built as (7 - 2) - 1.
			pNode = GenericExprMakeBinary( m_pParser, nOperator, pNode, pRight );
		}
		return nullptr;
	}

	// multiplicative: unary ( ( '*' | '/' | '%' ) unary )*
	CGenericExprPart *Multiplicative()
	{
		CGenericExprPart *pNode = Unary();
		while ( !m_bFailed )
		{
			uint32_t nOperator;
			switch ( LA() )
			{
			case T__42:
				nOperator = GENERIC_EXPR_BINARY_MUL;
				break;
			case T__43:
				nOperator = GENERIC_EXPR_BINARY_DIV;
				break;
			case T__44:
				nOperator = GENERIC_EXPR_BINARY_MOD;
				break;
			default:
				return pNode;
			}
			Consume();
			CGenericExprPart *pRight = Unary();
			if ( m_bFailed )
				return nullptr;
			// Likewise 8 / 4 * 2 is built as (8 / 4) * 2.
			pNode = GenericExprMakeBinary( m_pParser, nOperator, pNode, pRight );
		}
		return nullptr;
	}

	// unary: ( '-' | '!' )? postfix
	CGenericExprPart *Unary()
	{
		// Stays null without a prefix, and GenericExprFinishUnary is called either way. Only one
		// prefix is taken: in "--a" the second '-' reaches Primary, which fails.
		CGenericExpr_Unary *pUnary = nullptr;
		if ( LA() == NEGATIVE_TOK )
		{
			Consume();
			pUnary = GenericExprMakeUnary( m_pParser, GENERIC_EXPR_UNARY_NEGATE );
		}
		else if ( LA() == T__41 )
		{
			Consume();
			pUnary = GenericExprMakeUnary( m_pParser, GENERIC_EXPR_UNARY_NOT );
		}
		// The operand includes its property access, so -a.b negates a.b.
		CGenericExprPart *pOperand = Postfix();
		return m_bFailed ? nullptr : GenericExprFinishUnary( pUnary, pOperand );
	}

	// postfix: primary ( '.' ID )?
	CGenericExprPart *Postfix()
	{
		CGenericExprPart *pNode = Primary();
		// A single '.' is accepted; "a.b.c" leaves the second one unread.
		if ( m_bFailed || LA() != T__40 )
			return pNode;
		Consume();
		pANTLR3_COMMON_TOKEN pName = Match( ID );
		return pName ? GenericExprMakeProperty( m_pParser, pNode, pName ) : nullptr;
	}

	// primary: '(' expr ')' | functionCall | ID | literals
	CGenericExprPart *Primary()
	{
		switch ( LA() )
		{
		case OPEN_PAREN:
		{
			Consume();
			CGenericExprPart *pNode = Expr();
			// Parentheses add no node of their own; the grouping survives only in the shape of the
			// tree.
			return !m_bFailed && Match( CLOSE_PAREN ) ? pNode : nullptr;
		}
		case ID:
			// The one place that needs two tokens of look-ahead: a name directly before '(' is a
			// call, otherwise a variable.
			if ( LA( 2 ) == OPEN_PAREN )
				return FunctionCall();
			return GenericExprMakeVariable( m_pParser, Consume() );
		case LITERAL_TRUE:
			Consume();
			return GenericExprMakeBool( m_pParser, true );
		case LITERAL_FALSE:
			Consume();
			return GenericExprMakeBool( m_pParser, false );
		case POS_INTLITERAL:
			return GenericExprMakeInt( m_pParser, Consume() );
		case POS_FLOATLITERAL:
			return GenericExprMakeFloat( m_pParser, Consume() );
		case DOUBLE_QUOTED_STRING:
			return GenericExprMakeString( m_pParser, Consume(), 1 );
		case SINGLE_QUOTED_STRING:
			return GenericExprMakeString( m_pParser, Consume(), 0 );
		default:
			// Missing operands end up here, as do empty texts, where LA gives EOF.
			m_bFailed = true;
			return nullptr;
		}
	}

	// functionCall: ID '(' ( expr ( ',' expr )* )? ')'
	CGenericExprPart *FunctionCall()
	{
		// Primary has already seen the name and the '(', so both are consumed without a Match.
		CGenericExpr_FunctionCall *pCall = GenericExprMakeCall( m_pParser, Consume() );
		Consume(); // '('
		if ( LA() != CLOSE_PAREN )
		{
			GenericExprAddArgument( pCall, Expr() );
			while ( !m_bFailed && LA() == COMMA )
			{
				Consume();
				// After a trailing comma, as in "f(a,)", Expr meets ')' and fails, which ends the
				// loop. The action then receives null before the flag is tested.
				GenericExprAddArgument( pCall, Expr() );
			}
		}
		return !m_bFailed && Match( CLOSE_PAREN ) ? pCall : nullptr;
	}

	pANTLR3_PARSER m_pParser;
	CUtlVectorFixedGrowable<pANTLR3_COMMON_TOKEN, 64> m_Tokens;
	int m_nNext = 0;
	int m_nNesting = 0;
	// Once set, it makes the rules unwind without building further binary or ternary nodes.
	bool m_bFailed = false;
};

} // namespace

bool GenericExprParseDirectly( pANTLR3_PARSER pParser, pANTLR3_VECTOR pTokens, CGenericExprPart **ppRoot )
{
	CDirectParser parser( pParser, pTokens );
	CGenericExprPart *pRoot = parser.Start();
	// On failure *ppRoot keeps the value it had.
	if ( !pRoot )
		return false;
	*ppRoot = pRoot;
	return true;
}
