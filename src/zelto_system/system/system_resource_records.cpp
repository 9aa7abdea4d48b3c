// The system's per-resource records: creation, lookup, destruction and the reload bracket.
//
// Rules to keep:
//  - one record per resource id: a record asked for an id the map already holds is that record, so the record a
//    definition holds is always the map's (a failed load's record is taken over by the next load of the name);
//  - during a reload the snapshot list pairs with the instance list by position; an instance without a snapshot
//    (registered after the reload began) is skipped at the end.
#include "zelto_system/system/zelto_system.h"

#include "zelto_system/graphdef/graphdef.h"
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
	for ( int i = 0; i < pRecord->m_Instances.Count(); ++i )
	{
		// The instance saves its variables and cell states into its snapshot once instances take part in reloads.
		pRecord->m_Snapshots.AddToTail( ZeltoCreateSnapshotDocument() );
	}
	pRecord->m_nState = ZELTO_RESOURCE_RECORD_RELOADING;
}

void CZeltoSystem::EndGraphReload( const CResourceNameBuffer &name, ZeltoResourceRecord_t **ppNewRecord, IZeltoReloadListener *pListener )
{
	ZeltoResourceRecord_t *pRecord = CreateResourceRecord( name );
	if ( ppNewRecord )
		*ppNewRecord = pRecord;

	for ( int i = 0; i < pRecord->m_Instances.Count() && i < pRecord->m_Snapshots.Count(); ++i )
	{
		// The instance re-initialises from the new definition and restores its snapshot once instances take part
		// in reloads.
	}

	if ( pRecord->m_nUserObject )
		reinterpret_cast<IZeltoResourceUserObject *>( uintptr_t( pRecord->m_nUserObject ) )->OnResourceReloaded();

	ZeltoFreeResourceRecordSnapshots( pRecord );
	pRecord->m_nState = ZELTO_RESOURCE_RECORD_IDLE;
}
