// The test wait cell: its members and per-cursor state (reflected), wake, cancel, state documents and inflows.
#include "zelto_system/test_domains/test_wait_cell.h"

#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/register_transfer.h"

// Lists the three outflow connections a wait can leave by: normal wake, cancel and failure.
// OnCursorWake uses the first, OnCursorCanceled chooses between the other two.
template <>
struct ZeltoReflection<CZeltoCell_TestWaitWithCursorState> : ZeltoCellReflection<CZeltoCell_TestWaitWithCursorState, CZeltoCell_BaseYieldingInflow>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_WakeResume ), ZELTO_MEMBER( m_WakeCancel ), ZELTO_MEMBER( m_WakeFail ) }; }
};

// Describes the state kept per cursor rather than per cell. The cell methods are const and shared
// by cursors, so whatever differs between two waits has to live in this record.
template <>
struct ZeltoReflection<CZeltoCell_TestWaitWithCursorState::CursorState_t> : ZeltoRecordReflection<CZeltoCell_TestWaitWithCursorState::CursorState_t>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( flWaitValue ), ZELTO_MEMBER( bFailOnCancel ) }; }
};

ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_TestWaitWithCursorState )
ZELTO_DEFINE_REFLECTED_RECORD_AS( CZeltoCell_TestWaitWithCursorState::CursorState_t, CZeltoCell_TestWaitWithCursorState_CursorState_t,
	"CZeltoCell_TestWaitWithCursorState::CursorState_t" )

static_assert( sizeof( CZeltoCell_TestWaitWithCursorState::CursorState_t ) == 8 );

namespace
{

// Returns null for a null cursor or when the cursor holds no state for this cell, and callers have
// to test for it. The cast is unchecked and relies on the state being the type that
// CreateCursorState allocates.
CZeltoCell_TestWaitWithCursorState::CursorState_t *StateOf( const CZeltoExecCursor *pCursor, const CZeltoCell_TestWaitWithCursorState *pCell )
{
	return pCursor ? static_cast<CZeltoCell_TestWaitWithCursorState::CursorState_t *>( pCursor->GetCellStateAt( pCell ) ) : nullptr;
}

} // namespace

void CZeltoCell_TestWaitWithCursorState::OnCursorCanceled( CZeltoExecCursor *pCursor, ZeltoCursorCancelPriority_t ) const
{
	const CursorState_t *pState = StateOf( pCursor, this );
	// The flag stored by Wait picks both the result and the exit: true gives Failed through
	// m_WakeFail, false gives Canceled through m_WakeCancel. A cursor without state counts as
	// false.
	if ( pState && pState->bFailOnCancel )
		pCursor->ScheduleResume( ZeltoCursorExecResult_t::Failed, m_WakeFail, nullptr );
	else
		pCursor->ScheduleResume( ZeltoCursorExecResult_t::Canceled, m_WakeCancel, nullptr );
}

void CZeltoCell_TestWaitWithCursorState::OnCursorWake( CZeltoExecCursor *pCursor ) const
{
	ZeltoScheduleResumeAtOutflow( pCursor, m_WakeResume, nullptr );
}

void *CZeltoCell_TestWaitWithCursorState::CreateCursorState() const
{
	// The parentheses matter if the record has no initialisers of its own, since they then zero
	// both fields. DestroyCursorState deletes through the same type, so the two have to change
	// together.
	return new CursorState_t();
}

void CZeltoCell_TestWaitWithCursorState::DestroyCursorState( void *pState ) const
{
	delete static_cast<CursorState_t *>( pState );
}

bool CZeltoCell_TestWaitWithCursorState::SaveCursorState( const CZeltoExecCursor *pCursor, COV3TransferSaveContext &context ) const
{
	// A cursor without state writes nothing and still reports success; loading treats that case
	// the same way.
	if ( const CursorState_t *pState = StateOf( pCursor, this ) )
		pState->SaveToOV3( context );
	return true;
}

bool CZeltoCell_TestWaitWithCursorState::LoadCursorState( CZeltoExecCursor *pCursor, COV3TransferLoadContext &context ) const
{
	// Loading fills a state that already exists on the cursor and does not create one.
	if ( CursorState_t *pState = StateOf( pCursor, this ) )
		pState->LoadFromOV3( context );
	return true;
}

// ---- Inflows ----

namespace
{

int32_t Wait( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts, CZeltoArgumentFrame *pArguments,
	uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	const CZeltoCell_TestWaitWithCursorState *pCell = static_cast<const CZeltoCell_TestWaitWithCursorState *>( pObject );
	// Index 0 is flDurationSec and 1 is bFailOnCancel, as ordered in WaitArgs. A missing frame or
	// value falls back to 0 seconds and false.
	const float *pflDuration = pArguments ? static_cast<const float *>( pArguments->GetArgumentValue( 0 ) ) : nullptr;
	const bool *pbFail = pArguments ? static_cast<const bool *>( pArguments->GetArgumentValue( 1 ) ) : nullptr;
	const float flDuration = pflDuration ? *pflDuration : 0.0f;
	// The yield has to come before the state lookup, because the cursor's state for this cell
	// belongs to the yield.
	pHosts->YieldingCursor()->Yield( pCell );
	if ( CZeltoCell_TestWaitWithCursorState::CursorState_t *pState = StateOf( pCursor, pCell ) )
	{
		pState->flWaitValue = flDuration;
		pState->bFailOnCancel = pbFail && *pbFail;
	}
	// Hands the timed wake to the system. Without a system object no timer is set here, and a wait
	// with a nonzero duration stays yielded until something else wakes or cancels it.
	if ( g_pZeltoSystem )
		g_pZeltoSystem->AddCursorToAutoWakeList( pCursor, flDuration );
	// With a duration of 0, or none given, the resume through m_WakeResume is scheduled within
	// this call; with 2.5 the cursor stays yielded and the auto-wake list has its entry.
	if ( flDuration == 0.0f )
		ZeltoScheduleResumeAtOutflow( pCursor, pCell->m_WakeResume, nullptr );
	return ZELTO_INVOKE_OK;
}

// A Failed resume without destination completes the cursor, which ends the yield and drops the state.
int32_t FailImmediately( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *, uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	// Yields first so that the resume scheduled next has a yield to end.
	pHosts->YieldingCursor()->Yield( static_cast<const CZeltoCell_TestWaitWithCursorState *>( pObject ) );
	pCursor->ScheduleResume( ZeltoCursorExecResult_t::Failed, ZeltoGetEmptyOutflowConnection(), nullptr );
	return ZELTO_INVOKE_OK;
}

ZeltoBindingParamList_t WaitArgs()
{
	// Wait reads these by position, so reordering them means changing its indices too.
	static const ZeltoBindingParam_t s_Args[] = {
		{ OV3_MEMBER_NAME( "flDurationSec" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
		{ OV3_MEMBER_NAME( "bFailOnCancel" ), CZeltoValueFullType( ZVAL_BOOL ), CZeltoVariant(), 0, nullptr, nullptr },
	};
	return ZeltoMakeBindingParamList( s_Args );
}

// Both inflows call YieldingCursor() and use the result without a null test, so they depend on
// this requirement flag being in their records.
constexpr uint64_t kYieldingFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_YIELDING_CURSOR;
const char *const kWaitDescription = "Pause the cursor at this point.";
const ZeltoBindingMetadata_t kDefaultInflow[] = { { ZELTO_META_CELL_INFLOW_IS_DEFAULT, nullptr } };
// Marks FailImmediately as an end point: its resume names no outflow, so the cursor does not
// continue from this cell.
const ZeltoBindingMetadata_t kTerminates[] = { { ZELTO_META_CURSOR_TERMINATES, nullptr } };

} // namespace

// The 1 before each metadata array is its entry count and has to follow the array. Wait is the
// default inflow.
const ZeltoFunctionBinding_t g_CZeltoCell_TestWaitWithCursorState_Bindings[ 2 ] = {
	{ "CZeltoCell_TestWaitWithCursorState::Wait", "Wait", kWaitDescription, &WaitArgs, nullptr, 1, kDefaultInflow, kYieldingFlow, 0, &Wait },
	{ "CZeltoCell_TestWaitWithCursorState::FailImmediately", "Fail Immediately", "", nullptr, nullptr, 1, kTerminates, kYieldingFlow, 0,
		&FailImmediately },
};
