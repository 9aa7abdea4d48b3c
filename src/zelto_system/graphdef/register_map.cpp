// Construction, destruction and moves of register maps; the connection that leads nowhere; the schema descriptions
// of both records (neither is created through the schema service).
#include "zelto_system/graphdef/register_map.h"

#include "zelto_system/graphdef/record_nodes.h"
#include "zelto_system/values/schema_glue.h"

ZeltoRegisterMap_t::ZeltoRegisterMap_t()
{
	ZeltoInitRecordNode( m_Inparams );
	ZeltoInitRecordNode( m_InparamsWhichCanBeMoved );
	ZeltoInitRecordNode( m_Outparams );
}

ZeltoRegisterMap_t::~ZeltoRegisterMap_t()
{
	ZeltoReleaseRecordNode( m_Outparams );
	ZeltoReleaseRecordNode( m_InparamsWhichCanBeMoved );
	ZeltoReleaseRecordNode( m_Inparams );
}

ZeltoRegisterMap_t::ZeltoRegisterMap_t( ZeltoRegisterMap_t &&other ) noexcept : ZeltoRegisterMap_t()
{
	*this = static_cast<ZeltoRegisterMap_t &&>( other );
}

ZeltoRegisterMap_t::ZeltoRegisterMap_t( const ZeltoRegisterMap_t &other ) : ZeltoRegisterMap_t() { *this = other; }

ZeltoRegisterMap_t &ZeltoRegisterMap_t::operator=( const ZeltoRegisterMap_t &other )
{
	m_Inparams.CopyFrom( &other.m_Inparams );
	m_InparamsWhichCanBeMoved.CopyFrom( &other.m_InparamsWhichCanBeMoved );
	m_Outparams.CopyFrom( &other.m_Outparams );
	return *this;
}

ZeltoRegisterMap_t &ZeltoRegisterMap_t::operator=( ZeltoRegisterMap_t &&other ) noexcept
{
	ZeltoMoveRecordNode( m_Inparams, other.m_Inparams );
	ZeltoMoveRecordNode( m_InparamsWhichCanBeMoved, other.m_InparamsWhichCanBeMoved );
	ZeltoMoveRecordNode( m_Outparams, other.m_Outparams );
	return *this;
}

const CZelto_OutflowConnection &ZeltoGetEmptyOutflowConnection()
{
	static const CZelto_OutflowConnection s_Empty;
	return s_Empty;
}

namespace
{

void ResolveRegisterMapTypes( CZeltoSchemaFieldTypes &types )
{
	types.Set( 0, types.Atomic( "Orvane3", 16, 8 ) );
	types.Set( 1, types.Atomic( "COV3MemberNameSet", 16, 8 ) );
	types.Set( 2, types.Atomic( "Orvane3", 16, 8 ) );
}

SchemaFieldInfo_t g_RegisterMapFields[] = {
	ZELTO_SCHEMA_FIELD( ZeltoRegisterMap_t, m_Inparams, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( ZeltoRegisterMap_t, m_InparamsWhichCanBeMoved, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( ZeltoRegisterMap_t, m_Outparams, SCHEMA_BUILTIN_NONE ),
};

void ResolveOutflowConnectionTypes( CZeltoSchemaFieldTypes &types )
{
	types.Set( 0, types.Atomic( "ZeltoSymbol_t", 16, 8 ) );
	types.Set( 1, types.Class( "ZeltoRuntimeChunkIndex_t" ) );
	types.Set( 3, types.Class( "ZeltoRegisterMap_t" ) );
}

SchemaFieldInfo_t g_OutflowConnectionFields[] = {
	ZELTO_SCHEMA_FIELD( CZelto_OutflowConnection, m_SourceOutflowName, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_OutflowConnection, m_nDestChunk, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_OutflowConnection, m_nInstruction, SCHEMA_BUILTIN_INT32 ),
	ZELTO_SCHEMA_FIELD( CZelto_OutflowConnection, m_OutflowRegisterMap, SCHEMA_BUILTIN_NONE ),
};

} // namespace

SchemaClassInfo_t g_SchemaClass_ZeltoRegisterMap_t = ZeltoSchemaClassInfo<ZeltoRegisterMap_t>( "ZeltoRegisterMap_t", g_RegisterMapFields,
	SCHEMA_CLASS_FLAG_NO_SCHEMA_ALLOCATION,
	&ZeltoSchemaClassCallback<ZeltoRegisterMap_t, g_SchemaClass_ZeltoRegisterMap_t, ZELTO_SCHEMA_GLUE_FIELD_TYPES, &ResolveRegisterMapTypes> );

SchemaClassInfo_t g_SchemaClass_CZelto_OutflowConnection = ZeltoSchemaClassInfo<CZelto_OutflowConnection>( "CZelto_OutflowConnection",
	g_OutflowConnectionFields, SCHEMA_CLASS_FLAG_NO_SCHEMA_ALLOCATION,
	&ZeltoSchemaClassCallback<CZelto_OutflowConnection, g_SchemaClass_CZelto_OutflowConnection, ZELTO_SCHEMA_GLUE_FIELD_TYPES,
		&ResolveOutflowConnectionTypes> );
