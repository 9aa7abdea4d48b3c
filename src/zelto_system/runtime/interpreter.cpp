// The instruction interpreter: the dispatch, generated from the instruction table, and the branches of the control,
// invoke, data-movement, conversion and logical codes. The typed codes are in typed_instructions.h, the codes that
// reach instance state in variable_instructions.h.
//
// Rules to keep:
//  - both dispatches, the switch of one instruction and the threaded one of straight code, are generated from the
//    rows of the instruction table (dense tables indexed by the code); a code past the table does nothing; a row
//    without a branch does not build; a branch is the same code in both;
//  - straight code leaves out only what does nothing without a debugger: anything a cursor shows afterwards is what
//    the run loop's one-by-one steps would have left (tests run both and compare);
//  - control codes end in the cursor operation that moves the frame; no branch touches the instruction index or the
//    advance flag itself;
//  - COPY and CONVERT_VALUE test their register indices (the invoke codes their binding and cell,
//    invoke_instructions.h), as the definition's other indices were checked when it was loaded (asserted in debug
//    builds);
//  - an error that does not stop the cursor is reported (ZeltoReportExecError) and the instruction ends.
#include "zelto_system/runtime/interpreter.h"

#include <cstring>

#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/instruction_execution.h"
#include "zelto_system/runtime/invoke_instructions.h"
#include "zelto_system/runtime/register_transfer.h"
#include "zelto_system/runtime/typed_instructions.h"
#include "zelto_system/runtime/variable_instructions.h"
#include "zelto_system/values/typed_array.h"
#include "zelto_system/values/value_convert.h"

using Code = ZeltoInstructionCode_t;

namespace
{

ZELTO_INTERPRETER_INLINE bool ConditionHolds( const CZeltoInstructionExecution &x )
{
	return x.Read<uint8_t>( x.R0() ) != 0;
}

} // namespace

// ---- Codes that do nothing ----

#define ZELTO_NO_OPERATION( name )                                                                                     \
	template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::name>( CZeltoInstructionExecution & ) {}
ZELTO_NO_OPERATION( INVALID )
ZELTO_NO_OPERATION( NOP )
ZELTO_NO_OPERATION( LAST_SERIALIZED_CODE )
// The generic arithmetic and comparison codes: the post-load pass put a typed code in their place wherever the
// operand types have one; what stays has no operation to carry out.
ZELTO_NO_OPERATION( NEGATE )
ZELTO_NO_OPERATION( ADD )
ZELTO_NO_OPERATION( SUB )
ZELTO_NO_OPERATION( MUL )
ZELTO_NO_OPERATION( DIV )
ZELTO_NO_OPERATION( MOD )
ZELTO_NO_OPERATION( LT )
ZELTO_NO_OPERATION( LTE )
ZELTO_NO_OPERATION( EQ )
ZELTO_NO_OPERATION( NE )
ZELTO_NO_OPERATION( SCALE )
ZELTO_NO_OPERATION( SCALE_INV )
ZELTO_NO_OPERATION( ELEMENT_ACCESS )
#undef ZELTO_NO_OPERATION

// ---- Control ----

#define ZELTO_LEAVES_STRAIGHT_CODE( name ) template <> inline constexpr bool kZeltoCodeLeavesStraightCode<Code::name> = true;
ZELTO_LEAVES_STRAIGHT_CODE( IMMEDIATE_HALT )
ZELTO_LEAVES_STRAIGHT_CODE( RETURN_VOID )
ZELTO_LEAVES_STRAIGHT_CODE( RETURN_VALUE )
ZELTO_LEAVES_STRAIGHT_CODE( CHUNK_LEAP )
ZELTO_LEAVES_STRAIGHT_CODE( CHUNK_LEAP_COND )
ZELTO_LEAVES_STRAIGHT_CODE( ZELTO_CALL_SYNC )
ZELTO_LEAVES_STRAIGHT_CODE( ZELTO_CALL_ASYNC_FIRE )
ZELTO_LEAVES_STRAIGHT_CODE( CELL_INVOKE )
// LIBRARY_INVOKE is straight code that ends its stretch whenever the run loop's steps would not simply go on after it
// (CZeltoExecCursor::ContinueAfterStraightInvoke).
// The one code that sets a detached bit: straight code runs on the knowledge that none is set meanwhile.
ZELTO_LEAVES_STRAIGHT_CODE( DETACH_REGISTER )
#undef ZELTO_LEAVES_STRAIGHT_CODE

template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::IMMEDIATE_HALT>( CZeltoInstructionExecution &x )
{
	ZeltoReportExecError( "Internal cursor flow error: halting due to leaf cell bug!" );
	x.m_Cursor.Complete( ZeltoCursorExecResult_t::Failed );
}

template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::RETURN_VOID>( CZeltoInstructionExecution &x )
{
	x.m_Cursor.Return();
}

template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::RETURN_VALUE>( CZeltoInstructionExecution &x )
{
	x.m_Frame.ReadRegisterToValue( x.R0(), x.m_Frame.GetReturnValue() );
	x.m_Cursor.Return();
}

template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::JUMP>( CZeltoInstructionExecution &x )
{
	x.m_Cursor.CallChunk( x.m_Frame.GetChunkIndex(), x.Instruction().m_nDestInstruction, -1 );
}

template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::JUMP_COND>( CZeltoInstructionExecution &x )
{
	if ( ConditionHolds( x ) )
		ZeltoExecuteCode<Code::JUMP>( x );
}

// Instruction 0 of another chunk in the same frame: no call, the frame's registers are laid out for that chunk.
template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::CHUNK_LEAP>( CZeltoInstructionExecution &x )
{
	x.m_Cursor.CallChunk( x.Instruction().m_nChunk, 0, -1 );
}

template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::CHUNK_LEAP_COND>( CZeltoInstructionExecution &x )
{
	if ( ConditionHolds( x ) )
		ZeltoExecuteCode<Code::CHUNK_LEAP>( x );
}

template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::ZELTO_CALL_SYNC>( CZeltoInstructionExecution &x )
{
	x.m_Cursor.CallChunk( x.Instruction().m_nChunk, x.Instruction().m_nDestInstruction, x.Instruction().m_nCallInfoIndex );
}

template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::ZELTO_CALL_ASYNC_FIRE>( CZeltoInstructionExecution &x )
{
	x.m_Cursor.LaunchAsyncChild( x.Instruction().m_nCallInfoIndex, x.Instruction().m_nChunk, x.Instruction().m_nDestInstruction );
}

// ---- Invokes ----

template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::CELL_INVOKE>( CZeltoInstructionExecution &x )
{
	ZeltoExecuteCellInvoke( &x.m_Cursor, x.m_pDef, x.m_pInstruction );
}

template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::LIBRARY_INVOKE>( CZeltoInstructionExecution &x )
{
	ZeltoExecuteLibraryInvoke( &x.m_Cursor, x.m_pDef, x.m_pInstruction );
}

// ---- Data movement ----

// Without a debugger the value is released at once (texts and arrays); with one it stays visible for inspection.
// Either way the register counts as dead from now on.
template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::DETACH_REGISTER>( CZeltoInstructionExecution &x )
{
	x.m_Frame.MarkRegisterDetached( x.R0() );
	const CBaseZeltoGraphInstance *pInstance = x.m_Cursor.GetGraphInstance();
	if ( pInstance && pInstance->GetDebugger() )
		return;
	x.m_Frame.ResetRegisterValue( x.R0() );
}

template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::GET_CONST>( CZeltoInstructionExecution &x )
{
	const void *pValue;
	memcpy( &pValue, x.Instruction().m_ConstantSlot, sizeof( pValue ) );
	if ( pValue )
		x.m_Frame.WriteRegisterFromValue( x.R0(), pValue );
}

template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::GET_CONST_INLINE_STORAGE>( CZeltoInstructionExecution &x )
{
	x.m_Frame.WriteRegisterFromValue( x.R0(), x.Instruction().m_ConstantSlot );
}

// A bad index is reported and nothing is written (the destination's detached bit included).
template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::GET_ARRAY_ELEMENT>( CZeltoInstructionExecution &x )
{
	const ZGDInstruction_t &instruction = x.Instruction();
	const ZeltoTypedArrayHeader_t *pArray = x.Read<const ZeltoTypedArrayHeader_t *>( instruction.m_nReg1 );
	const int32_t nIndex = x.Read<int32_t>( instruction.m_nReg2 );
	const int nCount = ZeltoTypedArray_GetCount( pArray );
	if ( nIndex < 0 || nIndex >= nCount )
	{
		ZeltoReportExecError( "Bad array index %d (array has %d elements)", nIndex, nCount );
		return;
	}
	x.m_Frame.WriteRegisterFromValue( instruction.m_nReg0, ZeltoTypedArray_GetElement( pArray, x.m_Frame.GetRegisterType( instruction.m_nReg1 ), nIndex ) );
}

// Only between registers of one full type; between others the destination keeps its value but counts as written.
template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::COPY>( CZeltoInstructionExecution &x )
{
	CZeltoRegisterFile &frame = x.m_Frame;
	const int r0 = x.R0();
	const int r1 = x.R1();
	if ( !frame.IsValidRegister( r0 ) || !frame.IsValidRegister( r1 ) )
		return;
	void *pTarget = frame.GetRegisterAddressForWrite( r0 );
	const CZeltoValueFullType &type = frame.GetRegisterType( r0 );
	if ( type == frame.GetRegisterType( r1 ) )
		ZeltoCopyTypedValue( type, frame.GetRegisterAddress( r1 ), pTarget );
}

// Converts when the converter table connects the types or the source type may be assigned to the destination's.
// Between two registers of one full type that the table has no converter for, the value is copied: the instruction
// asked for the value, and the types agree.
template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::CONVERT_VALUE>( CZeltoInstructionExecution &x )
{
	CZeltoRegisterFile &frame = x.m_Frame;
	const int r0 = x.R0();
	const int r1 = x.R1();
	if ( !frame.IsValidRegister( r0 ) || !frame.IsValidRegister( r1 ) )
		return;
	const CZeltoValueFullType &source = frame.GetRegisterType( r1 );
	const CZeltoValueFullType &target = frame.GetRegisterType( r0 );
	if ( source.m_nType != ZVAL_UNKNOWN && target.m_nType != ZVAL_UNKNOWN && !ZeltoFindValueConverter( source, target, false )
		&& !source.IsAssignableTo( target ) )
		return;
	const void *pSource = frame.GetRegisterAddress( r1 );
	void *pTarget = frame.GetRegisterAddressForWrite( r0 );
	if ( const ZeltoValueConverter_t *pConverter = ZeltoFindValueConverter( source, target, true ) )
		pConverter->m_pfnConvert( source, pSource, target, pTarget );
	else if ( source == target )
		ZeltoCopyTypedValue( target, pSource, pTarget );
}

template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::REINTERPRET_INSTANCE>( CZeltoInstructionExecution &x )
{
	ZeltoReinterpretInstance( x.m_Frame, x.R0(), x.R1() );
}

// ---- Logical codes on bool bytes ----

template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::NOT>( CZeltoInstructionExecution &x )
{
	x.Write( x.R0(), uint8_t( x.Read<uint8_t>( x.R1() ) ^ 1u ) );
}

// AND and OR take every operand by write access (their detached bits are cleared), and give one operand's byte.
template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::AND>( CZeltoInstructionExecution &x )
{
	const uint8_t a = *static_cast<const uint8_t *>( x.m_Registers.AddressForWrite( x.R1() ) );
	const uint8_t b = *static_cast<const uint8_t *>( x.m_Registers.AddressForWrite( x.R2() ) );
	x.Write( x.R0(), uint8_t( a == 0 ? 0 : b ) );
}

template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<Code::OR>( CZeltoInstructionExecution &x )
{
	const uint8_t a = *static_cast<const uint8_t *>( x.m_Registers.AddressForWrite( x.R1() ) );
	const uint8_t b = *static_cast<const uint8_t *>( x.m_Registers.AddressForWrite( x.R2() ) );
	x.Write( x.R0(), uint8_t( a != 0 ? a : b ) );
}

// ---- The dispatch ----

void ZeltoExecuteInstruction( CZeltoExecCursor *pCursor, const CZeltoGraphDef *pDef, const ZGDInstruction_t *pInstruction )
{
	CZeltoRegisterFile &frame = pCursor->GetActiveFrame();
	CZeltoInstructionExecution x{ *pCursor, pDef, pInstruction, frame, frame.GetTrustedRegisters() };
	switch ( pInstruction->m_nCode )
	{
#define ZELTO_DISPATCH_CODE( name, ... )                                                                               \
	case Code::name:                                                                                                   \
		ZeltoExecuteCode<Code::name>( x );                                                                             \
		return;
		ZELTO_INSTRUCTION_CODES( ZELTO_DISPATCH_CODE, ZELTO_DISPATCH_CODE )
#undef ZELTO_DISPATCH_CODE
	}
	// A code past the table (125 and up) does nothing.
}

namespace
{

// The loop the run loop would make for these instructions, less what is known to do nothing on the way: no debugger
// to tell (so no breaks and no history), the instance cannot be disabled by straight code, and pending errors are
// dropped by the caller as it drops them after each instruction. What stays per instruction: the frame's position
// (reports link to it), the budget and the end of the chunk; the current node is settled per segment (below).
//
// Compiled twice: for chunks whose every instruction has its debug record (the usual case) and for the others.
// (GCC's global common subexpression elimination merges the branches' dispatch jumps back into one: it is off here.)
#if defined( __GNUC__ ) && !defined( __clang__ )
#define ZELTO_THREADED_DISPATCH_FUNCTION __attribute__( ( optimize( "no-gcse" ) ) )
#else
#define ZELTO_THREADED_DISPATCH_FUNCTION
#endif
template <bool bEveryInstructionRecorded>
ZELTO_THREADED_DISPATCH_FUNCTION int32_t ExecuteStraightCode( CZeltoExecCursor *pCursor, const CZeltoGraphDef *pDef, int32_t nBudget,
	int32_t &nCurrentNodeID )
{
	CZeltoRegisterFile &frame = pCursor->GetActiveFrame();
	const CZelto_Chunk *pChunk = frame.GetChunk();
	const ZGDInstruction_t *const pCode = pChunk->m_Instructions.Base();
	const int32_t nCodeCount = pChunk->m_Instructions.Count();
	const CZelto_InstructionDebug *const pDebug = pChunk->m_InstructionDebugInfos.Base();
	const int32_t nDebugCount = pChunk->m_InstructionDebugInfos.Count();
	CZeltoInstructionExecution x{ *pCursor, pDef, nullptr, frame, frame.GetTrustedRegisters( true ) };

	int32_t i = frame.GetInstructionIndex();
	int32_t nNode = nCurrentNodeID;
	int32_t nLeft = nBudget;
	const ZGDInstruction_t *pInstruction = pCode + i;
	const auto enter = [ & ]() __attribute__( ( always_inline ) ) {
		frame.SetInstructionIndex( i );
		x.m_pInstruction = pInstruction;
		--nLeft;
	};
	// The current node is the flow node of the last instruction executed whose debug record names no value node.
	// Instructions run in segments of consecutive positions between taken jumps: the node is settled once per
	// segment, from its last instruction backwards, instead of at every instruction.
	int32_t nSegmentStart = i;
	const auto settleNode = [ & ]( int32_t nLast ) __attribute__( ( always_inline ) ) {
		if ( !bEveryInstructionRecorded && nLast >= nDebugCount )
			nLast = nDebugCount - 1;
		for ( int32_t k = nLast; k >= nSegmentStart; --k )
		{
			if ( pDebug[ k ].m_nValueNodeID == -1 )
			{
				nNode = pDebug[ k ].m_nFlowNodeID;
				return;
			}
		}
	};
	// The next position: the following instruction, or a jump target (which lies inside the chunk: the post-load
	// pass checked it). Only the step past the chunk's end leaves it.
	const auto StepOn = [ & ]() __attribute__( ( always_inline ) ) {
		++i;
		++pInstruction;
		return i < nCodeCount;
	};
	const auto JumpTo = [ & ]( int32_t nTarget ) __attribute__( ( always_inline ) ) {
		settleNode( i );
		i = nTarget;
		nSegmentStart = nTarget;
		pInstruction = pCode + nTarget;
	};

	// Threaded dispatch: each branch ends in its own jump to the next instruction's branch, which predicts far
	// better than one shared jump.
	static const void *const kBranches[ ZELTO_INSTRUCTION_CODE_COUNT ] = {
#define ZELTO_STRAIGHT_BRANCH_ADDRESS( name, ... ) &&branch_##name,
		ZELTO_INSTRUCTION_CODES( ZELTO_STRAIGHT_BRANCH_ADDRESS, ZELTO_STRAIGHT_BRANCH_ADDRESS )
#undef ZELTO_STRAIGHT_BRANCH_ADDRESS
	};
#define ZELTO_NEXT_STRAIGHT_INSTRUCTION()                                                                              \
	do                                                                                                                 \
	{                                                                                                                  \
		if ( nLeft == 0 )                                                                                              \
			goto leave;                                                                                                \
		if ( uint16_t( pInstruction->m_nCode ) >= ZELTO_INSTRUCTION_CODE_COUNT )                                       \
			goto past_the_table;                                                                                       \
		goto *kBranches[ uint16_t( pInstruction->m_nCode ) ];                                                          \
	} while ( false )

	ZELTO_NEXT_STRAIGHT_INSTRUCTION();
#define ZELTO_STRAIGHT_BRANCH( name, ... )                                                                             \
	branch_##name:                                                                                                     \
	if constexpr ( kZeltoCodeLeavesStraightCode<Code::name> )                                                          \
		goto leave;                                                                                                    \
	else                                                                                                               \
	{                                                                                                                  \
		enter();                                                                                                       \
		if constexpr ( Code::name == Code::JUMP )                                                                      \
			JumpTo( pInstruction->m_nDestInstruction );                                                                \
		else if constexpr ( Code::name == Code::LIBRARY_INVOKE )                                                       \
		{                                                                                                              \
			/* The function may read the current node: it is settled up to here first. */                              \
			settleNode( i );                                                                                           \
			nSegmentStart = i + 1;                                                                                     \
			nCurrentNodeID = nNode;                                                                                    \
			ZeltoExecuteLibraryInvoke( pCursor, pDef, pInstruction );                                                  \
			const ZeltoStraightInvokeEnd_t nEnd = pCursor->ContinueAfterStraightInvoke();                              \
			if ( nEnd == ZeltoStraightInvokeEnd_t::STAY )                                                              \
				return nBudget - nLeft;                                                                                \
			/* A function may have marked a register detached: later writes clear the bit as the steps would. */      \
			x.m_Registers = frame.GetTrustedRegistersWithBits();                                                       \
			if ( !StepOn() || nEnd == ZeltoStraightInvokeEnd_t::STEP_AND_LEAVE )                                       \
				goto leave;                                                                                            \
		}                                                                                                              \
		else if constexpr ( Code::name == Code::JUMP_COND )                                                            \
		{                                                                                                              \
			if ( ConditionHolds( x ) )                                                                                 \
				JumpTo( pInstruction->m_nDestInstruction );                                                            \
			else if ( !StepOn() )                                                                                      \
				goto leave;                                                                                            \
		}                                                                                                              \
		else                                                                                                           \
		{                                                                                                              \
			ZeltoExecuteCode<Code::name>( x );                                                                         \
			/* A text refused at the value limit ends the run: the run loop fails the cursor after the stretch. */     \
			if constexpr ( Code::name == Code::ADD_STRING )                                                            \
			{                                                                                                          \
				if ( ZeltoIsExecutionFailureAsked() )                                                                  \
				{                                                                                                      \
					StepOn();                                                                                          \
					goto leave;                                                                                        \
				}                                                                                                      \
			}                                                                                                          \
			if ( !StepOn() )                                                                                           \
				goto leave;                                                                                            \
		}                                                                                                              \
		ZELTO_NEXT_STRAIGHT_INSTRUCTION();                                                                             \
	}
	ZELTO_INSTRUCTION_CODES( ZELTO_STRAIGHT_BRANCH, ZELTO_STRAIGHT_BRANCH )
#undef ZELTO_STRAIGHT_BRANCH
past_the_table: // does nothing
	enter();
	if ( StepOn() )
		ZELTO_NEXT_STRAIGHT_INSTRUCTION();
#undef ZELTO_NEXT_STRAIGHT_INSTRUCTION
leave:
	settleNode( i - 1 );
	frame.SetInstructionIndex( i );
	nCurrentNodeID = nNode;
	return nBudget - nLeft;
}

} // namespace

namespace
{

// Whether a stretch of straight code may start at an instruction of each code, from the rows of the dispatch.
constexpr bool kStartsStraightCode[ ZELTO_INSTRUCTION_CODE_COUNT ] = {
#define ZELTO_STARTS_STRAIGHT_CODE( name, ... ) !kZeltoCodeLeavesStraightCode<Code::name>,
	ZELTO_INSTRUCTION_CODES( ZELTO_STARTS_STRAIGHT_CODE, ZELTO_STARTS_STRAIGHT_CODE )
#undef ZELTO_STARTS_STRAIGHT_CODE
};

} // namespace

int32_t ZeltoExecuteStraightCode( CZeltoExecCursor *pCursor, const CZeltoGraphDef *pDef, int32_t nBudget, int32_t &nCurrentNodeID )
{
	const CZelto_Chunk *pChunk = pCursor->GetActiveFrame().GetChunk();
	Assert( pChunk && pCursor->GetActiveFrame().GetInstructionIndex() >= 0
		&& pCursor->GetActiveFrame().GetInstructionIndex() < pChunk->m_Instructions.Count() );
	// An instruction the run loop executes itself (an invoke, a call, a wait) starts no stretch: answered before the
	// stretch sets up its registers and dispatch.
	if ( const uint16_t nCode = uint16_t( pChunk->m_Instructions[ pCursor->GetActiveFrame().GetInstructionIndex() ].m_nCode );
		 nCode < ZELTO_INSTRUCTION_CODE_COUNT && !kStartsStraightCode[ nCode ] )
		return 0;
	if ( pChunk->m_InstructionDebugInfos.Count() >= pChunk->m_Instructions.Count() )
		return ExecuteStraightCode<true>( pCursor, pDef, nBudget, nCurrentNodeID );
	return ExecuteStraightCode<false>( pCursor, pDef, nBudget, nCurrentNodeID );
}
