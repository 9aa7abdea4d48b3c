// The scheduled hook calls: graph hooks a domain wants fired later, each a copy of its prepared call with a due time on
// its instance's clock. The frame update of the instance's clock scope fires the due ones.
//
// Rules to keep:
//  - one entry per instance and hook name (compared ignoring case): scheduling it again only moves its due time (its
//    arguments stay); a negative delay cancels it; a NaN delay counts as 0;
//  - a removed entry's place is filled with the list's last entry, so the frame update walks the list downward by
//    index; every entry present at the start of the walk is looked at once, whatever the hook calls add or remove, and
//    entries added during the walk wait for the next one (each entry remembers the walk it was added in and the last
//    walk that looked at it, since filling a hole can move it below the walk's position);
//  - an entry is fired only on the instance its id names; its instance gone, it is dropped unfired;
//  - a due entry leaves the list before its hook runs, and the hook runs on a copy of its call.
#pragma once

#include <cstdint>

#include "foundation/utlvector.h"
#include "zelto_system/runtime/prepared_hook_call.h"
#include "zelto_system/system/system_events.h"

struct ZeltoScheduledHook_t
{
	uint32_t m_nInstanceID = 0; // of the call's instance (0: none)
	ZeltoPreparedHookCall_t m_Call;
	float m_flWakeTime = 0.0f;  // due time on the instance's clock
	ZeltoClockScopeID_t m_ClockScopeID;
};

// Copies a prepared call: its arguments (emptied, then copied one by one, owned by the copy), instance, names, both
// values, the fire result and the flag.
void ZeltoCopyPreparedHookCall( ZeltoPreparedHookCall_t &to, const ZeltoPreparedHookCall_t &from );

class CZeltoScheduledHooks
{
public:
	CZeltoScheduledHooks() = default;
	~CZeltoScheduledHooks() { RemoveEverything(); }
	CZeltoScheduledHooks( const CZeltoScheduledHooks & ) = delete;
	CZeltoScheduledHooks &operator=( const CZeltoScheduledHooks & ) = delete;

	// Schedules, retimes or cancels the call's hook (see above). A call that names no instance is refused with a
	// warning: there is no clock to time it by.
	void ScheduleHook( const ZeltoPreparedHookCall_t &call, float flDelay );
	// The step of a frame pass: fires the scope's due hooks; entries of instances that are gone are dropped.
	void FireDueHooks( const ZeltoClockScopeID_t &clockScope );
	// Drops every entry of the instance (the instance is being destroyed).
	void RemoveHooksOfInstance( uint32_t nInstanceID );

	int Count() const { return m_Hooks.Count(); }
	const ZeltoScheduledHook_t &Get( int i ) const { return m_Hooks[ i ]->m_Hook; }
	void RemoveEverything();

private:
	struct Entry_t
	{
		ZeltoScheduledHook_t m_Hook;
		uint64_t m_nAddedInWalk = 0;
		uint64_t m_nSeenInWalk = 0;
	};
	void Remove( int i );

	CUtlVectorFixedGrowable<Entry_t *, 128> m_Hooks; // owned
	uint64_t m_nWalk = 0;                          // the walk running or last run
};
