// The runtime's expression evaluator, built on the expression language and installed at start-up.
#include "zelto_system/module/expression_evaluator.h"

#include "foundation/documents/ov3_node.h"
#include "foundation/utlvector.h"
#include "kovo0/bufferstring.h"
#include "mathlib/extended/generic_expr.h"
#include "mathlib/extended/generic_expr_eval.h"
#include "zelto_system/runtime/breakpoint_expressions.h"

namespace
{

class CGenericExprEvaluator final : public IZeltoExpressionEvaluator
{
public:
	ZeltoExpressionResult_t Evaluate( const char *pszText, IZeltoExpressionBindings &bindings, Orvane3 &result ) override
	{
		CGenericExpr expr;
		CBufferStringN<256> error;
		if ( !expr.Parse( pszText, &error ) )
			return ZELTO_EXPRESSION_PARSE_FAILED;

		// One node per variable symbol, in the order of the expression's variable-name table; a name without a value
		// keeps a null slot.
		const int nCount = expr.GetVariableCount();
		CUtlVector<Orvane3> nodes;
		CUtlVector<Orvane3 *> slots;
		nodes.SetCount( nCount );
		slots.SetCount( nCount );
		for ( int i = 0; i < nCount; ++i )
		{
			nodes[ i ].InitNull();
			slots[ i ] = bindings.BindVariable( expr.GetVariableSymbols().String( CUtlSymbol( UtlSymId_t( i ) ) ), nodes[ i ] ) ? &nodes[ i ] : nullptr;
		}

		ZeltoExpressionResult_t nResult = ZELTO_EXPRESSION_EMPTY;
		if ( expr.GetRoot() )
		{
			const GenericExprEvalContext_t context = { slots.Base(), int32_t( nCount ), true };
			nResult = EvaluateGenericExpr( context, expr.GetRoot(), &result, error ) == 0 ? ZELTO_EXPRESSION_OK : ZELTO_EXPRESSION_EVAL_FAILED;
		}
		for ( Orvane3 &node : nodes )
			node.ReleaseValue();
		return nResult;
	}
};

} // namespace

void ZeltoExpressionEvaluator_StaticInit()
{
	static CGenericExprEvaluator s_Evaluator;
	ZeltoInstallExpressionEvaluator( &s_Evaluator );
}
