// A chunk: one run of code of a graph definition: its instructions, the descriptors of the registers they name, one
// debug record per instruction, and the register frame layout the post-load pass gives it.
//
// Rules to keep:
//  - a register that an instruction names (R0, R1, R2) is an index into m_Registers; the record at position i
//    describes register i and carries i in m_nReg (a loaded chunk whose records disagree fails its load, so
//    nothing places registers by a wrong m_nReg);
//  - m_InstructionDebugInfos entry i belongs to instruction i; readers test that the entry exists;
//  - storage a vector does not own (bit 31 of its capacity: a block of a load context's scratch pool) is never
//    freed, so a chunk whose vectors came from a pool must not outlive the pool;
//  - destruction releases, in this order: the register offsets, the debug records, the register records (each its
//    name's text, then its type's element chain) with their storage, then the instructions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/documents/ov3membername.h"
#include "foundation/utlleanvector.h"
#include "foundation/utlvector.h"
#include "kovo0/globalsymbol.h"
#include "zelto_system/graphdef/graphdef_types.h"
#include "zelto_system/graphdef/instruction.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/lean_vector_accessor.h"
#include "zelto_system/values/schema_glue.h"

struct CZelto_RegisterInfo
{
	ZeltoRuntimeRegisterIndex_t m_nReg;      // the register's number in its chunk
	CZeltoValueFullType m_Type;              // the type the register holds
	COV3MemberNameWithStorage m_OriginName;  // the name the register is known by (the dump shows it)
	int32_t m_nWrittenByInstruction = -1;    // the instruction that writes it; -1: written at chunk start
	int32_t m_nLastReadByInstruction = -1;   // the last instruction that reads it

	ZELTO_RECORD_GLUE_DECLS();
};

struct CZelto_InstructionDebug
{
	ZeltoDocNodeID_t m_nFlowNodeID;      // the editor's flow node the instruction was made for
	ZeltoDocNodeID_t m_nValueNodeID;     // the editor's value node the instruction was made for
	CGlobalSymbol m_SequencePointName;   // the sequence point at this instruction; null when none

	ZELTO_RECORD_GLUE_DECLS();
};

struct CZelto_Chunk
{
	CUtlLeanVector<ZGDInstruction_t> m_Instructions;
	CUtlLeanVector<CZelto_RegisterInfo> m_Registers;
	CUtlLeanVector<CZelto_InstructionDebug> m_InstructionDebugInfos;
	// Run time (the post-load pass): the byte offset of each register in the frame by register number, 0xFFFF for a
	// number without a register record; the frame's size and alignment.
	CUtlVector<uint16_t> m_RegisterOffsets;
	uint64_t m_nRegisterFrameSize = 0;
	uint64_t m_nRegisterFrameAlignment = 0;

	CZelto_Chunk() = default;
	CZelto_Chunk( const CZelto_Chunk & ) = delete;
	CZelto_Chunk &operator=( const CZelto_Chunk & ) = delete;

	// The debug record of instruction i, or null when the chunk has none for it.
	const CZelto_InstructionDebug *GetInstructionDebug( int i ) const
	{
		return i >= 0 && i < m_InstructionDebugInfos.Count() ? &m_InstructionDebugInfos[ i ] : nullptr;
	}

	// Writes the three vectors into the context's current table, each an array of record tables, and reads them
	// back (each vector is sized once; with the context's scratch pool its storage comes from the pool). A vector the
	// node lacks comes from the class defaults (three empty arrays), or stays as it is when the context keeps absent
	// members. A register record that does not name its own position is reported as an error.
	ZELTO_RECORD_GLUE_DECLS();
};

// The element accessors of the chunk's three vectors (those their fields are described with).
inline constexpr auto &ZeltoInstructionVector_SchemaAccessor = ZeltoCheckedLeanVectorAccessor<ZGDInstruction_t>;
inline constexpr auto &ZeltoRegisterInfoVector_SchemaAccessor = ZeltoCheckedLeanVectorAccessor<CZelto_RegisterInfo>;
inline constexpr auto &ZeltoInstructionDebugVector_SchemaAccessor = ZeltoCheckedLeanVectorAccessor<CZelto_InstructionDebug>;

ZELTO_DECLARE_SCHEMA_CLASS( CZelto_RegisterInfo );
ZELTO_DECLARE_SCHEMA_CLASS( CZelto_InstructionDebug );
ZELTO_DECLARE_SCHEMA_CLASS( CZelto_Chunk );

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct CZelto_ChunkLayout_t
{
	static_assert( sizeof( CZelto_RegisterInfo ) == 96 && alignof( CZelto_RegisterInfo ) == 8 );
	static_assert( offsetof( CZelto_RegisterInfo, m_nReg ) == 0 && offsetof( CZelto_RegisterInfo, m_Type ) == 8 );
	static_assert( offsetof( CZelto_RegisterInfo, m_OriginName ) == 32 && offsetof( CZelto_RegisterInfo, m_nWrittenByInstruction ) == 88 );
	static_assert( offsetof( CZelto_RegisterInfo, m_nLastReadByInstruction ) == 92 );
	static_assert( sizeof( CZelto_InstructionDebug ) == 16 && std::is_trivially_copyable_v<CZelto_InstructionDebug> );
	static_assert( offsetof( CZelto_InstructionDebug, m_nValueNodeID ) == 4 && offsetof( CZelto_InstructionDebug, m_SequencePointName ) == 8 );
};
#pragma GCC diagnostic pop
