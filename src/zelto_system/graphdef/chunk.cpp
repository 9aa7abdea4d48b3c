// Schema descriptions, class callbacks and element accessors of chunks, register records and debug records.
#include "zelto_system/graphdef/chunk.h"

#include "zelto_system/graphdef/lean_vector_accessor.h"
#include "zelto_system/graphdef/record_transfer.h"
#include "zelto_system/values/schema_glue.h"

intptr_t ZeltoInstructionVector_SchemaAccessor( uint32_t nOperation, void *pVector, int32_t i, int32_t n )
{
	return ZeltoCheckedLeanVectorAccessor<ZGDInstruction_t>( nOperation, pVector, i, n );
}

intptr_t ZeltoRegisterInfoVector_SchemaAccessor( uint32_t nOperation, void *pVector, int32_t i, int32_t n )
{
	return ZeltoCheckedLeanVectorAccessor<CZelto_RegisterInfo>( nOperation, pVector, i, n );
}

intptr_t ZeltoInstructionDebugVector_SchemaAccessor( uint32_t nOperation, void *pVector, int32_t i, int32_t n )
{
	return ZeltoCheckedLeanVectorAccessor<CZelto_InstructionDebug>( nOperation, pVector, i, n );
}

namespace
{

void ResolveRegisterInfoTypes( CZeltoSchemaFieldTypes &types )
{
	types.Set( 0, types.Class( "ZeltoRuntimeRegisterIndex_t" ) );
	types.Set( 1, types.Atomic( "CZeltoValueFullType", int32_t( sizeof( CZeltoValueFullType ) ), int32_t( alignof( CZeltoValueFullType ) ) ) );
	types.Set( 2, types.Atomic( "COV3MemberNameWithStorage", int32_t( sizeof( COV3MemberNameWithStorage ) ),
					  int32_t( alignof( COV3MemberNameWithStorage ) ) ) );
}

SchemaFieldInfo_t g_RegisterInfoFields[] = {
	ZELTO_SCHEMA_FIELD( CZelto_RegisterInfo, m_nReg, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_RegisterInfo, m_Type, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_RegisterInfo, m_OriginName, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_RegisterInfo, m_nWrittenByInstruction, SCHEMA_BUILTIN_INT32 ),
	ZELTO_SCHEMA_FIELD( CZelto_RegisterInfo, m_nLastReadByInstruction, SCHEMA_BUILTIN_INT32 ),
};

void ResolveInstructionDebugTypes( CZeltoSchemaFieldTypes &types )
{
	types.Set( 0, types.Class( "ZeltoDocNodeID_t" ) );
	types.Set( 1, types.Class( "ZeltoDocNodeID_t" ) );
	types.Set( 2, types.Atomic( "CGlobalSymbol", int32_t( sizeof( CGlobalSymbol ) ), int32_t( alignof( CGlobalSymbol ) ) ) );
}

SchemaFieldInfo_t g_InstructionDebugFields[] = {
	ZELTO_SCHEMA_FIELD( CZelto_InstructionDebug, m_nFlowNodeID, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_InstructionDebug, m_nValueNodeID, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_InstructionDebug, m_SequencePointName, SCHEMA_BUILTIN_NONE ),
};

void ResolveChunkTypes( CZeltoSchemaFieldTypes &types )
{
	types.Set( 0, ZeltoLeanVectorType<ZGDInstruction_t>( types, types.Class( "ZGDInstruction_t" ), &ZeltoInstructionVector_SchemaAccessor ) );
	types.Set( 1, ZeltoLeanVectorType<CZelto_RegisterInfo>( types, types.Class( "CZelto_RegisterInfo" ), &ZeltoRegisterInfoVector_SchemaAccessor ) );
	types.Set( 2, ZeltoLeanVectorType<CZelto_InstructionDebug>( types, types.Class( "CZelto_InstructionDebug" ),
					  &ZeltoInstructionDebugVector_SchemaAccessor ) );
}

SchemaFieldInfo_t g_ChunkFields[] = {
	ZELTO_SCHEMA_FIELD( CZelto_Chunk, m_Instructions, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_Chunk, m_Registers, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_Chunk, m_InstructionDebugInfos, SCHEMA_BUILTIN_NONE ),
};

// The getters of the class-defaults documents.
const SchemaMetadataEntry_t kClassDefaults_CZelto_RegisterInfo[] = { { ZELTO_SCHEMA_META_CLASS_DEFAULTS, reinterpret_cast<const void *>( &CZelto_RegisterInfo::GetOV3ClassDefaults ) } };
const SchemaMetadataEntry_t kClassDefaults_CZelto_InstructionDebug[] = { { ZELTO_SCHEMA_META_CLASS_DEFAULTS, reinterpret_cast<const void *>( &CZelto_InstructionDebug::GetOV3ClassDefaults ) } };
const SchemaMetadataEntry_t kClassDefaults_CZelto_Chunk[] = { { ZELTO_SCHEMA_META_CLASS_DEFAULTS, reinterpret_cast<const void *>( &CZelto_Chunk::GetOV3ClassDefaults ) } };

} // namespace

SchemaClassInfo_t g_SchemaClass_CZelto_RegisterInfo = ZeltoSchemaClassInfo<CZelto_RegisterInfo>( "CZelto_RegisterInfo", g_RegisterInfoFields,
	SCHEMA_CLASS_FLAG_ALLOCATABLE, &CZelto_RegisterInfo::SchemaClassInfoCallback,
	ZeltoSchemaClassExtras_t{}.WithMetadata( kClassDefaults_CZelto_RegisterInfo ) );
SchemaClassInfo_t g_SchemaClass_CZelto_InstructionDebug = ZeltoSchemaClassInfo<CZelto_InstructionDebug>( "CZelto_InstructionDebug",
	g_InstructionDebugFields, SCHEMA_CLASS_FLAG_ALLOCATABLE, &CZelto_InstructionDebug::SchemaClassInfoCallback,
	ZeltoSchemaClassExtras_t{}.WithMetadata( kClassDefaults_CZelto_InstructionDebug ) );
SchemaClassInfo_t g_SchemaClass_CZelto_Chunk =
	ZeltoSchemaClassInfo<CZelto_Chunk>( "CZelto_Chunk", g_ChunkFields, SCHEMA_CLASS_FLAG_ALLOCATABLE, &CZelto_Chunk::SchemaClassInfoCallback,
	ZeltoSchemaClassExtras_t{}.WithMetadata( kClassDefaults_CZelto_Chunk ) );

intptr_t CZelto_RegisterInfo::SchemaClassInfoCallback( uint32_t nOperation, void *pArgument )
{
	return ZeltoSchemaClassCallback<CZelto_RegisterInfo, g_SchemaClass_CZelto_RegisterInfo, ZELTO_SCHEMA_GLUE_FACTORY, &ResolveRegisterInfoTypes>(
		nOperation, pArgument );
}

intptr_t CZelto_InstructionDebug::SchemaClassInfoCallback( uint32_t nOperation, void *pArgument )
{
	return ZeltoSchemaClassCallback<CZelto_InstructionDebug, g_SchemaClass_CZelto_InstructionDebug, ZELTO_SCHEMA_GLUE_FACTORY,
		&ResolveInstructionDebugTypes>( nOperation, pArgument );
}

intptr_t CZelto_Chunk::SchemaClassInfoCallback( uint32_t nOperation, void *pArgument )
{
	return ZeltoSchemaClassCallback<CZelto_Chunk, g_SchemaClass_CZelto_Chunk, ZELTO_SCHEMA_GLUE_FACTORY, &ResolveChunkTypes>( nOperation, pArgument );
}
