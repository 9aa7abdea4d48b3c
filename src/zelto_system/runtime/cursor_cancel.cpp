// The four cancel priorities as they act on a yielded cursor.
#include "zelto_system/runtime/cursor_cancel.h"

#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/runtime/exec_cursor.h"

void ZeltoApplyCursorCancel( CZeltoExecCursor *pCursor, ZeltoCursorCancelPriority_t nPriority )
{
	ZeltoCursorYieldRecord_t *pYield = pCursor ? pCursor->GetYieldRecord() : nullptr;
	if ( !pYield || nPriority == ZeltoCursorCancelPriority_t::None )
		return;
	if ( pYield->m_bResumePending )
	{
		if ( pYield->m_nResumeResult == int32_t( ZeltoCursorExecResult_t::Succeeded ) )
			pCursor->Complete( ZeltoCursorExecResult_t::Canceled );
		return;
	}
	if ( nPriority == ZeltoCursorCancelPriority_t::CancelOnSucceeded )
	{
		// The cell is not told: the cursor completes Canceled when its node lets it go on with Succeeded.
		if ( pYield->m_nRequestedCancel == int32_t( ZeltoCursorCancelPriority_t::None ) )
			pYield->m_nRequestedCancel = int32_t( ZeltoCursorCancelPriority_t::CancelOnSucceeded );
		return;
	}
	if ( int32_t( nPriority ) <= pYield->m_nRequestedCancel )
		return;
	pYield->m_nRequestedCancel = int32_t( nPriority );
	// The handler may complete and delete the cursor: nothing touches it afterwards.
	if ( const CZeltoCell_BaseYieldingInflow *pCell = pYield->m_pYieldingCell )
		pCell->OnCursorCanceled( pCursor, nPriority );
}

void ZeltoApplyCursorCancel( const CUtlVector<ZeltoCursorHandle_t> &handles, ZeltoCursorCancelPriority_t nPriority )
{
	if ( nPriority == ZeltoCursorCancelPriority_t::None )
		return;
	for ( const ZeltoCursorHandle_t &hCursor : handles )
		ZeltoApplyCursorCancel( hCursor.GetCursor(), nPriority );
}
