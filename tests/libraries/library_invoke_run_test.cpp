// Library invokes in a run: when nothing watches or records, the run loop runs them inside a stretch of straight
// code, and whatever the cursor shows afterwards must be what running the graph one instruction at a time shows: its
// state, position, current node, registers, reports and pending error, and the result its observer hears.
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "runtime/runtime_testing.h"
#include "zelto_system/values/typed_array.h"
#include "zelto_system/values/value_limits.h"

namespace
{

using namespace runtime_testing;
using graphkit::GraphBuilder;
using graphkit::Int;
using graphkit::Table;

struct ScopedValueLimit
{
	explicit ScopedValueLimit( uint64_t nBytes ) { ZeltoSetValueByteLimitForTests( nBytes ); }
	~ScopedValueLimit() { ZeltoSetValueByteLimitForTests( 0 ); }
};

// A register map: the inputs, and the result into register r; with bMovesA, input a may be moved out of its register.
graphkit::Doc Map( std::vector<std::pair<std::string, graphkit::Doc>> inputs, int r, bool bMovesA = false )
{
	std::vector<std::pair<std::string, graphkit::Doc>> map = { { "m_Inparams", Table( inputs ) }, { "m_Outparams", Table( { { "retval", Int( r ) } } ) } };
	if ( bMovesA )
		map.push_back( { "m_InparamsWhichCanBeMoved", Table( { inputs.front() } ) } );
	return Table( map );
}

struct Outcome
{
	ZeltoCursorState_t m_nState;
	int32_t m_nCurrentNodeID;
	int32_t m_nInstructionIndex;
	std::vector<int32_t> m_Ints; // every int register
	std::vector<int32_t> m_Array; // the elements of register 0 when it is an int array
	std::string m_Log;
	std::string m_PendingError;
	std::vector<std::string> m_ResultEvents;
};

class LibraryInvokeRun : public RuntimeTest
{
protected:
	LibraryInvokeRun()
	{
		m_Loader.LinkRegistration();
		m_Loader.EnsureMapsBuilt();
	}

	Outcome RunOnce( const GraphBuilder &graph, bool bStretch )
	{
		m_Services.m_bHistoryWithoutDebugger = !bStretch;
		m_Services.m_ResultEvents.clear();
		TestInstance &instance = Instantiate( graph );
		EXPECT_EQ( m_LoadError, "" );
		testkit::LogCapture log;
		CursorPtr pObserver( instance.CreateCursor( nullptr ) );
		pObserver->Yield( nullptr );
		CursorPtr pCursor( instance.CreateCursor( nullptr ) );
		CZeltoExecCursor::RegisterObserver( *pCursor, *pObserver );
		pCursor->Run( 0, 0, nullptr );
		Outcome outcome{ pCursor->GetState(), pCursor->GetCurrentNodeID(), pCursor->GetActiveFrame().GetInstructionIndex(), {}, {},
			NoIds( log.ChannelText( "Zelto" ) ), NoIds( pCursor->GetPendingErrorMessage() ), {} };
		const CZeltoRegisterFile &frame = pCursor->GetActiveFrame();
		for ( int r = 0; r < frame.GetRegisterCount(); ++r )
		{
			if ( frame.GetRegisterType( r ).m_nType == ZVAL_INT )
				outcome.m_Ints.push_back( *static_cast<const int32_t *>( frame.GetRegisterAddress( r ) ) );
		}
		if ( frame.GetRegisterType( 0 ).m_nType == ZVAL_ARRAY )
		{
			const ZeltoTypedArrayHeader_t *pArray = *static_cast<ZeltoTypedArrayHeader_t *const *>( frame.GetRegisterAddress( 0 ) );
			for ( int32_t i = 0; i < ZeltoTypedArray_GetCount( pArray ); ++i )
				outcome.m_Array.push_back( static_cast<const int32_t *>( pArray->m_pElements )[ i ] );
		}
		const std::string prefix = std::to_string( pCursor->GetCursorID() ) + "->" + std::to_string( pObserver->GetCursorID() ) + ":";
		for ( const std::string &event : m_Services.m_ResultEvents )
			outcome.m_ResultEvents.push_back( event.rfind( prefix, 0 ) == 0 ? event.substr( prefix.size() ) : event );
		m_Services.m_bHistoryWithoutDebugger = true;
		return outcome;
	}

	// The outcome of the stretch, after checking it against the one-by-one run.
	Outcome RunBothWays( const GraphBuilder &graph )
	{
		const Outcome stepped = RunOnce( graph, false );
		const Outcome stretched = RunOnce( graph, true );
		EXPECT_EQ( stretched.m_nState, stepped.m_nState );
		EXPECT_EQ( stretched.m_nCurrentNodeID, stepped.m_nCurrentNodeID );
		EXPECT_EQ( stretched.m_nInstructionIndex, stepped.m_nInstructionIndex );
		EXPECT_EQ( stretched.m_Ints, stepped.m_Ints );
		EXPECT_EQ( stretched.m_Array, stepped.m_Array );
		EXPECT_EQ( stretched.m_Log, stepped.m_Log );
		EXPECT_EQ( stretched.m_PendingError, stepped.m_PendingError );
		EXPECT_EQ( stretched.m_ResultEvents, stepped.m_ResultEvents );
		return stretched;
	}

	// Each run loads its own copy of the graph: resource names and ids differ.
	static std::string NoIds( const std::string &text )
	{
		return std::regex_replace( std::regex_replace( text, std::regex( "graph[0-9]+\\.vzelto" ), "graph.vzelto" ), std::regex( "uid=[0-9]+" ), "uid=" );
	}

	CZeltoDomainScopeLoader m_Loader{ ZELTO_DOMAIN_SCOPE_TEST };
};

const std::string kFailed = std::to_string( int( ZeltoCursorExecResult_t::Failed ) );
const std::string kSucceeded = std::to_string( int( ZeltoCursorExecResult_t::Succeeded ) );

// Registers: 0 a (int array), 1 n, 2 one, 3 limit (ints), 4 the loop condition, 5 count.
struct LoopGraph
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int a = chunk.AddRegister( "ZVAL_ARRAY:ZVAL_INT", "a" );
	const int n = chunk.AddRegister( "ZVAL_INT", "n" );
	const int one = chunk.AddRegister( "ZVAL_INT", "one" );
	const int limit = chunk.AddRegister( "ZVAL_INT", "limit" );
	const int again = chunk.AddRegister( "ZVAL_BOOL", "again" );
	const int count = chunk.AddRegister( "ZVAL_INT", "count" );

	// I0 one := 1, I1 limit := nLimit, I2 a := ArrayAppend( a moved, n ), I3 n := n + 1, I4 again := n < limit,
	// I5 jump I2 when again, I6 count := ArrayCount( a ), then the rest the case adds.
	explicit LoopGraph( int32_t nLimit )
	{
		chunk.Add( Code::GET_CONST ).R0( one ).Const( graph.AddConstant( "ZVAL_INT", Int( 1 ) ) ).Node( 1 );
		chunk.Add( Code::GET_CONST ).R0( limit ).Const( graph.AddConstant( "ZVAL_INT", Int( nLimit ) ) ).Node( 2 );
		chunk.Add( Code::LIBRARY_INVOKE )
			.Invoke( graph.AddInvokeBinding( "CZeltoArraylib::ArrayAppend", -1, 0, 2, Map( { { "a", Int( a ) }, { "element", Int( n ) } }, a, true ) ) )
			.Node( 3 );
		chunk.Add( Code::ADD ).R0( n ).R1( n ).R2( one ).Node( 4, 40 );
		chunk.Add( Code::LT ).R0( again ).R1( n ).R2( limit ).Node( 5 );
		chunk.Add( Code::JUMP_COND ).R0( again ).Dest( 2 ).Node( 6 );
		chunk.Add( Code::LIBRARY_INVOKE )
			.Invoke( graph.AddInvokeBinding( "CZeltoArraylib::ArrayCount", -1, 0, 6, Map( { { "a", Int( a ) } }, count ) ) )
			.Node( 7, 70 );
	}
};

TEST_F( LibraryInvokeRun, ALoopOfAppendsEndsAsOneByOne )
{
	LoopGraph loop( 6 );
	loop.chunk.Add( Code::RETURN_VOID ).Node( 8 );
	const Outcome outcome = RunBothWays( loop.graph );
	EXPECT_EQ( outcome.m_nState, ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( outcome.m_Array, ( std::vector<int32_t>{ 0, 1, 2, 3, 4, 5 } ) );
	EXPECT_EQ( outcome.m_Ints, ( std::vector<int32_t>{ 6, 1, 6, 6 } ) );
	EXPECT_EQ( outcome.m_ResultEvents, std::vector<std::string>{ kSucceeded } );
	EXPECT_EQ( outcome.m_Log, "" );
}

// The last instruction an invoke: the position past the chunk's end fails the cursor after it, as after any other.
TEST_F( LibraryInvokeRun, AnInvokeThatRunsOffTheEndOfItsChunkFailsTheCursor )
{
	LoopGraph loop( 2 );
	const Outcome outcome = RunBothWays( loop.graph );
	EXPECT_EQ( outcome.m_Ints.back(), 2 );
	EXPECT_EQ( outcome.m_ResultEvents, std::vector<std::string>{ kFailed } );
	EXPECT_NE( outcome.m_Log.find( "Cursor position C0:I7 lies outside the graph's code" ), std::string::npos ) << outcome.m_Log;
}

// An invoke that reports and goes on (a negative count), then one that passes the value limit: the cursor ends
// Failed at the second, with its report, the same either way.
TEST_F( LibraryInvokeRun, ReportsAndTheValueLimitEndTheRunAsOneByOne )
{
	LoopGraph loop( 100 );
	const int minus = loop.chunk.AddRegister( "ZVAL_INT", "minus" );
	loop.chunk.Add( Code::GET_CONST ).R0( minus ).Const( loop.graph.AddConstant( "ZVAL_INT", Int( -1 ) ) ).Node( 8 );
	loop.chunk.Add( Code::LIBRARY_INVOKE )
		.Invoke( loop.graph.AddInvokeBinding( "CZeltoArraylib::ArraySetCount", -1, 0, 8, Map( { { "a", Int( loop.a ) }, { "nCount", Int( minus ) } }, loop.a ) ) )
		.Node( 9 );
	loop.chunk.Add( Code::LIBRARY_INVOKE )
		.Invoke( loop.graph.AddInvokeBinding( "CZeltoArraylib::ArrayConcatenate", -1, 0, 9, Map( { { "a", Int( loop.a ) }, { "b", Int( loop.a ) } }, loop.a ) ) )
		.Node( 10 );
	loop.chunk.Add( Code::RETURN_VOID ).Node( 11 );

	ScopedValueLimit limit( 512 );
	const Outcome outcome = RunBothWays( loop.graph );
	EXPECT_EQ( outcome.m_Array.size(), 100u );
	EXPECT_EQ( outcome.m_nInstructionIndex, 9 );
	EXPECT_EQ( outcome.m_ResultEvents, std::vector<std::string>{ kFailed } );
	EXPECT_NE( outcome.m_Log.find( "Bad count in ArraySetCount (-1)" ), std::string::npos ) << outcome.m_Log;
	EXPECT_NE( outcome.m_Log.find( "ArrayConcatenate: a value of 800 bytes passes the limit of 512 bytes" ), std::string::npos ) << outcome.m_Log;
}

// After the first invoke of a cursor, a stretch of appends within the array's capacity, with its counting and the
// count at the end, allocates nothing.
TEST_F( LibraryInvokeRun, AppendsWithinTheCapacityInAStretchAllocateNothing )
{
	LoopGraph loop( 40 );
	loop.chunk.Add( Code::RETURN_VOID ).Node( 8 );
	m_Services.m_bHistoryWithoutDebugger = false;
	TestInstance &instance = Instantiate( loop.graph );
	ASSERT_EQ( m_LoadError, "" );
	CursorPtr pCursor( instance.CreateCursor( nullptr ) );
	CZeltoRegisterFile &frame = pCursor->GetActiveFrame();
	frame.SetPosition( 0, 0, pCursor->GetDefinitionChunk( 0 ) );
	// An empty array that holds 64 elements.
	const CZeltoValueFullType &arrayType = frame.GetRegisterType( loop.a );
	ZeltoTypedArrayHeader_t *pBlock = nullptr;
	ZeltoTypedArray_MakeUnique( &pBlock, arrayType );
	ZeltoTypedArray_Resize( pBlock, arrayType, 64 );
	ZeltoTypedArray_Resize( pBlock, arrayType, 0 );
	ASSERT_GE( pBlock->m_nCapacity, 64 );
	frame.WriteRegisterFromValue( loop.a, &pBlock );
	ZeltoTypedArray_Release( &pBlock, arrayType );
	pCursor->EnsureHostInterfaces(); // what the first invoke of a cursor makes
	m_Services.m_History.reserve( m_Services.m_History.size() + 8 ); // the test services' record of the return
	{
		testkit::AllocatorSpy spy;
		pCursor->Run( 0, 0, nullptr );
		EXPECT_EQ( spy.Calls().size(), 0u ) << "40 appends within the capacity";
	}
	m_Services.m_bHistoryWithoutDebugger = true;
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	const ZeltoTypedArrayHeader_t *pArray = *static_cast<ZeltoTypedArrayHeader_t *const *>( frame.GetRegisterAddress( loop.a ) );
	ASSERT_EQ( ZeltoTypedArray_GetCount( pArray ), 40 );
	EXPECT_EQ( static_cast<const int32_t *>( pArray->m_pElements )[ 39 ], 39 );
	EXPECT_EQ( *static_cast<const int32_t *>( frame.GetRegisterAddress( loop.count ) ), 40 );
}

} // namespace
