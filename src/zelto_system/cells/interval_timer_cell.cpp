// The interval timer: its members and per-cursor state (reflected), wake, cancel, state documents, inflows and
// registration.
#include "zelto_system/cells/interval_timer_cell.h"

#include "kovo0/random.h"
#include "zelto_system/bindings/binding_param_metadata.h"
#include "zelto_system/cells/cursor_clock.h"
#include "zelto_system/cells/yielded_cursors_at_cell.h"
#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/runtime/cursor_handle.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/register_transfer.h"

namespace
{
const char *const kFriendlyName = "Interval Timer";
const char *const kDescription = "Wait for a duration, firing a child cursor at regular (or randomized) intervals";
const char *const kHeaderIcon = "tools/images/zelto_editor/node_timer.png";

// Each entry holds the address of a string pointer, not the string itself, so the pointers above
// are named constants that live as long as the table.
const SchemaMetadataEntry_t kTimerMetadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_IntervalTimer ),
	{ "MPropertyFriendlyName", &kFriendlyName },
	{ "MPropertyDescription", &kDescription },
	{ ZELTO_META_EDITOR_HEADER_ICON, &kHeaderIcon },
};

const char *const kCompletedDescription =
	"Called when timer reaches the duration OR is stopped. NOTE: This will run a little while AFTER the last interval fires unless they line up perfectly.";
const char *const kOnIntervalFieldDescription = "New child cursor starts here every time the wait interval elapses";
const SchemaMetadataEntry_t kCompletedMetadata[] = { { "MPropertyDescription", &kCompletedDescription } };
const SchemaMetadataEntry_t kOnIntervalFieldMetadata[] = { { "MPropertyDescription", &kOnIntervalFieldDescription } };
} // namespace

template <> struct ZeltoReflection<CZeltoCell_IntervalTimer> : ZeltoCellReflection<CZeltoCell_IntervalTimer, CZeltoCell_BaseYieldingInflow>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kTimerMetadata;
	static constexpr int32_t kMetadataCount = int32_t( std::size( kTimerMetadata ) );
	static constexpr auto Members()
	{
		// Only the two outflows belong to the cell. Duration and intervals are arguments of Start
		// and live in each cursor's state, so cursors waiting at the same cell can run with
		// different timings.
		return std::tuple{ ZELTO_MEMBER_WITH_METADATA( m_Completed, kCompletedMetadata ), ZELTO_MEMBER_WITH_METADATA( m_OnInterval, kOnIntervalFieldMetadata ) };
	}
};

template <> struct ZeltoReflection<CZeltoCell_IntervalTimer::CursorState_t> : ZeltoRecordReflection<CZeltoCell_IntervalTimer::CursorState_t>
{
	static constexpr auto Members()
	{
		// m_bHasEnd is left out on purpose: SaveCursorState expresses it as a null end time and
		// LoadCursorState works it out again. m_bCompleteOnNextWake has to be here, or a timer
		// saved during its last wait would start one more child after a load.
		return std::tuple{ ZELTO_MEMBER( m_StartTime ), ZELTO_MEMBER( m_EndTime ), ZELTO_MEMBER( m_flWaitInterval ), ZELTO_MEMBER( m_flWaitIntervalHigh ),
			ZELTO_MEMBER( m_bCompleteOnNextWake ) };
	}
};

ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_IntervalTimer )
ZELTO_DEFINE_REFLECTED_RECORD_AS( CZeltoCell_IntervalTimer::CursorState_t, CZeltoCell_IntervalTimer_CursorState_t, "CZeltoCell_IntervalTimer::CursorState_t" )

// ---- Run time ----

namespace
{

// Null for a null cursor or one without state at this cell. The cast relies on CreateCursorState
// having made the object.
CZeltoCell_IntervalTimer::CursorState_t *StateOf( const CZeltoExecCursor *pCursor, const CZeltoCell_IntervalTimer *pCell )
{
	return pCursor ? static_cast<CZeltoCell_IntervalTimer::CursorState_t *>( pCursor->GetCellStateAt( pCell ) ) : nullptr;
}

// The next wait, never negative (a negative one would postpone the end).
float NextWait( const CZeltoCell_IntervalTimer::CursorState_t &state )
{
	// A high bound of 0 or more selects a random wait, drawn anew on each call: 1 and 3 ask for a
	// value between them, while 1 and -1 give exactly 1.
	const float flWait = state.m_flWaitIntervalHigh >= 0.0f ? RandomFloat( state.m_flWaitInterval, state.m_flWaitIntervalHigh ) : state.m_flWaitInterval;
	return flWait > 0.0f ? flWait : 0.0f;
}

} // namespace

// Start calls this for the first wait and OnCursorWake for each later one. Both pass the clock
// value they already read, so the wait and the times they derived share one moment.
void CZeltoCell_IntervalTimer::ScheduleNextWake( CZeltoExecCursor *pCursor, CursorState_t &state, float flNow, bool bHasEnd )
{
	const float flWait = NextWait( state );
	float flDelay = flWait;
	// With start 0, duration 5 and interval 2, the wakes at 2 and 4 start children; at 4 the next
	// wait would reach 6, so the final wake is set for 5. Equality counts as the end: with
	// duration 4 the wake at 4 completes the timer and starts no child.
	if ( bHasEnd && flNow + flWait >= state.m_EndTime.m_Value )
	{
		state.m_bCompleteOnNextWake = true;
		flDelay = state.m_EndTime.m_Value - flNow;
	}
	// The delay falls below 0 when a wake came later than the end, such as 5.3 against an end of
	// 5. It is raised to 0, so the timer completes at the next opportunity.
	if ( g_pZeltoSystem )
		g_pZeltoSystem->AddCursorToAutoWakeList( pCursor, flDelay > 0.0f ? flDelay : 0.0f );
}

void CZeltoCell_IntervalTimer::OnCursorCanceled( CZeltoExecCursor *pCursor, ZeltoCursorCancelPriority_t ) const
{
	pCursor->ScheduleResume( ZeltoCursorExecResult_t::Canceled, m_Completed, nullptr );
}

void CZeltoCell_IntervalTimer::OnCursorWake( CZeltoExecCursor *pCursor ) const
{
	CursorState_t *pState = StateOf( pCursor, this );
	// A cursor without state has no timing to go on with, so it completes like a finished timer
	// instead of waiting on.
	if ( !pState || pState->m_bCompleteOnNextWake )
	{
		ZeltoScheduleResumeAtOutflow( pCursor, m_Completed, nullptr );
		return;
	}
	const float flNow = ZeltoCursorClockNow( pCursor );
	// This is the time actually passed, not a multiple of the interval: a wake due at 2 that comes
	// at 2.1 reports 2.1.
	const float flElapsed = flNow - pState->m_StartTime.m_Value;
	// A timer with an end reached here has its end after its start: the last wait before it sets the end wake.
	const bool bHasEnd = pState->m_bHasEnd;
	float flFraction = 0.0f;
	if ( bHasEnd )
	{
		const float flSpan = pState->m_EndTime.m_Value - pState->m_StartTime.m_Value;
		// A duration of 0 makes Start mark the first wake as the last, so an empty span is
		// expected here only from a loaded state. It counts as fully elapsed, which avoids a
		// division by zero.
		flFraction = flSpan > 0.0f ? flElapsed / flSpan : 1.0f;
		// A late wake can overshoot the end: 5.3 of 5 gives 1.06, which is reported as 1.
		flFraction = flFraction < 0.0f ? 0.0f : flFraction > 1.0f ? 1.0f : flFraction;
	}

	ZeltoArgumentFrameStorage_t storage;
	CZeltoArgumentFrame payload( storage );
	CZeltoVariant value;
	value.SetFloat( flElapsed );
	// Names and positions must agree with OnIntervalArgs, which describes this payload to the
	// editor: elapsed time at 0, fraction at 1.
	payload.SetArgument( OV3_MEMBER_NAME( "flElapsed" ), 0, value, CZeltoValueFullType() );
	value.SetFloat( flFraction );
	payload.SetArgument( OV3_MEMBER_NAME( "flPercentage" ), 1, value, CZeltoValueFullType() );
	// The child runs at once and may end this cursor's wait (a Stop Timer or a cancel), or end the cursor itself: it
	// is looked up again by its handle before anything touches it.
	const ZeltoCursorHandle_t hSelf = ZeltoCursorHandle_t::FromCursor( pCursor );
	pCursor->LaunchChildFromOutflow( m_OnInterval, &payload, nullptr );
	// The handle is tested first, so a deleted cursor is never dereferenced. The state is compared
	// as well, because a surviving cursor may no longer be in this wait.
	if ( hSelf.GetCursor() != pCursor || StateOf( pCursor, this ) != pState )
		return;
	// Scheduling comes after the child, so a timer the child has ended is not put back on the wake
	// list.
	ScheduleNextWake( pCursor, *pState, flNow, bHasEnd );
}

void *CZeltoCell_IntervalTimer::CreateCursorState() const
{
	// The new state holds defaults only; Start or LoadCursorState fills it in.
	return new CursorState_t();
}

void CZeltoCell_IntervalTimer::DestroyCursorState( void *pState ) const
{
	// The cast back to the real type is required: deleting through a void pointer is undefined.
	delete static_cast<CursorState_t *>( pState );
}

// A timer without end saves a null end time: an end time of 0 is a real end on a clock that started below 0.
bool CZeltoCell_IntervalTimer::SaveCursorState( const CZeltoExecCursor *pCursor, COV3TransferSaveContext &context ) const
{
	const CursorState_t *pState = StateOf( pCursor, this );
	if ( !pState )
		return true;
	// The reflected save comes first because it writes m_EndTime as a plain number; only then can
	// that member be replaced by null.
	pState->SaveToOV3( context );
	Orvane3 *pNode = context.GetCurrentNode();
	Orvane3 *pEnd = !pState->m_bHasEnd && pNode ? pNode->FindMember( OV3_MEMBER_NAME( "m_EndTime" ) ) : nullptr;
	if ( pEnd )
		pEnd->SetNull();
	return true;
}

// The end time decides whether the restored timer ends: a null or absent one means no end, and so does one before the
// start (a timer with an end never has it there; older documents saved 0 for no end).
bool CZeltoCell_IntervalTimer::LoadCursorState( CZeltoExecCursor *pCursor, COV3TransferLoadContext &context ) const
{
	CursorState_t *pState = StateOf( pCursor, this );
	if ( !pState )
		return true;
	// The times must be loaded before the comparison below uses them.
	pState->LoadFromOV3( context );
	const Orvane3 *pNode = context.GetCurrentNode();
	const Orvane3 *pEnd = pNode && pNode->IsTable() ? pNode->FindMember( OV3_MEMBER_NAME( "m_EndTime" ) ) : nullptr;
	// A start of 12 with a saved end of 0 means no end, while a start of -3 with an end of 0 is a
	// real duration of 3.
	pState->m_bHasEnd = pEnd && !pEnd->IsNull() && pState->m_EndTime.m_Value >= pState->m_StartTime.m_Value;
	return true;
}

// ---- Inflows ----

namespace
{

// The value is read as a float without a type check, which relies on the parameters being declared
// as ZVAL_FLOAT.
float FloatArgument( CZeltoArgumentFrame *pArguments, int32_t i, float flDefault )
{
	const float *pflValue = pArguments ? static_cast<const float *>( pArguments->GetArgumentValue( i ) ) : nullptr;
	return pflValue ? *pflValue : flDefault;
}

int32_t Start( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *pArguments, uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	// These fallbacks repeat the defaults declared in ZeltoIntervalTimerStartArgs; change both
	// together.
	const float flDuration = FloatArgument( pArguments, 0, -1.0f );
	const float flInterval = FloatArgument( pArguments, 1, 1.0f );
	const float flHigh = FloatArgument( pArguments, 2, -1.0f );
	const CZeltoCell_IntervalTimer *pCell = static_cast<const CZeltoCell_IntervalTimer *>( pObject );
	// The cursor has to be waiting at the cell before its state there is looked up.
	pHosts->YieldingCursor()->Yield( pCell );
	CZeltoCell_IntervalTimer::CursorState_t *pState = StateOf( pCursor, pCell );
	if ( !pState )
		return ZELTO_INVOKE_OK;
	const float flNow = ZeltoCursorClockNow( pCursor );
	// Zero is a real duration: the first wake comes without delay and completes the timer, with no
	// child started.
	const bool bHasEnd = flDuration >= 0.0f;
	pState->m_StartTime.m_Value = flNow;
	// The 0 is only a filler, so code must ask m_bHasEnd before using the end time.
	pState->m_EndTime.m_Value = bHasEnd ? flNow + flDuration : 0.0f;
	// The bounds are stored as given; NextWait deals with negative values each time it picks a
	// wait.
	pState->m_flWaitInterval = flInterval;
	pState->m_flWaitIntervalHigh = flHigh;
	pState->m_bHasEnd = bHasEnd;
	CZeltoCell_IntervalTimer::ScheduleNextWake( pCursor, *pState, flNow, bHasEnd );
	return ZELTO_INVOKE_OK;
}

// The calling flow leaves its frame, then every cursor waiting at the timer goes on at m_Completed.
int32_t StopTimer( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *, uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	const CZeltoCell_IntervalTimer *pCell = static_cast<const CZeltoCell_IntervalTimer *>( pObject );
	// The instance is fetched before Return, since the calling cursor is not touched after it.
	CBaseZeltoGraphInstance *pInstance = pHosts->Cursor()->GetGraphInstance();
	pCursor->Return();
	ZeltoCellResumeYieldedCursors( pInstance, pCell, pCell->m_Completed );
	return ZELTO_INVOKE_OK;
}

const ZeltoBindingMetadata_t kAdvanced[] = { { ZELTO_META_ADVANCED, nullptr } };
const char *const kDurationDescription = "If -1 timer will continue forever";
const char *const kHighDescription = "If specified, each wait interval will vary randomly between WaitInterval this value";
const ZeltoBindingMetadata_t kDurationMetadata[] = { { ZELTO_META_ADVANCED, nullptr }, { "MPropertyDescription", &kDurationDescription } };
const ZeltoBindingMetadata_t kHighMetadata[] = { { ZELTO_META_ADVANCED, nullptr }, { "MPropertyDescription", &kHighDescription } };

CZeltoVariant FloatValue( float flValue )
{
	CZeltoVariant value;
	value.SetFloat( flValue );
	return value;
}

// The writer callback receives only the node, so each default value needs its own function. It
// must write the same value that FloatParam is given as flDefault.
void WriteMinusOne( Orvane3 *pNode ) { ZeltoWriteBindingParamDefault( pNode, FloatValue( -1.0f ) ); }
void WriteOne( Orvane3 *pNode ) { ZeltoWriteBindingParamDefault( pNode, FloatValue( 1.0f ) ); }

ZeltoBindingParam_t FloatParam( const COV3MemberName &name, float flDefault, const ZeltoBindingMetadata_t *pMetadata, uint16_t nMetadata,
	ZeltoBindingParamDefaultWriterFn_t pfnWrite )
{
	ZeltoBindingParam_t param{ name, CZeltoValueFullType( ZVAL_FLOAT ), FloatValue( flDefault ), nMetadata, pMetadata, &ZeltoBindingParamMetadata_None };
	param.m_pfnWriteDefaultValue = pfnWrite;
	return param;
}

ZeltoBindingParamList_t StartArgs() { return ZeltoIntervalTimerStartArgs(); }

const char *const kStartDescription = "Start a timer with the specified duration, fire the OnInterval output ";
const char *const kStopDescription = "Stop any active timers - the completed outflow will still fire";
const ZeltoBindingMetadata_t kDefaultInflow[] = { { ZELTO_META_CELL_INFLOW_IS_DEFAULT, nullptr } };
// This must match the name of the reflected member, as it ties the signature to that outflow.
const char *const kOnIntervalOutflow = "m_OnInterval";
const ZeltoBindingMetadata_t kOnIntervalMetadata[] = { { ZELTO_META_SIGNATURE_FOR_OUTFLOW, &kOnIntervalOutflow } };
const char *const kOnIntervalDescription = "Signature hook to fill out arguments for OnInterval";
const char *const kElapsedDescription = "Time since the start of the timer";
const char *const kPercentageDescription = "Value 0-1 how far along duration (always 0 if duration is -1)";
const ZeltoBindingMetadata_t kElapsedMetadata[] = { { ZELTO_META_ADVANCED, nullptr }, { ZELTO_META_PROPERTY_DESCRIPTION, &kElapsedDescription } };
const ZeltoBindingMetadata_t kPercentageMetadata[] = { { ZELTO_META_ADVANCED, nullptr }, { ZELTO_META_PROPERTY_DESCRIPTION, &kPercentageDescription } };

// The payload every interval child receives, as the editor offers it at m_OnInterval.
ZeltoBindingParamList_t OnIntervalArgs()
{
	static const ZeltoBindingParam_t s_Args[] = {
		{ OV3_MEMBER_NAME( "flElapsed" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 2, kElapsedMetadata, &ZeltoBindingParamMetadata_None },
		{ OV3_MEMBER_NAME( "flPercentage" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 2, kPercentageMetadata, &ZeltoBindingParamMetadata_None },
	};
	return ZeltoMakeBindingParamList( s_Args );
}

// Start parks the cursor that enters it and so requires a yielding one; Stop Timer only needs a
// cursor to return from.
constexpr uint64_t kYieldingFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_YIELDING_CURSOR;
constexpr uint64_t kCursorFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR;

} // namespace

ZeltoBindingParamList_t ZeltoIntervalTimerStartArgs()
{
	// The order fixes the indices Start reads: duration 0, interval 1, high bound 2. The number
	// after each metadata table is its entry count and must follow changes to the table.
	static const ZeltoBindingParam_t s_Args[] = {
		FloatParam( OV3_MEMBER_NAME( "flDuration" ), -1.0f, kDurationMetadata, 2, &WriteMinusOne ),
		FloatParam( OV3_MEMBER_NAME( "flWaitInterval" ), 1.0f, kAdvanced, 1, &WriteOne ),
		FloatParam( OV3_MEMBER_NAME( "flWaitIntervalHigh" ), -1.0f, kHighMetadata, 2, &WriteMinusOne ),
	};
	return ZeltoMakeBindingParamList( s_Args );
}

const ZeltoFunctionBindingSignature_t g_CZeltoCell_IntervalTimer_OnIntervalSignature = { "CZeltoCell_IntervalTimer::OnInterval", "OnInterval",
	kOnIntervalDescription, &OnIntervalArgs, nullptr, 1, kOnIntervalMetadata, 0 };

// The array size is repeated in the header's declaration, so a new inflow changes both.
const ZeltoFunctionBinding_t g_CZeltoCell_IntervalTimer_Bindings[ 2 ] = {
	{ "CZeltoCell_IntervalTimer::Start", "Start", kStartDescription, &StartArgs, nullptr, 1, kDefaultInflow, kYieldingFlow, 0, &Start },
	{ "CZeltoCell_IntervalTimer::StopTimer", "Stop Timer", kStopDescription, nullptr, nullptr, 0, nullptr, kCursorFlow, 0, &StopTimer },
};

void ZeltoIntervalTimerCell_Register()
{
	// Static, so that the nodes handed to the registration outlive this call. The signature fields
	// are filled in before ZeltoRegisterCell receives the record.
	static ZeltoCellRegistration_t s_Cell = ZeltoBaseDomainCell( "CZeltoCell_IntervalTimer", g_CZeltoCell_IntervalTimer_Bindings );
	s_Cell.m_ClassNode.m_nSignatureCount = 1;
	s_Cell.m_ClassNode.m_pSignatures = &g_CZeltoCell_IntervalTimer_OnIntervalSignature;
	ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::RegisterType();
	ZeltoRegisterCell( s_Cell );
}
