// A compiled expression: the root of its syntax tree and the numbering of the names it uses.
//
// A CGenericExpr is empty (no root, empty tables) or compiled. Parse empties it first; success leaves it compiled,
// failure empty. Variable and function names are numbered separately, case-sensitively, from 0 in the order of
// their first occurrence in the text (depth first, left to right), so the variable symbols of a compiled
// expression are 0 to n-1: the evaluator's context holds one value per variable symbol.
#pragma once

#include "kovo0/utlsymbol.h"
#include "mathlib/extended/generic_expr_part.h"

class CBufferString;

class CGenericExpr
{
public:
	CGenericExpr();
	~CGenericExpr();
	CGenericExpr( const CGenericExpr & ) = delete;
	CGenericExpr &operator=( const CGenericExpr & ) = delete;

	// Compiles a NUL-terminated text. On false pErr (when given) holds the reason: one line per recognition error
	// and a count line, or a single message.
	bool Parse( const char *pText, CBufferString *pErr );

	// Numbers the names of a subtree into the two tables and stores the symbol indices in its nodes (member names
	// of properties are not symbols). Null children are skipped.
	void BindSymbols( CGenericExprPart *pNode );

	CGenericExprPart *GetRoot() const { return m_pRoot; }
	const CUtlSymbolTable &GetVariableSymbols() const { return m_VariableSymbols; }
	const CUtlSymbolTable &GetFunctionSymbols() const { return m_FunctionSymbols; }
	int GetVariableCount() const { return m_VariableSymbols.GetNumStrings(); }

private:
	void Clear();

	CGenericExprPart *m_pRoot = nullptr;
	CUtlSymbolTable m_VariableSymbols;
	CUtlSymbolTable m_FunctionSymbols;
};
