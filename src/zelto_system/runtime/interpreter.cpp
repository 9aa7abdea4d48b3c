// The instruction interpreter: control instructions and constant loads. The codes of the other families (invokes,
// variables, copies and conversions, arithmetic and comparisons) come with the units that bring what they need; one
// the runtime cannot execute yet fails its cursor with a report rather than being skipped.
#include "zelto_system/runtime/interpreter.h"

#include <cstring>

#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/exec_cursor.h"

namespace
{

bool ConditionHolds( const CZeltoExecCursor &cursor, const ZGDInstruction_t &instruction )
{
	const void *pValue = cursor.GetActiveFrame().GetRegisterAddress( instruction.m_nReg0 );
	return pValue && *static_cast<const uint8_t *>( pValue ) != 0;
}

} // namespace

void ZeltoExecuteInstruction( CZeltoExecCursor *pCursor, const CZeltoGraphDef *, const ZGDInstruction_t *pInstruction )
{
	const ZGDInstruction_t &instruction = *pInstruction;
	CZeltoRegisterFile &frame = pCursor->GetActiveFrame();
	if ( uint16_t( instruction.m_nCode ) >= ZELTO_INSTRUCTION_CODE_COUNT )
		return;
	switch ( instruction.m_nCode )
	{
	case ZeltoInstructionCode_t::INVALID:
	case ZeltoInstructionCode_t::NOP:
		return;
	case ZeltoInstructionCode_t::IMMEDIATE_HALT:
		ZeltoReportExecError( "Internal cursor flow error: halting due to leaf cell bug!" );
		pCursor->Complete( ZeltoCursorExecResult_t::Failed );
		return;
	case ZeltoInstructionCode_t::RETURN_VALUE:
		frame.ReadRegisterToValue( instruction.m_nReg0, frame.GetReturnValue() );
		pCursor->Return();
		return;
	case ZeltoInstructionCode_t::RETURN_VOID:
		pCursor->Return();
		return;
	case ZeltoInstructionCode_t::JUMP_COND:
		if ( !ConditionHolds( *pCursor, instruction ) )
			return;
		[[fallthrough]];
	case ZeltoInstructionCode_t::JUMP:
		pCursor->CallChunk( frame.GetChunkIndex(), instruction.m_nDestInstruction, -1 );
		return;
	case ZeltoInstructionCode_t::CHUNK_LEAP_COND:
		if ( !ConditionHolds( *pCursor, instruction ) )
			return;
		[[fallthrough]];
	case ZeltoInstructionCode_t::CHUNK_LEAP:
		pCursor->CallChunk( instruction.m_nChunk, 0, -1 );
		return;
	case ZeltoInstructionCode_t::ZELTO_CALL_SYNC:
		pCursor->CallChunk( instruction.m_nChunk, instruction.m_nDestInstruction, instruction.m_nCallInfoIndex );
		return;
	case ZeltoInstructionCode_t::GET_CONST:
	{
		const void *pValue;
		memcpy( &pValue, instruction.m_ConstantSlot, sizeof( pValue ) );
		if ( pValue )
			frame.WriteRegisterFromValue( instruction.m_nReg0, pValue );
		return;
	}
	case ZeltoInstructionCode_t::GET_CONST_INLINE_STORAGE:
		frame.WriteRegisterFromValue( instruction.m_nReg0, instruction.m_ConstantSlot );
		return;
	default:
		pCursor->LogError( "Instruction %s cannot be executed by this runtime", ZeltoInstructionCodeName( instruction.m_nCode ) );
		pCursor->Complete( ZeltoCursorExecResult_t::Failed );
		return;
	}
}
