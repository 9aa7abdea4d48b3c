// Type registrations and enum traits: the fingerprint, the once-per-module guard, the registered full type, and
// nodes with empty callbacks.
#include <cfloat>
#include <string>

#include "foundation/simd_startup.h"
#include "testkit.h"
#include "value_samples.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/module/runtime_lib_static_init.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/test_domains/test_enums.h"
#include "zelto_system/values/schema_enum_traits.h"

// An enum of a test unit, described the way the module's own enums are.
enum class TestShape_t : int32_t
{
	Circle = 0,
	Square = 1,
};
ZELTO_SCHEMA_ENUM_DESCRIPTION( TestShape_t );

using values_test::TypeText;

namespace
{
const SchemaEnumeratorInfo_t kShapes[] = { { "Circle", 0, 0, nullptr }, { "Square", 1, 0, nullptr } };
} // namespace

SchemaEnumInfo_t g_SchemaEnum_TestShape_t = { nullptr, "TestShape_t", 4, 4, 0, 2, kShapes, 0, nullptr, nullptr };

namespace
{

int CountNodesNamed( const char *pName )
{
	int n = 0;
	for ( const CZeltoTypeRegistration *p = CZeltoTypeRegistration::GetListHead(); p; p = p->GetNext() )
	{
		CZeltoValueFullType type = p->BuildType();
		if ( type.GetType() == ZVAL_SCHEMA_ENUM && type.HasName() && std::string( type.GetName().String() ) == pName )
			++n;
	}
	return n;
}

uint32_t FingerprintOf( std::initializer_list<SchemaEnumeratorInfo_t> enumerators )
{
	SchemaEnumInfo_t description = { nullptr, "Test_t", 4, 4, 0, uint16_t( enumerators.size() ), enumerators.begin(), 0, nullptr, nullptr };
	return ZeltoComputeEnumFingerprint( description );
}

// Values computed independently of the module's hash code; stored definitions are compared by them.
TEST( EnumTraits, FingerprintsArePinned )
{
	EXPECT_EQ( ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::ComputeFingerprint(), 0x256898e0u );
	EXPECT_EQ( FingerprintOf( {} ), 0u );
	EXPECT_EQ( FingerprintOf( { { "Red", 0, 0, nullptr }, { "Green", 1, 0, nullptr } } ), 0x6f5c08fbu );
	// Swapped names, swapped order: each changes it.
	EXPECT_EQ( FingerprintOf( { { "Green", 0, 0, nullptr }, { "Red", 1, 0, nullptr } } ), 0x269bc3b9u );
	EXPECT_EQ( FingerprintOf( { { "Green", 1, 0, nullptr }, { "Red", 0, 0, nullptr } } ), 0x865e4c99u );
	// All eight value bytes count, negative values included; the empty name hashes the empty input.
	EXPECT_EQ( FingerprintOf( { { "", -1, 0, nullptr } } ), 0x3f5534c5u );
	EXPECT_EQ( FingerprintOf( { { nullptr, -1, 0, nullptr } } ), 0x3f5534c5u );
	EXPECT_EQ( FingerprintOf( { { "Big", INT64_MIN, 0, nullptr }, { "Odd", 0x123456789, 0, nullptr } } ), 0x4221f24fu );
	EXPECT_NE( FingerprintOf( { { "Odd", 0x123456789, 0, nullptr } } ), FingerprintOf( { { "Odd", 0x23456789, 0, nullptr } } ) );
}

TEST( EnumTraits, TheCancelPriorityDescriptionHoldsItsFourEnumerators )
{
	const SchemaEnumInfo_t &description = ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::GetDescription();
	EXPECT_EQ( &description, &g_SchemaEnum_ZeltoCursorCancelPriority_t );
	EXPECT_STREQ( description.m_pszName, "ZeltoCursorCancelPriority_t" );
	EXPECT_EQ( description.m_nSize, 4 );
	ASSERT_EQ( description.m_nEnumeratorCount, 4 );
	const char *names[] = { "None", "CancelOnSucceeded", "SoftCancel", "HardCancel" };
	for ( int i = 0; i < 4; ++i )
	{
		EXPECT_STREQ( description.m_pEnumerators[ i ].m_pszName, names[ i ] );
		EXPECT_EQ( description.m_pEnumerators[ i ].m_nValue, i );
	}
}

TEST( EnumTraits, EveryUnitRegistersButOneNodeIsLinked )
{
	// A schema enum's type registration stays linked until the process ends: the test enum's must not reach the
	// other tests.
	if ( !testkit::InFreshProcess() )
		return;
	// Linking this program runs the module initialiser (and with it the runtime library's unit) at load.
	ZeltoModuleStaticInit();
	const CZeltoTypeRegistration *pNode = ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::GetRegistration();
	ASSERT_NE( pNode, nullptr );
	// The test enumerations are linked after it.
	const CZeltoTypeRegistration *pHead = ZeltoBindingSchemaEnumTraits_t<ZeltoTestEnumShape_t>::GetRegistration();
	EXPECT_EQ( CZeltoTypeRegistration::GetListHead(), pHead );
	EXPECT_EQ( pHead->GetNext()->GetNext(), pNode );
	EXPECT_EQ( CountNodesNamed( "ZeltoCursorCancelPriority_t" ), 1 );

	// Further units find it done.
	ZeltoRuntimeLib_StaticInit();
	ZeltoRuntimeLib_StaticInit();
	ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::RegisterType();
	EXPECT_EQ( ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::GetRegistration(), pNode );
	EXPECT_EQ( CZeltoTypeRegistration::GetListHead(), pHead );
	EXPECT_EQ( CountNodesNamed( "ZeltoCursorCancelPriority_t" ), 1 );

	// Another enum gets its own node, at the head, and only one.
	EXPECT_EQ( ZeltoBindingSchemaEnumTraits_t<TestShape_t>::GetRegistration(), nullptr );
	ZeltoBindingSchemaEnumTraits_t<TestShape_t>::RegisterType();
	ZeltoBindingSchemaEnumTraits_t<TestShape_t>::RegisterType();
	EXPECT_EQ( CZeltoTypeRegistration::GetListHead(), ZeltoBindingSchemaEnumTraits_t<TestShape_t>::GetRegistration() );
	EXPECT_EQ( CZeltoTypeRegistration::GetListHead()->GetNext(), pHead );
	EXPECT_EQ( CountNodesNamed( "TestShape_t" ), 1 );
	EXPECT_EQ( CountNodesNamed( "ZeltoCursorCancelPriority_t" ), 1 );
}

TEST( EnumTraits, TheNodeBuildsTheNamedSchemaEnumTypeAndItsFingerprint )
{
	// A schema enum's type registration stays linked until the process ends: the test enum's must not reach the
	// other tests.
	if ( !testkit::InFreshProcess() )
		return;
	ZeltoBindingSchemaEnumTraits_t<TestShape_t>::RegisterType();
	const CZeltoTypeRegistration *pNode = ZeltoBindingSchemaEnumTraits_t<TestShape_t>::GetRegistration();
	ASSERT_NE( pNode, nullptr );
	CZeltoValueFullType type = pNode->BuildType();
	EXPECT_EQ( type.GetType(), ZVAL_SCHEMA_ENUM );
	EXPECT_EQ( type.GetElementType(), nullptr );
	EXPECT_EQ( TypeText( type ), "ZVAL_SCHEMA_ENUM:TestShape_t" );
	EXPECT_EQ( pNode->ComputeFingerprint(), ZeltoComputeEnumFingerprint( g_SchemaEnum_TestShape_t ) );
	EXPECT_EQ( TypeText( ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::BuildType() ), "ZVAL_SCHEMA_ENUM:ZeltoCursorCancelPriority_t" );
}

TEST( EnumTraits, AnyUnitInitialiserSetsTheInvalidWorldVector )
{
	ZeltoRuntimeLib_StaticInit();
	EXPECT_EQ( g_vecInvalidWorldVector.x, FLT_MAX );
	EXPECT_EQ( g_vecInvalidWorldVector.y, FLT_MAX );
	EXPECT_EQ( g_vecInvalidWorldVector.z, FLT_MAX );
}

CZeltoValueFullType BuildResourceType() { return CZeltoValueFullType( ZVAL_RESOURCE, "model" ); }
uint32_t FortyTwo() { return 42; }

TEST( TypeRegistration, NodesLinkNewestFirstAndCallTheirCallbacks )
{
	CZeltoTypeRegistration *pBefore = CZeltoTypeRegistration::GetListHead();
	{
		CZeltoTypeRegistration first( &BuildResourceType, &FortyTwo );
		CZeltoTypeRegistration second( &BuildResourceType, nullptr );
		EXPECT_EQ( CZeltoTypeRegistration::GetListHead(), &second );
		EXPECT_EQ( second.GetNext(), &first );
		EXPECT_EQ( first.GetNext(), pBefore );
		EXPECT_EQ( TypeText( first.BuildType() ), "ZVAL_RESOURCE:model" );
		EXPECT_EQ( first.ComputeFingerprint(), 42u );
	}
	// Nodes that go away leave the list as it was.
	EXPECT_EQ( CZeltoTypeRegistration::GetListHead(), pBefore );
}

TEST( TypeRegistration, AnEmptyCallbackEndsTheProcess )
{
	CZeltoTypeRegistration noBuilder( nullptr, &FortyTwo );
	CZeltoTypeRegistration noFingerprint( &BuildResourceType, nullptr );
	EXPECT_EQ( testkit::ExpectFatal( [&] { noBuilder.BuildType(); } ), "CZeltoTypeRegistration: called an empty type-builder callback" );
	EXPECT_EQ( testkit::ExpectFatal( [&] { noFingerprint.ComputeFingerprint(); } ),
		"CZeltoTypeRegistration: called an empty fingerprint callback" );
}

} // namespace
