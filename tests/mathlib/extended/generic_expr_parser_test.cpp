// The expression parser: precedence, associativity, the nodes each rule builds, literal values, syntax errors.
#include <gtest/gtest.h>

#include "generic_expr_testing.h"

using exprtest::Compile;

namespace
{

struct ParseCase
{
	const char *m_pText;
	const char *m_pResult; // the printed tree, or "error:" and the error text
};

void ExpectAll( const ParseCase *pCases, size_t nCount )
{
	for ( size_t i = 0; i < nCount; ++i )
		EXPECT_EQ( Compile( pCases[ i ].m_pText ), pCases[ i ].m_pResult ) << pCases[ i ].m_pText;
}

TEST( GenericExprParser, PrecedenceAndAssociativity )
{
	const ParseCase cases[] = {
		{ "1 + 2 * 3", "BinAdd[Int( 1 ), BinMul[Int( 2 ), Int( 3 )]]" },
		{ "a - b - c", "BinSub[BinSub[Var( a ), Var( b )], Var( c )]" },
		{ "8 / 4 / 2", "BinDiv[BinDiv[Int( 8 ), Int( 4 )], Int( 2 )]" },
		{ "a % b * c", "BinMul[BinMod[Var( a ), Var( b )], Var( c )]" },
		{ "(1 + 2) * 3", "BinMul[BinAdd[Int( 1 ), Int( 2 )], Int( 3 )]" },
		{ "a || b && c || d", "BinLogOr[BinLogOr[Var( a ), BinLogAnd[Var( b ), Var( c )]], Var( d )]" },
		{ "a && b && c", "BinLogAnd[BinLogAnd[Var( a ), Var( b )], Var( c )]" },
		{ "a == b < c", "BinEq[Var( a ), BinLt[Var( b ), Var( c )]]" },
		{ "a + 1 >= b * 2", "BinGtE[BinAdd[Var( a ), Int( 1 )], BinMul[Var( b ), Int( 2 )]]" },
		{ "a <= b != c > d", "BinNe[BinLtE[Var( a ), Var( b )], BinGt[Var( c ), Var( d )]]" },
		{ "(a < b) < c", "BinLt[BinLt[Var( a ), Var( b )], Var( c )]" },
		{ "(a == b) != c", "BinNe[BinEq[Var( a ), Var( b )], Var( c )]" },
		{ "c ? 1 : (d ? 2 : 3)", "TernaryConditional[Var( c ), Int( 1 ), TernaryConditional[Var( d ), Int( 2 ), Int( 3 )]]" },
		{ "a || b ? x + 1 : y", "TernaryConditional[BinLogOr[Var( a ), Var( b )], BinAdd[Var( x ), Int( 1 )], Var( y )]" },
		{ "!a == b", "BinEq[UnNot[Var( a )], Var( b )]" },
		{ "-a.b", "UnNegate[Prop( b )[Var( a )]]" },
		{ "-(-a)", "UnNegate[UnNegate[Var( a )]]" },
		{ "-a * -b", "BinMul[UnNegate[Var( a )], UnNegate[Var( b )]]" },
		{ "(a.b).c", "Prop( c )[Prop( b )[Var( a )]]" },
		{ "f(x).y", "Prop( y )[Func( f )[Var( x )]]" },
		{ "-5", "UnNegate[Int( 5 )]" },
		{ "(a)", "Var( a )" },
		{ "((((a))))", "Var( a )" },
		{ "f()", "Func( f )" },
		{ "f (1, g(2))", "Func( f )[Int( 1 ), Func( g )[Int( 2 )]]" },
		{ "f(a, b + 1, c ? d : e)", "Func( f )[Var( a ), BinAdd[Var( b ), Int( 1 )], TernaryConditional[Var( c ), Var( d ), Var( e )]]" },
		{ "ns::f(x::y)", "Func( ns::f )[Var( x::y )]" },
		{ "health < 10 && name == 'boss' || (x * 2 + y) > 100",
			"BinLogOr[BinLogAnd[BinLt[Var( health ), Int( 10 )], BinEq[Var( name ), String( boss )]], "
			"BinGt[BinAdd[BinMul[Var( x ), Int( 2 )], Var( y )], Int( 100 )]]" },
		{ "a /* why */ + // because\n b", "BinAdd[Var( a ), Var( b )]" },
	};
	ExpectAll( cases, std::size( cases ) );
}

TEST( GenericExprParser, LiteralValues )
{
	const ParseCase cases[] = {
		{ "true", "Bool( true )" },
		{ "false", "Bool( false )" },
		{ "0", "Int( 0 )" },
		// Decimal and hexadecimal; a leading 0 reads as decimal; apostrophes separate digits wherever they stand.
		{ "0x1F", "Int( 31 )" },
		{ "0X'7f'ff", "Int( 32767 )" },
		{ "017", "Int( 17 )" },
		{ "1'000'000", "Int( 1000000 )" },
		{ "1''0'", "Int( 10 )" },
		// Beyond the 32-bit range the value saturates; there are no negative literals.
		{ "2147483647", "Int( 2147483647 )" },
		{ "2147483648", "Int( 2147483647 )" },
		{ "0xFFFFFFFFFF", "Int( 2147483647 )" },
		{ "-2147483648", "UnNegate[Int( 2147483647 )]" },
		{ "1.5", "Float( 1.500000 )" },
		{ ".25e1", "Float( 2.500000 )" },
		{ "5.", "Float( 5.000000 )" },
		{ "1e999", "Float( inf )" },
		{ "'a\\tb'", "String( a\tb )" },
		{ "'line\\nbreak'", "String( line\nbreak )" },
		// Other escapes stand for their letter; octal escapes keep their digits; quotes and backslashes themselves.
		{ "'\\b\\r\\101\\\\\\''", "String( br101\\' )" },
		{ "\"say \\\"hi\\\"\"", "String( say \"hi\" )" },
		{ "'a\\\nb'", "String( a\nb )" },
		{ "''", "String(  )" },
		// An unterminated string keeps its line break, or its last character at the end of the text.
		{ "'ab\n", "String( ab\n )" },
		{ "'abc", "String( abc )" },
	};
	ExpectAll( cases, std::size( cases ) );
}

TEST( GenericExprParser, SyntaxErrors )
{
	// Exact lines, trailing blanks included: an error without an expected token leaves its expectation empty.
	const ParseCase cases[] = {
		{ "a < b < c", "error:Unexpected token '<' \nParser encountered 1 error(s)" },
		{ "a == b != c", "error:Unexpected token '!=' \nParser encountered 1 error(s)" },
		{ "c ? 1 : d ? 2 : 3", "error:Unexpected token '?' \nParser encountered 1 error(s)" },
		{ "- -a", "error:Unexpected token '-' \nParser encountered 1 error(s)" },
		{ "--a", "error:Unexpected token '-' \nParser encountered 1 error(s)" },
		{ "!!a", "error:Unexpected token '!' \nParser encountered 1 error(s)" },
		{ "a.b.c", "error:Unexpected token '.' \nParser encountered 1 error(s)" },
		{ "f(1,)", "error:Unexpected token ')' \nParser encountered 1 error(s)" },
		{ "f(,1)", "error:Missing token (Expecting CLOSE_PAREN)\nParser encountered 1 error(s)" },
		{ "f(1", "error:Missing token (Expecting CLOSE_PAREN)\nParser encountered 1 error(s)" },
		{ "1 2", "error:Unwanted token '2' (Expecting EOF)\nParser encountered 1 error(s)" },
		// A name followed by a token that cannot follow it is reported at the name.
		{ "a b", "error:Unexpected token 'a' \nParser encountered 1 error(s)" },
		{ "a&b", "error:Unexpected token 'a' \nParser encountered 1 error(s)" },
		{ "x = 1", "error:Unexpected token 'x' \nParser encountered 1 error(s)" },
		{ "a +", "error:Unexpected token '<EOF>' \nParser encountered 1 error(s)" },
		{ "a ? b", "error:Unexpected token '<EOF>' \nParser encountered 1 error(s)" },
		{ ")", "error:Unexpected token ')' \nParser encountered 1 error(s)" },
		{ "[1]", "error:Unexpected token '[' \nParser encountered 1 error(s)" },
		{ "$ x", "error:Unexpected token '$' \nParser encountered 1 error(s)" },
		{ "#", "error:Unexpected token '#' \nParser encountered 1 error(s)" },
		// Recovery goes on after an error, so one text can report several.
		{ "(1 +) + (2 *)", "error:Unexpected token ')' \nUnexpected token ')' \nParser encountered 2 error(s)" },
	};
	ExpectAll( cases, std::size( cases ) );
}

} // namespace
