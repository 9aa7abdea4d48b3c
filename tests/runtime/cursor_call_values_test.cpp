// Values through calls: arguments into a called method, its "retval" back into the caller, outflow payloads, and the
// arguments and payloads children start with.
#include <string>

#include "runtime/cursor_flow_testing.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/runtime/argument_frame.h"

namespace
{

using namespace flow_testing;
using graphkit::Doc;
using graphkit::GraphBuilder;
using graphkit::Int;
using graphkit::Null;
using graphkit::Table;
using graphkit::Text;

// A method cell of the node, entered at the chunk, whose parameter x goes to register nX of that chunk.
Doc MethodCell( int nNodeID, int nChunk, int nX )
{
	return Table( { { "_class", Text( "CZeltoCell_Inflow_Method" ) }, { "m_nEditorNodeID", Int( nNodeID ) }, { "m_MethodName", Text( "M" ) },
		{ "m_EntryChunk", Int( nChunk ) }, { "m_RegisterMap", Table( { { "m_Outparams", Table( { { "x", Int( nX ) } } ) } } ) } } );
}

// A call that passes register nArg as x and takes retval into register nResult.
Doc CallMap( int nArg, int nResult )
{
	return Table( { { "m_Inparams", Table( { { "x", Int( nArg ) } } ) }, { "m_Outparams", Table( { { "retval", Int( nResult ) } } ) } } );
}

class CursorCallValues : public FlowTest
{
};

// C0 (a, r): I0 a := 5, I1 r := -1, I2 CALL C1 (a as x, retval into r), I3 RETURN_VALUE r
// C1 (x, y): I0 the callee looks, I1 RETURN_VALUE x or RETURN_VOID
TEST_F( CursorCallValues, AMethodGetsItsArgumentsAndHandsBackWhatItReturns )
{
	struct Case
	{
		const char *m_pszWhat;
		int m_nMethodNode;  // the call's target node: 50 is a method cell, 51 a plain flow cell, 52 nothing
		bool m_bReturnsValue;
		int32_t m_nSeenX, m_nResult;
	};
	const Case cases[] = {
		{ "a method that returns a value", 50, true, 5, 5 },
		{ "a method that returns nothing", 50, false, 5, -1 },
		{ "a call to no method passes and hands back nothing", 51, true, 0, -1 },
		{ "a call to a node without cell", 52, true, 0, -1 },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pszWhat );
		GraphBuilder graph;
		graphkit::ChunkBuilder &c0 = graph.AddChunk();
		const int a = c0.AddRegister( "ZVAL_INT", "a" );
		const int r = c0.AddRegister( "ZVAL_INT", "r" );
		c0.Add( Code::GET_CONST ).R0( a ).Const( graph.AddConstant( "ZVAL_INT", Int( 5 ) ) ).Node( 1 );
		c0.Add( Code::GET_CONST ).R0( r ).Const( graph.AddConstant( "ZVAL_INT", Int( -1 ) ) ).Node( 2 );
		c0.Add( Code::ZELTO_CALL_SYNC ).Chunk( 1 ).Dest( 0 ).CallInfo( graph.AddCallInfo( 3, c.m_nMethodNode, 0, 2, CallMap( a, r ) ) ).Node( 3 );
		c0.Add( Code::RETURN_VALUE ).R0( r ).Node( 4 );
		graphkit::ChunkBuilder &c1 = graph.AddChunk();
		c1.AddRegister( "ZVAL_INT", "y" );
		const int x = c1.AddRegister( "ZVAL_INT", "x" );
		c1.Add( Code::NOP ).Node( 10 );
		if ( c.m_bReturnsValue )
			c1.Add( Code::RETURN_VALUE ).R0( x ).Node( 11 );
		else
			c1.Add( Code::RETURN_VOID ).Node( 11 );
		graph.AddCell( MethodCell( 50, 1, x ) );
		graph.AddCell( Table( { { "_class", Text( "CZeltoCell_BaseFlow" ) }, { "m_nEditorNodeID", Int( 51 ) } } ) );
		TestInstance &instance = Instantiate( graph );
		NodeActions actions( instance );
		int32_t nSeenX = -7;
		actions.At( 10, [ &nSeenX, x ]( CZeltoExecCursor &cursor ) { nSeenX = IntRegister( cursor, x ); } );

		CZeltoVariant result;
		CursorPtr pCursor( RunNew( instance, 0, 0, &result ) );
		EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
		EXPECT_EQ( nSeenX, c.m_nSeenX );
		EXPECT_EQ( IntResult( result ), std::to_string( c.m_nResult ) );
	}
}

// C0 (depth: bool, x: int, keep: int): the method of node 50 with parameter x.
//   I0 JUMP_COND depth -> I5, I1 depth := true, I2 keep := 9, I3 CALL C0:I0 (keep as x, retval into x),
//   I4 RETURN_VALUE x, I5 the callee looks, I6 RETURN_VALUE x
TEST_F( CursorCallValues, ARecursiveCallKeepsTheCallersRegistersAndWritesOnlyTheArguments )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &c0 = graph.AddChunk();
	const int depth = c0.AddRegister( "ZVAL_BOOL", "depth" );
	const int x = c0.AddRegister( "ZVAL_INT", "x" );
	const int keep = c0.AddRegister( "ZVAL_INT", "keep" );
	c0.Add( Code::JUMP_COND ).R0( depth ).Dest( 5 ).Node( 1 );
	c0.Add( Code::GET_CONST ).R0( depth ).Const( graph.AddConstant( "ZVAL_BOOL", graphkit::Bool( true ) ) ).Node( 2 );
	c0.Add( Code::GET_CONST ).R0( keep ).Const( graph.AddConstant( "ZVAL_INT", Int( 9 ) ) ).Node( 3 );
	c0.Add( Code::ZELTO_CALL_SYNC ).Chunk( 0 ).Dest( 0 ).CallInfo( graph.AddCallInfo( 4, 50, 0, 3, CallMap( keep, x ) ) ).Node( 4 );
	c0.Add( Code::RETURN_VALUE ).R0( x ).Node( 5 );
	c0.Add( Code::NOP ).Node( 6 );
	c0.Add( Code::RETURN_VALUE ).R0( x ).Node( 7 );
	graph.AddCell( MethodCell( 50, 0, x ) );
	TestInstance &instance = Instantiate( graph );
	NodeActions actions( instance );
	std::string seen;
	actions.At( 6, [ &seen, x, keep ]( CZeltoExecCursor &cursor ) {
		seen = "x=" + std::to_string( IntRegister( cursor, x ) ) + " keep=" + std::to_string( IntRegister( cursor, keep ) ) +
			   " frames=" + std::to_string( cursor.GetCallerFrameCount() );
	} );
	CZeltoVariant result;
	CursorPtr pCursor( RunNew( instance, 0, 0, &result ) );
	EXPECT_EQ( seen, "x=9 keep=9 frames=1" );
	EXPECT_EQ( IntResult( result ), "9" ) << "the callee's x came back as retval";
}

// C0 (r): I0 the cursor jumps, I1 RETURN_VOID, I2 RETURN_VALUE r
TEST_F( CursorCallValues, AJumpWritesItsPayloadOnlyThroughAnOutputTable )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &c0 = graph.AddChunk();
	const int r = c0.AddRegister( "ZVAL_INT", "r" );
	c0.Add( Code::NOP ).Node( 1 );
	c0.Add( Code::RETURN_VOID ).Node( 2 );
	c0.Add( Code::RETURN_VALUE ).R0( r ).Node( 3 );
	TestInstance &instance = Instantiate( graph );

	for ( const bool bWithTable : { true, false } )
	{
		const CZelto_OutflowConnection outflow = bWithTable ? Outflow( 0, 2, Table( { { "v", Int( r ) } } ) ) : Outflow( 0, 2 );
		NodeActions actions( instance );
		actions.At( 1, [ &outflow ]( CZeltoExecCursor &cursor ) {
			CZeltoArgumentFrame payload;
			payload.SetArgument( COV3MemberName::FromText( "v" ), 0, IntValue( 31 ), CZeltoValueFullType() );
			cursor.JumpToOutflow( outflow, &payload );
		} );
		CZeltoVariant result;
		CursorPtr pCursor( RunNew( instance, 0, 0, &result ) );
		EXPECT_EQ( IntResult( result ), std::to_string( bWithTable ? 31 : 0 ) ) << bWithTable;
	}
}

// C0 (r): I0 r := 1, I1 CALL C1, I2 RETURN_VALUE r
// C1 (q): I0 the callee jumps to an outflow that leads nowhere, with a payload for register 0, I1 RETURN_VOID
TEST_F( CursorCallValues, APayloadForAnOutflowThatLeadsNowhereReachesNoRegisterOfTheCaller )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &c0 = graph.AddChunk();
	const int r = c0.AddRegister( "ZVAL_INT", "r" );
	c0.Add( Code::GET_CONST ).R0( r ).Const( graph.AddConstant( "ZVAL_INT", Int( 1 ) ) ).Node( 1 );
	c0.Add( Code::ZELTO_CALL_SYNC ).Chunk( 1 ).Dest( 0 ).CallInfo( graph.AddCallInfo( 2, 99, 0, 1 ) ).Node( 2 );
	c0.Add( Code::RETURN_VALUE ).R0( r ).Node( 3 );
	graphkit::ChunkBuilder &c1 = graph.AddChunk();
	c1.AddRegister( "ZVAL_INT", "q" );
	c1.Add( Code::NOP ).Node( 10 );
	c1.Add( Code::RETURN_VOID ).Node( 11 );
	TestInstance &instance = Instantiate( graph );

	const CZelto_OutflowConnection nowhere = Outflow( -1, -1, Table( { { "v", Int( 0 ) } } ) );
	NodeActions actions( instance );
	actions.At( 10, [ &nowhere ]( CZeltoExecCursor &cursor ) {
		CZeltoArgumentFrame payload;
		payload.SetArgument( COV3MemberName::FromText( "v" ), 0, IntValue( 31 ), CZeltoValueFullType() );
		cursor.JumpToOutflow( nowhere, &payload );
	} );
	CZeltoVariant result;
	CursorPtr pCursor( RunNew( instance, 0, 0, &result ) );
	EXPECT_EQ( IntResult( result ), "1" ) << "the payload was meant for a destination";
}

// C0 (a): I0 a := 8, I1 CALL_ASYNC_FIRE C1 (a as x), I2 the parent launches from an outflow, I3 RETURN_VOID
// C1 (y, x): the method of node 50 with parameter x; I0 the child looks, I1 RETURN_VOID
TEST_F( CursorCallValues, ChildrenStartWithTheCallsArgumentsOrTheOutflowsPayload )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &c0 = graph.AddChunk();
	const int a = c0.AddRegister( "ZVAL_INT", "a" );
	c0.Add( Code::GET_CONST ).R0( a ).Const( graph.AddConstant( "ZVAL_INT", Int( 8 ) ) ).Node( 1 );
	const int nFire = graph.AddCallInfo( 2, 50, 0, 1, Table( { { "m_Inparams", Table( { { "x", Int( a ) } } ) } } ) );
	c0.Add( Code::ZELTO_CALL_ASYNC_FIRE ).Chunk( 1 ).Dest( 0 ).CallInfo( nFire ).Node( 2 );
	c0.Add( Code::NOP ).Node( 3 );
	c0.Add( Code::RETURN_VOID ).Node( 4 );
	graphkit::ChunkBuilder &c1 = graph.AddChunk();
	c1.AddRegister( "ZVAL_INT", "y" );
	const int x = c1.AddRegister( "ZVAL_INT", "x" );
	c1.Add( Code::NOP ).Node( 10 );
	c1.Add( Code::RETURN_VOID ).Node( 11 );
	graph.AddCell( MethodCell( 50, 1, x ) );
	CountingInstance &instance = InstantiateCounting( graph );
	NodeActions actions( instance );
	std::vector<int32_t> seen;
	actions.At( 10, [ &seen, x ]( CZeltoExecCursor &cursor ) { seen.push_back( IntRegister( cursor, x ) ); } );

	const CZelto_OutflowConnection outflow = Outflow( 1, 0, Table( { { "v", Int( x ) } } ) );
	actions.At( 3, [ & ]( CZeltoExecCursor &cursor ) {
		CZeltoArgumentFrame payload;
		payload.SetArgument( COV3MemberName::FromText( "v" ), 0, IntValue( 12 ), CZeltoValueFullType() );
		cursor.LaunchChildFromOutflow( outflow, &payload, nullptr );
		cursor.LaunchChildFromOutflow( outflow, nullptr, nullptr );
	} );
	CursorPtr pParent( RunNew( instance ) );
	EXPECT_EQ( seen, ( std::vector<int32_t>{ 8, 12, 0 } ) );
	EXPECT_EQ( instance.m_nLiveCursors, 1 ) << "every child ended in its first run";
}

// The depth of a recursion, counted on the way back: depth( n ) = n <= 0 ? 0 : depth( n - 1 ) + 1, as the method of
// node 50 + k in chunk k, whose recursive call goes to chunk nCallee (the method of node 50 + nCallee).
//   I0 zero := 0, I1 one := 1, I2 stop := n <= zero, I3 JUMP_COND stop -> I8, I4 m := n - one,
//   I5 CALL (m as n, retval into r), I6 r := r + one, I7 RETURN_VALUE r, I8 r := 0, I9 RETURN_VALUE r
// A level down costs 6 instructions and one back 2, so a run of one cursor counts up to 1,249 levels.
void AddDepthMethod( GraphBuilder &graph, int k, int nCallee )
{
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int n = chunk.AddRegister( "ZVAL_INT", "n" );
	const int zero = chunk.AddRegister( "ZVAL_INT", "zero" );
	const int one = chunk.AddRegister( "ZVAL_INT", "one" );
	const int stop = chunk.AddRegister( "ZVAL_BOOL", "stop" );
	const int m = chunk.AddRegister( "ZVAL_INT", "m" );
	const int r = chunk.AddRegister( "ZVAL_INT", "r" );
	chunk.Add( Code::GET_CONST ).R0( zero ).Const( graph.AddConstant( "ZVAL_INT", Int( 0 ) ) ).Node( 1 );
	chunk.Add( Code::GET_CONST ).R0( one ).Const( graph.AddConstant( "ZVAL_INT", Int( 1 ) ) ).Node( 1 );
	chunk.Add( Code::LTE ).R0( stop ).R1( n ).R2( zero ).Node( 2 );
	chunk.Add( Code::JUMP_COND ).R0( stop ).Dest( 8 ).Node( 2 );
	chunk.Add( Code::SUB ).R0( m ).R1( n ).R2( one ).Node( 3 );
	const Doc map = Table( { { "m_Inparams", Table( { { "n", Int( m ) } } ) }, { "m_Outparams", Table( { { "retval", Int( r ) } } ) } } );
	chunk.Add( Code::ZELTO_CALL_SYNC ).Chunk( nCallee ).Dest( 0 ).CallInfo( graph.AddCallInfo( 4, 50 + nCallee, k, 5, map ) ).Node( 4 );
	chunk.Add( Code::ADD ).R0( r ).R1( r ).R2( one ).Node( 5 );
	chunk.Add( Code::RETURN_VALUE ).R0( r ).Node( 6 );
	chunk.Add( Code::GET_CONST ).R0( r ).Const( graph.AddConstant( "ZVAL_INT", Int( 0 ) ) ).Node( 7 );
	chunk.Add( Code::RETURN_VALUE ).R0( r ).Node( 7 );
	graph.AddCell( Table( { { "_class", Text( "CZeltoCell_Inflow_Method" ) }, { "m_nEditorNodeID", Int( 50 + k ) }, { "m_MethodName", Text( "Depth" ) },
		{ "m_EntryChunk", Int( k ) }, { "m_RegisterMap", Table( { { "m_Outparams", Table( { { "n", Int( n ) } } ) } } ) } } ) );
}

TEST_F( CursorCallValues, RecursionCountsDownWithinAChunkAndAcrossChunksUpToTheBudget )
{
	for ( const bool bAcrossChunks : { false, true } )
	{
		SCOPED_TRACE( bAcrossChunks ? "across chunks" : "within a chunk" );
		GraphBuilder graph;
		AddDepthMethod( graph, 0, bAcrossChunks ? 1 : 0 );
		if ( bAcrossChunks )
			AddDepthMethod( graph, 1, 0 );
		CountingInstance &instance = InstantiateCounting( graph );
		const CZeltoCell_Inflow_Method *pMethod = instance.GetGraphDef()->FindMethodCellByNodeID( 50 );
		ASSERT_NE( pMethod, nullptr );

		struct Case
		{
			int32_t m_nDepth;
			bool m_bWithinBudget;
		};
		for ( const Case &c : { Case{ 1249, true }, Case{ 1250, false } } )
		{
			CZeltoArgumentFrame arguments;
			arguments.SetArgument( COV3MemberName::FromText( "n" ), 0, IntValue( c.m_nDepth ), CZeltoValueFullType() );
			CZeltoVariant result;
			ZeltoCursorRunArgs_t args;
			args.m_pArguments = &arguments;
			args.m_pResult = &result;
			args.m_pRegisterMap = &pMethod->m_RegisterMap;
			testkit::LogCapture log;
			CZeltoExecCursor *pCursor = instance.CreateCursor( nullptr );
			pCursor->Run( 0, 0, &args );
			EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
			if ( c.m_bWithinBudget )
			{
				EXPECT_EQ( pCursor->GetCallerFrameCount(), 0 );
				EXPECT_EQ( IntResult( result ), std::to_string( c.m_nDepth ) );
				EXPECT_TRUE( log.OnChannel( "Zelto" ).empty() ) << log.AllText();
			}
			else
			{
				EXPECT_TRUE( log.Contains( "after 10001 consecutive instructions" ) ) << log.AllText();
			}
			delete pCursor;
			EXPECT_EQ( instance.m_nLiveCursors, 0 ) << "every frame goes with the cursor";
		}
	}
}

} // namespace
