// The schema descriptions of the cell framework, the entry-point cells and the unknown cell: fields, bases, the
// class-defaults getter ("MGetOV3ClassDefaults") and the class callbacks.
#include "engine/schema_interface.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/lean_vector_accessor.h"
#include "zelto_system/graphdef/record_transfer.h"
#include "zelto_system/graphdef/unknown_cell.h"

namespace
{

// Describes the cell classes to the schema system out of separate parts: a field table, a resolver
// that fills in the open field types by table position, a base entry and a metadata entry, joined
// with the class callback in the definitions at the end. The metadata made here holds the address
// of the class's getter, not its result, so setting up the table builds no defaults document.
// Whoever reads the entry has to cast the pointer back to the getter's function type before
// calling it.
#define ZELTO_CELL_CLASS_DEFAULTS_METADATA( Class ) \
	const SchemaMetadataEntry_t kMetadata_##Class[] = { { ZELTO_SCHEMA_META_CLASS_DEFAULTS, reinterpret_cast<const void *>( &Class::GetOV3ClassDefaults ) } }

// The single base of a class, at offset 0.
#define ZELTO_CELL_BASE( Class, Base ) const SchemaBaseClassInfo_t kBases_##Class[] = { { 0, &g_SchemaClass_##Base } }

// Size and alignment come from the compiler, so the described type follows a change to
// ZeltoSymbol_t by itself; the name is plain text and has to be kept in step by hand.
SchemaType_t *SymbolType( const CZeltoSchemaFieldTypes &types ) { return types.Atomic( "ZeltoSymbol_t", int32_t( sizeof( ZeltoSymbol_t ) ), int32_t( alignof( ZeltoSymbol_t ) ) ); }
SchemaType_t *FullTypeType( const CZeltoSchemaFieldTypes &types )
{
	return types.Atomic( "CZeltoValueFullType", int32_t( sizeof( CZeltoValueFullType ) ), int32_t( alignof( CZeltoValueFullType ) ) );
}

// Classes whose fields are all builtin, or that have none: nothing to resolve.
void NoFieldTypes( CZeltoSchemaFieldTypes & ) {}

// ---- Framework ----

void ResolveBaseTypes( CZeltoSchemaFieldTypes &types ) { types.Set( 0, types.Class( "ZeltoDocNodeID_t" ) ); }

// SCHEMA_BUILTIN_NONE leaves the type open, and ResolveBaseTypes sets it at index 0, this field's
// position. The state offset and state member name are not listed, because the layout pass
// computes them after loading.
SchemaFieldInfo_t g_BaseFields[] = { ZELTO_SCHEMA_FIELD( CZeltoCell_Base, m_nEditorNodeID, SCHEMA_BUILTIN_NONE ) };

ZELTO_CELL_CLASS_DEFAULTS_METADATA( CZeltoCell_Base );
ZELTO_CELL_CLASS_DEFAULTS_METADATA( CZeltoCell_BaseFlow );
ZELTO_CELL_CLASS_DEFAULTS_METADATA( CZeltoCell_BaseValue );
ZELTO_CELL_CLASS_DEFAULTS_METADATA( CZeltoCell_BaseRequirement );
// The getter is published here too, although it gives the empty pair for this class.
ZELTO_CELL_CLASS_DEFAULTS_METADATA( CZeltoCell_BaseYieldingInflow );
// Offset 0 is a promise that ZeltoCreateCellFromBinding relies on: it takes the object the
// callback returns as a CZeltoCell_Base without adjusting the pointer. Only the address of the
// base's description is stored, so the entry can precede its definition further down.
ZELTO_CELL_BASE( CZeltoCell_BaseFlow, CZeltoCell_Base );
ZELTO_CELL_BASE( CZeltoCell_BaseValue, CZeltoCell_Base );
ZELTO_CELL_BASE( CZeltoCell_BaseRequirement, CZeltoCell_Base );
// The parent is the flow base, so the chain runs CZeltoCell_BaseYieldingInflow,
// CZeltoCell_BaseFlow, CZeltoCell_Base.
ZELTO_CELL_BASE( CZeltoCell_BaseYieldingInflow, CZeltoCell_BaseFlow );

// ---- Entry points ----

void ResolveEntrypointTypes( CZeltoSchemaFieldTypes &types )
{
	// The numbers are positions in g_EntrypointFields: 0 is m_EntryChunk and 1 is m_RegisterMap.
	// Reordering that table means renumbering here.
	types.Set( 0, types.Class( "ZeltoRuntimeChunkIndex_t" ) );
	types.Set( 1, types.Class( "ZeltoRegisterMap_t" ) );
}

// Index 2 is skipped on purpose: it is m_bIsPublic, whose builtin bool type is already given in
// g_MethodFields. Inserting a field before it would shift the later indices.
void ResolveMethodTypes( CZeltoSchemaFieldTypes &types )
{
	types.Set( 0, SymbolType( types ) );
	types.Set( 1, types.Atomic( "CUtlString", int32_t( sizeof( CUtlString ) ), int32_t( alignof( CUtlString ) ) ) );
	types.Set( 3, FullTypeType( types ) );
	// A vector type needs its element's type and an accessor for the elements, so both are
	// supplied along with the type set.
	types.Set( 4, ZeltoLeanVectorType<CZeltoRuntimeMethodArg>( types, types.Class( "CZeltoRuntimeMethodArg" ), &ZeltoRuntimeMethodArgLeanVectorAccessor ) );
}

// Shared by the event handler and the graph hook, which each have a single symbol field at index
// 0. If either gains another non-builtin field, it needs a resolver of its own.
void ResolveSymbolTypes( CZeltoSchemaFieldTypes &types ) { types.Set( 0, SymbolType( types ) ); }

// Positions 0 and 1 are the source entity and output, both symbols; position 2 is the expected
// parameter type.
void ResolveEntOutputHandlerTypes( CZeltoSchemaFieldTypes &types )
{
	types.Set( 0, SymbolType( types ) );
	types.Set( 1, SymbolType( types ) );
	types.Set( 2, FullTypeType( types ) );
}

// Only index 0 is set, since m_bSelfReference at index 1 is a builtin bool.
void ResolveListenerTypes( CZeltoSchemaFieldTypes &types ) { types.Set( 0, types.Class( "ZeltoRuntimeBlackboardReferenceIndex_t" ) ); }

// Tables list a class's own fields only, so numbering restarts at 0 in every derived class: index
// 0 of g_MethodFields is m_MethodName, not the inherited m_EntryChunk, which is reached through
// the base entry.
SchemaFieldInfo_t g_EntrypointFields[] = {
	ZELTO_SCHEMA_FIELD( CZeltoCell_Inflow_BaseEntrypoint, m_EntryChunk, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoCell_Inflow_BaseEntrypoint, m_RegisterMap, SCHEMA_BUILTIN_NONE ),
};
SchemaFieldInfo_t g_MethodFields[] = {
	ZELTO_SCHEMA_FIELD( CZeltoCell_Inflow_Method, m_MethodName, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoCell_Inflow_Method, m_Description, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoCell_Inflow_Method, m_bIsPublic, SCHEMA_BUILTIN_BOOL ),
	ZELTO_SCHEMA_FIELD( CZeltoCell_Inflow_Method, m_ReturnType, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoCell_Inflow_Method, m_Args, SCHEMA_BUILTIN_NONE ),
};
SchemaFieldInfo_t g_EventHandlerFields[] = { ZELTO_SCHEMA_FIELD( CZeltoCell_Inflow_EventHandler, m_EventName, SCHEMA_BUILTIN_NONE ) };
SchemaFieldInfo_t g_GraphHookFields[] = { ZELTO_SCHEMA_FIELD( CZeltoCell_Inflow_GraphHook, m_HookName, SCHEMA_BUILTIN_NONE ) };
SchemaFieldInfo_t g_EntOutputHandlerFields[] = {
	ZELTO_SCHEMA_FIELD( CZeltoCell_Inflow_EntOutputHandler, m_SourceEntity, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoCell_Inflow_EntOutputHandler, m_SourceOutput, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoCell_Inflow_EntOutputHandler, m_ExpectedParamType, SCHEMA_BUILTIN_NONE ),
};
// The reference index is left open for ResolveListenerTypes, while the bool is complete as it
// stands.
SchemaFieldInfo_t g_ListenerFields[] = {
	ZELTO_SCHEMA_FIELD( CZeltoCell_Inflow_ObservableVariableListener, m_nBlackboardReference, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZeltoCell_Inflow_ObservableVariableListener, m_bSelfReference, SCHEMA_BUILTIN_BOOL ),
};

ZELTO_CELL_CLASS_DEFAULTS_METADATA( CZeltoCell_Inflow_BaseEntrypoint );
ZELTO_CELL_CLASS_DEFAULTS_METADATA( CZeltoCell_Inflow_Method );
ZELTO_CELL_CLASS_DEFAULTS_METADATA( CZeltoCell_Inflow_EventHandler );
ZELTO_CELL_CLASS_DEFAULTS_METADATA( CZeltoCell_Inflow_GraphHook );
ZELTO_CELL_CLASS_DEFAULTS_METADATA( CZeltoCell_Inflow_EntOutputHandler );
ZELTO_CELL_CLASS_DEFAULTS_METADATA( CZeltoCell_Inflow_ObservableVariableListener );
// Links the entry points to the flow base. A method cell thus reaches CZeltoCell_Base in three
// steps, through CZeltoCell_Inflow_BaseEntrypoint and CZeltoCell_BaseFlow; with a link missing,
// ZeltoCreateCellFromBinding would no longer see a cell class and would return null.
ZELTO_CELL_BASE( CZeltoCell_Inflow_BaseEntrypoint, CZeltoCell_BaseFlow );
ZELTO_CELL_BASE( CZeltoCell_Inflow_Method, CZeltoCell_Inflow_BaseEntrypoint );
ZELTO_CELL_BASE( CZeltoCell_Inflow_EventHandler, CZeltoCell_Inflow_BaseEntrypoint );
ZELTO_CELL_BASE( CZeltoCell_Inflow_GraphHook, CZeltoCell_Inflow_BaseEntrypoint );
ZELTO_CELL_BASE( CZeltoCell_Inflow_EntOutputHandler, CZeltoCell_Inflow_BaseEntrypoint );
ZELTO_CELL_BASE( CZeltoCell_Inflow_ObservableVariableListener, CZeltoCell_Inflow_BaseEntrypoint );

// ---- Unknown cell (no defaults document of its own) ----

void ResolveUnknownTypes( CZeltoSchemaFieldTypes &types ) { types.Set( 0, types.Atomic( "Orvane3", int32_t( sizeof( Orvane3 ) ), int32_t( alignof( Orvane3 ) ) ) ); }

// The one field is a whole document value, which is how the cell can hold a table whose class
// could not be created.
SchemaFieldInfo_t g_UnknownFields[] = { ZELTO_SCHEMA_FIELD( CZeltoCell_Unknown, m_UnknownKeys, SCHEMA_BUILTIN_NONE ) };

// Derives straight from the cell base, so it does not count as a flow, value or requirement cell,
// yet still passes the cell-class check when it is created as a replacement.
ZELTO_CELL_BASE( CZeltoCell_Unknown, CZeltoCell_Base );

} // namespace

// An instantiable cell class with fields, and one without.
#define ZELTO_CELL_SCHEMA_CLASS( Class, Fields, Resolve, Extras )                                                               \
	SchemaClassInfo_t g_SchemaClass_##Class = ZeltoSchemaClassInfo<Class>( #Class, Fields, SCHEMA_CLASS_FLAG_ALLOCATABLE,       \
		&ZeltoCellClassCallback<Class, g_SchemaClass_##Class, &Resolve>, Extras )
// The description is also a template argument of its own callback, which uses only its identity,
// not its value, so naming it inside its own initializer is fine. These definitions stand outside
// the unnamed namespace because other files refer to them by the names cell_base.h declares.
#define ZELTO_CELL_SCHEMA_CLASS_NO_FIELDS( Class, Extras )                                                                      \
	SchemaClassInfo_t g_SchemaClass_##Class = ZeltoSchemaClassInfo<Class>( #Class, SCHEMA_CLASS_FLAG_ALLOCATABLE,               \
		&ZeltoCellClassCallback<Class, g_SchemaClass_##Class, &NoFieldTypes>, Extras )

// The root of the family: it has no base entry, and derivation checks for cells end at this
// description.
ZELTO_CELL_SCHEMA_CLASS( CZeltoCell_Base, g_BaseFields, ResolveBaseTypes, ZeltoSchemaClassExtras_t{}.WithMetadata( kMetadata_CZeltoCell_Base ) );
ZELTO_CELL_SCHEMA_CLASS_NO_FIELDS( CZeltoCell_BaseFlow,
	ZeltoSchemaClassExtras_t{}.WithBases( kBases_CZeltoCell_BaseFlow ).WithMetadata( kMetadata_CZeltoCell_BaseFlow ) );
ZELTO_CELL_SCHEMA_CLASS_NO_FIELDS( CZeltoCell_BaseValue,
	ZeltoSchemaClassExtras_t{}.WithBases( kBases_CZeltoCell_BaseValue ).WithMetadata( kMetadata_CZeltoCell_BaseValue ) );
ZELTO_CELL_SCHEMA_CLASS_NO_FIELDS( CZeltoCell_BaseRequirement,
	ZeltoSchemaClassExtras_t{}.WithBases( kBases_CZeltoCell_BaseRequirement ).WithMetadata( kMetadata_CZeltoCell_BaseRequirement ) );
// Described, never created.
SchemaClassInfo_t g_SchemaClass_CZeltoCell_BaseYieldingInflow = ZeltoSchemaClassInfo<CZeltoCell_BaseYieldingInflow>( "CZeltoCell_BaseYieldingInflow",
	SCHEMA_CLASS_FLAG_NO_SCHEMA_ALLOCATION | SCHEMA_CLASS_FLAG_ABSTRACT,
	&ZeltoAbstractCellClassCallback<CZeltoCell_BaseYieldingInflow, g_SchemaClass_CZeltoCell_BaseYieldingInflow, &NoFieldTypes>,
	ZeltoSchemaClassExtras_t{}.WithBases( kBases_CZeltoCell_BaseYieldingInflow ).WithMetadata( kMetadata_CZeltoCell_BaseYieldingInflow ) );

ZELTO_CELL_SCHEMA_CLASS( CZeltoCell_Inflow_BaseEntrypoint, g_EntrypointFields, ResolveEntrypointTypes,
	ZeltoSchemaClassExtras_t{}.WithBases( kBases_CZeltoCell_Inflow_BaseEntrypoint ).WithMetadata( kMetadata_CZeltoCell_Inflow_BaseEntrypoint ) );
// The field table and the resolver are passed separately, and nothing in the macro ties them
// together; a resolver written for another table would set types on the wrong fields.
ZELTO_CELL_SCHEMA_CLASS( CZeltoCell_Inflow_Method, g_MethodFields, ResolveMethodTypes,
	ZeltoSchemaClassExtras_t{}.WithBases( kBases_CZeltoCell_Inflow_Method ).WithMetadata( kMetadata_CZeltoCell_Inflow_Method ) );
ZELTO_CELL_SCHEMA_CLASS( CZeltoCell_Inflow_EventHandler, g_EventHandlerFields, ResolveSymbolTypes,
	ZeltoSchemaClassExtras_t{}.WithBases( kBases_CZeltoCell_Inflow_EventHandler ).WithMetadata( kMetadata_CZeltoCell_Inflow_EventHandler ) );
ZELTO_CELL_SCHEMA_CLASS( CZeltoCell_Inflow_GraphHook, g_GraphHookFields, ResolveSymbolTypes,
	ZeltoSchemaClassExtras_t{}.WithBases( kBases_CZeltoCell_Inflow_GraphHook ).WithMetadata( kMetadata_CZeltoCell_Inflow_GraphHook ) );
ZELTO_CELL_SCHEMA_CLASS( CZeltoCell_Inflow_EntOutputHandler, g_EntOutputHandlerFields, ResolveEntOutputHandlerTypes,
	ZeltoSchemaClassExtras_t{}.WithBases( kBases_CZeltoCell_Inflow_EntOutputHandler ).WithMetadata( kMetadata_CZeltoCell_Inflow_EntOutputHandler ) );
ZELTO_CELL_SCHEMA_CLASS( CZeltoCell_Inflow_ObservableVariableListener, g_ListenerFields, ResolveListenerTypes,
	ZeltoSchemaClassExtras_t{}
		.WithBases( kBases_CZeltoCell_Inflow_ObservableVariableListener )
		.WithMetadata( kMetadata_CZeltoCell_Inflow_ObservableVariableListener ) );

// LoadPolymorphicCellFromOV3 looks this class up by its name text and creates it when a cell's own
// class cannot be created. It therefore has to stay allocatable and keep its name, or such cells
// would be reported as errors and lost on load. No class-defaults metadata is attached.
ZELTO_CELL_SCHEMA_CLASS( CZeltoCell_Unknown, g_UnknownFields, ResolveUnknownTypes, ZeltoSchemaClassExtras_t{}.WithBases( kBases_CZeltoCell_Unknown ) );
