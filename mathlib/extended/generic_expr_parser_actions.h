// What the rule actions of the generated expression parser call: node creation, literal conversion, the nesting
// limit and the root store. Every function takes the parser whose parse state (GenericExprParseState_t, the user
// pointer of its recognizer state) receives the nodes and the error lines.
#pragma once

#include <antlr3.h>

#include "mathlib/extended/generic_expr_part.h"

// Binary, ternary, property, variable and call nodes over the given children and name tokens.
CGenericExprPart *GenericExprMakeBinary( pANTLR3_PARSER pParser, uint32_t nOperator, CGenericExprPart *pLeft, CGenericExprPart *pRight );
CGenericExprPart *GenericExprMakeTernary( pANTLR3_PARSER pParser, CGenericExprPart *pCondition, CGenericExprPart *pTrue, CGenericExprPart *pFalse );
CGenericExprPart *GenericExprMakeProperty( pANTLR3_PARSER pParser, CGenericExprPart *pOperand, pANTLR3_COMMON_TOKEN pName );
CGenericExprPart *GenericExprMakeVariable( pANTLR3_PARSER pParser, pANTLR3_COMMON_TOKEN pName );
CGenericExpr_FunctionCall *GenericExprMakeCall( pANTLR3_PARSER pParser, pANTLR3_COMMON_TOKEN pName );
// Appends an argument as soon as it is parsed (null when it failed); a call that failed to start takes none.
void GenericExprAddArgument( CGenericExpr_FunctionCall *pCall, CGenericExprPart *pArg );
// A unary node is made when its operator is matched and gets its operand afterwards; without an operator the
// operand is the result.
CGenericExpr_Unary *GenericExprMakeUnary( pANTLR3_PARSER pParser, uint32_t nOperator );
CGenericExprPart *GenericExprFinishUnary( CGenericExpr_Unary *pUnary, CGenericExprPart *pOperand );

// Literals from their token texts: integers through V_atoi with the digit separators removed, floats through
// V_atof, strings through UnquoteStringLiteral (nQuoteFlag 1 for double quotes).
CGenericExprPart *GenericExprMakeBool( pANTLR3_PARSER pParser, bool bValue );
CGenericExprPart *GenericExprMakeInt( pANTLR3_PARSER pParser, pANTLR3_COMMON_TOKEN pToken );
CGenericExprPart *GenericExprMakeFloat( pANTLR3_PARSER pParser, pANTLR3_COMMON_TOKEN pToken );
CGenericExprPart *GenericExprMakeString( pANTLR3_PARSER pParser, pANTLR3_COMMON_TOKEN pToken, uint32_t nQuoteFlag );

// One level deeper / back up. Past GENERIC_EXPR_MAX_NESTING the parse is abandoned: one error line is added and
// counted, the rest of the input is skipped and every enclosing rule fails quietly.
void GenericExprEnterNesting( pANTLR3_PARSER pParser );
void GenericExprLeaveNesting( pANTLR3_PARSER pParser );

// The start rule's result: stored in the root slot unless the parser is still recovering from an error. The nesting
// counts syntactic levels only: a chain of operators of any length is one level.
void GenericExprStoreRoot( pANTLR3_PARSER pParser, CGenericExprPart *pRoot );

// Ends a parse early: the rest of the input is skipped and the parser stays in its error state, so the enclosing
// rules fail without further lines and the start rule stores nothing.
void GenericExprSkipRest( pANTLR3_PARSER pParser );
