// One instruction on registers of given types, loaded in a graph (so the post-load pass chose its typed code), and
// executed on its own by a cursor bound to the chunk: a test writes the operands, executes, and reads the registers.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/runtime_testing.h"
#include "zelto_system/runtime/interpreter.h"
#include "zelto_system/values/typed_array.h"

namespace runtime_testing
{

class InstructionTest : public RuntimeTest
{
protected:
	// Registers 0, 1, ... of the types (their text forms); the instruction writes R0 and reads R1 and R2 (the
	// registers there are of the ones given).
	void Load( Code nCode, std::initializer_list<const char *> types )
	{
		graphkit::GraphBuilder graph;
		graphkit::ChunkBuilder &chunk = graph.AddChunk();
		for ( const char *pszType : types )
			chunk.AddRegister( pszType );
		graphkit::InstructionRef instruction = chunk.Add( nCode ).R0( 0 );
		if ( types.size() > 1 )
			instruction.R1( 1 );
		if ( types.size() > 2 )
			instruction.R2( 2 );
		chunk.Add( Code::RETURN_VOID );
		TestInstance &instance = Instantiate( graph );
		m_pDef = instance.GetGraphDef();
		ASSERT_NE( m_pDef, nullptr ) << m_LoadError;
		m_pCursor.reset( instance.CreateCursor( nullptr ) );
		Frame().SetPosition( 0, 0, m_pDef->m_Chunks[ 0 ] );
		m_pInstruction = &m_pDef->m_Chunks[ 0 ]->m_Instructions[ 0 ];
	}

	// The code the instruction has after loading.
	Code LoadedCode() const { return m_pInstruction->m_nCode; }
	CZeltoRegisterFile &Frame() { return m_pCursor->GetActiveFrame(); }

	template <typename T> void Set( int r, const T &value )
	{
		ASSERT_EQ( size_t( ZeltoGetValueTypeSizeAndAlignment( Frame().GetRegisterType( r ).m_nType ).m_nSize ), sizeof( T ) );
		memcpy( Frame().GetRegisterAddressForWrite( r ), &value, sizeof( T ) );
	}
	template <typename T> T Get( int r )
	{
		T value{};
		EXPECT_EQ( size_t( ZeltoGetValueTypeSizeAndAlignment( Frame().GetRegisterType( r ).m_nType ).m_nSize ), sizeof( T ) );
		memcpy( &value, Frame().GetRegisterAddress( r ), sizeof( T ) );
		return value;
	}
	// Float registers (floats, game times, vectors) as their components.
	void SetFloats( int r, const std::vector<float> &values )
	{
		ASSERT_EQ( size_t( ZeltoGetValueTypeSizeAndAlignment( Frame().GetRegisterType( r ).m_nType ).m_nSize ), values.size() * sizeof( float ) );
		memcpy( Frame().GetRegisterAddressForWrite( r ), values.data(), values.size() * sizeof( float ) );
	}
	// The bits of each component, to compare exactly (NaN payloads and the sign of zero included).
	std::vector<uint32_t> FloatBits( int r )
	{
		std::vector<uint32_t> bits( size_t( ZeltoGetValueTypeSizeAndAlignment( Frame().GetRegisterType( r ).m_nType ).m_nSize ) / sizeof( float ) );
		memcpy( bits.data(), Frame().GetRegisterAddress( r ), bits.size() * sizeof( uint32_t ) );
		return bits;
	}
	CUtlString &String( int r ) { return *static_cast<CUtlString *>( Frame().GetRegisterAddressForWrite( r ) ); }
	bool IsTrue( int r ) { return Get<uint8_t>( r ) != 0; }
	// The array register r gets a block of its own holding the values (of its element type's layout).
	template <typename T> void SetArray( int r, const std::vector<T> &values )
	{
		const CZeltoValueFullType &type = Frame().GetRegisterType( r );
		auto **ppBlock = static_cast<ZeltoTypedArrayHeader_t **>( Frame().GetRegisterAddressForWrite( r ) );
		ZeltoTypedArray_Release( ppBlock, type );
		ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( ppBlock, type );
		ZeltoTypedArray_Resize( pBlock, type, int( values.size() ) );
		for ( size_t i = 0; i < values.size(); ++i )
			memcpy( ZeltoTypedArray_GetElement( pBlock, type, int( i ) ), &values[ i ], sizeof( T ) );
	}

	void Execute() { ZeltoExecuteInstruction( m_pCursor.get(), m_pDef, m_pInstruction ); }
	// Executes an instruction that is not in the chunk (a code the post-load pass would not have left there).
	void Execute( const ZGDInstruction_t &instruction ) { ZeltoExecuteInstruction( m_pCursor.get(), m_pDef, &instruction ); }

	const CZeltoGraphDef *m_pDef = nullptr;
	CursorPtr m_pCursor;
	const ZGDInstruction_t *m_pInstruction = nullptr;
};

// The bits of floats, to compare results exactly.
inline uint32_t Bits( float flValue )
{
	uint32_t nBits;
	memcpy( &nBits, &flValue, sizeof( nBits ) );
	return nBits;
}
inline std::vector<uint32_t> Bits( const std::vector<float> &values )
{
	std::vector<uint32_t> bits;
	for ( float flValue : values )
		bits.push_back( Bits( flValue ) );
	return bits;
}

} // namespace runtime_testing
