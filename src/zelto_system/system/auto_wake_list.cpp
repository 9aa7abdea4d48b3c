// The auto-wake list: per-instance heaps of wake entries, and a per-cursor chain for the lookups by handle.
//
// Rules to keep:
//  - a slot is in exactly one of: a group's heap and its cursor's chain (a live entry), or the free list;
//  - a scope's live count is the size of its groups' heaps; its stale count only falls at its wake step;
//  - nothing here runs graph code: the list may be changed by whatever the caller runs between two of its calls.
#include "zelto_system/system/auto_wake_list.h"

#include <algorithm>
#include <cmath>

#include "kovo0/dbg.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/runtime_services.h"

namespace
{

// NaN times sort after every other time (and are never due).
bool TimeBefore( float a, float b )
{
	if ( std::isnan( a ) )
		return false;
	return std::isnan( b ) || a < b;
}

} // namespace

bool CZeltoAutoWakeList::Earlier( int32_t a, int32_t b ) const
{
	const Slot_t &sa = m_Slots[ a ];
	const Slot_t &sb = m_Slots[ b ];
	if ( TimeBefore( sa.m_Entry.m_flWakeTime, sb.m_Entry.m_flWakeTime ) )
		return true;
	if ( TimeBefore( sb.m_Entry.m_flWakeTime, sa.m_Entry.m_flWakeTime ) )
		return false;
	return sa.m_nSequence < sb.m_nSequence;
}

void CZeltoAutoWakeList::SiftUp( Group_t &group, int i )
{
	CUtlVector<int32_t> &heap = group.m_Heap;
	const int32_t nSlot = heap[ i ];
	while ( i > 0 )
	{
		const int nParent = ( i - 1 ) / 2;
		if ( !Earlier( nSlot, heap[ nParent ] ) )
			break;
		heap[ i ] = heap[ nParent ];
		m_Slots[ heap[ i ] ].m_nHeapIndex = i;
		i = nParent;
	}
	heap[ i ] = nSlot;
	m_Slots[ nSlot ].m_nHeapIndex = i;
}

void CZeltoAutoWakeList::SiftDown( Group_t &group, int i )
{
	CUtlVector<int32_t> &heap = group.m_Heap;
	const int n = heap.Count();
	const int32_t nSlot = heap[ i ];
	for ( ;; )
	{
		int nChild = 2 * i + 1;
		if ( nChild >= n )
			break;
		if ( nChild + 1 < n && Earlier( heap[ nChild + 1 ], heap[ nChild ] ) )
			++nChild;
		if ( !Earlier( heap[ nChild ], nSlot ) )
			break;
		heap[ i ] = heap[ nChild ];
		m_Slots[ heap[ i ] ].m_nHeapIndex = i;
		i = nChild;
	}
	heap[ i ] = nSlot;
	m_Slots[ nSlot ].m_nHeapIndex = i;
}

void CZeltoAutoWakeList::HeapRemove( int32_t nSlot )
{
	Slot_t &slot = m_Slots[ nSlot ];
	Assert( slot.m_pGroup );
	Group_t &group = *slot.m_pGroup;
	CUtlVector<int32_t> &heap = group.m_Heap;
	const int i = slot.m_nHeapIndex;
	Assert( i >= 0 && i < heap.Count() && heap[ i ] == nSlot );
	const int nLast = heap.Count() - 1;
	const int32_t nMoved = heap[ nLast ];
	heap.Remove( nLast );
	if ( i != nLast )
	{
		// The last entry fills the hole and moves to where it belongs, down or up.
		heap[ i ] = nMoved;
		m_Slots[ nMoved ].m_nHeapIndex = i;
		SiftDown( group, i );
		SiftUp( group, m_Slots[ nMoved ].m_nHeapIndex );
	}
	slot.m_nHeapIndex = -1;
	slot.m_pGroup = nullptr;
	Assert( group.m_nScope >= 0 && group.m_nScope < m_Scopes.Count() );
	Scope_t &scope = *m_Scopes[ group.m_nScope ];
	--scope.m_nLive;
	if ( heap.IsEmpty() )
	{
		// The scope's last group fills the hole: instances come and go, their groups must not pile up.
		const int g = group.m_nIndexInScope;
		Assert( g >= 0 && g < scope.m_Groups.Count() && scope.m_Groups[ g ] == &group );
		scope.m_GroupByInstance.Remove( group.m_nInstanceID );
		Group_t *pLast = scope.m_Groups.Tail();
		scope.m_Groups[ g ] = pLast;
		pLast->m_nIndexInScope = g;
		scope.m_Groups.Remove( scope.m_Groups.Count() - 1 );
		if ( pLast != &group )
			scope.m_GroupByInstance.Element( scope.m_GroupByInstance.Find( pLast->m_nInstanceID ) ) = g;
		delete &group;
	}
}

CZeltoAutoWakeList::Scope_t::~Scope_t()
{
	for ( Group_t *pGroup : m_Groups )
		delete pGroup;
}

int CZeltoAutoWakeList::FindScope( const ZeltoClockScopeID_t &clockScope ) const
{
	for ( int i = 0; i < m_Scopes.Count(); ++i )
	{
		if ( ZeltoIsSameClockScope( m_Scopes[ i ]->m_ClockScope, clockScope ) )
			return i;
	}
	return -1;
}

CZeltoAutoWakeList::Group_t *CZeltoAutoWakeList::FindOrAddGroup( const ZeltoClockScopeID_t &clockScope, uint32_t nInstanceID )
{
	int iScope = FindScope( clockScope );
	if ( iScope < 0 )
	{
		Scope_t *pScope = new Scope_t;
		pScope->m_ClockScope = clockScope;
		iScope = m_Scopes.AddToTail( pScope );
	}
	Scope_t &scope = *m_Scopes[ iScope ];
	const int iFound = scope.m_GroupByInstance.Find( nInstanceID );
	if ( iFound >= 0 )
		return scope.m_Groups[ scope.m_GroupByInstance.Element( iFound ) ];
	Group_t *pGroup = new Group_t;
	pGroup->m_nScope = iScope;
	pGroup->m_nInstanceID = nInstanceID;
	pGroup->m_nIndexInScope = scope.m_Groups.AddToTail( pGroup );
	scope.m_GroupByInstance.Insert( nInstanceID, pGroup->m_nIndexInScope );
	return pGroup;
}

int32_t CZeltoAutoWakeList::AllocateSlot()
{
	if ( m_nFirstFree >= 0 )
	{
		const int32_t nSlot = m_nFirstFree;
		m_nFirstFree = m_Slots[ nSlot ].m_nNextOfCursor;
		m_Slots[ nSlot ] = Slot_t();
		return nSlot;
	}
	return m_Slots.AddToTail();
}

void CZeltoAutoWakeList::Add( const ZeltoWakeEntry_t &entry )
{
	const int32_t nSlot = AllocateSlot();
	Slot_t &slot = m_Slots[ nSlot ];
	slot.m_Entry = entry;
	slot.m_nSequence = m_nNextSequence++;
	slot.m_pGroup = FindOrAddGroup( entry.m_ClockScopeID, entry.m_hCursor.m_nGraphInstanceID );

	Group_t &group = *slot.m_pGroup;
	const int i = group.m_Heap.AddToTail( nSlot );
	SiftUp( group, i );
	++m_Scopes[ group.m_nScope ]->m_nLive;

	const int iChain = m_ByCursor.Insert( CursorKey( entry.m_hCursor ) );
	CursorChain_t &chain = m_ByCursor.Element( iChain );
	if ( chain.m_nLast >= 0 )
		m_Slots[ chain.m_nLast ].m_nNextOfCursor = nSlot;
	else
		chain.m_nFirst = nSlot;
	chain.m_nLast = nSlot;
}

bool CZeltoAutoWakeList::GetWakeTime( const ZeltoCursorHandle_t &hCursor, float &flWakeTime ) const
{
	const int iChain = m_ByCursor.Find( CursorKey( hCursor ) );
	if ( iChain < 0 )
		return false;
	for ( int32_t n = m_ByCursor.Element( iChain ).m_nFirst; n >= 0; n = m_Slots[ n ].m_nNextOfCursor )
	{
		if ( m_Slots[ n ].m_Entry.m_hCursor == hCursor )
		{
			flWakeTime = m_Slots[ n ].m_Entry.m_flWakeTime;
			return true;
		}
	}
	return false;
}

void CZeltoAutoWakeList::Unlink( int iChain, int32_t nSlot, int32_t nPrevious )
{
	CursorChain_t &chain = m_ByCursor.Element( iChain );
	const int32_t nNext = m_Slots[ nSlot ].m_nNextOfCursor;
	if ( nPrevious >= 0 )
		m_Slots[ nPrevious ].m_nNextOfCursor = nNext;
	else
		chain.m_nFirst = nNext;
	if ( chain.m_nLast == nSlot )
		chain.m_nLast = nPrevious;
	const bool bChainEmpty = chain.m_nFirst < 0;
	const uint64_t nKey = m_ByCursor.Key( iChain );

	m_Slots[ nSlot ].m_nNextOfCursor = m_nFirstFree;
	m_nFirstFree = nSlot;
	if ( bChainEmpty )
		m_ByCursor.Remove( nKey );
}

void CZeltoAutoWakeList::RemoveFirst( const ZeltoCursorHandle_t &hCursor )
{
	const int iChain = m_ByCursor.Find( CursorKey( hCursor ) );
	if ( iChain < 0 )
		return;
	int32_t nPrevious = -1;
	for ( int32_t n = m_ByCursor.Element( iChain ).m_nFirst; n >= 0; nPrevious = n, n = m_Slots[ n ].m_nNextOfCursor )
	{
		if ( m_Slots[ n ].m_Entry.m_hCursor == hCursor )
		{
			HeapRemove( n );
			Unlink( iChain, n, nPrevious );
			return;
		}
	}
}

void CZeltoAutoWakeList::RemoveAll( const ZeltoCursorHandle_t &hCursor )
{
	RemoveOfCursor( hCursor, true );
}

void CZeltoAutoWakeList::RetireOtherTokens( const ZeltoCursorHandle_t &hCursor )
{
	RemoveOfCursor( hCursor, false );
}

void CZeltoAutoWakeList::RemoveOfCursor( const ZeltoCursorHandle_t &hCursor, bool bSameToken )
{
	const int iChain = m_ByCursor.Find( CursorKey( hCursor ) );
	if ( iChain < 0 )
		return;
	int32_t nPrevious = -1;
	int32_t n = m_ByCursor.Element( iChain ).m_nFirst;
	while ( n >= 0 )
	{
		const int32_t nNext = m_Slots[ n ].m_nNextOfCursor;
		if ( ( m_Slots[ n ].m_Entry.m_hCursor.m_nYieldToken == hCursor.m_nYieldToken ) == bSameToken )
		{
			const bool bLast = nNext < 0 && nPrevious < 0;
			const int iScope = m_Slots[ n ].m_pGroup->m_nScope;
			HeapRemove( n );
			if ( !bSameToken )
				++m_Scopes[ iScope ]->m_nStale; // retired: still counted until the scope's next wake step
			Unlink( iChain, n, nPrevious );
			if ( bLast )
				return; // the chain went with its last entry
		}
		else
		{
			nPrevious = n;
		}
		n = nNext;
	}
}

void CZeltoAutoWakeList::RemoveSlot( int32_t nSlot )
{
	const int iChain = m_ByCursor.Find( CursorKey( m_Slots[ nSlot ].m_Entry.m_hCursor ) );
	Assert( iChain >= 0 );
	int32_t nPrevious = -1;
	for ( int32_t n = m_ByCursor.Element( iChain ).m_nFirst; n != nSlot; n = m_Slots[ n ].m_nNextOfCursor )
	{
		Assert( n >= 0 );
		nPrevious = n;
	}
	HeapRemove( nSlot );
	Unlink( iChain, nSlot, nPrevious );
}

uint32_t CZeltoAutoWakeList::Count( const ZeltoClockScopeID_t &clockScope ) const
{
	const int iScope = FindScope( clockScope );
	return iScope < 0 ? 0 : m_Scopes[ iScope ]->m_nLive + m_Scopes[ iScope ]->m_nStale;
}

void CZeltoAutoWakeList::TakeDueEntries( const ZeltoClockScopeID_t &clockScope, ZeltoDueWakeEntries_t &due )
{
	const int iScope = FindScope( clockScope );
	if ( iScope < 0 )
		return;
	m_Scopes[ iScope ]->m_nStale = 0;

	struct Due_t
	{
		float m_flWakeTime;
		uint64_t m_nSequence;
		ZeltoWakeEntry_t m_Entry;
	};
	CUtlVectorFixedGrowable<Due_t, 8> taken;
	// Downward: a group that loses its last entry is replaced by the scope's last group, which was looked at.
	Scope_t &scope = *m_Scopes[ iScope ];
	for ( int g = scope.m_Groups.Count() - 1; g >= 0; --g )
	{
		Group_t *pGroup = scope.m_Groups[ g ];
		CBaseZeltoGraphInstance *pInstance = ZeltoRuntimeServices()->GetGraphInstanceByID( pGroup->m_nInstanceID );
		float flNow = 0.0f;
		ZeltoSymbol_t instanceScope;
		if ( pInstance )
			pInstance->GetTime( flNow, instanceScope );
		for ( ;; )
		{
			// Entries in a heap are of cursors still in the yield they name (a cursor's entries leave with its yield,
			// or retire when its resume takes a new token); the wake resolves each handle once more before use.
			const int32_t nSlot = pGroup->m_Heap[ 0 ];
			const ZeltoWakeEntry_t entry = m_Slots[ nSlot ].m_Entry;
			if ( pInstance && !( flNow >= entry.m_flWakeTime ) )
				break;
			if ( pInstance )
				taken.AddToTail( Due_t{ entry.m_flWakeTime, m_Slots[ nSlot ].m_nSequence, entry } );
			const bool bLastOfGroup = pGroup->m_Heap.Count() == 1;
			RemoveSlot( nSlot );
			if ( bLastOfGroup )
				break; // the group went with it
		}
	}

	std::sort( taken.begin(), taken.end(), []( const Due_t &a, const Due_t &b ) {
		return a.m_flWakeTime < b.m_flWakeTime || ( a.m_flWakeTime == b.m_flWakeTime && a.m_nSequence < b.m_nSequence );
	} );
	for ( const Due_t &d : taken )
		due.AddToTail( d.m_Entry );
}

void CZeltoAutoWakeList::RemoveEverything()
{
	for ( Scope_t *pScope : m_Scopes )
		delete pScope;
	m_Scopes.Purge();
	m_ByCursor.Purge();
	m_Slots.Purge();
	m_nFirstFree = -1;
}
