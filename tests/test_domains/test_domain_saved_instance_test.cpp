// A test-domain instance saved mid-wait and restored on a fresh instance of its domain: stepped on, it must leave the
// tracepoints the uninterrupted instance leaves from the save on, and save again into an equal document.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_domain_kit.h"
#include "support/test_domain_restore.h"
#include "zelto_system/test_domains/test_domain_interface.h"

namespace
{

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
	const std::vector<std::string> expected = tdkit::ExpectRestoredRunTracesTheSame(
		kit, graph, [ & ]( IZeltoGraphInstance_TestDomain &td ) { RunToSavePoint( kit, td ); },
		[ & ]( IZeltoGraphInstance_TestDomain &td ) { kit.Frames( td, 10, 0.25 ); } );
	EXPECT_EQ( expected.size(), 4u ) << "the graph must leave work after the save point";
}

} // namespace
