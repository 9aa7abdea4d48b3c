// The external method call driven through the test domain: a caller instance calls methods of a target instance
// that a fake entity's handle names, with and without waiting, through cancels and stops, when the target is gone,
// and saved and restored mid-wait.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cells/child_cursor_testing.h"
#include "testkit.h"
#include "zelto_system/cells/call_external_method_cell.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/cursor_cancel.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/read_only_blackboard_view.h"
#include "zelto_system/system/zelto_system.h"

namespace
{

using namespace childtest;

// The target's methods: "Slow" waits 1 s between its traces, "SlowFail" then fails, "Echo" traces and returns its
// argument at once, "Kill" cancels every other cursor of the target.
void TargetGraph( tdkit::TestGraph &graph, double flSlow = 1.0 )
{
	tdkit::Entry &slow = graph.Method( "Slow" );
	slow.Trace( "slow" );
	slow.Wait( flSlow );
	slow.Trace( "slow done" );
	tdkit::Entry &fail = graph.Method( "SlowFail" );
	fail.Wait( 1.0 );
	fail.Chunk().Add( graphkit::Code::IMMEDIATE_HALT ).Node( fail.NewNode() );
	tdkit::Entry &echo = graph.Method( "Echo" );
	const int v = echo.Param( "nValue", "ZVAL_INT" );
	echo.TraceValue( v );
	echo.Return( v );
	tdkit::Entry &kill = graph.Method( "Kill" );
	const int i = kill.Chunk().InstructionCount();
	kill.Chunk()
		.Add( graphkit::Code::LIBRARY_INVOKE )
		.Invoke( graph.Builder().AddInvokeBinding( "CZeltoCursorFuncs::KillAllOtherCursors", -1, kill.ChunkIndex(), i, Map( {} ) ) )
		.Node( kill.NewNode() );
}

// The caller's "Call" (argument hTarget) calls the method with the argument nValue = 5 and goes on at a trace of
// "finished" and of the register the call's "retval" lands in (-1 before). "Stop" stops the cell's waits.
// With a blackboard name the cell also names a reference to that blackboard.
void CallerGraph( tdkit::TestGraph &graph, const char *pszMethod, ZeltoMethodCallMode_t nMode, const char *pszBlackboard = nullptr )
{
	const int nBlackboard = pszBlackboard ? graph.Builder().AddBlackboardReference( pszBlackboard, 100 ) : -1;
	tdkit::Entry &call = graph.Method( "Call" );
	const int h = call.Param( "hTarget", "ZVAL_TEST_HANDLE" );
	const int v = call.Int( 5 );
	const int result = call.Int( -1 );
	const int nNode = call.NewNode();
	const int nRun = call.Chunk().InstructionCount();
	// After the call: a return, then the finish (a trace of two instructions, then the value's trace).
	Doc onFinished = Table( { { "m_nDestChunk", Int( call.ChunkIndex() ) }, { "m_nInstruction", Int( nRun + 2 ) },
		{ "m_OutflowRegisterMap", Map( {}, { { "retval", Int( result ) } } ) } } );
	const int nCell = graph.Builder().AddCell( Table( { { "_class", Text( "CZeltoCell_Step_CallExternalMethod" ) }, { "m_nEditorNodeID", Int( nNode ) },
		{ "m_MethodName", Text( pszMethod ) }, { "m_nBlackboardIndex", Int( nBlackboard ) },
		{ "m_nAsyncCallMode", Text( nMode == ZeltoMethodCallMode_t::SYNC_WAIT_FOR_COMPLETION ? "SYNC_WAIT_FOR_COMPLETION" : "ASYNC_FIRE_AND_FORGET" ) },
		{ "m_OnFinished", onFinished } } ) );
	InvokeCell( graph, call, "CZeltoCell_Step_CallExternalMethod::Run", nCell, nNode, Map( { { "hTarget", Int( h ) }, { "nValue", Int( v ) } } ) );
	call.Chunk().Add( graphkit::Code::RETURN_VOID ).Node( call.NewNode() );
	call.Trace( "finished" );
	call.TraceValue( result );

	tdkit::Entry &stop = graph.Method( "Stop" );
	InvokeCell( graph, stop, "CZeltoCell_Step_CallExternalMethod::StopWaiting", nCell, nNode );
	stop.Trace( "not reached" );
}

// A caller and a target instance, the target named by a fake entity's handle.
struct CallFixture
{
	// bBlackboard: the cell also references the target's blackboard (by the name of the target's graph resource).
	CallFixture( const char *pszMethod, ZeltoMethodCallMode_t nMode, double flSlow = 1.0, bool bBlackboard = false )
	{
		TargetGraph( m_TargetGraph, flSlow );
		m_pTarget = &m_Kit.Create( m_TargetGraph );
		m_BoardName = m_pTarget->GetBlackboardView()->GetBlackboardName();
		CallerGraph( m_CallerGraph, pszMethod, nMode, bBlackboard ? m_BoardName.String() : nullptr );
		m_pCaller = &m_Kit.Create( m_CallerGraph );
	}
	~CallFixture() { m_Kit.System().ClearBlackboards(); }

	// Calls "Call" with a handle of an entity whose target object is pObject (the target instance by default).
	void Call( void *pObject = nullptr ) { Call( *m_pCaller, pObject ? pObject : m_pTarget->GetGraphInstance() ); }
	void Call( IZeltoGraphInstance_TestDomain &caller, void *pObject )
	{
		testkit::LogCapture quiet; // the entity's creation is printed
		CZeltoVariant handle;
		handle.SetType( CZeltoValueFullType( ZVAL_TEST_HANDLE ) );
		*static_cast<uint32_t *>( handle.GetDataPointer() ) = caller.CreateFakeEntity( "", "target", pObject );
		CZeltoArgumentFrame arguments;
		arguments.SetArgument( OV3_MEMBER_NAME( "hTarget" ), 0, handle, CZeltoValueFullType() );
		EXPECT_TRUE( caller.CallMethodByName( "Call", &arguments, nullptr, nullptr ) );
	}

	tdkit::TestDomainKit m_Kit;
	tdkit::TestGraph m_TargetGraph;
	tdkit::TestGraph m_CallerGraph;
	IZeltoGraphInstance_TestDomain *m_pTarget = nullptr;
	IZeltoGraphInstance_TestDomain *m_pCaller = nullptr;
	ZeltoSymbol_t m_BoardName;
};

// Per frame: what the target, then the caller traced (one list, "T:" and "C:" before each text).
Frames TracePerFrame( tdkit::TestDomainKit &kit, IZeltoGraphInstance_TestDomain &target, IZeltoGraphInstance_TestDomain &caller, int nFrames )
{
	Frames frames;
	size_t nTarget = tdkit::Trace( target ).size(), nCaller = tdkit::Trace( caller ).size();
	for ( int i = 0; i < nFrames; ++i )
	{
		kit.Frames( caller, 1, 1.0 );
		std::vector<std::string> frame;
		for ( const std::string &text : TraceSince( target, nTarget ) )
			frame.push_back( "T:" + text );
		for ( const std::string &text : TraceSince( caller, nCaller ) )
			frame.push_back( "C:" + text );
		frames.push_back( frame );
	}
	return frames;
}

size_t YieldedCount( IZeltoGraphInstance_TestDomain &td ) { return size_t( Base( td ).m_YieldedCursors.Count() ); }

constexpr ZeltoMethodCallMode_t kWait = ZeltoMethodCallMode_t::SYNC_WAIT_FOR_COMPLETION;
constexpr ZeltoMethodCallMode_t kFire = ZeltoMethodCallMode_t::ASYNC_FIRE_AND_FORGET;

TEST( CallExternalMethodTrace, TheCallerGoesOnAtOnceOrWhenTheMethodHasEnded )
{
	struct Case
	{
		const char *m_pszMethod;
		ZeltoMethodCallMode_t m_nMode;
		std::vector<std::string> m_AtCall; // what the target, then the caller traced during the call
		Frames m_Expected;
	};
	const Case cases[] = {
		// Without waiting the caller goes on at once (no retval from a method that yielded); the method on its own.
		{ "Slow", kFire, { "T:slow", "C:finished", "C:-1" }, { { "T:slow done" }, {} } },
		// Waiting: the caller goes on in the frame the method ends in, without a retval.
		{ "Slow", kWait, { "T:slow" }, { { "T:slow done", "C:finished", "C:-1" }, {} } },
		// A method that ends during the call hands its retval over, whatever the mode.
		{ "Echo", kWait, { "T:5", "C:finished", "C:5" }, { {}, {} } },
		{ "Echo", kFire, { "T:5", "C:finished", "C:5" }, { {}, {} } },
		// A method that fails makes the waiting caller fail: it never reaches its finish.
		{ "SlowFail", kWait, {}, { {}, {} } },
		// A method the target lacks runs nothing; the caller goes on at once.
		{ "Missing", kWait, { "C:finished", "C:-1" }, { {}, {} } },
	};
	for ( const Case &test : cases )
	{
		SCOPED_TRACE( std::string( test.m_pszMethod ) + ( test.m_nMode == kWait ? " waiting" : " not waiting" ) );
		testkit::LogCapture quiet; // the failing method reports its halt
		CallFixture f( test.m_pszMethod, test.m_nMode );
		f.Call();
		std::vector<std::string> atCall;
		for ( const std::string &text : tdkit::Trace( *f.m_pTarget ) )
			atCall.push_back( "T:" + text );
		for ( const std::string &text : tdkit::Trace( *f.m_pCaller ) )
			atCall.push_back( "C:" + text );
		EXPECT_EQ( atCall, test.m_AtCall );
		// Only a caller that waits for a method still running waits, and only its method cursor carries its tag.
		const bool bWaits = test.m_nMode == kWait && std::string( test.m_pszMethod ).rfind( "Slow", 0 ) == 0;
		EXPECT_EQ( YieldedCount( *f.m_pCaller ), bWaits ? 1u : 0u );
		for ( CZeltoExecCursor *pMethodCursor : Base( *f.m_pTarget ).m_YieldedCursors )
		{
			const std::string expectedTag = std::to_string( Base( *f.m_pCaller ).GetInstanceID() ) + ":1";
			CZeltoVariant tag;
			tag.SetString( expectedTag.c_str() );
			EXPECT_EQ( pMethodCursor->HasTag( ZELTO_EXTERNAL_METHOD_PARENT_TAG, tag ), bWaits ) << expectedTag;
		}
		EXPECT_EQ( TracePerFrame( f.m_Kit, *f.m_pTarget, *f.m_pCaller, 2 ), test.m_Expected );
		EXPECT_EQ( YieldedCount( *f.m_pCaller ), 0u );
		EXPECT_EQ( YieldedCount( *f.m_pTarget ), 0u );
	}
}

// A handle that names no instance (an entity without target object, or one whose object is not a graph instance)
// is reported, and the caller goes on at once.
TEST( CallExternalMethodTrace, ACallWithoutTargetInstanceIsReportedAndGoesOn )
{
	int notAnInstance = 0;
	for ( void *pObject : { static_cast<void *>( nullptr ), static_cast<void *>( &notAnInstance ) } )
	{
		CallFixture f( "Echo", kWait );
		testkit::LogCapture log;
		f.Call( *f.m_pCaller, pObject );
		EXPECT_TRUE( log.Contains( "ZeltoDebugLog: Calling external method on non-existent entity or game blackboard" ) ) << log.AllText();
		EXPECT_TRUE( tdkit::TraceIs( *f.m_pCaller, { "finished", "-1" } ) );
		EXPECT_TRUE( tdkit::Trace( *f.m_pTarget ).empty() );
	}
}

// A referenced blackboard names its owning instance as the target, before any handle; a blackboard without owning
// instance (a read-only view) leaves the choice to the handle.
TEST( CallExternalMethodTrace, AReferencedBlackboardsOwnerIsTheTarget )
{
	CReadOnlyBlackboardView readOnly;
	struct Case
	{
		const char *m_pszName;
		bool m_bReadOnly;
		bool m_bHandleNamesTarget;
		std::vector<std::string> m_Caller;
	};
	const Case cases[] = {
		{ "board, no handle", false, false, { "finished", "5" } },
		{ "read-only board, handle", true, true, { "finished", "5" } },
		{ "read-only board, no handle", true, false, { "finished", "-1" } },
	};
	for ( const Case &test : cases )
	{
		SCOPED_TRACE( test.m_pszName );
		CallFixture f( "Echo", kWait, 1.0, true );
		f.m_Kit.System().RegisterBlackboard( f.m_BoardName, test.m_bReadOnly ? &readOnly : f.m_pTarget->GetBlackboardView() );
		int notAnInstance = 0;
		testkit::LogCapture log;
		f.Call( *f.m_pCaller, test.m_bHandleNamesTarget ? f.m_pTarget->GetGraphInstance() : static_cast<void *>( &notAnInstance ) );
		EXPECT_TRUE( tdkit::TraceIs( *f.m_pCaller, std::vector<std::string>( test.m_Caller ) ) );
		EXPECT_EQ( log.Contains( "Calling external method on non-existent entity" ), test.m_Caller.back() == "-1" ) << log.AllText();
	}
}

// A cancel of the waiting caller, or its Stop Waiting, goes on to the method cursor: neither goes on.
TEST( CallExternalMethodTrace, CancelingTheCallerCancelsTheMethod )
{
	for ( const bool bStop : { false, true } )
	{
		SCOPED_TRACE( bStop ? "stop waiting" : "hard cancel" );
		CallFixture f( "Slow", kWait );
		f.Call();
		if ( bStop )
		{
			ASSERT_TRUE( f.m_pCaller->CallMethodByName( "Stop", nullptr, nullptr, nullptr ) );
		}
		else
		{
			ASSERT_EQ( YieldedCount( *f.m_pCaller ), 1u );
			ZeltoApplyCursorCancel( Base( *f.m_pCaller ).m_YieldedCursors[ 0 ], ZeltoCursorCancelPriority_t::HardCancel );
		}
		EXPECT_EQ( YieldedCount( *f.m_pCaller ), 0u ) << "the caller completes Canceled at once";
		EXPECT_EQ( YieldedCount( *f.m_pTarget ), 0u );
		EXPECT_EQ( TracePerFrame( f.m_Kit, *f.m_pTarget, *f.m_pCaller, 2 ), ( Frames{ {}, {} } ) );
	}
}

// The method cursor ends, and its target instance is gone before the caller hears of it: the caller goes on at its
// finish.
TEST( CallExternalMethodTrace, ACallerWhoseTargetIsGoneGoesOn )
{
	CallFixture f( "Slow", kWait );
	f.Call();
	// The target kills its method cursor outside a frame: the result reaches the caller in the next frame.
	ASSERT_TRUE( f.m_pTarget->CallMethodByName( "Kill", nullptr, nullptr, nullptr ) );
	f.m_Kit.Destroy( *f.m_pTarget );
	EXPECT_EQ( childtest::TracePerFrame( f.m_Kit, *f.m_pCaller, 1 ), ( Frames{ { "finished", "-1" } } ) );
}

// Saved while the caller waits for a method that waits 2 s, and restored, both instances trace what they would have.
TEST( CallExternalMethodTrace, ARestoredCallerWaitsForTheRestoredMethod )
{
	const Frames expected = { { "T:slow done", "C:finished", "C:-1" }, {} };
	{
		CallFixture f( "Slow", kWait, 2.0 );
		f.Call();
		f.m_Kit.Frames( *f.m_pCaller, 1, 1.0 );
		EXPECT_EQ( TracePerFrame( f.m_Kit, *f.m_pTarget, *f.m_pCaller, 2 ), expected );
	}
	CallFixture f( "Slow", kWait, 2.0 );
	f.Call();
	f.m_Kit.Frames( *f.m_pCaller, 1, 1.0 );
	Restored restored( f.m_Kit, { f.m_pTarget, f.m_pCaller } );
	EXPECT_EQ( TracePerFrame( f.m_Kit, restored[ 0 ], restored[ 1 ], 2 ), expected );
	EXPECT_EQ( YieldedCount( restored[ 1 ] ), 0u );
}

// The waiting caller's target goes into its frame document as a graph handle, through the host's renumbering of
// instance ids both ways; a frame document that is not a table is reported and leaves no target.
TEST( CallExternalMethodTrace, TheCallersTargetTravelsAsARenumberedGraphHandle )
{
	struct Renumber final : IZeltoInstanceSaveAPI, IZeltoInstanceLoadAPI
	{
		uint32_t m_nDelta = 0;
		uint32_t RemapGraphInstanceID( uint32_t nGraphID ) override { return nGraphID + m_nDelta; }
	};
	CallFixture f( "Slow", kWait );
	f.Call();
	ASSERT_EQ( YieldedCount( *f.m_pCaller ), 1u );
	CZeltoExecCursor *pCaller = Base( *f.m_pCaller ).m_YieldedCursors[ 0 ];
	const CZeltoCell_BaseYieldingInflow *pCell = pCaller->GetYieldRecord()->m_pYieldingCell;
	auto *pState = static_cast<CZeltoCell_Step_CallExternalMethod::CursorState_t *>( pCaller->GetYieldRecord()->m_pCellState );
	const uint32_t nTarget = Base( *f.m_pTarget ).GetInstanceID();
	ASSERT_EQ( pState->m_externalMethodTargetGraph.m_nGraphID, nTarget );

	graphdef_testing::CDocument frame;
	Renumber renumber;
	renumber.m_nDelta = 100;
	{
		COV3TransferSaveContext context;
		context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_INSTANCE_SAVE ), static_cast<IZeltoInstanceSaveAPI *>( &renumber ) );
		frame.Root()->MakeEmptyTable();
		context.PushNode( frame.Root() );
		EXPECT_TRUE( pCell->SaveCursorState( pCaller, context ) );
		context.PopNode();
		EXPECT_STREQ( context.GetErrorString(), "" );
	}
	const Orvane3 *pHandle = frame.Root()->FindMember( OV3_MEMBER_NAME( "m_externalMethodTargetGraph" ) );
	ASSERT_NE( pHandle, nullptr ) << frame.Describe();
	EXPECT_EQ( pHandle->FindMember( OV3_MEMBER_NAME( "m_nGraphID" ) )->GetInt64(), int64_t( nTarget ) + 100 );

	renumber.m_nDelta = uint32_t( -100 );
	pState->m_externalMethodTargetGraph.m_nGraphID = 0;
	{
		COV3TransferLoadContext context;
		context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_INSTANCE_LOAD ), static_cast<IZeltoInstanceLoadAPI *>( &renumber ) );
		context.PushNode( frame.Root() );
		EXPECT_TRUE( pCell->LoadCursorState( pCaller, context ) );
		context.PopNode();
		EXPECT_STREQ( context.GetErrorString(), "" );
	}
	EXPECT_EQ( pState->m_externalMethodTargetGraph.m_nGraphID, nTarget );

	graphdef_testing::CDocument notATable;
	notATable.Root()->SetInt32( 7 );
	{
		COV3TransferLoadContext context;
		context.PushNode( notATable.Root() );
		pCell->LoadCursorState( pCaller, context );
		context.PopNode();
		EXPECT_NE( std::string( context.GetErrorString() ).find( "not a table" ), std::string::npos ) << context.GetErrorString();
	}
	EXPECT_EQ( pState->m_externalMethodTargetGraph.m_nGraphID, 0u );
}

} // namespace
