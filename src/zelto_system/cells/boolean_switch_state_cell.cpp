// The boolean switch state: its members (reflected), its instance state and its document, the switch, the cancel of
// a parked cursor, the debug info and the Activate inflow.
#include "zelto_system/cells/boolean_switch_state_cell.h"

#include <new>

#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/host_interfaces.h"

namespace
{
// Metadata entries hold the address of this pointer, not the text itself, so each string needs a
// named pointer with static lifetime for an entry to refer to.
const char *const kStateHeaderIcon = "tools/images/zelto_editor/inflow_statecell.png";
const SchemaMetadataEntry_t kBaseStateMetadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_BaseState ),
	{ ZELTO_META_EDITOR_HEADER_ICON, &kStateHeaderIcon },
};

const char *const kFriendlyName = "Monitor Observable";
const char *const kDescription = "While active, manage child cursors based on the results of a boolean condition. When the observable result changes, the "
								 "prior cursor will be canceled and the appropriate outflow will fire a new child cursor. Will monitor continuously until "
								 "externally canceled.";
const char *const kCanvasItemSpec = "{ className = 'IsStateNode' item_factory = 'BooleanSwitchState' }";
const SchemaMetadataEntry_t kSwitchMetadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_BooleanSwitchState ),
	{ "MPropertyFriendlyName", &kFriendlyName },
	{ "MPropertyDescription", &kDescription },
	{ ZELTO_META_EDITOR_CANVAS_ITEM_SPEC, &kCanvasItemSpec },
};

const char *const kConditionDescription = "Condition to evaluate when any of its dependent values change.";
const char *const kConditionName = "Observable";
const char *const kAlwaysDescription = "Fired immediately when this node begins for chaining purposes.";
const char *const kWhenTrueDescription = "Fired when the observable boolean is true, and killed when false.";
const char *const kWhenFalseDescription = "Fired when the observable boolean is false, and killed when true.";
const SchemaMetadataEntry_t kConditionMetadata[] = { { "MPropertyDescription", &kConditionDescription }, { "MPropertyFriendlyName", &kConditionName } };
const SchemaMetadataEntry_t kAlwaysMetadata[] = { { "MPropertyDescription", &kAlwaysDescription } };
const SchemaMetadataEntry_t kWhenTrueMetadata[] = { { "MPropertyDescription", &kWhenTrueDescription } };
const SchemaMetadataEntry_t kWhenFalseMetadata[] = { { "MPropertyDescription", &kWhenFalseDescription } };
} // namespace

// Described, never created: like the yielding base, it publishes a getter that gives no defaults.
template <> struct ZeltoReflection<CZeltoCell_BaseState> : ZeltoCellReflection<CZeltoCell_BaseState, CZeltoCell_BaseYieldingInflow>
{
	static constexpr ZeltoDefaults_t kDefaults = ZeltoDefaults_t::EMPTY;
	static constexpr uint32_t kFlags = SCHEMA_CLASS_FLAG_NO_SCHEMA_ALLOCATION | SCHEMA_CLASS_FLAG_ABSTRACT;
	static constexpr ZeltoSchemaGlue_t kGlue = ZELTO_SCHEMA_GLUE_FIELD_TYPES;
	static constexpr const SchemaMetadataEntry_t *kMetadata = kBaseStateMetadata;
	static constexpr int32_t kMetadataCount = int32_t( std::size( kBaseStateMetadata ) );
};

// Sets no defaults, flags or glue of its own, unlike the base state above, so those come from
// ZeltoCellReflection.
template <> struct ZeltoReflection<CZeltoCell_BooleanSwitchState> : ZeltoCellReflection<CZeltoCell_BooleanSwitchState, CZeltoCell_BaseState>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kSwitchMetadata;
	static constexpr int32_t kMetadataCount = int32_t( std::size( kSwitchMetadata ) );
	// The tuple follows the declaration order in the header and ties each member to its editor
	// texts. m_Condition is the one with a friendly name ("Observable") besides its description.
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER_WITH_METADATA( m_Condition, kConditionMetadata ), ZELTO_MEMBER_WITH_METADATA( m_Always, kAlwaysMetadata ),
			ZELTO_MEMBER_WITH_METADATA( m_WhenTrue, kWhenTrueMetadata ), ZELTO_MEMBER_WITH_METADATA( m_WhenFalse, kWhenFalseMetadata ) };
	}
};

// These stay below the ZeltoReflection specializations: C++ requires a specialization to be
// declared before the first use that would instantiate the general template.
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_BaseState )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_BooleanSwitchState )

// ---- Instance state ----

namespace
{
// Save and load share these names. Renaming one makes older documents look as if the member were
// absent, and the cell then quietly takes the constructed value.
constexpr COV3MemberName kFirstEvaluate = OV3_MEMBER_NAME( "m_bFirstEvaluate" );
constexpr COV3MemberName kConditionValue = OV3_MEMBER_NAME( "m_bConditionValue" );
} // namespace

// StateOf checks its bounds with the same sizeof, so the room asked for here and the room tested
// there stay in step when a member is added.
ZeltoCellStateLayout_t CZeltoCell_BooleanSwitchState::GetInstanceStateLayout() const
{
	return { sizeof( InstanceState_t ), alignof( InstanceState_t ) };
}

// Placement new runs the member initializers in storage the caller owns, so a new state is idle:
// m_bFirstEvaluate true, m_bConditionValue false.
void CZeltoCell_BooleanSwitchState::ConstructInstanceState( void *pState ) const
{
	::new ( pState ) InstanceState_t();
}

// Two bools need no destruction. A member that owns something would have to be destroyed here,
// because the storage itself is not deleted as an InstanceState_t.
void CZeltoCell_BooleanSwitchState::DestroyInstanceState( void * ) const {}

void CZeltoCell_BooleanSwitchState::LoadInstanceState( void *pState, COV3TransferLoadContext &context ) const
{
	InstanceState_t &state = *static_cast<InstanceState_t *>( pState );
	// Defaults come from a fresh object rather than from *pState, so the result does not depend on
	// what the storage held before the load.
	const InstanceState_t constructed;
	const Orvane3 *pNode = context.GetCurrentNode();
	// A null node or an absent member is a state never saved: the cell stays as constructed (idle). Only a node of
	// another kind, reported by the lookup, reads false.
	const bool bOtherKind = pNode && !pNode->IsNull() && !pNode->IsTable();
	uint32_t nHint = 0;
	const Orvane3 *pFirst = context.FindMember( kFirstEvaluate, nHint );
	// Without the member, a null node gives !false && true = true (idle), while a number node
	// gives !true && true = false.
	state.m_bFirstEvaluate = pFirst ? pFirst->GetBool() : !bOtherKind && constructed.m_bFirstEvaluate;
	const Orvane3 *pValue = context.FindMember( kConditionValue, nHint );
	// The constructed value is false, so a missing member gives false here whatever the kind of
	// node.
	state.m_bConditionValue = pValue ? pValue->GetBool() : !bOtherKind && constructed.m_bConditionValue;
}

// Both members are written whatever their values, in the order LoadInstanceState looks them up.
void CZeltoCell_BooleanSwitchState::SaveInstanceState( const void *pState, COV3TransferSaveContext &context ) const
{
	const InstanceState_t &state = *static_cast<const InstanceState_t *>( pState );
	context.AddMemberBool( kFirstEvaluate, state.m_bFirstEvaluate );
	context.AddMemberBool( kConditionValue, state.m_bConditionValue );
}

CZeltoCell_BooleanSwitchState::InstanceState_t *CZeltoCell_BooleanSwitchState::StateOf( const CZeltoExecCursor *pCursor ) const
{
	CBaseZeltoGraphInstance *pInstance = pCursor ? pCursor->GetGraphInstance() : nullptr;
	const uint16_t nOffset = m_nInstanceStateOffset.m_Value;
	// The whole state must fit in the storage: with 10 bytes, offset 8 passes (8 + 2 = 10), while
	// offset 9 gives 11 and a null result.
	if ( !pInstance || nOffset == ZELTO_STORAGE_OFFSET_NONE || int( nOffset + sizeof( InstanceState_t ) ) > pInstance->GetStorageSize() )
		return nullptr;
	// Points straight into the instance's storage, so it holds only until that storage moves.
	// Callers fetch it again after running anything that could move it.
	return reinterpret_cast<InstanceState_t *>( pInstance->GetStorage() + nOffset );
}

// ---- Run time ----

namespace
{

// Children are tagged and later canceled with this same value. Both sides must build it here, or
// the cancel would no longer match.
CZeltoVariant NodeTag( const CZeltoCell_Base &cell )
{
	CZeltoVariant value;
	value.SetInt( cell.m_nEditorNodeID.m_Value );
	return value;
}

// Launches the child and tags it when it is still waiting (not inherited, not removed by its returns).
void LaunchTaggedChild( CZeltoExecCursor *pCursor, const CZelto_OutflowConnection &outflow, const char *pszTag, const CZeltoVariant &tag )
{
	const ZeltoCursorHandle_t hChild = pCursor->LaunchChildFromOutflow( outflow, nullptr, nullptr );
	if ( CZeltoExecCursor *pChild = hChild.GetCursor() )
		pChild->AddTag( pszTag, tag, false, false );
}

} // namespace

bool CZeltoCell_BooleanSwitchState::ApplyConditionValue( CZeltoExecCursor *pCursor ) const
{
	// The scope is renewed before each evaluation, also when the value turns out unchanged,
	// because the early return comes after it.
	pCursor->BeginObservableScope();
	const bool bValue = m_Condition.Evaluate( pCursor );
	// The evaluation may have moved the instance's storage: the state is looked up after it.
	InstanceState_t *pState = StateOf( pCursor );
	// The first-evaluate flag forces the first application. With a stored false and a fresh false,
	// the values match, yet m_WhenFalse still has to be launched; once the flag is cleared, the
	// same pair returns false here.
	if ( !pState || ( bValue == pState->m_bConditionValue && !pState->m_bFirstEvaluate ) )
		return false;
	// Stored before the cancel and the launch, since both can run other cursors. pState is not
	// used after this line, because that work may move the storage.
	pState->m_bConditionValue = bValue;

	CBaseZeltoGraphInstance *pInstance = pCursor->GetGraphInstance();
	const CZeltoVariant tag = NodeTag( *this );
	// Must come before the launch: the new child carries the same tag and would be canceled along
	// with the old one. The last argument makes the cancel skip cursors waiting at this node,
	// which keeps the parked cursor.
	pInstance->CancelCursorsWithTag( ZELTO_STATE_CHILD_CONDITION_TAG, tag, ZeltoCursorCancelPriority_t::HardCancel, m_nEditorNodeID.m_Value );
	LaunchTaggedChild( pCursor, bValue ? m_WhenTrue : m_WhenFalse, ZELTO_STATE_CHILD_CONDITION_TAG, tag );
	return true;
}

bool CZeltoCell_BooleanSwitchState::OnObservableVariableChanged( CZeltoExecCursor *pCursor, const ZeltoSymbol_t &sourceName,
	int32_t nVariableNodeID ) const
{
	// Changes the condition does not depend on stop here, before a scope is renewed or anything is
	// evaluated.
	if ( !m_Condition.DependsOn( pCursor, sourceName, nVariableNodeID ) )
		return false;
	return ApplyConditionValue( pCursor );
}

void CZeltoCell_BooleanSwitchState::OnObservableScopeChanged( void *, void *, const ZeltoCursorHandle_t &hCursor, uint64_t ) const
{
	// A null result means that no cursor takes this change, so nothing is evaluated. The outcome
	// of applying the value is dropped, as this callback has nothing to report.
	if ( CZeltoExecCursor *pCursor = ZeltoCursorWhoseScopeTakesChange( hCursor ) )
		ApplyConditionValue( pCursor );
}

void CZeltoCell_BooleanSwitchState::OnCursorCanceled( CZeltoExecCursor *pCursor, ZeltoCursorCancelPriority_t ) const
{
	CBaseZeltoGraphInstance *pInstance = pCursor->GetGraphInstance();
	int nParked = 0;
	// The canceled cursor is still in the yielded list and counts itself, so 1 means it is the
	// last. With two parked the count is 2: the children keep running and only this cursor is
	// resumed.
	for ( const CZeltoExecCursor *pYielded : pInstance->m_YieldedCursors )
	{
		const ZeltoCursorYieldRecord_t *pYield = pYielded->GetYieldRecord();
		// The conditional operator binds last, so this adds 1 when there is a yield record and it
		// names this cell, otherwise 0.
		nParked += pYield && pYield->m_pYieldingCell == this ? 1 : 0;
	}
	if ( nParked == 1 )
	{
		// The last parked cursor: the cell winds down and is idle again. The canceled cursor itself waits here, so
		// the kills leave it alone.
		const ZeltoCursorHandle_t hCursor = ZeltoCursorHandle_t::FromCursor( pCursor );
		const CZeltoVariant tag = NodeTag( *this );
		pInstance->CancelCursorsWithTag( ZELTO_STATE_CHILD_SUBGRAPH_TAG, tag, ZeltoCursorCancelPriority_t::HardCancel, m_nEditorNodeID.m_Value );
		pInstance->CancelCursorsWithTag( ZELTO_STATE_CHILD_CONDITION_TAG, tag, ZeltoCursorCancelPriority_t::HardCancel, m_nEditorNodeID.m_Value );
		// The kills may have run code that ended this cursor, so the old pointer is replaced by
		// what the handle still finds.
		pCursor = hCursor.GetCursor();
		if ( !pCursor )
			return;
		// Fetched after the kills, which may have moved the storage. Setting the flag makes the
		// next Activate start the cell anew; m_bConditionValue can stay as it is, since a first
		// evaluation ignores it.
		if ( InstanceState_t *pState = StateOf( pCursor ) )
			pState->m_bFirstEvaluate = true;
	}
	// The empty connection gives the cursor nowhere to go on, so it completes as Canceled. This is
	// reached for every priority, and also when other cursors stay parked.
	pCursor->ScheduleResume( ZeltoCursorExecResult_t::Canceled, CZelto_OutflowConnection(), nullptr );
}

bool CZeltoCell_BooleanSwitchState::FillDebugInfo( const CZeltoExecCursor *pCursor, IZeltoCellDebugInfo *pInfo ) const
{
	// dynamic_cast gives null both for a null pInfo and for another cell's debug info. In either
	// case the method returns false and leaves pInfo untouched.
	CZeltoCell_BooleanSwitchState_DebugInfo_t *pSwitchInfo = dynamic_cast<CZeltoCell_BooleanSwitchState_DebugInfo_t *>( pInfo );
	const InstanceState_t *pState = pSwitchInfo ? StateOf( pCursor ) : nullptr;
	if ( !pState )
		return false;
	pSwitchInfo->m_bConditionValue = pState->m_bConditionValue;
	return true;
}

// ---- Inflow ----

namespace
{

// The cursor parks at the cell; the first one starts the m_Always child and applies the condition's value.
int32_t Activate( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *, uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	const CZeltoCell_BooleanSwitchState &cell = *static_cast<const CZeltoCell_BooleanSwitchState *>( pObject );
	// Parks before any child starts, so that a kill coming from a child finds this cursor waiting
	// here and OnCursorCanceled counts it.
	pHosts->YieldingCursor()->Yield( &cell );
	const CZeltoCell_BooleanSwitchState::InstanceState_t *pState = cell.StateOf( pCursor );
	// A running cell only gains one more parked cursor. A cell without a state passes this test:
	// its m_Always child starts, but ApplyConditionValue then returns false.
	if ( pState && !pState->m_bFirstEvaluate )
		return ZELTO_INVOKE_OK;
	LaunchTaggedChild( pCursor, cell.m_Always, ZELTO_STATE_CHILD_SUBGRAPH_TAG, NodeTag( cell ) );
	// The child may have ended the cursor's wait (a kill): then nobody is parked, and the cell stays idle. (The cursor
	// is inside its own run, so it is still there.)
	const ZeltoCursorYieldRecord_t *pYield = pCursor->GetYieldRecord();
	if ( !pYield || pYield->m_pYieldingCell != &cell || pYield->m_bResumePending )
		return ZELTO_INVOKE_OK;
	// m_bFirstEvaluate is still true here, which makes this call launch a condition child even
	// when the value equals the constructed false.
	cell.ApplyConditionValue( pCursor );
	// Looked up again because the launches may have moved the storage. Once cleared, later cursors
	// only park and later evaluations act on flips alone.
	if ( CZeltoCell_BooleanSwitchState::InstanceState_t *pAfter = cell.StateOf( pCursor ) )
		pAfter->m_bFirstEvaluate = false;
	return ZELTO_INVOKE_OK;
}

const char *const kActivateDescription = "Begin testing a condition composed of Observable values. Continues checking until canceled.";
const ZeltoBindingMetadata_t kDefaultInflow[] = { { ZELTO_META_CELL_INFLOW_IS_DEFAULT, nullptr } };
// Requiring a yielding cursor is what lets Activate call YieldingCursor()->Yield directly.
constexpr uint64_t kYieldingFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_YIELDING_CURSOR;

} // namespace

const ZeltoFunctionBinding_t g_CZeltoCell_BooleanSwitchState_Bindings[ 1 ] = {
	{ "CZeltoCell_BooleanSwitchState::Activate", "Activate", kActivateDescription, nullptr, nullptr, 1, kDefaultInflow, kYieldingFlow, 0, &Activate },
};
