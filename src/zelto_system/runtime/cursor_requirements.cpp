// The requirement states of a cursor: what requirement cells store on it while a selector evaluates them, how the
// selector finds them per outflow, reports their outcome and hands them back.
//
// Rules to keep:
//  - the store exists from the first stored state to the release; a cursor that goes away releases what it still
//    holds, so no state outlives its cursor;
//  - a state goes back to the cell of its node (the definition's first cell with that node id) only when that cell
//    is a requirement cell; positions an outflow names are checked against the store before they are read.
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

void *CZeltoExecCursor::StoreRequirementObject( const CZeltoCell_BaseRequirement *pCell )
{
	void *pState = pCell ? pCell->CreateRequirementState() : nullptr;
	if ( !pState )
		return nullptr;
	if ( !m_pRequirementStore )
		m_pRequirementStore = new ZeltoCursorRequirementStore_t;
	m_pRequirementStore->m_NodeIDs.AddToTail( pCell->m_nEditorNodeID );
	m_pRequirementStore->m_States.AddToTail( pState );
	return pState;
}

void CZeltoExecCursor::FindRequirementObjects( const OutflowWithRequirements_t &outflow, const char *pszStateClassName, CUtlVector<void *> &states )
{
	if ( !m_pRequirementStore )
		return;
	const CZeltoGraphDef *pDef = GetGraphDef();
	const int nStored = m_pRequirementStore->m_States.Count();
	const int nPositions = outflow.m_nCursorStateBlockIndex.Count();
	for ( int i = 0; i < outflow.m_RequirementNodeIDs.Count(); ++i )
	{
		const CZeltoCell_BaseRequirement *pCell = ZeltoFindRequirementCell( pDef, outflow.m_RequirementNodeIDs[ i ] );
		if ( !pCell || V_stricmp_fast( pCell->GetRequirementStateClassName(), pszStateClassName ? pszStateClassName : "" ) != 0 )
			continue;
		// The positions come with the compiled graph: one that is missing or outside the store names no state.
		const int32_t nPosition = i < nPositions ? outflow.m_nCursorStateBlockIndex[ i ] : -1;
		if ( nPosition >= 0 && nPosition < nStored )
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
	const CZeltoGraphDef *pDef = GetGraphDef();
	for ( int i = 0; i < pStore->m_States.Count(); ++i )
	{
		if ( const CZeltoCell_BaseRequirement *pCell = ZeltoFindRequirementCell( pDef, pStore->m_NodeIDs[ i ] ) )
			pCell->DestroyRequirementState( pStore->m_States[ i ] );
	}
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
