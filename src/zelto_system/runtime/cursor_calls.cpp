// Moving a cursor's control: jumps and leaps, synchronous calls and returns, outflows, and the child cursors launched
// by an asynchronous call or from an outflow.
//
// Rules to keep:
//  - a call pushes a copy of the active frame and re-binds the active frame to the callee; a return re-binds it to
//    the caller, copies the saved values back and continues after the calling instruction;
//  - after a return the active frame holds no return value of the callee (a call into the same chunk keeps the
//    frame's other state, and a stale value would later pass as the caller's own result);
//  - a return ends every scoped tag added deeper than the call level it returns to;
//  - an outflow leads somewhere only when neither its chunk nor its instruction is negative; any other outflow
//    returns (a jump) or launches nothing, and its payload reaches no register (it was meant for a destination);
//  - values cross between frames in argument frames over storage on the stack: a jump builds none, a call that
//    passes nothing allocates nothing beyond the caller's frame copy;
//  - a launched child is deleted as soon as its first run ends, unless it yielded or a run loop of its own is still
//    on the stack; the launching cursor keeps only a handle to it;
//  - no child is created past the instance's live-cursor limit: the launch is a runaway, reported by the instance.
#include <utility>

#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/cursor_control_storage.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/register_transfer.h"

namespace
{

// The name a method's result goes back to its caller under.
constexpr COV3MemberName kRetvalName = COV3MemberName::FromText( "retval" );

} // namespace

void CZeltoExecCursor::CallChunk( int32_t c, int32_t i, int32_t nCallInfoIndex )
{
	if ( c == -1 && i == -1 )
	{
		Return();
		return;
	}
	if ( nCallInfoIndex == -1 )
	{
		// A jump or a leap: only the position moves. Within the bound chunk (the loops of a graph) that is only the
		// instruction index.
		NoteControlMoved();
		if ( c != -1 && c == m_ActiveFrame.GetChunkIndex() )
			m_ActiveFrame.SetInstructionIndex( i );
		else
			m_ActiveFrame.SetPosition( c, i, GetDefinitionChunk( c ) );
		ClearFlag( ZELTO_CURSOR_FLAG_ADVANCE_AFTER_INSTRUCTION );
		return;
	}

	// The caller's frame is kept as it is now; the arguments are read from that copy, since entering another chunk
	// resets the active frame's registers.
	CZeltoRegisterFile *pCaller = CZeltoRegisterFile::CreateCopy( m_ActiveFrame );
	m_CallerFrames.AddToTail( pCaller );
	const CZeltoGraphDef *pDef = GetGraphDef();
	const CZelto_CallInfo *pCallInfo =
		pDef && nCallInfoIndex >= 0 && nCallInfoIndex < pDef->m_CallInfos.Count() ? pDef->m_CallInfos[ nCallInfoIndex ] : nullptr;
	ZeltoArgumentFrameStorage_t inputStorage;
	CZeltoArgumentFrame inputs( inputStorage );
	const CZeltoCell_Inflow_Method *pMethod = nullptr;
	if ( pCallInfo )
	{
		ZeltoCopyRegistersToArguments( pCallInfo->m_RegisterMap.m_Inparams, nullptr, *pCaller, inputs );
		pMethod = pDef->FindMethodCellByNodeID( pCallInfo->m_CallMethodID );
	}
	NoteControlMoved();
	m_ActiveFrame.SetPosition( c, i, GetDefinitionChunk( c ) );
	if ( pMethod )
		ZeltoCopyArgumentsToRegisters( this, pMethod->m_RegisterMap.m_Outparams, inputs );
	ClearFlag( ZELTO_CURSOR_FLAG_ADVANCE_AFTER_INSTRUCTION );
}

void CZeltoExecCursor::Return()
{
	if ( m_CallerFrames.IsEmpty() )
	{
		Complete( ZeltoCursorExecResult_t::Succeeded );
		return;
	}
	CZeltoRegisterFile *pCaller = m_CallerFrames.Tail();
	const int32_t nCallerChunk = pCaller->GetChunkIndex();
	const int32_t nCallerInstruction = pCaller->GetInstructionIndex();
	const CZeltoGraphDef *pDef = GetGraphDef();
	const CZelto_CallInfo *pCallInfo = pDef ? pDef->GetCallInfoForInstruction( nCallerChunk, nCallerInstruction ) : nullptr;
	if ( !pCallInfo )
	{
		Complete( ZeltoCursorExecResult_t::Succeeded );
		return;
	}
	// Only a method hands a value back, and only when it returned one.
	ZeltoArgumentFrameStorage_t outputStorage;
	CZeltoArgumentFrame outputs( outputStorage );
	// Read only: a chunk that returned nothing has no value to make.
	const CZeltoVariant &returned = std::as_const( m_ActiveFrame ).GetReturnValue();
	if ( !returned.IsEmpty() && pDef->FindMethodCellByNodeID( pCallInfo->m_CallMethodID ) )
		outputs.SetArgument( kRetvalName, 0, returned, CZeltoValueFullType() );

	NoteControlMoved();
	m_ActiveFrame.SetPosition( nCallerChunk, nCallerInstruction, pCaller->GetChunk() );
	m_ActiveFrame.CopyRegisterValuesFrom( *pCaller );
	m_ActiveFrame.ResetReturnValue();
	if ( outputs.GetArgumentCount() > 0 )
		ZeltoCopyArgumentsToRegisters( this, pCallInfo->m_RegisterMap.m_Outparams, outputs );
	delete pCaller;
	m_CallerFrames.Remove( m_CallerFrames.Count() - 1 );
	RemoveTagsOutOfScope( m_CallerFrames.Count() );

	CallChunk( nCallerChunk, nCallerInstruction, -1 );
	SetFlag( ZELTO_CURSOR_FLAG_ADVANCE_AFTER_INSTRUCTION );
}

void CZeltoExecCursor::JumpToOutflow( const CZelto_OutflowConnection &outflow, CZeltoArgumentFrame *pPayload )
{
	// An outflow with only one of its indices set leads nowhere as well: it returns rather than unbinding the frame.
	if ( !outflow.LeadsSomewhere() )
	{
		Return();
		return;
	}
	CallChunk( outflow.m_nDestChunk, outflow.m_nInstruction, -1 );
	if ( pPayload && !outflow.m_OutflowRegisterMap.m_Outparams.IsNull() )
		ZeltoCopyArgumentsToRegisters( this, outflow.m_OutflowRegisterMap.m_Outparams, *pPayload );
}

void CZeltoExecCursor::LaunchAsyncChild( int32_t nCallInfoIndex, int32_t c, int32_t i )
{
	const CZeltoGraphDef *pDef = GetGraphDef();
	if ( !pDef || nCallInfoIndex < 0 || nCallInfoIndex >= pDef->m_CallInfos.Count() || !pDef->m_CallInfos[ nCallInfoIndex ] )
		return;
	const CZelto_CallInfo &callInfo = *pDef->m_CallInfos[ nCallInfoIndex ];
	const CZeltoCell_Inflow_Method *pMethod = pDef->FindMethodCellByNodeID( callInfo.m_CallMethodID );
	if ( !pMethod )
		return;
	// Read before the child exists; the child takes them into its registers when its run starts.
	ZeltoArgumentFrameStorage_t argumentStorage;
	CZeltoArgumentFrame arguments( argumentStorage );
	ZeltoCopyRegistersToArguments( callInfo.m_RegisterMap.m_Inparams, nullptr, m_ActiveFrame, arguments );

	if ( !m_pGraphInstance->AdmitNewCursor( this ) )
		return;
	CZeltoExecCursor *pChild = m_pGraphInstance->CreateCursor( this );
	if ( !pChild )
		return;
	InheritTags( *pChild, *this );
	ZeltoCursorRunArgs_t args;
	args.m_pArguments = &arguments;
	args.m_pRegisterMap = &pMethod->m_RegisterMap;
	pChild->Run( c, i, &args );
	if ( !pChild->IsYielded() && !pChild->HasFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP ) )
		pChild->RetireAndDelete();
}

ZeltoCursorHandle_t CZeltoExecCursor::LaunchChildFromOutflow( const CZelto_OutflowConnection &outflow, CZeltoArgumentFrame *pPayload,
	int32_t *pnChildCursorID )
{
	if ( !outflow.LeadsSomewhere() || !m_pGraphInstance->AdmitNewCursor( this ) )
		return ZELTO_NULL_CURSOR_HANDLE;
	CZeltoExecCursor *pChild = m_pGraphInstance->CreateCursor( this );
	if ( !pChild )
		return ZELTO_NULL_CURSOR_HANDLE;
	if ( pnChildCursorID )
	{
		*pnChildCursorID = pChild->m_nCursorID;
		pChild->EnsureControlStorage();
	}

	// The child starts from the parent's registers; a run into another chunk starts that chunk from its defaults.
	pChild->m_ActiveFrame.SetPosition( m_ActiveFrame.GetChunkIndex(), m_ActiveFrame.GetInstructionIndex(), m_ActiveFrame.GetChunk() );
	pChild->m_ActiveFrame.CopyRegisterValuesFrom( m_ActiveFrame );
	InheritTags( *pChild, *this );
	// The payload goes into the destination's registers once the child's run has bound them.
	ZeltoCursorRunArgs_t args;
	if ( !outflow.m_OutflowRegisterMap.m_Outparams.IsNull() )
	{
		args.m_pArguments = pPayload;
		args.m_pRegisterMap = &outflow.m_OutflowRegisterMap;
	}
	pChild->Run( outflow.m_nDestChunk, outflow.m_nInstruction, &args );

	if ( pChild->IsYielded() )
	{
		const ZeltoCursorHandle_t hChild = ZeltoCursorHandle_t::FromCursor( pChild );
		if ( pnChildCursorID )
			RegisterObserver( *pChild, *this );
		return hChild;
	}
	if ( !pChild->HasFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP ) )
		pChild->RetireAndDelete();
	return ZELTO_NULL_CURSOR_HANDLE;
}
