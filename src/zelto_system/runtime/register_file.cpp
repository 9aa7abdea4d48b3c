// The register file: binding frames to chunks and the register accessors.
#include "zelto_system/runtime/register_file.h"

#include <cstring>
#include <new>

#include "zelto_system/runtime/recycled_blocks.h"
#include "zelto_system/values/typed_value.h"

// The accessors hand these out by reference, for an invalid register index or a frame without a
// return value, so they have to outlive every frame.
const CZeltoValueFullType CZeltoRegisterFile::s_NoRegisterType;
const CZeltoVariant CZeltoRegisterFile::s_NoReturnValue;

// m_pBytes pointing at m_InlineBytes is the sign that the frame owns no block; the destructor and
// ReserveBytes test it before recycling.
CZeltoRegisterFile::CZeltoRegisterFile() : m_pBytes( m_InlineBytes ), m_pReturnValue( nullptr ) {}

void *CZeltoRegisterFile::operator new( size_t nSize )
{
	return ZeltoTakeRecycledBlock( nSize );
}

void CZeltoRegisterFile::operator delete( void *pFrame, size_t nSize )
{
	// The block taken may be larger than nSize. Recording the smaller size only understates it, so
	// a later take is never promised more than the block holds.
	ZeltoRecycleBlock( pFrame, nSize );
}

CZeltoRegisterFile::~CZeltoRegisterFile()
{
	// Unbinding, less what the end of the object makes moot (emptying the return value, resizing the bits).
	DestroyRegisterValues();
	// Cleared only after the values are destroyed, because their types and offsets are read from
	// the chunk.
	m_pChunk = nullptr;
	m_nChunkIndex = -1;
	if ( m_pReturnValue )
	{
		// The variant was built by placement new in a recycled block, so it is destroyed by hand
		// and its memory goes back separately.
		m_pReturnValue->~CZeltoVariant();
		ZeltoRecycleBlock( m_pReturnValue, sizeof( CZeltoVariant ) );
	}
	m_DetachedRegisters.Purge();
	if ( m_pBytes != m_InlineBytes )
		ZeltoRecycleBlock( m_pBytes, size_t( m_nByteCapacity ) );
}

CZeltoVariant &CZeltoRegisterFile::CreateReturnValue()
{
	// Reached from GetReturnValue only while the pointer is null; a second call would lose the
	// first variant.
	m_pReturnValue = new ( ZeltoTakeRecycledBlock( sizeof( CZeltoVariant ) ) ) CZeltoVariant;
	return *m_pReturnValue;
}

CZeltoRegisterFile *CZeltoRegisterFile::CreateCopy( const CZeltoRegisterFile &source )
{
	CZeltoRegisterFile *pCopy = new CZeltoRegisterFile;
	// The copy's own m_bPlainRegisters is still true from its initializer, which is right for this
	// branch. An unbound source takes the general path below.
	if ( source.m_pChunk && source.m_bPlainRegisters )
	{
		// Bound like the source without making the defaults that the copy overwrites at once.
		const CZelto_Chunk &chunk = *source.m_pChunk;
		pCopy->m_nChunkIndex = source.m_nChunkIndex;
		pCopy->m_nInstructionIndex = source.m_nInstructionIndex;
		pCopy->m_pChunk = &chunk;
		// Must come before the memcpy: it provides the buffer and sets m_nByteSize, the length
		// copied.
		pCopy->ReserveBytes( int32_t( chunk.m_nRegisterFrameSize ), chunk.m_nRegisterFrameAlignment );
		memcpy( pCopy->m_pBytes, source.m_pBytes, size_t( pCopy->m_nByteSize ) );
		pCopy->m_DetachedRegisters.ResizeAndClearAll( chunk.m_Registers.Count() );
		return pCopy;
	}
	pCopy->SetPosition( source.m_nChunkIndex, source.m_nInstructionIndex, source.m_pChunk );
	pCopy->CopyRegisterValuesFrom( source );
	return pCopy;
}

void CZeltoRegisterFile::CopyRegisterValuesFrom( const CZeltoRegisterFile &source )
{
	Assert( source.m_pChunk == m_pChunk );
	if ( !m_pChunk || source.m_pChunk != m_pChunk )
		return;
	// Both frames are bound to the same chunk here, so this frame's flag speaks for the source
	// too.
	if ( m_bPlainRegisters )
	{
		memcpy( m_pBytes, source.m_pBytes, size_t( m_nByteSize ) );
		return;
	}
	for ( int r = 0; r < m_pChunk->m_Registers.Count(); ++r )
		ZeltoCopyTypedValue( m_pChunk->m_Registers[ r ].m_Type, source.RegisterAddress( r ), RegisterAddress( r ) );
}

void CZeltoRegisterFile::SetPosition( int32_t c, int32_t i, const CZelto_Chunk *pChunk )
{
	m_nInstructionIndex = i;
	// Only the index is compared, so an index must keep meaning the same chunk record while a
	// frame is bound to it. Unbinding with -1 always runs through.
	if ( c != -1 && c == m_nChunkIndex )
		return;

	if ( m_pReturnValue )
		m_pReturnValue->Reset();
	// Needs the old chunk and the old plain flag, so it precedes both the rebinding and
	// ReserveBytes, which may give the buffer away.
	DestroyRegisterValues();
	m_pChunk = pChunk;
	m_nChunkIndex = c;
	if ( !pChunk )
	{
		m_DetachedRegisters.ResizeAndClearAll( 0 );
		m_nByteSize = 0;
		return;
	}

	ReserveBytes( int32_t( pChunk->m_nRegisterFrameSize ), pChunk->m_nRegisterFrameAlignment );
	bool bPlain = true;
	for ( int r = 0; r < pChunk->m_Registers.Count(); ++r )
	{
		// Plain words of the common sizes as one store each (a copy of a length known only now is a call).
		const int32_t nType = pChunk->m_Registers[ r ].m_Type.m_nType;
		const ZeltoValueStorageInfo_t &row = ZeltoGetValueStorageInfo( nType );
		// A single register of a kind above plain clears the flag for the whole frame, which then
		// copies and destroys register by register.
		bPlain &= row.m_nKind <= ZVAL_STORAGE_PLAIN;
		void *pRegister = RegisterAddress( r );
		const uint64_t nDefault = row.m_nDefaultWord;
		if ( row.m_nKind == ZVAL_STORAGE_PLAIN && row.m_nSize == 4 )
			memcpy( pRegister, &nDefault, 4 );
		else if ( row.m_nKind == ZVAL_STORAGE_PLAIN && row.m_nSize == 8 )
			memcpy( pRegister, &nDefault, 8 );
		else
			ZeltoInitDefaultValue( nType, pRegister );
	}
	m_bPlainRegisters = bPlain;
	m_DetachedRegisters.ResizeAndClearAll( pChunk->m_Registers.Count() );
}

void CZeltoRegisterFile::DestroyRegisterValues()
{
	if ( !m_pChunk || m_bPlainRegisters )
		return;
	for ( int r = 0; r < m_pChunk->m_Registers.Count(); ++r )
		ZeltoDestroyTypedValue( m_pChunk->m_Registers[ r ].m_Type, RegisterAddress( r ) );
}

void CZeltoRegisterFile::ReserveBytes( int32_t nSize, uint64_t nAlignment )
{
	// Allocator blocks are 16-byte aligned, which is the most any value type asks for.
	Assert( nAlignment <= 16 );
	// The buffer grows but never shrinks. A 12-byte frame exceeds the 8 inline bytes and gets a
	// block of at least 16, which a following 16-byte frame reuses. An 8-byte frame aligned to 16
	// also leaves the inline bytes, which promise only 8.
	if ( nSize > m_nByteCapacity || ( nAlignment > alignof( uint64_t ) && m_pBytes == m_InlineBytes && nSize > 0 ) )
	{
		// The old values are destroyed already: nothing to carry over.
		if ( m_pBytes != m_InlineBytes )
			ZeltoRecycleBlock( m_pBytes, size_t( m_nByteCapacity ) );
		size_t nCapacity = 0;
		m_pBytes = static_cast<uint8_t *>( ZeltoTakeRecycledBlock( size_t( nSize ), &nCapacity ) );
		m_nByteCapacity = int32_t( nCapacity );
	}
	m_nByteSize = nSize;
}

void CZeltoRegisterFile::ResetReturnValue()
{
	if ( m_pReturnValue )
		m_pReturnValue->Reset();
}

void CZeltoRegisterFile::ReadRegisterToValue( int r, CZeltoVariant &value ) const
{
	if ( !IsValidRegister( r ) )
		return;
	const CZeltoValueFullType &type = m_pChunk->m_Registers[ r ].m_Type;
	ZeltoCopyTypedValueToVariant( type, RegisterAddress( r ), type, &value );
}

void CZeltoRegisterFile::WriteRegisterFromValue( int r, const void *pData )
{
	if ( !IsValidRegister( r ) )
		return;
	m_DetachedRegisters.Clear( r );
	// No conversion happens here: pData must point to a value of the register's own type, as
	// ZeltoCopyArgumentToRegister ensures by converting first.
	ZeltoCopyTypedValue( m_pChunk->m_Registers[ r ].m_Type, pData, RegisterAddress( r ) );
}

ZeltoTrustedRegisters_t CZeltoRegisterFile::GetTrustedRegisters( bool bForgoClearedBits )
{
	if ( !m_pChunk )
		return { m_pBytes, nullptr, nullptr, 0 };
	// Each word holds 32 registers: register 37 is bit 5 of word 1.
	uint32_t *pWords = m_DetachedRegisters.Base();
	if ( bForgoClearedBits )
	{
		bool bAnySet = false;
		for ( int w = 0; w < m_DetachedRegisters.GetNumDWords(); ++w )
			bAnySet |= pWords[ w ] != 0;
		// With null words, AddressForWrite skips the clearing, so a register marked detached later
		// would stay marked after a write through this struct.
		if ( !bAnySet )
			pWords = nullptr;
	}
	return { m_pBytes, m_pChunk->m_RegisterOffsets.Base(), pWords, m_pChunk->m_Registers.Count() };
}

void CZeltoRegisterFile::MarkRegisterDetached( int r )
{
	if ( IsValidRegister( r ) )
		m_DetachedRegisters.Set( r );
}

void CZeltoRegisterFile::ResetRegisterValue( int r )
{
	if ( !IsValidRegister( r ) )
		return;
	const CZeltoValueFullType &type = m_pChunk->m_Registers[ r ].m_Type;
	// The default is constructed over the old value's storage, so that value must release what it
	// owns first.
	ZeltoDestroyTypedValue( type, RegisterAddress( r ) );
	ZeltoInitDefaultValue( type.m_nType, RegisterAddress( r ) );
}
