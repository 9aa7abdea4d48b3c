// The generic expression language: breakpoint conditions and data-breakpoint texts.
//
// Generated at build time into the C recognizers generic_exprLexer and generic_exprParser, compiled as C++.
// Rules to keep:
//  - token numbers and names come from generic_expr_vocabulary.tokens; the literal tokens are written as the
//    explicit rules T__40 to T__52 so that the tool keeps those numbers and still lexes them;
//  - every rule result starts as NULL (a rule that fails returns no node), and every node is made through the
//    GenericExprMake* actions, which record it in the parse state so that a failed parse frees it;
//  - expr enters and leaves one nesting level (GenericExprEnterNesting) around everything it parses;
//  - no '%' in actions (the tool reads it as template syntax);
//  - generic_expr_direct_parse.cpp mirrors the parser rules for texts without errors: a change to them is a change
//    there too.
grammar generic_expr;

options
{
	language = C;
	tokenVocab = generic_expr_vocabulary;
}

@lexer::includes
{
#include "mathlib/extended/generic_expr_lexer_names.h"
}

@parser::includes
{
#include "mathlib/extended/generic_expr_parser_actions.h"
}

// ---- Parser ----

start
	: e=expr { GenericExprStoreRoot( PARSER, e ); } EOF
	;

expr returns [CGenericExprPart *n = NULL]
@init { GenericExprEnterNesting( PARSER ); }
	: t=ternary { $n = t; }
	;
finally { GenericExprLeaveNesting( PARSER ); }

ternary returns [CGenericExprPart *n = NULL]
	: c=logicalOr { $n = c; }
	  ( '?' t=logicalOr TOK_COLON f=logicalOr { $n = GenericExprMakeTernary( PARSER, c, t, f ); } )?
	;

logicalOr returns [CGenericExprPart *n = NULL]
	: l=logicalAnd { $n = l; }
	  ( DOUBLE_OR r=logicalAnd { $n = GenericExprMakeBinary( PARSER, GENERIC_EXPR_BINARY_LOGICAL_OR, $n, r ); } )*
	;

logicalAnd returns [CGenericExprPart *n = NULL]
	: l=equality { $n = l; }
	  ( DOUBLE_AND r=equality { $n = GenericExprMakeBinary( PARSER, GENERIC_EXPR_BINARY_LOGICAL_AND, $n, r ); } )*
	;

equality returns [CGenericExprPart *n = NULL]
scope { ANTLR3_UINT32 op; }
	: l=relational { $n = l; }
	  ( ( '==' { $equality::op = GENERIC_EXPR_BINARY_EQ; } | '!=' { $equality::op = GENERIC_EXPR_BINARY_NE; } )
	    r=relational { $n = GenericExprMakeBinary( PARSER, $equality::op, $n, r ); } )?
	;

relational returns [CGenericExprPart *n = NULL]
scope { ANTLR3_UINT32 op; }
	: l=additive { $n = l; }
	  ( ( '<' { $relational::op = GENERIC_EXPR_BINARY_LT; }
	    | '>' { $relational::op = GENERIC_EXPR_BINARY_GT; }
	    | '<=' { $relational::op = GENERIC_EXPR_BINARY_LE; }
	    | '>=' { $relational::op = GENERIC_EXPR_BINARY_GE; } )
	    r=additive { $n = GenericExprMakeBinary( PARSER, $relational::op, $n, r ); } )?
	;

additive returns [CGenericExprPart *n = NULL]
scope { ANTLR3_UINT32 op; }
	: l=multiplicative { $n = l; }
	  ( ( '+' { $additive::op = GENERIC_EXPR_BINARY_ADD; } | NEGATIVE_TOK { $additive::op = GENERIC_EXPR_BINARY_SUB; } )
	    r=multiplicative { $n = GenericExprMakeBinary( PARSER, $additive::op, $n, r ); } )*
	;

multiplicative returns [CGenericExprPart *n = NULL]
scope { ANTLR3_UINT32 op; }
	: l=unary { $n = l; }
	  ( ( '*' { $multiplicative::op = GENERIC_EXPR_BINARY_MUL; }
	    | '/' { $multiplicative::op = GENERIC_EXPR_BINARY_DIV; }
	    | '%' { $multiplicative::op = GENERIC_EXPR_BINARY_MOD; } )
	    r=unary { $n = GenericExprMakeBinary( PARSER, $multiplicative::op, $n, r ); } )*
	;

unary returns [CGenericExprPart *n = NULL]
scope { CGenericExpr_Unary *node; }
@init { $unary::node = NULL; }
	: ( NEGATIVE_TOK { $unary::node = GenericExprMakeUnary( PARSER, GENERIC_EXPR_UNARY_NEGATE ); }
	  | '!' { $unary::node = GenericExprMakeUnary( PARSER, GENERIC_EXPR_UNARY_NOT ); } )?
	  p=postfix { $n = GenericExprFinishUnary( $unary::node, p ); }
	;

postfix returns [CGenericExprPart *n = NULL]
	: p=primary { $n = p; }
	  ( '.' ID { $n = GenericExprMakeProperty( PARSER, $n, $ID ); } )?
	;

primary returns [CGenericExprPart *n = NULL]
	: OPEN_PAREN e=expr CLOSE_PAREN { $n = e; }
	| f=functionCall { $n = f; }
	| ID { $n = GenericExprMakeVariable( PARSER, $ID ); }
	| LITERAL_TRUE { $n = GenericExprMakeBool( PARSER, true ); }
	| LITERAL_FALSE { $n = GenericExprMakeBool( PARSER, false ); }
	| POS_INTLITERAL { $n = GenericExprMakeInt( PARSER, $POS_INTLITERAL ); }
	| POS_FLOATLITERAL { $n = GenericExprMakeFloat( PARSER, $POS_FLOATLITERAL ); }
	| DOUBLE_QUOTED_STRING { $n = GenericExprMakeString( PARSER, $DOUBLE_QUOTED_STRING, 1 ); }
	| SINGLE_QUOTED_STRING { $n = GenericExprMakeString( PARSER, $SINGLE_QUOTED_STRING, 0 ); }
	;

functionCall returns [CGenericExpr_FunctionCall *n = NULL]
	: ID { $n = GenericExprMakeCall( PARSER, $ID ); }
	  OPEN_PAREN
	  ( a=expr { GenericExprAddArgument( $n, a ); } ( COMMA b=expr { GenericExprAddArgument( $n, b ); } )* )?
	  CLOSE_PAREN
	;

// ---- Lexer ----

// The literal tokens first, so that they keep the numbers 40 to 52.
T__40 : '.' ;
T__41 : '!' ;
T__42 : '*' ;
T__43 : '/' ;
T__44 : '%' ;
T__45 : '+' ;
T__46 : '<' ;
T__47 : '>' ;
T__48 : '<=' ;
T__49 : '>=' ;
T__50 : '==' ;
T__51 : '!=' ;
T__52 : '?' ;

OPEN_PAREN : '(' ;
CLOSE_PAREN : ')' ;
LITERAL_TRUE : 'true' ;
LITERAL_FALSE : 'false' ;
NEGATIVE_TOK : '-' ;
DOUBLE_AND : '&&' ;
DOUBLE_OR : '||' ;
COMMA : ',' ;
TOK_COLON : ':' ;
OPEN_BRACE : '{' ;
CLOSE_BRACE : '}' ;
OPEN_BRACKET : '[' ;
CLOSE_BRACKET : ']' ;
SEMICOLON : ';' ;
OP_EQUAL : '=' ;

SCOPE_QUALIFIER : '$' | '@' ;

// A name; "::" and what follows it once ("a::b"): a single ':' after a name is an error.
ID
	: SCOPE_QUALIFIER? ID_CHAR ( ID_CHAR | DIGIT )*
	  ( ':' ':' ( ID_CHAR | DIGIT )* )?
	;

// Integers keep their apostrophes and prefixes in the token text; the parser converts them.
POS_INTLITERAL
	: '1'..'9' ( DIGIT | '\'' )*
	| '0' ( ( 'x' | 'X' ) ( '0'..'9' | 'a'..'f' | 'A'..'F' | '\'' )+ | ( '0'..'7' | '\'' )+ )?
	;

POS_FLOATLITERAL
	: DIGIT+ '.' DIGIT* EXPONENT?
	| '.' DIGIT+ EXPONENT?
	| DIGIT+ EXPONENT
	;

// A string ends at its closing quote, at a line break (which belongs to it) or at the end of the input.
DOUBLE_QUOTED_STRING
	: DOUBLE_QUOTE_CHAR ( STRING_CHAR | SINGLE_QUOTE_CHAR )* ( DOUBLE_QUOTE_CHAR | NEWLINE )?
	;

SINGLE_QUOTED_STRING
	: SINGLE_QUOTE_CHAR ( STRING_CHAR | DOUBLE_QUOTE_CHAR )* ( SINGLE_QUOTE_CHAR | NEWLINE )?
	;

SINGLE_LINE_COMMENT
	: '//' ~'\n'* '\n' { $channel = HIDDEN; }
	;

ML_COMMENT
	: '/*' ( options { greedy = false; } : . )* '*/' { $channel = HIDDEN; }
	;

WS
	: ( ' ' | '\t' | '\r' | '\n' )+ { $channel = HIDDEN; }
	;

UNRECOGNIZED : . ;

fragment DIGIT : '0'..'9' ;
fragment ID_CHAR : 'A'..'Z' | 'a'..'z' | '_' ;
fragment EXPONENT : ( 'e' | 'E' ) ( '+' | '-' )? DIGIT+ ;
fragment DOUBLE_QUOTE_CHAR : '"' ;
fragment SINGLE_QUOTE_CHAR : '\'' ;
fragment STRING_CHAR : ~( '\\' | '"' | '\'' | '\r' | '\n' ) | ESCAPE_CHAR | LINE_CONTINUATION ;
fragment NEWLINE : '\r' '\n' | '\r' | '\n' ;
fragment LINE_CONTINUATION : BACKSLASH_CHAR NEWLINE ;
fragment ESCAPE_CHAR : BACKSLASH_CHAR ( '"' | '\'' | '\\' | 'b' | 'f' | 'n' | 'r' | 't' ) | ESCAPE_CODE ;
fragment BACKSLASH_CHAR : '\\' ;
fragment ESCAPE_CODE
	: BACKSLASH_CHAR ( ( '0'..'3' ) ( '0'..'7' ) ( '0'..'7' ) | ( '0'..'7' ) ( '0'..'7' ) | ( '0'..'7' ) )
	;
