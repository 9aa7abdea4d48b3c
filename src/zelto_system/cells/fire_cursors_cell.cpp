// The fire-cursors cell: its members (reflected), the child launch, the child check, cancel handling, inflows and
// registration.
#include "zelto_system/cells/fire_cursors_cell.h"

#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/cells/tagged_cursor_wait.h"
#include "zelto_system/cells/yielded_cursors_at_cell.h"
#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/runtime/cursor_handle.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/register_transfer.h"

// Launches children for an entering cursor and holds that cursor until they are done. The cell
// object keeps only configuration: who waits for whom lives in the children's tags and in the
// parent's yield record. Start tags the children that stay yielded, yields the parent and runs
// CheckChildren, the one place that decides whether a waiting parent goes on by itself. Child
// results and cancels lead back to that same check, while the Cancel and StopWaiting inflows act
// on all parents waiting at the cell.
template <> struct ZeltoReflection<CZeltoCell_FireCursors> : ZeltoCellReflection<CZeltoCell_FireCursors, CZeltoCell_BaseYieldingInflow>
{
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER( m_Outflows ), ZELTO_MEMBER( m_bWaitForChildOutflows ), ZELTO_MEMBER( m_OnFinished ), ZELTO_MEMBER( m_OnCanceled ) };
	}
};

ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_FireCursors )

// ---- Run time ----

namespace
{

// Tagging, observing and canceling all build the value here, so the same integer form is stored
// and searched for.
CZeltoVariant ParentTagValue( const CZeltoExecCursor &parent )
{
	CZeltoVariant value;
	value.SetInt( parent.GetCursorID() );
	return value;
}

} // namespace

void CZeltoCell_FireCursors::Start( CZeltoExecCursor *pParent ) const
{
	const CZeltoVariant parentTag = ParentTagValue( *pParent );
	for ( const CZelto_OutflowConnection &outflow : m_Outflows )
	{
		// The child runs at once; only one that is still yielded afterwards is waited for.
		const ZeltoCursorHandle_t hChild = pParent->LaunchChildFromOutflow( outflow, nullptr, nullptr );
		// Without waiting no tag is set, so these children are not reached by a later cancel of
		// the parent through the tag.
		if ( !m_bWaitForChildOutflows )
			continue;
		// A child that ended during its launch no longer resolves and needs no tag. With three
		// outflows of which two end at once, one child is tagged.
		if ( CZeltoExecCursor *pChild = hChild.GetCursor() )
			pChild->AddTag( ZELTO_FIRE_CURSORS_PARENT_TAG, parentTag, false, false );
	}
	if ( !m_bWaitForChildOutflows )
	{
		// The parent has not yielded on this path, so m_OnCanceled plays no part.
		pParent->JumpToOutflow( m_OnFinished, nullptr );
		return;
	}
	// The yield must come before the check, which returns at once for a cursor without a yield
	// record of this cell. The check must follow even when nothing was tagged: with no outflows,
	// or with children that all ended, it is what schedules the resume.
	pParent->Yield( this );
	CheckChildren( pParent );
}

void CZeltoCell_FireCursors::CheckChildren( CZeltoExecCursor *pParent ) const
{
	const ZeltoCursorYieldRecord_t *pYield = pParent->GetYieldRecord();
	// A parent that already goes on (a stop, or a resume scheduled by an earlier check) is not resumed twice.
	if ( !pYield || pYield->m_pYieldingCell != this || pYield->m_bResumePending )
		return;
	CBaseZeltoGraphInstance *pInstance = pParent->GetGraphInstance();
	// Counting and observing are one call: a count above 0 means the parent is now registered with
	// those children and will be told of their results. The node id leaves out cursors yielded at
	// this same node.
	if ( m_bWaitForChildOutflows && pInstance &&
		 ZeltoObserveYieldedCursorsWithTag( *pInstance, ZELTO_FIRE_CURSORS_PARENT_TAG, ParentTagValue( *pParent ), m_nEditorNodeID, *pParent ) > 0 )
		return;
	// The cancel is read from the yield record because the last child may end long after the
	// cancel handler has returned. Without it, such a late check would take the m_OnFinished way.
	const int32_t nCancel = pYield->m_nRequestedCancel;
	if ( nCancel == int32_t( ZeltoCursorCancelPriority_t::SoftCancel ) || nCancel == int32_t( ZeltoCursorCancelPriority_t::HardCancel ) )
		pParent->ScheduleResume( ZeltoCursorExecResult_t::Canceled, m_OnCanceled, nullptr );
	else
		ZeltoScheduleResumeAtOutflow( pParent, m_OnFinished, nullptr );
}

// Neither the child nor its result matters, since the check counts afresh. With two children
// waiting, the first end leaves a count of 1 and the parent stays; the second gives 0 and resumes
// it.
void CZeltoCell_FireCursors::OnObservedCursorResult( CZeltoExecCursor *pCursor, int32_t, ZeltoCursorExecResult_t ) const
{
	CheckChildren( pCursor );
}

void CZeltoCell_FireCursors::OnCursorCanceled( CZeltoExecCursor *pCursor, ZeltoCursorCancelPriority_t nPriority ) const
{
	// Taken before the children are canceled, because their handlers may end the parent; pCursor
	// is not used after that call.
	const ZeltoCursorHandle_t hParent = ZeltoCursorHandle_t::FromCursor( pCursor );
	if ( CBaseZeltoGraphInstance *pInstance = pCursor->GetGraphInstance() )
		pInstance->CancelCursorsWithTag( ZELTO_FIRE_CURSORS_PARENT_TAG, ParentTagValue( *pCursor ), nPriority, ZELTO_NO_NODE_TO_SKIP );
	// Children that remain yielded after the cancel keep the parent waiting, and their later
	// results bring it back to the check.
	if ( CZeltoExecCursor *pParent = hParent.GetCursor() )
		CheckChildren( pParent );
}

// ---- Inflows ----

namespace
{

int32_t Start( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *, uint64_t,
	CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	static_cast<const CZeltoCell_FireCursors *>( pObject )->Start( pCursor );
	return ZELTO_INVOKE_OK;
}

// The calling flow leaves its frame, then every parent waiting at the cell is hard-canceled (and so its children).
int32_t Cancel( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts, CZeltoArgumentFrame *,
	uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	// The instance is fetched before Return, after which the calling cursor is not touched again.
	CBaseZeltoGraphInstance *pInstance = pHosts->Cursor()->GetGraphInstance();
	pCursor->Return();
	ZeltoCellCancelYieldedCursors( pInstance, static_cast<const CZeltoCell_FireCursors *>( pObject ) );
	return ZELTO_INVOKE_OK;
}

// The calling flow leaves its frame, then every parent waiting at the cell goes on at m_OnFinished; the children run on.
int32_t StopWaiting( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *, uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	const CZeltoCell_FireCursors *pCell = static_cast<const CZeltoCell_FireCursors *>( pObject );
	CBaseZeltoGraphInstance *pInstance = pHosts->Cursor()->GetGraphInstance();
	pCursor->Return();
	// The children keep their tag and are not canceled; a parent whose resume is pending ignores
	// their results in CheckChildren.
	ZeltoCellResumeYieldedCursors( pInstance, pCell, pCell->m_OnFinished );
	return ZELTO_INVOKE_OK;
}

// Tells readers of the binding that the calling flow does not continue past Cancel or StopWaiting,
// which matches their Return call.
const ZeltoBindingMetadata_t kTerminates[] = { { ZELTO_META_CURSOR_TERMINATES, nullptr } };

// Start needs a cursor that can yield because the parent may wait; the other two only return from
// theirs.
constexpr uint64_t kYieldingFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_YIELDING_CURSOR;
constexpr uint64_t kCursorFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR;

} // namespace

const ZeltoFunctionBinding_t g_CZeltoCell_FireCursors_Bindings[ 3 ] = {
	{ "CZeltoCell_FireCursors::Start", "Start", "", nullptr, nullptr, 0, nullptr, kYieldingFlow, 0, &Start },
	{ "CZeltoCell_FireCursors::Cancel", "Cancel", "", nullptr, nullptr, 1, kTerminates, kCursorFlow, 0, &Cancel },
	{ "CZeltoCell_FireCursors::StopWaiting", "Stop Waiting", "", nullptr, nullptr, 1, kTerminates, kCursorFlow, 0, &StopWaiting },
};

void ZeltoFireCursorsCell_Register()
{
	// Static, so the registration outlives this call.
	static ZeltoCellRegistration_t s_Cell = ZeltoBaseDomainCell( "CZeltoCell_FireCursors", g_CZeltoCell_FireCursors_Bindings );
	ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::RegisterType();
	ZeltoRegisterCell( s_Cell );
}
