// Helpers of the expression language tests: token streams of the lexer alone, printed trees, compile results.
#pragma once

#include <string>
#include <vector>

#include "kovo0/bufferstring.h"
#include "mathlib/extended/generic_expr.h"

namespace exprtest
{

// One token as the lexer made it: its type, its channel (0 or 99) and its text.
struct Token
{
	int m_nType;
	int m_nChannel;
	std::string m_Text;
	bool operator==( const Token &other ) const = default;
};

// Every token of a text up to the end of the input, and the lexer's error lines (empty when it lexed cleanly).
struct LexResult
{
	std::vector<Token> m_Tokens;
	std::string m_Errors;
};
LexResult Lex( const std::string &text );
// The default-channel tokens as "TYPE:text" joined by blanks, hidden ones left out.
std::string VisibleTokens( const LexResult &result );

// A tree as Describe texts with children in brackets: "BinAdd[Int( 1 ), Var( a )]"; a null child prints "null".
std::string PrintTree( const CGenericExprPart *pNode );

// Parse of a text: the printed tree on success, else "error:" and the error text.
std::string Compile( const std::string &text );

} // namespace exprtest
