// A test-domain instance saved mid-wait and restored on a fresh instance of its domain: stepped on, it must leave the
// tracepoints the uninterrupted instance leaves from the save on, and save again into an equal document.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphdef/graphdef_documents.h"
#include "support/test_domain_kit.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/system/test_domain_services.h"
#include "zelto_system/test_domains/test_domain_interface.h"

namespace
{

using graphdef_testing::CDocument;

// Two methods whose cursors wait at several cells; Run is called twice, so three cursors wait at once.
void WriteGraph( tdkit::TestGraph &graph )
{
	tdkit::Entry &run = graph.Method( "Run" );
	run.Trace( "run start" );
	run.Wait( 0.5 );
	run.Trace( "run mid" );
	run.Wait( 1.0 );
	run.Trace( "run end" );
	tdkit::Entry &other = graph.Method( "Other" );
	other.Trace( "other start" );
	other.Wait( 0.75 );
	other.Trace( "other end" );
}

CBaseZeltoGraphInstance &Base( IZeltoGraphInstance_TestDomain &td )
{
	return *dynamic_cast<CBaseZeltoGraphInstance *>( &td );
}

void Save( IZeltoGraphInstance_TestDomain &td, CDocument &document ) { tdkit::SaveInstance( Base( td ), document ); }

// Starts the cursors and steps the clock to the save point (0.6 s: Run's first cursor is past its first wait).
void RunToSavePoint( tdkit::TestDomainKit &kit, IZeltoGraphInstance_TestDomain &td )
{
	td.CallMethodByName( "Run", nullptr, nullptr, nullptr );
	td.CallMethodByName( "Other", nullptr, nullptr, nullptr );
	kit.Frames( td, 2, 0.3 );
	td.CallMethodByName( "Run", nullptr, nullptr, nullptr );
}

TEST( TestDomainSavedInstance, ARestoredInstanceTracesWhatTheUninterruptedOneTraces )
{
	tdkit::TestGraph graph;
	WriteGraph( graph );
	tdkit::TestDomainKit kit;

	// The uninterrupted run: its trace from the save point on is what the restored instance must trace.
	IZeltoGraphInstance_TestDomain &original = kit.Create( graph );
	RunToSavePoint( kit, original );
	const size_t nBeforeSave = tdkit::Trace( original ).size();
	kit.Frames( original, 10, 0.25 );
	std::vector<std::string> expected = tdkit::Trace( original );
	expected.erase( expected.begin(), expected.begin() + std::ptrdiff_t( nBeforeSave ) );
	ASSERT_EQ( expected.size(), 4u ) << "the graph must leave work after the save point";
	kit.Destroy( original );

	// The same run, saved at the save point; the instance goes away before its document is restored (the restored
	// one takes its id).
	IZeltoGraphInstance_TestDomain &saved = kit.Create( graph );
	RunToSavePoint( kit, saved );
	const double flSaveTime = ZeltoGetExplicitTestTime();
	CDocument document;
	Save( saved, document );
	kit.Destroy( saved );

	// A fresh test-domain instance over the document (the definition stays loaded with the kit).
	std::unique_ptr<CBaseZeltoGraphInstance> pFresh( ZeltoGetTestDomainMaker()->m_pfnCreate( "TestDomain" ) );
	ASSERT_NE( pFresh, nullptr );
	IZeltoGraphInstance_TestDomain &restored = *ZeltoGetTestDomainMaker()->m_pfnInterfaceOf( pFresh.get() );
	// On the stepped clock before the load: the wake times become delays against it.
	restored.SetQuietTracepoints();
	restored.SetExplicitTimeStepping( true );
	restored.SetExplicitClockTime( flSaveTime );
	EXPECT_EQ( tdkit::RestoreInstance( *pFresh, document.Root() ), "" );
	ASSERT_TRUE( pFresh->IsInitialized() );

	// Saved again before it moves, it gives the same document.
	CDocument again;
	Save( restored, again );
	EXPECT_TRUE( document.Root()->IsEqual( again.Root() ) ) << document.Describe() << "\n---\n" << again.Describe();

	kit.Frames( restored, 10, 0.25 );
	EXPECT_TRUE( tdkit::TraceIs( restored, expected ) );
}

} // namespace
