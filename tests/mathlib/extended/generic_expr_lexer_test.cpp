// The expression lexer: token choice, token numbering and names, hidden channel, lexical errors.
#include <gtest/gtest.h>

#include "generic_exprLexer.h"
#include "generic_exprParser.h"
#include "generic_expr_testing.h"

using exprtest::Lex;
using exprtest::Token;
using exprtest::VisibleTokens;

// Defined by the generated parser, which hands it to its recognizer for error messages.
extern pANTLR3_UINT8 generic_exprParserTokenNames[];

namespace
{

struct LexCase
{
	const char *m_pText;
	// The numbered types are those the token name table lists as quoted literals, such as 40 for
	// '.'.
	const char *m_pTokens; // default-channel tokens, "TYPE:text" (types 40 to 52 by number)
};

TEST( GenericExprLexer, ChoosesTokens )
{
	// 1'000.5 splits into 1'000 and .5, since only whole numbers take a ' between digits. An ID
	// takes one :: at most, so in a::b::c the second one becomes two colons. -5 is two tokens,
	// which leaves the sign to the parser.
	const LexCase cases[] = {
		{ "a&&b", "ID:a DOUBLE_AND:&& ID:b" },
		{ "a&b", "ID:a UNRECOGNIZED:& ID:b" },
		{ "a||b|c", "ID:a DOUBLE_OR:|| ID:b UNRECOGNIZED:| ID:c" },
		{ "x.y", "ID:x 40:. ID:y" },
		{ "x.5", "ID:x POS_FLOATLITERAL:.5" },
		{ "1'000", "POS_INTLITERAL:1'000" },
		{ "1'000.5", "POS_INTLITERAL:1'000 POS_FLOATLITERAL:.5" },
		{ "0X1F 0x'f'F 017 0 0'7", "POS_INTLITERAL:0X1F POS_INTLITERAL:0x'f'F POS_INTLITERAL:017 POS_INTLITERAL:0 POS_INTLITERAL:0'7" },
		{ "5. 1.e5 018.5 007.5 .5E-3 2e+10", "POS_FLOATLITERAL:5. POS_FLOATLITERAL:1.e5 POS_FLOATLITERAL:018.5 POS_FLOATLITERAL:007.5 "
											  "POS_FLOATLITERAL:.5E-3 POS_FLOATLITERAL:2e+10" },
		{ "1x", "POS_INTLITERAL:1 ID:x" },
		{ "@x $x $ x @1", "ID:@x ID:$x SCOPE_QUALIFIER:$ ID:x SCOPE_QUALIFIER:@ POS_INTLITERAL:1" },
		{ "true false trueValue false2 true::x True", "LITERAL_TRUE:true LITERAL_FALSE:false ID:trueValue ID:false2 ID:true::x ID:True" },
		{ "a::b::c", "ID:a::b TOK_COLON:: TOK_COLON:: ID:c" },
		{ "a:: _b9", "ID:a:: ID:_b9" },
		{ "c ? a : b", "ID:c 52:? ID:a TOK_COLON:: ID:b" },
		{ "'it''s'", "SINGLE_QUOTED_STRING:'it' SINGLE_QUOTED_STRING:'s'" },
		{ "'a\"b' 'a\\\"b' \"it's\" \"it\\'s\"", "SINGLE_QUOTED_STRING:'a\"b' SINGLE_QUOTED_STRING:'a\\\"b' DOUBLE_QUOTED_STRING:\"it's\" "
													"DOUBLE_QUOTED_STRING:\"it\\'s\"" },
		{ "'\\b\\f\\n\\r\\t\\\\\\101\\7\\47'", "SINGLE_QUOTED_STRING:'\\b\\f\\n\\r\\t\\\\\\101\\7\\47'" },
		{ "'a\\\nb'", "SINGLE_QUOTED_STRING:'a\\\nb'" },
		// A string runs to the end of its line, line break included, or to the end of the text.
		{ "\"ab\ncd\"", "DOUBLE_QUOTED_STRING:\"ab\n ID:cd DOUBLE_QUOTED_STRING:\"" },
		{ "'ab\r\ncd", "SINGLE_QUOTED_STRING:'ab\r\n ID:cd" },
		{ "'open", "SINGLE_QUOTED_STRING:'open" },
		{ "( ) , : { } [ ] ; = - ! * / % + < > <= >= == != ?",
			"OPEN_PAREN:( CLOSE_PAREN:) COMMA:, TOK_COLON:: OPEN_BRACE:{ CLOSE_BRACE:} OPEN_BRACKET:[ CLOSE_BRACKET:] SEMICOLON:; OP_EQUAL:= "
			"NEGATIVE_TOK:- 41:! 42:* 43:/ 44:% 45:+ 46:< 47:> 48:<= 49:>= 50:== 51:!= 52:?" },
		{ "a=b==c!d", "ID:a OP_EQUAL:= ID:b 50:== ID:c 41:! ID:d" },
		{ "-5", "NEGATIVE_TOK:- POS_INTLITERAL:5" },
		{ "# \\ ^ ` ~ \x01 \x7f \xc3", "UNRECOGNIZED:# UNRECOGNIZED:\\ UNRECOGNIZED:^ UNRECOGNIZED:` UNRECOGNIZED:~ UNRECOGNIZED:\x01 UNRECOGNIZED:\x7f "
										  "UNRECOGNIZED:\xc3" },
	};
	for ( const LexCase &c : cases )
	{
		const exprtest::LexResult result = Lex( c.m_pText );
		EXPECT_EQ( VisibleTokens( result ), c.m_pTokens ) << c.m_pText;
		// A stray character is a token of its own, so the UNRECOGNIZED cases must leave the error
		// text empty too.
		EXPECT_EQ( result.m_Errors, "" ) << c.m_pText;
	}
}

TEST( GenericExprLexer, CommentsAndBlanksAreHidden )
{
	const std::vector<Token> expected = {
		{ 6, 0, "a" },
		{ 38, 99, " \t" },
		{ 37, 99, "/* x // y */" },
		{ 38, 99, "\r\n" },
		{ 43, 0, "/" },
		{ 6, 0, "b" },
		{ 38, 99, " " },
		{ 36, 99, "// c /* d\n" },
		{ 37, 99, "/**/" },
		{ 6, 0, "e" },
	};
	const exprtest::LexResult result = Lex( "a \t/* x // y */\r\n/b // c /* d\n/**/e" );
	EXPECT_EQ( result.m_Tokens, expected );
	EXPECT_EQ( result.m_Errors, "" );
}

TEST( GenericExprLexer, ReportsLexicalErrors )
{
	struct ErrorCase
	{
		const char *m_pText;
		const char *m_pErrors;
	};
	// c?a:b fails without blanks: after "a:" the lexer is set on a scope "::" and reports the b
	// (0x62) it meets in place of the second colon. A line comment needs its line break, so "a //
	// note" runs into the end of the text. 1e, 2.5E+ and .5e stop where the exponent lacks a
	// digit.
	const ErrorCase cases[] = {
		{ "0x", "Early exit: Unexpected character " },
		{ "1e", "Early exit: Unexpected character " },
		{ "2.5E+", "Early exit: Unexpected character " },
		{ ".5e", "Early exit: Unexpected character " },
		// A leading 0 with an 8 or 9 makes a floating-point number, which then lacks its point or exponent.
		{ "08", "Unexpected end of file" },
		{ "0129", "Unexpected end of file" },
		{ "c?a:b", "Unexpected character 'b' (0x62)" },
		{ "true:\xc3", "Unexpected character '\xc3' (0xC3)" },
		{ "'a\\qb'", "Unexpected character '\\' (0x5C)" },
		{ "a // note", "Unexpected end of file" },
		{ "/* open", "Unexpected end of file" },
	};
	for ( const ErrorCase &c : cases )
		EXPECT_EQ( Lex( c.m_pText ).m_Errors, c.m_pErrors ) << c.m_pText;
}

TEST( GenericExprLexer, AnswersItsGrammarFile )
{
	// A writable array, since the stream takes a pointer to non-const bytes. The length passed
	// with it, 1, leaves out the terminating null.
	char text[] = "x";
	pANTLR3_INPUT_STREAM pInput = antlr3StringStreamNew( reinterpret_cast<pANTLR3_UINT8>( text ), ANTLR3_ENC_8BIT, 1,
		reinterpret_cast<pANTLR3_UINT8>( const_cast<char *>( "expr" ) ) );
	pgeneric_exprLexer pLexer = generic_exprLexerNew( pInput );
	EXPECT_STREQ( pLexer->getGrammarFileName(), "mathlib/extended/generic_expr.g" );
	// The lexer goes before the input stream it was made on.
	pLexer->free( pLexer );
	pInput->close( pInput );
}

TEST( GenericExprLexer, TokenNamesFollowTheFixedNumbering )
{
	// The position in this list is the token type: 4 is OPEN_PAREN, 52 is '?'. The tests above use
	// such numbers directly, 6 for ID and 38 for WS, so a new numbering has to be carried into
	// them.
	const char *const expected[] = { "<invalid>", "<EOR>", "<DOWN>", "<UP>", "OPEN_PAREN", "CLOSE_PAREN", "ID", "LITERAL_TRUE", "LITERAL_FALSE",
		"POS_INTLITERAL", "POS_FLOATLITERAL", "DOUBLE_QUOTED_STRING", "SINGLE_QUOTED_STRING", "NEGATIVE_TOK", "DOUBLE_AND", "DOUBLE_OR", "COMMA",
		"TOK_COLON", "OPEN_BRACE", "CLOSE_BRACE", "OPEN_BRACKET", "CLOSE_BRACKET", "SEMICOLON", "OP_EQUAL", "DIGIT", "ID_CHAR", "EXPONENT",
		"SCOPE_QUALIFIER", "DOUBLE_QUOTE_CHAR", "STRING_CHAR", "SINGLE_QUOTE_CHAR", "NEWLINE", "LINE_CONTINUATION", "ESCAPE_CHAR", "BACKSLASH_CHAR",
		"ESCAPE_CODE", "SINGLE_LINE_COMMENT", "ML_COMMENT", "WS", "UNRECOGNIZED", "'.'", "'!'", "'*'", "'/'", "'%'", "'+'", "'<'", "'>'", "'<='",
		"'>='", "'=='", "'!='", "'?'" };
	for ( int i = 0; i < int( sizeof( expected ) / sizeof( expected[ 0 ] ) ); ++i )
		EXPECT_STREQ( reinterpret_cast<const char *>( generic_exprParserTokenNames[ i ] ), expected[ i ] ) << i;
	// Ties the constants from the headers to the same positions; the loop checks only the parser's
	// names.
	static_assert( OPEN_PAREN == 4 && UNRECOGNIZED == 39 && T__40 == 40 && T__52 == 52 && SCOPE_QUALIFIER == 27 && WS == 38 );
}

} // namespace
