// The definition to and from its document: the fourteen members in table order, each array member an array of record
// tables (pointer tables may hold null elements), cells as class tables.
//
//   m_DomainIdentifier, m_DomainSubType, m_ParentMapName, m_ParentXmlName      texts
//   m_Chunks, m_Cells, m_Vars, m_PublicOutputs, m_InvokeBindings, m_CallInfos,  arrays
//   m_Constants, m_DomainValues, m_BlackboardReferences, m_OutputConnections
//
// Rules to keep here:
//  - one position hint runs through the fourteen members, so a document in table order is read without searching;
//  - every array is sized once; its elements are loaded with their index on the member path, and a failed element
//    leaves a null entry (pointer tables) or a record at its defaults (value tables), never a stop: one pass reports
//    every error;
//  - record objects are made only through their own class in the module's type scope, and only when that class may
//    be instantiated; the lookups are kept once they succeed;
//  - the tables addressed by 16-bit instruction fields (constants, domain values, blackboard references) hold at most
//    32767 records: a longer array fails the load.
#include <cstring>

#include "foundation/documents/ov3_member_protocol.h"
#include "foundation/documents/ov3_transfer.h"
#include "kovo0/utlscratchmemory.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/cell_resolution.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/graphdef/graphdef_cells.h"
#include "zelto_system/graphdef/record_classes.h"
#include "zelto_system/graphdef/record_transfer.h"
#include "zelto_system/values/schema_glue.h"

namespace
{

constexpr COV3MemberName kDomainIdentifier = OV3_MEMBER_NAME( "m_DomainIdentifier" );
constexpr COV3MemberName kDomainSubType = OV3_MEMBER_NAME( "m_DomainSubType" );
constexpr COV3MemberName kParentMapName = OV3_MEMBER_NAME( "m_ParentMapName" );
constexpr COV3MemberName kParentXmlName = OV3_MEMBER_NAME( "m_ParentXmlName" );
constexpr COV3MemberName kChunks = OV3_MEMBER_NAME( "m_Chunks" );
constexpr COV3MemberName kCells = OV3_MEMBER_NAME( "m_Cells" );
constexpr COV3MemberName kVars = OV3_MEMBER_NAME( "m_Vars" );
constexpr COV3MemberName kPublicOutputs = OV3_MEMBER_NAME( "m_PublicOutputs" );
constexpr COV3MemberName kInvokeBindings = OV3_MEMBER_NAME( "m_InvokeBindings" );
constexpr COV3MemberName kCallInfos = OV3_MEMBER_NAME( "m_CallInfos" );
constexpr COV3MemberName kConstants = OV3_MEMBER_NAME( "m_Constants" );
constexpr COV3MemberName kDomainValues = OV3_MEMBER_NAME( "m_DomainValues" );
constexpr COV3MemberName kBlackboardReferences = OV3_MEMBER_NAME( "m_BlackboardReferences" );
constexpr COV3MemberName kOutputConnections = OV3_MEMBER_NAME( "m_OutputConnections" );

// Records a 16-bit instruction field can address.
constexpr int kMaxShortIndexedRecords = 32767;

// ---- Tables ----

// Sizes a table being loaded to nCount entries, once: with the context's scratch pool its storage becomes a block of
// the pool (16-byte aligned, growable, not owned) holding the entries it keeps; otherwise it grows as it always does.
template <typename T> void SizeLoadedTable( COV3TransferLoadContext &context, CUtlVector<T> &table, int nCount )
{
	if ( table.Count() > nCount )
		table.SetCount( nCount );
	CUtlScratchMemoryPool *pPool = context.m_pScratchPool;
	const uint64_t nBytes = uint64_t( nCount ) * sizeof( T );
	if ( pPool && nCount > 0 && nBytes <= UINT32_MAX )
	{
		if ( T *pBlock = static_cast<T *>( pPool->AllocAligned( size_t( nBytes ), 16 ) ) )
		{
			// Table entries move bytewise; the old block, when owned, is freed by taking the new one.
			if ( table.Count() > 0 )
				memcpy( static_cast<void *>( pBlock ), static_cast<const void *>( table.Base() ), size_t( table.Count() ) * sizeof( T ) );
			table.Memory().SetGrowableExternalBuffer( pBlock, nCount );
		}
	}
	table.SetCount( nCount );
}

// Reads an array member into a table: the document's member, else the class defaults' (or the null node, which gives
// an empty table); nothing when the context keeps absent members. A member that is no array gives an empty table.
// loadElement( element node or null, i ) runs with "[i]" on the path.
template <typename T, typename LoadElement>
void LoadTable( COV3RecordLoader &load, const COV3MemberName &name, CUtlVector<T> &table, int nMaxCount, LoadElement &&loadElement )
{
	COV3TransferLoadContext &context = load.Context();
	bool bFound = false;
	Orvane3 *pArray = OV3FindMemberOrDefault( context, name, load.Hint(), load.Defaults(), bFound );
	if ( !pArray )
		return;
	int nCount = pArray->IsArray() ? pArray->GetArrayCount() : 0;
	if ( nCount > nMaxCount )
	{
		context.ReportError( "The array holds %d records; at most %d can be addressed", nCount, nMaxCount );
		nCount = nMaxCount;
	}
	SizeLoadedTable( context, table, nCount );
	for ( int i = 0; i < nCount; ++i )
	{
		context.PushArrayIndex( i );
		loadElement( pArray->GetArrayElement( i ), i );
		context.PopPath();
	}
	if ( bFound )
		context.PopPath();
}

// A table of owned records: a null element is a null entry; any other element a new record loaded from it.
template <typename T> void LoadRecordTable( COV3RecordLoader &load, const COV3MemberName &name, CUtlVector<T *> &table, const char *pszClassName )
{
	COV3TransferLoadContext &context = load.Context();
	LoadTable( load, name, table, UTL_MEMORY_MAX_ELEMENTS, [ & ]( Orvane3 *pElement, int i ) {
		if ( table[ i ] )
		{
			ZeltoSchemaDeleteObject( table[ i ] );
			table[ i ] = nullptr;
		}
		if ( !pElement || pElement->IsNull() )
			return;
		T *pRecord = ZeltoCreateRecord<T>( context, pszClassName );
		if ( !pRecord )
			return;
		table[ i ] = pRecord;
		OV3LoadNested( context, pElement, *pRecord, []( T &record, COV3TransferLoadContext &ctx ) { record.LoadFromOV3( ctx ); } );
	} );
}

// A table of records held by value: each element read into its record (a null element leaves the defaults).
template <typename T> void LoadValueTable( COV3RecordLoader &load, const COV3MemberName &name, CUtlVector<T> &table, int nMaxCount )
{
	COV3TransferLoadContext &context = load.Context();
	LoadTable( load, name, table, nMaxCount, [ & ]( Orvane3 *pElement, int i ) {
		OV3LoadNested( context, pElement ? pElement : &Orvane3::GlobalNull, table[ i ],
			[]( T &record, COV3TransferLoadContext &ctx ) { record.LoadFromOV3( ctx ); } );
	} );
}

// ---- Saving ----

// Adds an array member of nCount elements and the scratch bytes loading it will need; null when a save filter
// leaves it out (it does so for an empty table).
Orvane3 *AddArrayMember( COV3RecordSaver &save, const COV3MemberName &name, int nCount, size_t nElementSize )
{
	if ( !save.Allows( nCount == 0 ) )
		return nullptr;
	COV3TransferSaveContext &context = save.Context();
	Orvane3 *pArray = context.AddMember( name );
	context.AddScratchBytes( ( uint64_t( nCount ) * nElementSize + 15 ) & ~uint64_t( 15 ) );
	pArray->SetArrayCount( nCount );
	return pArray;
}

template <typename T> void SaveRecordTable( COV3RecordSaver &save, const COV3MemberName &name, const CUtlVector<T *> &table )
{
	Orvane3 *pArray = AddArrayMember( save, name, table.Count(), sizeof( T * ) );
	for ( int i = 0; pArray && i < table.Count(); ++i )
		OV3SaveNested( save.Context(), table[ i ], pArray->GetArrayElement( i ), OV3PrepareEmptyTable, &T::SaveToOV3 );
}

template <typename T> void SaveValueTable( COV3RecordSaver &save, const COV3MemberName &name, const CUtlVector<T> &table )
{
	Orvane3 *pArray = AddArrayMember( save, name, table.Count(), sizeof( T ) );
	for ( int i = 0; pArray && i < table.Count(); ++i )
		OV3SaveNested( save.Context(), &table[ i ], pArray->GetArrayElement( i ), OV3PrepareEmptyTable, &T::SaveToOV3 );
}

} // namespace

void CZeltoGraphDef::LoadFromOV3( COV3TransferLoadContext &context )
{
	COV3RecordLoader load( context, CZeltoGraphDef::GetOV3ClassDefaults() );
	load.Member( kDomainIdentifier, m_DomainIdentifier, &ZeltoConvertSymbol );
	load.Member( kDomainSubType, m_DomainSubType, &ZeltoConvertFullType );
	load.Member( kParentMapName, m_ParentMapName, &ZeltoConvertSymbol );
	load.Member( kParentXmlName, m_ParentXmlName, &ZeltoConvertSymbol );
	LoadRecordTable( load, kChunks, m_Chunks, "CZelto_Chunk" );
	LoadTable( load, kCells, m_Cells, UTL_MEMORY_MAX_ELEMENTS,
		[ & ]( Orvane3 *pElement, int i ) { LoadPolymorphicCellFromOV3( context, &m_Cells[ i ], pElement ); } );
	LoadValueTable( load, kVars, m_Vars, UTL_MEMORY_MAX_ELEMENTS );
	LoadValueTable( load, kPublicOutputs, m_PublicOutputs, UTL_MEMORY_MAX_ELEMENTS );
	LoadRecordTable( load, kInvokeBindings, m_InvokeBindings, "CZelto_InvokeBinding" );
	LoadRecordTable( load, kCallInfos, m_CallInfos, "CZelto_CallInfo" );
	LoadValueTable( load, kConstants, m_Constants, kMaxShortIndexedRecords );
	LoadValueTable( load, kDomainValues, m_DomainValues, kMaxShortIndexedRecords );
	LoadValueTable( load, kBlackboardReferences, m_BlackboardReferences, kMaxShortIndexedRecords );
	LoadRecordTable( load, kOutputConnections, m_OutputConnections, "CZelto_OutputConnection" );
	// Also after errors: its own reports join the others.
	PostLoad( context );
}

void CZeltoGraphDef::SaveToOV3( COV3TransferSaveContext &context ) const
{
	COV3RecordSaver save( context );
	ZeltoAddMemberSymbol( save.Context(), kDomainIdentifier, m_DomainIdentifier );
	if ( save.Allows() )
		ZeltoSaveFullTypeToOV3( context, &m_DomainSubType, context.AddMember( kDomainSubType ) );
	ZeltoAddMemberSymbol( save.Context(), kParentMapName, m_ParentMapName );
	ZeltoAddMemberSymbol( save.Context(), kParentXmlName, m_ParentXmlName );
	SaveRecordTable( save, kChunks, m_Chunks );
	if ( Orvane3 *pCells = AddArrayMember( save, kCells, m_Cells.Count(), sizeof( CZeltoCell_Base * ) ) )
	{
		for ( int i = 0; i < m_Cells.Count(); ++i )
			SavePolymorphicCellToOV3( context, pCells->GetArrayElement( i ), m_Cells[ i ] );
	}
	SaveValueTable( save, kVars, m_Vars );
	SaveValueTable( save, kPublicOutputs, m_PublicOutputs );
	SaveRecordTable( save, kInvokeBindings, m_InvokeBindings );
	SaveRecordTable( save, kCallInfos, m_CallInfos );
	SaveValueTable( save, kConstants, m_Constants );
	SaveValueTable( save, kDomainValues, m_DomainValues );
	SaveValueTable( save, kBlackboardReferences, m_BlackboardReferences );
	SaveRecordTable( save, kOutputConnections, m_OutputConnections );
}

const COV3ClassDefaults &CZeltoGraphDef::GetOV3ClassDefaults() { return OV3GetClassDefaults<CZeltoGraphDef>(); }
