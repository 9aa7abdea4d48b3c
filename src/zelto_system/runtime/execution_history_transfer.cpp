// The execution history in documents: the reflected records of entries and descriptions, the enum of the entry
// marks, and the history's own writer and reader with its two maps.
//
// Rules to keep:
//  - a map is written as a table whose member names are its keys in decimal text, in ascending key order; it is read
//    from such a table or from an array of {key, value} tables, after the map was emptied;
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

constexpr COV3MemberName kInstanceID = OV3_MEMBER_NAME( "m_nInstanceID" );
constexpr COV3MemberName kFileName = OV3_MEMBER_NAME( "m_strFileName" );
constexpr COV3MemberName kHistory = OV3_MEMBER_NAME( "m_vecHistory" );
constexpr COV3MemberName kCellDescs = OV3_MEMBER_NAME( "m_mapCellDesc" );
constexpr COV3MemberName kCursorDescs = OV3_MEMBER_NAME( "m_mapCursorDesc" );
constexpr COV3MemberName kKey = OV3_MEMBER_NAME( "key" );
constexpr COV3MemberName kValue = OV3_MEMBER_NAME( "value" );

bool SaveAllows( const COV3TransferSaveContext &context ) { return !context.GetSaveFilter() || OV3MemberFilterAllowsSave( context.GetSaveFilter() ); }

template <typename Desc> void SaveMap( COV3TransferSaveContext &context, const COV3MemberName &name, const CUtlMap<int32_t, Desc *> &map )
{
	Orvane3 *pTable = context.AddMember( name );
	pTable->MakeEmptyTable();
	for ( int i = map.FirstInorder(); i != map.InvalidIndex(); i = map.NextInorder( i ) )
	{
		char szKey[ 16 ];
		snprintf( szKey, sizeof( szKey ), "%d", map.Key( i ) );
		Orvane3 *pMember = pTable->InsertMember( COV3MemberName::FromText( szKey ) );
		if ( pMember )
			OV3SaveNested( context, map.Element( i ), pMember, OV3PrepareEmptyTable, &Desc::SaveToOV3 );
	}
	if ( pTable->GetMemberCount() != map.Count() )
		context.ReportError( "Only wrote %d (of %d) values when saving map!", pTable->GetMemberCount(), map.Count() );
}

template <typename Desc> void PurgeMap( CUtlMap<int32_t, Desc *> &map )
{
	for ( int i = map.FirstInorder(); i != map.InvalidIndex(); i = map.NextInorder( i ) )
		delete map.Element( i );
	map.RemoveAll();
}

// A description read from a node: null from null, else a new one through its class (null when that fails).
template <typename Desc> Desc *LoadDesc( COV3TransferLoadContext &context, Orvane3 *pNode, const char *pszClassName )
{
	if ( !pNode || pNode->IsNull() )
		return nullptr;
	Desc *pDesc = ZeltoCreateRecord<Desc>( context, pszClassName );
	if ( pDesc )
		OV3LoadNested( context, pNode, *pDesc, &Desc::LoadFromOV3 );
	return pDesc;
}

template <typename Desc>
void LoadMap( COV3TransferLoadContext &context, const Orvane3 *pNode, CUtlMap<int32_t, Desc *> &map, const char *pszClassName )
{
	PurgeMap( map );
	if ( !pNode )
		return;
	if ( pNode->IsArray() )
	{
		for ( int i = 0; i < pNode->GetArrayCount(); ++i )
		{
			const Orvane3 *pPair = const_cast<Orvane3 *>( pNode )->GetArrayElement( i );
			if ( !pPair || !pPair->IsTable() )
				continue;
			context.PushArrayIndex( i );
			context.PushPathText( OV3_PATH_MAP_KEY );
			const Orvane3 *pKey = pPair->FindMember( kKey );
			const int32_t nKey = pKey ? pKey->GetInt32Checked( &context ) : 0;
			context.PopPath();
			context.PushPathText( OV3_PATH_MAP_VALUE );
			Desc *pDesc = LoadDesc<Desc>( context, pPair->FindMember( kValue ), pszClassName );
			context.PopPath();
			context.PopPath();
			if ( map.Find( nKey ) != map.InvalidIndex() )
				delete pDesc; // a key read twice keeps its first value
			else
				map.Insert( nKey, pDesc );
		}
		return;
	}
	for ( int i = 0; i < pNode->GetMemberCount(); ++i )
	{
		context.PushPathText( OV3_PATH_MAP_KEY );
		char *pEnd = nullptr;
		const char *pszKey = pNode->GetMemberNameText( i );
		const long nKey = strtol( pszKey, &pEnd, 10 );
		const bool bKey = pEnd != pszKey && *pEnd == '\0' && nKey >= INT32_MIN && nKey <= INT32_MAX;
		if ( !bKey )
			context.ReportError( "Map key '%s' is not a decimal integer", pszKey );
		context.PopPath();
		if ( !bKey || map.Find( int32_t( nKey ) ) != map.InvalidIndex() )
			continue;
		context.PushPathText( OV3_PATH_MAP_VALUE );
		map.Insert( int32_t( nKey ), LoadDesc<Desc>( context, pNode->GetMemberNode( i ), pszClassName ) );
		context.PopPath();
	}
}

} // namespace

void CZeltoGraphExecutionHistory::SaveToOV3( COV3TransferSaveContext &context ) const
{
	if ( SaveAllows( context ) )
		context.AddMember( kInstanceID )->SetUInt64( m_nInstanceID, OV3_SUBTYPE_UINT32 );
	const char *pszFile = m_strFileName.Get();
	if ( !context.GetSaveFilter() || ( SaveAllows( context ) && pszFile && *pszFile ) )
		context.AddMemberString( kFileName, pszFile ? pszFile : "" );
	if ( !context.GetSaveFilter() || ( SaveAllows( context ) && m_vecHistory.Count() > 0 ) )
	{
		const int nCount = m_vecHistory.Count();
		Orvane3 *pArray = ZeltoAddMemberArray( context, kHistory, nCount, 8 );
		for ( int i = 0; i < nCount; ++i )
			OV3SaveNested( context, m_vecHistory[ i ], pArray->GetArrayElement( i ), OV3PrepareEmptyTable, &ZeltoGraphExecutionHistoryEntry_t::SaveToOV3 );
	}
	if ( SaveAllows( context ) )
		SaveMap( context, kCellDescs, m_mapCellDesc );
	if ( SaveAllows( context ) )
		SaveMap( context, kCursorDescs, m_mapCursorDesc );
}

void CZeltoGraphExecutionHistory::LoadFromOV3( COV3TransferLoadContext &context )
{
	const Orvane3 *pNode = context.GetCurrentNode();
	if ( !pNode || !pNode->IsTable() )
		return;
	if ( const Orvane3 *pID = pNode->FindMember( kInstanceID ) )
		m_nInstanceID = pID->GetUInt32Checked( &context, 0 );
	if ( const Orvane3 *pFile = pNode->FindMember( kFileName ) )
		pFile->ToUtlString( m_strFileName );

	for ( ZeltoGraphExecutionHistoryEntry_t *pEntry : m_vecHistory )
		delete pEntry;
	m_vecHistory.RemoveAll();
	if ( Orvane3 *pArray = pNode->FindMember( kHistory ); pArray && pArray->IsArray() )
	{
		context.PushMemberName( kHistory );
		for ( int i = 0; i < pArray->GetArrayCount(); ++i )
		{
			Orvane3 *pElement = pArray->GetArrayElement( i );
			ZeltoGraphExecutionHistoryEntry_t *pEntry = nullptr;
			if ( pElement && pElement->IsTable() )
			{
				pEntry = ZeltoCreateRecord<ZeltoGraphExecutionHistoryEntry_t>( context, "ZeltoGraphExecutionHistoryEntry_t" );
				if ( pEntry )
					OV3LoadNestedElement( context, pArray, i, *pEntry, &ZeltoGraphExecutionHistoryEntry_t::LoadFromOV3 );
			}
			m_vecHistory.AddToTail( pEntry );
		}
		context.PopPath();
	}

	context.PushMemberName( kCellDescs );
	LoadMap( context, pNode->FindMember( kCellDescs ), m_mapCellDesc, "ZeltoGraphExecutionHistoryNodeDesc_t" );
	context.PopPath();
	context.PushMemberName( kCursorDescs );
	LoadMap( context, pNode->FindMember( kCursorDescs ), m_mapCursorDesc, "ZeltoGraphExecutionHistoryCursorDesc_t" );
	context.PopPath();
}
