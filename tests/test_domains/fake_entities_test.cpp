// Fake entities, their weak handles and the test handle service: which class a creation makes, the handles in a
// fresh table and after every entity went, and what the type services answer about test handles (the class tree,
// the class of the entity behind a handle, the live ones).
#include <string>

#include <gtest/gtest.h>

#include "support/test_domain_kit.h"
#include "testkit.h"
#include "zelto_system/test_domains/fake_entities.h"
#include "zelto_system/test_domains/test_handle_service.h"
#include "zelto_system/values/type_service_routing.h"
#include "zelto_system/values/value_convert.h"
#include "zelto_system/values/weak_handle_table.h"

namespace
{

const CZeltoValueFullType kPlain( ZVAL_TEST_HANDLE );
const CZeltoValueFullType kDerivedA( ZVAL_TEST_HANDLE, "fake_derived_a" );
const CZeltoValueFullType kDerivedB( ZVAL_TEST_HANDLE, "fake_derived_b" );

// The module started with its maps built and a fresh handle table; every fake entity goes with the fixture.
class FakeEntities : public ::testing::Test
{
protected:
	~FakeEntities() override { ZeltoDestroyAllFakeEntities(); }

	uint32_t Create( const char *pszClass, const char *pszName = "e" ) { return ZeltoCreateFakeEntity( pszClass, pszName, nullptr ); }
	// The handle converted to the type (the conversion the runtime uses between registers).
	uint32_t Cast( uint32_t nHandle, const CZeltoValueFullType &from, const CZeltoValueFullType &to )
	{
		uint32_t nResult = 0;
		ZeltoConvertTypedValue( from, &nHandle, to, &nResult );
		return nResult;
	}
	bool AsBool( uint32_t nHandle )
	{
		uint8_t bResult = 2;
		ZeltoConvertTypedValue( kPlain, &nHandle, CZeltoValueFullType( ZVAL_BOOL ), &bResult );
		return bResult == 1;
	}

	tdkit::TestDomainKit m_Kit;
	testkit::LogCapture m_Quiet; // the creations print
};

TEST_F( FakeEntities, TheClassNameChoosesTheClassAndTheHandlesSubType )
{
	const struct
	{
		const char *m_pszClass;
		const char *m_pszHandleClass;
	} kCases[] = { { "fake_derived_a", "fake_derived_a" }, { "FAKE_Derived_B", "fake_derived_b" }, { "", "" }, { nullptr, "" }, { "fake_derived_c", "" } };
	uint32_t nExpected = 0;
	for ( const auto &c : kCases )
	{
		SCOPED_TRACE( c.m_pszClass ? c.m_pszClass : "(null)" );
		const uint32_t nHandle = Create( c.m_pszClass );
		EXPECT_EQ( nHandle, nExpected++ ) << "a fresh table hands out 0, 1, 2, ...";
		const FakeEntity_t *pEntity = ZeltoResolveFakeEntity( nHandle );
		ASSERT_NE( pEntity, nullptr );
		EXPECT_STREQ( pEntity->GetClassName(), c.m_pszHandleClass );
		EXPECT_STREQ( pEntity->m_ClassName.Get(), c.m_pszClass ? c.m_pszClass : "" ) << "kept as the creator spelled it";
		EXPECT_TRUE( ZeltoGetWeakHandleTable()->FindRecord( nHandle )->m_Type == CZeltoValueFullType( ZVAL_TEST_HANDLE, c.m_pszHandleClass ) );
		EXPECT_EQ( pEntity->m_flTestValue, 3.0f );
		EXPECT_FALSE( pEntity->m_bBasicFunctionCalled );
		EXPECT_FALSE( pEntity->m_bDestroyed );
	}
	const FakeEntity_t *pB = ZeltoResolveFakeEntity( 1 );
	const TestComponent_t *pComponent = const_cast<FakeEntity_t *>( pB )->FindComponent( _MakeGlobalSymbol( "testcomponent_t" ) );
	ASSERT_NE( pComponent, nullptr );
	EXPECT_STREQ( pComponent->m_ComponentData.Get(), "DefaultComponentString" );
	EXPECT_EQ( const_cast<FakeEntity_t *>( ZeltoResolveFakeEntity( 2 ) )->FindComponent( _MakeGlobalSymbol( "TestComponent_t" ) ), nullptr );
	EXPECT_EQ( FakeEntity_t::s_InstanceCount, 5 );

	// Every entity goes at once and frees its handle; the slots come back in deletion order, one serial on.
	ZeltoDestroyAllFakeEntities();
	EXPECT_EQ( FakeEntity_t::s_InstanceCount, 0 );
	EXPECT_FALSE( ZeltoGetWeakHandleTable()->AnyHandlesAllocated() );
	EXPECT_EQ( m_Quiet.AssertionCount(), 0 );
	for ( uint32_t i = 0; i < 3; ++i )
		EXPECT_EQ( Create( "" ), 1024 + i );
	EXPECT_EQ( ZeltoResolveFakeEntity( 0 ), nullptr );
	EXPECT_TRUE( m_Quiet.Contains( "CreateFakeEntity( \"\", \"e\" ) -> idx 2 (handle 1026)" ) ) << m_Quiet.AllText();
}

TEST_F( FakeEntities, TheServiceKnowsTheClassTree )
{
	const CZeltoValueFullType *const kTypes[] = { &kPlain, &kDerivedA, &kDerivedB };
	// Rows from, columns to.
	const bool kAssignable[ 3 ][ 3 ] = { { true, false, false }, { true, true, false }, { true, true, true } };
	for ( int from = 0; from < 3; ++from )
	{
		for ( int to = 0; to < 3; ++to )
			EXPECT_EQ( kTypes[ from ]->IsAssignableTo( *kTypes[ to ] ), kAssignable[ from ][ to ] ) << from << " -> " << to;
	}
	const CZeltoValueFullType other( ZVAL_TEST_HANDLE, "other" );
	EXPECT_TRUE( other.IsAssignableTo( other ) );
	EXPECT_FALSE( other.IsAssignableTo( kPlain ) );
	CZeltoTestHandleService &service = ZeltoTestHandleService();
	EXPECT_EQ( service.GetParentType( kPlain ).GetType(), ZVAL_VOID );
	EXPECT_TRUE( service.GetParentType( kDerivedB ) == kDerivedA );
	service.OnRegistered();
	EXPECT_EQ( service.GetParentLinkCount(), 2 ) << "a second registration adds nothing";
}

TEST_F( FakeEntities, HandlesAnswerByTheEntityTheyName )
{
	const uint32_t hA = Create( "fake_derived_a" ), hB = Create( "fake_derived_b" ), hPlain = Create( "" );
	// Casts keep a handle whose entity is of the target class, whatever the declared type says.
	EXPECT_EQ( Cast( hB, kDerivedB, kDerivedA ), hB );
	EXPECT_EQ( Cast( hB, kDerivedB, kPlain ), hB );
	EXPECT_EQ( Cast( hA, kPlain, kDerivedA ), hA );
	EXPECT_EQ( Cast( hPlain, kPlain, kDerivedA ), ZELTO_WEAK_HANDLE_INVALID );
	EXPECT_EQ( Cast( hA, kPlain, kDerivedB ), ZELTO_WEAK_HANDLE_INVALID );
	EXPECT_TRUE( kPlain.GetRuntimeType( &hB ) == kDerivedB );

	// A handle is true while it names an entity not marked destroyed.
	EXPECT_TRUE( AsBool( hA ) );
	EXPECT_FALSE( AsBool( ZELTO_WEAK_HANDLE_INVALID ) );
	const_cast<FakeEntity_t *>( ZeltoResolveFakeEntity( hA ) )->m_bDestroyed = true;
	EXPECT_FALSE( AsBool( hA ) );
	EXPECT_FALSE( ZeltoIsHandleValueValid( kPlain, &hA ) );
	EXPECT_NE( ZeltoResolveFakeEntity( hA ), nullptr ) << "a destroyed-marked entity still resolves";
	ZeltoDestroyAllFakeEntities();
	EXPECT_FALSE( AsBool( hB ) );
	// A stale handle has its declared type.
	EXPECT_TRUE( kDerivedA.GetRuntimeType( &hB ) == kDerivedA );
}

} // namespace
