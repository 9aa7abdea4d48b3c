// The definition's members (reflected: schema description and documents): the fourteen members in table order,
// each array member an array of record tables (pointer tables may hold null elements), cells as class tables.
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
#include "zelto_system/values/reflected_class.h"

namespace
{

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

// A table of the definition: an array of one table per entry. Loading sizes the table once from the array (a member
// that is no array gives an empty table; a longer array than the entries can address fails the load), then runs
// loadElement( element node, i ) with "[i]" on the path.
template <typename Table, int nMaxCount> struct TableKind : ZeltoMemberKindBase
{
	typedef typename ZeltoSchemaVectorTraits<Table>::Element_t Element_t;

	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types ) { return ZeltoSchemaFieldVectorType<Table>( types ); }
	static bool IsEmpty( const Table &table ) { return table.Count() == 0; }

	template <typename SaveElement>
	static void WriteTable( COV3TransferSaveContext &context, const COV3MemberName &name, const Table &table, SaveElement &&saveElement )
	{
		Orvane3 *pArray = ZeltoAddMemberArray( context, name, table.Count(), sizeof( Element_t ) );
		for ( int i = 0; i < table.Count(); ++i )
			saveElement( pArray->GetArrayElement( i ), table[ i ] );
	}

	template <typename LoadElement> static void ReadTable( COV3TransferLoadContext &context, const Orvane3 &node, Table &table, LoadElement &&loadElement )
	{
		Orvane3 *pArray = const_cast<Orvane3 *>( &node );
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
	}
};

// Records held by value: each element read into its record (a null element leaves the defaults).
template <typename Table, int nMaxCount = UTL_MEMORY_MAX_ELEMENTS> struct ValueTableKind : TableKind<Table, nMaxCount>
{
	typedef TableKind<Table, nMaxCount> Base_t;
	typedef typename Base_t::Element_t Element_t;

	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const Table &table )
	{
		Base_t::WriteTable( context, name, table, [ & ]( Orvane3 *pElement, const Element_t &record ) {
			OV3SaveNested( context, &record, pElement, OV3PrepareEmptyTable, &Element_t::SaveToOV3 );
		} );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, Table &table )
	{
		Base_t::ReadTable( context, node, table, [ & ]( Orvane3 *pElement, int i ) {
			OV3LoadNested( context, pElement ? pElement : &Orvane3::GlobalNull, table[ i ], &Element_t::LoadFromOV3 );
		} );
	}
};
template <typename Table> using ShortIndexedTableKind = ValueTableKind<Table, kMaxShortIndexedRecords>;

// Owned records: a null element is a null entry; any other element a new record (made through its class) loaded
// from it.
template <typename Table> struct RecordTableKind : TableKind<Table, UTL_MEMORY_MAX_ELEMENTS>
{
	typedef TableKind<Table, UTL_MEMORY_MAX_ELEMENTS> Base_t;
	typedef std::remove_pointer_t<typename Base_t::Element_t> Record_t;

	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const Table &table )
	{
		Base_t::WriteTable( context, name, table, [ & ]( Orvane3 *pElement, const Record_t *pRecord ) {
			OV3SaveNested( context, pRecord, pElement, OV3PrepareEmptyTable, &Record_t::SaveToOV3 );
		} );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, Table &table )
	{
		Base_t::ReadTable( context, node, table, [ & ]( Orvane3 *pElement, int i ) {
			if ( table[ i ] )
			{
				ZeltoSchemaDeleteObject( table[ i ] );
				table[ i ] = nullptr;
			}
			if ( !pElement || pElement->IsNull() )
				return;
			Record_t *pRecord = ZeltoCreateRecord<Record_t>( context, ZeltoSchemaClassOf<Record_t>::kInfo.m_pszName );
			if ( !pRecord )
				return;
			table[ i ] = pRecord;
			OV3LoadNested( context, pElement, *pRecord, &Record_t::LoadFromOV3 );
		} );
	}
};

// Cells: class tables, each cell made through the class its "_class" names.
template <typename Table> struct CellTableKind : TableKind<Table, UTL_MEMORY_MAX_ELEMENTS>
{
	typedef TableKind<Table, UTL_MEMORY_MAX_ELEMENTS> Base_t;

	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const Table &cells )
	{
		Base_t::WriteTable( context, name, cells,
			[ & ]( Orvane3 *pElement, const CZeltoCell_Base *pCell ) { SavePolymorphicCellToOV3( context, pElement, pCell ); } );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, Table &cells )
	{
		Base_t::ReadTable( context, node, cells, [ & ]( Orvane3 *pElement, int i ) { LoadPolymorphicCellFromOV3( context, &cells[ i ], pElement ); } );
	}
};

} // namespace

template <> struct ZeltoReflection<CZeltoGraphDef> : ZeltoRecordReflection<CZeltoGraphDef>
{
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER( m_DomainIdentifier ), ZELTO_MEMBER( m_DomainSubType ), ZELTO_MEMBER( m_ParentMapName ),
			ZELTO_MEMBER( m_ParentXmlName ), ZELTO_MEMBER_AS( m_Chunks, RecordTableKind ), ZELTO_MEMBER_AS( m_Cells, CellTableKind ),
			ZELTO_MEMBER_AS( m_Vars, ValueTableKind ), ZELTO_MEMBER_AS( m_PublicOutputs, ValueTableKind ),
			ZELTO_MEMBER_AS( m_InvokeBindings, RecordTableKind ), ZELTO_MEMBER_AS( m_CallInfos, RecordTableKind ),
			ZELTO_MEMBER_AS( m_Constants, ShortIndexedTableKind ), ZELTO_MEMBER_AS( m_DomainValues, ShortIndexedTableKind ),
			ZELTO_MEMBER_AS( m_BlackboardReferences, ShortIndexedTableKind ), ZELTO_MEMBER_AS( m_OutputConnections, RecordTableKind ) };
	}

	// Also after errors: its own reports join the others.
	static void AfterLoad( CZeltoGraphDef &definition, COV3TransferLoadContext &context ) { definition.PostLoad( context ); }
};

ZELTO_DEFINE_REFLECTED_RECORD( CZeltoGraphDef )
