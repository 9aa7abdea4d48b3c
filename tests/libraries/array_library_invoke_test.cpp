// The array library called by LIBRARY_INVOKE from a loaded graph: arrays taken from registers (moved out of them
// where the call site allows), results written back, defaults from the binding, the cursor a function needs, and
// reports through the running cursor's execution log.
#include <string>
#include <vector>

#include "libraries/array_testing.h"
#include "runtime/runtime_testing.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/runtime/invoke_instructions.h"

namespace
{

using namespace runtime_testing;
using graphkit::GraphBuilder;
using graphkit::Int;
using graphkit::Table;

// Chunk 0's registers.
enum : int
{
	// The order is that of the AddRegister calls in ArrayGraph, since these values are register
	// indices. R_COUNT is a register like the others, the one that receives ArrayCount's result,
	// not the number of registers.
	R_ARRAY,
	R_INT,
	R_OTHER_ARRAY,
	R_COUNT,
};

// Chunk 0's instructions.
enum : int
{
	// Each value is an index into the chunk's m_Instructions, so the list has to follow the order
	// of the invoke calls in ArrayGraph.
	I_APPEND_IN_PLACE,  // R_ARRAY := ArrayAppend( R_ARRAY (movable), R_INT )
	I_APPEND_TO_OTHER,  // R_OTHER_ARRAY := ArrayAppend( R_ARRAY, R_INT )
	I_REMOVE_INDEX,     // R_ARRAY := ArrayRemoveIndex( R_ARRAY (movable), R_INT )
	I_COUNT,            // R_COUNT := ArrayCount( R_ARRAY )
	I_FIRST_N_DEFAULT,  // R_OTHER_ARRAY := ArrayFirstNElements( R_ARRAY ), nMaxElements not supplied
	I_REMOVE_INVALID,   // R_ARRAY := ArrayRemoveInvalidElements( R_ARRAY (movable) ), which needs the cursor
	I_CONCATENATE_SELF, // R_ARRAY := ArrayConcatenate( R_ARRAY, R_ARRAY (movable) )
};

// Builds one call site's parameter map: names to register numbers. A name also listed under
// movable lets the call take the array out of its register instead of sharing it, which is what
// permits a change in place.
graphkit::Doc Map( std::vector<std::pair<std::string, graphkit::Doc>> inputs, std::vector<std::pair<std::string, graphkit::Doc>> outputs,
	std::vector<std::pair<std::string, graphkit::Doc>> movable = {} )
{
	return Table( { { "m_Inparams", Table( inputs ) }, { "m_InparamsWhichCanBeMoved", Table( movable ) }, { "m_Outparams", Table( outputs ) } } );
}

GraphBuilder ArrayGraph()
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	for ( const char *pszType : { "ZVAL_ARRAY:ZVAL_INT", "ZVAL_INT", "ZVAL_ARRAY:ZVAL_INT", "ZVAL_INT" } )
		chunk.AddRegister( pszType );
	const auto invoke = [ & ]( const char *pszFunction, const graphkit::Doc &map ) {
		// Taken before the instruction is added, i is the index it will get; the binding and the
		// node number, 100 + i, are both made from it.
		const int i = chunk.InstructionCount();
		chunk.Add( Code::LIBRARY_INVOKE ).Invoke( graph.AddInvokeBinding( pszFunction, -1, 0, i, map ) ).Node( 100 + i );
	};
	const std::pair<std::string, graphkit::Doc> a = { "a", Int( R_ARRAY ) };
	invoke( "CZeltoArraylib::ArrayAppend", Map( { a, { "element", Int( R_INT ) } }, { { "retval", Int( R_ARRAY ) } }, { a } ) );
	invoke( "CZeltoArraylib::ArrayAppend", Map( { a, { "element", Int( R_INT ) } }, { { "retval", Int( R_OTHER_ARRAY ) } } ) );
	invoke( "CZeltoArraylib::ArrayRemoveIndex", Map( { a, { "nIndex", Int( R_INT ) } }, { { "retval", Int( R_ARRAY ) } }, { a } ) );
	invoke( "CZeltoArraylib::ArrayCount", Map( { a }, { { "retval", Int( R_COUNT ) } } ) );
	invoke( "CZeltoArraylib::ArrayFirstNElements", Map( { a }, { { "retval", Int( R_OTHER_ARRAY ) } } ) );
	invoke( "CZeltoArraylib::ArrayRemoveInvalidElements", Map( { a }, { { "retval", Int( R_ARRAY ) } }, { a } ) );
	// Both parameters name R_ARRAY, and just b is movable: a is read first, and if it emptied the
	// register nothing would be left for b.
	invoke( "CZeltoArraylib::ArrayConcatenate", Map( { a, { "b", Int( R_ARRAY ) } }, { { "retval", Int( R_ARRAY ) } }, { { "b", Int( R_ARRAY ) } } ) );
	chunk.Add( Code::RETURN_VOID );
	return graph;
}

class ArrayInvoke : public RuntimeTest
{
protected:
	ArrayInvoke()
	{
		m_Loader.LinkRegistration();
		m_Loader.EnsureMapsBuilt();
		ResourceBinding_t *pBinding = m_Kit.LoadResource( ArrayGraph(), nullptr, &m_LoadError );
		EXPECT_NE( pBinding, nullptr ) << m_LoadError;
		m_pInstance = std::make_unique<TestInstance>( pBinding, 7u );
		m_pInstance->m_pDebugger = &m_Debugger;
		m_Services.Register( *m_pInstance );
		m_pCursor.reset( m_pInstance->CreateCursor( nullptr ) );
		// Execute takes the chunk from the frame, so the frame must be placed in chunk 0 first.
		Frame().SetPosition( 0, 0, m_pCursor->GetDefinitionChunk( 0 ) );
	}
	~ArrayInvoke() override
	{
		// Left to the member destructors, the cursor would still exist while its instance is being
		// unregistered; releasing it here puts it first.
		m_pCursor.reset();
		m_Services.Unregister( *m_pInstance );
	}

	CZeltoRegisterFile &Frame() { return m_pCursor->GetActiveFrame(); }
	// A register holds a pointer to the array block, hence the extra dereference. The answer is
	// borrowed, and null for the null array; a later instruction may free or replace the block.
	ZeltoTypedArrayHeader_t *ArrayIn( int r ) { return *static_cast<ZeltoTypedArrayHeader_t *const *>( Frame().GetRegisterAddress( r ) ); }
	std::vector<int32_t> IntsIn( int r ) { return array_testing::ArrayValue::IntsOf( ArrayIn( r ), Frame().GetRegisterType( r ) ); }
	int32_t IntIn( int r ) { return *static_cast<const int32_t *>( Frame().GetRegisterAddress( r ) ); }
	void SetInt( int r, int32_t n ) { Frame().WriteRegisterFromValue( r, &n ); }

	// Instruction i, executed as the run loop does: the cursor is the thread's execution log meanwhile.
	void Execute( int i )
	{
		const CZelto_Chunk *pChunk = Frame().GetChunk();
		ASSERT_NE( pChunk, nullptr );
		Frame().SetInstructionIndex( i );
		const ZGDInstruction_t &instruction = pChunk->m_Instructions[ i ];
		ASSERT_EQ( instruction.m_nCode, Code::LIBRARY_INVOKE );
		// Reports go to the thread's current execution log, so without the push they would not
		// reach this cursor. The previous log is put back afterwards.
		IZeltoExecLog *pPrevious = nullptr;
		ASSERT_EQ( ZeltoPushExecutionContext( m_pCursor.get(), &pPrevious ), ZELTO_EXECUTION_CONTEXT_PUSHED );
		ZeltoExecuteLibraryInvoke( m_pCursor.get(), m_pInstance->GetGraphDef(), &instruction );
		ZeltoPopExecutionContext( m_pCursor.get(), pPrevious );
	}
	void AppendInPlace( std::initializer_list<int32_t> values )
	{
		// R_INT carries each value and keeps the last one, so a test that needs another argument
		// sets R_INT after this call.
		for ( int32_t n : values )
		{
			SetInt( R_INT, n );
			Execute( I_APPEND_IN_PLACE );
		}
	}

	// Members are destroyed in reverse order: the instance, which points at m_Debugger, goes
	// before the debugger and the loader.
	CZeltoDomainScopeLoader m_Loader{ ZELTO_DOMAIN_SCOPE_TEST };
	RecordingDebugger m_Debugger;
	std::unique_ptr<TestInstance> m_pInstance;
	CursorPtr m_pCursor;
};

TEST_F( ArrayInvoke, AnArrayMovedOutOfItsRegisterGrowsInPlace )
{
	ASSERT_EQ( m_LoadError, "" );
	AppendInPlace( { 1 } );
	const ZeltoTypedArrayHeader_t *pBlock = ArrayIn( R_ARRAY );
	ASSERT_NE( pBlock, nullptr );
	for ( int32_t n = 2; n <= 100; ++n )
		AppendInPlace( { n } );
	// The header stays where it is while its element storage may be replaced as the capacity goes
	// 4, 8, 16, 32, 64, 128. A change counter of 0 means no copy was made; a copy would show 1.
	EXPECT_EQ( ArrayIn( R_ARRAY ), pBlock ) << "the same block all along";
	EXPECT_EQ( pBlock->m_nRefCount, 1u );
	EXPECT_EQ( pBlock->m_nChangeCounter, 0 );
	EXPECT_EQ( pBlock->m_nCapacity, 128 ) << "4, then doubling";
	const std::vector<int32_t> values = IntsIn( R_ARRAY );
	ASSERT_EQ( values.size(), 100u );
	EXPECT_EQ( values.front(), 1 );
	EXPECT_EQ( values.back(), 100 );

	// Within the capacity an append allocates nothing: the array goes in place under its register's type, the int
	// element is wrapped on the stack, and the result comes back in a value readied on the stack.
	SetInt( R_INT, 101 );
	{
		testkit::AllocatorSpy spy;
		Execute( I_APPEND_IN_PLACE );
		EXPECT_EQ( spy.Calls().size(), 0u ) << "an append within the array's capacity allocates nothing";
	}
	EXPECT_EQ( ArrayIn( R_ARRAY ), pBlock );
	EXPECT_EQ( IntsIn( R_ARRAY ).size(), 101u );
	EXPECT_EQ( IntsIn( R_ARRAY ).back(), 101 );
	EXPECT_TRUE( m_Debugger.CallsStartingWith( "error" ).empty() );
}

TEST_F( ArrayInvoke, ARegisterThatKeepsItsArrayKeepsItUnchanged )
{
	AppendInPlace( { 1, 2 } );
	SetInt( R_INT, 3 );
	// This call site lists nothing as movable, so R_ARRAY keeps its reference and the append works
	// on a copy. Reference counts of 1 on both sides show two separate blocks.
	Execute( I_APPEND_TO_OTHER );
	EXPECT_EQ( IntsIn( R_OTHER_ARRAY ), ( std::vector<int32_t>{ 1, 2, 3 } ) );
	EXPECT_EQ( IntsIn( R_ARRAY ), ( std::vector<int32_t>{ 1, 2 } ) );
	EXPECT_EQ( ArrayIn( R_ARRAY )->m_nRefCount, 1u );
	EXPECT_EQ( ArrayIn( R_OTHER_ARRAY )->m_nRefCount, 1u );

	Execute( I_COUNT );
	EXPECT_EQ( IntIn( R_COUNT ), 2 );
}

TEST_F( ArrayInvoke, AParameterTheCallSiteLeavesOutTakesItsDefault )
{
	AppendInPlace( { 7, 8, 9 } );
	// The default is 1, so [ 7, 8, 9 ] gives [ 7 ].
	Execute( I_FIRST_N_DEFAULT );
	EXPECT_EQ( IntsIn( R_OTHER_ARRAY ), std::vector<int32_t>{ 7 } );
}

TEST_F( ArrayInvoke, BadInputIsReportedThroughTheRunningCursorWhichGoesOn )
{
	AppendInPlace( { 1, 2 } );
	SetInt( R_INT, 5 );
	testkit::LogCapture log;
	// The array is moved out of R_ARRAY for this call, so finding [ 1, 2 ] there afterwards also
	// shows that a refused call still writes its array back.
	Execute( I_REMOVE_INDEX );
	EXPECT_TRUE( log.Contains( "Zelto: Bad array index 5 (array has 2 elements)" ) ) << log.AllText();
	EXPECT_EQ( m_Debugger.CallsStartingWith( "error" ), std::vector<std::string>{ "error \"Bad array index 5 (array has 2 elements)\"" } );
	EXPECT_EQ( IntsIn( R_ARRAY ), ( std::vector<int32_t>{ 1, 2 } ) );
	EXPECT_TRUE( m_pCursor->IsRunnable() );
}

TEST_F( ArrayInvoke, AFunctionThatNeedsTheCursorRunsOnOne )
{
	AppendInPlace( { 4, 5 } );
	// Ints are never invalid, so nothing is removed; what counts is that a function with the
	// cursor flag runs without an error.
	Execute( I_REMOVE_INVALID );
	EXPECT_TRUE( m_Debugger.CallsStartingWith( "error" ).empty() );
	EXPECT_EQ( IntsIn( R_ARRAY ), ( std::vector<int32_t>{ 4, 5 } ) );
}

TEST_F( ArrayInvoke, ARegisterConcatenatedWithItselfIsDoubled )
{
	AppendInPlace( { 1, 2 } );
	// Counted while the first array is alive. The call makes one copy and frees the old array, so
	// the number of live blocks comes out even.
	const int64_t nLiveBefore = testkit::LiveBlocks();
	Execute( I_CONCATENATE_SELF );
	EXPECT_EQ( IntsIn( R_ARRAY ), ( std::vector<int32_t>{ 1, 2, 1, 2 } ) );
	EXPECT_EQ( ArrayIn( R_ARRAY )->m_nRefCount, 1u );
	EXPECT_EQ( testkit::LiveBlocks(), nLiveBefore ) << "the old array was freed, its copy took its place";
}

} // namespace

namespace
{

// A whole run: the interpreter dispatches LIBRARY_INVOKE to the library like any other instruction.
class ArrayGraphRun : public RuntimeTest
{
protected:
	ArrayGraphRun()
	{
		m_Loader.LinkRegistration();
		m_Loader.EnsureMapsBuilt();
	}
	CZeltoDomainScopeLoader m_Loader{ ZELTO_DOMAIN_SCOPE_TEST };
};

//   I0 x := 5, I1 to I3 a := ArrayAppend( a (movable), x ), I4 c := ArrayCount( a ), I5 return c
TEST_F( ArrayGraphRun, AppendsAndACountInOneRun )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int a = chunk.AddRegister( "ZVAL_ARRAY:ZVAL_INT", "a" );
	const int x = chunk.AddRegister( "ZVAL_INT", "x" );
	const int c = chunk.AddRegister( "ZVAL_INT", "c" );
	chunk.Add( Code::GET_CONST ).R0( x ).Const( graph.AddConstant( "ZVAL_INT", Int( 5 ) ) ).Node( 1 );
	const auto invoke = [ & ]( const char *pszFunction, const graphkit::Doc &map ) {
		const int i = chunk.InstructionCount();
		chunk.Add( Code::LIBRARY_INVOKE ).Invoke( graph.AddInvokeBinding( pszFunction, -1, 0, i, map ) ).Node( 10 + i );
	};
	const std::pair<std::string, graphkit::Doc> inA = { "a", Int( a ) };
	// Three instructions, not a loop in the graph: they become I1 to I3, and each appends 5 to the
	// same array.
	for ( int n = 0; n < 3; ++n )
		invoke( "CZeltoArraylib::ArrayAppend", Map( { inA, { "element", Int( x ) } }, { { "retval", Int( a ) } }, { inA } ) );
	invoke( "CZeltoArraylib::ArrayCount", Map( { inA }, { { "retval", Int( c ) } } ) );
	chunk.Add( Code::RETURN_VALUE ).R0( c ).Node( 20 );

	TestInstance &instance = Instantiate( graph );
	CZeltoVariant result;
	CursorPtr pCursor( RunNew( instance, 0, 0, &result ) );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	// The count 3 cannot be mistaken for the appended value 5.
	ASSERT_EQ( result.GetValueType(), ZVAL_INT );
	EXPECT_EQ( *static_cast<const int32_t *>( result.GetDataPointer() ), 3 );
}

} // namespace
