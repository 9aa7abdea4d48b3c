// The instance registry: ids, lookup, iteration, and the registration of instances as they are initialised and
// shut down.
//
// Rules to keep:
//  - every operation on the instance map or the serial holds the system lock; the lock is recursive, so listeners,
//    debuggers and iteration callbacks may look instances up on the same thread;
//  - an id maps to the first instance registered under it and leaves the map only with that instance; the serial
//    never falls below an id in use, so a new id never names a live instance;
//  - RestoreGraphInstance takes the lock only for the id: the instance initialises itself unlocked.
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/interfaces/zelto_system_listeners.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/graph_instance_debugger.h"
#include "zelto_system/system/zelto_system.h"

namespace
{

bool IsTraceEnabled() { return LoggingSystem_IsChannelEnabled( ZeltoLogChannel(), LS_MESSAGE ); }

void TraceInstance( const char *pszWhat, const CBaseZeltoGraphInstance &instance )
{
	if ( !IsTraceEnabled() )
		return;
	CResourceNameBuffer name;
	instance.m_hDef.GetResourceName( name );
	LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE, "CZeltoSystem::%s( %s, %p )\n", pszWhat, name.Get(), static_cast<const void *>( &instance ) );
}

} // namespace

uint32_t CZeltoSystem::AllocateGraphInstanceID()
{
	CAutoLock lock( m_Lock );
	return ++m_nInstanceSerial;
}

CBaseZeltoGraphInstance *CZeltoSystem::GetGraphInstanceByID( uint32_t nInstanceID )
{
	if ( nInstanceID == 0 )
		return nullptr;
	CAutoLock lock( m_Lock );
	const int i = m_Instances.Find( nInstanceID );
	return i >= 0 ? m_Instances.Element( i ) : nullptr;
}

void CZeltoSystem::ForEachGraphInstance( ZeltoGraphInstanceCallback_t pfnCallback, void *pContext )
{
	Assert( pfnCallback );
	if ( !pfnCallback )
		return;
	CAutoLock lock( m_Lock );
	for ( int i = m_Instances.FirstIndex(); i >= 0; i = m_Instances.NextIndex( i ) )
		pfnCallback( m_Instances.Element( i ), pContext );
}

int CZeltoSystem::GetRegisteredInstanceCount()
{
	CAutoLock lock( m_Lock );
	return m_Instances.Count();
}

ZeltoResourceRecord_t *CZeltoSystem::FindInstanceRecord( const CBaseZeltoGraphInstance &instance ) const
{
	// Through the map by the resource's id, never through the definition's pointer: records go at Shutdown while
	// definitions and instances may still be there.
	return FindResourceRecord( instance.m_hDef );
}

void CZeltoSystem::Internal_InstanceCreated( CBaseZeltoGraphInstance *pInstance )
{
	if ( !pInstance )
		return;
	CAutoLock lock( m_Lock );
	TraceInstance( "Internal_InstanceCreated", *pInstance );

	// Id 0 names no instance anywhere: such an instance is given one rather than being lost under it.
	if ( pInstance->m_nInstanceID == 0 )
		pInstance->m_nInstanceID = ++m_nInstanceSerial;
	const uint32_t nID = pInstance->m_nInstanceID;
	const int i = m_Instances.Find( nID );
	if ( i < 0 )
		m_Instances.Insert( nID, pInstance );
	else if ( m_Instances.Element( i ) != pInstance )
	{
		CBufferStringN<256> description;
		pInstance->GetDescription( description );
		LoggingSystem_Log( ZeltoLogChannel(), LS_WARNING,
			"CZeltoSystem: instance id %u is taken by another instance; %s is not reachable by its id\n", nID, description.Get() );
	}
	// Ids of instances restored from elsewhere are never handed out again.
	if ( nID > m_nInstanceSerial )
		m_nInstanceSerial = nID;

	if ( ZeltoResourceRecord_t *pRecord = FindInstanceRecord( *pInstance ) )
		pRecord->m_Instances.AddToTail( pInstance );
	for ( IZeltoSystemListener *pListener : m_SystemListeners )
		pListener->OnGraphInstanceCreated( pInstance->m_hDef, pInstance );
}

void CZeltoSystem::Internal_InstanceDestroyed( CBaseZeltoGraphInstance *pInstance )
{
	if ( !pInstance )
		return;
	CAutoLock lock( m_Lock );
	TraceInstance( "Internal_InstanceDestroyed", *pInstance );

	if ( IZeltoGraphInstanceDebugger *pDebugger = pInstance->GetDebugger() )
		pDebugger->OnGraphInstanceDestroyed( pInstance );
	if ( ZeltoResourceRecord_t *pRecord = FindInstanceRecord( *pInstance ) )
	{
		const int nPosition = pRecord->m_Instances.Find( pInstance );
		if ( nPosition >= 0 )
		{
			pRecord->m_Instances.Remove( nPosition );
			// During a reload the snapshots pair with the instances by position.
			if ( nPosition < pRecord->m_Snapshots.Count() )
			{
				ZeltoFreeSnapshotDocument( pRecord->m_Snapshots[ nPosition ] );
				pRecord->m_Snapshots.Remove( nPosition );
			}
		}
	}
	for ( IZeltoSystemListener *pListener : m_SystemListeners )
		pListener->OnGraphInstanceDestroyed( pInstance->m_hDef, pInstance );
	m_FrameScheduler.GetScheduledHooks().RemoveHooksOfInstance( pInstance->m_nInstanceID );

	// A duplicate that goes away leaves the instance its id maps to in place, with the events queued for it. The
	// instance's own events go with it: an instance restored under its id later brings its saved ones again.
	const int i = m_Instances.Find( pInstance->m_nInstanceID );
	if ( i >= 0 && m_Instances.Element( i ) == pInstance )
	{
		m_Instances.Remove( pInstance->m_nInstanceID );
		m_FrameScheduler.RemoveInstanceEvents( pInstance->m_nInstanceID );
	}
}

bool CZeltoSystem::RestoreGraphInstance( CBaseZeltoGraphInstance *pInstance, const CStrongHandle &hDef, CZeltoGraphLoadContext *pLoadContext )
{
	if ( !pInstance || !pLoadContext || !hDef.GetResourceData() )
		return false;
	const uint32_t nID = AllocateGraphInstanceID();
	return pInstance->Init( hDef, pLoadContext, nID );
}

void CZeltoSystem::ShutDownRegisteredInstances()
{
	// A snapshot: each shutdown takes its instance out of the map.
	CUtlVector<CBaseZeltoGraphInstance *> instances;
	{
		CAutoLock lock( m_Lock );
		for ( int i = m_Instances.FirstIndex(); i >= 0; i = m_Instances.NextIndex( i ) )
			instances.AddToTail( m_Instances.Element( i ) );
	}
	for ( CBaseZeltoGraphInstance *pInstance : instances )
	{
		if ( pInstance->IsInitialized() || pInstance->IsRegisteredWithSystem() )
		{
			LoggingSystem_Log( ZeltoLogChannel(), LS_WARNING, "CZeltoSystem::Shutdown: instance %u is still alive; it is shut down now\n",
				pInstance->GetInstanceID() );
			pInstance->Shutdown( false );
		}
	}
}
