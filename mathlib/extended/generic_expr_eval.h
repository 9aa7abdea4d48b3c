// The expression evaluator: the value of a compiled expression as a document node.
//
// Variables are not looked up by name: the caller gives one node per variable symbol (CGenericExpr numbers them
// 0 to n-1) and a variable reference reads the slot of its symbol.
#pragma once

#include <cstdint>

class CBufferString;
class CGenericExprPart;
class Orvane3;

struct GenericExprEvalContext_t
{
	// Indexed by variable symbol; a null entry means the variable has no value.
	Orvane3 **m_ppVariableNodes;
	// Entries in m_ppVariableNodes. A symbol outside 0 to m_nValueCount - 1 (an unbound tree's -1 included) has no
	// value.
	int32_t m_nValueCount;
	// A variable without a value evaluates to its own name as text instead of failing.
	bool m_bUnknownVariablesAsNames;
};

// Evaluates pNode into pOut (an initialised node, normally null). 0 on success; 1 on failure, with err set to the
// one message of the first failure for an unknown variable or property or a function call (no message for a null
// node, a kind above 9 or an operator code outside the tables). pOut's content after a failure is not defined.
// Lossy casts and other conversion diagnostics are reported through the core library and do not fail.
int32_t EvaluateGenericExpr( const GenericExprEvalContext_t &context, const CGenericExprPart *pNode, Orvane3 *pOut, CBufferString &err );

// The equality of "==" and "!=": texts byte for byte, a text and the integer 0 by the text's emptiness, values that
// convert exactly to doubles as doubles, everything else by Orvane3::IsEqual (which may normalise packed arrays of
// both nodes, hence not const).
bool GenericExprValuesEqual( Orvane3 &a, Orvane3 &b );
