// CZeltoRegisterFile: one chunk activation: where it is (chunk and instruction) and the values of the chunk's
// registers, laid out by the chunk's register offsets in one byte buffer.
//
// Rules to keep:
//  - register r is valid when 0 <= r < the bound chunk's register count; every accessor ignores other indices
//    (reads and writes do nothing, addresses are null), except the trusted ones, which only assert it;
//  - the buffer is aligned to the chunk's frame alignment: 8 bytes inline serve frames of at most 8 bytes (whose
//    values need no more than 8), larger frames live in an allocator block (16-byte aligned);
//  - the write accessors clear the register's detached bit, the read accessors never touch it;
//  - moving within the bound chunk touches only the instruction index; re-binding destroys every value by its type
//    in descriptor order, constructs the new chunk's defaults, clears the bits and empties the return value;
//  - the return value is made on its first write (a frame that never returns a value has none to make); read before
//    that, it is the empty variant;
//  - the register storage, the return value and frames made by new come from, and go back to, the thread's recycled
//    blocks (recycled_blocks.h), so a frame of a new cursor or a call usually reuses what a finished one left.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/bitvecdynamic.h"
#include "zelto_system/graphdef/chunk.h"
#include "zelto_system/values/variant.h"

// Register storage addressed without the index test, for instructions whose operands the post-load pass checked
// (asserted in debug builds): the register bytes, the byte offset of each register and the detached bit words. Moves
// within the bound chunk keep it valid; binding the frame to another chunk does not.
struct ZeltoTrustedRegisters_t
{
	uint8_t *m_pBytes;
	const uint16_t *m_pOffsets;
	// Null while no register is detached and none is detached meanwhile: then a write has no bit to clear.
	uint32_t *m_pDetachedWords;
	int m_nCount;

	__attribute__( ( always_inline ) ) const void *Address( int r ) const
	{
		Assert( r >= 0 && r < m_nCount && m_pOffsets[ r ] != ZELTO_STORAGE_OFFSET_NONE );
		return m_pBytes + m_pOffsets[ r ];
	}
	// Clears the register's detached bit, as every write access does.
	__attribute__( ( always_inline ) ) void *AddressForWrite( int r ) const
	{
		Assert( r >= 0 && r < m_nCount && m_pOffsets[ r ] != ZELTO_STORAGE_OFFSET_NONE );
		if ( m_pDetachedWords )
			m_pDetachedWords[ r >> 5 ] &= ~( 1u << ( r & 31 ) );
		return m_pBytes + m_pOffsets[ r ];
	}
};

class CZeltoRegisterFile
{
public:
	CZeltoRegisterFile();
	~CZeltoRegisterFile();
	// Frames made by new (the copies of callers' frames) live in the thread's recycled blocks: a call's copy usually
	// takes the block the last return left.
	static void *operator new( size_t nSize );
	static void operator delete( void *pFrame, size_t nSize );
	CZeltoRegisterFile( const CZeltoRegisterFile & ) = delete;
	CZeltoRegisterFile &operator=( const CZeltoRegisterFile & ) = delete;

	// A new frame bound like the source, with a copy of every register value; its own empty return value, no
	// detached bits.
	static CZeltoRegisterFile *CreateCopy( const CZeltoRegisterFile &source );
	// Copies every register value of a frame bound to the same chunk into this one (the detached bits stay).
	void CopyRegisterValuesFrom( const CZeltoRegisterFile &source );

	// Moves the frame to instruction i of chunk c (pChunk its record, null for c = -1).
	void SetPosition( int32_t c, int32_t i, const CZelto_Chunk *pChunk );

	void ReadRegisterToValue( int r, CZeltoVariant &value ) const;
	const void *GetRegisterAddress( int r ) const { return IsValidRegister( r ) ? RegisterAddress( r ) : nullptr; }
	void *GetRegisterAddressForWrite( int r )
	{
		if ( !IsValidRegister( r ) )
			return nullptr;
		m_DetachedRegisters.Clear( r );
		return RegisterAddress( r );
	}
	void WriteRegisterFromValue( int r, const void *pData );

	// The storage as the interpreter's typed codes address it (valid while the frame stays bound to its chunk).
	// bForgoClearedBits: leave out the detached bits when none is set (for code that sets none while it uses this).
	ZeltoTrustedRegisters_t GetTrustedRegisters( bool bForgoClearedBits = false );
	// The same with the detached bits (the invoke path's, inline).
	ZeltoTrustedRegisters_t GetTrustedRegistersWithBits()
	{
		if ( !m_pChunk )
			return { m_pBytes, nullptr, nullptr, 0 };
		return { m_pBytes, m_pChunk->m_RegisterOffsets.Base(), m_DetachedRegisters.Base(), m_pChunk->m_Registers.Count() };
	}

	bool IsValidRegister( int r ) const { return m_pChunk && r >= 0 && r < m_pChunk->m_Registers.Count(); }
	int GetRegisterCount() const { return m_pChunk ? m_pChunk->m_Registers.Count() : 0; }
	// The register's full type (the invalid type for an invalid index).
	const CZeltoValueFullType &GetRegisterType( int r ) const { return IsValidRegister( r ) ? m_pChunk->m_Registers[ r ].m_Type : s_NoRegisterType; }
	bool IsRegisterDetached( int r ) const { return IsValidRegister( r ) && m_DetachedRegisters.IsBitSet( r ); }
	// DETACH_REGISTER: the register's value is dead from now on.
	void MarkRegisterDetached( int r );
	// Destroys the register's value and constructs its type's default in its place (texts and arrays are released);
	// the detached bit stays as it is.
	void ResetRegisterValue( int r );

	int32_t GetChunkIndex() const { return m_nChunkIndex; }
	int32_t GetInstructionIndex() const { return m_nInstructionIndex; }
	void SetInstructionIndex( int32_t i ) { m_nInstructionIndex = i; }
	const CZelto_Chunk *GetChunk() const { return m_pChunk; }
	// The return value for writing (made now when the frame has none yet).
	CZeltoVariant &GetReturnValue() { return m_pReturnValue ? *m_pReturnValue : CreateReturnValue(); }
	const CZeltoVariant &GetReturnValue() const { return m_pReturnValue ? *m_pReturnValue : s_NoReturnValue; }
	// Empties the return value (a frame always has one).
	void ResetReturnValue();
	const CBitVecDynamic &GetDetachedRegisters() const { return m_DetachedRegisters; }
	const uint8_t *GetRegisterBytes() const { return m_pBytes; }
	int32_t GetRegisterByteSize() const { return m_nByteSize; }
	bool IsRegisterStorageInline() const { return m_pBytes == m_InlineBytes; }

private:
	void *RegisterAddress( int r ) const
	{
		const uint16_t nOffset = m_pChunk->m_RegisterOffsets[ r ];
		Assert( nOffset != ZELTO_STORAGE_OFFSET_NONE && nOffset <= m_nByteSize );
		return m_pBytes + nOffset;
	}
	void DestroyRegisterValues();
	CZeltoVariant &CreateReturnValue();
	void ReserveBytes( int32_t nSize, uint64_t nAlignment );

	static const CZeltoValueFullType s_NoRegisterType;
	static const CZeltoVariant s_NoReturnValue;

	int32_t m_nChunkIndex = -1;
	int32_t m_nInstructionIndex = 0;
	const CZelto_Chunk *m_pChunk = nullptr;
	// The register bytes: size, data, capacity, 8 bytes inline.
	int32_t m_nByteSize = 0;
	uint8_t *m_pBytes;
	int32_t m_nByteCapacity = sizeof( m_InlineBytes );
	alignas( 8 ) uint8_t m_InlineBytes[ 8 ];
	CBitVecDynamic m_DetachedRegisters;
	CZeltoVariant *m_pReturnValue;
	// Every register of the bound chunk holds plain data (owns nothing): the values are copied as one block and need
	// no destruction.
	bool m_bPlainRegisters = true;
};
