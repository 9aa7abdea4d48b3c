// Data breakpoints: a breakpoint on a variable's editor node, checked after graph code wrote the variable, while a
// debugger is attached to the instance.
//
// Rules to keep:
//  - without a debugger nothing is looked up or evaluated: graph code's stores cost one test;
//  - a hit only marks the cursor (its pending data breakpoint); the run loop breaks after the instruction.
#include "foundation/documents/ov3_node.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/graphdef/data_records.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/runtime_breakpoint.h"
#include "zelto_system/runtime/runtime_services.h"

namespace
{

// A condition sees the written variable alone. Conditions are compiled by the expression language, which the runtime
// does not link yet: none holds, so a data breakpoint with a condition does not hit.
bool DataBreakpointConditionHolds( const CZelto_Variable &, const char * )
{
	return false;
}

} // namespace

void CBaseZeltoGraphInstance::CheckDataBreakpoint( const CZelto_Variable &var, CZeltoExecCursor *pCursor )
{
	if ( !m_pDebugger )
		return;
	const ZeltoBreakpoint_t *pBreakpoint = ZeltoRuntimeServices()->FindBreakpoint( m_hDef.GetBinding(), var.m_nEditorNodeID );
	if ( !pBreakpoint || !pBreakpoint->m_bEnabled )
		return;

	const char *pszName = var.m_Name.String() ? var.m_Name.String() : "";
	if ( pBreakpoint->m_LogText.Get()[ 0 ] != '\0' )
	{
		Orvane3 result;
		if ( CZeltoExecCursor::EvaluateBreakpointCondition( pCursor, pBreakpoint->m_LogText.Get(), &result ) )
		{
			CUtlString text;
			result.ToUtlString( text );
			ZeltoReportExecWarning( "Data breakpoint [%s] - %s", pszName, text.Get() );
		}
		else
			ZeltoReportExecWarning( "Data breakpoint [%s]", pszName );
	}
	if ( pBreakpoint->m_Condition.Get()[ 0 ] != '\0' && !DataBreakpointConditionHolds( var, pBreakpoint->m_Condition.Get() ) )
		return;

	const int32_t nNodeID = pCursor ? pCursor->GetCurrentInstructionFlowNodeID() : -1;
	if ( nNodeID != -1 )
		pCursor->SetPendingDataBreakpointNodeID( nNodeID );
}
