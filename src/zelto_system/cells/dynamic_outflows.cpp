// Dynamic outflow lists to and from documents, and their schema descriptions.
#include "zelto_system/cells/dynamic_outflows.h"

#include "foundation/documents/ov3_member_protocol.h"
#include "zelto_system/graphdef/record_transfer.h"
#include "zelto_system/values/schema_vector_glue.h"

namespace
{
constexpr COV3MemberName kOutflowID = OV3_MEMBER_NAME( "m_OutflowID" );
constexpr COV3MemberName kConnection = OV3_MEMBER_NAME( "m_Connection" );
constexpr COV3MemberName kOutflows = OV3_MEMBER_NAME( "m_Outflows" );
} // namespace

// ---- Elements ----

void ZeltoNodeDynamicOutflow_t::SaveToOV3( COV3TransferSaveContext &context ) const
{
	COV3RecordSaver save( context );
	if ( save.Allows( m_OutflowID.IsNull() ) )
		context.AddMemberString( kOutflowID, m_OutflowID.String() );
	if ( save.Allows() )
		ZeltoAddMemberOutflowConnection( context, kConnection, &m_Connection );
}

void ZeltoNodeDynamicOutflow_t::LoadFromOV3( COV3TransferLoadContext &context )
{
	COV3RecordLoader load( context, GetOV3ClassDefaults() );
	load.Member( kOutflowID, m_OutflowID, &ZeltoConvertSymbolCaseInsensitive );
	ZeltoLoadMemberOutflowConnection( context, kConnection, load.Hint(), m_Connection, load.Defaults() );
}

const COV3ClassDefaults &ZeltoNodeDynamicOutflow_t::GetOV3ClassDefaults() { return OV3GetClassDefaults<ZeltoNodeDynamicOutflow_t>(); }

// ---- The list ----

void ZeltoNodeDynamicOutflows_t::SaveToOV3( COV3TransferSaveContext &context ) const
{
	COV3RecordSaver save( context );
	if ( !save.Allows( m_Outflows.IsEmpty() ) )
		return;
	Orvane3 *pMember = context.AddMember( kOutflows );
	const int nCount = m_Outflows.Count();
	pMember->SetArrayCount( nCount );
	context.AddScratchBytes( ( uint64_t( nCount ) * sizeof( DynamicOutflow_t ) + 15 ) & ~uint64_t( 15 ) );
	for ( int i = 0; i < nCount; ++i )
		OV3SaveNested( context, &m_Outflows[ i ], pMember->GetArrayElement( i ), OV3PrepareEmptyTable, &DynamicOutflow_t::SaveToOV3 );
}

void ZeltoNodeDynamicOutflows_t::LoadFromOV3( COV3TransferLoadContext &context )
{
	uint32_t nHint = 0;
	bool bFound = false;
	Orvane3 *pNode = OV3FindMemberOrDefault( context, kOutflows, nHint, GetOV3ClassDefaults(), bFound );
	if ( !pNode )
		return;
	const int nCount = pNode->IsArray() ? pNode->GetArrayCount() : 0;
	m_Outflows.SetCount( nCount );
	for ( int i = 0; i < nCount; ++i )
		OV3LoadNestedElement( context, pNode, i, m_Outflows[ i ], &DynamicOutflow_t::LoadFromOV3 );
	if ( bFound )
		context.PopPath();
}

const COV3ClassDefaults &ZeltoNodeDynamicOutflows_t::GetOV3ClassDefaults() { return OV3GetClassDefaults<ZeltoNodeDynamicOutflows_t>(); }

intptr_t ZeltoNodeDynamicOutflows_OutflowsVectorAccessor( uint32_t nOperation, void *pVector, int32_t i, int32_t n )
{
	return ZeltoSchemaVectorAccessor<CUtlVector<ZeltoNodeDynamicOutflows_t::DynamicOutflow_t>>( nOperation, pVector, i, n );
}

// ---- Schema descriptions ----

namespace
{

void ResolveDynamicOutflowsTypes( CZeltoSchemaFieldTypes &types )
{
	typedef CUtlVector<ZeltoNodeDynamicOutflows_t::DynamicOutflow_t> Vector_t;
	types.Set( 0, types.Collection( "CUtlVector", int32_t( sizeof( Vector_t ) ), int32_t( alignof( Vector_t ) ),
					  int32_t( sizeof( ZeltoNodeDynamicOutflows_t::DynamicOutflow_t ) ), types.Class( "ZeltoNodeDynamicOutflows_t::DynamicOutflow_t" ),
					  &ZeltoNodeDynamicOutflows_OutflowsVectorAccessor ) );
}

void ResolveDynamicOutflowTypes( CZeltoSchemaFieldTypes &types )
{
	types.Set( 0, types.Atomic( "CGlobalSymbol", int32_t( sizeof( CGlobalSymbol ) ), int32_t( alignof( CGlobalSymbol ) ) ) );
	types.Set( 1, types.Class( "CZelto_OutflowConnection" ) );
}

SchemaFieldInfo_t g_DynamicOutflowsFields[] = { ZELTO_SCHEMA_FIELD( ZeltoNodeDynamicOutflows_t, m_Outflows, SCHEMA_BUILTIN_NONE ) };
SchemaFieldInfo_t g_DynamicOutflowFields[] = {
	ZELTO_SCHEMA_FIELD( ZeltoNodeDynamicOutflows_t::DynamicOutflow_t, m_OutflowID, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( ZeltoNodeDynamicOutflows_t::DynamicOutflow_t, m_Connection, SCHEMA_BUILTIN_NONE ),
};

const SchemaMetadataEntry_t kMetadata_DynamicOutflows[] = { { ZELTO_SCHEMA_META_CLASS_DEFAULTS,
	reinterpret_cast<const void *>( &ZeltoNodeDynamicOutflows_t::GetOV3ClassDefaults ) } };
const SchemaMetadataEntry_t kMetadata_DynamicOutflow[] = { { ZELTO_SCHEMA_META_CLASS_DEFAULTS,
	reinterpret_cast<const void *>( &ZeltoNodeDynamicOutflow_t::GetOV3ClassDefaults ) } };

} // namespace

SchemaClassInfo_t g_SchemaClass_ZeltoNodeDynamicOutflows_t = ZeltoSchemaClassInfo<ZeltoNodeDynamicOutflows_t>( "ZeltoNodeDynamicOutflows_t",
	g_DynamicOutflowsFields, SCHEMA_CLASS_FLAG_ALLOCATABLE, &ZeltoNodeDynamicOutflows_t::SchemaClassInfoCallback,
	ZeltoSchemaClassExtras_t{}.WithMetadata( kMetadata_DynamicOutflows ) );
SchemaClassInfo_t g_SchemaClass_ZeltoNodeDynamicOutflows_t_DynamicOutflow_t = ZeltoSchemaClassInfo<ZeltoNodeDynamicOutflows_t::DynamicOutflow_t>(
	"ZeltoNodeDynamicOutflows_t::DynamicOutflow_t", g_DynamicOutflowFields, SCHEMA_CLASS_FLAG_ALLOCATABLE,
	&ZeltoNodeDynamicOutflow_t::SchemaClassInfoCallback, ZeltoSchemaClassExtras_t{}.WithMetadata( kMetadata_DynamicOutflow ) );

intptr_t ZeltoNodeDynamicOutflows_t::SchemaClassInfoCallback( uint32_t nOperation, void *pArgument )
{
	return ZeltoSchemaClassCallback<ZeltoNodeDynamicOutflows_t, g_SchemaClass_ZeltoNodeDynamicOutflows_t, ZELTO_SCHEMA_GLUE_FACTORY,
		&ResolveDynamicOutflowsTypes>( nOperation, pArgument );
}

intptr_t ZeltoNodeDynamicOutflow_t::SchemaClassInfoCallback( uint32_t nOperation, void *pArgument )
{
	return ZeltoSchemaClassCallback<ZeltoNodeDynamicOutflow_t, g_SchemaClass_ZeltoNodeDynamicOutflows_t_DynamicOutflow_t, ZELTO_SCHEMA_GLUE_FACTORY,
		&ResolveDynamicOutflowTypes>( nOperation, pArgument );
}
