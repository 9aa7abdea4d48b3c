// Routing of type questions: defaults without loader or service, forwarding through the first loader's table,
// which service a loader keeps, and loaders that answer themselves.
#include <string>
#include <vector>

#include "testkit.h"
#include "value_samples.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/type_service_routing.h"

using values_test::TypeText;

namespace
{

// A host service with fixed answers that records what it was asked.
class CRecordingTypeService final : public IZeltoTypeQueriesForScope
{
public:
	// The name is kept as a bare pointer, so the text must outlive the service; the tests pass
	// string literals.
	CRecordingTypeService( ZeltoValueType_t nType, bool bAnswer, const char *pDynamicName )
		: IZeltoTypeQueriesForScope( nType ), m_bAnswer( bAnswer ), m_pDynamicName( pDynamicName )
	{
	}

	ZeltoValueType_t GetValueType() const override { return ZeltoValueType_t( m_nValueType ); }
	// Counted instead of flagged, so a loader that told the service twice would show as 2.
	void OnRegistered() override { ++m_nRegisteredCount; }
	bool IsTypeAssignable( const CZeltoValueFullType &, const CZeltoValueFullType & ) const override
	{
		// The questions are const in the interface, which is why the call record and the last
		// value are mutable.
		m_Calls.push_back( "IsTypeAssignable" );
		return m_bAnswer;
	}
	bool IsValueOfType( const CZeltoValueFullType &, const void *pValue, const CZeltoValueFullType & ) const override
	{
		m_Calls.push_back( "IsValueOfType" );
		m_pLastValue = pValue;
		return m_bAnswer;
	}
	bool IsValueValid( const CZeltoValueFullType &, const void *pValue ) const override
	{
		m_Calls.push_back( "IsValueValid" );
		m_pLastValue = pValue;
		return m_bAnswer;
	}
	CZeltoValueFullType GetParentType( const CZeltoValueFullType & ) const override
	{
		m_Calls.push_back( "GetParentType" );
		// The answer carries this service's own id and a fixed name whatever type was asked about,
		// so the resulting text shows who answered.
		return CZeltoValueFullType( ZeltoValueType_t( m_nValueType ), "parent" );
	}
	CZeltoValueFullType GetDynamicType( const CZeltoValueFullType &, const void *pValue ) const override
	{
		m_Calls.push_back( "GetDynamicType" );
		m_pLastValue = pValue;
		return CZeltoValueFullType( ZeltoValueType_t( m_nValueType ), m_pDynamicName );
	}
	void EnumerateTypes( CUtlLeanVector<CZeltoValueFullType> &types, CUtlVector<uint32_t> *pFingerprints ) const override
	{
		m_Calls.push_back( "EnumerateTypes" );
		// Each call adds one type and, when the caller passes a list for them, one fingerprint.
		// The totals after several calls therefore tell how many of them reached a service.
		types.AddToTail( CZeltoValueFullType( ZeltoValueType_t( m_nValueType ), m_pDynamicName ) );
		if ( pFingerprints )
			pFingerprints->AddToTail( 7 );
	}

	bool m_bAnswer;
	const char *m_pDynamicName;
	int m_nRegisteredCount = 0;
	mutable std::vector<std::string> m_Calls;
	// Kept for comparing addresses; the value behind it is not read here.
	mutable const void *m_pLastValue = nullptr;
};

// A full type with a type id no enumerator has; its own text form is empty.
CZeltoValueFullType OutOfRangeType( int32_t nType )
{
	// The id is written into the field after default construction, so the constructor that takes
	// an id does not see the out-of-range number.
	CZeltoValueFullType type;
	type.m_nType = ZeltoValueType_t( nType );
	return type;
}

// Checks the answers given when no service is reached: false for the three yes-or-no questions,
// and the asked type itself as its dynamic type. A recording service built with true and another
// name would break these expectations, so a question that wrongly got through is noticed.
void ExpectDefaultAnswers( const CZeltoValueFullType &type )
{
	uint32_t nValue = 5;
	// Same id, different name: the two types are not equal, yet both lead to the same slot.
	CZeltoValueFullType other( type.GetType(), "other" );
	EXPECT_FALSE( ZeltoTypeServices_IsTypeAssignable( type, other ) ) << TypeText( type );
	EXPECT_FALSE( ZeltoTypeServices_IsValueOfType( type, &nValue, other ) ) << TypeText( type );
	EXPECT_FALSE( ZeltoIsHandleValueValid( type, &nValue ) ) << TypeText( type );
	EXPECT_TRUE( ZeltoTypeServices_GetDynamicType( type, &nValue ) == type ) << TypeText( type );
}

TEST( TypeServiceRouting, WithoutLoaderEveryQuestionGetsItsDefault )
{
	// The module's own loader takes no service before Connect builds its maps.
	ZeltoModuleStaticInit();
	// The rest of the test depends on this: another loader at the head of the list would be the
	// one asked.
	ASSERT_EQ( CZeltoDomainScopeLoader::GetRegistrationListHead(), ZeltoGetModuleDomainScopeLoader() );
	ASSERT_FALSE( ZeltoGetModuleDomainScopeLoader()->AreMapsBuilt() );
	// A service on the list is not asked while no loader has taken it.
	CRecordingTypeService service( ZVAL_LUMORA_PANEL_HANDLE, true, "dynamic" );
	service.LinkRegistration();

	ExpectDefaultAnswers( CZeltoValueFullType( ZVAL_LUMORA_PANEL_HANDLE, "fake_derived_a" ) );
	ExpectDefaultAnswers( CZeltoValueFullType( ZVAL_EHANDLE ) );
	EXPECT_TRUE( service.m_Calls.empty() );

	// The full-type operations built on the routing fall back the same way.
	uint32_t nHandle = 0;
	// The types differ in name, so assignability cannot be settled by their being equal and has to
	// be asked for.
	CZeltoValueFullType derived( ZVAL_LUMORA_PANEL_HANDLE, "fake_derived_b" );
	EXPECT_FALSE( derived.IsAssignableTo( CZeltoValueFullType( ZVAL_LUMORA_PANEL_HANDLE, "fake_derived_a" ) ) );
	EXPECT_FALSE( ZeltoIsValueOfFullType( derived, &nHandle, CZeltoValueFullType( ZVAL_LUMORA_PANEL_HANDLE, "fake_derived_a" ) ) );
	EXPECT_TRUE( derived.GetRuntimeType( &nHandle ) == derived );
	EXPECT_TRUE( service.m_Calls.empty() );
}

// Two services and a loader, linked but with the maps still unbuilt, so each test decides when to
// build. The services are declared before the loader and so are destroyed after it; its table does
// not outlive what it points to.
struct LoaderFixture : ::testing::Test
{
	LoaderFixture()
	{
		m_TestHandles.LinkRegistration();
		m_EHandles.LinkRegistration();
		// The newest registration becomes the head of the list, so linking this loader puts it
		// ahead of loaders linked earlier, and the routing asks it.
		m_Loader.LinkRegistration();
	}

	// Answers true where the default is false, so a true result proves that this service was
	// reached. The other service answers false, which looks like the default, so its call record
	// has to be checked as well.
	CRecordingTypeService m_TestHandles{ ZVAL_LUMORA_PANEL_HANDLE, true, "fake_derived_b" };
	CRecordingTypeService m_EHandles{ ZVAL_EHANDLE, false, "entity" };
	CZeltoDomainScopeLoader m_Loader{ ZELTO_DOMAIN_SCOPE_MODULE };
};

TEST_F( LoaderFixture, BeforeItsMapsAreBuiltTheLoaderAnswersDefaults )
{
	ExpectDefaultAnswers( CZeltoValueFullType( ZVAL_LUMORA_PANEL_HANDLE, "fake_derived_a" ) );
	EXPECT_TRUE( m_TestHandles.m_Calls.empty() );
	// Linking alone does not tell a service anything; OnRegistered comes with the building of the
	// maps.
	EXPECT_EQ( m_TestHandles.m_nRegisteredCount, 0 );
}

TEST_F( LoaderFixture, QuestionsGoToTheServiceOfTheFirstTypesId )
{
	m_Loader.EnsureMapsBuilt();
	ASSERT_TRUE( m_Loader.AreMapsBuilt() );
	EXPECT_EQ( m_Loader.GetTypeService( ZVAL_LUMORA_PANEL_HANDLE ), &m_TestHandles );
	EXPECT_EQ( m_Loader.GetTypeService( ZVAL_EHANDLE ), &m_EHandles );
	// An id inside the table that no service claimed gives null, and the questions then fall back
	// to the defaults.
	EXPECT_EQ( m_Loader.GetTypeService( ZVAL_INT ), nullptr );
	EXPECT_EQ( m_TestHandles.m_nRegisteredCount, 1 );
	EXPECT_EQ( m_EHandles.m_nRegisteredCount, 1 );

	uint32_t nHandle = 0x1234;
	CZeltoValueFullType a( ZVAL_LUMORA_PANEL_HANDLE, "fake_derived_a" );
	CZeltoValueFullType b( ZVAL_LUMORA_PANEL_HANDLE, "fake_derived_b" );
	EXPECT_TRUE( ZeltoTypeServices_IsTypeAssignable( b, a ) );
	EXPECT_TRUE( ZeltoTypeServices_IsValueOfType( a, &nHandle, b ) );
	// The routing hands on the caller's pointer itself, not the address of a copy.
	EXPECT_EQ( m_TestHandles.m_pLastValue, &nHandle );
	EXPECT_TRUE( ZeltoIsHandleValueValid( a, &nHandle ) );
	EXPECT_EQ( TypeText( ZeltoTypeServices_GetDynamicType( a, &nHandle ) ), "ZVAL_LUMORA_PANEL_HANDLE:fake_derived_b" );
	// Comparing the whole list shows that each of the four questions arrived exactly once and in
	// order.
	EXPECT_EQ( m_TestHandles.m_Calls, ( std::vector<std::string>{ "IsTypeAssignable", "IsValueOfType", "IsValueValid", "GetDynamicType" } ) );

	// The other service's answers are its own.
	CZeltoValueFullType entity( ZVAL_EHANDLE );
	// False is also the default here, so the record on the next line is what proves that the
	// service was asked.
	EXPECT_FALSE( ZeltoIsHandleValueValid( entity, &nHandle ) );
	EXPECT_EQ( m_EHandles.m_Calls, std::vector<std::string>{ "IsValueValid" } );

	// The full-type operations reach the service too.
	EXPECT_TRUE( b.IsAssignableTo( a ) );
	EXPECT_TRUE( ZeltoIsValueOfFullType( a, &nHandle, b ) );
	// Asked about fake_derived_a and answered fake_derived_b: without a service the type itself
	// would have come back.
	EXPECT_EQ( TypeText( a.GetRuntimeType( &nHandle ) ), "ZVAL_LUMORA_PANEL_HANDLE:fake_derived_b" );

	// The loader's own parent-type and enumeration questions.
	EXPECT_EQ( TypeText( m_Loader.GetParentType( a ) ), "ZVAL_LUMORA_PANEL_HANDLE:parent" );
	// Without a service the parent type is the void type, not the asked type as with the dynamic
	// type.
	EXPECT_EQ( TypeText( m_Loader.GetParentType( CZeltoValueFullType( ZVAL_INT ) ) ), "ZVAL_VOID" );
	CUtlLeanVector<CZeltoValueFullType> types;
	CUtlVector<uint32_t> fingerprints;
	// Four enumerations go into the same lists and one of them has a service: ZVAL_INT has an
	// empty slot, while ZVAL_COUNT and -1 lie just past either end of the table. The lists are
	// added to, not cleared, so one entry must remain at the end.
	m_Loader.EnumerateTypes( ZVAL_LUMORA_PANEL_HANDLE, types, &fingerprints );
	m_Loader.EnumerateTypes( ZVAL_INT, types, &fingerprints );
	m_Loader.EnumerateTypes( ZVAL_COUNT, types, &fingerprints );
	m_Loader.EnumerateTypes( -1, types, nullptr );
	ASSERT_EQ( types.Count(), 1 );
	EXPECT_EQ( TypeText( types[ 0 ] ), "ZVAL_LUMORA_PANEL_HANDLE:fake_derived_b" );
	EXPECT_EQ( fingerprints.Count(), 1 );
}

TEST_F( LoaderFixture, TypesWithoutServiceOrOutsideTheTableGetDefaults )
{
	m_Loader.BuildMaps();
	ExpectDefaultAnswers( CZeltoValueFullType( ZVAL_INT ) );
	ExpectDefaultAnswers( CZeltoValueFullType( ZVAL_ARRAY ) );
	ExpectDefaultAnswers( CZeltoValueFullType() );
	// The first id past the table, then one far beyond it and a negative one. Looking up a slot
	// without checking both bounds would read outside the table.
	ExpectDefaultAnswers( OutOfRangeType( ZVAL_COUNT ) );
	ExpectDefaultAnswers( OutOfRangeType( 1000 ) );
	ExpectDefaultAnswers( OutOfRangeType( -7 ) );
	EXPECT_TRUE( m_TestHandles.m_Calls.empty() );
	EXPECT_TRUE( m_EHandles.m_Calls.empty() );
}

TEST_F( LoaderFixture, TheEarlierRegisteredServiceOfATypeStaysAndEveryServiceIsTold )
{
	// Linked after m_TestHandles: it comes first on the list, and the walk overwrites it.
	CRecordingTypeService newer( ZVAL_LUMORA_PANEL_HANDLE, false, "newer" );
	// The list now runs newer, m_EHandles, m_TestHandles. The walk puts newer into the panel slot
	// first and m_TestHandles over it last, so the oldest registration wins. Both are told,
	// including the one that loses its slot.
	newer.LinkRegistration();
	m_Loader.BuildMaps();
	EXPECT_EQ( m_Loader.GetTypeService( ZVAL_LUMORA_PANEL_HANDLE ), &m_TestHandles );
	EXPECT_EQ( newer.m_nRegisteredCount, 1 );
	EXPECT_EQ( m_TestHandles.m_nRegisteredCount, 1 );

	// A second build changes nothing and tells nobody again.
	m_Loader.BuildMaps();
	m_Loader.EnsureMapsBuilt();
	EXPECT_EQ( m_TestHandles.m_nRegisteredCount, 1 );
	EXPECT_EQ( newer.m_nRegisteredCount, 1 );

	uint32_t nHandle = 0;
	// Newer would answer false, and so would the default, so true can come from m_TestHandles
	// alone.
	EXPECT_TRUE( ZeltoIsHandleValueValid( CZeltoValueFullType( ZVAL_LUMORA_PANEL_HANDLE ), &nHandle ) );
	EXPECT_TRUE( newer.m_Calls.empty() );
}

TEST_F( LoaderFixture, AServiceForATypeOutsideTheTableIsLeftOut )
{
	// ZVAL_COUNT is one past the last slot, the smallest id that must be refused.
	CRecordingTypeService stray( ZVAL_COUNT, true, "stray" );
	stray.LinkRegistration();
	// Has to exist before the build to catch the assertion it raises.
	testkit::LogCapture log;
	m_Loader.BuildMaps();
#ifdef ZELTO_DEBUG_ASSERTS
	EXPECT_EQ( log.AssertionCount(), 1 );
#endif
	// A service that is not taken is not told either.
	EXPECT_EQ( stray.m_nRegisteredCount, 0 );
	// The services around it are still taken.
	EXPECT_EQ( m_Loader.GetTypeService( ZVAL_LUMORA_PANEL_HANDLE ), &m_TestHandles );
	EXPECT_EQ( m_Loader.GetTypeService( ZVAL_EHANDLE ), &m_EHandles );
	ExpectDefaultAnswers( OutOfRangeType( ZVAL_COUNT ) );
}

// A loader that answers assignability itself.
class CPermissiveLoader final : public CZeltoDomainScopeLoader
{
public:
	CPermissiveLoader() : CZeltoDomainScopeLoader( ZELTO_DOMAIN_SCOPE_TEST ) {}
	// Says true for all types without looking at a table, so its answer differs from the default
	// and from m_EHandles, which says false.
	bool IsTypeAssignable( const CZeltoValueFullType &, const CZeltoValueFullType & ) const override { return true; }
};

TEST_F( LoaderFixture, OnlyTheNewestLoaderIsAskedAndItsOwnAnswersCount )
{
	// The older loader could answer both questions below. Building its maps first makes the empty
	// call records prove that it was passed over, not merely unready.
	m_Loader.BuildMaps();
	CPermissiveLoader permissive;
	permissive.LinkRegistration();
	ASSERT_EQ( CZeltoDomainScopeLoader::GetRegistrationListHead(), &permissive );
	EXPECT_EQ( permissive.GetScopeIndex(), ZELTO_DOMAIN_SCOPE_TEST );

	uint32_t nHandle = 0;
	CZeltoValueFullType entity( ZVAL_EHANDLE, "a" );
	// Its override answers; its default forwarding has an empty table (its maps are not built).
	EXPECT_TRUE( ZeltoTypeServices_IsTypeAssignable( entity, CZeltoValueFullType( ZVAL_EHANDLE, "b" ) ) );
	// This question is not overridden, so the base class looks into the new loader's own table.
	// The routing does not move on to m_Loader, whose service would have said true.
	EXPECT_FALSE( ZeltoTypeServices_IsValueOfType( CZeltoValueFullType( ZVAL_LUMORA_PANEL_HANDLE ), &nHandle, CZeltoValueFullType( ZVAL_LUMORA_PANEL_HANDLE ) ) );
	EXPECT_TRUE( m_EHandles.m_Calls.empty() );
	EXPECT_TRUE( m_TestHandles.m_Calls.empty() );
}

TEST( TypeServiceRouting, ALoaderThatGoesAwayLeavesTheList )
{
	ZeltoModuleStaticInit();
	CRecordingTypeService service( ZVAL_LUMORA_PANEL_HANDLE, true, "dynamic" );
	service.LinkRegistration();
	{
		CZeltoDomainScopeLoader loader( ZELTO_DOMAIN_SCOPE_MODULE );
		loader.LinkRegistration();
		loader.LinkRegistration(); // linked once only
		// Linking twice must not make the loader its own successor, which would turn the list into
		// an endless loop.
		EXPECT_EQ( loader.GetNextRegistration(), ZeltoGetModuleDomainScopeLoader() );
		loader.BuildMaps();
		uint32_t nHandle = 0;
		// Shows that the service is reachable while the loader lives, so the defaults after the
		// block come from the loader's departure.
		EXPECT_TRUE( ZeltoIsHandleValueValid( CZeltoValueFullType( ZVAL_LUMORA_PANEL_HANDLE ), &nHandle ) );
	}
	// The head must not keep pointing at the destroyed loader, or the next question would go
	// through a dangling pointer.
	EXPECT_EQ( CZeltoDomainScopeLoader::GetRegistrationListHead(), ZeltoGetModuleDomainScopeLoader() );
	ExpectDefaultAnswers( CZeltoValueFullType( ZVAL_LUMORA_PANEL_HANDLE ) );
}

} // namespace
