// The system's smaller services: listeners, the per-thread execution contexts, debugger attachment and the lookups
// over the domain scope registry.
//
// Rules to keep:
//  - listener lists keep duplicates and lose the first match on removal; the system owns no listener;
//  - these run on the thread that drives the system (the execution contexts are per thread anyway): no lock.
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/interfaces/zelto_system_listeners.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/graph_instance_debugger.h"
#include "zelto_system/system/zelto_system.h"

namespace
{

template <typename T> void RemoveFirst( CUtlVector<T *> &list, T *pItem )
{
	const int i = list.Find( pItem );
	if ( i >= 0 )
		list.Remove( i );
}

} // namespace

void CZeltoSystem::AddSystemListener( IZeltoSystemListener *pListener )
{
	if ( pListener )
		m_SystemListeners.AddToTail( pListener );
}

void CZeltoSystem::RemoveSystemListener( IZeltoSystemListener *pListener ) { RemoveFirst( m_SystemListeners, pListener ); }

void CZeltoSystem::AddCursorStateListener( IZeltoCursorStateListener *pListener )
{
	if ( pListener )
		m_CursorStateListeners.AddToTail( pListener );
}

void CZeltoSystem::RemoveCursorStateListener( IZeltoCursorStateListener *pListener ) { RemoveFirst( m_CursorStateListeners, pListener ); }

void CZeltoSystem::OnCursorDestroyed( CZeltoExecCursor *pCursor )
{
	m_FrameScheduler.OnCursorDestroyed( pCursor );
	// A copy: a listener may add or remove listeners.
	CUtlVector<IZeltoCursorStateListener *> listeners;
	listeners.AddMultipleToTail( m_CursorStateListeners.Count(), m_CursorStateListeners.Base() );
	for ( IZeltoCursorStateListener *pListener : listeners )
		pListener->OnCursorDestroyed( pCursor );
}

IZeltoExecLog *CZeltoSystem::GetCurrentExecutionContext() { return ZeltoGetCurrentExecLog(); }

uint32_t CZeltoSystem::PushExecutionContext( IZeltoExecLog *pContext, IZeltoExecLog **ppPrevious )
{
	return ZeltoPushExecutionContext( pContext, ppPrevious );
}

void CZeltoSystem::PopExecutionContext( IZeltoExecLog *pContext, IZeltoExecLog *pPrevious ) { ZeltoPopExecutionContext( pContext, pPrevious ); }

void CZeltoSystem::SetGraphInstanceDebugger( CBaseZeltoGraphInstance *pInstance, IZeltoGraphInstanceDebugger *pDebugger )
{
	if ( !pInstance )
		return;
	if ( IZeltoGraphInstanceDebugger *pOld = pInstance->GetDebugger() )
		pOld->OnDetached( pInstance, pDebugger );
	pInstance->SetDebugger( pDebugger );
	if ( pDebugger )
		pDebugger->OnAttached( pInstance );
}

void CZeltoSystem::NotifyBreakpointsChanged( const CStrongHandle &hResource )
{
	for ( IZeltoSystemListener *pListener : m_SystemListeners )
		pListener->OnBreakpointsChanged( hResource );
}

bool CZeltoSystem::AnyListenerRequestsDebugging()
{
	for ( IZeltoSystemListener *pListener : m_SystemListeners )
	{
		if ( pListener->RequestsDebugging() )
			return true;
	}
	return false;
}

bool CZeltoSystem::IsDomainInScope( const char *pszDomainName, int32_t nScopeIndex )
{
	const CZeltoDomainScopeLoader *pLoader = ZeltoFindDomainLoader( m_DomainScopeRegistry.data(), pszDomainName );
	return !pLoader || pLoader->GetScopeIndex() == nScopeIndex;
}

CBaseZeltoGraphInstance *CZeltoSystem::CreateDomainInstance( const char *pszDomainName )
{
	CZeltoDomainScopeLoader *pLoader = ZeltoFindDomainLoader( m_DomainScopeRegistry.data(), pszDomainName );
	return pLoader ? pLoader->CreateDomainInstance( pszDomainName ) : nullptr;
}

void CZeltoSystem::DispatchEventToDomainInstances( const ZeltoSymbol_t &domain, const ZeltoSymbol_t &eventName, CZeltoArgumentFrame *pArguments )
{
	// Handlers may create or destroy instances: each record's list is walked as a copy, and an instance is fired
	// only while it is still registered.
	for ( int r = m_ResourceRecords.FirstIndex(); r >= 0; r = m_ResourceRecords.NextIndex( r ) )
	{
		CUtlVector<uint32_t> ids;
		for ( CBaseZeltoGraphInstance *pInstance : m_ResourceRecords.Element( r )->m_Instances )
			ids.AddToTail( pInstance->GetInstanceID() );
		for ( uint32_t nID : ids )
		{
			CBaseZeltoGraphInstance *pInstance = GetGraphInstanceByID( nID );
			if ( pInstance && pInstance->IsDomain( domain, false ) )
				pInstance->FireEventHandler( eventName, pArguments );
		}
	}
}
