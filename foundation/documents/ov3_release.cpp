// Releasing what a document value owns: texts, blobs, packed blocks, element and member nodes, container storage.
//
// Rules to keep:
//  - full mode frees children one by one (COV3Arena::FreeNode) and gives storage back where it came from: pool
//    slots to their clusters, linear-buffer blocks reset in place, heap blocks freed;
//  - teardown mode (COV3Arena::Purge only) touches no other node and no pool: it frees only what lives on a heap
//    block of its own (owned texts, blobs, packed blocks, heap-block storage records) and the hash index; the purge
//    steps free what pool slots and linear-buffer blocks still hold;
//  - every free leaves the freed pointer cleared, so no later step can free it again.
#include "foundation/documents/ov3_arena.h"
#include "foundation/documents/ov3_array.h"
#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_table.h"
#include "kovo0/memalloc.h"

void Orvane3::ReleaseValue( uint32_t nMode )
{
	ReleaseContent( nMode );
	if ( nMode == OV3_RELEASE_FULL )
		SetNullBits();
}

void Orvane3::ReleaseContent( uint32_t nMode )
{
	const uint8_t nType = GetType();
	switch ( nType )
	{
	case OV3_TYPE_STRING:
	case OV3_TYPE_BLOB:
		MemAlloc_FreeFunc( PayloadPointer<void>() );
		m_nPayload = 0;
		return;
	case OV3_TYPE_BLOB_EXTERNAL:
		if ( OV3ExternalBlob_t *pRecord = PayloadPointer<OV3ExternalBlob_t>() )
		{
			if ( pRecord->m_bOwnsBytes )
				MemAlloc_FreeFunc( pRecord->m_pBytes );
			MemAlloc_FreeFunc( pRecord );
		}
		m_nPayload = 0;
		return;
	case OV3_TYPE_ARRAY:
		ReleaseArrayStorage( nMode );
		return;
	case OV3_TYPE_TABLE:
		ReleaseTableStorage( nMode );
		return;
	default:
		break;
	}
	if ( const OV3PackedKind_t *pKind = OV3GetPackedKind( nType ) )
	{
		if ( !pKind->m_bInPayload && OwnsStorage() && m_nPayload )
			MemAlloc_FreeFunc( PayloadPointer<void>() );
		m_nPayload = 0;
		SetOwnsStorage( false );
		SetPackedCount( 0 );
	}
}

void Orvane3::ReleaseArrayStorage( uint32_t nMode )
{
	COV3Array *pArray = PayloadPointer<COV3Array>();
	if ( pArray )
	{
		if ( nMode == OV3_RELEASE_FULL )
		{
			Orvane3 **ppElements = pArray->Elements();
			for ( int32_t i = 0; i < pArray->m_nCount; ++i )
				COV3Arena::FreeNode( this, ppElements[ i ] );
			pArray->m_nCount = 0;
		}
		COV3Arena *pArena = IsFreeStanding() ? nullptr : GetArena();
		if ( !OwnsStorage() )
		{
			// Someone else's storage: only its heap element array goes.
			pArray->FreeHeapElements();
		}
		else if ( pArena )
		{
			if ( pArena->LinearArrayBuffer().Contains( pArray ) )
			{
				if ( nMode == OV3_RELEASE_FULL )
				{
					pArray->FreeHeapElements();
					pArray->m_nCount = 0;
				}
			}
			else if ( pArray->m_nSlotIndex >= 0 )
			{
				if ( nMode == OV3_RELEASE_FULL )
				{
					pArray->FreeHeapElements();
					pArray->m_nCount = 0;
					pArena->ReturnStorageSlot( OV3_CLUSTER_ARRAYS, pArray, pArray->m_nSlotIndex );
				}
			}
			else
			{
				pArray->FreeHeapElements();
				MemAlloc_FreeFunc( pArray );
			}
		}
		else
		{
			pArray->FreeHeapElements();
			MemAlloc_FreeFunc( pArray );
		}
	}
	SetOwnsStorage( false );
	m_nPayload = 0;
}

void Orvane3::ReleaseTableStorage( uint32_t nMode )
{
	COV3Table *pTable = PayloadPointer<COV3Table>();
	if ( pTable )
	{
		COV3Arena *pArena = IsFreeStanding() ? nullptr : GetArena();
		const bool bOwnedNames = !pArena;
		Orvane3 **ppNodes = pTable->Nodes();
		uint64_t *pNames = pTable->NameWords();
		const uint8_t *pFlags = pTable->NameFlags();
		// Teardown of a pooled table has nothing to do per member: its nodes and interned names die with the arena.
		const uint32_t nVisit = nMode == OV3_RELEASE_FULL || bOwnedNames ? pTable->m_nCount : 0;
		for ( uint32_t i = 0; i < nVisit; ++i )
		{
			if ( nMode == OV3_RELEASE_FULL )
				COV3Arena::FreeNode( this, ppNodes[ i ] );
			if ( bOwnedNames && pFlags[ i ] == 0 )
			{
				MemAlloc_FreeFunc( reinterpret_cast<void *>( pNames[ i ] ) );
				pNames[ i ] = 0;
			}
		}
		pTable->FreeHashIndex();
		pTable->m_nCount = 0;

		if ( !OwnsStorage() )
		{
			pTable->FreeHeapMembers();
		}
		else if ( pArena )
		{
			if ( pArena->LinearTableBuffer().Contains( pTable ) )
			{
				if ( nMode == OV3_RELEASE_FULL )
					pTable->Free();
			}
			else if ( pTable->m_nPoolIndex >= 0 )
			{
				if ( nMode == OV3_RELEASE_FULL )
				{
					pTable->Free();
					pArena->ReturnStorageSlot( OV3_CLUSTER_TABLES, pTable, pTable->m_nPoolIndex );
				}
			}
			else
			{
				pTable->Free();
				MemAlloc_FreeFunc( pTable );
			}
		}
		else
		{
			pTable->Free();
			MemAlloc_FreeFunc( pTable );
		}
	}
	SetOwnsStorage( false );
	m_nPayload = 0;
}
