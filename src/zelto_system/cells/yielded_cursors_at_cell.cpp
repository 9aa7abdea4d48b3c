// Resuming and cancelling the cursors yielded at a cell.
#include "zelto_system/cells/yielded_cursors_at_cell.h"

#include "zelto_system/runtime/cursor_cancel.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/register_transfer.h"

namespace
{

// Finds the cursors of one graph instance that wait at a given cell and either schedules them to
// go on or cancels them. Both entry points gather handles in one scan of the instance's yielded
// list and act on that separate list, so the instance's own list may change meanwhile.
void CollectYieldedAt( const CBaseZeltoGraphInstance &instance, const CZeltoCell_BaseYieldingInflow *pCell,
	CUtlVector<ZeltoCursorHandle_t> &handles )
{
	for ( CZeltoExecCursor *pCursor : instance.m_YieldedCursors )
	{
		const ZeltoCursorYieldRecord_t *pYield = pCursor->GetYieldRecord();
		if ( pYield && pYield->m_pYieldingCell == pCell )
			handles.AddToTail( ZeltoCursorHandle_t::FromCursor( pCursor ) );
	}
}

} // namespace

void ZeltoCellResumeYieldedCursors( CBaseZeltoGraphInstance *pInstance, const CZeltoCell_BaseYieldingInflow *pCell,
	const CZelto_OutflowConnection &resumePoint )
{
	// Without this check a null cell would match yield records that name no cell.
	if ( !pInstance || !pCell )
		return;
	CUtlVector<ZeltoCursorHandle_t> handles;
	CollectYieldedAt( *pInstance, pCell, handles );
	for ( const ZeltoCursorHandle_t &hCursor : handles )
	{
		if ( CZeltoExecCursor *pCursor = hCursor.GetCursor() )
			ZeltoScheduleResumeAtOutflow( pCursor, resumePoint, nullptr );
	}
}

void ZeltoCellCancelYieldedCursors( CBaseZeltoGraphInstance *pInstance, const CZeltoCell_BaseYieldingInflow *pCell,
	ZeltoCursorCancelPriority_t nPriority )
{
	if ( !pInstance || !pCell )
		return;
	CUtlVector<ZeltoCursorHandle_t> handles;
	CollectYieldedAt( *pInstance, pCell, handles );
	// The batch goes over in one call, with the handles still unresolved, even when it is empty.
	ZeltoApplyCursorCancel( handles, nPriority );
}
