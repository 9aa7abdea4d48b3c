// The system's per-resource records: creation, lookup, destruction, the instances of a resource and the reload
// bracket that carries them across a new definition.
//
// Rules to keep:
//  - one record per resource id: a record asked for an id the map already holds is that record, so the record a
//    definition holds is always the map's (a failed load's record is taken over by the next load of the name);
//  - during a reload the snapshot list pairs with the instance list by position; an instance without a snapshot
//    (registered after the reload began) is skipped at the end.
#include "zelto_system/system/zelto_system.h"

#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/interfaces/zelto_system_listeners.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/system/engine_interfaces.h"

ZeltoResourceRecord_t *CZeltoSystem::CreateResourceRecord( const CResourceNameBuffer &name )
{
	if ( ZeltoResourceRecord_t *pExisting = FindResourceRecord( name.m_nNameHash ) )
		return pExisting;

	ZeltoResourceRecord_t *pRecord = new ZeltoResourceRecord_t;
	pRecord->m_Name.Set( name.Get() );
	pRecord->m_nResourceId = name.m_nNameHash;
	pRecord->m_nResourceType = name.m_nTypeCode;
	if ( !name.IsEmpty() && name.m_nTypeCode == ZeltoResourceTypeCode && g_pResourceService )
		pRecord->m_hResource.AssignBinding( g_pResourceService->FindResource( name.Get() ) );
	m_ResourceRecords.Insert( pRecord->m_nResourceId, pRecord );
	return pRecord;
}

ZeltoResourceRecord_t *CZeltoSystem::FindResourceRecord( uint64_t nResourceId ) const
{
	int i = m_ResourceRecords.Find( nResourceId );
	return i >= 0 ? m_ResourceRecords.Element( i ) : nullptr;
}

ZeltoResourceRecord_t *CZeltoSystem::FindResourceRecord( const CStrongHandle &hResource ) const
{
	if ( hResource.IsNull() )
		return nullptr;
	CResourceNameBuffer name;
	hResource.GetResourceName( name );
	return FindResourceRecord( name.m_nNameHash );
}

void CZeltoSystem::SetResourceUserValue( const CStrongHandle &hResource, uint64_t nValue )
{
	if ( ZeltoResourceRecord_t *pRecord = FindResourceRecord( hResource ) )
		pRecord->m_nUserObject = nValue;
}

uint64_t CZeltoSystem::GetResourceUserValue( const CStrongHandle &hResource )
{
	const ZeltoResourceRecord_t *pRecord = FindResourceRecord( hResource );
	return pRecord ? pRecord->m_nUserObject : 0;
}

namespace
{

// A definition that still holds the record forgets it: definitions may outlive the records (the system's Shutdown
// frees every record, whatever is still loaded).
void ForgetRecordInDefinition( ZeltoResourceRecord_t *pRecord )
{
	ResourceBinding_t *pBinding = pRecord->m_hResource.GetBinding();
	CZeltoGraphDef *pDef = pBinding ? static_cast<CZeltoGraphDef *>( pBinding->m_pData ) : nullptr;
	if ( pDef && pDef->m_pResourceRecord == pRecord )
		pDef->m_pResourceRecord = nullptr;
}

} // namespace

void CZeltoSystem::DestroyResourceRecord( ZeltoResourceRecord_t *pRecord )
{
	if ( !pRecord )
		return;
	ForgetRecordInDefinition( pRecord );
	if ( FindResourceRecord( pRecord->m_nResourceId ) == pRecord )
		m_ResourceRecords.Remove( pRecord->m_nResourceId );
	ZeltoDestroyResourceRecord( pRecord );
	delete pRecord;
}

void CZeltoSystem::DestroyAllResourceRecords()
{
	for ( int i = m_ResourceRecords.FirstIndex(); i >= 0; i = m_ResourceRecords.NextIndex( i ) )
	{
		ZeltoResourceRecord_t *pRecord = m_ResourceRecords.Element( i );
		ForgetRecordInDefinition( pRecord );
		ZeltoDestroyResourceRecord( pRecord );
		delete pRecord;
	}
	m_ResourceRecords.Purge();
}

void CZeltoSystem::GetGraphInstancesOfResource( const CStrongHandle &hResource, CUtlVector<CBaseZeltoGraphInstance *> &instances )
{
	if ( const ZeltoResourceRecord_t *pRecord = FindResourceRecord( hResource ) )
		instances.AddMultipleToTail( pRecord->m_Instances.Count(), pRecord->m_Instances.Base() );
}

void CZeltoSystem::BeginGraphReload( const CResourceNameBuffer &name, ZeltoResourceRecord_t **ppLiveRecord )
{
	ZeltoResourceRecord_t *pRecord = ppLiveRecord ? *ppLiveRecord : nullptr;
	if ( pRecord )
		*ppLiveRecord = nullptr;
	else
		pRecord = CreateResourceRecord( name );

	// A reload already in progress keeps the snapshots it took.
	if ( pRecord->m_nState == ZELTO_RESOURCE_RECORD_RELOADING )
		return;

	ZeltoFreeResourceRecordSnapshots( pRecord );
	pRecord->m_Snapshots.SetCount( pRecord->m_Instances.Count() );
	for ( Orvane3 *&pSnapshot : pRecord->m_Snapshots )
		pSnapshot = nullptr;
	// An instance's shutdown may reach host code (cursor-state listeners, its debugger) that destroys instances: the
	// registry then takes the instance and its place in the snapshots out together, so the walk stays paired.
	for ( int i = 0; i < pRecord->m_Instances.Count() && i < pRecord->m_Snapshots.Count(); )
	{
		CBaseZeltoGraphInstance *pInstance = pRecord->m_Instances[ i ];
		Orvane3 *pSnapshot = ZeltoCreateSnapshotDocument();
		pInstance->StartGraphReload( pSnapshot );
		const int nAt = pRecord->m_Instances.Find( pInstance );
		if ( nAt >= 0 && nAt < pRecord->m_Snapshots.Count() )
		{
			pRecord->m_Snapshots[ nAt ] = pSnapshot;
			i = nAt + 1;
			// The snapshot carries the instance's queued events; they are queued again from it.
			m_FrameScheduler.RemoveInstanceEvents( pInstance->GetInstanceID() );
		}
		else
			ZeltoFreeSnapshotDocument( pSnapshot );
	}
	pRecord->m_nState = ZELTO_RESOURCE_RECORD_RELOADING;
}

void CZeltoSystem::EndGraphReload( const CResourceNameBuffer &name, ZeltoResourceRecord_t **ppNewRecord, IZeltoReloadListener *pListener )
{
	ZeltoResourceRecord_t *pRecord = CreateResourceRecord( name );
	if ( ppNewRecord )
		*ppNewRecord = pRecord;

	// An instance that registered after the reload began has no snapshot and keeps what it has. The snapshot being
	// read leaves its place first, so nothing the rebuild reaches can free it under the reader.
	for ( int i = 0; i < pRecord->m_Instances.Count() && i < pRecord->m_Snapshots.Count(); )
	{
		CBaseZeltoGraphInstance *pInstance = pRecord->m_Instances[ i ];
		Orvane3 *pSnapshot = pRecord->m_Snapshots[ i ];
		pRecord->m_Snapshots[ i ] = nullptr;
		if ( pSnapshot )
			pInstance->EndGraphReload( pSnapshot, pListener );
		ZeltoFreeSnapshotDocument( pSnapshot );
		const int nAt = pRecord->m_Instances.Find( pInstance );
		if ( nAt >= 0 )
			i = nAt + 1;
	}

	if ( pRecord->m_nUserObject )
		reinterpret_cast<IZeltoResourceUserObject *>( uintptr_t( pRecord->m_nUserObject ) )->OnResourceReloaded();

	ZeltoFreeResourceRecordSnapshots( pRecord );
	pRecord->m_nState = ZELTO_RESOURCE_RECORD_IDLE;

	// A listener may add or remove listeners, or destroy instances: each hears of the record as it stood.
	const CStrongHandle hResource = pRecord->m_hResource;
	CUtlVector<CBaseZeltoGraphInstance *> instances;
	instances.AddMultipleToTail( pRecord->m_Instances.Count(), pRecord->m_Instances.Base() );
	CUtlVector<IZeltoSystemListener *> listeners;
	listeners.AddMultipleToTail( m_SystemListeners.Count(), m_SystemListeners.Base() );
	for ( IZeltoSystemListener *pSystemListener : listeners )
		pSystemListener->OnGraphReloaded( hResource, instances.Base(), instances.Count() );
}

void CZeltoSystem::CreateTestGraphResource( CZeltoGraphDef *pDef, CStrongHandle &hResource )
{
	hResource.Release();
	if ( !pDef )
		return;
	CResourceNameBuffer name;
	name.m_Name.Format( "__test_graph_%d.vzelto", m_nTestGraphCount++ );
	if ( !FixupResourceName( name, ZeltoResourceTypeCode ) || name.IsEmpty() || name.m_nTypeCode != ZeltoResourceTypeCode || !g_pResourceService )
		return;
	ResourceBinding_t *pBinding = g_pResourceService->AddManualResource( name.Get(), pDef );
	if ( !pBinding )
		return;
	hResource.AssignBinding( pBinding );
	pDef->m_pResourceBinding = pBinding;
	pDef->m_pResourceRecord = CreateResourceRecord( name );
}

bool CZeltoSystem::ReplaceGraphDefinition( const CStrongHandle &hResource, CZeltoGraphDef *pNewDef, IZeltoReloadListener *pListener )
{
	// A null handle has no binding to swap into, and a null definition would leave the instances nothing to run.
	ResourceBinding_t *pBinding = hResource.GetBinding();
	if ( !pBinding || !pNewDef )
		return false;

	CZeltoGraphDef *pOldDef = static_cast<CZeltoGraphDef *>( pBinding->m_pData );
	CResourceNameBuffer name;
	hResource.GetResourceName( name );
	BeginGraphReload( name, pOldDef ? &pOldDef->m_pResourceRecord : nullptr );
	if ( pListener )
		pListener->OnBeforeDefinitionSwap( hResource );
	pBinding->m_pData = pNewDef;
	pNewDef->m_pResourceBinding = pBinding;
	EndGraphReload( name, &pNewDef->m_pResourceRecord, pListener );
	// The definition that was live is nobody's now (unless it was handed in again).
	if ( pOldDef && pOldDef != pNewDef )
		m_TypeManager.Deallocate( pBinding, pOldDef );
	return true;
}
