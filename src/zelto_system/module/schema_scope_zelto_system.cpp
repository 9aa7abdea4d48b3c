// Contents of the registration scope "zelto_system": the types it makes known first, then its enums and classes, in
// registration order.
//
// A class or enum is described where its type is built (its description object g_SchemaClass_<name> or
// g_SchemaEnum_<name>, "::" written "_"; see schema_glue.h) and enters the list below at its place, replacing the
// comment that holds that place.
#include "zelto_system/module/schema_scopes.h"
#include "zelto_system/test_domains/derived_test_domain.h"
#include "zelto_system/test_domains/example_selector_cells.h"
#include "zelto_system/test_domains/fake_entities.h"
#include "zelto_system/test_domains/fake_entity_api.h"
#include "zelto_system/test_domains/test_domain_cells.h"
#include "zelto_system/test_domains/test_domain_instance.h"
#include "zelto_system/test_domains/test_enums.h"
#include "zelto_system/test_domains/test_funcs_library.h"
#include "zelto_system/test_domains/read_only_blackboard_consumer.h"
#include "zelto_system/test_domains/test_flow_cells.h"
#include "zelto_system/test_domains/test_wait_cell.h"
#include "zelto_system/test_domains/test_yielding_outflow_cell.h"
#include "zelto_system/test_domains/turtle_graphics.h"

namespace
{

// Counted by ARRAYSIZE in kContents (four ids), so it has no end marker. The ids are a subset of
// those the runtime-library scope lists, and are named again because each scope has its own table.
const int32_t kBuiltinIds[] = { SCHEMA_BUILTIN_VOID, SCHEMA_BUILTIN_INT32, SCHEMA_BUILTIN_FLOAT32, SCHEMA_BUILTIN_BOOL };

// Name, size and alignment, written by hand: Vector2D is two 4-byte floats, hence 8 and 4, and
// Color is four single bytes, hence 4 and 1. A change to one of these types has to be repeated
// here.
const ZeltoSchemaAtomicType_t kAtomicTypes[] = {
	{ "Vector2D", 8, 4 },
	{ "Color", 4, 1 },
	{ "CUtlString", 8, 8 },
};

SchemaEnumInfo_t *const kEnums[] = {
	&g_SchemaEnum_ZeltoTestEnumColor_t,
	&g_SchemaEnum_ZeltoTestEnumShape_t,
	nullptr,
};

// The order of the entries is the registration order and does not follow the names:
// FakeEntityDerivedA_tAPI stands between TestComponent_t and TestComponent_tAPI, and the
// FakeEntityOwner entry comes before CZeltoGraphInstance_TestDomain. Tidying the list would change
// the order. New entries go before the nullptr, which alone marks the end.
SchemaClassInfo_t *const kClasses[] = {
	&g_SchemaClass_FakeEntity_tAPI,
	&g_SchemaClass_TestComponent_t,
	&g_SchemaClass_FakeEntityDerivedA_tAPI,
	&g_SchemaClass_TestComponent_tAPI,
	&g_SchemaClass_FakeEntityDerivedB_tAPI,
	&g_SchemaClass_CZeltoTestFuncs_LibraryA,
	&g_SchemaClass_CZeltoCell_ExampleCriteria,
	&g_SchemaClass_CZeltoCell_ExampleCriteria_Criteria_t,
	&g_SchemaClass_CZeltoCell_ExampleSelector,
	&g_SchemaClass_CZeltoGraphInstance_TestDomain_FakeEntityOwner,
	&g_SchemaClass_CZeltoGraphInstance_TestDomain,
	&g_SchemaClass_CZeltoCell_Step_TestDomainTracepoint,
	&g_SchemaClass_CZeltoCell_Step_TestDomainCreateFakeEntity,
	&g_SchemaClass_CZeltoCell_Step_TestDomainDestroyFakeEntity,
	&g_SchemaClass_CZeltoCell_Step_TestDomainEntFire,
	&g_SchemaClass_CZeltoCell_Val_TestDomainGetEntityName,
	&g_SchemaClass_CZeltoCell_Val_TestDomainFindEntityByName,
	&g_SchemaClass_CZeltoCell_TestWaitWithCursorState,
	&g_SchemaClass_CZeltoCell_TestWaitWithCursorState_CursorState_t,
	&g_SchemaClass_CTestDomainDerived_Cursor,
	&g_SchemaClass_CZeltoGraphInstance_TestDomain_Derived,
	&g_SchemaClass_CZeltoGraphInstance_TestDomain_UseReadOnlyBlackboardView,
	&g_SchemaClass_CZeltoCell_Test_NoInflow,
	&g_SchemaClass_CZeltoCell_Test_MultiInflow_WithDefault,
	&g_SchemaClass_CZeltoCell_Test_MultiInflow_NoDefault,
	&g_SchemaClass_CZeltoCell_Test_MultiOutflow_WithParams,
	&g_SchemaClass_CZeltoCell_Test_MultiOutflow_WithParams_Yielding,
	&g_SchemaClass_CZeltoCell_Test_MultiOutflow_WithParams_Yielding_CursorState_t,
	&g_SchemaClass_CZeltoCell_Value_TestValue50,
	&g_SchemaClass_CZeltoCell_Outflow_TestRandomYesNo,
	&g_SchemaClass_CZeltoCell_Outflow_TestExplicitYesNo,
	&g_SchemaClass_CZeltoTurtleGraphicsCursor,
	&g_SchemaClass_CZeltoGraphInstance_TurtleGraphics,
	nullptr,
};

// The null pointer for the declarations has to keep its place, since the fields are filled by
// position and kEnums would otherwise land in the declarations' field. The counts come to 4
// builtin ids and 3 atomic types.
const ZeltoSchemaScopeContents_t kContents = {
	"zelto_system",
	kBuiltinIds,
	int32_t( ARRAYSIZE( kBuiltinIds ) ),
	kAtomicTypes,
	int32_t( ARRAYSIZE( kAtomicTypes ) ),
	nullptr, // no atomic declarations
	kEnums,
	kClasses,
};

} // namespace

// Initialised at compile time, so it is ready before any start-up code links it.
constinit CSchemaRegistration_zelto_system g_SchemaRegistration_zelto_system;

const ZeltoSchemaScopeContents_t &CSchemaRegistration_zelto_system::GetContents() { return kContents; }

bool CSchemaRegistration_zelto_system::InstallPhase( ISchemaService *pService, int32_t nPhase, CBufferString *pReason )
{
	// This object has its own m_pScopeType, so installing this scope leaves the pointer of the
	// runtime-library scope alone.
	return ZeltoSchemaInstallScopePhase( kContents, &m_pScopeType, pService, nPhase, pReason );
}

// Called after the runtime-library scope's initialiser; swapping the two calls would reverse the
// list.
void ZeltoSchemaScope_zelto_system_StaticInit() { g_SchemaRegistration_zelto_system.Link(); }
