// Moving a cursor's control: jumps and leaps, synchronous calls and returns.
//
// Rules to keep:
//  - a call pushes a copy of the active frame and re-binds the active frame to the callee; a return re-binds it to
//    the caller, copies the saved values back and continues after the calling instruction;
//  - after a return the active frame holds no return value of the callee (a call into the same chunk keeps the
//    frame's other state, and a stale value would later pass as the caller's own result).
#include <optional>

#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/register_transfer.h"

namespace
{

bool HasEntries( const Orvane3 &table )
{
	return table.GetBasicType() == OV3_BASIC_TABLE && table.GetMemberCount() > 0;
}

// The method cell a call info calls: the first cell of its node id, when that is a method cell.
const CZeltoCell_Inflow_Method *CalledMethod( const CZeltoGraphDef *pDef, const CZelto_CallInfo &callInfo )
{
	if ( !pDef )
		return nullptr;
	for ( const CZeltoCell_Base *pCell : pDef->m_Cells )
	{
		if ( pCell && pCell->m_nEditorNodeID == callInfo.m_CallMethodID )
			return pCell->IsA( "CZeltoCell_Inflow_Method" ) ? static_cast<const CZeltoCell_Inflow_Method *>( pCell ) : nullptr;
	}
	return nullptr;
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
	// The arguments are read from the caller's registers before the frame is bound to the callee, and written into
	// the callee's registers (those its method cell names) after.
	std::optional<CZeltoArgumentFrame> arguments;
	const CZeltoCell_Inflow_Method *pCallee = nullptr;
	if ( nCallInfoIndex != -1 )
	{
		m_CallerFrames.AddToTail( CZeltoRegisterFile::CreateCopy( m_ActiveFrame ) );
		const CZelto_CallInfo *pCallInfo =
			pDef && nCallInfoIndex >= 0 && nCallInfoIndex < pDef->m_CallInfos.Count() ? pDef->m_CallInfos[ nCallInfoIndex ] : nullptr;
		if ( pCallInfo && HasEntries( pCallInfo->m_RegisterMap.m_Inparams ) )
		{
			arguments.emplace();
			ZeltoCopyRegistersToArguments( pCallInfo->m_RegisterMap.m_Inparams, nullptr, *m_CallerFrames.Tail(), *arguments );
			pCallee = CalledMethod( pDef, *pCallInfo );
		}
	}
	NoteControlMoved();
	m_ActiveFrame.SetPosition( c, i, GetDefinitionChunk( c ) );
	ClearFlag( ZELTO_CURSOR_FLAG_ADVANCE_AFTER_INSTRUCTION );
	if ( pCallee )
		ZeltoCopyArgumentsToRegisters( this, pCallee->m_RegisterMap.m_Outparams, *arguments );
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
	// The method's value is taken before the frame goes back to the caller and written into the caller's registers
	// after.
	std::optional<CZeltoArgumentFrame> results;
	if ( !m_ActiveFrame.GetReturnValue().IsEmpty() && HasEntries( pCallInfo->m_RegisterMap.m_Outparams ) )
	{
		results.emplace();
		static constexpr COV3MemberName kRetval = COV3MemberName::FromText( "retval" );
		if ( CalledMethod( pDef, *pCallInfo ) )
			results->SetArgument( kRetval, 0, m_ActiveFrame.GetReturnValue(), CZeltoValueFullType() );
	}

	NoteControlMoved();
	m_ActiveFrame.SetPosition( nCallerChunk, nCallerInstruction, pCaller->GetChunk() );
	m_ActiveFrame.CopyRegisterValuesFrom( *pCaller );
	m_ActiveFrame.ResetReturnValue();
	delete pCaller;
	m_CallerFrames.Remove( m_CallerFrames.Count() - 1 );
	if ( results )
		ZeltoCopyArgumentsToRegisters( this, pCallInfo->m_RegisterMap.m_Outparams, *results );

	CallChunk( nCallerChunk, nCallerInstruction, -1 );
	SetFlag( ZELTO_CURSOR_FLAG_ADVANCE_AFTER_INSTRUCTION );
}
