// The small per-class glue every cell class carries: its identity (schema binding and class name) and its schema
// class callback.
//
// Rules kept here:
//  - the class name text is the class's own name, the same text its schema description is registered under;
//  - instantiable classes answer operations 0 and 2 to 6; classes the schema service must not create only 0 and 6.
#pragma once

#include "foundation/documents/ov3_member_protocol.h"
#include "zelto_system/values/schema_glue.h"

// GetSchemaClassBinding and GetClassName of a cell class whose description is g_SchemaClass_<Class>.
#define ZELTO_CELL_CLASS_IDENTITY( Class )                                                                      \
	const SchemaClassInfo_t *Class::GetSchemaClassBinding() const { return g_SchemaClass_##Class.m_pBinding; } \
	const char *Class::GetClassName() const { return #Class; }

// The class callback of an instantiable cell class.
template <typename T, SchemaClassInfo_t &classInfo, ZeltoSchemaResolveFieldTypesFn_t pfnResolveFieldTypes = nullptr>
intptr_t ZeltoCellClassCallback( uint32_t nOperation, void *pArgument )
{
	return ZeltoSchemaClassCallback<T, classInfo, ZELTO_SCHEMA_GLUE_FACTORY, pfnResolveFieldTypes>( nOperation, pArgument );
}

// The class callback of a cell class the schema service never creates.
template <typename T, SchemaClassInfo_t &classInfo, ZeltoSchemaResolveFieldTypesFn_t pfnResolveFieldTypes = nullptr>
intptr_t ZeltoAbstractCellClassCallback( uint32_t nOperation, void *pArgument )
{
	return ZeltoSchemaClassCallback<T, classInfo, ZELTO_SCHEMA_GLUE_FIELD_TYPES, pfnResolveFieldTypes>( nOperation, pArgument );
}

// SaveToOV3, LoadFromOV3 and GetOV3ClassDefaults of a cell class whose members SaveMembers and LoadMembers
// transfer (its own, or those it inherits): the class's members go to and come from the current table, absent
// members from the class's own defaults document.
#define ZELTO_CELL_DOCUMENT_GLUE( Class )                                         \
	void Class::SaveToOV3( COV3TransferSaveContext &context ) const              \
	{                                                                             \
		COV3RecordSaver save( context );                                          \
		SaveMembers( save );                                                      \
	}                                                                             \
	void Class::LoadFromOV3( COV3TransferLoadContext &context )                  \
	{                                                                             \
		COV3RecordLoader load( context, Class::GetOV3ClassDefaults() );           \
		LoadMembers( load );                                                      \
	}                                                                             \
	const COV3ClassDefaults &Class::GetOV3ClassDefaults() { return OV3GetPolymorphicClassDefaults<Class>(); }
