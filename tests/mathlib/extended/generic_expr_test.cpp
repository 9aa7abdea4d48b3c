// Compiling expressions: the driver's error texts, name numbering, the "$" rule, the nesting limit, clean failure.
#include <gtest/gtest.h>

#include "foundation/documents/ov3_testing.h"
#include "generic_expr_testing.h"

using exprtest::Compile;

namespace
{

// The variable and function references of a tree in source order, with their symbol indices: "v:x=0 f:g=1".
void ListSymbols( const CGenericExprPart *pNode, std::string &out )
{
	if ( !pNode )
		return;
	if ( pNode->GetKind() == GENERIC_EXPR_VARIABLE_REFERENCE )
	{
		const auto *pVariable = static_cast<const CGenericExpr_VariableReference *>( pNode );
		out += std::string( out.empty() ? "" : " " ) + "v:" + pVariable->m_Name.Get() + "=" + std::to_string( pVariable->m_nSymbol );
	}
	if ( pNode->GetKind() == GENERIC_EXPR_FUNCTION_CALL )
	{
		const auto *pCall = static_cast<const CGenericExpr_FunctionCall *>( pNode );
		out += std::string( out.empty() ? "" : " " ) + "f:" + pCall->m_Name.Get() + "=" + std::to_string( pCall->m_nSymbol );
	}
	for ( int i = 0; i < pNode->GetChildCount(); ++i )
		ListSymbols( pNode->GetChild( i ), out );
}

std::string TableText( const CUtlSymbolTable &table )
{
	std::string out;
	for ( int i = 0; i < table.GetNumStrings(); ++i )
		out += std::string( i ? " " : "" ) + table.String( CUtlSymbol( UtlSymId_t( i ) ) );
	return out;
}

TEST( GenericExpr, NumbersNamesInOrderOfFirstUse )
{
	struct BindCase
	{
		const char *m_pText;
		const char *m_pVariables; // the variable table in symbol order
		const char *m_pFunctions;
		const char *m_pNodes;     // every reference in the tree with its index
	};
	const BindCase cases[] = {
		{ "b + a * b", "b a", "", "v:b=0 v:a=1 v:b=0" },
		{ "x.y", "x", "", "v:x=0" },
		{ "f(x, g(y))", "x y", "f g", "f:f=0 v:x=0 f:g=1 v:y=1" },
		{ "a + A", "a A", "", "v:a=0 v:A=1" },
		{ "f(f) + f()", "f", "f", "f:f=0 v:f=0 f:f=0" },
		{ "c ? -t.m : !e", "c t e", "", "v:c=0 v:t=1 v:e=2" },
		{ "1 + 'x'", "", "", "" },
	};
	for ( const BindCase &c : cases )
	{
		CGenericExpr expr;
		ASSERT_TRUE( expr.Parse( c.m_pText, nullptr ) ) << c.m_pText;
		EXPECT_EQ( TableText( expr.GetVariableSymbols() ), c.m_pVariables ) << c.m_pText;
		EXPECT_EQ( TableText( expr.GetFunctionSymbols() ), c.m_pFunctions ) << c.m_pText;
		std::string nodes;
		ListSymbols( expr.GetRoot(), nodes );
		EXPECT_EQ( nodes, c.m_pNodes ) << c.m_pText;
	}
}

TEST( GenericExpr, ErrorTexts )
{
	const struct
	{
		const char *m_pText;
		const char *m_pResult;
	} cases[] = {
		{ "", "error:No input data for 'expr'. (Empty buffer.)" },
		{ " \t\n", "error:Unexpected token '<EOF>' \nParser encountered 1 error(s)" },
		{ "/* only */ // comments\n", "error:Unexpected token '<EOF>' \nParser encountered 1 error(s)" },
		// Lexical errors come first (the whole text is lexed before parsing) and only the lexer's count follows.
		{ "1e + )", "error:Early exit: Unexpected character \nUnexpected token '+' \nUnexpected token ')' \nLexer encountered 1 error(s)" },
		{ "c?a:b", "error:Unexpected character 'b' (0x62)\nUnexpected token '<EOF>' \nLexer encountered 1 error(s)" },
		{ "x > 1 // no line end", "error:Unexpected end of file\nLexer encountered 1 error(s)" },
		{ "$x > 1", "error:Disallowed variable name: $x" },
		{ "$y + $x", "error:Disallowed variable name: $y" },
		{ "a + $b", "error:Disallowed variable name: $b" },
		{ "@x > 1", "BinGt[Var( @x ), Int( 1 )]" },
		{ "$f(1)", "Func( $f )[Int( 1 )]" },
		{ "a.$b", "Prop( $b )[Var( a )]" },
	};
	for ( const auto &c : cases )
		EXPECT_EQ( Compile( c.m_pText ), c.m_pResult ) << c.m_pText;
}

TEST( GenericExpr, FailureEmptiesTheExpression )
{
	CGenericExpr expr;
	CBufferString err;
	ASSERT_TRUE( expr.Parse( "f(a) + b", &err ) );
	EXPECT_STREQ( err.Get(), "" );
	ASSERT_NE( expr.GetRoot(), nullptr );

	EXPECT_FALSE( expr.Parse( "a +", &err ) );
	EXPECT_EQ( expr.GetRoot(), nullptr );
	EXPECT_EQ( expr.GetVariableCount(), 0 );
	EXPECT_EQ( expr.GetFunctionSymbols().GetNumStrings(), 0 );

	// A failure after binding ("$") empties the tables too.
	EXPECT_FALSE( expr.Parse( "f(a) + $b", &err ) );
	EXPECT_STREQ( err.Get(), "Disallowed variable name: $b" );
	EXPECT_EQ( expr.GetRoot(), nullptr );
	EXPECT_EQ( expr.GetVariableCount(), 0 );
	EXPECT_EQ( expr.GetFunctionSymbols().GetNumStrings(), 0 );

	// A new parse numbers from 0 again.
	ASSERT_TRUE( expr.Parse( "z", nullptr ) );
	EXPECT_EQ( static_cast<const CGenericExpr_VariableReference *>( expr.GetRoot() )->m_nSymbol, 0 );

	// Without an error text the result is the same; lines are added to a text that holds something already.
	EXPECT_FALSE( expr.Parse( "(", nullptr ) );
	EXPECT_EQ( expr.GetRoot(), nullptr );
	CBufferString earlier( "earlier" );
	EXPECT_FALSE( expr.Parse( ")", &earlier ) );
	EXPECT_STREQ( earlier.Get(), "earlier\nUnexpected token ')' \nParser encountered 1 error(s)" );
	CBufferString none;
	EXPECT_FALSE( expr.Parse( nullptr, &none ) );
	EXPECT_STREQ( none.Get(), "No input data for 'expr'. (Empty buffer.)" );
}

std::string Nested( int nLevels, const char *pOpen, const char *pInner, const char *pClose )
{
	std::string text;
	for ( int i = 0; i < nLevels; ++i )
		text += pOpen;
	text += pInner;
	for ( int i = 0; i < nLevels; ++i )
		text += pClose;
	return text;
}

std::string Chain( int nOperators, const char *pOperator )
{
	std::string text = "1";
	for ( int i = 0; i < nOperators; ++i )
		text += std::string( pOperator ) + "1";
	return text;
}

TEST( GenericExpr, NestingIsLimited )
{
	const std::string tooDeep = "error:Expression nested more than 256 levels deep\nParser encountered 1 error(s)";
	// The whole text is one level and each parenthesis or argument list one more.
	EXPECT_EQ( Compile( Nested( 255, "(", "x", ")" ) ), "Var( x )" );
	EXPECT_EQ( Compile( Nested( 256, "(", "x", ")" ) ), tooDeep );
	EXPECT_EQ( Compile( Nested( 256, "f(", "", ")" ) ).substr( 0, 9 ), "Func( f )" );
	EXPECT_EQ( Compile( Nested( 257, "f(", "", ")" ) ), tooDeep );
	// A chain of operators is one level whatever its length, inside the deepest parentheses too.
	EXPECT_EQ( Compile( Chain( 256, "+" ) ).substr( 0, 7 ), "BinAdd[" );
	EXPECT_EQ( Compile( Chain( 256, "||" ) ).substr( 0, 9 ), "BinLogOr[" );
	EXPECT_EQ( Compile( "-" + Chain( 255, "*" ) ).substr( 0, 7 ), "BinMul[" );
	EXPECT_EQ( Compile( Nested( 255, "(", Chain( 300, "-" ).c_str(), ")" ) ).substr( 0, 7 ), "BinSub[" );
	EXPECT_EQ( Compile( Nested( 256, "(", Chain( 300, "-" ).c_str(), ")" ) ), tooDeep );

	// Far deeper texts fail the same way, with one line, whether they are closed or not.
	EXPECT_EQ( Compile( Nested( 20000, "(", "x", ")" ) ), tooDeep );
	EXPECT_EQ( Compile( Nested( 20000, "(", "", "" ) ), tooDeep );
	EXPECT_EQ( Compile( Nested( 10000, "f(1,", "", "" ) ), tooDeep );
	// Recovery from an earlier error skips what would be too deep.
	EXPECT_EQ( Compile( "1 2 + " + Nested( 1000, "(", "x", ")" ) ), "error:Unexpected token '2' \nParser encountered 1 error(s)" );
}

TEST( GenericExpr, StopsAfterOneHundredSyntaxErrors )
{
	// Every "+ +" is an error of its own; deep inside parentheses each recovery walks all the open levels.
	std::string text = Nested( 200, "(", "", "" );
	for ( int i = 0; i < 5000; ++i )
		text += " + +";
	std::string expected = "error:";
	for ( int i = 0; i < 100; ++i )
		expected += "Unexpected token '+' \n";
	EXPECT_EQ( Compile( text ), expected + "Parser encountered 100 error(s)" );
	EXPECT_EQ( Compile( "+ +" ), "error:Unexpected token '+' \nUnexpected token '+' \nUnexpected token '<EOF>' \nParser encountered 3 error(s)" );
}

TEST( GenericExpr, FailedParsesFreeEveryNode )
{
	// Nodes built before an error, inside and outside the stored tree, and trees beyond the nesting limit.
	const std::string texts[] = { "a +", "f(1, g(2), h(3,)) + x.y", "(a.b).c.d", "1 2 3", "- - a", "c ? 'long text literal' : 'x' :",
		"$a + f(b)", Nested( 300, "(", "a+b", ")" ), Chain( 5000, "*" ) + " +", Nested( 400, "f('abcdefghij', ", "1", ")" ), "a & b", "'x' 1e" };
	for ( const std::string &text : texts )
	{
		const int64_t nBefore = ov3test::LiveBlocks();
		{
			CGenericExpr expr;
			CBufferString err;
			EXPECT_FALSE( expr.Parse( text.c_str(), &err ) ) << text;
			EXPECT_EQ( expr.GetRoot(), nullptr );
		}
		EXPECT_EQ( ov3test::LiveBlocks(), nBefore ) << text;
	}
}

} // namespace
