// The direct parse: the grammar's parser rules written out by hand over the lexed tokens, for texts that parse
// without an error, which is nearly every text. The generated parser walks eleven rule frames per operand, each
// pushing a follow set for an error recovery that such a text never needs.
//
// Rules to keep:
//  - it accepts a text only where the generated parser reports nothing, and then builds the same tree through the
//    same GenericExprMake* actions (recorded in the parse state like every node); on anything it does not accept it
//    gives up and the caller frees what it made and runs the generated parser, which reports what is wrong;
//  - it mirrors generic_expr.g rule for rule: a change to the parser rules there is a change here (the fuzz target
//    compares the two on every input);
//  - it goes no deeper than GENERIC_EXPR_DIRECT_MAX_NESTING levels: deeper texts are left to the generated parser,
//    whose frames are optimised in every build.
#pragma once

struct ANTLR3_PARSER_struct;
struct ANTLR3_VECTOR_struct;
class CGenericExprPart;

// Deepest nesting the direct parse takes on.
constexpr int GENERIC_EXPR_DIRECT_MAX_NESTING = 32;

// Parses the default-channel tokens among pTokens (a filled token list, EOF not in it) with the parser's actions.
// True with the tree's root in *ppRoot when the text is one the generated parser takes without a report.
bool GenericExprParseDirectly( ANTLR3_PARSER_struct *pParser, ANTLR3_VECTOR_struct *pTokens, CGenericExprPart **ppRoot );
