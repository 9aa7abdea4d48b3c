// ZGDInstruction_t: one instruction of a chunk. The code names the operation (instruction_table.h says which operand
// fields it uses); every operand the operation might need is a fixed index field, and two run-time words follow that
// the post-load pass fills.
//
// Rules to keep:
//  - the record owns nothing and is copied, moved and destroyed as plain bytes inside its chunk's vector;
//  - the first twelve fields are the serialized part, in this order in memory, in the reflection data and in
//    documents; the two run-time words are never saved and are zero after construction and loading;
//  - operand fields are not checked when an instruction is loaded; whoever uses one tests its range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/graphdef_types.h"
#include "zelto_system/graphdef/instruction_table.h"
#include "zelto_system/values/schema_glue.h"


struct ZGDInstruction_t
{
	// An instruction table without m_nCode reads INVALID, the code a null node gives.
	ZeltoInstructionCode_t m_nCode = ZeltoInstructionCode_t::INVALID;
	ZeltoRuntimeVarIndex_t m_nVar;
	ZeltoRuntimeRegisterIndex_t m_nReg0;
	ZeltoRuntimeRegisterIndex_t m_nReg1;
	ZeltoRuntimeRegisterIndex_t m_nReg2;
	ZeltoRuntimeInvokeIndex_t m_nInvokeBindingIndex;
	ZeltoRuntimeChunkIndex_t m_nChunk;
	int32_t m_nDestInstruction = 0; // a plain integer: 0, not -1, by default
	ZeltoRuntimeCallInfoIndex_t m_nCallInfoIndex;
	ZeltoRuntimeConstantIndex_t m_nConstIdx;
	ZeltoRuntimeDomainValueIndex_t m_nDomainValueIdx;
	ZeltoRuntimeBlackboardReferenceIndex_t m_nBlackboardReferenceIdx;

	// Run time: CELL_INVOKE and LIBRARY_INVOKE call this function of the resolved function binding.
	ZeltoBindingInvokeFn_t m_pfnInvoke = nullptr;
	// Run time: GET_CONST, a pointer to the constant's value in the definition's constant storage;
	// GET_CONST_INLINE_STORAGE, the value itself.
	alignas( 8 ) unsigned char m_ConstantSlot[ 8 ] = {};

	const ZeltoInstructionInfo_t *GetInfo() const { return ZeltoGetInstructionInfo( m_nCode ); }

	// The twelve serialized members into the context's current table and back; the class defaults are a
	// constructed instruction saved, built once.
	ZELTO_RECORD_GLUE_DECLS();
};

ZELTO_DECLARE_SCHEMA_CLASS( ZGDInstruction_t );

struct ZGDInstructionLayout_t
{
	static_assert( sizeof( ZGDInstruction_t ) == 56 && alignof( ZGDInstruction_t ) == 8 );
	static_assert( std::is_trivially_copyable_v<ZGDInstruction_t> && std::is_standard_layout_v<ZGDInstruction_t> );
	static_assert( offsetof( ZGDInstruction_t, m_nCode ) == 0 && offsetof( ZGDInstruction_t, m_nVar ) == 4 );
	static_assert( offsetof( ZGDInstruction_t, m_nReg0 ) == 8 && offsetof( ZGDInstruction_t, m_nReg1 ) == 10 && offsetof( ZGDInstruction_t, m_nReg2 ) == 12 );
	static_assert( offsetof( ZGDInstruction_t, m_nInvokeBindingIndex ) == 16 && offsetof( ZGDInstruction_t, m_nChunk ) == 20 );
	static_assert( offsetof( ZGDInstruction_t, m_nDestInstruction ) == 24 && offsetof( ZGDInstruction_t, m_nCallInfoIndex ) == 28 );
	static_assert( offsetof( ZGDInstruction_t, m_nConstIdx ) == 32 && offsetof( ZGDInstruction_t, m_nDomainValueIdx ) == 34 );
	static_assert( offsetof( ZGDInstruction_t, m_nBlackboardReferenceIdx ) == 36 && offsetof( ZGDInstruction_t, m_pfnInvoke ) == 40 );
	static_assert( offsetof( ZGDInstruction_t, m_ConstantSlot ) == 48 );
};
