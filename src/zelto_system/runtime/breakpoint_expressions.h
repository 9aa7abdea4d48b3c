// How the runtime evaluates breakpoint conditions and log texts. The expression language lies beside the layers, out
// of the runtime's reach: the module installs an evaluator built on it at start-up. Until then (and without one)
// nothing evaluates: a logpoint logs its short form and a conditional breakpoint does not break.
//
// Expressions are compiled and bound anew at each evaluation; nothing is cached.
#pragma once

#include <cstdint>

class Orvane3;

// Gives the value a name of the expression stands for.
class IZeltoExpressionBindings
{
public:
	// Writes the value of the named variable into the node (a null node); false when the name has none, in which
	// case the name evaluates to its own text.
	virtual bool BindVariable( const char *pszName, Orvane3 &node ) = 0;

protected:
	~IZeltoExpressionBindings() = default;
};

enum ZeltoExpressionResult_t : int32_t
{
	ZELTO_EXPRESSION_OK = 0,
	ZELTO_EXPRESSION_PARSE_FAILED = 1,
	ZELTO_EXPRESSION_EMPTY = 2, // the text holds no expression
	ZELTO_EXPRESSION_EVAL_FAILED = 3,
};

class IZeltoExpressionEvaluator
{
public:
	// Compiles the text, binds each variable name it uses (in the order of its variable-name table) and evaluates it
	// into *pResult. Error texts are not reported.
	virtual ZeltoExpressionResult_t Evaluate( const char *pszText, IZeltoExpressionBindings &bindings, Orvane3 &result ) = 0;

protected:
	~IZeltoExpressionEvaluator() = default;
};

// The installed evaluator, or null.
IZeltoExpressionEvaluator *ZeltoGetExpressionEvaluator();
// Installs an evaluator (null: none); answers the one installed before.
IZeltoExpressionEvaluator *ZeltoInstallExpressionEvaluator( IZeltoExpressionEvaluator *pEvaluator );

// Evaluates the text over the cursor's instance's variables: every name the text uses is bound to the current value
// of the instance's variable of that name (ignoring case), or to an empty value without one. True with the result
// when it evaluated.
class CZeltoExecCursor;
bool ZeltoEvaluateOverInstanceVariables( CZeltoExecCursor *pCursor, const char *pszText, Orvane3 &result );
// A data breakpoint's condition, which sees only the variable just written, bound under its own name to the value
// the instance now holds: true when it evaluates to a value that reads as true. Any other name evaluates to its own
// text.
class CBaseZeltoGraphInstance;
struct CZelto_Variable;
bool ZeltoDataBreakpointConditionHolds( const CBaseZeltoGraphInstance &instance, const CZelto_Variable &var, const char *pszCondition );
