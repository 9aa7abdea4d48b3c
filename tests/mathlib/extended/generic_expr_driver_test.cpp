// The parse driver: recognizers kept from one parse to the next parse every text as new ones would.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "generic_expr_testing.h"
#include "mathlib/extended/generic_expr_direct_parse.h"
#include "mathlib/extended/generic_expr_driver.h"
#include "mathlib/extended/generic_expr_part.h"

namespace
{

// One parse through the driver: "ok:" or "failed:", the error lines, then the printed tree (or "null").
std::string ParseWith( CGenericExprRecognizers &recognizers, const std::string &text, GenericExprParseMode_t eMode = GENERIC_EXPR_PARSE_DIRECT_FIRST )
{
	CBufferString err;
	CGenericExprPart *pRoot = nullptr;
	GenericExprParseState_t state( &pRoot, err );
	const bool bOk = ParseGenericExprText( recognizers, state, text.c_str(), text.size(), eMode ) && !state.HasErrors();
	std::string result = std::string( bOk ? "ok:" : "failed:" ) + err.Get() + "|" + exprtest::PrintTree( bOk ? pRoot : nullptr );
	if ( bOk )
	{
		state.KeepNodes();
		CGenericExprPart::DeleteTree( pRoot );
	}
	else
	{
		state.FreeNodes();
	}
	return result;
}

std::string Repeated( const char *pPiece, int nCount )
{
	std::string text;
	for ( int i = 0; i < nCount; ++i )
		text += pPiece;
	return text;
}

TEST( GenericExprDriver, KeptRecognizersParseLikeNewOnes )
{
	// Clean parses, and every way a parse can leave the recognizers in a state of its own: lexer errors, parser
	// errors with recovery (an invented token, a skipped one), the nesting limit, the error limit, more tokens than
	// one pool holds, with and without errors, and a text that parses but fails later ("$").
	const std::string texts[] = {
		"health < 10 && name == 'boss' || (x * 2 + y) > 100",
		"f(a, 'text', 1.5) + g()",
		"1e + )",
		"c?a:b",
		"f(1",
		"1 2",
		"(1 +) + (2 *)",
		Repeated( "(", 300 ) + "x" + Repeated( ")", 300 ),
		Repeated( " + +", 200 ),
		"1" + Repeated( " + 1", 700 ),
		"1" + Repeated( " + 1", 700 ) + " +",
		"$x > 1",
		"a /* comment */ - // line\n b.c",
	};
	CGenericExprRecognizers kept;
	for ( const std::string &before : texts )
	{
		for ( const std::string &text : texts )
		{
			ParseWith( kept, before );
			CGenericExprRecognizers fresh;
			EXPECT_EQ( ParseWith( kept, text ), ParseWith( fresh, text ) ) << "after " << before.substr( 0, 40 ) << ": " << text.substr( 0, 40 );
		}
	}
}

TEST( GenericExprDriver, OnlyACleanParseKeepsItsRecognizers )
{
	const struct
	{
		std::string m_Text;
		bool m_bKept;
	} cases[] = {
		{ "a + b", true },
		{ "$x", true }, // the recognizers reported nothing; the name is refused afterwards
		{ "a +", false },
		{ "a & b", false },
		{ "f(1", false },
		{ "1" + Repeated( "+1", 600 ), false }, // 1201 tokens: a second token pool
	};
	for ( const auto &c : cases )
	{
		CGenericExprRecognizers recognizers;
		ParseWith( recognizers, c.m_Text );
		EXPECT_EQ( recognizers.IsCreated(), c.m_bKept ) << c.m_Text.substr( 0, 40 );
	}
}

TEST( GenericExprDriver, ParsesOnSeveralThreadsAtOnce )
{
	// One thread holds the kept recognizers at a time; the others parse with sets of their own.
	const std::string texts[] = { "a + b * c", "f(1", "x.y == 'z'", "1 2" };
	std::string expected[ std::size( texts ) ];
	for ( size_t i = 0; i < std::size( texts ); ++i )
		expected[ i ] = exprtest::Compile( texts[ i ] );
	std::atomic<int> nMismatches{ 0 };
	std::vector<std::thread> threads;
	for ( int t = 0; t < 4; ++t )
	{
		threads.emplace_back( [ & ] {
			for ( int i = 0; i < 200; ++i )
			{
				const size_t n = size_t( i ) % std::size( texts );
				if ( exprtest::Compile( texts[ n ] ) != expected[ n ] )
					++nMismatches;
			}
		} );
	}
	for ( std::thread &thread : threads )
		thread.join();
	EXPECT_EQ( nMismatches.load(), 0 );
}

TEST( GenericExprDriver, DirectParseAgreesWithTheGeneratedParser )
{
	// Every rule and alternative once, texts it must give up on (errors of each kind, one more level than it takes,
	// tokens after a complete expression), and the deepest text it takes.
	const std::string texts[] = {
		"c ? a || b && !d : -e.f",
		"a == b && c != d || e < f && g > h || i <= j && k >= l",
		"a + b - c * d / e % f - -g",
		"f(1, 'two', \"three\", 4.5, true, false, g(), h(x)(1))",
		"f(1, 'two', \"three\", 4.5, true, false, g(), h(x))",
		"(a).b + ((c))",
		"ns::f(@v)",
		"a < b < c",
		"a == b != c",
		"c ? 1 : d ? 2 : 3",
		"f(1,)",
		"f(,1)",
		"a b",
		"a.b.c",
		"a.1",
		"- -a",
		"(a",
		"a)",
		"1 2",
		"x = 1",
		Repeated( "(", GENERIC_EXPR_DIRECT_MAX_NESTING - 1 ) + "x" + Repeated( ")", GENERIC_EXPR_DIRECT_MAX_NESTING - 1 ),
		Repeated( "(", GENERIC_EXPR_DIRECT_MAX_NESTING ) + "x" + Repeated( ")", GENERIC_EXPR_DIRECT_MAX_NESTING ),
		Repeated( "f(", 300 ) + Repeated( ")", 300 ),
		"1" + Repeated( " * 1", 2000 ),
	};
	CGenericExprRecognizers recognizers;
	for ( const std::string &text : texts )
		EXPECT_EQ( ParseWith( recognizers, text ), ParseWith( recognizers, text, GENERIC_EXPR_PARSE_GENERATED_ONLY ) ) << text.substr( 0, 60 );
}

} // namespace
