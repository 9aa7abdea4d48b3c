// The yield and wait cells: their members (reflected), descriptions, wake and debug info, and their inflows.
#include "zelto_system/cells/yield_wait_cells.h"

#include "kovo0/bufferstring.h"
#include "zelto_system/cells/cursor_clock.h"
#include "zelto_system/cells/yielded_cursors_at_cell.h"
#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/register_transfer.h"

namespace
{

// Named pointers again, because the metadata entries of the wait cell hold their addresses.
const char *const kWaitFriendlyName = "Wait";
const char *const kWaitDescription =
	"Causes each execution cursor to pause at this node for a fixed period of time. Each cursor will wake up and resume execution when the "
	"time expires, unless aborted or early-woken.";
const char *const kWaitHeaderIcon = "tools/images/zelto_editor/inflow_wait.png";
const char *const kWaitCanvasItemSpec = "{ className = 'IsWaitNode IsControlFlowNode' item_factory = 'InflowWait' }";

} // namespace

// The yield cell reflects only its resume point and adds no metadata of its own, unlike the wait
// cell below.
template <> struct ZeltoReflection<CZeltoCell_Inflow_Yield> : ZeltoCellReflection<CZeltoCell_Inflow_Yield, CZeltoCell_BaseYieldingInflow>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_UnyieldResume ) }; }
};

namespace
{
const SchemaMetadataEntry_t kWaitMetadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_Inflow_Wait ),
	{ "MPropertyFriendlyName", &kWaitFriendlyName },
	{ "MPropertyDescription", &kWaitDescription },
	{ ZELTO_META_EDITOR_HEADER_ICON, &kWaitHeaderIcon },
	{ ZELTO_META_EDITOR_CANVAS_ITEM_SPEC, &kWaitCanvasItemSpec },
};
} // namespace

template <> struct ZeltoReflection<CZeltoCell_Inflow_Wait> : ZeltoCellReflection<CZeltoCell_Inflow_Wait, CZeltoCell_BaseYieldingInflow>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kWaitMetadata;
	static constexpr int32_t kMetadataCount = int32_t( std::size( kWaitMetadata ) );
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_WakeResume ) }; }
};

// Both reflection specializations have to be visible by this point, so a further cell's
// specialization belongs above these macros.
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Inflow_Yield )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Inflow_Wait )

// ---- Descriptions, wake and debug info ----

namespace
{

// Builds the text for both cells from the cell's word and its resume point. With "Wait", chunk 2
// and instruction 17 it gives "Wait, Resume=JumpOrLeap( C2:I17 )".
void DescribeResume( CBufferString &text, const char *pszCell, const CZelto_OutflowConnection &resume )
{
	// Either index at -1 is enough to make the point lead nowhere: chunk 2 with instruction -1 is
	// described as Terminate(). The chunk is cast to int so that it matches %d in the variable
	// argument list.
	if ( resume.m_nDestChunk != -1 && resume.m_nInstruction != -1 )
		text.Format( "%s, Resume=JumpOrLeap( C%d:I%d )", pszCell, int( resume.m_nDestChunk ), resume.m_nInstruction );
	else
		text.Format( "%s, Resume=Terminate()", pszCell );
}

} // namespace

void CZeltoCell_Inflow_Yield::Describe( const CZeltoGraphDef *, CBufferString &text ) const
{
	DescribeResume( text, "Yield", m_UnyieldResume );
}

void CZeltoCell_Inflow_Wait::Describe( const CZeltoGraphDef *, CBufferString &text ) const
{
	DescribeResume( text, "Wait", m_WakeResume );
}

void CZeltoCell_Inflow_Wait::OnCursorWake( CZeltoExecCursor *pCursor ) const
{
	// The wake only schedules the resume. It uses the same m_WakeResume that Immediate Wake does,
	// so a wait that runs out and one cut short go on at the same place.
	ZeltoScheduleResumeAtOutflow( pCursor, m_WakeResume, nullptr );
}

bool CZeltoCell_Inflow_Wait::FillDebugInfo( const CZeltoExecCursor *pCursor, IZeltoCellDebugInfo *pInfo ) const
{
	// The cast gives null both for a null record and for one of another type, so the single test
	// below covers both, and the record is left untouched when false is returned.
	CZeltoCell_Inflow_Wait_DebugInfo_t *pWaitInfo = dynamic_cast<CZeltoCell_Inflow_Wait_DebugInfo_t *>( pInfo );
	if ( !pWaitInfo || !pCursor )
		return false;
	// The remaining time is worked out at each request from the cursor's own clock, since the cell
	// has no stored value to copy.
	ZeltoCursorTimeUntilWake( pCursor, ZeltoCursorClockNow( pCursor ), pWaitInfo->m_flTimeRemaining );
	return true;
}

// ---- Inflows ----

namespace
{

// Pause and Wait put the entering cursor to sleep and need the yielding host; the inflows that act
// on other cursors need only a cursor.
constexpr uint64_t kYieldingFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_YIELDING_CURSOR;
constexpr uint64_t kCursorFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR;

int32_t Pause( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *pObject, const ZeltoHostInterfaceSet_t *pHosts, CZeltoArgumentFrame *,
	uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	// No wake entry is added here, in contrast to Wait, so time alone does not end a pause: it
	// takes Resume or Abort.
	pHosts->YieldingCursor()->Yield( static_cast<const CZeltoCell_Inflow_Yield *>( pObject ) );
	return ZELTO_INVOKE_OK;
}

int32_t Wait( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *pObject, const ZeltoHostInterfaceSet_t *pHosts, CZeltoArgumentFrame *pArguments,
	uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	// A missing argument frame or a missing argument both leave this null, which becomes a
	// duration of 0 below. A given 2.5 is passed on as 2.5 seconds.
	const float *pflDuration = pArguments ? static_cast<const float *>( pArguments->GetArgumentValue( 0 ) ) : nullptr;
	IZeltoHost_YieldingCursor *pHost = pHosts->YieldingCursor();
	// The cursor is first made to wait at the cell and only then put on the wake list, so the wake
	// entry belongs to a cursor that already has a cell whose OnCursorWake can take it.
	pHost->Yield( static_cast<const CZeltoCell_Inflow_Wait *>( pObject ) );
	// Without the system object no wake entry is made; the cursor has yielded all the same and the
	// call still answers ZELTO_INVOKE_OK.
	if ( g_pZeltoSystem )
		g_pZeltoSystem->AddCursorToAutoWakeList( pHost, pflDuration ? *pflDuration : 0.0f );
	return ZELTO_INVOKE_OK;
}

// The calling flow leaves its frame, then every cursor waiting at the cell goes on at the resume point.
template <typename Cell, CZelto_ResumePoint Cell::*pResume>
int32_t ResumeWaiting( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *, uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	const Cell *pCell = static_cast<const Cell *>( pObject );
	// Fetched before Return, so that the rest of the work does not go through the calling cursor
	// once it has left its frame.
	CBaseZeltoGraphInstance *pInstance = pHosts->Cursor()->GetGraphInstance();
	pCursor->Return();
	// The member pointer picks the resume point, which lets one template serve both cells:
	// m_UnyieldResume for the yield cell, m_WakeResume for the wait cell. No cursor waiting at the
	// cell is told apart by how long it has waited.
	ZeltoCellResumeYieldedCursors( pInstance, pCell, pCell->*pResume );
	return ZELTO_INVOKE_OK;
}

// The calling flow leaves its frame, then every cursor waiting at the cell is hard-canceled.
template <typename Cell>
int32_t AbortWaiting( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *, uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	// As in ResumeWaiting, the instance is taken first and the caller returns before the waiting
	// cursors are touched.
	CBaseZeltoGraphInstance *pInstance = pHosts->Cursor()->GetGraphInstance();
	pCursor->Return();
	// No resume point is passed, because a canceled cursor does not go on at the cell's outflow;
	// the template parameter serves only to cast the object to its cell type.
	ZeltoCellCancelYieldedCursors( pInstance, static_cast<const Cell *>( pObject ) );
	return ZELTO_INVOKE_OK;
}

// Describes the single parameter of Wait. Its position and type have to agree with the inflow,
// which reads argument 0 and casts it to a float without a check of its own.
ZeltoBindingParamList_t WaitArgs()
{
	// The array is static so that a list referring to it stays usable after this function returns;
	// it is built on the first call.
	static const ZeltoBindingParam_t s_Args[] = {
		{ OV3_MEMBER_NAME( "flDurationSec" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
	};
	return ZeltoMakeBindingParamList( s_Args );
}

const char *const kWaitInflowDescription = "Pause the cursor at this point.";
const char *const kImmediateWakeDescription = "Immediately reactivate any waiting cursors regardless of how long they have been waiting.";
const char *const kAbortDescription = "Cancel any waiting cursors.";
const ZeltoBindingMetadata_t kDefaultInflow[] = { { ZELTO_META_CELL_INFLOW_IS_DEFAULT, nullptr } };
const ZeltoBindingMetadata_t kTerminates[] = { { ZELTO_META_CURSOR_TERMINATES, nullptr } };

} // namespace

// An inflow without metadata pairs the count 0 with a null table. Resume and Abort are template
// instances, so the cell type named in each must be that of the object the binding is called on,
// as the templates cast without checking.
const ZeltoFunctionBinding_t g_CZeltoCell_Inflow_Yield_Bindings[ 3 ] = {
	{ "CZeltoCell_Inflow_Yield::Pause", "Pause", "", nullptr, nullptr, 0, nullptr, kYieldingFlow, 0, &Pause },
	{ "CZeltoCell_Inflow_Yield::Resume", "Resume", "", nullptr, nullptr, 0, nullptr, kCursorFlow, 0,
		&ResumeWaiting<CZeltoCell_Inflow_Yield, &CZeltoCell_Inflow_Yield::m_UnyieldResume> },
	{ "CZeltoCell_Inflow_Yield::Abort", "Abort", "", nullptr, nullptr, 0, nullptr, kCursorFlow, 0, &AbortWaiting<CZeltoCell_Inflow_Yield> },
};

// Only Wait has a parameter getter; the other two take no arguments. kTerminates marks the two
// inflows that call Return on the entering cursor, while Wait keeps its cursor and is the default
// inflow.
const ZeltoFunctionBinding_t g_CZeltoCell_Inflow_Wait_Bindings[ 3 ] = {
	{ "CZeltoCell_Inflow_Wait::Wait", "Wait", kWaitInflowDescription, &WaitArgs, nullptr, 1, kDefaultInflow, kYieldingFlow, 0, &Wait },
	{ "CZeltoCell_Inflow_Wait::ImmediateWake", "Immediate Wake", kImmediateWakeDescription, nullptr, nullptr, 1, kTerminates, kCursorFlow, 0,
		&ResumeWaiting<CZeltoCell_Inflow_Wait, &CZeltoCell_Inflow_Wait::m_WakeResume> },
	{ "CZeltoCell_Inflow_Wait::Abort", "Abort", kAbortDescription, nullptr, nullptr, 1, kTerminates, kCursorFlow, 0,
		&AbortWaiting<CZeltoCell_Inflow_Wait> },
};
