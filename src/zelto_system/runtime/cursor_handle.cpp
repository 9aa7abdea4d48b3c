// Cursor handles: taking one at a yield and resolving it.
#include "zelto_system/runtime/cursor_handle.h"

#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/runtime_services.h"

ZeltoCursorHandle_t ZeltoCursorHandle_t::FromCursor( IZeltoHost_YieldingCursor *pHost )
{
	if ( !pHost )
		return ZELTO_NULL_CURSOR_HANDLE;
	CZeltoExecCursor *pCursor = pHost->GetExecCursor();
	ZeltoCursorHandle_t handle;
	CBaseZeltoGraphInstance *pInstance = pCursor->GetGraphInstance();
	handle.m_nGraphInstanceID = pInstance ? pInstance->GetInstanceID() : 0;
	handle.m_nCursorID = pCursor->GetCursorID();
	// Only a yield has a token: the handle of a cursor that is not yielded never resolves.
	const ZeltoCursorYieldRecord_t *pYield = pCursor->GetYieldRecord();
	handle.m_nYieldToken = pYield ? pYield->m_nYieldToken : -1;
	return handle;
}

CZeltoExecCursor *ZeltoCursorHandle_t::GetCursor() const
{
	if ( m_nGraphInstanceID == 0 || m_nYieldToken == -1 )
		return nullptr;
	CBaseZeltoGraphInstance *pInstance = ZeltoRuntimeServices()->GetGraphInstanceByID( m_nGraphInstanceID );
	if ( !pInstance )
		return nullptr;
	CZeltoExecCursor *pCursor = pInstance->FindYieldedCursor( m_nCursorID );
	if ( !pCursor )
		return nullptr;
	const ZeltoCursorYieldRecord_t *pYield = pCursor->GetYieldRecord();
	return pYield && pYield->m_nYieldToken == m_nYieldToken ? pCursor : nullptr;
}
