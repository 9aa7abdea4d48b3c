// Contents of the registration scope "zelto_runtime_lib": the types it makes known first, then its atomic declarations, enums and classes, in
// registration order.
//
// A class or enum is described where its type is built (its description object g_SchemaClass_<name> or
// g_SchemaEnum_<name>, "::" written "_"; see schema_glue.h) and enters the list below at its place, replacing the
// comment that holds that place.
#include "zelto_system/cells/base_lerp.h"
#include "zelto_system/cells/boolean_switch_state_cell.h"
#include "zelto_system/cells/call_external_method_cell.h"
#include "zelto_system/cells/curve_cell.h"
#include "zelto_system/cells/cursor_funcs.h"
#include "zelto_system/cells/cycle_cells.h"
#include "zelto_system/cells/dynamic_outflows.h"
#include "zelto_system/cells/fire_cursors_cell.h"
#include "zelto_system/cells/gradient_cell.h"
#include "zelto_system/cells/random_value_cells.h"
#include "zelto_system/cells/requirement_cells.h"
#include "zelto_system/cells/selector_cells.h"
#include "zelto_system/cells/step_cells.h"
#include "zelto_system/cells/timeline_cell.h"
#include "zelto_system/cells/tag_wait_cells.h"
#include "zelto_system/cells/interval_timer_cell.h"
#include "zelto_system/cells/observable_bool_expression.h"
#include "zelto_system/cells/wait_for_observable_cell.h"
#include "zelto_system/cells/yield_wait_cells.h"
#include "zelto_system/graphdef/call_records.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/chunk.h"
#include "zelto_system/graphdef/data_records.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/graphdef/graphdef_types.h"
#include "zelto_system/graphdef/instruction.h"
#include "zelto_system/graphdef/outflow_with_requirements.h"
#include "zelto_system/graphdef/register_map.h"
#include "zelto_system/graphdef/unknown_cell.h"
#include "zelto_system/libraries/array_library.h"
#include "zelto_system/libraries/mathlib.h"
#include "zelto_system/module/schema_scopes.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/execution_history.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/test_domains/test_script_library.h"
#include "zelto_system/values/value_type_schema.h"

namespace
{

// No end marker is needed here: kContents takes the length from ARRAYSIZE, seven at present, so an
// added id is counted without any other edit. Void, int32, float32 and bool also stand in the list
// of the zelto_system scope. Each scope names the builtins for itself, so removing one here does
// not remove it there.
const int32_t kBuiltinIds[] = { SCHEMA_BUILTIN_VOID, SCHEMA_BUILTIN_INT16, SCHEMA_BUILTIN_UINT16, SCHEMA_BUILTIN_INT32, SCHEMA_BUILTIN_UINT32,
	SCHEMA_BUILTIN_FLOAT32, SCHEMA_BUILTIN_BOOL };

// Each row holds a name, a size in bytes and an alignment. Orvane3, for example, is entered as 16
// bytes aligned to 8. The numbers are literals, not sizeof expressions, so the compiler does not
// notice when a type changes its layout, and the row has to be changed by hand. CUtlString has the
// same row in the zelto_system scope, and the two should stay equal. Like the builtin ids, the
// rows are counted by ARRAYSIZE.
const ZeltoSchemaAtomicType_t kAtomicTypes[] = {
	{ "CUtlString", 8, 8 },
	{ "CBufferString", 16, 8 },
	{ "Orvane3", 16, 8 },
	{ "CGlobalSymbol", 8, 8 },
	{ "CGlobalSymbolCaseSensitive", 8, 8 },
};

// Types the service treats as opaque values: the scope only names them, fields give their size and alignment.
const SchemaAtomicDeclaration_t kDeclaration_ZeltoSymbol = { "ZeltoSymbol_t", "ZeltoSymbol_t", 0, 0, nullptr };
const SchemaAtomicDeclaration_t kDeclaration_ZeltoValueFullType = { "CZeltoValueFullType", "CZeltoValueFullType", 0, 0, nullptr };
const SchemaAtomicDeclaration_t kDeclaration_EntityNameString = { "CEntityNameString", "CEntityNameString", 0, 0, nullptr };
const SchemaAtomicDeclaration_t kDeclaration_MemberNameWithStorage = { "COV3MemberNameWithStorage", "COV3MemberNameWithStorage", 0, 0,
	nullptr };

// Unlike the two arrays above, this one reaches kContents as a bare pointer without a count. The
// closing nullptr is therefore the only sign of where the list ends, and a new declaration goes
// before it. The entries are addresses, which is why each declaration is a named object with
// static lifetime.
const SchemaAtomicDeclaration_t *const kAtomicDeclarations[] = {
	&kDeclaration_ZeltoSymbol,
	&kDeclaration_ZeltoValueFullType,
	&kDeclaration_EntityNameString,
	&kDeclaration_MemberNameWithStorage,
	nullptr,
};

// Ends with nullptr because kContents carries no count for it. The const applies to the pointers,
// not to what they point at: the list itself is fixed, while the enum descriptions stay writable.
// An entry here is separate from the RegisterType call that ZeltoRuntimeLib_StaticInit makes for
// ZeltoCursorCancelPriority_t; neither replaces the other.
SchemaEnumInfo_t *const kEnums[] = {
	&g_SchemaEnum_EZeltoGraphExecutionHistoryFlag,
	&g_SchemaEnum_ZeltoInstructionCode_t,
	&g_SchemaEnum_ZeltoMethodCallMode_t,
	// &g_SchemaEnum_ZeltoCursorExecResult_t,
	&g_SchemaEnum_ZeltoCursorCancelPriority_t,
	&g_SchemaEnum_ZeltoValueType_t,
	&g_SchemaEnum_ZeltoDomainValueType_t,
	&g_SchemaEnum_ZeltoVariableKeysSource_t,
	// &g_SchemaEnum_ZeltoApiFeature_t,
	&g_SchemaEnum_ZeltoBestOutflowRules_t,
	nullptr,
};

// The position of an entry is its registration order, so sorting or regrouping the list changes
// what is registered when. A nested type follows its enclosing class: CZeltoCell_LimitCount comes
// first, then its Criteria_t and InstanceState_t. An entry here covers only the schema
// description. The cells that ZeltoStandardCells_Register handles are all listed here too, but
// their class and binding nodes are linked by that function, so a new standard cell needs an entry
// in both places. The list ends at the nullptr, as kContents passes no count.
SchemaClassInfo_t *const kClasses[] = {
	&g_SchemaClass_CZeltoExecCursor,
	&g_SchemaClass_CZelto_RegisterInfo,
	&g_SchemaClass_CZelto_InstructionDebug,
	&g_SchemaClass_CZelto_Chunk,
	&g_SchemaClass_CZelto_Variable,
	&g_SchemaClass_CZelto_Constant,
	&g_SchemaClass_CZelto_DomainValue,
	&g_SchemaClass_CZelto_BlackboardReference,
	&g_SchemaClass_CZeltoRuntimeMethodArg,
	&g_SchemaClass_CZelto_PublicOutput,
	&g_SchemaClass_CZelto_OutputConnection,
	&g_SchemaClass_CZelto_InvokeBinding,
	&g_SchemaClass_CZelto_CallInfo,
	&g_SchemaClass_CZeltoGraphDef,
	&g_SchemaClass_CBaseZeltoGraphInstance,
	&g_SchemaClass_ZeltoGraphExecutionHistoryEntry_t,
	&g_SchemaClass_ZeltoGraphExecutionHistoryNodeDesc_t,
	&g_SchemaClass_ZeltoGraphExecutionHistoryCursorDesc_t,
	&g_SchemaClass_CZeltoGraphExecutionHistory,
	&g_SchemaClass_CZeltoArraylib,
	&g_SchemaClass_CZeltoMathlib,
	&g_SchemaClass_CZeltoTestScriptLib,
	&g_SchemaClass_ZeltoRuntimeChunkIndex_t,
	&g_SchemaClass_ZeltoRuntimeCallInfoIndex_t,
	&g_SchemaClass_ZeltoRuntimeVarIndex_t,
	&g_SchemaClass_ZeltoRuntimeOutputIndex_t,
	&g_SchemaClass_ZeltoRuntimeStateOffset_t,
	&g_SchemaClass_ZeltoRuntimeRegisterIndex_t,
	&g_SchemaClass_ZeltoRuntimeConstantIndex_t,
	&g_SchemaClass_ZeltoRuntimeDomainValueIndex_t,
	&g_SchemaClass_ZeltoRuntimeBlackboardReferenceIndex_t,
	&g_SchemaClass_ZeltoRuntimeCellIndex_t,
	&g_SchemaClass_ZeltoRuntimeInvokeIndex_t,
	&g_SchemaClass_ZeltoDocNodeID_t,
	&g_SchemaClass_ZeltoRuntimeEntrypointIndex_t,
	// &g_SchemaClass_ZeltoGraphInstanceID_t,
	// &g_SchemaClass_ZeltoCursorID_t,
	// &g_SchemaClass_ZeltoCursorYieldToken_t,
	&g_SchemaClass_ZeltoRegisterMap_t,
	&g_SchemaClass_ZGDInstruction_t,
	&g_SchemaClass_CZelto_OutflowConnection,
	&g_SchemaClass_CZelto_ResumePoint,
	// &g_SchemaClass_SignatureOutflow_Continue,
	&g_SchemaClass_SignatureOutflow_Resume,
	&g_SchemaClass_SignatureOutflow_Continue,
	&g_SchemaClass_ZeltoNodeDynamicOutflows_t,
	&g_SchemaClass_ZeltoNodeDynamicOutflows_t_DynamicOutflow_t,
	&g_SchemaClass_CZeltoCell_Base,
	&g_SchemaClass_CZeltoCell_BaseFlow,
	&g_SchemaClass_CZeltoCell_BaseRequirement,
	&g_SchemaClass_CZeltoCell_Inflow_BaseEntrypoint,
	&g_SchemaClass_CZeltoCell_Inflow_Method,
	&g_SchemaClass_CZeltoCell_Inflow_EventHandler,
	&g_SchemaClass_CZeltoCell_Inflow_GraphHook,
	&g_SchemaClass_CZeltoCell_Inflow_EntOutputHandler,
	&g_SchemaClass_CZeltoCell_Inflow_ObservableVariableListener,
	&g_SchemaClass_CZeltoCell_BaseYieldingInflow,
	&g_SchemaClass_CZeltoCell_BaseLerp,
	&g_SchemaClass_CZeltoCell_BaseLerp_CursorState_t,
	&g_SchemaClass_CZeltoCell_BaseValue,
	&g_SchemaClass_CZeltoCell_Step_PublicOutput,
	&g_SchemaClass_CZeltoCell_Inflow_Yield,
	&g_SchemaClass_CZeltoCell_Inflow_Wait,
	&g_SchemaClass_CZeltoCell_Outflow_CycleOrdered,
	&g_SchemaClass_CZeltoCell_Outflow_CycleOrdered_InstanceState_t,
	&g_SchemaClass_CZeltoCell_Outflow_CycleRandom,
	&g_SchemaClass_CZeltoCell_Outflow_CycleShuffled,
	&g_SchemaClass_CZeltoCell_Outflow_CycleShuffled_InstanceState_t,
	&g_SchemaClass_CZeltoCell_Value_RandomInt,
	&g_SchemaClass_CZeltoCell_Value_RandomFloat,
	&g_SchemaClass_CZeltoCell_Step_DebugLog,
	&g_SchemaClass_CZeltoCell_Step_CallExternalMethod,
	&g_SchemaClass_CZeltoCell_Unknown,
	&g_SchemaClass_CZeltoCell_Value_Curve,
	&g_SchemaClass_CZeltoCell_FireCursors,
	&g_SchemaClass_CZeltoCell_Value_Gradient,
	&g_SchemaClass_CZeltoCell_IntervalTimer,
	&g_SchemaClass_CZeltoCell_IntervalTimer_CursorState_t,
	&g_SchemaClass_OutflowWithRequirements_t,
	&g_SchemaClass_ZeltoSelectorOutflowList_t,
	&g_SchemaClass_CZeltoCell_LimitCount,
	&g_SchemaClass_CZeltoCell_LimitCount_Criteria_t,
	&g_SchemaClass_CZeltoCell_LimitCount_InstanceState_t,
	&g_SchemaClass_CZeltoCell_IsRequirementValid,
	&g_SchemaClass_CZeltoCell_IsRequirementValid_Criteria_t,
	&g_SchemaClass_CZeltoCell_InlineNodeSkipSelector,
	&g_SchemaClass_CZeltoCell_PickBestOutflowSelector,
	&g_SchemaClass_CZeltoCell_Timeline,
	&g_SchemaClass_CZeltoCell_Timeline_TimelineEvent_t,
	&g_SchemaClass_ZeltoObservableBoolExpression_t,
	&g_SchemaClass_CZeltoCell_WaitForObservable,
	&g_SchemaClass_CZeltoCell_BaseState,
	&g_SchemaClass_CZeltoCell_BooleanSwitchState,
	&g_SchemaClass_CZeltoCursorFuncs,
	&g_SchemaClass_CZeltoCell_WaitForCursorsWithTagBase,
	&g_SchemaClass_CZeltoCell_WaitForCursorsWithTagBase_CursorState_t,
	&g_SchemaClass_CZeltoCell_WaitForCursorsWithTag,
	&g_SchemaClass_CZeltoCell_CursorQueue,
	nullptr,
};

// The initialiser is positional, so the order of these lines must follow the fields of the struct.
// Two forms are mixed: the builtin ids and atomic types go in as pointer and count (7 and 5 here),
// while the declarations, enums and classes go in as pointers to lists closed by nullptr. The
// other scope's file uses the same names for its tables; both sets are local to their file and do
// not clash.
const ZeltoSchemaScopeContents_t kContents = {
	"zelto_runtime_lib",
	kBuiltinIds,
	int32_t( ARRAYSIZE( kBuiltinIds ) ),
	kAtomicTypes,
	int32_t( ARRAYSIZE( kAtomicTypes ) ),
	kAtomicDeclarations,
	kEnums,
	kClasses,
};

} // namespace

// With constinit the compiler rejects any initialiser that would have to run at start-up. The
// object is thus complete, with a null m_pScopeType, before the module initialiser links it, and
// no late constructor can overwrite what linking has set. It is not const, because installing
// hands out the address of m_pScopeType for writing.
constinit CSchemaRegistration_zelto_runtime_lib g_SchemaRegistration_zelto_runtime_lib;

// Static, so the tables can be read without the registration object and whether or not the scope
// is installed. The reference stays valid as long as the module is loaded.
const ZeltoSchemaScopeContents_t &CSchemaRegistration_zelto_runtime_lib::GetContents() { return kContents; }

bool CSchemaRegistration_zelto_runtime_lib::InstallPhase( ISchemaService *pService, int32_t nPhase, CBufferString *pReason )
{
	// The phase number and the reason buffer pass through unchanged, and the helper's answer is
	// returned as it is. The only state kept here from one phase to the next is m_pScopeType,
	// passed by address so that the helper can set it in one call and find it again in a later
	// one.
	return ZeltoSchemaInstallScopePhase( kContents, &m_pScopeType, pService, nPhase, pReason );
}

// Linking is an explicit call and not a constructor's side effect, because the order in which C++
// initialises globals of different source files is not specified. The module initialiser can so
// fix the order of the scopes.
void ZeltoSchemaScope_zelto_runtime_lib_StaticInit() { g_SchemaRegistration_zelto_runtime_lib.Link(); }
