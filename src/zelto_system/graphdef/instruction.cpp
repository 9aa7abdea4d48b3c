// The schema description of ZGDInstruction_t: its twelve serialized fields, the index types and the code enum
// looked up by name when the class is installed.
#include "zelto_system/graphdef/instruction.h"

#include "zelto_system/graphdef/record_transfer.h"
#include "zelto_system/values/schema_glue.h"

namespace
{

void ResolveInstructionTypes( CZeltoSchemaFieldTypes &types )
{
	types.Set( 0, types.Enum( "ZeltoInstructionCode_t" ) );
	types.Set( 1, types.Class( "ZeltoRuntimeVarIndex_t" ) );
	for ( int32_t nField = 2; nField <= 4; ++nField )
		types.Set( nField, types.Class( "ZeltoRuntimeRegisterIndex_t" ) );
	types.Set( 5, types.Class( "ZeltoRuntimeInvokeIndex_t" ) );
	types.Set( 6, types.Class( "ZeltoRuntimeChunkIndex_t" ) );
	types.Set( 8, types.Class( "ZeltoRuntimeCallInfoIndex_t" ) );
	types.Set( 9, types.Class( "ZeltoRuntimeConstantIndex_t" ) );
	types.Set( 10, types.Class( "ZeltoRuntimeDomainValueIndex_t" ) );
	types.Set( 11, types.Class( "ZeltoRuntimeBlackboardReferenceIndex_t" ) );
}

SchemaFieldInfo_t g_InstructionFields[] = {
	ZELTO_SCHEMA_FIELD( ZGDInstruction_t, m_nCode, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( ZGDInstruction_t, m_nVar, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( ZGDInstruction_t, m_nReg0, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( ZGDInstruction_t, m_nReg1, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( ZGDInstruction_t, m_nReg2, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( ZGDInstruction_t, m_nInvokeBindingIndex, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( ZGDInstruction_t, m_nChunk, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( ZGDInstruction_t, m_nDestInstruction, SCHEMA_BUILTIN_INT32 ),
	ZELTO_SCHEMA_FIELD( ZGDInstruction_t, m_nCallInfoIndex, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( ZGDInstruction_t, m_nConstIdx, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( ZGDInstruction_t, m_nDomainValueIdx, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( ZGDInstruction_t, m_nBlackboardReferenceIdx, SCHEMA_BUILTIN_NONE ),
};

// The getters of the class-defaults documents.
const SchemaMetadataEntry_t kClassDefaults_ZGDInstruction_t[] = { { ZELTO_SCHEMA_META_CLASS_DEFAULTS, reinterpret_cast<const void *>( &ZGDInstruction_t::GetOV3ClassDefaults ) } };

} // namespace

SchemaClassInfo_t g_SchemaClass_ZGDInstruction_t = ZeltoSchemaClassInfo<ZGDInstruction_t>( "ZGDInstruction_t", g_InstructionFields,
	SCHEMA_CLASS_FLAG_ALLOCATABLE, &ZGDInstruction_t::SchemaClassInfoCallback,
	ZeltoSchemaClassExtras_t{}.WithMetadata( kClassDefaults_ZGDInstruction_t ) );

intptr_t ZGDInstruction_t::SchemaClassInfoCallback( uint32_t nOperation, void *pArgument )
{
	return ZeltoSchemaClassCallback<ZGDInstruction_t, g_SchemaClass_ZGDInstruction_t, ZELTO_SCHEMA_GLUE_FACTORY, &ResolveInstructionTypes>(
		nOperation, pArgument );
}
