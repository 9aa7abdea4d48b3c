// The system's part of saved instances: queued events, scheduled hooks and wake entries saved with every instance of
// the system and restored into fresh ones must leave the same traces as a run that was never interrupted; events and
// hooks are rebuilt from documents by class name, and what a document names that does not exist is dropped.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/documents/ov3_transfer.h"
#include "graphdef/graphdef_documents.h"
#include "observed_graphs.h"
#include "support/test_domain_kit.h"
#include "support/module_schema.h"
#include "testkit.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/system/system_events.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/test_domains/test_domain_instance.h"
#include "zelto_system/values/transfer_interfaces.h"

namespace
{

using graphdef_testing::CDocument;
using graphkit::Array;
using graphkit::Doc;
using graphkit::Int;
using graphkit::Null;
using graphkit::Table;
using graphkit::Text;

constexpr int kHealthNode = 500;
const char kHandleInt[] = "CZeltoGraphInstance_TestDomain::HandleInt";

// "Walk" traces, waits 1.5 seconds and traces; the HandleInt hook traces its value; "Health" is observable and its
// listener entry traces each change.
void BuildGraph( tdkit::TestGraph &graph )
{
	graph.Method( "Walk" ).Trace( "walk" ).Wait( 1.5 ).Trace( "walked" );
	tdkit::Entry &hook = graph.Hook( kHandleInt );
	hook.Trace( "hook" ).TraceValue( hook.Param( "nValue", "ZVAL_INT" ) );
	observed_graphs::AddObservedHealth( graph, kHealthNode );
}

// Runs the current node of a load context through the reader, with the module's no-op interfaces; the errors.
template <typename Reader> std::string Load( Orvane3 *pNode, Reader &&read )
{
	COV3TransferLoadContext context;
	CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
	context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), interfaces.ResourceLoadInterface() );
	context.PushNode( pNode );
	read( context );
	context.PopNode();
	return context.GetErrorString();
}

// A fresh test-domain instance (on the explicit clock, tracing quietly) restored from the document.
std::unique_ptr<CZeltoGraphInstance_TestDomain> Restore( CDocument &document )
{
	auto pInstance = std::make_unique<CZeltoGraphInstance_TestDomain>();
	pInstance->SetQuietTracepoints();
	pInstance->SetExplicitTimeStepping( true );
	const std::string errors = Load( document.Root(), [ & ]( COV3TransferLoadContext &context ) { pInstance->LoadInstanceState( context, false ); } );
	EXPECT_EQ( errors, "" );
	return pInstance;
}

// Two instances with a waiting cursor each, pending changes and scheduled hooks, then frames; with bSaveAndRestore
// every instance is saved, destroyed and restored into a fresh one after the first frame. The traces of every
// instance from then on.
std::vector<std::vector<std::string>> RunScenario( bool bSaveAndRestore )
{
	tdkit::TestGraph graph;
	BuildGraph( graph );
	tdkit::TestDomainKit kit;
	std::string error;
	ResourceBinding_t *pBinding = kit.Graphs().LoadResource( graph.Build(), "whole.vzelto", &error );
	EXPECT_NE( pBinding, nullptr ) << error;
	if ( !pBinding )
		return {};
	IZeltoGraphInstance_TestDomain *pA = &kit.CreateOn( pBinding );
	IZeltoGraphInstance_TestDomain *pB = &kit.CreateOn( pBinding );
	pA->CallMethodByName( "Walk", nullptr, nullptr, nullptr );
	kit.Frames( *pA, 1, 0.5 );
	pB->CallMethodByName( "Walk", nullptr, nullptr, nullptr );
	pA->SetVariableByName( "Health", tdkit::IntValue( 42 ) );
	pB->SetVariableByName( "Health", tdkit::IntValue( 7 ) );
	pA->HandleIntFloat( 1, 1.0f );
	pB->HandleIntFloat( 2, 0.25f );
	pA->SkipRemainingTracepoints();
	pB->SkipRemainingTracepoints();

	std::vector<std::unique_ptr<CZeltoGraphInstance_TestDomain>> restored;
	CZeltoSystem &system = kit.System();
	if ( bSaveAndRestore )
	{
		CDocument a, b;
		observed_graphs::SaveWithNoOpInterfaces( *pA->GetGraphInstance(), a );
		observed_graphs::SaveWithNoOpInterfaces( *pB->GetGraphInstance(), b );
		kit.Destroy( *pA );
		kit.Destroy( *pB );
		EXPECT_EQ( system.GetFrameScheduler().GetEventCount(), 0 ) << "nothing is left of the instances that went";
		EXPECT_EQ( system.GetFrameScheduler().GetScheduledHooks().Count(), 0 );
		EXPECT_EQ( system.CountAutoWakeCursorsInClockScope( ZeltoSymbol_t( "TestClock_ExplicitStepped" ) ), 0u );
		restored.push_back( Restore( a ) );
		restored.push_back( Restore( b ) );
		pA = restored[ 0 ].get();
		pB = restored[ 1 ].get();
		EXPECT_EQ( system.GetFrameScheduler().GetEventCount(), 2 );
		EXPECT_EQ( system.GetFrameScheduler().GetScheduledHooks().Count(), 2 );
	}
	std::vector<std::vector<std::string>> traces( 2 );
	for ( int nFrame = 0; nFrame < 4; ++nFrame )
	{
		kit.Frames( *pA, 1, 0.5 );
		for ( int i = 0; i < 2; ++i )
		{
			IZeltoGraphInstance_TestDomain &td = i == 0 ? *pA : *pB;
			for ( int32_t t = td.GetNextValidateIndex(); t < td.GetTracepointCount(); ++t )
				traces[ size_t( i ) ].push_back( "frame " + std::to_string( nFrame ) + ": " + td.GetTracepoint( t ) );
			td.SkipRemainingTracepoints();
		}
	}
	EXPECT_EQ( system.GetFrameScheduler().GetEventCount(), 0 );
	EXPECT_EQ( system.GetFrameScheduler().GetScheduledHooks().Count(), 0 );
	EXPECT_EQ( pA->GetYieldedCursorCount() + pB->GetYieldedCursorCount(), 0 );
	return traces;
}

TEST( SystemStateDocuments, AWholeSystemSavedAndRestoredTracesAsTheUninterruptedRun )
{
	const std::vector<std::vector<std::string>> uninterrupted = RunScenario( false );
	const std::vector<std::vector<std::string>> expected = {
		{ "frame 0: health", "frame 0: 42", "frame 1: hook", "frame 1: 1", "frame 1: walked" },
		{ "frame 0: health", "frame 0: 7", "frame 0: hook", "frame 0: 2", "frame 2: walked" },
	};
	EXPECT_EQ( uninterrupted, expected );
	EXPECT_EQ( RunScenario( true ), uninterrupted );
}

// ---- Events by class name ----

class EventDocuments : public ::testing::Test
{
protected:
	// The event the document names, and the errors of its load.
	void SetUp() override { testkit::ModuleSchema(); }

	std::unique_ptr<ZeltoSystemEventBase_t> LoadEvent( const Doc &doc, std::string *pErrors = nullptr )
	{
		CDocument document( doc );
		return LoadEvent( document, pErrors );
	}
	std::unique_ptr<ZeltoSystemEventBase_t> LoadEvent( CDocument &document, std::string *pErrors = nullptr )
	{
		ZeltoSystemEventBase_t *pEvent = nullptr;
		testkit::LogCapture log; // a document without "_class" is printed to the log
		const std::string errors =
			Load( document.Root(), [ & ]( COV3TransferLoadContext &context ) { pEvent = ZeltoLoadSystemEvent( context, context.GetCurrentNode() ); } );
		if ( pErrors )
			*pErrors = errors;
		return std::unique_ptr<ZeltoSystemEventBase_t>( pEvent );
	}

	static std::string SaveEvent( const ZeltoSystemEventBase_t &event, CDocument &document )
	{
		COV3TransferSaveContext context;
		CZeltoInterfaceHelpers_Save_NoOp interfaces( context );
		ZeltoSaveSystemEvent( context, event, document.Root() );
		EXPECT_TRUE( context.IsOk() ) << context.GetErrorString();
		return document.Describe();
	}
};

TEST_F( EventDocuments, AClassNameIgnoringCaseBuildsItsEventAndAnyOtherBuildsNone )
{
	const struct
	{
		const char *m_pszWhat;
		Doc m_Doc;
		const char *m_pszClass; // null: no event
		const char *m_pszError; // a text the errors hold (empty: none)
	} kCases[] = {
		{ "each class by its name", Table( { { "_class", Text( "ZeltoSystemEventObservableVariableListenerNotify_t" ) } } ),
			"ZeltoSystemEventObservableVariableListenerNotify_t", "" },
		{ "a name in other letter case", Table( { { "_class", Text( "zeltosystemeventyieldresume_t" ) } } ), "ZeltoSystemEventYieldResume_t", "" },
		{ "a class the module has not", Table( { { "_class", Text( "ZeltoSystemEventLaunchMissiles_t" ) } } ), nullptr,
			"Failed to allocate an instance of class 'ZeltoSystemEventLaunchMissiles_t'" },
		{ "no class", Table( { { "m_nSubject", Int( 3 ) } } ), nullptr, "Tried to load a polymorphic pointer with no '_class' key" },
		{ "an empty class", Table( { { "_class", Text( "" ) } } ), nullptr, "Tried to load a polymorphic pointer with no '_class' key" },
		{ "a class that is no text", Table( { { "_class", Int( 1 ) } } ), nullptr, "" },
		{ "no document", Null(), nullptr, "" },
		{ "not a table", Array( { Int( 1 ) } ), nullptr, "" },
	};
	for ( const auto &c : kCases )
	{
		std::string errors;
		std::unique_ptr<ZeltoSystemEventBase_t> pEvent = LoadEvent( c.m_Doc, &errors );
		if ( c.m_pszClass )
		{
			ASSERT_NE( pEvent, nullptr ) << c.m_pszWhat;
			EXPECT_STREQ( pEvent->GetEventClassName(), c.m_pszClass ) << c.m_pszWhat;
		}
		else
		{
			EXPECT_EQ( pEvent, nullptr ) << c.m_pszWhat;
		}
		if ( *c.m_pszError )
		{
			EXPECT_NE( errors.find( c.m_pszError ), std::string::npos ) << c.m_pszWhat << ": " << errors;
		}
	}
}

TEST_F( EventDocuments, ACursorResultWritesItsResultByNameAndReadsBackWhatItWrote )
{
	for ( const int32_t nResult : { 0, 3, 7, -2 } )
	{
		ZeltoSystemEventCursorResult_t event;
		event.m_ClockScopeID = ZeltoClockScopeID_t( "GameClock" );
		event.m_hObserver = { 4, 2, 9 };
		event.m_nSubject = 5;
		event.m_nResult = nResult;
		CDocument document;
		const std::string text = SaveEvent( event, document );
		const Orvane3 *pResult = document.Root()->FindMember( OV3_MEMBER_NAME( "m_nResult" ) );
		ASSERT_NE( pResult, nullptr );
		if ( nResult == 3 )
			EXPECT_STREQ( pResult->GetString(), "OngoingNotify" );
		else if ( nResult == 0 )
			EXPECT_STREQ( pResult->GetString(), "Succeeded" );
		else
			EXPECT_EQ( pResult->GetInt(), nResult ) << text;

		std::unique_ptr<ZeltoSystemEventBase_t> pLoaded = LoadEvent( document );
		ASSERT_NE( pLoaded, nullptr ) << text;
		const auto &loaded = static_cast<const ZeltoSystemEventCursorResult_t &>( *pLoaded );
		EXPECT_EQ( loaded.m_nResult, nResult );
		EXPECT_EQ( loaded.m_nSubject, 5 );
		EXPECT_TRUE( loaded.m_hObserver == event.m_hObserver );
		EXPECT_STREQ( loaded.m_ClockScopeID.String(), "GameClock" );
	}

	// A class name alone: every member from the null node.
	std::unique_ptr<ZeltoSystemEventBase_t> pBare = LoadEvent( Table( { { "_class", Text( "ZeltoSystemEventCursorResult_t" ) } } ) );
	ASSERT_NE( pBare, nullptr );
	const auto &bare = static_cast<const ZeltoSystemEventCursorResult_t &>( *pBare );
	EXPECT_EQ( bare.m_nSubject, 0 );
	EXPECT_EQ( bare.m_nResult, 0 );
	EXPECT_STREQ( bare.m_ClockScopeID.String(), "" );
}

// ---- An instance's state read from documents ----

TEST( SystemStateDocuments, EventsAndHooksThatNameNothingAreDroppedAndAStateLoadedTwiceQueuesItsEventsTwice )
{
	tdkit::TestGraph graph;
	BuildGraph( graph );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	CBaseZeltoGraphInstance &instance = *td.GetGraphInstance();
	const int nID = int( instance.GetInstanceID() );
	CZeltoSystem &system = kit.System();

	auto hook = [ & ]( int nInstance, int nTarget, int nValue ) {
		return Table( { { "m_hGraphInstance", Table( { { "m_nGraphID", Int( nInstance ) } } ) },
			{ "m_PreparedHook", Table( { { "hInstance", Table( { { "m_nGraphID", Int( nTarget ) } } ) }, { "m_DomainIdentifier", Text( "TestDomain" ) },
									{ "m_HookName", Text( kHandleInt ) },
									{ "m_Inargs", Table( { { "nValue", Array( { Text( "ZVAL_INT" ), Int( nValue ) } ) } } ) } } ) },
			{ "m_flWakeTime", Null() }, { "m_ClockScopeID", Text( "TestClock_ExplicitStepped" ) } } );
	};
	auto change = [ & ]( int nInstance, int nValue ) {
		return Table( { { "_class", Text( "ZeltoSystemEventObservableVariableSourceChanged_t" ) }, { "m_ClockScopeID", Text( "TestClock_ExplicitStepped" ) },
			{ "m_hInstance", Table( { { "m_nGraphID", Int( nInstance ) } } ) }, { "m_nVarDocNodeID", Int( kHealthNode ) },
			{ "m_prevValue", Array( { Text( "ZVAL_INT" ), Int( 10 ) } ) }, { "m_curValue", Array( { Text( "ZVAL_INT" ), Int( nValue ) } ) } } );
	};
	CDocument state( Table( {
		{ "pending_events", Array( { change( nID, 5 ), Table( { { "_class", Text( "ZeltoSystemEventNoSuch_t" ) } } ), change( 4040, 6 ), Null() } ) },
		// The hook an entry's id and its call's target agree on fires; one whose call names another instance, or whose
		// instance is gone, does not.
		{ "scheduled_hooks", Array( { hook( nID, 4040, 1 ), hook( nID, nID, 2 ), hook( 4040, 4040, 3 ) } ) },
	} ) );
	for ( int nLoad = 0; nLoad < 2; ++nLoad )
	{
		testkit::LogCapture log;
		const std::string errors =
			Load( state.Root(), [ & ]( COV3TransferLoadContext &context ) { system.LoadInstanceSystemState( &instance, context ); } );
		EXPECT_NE( errors.find( "ZeltoSystemEventNoSuch_t" ), std::string::npos ) << errors;
	}
	EXPECT_EQ( system.GetFrameScheduler().GetEventCount(), 4 ) << "two known events, loaded twice";
	// The instance's own hooks replace those loaded before; the one of an instance that is not there comes twice.
	EXPECT_EQ( system.GetFrameScheduler().GetScheduledHooks().Count(), 4 );

	{
		testkit::LogCapture log;
		td.RunExplicitClockFrame();
	}
	EXPECT_TRUE( tdkit::TraceIs( td, { "health", "5", "health", "5", "hook", "2" } ) );
	EXPECT_EQ( system.GetFrameScheduler().GetEventCount(), 0 );
	EXPECT_EQ( system.GetFrameScheduler().GetScheduledHooks().Count(), 0 );
}

} // namespace
