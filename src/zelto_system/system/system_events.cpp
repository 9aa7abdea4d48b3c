// Running the system events: each finds its target afresh, by handle, when it runs.
#include "zelto_system/system/system_events.h"

#include "zelto_system/runtime/exec_cursor.h"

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
