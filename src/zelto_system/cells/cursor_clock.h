// The time the waiting cells measure by: the clock of the cursor's graph instance, and the cursor's wake on it.
#pragma once

#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"

// Now on the instance clock of the cursor, in seconds; 0 for a cursor without instance.
inline float ZeltoCursorClockNow( const CZeltoExecCursor *pCursor )
{
	float flNow = 0.0f;
	ZeltoSymbol_t clockScope;
	if ( const CBaseZeltoGraphInstance *pInstance = pCursor ? pCursor->GetGraphInstance() : nullptr )
		pInstance->GetTime( flNow, clockScope );
	return flNow;
}

// True when the cursor is on the system's auto-wake list; flLeft is then the time from flNow until its wake (never
// negative), else 0.
inline bool ZeltoCursorTimeUntilWake( const CZeltoExecCursor *pCursor, float flNow, float &flLeft )
{
	float flWake = 0.0f;
	// The lookup only reads the cursor's handle.
	CZeltoExecCursor *pMutable = const_cast<CZeltoExecCursor *>( pCursor );
	const bool bPending = g_pZeltoSystem && pMutable && g_pZeltoSystem->GetCursorAutoWakeTime( pMutable, flWake );
	flLeft = bPending && flWake > flNow ? flWake - flNow : 0.0f;
	return bPending;
}
