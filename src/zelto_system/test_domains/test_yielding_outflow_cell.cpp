// The yielding two-child test cell: its members and per-cursor state (reflected), its wakes, state documents,
// inflows and outflow signatures.
#include "zelto_system/test_domains/test_yielding_outflow_cell.h"

#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/cursor_handle.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/register_transfer.h"

// Parks a cursor and drives it through three timed wakes. Start yields the cursor at the cell and
// books the first wake; each OnCursorWake then reads nTestStep from the cursor's state to decide
// whether to launch a child or schedule the resume. A wake is booked for one second at a time, so
// the sequence goes on only while OnCursorWake books the next one. The tables at the end describe
// the two inflows and the argument of each outflow, and their argument names have to agree with
// those the wake code sets.
template <>
struct ZeltoReflection<CZeltoCell_Test_MultiOutflow_WithParams_Yielding>
	: ZeltoCellReflection<CZeltoCell_Test_MultiOutflow_WithParams_Yielding, CZeltoCell_BaseYieldingInflow>
{
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER( m_Out1 ), ZELTO_MEMBER( m_AsyncChild1 ), ZELTO_MEMBER( m_AsyncChild2 ), ZELTO_MEMBER( m_YieldResume1 ),
			ZELTO_MEMBER( m_YieldResume2 ) };
	}
};

template <>
struct ZeltoReflection<CZeltoCell_Test_MultiOutflow_WithParams_Yielding::CursorState_t>
	: ZeltoRecordReflection<CZeltoCell_Test_MultiOutflow_WithParams_Yielding::CursorState_t>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( nTestStep ) }; }
};

// The identifier uses an underscore because :: cannot be part of one; the text name keeps the C++
// spelling.
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Test_MultiOutflow_WithParams_Yielding )
ZELTO_DEFINE_REFLECTED_RECORD_AS( CZeltoCell_Test_MultiOutflow_WithParams_Yielding::CursorState_t,
	CZeltoCell_Test_MultiOutflow_WithParams_Yielding_CursorState_t, "CZeltoCell_Test_MultiOutflow_WithParams_Yielding::CursorState_t" )

static_assert( sizeof( CZeltoCell_Test_MultiOutflow_WithParams_Yielding::CursorState_t ) == 4 );

namespace
{

typedef CZeltoCell_Test_MultiOutflow_WithParams_Yielding::CursorState_t State_t;

// The cast is unchecked and relies on CreateCursorState making a State_t for this cell. A null
// result means there is no cursor or no state at this cell, which OnCursorWake also uses to tell
// that the wait has ended.
State_t *StateOf( const CZeltoExecCursor *pCursor, const CZeltoCell_Test_MultiOutflow_WithParams_Yielding *pCell )
{
	return pCursor ? static_cast<State_t *>( pCursor->GetCellStateAt( pCell ) ) : nullptr;
}

// Books a single wake; without a system nothing is booked and the cursor gets no wake from here.
void WakeAfterASecond( CZeltoExecCursor *pCursor )
{
	if ( g_pZeltoSystem )
		g_pZeltoSystem->AddCursorToAutoWakeList( pCursor, 1.0f );
}

} // namespace

// Leaves nTestStep and the booked wake as they are.
void CZeltoCell_Test_MultiOutflow_WithParams_Yielding::OnCursorCanceled( CZeltoExecCursor *, ZeltoCursorCancelPriority_t ) const {}

// Traced from a fresh state: the first wake finds step 0, launches with 111 and leaves 1; the
// second finds 1, launches with "222" and leaves 2; the third finds 2 and schedules the resume
// with 333.
void CZeltoCell_Test_MultiOutflow_WithParams_Yielding::OnCursorWake( CZeltoExecCursor *pCursor ) const
{
	State_t *pState = StateOf( pCursor, this );
	// Without the range check a loaded step such as 3 or -1 would fall into the second-child
	// branch below.
	if ( !pState || pState->nTestStep < 0 || pState->nTestStep > 2 )
		return;
	ZeltoArgumentFrameStorage_t storage;
	CZeltoArgumentFrame payload( storage );
	CZeltoVariant value;
	// The last step returns before the increment and before WakeAfterASecond, so the step stays 2
	// and no fourth wake is booked.
	if ( pState->nTestStep == 2 )
	{
		value.SetInt( 333 );
		payload.SetArgument( OV3_MEMBER_NAME( "nYieldArg1" ), 0, value, CZeltoValueFullType() );
		ZeltoScheduleResumeAtOutflow( pCursor, m_YieldResume1, &payload );
		return;
	}
	// Kept in a local because the step is incremented before the outflow is chosen from it.
	const bool bFirst = pState->nTestStep == 0;
	if ( bFirst )
	{
		value.SetInt( 111 );
		payload.SetArgument( OV3_MEMBER_NAME( "nAsyncRet1" ), 0, value, CZeltoValueFullType() );
	}
	else
	{
		value.SetString( "222" );
		payload.SetArgument( OV3_MEMBER_NAME( "pAsyncRet2" ), 0, value, CZeltoValueFullType() );
	}
	// Advanced before the launch: the child may end the wait and so destroy the state, after which
	// pState must not be written.
	++pState->nTestStep;
	// The child runs at once and may end this cursor's wait: only a cursor still waiting here waits on.
	pCursor->LaunchChildFromOutflow( bFirst ? m_AsyncChild1 : m_AsyncChild2, &payload, nullptr );
	// Compares addresses only; pState may already be deleted here, so it must not be read.
	if ( StateOf( pCursor, this ) != pState )
		return;
	WakeAfterASecond( pCursor );
}

void *CZeltoCell_Test_MultiOutflow_WithParams_Yielding::CreateCursorState() const
{
	// The member initializer makes the step 0, which the first wake expects.
	return new State_t();
}

void CZeltoCell_Test_MultiOutflow_WithParams_Yielding::DestroyCursorState( void *pState ) const
{
	// The cast back to State_t is required, since deleting through a void pointer is undefined.
	delete static_cast<State_t *>( pState );
}

bool CZeltoCell_Test_MultiOutflow_WithParams_Yielding::SaveCursorState( const CZeltoExecCursor *pCursor, COV3TransferSaveContext &context ) const
{
	// A cursor without state here writes nothing, and that still counts as success.
	if ( const State_t *pState = StateOf( pCursor, this ) )
		pState->SaveToOV3( context );
	return true;
}

bool CZeltoCell_Test_MultiOutflow_WithParams_Yielding::LoadCursorState( CZeltoExecCursor *pCursor, COV3TransferLoadContext &context ) const
{
	// Fills the state the cursor already has and creates none. The step is not range-checked here;
	// OnCursorWake does that.
	if ( State_t *pState = StateOf( pCursor, this ) )
		pState->LoadFromOV3( context );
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
	// The cursor is yielded before its wake is booked, so it is already waiting at the cell when
	// it joins the list. pHosts is used unchecked, which is why the binding asks for a yielding
	// cursor.
	pHosts->YieldingCursor()->Yield( static_cast<const CZeltoCell_Test_MultiOutflow_WithParams_Yielding *>( pObject ) );
	WakeAfterASecond( pCursor );
	return ZELTO_INVOKE_OK;
}

// Leaves any cursor waiting at the cell alone.
int32_t Stop( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *pObject, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *, uint64_t,
	CZeltoArgumentFrame * )
{
	return pObject ? ZELTO_INVOKE_OK : ZELTO_INVOKE_TARGET_MISSING;
}

const ZeltoBindingMetadata_t kDefaultInflow[] = { { ZELTO_META_CELL_INFLOW_IS_DEFAULT, nullptr } };
const ZeltoBindingMetadata_t kTerminates[] = { { ZELTO_META_CURSOR_TERMINATES, nullptr } };
// The order matters: kSignatureMetadata picks these names by index.
const char *const kOutflows[] = { "m_Out1", "m_AsyncChild1", "m_AsyncChild2", "m_YieldResume1", "m_YieldResume2" };
// Stores the addresses of the kOutflows elements, not the texts, so that array must live as long
// as this one.
const ZeltoBindingMetadata_t kSignatureMetadata[][ 1 ] = {
	{ { ZELTO_META_SIGNATURE_FOR_OUTFLOW, &kOutflows[ 0 ] } },
	{ { ZELTO_META_SIGNATURE_FOR_OUTFLOW, &kOutflows[ 1 ] } },
	{ { ZELTO_META_SIGNATURE_FOR_OUTFLOW, &kOutflows[ 2 ] } },
	{ { ZELTO_META_SIGNATURE_FOR_OUTFLOW, &kOutflows[ 3 ] } },
	{ { ZELTO_META_SIGNATURE_FOR_OUTFLOW, &kOutflows[ 4 ] } },
};

// What each outflow hands on: one argument each, as the editor offers it.
template <ZeltoValueType_t Type, ZeltoNameLiteral Name> ZeltoBindingParamList_t OneArg()
{
	// Each pair of type and name instantiates its own static array, so the five outflows do not
	// share one, and it outlives the call that returns the list.
	static const ZeltoBindingParam_t s_Params[] = { { OV3_MEMBER_NAME( Name.m_Text ), CZeltoValueFullType( Type ), CZeltoVariant(), 0, nullptr, nullptr } };
	return ZeltoMakeBindingParamList( s_Params );
}

} // namespace

const ZeltoFunctionBinding_t g_CZeltoCell_Test_MultiOutflow_WithParams_Yielding_Bindings[ 2 ] = {
	{ "CZeltoCell_Test_MultiOutflow_WithParams_Yielding::Start", "Start", "", nullptr, nullptr, 1, kDefaultInflow,
		ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_YIELDING_CURSOR, 0, &Start },
	{ "CZeltoCell_Test_MultiOutflow_WithParams_Yielding::Stop", "Stop", "", nullptr, nullptr, 1, kTerminates,
		ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR, 0, &Stop },
};

// Row i uses kSignatureMetadata[ i ], so the rows must stay in the order of kOutflows. For
// instance row 2 describes pAsyncRet2 as a string, which is what the second wake sets.
const ZeltoFunctionBindingSignature_t g_CZeltoCell_Test_MultiOutflow_WithParams_Yielding_Signatures[ 5 ] = {
	{ "CZeltoCell_Test_MultiOutflow_WithParams_Yielding::OnOut1", "OnOut1", "Signature hook to fill out arguments for OnOut1",
		&OneArg<ZVAL_INT, "nRetValue">, nullptr, 1, kSignatureMetadata[ 0 ], 0 },
	{ "CZeltoCell_Test_MultiOutflow_WithParams_Yielding::OnAsyncChild1", "OnAsyncChild1", "Signature hook to fill out arguments for OnAsyncChild1",
		&OneArg<ZVAL_INT, "nAsyncRet1">, nullptr, 1, kSignatureMetadata[ 1 ], 0 },
	{ "CZeltoCell_Test_MultiOutflow_WithParams_Yielding::OnAsyncChild2", "OnAsyncChild2", "Signature hook to fill out arguments for OnAsyncChild2",
		&OneArg<ZVAL_STRING, "pAsyncRet2">, nullptr, 1, kSignatureMetadata[ 2 ], 0 },
	{ "CZeltoCell_Test_MultiOutflow_WithParams_Yielding::OnYieldResume1", "OnYieldResume1", "Signature hook to fill out arguments for OnYieldResume1",
		&OneArg<ZVAL_INT, "nYieldArg1">, nullptr, 1, kSignatureMetadata[ 3 ], 0 },
	{ "CZeltoCell_Test_MultiOutflow_WithParams_Yielding::OnYieldResume2", "OnYieldResume2", "Signature hook to fill out arguments for OnYieldResume2",
		&OneArg<ZVAL_STRING, "pYieldArg2">, nullptr, 1, kSignatureMetadata[ 4 ], 0 },
};
