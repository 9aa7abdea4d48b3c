// Moving a cursor's control: jumps and leaps, synchronous calls and returns.
//
// Rules to keep:
//  - a call pushes a copy of the active frame and re-binds the active frame to the callee; a return re-binds it to
//    the caller, copies the saved values back and continues after the calling instruction;
//  - after a return the active frame holds no return value of the callee (a call into the same chunk keeps the
//    frame's other state, and a stale value would later pass as the caller's own result).
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/exec_cursor.h"

namespace
{

bool HasEntries( const Orvane3 &table )
{
	return table.GetBasicType() == OV3_BASIC_TABLE && table.GetMemberCount() > 0;
}

} // namespace

void CZeltoExecCursor::CallChunk( int32_t c, int32_t i, int32_t nCallInfoIndex )
{
	if ( c == -1 && i == -1 )
	{
		Return();
		return;
	}
	// A jump within the bound chunk (the loops of a graph) moves only the instruction index.
	if ( nCallInfoIndex == -1 && c != -1 && c == m_ActiveFrame.GetChunkIndex() )
	{
		NoteControlMoved();
		m_ActiveFrame.SetInstructionIndex( i );
		ClearFlag( ZELTO_CURSOR_FLAG_ADVANCE_AFTER_INSTRUCTION );
		return;
	}
	const CZeltoGraphDef *pDef = GetGraphDef();
	if ( nCallInfoIndex != -1 )
	{
		m_CallerFrames.AddToTail( CZeltoRegisterFile::CreateCopy( m_ActiveFrame ) );
		const CZelto_CallInfo *pCallInfo =
			pDef && nCallInfoIndex >= 0 && nCallInfoIndex < pDef->m_CallInfos.Count() ? pDef->m_CallInfos[ nCallInfoIndex ] : nullptr;
		if ( pCallInfo && HasEntries( pCallInfo->m_RegisterMap.m_Inparams ) )
		{
			CopyCallArgumentsToCallee( *pCallInfo );
			if ( !IsRunnable() )
				return;
		}
	}
	NoteControlMoved();
	m_ActiveFrame.SetPosition( c, i, GetDefinitionChunk( c ) );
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
	if ( !m_ActiveFrame.GetReturnValue().IsEmpty() && HasEntries( pCallInfo->m_RegisterMap.m_Outparams ) )
	{
		CopyCallResultsToCaller( *pCallInfo );
		if ( !IsRunnable() )
			return;
	}

	NoteControlMoved();
	m_ActiveFrame.SetPosition( nCallerChunk, nCallerInstruction, pCaller->GetChunk() );
	m_ActiveFrame.CopyRegisterValuesFrom( *pCaller );
	m_ActiveFrame.ResetReturnValue();
	delete pCaller;
	m_CallerFrames.Remove( m_CallerFrames.Count() - 1 );

	CallChunk( nCallerChunk, nCallerInstruction, -1 );
	SetFlag( ZELTO_CURSOR_FLAG_ADVANCE_AFTER_INSTRUCTION );
}

// Values pass between frames through argument frames, which the invoke path brings; until then a call that carries
// values stops the cursor with a report instead of dropping them.
void CZeltoExecCursor::CopyCallArgumentsToCallee( const CZelto_CallInfo & )
{
	FailUnsupported( "CallChunk with arguments" );
}

void CZeltoExecCursor::CopyCallResultsToCaller( const CZelto_CallInfo & )
{
	FailUnsupported( "Return with results" );
}
