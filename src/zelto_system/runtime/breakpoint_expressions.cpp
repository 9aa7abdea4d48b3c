// Breakpoint conditions and log texts: the bindings the runtime gives the installed expression evaluator.
#include "zelto_system/runtime/breakpoint_expressions.h"

#include "foundation/documents/ov3_node.h"
#include "kovo0/strtools.h"
#include "zelto_system/bindings/invoke_binding_args.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/values/variant.h"

namespace
{

// Evaluates expression text through one installed evaluator, shared by the whole process. Each
// entry point builds a short-lived bindings object on its stack and passes it to Evaluate, and the
// evaluator calls back into BindVariable for the names it meets. The two bindings differ in how
// they treat an unknown name: one supplies an empty value, the other refuses it.
IZeltoExpressionEvaluator *s_pEvaluator = nullptr;

// Every name: the instance's variable of that name, or an empty value.
class CInstanceVariableBindings final : public IZeltoExpressionBindings
{
public:
	explicit CInstanceVariableBindings( const CBaseZeltoGraphInstance &instance ) : m_Instance( instance ) {}

	bool BindVariable( const char *pszName, Orvane3 &node ) override
	{
		CZeltoVariant value;
		const CZeltoGraphDef *pDef = m_Instance.GetGraphDef();
		const int32_t nVar = pDef ? pDef->FindVariableByName( pszName ) : -1;
		// With no definition or no such variable, the variant stays empty and is still saved into
		// the node; returning true keeps the name from evaluating to its own text.
		if ( nVar >= 0 )
			m_Instance.GetVariableValue( nVar, value );
		ZeltoSaveVariantToOV3( value, node );
		return true;
	}

private:
	const CBaseZeltoGraphInstance &m_Instance;
};

// One name (the written variable's, matched as the expression spells it), nothing for any other.
class COneVariableBindings final : public IZeltoExpressionBindings
{
public:
	COneVariableBindings( const char *pszName, const CZeltoVariant &value ) : m_pszName( pszName ), m_Value( value ) {}

	bool BindVariable( const char *pszName, Orvane3 &node ) override
	{
		if ( V_stricmp_fast( pszName, m_pszName ) != 0 )
			return false;
		ZeltoSaveVariantToOV3( m_Value, node );
		return true;
	}

private:
	const char *m_pszName;
	// Held by reference, like the name pointer, so both must outlive the bindings.
	const CZeltoVariant &m_Value;
};

// No evaluator, null text and every result other than ZELTO_EXPRESSION_OK all come back as the
// same false.
bool Evaluate( const char *pszText, IZeltoExpressionBindings &bindings, Orvane3 &result )
{
	return s_pEvaluator && pszText && s_pEvaluator->Evaluate( pszText, bindings, result ) == ZELTO_EXPRESSION_OK;
}

} // namespace

IZeltoExpressionEvaluator *ZeltoGetExpressionEvaluator() { return s_pEvaluator; }

IZeltoExpressionEvaluator *ZeltoInstallExpressionEvaluator( IZeltoExpressionEvaluator *pEvaluator )
{
	// Nothing is deleted here; the caller gets the old pointer back and can reinstall it later.
	IZeltoExpressionEvaluator *pPrevious = s_pEvaluator;
	s_pEvaluator = pEvaluator;
	return pPrevious;
}

bool ZeltoEvaluateOverInstanceVariables( CZeltoExecCursor *pCursor, const char *pszText, Orvane3 &result )
{
	const CBaseZeltoGraphInstance *pInstance = pCursor ? pCursor->GetGraphInstance() : nullptr;
	if ( !pInstance )
		return false;
	CInstanceVariableBindings bindings( *pInstance );
	return Evaluate( pszText, bindings, result );
}

bool ZeltoDataBreakpointConditionHolds( const CBaseZeltoGraphInstance &instance, const CZelto_Variable &var, const char *pszCondition )
{
	CZeltoVariant value;
	const CZeltoGraphDef *pDef = instance.GetGraphDef();
	// The index comes from the address, so var must be an element of this definition's m_Vars, not
	// a copy: the element at Base() + 3 gives 3.
	const int32_t nVar = pDef ? int32_t( &var - pDef->m_Vars.Base() ) : -1;
	if ( pDef && nVar >= 0 && nVar < pDef->m_Vars.Count() )
		instance.GetVariableValue( nVar, value );
	const char *pszName = var.m_Name.String() ? var.m_Name.String() : "";
	COneVariableBindings bindings( pszName, value );
	Orvane3 result;
	result.InitNull();
	// The result is read only after a successful evaluation, and before ReleaseValue gives up what
	// the node holds.
	const bool bHolds = Evaluate( pszCondition, bindings, result ) && result.GetBool();
	result.ReleaseValue();
	return bHolds;
}
