// The system's instance registry, listeners, debugger attachment and execution contexts, with instances of a host
// domain over graphs loaded through the module.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/graph_builder.h"
#include "support/host_instance.h"
#include "testkit.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/interfaces/zelto_system_listeners.h"
#include "zelto_system/runtime/graph_instance_debugger.h"
#include "zelto_system/runtime/graph_load_context.h"
#include "zelto_system/system/zelto_system.h"

namespace
{

using graphkit::Code;
using graphkit::GraphBuilder;
using testkit::HostInstance;
using Strings = std::vector<std::string>;

// The smallest loadable graph, one chunk holding a single return. The builder is handed back
// unloaded, so a test can still add cells or variables to it, as the event and shutdown tests do.
GraphBuilder ReturnVoid( const char *pszDomain = "HostDomain" )
{
	GraphBuilder graph( pszDomain );
	graph.AddChunk().Add( Code::RETURN_VOID ).Node( 1 );
	return graph;
}

std::string ResourceName( const CStrongHandle &hDef )
{
	CResourceNameBuffer name;
	hDef.GetResourceName( name );
	return name.Get();
}

// Writes what it is told as "name: text" lines into a log it does not own. Several listeners may
// share one log, which makes the order between them testable.
class RecordingListener final : public IZeltoSystemListener
{
public:
	explicit RecordingListener( const char *pszName, bool bDebugging = false ) : m_Name( pszName ), m_bDebugging( bDebugging ) {}
	void OnGraphInstanceCreated( const CStrongHandle &hDef, CBaseZeltoGraphInstance *pInstance ) override
	{
		Note( "created " + std::to_string( pInstance->GetInstanceID() ) + " " + ResourceName( hDef ) );
	}
	void OnGraphReloaded( const CStrongHandle &, CBaseZeltoGraphInstance *const *, int32_t ) override { Note( "reloaded" ); }
	void OnGraphInstanceDestroyed( const CStrongHandle &hDef, CBaseZeltoGraphInstance *pInstance ) override
	{
		Note( "destroyed " + std::to_string( pInstance->GetInstanceID() ) + " " + ResourceName( hDef ) );
	}
	void OnBreakpointsChanged( const CStrongHandle &hResource ) override { Note( "breakpoints " + ResourceName( hResource ) ); }
	// The question is logged as well as answered, so a test can see which listeners were asked
	// before the system had its answer.
	bool RequestsDebugging() override
	{
		Note( "asked" );
		return m_bDebugging;
	}

	// Null until the test sets it. Note() uses it unchecked, so it must be set before the listener
	// is registered, and the log must outlive the registration.
	Strings *m_pLog = nullptr;

private:
	void Note( const std::string &text ) { m_pLog->push_back( m_Name + ": " + text ); }
	std::string m_Name;
	bool m_bDebugging;
};

// Logs attachment, detachment, reload and destruction with the instance's id. The log is held by
// reference and has to outlive the debugger.
class RecordingDebugger final : public IZeltoGraphInstanceDebugger
{
public:
	explicit RecordingDebugger( const char *pszName, Strings &log ) : m_Name( pszName ), m_Log( log ) {}
	void OnGraphInstanceDestroyed( CBaseZeltoGraphInstance *p ) override { Note( "destroyed", p ); }
	void OnGraphInstanceReloaded( CBaseZeltoGraphInstance *p ) override { Note( "reloaded", p ); }
	void OnAttached( CBaseZeltoGraphInstance *p ) override { Note( "attached", p ); }
	// pNext is the debugger taking over, or null when there is none. The downcast holds because
	// the debuggers attached in these tests are all of this class.
	void OnDetached( CBaseZeltoGraphInstance *p, IZeltoGraphInstanceDebugger *pNext ) override
	{
		Note( std::string( "detached for " ) + ( pNext ? static_cast<RecordingDebugger *>( pNext )->m_Name : "none" ), p );
	}
	// The callbacks from here to OnLogError leave no trace in the log, so a test can compare the
	// whole log with the attachment lines alone.
	void OnInstruction( CZeltoExecCursor *, const CZelto_InstructionDebug & ) override {}
	void OnRequirementResult( CZeltoExecCursor *, int32_t, bool ) override {}
	void OnRunEnd( CZeltoExecCursor * ) override {}
	int32_t OnBreak( CZeltoExecCursor *, int32_t, bool, const char * ) override { return -1; }
	bool ShouldBreakOnError() override { return false; }
	void OnLogWarning( CZeltoExecCursor *, const char * ) override {}
	void OnLogError( CZeltoExecCursor *, const char * ) override {}

private:
	void Note( const std::string &what, CBaseZeltoGraphInstance *p ) { m_Log.push_back( m_Name + " " + what + " " + std::to_string( p->GetInstanceID() ) ); }
	std::string m_Name;
	Strings &m_Log;
};

// The kit is a fixture member, so it outlives the locals of a test body: instances held there are
// destroyed while the system still exists.
class InstanceRegistry : public ::testing::Test
{
protected:
	CZeltoSystem &System() { return *m_Kit.System(); }

	// An initialised instance of the graph under a fresh id.
	std::unique_ptr<HostInstance> Create( ResourceBinding_t *pBinding )
	{
		// A failed restore marks the test as failed but does not stop it; the caller gets the
		// instance either way. The load context is needed for the length of the call and dies
		// here.
		auto pInstance = std::make_unique<HostInstance>();
		CZeltoGraphLoadContext context;
		EXPECT_TRUE( System().RestoreGraphInstance( pInstance.get(), CStrongHandle( pBinding ), &context ) );
		return pInstance;
	}

	graphkit::GraphKit m_Kit;
};

TEST_F( InstanceRegistry, IdsRiseRegistrationsFollowInstancesAndADuplicateNeverTakesTheOriginalsPlace )
{
	ResourceBinding_t *pBinding = m_Kit.LoadResource( ReturnVoid() );
	ASSERT_NE( pBinding, nullptr );
	// The two ids drawn here are given to no instance. That is why A and B below come out at
	// nFirst + 2 and nFirst + 3.
	const uint32_t nFirst = System().AllocateGraphInstanceID();
	EXPECT_EQ( System().AllocateGraphInstanceID(), nFirst + 1 );
	EXPECT_EQ( System().GetGraphInstanceByID( 0 ), nullptr );
	EXPECT_EQ( System().GetGraphInstanceByID( nFirst + 1000 ), nullptr );

	std::unique_ptr<HostInstance> pA = Create( pBinding );
	std::unique_ptr<HostInstance> pB = Create( pBinding );
	EXPECT_EQ( pA->GetInstanceID(), nFirst + 2 );
	EXPECT_EQ( pB->GetInstanceID(), nFirst + 3 );
	EXPECT_EQ( System().GetGraphInstanceByID( pA->GetInstanceID() ), pA.get() );
	// Taken from A's definition but used after A is destroyed; the record goes with the loaded
	// resource, not with the instance.
	ZeltoResourceRecord_t *pRecord = pA->GetGraphDef()->m_pResourceRecord;
	ASSERT_NE( pRecord, nullptr );
	EXPECT_EQ( pRecord->m_Instances.Count(), 2 );

	// A second instance under A's id (as a restored document may bring): A keeps the id, with a warning.
	HostInstance duplicate;
	{
		testkit::LogCapture log;
		// Init() takes the id directly instead of drawing one. A clash is no failure: it returns
		// true and the duplicate lives on without the place in the map.
		EXPECT_TRUE( duplicate.Init( CStrongHandle( pBinding ), nullptr, pA->GetInstanceID() ) );
		EXPECT_TRUE( log.Contains( "instance id " + std::to_string( pA->GetInstanceID() ) + " is taken by another instance" ) ) << log.AllText();
	}
	EXPECT_EQ( System().GetGraphInstanceByID( pA->GetInstanceID() ), pA.get() );
	// Removal has to check the instance and not just the id, otherwise the duplicate's shutdown
	// would take A out of the map.
	duplicate.Shutdown( false );
	EXPECT_EQ( System().GetGraphInstanceByID( pA->GetInstanceID() ), pA.get() );

	// Destroying takes the instance out of the map and its record, the others keeping their order.
	const uint32_t nA = pA->GetInstanceID();
	// C is made before A goes, so the record holds A, B, C. Closing the gap must give B, C; moving
	// the last entry into A's place would give C, B.
	std::unique_ptr<HostInstance> pC = Create( pBinding );
	pA.reset();
	EXPECT_EQ( System().GetGraphInstanceByID( nA ), nullptr );
	ASSERT_EQ( pRecord->m_Instances.Count(), 2 );
	EXPECT_EQ( pRecord->m_Instances[ 0 ], pB.get() );
	EXPECT_EQ( pRecord->m_Instances[ 1 ], pC.get() );

	// An instance coming with an id beyond the serial raises it; one with id 0 is given a new id.
	HostInstance restored;
	// With the serial at S, this instance gets S + 50 and the serial follows it. The next draw is
	// then S + 51, and the instance asking with id 0 gets S + 52.
	restored.InitWithoutGraph( System().GetInstanceSerial() + 50 );
	EXPECT_EQ( System().AllocateGraphInstanceID(), restored.GetInstanceID() + 1 );
	HostInstance unnamed;
	unnamed.InitWithoutGraph( 0 );
	EXPECT_EQ( unnamed.GetInstanceID(), restored.GetInstanceID() + 2 );
	EXPECT_EQ( System().GetGraphInstanceByID( unnamed.GetInstanceID() ), &unnamed );
	EXPECT_EQ( pRecord->m_Instances.Count(), 2 ); // instances without a graph are in no record

	// Refused without a load context or a loaded definition, and no id is spent on it.
	const uint32_t nSerial = System().GetInstanceSerial();
	HostInstance refused;
	CZeltoGraphLoadContext context;
	// Each call lacks one thing, first the context and then the definition, so each refusal has a
	// single cause.
	EXPECT_FALSE( System().RestoreGraphInstance( &refused, CStrongHandle( pBinding ), nullptr ) );
	EXPECT_FALSE( System().RestoreGraphInstance( &refused, CStrongHandle(), &context ) );
	EXPECT_EQ( System().GetInstanceSerial(), nSerial );
}

TEST_F( InstanceRegistry, ListenersHearInstancesComeAndGoInOrderAndTheDebuggerIsSwappedPolitely )
{
	ResourceBinding_t *pBinding = m_Kit.LoadResource( ReturnVoid(), "listened.vzelto" );
	ASSERT_NE( pBinding, nullptr );
	Strings log;
	RecordingListener first( "first" ), second( "second", true );
	// One log for both, so the comparisons below check the order between listeners too.
	first.m_pLog = second.m_pLog = &log;
	System().AddSystemListener( &first );
	System().AddSystemListener( &second );
	System().AddSystemListener( &first ); // twice: told twice

	std::unique_ptr<HostInstance> pInstance = Create( pBinding );
	const std::string id = std::to_string( pInstance->GetInstanceID() );
	EXPECT_EQ( log, ( Strings{ "first: created " + id + " listened.vzelto", "second: created " + id + " listened.vzelto",
						  "first: created " + id + " listened.vzelto" } ) );
	log.clear();
	// What remains is second, first. Had the later entry been removed instead, the breakpoint
	// lines below would come in the opposite order.
	System().RemoveSystemListener( &first ); // the first of the two
	// The second listener now stands at the front and says yes, which ends the asking: the log
	// shows no "first: asked".
	EXPECT_TRUE( System().AnyListenerRequestsDebugging() );
	System().NotifyBreakpointsChanged( pInstance->m_hDef );
	EXPECT_EQ( log, ( Strings{ "second: asked", "second: breakpoints listened.vzelto", "first: breakpoints listened.vzelto" } ) );

	Strings debuggerLog;
	RecordingDebugger one( "one", debuggerLog ), two( "two", debuggerLog );
	// On the swap the old debugger hears of its successor before the successor is attached. The
	// one attached at the end is told of the destruction.
	System().SetGraphInstanceDebugger( pInstance.get(), &one );
	System().SetGraphInstanceDebugger( pInstance.get(), &two );
	log.clear();
	// The listeners build their lines from the instance's id and its definition's name, so they
	// must be called while both can still be read.
	pInstance.reset();
	EXPECT_EQ( debuggerLog, ( Strings{ "one attached " + id, "one detached for two " + id, "two attached " + id, "two destroyed " + id } ) );
	EXPECT_EQ( log, ( Strings{ "second: destroyed " + id + " listened.vzelto", "first: destroyed " + id + " listened.vzelto" } ) );

	// The listeners are locals and the system outlives them, so it must let go of their pointers
	// before the test returns.
	System().RemoveSystemListener( &second );
	System().RemoveSystemListener( &first );
	System().RemoveSystemListener( &first ); // absent: nothing
	EXPECT_FALSE( System().AnyListenerRequestsDebugging() );
}

TEST_F( InstanceRegistry, SixtyFourContextsNestAndTheNextIsRefused )
{
	// Slot i keeps the context that was current before push i, which the matching pop has to hand
	// back.
	std::vector<IZeltoExecLog *> previous( 66, nullptr );
	IZeltoExecLog *pOuter = System().GetCurrentExecutionContext();
	// The contexts are made-up addresses 16 bytes apart, from 0x1000 up to 0x13F0 for i = 63. They
	// work because pushing and popping treat them as plain pointers; nothing may call through
	// them.
	for ( int i = 0; i < 64; ++i )
		ASSERT_EQ( System().PushExecutionContext( reinterpret_cast<IZeltoExecLog *>( uintptr_t( 0x1000 + 16 * i ) ), &previous[ i ] ), 0u ) << i;
	IZeltoExecLog *p64 = reinterpret_cast<IZeltoExecLog *>( uintptr_t( 0x1000 + 16 * 63 ) );
	EXPECT_EQ( System().GetCurrentExecutionContext(), p64 );
	IZeltoExecLog *pUntouched = p64;
	// The push that does not fit returns 1 instead of 0 and leaves the 64th context current. It
	// must not be popped.
	EXPECT_EQ( System().PushExecutionContext( reinterpret_cast<IZeltoExecLog *>( uintptr_t( 0x9990 ) ), &pUntouched ), 1u );
	EXPECT_EQ( System().GetCurrentExecutionContext(), p64 );
	// Unwinds in reverse: popping i = 63 brings back the context of push 62, and popping i = 0
	// brings back whatever was current before the test.
	for ( int i = 63; i >= 0; --i )
	{
		System().PopExecutionContext( nullptr, previous[ i ] );
		EXPECT_EQ( System().GetCurrentExecutionContext(), i ? reinterpret_cast<IZeltoExecLog *>( uintptr_t( 0x1000 + 16 * ( i - 1 ) ) ) : pOuter );
	}
	// Zero after 64 pops also shows that the refused push was not counted.
	EXPECT_EQ( ZeltoGetExecutionContextDepth(), 0u );
}

TEST_F( InstanceRegistry, DomainLookupsGoThroughTheLoadersAndEventsReachEveryInstanceOfTheDomain )
{
	// The base domain belongs to no loader: in every scope, and nothing makes its instances by name.
	EXPECT_TRUE( System().IsDomainInScope( "BaseDomain", 0 ) );
	EXPECT_TRUE( System().IsDomainInScope( "NoSuchDomain", 3 ) );
	EXPECT_EQ( System().CreateDomainInstance( "BaseDomain" ), nullptr );

	GraphBuilder graph = ReturnVoid();
	// The handler enters at chunk 0, the lone return of ReturnVoid(), so running it does nothing
	// but use up a cursor id.
	graph.AddCell( graphkit::Table( { { "_class", graphkit::Text( "CZeltoCell_Inflow_EventHandler" ) }, { "m_nEditorNodeID", graphkit::Int( 5 ) },
		{ "m_EntryChunk", graphkit::Int( 0 ) }, { "m_EventName", graphkit::Text( "OnUse" ) } } ) );
	ResourceBinding_t *pBinding = m_Kit.LoadResource( graph );
	std::unique_ptr<HostInstance> pFirst = Create( pBinding ), pSecond = Create( pBinding );
	// The graph's domain is spelled "HostDomain"; the lower-case name must reach its instances all
	// the same. The call after it names another domain and must reach neither.
	System().DispatchEventToDomainInstances( ZeltoSymbol_t( "hostdomain" ), ZeltoSymbol_t( "OnUse" ), nullptr );
	System().DispatchEventToDomainInstances( ZeltoSymbol_t( "OtherDomain" ), ZeltoSymbol_t( "OnUse" ), nullptr );
	// Each handler ran once, on a cursor of its own instance.
	EXPECT_EQ( pFirst->m_nNextCursorID, 2u );
	// One cursor leaves the counter at 2. A handler run twice, or one reached by the other
	// domain's event, would leave it higher.
	EXPECT_EQ( pSecond->m_nNextCursorID, 2u );
}

TEST_F( InstanceRegistry, ShutdownEndsTheInstancesAHostLeftAliveBeforeTheirDefinitionsGo )
{
	GraphBuilder graph = ReturnVoid();
	// Gives the instance a value with heap memory of its own, which has to be released while the
	// system is shutting down.
	graph.AddVariable( "name", "ZVAL_STRING", graphkit::Text( "a text long enough to live on the heap of the allocator" ) );
	ResourceBinding_t *pBinding = m_Kit.LoadResource( graph );
	std::unique_ptr<HostInstance> pInstance = Create( pBinding );
	// Good up to the shutdown below; the definition goes with it, so the pointer is not used after
	// that.
	const CZeltoGraphDef *pDef = pInstance->GetGraphDef();
	ASSERT_NE( pDef->m_pResourceRecord, nullptr );
	Strings log;
	RecordingListener listener( "listener" );
	listener.m_pLog = &log;
	System().AddSystemListener( &listener );

	{
		testkit::LogCapture capture;
		System().Shutdown();
		EXPECT_TRUE( capture.Contains( "instance " + std::to_string( pInstance->GetInstanceID() ) + " is still alive; it is shut down now" ) );
	}
	EXPECT_FALSE( pInstance->IsInitialized() );
	EXPECT_FALSE( pInstance->IsRegisteredWithSystem() );
	EXPECT_EQ( System().GetGraphInstanceByID( pInstance->GetInstanceID() ), nullptr );
	// The listener was added after the instance was created, so the one line comes from the
	// shutdown itself.
	EXPECT_EQ( log.size(), 1u );
	// The instance goes after its definition and record without touching either (the sanitizers watch).
	pInstance.reset();
	// Needs no knowledge of whether the shutdown emptied the list, since removing an absent
	// listener does nothing. Init() then leaves the system running again for the fixture's
	// teardown.
	System().RemoveSystemListener( &listener );
	System().Init();
}

TEST_F( InstanceRegistry, ARecordThatGoesLeavesNoDefinitionOrInstancePointingAtIt )
{
	ResourceBinding_t *pBinding = m_Kit.LoadResource( ReturnVoid() );
	std::unique_ptr<HostInstance> pInstance = Create( pBinding );
	CZeltoGraphDef *pDef = static_cast<CZeltoGraphDef *>( pBinding->m_pData );
	ZeltoResourceRecord_t *pRecord = pDef->m_pResourceRecord;
	ASSERT_NE( pRecord, nullptr );
	// From here pRecord dangles. The definition's own pointer must be cleared, because the
	// instance's later destruction goes by it.
	System().DestroyResourceRecord( pRecord );
	EXPECT_EQ( pDef->m_pResourceRecord, nullptr );
	// The instance is reached through the registry, not through the record that is gone.
	EXPECT_EQ( System().GetGraphInstanceByID( pInstance->GetInstanceID() ), pInstance.get() );
	// The instance leaves the registry although its definition no longer has a record to take it
	// out of.
	pInstance.reset();
}

TEST_F( InstanceRegistry, ThreadsCreatingLookingUpAndDestroyingInstancesLoseAndDoubleNothing )
{
	constexpr int kThreads = 6;
	constexpr int kRounds = 300;
	// Later checks compare with these starting values, so they hold whatever is registered
	// already.
	const int nBefore = System().GetRegisteredInstanceCount();
	const uint32_t nSerialBefore = System().GetInstanceSerial();
	std::atomic<int> nFailures{ 0 };
	// Sized before the threads start and never resized while they run. Each thread appends to its
	// own inner vector, so no lock is needed.
	std::vector<std::vector<uint32_t>> ids( kThreads );
	std::vector<std::thread> threads;
	for ( int t = 0; t < kThreads; ++t )
	{
		// Failures are counted in an atomic and checked after the join, which keeps test
		// assertions out of the threads.
		threads.emplace_back( [ this, &nFailures, &ids, t ] {
			for ( int r = 0; r < kRounds; ++r )
			{
				auto pInstance = std::make_unique<HostInstance>();
				// Without a graph the threads share no definition or record, which leaves the id
				// serial and the instance map as the things under contention.
				pInstance->InitWithoutGraph( System().AllocateGraphInstanceID() );
				const uint32_t nID = pInstance->GetInstanceID();
				if ( System().GetGraphInstanceByID( nID ) != pInstance.get() )
					++nFailures;
				// Lookups of other threads' ids while they come and go (their answers are theirs to use, not ours: an
				// instance belongs to one thread) and a walk over everything registered.
				for ( uint32_t nOther = nID > 8 ? nID - 8 : 1; nOther < nID + 8; ++nOther )
				{
					// The window runs from 8 below to 7 above: 12 to 27 for id 20. For ids up to 8
					// it starts at 1, so the unsigned subtraction cannot wrap. Results are
					// compared and never dereferenced, as their owner may be destroying them.
					if ( nOther != nID && System().GetGraphInstanceByID( nOther ) == pInstance.get() )
						++nFailures;
				}
				// Rounds 0, 16, up to 288, which makes 19 walks per thread.
				if ( r % 16 == 0 )
				{
					// The walk meets this thread's instance exactly once.
					std::pair<CBaseZeltoGraphInstance *, int> mine( pInstance.get(), 0 );
					// The callback is a plain function with a context pointer and can capture
					// nothing, so the instance to look for and its count travel together in the
					// pair.
					System().ForEachGraphInstance(
						[]( CBaseZeltoGraphInstance *p, void *pContext ) {
							auto &counted = *static_cast<std::pair<CBaseZeltoGraphInstance *, int> *>( pContext );
							counted.second += p == counted.first ? 1 : 0;
						},
						&mine );
					if ( mine.second != 1 )
						++nFailures;
				}
				ids[ size_t( t ) ].push_back( nID );
				pInstance.reset();
				// Null is the right answer even while other threads create instances, because the
				// serial only rises and a freed id is not handed out again.
				if ( System().GetGraphInstanceByID( nID ) != nullptr )
					++nFailures;
			}
		} );
	}
	// The vectors, the counter and the registry are settled once all threads have joined; reading
	// them sooner would race.
	for ( std::thread &thread : threads )
		thread.join();
	EXPECT_EQ( nFailures.load(), 0 );
	EXPECT_EQ( System().GetRegisteredInstanceCount(), nBefore );
	// Every id was handed out once: the serial rose by exactly the number of instances, none twice.
	std::vector<uint32_t> all;
	for ( const std::vector<uint32_t> &mine : ids )
		all.insert( all.end(), mine.begin(), mine.end() );
	std::sort( all.begin(), all.end() );
	// std::unique finds neighbouring equals only, hence the sort. It returns the end of the range
	// exactly when there is no repeat.
	EXPECT_EQ( std::unique( all.begin(), all.end() ), all.end() );
	EXPECT_EQ( all.size(), size_t( kThreads * kRounds ) );
	// 6 threads of 300 rounds make 1800 ids, and the serial must have moved by the same 1800: no
	// draw was lost or wasted.
	EXPECT_EQ( System().GetInstanceSerial(), nSerialBefore + uint32_t( kThreads * kRounds ) );
}

} // namespace
