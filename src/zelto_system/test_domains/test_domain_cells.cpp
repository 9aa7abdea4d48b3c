// The test domain's step and value cells: their members (reflected) and their inflows.
#include "zelto_system/test_domains/test_domain_cells.h"

#include "kovo0/bufferstring.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/host_interfaces.h"
#include "zelto_system/test_domains/fake_entities.h"
#include "zelto_system/test_domains/test_call_values.h"
#include "zelto_system/test_domains/test_domain_interface.h"
#include "zelto_system/values/handle_resolution.h"
#include "zelto_system/values/weak_handle_table.h"

namespace
{
// These are pointer variables and not plain literals because a metadata entry stores the address
// of the pointer. They must therefore live as long as the metadata arrays that refer to them.
const char *const kTracepointName = "Tracepoint";
const char *const kCreateName = "Spawn Fake Entity";
const char *const kDestroyName = "Destroy Fake Entity";
const char *const kEntFireName = "Fake Ent-Fire";
// The name in braces is that of the member m_Input, which the cell's reflection lists below.
const char *const kEntFireHeader = "Fire input {m_Input}";
const char *const kGetNameName = "Get Fake Entity Name";
const char *const kFindName = "Find Fake Entity";

const SchemaMetadataEntry_t kTracepointMetadata[] = { ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_Step_TestDomainTracepoint ),
	{ "MPropertyFriendlyName", &kTracepointName } };
const SchemaMetadataEntry_t kCreateMetadata[] = { ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_Step_TestDomainCreateFakeEntity ),
	{ "MPropertyFriendlyName", &kCreateName } };
const SchemaMetadataEntry_t kDestroyMetadata[] = { ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_Step_TestDomainDestroyFakeEntity ),
	{ "MPropertyFriendlyName", &kDestroyName } };
// The only cell here with a header text besides its friendly name.
const SchemaMetadataEntry_t kEntFireMetadata[] = { ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_Step_TestDomainEntFire ),
	{ "MPropertyFriendlyName", &kEntFireName }, { "MZeltoEditorHeaderText", &kEntFireHeader } };
const SchemaMetadataEntry_t kGetNameMetadata[] = { ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_Val_TestDomainGetEntityName ),
	{ "MPropertyFriendlyName", &kGetNameName } };
const SchemaMetadataEntry_t kFindMetadata[] = { ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_Val_TestDomainFindEntityByName ),
	{ "MPropertyFriendlyName", &kFindName } };
} // namespace

// Goes inside a reflection struct and gives it the array together with its length, so an entry
// added to the array is counted without further edits. The argument must be a true array for
// std::size to work.
#define ZELTO_TEST_CELL_METADATA( Metadata )                                                                                                        \
	static constexpr const SchemaMetadataEntry_t *kMetadata = Metadata;                                                                          \
	static constexpr int32_t kMetadataCount = int32_t( std::size( Metadata ) );

// Step cells derive their reflection from CZeltoCell_BaseFlow, value cells from
// CZeltoCell_BaseValue.
template <>
struct ZeltoReflection<CZeltoCell_Step_TestDomainTracepoint> : ZeltoCellReflection<CZeltoCell_Step_TestDomainTracepoint, CZeltoCell_BaseFlow>
{
	ZELTO_TEST_CELL_METADATA( kTracepointMetadata )
};
template <>
struct ZeltoReflection<CZeltoCell_Step_TestDomainCreateFakeEntity> : ZeltoCellReflection<CZeltoCell_Step_TestDomainCreateFakeEntity, CZeltoCell_BaseFlow>
{
	ZELTO_TEST_CELL_METADATA( kCreateMetadata )
};
template <>
struct ZeltoReflection<CZeltoCell_Step_TestDomainDestroyFakeEntity>
	: ZeltoCellReflection<CZeltoCell_Step_TestDomainDestroyFakeEntity, CZeltoCell_BaseFlow>
{
	ZELTO_TEST_CELL_METADATA( kDestroyMetadata )
};
// The only cell with a reflected member: the input name is set on the cell itself, whereas the
// entity and the parameter arrive as arguments of the call.
template <> struct ZeltoReflection<CZeltoCell_Step_TestDomainEntFire> : ZeltoCellReflection<CZeltoCell_Step_TestDomainEntFire, CZeltoCell_BaseFlow>
{
	ZELTO_TEST_CELL_METADATA( kEntFireMetadata )
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_Input ) }; }
};
template <>
struct ZeltoReflection<CZeltoCell_Val_TestDomainGetEntityName> : ZeltoCellReflection<CZeltoCell_Val_TestDomainGetEntityName, CZeltoCell_BaseValue>
{
	ZELTO_TEST_CELL_METADATA( kGetNameMetadata )
};
template <>
struct ZeltoReflection<CZeltoCell_Val_TestDomainFindEntityByName> : ZeltoCellReflection<CZeltoCell_Val_TestDomainFindEntityByName, CZeltoCell_BaseValue>
{
	ZELTO_TEST_CELL_METADATA( kFindMetadata )
};

#undef ZELTO_TEST_CELL_METADATA

// These definitions must stay below the ZeltoReflection specializations, since C++ requires a
// specialization to be declared before anything uses it.
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Step_TestDomainTracepoint )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Step_TestDomainCreateFakeEntity )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Step_TestDomainDestroyFakeEntity )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Step_TestDomainEntFire )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Val_TestDomainGetEntityName )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Val_TestDomainFindEntityByName )

namespace
{

// Steps and values both require a cursor, because TestDomainOf finds the test domain through the
// cursor's graph instance. Only steps take part in the flow.
constexpr uint64_t kStep = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR;
constexpr uint64_t kValue = ZELTO_BINDING_REQUIRES_CURSOR;

// The pattern of all six functions: a null cell object is a missing target, while an instance of
// another domain is no error and the call answers OK without touching the test domain.
int32_t Tracepoint( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *pObject, const ZeltoHostInterfaceSet_t *pHosts, CZeltoArgumentFrame *pArguments,
	uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	if ( IZeltoGraphInstance_TestDomain *pHost = TestDomainOf( pHosts ) )
		pHost->Tracepoint( TextArgument( pArguments, 0 ) );
	return ZELTO_INVOKE_OK;
}

// Without a test-domain host the result is still written, as the invalid handle, so later cells
// read a defined value.
int32_t CreateFakeEntity( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *pArguments, uint64_t, CZeltoArgumentFrame *pResults )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	// Example: pName "bob" and pClass "fake_derived_a" lead to CreateFakeEntity( "fake_derived_a",
	// "bob", nullptr ).
	IZeltoGraphInstance_TestDomain *pHost = TestDomainOf( pHosts );
	// The class comes second in the inflow, first in the creation.
	SetHandleResult( pResults, pHost ? pHost->CreateFakeEntity( TextArgument( pArguments, 1 ), TextArgument( pArguments, 0 ), nullptr )
									 : ZELTO_WEAK_HANDLE_INVALID );
	return ZELTO_INVOKE_OK;
}

int32_t DestroyFakeEntity( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *pArguments, uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	// A missing hEntity reaches the host as the invalid handle; it is not filtered out here.
	if ( IZeltoGraphInstance_TestDomain *pHost = TestDomainOf( pHosts ) )
		pHost->DestroyFakeEntity( HandleArgument( pArguments, 0 ) );
	return ZELTO_INVOKE_OK;
}

int32_t EntFire( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *pObject, const ZeltoHostInterfaceSet_t *pHosts, CZeltoArgumentFrame *pArguments,
	uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	IZeltoGraphInstance_TestDomain *pHost = TestDomainOf( pHosts );
	// The tracepoint is the only effect of this step, so without a host there is no need to
	// resolve the entity or build the text.
	if ( !pHost )
		return ZELTO_INVOKE_OK;
	// Straight through the handle table: an entity marked destroyed still has its name reported.
	const FakeEntity_t *pEntity =
		static_cast<const FakeEntity_t *>( ZeltoResolveHandleObject( HandleArgument( pArguments, 0 ), CZeltoValueFullType( ZVAL_TEST_HANDLE ) ) );
	// An entity "door" with input "Open" and parameter "5" gives "EntFire,door,Open,5". When the
	// handle does not resolve, the same call gives "EntFire,NULL_ENT,Open,5". A missing parameter
	// leaves nothing after the last comma.
	CBufferString text;
	text.Format( "EntFire,%s,%s,%s", pEntity ? pEntity->m_Name.Get() : "NULL_ENT", static_cast<const CZeltoCell_Step_TestDomainEntFire *>( pObject )->m_Input.Get(),
		TextArgument( pArguments, 1 ) );
	pHost->Tracepoint( text.Get() );
	return ZELTO_INVOKE_OK;
}

// Asks the host for the entity, whereas EntFire goes to the handle table, so the two need not
// agree about an entity marked destroyed.
int32_t GetEntityName( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *pObject, const ZeltoHostInterfaceSet_t *pHosts, CZeltoArgumentFrame *pArguments,
	uint64_t, CZeltoArgumentFrame *pResults )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	IZeltoGraphInstance_TestDomain *pHost = TestDomainOf( pHosts );
	const FakeEntity_t *pEntity = pHost ? pHost->GetFakeEntity( HandleArgument( pArguments, 0 ) ) : nullptr;
	// The result is written in every case. A graph cannot tell a missing entity from one whose
	// name is empty.
	SetTextResult( pResults, pEntity ? pEntity->m_Name.Get() : "" );
	return ZELTO_INVOKE_OK;
}

int32_t FindEntityByName( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *pArguments, uint64_t, CZeltoArgumentFrame *pResults )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	IZeltoGraphInstance_TestDomain *pHost = TestDomainOf( pHosts );
	// With a host its answer is passed on unchanged; without one the result is the invalid handle.
	SetHandleResult( pResults, pHost ? pHost->FindFakeEntityByName( TextArgument( pArguments, 0 ) ) : ZELTO_WEAK_HANDLE_INVALID );
	return ZELTO_INVOKE_OK;
}

// The kind fixes how the frame stores the argument: TextArgument reads a ZVAL_STRING slot as a
// CUtlString, and HandleArgument reads a test-handle slot as a uint32_t. Changing a kind here
// means changing the reader too.
#define TEXT_PARAM( name ) { OV3_MEMBER_NAME( name ), CZeltoValueFullType( ZVAL_STRING ), CZeltoVariant(), 0, nullptr, nullptr }
#define HANDLE_PARAM( name ) { OV3_MEMBER_NAME( name ), CZeltoValueFullType( ZVAL_TEST_HANDLE ), CZeltoVariant(), 0, nullptr, nullptr }

ZeltoBindingParamList_t TraceArgs()
{
	static const ZeltoBindingParam_t s_Params[] = { TEXT_PARAM( "pTraceString" ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t CreateArgs()
{
	// The name is argument 0 and the class argument 1; CreateFakeEntity reads them by these
	// positions.
	static const ZeltoBindingParam_t s_Params[] = { TEXT_PARAM( "pName" ), TEXT_PARAM( "pClass" ) };
	return ZeltoMakeBindingParamList( s_Params );
}
// Shared by the destroy step and the name value, which both take a single entity as argument 0.
ZeltoBindingParamList_t EntityArgs()
{
	static const ZeltoBindingParam_t s_Params[] = { HANDLE_PARAM( "hEntity" ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t EntFireArgs()
{
	// The input name is missing from this list because EntFire takes it from the cell, not from
	// the call.
	static const ZeltoBindingParam_t s_Params[] = { HANDLE_PARAM( "pEnt" ), TEXT_PARAM( "pParam" ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t NameArgs()
{
	static const ZeltoBindingParam_t s_Params[] = { TEXT_PARAM( "pName" ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t HandleResult()
{
	// Must stay a plain test handle, the type SetHandleResult writes.
	static const ZeltoBindingParam_t s_Params[] = { HANDLE_PARAM( ZELTO_BINDING_RESULT_NAME ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t TextResult()
{
	static const ZeltoBindingParam_t s_Params[] = { TEXT_PARAM( ZELTO_BINDING_RESULT_NAME ) };
	return ZeltoMakeBindingParamList( s_Params );
}

} // namespace

// Step rows use "Run" with kStep and value rows "Eval" with kValue; a null result function marks a
// cell without results. The size is written out, so a seventh row fails to compile, but a removed
// row would leave a zeroed record at the end unless the number is lowered as well.
const ZeltoFunctionBinding_t g_ZeltoTestDomainCellBindings[ 6 ] = {
	{ "CZeltoCell_Step_TestDomainTracepoint::Run", "Run", "", &TraceArgs, nullptr, 0, nullptr, kStep, 0, &Tracepoint },
	{ "CZeltoCell_Step_TestDomainCreateFakeEntity::Run", "Run", "", &CreateArgs, &HandleResult, 0, nullptr, kStep, 0, &CreateFakeEntity },
	{ "CZeltoCell_Step_TestDomainDestroyFakeEntity::Run", "Run", "", &EntityArgs, nullptr, 0, nullptr, kStep, 0, &DestroyFakeEntity },
	{ "CZeltoCell_Step_TestDomainEntFire::Run", "Run", "", &EntFireArgs, nullptr, 0, nullptr, kStep, 0, &EntFire },
	{ "CZeltoCell_Val_TestDomainGetEntityName::Eval", "Eval", "", &EntityArgs, &TextResult, 0, nullptr, kValue, 0, &GetEntityName },
	{ "CZeltoCell_Val_TestDomainFindEntityByName::Eval", "Eval", "", &NameArgs, &HandleResult, 0, nullptr, kValue, 0, &FindEntityByName },
};
