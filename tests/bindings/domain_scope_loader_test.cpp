// The domain scope loader: its binding and legacy-name maps, its entry in the system's registry after connect, the
// lookup of domains through the registry, and the schema enums and choice providers it lists for editors.
#include <cstring>
#include <set>
#include <string>

#include "foundation/interface_registry.h"
#include "module_schema.h"
#include "testkit.h"
#include "zelto_system/bindings/domain_descriptor.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/values/schema_registration.h"

namespace
{

// ---- Binding maps ----

const char *const kOldSin = "CTestLib::OldSin";
const char *const kOlderSin = "CTestLib::OlderSin";
const char *const kSinAsLegacy = "CTestLib::Sin";
const char *const kOldEvent = "CTestLib::OnOldEvent";
const char *const kEmpty = "";

// Mixes an entry with another key, two usable legacy names, and an empty and a null one. Only the
// usable two may become map entries, so this record offers the names Sin, OldSin and OlderSin.
const ZeltoBindingMetadata_t kSinMetadata[] = {
	{ ZELTO_META_VALUE_PURE, nullptr },
	{ ZELTO_META_LEGACY_NAME, &kOldSin },
	{ ZELTO_META_LEGACY_NAME, &kOlderSin },
	{ ZELTO_META_LEGACY_NAME, &kEmpty },
	{ ZELTO_META_LEGACY_NAME, nullptr },
};
const ZeltoBindingMetadata_t kTakesSinMetadata[] = { { ZELTO_META_LEGACY_NAME, &kSinAsLegacy } };
const ZeltoBindingMetadata_t kEventMetadata[] = { { ZELTO_META_LEGACY_NAME, &kOldEvent }, { ZELTO_META_LEGACY_NAME, &kOldSin } };

// The metadata count is given by hand and has to match the array, such as 5 for kSinMetadata. Both
// parameter getters stay null, so these records serve only lookups by name and address.
ZeltoFunctionBinding_t Binding( const char *pName, uint16_t nMetadataCount = 0, const ZeltoBindingMetadata_t *pMetadata = nullptr )
{
	return ZeltoFunctionBinding_t{ pName, pName, "", nullptr, nullptr, nMetadataCount, pMetadata, ZELTO_BINDING_FLAG_LIBRARY, 0, nullptr };
}

// The older table: Sin (with legacy names) and Cos.
ZeltoFunctionBinding_t s_OlderBindings[] = { Binding( "CTestLib::Sin", 5, kSinMetadata ), Binding( "CTestLib::Cos" ) };
// The newer table: another Cos, a record without name, and a record that carries Sin's name as its legacy name.
ZeltoFunctionBinding_t s_NewerBindings[] = { Binding( "CTestLib::Cos" ), Binding( "" ), Binding( "CTestLib::SinV2", 1, kTakesSinMetadata ) };
const ZeltoFunctionBindingSignature_t s_Signatures[] = {
	{ "CTestLib::OnEvent", "On Event", "", nullptr, nullptr, 2, kEventMetadata, 0 },
};

// Registration nodes are static, as the module's own are: they never leave the list.
ZeltoFunctionBindingRegistration_t s_OlderNode = { nullptr, "BaseDomain", 0, 2, s_OlderBindings, 0, nullptr, "CTestLib", 0, 0, 0 };
// Registered after s_OlderNode, so it stands nearer the head of the newest-first list and its
// records are entered first. The counts 3 and 1 are those of the two arrays and must change along
// with them.
ZeltoFunctionBindingRegistration_t s_NewerNode = { nullptr, "BaseDomain", 0, 3, s_NewerBindings, 1, s_Signatures, "CTestLib", 0, 0, 0 };
ZeltoFunctionBinding_t s_LateBindings[] = { Binding( "CTestLib::Late" ) };
ZeltoFunctionBindingRegistration_t s_LateNode = { nullptr, "BaseDomain", 0, 1, s_LateBindings, 0, nullptr, "CTestLate", 0, 0, 0 };

// The names the module's own registrations bring (its libraries register at start-up): every table but this file's.
int OtherBindingNameCount()
{
	// A set, because one name can occur in several tables, or as one binding's name and another's
	// legacy name, while the loader counts distinct names.
	std::set<std::string> names;
	for ( const ZeltoFunctionBindingRegistration_t *pNode = ZeltoGetFunctionBindingRegistrations(); pNode; pNode = pNode->m_pNext )
	{
		if ( pNode == &s_OlderNode || pNode == &s_NewerNode || pNode == &s_LateNode )
			continue;
		for ( int32_t i = 0; i < pNode->m_nBindingCount; ++i )
		{
			const ZeltoFunctionBinding_t &binding = pNode->m_pBindings[ i ];
			if ( binding.m_pszBindingName && binding.m_pszBindingName[ 0 ] )
				names.insert( binding.m_pszBindingName );
			for ( uint16_t j = 0; j < binding.m_nMetadataCount; ++j )
			{
				// An entry with another key yields null here, and the next check also drops null
				// and empty legacy names. This repeats the rules the tests expect of the loader,
				// so the two counts can be compared.
				const char *pszLegacy = strcmp( binding.m_pMetadata[ j ].m_pszKey, ZELTO_META_LEGACY_NAME ) == 0 ? ZeltoBindingMetadataText( binding.m_pMetadata[ j ] ) : nullptr;
				if ( pszLegacy && pszLegacy[ 0 ] )
					names.insert( pszLegacy );
			}
		}
	}
	return int( names.size() );
}

// Each test gets its own loader, but the two nodes are static and stay linked. Later fixtures
// register them again, which works only because registering a linked node changes nothing.
struct BindingMapFixture : ::testing::Test
{
	BindingMapFixture()
	{
		ZeltoRegisterFunctionBindings( &s_OlderNode );
		ZeltoRegisterFunctionBindings( &s_NewerNode );
	}

	// Neither linked nor connected, so its maps stay unbuilt until a test calls BuildMaps or
	// EnsureMapsBuilt itself.
	CZeltoDomainScopeLoader m_Loader{ ZELTO_DOMAIN_SCOPE_TEST };
};

TEST_F( BindingMapFixture, NamesAndLegacyNamesFindTheirRecordsExactly )
{
	// Nothing is found before the maps are built.
	EXPECT_EQ( m_Loader.FindFunctionBinding( "CTestLib::Cos" ), nullptr );
	m_Loader.EnsureMapsBuilt();
	ASSERT_TRUE( m_Loader.AreMapsBuilt() );

	// The first record to bring a name keeps it. For Sin, the walk meets the newer table's SinV2
	// with Sin as its legacy name before the older table's own Sin, so the lookup returns SinV2.
	// Results are compared as addresses, since the two Cos records have equal names.
	struct Case
	{
		const char *m_pName;
		const ZeltoFunctionBinding_t *m_pExpected;
	} cases[] = {
		{ "CTestLib::Cos", &s_NewerBindings[ 0 ] },  // the newer table wins
		{ "CTestLib::SinV2", &s_NewerBindings[ 2 ] },
		{ "CTestLib::Sin", &s_NewerBindings[ 2 ] },  // entered as the newer record's legacy name first
		{ "CTestLib::OldSin", &s_OlderBindings[ 0 ] }, // legacy names of bindings reach the binding
		{ "CTestLib::OlderSin", &s_OlderBindings[ 0 ] },
		{ "ctestlib::cos", nullptr },                // letter case counts
		{ "CTestLib::Tan", nullptr },
		{ "CTestLib::OnEvent", nullptr },            // signatures are not callable
		{ "", nullptr },                             // neither the nameless record nor an empty legacy name
		{ nullptr, nullptr },
	};
	for ( const Case &c : cases )
		EXPECT_EQ( m_Loader.FindFunctionBinding( c.m_pName ), c.m_pExpected ) << ( c.m_pName ? c.m_pName : "(null)" );
	// Sin, OldSin, OlderSin, Cos, SinV2, beside the module's own.
	EXPECT_EQ( m_Loader.GetBindingNameCount(), 5 + OtherBindingNameCount() );
}

TEST_F( BindingMapFixture, LegacyNamesOfSignaturesMapToTheCurrentName )
{
	m_Loader.BuildMaps();
	EXPECT_STREQ( m_Loader.GetCurrentNameForLegacyName( "CTestLib::OnOldEvent" ), "CTestLib::OnEvent" );
	// A signature's legacy name may equal a binding's: the two maps are apart.
	EXPECT_STREQ( m_Loader.GetCurrentNameForLegacyName( "CTestLib::OldSin" ), "CTestLib::OnEvent" );
	EXPECT_EQ( m_Loader.FindFunctionBinding( "CTestLib::OldSin" ), &s_OlderBindings[ 0 ] );
	// Legacy names of bindings go only to the binding map.
	EXPECT_EQ( m_Loader.GetCurrentNameForLegacyName( "CTestLib::OlderSin" ), nullptr );
	// A current name is not entered as its own legacy name. Null therefore means that no rename is
	// known, not that the name itself is unknown.
	EXPECT_EQ( m_Loader.GetCurrentNameForLegacyName( "CTestLib::OnEvent" ), nullptr );
	EXPECT_EQ( m_Loader.GetCurrentNameForLegacyName( "" ), nullptr );
	EXPECT_EQ( m_Loader.GetCurrentNameForLegacyName( nullptr ), nullptr );
}

TEST_F( BindingMapFixture, MapsAreBuiltOnce )
{
	// The late node would stay on the registration list for the other tests' loaders.
	if ( !testkit::InFreshProcess() )
		return;
	m_Loader.BuildMaps();
	// Linked after the first build. Neither of the next two calls may pick it up, so a table has
	// to be registered before a loader builds its maps.
	ZeltoRegisterFunctionBindings( &s_LateNode );
	m_Loader.BuildMaps();
	m_Loader.EnsureMapsBuilt();
	EXPECT_EQ( m_Loader.FindFunctionBinding( "CTestLib::Late" ), nullptr );
	// OtherBindingNameCount skips the late node too; otherwise the expected sum would be one
	// higher than what the loader holds.
	EXPECT_EQ( m_Loader.GetBindingNameCount(), 5 + OtherBindingNameCount() );
}

// ---- Registration with the system ----

bool IsOnPostConnectList( const CPostConnectCallback *pCallback )
{
	for ( const CPostConnectCallback *p = CPostConnectCallback::GetListHead(); p; p = p->GetNext() )
	{
		if ( p == pCallback )
			return true;
	}
	return false;
}

// The steps depend on each other: static init links the module's loader, a second one is linked in
// front, then the callbacks run once without a system and once with it. The empty slots expected
// at the start need a system object that no loader has entered yet.
TEST( DomainScopeLoaderConnect, WaitsForTheSystemThenOnlyTheModulesFirstLoaderEntersTheRegistry )
{
	ZeltoModuleStaticInit();
	CZeltoDomainScopeLoader *pModuleLoader = ZeltoGetModuleDomainScopeLoader();
	ASSERT_NE( pModuleLoader, nullptr );
	EXPECT_EQ( pModuleLoader->GetScopeIndex(), ZELTO_DOMAIN_SCOPE_MODULE );
	EXPECT_EQ( pModuleLoader->GetNextRegistration(), nullptr );
	ASSERT_TRUE( IsOnPostConnectList( pModuleLoader ) );
	EXPECT_EQ( pModuleLoader->GetPriority(), 0 );

	// A later loader of the module, linked in front of it.
	CZeltoDomainScopeLoader later( ZELTO_DOMAIN_SCOPE_TEST );
	later.LinkRegistration();

	CZeltoSystem *pSystem = ZeltoGetSystemObject();
	ASSERT_NE( pSystem, nullptr );
	CZeltoDomainScopeLoader **ppRegistry = pSystem->GetDomainScopeRegistry();
	for ( int i = 0; i < ZELTO_DOMAIN_SCOPE_COUNT; ++i )
		EXPECT_EQ( ppRegistry[ i ], nullptr ) << i;

	// No system yet: both ask to be called again and change nothing.
	ASSERT_EQ( g_pZeltoSystem, nullptr );
	// A callback that asks to be called again stays on the list, which is what makes the second
	// run below possible.
	RunPostConnectCallbacks();
	EXPECT_TRUE( IsOnPostConnectList( pModuleLoader ) );
	EXPECT_TRUE( IsOnPostConnectList( &later ) );
	EXPECT_FALSE( pModuleLoader->AreMapsBuilt() );
	EXPECT_FALSE( later.AreMapsBuilt() );

	g_pZeltoSystem = pSystem;
	RunPostConnectCallbacks();
	EXPECT_EQ( ppRegistry[ ZELTO_DOMAIN_SCOPE_MODULE ], pModuleLoader );
	EXPECT_TRUE( pModuleLoader->AreMapsBuilt() );
	// The later loader counts as done although it got no slot and built no maps. It leaves the
	// list like the other, so it is not called again on each run.
	EXPECT_EQ( ppRegistry[ ZELTO_DOMAIN_SCOPE_TEST ], nullptr );
	EXPECT_FALSE( later.AreMapsBuilt() );
	EXPECT_FALSE( IsOnPostConnectList( pModuleLoader ) );
	EXPECT_FALSE( IsOnPostConnectList( &later ) );

	// Called again once in its slot, it stays there.
	EXPECT_EQ( pModuleLoader->OnPostConnect(), 0 );
	EXPECT_EQ( ppRegistry[ ZELTO_DOMAIN_SCOPE_MODULE ], pModuleLoader );
	g_pZeltoSystem = nullptr;
}

TEST( DomainScopeLoaderConnect, AScopeWithoutRegistrySlotWritesNothing )
{
	ZeltoModuleStaticInit();
	CZeltoSystem *pSystem = ZeltoGetSystemObject();
	CZeltoDomainScopeLoader stray( 7 ); // not on the loader list: its link is null
	EXPECT_STREQ( stray.GetModuleName(), "[unknown]" );
	// An earlier test may have filled a slot, so the slots cannot simply be expected to be null.
	// They are copied before the call and compared after it.
	CZeltoDomainScopeLoader *before[ ZELTO_DOMAIN_SCOPE_COUNT ];
	for ( int i = 0; i < ZELTO_DOMAIN_SCOPE_COUNT; ++i )
		before[ i ] = pSystem->GetDomainScopeRegistry()[ i ];
	g_pZeltoSystem = pSystem;
	testkit::LogCapture log;
	EXPECT_EQ( stray.OnPostConnect(), 0 );
#ifdef ZELTO_DEBUG_ASSERTS
	EXPECT_EQ( log.AssertionCount(), 1 );
#endif
	// The missing slot does not stop the rest of the callback: the maps are built and it returns
	// 0, as it does for a loader in its slot.
	EXPECT_TRUE( stray.AreMapsBuilt() );
	for ( int i = 0; i < ZELTO_DOMAIN_SCOPE_COUNT; ++i )
		EXPECT_EQ( pSystem->GetDomainScopeRegistry()[ i ], before[ i ] ) << i;
	g_pZeltoSystem = nullptr;
}

TEST( DomainScopeLoader, ModuleNamesAndScopeIndex )
{
	struct Case
	{
		int32_t m_nScope;
		const char *m_pName;
	} cases[] = {
		{ 0, "zelto_system.dll" }, { 1, "libserver.so" }, { 2, "libclient.so" }, { 3, "libresourcecompiler.so" },
		{ 4, "[test]" }, { 5, "[unknown]" }, { 7, "[unknown]" }, { -1, "[unknown]" },
	};
	for ( const Case &c : cases )
	{
		CZeltoDomainScopeLoader loader( c.m_nScope );
		EXPECT_STREQ( loader.GetModuleName(), c.m_pName ) << c.m_nScope;
	}

	ZeltoModuleStaticInit();
	EXPECT_EQ( ZeltoGetModuleScopeIndex(), ZELTO_DOMAIN_SCOPE_MODULE );
	CZeltoDomainScopeLoader test( ZELTO_DOMAIN_SCOPE_TEST );
	// Linking puts this loader at the head, so the module's scope index changes from
	// ZELTO_DOMAIN_SCOPE_MODULE to ZELTO_DOMAIN_SCOPE_TEST.
	test.LinkRegistration();
	EXPECT_EQ( ZeltoGetModuleScopeIndex(), ZELTO_DOMAIN_SCOPE_TEST );
	// The loader list's head is asked for bindings and type questions; LoadGraphDef builds nothing yet.
	EXPECT_EQ( test.LoadGraphDef( nullptr, nullptr, nullptr ), nullptr );
}

// ---- Domains ----

int s_nInstanceSentinel = 0;
// Only the address matters: it gives the factory a result that can be recognised. No instance
// lives there, so the pointer must never be dereferenced.
CBaseZeltoGraphInstance *MakeSentinelInstance() { return reinterpret_cast<CBaseZeltoGraphInstance *>( &s_nInstanceSentinel ); }

ZeltoDomainDescriptor_t s_BaseDomain = { nullptr, "BaseDomain", "Base Zelto Domain", "", "CZeltoExecCursor", ZELTO_DOMAIN_SCOPE_NONE, nullptr };
ZeltoDomainDescriptor_t s_TestDomain = { nullptr, "ScopedDomain", "Scoped Domain", "", "CZeltoExecCursor", ZELTO_DOMAIN_SCOPE_TEST, &MakeSentinelInstance };
ZeltoDomainDescriptor_t s_NoFactory = { nullptr, "ScopedDomain_NoFactory", "", "", "CZeltoExecCursor", ZELTO_DOMAIN_SCOPE_TEST, nullptr };
ZeltoDomainDescriptor_t s_ServerDomain = { nullptr, "ServerEntity", "", "", "CZeltoExecCursor", ZELTO_DOMAIN_SCOPE_SERVER, &MakeSentinelInstance };
// This descriptor and the next differ only in scope, so the loader found for Shared shows which
// scope is asked first.
ZeltoDomainDescriptor_t s_SharedInModule = { nullptr, "Shared", "", "", "CZeltoExecCursor", ZELTO_DOMAIN_SCOPE_MODULE, nullptr };
ZeltoDomainDescriptor_t s_SharedInTest = { nullptr, "Shared", "", "", "CZeltoExecCursor", ZELTO_DOMAIN_SCOPE_TEST, nullptr };

// The descriptors are static and registered anew for each test; one already linked keeps its
// place. The registry is the fixture's own array, so the system's slots play no part here.
struct DomainFixture : ::testing::Test
{
	DomainFixture()
	{
		for ( ZeltoDomainDescriptor_t *p : { &s_BaseDomain, &s_TestDomain, &s_NoFactory, &s_ServerDomain, &s_SharedInModule, &s_SharedInTest } )
			ZeltoRegisterDomain( p );
		ZeltoRegisterDomain( &s_TestDomain ); // linked once
		m_Registry[ ZELTO_DOMAIN_SCOPE_MODULE ] = &m_Module;
		m_Registry[ ZELTO_DOMAIN_SCOPE_TEST ] = &m_Test;
	}

	CZeltoDomainScopeLoader m_Module{ ZELTO_DOMAIN_SCOPE_MODULE };
	CZeltoDomainScopeLoader m_Server{ ZELTO_DOMAIN_SCOPE_SERVER };
	CZeltoDomainScopeLoader m_Test{ ZELTO_DOMAIN_SCOPE_TEST };
	CZeltoDomainScopeLoader *m_Registry[ ZELTO_DOMAIN_SCOPE_COUNT ] = {};
};

TEST_F( DomainFixture, TheRegistryFindsADomainThroughTheLoaderOfItsScope )
{
	// New nodes go to the front and the loop registered s_SharedInTest last. If the repeated
	// registration moved s_TestDomain, that one would be the head.
	EXPECT_EQ( ZeltoGetDomainListHead(), &s_SharedInTest );
	struct Case
	{
		const char *m_pName;
		CZeltoDomainScopeLoader *m_pExpected;
	} cases[] = {
		{ "ScopedDomain", &m_Test },
		{ "scopedDOMAIN", &m_Test },   // names match ignoring case
		{ "BaseDomain", nullptr },   // scope 5 belongs to no loader
		{ "ServerEntity", nullptr }, // no loader in the server slot
		{ "Shared", &m_Module },     // scopes are asked in order
		{ "NoSuchDomain", nullptr },
		{ "", nullptr },
		{ nullptr, nullptr },
	};
	for ( const Case &c : cases )
		EXPECT_EQ( ZeltoFindDomainLoader( m_Registry, c.m_pName ), c.m_pExpected ) << ( c.m_pName ? c.m_pName : "(null)" );

	m_Registry[ ZELTO_DOMAIN_SCOPE_SERVER ] = &m_Server;
	EXPECT_EQ( ZeltoFindDomainLoader( m_Registry, "serverentity" ), &m_Server );
	EXPECT_EQ( ZeltoFindDomainLoader( nullptr, "ScopedDomain" ), nullptr );

	EXPECT_FALSE( m_Module.DomainExists( "BaseDomain" ) );
	EXPECT_FALSE( m_Module.DomainExists( "ScopedDomain" ) );
	EXPECT_TRUE( m_Test.DomainExists( "SCOPEDDOMAIN" ) );
	EXPECT_FALSE( m_Test.DomainExists( nullptr ) );
}

TEST_F( DomainFixture, InstancesComeFromTheFactoryOfADescriptorOfTheLoadersScope )
{
	// An instance needs a descriptor whose name matches in any letter case, whose scope is the
	// loader's, and which has a factory. The null results below each lack at least one of these.
	EXPECT_EQ( m_Test.CreateDomainInstance( "scopeddomain" ), MakeSentinelInstance() );
	EXPECT_EQ( m_Test.CreateDomainInstance( "ScopedDomain_NoFactory" ), nullptr );
	EXPECT_EQ( m_Test.CreateDomainInstance( "ServerEntity" ), nullptr ); // another scope's domain
	// m_Server is not in m_Registry here and still succeeds, as a loader goes by its own scope
	// index.
	EXPECT_EQ( m_Server.CreateDomainInstance( "ServerEntity" ), MakeSentinelInstance() );
	EXPECT_EQ( m_Module.CreateDomainInstance( "BaseDomain" ), nullptr );
	EXPECT_EQ( m_Test.CreateDomainInstance( nullptr ), nullptr );
}

// ---- Schema enums and choice providers ----

TEST( DomainScopeLoader, EnumValuesAreCheckedAndListedThroughTheModulesSchemaScope )
{
	ZeltoModuleStaticInit();
	CZeltoDomainScopeLoader loader( ZELTO_DOMAIN_SCOPE_MODULE );
	CZeltoValueFullType keysSource;
	ASSERT_TRUE( keysSource.ParseFromText( "ZVAL_SCHEMA_ENUM:ZeltoVariableKeysSource_t" ) );
	CZeltoValueFullType missing;
	ASSERT_TRUE( missing.ParseFromText( "ZVAL_SCHEMA_ENUM:NoSuchEnum_t" ) );

	// Without a schema service no enum exists.
	CBufferStringN<128> error;
	CUtlLeanVector<CUtlString> names;
	{
		testkit::NoModuleSchema noSchema;
		EXPECT_FALSE( loader.ValidateEnumValue( keysSource, "WRLD", error ) );
		EXPECT_STREQ( error.Get(), "Could not find enumeration 'ZeltoVariableKeysSource_t'" );
		loader.ListEnumValueNames( keysSource, names );
		EXPECT_EQ( names.Count(), 0 );
	}

	testkit::ModuleSchema();
	// The enum is looked up before the value is judged, so an empty value passes for a known enum
	// and fails for an unknown one. Names have to match whole and by letter case, which rules out
	// both wrld and WRLDX.
	struct Case
	{
		const CZeltoValueFullType *m_pType;
		const char *m_pValue;
		bool m_bValid;
		const char *m_pError;
	} cases[] = {
		{ &keysSource, "WRLD", true, "" },
		{ &keysSource, "", true, "" },
		{ &keysSource, nullptr, true, "" },
		{ &keysSource, "wrld", false, "Enumeration 'ZeltoVariableKeysSource_t' does not have a value 'wrld'" },
		{ &keysSource, "WRLDX", false, "Enumeration 'ZeltoVariableKeysSource_t' does not have a value 'WRLDX'" },
		{ &missing, "", false, "Could not find enumeration 'NoSuchEnum_t'" },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pValue ? c.m_pValue : "(null)" );
		error.Set( "" );
		EXPECT_EQ( loader.ValidateEnumValue( *c.m_pType, c.m_pValue, error ), c.m_bValid );
		EXPECT_STREQ( error.Get(), c.m_pError );
	}

	// An entry put in first shows that listing appends; the unknown enum then adds nothing.
	names.AddToTail( CUtlString( "kept" ) );
	loader.ListEnumValueNames( keysSource, names );
	loader.ListEnumValueNames( missing, names );
	std::string listed;
	for ( const CUtlString &name : names )
		listed += std::string( name.Get() ) + " ";
	EXPECT_EQ( listed, "kept PRIVATE CPP WRLD MSHD XML COUNT " );
}

void ProvideNothing( CUtlVector<ZeltoChoice_t> & ) {}

TEST( DomainScopeLoader, ChoiceProvidersAreListedNewestFirstAfterWhatTheListHeld )
{
	// Static, because the provider list still points to the nodes after the test returns.
	static ZeltoChoiceProviderRegistration_t s_First = { nullptr, "RegisterChoice_First", &ProvideNothing };
	static ZeltoChoiceProviderRegistration_t s_Second = { nullptr, "RegisterChoice_Second", &ProvideNothing };
	CZeltoDomainScopeLoader loader( ZELTO_DOMAIN_SCOPE_MODULE );
	CUtlVector<const ZeltoChoiceProviderRegistration_t *> providers;
	loader.ListChoiceProviders( providers );
	// The module may have registered providers of its own, so the later positions are counted from
	// here.
	const int nBefore = providers.Count();

	ZeltoRegisterChoiceProvider( &s_First );
	ZeltoRegisterChoiceProvider( &s_Second );
	ZeltoRegisterChoiceProvider( &s_First ); // linked once
	providers.AddToTail( nullptr );
	loader.ListChoiceProviders( providers );
	// The first call added nBefore entries, then comes the null, then nBefore + 2 from the second
	// call. With nBefore = 4 that makes 4 + 1 + 6 = 11, or 2 * 4 + 3.
	ASSERT_EQ( providers.Count(), 2 * nBefore + 3 );
	EXPECT_EQ( providers[ nBefore ], nullptr );
	EXPECT_EQ( providers[ nBefore + 1 ], &s_Second );
	EXPECT_EQ( providers[ nBefore + 2 ], &s_First );
}

} // namespace
