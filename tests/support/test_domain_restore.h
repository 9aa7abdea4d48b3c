// A test-domain instance saved as a document and restored on a fresh instance of its domain, as a host saves a game
// and loads it again: the restored instance runs on the stepped clock from the time of the save.
//
//   graphdef_testing::CDocument document;
//   tdkit::SaveInstance( tdkit::BaseOf( td ), document );
//   kit.Destroy( td );                                    // the restored instance takes the saved id
//   std::unique_ptr<CBaseZeltoGraphInstance> pRestored = tdkit::RestoreOnFreshInstance( document, flSaveTime );
//   kit.Frames( tdkit::TestDomainOf( *pRestored ), 3, 1.0 );
//
// ExpectRestoredRunTracesTheSame runs a graph once uninterrupted and once saved and restored at the same point, and
// compares the traces the two leave from there on.
//
// Save and restore are the test kit's (the module's no-op interface helpers).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphdef/graphdef_documents.h"
#include "support/test_domain_kit.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/system/test_domain_services.h"
#include "zelto_system/test_domains/test_domain_interface.h"

namespace tdkit
{

inline CBaseZeltoGraphInstance &BaseOf( IZeltoGraphInstance_TestDomain &td )
{
	return *dynamic_cast<CBaseZeltoGraphInstance *>( &td );
}

inline IZeltoGraphInstance_TestDomain &TestDomainOf( CBaseZeltoGraphInstance &instance )
{
	return *ZeltoGetTestDomainMaker()->m_pfnInterfaceOf( &instance );
}

// A fresh "TestDomain" instance over the document (SaveInstance's), on the stepped clock set to flTime before the
// load (the saved wake times become delays against it), recording its tracepoints quietly. Null, with a test
// failure, when the restore fails.
inline std::unique_ptr<CBaseZeltoGraphInstance> RestoreOnFreshInstance( graphdef_testing::CDocument &document, double flTime )
{
	std::unique_ptr<CBaseZeltoGraphInstance> pFresh( ZeltoGetTestDomainMaker()->m_pfnCreate( "TestDomain" ) );
	EXPECT_NE( pFresh, nullptr );
	if ( !pFresh )
		return nullptr;
	IZeltoGraphInstance_TestDomain &restored = TestDomainOf( *pFresh );
	restored.SetQuietTracepoints();
	restored.SetExplicitTimeStepping( true );
	restored.SetExplicitClockTime( flTime );
	EXPECT_EQ( RestoreInstance( *pFresh, document.Root() ), "" );
	EXPECT_TRUE( pFresh->IsInitialized() );
	if ( !pFresh->IsInitialized() )
		return nullptr;
	return pFresh;
}

typedef std::function<void( IZeltoGraphInstance_TestDomain & )> InstanceSteps;

// Runs the graph on a new instance to the save point (toSave) and on (after), and again on a second instance to the
// same point, saved there, destroyed (the restored instance takes its id) and restored on a fresh one: saved again
// before it moves, the restored instance gives the same document, and run on (after) the same trace from the save
// point on. Returns that trace.
inline std::vector<std::string> ExpectRestoredRunTracesTheSame( TestDomainKit &kit, TestGraph &graph, const InstanceSteps &toSave,
	const InstanceSteps &after )
{
	IZeltoGraphInstance_TestDomain &original = kit.Create( graph );
	toSave( original );
	const size_t nBeforeSave = Trace( original ).size();
	after( original );
	std::vector<std::string> expected = Trace( original );
	expected.erase( expected.begin(), expected.begin() + std::ptrdiff_t( nBeforeSave ) );
	kit.Destroy( original );

	IZeltoGraphInstance_TestDomain &saved = kit.Create( graph );
	toSave( saved );
	const double flSaveTime = ZeltoGetExplicitTestTime();
	graphdef_testing::CDocument document;
	SaveInstance( BaseOf( saved ), document );
	kit.Destroy( saved );

	std::unique_ptr<CBaseZeltoGraphInstance> pRestored = RestoreOnFreshInstance( document, flSaveTime );
	if ( !pRestored )
		return expected;
	IZeltoGraphInstance_TestDomain &restored = TestDomainOf( *pRestored );
	graphdef_testing::CDocument again;
	SaveInstance( *pRestored, again );
	EXPECT_TRUE( document.Root()->IsEqual( again.Root() ) ) << document.Describe() << "\n---\n" << again.Describe();
	after( restored );
	EXPECT_TRUE( TraceIs( restored, expected ) );
	return expected;
}

} // namespace tdkit
