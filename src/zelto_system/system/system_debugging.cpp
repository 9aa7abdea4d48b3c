// The system's debugging services: the breakpoints kept in the per-resource records and the execution histories
// of the registered instances.
//
// Rules to keep:
//  - a record holds at most one breakpoint per editor node id, and removal takes only the very breakpoint the record
//    holds for that id; every creation and removal tells the system listeners;
//  - the walks over all instances (clear all, print) hold the system lock; the rest runs on the driving thread.
#include "kovo0/stringparse.h"
#include "kovo0/strtools.h"
#include "zelto_system/interfaces/zelto_system_listeners.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/execution_history.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/system/zelto_system.h"

// Finds the record by the hash of the binding's resource name, not by comparing binding pointers.
// A null binding, an empty name and an unknown resource all give null.
ZeltoResourceRecord_t *CZeltoSystem::FindBindingRecord( const ResourceBinding_t *pBinding ) const
{
	if ( !pBinding )
		return nullptr;
	CResourceNameBuffer name;
	CStrongHandle::GetBindingResourceName( pBinding, name );
	return name.IsEmpty() ? nullptr : FindResourceRecord( name.m_nNameHash );
}

ZeltoBreakpoint_t *CZeltoSystem::FindBindingBreakpoint( const ResourceBinding_t *pBinding, uint32_t nNodeID ) const
{
	const ZeltoResourceRecord_t *pRecord = FindBindingRecord( pBinding );
	const int i = pRecord ? pRecord->m_Breakpoints.Find( nNodeID ) : -1;
	return i >= 0 ? pRecord->m_Breakpoints.Element( i ) : nullptr;
}

// Returns the existing breakpoint for the node or creates one. Null means the resource has no
// record; pbCreated is then left unwritten, so test the result before reading it. The record's map
// keeps the breakpoint, and the caller only borrows it.
ZeltoBreakpoint_t *CZeltoSystem::FindOrAddBreakpoint( const CStrongHandle &hResource, uint32_t nNodeID, bool *pbCreated )
{
	ZeltoResourceRecord_t *pRecord = FindBindingRecord( hResource.GetBinding() );
	if ( !pRecord )
		return nullptr;
	const int i = pRecord->m_Breakpoints.Find( nNodeID );
	if ( i >= 0 )
	{
		if ( pbCreated )
			*pbCreated = false;
		return pRecord->m_Breakpoints.Element( i );
	}
	ZeltoBreakpoint_t *pBreakpoint = new ZeltoBreakpoint_t;
	pBreakpoint->m_nEditorNodeID = nNodeID;
	pBreakpoint->m_hResource.Assign( pRecord->m_hResource );
	// Inserted before the listeners are told, so one that asks for the resource's breakpoints
	// finds the new one.
	pRecord->m_Breakpoints.Insert( nNodeID, pBreakpoint );
	NotifyBreakpointsChanged( pRecord->m_hResource );
	if ( pbCreated )
		*pbCreated = true;
	return pBreakpoint;
}

// The node id is read from pBreakpoint before the record is compared with it, so the pointer must
// still be alive. One the record doesn't hold is left alone, without a notification.
void CZeltoSystem::RemoveBreakpoint( const CStrongHandle &hResource, ZeltoBreakpoint_t *pBreakpoint )
{
	ZeltoResourceRecord_t *pRecord = FindBindingRecord( hResource.GetBinding() );
	if ( !pRecord || !pBreakpoint )
		return;
	const int i = pRecord->m_Breakpoints.Find( pBreakpoint->m_nEditorNodeID );
	if ( i < 0 || pRecord->m_Breakpoints.Element( i ) != pBreakpoint )
		return;
	// The map entry goes first because its key is read from the breakpoint, which the next line
	// deletes. Listeners hear of it when both are gone.
	pRecord->m_Breakpoints.Remove( pBreakpoint->m_nEditorNodeID );
	delete pBreakpoint;
	NotifyBreakpointsChanged( pRecord->m_hResource );
}

// Appends to the caller's vector without emptying it. The pointers stay the record's and end with
// RemoveBreakpoint.
void CZeltoSystem::GetBreakpoints( const CStrongHandle &hResource, CUtlVector<ZeltoBreakpoint_t *> &breakpoints )
{
	const ZeltoResourceRecord_t *pRecord = FindBindingRecord( hResource.GetBinding() );
	if ( !pRecord )
		return;
	for ( int i = pRecord->m_Breakpoints.FirstIndex(); i >= 0; i = pRecord->m_Breakpoints.NextIndex( i ) )
		breakpoints.AddToTail( pRecord->m_Breakpoints.Element( i ) );
}

void CZeltoSystem::ClearAllExecutionHistory()
{
	CAutoLock lock( m_Lock );
	for ( int i = m_Instances.FirstIndex(); i >= 0; i = m_Instances.NextIndex( i ) )
	{
		if ( CZeltoGraphExecutionHistory *pHistory = m_Instances.Element( i )->GetExecutionHistory() )
			pHistory->Clear();
	}
}

void CZeltoSystem::ClearExecutionHistory( uint32_t nInstanceID )
{
	if ( CZeltoGraphExecutionHistory *pHistory = GetExecutionHistory( nInstanceID ) )
		pHistory->Clear();
}

// The lookup holds the system lock only until it returns, so the history may be used only as long
// as its instance lives. Id 0 and unknown ids give null.
CZeltoGraphExecutionHistory *CZeltoSystem::GetExecutionHistory( uint32_t nInstanceID )
{
	CBaseZeltoGraphInstance *pInstance = GetGraphInstanceByID( nInstanceID );
	return pInstance ? pInstance->GetExecutionHistory() : nullptr;
}

// Text is tried as an instance id first, then as part of a graph name; null prints every history.
// With "12", instance 12 is printed alone if it has a history, otherwise the graphs whose file
// name contains "12" are.
void CZeltoSystem::PrintExecutionHistory( const char *pszText )
{
	CAutoLock lock( m_Lock );
	if ( pszText )
	{
		const int nID = V_atoi( pszText );
		if ( nID != 0 )
		{
			if ( const CZeltoGraphExecutionHistory *pHistory = GetExecutionHistory( uint32_t( nID ) ) )
			{
				pHistory->Print();
				return;
			}
		}
	}
	for ( int i = m_Instances.FirstIndex(); i >= 0; i = m_Instances.NextIndex( i ) )
	{
		const CZeltoGraphExecutionHistory *pHistory = m_Instances.Element( i )->GetExecutionHistory();
		if ( !pHistory )
			continue;
		if ( pszText )
		{
			// The graph name: the base file name of the definition resource.
			const char *pszFile = pHistory->m_strFileName.Get();
			const char *pszSlash = strrchr( pszFile, '/' );
			// Only the part after the last slash is searched, ignoring case: "npc" doesn't match
			// "graphs/npc/guard", but "Guard" does.
			if ( !V_stristr_fast( pszSlash ? pszSlash + 1 : pszFile, pszText ) )
				continue;
		}
		pHistory->Print();
	}
}

// Records only while the cursor's instance has a debugger attached; a null cursor or one without
// an instance is ignored.
void CZeltoSystem::RecordExecutionHistory( CZeltoExecCursor *pCursor, uint16_t nCode, int32_t nFlowNodeID )
{
	CBaseZeltoGraphInstance *pInstance = pCursor ? pCursor->GetGraphInstance() : nullptr;
	if ( pInstance && pInstance->GetDebugger() )
		pInstance->GetExecutionHistory()->RecordInstruction( pCursor, nCode, nFlowNodeID );
}
