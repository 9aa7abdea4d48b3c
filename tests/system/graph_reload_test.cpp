// Hot reload: a graph resource replaced under its running instances, through the resource service (its file edited
// on disk) and through ReplaceGraphDefinition. The instances must come out of it with their ids, their variables and
// their waiting cursors where the new definition still has the nodes they wait at, with each pending change delivered
// once; a reload that fails keeps the old definition running; an instance that registered while the reload ran is
// left as it is.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphdef/graphdef_documents.h"
#include "observed_graphs.h"
#include "support/test_domain_kit.h"
#include "testkit.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/interfaces/zelto_system_listeners.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/system/test_domain_services.h"
#include "zelto_system/system/zelto_system.h"

namespace
{

constexpr int kHealthNode = 500;
const char kName[] = "edited.vzelto";

// The graph the tests edit: "Walk" and "Jump" each trace, wait a second and trace again ("v" names the version in
// the second texts); "Health" is observable and its listener entry traces each change. Version 2 may drop the wait
// of "Jump" (its later nodes then take the wait's ids, so the wait's node no longer is a wait).
void BuildGraph( tdkit::TestGraph &graph, const char *pszVersion, bool bJumpWaits = true )
{
	const std::string walked = std::string( "walked " ) + pszVersion, jumped = std::string( "jumped " ) + pszVersion;
	graph.Method( "Walk" ).Trace( "walk" ).Wait( 1.0 ).Trace( walked.c_str() );

	observed_graphs::AddObservedHealth( graph, kHealthNode );

	tdkit::Entry &jump = graph.Method( "Jump" );
	jump.Trace( "jump" );
	if ( bJumpWaits )
		jump.Wait( 1.0 );
	jump.Trace( jumped.c_str() );
}

// Hears every reload and every instance that registers.
class ReloadWatcher final : public IZeltoSystemListener
{
public:
	void OnGraphInstanceCreated( const CStrongHandle &, CBaseZeltoGraphInstance * ) override { ++m_nCreated; }
	void OnGraphReloaded( const CStrongHandle &hDef, CBaseZeltoGraphInstance *const *ppInstances, int32_t nCount ) override
	{
		m_Reloads.push_back( { hDef.GetBinding(), std::vector<CBaseZeltoGraphInstance *>( ppInstances, ppInstances + nCount ) } );
	}
	void OnGraphInstanceDestroyed( const CStrongHandle &, CBaseZeltoGraphInstance * ) override {}
	void OnBreakpointsChanged( const CStrongHandle & ) override {}
	bool RequestsDebugging() override { return false; }

	struct Reload
	{
		ResourceBinding_t *m_pBinding;
		std::vector<CBaseZeltoGraphInstance *> m_Instances;
	};
	std::vector<Reload> m_Reloads;
	int m_nCreated = 0;
};

class GraphReload : public ::testing::Test
{
protected:
	void SetUp() override { System().AddSystemListener( &m_Watcher ); }
	void TearDown() override { System().RemoveSystemListener( &m_Watcher ); }

	CZeltoSystem &System() { return m_Kit.System(); }

	ResourceBinding_t *Load( tdkit::TestGraph &graph )
	{
		std::string error;
		ResourceBinding_t *pBinding = m_Kit.Graphs().LoadResource( graph.Build(), kName, &error );
		EXPECT_NE( pBinding, nullptr ) << error;
		return pBinding;
	}

	// A definition of the graph that no resource holds (the caller's), loaded by its domain's loader.
	CZeltoGraphDef *Definition( tdkit::TestGraph &graph, ResourceBinding_t *pBinding )
	{
		graphdef_testing::CDocument document( graph.Build().Document() );
		// The loader the resource's own load took: the domain's, else (minimal loading) the module's.
		CZeltoDomainScopeLoader *pLoader = ZeltoFindDomainLoader( System().GetDomainScopeRegistry(), graph.Domain().c_str() );
		if ( !pLoader )
			pLoader = CZeltoDomainScopeLoader::GetRegistrationListHead();
		return pLoader->LoadGraphDef( pBinding, document.Root(), nullptr );
	}

	static int32_t Health( IZeltoGraphInstance_TestDomain &td )
	{
		CZeltoVariant value;
		td.CopyVariableValueByName( "Health", &value );
		return value.GetValueType() == ZVAL_INT ? *static_cast<const int32_t *>( value.GetDataPointer() ) : -1;
	}

	tdkit::TestDomainKit m_Kit;
	ReloadWatcher m_Watcher;
};

TEST_F( GraphReload, AGraphEditedOnDiskGoesOnInItsNewDefinition )
{
	tdkit::TestGraph v1, v2;
	BuildGraph( v1, "v1" );
	BuildGraph( v2, "v2", false );
	ResourceBinding_t *pBinding = Load( v1 );
	ASSERT_NE( pBinding, nullptr );
	IZeltoGraphInstance_TestDomain &td = m_Kit.CreateOn( pBinding );
	IZeltoGraphInstance_TestDomain &other = m_Kit.CreateOn( pBinding );
	CBaseZeltoGraphInstance &instance = *td.GetGraphInstance();
	const uint32_t nID = instance.GetInstanceID();
	const CZeltoGraphDef *pOldDef = td.GetGraphDef();

	CUtlVector<CBaseZeltoGraphInstance *> instances;
	System().GetGraphInstancesOfResource( CStrongHandle( pBinding ), instances );
	ASSERT_EQ( instances.Count(), 2 );
	EXPECT_EQ( instances[ 0 ], &instance );
	EXPECT_EQ( instances[ 1 ], other.GetGraphInstance() );

	td.CallMethodByName( "Walk", nullptr, nullptr, nullptr );
	td.CallMethodByName( "Jump", nullptr, nullptr, nullptr );
	other.CallMethodByName( "Walk", nullptr, nullptr, nullptr );
	// A change waits for the frame update when the reload comes.
	td.SetVariableByName( "Health", tdkit::IntValue( 42 ) );
	ASSERT_EQ( td.GetYieldedCursorCount(), 2 );
	CUtlVector<ZeltoCursorHandle_t> before;
	td.GetYieldedCursorHandles( &before );

	m_Kit.Graphs().WriteResource( v2.Build(), kName );
	int nFailed = -1;
	{
		testkit::LogCapture log; // the wait of Jump is gone: its cursor is not restored, with a warning
		EXPECT_EQ( m_Kit.Graphs().ReloadChangedResources( &nFailed ), 1 );
		EXPECT_NE( log.AllText().find( "failed to restore yielded cursor" ), std::string::npos ) << log.AllText();
	}
	EXPECT_EQ( nFailed, 0 );
	EXPECT_NE( td.GetGraphDef(), pOldDef );
	EXPECT_EQ( instance.GetInstanceID(), nID );
	EXPECT_EQ( System().GetGraphInstanceByID( nID ), &instance );
	EXPECT_EQ( Health( td ), 42 );
	ASSERT_EQ( m_Watcher.m_Reloads.size(), 1u );
	EXPECT_EQ( m_Watcher.m_Reloads[ 0 ].m_pBinding, pBinding );
	EXPECT_EQ( m_Watcher.m_Reloads[ 0 ].m_Instances, ( std::vector<CBaseZeltoGraphInstance *>{ &instance, other.GetGraphInstance() } ) );
	EXPECT_EQ( m_Watcher.m_nCreated, 2 ) << "the instances stay registered across the reload";

	// Walk's cursor waits again under its id, where its wait is in the new definition.
	CUtlVector<ZeltoCursorHandle_t> after;
	td.GetYieldedCursorHandles( &after );
	ASSERT_EQ( after.Count(), 1 );
	EXPECT_EQ( after[ 0 ].m_nCursorID, before[ 0 ].m_nCursorID );

	m_Kit.Frames( td, 2, 1.0 );
	EXPECT_TRUE( tdkit::TraceIs( td, { "walk", "jump", "health", "42", "walked v2" } ) );
	EXPECT_TRUE( tdkit::TraceIs( other, { "walk", "walked v2" } ) );
	EXPECT_EQ( td.GetYieldedCursorCount(), 0 );
	EXPECT_EQ( System().GetFrameScheduler().GetEventCount(), 0 );
}

TEST_F( GraphReload, AReloadThatFailsKeepsTheOldDefinitionRunning )
{
	tdkit::TestGraph v1;
	BuildGraph( v1, "v1" );
	ResourceBinding_t *pBinding = Load( v1 );
	ASSERT_NE( pBinding, nullptr );
	IZeltoGraphInstance_TestDomain &td = m_Kit.CreateOn( pBinding );
	const CZeltoGraphDef *pOldDef = td.GetGraphDef();
	td.CallMethodByName( "Walk", nullptr, nullptr, nullptr );
	td.SetVariableByName( "Health", tdkit::IntValue( 7 ) );

	// An edit that leaves no document behind.
	m_Kit.Graphs().WriteResourceText( "{ m_Chunks = [ <half a graph", kName );
	int nFailed = -1;
	{
		testkit::LogCapture log;
		EXPECT_EQ( m_Kit.Graphs().ReloadChangedResources( &nFailed ), 1 );
	}
	EXPECT_EQ( nFailed, 1 );
	EXPECT_EQ( td.GetGraphDef(), pOldDef );
	ASSERT_EQ( m_Watcher.m_Reloads.size(), 1u ) << "the instances were handed back to the definition still live";
	const ZeltoResourceRecord_t *pRecord = System().FindResourceRecord( CStrongHandle( pBinding ) );
	ASSERT_NE( pRecord, nullptr );
	EXPECT_EQ( pRecord->m_nState, ZELTO_RESOURCE_RECORD_IDLE );
	EXPECT_EQ( pOldDef->m_pResourceRecord, pRecord );

	m_Kit.Frames( td, 2, 1.0 );
	EXPECT_TRUE( tdkit::TraceIs( td, { "walk", "health", "7", "walked v1" } ) );
}

TEST_F( GraphReload, AFailedReloadThatFreesTheDefinitionLeavesItsInstancesShutDown )
{
	tdkit::TestGraph v1;
	BuildGraph( v1, "v1" );
	ResourceBinding_t *pBinding = Load( v1 );
	ASSERT_NE( pBinding, nullptr );
	IZeltoGraphInstance_TestDomain &td = m_Kit.CreateOn( pBinding );
	CBaseZeltoGraphInstance &instance = *td.GetGraphInstance();
	td.CallMethodByName( "Walk", nullptr, nullptr, nullptr );
	td.SetVariableByName( "Health", tdkit::IntValue( 7 ) );

	// In the compile-error state a reload that fails frees the live definition.
	pBinding->m_nFlags = RESOURCE_BINDING_FLAG_COMPILE_ERROR;
	m_Kit.Graphs().WriteResourceText( "{ m_Chunks = [ <half a graph", kName );
	{
		testkit::LogCapture log;
		int nFailed = -1;
		EXPECT_EQ( m_Kit.Graphs().ReloadChangedResources( &nFailed ), 1 );
		EXPECT_EQ( nFailed, 1 );
	}
	EXPECT_EQ( pBinding->m_pData, nullptr );
	EXPECT_FALSE( instance.IsInitialized() );
	EXPECT_EQ( td.GetYieldedCursorCount(), 0 );
	EXPECT_EQ( System().GetFrameScheduler().GetEventCount(), 0 );
	EXPECT_EQ( System().FindResourceRecord( CStrongHandle( pBinding ) ), nullptr ) << "the record went with the definition";
	ASSERT_EQ( m_Watcher.m_Reloads.size(), 1u );
	// Nothing of the instance runs any more, and it goes cleanly.
	m_Kit.Frames( td, 2, 1.0 );
	td.CallMethodByName( "Walk", nullptr, nullptr, nullptr );
	EXPECT_TRUE( tdkit::TraceIs( td, { "walk" } ) );
	pBinding->m_nFlags = 0;
}

// Told before the swap (when every instance has been saved and shut down); when a cursor cannot be restored it
// creates an instance of the resource, which then registers in the middle of the reload.
class SwapListener final : public IZeltoReloadListener
{
public:
	void OnBeforeDefinitionSwap( const CStrongHandle &hResource ) override
	{
		m_Swaps.push_back( hResource.GetBinding() );
		for ( IZeltoGraphInstance_TestDomain *pInstance : m_Watched )
			m_bAllShutDownAtSwap = m_bAllShutDownAtSwap && !pInstance->GetGraphInstance()->IsInitialized();
	}
	void OnFailedToRestoreYieldedCursor( CBaseZeltoGraphInstance *, int32_t nNodeID ) override
	{
		m_FailedNodes.push_back( nNodeID );
		if ( m_pKit && !m_pLate )
		{
			m_pLate = &m_pKit->CreateOn( m_pBinding );
			m_pLate->CallMethodByName( "Walk", nullptr, nullptr, nullptr );
		}
	}

	std::vector<IZeltoGraphInstance_TestDomain *> m_Watched;
	std::vector<ResourceBinding_t *> m_Swaps;
	std::vector<int32_t> m_FailedNodes;
	bool m_bAllShutDownAtSwap = true;
	tdkit::TestDomainKit *m_pKit = nullptr;
	ResourceBinding_t *m_pBinding = nullptr;
	IZeltoGraphInstance_TestDomain *m_pLate = nullptr;
};

TEST_F( GraphReload, ReplaceGraphDefinitionCarriesEveryInstanceOverAndLeavesLateOnesAlone )
{
	tdkit::TestGraph v1, v2;
	BuildGraph( v1, "v1" );
	BuildGraph( v2, "v2", false );
	ResourceBinding_t *pBinding = Load( v1 );
	ASSERT_NE( pBinding, nullptr );
	const CStrongHandle hResource( pBinding );
	IZeltoGraphInstance_TestDomain &first = m_Kit.CreateOn( pBinding );
	IZeltoGraphInstance_TestDomain &second = m_Kit.CreateOn( pBinding );
	first.CallMethodByName( "Jump", nullptr, nullptr, nullptr );
	second.CallMethodByName( "Walk", nullptr, nullptr, nullptr );
	const CZeltoGraphDef *pOldDef = first.GetGraphDef();

	// Nothing to swap into, or nothing to swap in: refused, and nothing changes.
	CZeltoGraphDef *pNewDef = Definition( v2, pBinding );
	ASSERT_NE( pNewDef, nullptr );
	EXPECT_FALSE( System().ReplaceGraphDefinition( CStrongHandle(), pNewDef, nullptr ) );
	EXPECT_FALSE( System().ReplaceGraphDefinition( hResource, nullptr, nullptr ) );
	EXPECT_EQ( first.GetGraphDef(), pOldDef );
	EXPECT_EQ( first.GetYieldedCursorCount(), 1 );
	EXPECT_TRUE( m_Watcher.m_Reloads.empty() );

	SwapListener listener;
	listener.m_Watched = { &first, &second };
	listener.m_pKit = &m_Kit;
	listener.m_pBinding = pBinding;
	{
		testkit::LogCapture log;
		EXPECT_TRUE( System().ReplaceGraphDefinition( hResource, pNewDef, &listener ) );
	}
	EXPECT_EQ( listener.m_Swaps, ( std::vector<ResourceBinding_t *>{ pBinding } ) );
	EXPECT_TRUE( listener.m_bAllShutDownAtSwap );
	EXPECT_EQ( pBinding->m_pData, pNewDef );
	EXPECT_EQ( first.GetGraphDef(), pNewDef );
	EXPECT_EQ( pNewDef->m_pResourceRecord, System().FindResourceRecord( hResource ) );
	EXPECT_EQ( listener.m_FailedNodes.size(), 1u ) << "the wait of Jump is gone";
	ASSERT_NE( listener.m_pLate, nullptr );
	ASSERT_EQ( m_Watcher.m_Reloads.size(), 1u );
	EXPECT_EQ( m_Watcher.m_Reloads[ 0 ].m_Instances,
		( std::vector<CBaseZeltoGraphInstance *>{ first.GetGraphInstance(), second.GetGraphInstance(), listener.m_pLate->GetGraphInstance() } ) );
	// The late instance keeps the cursor it started, untouched by the reload.
	EXPECT_EQ( listener.m_pLate->GetYieldedCursorCount(), 1 );
	EXPECT_EQ( first.GetYieldedCursorCount(), 0 );
	EXPECT_EQ( second.GetYieldedCursorCount(), 1 );

	m_Kit.Frames( second, 2, 1.0 );
	EXPECT_TRUE( tdkit::TraceIs( second, { "walk", "walked v2" } ) );
	EXPECT_TRUE( tdkit::TraceIs( *listener.m_pLate, { "walk", "walked v2" } ) );
	EXPECT_TRUE( tdkit::TraceIs( first, { "jump" } ) );
}

TEST_F( GraphReload, ASecondBeginKeepsTheSnapshotsAndAnInstanceGoneMidReloadTakesItsOwn )
{
	tdkit::TestGraph v1;
	BuildGraph( v1, "v1" );
	ResourceBinding_t *pBinding = Load( v1 );
	ASSERT_NE( pBinding, nullptr );
	IZeltoGraphInstance_TestDomain &first = m_Kit.CreateOn( pBinding );
	IZeltoGraphInstance_TestDomain &second = m_Kit.CreateOn( pBinding );
	second.CallMethodByName( "Walk", nullptr, nullptr, nullptr );
	second.SetVariableByName( "Health", tdkit::IntValue( 3 ) );
	CZeltoGraphDef *pDef = static_cast<CZeltoGraphDef *>( pBinding->m_pData );
	ZeltoResourceRecord_t *pRecord = pDef->m_pResourceRecord;
	CResourceNameBuffer name;
	CStrongHandle( pBinding ).GetResourceName( name );

	System().BeginGraphReload( name, &pDef->m_pResourceRecord );
	ASSERT_EQ( pRecord->m_Snapshots.Count(), 2 );
	Orvane3 *pSecondSnapshot = pRecord->m_Snapshots[ 1 ];
	EXPECT_EQ( System().GetFrameScheduler().GetEventCount(), 0 ) << "the snapshot carries the pending change";
	System().BeginGraphReload( name, nullptr );
	EXPECT_EQ( pRecord->m_Snapshots[ 1 ], pSecondSnapshot );

	m_Kit.Destroy( first );
	ASSERT_EQ( pRecord->m_Snapshots.Count(), 1 );
	EXPECT_EQ( pRecord->m_Snapshots[ 0 ], pSecondSnapshot );

	System().EndGraphReload( name, &pDef->m_pResourceRecord, nullptr );
	EXPECT_EQ( pRecord->m_nState, ZELTO_RESOURCE_RECORD_IDLE );
	EXPECT_EQ( pRecord->m_Snapshots.Count(), 0 );
	EXPECT_EQ( Health( second ), 3 );
	m_Kit.Frames( second, 2, 1.0 );
	EXPECT_TRUE( tdkit::TraceIs( second, { "walk", "health", "3", "walked v1" } ) );
}

TEST_F( GraphReload, ATestResourceIsANumberedResourceOfItsOwnThatRunsAndReloadsLikeAnyOther )
{
	if ( !testkit::InFreshProcess() ) // the numbers count per process
		return;
	tdkit::TestGraph v1, v2;
	BuildGraph( v1, "v1" );
	BuildGraph( v2, "v2" );
	CStrongHandle hFirst, hSecond, hNone;
	System().CreateTestGraphResource( Definition( v1, nullptr ), hFirst );
	System().CreateTestGraphResource( Definition( v1, nullptr ), hSecond );
	System().CreateTestGraphResource( nullptr, hNone );
	ASSERT_FALSE( hFirst.IsNull() );
	ASSERT_FALSE( hSecond.IsNull() );
	EXPECT_TRUE( hNone.IsNull() );
	CResourceNameBuffer first, second;
	hFirst.GetResourceName( first );
	hSecond.GetResourceName( second );
	EXPECT_STREQ( first.Get(), "__test_graph_0.vzelto" );
	EXPECT_STREQ( second.Get(), "__test_graph_1.vzelto" );
	const CZeltoGraphDef *pDef = static_cast<const CZeltoGraphDef *>( hFirst.GetResourceData() );
	ASSERT_NE( pDef, nullptr );
	EXPECT_EQ( pDef->m_pResourceRecord, System().FindResourceRecord( hFirst ) );
	EXPECT_NE( pDef->m_pResourceRecord, nullptr );

	IZeltoGraphInstance_TestDomain &td = m_Kit.CreateOn( hFirst.GetBinding() );
	td.CallMethodByName( "Walk", nullptr, nullptr, nullptr );
	EXPECT_EQ( m_Kit.Graphs().ReloadChangedResources(), 0 ) << "no file stands for it";
	{
		testkit::LogCapture log;
		EXPECT_TRUE( System().ReplaceGraphDefinition( hFirst, Definition( v2, hFirst.GetBinding() ), nullptr ) );
	}
	m_Kit.Frames( td, 2, 1.0 );
	EXPECT_TRUE( tdkit::TraceIs( td, { "walk", "walked v2" } ) );
	// The resource service gives both definitions back to the type manager when the system shuts down.
}

// A reload whose snapshot restores with errors (a waiting cursor's register that no longer reads as its new type)
// says so on the channel, with the errors a restore of the same document reports.
TEST_F( GraphReload, ARestoreWithErrorsDuringAReloadIsReportedOnTheChannel )
{
	tdkit::TestGraph v1, v2;
	tdkit::Entry &walk1 = v1.Method( "Walk" );
	walk1.Trace( "walk" ).Wait( 1.0 ).TraceValue( walk1.Text( "not a number" ) );
	tdkit::Entry &walk2 = v2.Method( "Walk" );
	walk2.Trace( "walk" ).Wait( 1.0 ).TraceValue( walk2.Int( 7 ) );
	ResourceBinding_t *pBinding = Load( v1 );
	ASSERT_NE( pBinding, nullptr );
	const CStrongHandle hResource( pBinding );
	IZeltoGraphInstance_TestDomain &td = m_Kit.CreateOn( pBinding );
	td.CallMethodByName( "Walk", nullptr, nullptr, nullptr );
	graphdef_testing::CDocument saved;
	tdkit::SaveInstance( *td.GetGraphInstance(), saved );

	CZeltoGraphDef *pNewDef = Definition( v2, pBinding );
	ASSERT_NE( pNewDef, nullptr );
	testkit::LogCapture log;
	ASSERT_TRUE( System().ReplaceGraphDefinition( hResource, pNewDef, nullptr ) );
	const std::string reloadLog = log.ChannelText( "Zelto" );

	std::unique_ptr<CBaseZeltoGraphInstance> pFresh( ZeltoGetTestDomainMaker()->m_pfnCreate( "TestDomain" ) );
	ASSERT_NE( pFresh, nullptr );
	const std::string restoreErrors = tdkit::RestoreInstance( *pFresh, saved.Root() );
	ASSERT_NE( restoreErrors, "" );
	EXPECT_NE( reloadLog.find( "restored with errors:\n" + restoreErrors ), std::string::npos ) << reloadLog;
	bool bWarned = false;
	for ( const testkit::CapturedRecord &record : log.OnChannel( "Zelto" ) )
		bWarned = bWarned || ( record.m_nSeverity == LS_WARNING && record.m_Text.find( restoreErrors ) != std::string::npos );
	EXPECT_TRUE( bWarned );

	// A reload whose snapshot restores cleanly says nothing of errors.
	log.Clear();
	CZeltoGraphDef *pSameDef = Definition( v2, pBinding );
	ASSERT_NE( pSameDef, nullptr );
	ASSERT_TRUE( System().ReplaceGraphDefinition( hResource, pSameDef, nullptr ) );
	EXPECT_EQ( log.ChannelText( "Zelto" ).find( "restored with errors" ), std::string::npos );
}

} // namespace
