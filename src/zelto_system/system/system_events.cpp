// Running the system events: each finds its target afresh, by handle, when it runs.
#include "zelto_system/system/system_events.h"

#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/runtime_services.h"

// False means the observing cursor is gone. The result is cast unchecked, so a number loaded from
// a document reaches the observer as it is.
bool ZeltoSystemEventCursorResult_t::Execute()
{
	CZeltoExecCursor *pObserver = m_hObserver.GetCursor();
	if ( !pObserver )
		return false;
	pObserver->NotifyObserverResult( m_nSubject, ZeltoCursorExecResult_t( m_nResult ) );
	return true;
}

bool ZeltoSystemEventYieldResume_t::Execute()
{
	CZeltoExecCursor *pCursor = m_hCursor.GetCursor();
	if ( !pCursor )
		return false;
	pCursor->Resume( m_ResumePoint );
	return true;
}

// Keeps a cursor from being resumed while its run loop is still active. With the cursor gone,
// nothing is held back: Execute then runs and returns false.
bool ZeltoSystemEventYieldResume_t::IsHeldBack() const
{
	const CZeltoExecCursor *pCursor = m_hCursor.GetCursor();
	return pCursor && pCursor->HasFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP );
}

// False can mean that the instance is gone or that OnVariableChanged returned false.
bool ZeltoSystemEventObservableVariableSourceChanged_t::Execute()
{
	CBaseZeltoGraphInstance *pInstance = m_hInstance ? ZeltoRuntimeServices()->GetGraphInstanceByID( m_hInstance ) : nullptr;
	return pInstance && pInstance->OnVariableChanged( m_nVarDocNodeID, m_prevValue, m_curValue );
}

// True once the listening instance is found, whatever its listeners do.
bool ZeltoSystemEventObservableVariableListenerNotify_t::Execute()
{
	CBaseZeltoGraphInstance *pInstance = m_hListenerInstance ? ZeltoRuntimeServices()->GetGraphInstanceByID( m_hListenerInstance ) : nullptr;
	if ( !pInstance )
		return false;
	pInstance->NotifyObservableVariableListeners( m_BlackboardResourceName, m_nVarDocNodeID, m_prevValue, m_curValue );
	return true;
}
