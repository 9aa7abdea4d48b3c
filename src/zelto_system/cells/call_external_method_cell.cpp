// The external method call: its mode enum and members (reflected), target resolution, the call, the wait for the
// method's tagged cursors, cancel handling, the caller's state document and the inflows.
#include "zelto_system/cells/call_external_method_cell.h"

#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "zelto_system/cells/tagged_cursor_wait.h"
#include "zelto_system/cells/yielded_cursors_at_cell.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/blackboard_view.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/runtime/cursor_handle.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/register_transfer.h"

// ---- The mode enum ----

namespace
{

// Indexed by position: entry 0 of both arrays describes the waiting mode and entry 1 the other, so
// the two must be reordered together.
const char *const kModeNames[] = { "Wait For Completion", "Fire And Forget" };
const char *const kModeDescriptions[] = {
	"Synchronous - wait for the method to fully complete before returning",
	"Asynchronous - returns and continues despite the called method yielding",
};
const SchemaMetadataEntry_t kWaitMetadata[] = { { "MPropertyFriendlyName", &kModeNames[ 0 ] }, { "MPropertyDescription", &kModeDescriptions[ 0 ] } };
const SchemaMetadataEntry_t kFireMetadata[] = { { "MPropertyFriendlyName", &kModeNames[ 1 ] }, { "MPropertyDescription", &kModeDescriptions[ 1 ] } };
// The 2 in each row is the length of its metadata array and has to follow when an entry is added
// there.
const SchemaEnumeratorInfo_t kModeEnumerators[] = {
	{ "SYNC_WAIT_FOR_COMPLETION", int64_t( ZeltoMethodCallMode_t::SYNC_WAIT_FOR_COMPLETION ), 2, kWaitMetadata },
	{ "ASYNC_FIRE_AND_FORGET", int64_t( ZeltoMethodCallMode_t::ASYNC_FIRE_AND_FORGET ), 2, kFireMetadata },
};

} // namespace

// Size, alignment and enumerator count are computed from the type and the table, so a new mode
// needs only a row in kModeEnumerators.
SchemaEnumInfo_t g_SchemaEnum_ZeltoMethodCallMode_t = { nullptr, "ZeltoMethodCallMode_t", uint8_t( sizeof( ZeltoMethodCallMode_t ) ),
	uint8_t( alignof( ZeltoMethodCallMode_t ) ), 0, uint16_t( sizeof( kModeEnumerators ) / sizeof( kModeEnumerators[ 0 ] ) ), kModeEnumerators, 0,
	nullptr, nullptr };

// ---- Members ----

template <> struct ZeltoReflection<CZeltoCell_Step_CallExternalMethod>
	: ZeltoCellReflection<CZeltoCell_Step_CallExternalMethod, CZeltoCell_BaseYieldingInflow>
{
	// CursorState_t is not listed: it belongs to a waiting cursor, not to the cell, and goes
	// through SaveCursorState and LoadCursorState.
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER( m_MethodName ), ZELTO_MEMBER( m_nBlackboardIndex ), ZELTO_MEMBER( m_ExpectedArgs ), ZELTO_MEMBER( m_nAsyncCallMode ),
			ZELTO_MEMBER( m_OnFinished ) };
	}
};

ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Step_CallExternalMethod )

// ---- Run time ----

namespace
{

constexpr COV3MemberName kTargetMember = OV3_MEMBER_NAME( "m_externalMethodTargetGraph" );
const char *const kNoTarget = "ZeltoDebugLog: Calling external method on non-existent entity or game blackboard";

CZeltoCell_Step_CallExternalMethod::CursorState_t *StateOf( const CZeltoExecCursor *pCursor, const CZeltoCell_Step_CallExternalMethod *pCell )
{
	// The cast relies on CreateCursorState making the state kept for this cell. The result is null
	// for a null cursor, and callers also allow for a cursor with no state here.
	return pCursor ? static_cast<CZeltoCell_Step_CallExternalMethod::CursorState_t *>( pCursor->GetCellStateAt( pCell ) ) : nullptr;
}

// "<instance id>:<cursor id>" of the caller.
CZeltoVariant ParentTagValue( const CZeltoExecCursor &caller )
{
	const CBaseZeltoGraphInstance *pInstance = caller.GetGraphInstance();
	// Room enough: two ints of at most 11 characters, a colon and the terminator make 24.
	CBufferStringN<32> text;
	// Caller 12 of instance 7 gives "7:12". The instance id is needed because the tag sits on
	// cursors of the target instance, where callers from several instances may share a cursor id.
	// The tag is rebuilt for every search, so the format must stay the same for all uses.
	text.Format( "%d:%d", int32_t( pInstance ? pInstance->GetInstanceID() : 0u ), caller.GetCursorID() );
	CZeltoVariant value;
	value.SetString( text.Get() );
	return value;
}

// The instance the pointer names when it is one of the system's (compared by address, never followed before).
CBaseZeltoGraphInstance *RegisteredInstance( void *pObject )
{
	// The callback is a plain function with a context pointer, so the wanted address and the match
	// travel in this struct instead of in captures.
	struct Search_t
	{
		void *m_pObject;
		CBaseZeltoGraphInstance *m_pFound;
	} search = { pObject, nullptr };
	if ( !pObject || !g_pZeltoSystem )
		return nullptr;
	g_pZeltoSystem->ForEachGraphInstance(
		[]( CBaseZeltoGraphInstance *pInstance, void *pContext ) {
			Search_t &s = *static_cast<Search_t *>( pContext );
			// Only addresses are compared, so a pointer to something that is not an instance
			// simply matches nothing and gives null.
			if ( static_cast<void *>( pInstance ) == s.m_pObject )
				s.m_pFound = pInstance;
		},
		&search );
	return search.m_pFound;
}

CBaseZeltoGraphInstance *InstanceByID( uint32_t nInstanceID )
{
	// Id 0 stands for "no target" and is never looked up. Keeping an id instead of a pointer lets
	// a waiting caller find out that its target is gone.
	return nInstanceID != 0 && g_pZeltoSystem ? g_pZeltoSystem->GetGraphInstanceByID( nInstanceID ) : nullptr;
}

// The waiting caller: its yield here, still to be resumed.
bool WaitsAt( const CZeltoExecCursor *pCursor, const CZeltoCell_BaseYieldingInflow *pCell )
{
	const ZeltoCursorYieldRecord_t *pYield = pCursor ? pCursor->GetYieldRecord() : nullptr;
	// Once a resume is scheduled the caller no longer counts as waiting, so a later result cannot
	// schedule a second one.
	return pYield && pYield->m_pYieldingCell == pCell && !pYield->m_bResumePending;
}

} // namespace

void CZeltoCell_Step_CallExternalMethod::Describe( const CZeltoGraphDef *, CBufferString &text ) const
{
	// An unset name may give a null pointer, which must not reach %s.
	const char *pszName = m_MethodName.String();
	text.Format( "CZeltoCell_Step_CallExternalMethod '%s'", pszName ? pszName : "" );
}

CBaseZeltoGraphInstance *CZeltoCell_Step_CallExternalMethod::FindTarget( CZeltoExecCursor *pCaller, const CZeltoVariant &target ) const
{
	CBaseZeltoGraphInstance *pInstance = pCaller->GetGraphInstance();
	if ( !pInstance )
		return nullptr;
	const CZeltoGraphDef *pDef = pCaller->GetGraphDef();
	// The blackboard comes first: when its reference resolves to a view with an owning instance,
	// that instance is the target and the passed handle is not looked at. An index out of range,
	// no view or no owner falls through to the handle.
	if ( pDef && m_nBlackboardIndex.IsValidFor( pDef->m_BlackboardReferences.Count() ) )
	{
		const CZelto_BlackboardReference &reference = pDef->m_BlackboardReferences[ m_nBlackboardIndex.m_Value ];
		if ( IZeltoBlackboardView *pView = pInstance->FindBlackboardInstance( reference.m_BlackboardResource ) )
		{
			if ( CBaseZeltoGraphInstance *pOwner = pView->GetOwningGraphInstance() )
				return pOwner;
		}
	}
	// The resolved value is an untyped pointer, so it is matched against the system's instances
	// before it is used as one.
	return RegisteredInstance( pInstance->ResolveHandleValue( target ) );
}

void CZeltoCell_Step_CallExternalMethod::Run( CZeltoExecCursor *pCaller, const CZeltoVariant &target, CZeltoArgumentFrame *pArguments ) const
{
	CBaseZeltoGraphInstance *pTarget = FindTarget( pCaller, target );
	// A missing target does not stop the flow: it is reported, and the caller goes on at
	// m_OnFinished without a payload.
	if ( !pTarget )
	{
		Msg( "%s\n", kNoTarget );
		ZeltoReportExecError( "%s", kNoTarget );
		pCaller->JumpToOutflow( m_OnFinished, nullptr );
		return;
	}

	CZeltoVariant result;
	// Stays empty when the target has no such method or its entry chunk is out of range. The
	// caller then goes on at m_OnFinished with an empty result.
	ZeltoCursorHandle_t hMethod;
	const CZeltoGraphDef *pTargetDef = pTarget->GetGraphDef();
	const CZeltoCell_Inflow_Method *pMethod = pTargetDef ? pTargetDef->FindMethodCell( m_MethodName ) : nullptr;
	if ( pMethod && pMethod->m_EntryChunk.IsValidFor( pTargetDef->m_Chunks.Count() ) )
	{
		ZeltoCursorRunArgs_t args;
		args.m_pArguments = pArguments;
		args.m_pResult = &result;
		args.m_pRegisterMap = &pMethod->m_RegisterMap;
		// Runs the method at once on a new cursor of the target instance. Control comes back when
		// that cursor ends or first yields, and the handle tells the two apart.
		hMethod = pTarget->RunNewCursor( pMethod->m_EntryChunk.m_Value, &args, pTarget->CreateCursor( nullptr ) );
	}

	// Null in two cases: the mode does not wait, or the method already ended. Waiting is needed
	// only when a synchronous call left its cursor alive.
	CZeltoExecCursor *pMethodCursor = m_nAsyncCallMode == ZeltoMethodCallMode_t::SYNC_WAIT_FOR_COMPLETION ? hMethod.GetCursor() : nullptr;
	if ( pMethodCursor )
	{
		// Yielded first: the observer registration names the caller's yield.
		pCaller->Yield( this );
		// The id is what lets OnObservedCursorResult and OnCursorCanceled find the target later.
		// If there is no state it goes unrecorded, and both treat the target as gone.
		if ( CursorState_t *pState = StateOf( pCaller, this ) )
			pState->m_externalMethodTargetGraph.m_nGraphID = pTarget->GetInstanceID();
		CZeltoExecCursor::RegisterObserver( *pMethodCursor, *pCaller );
		// The observer covers this one cursor; the tag is how further cursors of the same call are
		// found when it ends or when the caller is canceled.
		pMethodCursor->AddTag( ZELTO_EXTERNAL_METHOD_PARENT_TAG, ParentTagValue( *pCaller ), false, false );
		return;
	}

	ZeltoArgumentFrameStorage_t storage;
	CZeltoArgumentFrame payload( storage );
	// The result goes out as argument 0, "retval". In fire-and-forget mode with a method that
	// yielded, it is whatever the method had returned by then. A caller that waited gets no
	// payload when it resumes.
	payload.SetArgument( OV3_MEMBER_NAME( "retval" ), 0, result, CZeltoValueFullType() );
	pCaller->JumpToOutflow( m_OnFinished, &payload );
}

void CZeltoCell_Step_CallExternalMethod::OnObservedCursorResult( CZeltoExecCursor *pCursor, int32_t, ZeltoCursorExecResult_t nResult ) const
{
	// Drops results that arrive after the caller has moved on or already has its resume scheduled.
	if ( !WaitsAt( pCursor, this ) )
		return;
	const CursorState_t *pState = StateOf( pCursor, this );
	CBaseZeltoGraphInstance *pTarget = InstanceByID( pState ? pState->m_externalMethodTargetGraph.m_nGraphID : 0u );
	if ( !pTarget )
	{
		// With the target gone nothing is left to wait for, so the caller finishes normally
		// whatever nResult says.
		ZeltoScheduleResumeAtOutflow( pCursor, m_OnFinished, nullptr );
		return;
	}
	// While tagged cursors are still yielded in the target, the caller observes those and waits
	// on, and this result is dropped. With two of them, the first to end leaves a count of 1; the
	// second leaves 0, and its result decides.
	if ( ZeltoObserveYieldedCursorsWithTag( *pTarget, ZELTO_EXTERNAL_METHOD_PARENT_TAG, ParentTagValue( *pCursor ), ZELTO_NO_NODE_TO_SKIP, *pCursor ) > 0 )
		return;
	// OngoingNotify counts as success. Any other result is handed to the caller as its own, with
	// an empty connection, so m_OnFinished does not fire.
	if ( nResult == ZeltoCursorExecResult_t::Succeeded || nResult == ZeltoCursorExecResult_t::OngoingNotify )
		ZeltoScheduleResumeAtOutflow( pCursor, m_OnFinished, nullptr );
	else
		pCursor->ScheduleResume( nResult, ZeltoGetEmptyOutflowConnection(), nullptr );
}

void CZeltoCell_Step_CallExternalMethod::OnCursorCanceled( CZeltoExecCursor *pCursor, ZeltoCursorCancelPriority_t nPriority ) const
{
	const ZeltoCursorHandle_t hCaller = ZeltoCursorHandle_t::FromCursor( pCursor );
	const CursorState_t *pState = StateOf( pCursor, this );
	// The caller's priority is passed on, so a soft cancel stays soft for the method's cursors.
	// With no state or no target this is skipped, and the caller still completes below.
	if ( CBaseZeltoGraphInstance *pTarget = InstanceByID( pState ? pState->m_externalMethodTargetGraph.m_nGraphID : 0u ) )
		pTarget->CancelCursorsWithTag( ZELTO_EXTERNAL_METHOD_PARENT_TAG, ParentTagValue( *pCursor ), nPriority, ZELTO_NO_NODE_TO_SKIP );
	// Resolved again because canceling the method's cursors can run code that ends the caller. The
	// resume is scheduled last, after that work is done.
	if ( CZeltoExecCursor *pCaller = hCaller.GetCursor() )
		pCaller->ScheduleResume( ZeltoCursorExecResult_t::Canceled, ZeltoGetEmptyOutflowConnection(), nullptr );
}

void *CZeltoCell_Step_CallExternalMethod::CreateCursorState() const
{
	return new CursorState_t();
}

// Pairs with CreateCursorState: the cast must name the type created there for the delete to be
// valid.
void CZeltoCell_Step_CallExternalMethod::DestroyCursorState( void *pState ) const
{
	delete static_cast<CursorState_t *>( pState );
}

bool CZeltoCell_Step_CallExternalMethod::SaveCursorState( const CZeltoExecCursor *pCursor, COV3TransferSaveContext &context ) const
{
	const CursorState_t *pState = StateOf( pCursor, this );
	// A cursor without a state saves graph id 0, so the member is present in every document and
	// reads back as "no target".
	const ZeltoGraphHandle_t hTarget = pState ? pState->m_externalMethodTargetGraph : ZeltoGraphHandle_t{ 0 };
	ZeltoSaveGraphHandleNested( context, &hTarget, context.AddMember( kTargetMember ) );
	return true;
}

bool CZeltoCell_Step_CallExternalMethod::LoadCursorState( CZeltoExecCursor *pCursor, COV3TransferLoadContext &context ) const
{
	CursorState_t *pState = StateOf( pCursor, this );
	// Without a state there is nowhere to put the handle; that is not an error, and the load still
	// succeeds.
	if ( !pState )
		return true;
	OV3WithMember( context, kTargetMember, [ & ]( Orvane3 *pNode ) { ZeltoLoadGraphHandleNested( context, pNode, pState->m_externalMethodTargetGraph ); } );
	return true;
}

// ---- Inflows ----

namespace
{

int32_t Run( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *pArguments,
	uint64_t, CZeltoArgumentFrame * )
{
	// hTarget arrives wrapped in a variant (its parameter type); the call resolves the value inside.
	CZeltoVariant argument, target;
	if ( pArguments )
		pArguments->GetArgument( 0, argument );
	// Unwraps one level only. An argument that is not a wrapped variant is used as it is, and with
	// no frame the target stays empty, though a blackboard reference can still supply one.
	const CZeltoVariant *pInner = argument.GetValueType() == ZVAL_VARIANT ? static_cast<const CZeltoVariant *>( argument.GetDataPointer() ) : nullptr;
	target = pInner ? *pInner : argument;
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	// The whole frame goes on to the method, hTarget at index 0 included.
	static_cast<const CZeltoCell_Step_CallExternalMethod *>( pObject )->Run( pCursor, target, pArguments );
	return ZELTO_INVOKE_OK;
}

// The calling flow leaves its frame, then every caller waiting at the cell is soft-canceled: the cancel goes on to its
// method cursors and the caller completes Canceled.
int32_t StopWaiting( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *, uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	// Fetched before Return(), after which the cursor may no longer be there to ask.
	CBaseZeltoGraphInstance *pInstance = pHosts->Cursor()->GetGraphInstance();
	pCursor->Return();
	ZeltoCellCancelYieldedCursors( pInstance, static_cast<const CZeltoCell_Step_CallExternalMethod *>( pObject ), ZeltoCursorCancelPriority_t::SoftCancel );
	return ZELTO_INVOKE_OK;
}

ZeltoBindingParamList_t RunArgs()
{
	// Static so that the entries outlive this call; they are built the first time the list is
	// asked for.
	static const ZeltoBindingParam_t s_Args[] = {
		{ OV3_MEMBER_NAME( "hTarget" ), CZeltoValueFullType( ZVAL_VARIANT ), CZeltoVariant(), 0, nullptr, nullptr },
	};
	return ZeltoMakeBindingParamList( s_Args );
}

// Run may park its caller and so needs a yielding cursor; StopWaiting never yields, and a plain
// cursor is enough.
constexpr uint64_t kYieldingFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_YIELDING_CURSOR;
constexpr uint64_t kCursorFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR;

} // namespace

// The parameter count in each row must match its list: 1 for RunArgs, 0 where there is none.
const ZeltoFunctionBinding_t g_CZeltoCell_Step_CallExternalMethod_Bindings[ 2 ] = {
	{ "CZeltoCell_Step_CallExternalMethod::Run", "Run", "", &RunArgs, nullptr, 0, nullptr, kYieldingFlow, 1, &Run },
	{ "CZeltoCell_Step_CallExternalMethod::StopWaiting", "Stop Waiting", "", nullptr, nullptr, 0, nullptr, kCursorFlow, 0, &StopWaiting },
};
