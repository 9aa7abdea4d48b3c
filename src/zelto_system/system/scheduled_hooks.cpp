// Scheduling, retiming, cancelling and firing graph hooks.
#include "zelto_system/system/scheduled_hooks.h"

#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/runtime_services.h"

// The copy owns its arguments, so a scheduled entry doesn't depend on the caller's call, and
// FireDueHooks can delete the entry before it fires its local copy.
void ZeltoCopyPreparedHookCall( ZeltoPreparedHookCall_t &to, const ZeltoPreparedHookCall_t &from )
{
	to.m_Inargs.CopyFrom( from.m_Inargs );
	to.hInstance = from.hInstance;
	to.m_DomainIdentifier = from.m_DomainIdentifier;
	to.m_HookName = from.m_HookName;
	to.m_Retval = from.m_Retval;
	to.m_MissingRetvalDefault = from.m_MissingRetvalDefault;
	to.m_nFireResult = from.m_nFireResult;
	to.m_bInvokedOrScheduled = from.m_bInvokedOrScheduled;
}

// Deletes the entry and moves the last one into its place, so order isn't kept: removing index 1
// of 4 puts entry 3 at index 1 and leaves three.
void CZeltoScheduledHooks::Remove( int i )
{
	Assert( i >= 0 && i < m_Hooks.Count() );
	delete m_Hooks[ i ];
	const int nLast = m_Hooks.Count() - 1;
	if ( i != nLast )
		m_Hooks[ i ] = m_Hooks[ nLast ];
	m_Hooks.Remove( nLast );
}

void CZeltoScheduledHooks::RemoveEverything()
{
	for ( Entry_t *pEntry : m_Hooks )
		delete pEntry;
	m_Hooks.Purge();
}

void CZeltoScheduledHooks::ScheduleHook( const ZeltoPreparedHookCall_t &call, float flDelay )
{
	CBaseZeltoGraphInstance *pInstance = call.hInstance;
	if ( !pInstance )
	{
		LoggingSystem_Log( ZeltoLogChannel(), LS_WARNING, "ScheduleHook( %s ): the call names no instance\n", call.m_HookName.String() );
		return;
	}
	float flNow = 0.0f;
	ZeltoClockScopeID_t clockScope;
	pInstance->GetTime( flNow, clockScope );
	// Not greater than 0, NaN included, counts as 0.
	const float flDue = flNow + ( flDelay > 0.0f ? flDelay : 0.0f );
	// An entry is added only after this search finds none, so there is at most one match and the
	// first ends the call.
	for ( int i = m_Hooks.Count() - 1; i >= 0; --i )
	{
		ZeltoScheduledHook_t &hook = m_Hooks[ i ]->m_Hook;
		if ( hook.m_Call.hInstance != pInstance || hook.m_Call.m_HookName.m_Symbol != call.m_HookName.m_Symbol )
			continue;
		// A NaN delay fails this test, so it makes the hook due now instead of cancelling it.
		if ( flDelay < 0.0f )
			Remove( i );
		else
			hook.m_flWakeTime = flDue;
		return;
	}
	if ( flDelay < 0.0f )
		return;
	Entry_t *pEntry = new Entry_t;
	// Scheduled from inside a hook, the entry carries the running walk's number and is skipped;
	// the next walk has a higher number and looks at it.
	pEntry->m_nAddedInWalk = m_nWalk;
	ZeltoScheduledHook_t &hook = pEntry->m_Hook;
	hook.m_nInstanceID = pInstance->GetInstanceID();
	ZeltoCopyPreparedHookCall( hook.m_Call, call );
	hook.m_flWakeTime = flDue;
	hook.m_ClockScopeID = clockScope;
	m_Hooks.AddToTail( pEntry );
}

void CZeltoScheduledHooks::RemoveHooksOfInstance( uint32_t nInstanceID )
{
	// Going downward, the entry that Remove moves into a hole comes from a higher index and has
	// been tested already.
	for ( int i = m_Hooks.Count() - 1; i >= 0; --i )
	{
		if ( m_Hooks[ i ]->m_Hook.m_nInstanceID == nInstanceID )
			Remove( i );
	}
}

void CZeltoScheduledHooks::FireDueHooks( const ZeltoClockScopeID_t &clockScope )
{
	const uint64_t nWalk = ++m_nWalk;
	for ( int i = m_Hooks.Count() - 1; i >= 0; --i )
	{
		// Hook calls may have removed entries: go on with the next lower index still inside the list.
		if ( i >= m_Hooks.Count() )
		{
			// The loop's decrement follows: with i at 5 and three entries left, i becomes 3, then
			// 2; with none left it becomes -1 and the walk ends.
			i = m_Hooks.Count();
			continue;
		}
		Entry_t &entry = *m_Hooks[ i ];
		if ( entry.m_nAddedInWalk == nWalk || entry.m_nSeenInWalk == nWalk )
			continue; // added by a hook of this walk, or looked at already and moved down into a hole
		entry.m_nSeenInWalk = nWalk;
		ZeltoScheduledHook_t &hook = entry.m_Hook;
		if ( !ZeltoIsSameClockScope( hook.m_ClockScopeID, clockScope ) )
			continue;
		CBaseZeltoGraphInstance *pInstance = hook.m_nInstanceID ? ZeltoRuntimeServices()->GetGraphInstanceByID( hook.m_nInstanceID ) : nullptr;
		if ( !pInstance )
		{
			Remove( i );
			continue;
		}
		float flNow = 0.0f;
		ZeltoClockScopeID_t instanceScope;
		pInstance->GetTime( flNow, instanceScope );
		if ( hook.m_flWakeTime > flNow )
			continue;
		ZeltoPreparedHookCall_t call;
		ZeltoCopyPreparedHookCall( call, hook.m_Call );
		// This deletes what entry and hook refer to; only the copy may be used from here on.
		Remove( i );
		call.m_bInvokedOrScheduled = true;
		// The copy's instance pointer came with the call (or a document): fire only on the instance the id names.
		if ( call.hInstance == pInstance )
			call.m_nFireResult = pInstance->FireGraphHook( call.m_HookName, &call.m_Inargs, &call.m_Retval ) ? 1 : 0;
	}
}
