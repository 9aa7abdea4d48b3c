// The timeline: its members, events and per-cursor state (reflected), the step, finish and cancel, the state
// documents, debug info, inflows and registration.
#include "zelto_system/cells/timeline_cell.h"

#include "zelto_system/cells/cursor_clock.h"
#include "zelto_system/cells/yielded_cursors_at_cell.h"
#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/runtime/cursor_cancel.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/runtime/cursor_handle.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"

// Plays a list of delayed events on one yielded cursor, launching a child cursor for each. Start
// yields the cursor, notes the time and asks for the first wake; each wake runs Step, which
// launches the current event, moves the index on and asks for the next wake. After the last event
// or a cancel, ObserveChildCursors either waits for the children still yielded or schedules the
// resume at the finished or canceled outflow. Children are found again by a tag holding the
// parent's cursor ID, and their results lead back through Step.
template <> struct ZeltoReflection<CZeltoCell_Timeline> : ZeltoCellReflection<CZeltoCell_Timeline, CZeltoCell_BaseYieldingInflow>
{
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER( m_TimelineEvents ), ZELTO_MEMBER( m_bWaitForChildOutflows ), ZELTO_MEMBER( m_OnFinished ),
			ZELTO_MEMBER( m_OnCanceled ) };
	}
};

template <> struct ZeltoReflection<CZeltoCell_Timeline::TimelineEvent_t> : ZeltoRecordReflection<CZeltoCell_Timeline::TimelineEvent_t>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_flTimeFromPrevious ), ZELTO_MEMBER( m_EventOutflow ) }; }
};

template <> struct ZeltoReflection<CZeltoCell_Timeline::CursorState_t> : ZeltoRecordReflection<CZeltoCell_Timeline::CursorState_t>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_nCurrentWakeIndex ), ZELTO_MEMBER( m_flStartTime ) }; }
};

ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Timeline )
ZELTO_DEFINE_REFLECTED_RECORD_AS( CZeltoCell_Timeline::TimelineEvent_t, CZeltoCell_Timeline_TimelineEvent_t, "CZeltoCell_Timeline::TimelineEvent_t" )
ZELTO_DEFINE_REFLECTED_RECORD_AS( CZeltoCell_Timeline::CursorState_t, CZeltoCell_Timeline_CursorState_t, "CZeltoCell_Timeline::CursorState_t" )

// ---- Run time ----

namespace
{

const char *const kParentTag = "__TimelineParent__";

// The state of a cursor waiting at this very cell, else null.
CZeltoCell_Timeline::CursorState_t *StateAt( const CZeltoExecCursor *pCursor, const CZeltoCell_Timeline *pCell )
{
	return pCursor ? static_cast<CZeltoCell_Timeline::CursorState_t *>( pCursor->GetCellStateAt( pCell ) ) : nullptr;
}

// The tag value is the parent's cursor ID, so two cursors playing the same timeline find and
// cancel only their own children.
CZeltoVariant ParentTagValue( const CZeltoExecCursor *pCursor )
{
	CZeltoVariant value;
	value.SetInt( pCursor->GetCursorID() );
	return value;
}

// Reads the yield record without a null check, so the cursor must be yielded. Priorities other
// than soft and hard cancel do not count as canceled.
bool IsCanceled( const CZeltoExecCursor *pCursor )
{
	const int32_t nRequested = pCursor->GetYieldRecord()->m_nRequestedCancel;
	return nRequested == int32_t( ZeltoCursorCancelPriority_t::SoftCancel ) || nRequested == int32_t( ZeltoCursorCancelPriority_t::HardCancel );
}

// Only the yes or no matters here; the time left is measured from a dummy zero and thrown away.
bool IsOnWakeList( const CZeltoExecCursor *pCursor )
{
	float flLeft = 0.0f;
	return ZeltoCursorTimeUntilWake( pCursor, 0.0f, flLeft );
}

// Without the system interface no wake is requested, and the timeline does not advance by itself.
void WakeAfter( CZeltoExecCursor *pCursor, float flDelay )
{
	if ( g_pZeltoSystem )
		g_pZeltoSystem->AddCursorToAutoWakeList( pCursor, flDelay );
}

} // namespace

// Reached from a wake and from an observed cursor's result, so it first works out whether an event
// is due, the timeline is over, or it was called too early.
void CZeltoCell_Timeline::Step( CZeltoExecCursor *pCursor ) const
{
	CursorState_t *pState = StateAt( pCursor, this );
	if ( !pState )
		return;
	// A restored index outside the events fires nothing: the timeline is over.
	if ( pState->m_nCurrentWakeIndex < 0 || pState->m_nCurrentWakeIndex >= m_TimelineEvents.Count() || IsCanceled( pCursor ) )
	{
		ObserveChildCursors( pCursor );
		return;
	}
	// A result can arrive while the next delay is still running; the event must then wait for its
	// own wake.
	if ( IsOnWakeList( pCursor ) )
		return;

	const TimelineEvent_t &event = m_TimelineEvents[ pState->m_nCurrentWakeIndex ];
	// The child runs at once: it may end this cursor's wait, or cancel it, before the launch returns.
	const ZeltoCursorHandle_t hSelf = ZeltoCursorHandle_t::FromCursor( pCursor );
	int32_t nChildID = -1;
	const ZeltoCursorHandle_t hChild = pCursor->LaunchChildFromOutflow( event.m_EventOutflow, nullptr, &nChildID );
	// The handle tells whether the cursor survived the launch, the state comparison whether it is
	// still in the same wait. Without both, pState could point at freed memory below.
	if ( hSelf.GetCursor() != pCursor || StateAt( pCursor, this ) != pState )
		return;
	// A child that already ran to its end no longer resolves; it needs no tag, as there is nothing
	// left to wait for.
	if ( CZeltoExecCursor *pChild = hChild.GetCursor() )
	{
		pChild->AddTag( kParentTag, ParentTagValue( pCursor ), false, false );
		// A cancel that came while the child ran did not reach it yet: it is this timeline's child all the same.
		if ( IsCanceled( pCursor ) )
		{
			ZeltoApplyCursorCancel( pChild, ZeltoCursorCancelPriority_t( pCursor->GetYieldRecord()->m_nRequestedCancel ) );
			// Canceling the child can in turn end this cursor, so it is resolved again before
			// pState is used.
			if ( hSelf.GetCursor() != pCursor )
				return;
		}
	}
	// Each delay counts from the previous event. With delays of 1.0 and 0.5, Start asks for a wake
	// after 1.0; event 0 fires, the index becomes 1 and the next wake is 0.5 later, about 1.5
	// after the start. Then the index is 2, equal to the count, and the finish begins.
	++pState->m_nCurrentWakeIndex;
	if ( pState->m_nCurrentWakeIndex >= m_TimelineEvents.Count() || IsCanceled( pCursor ) )
		ObserveChildCursors( pCursor );
	else
		WakeAfter( pCursor, m_TimelineEvents[ pState->m_nCurrentWakeIndex ].m_flTimeFromPrevious );
}

// Ends the wait, or prolongs it while children are yielded. It may run many times for one cursor,
// since each child result comes back here through Step.
void CZeltoCell_Timeline::ObserveChildCursors( CZeltoExecCursor *pCursor ) const
{
	if ( m_bWaitForChildOutflows )
	{
		CBaseZeltoGraphInstance *pInstance = pCursor->GetGraphInstance();
		CUtlVector<ZeltoCursorHandle_t> children;
		// Children yielded at a cell of this same node are skipped and do not hold up the finish.
		if ( pInstance )
			pInstance->FindYieldedCursorsWithTag( kParentTag, ParentTagValue( pCursor ), m_nEditorNodeID, children );
		bool bWaiting = false;
		for ( const ZeltoCursorHandle_t &hChild : children )
		{
			if ( CZeltoExecCursor *pChild = hChild.GetCursor() )
			{
				CZeltoExecCursor::RegisterObserver( *pChild, *pCursor );
				bWaiting = true;
			}
		}
		// The cursor stays yielded; the next child result repeats the search.
		if ( bWaiting )
			return;
	}
	if ( IsCanceled( pCursor ) )
		pCursor->ScheduleResume( ZeltoCursorExecResult_t::Canceled, m_OnCanceled, nullptr );
	else
		pCursor->ScheduleResume( ZeltoCursorExecResult_t::Succeeded, m_OnFinished, nullptr );
}

void CZeltoCell_Timeline::OnCursorCanceled( CZeltoExecCursor *pCursor, ZeltoCursorCancelPriority_t nPriority ) const
{
	// The pending wake goes first, so that no further event is launched for a canceled timeline.
	if ( g_pZeltoSystem )
		g_pZeltoSystem->RemoveCursorFromAutoWakeList( pCursor );
	const ZeltoCursorHandle_t hSelf = ZeltoCursorHandle_t::FromCursor( pCursor );
	// Unlike the search for the finish, this skips no node, so children yielded at this node are
	// canceled as well.
	if ( CBaseZeltoGraphInstance *pInstance = pCursor->GetGraphInstance() )
		pInstance->CancelCursorsWithTag( kParentTag, ParentTagValue( pCursor ), nPriority, ZELTO_NO_NODE_TO_SKIP );
	// Canceling the children may already have ended this cursor or its wait. ObserveChildCursors
	// then picks the outflow from the cancel noted in the yield record, not from nPriority.
	if ( hSelf.GetCursor() == pCursor && StateAt( pCursor, this ) )
		ObserveChildCursors( pCursor );
}

void CZeltoCell_Timeline::OnObservedCursorResult( CZeltoExecCursor *pCursor, int32_t, ZeltoCursorExecResult_t ) const
{
	Step( pCursor );
}

void CZeltoCell_Timeline::OnCursorWake( CZeltoExecCursor *pCursor ) const
{
	Step( pCursor );
}

void *CZeltoCell_Timeline::CreateCursorState() const
{
	return new CursorState_t();
}

void CZeltoCell_Timeline::DestroyCursorState( void *pState ) const
{
	delete static_cast<CursorState_t *>( pState );
}

bool CZeltoCell_Timeline::SaveCursorState( const CZeltoExecCursor *pCursor, COV3TransferSaveContext &context ) const
{
	if ( const CursorState_t *pState = StateAt( pCursor, this ) )
		pState->SaveToOV3( context );
	return true;
}

// Only the event index and start time are restored; a pending wake is not part of this state.
bool CZeltoCell_Timeline::LoadCursorState( CZeltoExecCursor *pCursor, COV3TransferLoadContext &context ) const
{
	if ( CursorState_t *pState = StateAt( pCursor, this ) )
		pState->LoadFromOV3( context );
	return true;
}

bool CZeltoCell_Timeline::FillDebugInfo( const CZeltoExecCursor *pCursor, IZeltoCellDebugInfo *pInfo ) const
{
	CZeltoCell_Timeline_DebugInfo_t *pTimelineInfo = dynamic_cast<CZeltoCell_Timeline_DebugInfo_t *>( pInfo );
	const CursorState_t *pState = StateAt( pCursor, this );
	// Fails for an info object of another type and for a cursor that is not waiting at this cell.
	if ( !pTimelineInfo || !pState )
		return false;
	const float flNow = ZeltoCursorClockNow( pCursor );
	pTimelineInfo->m_nCurrentWakeIndex = pState->m_nCurrentWakeIndex;
	pTimelineInfo->m_flTimeSinceStart = flNow - pState->m_flStartTime.m_Value;
	// The helper returns true when a wake is pending and fills in the time left, so the flag is
	// its negation.
	pTimelineInfo->m_bNoWakePending = !ZeltoCursorTimeUntilWake( pCursor, flNow, pTimelineInfo->m_flTimeUntilNextWake );
	return true;
}

// ---- Inflows ----

namespace
{

int32_t Start( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts, CZeltoArgumentFrame *,
	uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	const CZeltoCell_Timeline *pCell = static_cast<const CZeltoCell_Timeline *>( pObject );
	IZeltoHost_YieldingCursor *pYielding = pHosts->YieldingCursor();
	// An empty timeline finishes without yielding; this also guarantees that event 0 exists when
	// its delay is read below.
	if ( pCell->m_TimelineEvents.Count() == 0 )
	{
		pYielding->JumpToOutflow( pCell->m_OnFinished, nullptr );
		return ZELTO_INVOKE_OK;
	}
	// The state is looked up by this cell on the yielded cursor, so the yield must come before the
	// start time is set.
	pYielding->Yield( pCell );
	CZeltoCell_Timeline::CursorState_t *pState = StateAt( pCursor, pCell );
	if ( !pState )
		return ZELTO_INVOKE_OK;
	pState->m_flStartTime.m_Value = ZeltoCursorClockNow( pCursor );
	WakeAfter( pCursor, pCell->m_TimelineEvents[ 0 ].m_flTimeFromPrevious );
	return ZELTO_INVOKE_OK;
}

// The calling flow leaves its frame, then every cursor playing the timeline is hard-canceled.
int32_t Stop( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts, CZeltoArgumentFrame *,
	uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	const CZeltoCell_Timeline *pCell = static_cast<const CZeltoCell_Timeline *>( pObject );
	// The instance is fetched before Return, and the cursor is not touched after it, because
	// returning may end the cursor.
	CBaseZeltoGraphInstance *pInstance = pHosts->Cursor()->GetGraphInstance();
	pCursor->Return();
	ZeltoCellCancelYieldedCursors( pInstance, pCell );
	return ZELTO_INVOKE_OK;
}

const ZeltoBindingMetadata_t kTerminates[] = { { ZELTO_META_CURSOR_TERMINATES, nullptr } };

constexpr uint64_t kYieldingFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_YIELDING_CURSOR;
constexpr uint64_t kCursorFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR;

} // namespace

// Start yields its cursor and needs one that can; Stop only returns from its frame, so any cursor
// will do, and its metadata marks that the flow ends there.
const ZeltoFunctionBinding_t g_CZeltoCell_Timeline_Bindings[ 2 ] = {
	{ "CZeltoCell_Timeline::Start", "Start", "", nullptr, nullptr, 0, nullptr, kYieldingFlow, 0, &Start },
	{ "CZeltoCell_Timeline::Stop", "Stop", "", nullptr, nullptr, 1, kTerminates, kCursorFlow, 0, &Stop },
};

void ZeltoTimelineCell_Register()
{
	static ZeltoCellRegistration_t s_Cell = ZeltoBaseDomainCell( "CZeltoCell_Timeline", g_CZeltoCell_Timeline_Bindings );
	ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::RegisterType();
	ZeltoRegisterCell( s_Cell );
}
