// Saved instances: a running instance with cursors waiting at several cells (one of them inside a called chunk, one
// observed by another) written into a document mid-wait, restored on a fresh instance of its domain and stepped on:
// it must trace exactly what the original traces, and save again into an equal document. Also the frame rules (live
// registers, caller frames, cell state, the cancel request), untrusted documents and the counters a restore raises.
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphdef/graphdef_documents.h"
#include "kovo0/ov3_file.h"
#include "kovo0/utlbuffer.h"
#include "observed_graphs.h"
#include "support/graph_builder.h"
#include "support/quiet_debugger.h"
#include "testkit.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/interfaces/zelto_system_listeners.h"
#include "zelto_system/runtime/cursor_control_storage.h"
#include "zelto_system/runtime/cursor_documents.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/execution_history.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/graph_load_context.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/values/transfer_interfaces.h"

namespace
{

using graphdef_testing::CDocument;
using graphkit::Code;
using graphkit::Double;
using graphkit::GraphBuilder;
using graphkit::Int;
using graphkit::Null;
using graphkit::Table;
using graphkit::Text;

// The instances report this clock scope, StepTo runs frames for it and the tests count sleeping
// cursors in it. All three must use the same symbol, or the waits would never come due in the
// frames the tests run.
const ZeltoSymbol_t kClock( "TestClock_ExplicitStepped" );

// An instance of the base domain on a clock the test steps.
class SteppedInstance final : public CBaseZeltoGraphInstance
{
public:
	// Has to equal the domain WaitingGraph is built with: a document whose graph belongs to
	// another domain is refused on restore.
	const char *GetDomainName() const override { return "BaseDomain"; }
	// Reads the time through the pointer on each call, so moving the fixture's m_flTime moves
	// every instance at once. The pointer is not checked, so it must be set before anything asks
	// for the time; NewInstance does that.
	void GetTime( float &flTime, ZeltoSymbol_t &clockScope ) const override
	{
		flTime = *m_pflTime;
		clockScope = kClock;
	}
	const float *m_pflTime = nullptr;
};

// The trace of an instance: at each run's end the cursor and the value it returned, and each error reported.
class TraceRecorder final : public testkit::QuietDebugger
{
public:
	// Writes lines such as "cursor 1 waits" or "cursor 1 ends -> 15"; the value is added only when
	// the active frame's return value is an integer. Instance ids are left out, so traces of two
	// different instances can be compared as they are.
	void OnRunEnd( CZeltoExecCursor *pCursor ) override
	{
		const CZeltoVariant &value = pCursor->GetActiveFrame().GetReturnValue();
		std::string text = "cursor " + std::to_string( pCursor->GetCursorID() ) + ( pCursor->IsYielded() ? " waits" : " ends" );
		if ( value.GetValueType() == ZVAL_INT )
			text += " -> " + std::to_string( *static_cast<const int32_t *>( value.GetDataPointer() ) );
		m_Lines->push_back( text );
	}
	void OnLogError( CZeltoExecCursor *pCursor, const char *pszText ) override
	{
		m_Lines->push_back( "cursor " + std::to_string( pCursor->GetCursorID() ) + " error " + pszText );
	}
	// The list belongs to the fixture and must be set before the first callback, since both
	// callbacks write through it unchecked.
	std::vector<std::string> *m_Lines = nullptr;
};

// Collects the node ids of cursors a restore had to give up, in the order they are reported.
class ReloadListener final : public IZeltoReloadListener
{
public:
	void OnBeforeDefinitionSwap( const CStrongHandle & ) override {}
	void OnFailedToRestoreYieldedCursor( CBaseZeltoGraphInstance *, int32_t nNodeID ) override { m_FailedNodes.push_back( nNodeID ); }
	std::vector<int32_t> m_FailedNodes;
};

// Builds the parameter map of an invoke binding. Each input pairs a parameter name with the index
// of the register that holds its value, as in flDurationSec with register d; the other two tables
// stay empty because the wait uses neither.
graphkit::Doc Map( std::vector<std::pair<std::string, graphkit::Doc>> inputs )
{
	return Table( { { "m_Inparams", Table( inputs ) }, { "m_InparamsWhichCanBeMoved", Table( {} ) }, { "m_Outparams", Table( {} ) } } );
}

// The node id written here has to match the node of the instruction that invokes the cell, so
// WaitingGraph passes the same GraphNodes field to both. The resume argument is where a cursor
// continues once its wait is over.
graphkit::Doc WaitCell( int nNode, graphkit::Doc resume )
{
	return Table( { { "_class", Text( "CZeltoCell_Inflow_Wait" ) }, { "m_nEditorNodeID", Int( nNode ) }, { "m_WakeResume", resume } } );
}

// Chunk and instruction are zero-based: ( 0, 3 ) is the fourth instruction of chunk 0, the one
// right after its wait.
graphkit::Doc ResumeAt( int c, int i ) { return Table( { { "m_nDestChunk", Int( c ) }, { "m_nInstruction", Int( i ) } } ); }

// The node ids that saved frames are matched by. Changing one gives the same code under other node
// ids, which is how a test imitates a recompiled graph.
struct GraphNodes
{
	int m_nWaitNode = 2;      // the wait of chunk 0
	int m_nInnerWaitNode = 9; // the wait of the called chunk 2
	int m_nCallNode = 6;      // the call of chunk 1
};

// Chunk 0: k := 10, d := 2, Wait( d ) at node 2, then t := 5, s := k + t, return s.
// Chunk 1: m := 100, call chunk 2 at node 6, then q := m + m, return q.
// Chunk 2: e := 4, Wait( e ) at node 9 (its resume leads nowhere: back after the call), return.
GraphBuilder WaitingGraph( const GraphNodes &nodes = {} )
{
	GraphBuilder graph( "BaseDomain" );
	{
		graphkit::ChunkBuilder &chunk = graph.AddChunk();
		const int k = chunk.AddRegister( "ZVAL_INT", "k" ), d = chunk.AddRegister( "ZVAL_FLOAT", "d" );
		const int t = chunk.AddRegister( "ZVAL_INT", "t" ), s = chunk.AddRegister( "ZVAL_INT", "s" );
		// The range runs from the instruction that writes the register to the last one that reads
		// it. It decides what a saved frame carries: at the wait (I2) k with 0 to 4 and d with 1
		// to 2 are inside their ranges, while t with 3 to 4 and s with 4 to 5 are not.
		chunk.SetRegisterUse( k, 0, 4 );
		chunk.SetRegisterUse( d, 1, 2 );
		chunk.SetRegisterUse( t, 3, 4 );
		chunk.SetRegisterUse( s, 4, 5 );
		chunk.Add( Code::GET_CONST ).R0( k ).Const( graph.AddConstant( "ZVAL_INT", Int( 10 ) ) ).Node( 1 );
		chunk.Add( Code::GET_CONST ).R0( d ).Const( graph.AddConstant( "ZVAL_FLOAT", Double( 2.0 ) ) ).Node( 1 );
		// The numbers 0, 0, 2 are the cell's index, the chunk and the instruction of this invoke;
		// they must follow the order in which cells and instructions are added. The wait in chunk
		// 2 has 1, 2, 1 for the same reason.
		chunk.Add( Code::CELL_INVOKE ).Invoke( graph.AddInvokeBinding( "CZeltoCell_Inflow_Wait::Wait", 0, 0, 2, Map( { { "flDurationSec", Int( d ) } } ) ) ).Node( nodes.m_nWaitNode );
		chunk.Add( Code::GET_CONST ).R0( t ).Const( graph.AddConstant( "ZVAL_INT", Int( 5 ) ) ).Node( 3 );
		chunk.Add( Code::ADD ).R0( s ).R1( k ).R2( t ).Node( 3 );
		chunk.Add( Code::RETURN_VALUE ).R0( s ).Node( 4 );
		// Resumes at I3, just past the wait, so k must survive the wait for I4 to compute 10 + 5 =
		// 15.
		graph.AddCell( WaitCell( nodes.m_nWaitNode, ResumeAt( 0, 3 ) ) );
	}
	{
		graphkit::ChunkBuilder &chunk = graph.AddChunk();
		const int m = chunk.AddRegister( "ZVAL_INT", "m" ), q = chunk.AddRegister( "ZVAL_INT", "q" );
		// The call sits at I1, between the write of m at I0 and its read at I2, so m is live in
		// the caller frame while the called chunk waits. After the call, q = 100 + 100 = 200.
		chunk.SetRegisterUse( m, 0, 2 );
		chunk.SetRegisterUse( q, 2, 3 );
		chunk.Add( Code::GET_CONST ).R0( m ).Const( graph.AddConstant( "ZVAL_INT", Int( 100 ) ) ).Node( 5 );
		chunk.Add( Code::ZELTO_CALL_SYNC ).Chunk( 2 ).Dest( 0 ).CallInfo( graph.AddCallInfo( nodes.m_nCallNode, 20, 1, 1 ) ).Node( nodes.m_nCallNode );
		chunk.Add( Code::ADD ).R0( q ).R1( m ).R2( m ).Node( 7 );
		chunk.Add( Code::RETURN_VALUE ).R0( q ).Node( 7 );
	}
	{
		graphkit::ChunkBuilder &chunk = graph.AddChunk();
		const int e = chunk.AddRegister( "ZVAL_FLOAT", "e" );
		chunk.SetRegisterUse( e, 0, 1 );
		chunk.Add( Code::GET_CONST ).R0( e ).Const( graph.AddConstant( "ZVAL_FLOAT", Double( 4.0 ) ) ).Node( 8 );
		chunk.Add( Code::CELL_INVOKE ).Invoke( graph.AddInvokeBinding( "CZeltoCell_Inflow_Wait::Wait", 1, 2, 1, Map( { { "flDurationSec", Int( e ) } } ) ) ).Node( nodes.m_nInnerWaitNode );
		chunk.Add( Code::RETURN_VOID ).Node( 10 );
		// With chunk and instruction at -1 there is nothing left to run in this chunk, so the
		// cursor goes back to its caller at I2 of chunk 1. A cursor that has no caller frame ends
		// instead.
		graph.AddCell( WaitCell( nodes.m_nInnerWaitNode, Table( { { "m_nDestChunk", Int( -1 ) }, { "m_nInstruction", Int( -1 ) } } ) ) );
	}
	return graph;
}

// Gives the text form of a document so that two of them can be compared whole. A failed save is
// recorded as a test failure with its message, and whatever text there is gets returned.
std::string TextOf( const Orvane3 *pNode )
{
	CBufferString text;
	CBufferString error;
	EXPECT_TRUE( SaveOV3Text_NoHeader( pNode, &text, &error ) ) << error.Get();
	return text.Get();
}

// A null node gives null, so lookups can be nested without a check at each level. The value read
// at the end of such a chain still needs a member that exists.
Orvane3 *Member( Orvane3 *pNode, const char *pszName ) { return pNode ? pNode->FindMember( COV3MemberName::FromText( pszName ) ) : nullptr; }

class SavedInstances : public ::testing::Test
{
protected:
	void SetUp() override { CZeltoDomainScopeLoader::GetRegistrationListHead()->EnsureMapsBuilt(); }
	// Destroys the instances while the recorder and the trace they report to are still alive. Left
	// to the member destructors, the instances would go after both, because they are declared
	// before them.
	void TearDown() override { m_Instances.clear(); }

	CZeltoSystem &System() { return *m_Kit.System(); }

	// The name matters beyond this call: a saved document refers to its graph by it, so a restore
	// finds the graph only if it was loaded under that name. A failed load is recorded as a test
	// failure and returns null.
	ResourceBinding_t *Load( const GraphBuilder &graph, const char *pszName )
	{
		std::string error;
		ResourceBinding_t *pBinding = m_Kit.LoadResource( graph, pszName, &error );
		EXPECT_NE( pBinding, nullptr ) << error;
		return pBinding;
	}

	// Makes an instance with its clock and debugger but no graph: Create or Restore has to
	// initialise it. The reference stays valid while the vector grows, since the vector holds
	// pointers, and ends with Destroy or TearDown. All instances write to the one trace.
	SteppedInstance &NewInstance()
	{
		m_Instances.push_back( std::make_unique<SteppedInstance>() );
		SteppedInstance &instance = *m_Instances.back();
		instance.m_pflTime = &m_flTime;
		instance.SetDebugger( &m_Recorder );
		m_Recorder.m_Lines = &m_Trace;
		return instance;
	}

	// Initialises a new instance on the graph through an empty load context, so it starts with no
	// cursors and with default variables.
	SteppedInstance &Create( ResourceBinding_t *pBinding )
	{
		SteppedInstance &instance = NewInstance();
		CZeltoGraphLoadContext context;
		EXPECT_TRUE( System().RestoreGraphInstance( &instance, CStrongHandle( pBinding ), &context ) );
		return instance;
	}

	// Looks the instance up by address and erases its owner, which runs its destructor; the
	// caller's reference dangles from then on. An instance the fixture doesn't hold is left alone.
	void Destroy( CBaseZeltoGraphInstance &instance )
	{
		for ( auto it = m_Instances.begin(); it != m_Instances.end(); ++it )
		{
			if ( it->get() == &instance )
			{
				m_Instances.erase( it );
				return;
			}
		}
	}

	// The cursor runs inside this call up to its first wait, so tests can read its yield record
	// straight afterwards without stepping a frame.
	ZeltoCursorHandle_t Start( SteppedInstance &instance, int nChunk )
	{
		return instance.RunNewCursor( nChunk, nullptr, instance.CreateCursor( nullptr ) );
	}

	// Saves with the module's no-op interfaces; the context must stay clean.
	void Save( const CBaseZeltoGraphInstance &instance, CDocument &document ) { observed_graphs::SaveWithNoOpInterfaces( instance, document ); }

	// Restores a fresh instance from the document; the errors of the load (empty when none).
	std::string Restore( SteppedInstance &instance, Orvane3 *pDocument, IZeltoReloadListener *pListener = nullptr )
	{
		COV3TransferLoadContext context;
		CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
		context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), interfaces.ResourceLoadInterface() );
		if ( pListener )
			context.AddTransferInterface( ZeltoReloadListenerInterfaceKey(), pListener );
		context.PushNode( pDocument );
		instance.LoadInstanceState( context, false );
		context.PopNode();
		// The load registers its own error reporter in this context for as long as it runs. An
		// entry left behind would point to an object that no longer exists.
		EXPECT_EQ( context.GetTransferInterface( OV3_MEMBER_NAME( ZELTO_GRAPH_LOAD_ERROR_REPORTER_INTERFACE ), true ), nullptr )
			<< "the graph load context of the load is gone, and so is its registration";
		return context.GetErrorString();
	}

	// Steps the clock to each time and runs a frame there, tracing its work.
	void StepTo( std::initializer_list<float> times )
	{
		for ( float flTime : times )
		{
			m_flTime = flTime;
			m_Trace.push_back( "t=" + std::to_string( int( flTime ) ) + " work " + std::to_string( System().RunFrame( kClock ) ) );
		}
	}

	// Declared first and therefore destroyed last, so the system outlives the other members.
	graphkit::GraphKit m_Kit;
	float m_flTime = 1.0f;
	std::vector<std::unique_ptr<SteppedInstance>> m_Instances;
	std::vector<std::string> m_Trace;
	TraceRecorder m_Recorder;
};

// Three cursors: A and A' wait in chunk 0 (A' started later, so it wakes later), B waits inside the chunk its frame
// called, and B observes A.
struct Scenario
{
	ZeltoCursorHandle_t a, a2, b;
};

// flTime has to be the variable the instance reads its clock from. The ids follow the order of the
// starts: A is 1, B is 2 and A' is 3. A wakes at 1 + 2 = 3, A' at 1.5 + 2 = 3.5 and B at 1 + 4 =
// 5.
Scenario StartScenario( SavedInstances &, SteppedInstance &instance, float &flTime, std::function<ZeltoCursorHandle_t( int )> start )
{
	Scenario s;
	flTime = 1.0f;
	s.a = start( 0 );
	s.b = start( 1 );
	flTime = 1.5f;
	s.a2 = start( 0 );
	// The first argument is the observed cursor and the second its observer, so A's control
	// storage holds the handle of B.
	CZeltoExecCursor::RegisterObserver( *s.a.GetCursor(), *s.b.GetCursor() );
	return s;
}

TEST_F( SavedInstances, ARestoredInstanceGoesOnExactlyAsTheOriginal )
{
	ResourceBinding_t *pBinding = Load( WaitingGraph(), "waits.vzelto" );
	// StartScenario is a free function and Start a protected member of the fixture, so the test
	// hands it a closure bound to one instance.
	auto start = [ this ]( SteppedInstance &instance ) { return [ this, &instance ]( int c ) { return Start( instance, c ); }; };

	// The original, never saved.
	SteppedInstance &original = Create( pBinding );
	const uint32_t nOriginalID = original.GetInstanceID();
	StartScenario( *this, original, m_flTime, start( original ) );
	// The times fall before, on and between the wake times: nothing is due at 2 or 3.4, A is due
	// at 3, A' at 3.5 and B at 5, and 6 shows that nothing is left over.
	StepTo( { 2.0f, 3.0f, 3.4f, 3.5f, 5.0f, 6.0f } );
	// A copy, because the trace is cleared before the second run.
	const std::vector<std::string> expected = m_Trace;
	ASSERT_EQ( original.m_YieldedCursors.Count(), 0 );
	EXPECT_NE( std::find( expected.begin(), expected.end(), "cursor 2 ends -> 200" ), expected.end() ) << "B went on after its call";
	Destroy( original );
	m_Trace.clear();

	// The same, saved at t=2 and restored on a fresh instance; the saved one goes away first.
	SteppedInstance &saved = Create( pBinding );
	StartScenario( *this, saved, m_flTime, start( saved ) );
	StepTo( { 2.0f } );
	const uint32_t nSavedID = saved.GetInstanceID();
	const int nHistoryEntries = saved.GetExecutionHistory()->m_vecHistory.Count();
	ASSERT_GT( nHistoryEntries, 0 ) << "a debugger is attached: the run records its history";
	CDocument document;
	Save( saved, document );
	// Its id is free again only after this, so the restored instance can register under the same
	// one. The count below shows that the sleeping cursors left the wake list with their instance.
	Destroy( saved );
	EXPECT_EQ( System().CountAutoWakeCursorsInClockScope( kClock ), 0u );

	SteppedInstance &restored = NewInstance();
	EXPECT_EQ( Restore( restored, document.Root() ), "" );
	EXPECT_EQ( restored.GetInstanceID(), nSavedID );
	EXPECT_EQ( System().GetGraphInstanceByID( nSavedID ), &restored );
	ASSERT_EQ( restored.m_YieldedCursors.Count(), 3 );
	// The restore has to put the cursors back into the wake list as well as into the instance;
	// otherwise they would be present but never woken.
	EXPECT_EQ( System().CountAutoWakeCursorsInClockScope( kClock ), 3u );
	EXPECT_EQ( restored.GetExecutionHistory()->m_vecHistory.Count(), nHistoryEntries ) << "the history travels with the instance";
	EXPECT_EQ( restored.GetExecutionHistory()->m_nInstanceID, nSavedID );

	CDocument again;
	Save( restored, again );
	// Comparing the whole text also catches a member that loading drops or alters without any
	// effect on the trace.
	EXPECT_EQ( TextOf( again.Root() ), TextOf( document.Root() ) ) << "save, load, save gives the same document";

	// Goes on from 3 because the step to 2 ran before the save. The trace was not cleared in
	// between, so it must now match the original's from its first line, and the save and restore
	// themselves must have added none.
	StepTo( { 3.0f, 3.4f, 3.5f, 5.0f, 6.0f } );
	EXPECT_EQ( m_Trace, expected ) << "the same trace, the part before the save included";
	EXPECT_NE( nOriginalID, nSavedID );
	EXPECT_EQ( restored.m_YieldedCursors.Count(), 0 );
}

TEST_F( SavedInstances, FramesAreNamedByNodeAndPortAndCarryOnlyLiveRegisters )
{
	ResourceBinding_t *pBinding = Load( WaitingGraph(), "frames.vzelto" );
	SteppedInstance &instance = Create( pBinding );
	const ZeltoCursorHandle_t a = Start( instance, 0 );
	const ZeltoCursorHandle_t b = Start( instance, 1 );
	// SoftCancel has an enumerator and 7 has none, so the two cursors cover both written forms: a
	// name and a plain integer. The values are set directly in the yield record, so no cancel is
	// carried out.
	a.GetCursor()->GetYieldRecord()->m_nRequestedCancel = int32_t( ZeltoCursorCancelPriority_t::SoftCancel );
	b.GetCursor()->GetYieldRecord()->m_nRequestedCancel = 7;
	CDocument document;
	Save( instance, document );

	Orvane3 *pCursors = Member( document.Root(), "cursors" );
	ASSERT_TRUE( pCursors && pCursors->IsArray() && pCursors->GetArrayCount() == 2 );
	Orvane3 *pA = pCursors->GetArrayElement( 0 );
	Orvane3 *pActive = Member( pA, "active_frame" );
	EXPECT_EQ( Member( pActive, "node_id" )->GetInt(), 2 );
	EXPECT_EQ( std::string( Member( pActive, "port_name" )->GetString() ), "CZeltoCell_Inflow_Wait::Wait" );
	EXPECT_EQ( std::string( Member( pActive, "requested_cancel" )->GetString() ), "SoftCancel" );
	EXPECT_EQ( Member( pActive, "yield_token" )->GetInt(), a.m_nYieldToken );
	EXPECT_NE( Member( Member( pActive, "cell_info" ), "state" ), nullptr ) << "per-cursor cell state lives under \"state\"";
	// At the wait (I2): k (written at I0, read at I4) and d (written at I1, read at I2) are live; t and s are not
	// written yet.
	Orvane3 *pRegisters = Member( pActive, "registers" );
	ASSERT_NE( pRegisters, nullptr );
	EXPECT_EQ( pRegisters->GetMemberCount(), 2 );
	EXPECT_EQ( Member( pRegisters, "k" )->GetInt(), 10 );
	EXPECT_NE( Member( pRegisters, "d" ), nullptr );
	EXPECT_EQ( Member( pA, "control_storage" ), nullptr ) << "no control storage, no member";
	// A was started directly in chunk 0 and has no caller: the stack is an empty array, where the
	// control storage is left out altogether.
	EXPECT_EQ( Member( pA, "stack" )->GetArrayCount(), 0 );

	Orvane3 *pB = pCursors->GetArrayElement( 1 );
	EXPECT_EQ( Member( Member( pB, "active_frame" ), "requested_cancel" )->GetInt(), 7 ) << "no enumerator: the integer";
	// B waits in chunk 2, so that is its active frame, and the stack holds the frame of chunk 1,
	// standing at its call.
	Orvane3 *pStack = Member( pB, "stack" );
	ASSERT_EQ( pStack->GetArrayCount(), 1 );
	EXPECT_EQ( Member( pStack->GetArrayElement( 0 ), "node_id" )->GetInt(), 6 );
	EXPECT_EQ( Member( Member( pStack->GetArrayElement( 0 ), "registers" ), "m" )->GetInt(), 100 );
	EXPECT_EQ( Member( Member( pB, "system_state" ), "bInAutoWakeList" )->GetBool(), true );

	// Read back: the enumerator name gives its value, the integer stays; the caller frame and its registers return.
	Destroy( instance );
	SteppedInstance &restored = NewInstance();
	EXPECT_EQ( Restore( restored, document.Root() ), "" );
	ASSERT_EQ( restored.m_YieldedCursors.Count(), 2 );
	CZeltoExecCursor *pRestoredA = restored.m_YieldedCursors[ 0 ];
	CZeltoExecCursor *pRestoredB = restored.m_YieldedCursors[ 1 ];
	EXPECT_EQ( pRestoredA->GetYieldRecord()->m_nRequestedCancel, 2 );
	EXPECT_EQ( pRestoredB->GetYieldRecord()->m_nRequestedCancel, 7 );
	// The handle was taken before the save, so its equality shows that the cursor id and the yield
	// token both came back unchanged.
	EXPECT_EQ( ZeltoCursorHandle_t::FromCursor( pRestoredA ), a ) << "the saved yield token: saved handles resolve";
	EXPECT_EQ( pRestoredA->GetActiveFrame().GetInstructionIndex(), 2 );
	EXPECT_EQ( pRestoredA->GetControlStorage(), nullptr );
	ASSERT_EQ( pRestoredB->GetCallerFrameCount(), 1 );
	EXPECT_EQ( pRestoredB->GetCallerFrame( 0 ).GetChunkIndex(), 1 );
	// The document names the caller by its node, 6, and the restore turns that back into I1 of
	// chunk 1, the call instruction.
	EXPECT_EQ( pRestoredB->GetCallerFrame( 0 ).GetInstructionIndex(), 1 );
	// Register 0 of chunk 1 is m, the first register added there.
	EXPECT_EQ( *static_cast<const int32_t *>( pRestoredB->GetCallerFrame( 0 ).GetRegisterAddress( 0 ) ), 100 );
}

// Sets the text of a document's "m_hDef" (a recompiled graph under another name).
void SetDefinition( Orvane3 *pDocument, const char *pszName ) { Member( pDocument, "m_hDef" )->SetStringWithSubtype( pszName, OV3_SUBTYPE_STRING_RESOURCE ); }

TEST_F( SavedInstances, ACursorWhoseNodeIsGoneIsNotRestoredAndALostCallDropsTheFramesOutsideIt )
{
	ResourceBinding_t *pBinding = Load( WaitingGraph(), "before.vzelto" );
	// Recompiled: the wait of chunk 0 is node 12 now, and the call of chunk 1 node 16.
	GraphNodes renumbered;
	// Node 9, the wait in chunk 2, keeps its number. Cursor A loses the node it waits at, while B
	// keeps its own and loses only the call outside it.
	renumbered.m_nWaitNode = 12;
	renumbered.m_nCallNode = 16;
	Load( WaitingGraph( renumbered ), "after.vzelto" );

	SteppedInstance &instance = Create( pBinding );
	Start( instance, 0 );
	const ZeltoCursorHandle_t b = Start( instance, 1 );
	CDocument document;
	Save( instance, document );
	Destroy( instance );
	SetDefinition( document.Root(), "after.vzelto" );

	testkit::LogCapture log;
	ReloadListener listener;
	SteppedInstance &restored = NewInstance();
	EXPECT_EQ( Restore( restored, document.Root(), &listener ), "" );
	EXPECT_TRUE( log.Contains( "WARNING: Zelto failed to restore yielded cursor - no yielding cell or landing pad (2:CZeltoCell_Inflow_Wait::Wait)" ) )
		<< log.AllText();
	// Only the lost wait is reported to the listener; B's dropped caller frame, node 6, is not a
	// failed cursor.
	EXPECT_EQ( listener.m_FailedNodes, std::vector<int32_t>{ 2 } );
	ASSERT_EQ( restored.m_YieldedCursors.Count(), 1 ) << "the cursor whose cell is still there";
	CZeltoExecCursor *pB = restored.m_YieldedCursors[ 0 ];
	EXPECT_EQ( ZeltoCursorHandle_t::FromCursor( pB ), b );
	EXPECT_EQ( pB->GetCallerFrameCount(), 0 ) << "its call is gone: it leaves from the frame it waits in";
	EXPECT_EQ( System().CountAutoWakeCursorsInClockScope( kClock ), 1u );

	m_Trace.clear();
	// B started at 1 and waits 4, so it is due at 5. Its resume leads nowhere and the caller that
	// would have returned 200 is gone, so no run takes place and the trace holds only the line of
	// the frame.
	StepTo( { 5.0f } );
	EXPECT_EQ( m_Trace, ( std::vector<std::string>{ "t=5 work 2" } ) ) << "woken and resumed nowhere: with no caller it simply ends";
	EXPECT_EQ( restored.m_YieldedCursors.Count(), 0 );
}

TEST_F( SavedInstances, AResumePointFromADocumentOutsideTheGraphFailsTheCursorWithAReport )
{
	ResourceBinding_t *pBinding = Load( WaitingGraph(), "resume.vzelto" );
	SteppedInstance &instance = Create( pBinding );
	const ZeltoCursorHandle_t a = Start( instance, 0 );
	CZelto_OutflowConnection target;
	target.m_nDestChunk = 0;
	target.m_nInstruction = 3;
	// Queues a resume at I3 of chunk 0 without running it, so the save finds it as a pending event
	// of the cursor.
	a.GetCursor()->ScheduleResume( ZeltoCursorExecResult_t::Succeeded, target, nullptr );
	CDocument document;
	Save( instance, document );
	Destroy( instance );

	Orvane3 *pEvents = Member( Member( Member( document.Root(), "cursors" )->GetArrayElement( 0 ), "system_state" ), "pending_events" );
	ASSERT_TRUE( pEvents && pEvents->GetArrayCount() == 1 );
	Orvane3 *pEvent = pEvents->GetArrayElement( 0 );
	EXPECT_EQ( std::string( Member( pEvent, "_class" )->GetString() ), "ZeltoSystemEventYieldResume_t" );
	// The graph has chunks 0 to 2, so 42 is outside it. The instruction stays 3, which gives the
	// C42:I3 of the expected error.
	Member( Member( pEvent, "m_ResumePoint" ), "m_nDestChunk" )->SetInt32( 42 );

	SteppedInstance &restored = NewInstance();
	// The restore accepts the resume point without an error; its range is checked when the cursor
	// is about to run there.
	EXPECT_EQ( Restore( restored, document.Root() ), "" );
	ASSERT_EQ( restored.m_YieldedCursors.Count(), 1 );
	m_Trace.clear();
	// The clock stays at the start time, well before the wait is due at 3, so it is the restored
	// event that makes the cursor run.
	StepTo( { 1.0f } );
	EXPECT_EQ( m_Trace, ( std::vector<std::string>{ "cursor 1 error Cursor position C42:I3 lies outside the graph's code", "cursor 1 ends", "t=1 work 1" } ) );
	EXPECT_EQ( restored.m_YieldedCursors.Count(), 0 );
}

TEST_F( SavedInstances, RestoredIdsAndTokensAreNeverHandedOutAgain )
{
	ResourceBinding_t *pBinding = Load( WaitingGraph(), "counters.vzelto" );
	SteppedInstance &instance = Create( pBinding );
	Start( instance, 0 );
	CDocument document;
	Save( instance, document );
	Destroy( instance );
	Orvane3 *pCursor = Member( document.Root(), "cursors" )->GetArrayElement( 0 );
	// Set far above the tokens handed out so far, so a fresh token can exceed it only if the
	// restore raised the counter.
	const int32_t nToken = ZeltoPeekNextYieldToken() + 1000;
	Member( Member( pCursor, "active_frame" ), "yield_token" )->SetInt32( nToken );
	Member( pCursor, "cursor_id" )->SetInt32( 50 );
	// Deliberately lower than the cursor id of 50. The restored counter must be the larger of 3
	// and 50 + 1, which is 51; taking the document's 3 would in time hand out 50 a second time.
	Member( document.Root(), "next_cursor_id" )->SetInt32( 3 );
	Member( Member( document.Root(), "self_handle" ), "m_nGraphID" )->SetUInt64( 900, OV3_SUBTYPE_UINT32 );

	SteppedInstance &restored = NewInstance();
	EXPECT_EQ( Restore( restored, document.Root() ), "" );
	EXPECT_EQ( restored.GetInstanceID(), 900u );
	EXPECT_EQ( restored.m_nNextCursorID, 51u ) << "past the restored cursor's id";
	const ZeltoCursorHandle_t fresh = Start( restored, 0 );
	EXPECT_EQ( fresh.m_nCursorID, 51 );
	EXPECT_GT( uint32_t( fresh.m_nYieldToken ), uint32_t( nToken ) ) << "past the restored token";
	EXPECT_GT( System().AllocateGraphInstanceID(), 900u ) << "past the restored instance id";
}

TEST_F( SavedInstances, InstanceIdsOfDocumentsMeetTheRegistryRules )
{
	ResourceBinding_t *pBinding = Load( WaitingGraph(), "ids.vzelto" );
	SteppedInstance &live = Create( pBinding );
	CDocument document;
	Save( live, document );
	EXPECT_EQ( Member( document.Root(), "cursors" )->IsNull(), true ) << "no yielded cursor: null";
	EXPECT_EQ( Member( document.Root(), "observable_listeners" )->GetArrayCount(), 0 );

	// The same id while the saved instance lives: told, and the duplicate's end leaves the live one registered.
	{
		testkit::LogCapture log;
		SteppedInstance &duplicate = NewInstance();
		EXPECT_EQ( Restore( duplicate, document.Root() ), "" );
		EXPECT_TRUE( log.Contains( "is taken by another instance" ) ) << log.AllText();
		// The duplicate carries the live instance's id, so removing the registration by id alone
		// would take away the entry of the live one.
		Destroy( duplicate );
		EXPECT_EQ( System().GetGraphInstanceByID( live.GetInstanceID() ), &live );
	}
	// A live instance loading another's document answers to the document's id alone.
	{
		// Already registered under an id of its own, so the load has to remove that entry before
		// it takes on 555; otherwise the registry would find one instance under two ids.
		SteppedInstance &other = Create( pBinding );
		const uint32_t nOldID = other.GetInstanceID();
		Member( Member( document.Root(), "self_handle" ), "m_nGraphID" )->SetUInt64( 555, OV3_SUBTYPE_UINT32 );
		EXPECT_EQ( Restore( other, document.Root() ), "" );
		EXPECT_EQ( other.GetInstanceID(), 555u );
		EXPECT_EQ( System().GetGraphInstanceByID( 555 ), &other );
		EXPECT_EQ( System().GetGraphInstanceByID( nOldID ), nullptr );
		Destroy( other );
		EXPECT_EQ( System().GetGraphInstanceByID( 555 ), nullptr );
	}
	// An id of 0 names no instance: the restored one takes a new id.
	Member( Member( document.Root(), "self_handle" ), "m_nGraphID" )->SetUInt64( 0, OV3_SUBTYPE_UINT32 );
	SteppedInstance &renumbered = NewInstance();
	// The document's cursor list is null here, which is a valid state, so the load reports no
	// error.
	EXPECT_EQ( Restore( renumbered, document.Root() ), "" );
	EXPECT_NE( renumbered.GetInstanceID(), 0u );
	EXPECT_NE( renumbered.GetInstanceID(), live.GetInstanceID() );
	EXPECT_EQ( System().GetGraphInstanceByID( renumbered.GetInstanceID() ), &renumbered );
}

TEST_F( SavedInstances, ADocumentThatCannotBeRestoredIsReportedAndBuildsNothing )
{
	Load( WaitingGraph(), "bad.vzelto" );
	GraphBuilder other( "OtherDomain" );
	other.AddChunk().Add( Code::RETURN_VOID );
	// Loaded under the name the second case uses, so that case fails on the domain and not on a
	// graph that can't be found.
	Load( other, "other.vzelto" );
	struct Case
	{
		const char *m_pWhat;
		graphkit::Doc m_Document;
		// A part of the error text that has to appear, not the whole message.
		const char *m_pError;
	} cases[] = {
		{ "no definition", Table( { { "self_handle", Table( { { "m_nGraphID", Int( 77 ) } } ) } } ), "no loaded definition" },
		{ "a definition of another domain", Table( { { "m_hDef", Text( "other.vzelto" ) }, { "self_handle", Table( { { "m_nGraphID", Int( 77 ) } } ) } } ),
			"no loaded definition of domain 'BaseDomain'" },
		{ "not a table", Int( 3 ), "not a table" },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pWhat );
		CDocument document( c.m_Document );
		SteppedInstance &instance = NewInstance();
		const std::string errors = Restore( instance, document.Root() );
		EXPECT_NE( errors.find( c.m_pError ), std::string::npos ) << errors;
		// A refused document must leave no trace in the system: the instance stays uninitialised
		// and id 77, which two of the cases carry, finds nothing.
		EXPECT_FALSE( instance.IsInitialized() );
		EXPECT_FALSE( instance.IsRegisteredWithSystem() );
		EXPECT_EQ( System().GetGraphInstanceByID( 77 ), nullptr );
		Destroy( instance );
	}
}

// Reads in binary mode so that line ends are kept, since the callers compare exact text. A file
// that can't be opened gives an empty string, which then fails the comparison or the load.
std::string ReadFile( const std::string &path )
{
	std::ifstream file( path, std::ios::binary );
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

// The fixtures come from the graph these tests build: a graph changed here must be saved there again.
TEST( SavedInstanceFixtures, HoldTheGraphTheTestsBuild )
{
	EXPECT_EQ( ReadFile( ZELTO_TEST_DATA_DIR "/saved_instances/waits.vzelto" ), WaitingGraph().DocumentText() );
}

// The document was saved by another process (the fixture: the scenario above at t=2); restored in a fresh module it
// goes on as the original did there, and saves again into the same document.
TEST_F( SavedInstances, ADocumentOfAnotherProcessRestoresInAFreshModule )
{
	// Without a process of its own the test ends here and checks nothing.
	if ( !testkit::InFreshProcess() )
		return;
	// The name is the one the saved document refers to, folder included; the returned binding
	// isn't needed because the restore finds the graph by name.
	Load( WaitingGraph(), "saved_instances/waits.vzelto" );
	const std::string text = ReadFile( ZELTO_TEST_DATA_DIR "/saved_instances/waits_saved_at_2.ov3" );
	CUtlBuffer buffer;
	buffer.Put( text.data(), int( text.size() ) );
	CDocument document;
	CBufferString error;
	ASSERT_TRUE( LoadOV3( document.Arena(), &error, buffer, &OV3_FORMAT_GENERIC, "waits_saved_at_2.ov3", 0 ) ) << error.Get();

	// The fixture's clock starts at 1, so it is moved to the time of the save before the instance
	// is restored.
	m_flTime = 2.0f;
	SteppedInstance &restored = NewInstance();
	EXPECT_EQ( Restore( restored, document.Root() ), "" );
	ASSERT_EQ( restored.m_YieldedCursors.Count(), 3 );
	CDocument again;
	Save( restored, again );
	CUtlBuffer saved;
	ASSERT_TRUE( SaveOV3Text( again.Root(), OV3_FORMAT_GENERIC, &saved ) );
	// Built from the buffer's start and its length, so the comparison covers each byte of the
	// fixture.
	EXPECT_EQ( std::string( static_cast<const char *>( saved.Base() ), size_t( saved.TellPut() ) ), text );

	StepTo( { 3.0f, 3.4f, 3.5f, 5.0f, 6.0f } );
	// Cursors 1 and 3 return 10 + 5 = 15 and cursor 2 returns 100 + 100 = 200. The "t=3 work 0"
	// line is the frame at 3.4, where nothing is due.
	EXPECT_EQ( m_Trace, ( std::vector<std::string>{ "cursor 1 ends -> 15", "t=3 work 3", "t=3 work 0", "cursor 3 ends -> 15", "t=3 work 2",
							"cursor 2 ends -> 200", "t=5 work 2", "t=6 work 0" } ) );
}

// Keeps one number per cursor, saved under its name in each cursor's system state.
class NumberingListener final : public IZeltoCursorStateListener
{
public:
	const char *GetName() override { return "numbering"; }
	void SaveCursorState( CZeltoExecCursor *pCursor, COV3TransferSaveContext &context ) override
	{
		// Ten times the cursor id, so each cursor has its own value and state loaded into the
		// wrong cursor would show: cursor 2 must give "2:20".
		context.AddMemberInt32( OV3_MEMBER_NAME( "n" ), pCursor->GetCursorID() * 10 );
	}
	void LoadCursorState( CZeltoExecCursor *pCursor, COV3TransferLoadContext &context ) override
	{
		// The context stands at this listener's own node during the call. A missing member is
		// recorded as -1 so that the comparison fails visibly.
		const Orvane3 *pN = context.GetCurrentNode()->FindMember( OV3_MEMBER_NAME( "n" ) );
		m_Loaded.push_back( std::to_string( pCursor->GetCursorID() ) + ":" + std::to_string( pN ? pN->GetInt() : -1 ) );
	}
	void OnCursorDestroyed( CZeltoExecCursor * ) override {}
	std::vector<std::string> m_Loaded;
};

TEST_F( SavedInstances, VariablesTagsObserversAndListenerStateTravelWithTheInstance )
{
	GraphBuilder graph = WaitingGraph();
	graph.AddVariable( "total", "ZVAL_INT", Int( 0 ) );
	ResourceBinding_t *pBinding = Load( graph, "tags.vzelto" );
	NumberingListener listener;
	// The system keeps a pointer to this local object, so it has to be removed before the test
	// ends.
	System().AddCursorStateListener( &listener );

	SteppedInstance &instance = Create( pBinding );
	const ZeltoCursorHandle_t a = Start( instance, 0 );
	const ZeltoCursorHandle_t b = Start( instance, 1 );
	CZeltoVariant who;
	who.SetInt( 7 );
	// The two flags are that child cursors inherit the tag and that it goes when out of scope;
	// they differ so that a restore mixing them up would be noticed.
	a.GetCursor()->AddTag( "who", who, true, false );
	CZeltoExecCursor::RegisterObserver( *a.GetCursor(), *b.GetCursor() );
	CZeltoVariant total;
	total.SetInt( 42 );
	// Differs from the default of 0, so a restored 42 can only have come from the document.
	instance.SetVariable( 0, total );
	CDocument document;
	Save( instance, document );
	Destroy( instance );
	EXPECT_EQ( Member( Member( document.Root(), "instance" ), "total" )->GetInt(), 42 );

	SteppedInstance &restored = NewInstance();
	EXPECT_EQ( Restore( restored, document.Root() ), "" );
	EXPECT_EQ( listener.m_Loaded, ( std::vector<std::string>{ "1:10", "2:20" } ) );
	CZeltoVariant value;
	restored.GetVariableValue( 0, value );
	EXPECT_EQ( *static_cast<const int32_t *>( value.GetDataPointer() ), 42 );
	ASSERT_EQ( restored.m_YieldedCursors.Count(), 2 );
	CZeltoExecCursor *pA = restored.m_YieldedCursors[ 0 ];
	EXPECT_TRUE( pA->HasTag( "who", who ) );
	ASSERT_NE( pA->GetControlStorage(), nullptr );
	ASSERT_EQ( pA->GetControlStorage()->m_Tags.Count(), 1 );
	EXPECT_TRUE( pA->GetControlStorage()->m_Tags[ 0 ].m_bChildCursorsShouldInherit );
	EXPECT_FALSE( pA->GetControlStorage()->m_Tags[ 0 ].m_bRemoveWhenOutOfScope );
	EXPECT_EQ( pA->GetControlStorage()->m_Tags[ 0 ].m_nStackDepthWhenAdded, 0 );
	EXPECT_EQ( pA->GetControlStorage()->m_ObserverHandles.Count(), 1 );
	EXPECT_EQ( pA->GetControlStorage()->m_ObserverHandles[ 0 ], b ) << "the observer's handle resolves to the restored observer";
	// The handle from before the save finds the restored cursor, although the cursor it was made
	// from is gone.
	EXPECT_EQ( b.GetCursor(), restored.m_YieldedCursors[ 1 ] );

	CDocument again;
	Save( restored, again );
	// Stays registered until the second save is done, because that save writes the "numbering"
	// state too and would differ from the first without it.
	System().RemoveCursorStateListener( &listener );
	EXPECT_EQ( TextOf( again.Root() ), TextOf( document.Root() ) );
}

} // namespace
