// Argument records and their moves, invoke bindings' run-time tables, and the schema descriptions of the call and
// binding records.
#include "zelto_system/graphdef/call_records.h"

#include <utility>

#include "zelto_system/graphdef/lean_vector_accessor.h"
#include "zelto_system/graphdef/record_transfer.h"
#include "zelto_system/values/schema_glue.h"

// ---- Argument records ----

CZeltoRuntimeMethodArg::CZeltoRuntimeMethodArg( const CZeltoRuntimeMethodArg &other )
	: m_Name( other.m_Name ), m_Description( other.m_Description ), m_Type( other.m_Type ), m_DefaultValue( other.m_DefaultValue )
{
}

CZeltoRuntimeMethodArg::CZeltoRuntimeMethodArg( CZeltoRuntimeMethodArg &&other ) noexcept
	: m_Name( other.m_Name ), m_Description( std::move( other.m_Description ) ), m_Type( other.m_Type ), m_DefaultValue( other.m_DefaultValue )
{
}

CZeltoRuntimeMethodArg &CZeltoRuntimeMethodArg::operator=( const CZeltoRuntimeMethodArg &other )
{
	if ( this != &other )
	{
		m_Name = other.m_Name;
		m_Description = other.m_Description;
		m_Type.CopyFrom( other.m_Type );
		m_DefaultValue.CopyFrom( other.m_DefaultValue );
	}
	return *this;
}

CZeltoRuntimeMethodArg &CZeltoRuntimeMethodArg::operator=( CZeltoRuntimeMethodArg &&source ) noexcept
{
	// Onto itself: emptying the name before refilling it from the source, and freeing the description before taking
	// the source's, would both destroy the record's own data.
	if ( this == &source )
		return *this;
	m_Name.Set( source.m_Name.Get() );
	m_Description = std::move( source.m_Description );
	m_Type.CopyFrom( source.m_Type );
	m_DefaultValue.CopyFrom( source.m_DefaultValue );
	return *this;
}

void ZeltoRuntimeMethodArg_MoveRange( CZeltoRuntimeMethodArg *pFirst, CZeltoRuntimeMethodArg *pLast, CZeltoRuntimeMethodArg *pDestination )
{
	if ( pFirst >= pLast || pDestination == pFirst )
		return;
	if ( pDestination < pFirst )
	{
		for ( CZeltoRuntimeMethodArg *p = pFirst; p != pLast; ++p, ++pDestination )
			*pDestination = std::move( *p );
		return;
	}
	// The destination lies after the source: from the back, so no record is overwritten before it has moved.
	CZeltoRuntimeMethodArg *pDestinationEnd = pDestination + ( pLast - pFirst );
	while ( pLast != pFirst )
		*--pDestinationEnd = std::move( *--pLast );
}

intptr_t ZeltoRuntimeMethodArgLeanVectorAccessor( uint32_t nOperation, void *pVector, int32_t i, int32_t n )
{
	return ZeltoCheckedLeanVectorAccessor<CZeltoRuntimeMethodArg>( nOperation, pVector, i, n );
}

// ---- Schema descriptions ----

namespace
{

SchemaType_t *SymbolType( const CZeltoSchemaFieldTypes &types ) { return types.Atomic( "ZeltoSymbol_t", 16, 8 ); }
SchemaType_t *TextType( const CZeltoSchemaFieldTypes &types ) { return types.Atomic( "CUtlString", 8, 8 ); }

void ResolveMethodArgTypes( CZeltoSchemaFieldTypes &types )
{
	types.Set( 0, types.Atomic( "COV3MemberNameWithStorage", int32_t( sizeof( COV3MemberNameWithStorage ) ),
					  int32_t( alignof( COV3MemberNameWithStorage ) ) ) );
	types.Set( 1, TextType( types ) );
	types.Set( 2, types.Atomic( "CZeltoValueFullType", int32_t( sizeof( CZeltoValueFullType ) ), int32_t( alignof( CZeltoValueFullType ) ) ) );
}

SchemaFieldInfo_t g_MethodArgFields[] = {
	ZELTO_SCHEMA_FIELD( CZeltoRuntimeMethodArg, m_Name, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoRuntimeMethodArg, m_Description, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoRuntimeMethodArg, m_Type, SCHEMA_BUILTIN_NONE ),
};

void ResolvePublicOutputTypes( CZeltoSchemaFieldTypes &types )
{
	types.Set( 0, SymbolType( types ) );
	types.Set( 1, TextType( types ) );
	types.Set( 2, ZeltoLeanVectorType<CZeltoRuntimeMethodArg>( types, types.Class( "CZeltoRuntimeMethodArg" ),
					  &ZeltoRuntimeMethodArgLeanVectorAccessor ) );
}

SchemaFieldInfo_t g_PublicOutputFields[] = {
	ZELTO_SCHEMA_FIELD( CZelto_PublicOutput, m_Name, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_PublicOutput, m_Description, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_PublicOutput, m_Args, SCHEMA_BUILTIN_NONE ),
};

void ResolveInvokeBindingTypes( CZeltoSchemaFieldTypes &types )
{
	types.Set( 0, types.Class( "ZeltoRegisterMap_t" ) );
	types.Set( 1, SymbolType( types ) );
	types.Set( 2, types.Class( "ZeltoRuntimeCellIndex_t" ) );
	types.Set( 3, types.Class( "ZeltoRuntimeChunkIndex_t" ) );
}

SchemaFieldInfo_t g_InvokeBindingFields[] = {
	ZELTO_SCHEMA_FIELD( CZelto_InvokeBinding, m_RegisterMap, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_InvokeBinding, m_FuncName, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_InvokeBinding, m_nCellIndex, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_InvokeBinding, m_nSrcChunk, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_InvokeBinding, m_nSrcInstruction, SCHEMA_BUILTIN_INT32 ),
};

void ResolveCallInfoTypes( CZeltoSchemaFieldTypes &types )
{
	types.Set( 0, SymbolType( types ) );
	types.Set( 1, types.Class( "ZeltoDocNodeID_t" ) );
	types.Set( 2, types.Class( "ZeltoRegisterMap_t" ) );
	types.Set( 3, types.Class( "ZeltoDocNodeID_t" ) );
	types.Set( 4, types.Class( "ZeltoRuntimeChunkIndex_t" ) );
}

SchemaFieldInfo_t g_CallInfoFields[] = {
	ZELTO_SCHEMA_FIELD( CZelto_CallInfo, m_PortName, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_CallInfo, m_nEditorNodeID, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_CallInfo, m_RegisterMap, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_CallInfo, m_CallMethodID, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_CallInfo, m_nSrcChunk, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_CallInfo, m_nSrcInstruction, SCHEMA_BUILTIN_INT32 ),
};

void ResolveOutputConnectionTypes( CZeltoSchemaFieldTypes &types )
{
	for ( int32_t nField = 0; nField < 4; ++nField )
		types.Set( nField, SymbolType( types ) );
}

SchemaFieldInfo_t g_OutputConnectionFields[] = {
	ZELTO_SCHEMA_FIELD( CZelto_OutputConnection, m_SourceOutput, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_OutputConnection, m_TargetEntity, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_OutputConnection, m_TargetInput, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_OutputConnection, m_Param, SCHEMA_BUILTIN_NONE ),
};

// The getters of the class-defaults documents.
const SchemaMetadataEntry_t kClassDefaults_CZeltoRuntimeMethodArg[] = { { ZELTO_SCHEMA_META_CLASS_DEFAULTS, reinterpret_cast<const void *>( &CZeltoRuntimeMethodArg::GetOV3ClassDefaults ) } };
const SchemaMetadataEntry_t kClassDefaults_CZelto_PublicOutput[] = { { ZELTO_SCHEMA_META_CLASS_DEFAULTS, reinterpret_cast<const void *>( &CZelto_PublicOutput::GetOV3ClassDefaults ) } };
const SchemaMetadataEntry_t kClassDefaults_CZelto_InvokeBinding[] = { { ZELTO_SCHEMA_META_CLASS_DEFAULTS, reinterpret_cast<const void *>( &CZelto_InvokeBinding::GetOV3ClassDefaults ) } };
const SchemaMetadataEntry_t kClassDefaults_CZelto_CallInfo[] = { { ZELTO_SCHEMA_META_CLASS_DEFAULTS, reinterpret_cast<const void *>( &CZelto_CallInfo::GetOV3ClassDefaults ) } };
const SchemaMetadataEntry_t kClassDefaults_CZelto_OutputConnection[] = { { ZELTO_SCHEMA_META_CLASS_DEFAULTS, reinterpret_cast<const void *>( &CZelto_OutputConnection::GetOV3ClassDefaults ) } };

} // namespace

SchemaClassInfo_t g_SchemaClass_CZeltoRuntimeMethodArg = ZeltoSchemaClassInfo<CZeltoRuntimeMethodArg>( "CZeltoRuntimeMethodArg",
	g_MethodArgFields, SCHEMA_CLASS_FLAG_ALLOCATABLE, &CZeltoRuntimeMethodArg::SchemaClassInfoCallback,
	ZeltoSchemaClassExtras_t{}.WithMetadata( kClassDefaults_CZeltoRuntimeMethodArg ) );
SchemaClassInfo_t g_SchemaClass_CZelto_PublicOutput = ZeltoSchemaClassInfo<CZelto_PublicOutput>( "CZelto_PublicOutput", g_PublicOutputFields,
	SCHEMA_CLASS_FLAG_ALLOCATABLE, &CZelto_PublicOutput::SchemaClassInfoCallback,
	ZeltoSchemaClassExtras_t{}.WithMetadata( kClassDefaults_CZelto_PublicOutput ) );
SchemaClassInfo_t g_SchemaClass_CZelto_InvokeBinding = ZeltoSchemaClassInfo<CZelto_InvokeBinding>( "CZelto_InvokeBinding",
	g_InvokeBindingFields, SCHEMA_CLASS_FLAG_ALLOCATABLE, &CZelto_InvokeBinding::SchemaClassInfoCallback,
	ZeltoSchemaClassExtras_t{}.WithMetadata( kClassDefaults_CZelto_InvokeBinding ) );
SchemaClassInfo_t g_SchemaClass_CZelto_CallInfo = ZeltoSchemaClassInfo<CZelto_CallInfo>( "CZelto_CallInfo", g_CallInfoFields,
	SCHEMA_CLASS_FLAG_ALLOCATABLE, &CZelto_CallInfo::SchemaClassInfoCallback,
	ZeltoSchemaClassExtras_t{}.WithMetadata( kClassDefaults_CZelto_CallInfo ) );
SchemaClassInfo_t g_SchemaClass_CZelto_OutputConnection = ZeltoSchemaClassInfo<CZelto_OutputConnection>( "CZelto_OutputConnection",
	g_OutputConnectionFields, SCHEMA_CLASS_FLAG_ALLOCATABLE, &CZelto_OutputConnection::SchemaClassInfoCallback,
	ZeltoSchemaClassExtras_t{}.WithMetadata( kClassDefaults_CZelto_OutputConnection ) );

intptr_t CZeltoRuntimeMethodArg::SchemaClassInfoCallback( uint32_t nOperation, void *pArgument )
{
	return ZeltoSchemaClassCallback<CZeltoRuntimeMethodArg, g_SchemaClass_CZeltoRuntimeMethodArg, ZELTO_SCHEMA_GLUE_FACTORY, &ResolveMethodArgTypes>(
		nOperation, pArgument );
}

intptr_t CZelto_PublicOutput::SchemaClassInfoCallback( uint32_t nOperation, void *pArgument )
{
	return ZeltoSchemaClassCallback<CZelto_PublicOutput, g_SchemaClass_CZelto_PublicOutput, ZELTO_SCHEMA_GLUE_FACTORY, &ResolvePublicOutputTypes>(
		nOperation, pArgument );
}

intptr_t CZelto_InvokeBinding::SchemaClassInfoCallback( uint32_t nOperation, void *pArgument )
{
	return ZeltoSchemaClassCallback<CZelto_InvokeBinding, g_SchemaClass_CZelto_InvokeBinding, ZELTO_SCHEMA_GLUE_FACTORY, &ResolveInvokeBindingTypes>(
		nOperation, pArgument );
}

intptr_t CZelto_CallInfo::SchemaClassInfoCallback( uint32_t nOperation, void *pArgument )
{
	return ZeltoSchemaClassCallback<CZelto_CallInfo, g_SchemaClass_CZelto_CallInfo, ZELTO_SCHEMA_GLUE_FACTORY, &ResolveCallInfoTypes>(
		nOperation, pArgument );
}

intptr_t CZelto_OutputConnection::SchemaClassInfoCallback( uint32_t nOperation, void *pArgument )
{
	return ZeltoSchemaClassCallback<CZelto_OutputConnection, g_SchemaClass_CZelto_OutputConnection, ZELTO_SCHEMA_GLUE_FACTORY,
		&ResolveOutputConnectionTypes>( nOperation, pArgument );
}
