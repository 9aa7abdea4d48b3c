// The schema service stand-in: type scopes and their types, class and enum registration (bindings, field types,
// bases, all-or-nothing refusals), the refusal and readiness switches, lookups.
#include <string>

#include "engine/schema_service.h"
#include "kovo0/bufferstring.h"
#include "testkit.h"

namespace
{

// Exercises CSchemaService through static class and enum descriptions, most of them shared between
// the tests. The fixture makes a type scope for kModule and takes its void type as the scope type,
// which a registration call hands back to name the scope. Registration turns a description into a
// binding, asks the class callback for field types the description leaves open, and writes the
// binding's address into the description. Because descriptions and callback settings outlive a
// test's service, a test that registers Derived sets s_pszField0Class first and reads binding
// words only after its own registration.
const char *const kModule = "libtest_module.so";

// A class callback that resolves field 0 to the declared class named in s_pszField0Class (when set).
const char *s_pszField0Class = nullptr;
// Never reset, so it runs on across tests; a test takes a snapshot and compares against that
// instead of expecting an absolute count.
int s_nResolveCalls = 0;
intptr_t ResolveField0( uint32_t nOperation, void *pArgument )
{
	// The operation has to be checked before the cast below, since the argument is treated as a
	// class binding for this operation alone.
	if ( nOperation != SCHEMA_CLASS_OP_RESOLVE_FIELD_TYPES )
		return 0;
	++s_nResolveCalls;
	auto *pBinding = static_cast<SchemaClassInfo_t *>( pArgument );
	// Left null, the setting leaves field 0 untyped. A name the scope does not know has the same
	// effect, because FindDeclaredClass then returns null.
	if ( s_pszField0Class )
		pBinding->m_pFields[ 0 ].m_pType = pBinding->m_pTypeScope->FindDeclaredClass( s_pszField0Class );
	// The non-null argument marks the operation as handled, in contrast to the 0 returned above
	// for other operations.
	return reinterpret_cast<intptr_t>( pArgument );
}

struct SchemaServiceTest : ::testing::Test
{
	SchemaServiceTest()
	{
		// The scope must exist before any registration, because the scope type passed with the
		// call comes from it.
		m_pScope = m_Service.FindOrCreateTypeScopeForModule( kModule, 0 );
		m_pScopeType = m_pScope->GetBuiltinType( SCHEMA_BUILTIN_VOID );
	}
	// Fills in the module, scope name and scope type that the tests have in common. ppClasses ends
	// with a null entry, and pReason may be null when the caller wants no text.
	bool Register( SchemaClassInfo_t *const *ppClasses, CBufferString *pReason = nullptr, int32_t nVersion = SCHEMA_FORMAT_VERSION )
	{
		return m_Service.RegisterClasses( kModule, "test_scope", m_pScopeType, nVersion, ppClasses, pReason );
	}

	CSchemaService m_Service;
	ISchemaTypeScope *m_pScope;
	SchemaType_t *m_pScopeType;
};

// Base <- Derived (at offset 0); Derived's field 0 is a Base, field 1 a builtin int32.
SchemaClassInfo_t g_Base = { nullptr, "Base", 8, 0, 8, 0, nullptr, nullptr, 0, nullptr, SCHEMA_CLASS_FLAG_ALLOCATABLE, nullptr, nullptr };
// m_Base has neither a type nor a builtin id, so it depends on the callback, while m_nValue can be
// typed from its id. In the layout the base takes bytes 0 to 7, m_Base 8 to 15 and m_nValue 16 to
// 19, within a size of 24.
SchemaFieldInfo_t g_DerivedFields[] = {
	{ "m_Base", nullptr, SCHEMA_BUILTIN_NONE, 8, 0, nullptr },
	{ "m_nValue", nullptr, SCHEMA_BUILTIN_INT32, 16, 0, nullptr },
};
// Points at the static description of Base; registration has to replace this with the Base binding
// in Derived's own binding.
const SchemaBaseClassInfo_t g_DerivedBases[] = { { 0, &g_Base } };
SchemaClassInfo_t g_Derived = { nullptr, "Derived", 24, 2, 8, 1, g_DerivedFields, g_DerivedBases, 0, nullptr, 0, &ResolveField0, nullptr };

TEST( SchemaService, TypeScopesAndTypesAreMadeOnceAndKeyedByEverythingAsked )
{
	CSchemaService service;
	// A plain find must not create the scope, so it returns null until
	// FindOrCreateTypeScopeForModule has run.
	EXPECT_EQ( service.FindTypeScopeForModule( kModule, 0 ), nullptr );
	ISchemaTypeScope *pScope = service.FindOrCreateTypeScopeForModule( kModule, 0 );
	ASSERT_NE( pScope, nullptr );
	EXPECT_EQ( service.FindOrCreateTypeScopeForModule( kModule, 0 ), pScope );
	EXPECT_EQ( service.FindTypeScopeForModule( kModule, 0 ), pScope );
	EXPECT_NE( service.FindOrCreateTypeScopeForModule( "libother.so", 0 ), pScope );
	EXPECT_EQ( service.FindOrCreateTypeScopeForModule( nullptr, 0 ), nullptr );

	SchemaType_t *pInt = pScope->GetBuiltinType( SCHEMA_BUILTIN_INT32 );
	ASSERT_NE( pInt, nullptr );
	EXPECT_STREQ( pInt->m_pszName, "int32" );
	EXPECT_EQ( pInt->m_nSize, 4 );
	EXPECT_EQ( pInt->m_nBuiltinId, SCHEMA_BUILTIN_INT32 );
	EXPECT_EQ( pScope->GetBuiltinType( SCHEMA_BUILTIN_INT32 ), pInt );
	// Valid ids run from 0 to SCHEMA_BUILTIN_COUNT - 1; the values just outside either end give
	// null.
	EXPECT_EQ( pScope->GetBuiltinType( -1 ), nullptr );
	EXPECT_EQ( pScope->GetBuiltinType( SCHEMA_BUILTIN_COUNT ), nullptr );

	SchemaType_t *pSymbol = pScope->GetAtomicType( "ZeltoSymbol_t", 16, 8 );
	EXPECT_EQ( pScope->GetAtomicType( "ZeltoSymbol_t", 16, 8 ), pSymbol );
	EXPECT_NE( pScope->GetAtomicType( "ZeltoSymbol_t", 8, 8 ), pSymbol ) << "a different size is another type";
	EXPECT_EQ( pSymbol->m_nCategory, SCHEMA_TYPE_ATOMIC );
	EXPECT_EQ( pSymbol->m_pTypeScope, pScope );

	SchemaType_t *pPointer = pScope->GetPointerType( pSymbol );
	EXPECT_EQ( pPointer->m_pInner, pSymbol );
	EXPECT_EQ( pScope->GetPointerType( pSymbol ), pPointer );
	// A type built on another needs an inner type: pointer, atomic template and collection
	// requests all return null without one.
	EXPECT_EQ( pScope->GetPointerType( nullptr ), nullptr );

	SchemaType_t *pHandle = pScope->GetAtomicTemplateType( "CStrongHandle", 8, 8, pSymbol );
	EXPECT_EQ( pHandle->m_nCategory, SCHEMA_TYPE_ATOMIC_TEMPLATE );
	EXPECT_EQ( pHandle->m_pInner, pSymbol );
	EXPECT_EQ( pScope->GetAtomicTemplateType( "CStrongHandle", 8, 8, nullptr ), nullptr );

	// Captures nothing, so it converts to the plain function pointer that the collection type
	// stores and that is compared below.
	auto pfnAccessor = []( uint32_t, void *, int32_t, int32_t ) -> intptr_t { return -1; };
	SchemaType_t *pVector = pScope->GetCollectionType( "CUtlVector", 24, 8, 16, pSymbol, 0, pfnAccessor );
	EXPECT_EQ( pVector->m_nCategory, SCHEMA_TYPE_COLLECTION );
	EXPECT_EQ( pVector->m_nElementSize, 16 );
	EXPECT_EQ( pVector->m_pInner, pSymbol );
	EXPECT_EQ( pVector->m_pfnAccessor, pfnAccessor );
	EXPECT_EQ( pScope->GetCollectionType( "CUtlVector", 24, 8, 16, pSymbol, 0, pfnAccessor ), pVector );
	EXPECT_NE( pScope->GetCollectionType( "CUtlLeanVector", 16, 8, 16, pSymbol, 0, pfnAccessor ), pVector );
	EXPECT_EQ( pScope->GetCollectionType( "CUtlVector", 24, 8, 16, nullptr, 0, pfnAccessor ), nullptr );

	// Classes and enums are known only once registered.
	EXPECT_EQ( pScope->FindDeclaredClass( "Base" ), nullptr );
	EXPECT_EQ( pScope->FindDeclaredEnum( "Colour_t" ), nullptr );
	EXPECT_EQ( pScope->FindEnumInfo( "Colour_t" ), nullptr );
}

TEST_F( SchemaServiceTest, ClassRegistrationBindsFieldsAndBasesAndWritesTheBindingWord )
{
	s_pszField0Class = "Base";
	// Derived comes before its base on purpose, so bases have to be resolved against the whole
	// list and not just the entries already handled.
	SchemaClassInfo_t *const classes[] = { &g_Derived, &g_Base, nullptr }; // a base later in the list is fine
	CBufferString reason;
	ASSERT_TRUE( Register( classes, &reason ) ) << reason.Get();
	EXPECT_TRUE( reason.IsEmpty() );

	const SchemaClassInfo_t *pBase = m_Service.FindClassBinding( kModule, "Base" );
	const SchemaClassInfo_t *pDerived = m_Service.FindClassBinding( kModule, "Derived" );
	ASSERT_TRUE( pBase && pDerived );
	EXPECT_EQ( g_Base.m_pBinding, pBase );
	EXPECT_EQ( g_Derived.m_pBinding, pDerived );
	EXPECT_EQ( pDerived->m_pBinding, pDerived ) << "a binding's binding word is itself";
	EXPECT_EQ( pDerived->m_pTypeScope, m_pScope );
	EXPECT_EQ( pDerived->m_nSize, 24 );
	ASSERT_EQ( pDerived->m_nBaseCount, 1 );
	EXPECT_EQ( pDerived->m_pBases[ 0 ].m_pClass, pBase ) << "bases point at bindings";

	// Field 0 from the callback, field 1 from its builtin id; the static description keeps no types.
	ASSERT_EQ( pDerived->m_nFieldCount, 2 );
	SchemaType_t *pBaseType = m_pScope->FindDeclaredClass( "Base" );
	ASSERT_NE( pBaseType, nullptr );
	EXPECT_EQ( pBaseType->m_pClassInfo, pBase );
	EXPECT_EQ( pDerived->m_pFields[ 0 ].m_pType, pBaseType );
	EXPECT_EQ( pDerived->m_pFields[ 1 ].m_pType, m_pScope->GetBuiltinType( SCHEMA_BUILTIN_INT32 ) );
	// The callback writes through the binding's field array. The static array staying null shows
	// that the binding has its own copy, so the description can be registered again with another
	// service.
	EXPECT_EQ( g_DerivedFields[ 0 ].m_pType, nullptr );
	EXPECT_EQ( m_Service.GetRegistrationScope( pDerived ), "test_scope" );

	// The same list again is done without building anything anew.
	int nResolveCalls = s_nResolveCalls;
	EXPECT_TRUE( Register( classes ) );
	EXPECT_EQ( s_nResolveCalls, nResolveCalls );
	EXPECT_EQ( m_Service.FindClassBinding( kModule, "Derived" ), pDerived );

	EXPECT_FALSE( m_Service.IsClassFinished( pDerived ) );
	// The count of 3 is the full array length, so it takes in the closing null entry. Finishing is
	// a separate step: registered classes report unfinished until this call.
	m_Service.FinishClassRegistrations( classes, 3, nullptr );
	EXPECT_TRUE( m_Service.IsClassFinished( pDerived ) );
	EXPECT_TRUE( m_Service.IsClassFinished( pBase ) );
}

TEST_F( SchemaServiceTest, ARefusedRegistrationChangesNothingAndSaysWhy )
{
	struct Case
	{
		const char *m_pName;
		const char *m_pField0Class;
		// Shorter initialisers leave the remaining entries null, so the list is terminated even
		// when it holds one class.
		SchemaClassInfo_t *m_pList[ 3 ];
		int32_t m_nVersion;
		const char *m_pReason;
	} cases[] = {
		{ "base not registered", "Derived", { &g_Derived, nullptr }, SCHEMA_FORMAT_VERSION, "base class 'Base' of class 'Derived' is not registered" },
		{ "field without a type", nullptr, { &g_Derived, &g_Base, nullptr }, SCHEMA_FORMAT_VERSION, "field 'm_Base' of class 'Derived' has no type" },
		{ "field of an unknown class", "NoSuchClass", { &g_Derived, &g_Base, nullptr }, SCHEMA_FORMAT_VERSION,
			"field 'm_Base' of class 'Derived' has no type" },
		{ "wrong version", "Base", { &g_Derived, &g_Base, nullptr }, 117, "format version 117 is not 118" },
	};
	// The cases share one service, so anything a refused call left behind would show up in the
	// lookups. In the last three cases Base is valid in itself, yet it must stay unregistered
	// because the list as a whole was refused.
	for ( const Case &c : cases )
	{
		s_pszField0Class = c.m_pField0Class;
		CBufferString reason;
		EXPECT_FALSE( Register( c.m_pList, &reason, c.m_nVersion ) ) << c.m_pName;
		EXPECT_STREQ( reason.Get(), c.m_pReason ) << c.m_pName;
		EXPECT_EQ( m_Service.FindClassBinding( kModule, "Base" ), nullptr ) << c.m_pName;
		EXPECT_EQ( m_Service.FindClassBinding( kModule, "Derived" ), nullptr ) << c.m_pName;
		EXPECT_EQ( m_pScope->FindDeclaredClass( "Base" ), nullptr ) << c.m_pName;
	}

	// Once the base is registered on its own, the derived class follows.
	SchemaClassInfo_t *const base[] = { &g_Base, nullptr };
	SchemaClassInfo_t *const derived[] = { &g_Derived, nullptr };
	s_pszField0Class = "Base";
	EXPECT_TRUE( Register( base ) );
	EXPECT_TRUE( Register( derived ) );
	EXPECT_EQ( m_Service.FindClassBinding( kModule, "Derived" )->m_pBases[ 0 ].m_pClass, m_Service.FindClassBinding( kModule, "Base" ) );

	// Another description under a taken name is refused; the scope type must be the scope's type 0.
	SchemaClassInfo_t impostor = g_Base;
	SchemaClassInfo_t *const impostorList[] = { &impostor, nullptr };
	CBufferString reason;
	EXPECT_FALSE( Register( impostorList, &reason ) );
	EXPECT_STREQ( reason.Get(), "class 'Base' is registered already from another description" );
	EXPECT_FALSE( m_Service.RegisterClasses( kModule, "test_scope", m_pScope->GetBuiltinType( SCHEMA_BUILTIN_INT32 ), SCHEMA_FORMAT_VERSION,
		base, nullptr ) );
	// m_pScopeType belongs to kModule's scope, so it cannot name a scope of another module.
	EXPECT_FALSE( m_Service.RegisterClasses( "libother.so", "test_scope", m_pScopeType, SCHEMA_FORMAT_VERSION, base, nullptr ) );
}

TEST_F( SchemaServiceTest, RefusalSwitchCountsRegistrationsOfItsScopeAndWritesItsReasonOnlyIntoAGivenBuffer )
{
	s_pszField0Class = "Base";
	SchemaClassInfo_t *const base[] = { &g_Base, nullptr };
	// The count covers attempts in test_scope only. The other_scope call below passes without
	// using it up, the next two in test_scope are refused, and the third succeeds.
	m_Service.RefuseClassRegistrations( 2, "not now", "test_scope" );

	// A null class list is accepted and registers nothing, which makes this a pure probe of the
	// switch.
	EXPECT_TRUE( m_Service.RegisterClasses( kModule, "other_scope", m_pScopeType, SCHEMA_FORMAT_VERSION, nullptr, nullptr ) )
		<< "other scopes pass";
	CBufferString reason;
	EXPECT_FALSE( Register( base, nullptr ) );
	EXPECT_FALSE( Register( base, &reason ) );
	EXPECT_STREQ( reason.Get(), "not now" );
	EXPECT_EQ( m_Service.FindClassBinding( kModule, "Base" ), nullptr );
	EXPECT_TRUE( Register( base ) );

	// Refusals without a reason leave the buffer alone; a negative count refuses for good.
	m_Service.RefuseClassRegistrations( -1 );
	CBufferString untouched;
	for ( int i = 0; i < 5; ++i )
		EXPECT_FALSE( Register( base, &untouched ) );
	EXPECT_TRUE( untouched.IsEmpty() );
	// A count of 0 turns the switch off again; without it the negative count would go on refusing.
	m_Service.RefuseClassRegistrations( 0 );
	EXPECT_TRUE( Register( base ) );

	const std::vector<SchemaServiceEvent_t> &events = m_Service.GetEventLog();
	int nRegistrations = 0, nWithReason = 0;
	for ( const SchemaServiceEvent_t &event : events )
	{
		if ( event.m_nKind != SchemaServiceEvent_t::REGISTER_CLASSES )
			continue;
		++nRegistrations;
		// Counts calls that supplied a buffer, whether or not text was written. The ten calls are
		// one for other_scope, two refused, one accepted, five refused and one accepted; six
		// passed a buffer, namely the second refusal and the five with untouched.
		nWithReason += event.m_bReasonGiven ? 1 : 0;
	}
	EXPECT_EQ( nRegistrations, 10 );
	EXPECT_EQ( nWithReason, 6 );
}

const SchemaMetadataEntry_t kSuppress[] = { { "MPropertySuppressEnumerator", nullptr } };
const SchemaEnumeratorInfo_t kColourEnumerators[] = {
	{ "Red", 0, 0, nullptr },
	{ "Green", 1, 1, kSuppress },
};
SchemaEnumInfo_t g_Colour = { nullptr, "Colour_t", 4, 4, 0, 2, kColourEnumerators, 0, nullptr, nullptr };

TEST_F( SchemaServiceTest, EnumsAreBoundOnceAndFoundByName )
{
	SchemaEnumInfo_t *const enums[] = { &g_Colour, nullptr };
	// The call's outcome is checked through lookups and the binding word, as no result or reason
	// is taken from it.
	m_Service.RegisterEnums( kModule, "test_scope", m_pScopeType, SCHEMA_FORMAT_VERSION, enums );
	const SchemaEnumInfo_t *pBinding = m_pScope->FindEnumInfo( "Colour_t" );
	ASSERT_NE( pBinding, nullptr );
	EXPECT_EQ( g_Colour.m_pBinding, pBinding );
	EXPECT_EQ( pBinding->m_nEnumeratorCount, 2 );
	EXPECT_STREQ( pBinding->m_pEnumerators[ 1 ].m_pszName, "Green" );
	EXPECT_EQ( pBinding->m_pTypeScope, m_pScope );
	SchemaType_t *pType = m_pScope->FindDeclaredEnum( "Colour_t" );
	ASSERT_NE( pType, nullptr );
	EXPECT_EQ( pType->m_pEnumInfo, pBinding );
	EXPECT_EQ( pType->m_nSize, 4 );

	// Registering the same description again must keep the first binding, so pointers already
	// handed out stay good.
	m_Service.RegisterEnums( kModule, "test_scope", m_pScopeType, SCHEMA_FORMAT_VERSION, enums );
	EXPECT_EQ( m_pScope->FindEnumInfo( "Colour_t" ), pBinding );
	EXPECT_EQ( m_Service.FindEnumBinding( kModule, "Colour_t" ), pBinding );

	// A call that names no scope of the module registers nothing.
	SchemaEnumInfo_t other = { nullptr, "Other_t", 4, 4, 0, 0, nullptr, 0, nullptr, nullptr };
	SchemaEnumInfo_t *const others[] = { &other, nullptr };
	// The null scope type is what stops this call; the description is otherwise formed like
	// g_Colour, though without enumerators.
	m_Service.RegisterEnums( kModule, "test_scope", nullptr, SCHEMA_FORMAT_VERSION, others );
	EXPECT_EQ( m_pScope->FindEnumInfo( "Other_t" ), nullptr );
	EXPECT_EQ( other.m_pBinding, nullptr );
}

TEST( SchemaService, ReadinessDeclarationsAndInstallationAreRecorded )
{
	CSchemaService service;
	EXPECT_TRUE( service.IsReady() );
	service.SetReady( false );
	EXPECT_FALSE( service.IsReady() );

	ISchemaTypeScope *pScope = service.FindOrCreateTypeScopeForModule( kModule, 0 );
	const SchemaAtomicDeclaration_t declaration = { "ZeltoSymbol_t", "ZeltoSymbol_t", 0, 0, nullptr };
	const SchemaAtomicDeclaration_t *const declarations[] = { &declaration, nullptr };
	service.RegisterAtomicDeclarations( kModule, "test_scope", pScope->GetBuiltinType( 0 ), SCHEMA_FORMAT_VERSION, declarations );
	EXPECT_TRUE( service.IsAtomicDeclared( kModule, "ZeltoSymbol_t" ) );
	EXPECT_FALSE( service.IsAtomicDeclared( kModule, "CZeltoValueFullType" ) );

	EXPECT_FALSE( service.IsModuleInstalled( kModule ) );
	service.ModuleInstallationComplete( kModule );
	EXPECT_TRUE( service.IsModuleInstalled( kModule ) );

	const std::vector<SchemaServiceEvent_t> &events = service.GetEventLog();
	// The positions depend on the exact calls above, so adding a logged call shifts them. The
	// IsAtomicDeclared and IsModuleInstalled queries leave no events, which is why the
	// installation directly follows the declarations.
	ASSERT_EQ( events.size(), 6u );
	EXPECT_EQ( events[ 0 ].m_nKind, SchemaServiceEvent_t::IS_READY );
	EXPECT_TRUE( events[ 0 ].m_bResult );
	EXPECT_FALSE( events[ 1 ].m_bResult );
	EXPECT_EQ( events[ 4 ].m_nKind, SchemaServiceEvent_t::REGISTER_ATOMIC_DECLARATIONS );
	EXPECT_EQ( events[ 4 ].m_Name, "test_scope" );
	EXPECT_EQ( events[ 4 ].m_nNumber, SCHEMA_FORMAT_VERSION );
	// The closing null entry is not counted, so a two-element array is logged as 1.
	EXPECT_EQ( events[ 4 ].m_nListCount, 1 );
	EXPECT_EQ( events[ 5 ].m_nKind, SchemaServiceEvent_t::MODULE_INSTALLATION_COMPLETE );
}

} // namespace
