// The requirement states of a cursor: what requirement cells store on it while a selector evaluates them, how the
// selector finds them per outflow, reports their outcome and hands them back.
//
// Rules to keep:
//  - the store exists from the first stored state to the release; a cursor that goes away releases what it still
//    holds, so no state outlives its cursor;
//  - a state goes back to the cell that stored it, never to another cell of its node id (cells may share one);
//  - a position an outflow names leads to a state only when the store holds one there stored under the node the
//    outflow names, and the state is taken for its class only by the class of the cell that stored it.
#include "kovo0/strtools.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/graphdef/outflow_with_requirements.h"
#include "zelto_system/runtime/cursor_requirement_store.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/execution_history.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/graph_instance_debugger.h"
#include "zelto_system/values/schema_registration.h"

const CZeltoCell_BaseRequirement *ZeltoFindRequirementCell( const CZeltoGraphDef *pDef, int32_t nEditorNodeID )
{
	const CZeltoCell_Base *pCell = pDef ? pDef->FindCellByNodeID( nEditorNodeID ) : nullptr;
	const SchemaClassInfo_t *pRequirementClass = g_SchemaClass_CZeltoCell_BaseRequirement.m_pBinding;
	if ( !pCell || !pRequirementClass || !ZeltoSchemaIsDerivedFrom( pCell->GetSchemaClassBinding(), pRequirementClass ) )
		return nullptr;
	return static_cast<const CZeltoCell_BaseRequirement *>( pCell );
}

int32_t ZeltoRequirementStateNodeID( const ZeltoCursorRequirementStore_t *pStore, const void *pState )
{
	for ( int i = 0; pStore && i < pStore->m_States.Count(); ++i )
	{
		if ( pStore->m_States[ i ] == pState )
			return pStore->m_NodeIDs[ i ];
	}
	return -1;
}

bool ZeltoRequirementStateBelongsTo( const ZeltoCursorRequirementStore_t *pStore, int32_t nPosition, int32_t nEditorNodeID )
{
	return pStore && nPosition >= 0 && nPosition < pStore->m_States.Count() && pStore->m_NodeIDs[ nPosition ] == nEditorNodeID;
}

void *CZeltoExecCursor::StoreRequirementObject( const CZeltoCell_BaseRequirement *pCell )
{
	void *pState = pCell ? pCell->CreateRequirementState() : nullptr;
	if ( !pState )
		return nullptr;
	if ( !m_pRequirementStore )
		m_pRequirementStore = new ZeltoCursorRequirementStore_t;
	m_pRequirementStore->m_NodeIDs.AddToTail( pCell->m_nEditorNodeID );
	m_pRequirementStore->m_Cells.AddToTail( pCell );
	m_pRequirementStore->m_States.AddToTail( pState );
	return pState;
}

void CZeltoExecCursor::FindRequirementObjects( const OutflowWithRequirements_t &outflow, const char *pszStateClassName, CUtlVector<void *> &states )
{
	if ( !m_pRequirementStore )
		return;
	const int nPositions = outflow.m_nCursorStateBlockIndex.Count();
	for ( int i = 0; i < outflow.m_RequirementNodeIDs.Count(); ++i )
	{
		// The positions come with the compiled graph: one that is missing, outside the store or at a state of another
		// node names no state. What a state is, only the cell that stored it knows.
		const int32_t nPosition = i < nPositions ? outflow.m_nCursorStateBlockIndex[ i ] : -1;
		if ( !ZeltoRequirementStateBelongsTo( m_pRequirementStore, nPosition, outflow.m_RequirementNodeIDs[ i ] ) )
			continue;
		const CZeltoCell_BaseRequirement *pOwner = m_pRequirementStore->m_Cells[ nPosition ];
		if ( V_stricmp_fast( pOwner->GetRequirementStateClassName(), pszStateClassName ? pszStateClassName : "" ) == 0 )
			states.AddToTail( m_pRequirementStore->m_States[ nPosition ] );
	}
}

void CZeltoExecCursor::ReleaseRequirementStates()
{
	ZeltoCursorRequirementStore_t *pStore = m_pRequirementStore;
	if ( !pStore )
		return;
	// Off the cursor before the cells run: what they do meanwhile never meets a half-freed store.
	m_pRequirementStore = nullptr;
	for ( int i = 0; i < pStore->m_States.Count(); ++i )
		pStore->m_Cells[ i ]->DestroyRequirementState( pStore->m_States[ i ] );
	delete pStore;
}

void CZeltoExecCursor::ReportRequirementResult( int32_t nEditorNodeID, bool bPassed )
{
	IZeltoGraphInstanceDebugger *pDebugger = m_pGraphInstance ? m_pGraphInstance->GetDebugger() : nullptr;
	if ( !pDebugger || nEditorNodeID == -1 )
		return;
	pDebugger->OnRequirementResult( this, nEditorNodeID, bPassed );
	ZeltoHistoryMarkRequirement( *this, nEditorNodeID, bPassed );
}
