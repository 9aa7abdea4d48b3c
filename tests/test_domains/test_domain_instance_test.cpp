// The test-domain instance itself: how it is made and refused, its domain and clocks, the runaway report it counts,
// its tracepoints' output, the variables and the handle values it resolves.
#include <string>

#include <gtest/gtest.h>

#include "support/test_domain_kit.h"
#include "testkit.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/test_domains/fake_entities.h"
#include "zelto_system/test_domains/test_domain_instance.h"
#include "zelto_system/values/variant.h"

namespace
{

using graphkit::Code;

using tdkit::IntValue;

// Covers the state of an instance that has run nothing, then the switch between clocks. The
// counters, tracepoint count and validate index all begin at 0 and the yes/no path begins as true,
// so other tests can compare against these values without resetting first.
TEST( TestDomainInstance, ANewInstanceStartsClean )
{
	tdkit::TestGraph graph;
	graph.Method( "Run" );
	tdkit::TestDomainKit kit;
	tdkit::InstanceOptions options;
	// Has to be cleared before Create, since the first GetTime below expects the instance to be on
	// the platform clock.
	options.m_bExplicitClock = false;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph, options );
	EXPECT_TRUE( td.GetTestYesOrNoPath() );
	EXPECT_EQ( td.GetCursorsTerminatedDueToMaxInstructions(), 0 );
	EXPECT_EQ( td.GetTracepointCount(), 0 );
	EXPECT_EQ( td.GetNextValidateIndex(), 0 );
	EXPECT_FALSE( td.HasYieldedCursors() );
	EXPECT_EQ( td.QueryInstanceValueX(), -1 );
	ASSERT_NE( td.GetGraphDef(), nullptr );

	CBaseZeltoGraphInstance &instance = *td.GetGraphInstance();
	EXPECT_STREQ( instance.GetDomainName(), "TestDomain" );
	EXPECT_EQ( instance.GetScopeIndex(), 0 );
	// Domain names match without regard to case, and an instance also counts as its base domain.
	// The relation runs one way: the derived domain's name is refused here.
	EXPECT_TRUE( instance.IsDomain( ZeltoSymbol_t( "testDOMAIN" ), false ) );
	EXPECT_TRUE( instance.IsDomain( ZeltoSymbol_t( "BaseDomain" ), false ) );
	EXPECT_FALSE( instance.IsDomain( ZeltoSymbol_t( "TestDomain_Derived" ), false ) );

	// The platform clock until told otherwise, then the explicitly stepped one, shared by every instance.
	float flTime = 0.0f;
	// GetTime fills both outputs, the time and the name of the clock it came from. The first read
	// checks only the name, because the platform clock's value cannot be predicted.
	ZeltoSymbol_t scope;
	instance.GetTime( flTime, scope );
	EXPECT_STREQ( scope.String(), "TestClock_AutoRun" );
	td.SetExplicitTimeStepping( true );
	kit.System().SetExplicitTestClockTime( 1000.0 );
	instance.GetTime( flTime, scope );
	EXPECT_STREQ( scope.String(), "TestClock_ExplicitStepped" );
	EXPECT_EQ( flTime, 1000.0f );
	// A second instance moves the clock and the first one reads the new time, 1000 becoming
	// 1002.5, so explicit time is not kept per instance. Both numbers are exact in a float, which
	// is why plain equality works.
	IZeltoGraphInstance_TestDomain &other = kit.Create( graph );
	other.SetExplicitClockTime( 1002.5 );
	instance.GetTime( flTime, scope );
	EXPECT_EQ( flTime, 1002.5f );
}

// Each refused call changes one argument of a call that would otherwise succeed, so a null result
// can be put down to that argument alone. The accepted call comes last, with the same binding.
TEST( TestDomainInstance, OnlyTheTestDomainsDefinitionsMakeInstances )
{
	tdkit::TestDomainKit kit;
	tdkit::TestGraph graph;
	graph.Method( "Run" );
	ResourceBinding_t *pBinding = kit.Graphs().LoadResource( graph.Build() );
	ASSERT_NE( pBinding, nullptr );
	tdkit::TestGraph derived( "TestDomain_Derived" );
	derived.Method( "Run" );
	ResourceBinding_t *pDerived = kit.Graphs().LoadResource( derived.Build() );
	ASSERT_NE( pDerived, nullptr );

	testkit::LogCapture log;
	CZeltoSystem &system = kit.System();
	// Read before the refusals but compared only after the successful call, with greater-than. The
	// test therefore does not settle whether a refused call uses up a serial number.
	const uint32_t nSerial = system.GetInstanceSerial();
	// The binding is a valid TestDomain definition throughout this loop, so only the domain name
	// can cause the refusal. Being a registered domain is not enough: TestDomainEntity is one and
	// is refused too.
	for ( const char *pszDomain : { "TestDomainEntity", "BaseDomain", "HostDomain", "" } )
		EXPECT_EQ( system.RestoreTestDomainInstance( ZeltoSymbol_t( pszDomain ), CStrongHandle( pBinding ), nullptr ), nullptr ) << pszDomain;
	// A definition of another domain, and no definition at all.
	EXPECT_EQ( system.RestoreTestDomainInstance( ZeltoSymbol_t( "TestDomain" ), CStrongHandle( pDerived ), nullptr ), nullptr );
	EXPECT_EQ( system.RestoreTestDomainInstance( ZeltoSymbol_t( "TestDomain" ), CStrongHandle(), nullptr ), nullptr );
	// The upper-case name is accepted, so the refusals above are not about spelling in a different
	// case.
	IZeltoGraphInstance_TestDomain *pInstance = system.RestoreTestDomainInstance( ZeltoSymbol_t( "TESTDOMAIN" ), CStrongHandle( pBinding ), nullptr );
	ASSERT_NE( pInstance, nullptr );
	EXPECT_EQ( system.GetGraphInstanceByID( pInstance->GetGraphInstance()->GetInstanceID() ), pInstance->GetGraphInstance() );
	EXPECT_GT( system.GetInstanceSerial(), nSerial );
	// This instance came straight from the system and not from kit.Create, so the test deletes it
	// itself, while the kit and its system still exist.
	delete pInstance;
}

TEST( TestDomainInstance, RunawayCursorsAreCountedAndAnExpectedOneIsNotReported )
{
	tdkit::TestGraph graph;
	tdkit::Entry &spin = graph.Method( "Spin" );
	// The jump goes back to instruction 0, so the method can never finish and only the limit on
	// consecutive instructions ends it.
	spin.Chunk().Add( Code::JUMP ).Dest( 0 ).Node( spin.NewNode() );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );

	testkit::LogCapture log;
	// The expectation is used up by one termination: the first call below is silent, the second is
	// reported again.
	td.ExpectCursorTerminatedDueToMaxInstructions();
	// The call returns true although its cursor gets terminated, so the result does not tell
	// whether the method ran to its end.
	ASSERT_TRUE( td.CallMethodByName( "Spin", nullptr, nullptr, nullptr ) );
	EXPECT_FALSE( log.Contains( "Probable infinite loop detected!" ) );
	ASSERT_TRUE( td.CallMethodByName( "Spin", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( log.Contains( "Probable infinite loop detected! Terminating zelto cursor after 10001 consecutive instructions" ) ) << log.AllText();
	// Both terminations count, the expected one included; expecting one only holds back its
	// report.
	EXPECT_EQ( td.GetCursorsTerminatedDueToMaxInstructions(), 2 );
	EXPECT_FALSE( td.HasYieldedCursors() );
}

// Tracepoints raised by direct call and by a running method have to take the same path: each is
// recorded on the instance and, unless quiet, appears in two differently worded lines.
TEST( TestDomainInstance, ATracepointIsPrintedAndLoggedUnlessQuiet )
{
	tdkit::TestGraph graph;
	graph.Method( "Run" ).Trace( "inside" );
	tdkit::TestDomainKit kit;
	tdkit::InstanceOptions loud;
	loud.m_bQuiet = false;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph, loud );

	testkit::LogCapture log;
	// Set before the first tracepoint, so that message-level output of the channel is let through
	// while the log is being captured.
	testkit::ChannelSeverity warnings( LoggingSystem_FindChannel( "Zelto" ), LS_MESSAGE );
	td.Tracepoint( "outside" );
	ASSERT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	// A null text is accepted and recorded as an empty string, the third entry of the trace
	// checked at the end.
	td.Tracepoint( nullptr );
	const std::string text = log.AllText();
	EXPECT_NE( text.find( "TestDomain Tracepoint: outside\n" ), std::string::npos ) << text;
	EXPECT_NE( text.find( "TracePoint: outside" ), std::string::npos ) << text;
	EXPECT_NE( text.find( "TestDomain Tracepoint: inside\n" ), std::string::npos ) << text;
	EXPECT_NE( text.find( "TracePoint: inside" ), std::string::npos ) << text;

	// Without this the earlier lines would still be in the capture and the check for no output
	// could not pass.
	log.Clear();
	td.SetQuietTracepoints();
	td.Tracepoint( "hushed" );
	EXPECT_TRUE( log.Records().empty() ) << log.AllText();
	// The record keeps all four texts in call order, so quiet mode silences the output and not the
	// recording.
	EXPECT_EQ( tdkit::Trace( td ), ( std::vector<std::string>{ "outside", "inside", "", "hushed" } ) );
}

TEST( TestDomainInstance, VariablesAreReadAndWrittenByNameAndIndex )
{
	tdkit::TestGraph graph;
	graph.Method( "Run" );
	// The only variable, so it has index 0 and every other index is out of range. Its value goes
	// from 4 to 9 by name, then to 11 by index.
	graph.Builder().AddVariable( "Count", "ZVAL_INT", graphkit::Int( 4 ) );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );

	CZeltoVariant value;
	td.CopyVariableValueByName( "count", &value );
	EXPECT_TRUE( value.Equals( IntValue( 4 ) ) );
	td.SetVariableByName( "COUNT", IntValue( 9 ) );
	// Written by name and read by index, which shows both routes reach the same storage.
	td.CopyVariableValueByIndex( 0, &value );
	EXPECT_TRUE( value.Equals( IntValue( 9 ) ) );
	td.SetVariableByIndex( 0, IntValue( 11 ) );
	// Indices outside the variables and unknown names are no variable: nothing is read or written.
	for ( int32_t nVar : { -1, 1, 1000, -7 } )
	{
		// A marker value: a failed read must leave the destination as it was, not clear it, so 123
		// has to survive.
		CZeltoVariant untouched = IntValue( 123 );
		td.CopyVariableValueByIndex( nVar, &untouched );
		EXPECT_TRUE( untouched.Equals( IntValue( 123 ) ) ) << nVar;
		td.SetVariableByIndex( nVar, IntValue( 5 ) );
	}
	td.SetVariableByName( "Missing", IntValue( 5 ) );
	// Four writes of 5 to bad indices and one to an unknown name came before this; reading 11
	// shows that none of them landed on the real variable.
	td.CopyVariableValueByName( "Count", &value );
	EXPECT_TRUE( value.Equals( IntValue( 11 ) ) );

	// Both results hold a document, even for the unknown name, so a null check cannot tell whether
	// a variable exists. Each is released by the caller below.
	Orvane3 present = td.GetVariableValueByName( "Count" );
	Orvane3 missing = td.GetVariableValueByName( "Missing" );
	EXPECT_FALSE( present.IsNull() );
	EXPECT_FALSE( missing.IsNull() ) << "the document of an empty variant";
	present.ReleaseValue();
	missing.ReleaseValue();
}

TEST( TestDomainInstance, AHandleValueResolvesToItsEntitysTargetObject )
{
	tdkit::TestGraph graph;
	graph.Method( "Run" );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	testkit::LogCapture quiet;
	int target = 0;
	const uint32_t nHandle = td.CreateFakeEntity( "fake_derived_b", "Target", &target );
	CZeltoVariant value;
	// The type is set first, then the raw handle number is written into the value's storage. The
	// declared class differs from the entity's class, fake_derived_b, and the handle still
	// resolves.
	value.SetType( CZeltoValueFullType( ZVAL_TEST_HANDLE, "fake_derived_a" ) );
	*static_cast<uint32_t *>( value.GetDataPointer() ) = nHandle;
	CBaseZeltoGraphInstance &instance = *td.GetGraphInstance();
	EXPECT_EQ( instance.ResolveHandleValue( value ), &target );
	// The value keeps the old number after this, so the next lookup works with a stale handle and
	// must give null, not the former target.
	td.DestroyFakeEntity( nHandle );
	EXPECT_TRUE( quiet.Contains( "DestroyFakeEntity( handle " + std::to_string( nHandle ) + ")" ) );
	EXPECT_EQ( instance.ResolveHandleValue( value ), nullptr ) << "a destroyed entity has no target";
	td.ResetTestState();
	EXPECT_TRUE( ZeltoFakeEntityList().IsEmpty() );
	// The message of the first destruction would otherwise match the check below.
	quiet.Clear();
	td.DestroyFakeEntity( nHandle ); // stale: nothing printed
	EXPECT_FALSE( quiet.Contains( "DestroyFakeEntity" ) ) << quiet.AllText();
}

} // namespace
