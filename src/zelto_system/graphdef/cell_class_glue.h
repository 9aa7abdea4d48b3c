// The small per-class glue every cell class carries, from its member list (its ZeltoReflection specialisation,
// reflected_class.h): its description g_SchemaClass_<Class> and class callback, its identity (schema binding and
// class name), and its document glue.
//
//   template <> struct ZeltoReflection<CZeltoCell_Inflow_GraphHook>
//       : ZeltoCellReflection<CZeltoCell_Inflow_GraphHook, CZeltoCell_Inflow_BaseEntrypoint>
//   {
//       static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_HookName ) }; }
//   };
//   ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Inflow_GraphHook )
//
// Rules kept here:
//  - the class name text is the class's own name, the same text its schema description is registered under;
//  - SaveToOV3 writes the members into the current table (base-class members first), LoadFromOV3 reads them with the
//    class's own defaults (or its nearest base's, for a class without a document of its own).
#pragma once

#include "foundation/documents/ov3_member_protocol.h"
#include "zelto_system/values/reflected_class.h"

// The description and GetSchemaClassBinding and GetClassName of a cell class.
#define ZELTO_DEFINE_REFLECTED_CELL_IDENTITY( Class )                                                                   \
	SchemaClassInfo_t g_SchemaClass_##Class = ZeltoReflectedClassInfo<Class>( #Class, &ZeltoReflectedClassCallback<Class> ); \
	const SchemaClassInfo_t *Class::GetSchemaClassBinding() const { return g_SchemaClass_##Class.m_pBinding; }           \
	const char *Class::GetClassName() const { return #Class; }

// Its member writer and reader and the defaults they read with.
#define ZELTO_DEFINE_REFLECTED_CELL_MEMBERS( Class )                                                 \
	void Class::SaveMembers( COV3RecordSaver &save ) const { ZeltoSaveMembers( save, *this ); }      \
	void Class::LoadMembers( COV3RecordLoader &load ) { ZeltoLoadMembers( load, *this ); }           \
	const COV3ClassDefaults &Class::GetOV3MemberDefaults() { return ZeltoLoadDefaults<Class>(); }

// All of a cell class's glue.
#define ZELTO_DEFINE_REFLECTED_CELL( Class )                                                                      \
	ZELTO_DEFINE_REFLECTED_CELL_IDENTITY( Class )                                                                 \
	ZELTO_DEFINE_REFLECTED_CELL_MEMBERS( Class )                                                                  \
	void Class::SaveToOV3( COV3TransferSaveContext &context ) const { ZeltoReflectedSave( *this, context ); }     \
	void Class::LoadFromOV3( COV3TransferLoadContext &context ) { ZeltoReflectedLoad( *this, context ); }         \
	const COV3ClassDefaults &Class::GetOV3ClassDefaults() { return ZeltoReflectedClassDefaults<Class>(); }
