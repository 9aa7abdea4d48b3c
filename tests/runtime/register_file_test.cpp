// Register frames over the chunks of a loaded definition: binding and re-binding, the detached bits, the accessors'
// index checks, frame copies, and the layout of the register bytes.
#include <cstring>

#include "runtime/runtime_testing.h"
#include "zelto_system/runtime/register_file.h"

namespace
{

using graphkit::GraphBuilder;
using graphkit::Int;

// Drives CZeltoRegisterFile by itself, with no cursor or instance around it. The fixture loads one
// graph of four chunks; each test binds a local frame to a chunk with SetPosition, changes
// registers, detached bits or the return value, and reads the raw register memory back. Binding
// has to come first, because an unbound frame has no registers and gives null addresses. The text
// helper turns both a null address and a null text pointer into an empty string, so a check
// against "" cannot tell the two apart.
const char *TextOf( const CZeltoRegisterFile &frame, int r )
{
	const char *const *ppText = static_cast<const char *const *>( frame.GetRegisterAddress( r ) );
	return ppText && *ppText ? *ppText : "";
}

// The address is dereferenced unchecked, so the frame must be bound and r must name one of its int
// registers.
int32_t IntOf( const CZeltoRegisterFile &frame, int r )
{
	return *static_cast<const int32_t *>( frame.GetRegisterAddress( r ) );
}

class RegisterFile : public ::testing::Test
{
protected:
	// Chunk 0: an int, a string and a transform; chunk 1: one int; chunk 2: 64 bools; chunk 3: 65 bools.
	RegisterFile()
	{
		GraphBuilder graph;
		graphkit::ChunkBuilder &mixed = graph.AddChunk();
		mixed.AddRegister( "ZVAL_INT", "n" );
		mixed.AddRegister( "ZVAL_STRING", "s" );
		mixed.AddRegister( "ZVAL_TRANSFORM", "t" );
		mixed.Add( Code::RETURN_VOID );
		graphkit::ChunkBuilder &small = graph.AddChunk();
		small.AddRegister( "ZVAL_INT", "n" );
		small.Add( Code::RETURN_VOID );
		// 64 and 65 lie on either side of the point where the detached bits stop fitting inline,
		// which the layout test checks through chunks 2 and 3.
		for ( int nCount : { 64, 65 } )
		{
			graphkit::ChunkBuilder &wide = graph.AddChunk();
			for ( int r = 0; r < nCount; ++r )
				wide.AddRegister( "ZVAL_BOOL" );
			wide.Add( Code::RETURN_VOID );
		}
		m_pDef = m_Kit.Load( graph );
	}

	const CZelto_Chunk *Chunk( int c ) const { return m_pDef->m_Chunks[ c ]; }
	// Binds the frame to chunk 0 and gives its int and string registers values.
	void BindMixed( CZeltoRegisterFile &frame )
	{
		frame.SetPosition( 0, 0, Chunk( 0 ) );
		const int32_t n = 12;
		// A string register's value is the text pointer, so the write below passes the address of
		// this pointer and not of the characters.
		const char *pszText = "twelve";
		frame.WriteRegisterFromValue( 0, &n );
		frame.WriteRegisterFromValue( 1, &pszText );
	}

	using Code = graphkit::Code;
	graphkit::GraphKit m_Kit;
	const CZeltoGraphDef *m_pDef = nullptr;
};

TEST_F( RegisterFile, MovingWithinTheChunkKeepsEverythingRebindingResetsEverything )
{
	// Chunk() dereferences the definition, so a failed load has to end the test here.
	ASSERT_NE( m_pDef, nullptr );
	CZeltoRegisterFile frame;
	EXPECT_EQ( frame.GetChunkIndex(), -1 );
	EXPECT_EQ( frame.GetRegisterCount(), 0 );
	BindMixed( frame );
	frame.MarkRegisterDetached( 1 );
	frame.GetReturnValue().SetInt( 3 );

	// Chunk 0 has a single instruction, so 7 is only stored and read back, not checked against the
	// code.
	frame.SetPosition( 0, 7, Chunk( 0 ) );
	EXPECT_EQ( frame.GetInstructionIndex(), 7 );
	EXPECT_EQ( IntOf( frame, 0 ), 12 );
	EXPECT_STREQ( TextOf( frame, 1 ), "twelve" );
	EXPECT_TRUE( frame.IsRegisterDetached( 1 ) );
	EXPECT_EQ( frame.GetReturnValue().GetValueType(), ZVAL_INT );

	// Binding to chunk 1 and back makes the second visit to chunk 0 a new binding: its int reads 0
	// again instead of 12.
	frame.SetPosition( 1, 0, Chunk( 1 ) );
	frame.SetPosition( 0, 0, Chunk( 0 ) );
	EXPECT_EQ( IntOf( frame, 0 ), 0 );
	EXPECT_STREQ( TextOf( frame, 1 ), "" );
	EXPECT_FALSE( frame.IsRegisterDetached( 1 ) );
	EXPECT_TRUE( frame.GetReturnValue().IsEmpty() );

	// A null chunk unbinds the frame.
	frame.SetPosition( -1, 0, nullptr );
	EXPECT_EQ( frame.GetRegisterCount(), 0 );
	EXPECT_EQ( frame.GetRegisterByteSize(), 0 );
}

// The write accessors clear a register's detached bit, the read accessors leave it.
TEST_F( RegisterFile, OnlyWritesClearTheDetachedBit )
{
	struct Case
	{
		const char *m_pszName;
		// A plain function pointer is enough, since the lambdas in the table capture nothing.
		void ( *m_pfnAccess )( CZeltoRegisterFile &frame );
		bool m_bDetachedAfter;
	};
	const Case kCases[] = {
		{ "GetRegisterAddress", []( CZeltoRegisterFile &frame ) { (void)frame.GetRegisterAddress( 0 ); }, true },
		{ "ReadRegisterToValue",
			[]( CZeltoRegisterFile &frame ) {
				CZeltoVariant value;
				frame.ReadRegisterToValue( 0, value );
			},
			true },
		{ "GetRegisterAddressForWrite", []( CZeltoRegisterFile &frame ) { (void)frame.GetRegisterAddressForWrite( 0 ); }, false },
		{ "WriteRegisterFromValue",
			[]( CZeltoRegisterFile &frame ) {
				const int32_t n = 1;
				frame.WriteRegisterFromValue( 0, &n );
			},
			false },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_pszName );
		CZeltoRegisterFile frame;
		BindMixed( frame );
		// Marked after BindMixed, whose writes would clear the bit again.
		frame.MarkRegisterDetached( 0 );
		c.m_pfnAccess( frame );
		EXPECT_EQ( frame.IsRegisterDetached( 0 ), c.m_bDetachedAfter );
	}
}

TEST_F( RegisterFile, IndicesOutsideTheRegistersReadNothingAndWriteNothing )
{
	CZeltoRegisterFile frame;
	BindMixed( frame );
	// These bytes include the string register's pointer, so equal bytes later also mean that its
	// text was not replaced.
	const std::vector<uint8_t> before( frame.GetRegisterBytes(), frame.GetRegisterBytes() + frame.GetRegisterByteSize() );
	// The chunk has registers 0 to 2: 3 is the first index past them, -1 lies below, and 32767 is
	// the largest signed 16-bit value.
	for ( int r : { 3, -1, 32767 } )
	{
		SCOPED_TRACE( r );
		EXPECT_EQ( frame.GetRegisterAddress( r ), nullptr );
		EXPECT_EQ( frame.GetRegisterAddressForWrite( r ), nullptr );
		CZeltoVariant value;
		// The 5 must survive: a refused read leaves the caller's value as it was instead of
		// clearing it.
		value.SetInt( 5 );
		frame.ReadRegisterToValue( r, value );
		EXPECT_EQ( *static_cast<const int32_t *>( value.GetDataPointer() ), 5 );
		const int32_t n = 99;
		frame.WriteRegisterFromValue( r, &n );
		frame.MarkRegisterDetached( r );
		EXPECT_FALSE( frame.IsRegisterDetached( r ) );
	}
	EXPECT_EQ( std::vector<uint8_t>( frame.GetRegisterBytes(), frame.GetRegisterBytes() + frame.GetRegisterByteSize() ), before );
	CZeltoRegisterFile unbound;
	EXPECT_EQ( unbound.GetRegisterAddress( 0 ), nullptr );
}

TEST_F( RegisterFile, ACopyHasItsOwnValuesAndNoReturnValue )
{
	CZeltoRegisterFile frame;
	BindMixed( frame );
	frame.SetPosition( 0, 4, Chunk( 0 ) );
	frame.GetReturnValue().SetInt( 3 );
	frame.MarkRegisterDetached( 0 );
	CZeltoRegisterFile *pCopy = CZeltoRegisterFile::CreateCopy( frame );
	EXPECT_EQ( pCopy->GetChunkIndex(), 0 );
	EXPECT_EQ( pCopy->GetInstructionIndex(), 4 );
	EXPECT_EQ( IntOf( *pCopy, 0 ), 12 );
	EXPECT_STREQ( TextOf( *pCopy, 1 ), "twelve" );
	// With two char pointers EXPECT_NE compares addresses; the characters were compared one line
	// up.
	EXPECT_NE( TextOf( *pCopy, 1 ), TextOf( frame, 1 ) ) << "texts are copied, not shared";
	EXPECT_FALSE( pCopy->IsRegisterDetached( 0 ) );
	EXPECT_TRUE( pCopy->GetReturnValue().IsEmpty() );
	// The caller owns the copy. Reading the source after the delete shows that its text did not go
	// with it.
	delete pCopy;
	EXPECT_STREQ( TextOf( frame, 1 ), "twelve" );
}

TEST_F( RegisterFile, TheBytesFollowTheChunksLayout )
{
	CZeltoRegisterFile frame;
	frame.SetPosition( 1, 0, Chunk( 1 ) );
	EXPECT_TRUE( frame.IsRegisterStorageInline() ) << "a frame of 8 bytes or less needs no block";
	frame.SetPosition( 0, 0, Chunk( 0 ) );
	EXPECT_EQ( uint64_t( frame.GetRegisterByteSize() ), Chunk( 0 )->m_nRegisterFrameSize );
	EXPECT_EQ( Chunk( 0 )->m_nRegisterFrameAlignment, 16u );
	EXPECT_EQ( reinterpret_cast<uintptr_t>( frame.GetRegisterBytes() ) % 16, 0u ) << "a transform needs 16-byte alignment";
	for ( int r = 0; r < 3; ++r )
		EXPECT_EQ( frame.GetRegisterAddress( r ), frame.GetRegisterBytes() + Chunk( 0 )->m_RegisterOffsets[ r ] );

	frame.SetPosition( 2, 0, Chunk( 2 ) );
	EXPECT_FALSE( frame.GetDetachedRegisters().IsHeap() ) << "64 registers keep their bits inline";
	frame.SetPosition( 3, 0, Chunk( 3 ) );
	EXPECT_TRUE( frame.GetDetachedRegisters().IsHeap() );
	// Register 64 is the first one past the 64 inline bits. Its neighbour 63 must stay clear, so
	// that marking changes one bit only.
	frame.MarkRegisterDetached( 64 );
	EXPECT_TRUE( frame.IsRegisterDetached( 64 ) );
	EXPECT_FALSE( frame.IsRegisterDetached( 63 ) );
}

} // namespace
