// CZeltoAutoWakeList: the yielded cursors that wait for a time on their instance's clock, each entry a cursor
// handle, a wake time and the clock scope. The frame update of a scope takes the entries that came due and wakes
// their cursors.
//
// Behaviour is that of an unsorted list in insertion order scanned from end to start; the structure behind it is
// indexed so that a frame costs in proportion to what is due, not to what waits:
//  - entries are grouped by (clock scope, instance id); each group is a binary min-heap on (wake time, insertion
//    order), so a frame pass asks each instance of the scope for its clock once and pops only its due entries;
//  - an index by (instance id, cursor id) chains a cursor's entries in insertion order, so the lookups of one
//    cursor (first entry of a handle, removal, the drop when it stops waiting) touch only that cursor's entries;
//  - an entry whose cursor took a new yield token (its resume was scheduled) can never resolve again: it leaves the
//    heap at once, but the count of its scope keeps counting it until the next wake step of that scope, as a list
//    that drops stale entries only in that step would;
//  - a NaN wake time is never due and sorts after every other time.
#pragma once

#include <cstdint>

#include "foundation/utlhashtable.h"
#include "foundation/utlvector.h"
#include "zelto_system/runtime/cursor_handle.h"
#include "zelto_system/system/system_events.h"

// One entry of the auto-wake list.
struct ZeltoWakeEntry_t
{
	ZeltoCursorHandle_t m_hCursor;
	float m_flWakeTime = 0.0f; // on the clock of the cursor's instance
	ZeltoClockScopeID_t m_ClockScopeID;
};

static_assert( offsetof( ZeltoWakeEntry_t, m_hCursor ) == 0 );
static_assert( offsetof( ZeltoWakeEntry_t, m_flWakeTime ) == sizeof( ZeltoCursorHandle_t ) );
static_assert( offsetof( ZeltoWakeEntry_t, m_ClockScopeID ) > offsetof( ZeltoWakeEntry_t, m_flWakeTime ) );

// The entries a wake step took, with inline room for the few that are usually due.
typedef CUtlVectorFixedGrowable<ZeltoWakeEntry_t, 8> ZeltoDueWakeEntries_t;

class CZeltoAutoWakeList
{
public:
	CZeltoAutoWakeList() = default;
	CZeltoAutoWakeList( const CZeltoAutoWakeList & ) = delete;
	CZeltoAutoWakeList &operator=( const CZeltoAutoWakeList & ) = delete;

	// Appends an entry; adding one handle twice gives two entries.
	void Add( const ZeltoWakeEntry_t &entry );
	// The wake time of the first entry (in insertion order) with that handle.
	bool GetWakeTime( const ZeltoCursorHandle_t &hCursor, float &flWakeTime ) const;
	// Removes the first entry with that handle; nothing when there is none.
	void RemoveFirst( const ZeltoCursorHandle_t &hCursor );
	// Removes every entry with that handle.
	void RemoveAll( const ZeltoCursorHandle_t &hCursor );
	// The cursor of the handle took a new token: its entries with other tokens can never resolve again.
	void RetireOtherTokens( const ZeltoCursorHandle_t &hCursor );
	// The entries of the scope, stale ones included until the scope's next wake step.
	uint32_t Count( const ZeltoClockScopeID_t &clockScope ) const;

	// The wake step of a frame pass: drops the scope's stale entries and the entries of instances that are gone,
	// and moves every entry whose instance's clock has reached its wake time into due, sorted by wake time (equal
	// times in insertion order).
	void TakeDueEntries( const ZeltoClockScopeID_t &clockScope, ZeltoDueWakeEntries_t &due );

	void RemoveEverything();
	~CZeltoAutoWakeList() { RemoveEverything(); }

private:
	struct Group_t;
	struct Slot_t
	{
		ZeltoWakeEntry_t m_Entry;
		uint64_t m_nSequence = 0;     // insertion order
		Group_t *m_pGroup = nullptr;
		int32_t m_nHeapIndex = -1;
		int32_t m_nNextOfCursor = -1; // the cursor's next entry; in the free list, the next free slot
	};
	// The entries of one instance in one scope; it goes with its last entry.
	struct Group_t
	{
		int32_t m_nScope = -1;
		int32_t m_nIndexInScope = -1;
		uint32_t m_nInstanceID = 0;
		CUtlVector<int32_t> m_Heap; // slot indices
	};
	struct Scope_t
	{
		~Scope_t();
		ZeltoClockScopeID_t m_ClockScope;
		CUtlVector<Group_t *> m_Groups;                     // owned
		CUtlHashTable<uint32_t, int32_t> m_GroupByInstance; // instance id -> index in m_Groups
		uint32_t m_nLive = 0;
		uint32_t m_nStale = 0; // retired entries the scope still counts until its next wake step
	};
	struct CursorChain_t
	{
		int32_t m_nFirst = -1;
		int32_t m_nLast = -1;
	};

	static uint64_t CursorKey( const ZeltoCursorHandle_t &hCursor )
	{
		return ( uint64_t( hCursor.m_nGraphInstanceID ) << 32 ) | uint32_t( hCursor.m_nCursorID );
	}
	bool Earlier( int32_t a, int32_t b ) const;
	void SiftUp( Group_t &group, int i );
	void SiftDown( Group_t &group, int i );
	// Takes the slot out of its group's heap (the scope no longer counts it as live); an emptied group is deleted.
	void HeapRemove( int32_t nSlot );
	int FindScope( const ZeltoClockScopeID_t &clockScope ) const;
	Group_t *FindOrAddGroup( const ZeltoClockScopeID_t &clockScope, uint32_t nInstanceID );
	// Takes the slot out of its cursor's chain (nPrevious: the chain entry before it, -1 at the head) and frees it.
	void Unlink( int iChain, int32_t nSlot, int32_t nPrevious );
	int32_t AllocateSlot();
	// Removes the entries of the handle's cursor with the handle's token (bSameToken) or with any other token (they
	// are retired: counted until the scope's next wake step).
	void RemoveOfCursor( const ZeltoCursorHandle_t &hCursor, bool bSameToken );
	// Removes a live entry from its heap and its chain.
	void RemoveSlot( int32_t nSlot );

	CUtlVectorFixedGrowable<Slot_t, 128> m_Slots;
	int32_t m_nFirstFree = -1;
	uint64_t m_nNextSequence = 0;
	CUtlVector<Scope_t *> m_Scopes; // owned; a scope stays once made (there are few clock scopes)
	CUtlHashTable<uint64_t, CursorChain_t> m_ByCursor; // (instance id, cursor id) -> its entries
};
