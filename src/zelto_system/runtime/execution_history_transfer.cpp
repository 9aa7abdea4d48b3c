// The execution history in documents: the reflected records of entries and descriptions, the enum of the entry
// marks, and the history itself, a reflected record with its vector of entries and its two maps of descriptions.
//
// Rules to keep:
//  - a map is written as a table whose member names are its keys in decimal text, in ascending key order; it is read
//    from such a table or from an array of {key, value} tables, after the map was emptied (the owned-record kinds);
//  - a null entry or description pointer is written as null and read back from null as a null pointer;
//  - with a save filter, empty texts, unset names and empty vectors are left out (the record kinds' rule).
#include <cstdlib>

#include "foundation/documents/ov3_member_protocol.h"
#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_transfer.h"
#include "zelto_system/graphdef/record_classes.h"
#include "zelto_system/runtime/execution_history.h"
#include "zelto_system/values/record_members.h"
#include "zelto_system/values/reflected_class.h"
#include "zelto_system/values/schema_vector_glue.h"

namespace
{

// The entry's marks: a number (the flag bits), described as the flags enum.
template <typename V> struct HistoryFlagsKind : ZeltoMemberKindBase
{
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types ) { return types.Enum( "EZeltoGraphExecutionHistoryFlag" ); }
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, uint32_t nFlags )
	{
		context.AddMember( name )->SetUInt64( nFlags, OV3_SUBTYPE_UINT32 );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, uint32_t &nFlags ) { nFlags = node.GetUInt32Checked( &context, 0 ); }
};

// Cursor ids: an array of 32-bit integers, left out empty under a save filter.
template <typename V> struct CursorIDVectorKind : ZeltoMemberKindBase
{
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types )
	{
		return ZeltoSchemaVectorType<CUtlVector<int32_t>>( types, types.Builtin( SCHEMA_BUILTIN_INT32 ), &ZeltoSchemaVectorAccessor<CUtlVector<int32_t>> );
	}
	static bool IsEmpty( const CUtlVector<int32_t> &ids ) { return ids.Count() == 0; }
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const CUtlVector<int32_t> &ids )
	{
		Orvane3 *pArray = ZeltoAddMemberArray( context, name, ids.Count(), sizeof( int32_t ) );
		for ( int i = 0; i < ids.Count(); ++i )
			pArray->GetArrayElement( i )->SetInt32( ids[ i ] );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, CUtlVector<int32_t> &ids )
	{
		const int nCount = node.IsArray() ? node.GetArrayCount() : 0;
		ids.SetCount( nCount );
		for ( int i = 0; i < nCount; ++i )
			ids[ i ] = const_cast<Orvane3 &>( node ).GetArrayElement( i )->GetInt32Checked( &context );
	}
};

const SchemaMetadataEntry_t kNoFlagsMetadata[] = { { "MPropertySuppressEnumerator", nullptr }, { "MEnumeratorIsNotAFlag", nullptr } };
const SchemaEnumeratorInfo_t kFlagEnumerators[] = {
	{ "NO_FLAGS", NO_FLAGS, 2, kNoFlagsMetadata },
	{ "CURSOR_ADD_TAG", CURSOR_ADD_TAG, 0, nullptr },
	{ "CURSOR_REMOVE_TAG", CURSOR_REMOVE_TAG, 0, nullptr },
	{ "CURSOR_RETIRED", CURSOR_RETIRED, 0, nullptr },
	{ "REQUIREMENT_PASS", REQUIREMENT_PASS, 0, nullptr },
	{ "REQUIREMENT_FAIL", REQUIREMENT_FAIL, 0, nullptr },
};

} // namespace

SchemaEnumInfo_t g_SchemaEnum_EZeltoGraphExecutionHistoryFlag = { nullptr, "EZeltoGraphExecutionHistoryFlag",
	uint8_t( sizeof( EZeltoGraphExecutionHistoryFlag ) ), uint8_t( alignof( EZeltoGraphExecutionHistoryFlag ) ), SCHEMA_ENUM_FLAG_FLAGS_ENUM,
	uint16_t( sizeof( kFlagEnumerators ) / sizeof( kFlagEnumerators[ 0 ] ) ), kFlagEnumerators, 0, nullptr, nullptr };

template <> struct ZeltoReflection<ZeltoGraphExecutionHistoryEntry_t> : ZeltoRecordReflection<ZeltoGraphExecutionHistoryEntry_t>
{
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER( nCursorID ), ZELTO_MEMBER( nEditorID ), ZELTO_MEMBER( flExecTime ), ZELTO_MEMBER_AS( unFlags, HistoryFlagsKind ),
			ZELTO_MEMBER( tagName ) };
	}
};

template <> struct ZeltoReflection<ZeltoGraphExecutionHistoryNodeDesc_t> : ZeltoRecordReflection<ZeltoGraphExecutionHistoryNodeDesc_t>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( strCellDesc ), ZELTO_MEMBER( strBindingName ) }; }
};

template <> struct ZeltoReflection<ZeltoGraphExecutionHistoryCursorDesc_t> : ZeltoRecordReflection<ZeltoGraphExecutionHistoryCursorDesc_t>
{
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER_AS( vecAncestorCursorIDs, CursorIDVectorKind ), ZELTO_MEMBER( nSpawnNodeID ), ZELTO_MEMBER( nRetiredAtNodeID ),
			ZELTO_MEMBER( flLastReferenced ), ZELTO_MEMBER( nLastValidEntryIdx ), ZELTO_MEMBER( bWasAnObservableComputation ) };
	}
};

ZELTO_DEFINE_REFLECTED_RECORD( ZeltoGraphExecutionHistoryEntry_t )
ZELTO_DEFINE_REFLECTED_RECORD( ZeltoGraphExecutionHistoryNodeDesc_t )
ZELTO_DEFINE_REFLECTED_RECORD( ZeltoGraphExecutionHistoryCursorDesc_t )

namespace
{

// The owner's id: an unsigned node of the 32-bit subtype; the field is a builtin u32 (the instance id type is not
// described on its own).
template <typename V> struct InstanceIDKind : ZeltoMemberKindBase
{
	static constexpr int32_t kBuiltin = SCHEMA_BUILTIN_UINT32;
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, uint32_t nID )
	{
		context.AddMember( name )->SetUInt64( nID, OV3_SUBTYPE_UINT32 );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, uint32_t &nID ) { nID = node.GetUInt32Checked( &context, 0 ); }
};

// Entries and descriptions are made through their schema classes (a missing class is reported to the context).
template <typename T> struct HistoryRecordMaker
{
	static T *Make( COV3TransferLoadContext &context ) { return ZeltoCreateRecord<T>( context, ZeltoSchemaClassOf<T>::kInfo.m_pszName ); }
};
template <typename V> using HistoryEntriesKind = ZeltoOwnedRecordVectorKind<V, HistoryRecordMaker>;
template <typename V> using HistoryDescMapKind = ZeltoOwnedRecordMapKind<V, HistoryRecordMaker>;

} // namespace

template <> struct ZeltoReflection<CZeltoGraphExecutionHistory> : ZeltoRecordReflection<CZeltoGraphExecutionHistory>
{
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER_AS( m_nInstanceID, InstanceIDKind ), ZELTO_MEMBER( m_strFileName ), ZELTO_MEMBER_AS( m_vecHistory, HistoryEntriesKind ),
			ZELTO_MEMBER_AS( m_mapCellDesc, HistoryDescMapKind ), ZELTO_MEMBER_AS( m_mapCursorDesc, HistoryDescMapKind ) };
	}
};

ZELTO_DEFINE_REFLECTED_RECORD( CZeltoGraphExecutionHistory )
