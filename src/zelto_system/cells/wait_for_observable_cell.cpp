// The wait-until cell: its members (reflected), the re-evaluation on changes, its inflows, and the registration of
// both observable cells.
#include "zelto_system/cells/wait_for_observable_cell.h"

#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/cells/boolean_switch_state_cell.h"
#include "zelto_system/cells/yielded_cursors_at_cell.h"
#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/host_interfaces.h"
#include "zelto_system/runtime/register_transfer.h"

namespace
{
// The metadata tables store the address of these pointers, not the text itself, so every string
// they use needs a named pointer with static storage. A literal cannot stand in its place in an
// entry.
const char *const kFriendlyName = "Wait Until";
const char *const kDescription = "All values connected to this node must be 'observable'. Variables on this graph will be automatically promoted to "
								 "observable. Other value nodes must take an explicit context, look for those nodes with a corresponding icon.";
const char *const kHeaderIcon = "tools/images/zelto_editor/observable_variable_listener.png";

const SchemaMetadataEntry_t kWaitMetadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_WaitForObservable ),
	{ ZELTO_META_EDITOR_HEADER_ICON, &kHeaderIcon },
	{ "MPropertyFriendlyName", &kFriendlyName },
	{ "MPropertyDescription", &kDescription },
};

const char *const kConditionDescription = "Condition to evaluate when any of its dependent values change.";
const char *const kConditionName = "Observable";
const SchemaMetadataEntry_t kConditionMetadata[] = { { "MPropertyDescription", &kConditionDescription }, { "MPropertyFriendlyName", &kConditionName } };
} // namespace

// An explicit specialization has to be declared before anything uses it, so this block stays above
// the glue macro and below the metadata arrays whose addresses and size it takes.
template <> struct ZeltoReflection<CZeltoCell_WaitForObservable> : ZeltoCellReflection<CZeltoCell_WaitForObservable, CZeltoCell_BaseYieldingInflow>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kWaitMetadata;
	// The count is taken from the array, so adding a metadata entry needs no second edit here.
	static constexpr int32_t kMetadataCount = int32_t( std::size( kWaitMetadata ) );
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER_WITH_METADATA( m_Condition, kConditionMetadata ), ZELTO_MEMBER( m_OnTrue ) }; }
};

ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_WaitForObservable )

// ---- Run time ----

bool CZeltoCell_WaitForObservable::ReevaluateAndResume( CZeltoExecCursor *pCursor ) const
{
	// The scope is opened before the condition is evaluated, in the same order as in Start, so
	// each new evaluation runs under a fresh scope rather than the one left by the previous
	// attempt.
	pCursor->BeginObservableScope();
	// A condition that is still false schedules nothing: the cursor stays at the cell and the next
	// relevant change tries again.
	if ( !m_Condition.Evaluate( pCursor ) )
		return false;
	// The cursor is waiting here, not running, so its way to m_OnTrue is a scheduled resume;
	// Start, which has the running cursor in hand, jumps directly instead.
	pCursor->ScheduleResume( ZeltoCursorExecResult_t::Succeeded, m_OnTrue, nullptr );
	return true;
}

bool CZeltoCell_WaitForObservable::OnObservableVariableChanged( CZeltoExecCursor *pCursor, const ZeltoSymbol_t &sourceName,
	int32_t nVariableNodeID ) const
{
	// The dependency test comes first so that an unrelated change costs no evaluation and leaves
	// the cursor's scope as it is. False therefore has two meanings for the caller: the change did
	// not matter, or it did and the condition is still false.
	if ( !m_Condition.DependsOn( pCursor, sourceName, nVariableNodeID ) )
		return false;
	return ReevaluateAndResume( pCursor );
}

void CZeltoCell_WaitForObservable::OnObservableScopeChanged( void *, void *, const ZeltoCursorHandle_t &hCursor, uint64_t ) const
{
	// A null cursor means the change is not for this handle, and nothing is evaluated. The answer
	// of the re-evaluation is dropped because this notification returns nothing.
	if ( CZeltoExecCursor *pCursor = ZeltoCursorWhoseScopeTakesChange( hCursor ) )
		ReevaluateAndResume( pCursor );
}

// ---- Inflows ----

namespace
{

int32_t Start( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts, CZeltoArgumentFrame *,
	uint64_t, CZeltoArgumentFrame * )
{
	// The check comes before any use of the cursor, so a call without its cell neither opens a
	// scope nor yields.
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	const CZeltoCell_WaitForObservable &cell = *static_cast<const CZeltoCell_WaitForObservable *>( pObject );
	pCursor->BeginObservableScope();
	// A condition that already holds never makes the cursor wait: it jumps within this call.
	// Otherwise Yield names this cell as the place of waiting, and from then on only a change
	// notification or Cancel moves the cursor on.
	if ( cell.m_Condition.Evaluate( pCursor ) )
		pCursor->JumpToOutflow( cell.m_OnTrue, nullptr ); // leaves the frame when m_OnTrue leads nowhere
	else
		pHosts->YieldingCursor()->Yield( &cell );
	return ZELTO_INVOKE_OK;
}

// The calling flow leaves its frame, then every cursor waiting at the cell ends Canceled.
int32_t Cancel( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts, CZeltoArgumentFrame *,
	uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	// The instance is fetched while the calling cursor is still in its frame; after Return, the
	// cancel needs only this pointer and the cell.
	CBaseZeltoGraphInstance *pInstance = pHosts->Cursor()->GetGraphInstance();
	pCursor->Return();
	// The instance and the cell together select the cursors to cancel, so the same cell played by
	// another instance is not addressed by this call.
	ZeltoCellCancelYieldedCursors( pInstance, static_cast<const CZeltoCell_WaitForObservable *>( pObject ) );
	return ZELTO_INVOKE_OK;
}

const char *const kStartDescription = "Begin testing a condition composed of Observable variable references. Continues checking until true.";
const char *const kCancelDescription = "Cancel observing.";
const ZeltoBindingMetadata_t kDefaultInflow[] = { { ZELTO_META_CELL_INFLOW_IS_DEFAULT, nullptr } };
const ZeltoBindingMetadata_t kTerminates[] = { { ZELTO_META_CURSOR_TERMINATES, nullptr } };

// Start calls YieldingCursor() on the hosts and so requires a yielding cursor; Cancel only uses
// Cursor() and asks for the weaker requirement. An inflow that starts to yield has to change its
// flags too.
constexpr uint64_t kYieldingFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_YIELDING_CURSOR;
constexpr uint64_t kCursorFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR;

} // namespace

// The array size is repeated in the header's extern declaration, so a new inflow changes both. The
// 1 before each metadata table is its number of entries.
const ZeltoFunctionBinding_t g_CZeltoCell_WaitForObservable_Bindings[ 2 ] = {
	{ "CZeltoCell_WaitForObservable::Start", "Start", kStartDescription, nullptr, nullptr, 1, kDefaultInflow, kYieldingFlow, 0, &Start },
	{ "CZeltoCell_WaitForObservable::Cancel", "Cancel", kCancelDescription, nullptr, nullptr, 1, kTerminates, kCursorFlow, 0, &Cancel },
};

void ZeltoObservableCells_Register()
{
	// The nodes are static because ZeltoRegisterCell receives them by reference, and they must not
	// end with this function. The boolean switch state has its bindings in its own unit but is
	// registered here.
	static ZeltoCellRegistration_t s_Cells[] = {
		ZeltoBaseDomainCell( "CZeltoCell_WaitForObservable", g_CZeltoCell_WaitForObservable_Bindings ),
		ZeltoBaseDomainCell( "CZeltoCell_BooleanSwitchState", g_CZeltoCell_BooleanSwitchState_Bindings ),
	};
	static bool s_bDone = false;
	if ( s_bDone )
		return;
	// The flag is set before the loop, so a repeated call, even one made during registration,
	// returns without registering a node twice. The enum traits below are covered by the same
	// flag.
	s_bDone = true;
	for ( ZeltoCellRegistration_t &cell : s_Cells )
		ZeltoRegisterCell( cell );
	ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::RegisterType();
}
