// Per-resource records: creation of snapshots and destruction of what a record owns.
#include "zelto_system/resource/resource_record.h"

ZeltoResourceRecord_t::~ZeltoResourceRecord_t()
{
	// A record freed without ZeltoDestroyResourceRecord still gives back what it owns.
	if ( m_nState != ZELTO_RESOURCE_RECORD_DESTROYED )
		ZeltoDestroyResourceRecord( this );
}

Orvane3 *ZeltoCreateSnapshotDocument()
{
	Orvane3 *pDocument = new Orvane3;
	pDocument->InitNull();
	pDocument->MakeEmptyTable();
	return pDocument;
}

void ZeltoFreeSnapshotDocument( Orvane3 *pDocument )
{
	if ( !pDocument )
		return;
	pDocument->ReleaseValue();
	delete pDocument;
}

void ZeltoFreeResourceRecordSnapshots( ZeltoResourceRecord_t *pRecord )
{
	for ( Orvane3 *pSnapshot : pRecord->m_Snapshots )
		ZeltoFreeSnapshotDocument( pSnapshot );
	pRecord->m_Snapshots.Purge();
}

void ZeltoDestroyResourceRecord( ZeltoResourceRecord_t *pRecord )
{
	if ( !pRecord )
		return;
	for ( int i = pRecord->m_Breakpoints.FirstIndex(); i >= 0; i = pRecord->m_Breakpoints.NextIndex( i ) )
		delete pRecord->m_Breakpoints.Element( i );
	pRecord->m_Breakpoints.Purge();
	ZeltoFreeResourceRecordSnapshots( pRecord );
	pRecord->m_nState = ZELTO_RESOURCE_RECORD_DESTROYED;
	pRecord->m_Instances.Purge();
	pRecord->m_Name.Purge();
}
