// The definition object: construction, the ordered destruction, its class callback and the element accessors of
// its vector fields.
#include "zelto_system/graphdef/graphdef.h"

#include "zelto_system/graphdef/graphdef_cells.h"
#include "zelto_system/graphdef/record_transfer.h"
#include "zelto_system/values/schema_glue.h"
#include "zelto_system/values/schema_vector_glue.h"
#include "zelto_system/values/typed_value.h"

namespace
{

// Destroys and frees every non-null object of a table of owned pointers, then frees the table.
template <typename T> void DeleteOwned( CUtlVector<T *> &table )
{
	for ( T *pObject : table )
	{
		if ( pObject )
			ZeltoSchemaDeleteObject( pObject );
	}
	table.Purge();
}

} // namespace

CZeltoGraphDef::CZeltoGraphDef() = default;

CZeltoGraphDef::~CZeltoGraphDef()
{
	// 1. The constants' values in the constant storage (placed by the post-load pass; 0xFFFF: never placed).
	for ( CZelto_Constant &constant : m_Constants )
	{
		if ( constant.m_nStorageOffset == ZELTO_STORAGE_OFFSET_NONE )
			continue;
		const int64_t nEnd = int64_t( constant.m_nStorageOffset ) + ZeltoGetValueTypeSizeAndAlignment( constant.m_Type.m_nType ).m_nSize;
		Assert( nEnd <= m_ConstantStorage.Count() );
		if ( nEnd <= m_ConstantStorage.Count() )
			ZeltoDestroyTypedValue( constant.m_Type, m_ConstantStorage.Base() + constant.m_nStorageOffset );
	}
	m_ConstantStorage.RemoveAll();

	// 2. The chunks, first to last.
	for ( CZelto_Chunk *pChunk : m_Chunks )
	{
		if ( pChunk )
			ZeltoSchemaDeleteObject( pChunk );
	}
	m_Chunks.RemoveAll();

	// 3. Storage whose entries need no destruction.
	m_ConstantStorage.Purge();
	m_StatefulCells.Purge();

	// 4 to 10. Output connections; then the value records, each vector from its last element to its first; call
	// infos and invoke bindings in between.
	DeleteOwned( m_OutputConnections );
	m_BlackboardReferences.Purge();
	m_DomainValues.Purge();
	m_Constants.Purge();
	DeleteOwned( m_CallInfos );
	DeleteOwned( m_InvokeBindings );
	m_PublicOutputs.Purge();
	m_Vars.Purge();

	// 11. The cells, each through its own class.
	for ( CZeltoCell_Base *pCell : m_Cells )
		ZeltoDeleteCell( pCell );
	m_Cells.Purge();

	// 12. What is left: the (empty) chunk table and the sub type's element chain.
	m_Chunks.Purge();
	m_DomainSubType.FreeSubTypeChain();
}

const SchemaClassInfo_t *CZeltoGraphDef::GetSchemaClassBinding() const { return g_SchemaClass_CZeltoGraphDef.m_pBinding; }

// ---- Element accessors ----

#define ZELTO_GRAPHDEF_VECTOR_ACCESSOR( Name, Field )                                                   \
	intptr_t ZeltoGraphDef_##Name##VectorAccessor( uint32_t nOperation, void *pVector, int32_t i, int32_t n ) \
	{                                                                                                   \
		return ZeltoSchemaVectorAccessor<decltype( CZeltoGraphDef::Field )>( nOperation, pVector, i, n ); \
	}

ZELTO_GRAPHDEF_VECTOR_ACCESSOR( Chunks, m_Chunks )
ZELTO_GRAPHDEF_VECTOR_ACCESSOR( Cells, m_Cells )
ZELTO_GRAPHDEF_VECTOR_ACCESSOR( Vars, m_Vars )
ZELTO_GRAPHDEF_VECTOR_ACCESSOR( PublicOutputs, m_PublicOutputs )
ZELTO_GRAPHDEF_VECTOR_ACCESSOR( InvokeBindings, m_InvokeBindings )
ZELTO_GRAPHDEF_VECTOR_ACCESSOR( CallInfos, m_CallInfos )
ZELTO_GRAPHDEF_VECTOR_ACCESSOR( Constants, m_Constants )
ZELTO_GRAPHDEF_VECTOR_ACCESSOR( DomainValues, m_DomainValues )
ZELTO_GRAPHDEF_VECTOR_ACCESSOR( BlackboardReferences, m_BlackboardReferences )
ZELTO_GRAPHDEF_VECTOR_ACCESSOR( OutputConnections, m_OutputConnections )

#undef ZELTO_GRAPHDEF_VECTOR_ACCESSOR

void ZeltoGraphDef_SetVarsCount( CUtlVector<CZelto_Variable> *pVector, int32_t nCount )
{
	ZeltoGraphDef_VarsVectorAccessor( SCHEMA_COLLECTION_OP_SET_COUNT, pVector, nCount, 0 );
}
void ZeltoGraphDef_SetPublicOutputsCount( CUtlVector<CZelto_PublicOutput> *pVector, int32_t nCount )
{
	ZeltoGraphDef_PublicOutputsVectorAccessor( SCHEMA_COLLECTION_OP_SET_COUNT, pVector, nCount, 0 );
}
void ZeltoGraphDef_SetInvokeBindingsCount( CUtlVector<CZelto_InvokeBinding *> *pVector, int32_t nCount )
{
	ZeltoGraphDef_InvokeBindingsVectorAccessor( SCHEMA_COLLECTION_OP_SET_COUNT, pVector, nCount, 0 );
}
void ZeltoGraphDef_SetCallInfosCount( CUtlVector<CZelto_CallInfo *> *pVector, int32_t nCount )
{
	ZeltoGraphDef_CallInfosVectorAccessor( SCHEMA_COLLECTION_OP_SET_COUNT, pVector, nCount, 0 );
}
void ZeltoGraphDef_SetConstantsCount( CUtlVector<CZelto_Constant> *pVector, int32_t nCount )
{
	ZeltoGraphDef_ConstantsVectorAccessor( SCHEMA_COLLECTION_OP_SET_COUNT, pVector, nCount, 0 );
}
void ZeltoGraphDef_SetDomainValuesCount( CUtlVector<CZelto_DomainValue> *pVector, int32_t nCount )
{
	ZeltoGraphDef_DomainValuesVectorAccessor( SCHEMA_COLLECTION_OP_SET_COUNT, pVector, nCount, 0 );
}
void ZeltoGraphDef_SetBlackboardReferencesCount( CUtlVector<CZelto_BlackboardReference> *pVector, int32_t nCount )
{
	ZeltoGraphDef_BlackboardReferencesVectorAccessor( SCHEMA_COLLECTION_OP_SET_COUNT, pVector, nCount, 0 );
}

// ---- Schema description ----

namespace
{

template <typename Vector>
SchemaType_t *VectorOf( const CZeltoSchemaFieldTypes &types, SchemaType_t *pElement, SchemaCollectionAccessor_t pfnAccessor )
{
	typedef typename ZeltoSchemaVectorTraits<Vector>::Element_t Element_t;
	return types.Collection( "CUtlVector", int32_t( sizeof( Vector ) ), int32_t( alignof( Vector ) ), int32_t( sizeof( Element_t ) ), pElement,
		pfnAccessor );
}

void ResolveGraphDefTypes( CZeltoSchemaFieldTypes &types )
{
	SchemaType_t *pSymbol = types.Atomic( "ZeltoSymbol_t", 16, 8 );
	types.Set( 0, pSymbol );
	types.Set( 1, types.Atomic( "CZeltoValueFullType", int32_t( sizeof( CZeltoValueFullType ) ), int32_t( alignof( CZeltoValueFullType ) ) ) );
	types.Set( 2, pSymbol );
	types.Set( 3, pSymbol );
	types.Set( 4, VectorOf<decltype( CZeltoGraphDef::m_Chunks )>( types, types.PointerTo( types.Class( "CZelto_Chunk" ) ),
					  &ZeltoGraphDef_ChunksVectorAccessor ) );
	types.Set( 5, VectorOf<decltype( CZeltoGraphDef::m_Cells )>( types, types.PointerTo( types.Class( "CZeltoCell_Base" ) ),
					  &ZeltoGraphDef_CellsVectorAccessor ) );
	types.Set( 6, VectorOf<decltype( CZeltoGraphDef::m_Vars )>( types, types.Class( "CZelto_Variable" ), &ZeltoGraphDef_VarsVectorAccessor ) );
	types.Set( 7, VectorOf<decltype( CZeltoGraphDef::m_PublicOutputs )>( types, types.Class( "CZelto_PublicOutput" ),
					  &ZeltoGraphDef_PublicOutputsVectorAccessor ) );
	types.Set( 8, VectorOf<decltype( CZeltoGraphDef::m_InvokeBindings )>( types, types.PointerTo( types.Class( "CZelto_InvokeBinding" ) ),
					  &ZeltoGraphDef_InvokeBindingsVectorAccessor ) );
	types.Set( 9, VectorOf<decltype( CZeltoGraphDef::m_CallInfos )>( types, types.PointerTo( types.Class( "CZelto_CallInfo" ) ),
					  &ZeltoGraphDef_CallInfosVectorAccessor ) );
	types.Set( 10, VectorOf<decltype( CZeltoGraphDef::m_Constants )>( types, types.Class( "CZelto_Constant" ),
					   &ZeltoGraphDef_ConstantsVectorAccessor ) );
	types.Set( 11, VectorOf<decltype( CZeltoGraphDef::m_DomainValues )>( types, types.Class( "CZelto_DomainValue" ),
					   &ZeltoGraphDef_DomainValuesVectorAccessor ) );
	types.Set( 12, VectorOf<decltype( CZeltoGraphDef::m_BlackboardReferences )>( types, types.Class( "CZelto_BlackboardReference" ),
					   &ZeltoGraphDef_BlackboardReferencesVectorAccessor ) );
	types.Set( 13, VectorOf<decltype( CZeltoGraphDef::m_OutputConnections )>( types, types.PointerTo( types.Class( "CZelto_OutputConnection" ) ),
					   &ZeltoGraphDef_OutputConnectionsVectorAccessor ) );
}

SchemaFieldInfo_t g_GraphDefFields[] = {
	ZELTO_SCHEMA_FIELD( CZeltoGraphDef, m_DomainIdentifier, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoGraphDef, m_DomainSubType, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoGraphDef, m_ParentMapName, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoGraphDef, m_ParentXmlName, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoGraphDef, m_Chunks, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoGraphDef, m_Cells, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoGraphDef, m_Vars, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoGraphDef, m_PublicOutputs, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoGraphDef, m_InvokeBindings, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoGraphDef, m_CallInfos, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoGraphDef, m_Constants, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoGraphDef, m_DomainValues, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoGraphDef, m_BlackboardReferences, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoGraphDef, m_OutputConnections, SCHEMA_BUILTIN_NONE ),
};

} // namespace

const SchemaMetadataEntry_t kClassDefaults_CZeltoGraphDef[] = { { ZELTO_SCHEMA_META_CLASS_DEFAULTS,
	reinterpret_cast<const void *>( &CZeltoGraphDef::GetOV3ClassDefaults ) } };

SchemaClassInfo_t g_SchemaClass_CZeltoGraphDef = ZeltoSchemaClassInfo<CZeltoGraphDef>( "CZeltoGraphDef", g_GraphDefFields,
	SCHEMA_CLASS_FLAG_ALLOCATABLE, &CZeltoGraphDef::SchemaClassInfoCallback, ZeltoSchemaClassExtras_t{}.WithMetadata( kClassDefaults_CZeltoGraphDef ) );

intptr_t CZeltoGraphDef::SchemaClassInfoCallback( uint32_t nOperation, void *pArgument )
{
	return ZeltoSchemaClassCallback<CZeltoGraphDef, g_SchemaClass_CZeltoGraphDef, ZELTO_SCHEMA_GLUE_FACTORY, &ResolveGraphDefTypes>(
		nOperation, pArgument );
}
