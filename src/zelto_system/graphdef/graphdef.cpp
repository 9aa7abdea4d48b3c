// The definition object: construction, the ordered destruction, its binding, and the sizing of its vector fields
// through their element accessors.
#include "zelto_system/graphdef/graphdef.h"

#include "zelto_system/graphdef/graphdef_cells.h"
#include "zelto_system/values/schema_glue.h"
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

// ---- Vector sizes ----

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
