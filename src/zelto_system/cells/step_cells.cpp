// The public output and debug log cells: their members (reflected) and their inflows.
#include "zelto_system/cells/step_cells.h"

#include "kovo0/utlstring.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/host_interfaces.h"

// Gives a flow two steps that finish at once: one hands the invoke's argument frame and an output
// index to the cursor's graph instance, the other reports its first argument as a line of text.
// Both run functions get their cell as an untyped pointer and answer a null one with
// ZELTO_INVOKE_TARGET_MISSING. The reflection entries describe the cells to the schema, and the
// binding tables at the end tie each run function to its "Run" inflow.
template <> struct ZeltoReflection<CZeltoCell_Step_PublicOutput> : ZeltoCellReflection<CZeltoCell_Step_PublicOutput, CZeltoCell_BaseFlow>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_OutputIndex ) }; }
};

template <> struct ZeltoReflection<CZeltoCell_Step_DebugLog> : ZeltoCellReflection<CZeltoCell_Step_DebugLog, CZeltoCell_BaseFlow>
{
};

ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Step_PublicOutput )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Step_DebugLog )

namespace
{

// The instance gets the invoke's input frame as it is: the arguments the call site named.
int32_t RunPublicOutput( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *pArguments, uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	const CZeltoCell_Step_PublicOutput *pCell = static_cast<const CZeltoCell_Step_PublicOutput *>( pObject );
	IZeltoHost_Cursor *pCursor = pHosts->Cursor();
	// Without an instance the output is dropped and the invoke still reports OK.
	if ( CBaseZeltoGraphInstance *pInstance = pCursor->GetGraphInstance() )
		pInstance->OnPublicOutput( pCell->m_OutputIndex.m_Value, pArguments );
	return ZELTO_INVOKE_OK;
}

// A running cursor's log takes the line (with its link to the node); without one it goes to the "Zelto" channel.
int32_t RunDebugLog( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *pObject, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *pArguments,
	uint64_t, CZeltoArgumentFrame * )
{
	// The cast relies on DebugLogArgs declaring argument 0 as ZVAL_STRING; keep the two in step.
	const CUtlString *pMessage = pArguments ? static_cast<const CUtlString *>( pArguments->GetArgumentValue( 0 ) ) : nullptr;
	const char *pszMessage = pMessage && pMessage->Get() ? pMessage->Get() : "";
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	// The text is passed as an argument and not as the format, so a message such as "100%d" is
	// printed as written.
	ZeltoReportExecWarning( "%s", pszMessage );
	return ZELTO_INVOKE_OK;
}

ZeltoBindingParamList_t DebugLogArgs()
{
	static const ZeltoBindingParam_t s_Args[] = {
		{ OV3_MEMBER_NAME( "pMessage" ), CZeltoValueFullType( ZVAL_STRING ), CZeltoVariant(), 0, nullptr, nullptr },
	};
	return ZeltoMakeBindingParamList( s_Args );
}

} // namespace

// RunPublicOutput uses the host cursor without a null check, hence the cursor requirement here;
// RunDebugLog touches no host and asks for a flow only.
const ZeltoFunctionBinding_t g_CZeltoCell_Step_PublicOutput_Bindings[ 1 ] = {
	{ "CZeltoCell_Step_PublicOutput::Run", "Run", "", nullptr, nullptr, 0, nullptr, ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR, 1,
		&RunPublicOutput },
};

const ZeltoFunctionBinding_t g_CZeltoCell_Step_DebugLog_Bindings[ 1 ] = {
	{ "CZeltoCell_Step_DebugLog::Run", "Run", "", &DebugLogArgs, nullptr, 0, nullptr, ZELTO_BINDING_FLAG_FLOW, 0, &RunDebugLog },
};
