// The module's enumerating type services: their place on the type-service list, what they list, their default
// answers, and how a loader takes them.
#include <string>
#include <vector>

#include "testkit.h"
#include "value_samples.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/test_domains/test_enums.h"
#include "zelto_system/test_domains/test_handle_service.h"
#include "zelto_system/values/scope_type_services.h"
#include "zelto_system/values/type_service_routing.h"

// The module does not register this enum, so it is not in kModuleEnums. Its type joins the list
// only once a test calls RegisterType, which makes it the late newcomer there.
enum class TestColour_t : int32_t
{
	Red = 0,
};
ZELTO_SCHEMA_ENUM_DESCRIPTION( TestColour_t );

using values_test::TypeText;

namespace
{
const SchemaEnumeratorInfo_t kColours[] = { { "Red", 0, 0, nullptr } };
} // namespace

SchemaEnumInfo_t g_SchemaEnum_TestColour_t = { nullptr, "TestColour_t", 4, 4, 0, 1, kColours, 0, nullptr, nullptr };

namespace
{

std::vector<std::string> Texts( const CUtlLeanVector<CZeltoValueFullType> &types )
{
	std::vector<std::string> texts;
	for ( int i = 0; i < types.Count(); ++i )
		texts.push_back( TypeText( types[ i ] ) );
	return texts;
}

std::vector<uint32_t> Values( const CUtlVector<uint32_t> &values ) { return std::vector<uint32_t>( values.begin(), values.end() ); }

// Walks the linked services from the head. A newly linked service goes in at the head, so the
// result reads from the last linked to the first.
std::vector<int> ServiceListTypes()
{
	std::vector<int> types;
	for ( IZeltoTypeQueriesForScope *p = IZeltoTypeQueriesForScope::GetRegistrationListHead(); p; p = p->GetNextRegistration() )
		types.push_back( p->GetValueType() );
	return types;
}

// The schema enums the module registers, newest first: the test enumerations, then the cancel priority.
const std::vector<std::string> kModuleEnums = { "ZVAL_SCHEMA_ENUM:ZeltoTestEnumShape_t", "ZVAL_SCHEMA_ENUM:ZeltoTestEnumColor_t",
	"ZVAL_SCHEMA_ENUM:ZeltoCursorCancelPriority_t" };
// Must stay in the order of kModuleEnums, because types and fingerprints are matched by index. The
// first two values are computed and so follow any change of the fingerprint function; the literal
// third does not and would expose such a change.
std::vector<uint32_t> ModuleEnumFingerprints()
{
	return { ZeltoComputeEnumFingerprint( g_SchemaEnum_ZeltoTestEnumShape_t ), ZeltoComputeEnumFingerprint( g_SchemaEnum_ZeltoTestEnumColor_t ),
		0x256898e0u };
}
// The list expected after enumerating twice into the same output with one registration in between:
// first, then middle, then first again. Three module enums and one new one make 3 + 1 + 3 = 7
// entries.
template <typename T> std::vector<T> Twice( const std::vector<T> &first, const std::vector<T> &middle )
{
	std::vector<T> all = first;
	all.insert( all.end(), middle.begin(), middle.end() );
	all.insert( all.end(), first.begin(), first.end() );
	return all;
}

TEST( ScopeTypeServices, TheModuleLinksItsServicesInItsOrder )
{
	// The values' five, then the test handles' service of the test domains.
	ZeltoModuleStaticInit();
	// 27 is the test handles' service, linked last and so at the head; 15 behind it is the
	// resource name service. The two checks below pin both by address.
	EXPECT_EQ( ServiceListTypes(), ( std::vector<int>{ 27, 15, 14, 29, 20, 25 } ) );
	EXPECT_EQ( IZeltoTypeQueriesForScope::GetRegistrationListHead(), &ZeltoTestHandleService() );
	EXPECT_EQ( ZeltoTestHandleService().GetNextRegistration(), &g_ZeltoTypeService_ResourceName );

	// A second run links nothing again.
	ZeltoRegisterScopeTypeServices();
	// A service linked a second time would show here as a repeated type, or as a walk that never
	// ends because a next pointer leads back into the list.
	EXPECT_EQ( ServiceListTypes(), ( std::vector<int>{ 27, 15, 14, 29, 20, 25 } ) );
}

TEST( ScopeTypeServices, TheSchemaEnumServiceListsEveryRegisteredEnumWithItsFingerprint )
{
	// A schema enum's type registration stays linked until the process ends: the test enum's must not reach the
	// other tests.
	if ( !testkit::InFreshProcess() )
		return;
	ZeltoModuleStaticInit();
	CUtlLeanVector<CZeltoValueFullType> types;
	CUtlVector<uint32_t> fingerprints;
	g_ZeltoTypeService_SchemaEnum.EnumerateTypes( types, &fingerprints );
	EXPECT_EQ( Texts( types ), kModuleEnums );
	EXPECT_EQ( Values( fingerprints ), ModuleEnumFingerprints() );

	// A later registration comes first; the lists stay in step; output is appended to.
	ZeltoBindingSchemaEnumTraits_t<TestColour_t>::RegisterType();
	// Both lists still hold the three entries of the first call; the four of this call must follow
	// them and leave them as they are.
	g_ZeltoTypeService_SchemaEnum.EnumerateTypes( types, &fingerprints );
	EXPECT_EQ( Texts( types ), Twice( kModuleEnums, { "ZVAL_SCHEMA_ENUM:TestColour_t" } ) );
	EXPECT_EQ( Values( fingerprints ), Twice( ModuleEnumFingerprints(), { ZeltoComputeEnumFingerprint( g_SchemaEnum_TestColour_t ) } ) );

	// Without a fingerprint list only the types are listed.
	CUtlLeanVector<CZeltoValueFullType> onlyTypes;
	g_ZeltoTypeService_SchemaEnum.EnumerateTypes( onlyTypes, nullptr );
	EXPECT_EQ( onlyTypes.Count(), int( kModuleEnums.size() ) + 1 );
}

// Handed over as a function: a registration runs its callbacks during an enumeration, not on
// construction, which is why the tests below can build one with a null callback.
CZeltoValueFullType BuildModelType() { return CZeltoValueFullType( ZVAL_RESOURCE, "model" ); }
uint32_t Seven() { return 7; }

TEST( ScopeTypeServices, AServiceListsOnlyRegistrationsOfItsOwnType )
{
	ZeltoModuleStaticInit();
	CUtlLeanVector<CZeltoValueFullType> types;
	CUtlVector<uint32_t> fingerprints;
	// The module's enum registrations are already present at this point, so the empty lists show
	// that these four services pass over entries of other types.
	g_ZeltoTypeService_Resource.EnumerateTypes( types, &fingerprints );
	g_ZeltoTypeService_ResourceName.EnumerateTypes( types, &fingerprints );
	g_ZeltoTypeService_TypesafeInt.EnumerateTypes( types, &fingerprints );
	g_ZeltoTypeService_TypesafeInt64.EnumerateTypes( types, &fingerprints );
	EXPECT_EQ( types.Count(), 0 );
	EXPECT_EQ( fingerprints.Count(), 0 );

	// Takes effect by being constructed. It has to go away with its scope; left behind, it would
	// add an entry to the resource lists of later tests.
	CZeltoTypeRegistration model( &BuildModelType, &Seven );
	g_ZeltoTypeService_Resource.EnumerateTypes( types, &fingerprints );
	EXPECT_EQ( Texts( types ), std::vector<std::string>{ "ZVAL_RESOURCE:model" } );
	EXPECT_EQ( Values( fingerprints ), std::vector<uint32_t>{ 7 } );

	types.RemoveAll();
	g_ZeltoTypeService_SchemaEnum.EnumerateTypes( types, nullptr );
	EXPECT_EQ( Texts( types ), kModuleEnums );
}

TEST( ScopeTypeServices, ARegistrationWithoutTypeBuilderEndsTheEnumeration )
{
	ZeltoModuleStaticInit();
	CZeltoTypeRegistration broken( nullptr, &Seven );
	CUtlLeanVector<CZeltoValueFullType> types;
	// The service has to run the type builder to learn whether an entry is its own, so an entry
	// with an empty builder cannot be passed over as a foreign type.
	EXPECT_EQ( testkit::ExpectFatal( [&] { g_ZeltoTypeService_Resource.EnumerateTypes( types, nullptr ); } ),
		"CZeltoTypeRegistration: called an empty type-builder callback" );
}

TEST( ScopeTypeServices, AMatchingRegistrationWithoutFingerprintEndsTheEnumerationOnlyWhenAsked )
{
	ZeltoModuleStaticInit();
	CZeltoTypeRegistration noFingerprint( &BuildModelType, nullptr );
	CUtlLeanVector<CZeltoValueFullType> types;
	CUtlVector<uint32_t> fingerprints;
	// Another type's service never asks for it.
	g_ZeltoTypeService_SchemaEnum.EnumerateTypes( types, &fingerprints );
	EXPECT_EQ( fingerprints.Count(), int( kModuleEnums.size() ) );
	// The type matches this time, but with no list to fill the fingerprint callback is not run.
	// The model type is appended to the module's three, which makes four.
	g_ZeltoTypeService_Resource.EnumerateTypes( types, nullptr );
	EXPECT_EQ( types.Count(), int( kModuleEnums.size() ) + 1 );
	EXPECT_EQ( testkit::ExpectFatal( [&] { g_ZeltoTypeService_Resource.EnumerateTypes( types, &fingerprints ); } ),
		"CZeltoTypeRegistration: called an empty fingerprint callback" );
}

TEST( ScopeTypeServices, EveryOtherQuestionGetsTheDefaultAnswer )
{
	CZeltoScopeEnumeratingTypeService *services[] = { &g_ZeltoTypeService_ResourceName, &g_ZeltoTypeService_Resource,
		&g_ZeltoTypeService_TypesafeInt64, &g_ZeltoTypeService_TypesafeInt, &g_ZeltoTypeService_SchemaEnum };
	for ( CZeltoScopeEnumeratingTypeService *pService : services )
	{
		CZeltoValueFullType type( pService->GetValueType(), "a" );
		CZeltoValueFullType other( pService->GetValueType(), "b" );
		int64_t nValue = 1;
		pService->OnRegistered();
		EXPECT_FALSE( pService->IsTypeAssignable( type, other ) );
		// Even a type against itself is refused: the default answer is a flat no, not the result
		// of a comparison.
		EXPECT_FALSE( pService->IsTypeAssignable( type, type ) );
		EXPECT_FALSE( pService->IsValueOfType( type, &nValue, other ) );
		EXPECT_FALSE( pService->IsValueValid( type, &nValue ) );
		// The two questions that return a type differ in their defaults: an empty type stands for
		// no parent, while the dynamic type is the very type passed in.
		EXPECT_TRUE( pService->GetParentType( type ) == CZeltoValueFullType() );
		EXPECT_TRUE( pService->GetDynamicType( type, &nValue ) == type );
	}
}

TEST( ScopeTypeServices, ALoaderTakesTheModulesServicesAndKeepsThemOverLaterOnes )
{
	ZeltoModuleStaticInit();
	// A host service for schema enums, linked after the module's: the module's stays in the table.
	CZeltoScopeEnumeratingTypeService hostEnums( ZVAL_SCHEMA_ENUM );
	// Linked last, this service stands ahead of the module's on the list, so a table that simply
	// kept the first one met for a type would pick it.
	hostEnums.LinkRegistration();

	CZeltoDomainScopeLoader loader( ZELTO_DOMAIN_SCOPE_MODULE );
	loader.LinkRegistration();
	loader.BuildMaps();
	for ( int nType = 0; nType < ZELTO_TYPE_SERVICE_TABLE_SIZE; ++nType )
	{
		// Stays null for a type without a service, so the loop over the whole table also catches a
		// service placed in a wrong slot.
		IZeltoTypeQueriesForScope *pExpected = nullptr;
		switch ( nType )
		{
		case ZVAL_RESOURCE_NAME: pExpected = &g_ZeltoTypeService_ResourceName; break;
		case ZVAL_RESOURCE: pExpected = &g_ZeltoTypeService_Resource; break;
		case ZVAL_TYPESAFE_INT64: pExpected = &g_ZeltoTypeService_TypesafeInt64; break;
		case ZVAL_TYPESAFE_INT: pExpected = &g_ZeltoTypeService_TypesafeInt; break;
		case ZVAL_SCHEMA_ENUM: pExpected = &g_ZeltoTypeService_SchemaEnum; break;
		case ZVAL_TEST_HANDLE: pExpected = &ZeltoTestHandleService(); break;
		default: break;
		}
		EXPECT_EQ( loader.GetTypeService( nType ), pExpected ) << nType;
	}

	CUtlLeanVector<CZeltoValueFullType> types;
	CUtlVector<uint32_t> fingerprints;
	loader.EnumerateTypes( ZVAL_SCHEMA_ENUM, types, &fingerprints );
	EXPECT_EQ( Texts( types ), kModuleEnums );
	EXPECT_EQ( Values( fingerprints ), ModuleEnumFingerprints() );

	// Routed questions about these kinds get the services' default answers.
	int32_t nValue = 3;
	CZeltoValueFullType priority( ZVAL_SCHEMA_ENUM, "ZeltoCursorCancelPriority_t" );
	EXPECT_FALSE( ZeltoTypeServices_IsTypeAssignable( priority, CZeltoValueFullType( ZVAL_SCHEMA_ENUM, "TestColour_t" ) ) );
	EXPECT_FALSE( ZeltoIsHandleValueValid( priority, &nValue ) );
	EXPECT_TRUE( ZeltoTypeServices_GetDynamicType( priority, &nValue ) == priority );
}

} // namespace
