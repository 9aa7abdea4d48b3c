// What one branch of the interpreter works with: the cursor, the definition, the instruction and the active frame,
// and the operand access of the typed codes. ZeltoExecuteCode<code> is the branch of one instruction code; the
// interpreter's dispatch (interpreter.cpp) is generated from the instruction table and calls the branch of every
// code, so a code without a branch does not build.
//
// Rules to keep:
//  - operands of the typed codes are read and written by register offset without an index test: the post-load pass
//    has checked every register index and type of a typed code (asserted in debug builds);
//  - an operand is read into a local before the destination is written, so a destination that is also an operand
//    reads its old value;
//  - the C++ type of an operand is the one ZeltoTypedOperand_t gives for the value type the instruction table names
//    for that operand, never a type chosen in the branch.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "zelto_system/graphdef/instruction.h"
#include "zelto_system/graphdef/instruction_table.h"
#include "zelto_system/runtime/register_file.h"
#include "zelto_system/values/typed_value.h"

class CZeltoExecCursor;
class CZeltoGraphDef;

// The branches and operand accessors are inlined into the one dispatch function even though it is large: a call per
// operand would cost more than the operation.
#define ZELTO_INTERPRETER_INLINE inline __attribute__( ( always_inline ) )

// The single precision, IEEE results the typed codes promise depend on the compiler keeping to the source's order.
#if defined( __FAST_MATH__ )
#error "The interpreter's float results are exact IEEE results: build without fast-math"
#endif

// N consecutive floats: the vector layouts.
template <int N> struct ZeltoFloats_t
{
	static constexpr int COUNT = N;
	float m_Values[ N ];
};

// The C++ type that holds a value of a value type in a register, for the types the typed codes work on (read and
// written with memcpy, so its alignment may exceed the storage's). Strings and arrays are reached through their
// storage; the other types have none here.
template <ZeltoValueType_t nType> struct ZeltoTypedOperand
{
	using Type = void;
};
template <> struct ZeltoTypedOperand<ZVAL_BOOL> { using Type = uint8_t; };
template <> struct ZeltoTypedOperand<ZVAL_INT> { using Type = int32_t; };
template <> struct ZeltoTypedOperand<ZVAL_FLOAT> { using Type = float; };
template <> struct ZeltoTypedOperand<ZVAL_GAMETIME> { using Type = float; };
template <> struct ZeltoTypedOperand<ZVAL_VEC2> { using Type = ZeltoFloats_t<2>; };
template <> struct ZeltoTypedOperand<ZVAL_VEC3> { using Type = ZeltoFloats_t<3>; };
template <> struct ZeltoTypedOperand<ZVAL_VEC3_WORLDSPACE> { using Type = ZeltoFloats_t<3>; };
template <> struct ZeltoTypedOperand<ZVAL_VEC4> { using Type = ZeltoFloats_t<4>; };
template <> struct ZeltoTypedOperand<ZVAL_COLOR_RGB> { using Type = uint32_t; }; // r, g, b, a as one word
template <> struct ZeltoTypedOperand<ZVAL_ENTITY_NAME> { using Type = uint64_t; };
template <> struct ZeltoTypedOperand<ZVAL_SCHEMA_ENUM> { using Type = uint64_t; };
template <> struct ZeltoTypedOperand<ZVAL_EHANDLE> { using Type = uint32_t; };
template <> struct ZeltoTypedOperand<ZVAL_OPAQUE_HANDLE> { using Type = uint32_t; };
template <> struct ZeltoTypedOperand<ZVAL_TEST_HANDLE> { using Type = uint32_t; };
template <> struct ZeltoTypedOperand<ZVAL_LUMORA_PANEL_HANDLE> { using Type = uint64_t; };

template <ZeltoValueType_t nType> using ZeltoTypedOperand_t = typename ZeltoTypedOperand<nType>::Type;

namespace ZeltoTypedOperandDetail
{
template <ZeltoValueType_t nType> constexpr bool HoldsItsType()
{
	using T = ZeltoTypedOperand_t<nType>;
	if constexpr ( std::is_void_v<T> )
		return true;
	else
		return std::is_trivially_copyable_v<T> && sizeof( T ) == size_t( ZeltoGetValueTypeSizeAndAlignment( nType ).m_nSize );
}
template <int... nTypes> constexpr bool AllHoldTheirTypes( std::integer_sequence<int, nTypes...> )
{
	return ( HoldsItsType<ZeltoValueType_t( nTypes )>() && ... );
}
static_assert( AllHoldTheirTypes( std::make_integer_sequence<int, ZVAL_COUNT>() ) );
} // namespace ZeltoTypedOperandDetail

struct CZeltoInstructionExecution
{
	CZeltoExecCursor &m_Cursor;
	const CZeltoGraphDef *m_pDef;
	const ZGDInstruction_t *m_pInstruction;
	CZeltoRegisterFile &m_Frame;
	ZeltoTrustedRegisters_t m_Registers; // the active frame's, taken once per run of straight code

	const ZGDInstruction_t &Instruction() const { return *m_pInstruction; }
	int R0() const { return m_pInstruction->m_nReg0; }
	int R1() const { return m_pInstruction->m_nReg1; }
	int R2() const { return m_pInstruction->m_nReg2; }

	template <typename T> ZELTO_INTERPRETER_INLINE T Read( int r ) const
	{
		T value;
		memcpy( &value, m_Registers.Address( r ), sizeof( T ) );
		return value;
	}
	template <typename T> ZELTO_INTERPRETER_INLINE void Write( int r, const T &value ) { memcpy( m_Registers.AddressForWrite( r ), &value, sizeof( T ) ); }
};

// The branch of one code.
template <ZeltoInstructionCode_t nCode> void ZeltoExecuteCode( CZeltoInstructionExecution &x ) = delete;

// Codes that move the cursor to another frame or chunk, end it, make it wait, run other code (cell invokes, child
// cursors, the domain's answers about domain values and blackboards) or detach a register: the run loop executes
// these one at a time. Every other code, with the jumps within the chunk and the instance's own variables, is
// straight code, which the interpreter may run as a stretch (interpreter.h); a library invoke is straight code that
// ends its stretch whenever the call stopped or moved the cursor or changed what allows a stretch.
template <ZeltoInstructionCode_t nCode> inline constexpr bool kZeltoCodeLeavesStraightCode = false;
