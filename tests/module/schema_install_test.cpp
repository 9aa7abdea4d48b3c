// Installation of the module's schema data: the exported entry point, the four phases and their passes over the
// registration list, the fatal end, the post-connect callback, the log channels and the module's type scope.
#include <string>
#include <vector>

#include "engine/schema_service.h"
#include "module_schema.h"
#include "testkit.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/module/schema_scopes.h"
#include "zelto_system/values/schema_glue.h"
#include "zelto_system/values/schema_registration.h"

namespace
{

// Each test starts from a module that never installed anything and hands it its own service.
struct SchemaInstallTest : ::testing::Test
{
	// Declared before the service, so it is constructed first and destroyed last. The installed
	// flag and the bound service are process-wide, and several tests count on finding them false
	// and null at the start.
	testkit::NoModuleSchema m_NoSchema;
	// A new service for each test, so the tests can compare absolute event counts and whole logs.
	CSchemaService m_Service;
};

// The service's log as "kind name" lines, without the type requests the classes' callbacks make while they are
// registered.
std::vector<std::string> Describe( const CSchemaService &service )
{
	// Indexed by the event's kind, so the order here has to follow the enumeration in
	// SchemaServiceEvent_t. A kind inserted there without its text here would shift the names
	// after it.
	static const char *const kKinds[] = { "find-or-create-scope", "find-scope", "is-ready", "installation-complete", "atomic-declarations",
		"enums", "classes", "finish", "builtin", "pointer", "atomic", "template", "collection", "declared-class", "declared-enum", "enum-info" };
	std::vector<std::string> lines;
	bool bRegisteringClasses = false;
	for ( const SchemaServiceEvent_t &event : service.GetEventLog() )
	{
		// The flag stays set from the first class registration on. Type requests logged before
		// that event remain in the result, which is why the expected list shows those of
		// zelto_system's first attempt but none from later ones.
		bRegisteringClasses = bRegisteringClasses || event.m_nKind == SchemaServiceEvent_t::REGISTER_CLASSES;
		// This relies on the type requests being the last kinds of the enumeration: "classes",
		// "finish" and "installation-complete" come before "builtin" and so are kept.
		if ( bRegisteringClasses && event.m_nKind >= SchemaServiceEvent_t::GET_BUILTIN_TYPE )
			continue;
		std::string line = kKinds[ event.m_nKind ];
		// An event without a name gives the kind alone, with no trailing space, as in "finish".
		if ( !event.m_Name.empty() )
			line += " " + event.m_Name;
		lines.push_back( line );
	}
	return lines;
}

// Counts how often one scope was asked to register its classes, either with a reason buffer or
// without one. As the buffer goes along only in the last allowed pass, the two counts together
// give the number of passes.
int CountClassRegistrations( const CSchemaService &service, const char *pszScope, bool bWithReason )
{
	int n = 0;
	for ( const SchemaServiceEvent_t &event : service.GetEventLog() )
	{
		if ( event.m_nKind == SchemaServiceEvent_t::REGISTER_CLASSES && event.m_Name == pszScope && event.m_bReasonGiven == bWithReason )
			++n;
	}
	return n;
}

TEST_F( SchemaInstallTest, InstallSchemaBindingsRunsEveryPhaseInOrderOverBothScopesOnce )
{
	// The list reads zelto_system, then zelto_runtime_lib.
	ASSERT_EQ( CSchemaRegistration::GetListHead(), &g_SchemaRegistration_zelto_system );
	// Asserted before anything is installed, because the expected log below depends on this order.
	// If the link order changed, the test would stop here and not in a long comparison of logs.
	ASSERT_EQ( g_SchemaRegistration_zelto_system.GetNext(), &g_SchemaRegistration_zelto_runtime_lib );
	EXPECT_EQ( g_SchemaRegistration_zelto_runtime_lib.GetNext(), nullptr );

	EXPECT_EQ( InstallSchemaBindings( SCHEMA_SERVICE_INTERFACE_VERSION, &m_Service ), 1 );
	EXPECT_TRUE( g_bZeltoSchemaInstalled );
	EXPECT_EQ( g_pSchemaService, &m_Service );

	// Each scope adds its lines in list order within a pass. The four "classes" lines are two
	// passes over two scopes, while the other phases are done after one pass.
	const std::vector<std::string> expected = {
		// phase 0
		"find-or-create-scope",
		"builtin void", "builtin int32", "builtin float32", "builtin bool",
		"atomic Vector2D", "atomic Color", "atomic CUtlString",
		"find-or-create-scope",
		"builtin void", "builtin int16", "builtin uint16", "builtin int32", "builtin uint32", "builtin float32", "builtin bool",
		"atomic CUtlString", "atomic CBufferString", "atomic Orvane3", "atomic CGlobalSymbol", "atomic CGlobalSymbolCaseSensitive",
		// phase 1
		"enums zelto_system",
		"atomic-declarations zelto_runtime_lib", "enums zelto_runtime_lib",
		// phase 2: zelto_system's cells derive from the cell bases of zelto_runtime_lib, so its classes are done in the
		// second pass; the test component's text is an atomic type, the example selector's outflow list is a class of
		// zelto_runtime_lib, declared by name, the test-domain instance's tracepoint list is a collection of texts, the
		// test cells' resume points and outflows are classes of zelto_runtime_lib, a turtle's pen colour and position
		// are atomic types
		"atomic CUtlString", "declared-class ZeltoSelectorOutflowList_t", "atomic CUtlString", "collection CUtlLeanVector", "atomic CUtlString",
		"declared-class CZelto_ResumePoint", "declared-class CZelto_ResumePoint", "declared-class CZelto_ResumePoint",
		"declared-class SignatureOutflow_Continue", "declared-class SignatureOutflow_Continue", "declared-class SignatureOutflow_Continue",
		"declared-class SignatureOutflow_Continue", "declared-class SignatureOutflow_Continue", "declared-class SignatureOutflow_Resume",
		"declared-class SignatureOutflow_Resume", "declared-class CZelto_OutflowConnection", "declared-class CZelto_OutflowConnection",
		"declared-class CZelto_OutflowConnection", "declared-class CZelto_OutflowConnection",
		"atomic Color", "atomic Vector2D", "classes zelto_system", "classes zelto_runtime_lib", "classes zelto_system", "classes zelto_runtime_lib",
		// phase 3
		"finish", "finish",
		"installation-complete",
	};
	EXPECT_EQ( Describe( m_Service ), expected );
	// A second walk over the raw events checks what Describe leaves out: the module name, the
	// number and whether a reason buffer was passed.
	for ( const SchemaServiceEvent_t &event : m_Service.GetEventLog() )
	{
		if ( event.m_nKind == SchemaServiceEvent_t::FIND_OR_CREATE_TYPE_SCOPE || event.m_nKind == SchemaServiceEvent_t::MODULE_INSTALLATION_COMPLETE )
		{
			EXPECT_EQ( event.m_Module, ZELTO_SCHEMA_MODULE_NAME );
		}
		// A range over kinds, which holds as long as atomic declarations, enums and classes stay
		// next to each other in the enumeration.
		if ( event.m_nKind >= SchemaServiceEvent_t::REGISTER_ATOMIC_DECLARATIONS && event.m_nKind <= SchemaServiceEvent_t::REGISTER_CLASSES )
		{
			EXPECT_EQ( event.m_Module, ZELTO_SCHEMA_MODULE_NAME );
			EXPECT_EQ( event.m_nNumber, SCHEMA_FORMAT_VERSION );
			EXPECT_FALSE( event.m_bReasonGiven ) << "the reason buffer goes only with the last pass";
		}
		if ( event.m_nKind == SchemaServiceEvent_t::FINISH_CLASS_REGISTRATIONS )
		{
			EXPECT_EQ( event.m_nNumber, 3 );
		}
		if ( event.m_nKind == SchemaServiceEvent_t::GET_ATOMIC_TYPE && event.m_Name == "CBufferString" )
		{
			EXPECT_EQ( event.m_nNumber, 16 );
		}
	}
	EXPECT_TRUE( m_Service.IsModuleInstalled( ZELTO_SCHEMA_MODULE_NAME ) );
	for ( const char *pszName : { "ZeltoSymbol_t", "CZeltoValueFullType", "CEntityNameString", "COV3MemberNameWithStorage" } )
		EXPECT_TRUE( m_Service.IsAtomicDeclared( ZELTO_SCHEMA_MODULE_NAME, pszName ) ) << pszName;

	// Honoured once: a second call answers 1 and installs nothing.
	size_t nEvents = m_Service.GetEventLog().size();
	// A different service is offered the second time, so the test can tell that the first one gets
	// no further events, the new one gets none, and the binding does not move to it.
	CSchemaService other;
	EXPECT_EQ( InstallSchemaBindings( SCHEMA_SERVICE_INTERFACE_VERSION, &other ), 1 );
	EXPECT_EQ( m_Service.GetEventLog().size(), nEvents );
	EXPECT_TRUE( other.GetEventLog().empty() );
	EXPECT_EQ( g_pSchemaService, &m_Service );
}

TEST_F( SchemaInstallTest, InstallSchemaBindingsRefusesAnyOtherIdentifierOrNoService )
{
	// Near misses of the accepted identifier: one character short, one too long, different case,
	// then empty and null. The whole string has to match.
	for ( const char *pszName : { "SchemaService_00", "SchemaService_0011", "schemaservice_001", "", (const char *)nullptr } )
	{
		EXPECT_EQ( InstallSchemaBindings( pszName, &m_Service ), 0 ) << ( pszName ? pszName : "(null)" );
		EXPECT_TRUE( m_Service.GetEventLog().empty() );
		// A refusal leaves the global service pointer null, so a rejected caller's service is not
		// picked up by later code that reads it.
		EXPECT_EQ( g_pSchemaService, nullptr );
		EXPECT_FALSE( g_bZeltoSchemaInstalled );
	}
	EXPECT_EQ( InstallSchemaBindings( SCHEMA_SERVICE_INTERFACE_VERSION, nullptr ), 0 );
	EXPECT_FALSE( g_bZeltoSchemaInstalled );
	// The refusals before this leave no trace that blocks a later valid call.
	EXPECT_EQ( InstallSchemaBindings( SCHEMA_SERVICE_INTERFACE_VERSION, &m_Service ), 1 );
}

TEST_F( SchemaInstallTest, ARefusingScopeGetsPassesUntilItIsDoneAndEveryScopeIsAskedInEachPass )
{
	// The first two class registrations of zelto_runtime_lib are refused. Passes 1 and 2 therefore
	// fail for both scopes. In pass 3 zelto_system is asked before its bases arrive and fails once
	// more, then zelto_runtime_lib succeeds. In pass 4 both are done, which makes eight calls.
	m_Service.RefuseClassRegistrations( 2, "busy", "zelto_runtime_lib" );
	// Calls the installer directly, without the identifier check and the once-only answer of
	// InstallSchemaBindings.
	ZeltoInstallSchemaData( &m_Service );

	std::vector<std::string> classCalls;
	for ( const SchemaServiceEvent_t &event : m_Service.GetEventLog() )
	{
		// The result is kept beside the name because a scope that is already done is asked again
		// while another one is not, as the last "zelto_runtime_lib done" shows.
		if ( event.m_nKind == SchemaServiceEvent_t::REGISTER_CLASSES )
			classCalls.push_back( event.m_Name + ( event.m_bResult ? " done" : " refused" ) );
	}
	// zelto_system waits for the cell bases of zelto_runtime_lib.
	const std::vector<std::string> expected = { "zelto_system refused", "zelto_runtime_lib refused", "zelto_system refused",
		"zelto_runtime_lib refused", "zelto_system refused", "zelto_runtime_lib done", "zelto_system done", "zelto_runtime_lib done" };
	EXPECT_EQ( classCalls, expected );
	// The other phases needed one pass.
	EXPECT_EQ( m_Service.CountEvents( SchemaServiceEvent_t::FIND_OR_CREATE_TYPE_SCOPE ), 2 );
	// Two events mean one for each of the two scopes, so the extra passes of the class phase did
	// not repeat this phase.
	EXPECT_EQ( m_Service.CountEvents( SchemaServiceEvent_t::REGISTER_ENUMS ), 2 );
	EXPECT_EQ( m_Service.CountEvents( SchemaServiceEvent_t::FINISH_CLASS_REGISTRATIONS ), 2 );
	EXPECT_EQ( m_Service.CountEvents( SchemaServiceEvent_t::MODULE_INSTALLATION_COMPLETE ), 1 );
}

TEST_F( SchemaInstallTest, APhaseNeverDoneEndsTheProcessWithTheReasonOfTheLastPass )
{
	// Pairs the reason the service gives with the whole fatal text. With a null reason the message
	// falls back to a fixed placeholder.
	struct Case
	{
		const char *m_pServiceReason;
		const char *m_pFatal;
	} cases[] = {
		{ "the registry is full", "unable to register all schema data: the registry is full\n" },
		{ nullptr, "unable to register all schema data: <no failure reason set>\n" },
	};
	for ( const Case &c : cases )
	{
		// Each case needs its own service, since the counts below are taken over the whole log.
		CSchemaService service;
		// A count of -1 refuses every time, so zelto_system is not done in any pass and the limit
		// on passes is reached.
		service.RefuseClassRegistrations( -1, c.m_pServiceReason, "zelto_system" );
		// The fatal text comes back as a string and the test goes on in the same process, so the
		// service's log can still be read below.
		std::string fatal = testkit::ExpectFatal( [ & ] { InstallSchemaBindings( SCHEMA_SERVICE_INTERFACE_VERSION, &service ); } );
		EXPECT_EQ( fatal, c.m_pFatal );
		// Every pass but the last goes without a reason buffer. Together with the single call that
		// has one, this makes exactly ZELTO_SCHEMA_INSTALL_MAX_PASSES calls.
		EXPECT_EQ( CountClassRegistrations( service, "zelto_system", false ), ZELTO_SCHEMA_INSTALL_MAX_PASSES - 1 );
		EXPECT_EQ( CountClassRegistrations( service, "zelto_system", true ), 1 );
		// The scope that is not being refused is asked just as often, because a pass covers the
		// whole list whatever the earlier scopes answered.
		EXPECT_EQ( CountClassRegistrations( service, "zelto_runtime_lib", false ), ZELTO_SCHEMA_INSTALL_MAX_PASSES - 1 );
		EXPECT_EQ( CountClassRegistrations( service, "zelto_runtime_lib", true ), 1 );
		const SchemaServiceEvent_t &last = service.GetEventLog().back();
		EXPECT_EQ( last.m_nKind, SchemaServiceEvent_t::REGISTER_CLASSES ) << "nothing after the failed phase";
		EXPECT_TRUE( last.m_bReasonGiven );
		// The flag has to stay false after a failure. The next case also needs this: with the flag
		// set, the call would answer 1 and not reach the fatal end.
		EXPECT_FALSE( g_bZeltoSchemaInstalled );
	}
}

// ---------------------------------------------------------------------------------------------------------------
// Two scopes of test classes where the derived class's scope is asked first: its first pass finds the base not
// registered, the next pass registers it.

struct CTestBase
{
	int32_t m_nBaseValue = 1;
};
struct CTestDerived : CTestBase
{
	int32_t m_nDerivedValue = 2;
};

extern SchemaClassInfo_t g_SchemaClass_CTestBase;
SchemaFieldInfo_t g_TestBaseFields[] = { ZELTO_SCHEMA_FIELD( CTestBase, m_nBaseValue, SCHEMA_BUILTIN_INT32 ) };
// The description is a template argument of its own callback, so each class gets a separate
// callback function tied to its own description.
SchemaClassInfo_t g_SchemaClass_CTestBase = ZeltoSchemaClassInfo<CTestBase>( "CTestBase", g_TestBaseFields, SCHEMA_CLASS_FLAG_ALLOCATABLE,
	&ZeltoSchemaClassCallback<CTestBase, g_SchemaClass_CTestBase, ZELTO_SCHEMA_GLUE_FACTORY> );

// Lists the class's own field alone. The inherited m_nBaseValue is described by CTestBase and
// reached through the base entry.
SchemaFieldInfo_t g_TestDerivedFields[] = { ZELTO_SCHEMA_FIELD( CTestDerived, m_nDerivedValue, SCHEMA_BUILTIN_INT32 ) };
// The 0 is the offset of the base within the derived object. The derivation check follows a first
// base only at offset 0, so the ZeltoSchemaIsDerivedFrom expectation below depends on it.
const SchemaBaseClassInfo_t g_TestDerivedBases[] = { { 0, &g_SchemaClass_CTestBase } };
SchemaClassInfo_t g_SchemaClass_CTestDerived = ZeltoSchemaClassInfo<CTestDerived>( "CTestDerived", g_TestDerivedFields,
	SCHEMA_CLASS_FLAG_ALLOCATABLE, &ZeltoSchemaClassCallback<CTestDerived, g_SchemaClass_CTestDerived, ZELTO_SCHEMA_GLUE_FACTORY>,
	ZeltoSchemaClassExtras_t{}.WithBases( g_TestDerivedBases ) );

// Both scopes pass this array with a count of 2, which has to change along with the array.
const int32_t kTestBuiltinIds[] = { SCHEMA_BUILTIN_VOID, SCHEMA_BUILTIN_INT32 };
// The list ends with a null pointer, since the scope contents carry no count for the classes.
SchemaClassInfo_t *const kBaseClasses[] = { &g_SchemaClass_CTestBase, nullptr };
SchemaClassInfo_t *const kDerivedClasses[] = { &g_SchemaClass_CTestDerived, nullptr };
const ZeltoSchemaScopeContents_t kBaseScope = { "test_base", kTestBuiltinIds, 2, nullptr, 0, nullptr, nullptr, kBaseClasses };
const ZeltoSchemaScopeContents_t kDerivedScope = { "test_derived", kTestBuiltinIds, 2, nullptr, 0, nullptr, nullptr, kDerivedClasses };

// Puts a test scope on the module's registration list by forwarding each phase to the shared
// per-scope installer. The scopes differ in their contents alone.
class CTestRegistration final : public CSchemaRegistration
{
public:
	explicit constexpr CTestRegistration( const ZeltoSchemaScopeContents_t &contents ) : m_Contents( contents ) {}
	// The return value tells the installer whether this scope is done with the phase. A false from
	// any scope leads to another pass over the whole list, up to the limit.
	bool InstallPhase( ISchemaService *pService, int32_t nPhase, CBufferString *pReason ) override
	{
		return ZeltoSchemaInstallScopePhase( m_Contents, &m_pScopeType, pService, nPhase, pReason );
	}

private:
	// Kept by reference, so the contents must live as long as the registration. The two scopes
	// used here are namespace-level constants and meet that.
	const ZeltoSchemaScopeContents_t &m_Contents;
	// Passed by address in each phase, so a scope stored during one phase is there for the next.
	// It has to be separate for each registration, or the two test scopes would share one.
	SchemaType_t *m_pScopeType = nullptr;
};

// Constructing these objects does not put them on the list. That happens with Link in the one test
// that needs them, so the others still find zelto_system at the head.
CTestRegistration g_TestBaseRegistration( kBaseScope );
CTestRegistration g_TestDerivedRegistration( kDerivedScope );

TEST_F( SchemaInstallTest, AScopeWhoseBaseClassesComeLaterInTheListIsDoneInTheNextPass )
{
	// Registration objects stay linked for good.
	if ( !testkit::InFreshProcess() )
		return;
	// Link adds at the head, so the scope linked last is asked first. Linking the base before the
	// derived scope creates the awkward order under test; the other way round, both would be done
	// in the first pass.
	g_TestBaseRegistration.Link();
	g_TestDerivedRegistration.Link();
	ZeltoInstallSchemaData( &m_Service );

	std::vector<std::string> classCalls;
	for ( const SchemaServiceEvent_t &event : m_Service.GetEventLog() )
	{
		if ( event.m_nKind == SchemaServiceEvent_t::REGISTER_CLASSES )
			classCalls.push_back( event.m_Name + ( event.m_bResult ? " done" : " refused" ) );
	}
	// In pass 1 test_derived finds no registered base and is refused, then test_base succeeds. In
	// pass 2 test_derived succeeds, and test_base is asked again although it was done.
	const std::vector<std::string> expected = { "test_derived refused", "test_base done", "zelto_system refused", "zelto_runtime_lib done",
		"test_derived done", "test_base done", "zelto_system done", "zelto_runtime_lib done" };
	EXPECT_EQ( classCalls, expected );

	// The service is queried with the registered binding and not with the static description, so
	// both bindings must be set before the checks that follow.
	const SchemaClassInfo_t *pBase = g_SchemaClass_CTestBase.m_pBinding;
	const SchemaClassInfo_t *pDerived = g_SchemaClass_CTestDerived.m_pBinding;
	ASSERT_TRUE( pBase && pDerived );
	EXPECT_EQ( m_Service.GetRegistrationScope( pDerived ), "test_derived" );
	EXPECT_TRUE( ZeltoSchemaIsDerivedFrom( pDerived, pBase ) );
	// Finishing belongs to the phase after class registration, so this shows that the class
	// refused at first was not left out of it.
	EXPECT_TRUE( m_Service.IsClassFinished( pDerived ) );
	EXPECT_TRUE( m_Service.IsClassFinished( pBase ) );
}

// ---------------------------------------------------------------------------------------------------------------

CPostConnectCallback *FindSchemaInstallCallback()
{
	// Finds the install callback by its priority alone and returns the first match. Another
	// callback with the same priority would be mistaken for it, so test callbacks need a different
	// one.
	for ( CPostConnectCallback *p = CPostConnectCallback::GetListHead(); p; p = p->GetNext() )
	{
		if ( p->GetPriority() == CSchemaInstallCallback::PRIORITY )
			return p;
	}
	return nullptr;
}

// Runs first (priority 0) and notes whether the schema data were installed by then.
class CEarlyCallback final : public CPostConnectCallback
{
public:
	// Constructing the object is enough to have it run: the test below declares it and calls
	// nothing to add it.
	CEarlyCallback() : CPostConnectCallback( 0 ) {}
	int32_t OnPostConnect() override
	{
		m_InstalledWhenRun.push_back( g_bZeltoSchemaInstalled );
		// With this answer the callback stays on the list, so it runs again at each connect and
		// adds one entry every time.
		return 1;
	}
	// One entry for each connect, in order, so the test can tell when the installation happened
	// relative to this callback.
	std::vector<bool> m_InstalledWhenRun;
};

TEST_F( SchemaInstallTest, PostConnectInstallsOnceTheServiceIsBoundAndReadyAfterEveryOtherCallback )
{
	// A callback that is done leaves the post-connect list for good: only a process in which it never ran has it.
	if ( !testkit::InFreshProcess() )
		return;
	ASSERT_NE( FindSchemaInstallCallback(), nullptr );
	CEarlyCallback early;

	// With no service bound the install callback can do nothing, and it must not count as done or
	// the later connects would have no callback left to install anything.
	RunPostConnectCallbacks(); // no service bound yet
	EXPECT_NE( FindSchemaInstallCallback(), nullptr ) << "stays for the next connect";

	g_pSchemaService = &m_Service;
	// The second way of being too early: a service is bound but says it is not ready. It is asked
	// once and gets no registrations.
	m_Service.SetReady( false );
	RunPostConnectCallbacks();
	EXPECT_NE( FindSchemaInstallCallback(), nullptr );
	EXPECT_EQ( m_Service.CountEvents( SchemaServiceEvent_t::IS_READY ), 1 );
	EXPECT_EQ( m_Service.CountEvents( SchemaServiceEvent_t::REGISTER_CLASSES ), 0 );

	m_Service.SetReady( true );
	// The third connect installs. The early callback still notes false in this run because it goes
	// before the install callback, hence three false entries in spite of the successful
	// installation.
	RunPostConnectCallbacks();
	EXPECT_TRUE( g_bZeltoSchemaInstalled );
	EXPECT_EQ( FindSchemaInstallCallback(), nullptr ) << "done: dropped from the list";
	EXPECT_EQ( m_Service.CountEvents( SchemaServiceEvent_t::MODULE_INSTALLATION_COMPLETE ), 1 );
	EXPECT_EQ( early.m_InstalledWhenRun, ( std::vector<bool>{ false, false, false } ) ) << "the install callback runs last";

	// An explicit call after the connect still answers 1, and the completion count stays at 1.
	EXPECT_EQ( InstallSchemaBindings( SCHEMA_SERVICE_INTERFACE_VERSION, &m_Service ), 1 );
	EXPECT_EQ( m_Service.CountEvents( SchemaServiceEvent_t::MODULE_INSTALLATION_COMPLETE ), 1 );
}

TEST_F( SchemaInstallTest, PostConnectAfterInstallSchemaBindingsInstallsNothingMore )
{
	// The install callback has to be on the post-connect list still, as before any connect.
	if ( !testkit::InFreshProcess() )
		return;
	// The reverse order of the previous test: the host's explicit call comes first and the connect
	// callback finds the work already done.
	ASSERT_EQ( InstallSchemaBindings( SCHEMA_SERVICE_INTERFACE_VERSION, &m_Service ), 1 );
	// Taken after the installation, so the difference below is what the connect alone adds: one
	// readiness question, after which the callback leaves the list.
	size_t nEvents = m_Service.GetEventLog().size();
	RunPostConnectCallbacks();
	EXPECT_EQ( FindSchemaInstallCallback(), nullptr );
	// Only the readiness question was asked.
	ASSERT_EQ( m_Service.GetEventLog().size(), nEvents + 1 );
	EXPECT_EQ( m_Service.GetEventLog().back().m_nKind, SchemaServiceEvent_t::IS_READY );
}

TEST_F( SchemaInstallTest, LogChannelsAndTheModulesTypeScope )
{
	struct Case
	{
		const char *m_pName;
		LoggingChannelID_t m_nChannel;
		uint32_t m_nColor;
	} cases[] = { { "Skrivo", LOG_SKRIVO, 0xffeeaff5 }, { "SkrivoDbg", LOG_SKRIVO_DBG, 0xffc075ee } };
	for ( const Case &c : cases )
	{
		// Checked before the lookup: if a channel had failed to register, an invalid id could
		// equal the invalid result of the search and the next line would pass.
		EXPECT_NE( c.m_nChannel, LOGGING_CHANNEL_INVALID ) << c.m_pName;
		EXPECT_EQ( LoggingSystem_FindChannel( c.m_pName ), c.m_nChannel ) << c.m_pName;
		// The pair fixes the default threshold: warnings get through and plain messages do not.
		EXPECT_TRUE( LoggingSystem_IsChannelEnabled( c.m_nChannel, LS_WARNING ) ) << c.m_pName;
		EXPECT_FALSE( LoggingSystem_IsChannelEnabled( c.m_nChannel, LS_MESSAGE ) ) << c.m_pName;
		EXPECT_EQ( LoggingSystem_GetChannelColor( c.m_nChannel ), Color( c.m_nColor ) ) << c.m_pName;
	}
	EXPECT_NE( LOG_SKRIVO, LOG_SKRIVO_DBG );

	EXPECT_EQ( ZeltoGetSchemaTypeScope(), nullptr ) << "no service bound";
	// Binding a service is not enough. The scope stays null until the module's data have been
	// installed into that service, so callers must expect null before then.
	g_pSchemaService = &m_Service;
	EXPECT_EQ( ZeltoGetSchemaTypeScope(), nullptr ) << "nothing installed yet";
	ASSERT_EQ( InstallSchemaBindings( SCHEMA_SERVICE_INTERFACE_VERSION, &m_Service ), 1 );
	EXPECT_NE( ZeltoGetSchemaTypeScope(), nullptr );
	EXPECT_EQ( ZeltoGetSchemaTypeScope(), m_Service.GetTypeScope( ZELTO_SCHEMA_MODULE_NAME ) );
}

} // namespace
