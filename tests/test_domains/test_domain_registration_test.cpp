// What the test domains announce to the module once it starts: the domain "TestDomain" (which the loader knows but
// cannot instantiate), the inflows of its step and value cells, and the cell-class nodes of its cells and its
// instance class with its events.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/bindings/domain_descriptor.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/test_domains/test_enums.h"

namespace
{

class TestDomainRegistration : public ::testing::Test
{
protected:
	TestDomainRegistration()
	{
		ZeltoModuleStaticInit();
		m_pLoader = ZeltoGetModuleDomainScopeLoader();
		m_pLoader->EnsureMapsBuilt();
	}
	CZeltoDomainScopeLoader *m_pLoader = nullptr;
};

TEST_F( TestDomainRegistration, TheLoaderKnowsTheDomainButMakesNoInstanceOfIt )
{
	EXPECT_TRUE( m_pLoader->DomainExists( "TestDomain" ) );
	EXPECT_TRUE( m_pLoader->DomainExists( "testdomain" ) );
	EXPECT_EQ( m_pLoader->CreateDomainInstance( "TestDomain" ), nullptr );
	const ZeltoDomainDescriptor_t *pDomain = ZeltoFindDomainDescriptor( "TestDomain", 0 );
	ASSERT_NE( pDomain, nullptr );
	EXPECT_STREQ( pDomain->m_pszDisplayName, "Test Domain" );
	EXPECT_STREQ( pDomain->m_pszDescription, "A testing-only domain that doesn't correspond to any in-engine use case." );
	EXPECT_STREQ( pDomain->m_pszCursorClass, "CZeltoExecCursor" );
	EXPECT_EQ( pDomain->m_pfnFactory, nullptr );
	// The domain of target-owned test graphs comes before it in the list; it has no instances either.
	EXPECT_EQ( pDomain->m_pNext, ZeltoFindDomainDescriptor( "TestDomainEntity", 0 ) );
	EXPECT_TRUE( m_pLoader->DomainExists( "TestDomainEntity" ) );
	EXPECT_EQ( m_pLoader->CreateDomainInstance( "TestDomainEntity" ), nullptr );
	EXPECT_STREQ( pDomain->m_pNext->m_pszDescription, "A testing-only domain for target-owned graphs." );
}

TEST_F( TestDomainRegistration, TheCellsInflowsResolveWithTheirFlagsAndSignatures )
{
	const uint64_t kStep = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR;
	const struct
	{
		const char *m_pszName;
		uint64_t m_nFlags;
		const char *m_pszArgs;
		const char *m_pszResults;
	} kCases[] = {
		{ "CZeltoCell_Step_TestDomainTracepoint::Run", kStep, "pTraceString:ZVAL_STRING", "" },
		{ "CZeltoCell_Step_TestDomainCreateFakeEntity::Run", kStep, "pName:ZVAL_STRING pClass:ZVAL_STRING", "retval:ZVAL_TEST_HANDLE" },
		{ "CZeltoCell_Step_TestDomainDestroyFakeEntity::Run", kStep, "hEntity:ZVAL_TEST_HANDLE", "" },
		{ "CZeltoCell_Step_TestDomainEntFire::Run", kStep, "pEnt:ZVAL_TEST_HANDLE pParam:ZVAL_STRING", "" },
		{ "CZeltoCell_Val_TestDomainGetEntityName::Eval", ZELTO_BINDING_REQUIRES_CURSOR, "hEntity:ZVAL_TEST_HANDLE", "retval:ZVAL_STRING" },
		{ "CZeltoCell_Val_TestDomainFindEntityByName::Eval", ZELTO_BINDING_REQUIRES_CURSOR, "pName:ZVAL_STRING", "retval:ZVAL_TEST_HANDLE" },
	};
	const auto text = []( ZeltoBindingParamGetterFn_t pfnGet ) {
		std::string out;
		if ( !pfnGet )
			return out;
		const ZeltoBindingParamList_t list = pfnGet();
		for ( int32_t i = 0; i < list.m_nCount; ++i )
		{
			CBufferStringN<64> type;
			list.m_pParams[ i ].m_Type.GetText( type );
			out += std::string( i ? " " : "" ) + list.m_pParams[ i ].m_Name.m_pText + ":" + type.Get();
		}
		return out;
	};
	for ( const auto &c : kCases )
	{
		SCOPED_TRACE( c.m_pszName );
		const ZeltoFunctionBinding_t *pBinding = m_pLoader->FindFunctionBinding( c.m_pszName );
		ASSERT_NE( pBinding, nullptr );
		EXPECT_EQ( pBinding->m_nFlags, c.m_nFlags );
		EXPECT_EQ( text( pBinding->m_pfnGetArgs ), c.m_pszArgs );
		EXPECT_EQ( text( pBinding->m_pfnGetOutputs ), c.m_pszResults );
	}
}

TEST_F( TestDomainRegistration, TheCellClassNodesComeNewestFirstAfterTheInstanceClassWithItsEvents )
{
	std::vector<std::string> classes;
	const ZeltoCellClassRegistration_t *pInstanceClass = nullptr;
	for ( const ZeltoCellClassRegistration_t *p = ZeltoGetCellClassRegistrations(); p; p = p->m_pNext )
	{
		const std::string name = p->m_pszClassName;
		if ( name.find( "TestDomain" ) == std::string::npos )
			continue;
		classes.push_back( name );
		if ( name == "CZeltoGraphInstance_TestDomain" )
			pInstanceClass = p;
	}
	EXPECT_EQ( classes, ( std::vector<std::string>{ "CZeltoCell_Val_TestDomainFindEntityByName", "CZeltoCell_Val_TestDomainGetEntityName",
							"CZeltoCell_Step_TestDomainEntFire", "CZeltoCell_Step_TestDomainDestroyFakeEntity",
							"CZeltoCell_Step_TestDomainCreateFakeEntity", "CZeltoCell_Step_TestDomainTracepoint", "CZeltoGraphInstance_TestDomain",
							"CZeltoGraphInstance_TestDomain_FakeEntityOwner" } ) );
	ASSERT_NE( pInstanceClass, nullptr );
	EXPECT_STREQ( pInstanceClass->m_pszInstanceClassName, "TestDomain" );
	EXPECT_EQ( pInstanceClass->m_nFlags, 0 );
	ASSERT_EQ( pInstanceClass->m_nNamedRecordCount, 4 );
	std::vector<std::string> events;
	for ( int32_t i = 0; i < pInstanceClass->m_nNamedRecordCount; ++i )
		events.push_back( pInstanceClass->m_pNamedRecords[ i ].m_pszName );
	EXPECT_EQ( events, ( std::vector<std::string>{ "CZeltoGraphInstance_TestDomain::HandleInt", "CZeltoGraphInstance_TestDomain::GenerateInt",
						   "CZeltoGraphInstance_TestDomain::GenerateVector", "CZeltoGraphInstance_TestDomain::GenerateIntWithResult" } ) );
}

TEST_F( TestDomainRegistration, TheTestEnumerationsAreSchemaEnumsOfTheirValues )
{
	const SchemaEnumInfo_t &shape = g_SchemaEnum_ZeltoTestEnumShape_t;
	ASSERT_EQ( shape.m_nEnumeratorCount, 3 );
	for ( int i = 0; i < shape.m_nEnumeratorCount; ++i )
		EXPECT_NE( shape.m_pEnumerators[ i ].m_nValue, 0 ) << "no shape is 0";
	EXPECT_STREQ( shape.m_pEnumerators[ 1 ].m_pszName, "SQUARE" );
	EXPECT_EQ( shape.m_pEnumerators[ 1 ].m_nValue, 200 );
	const SchemaEnumInfo_t &color = g_SchemaEnum_ZeltoTestEnumColor_t;
	ASSERT_EQ( color.m_nEnumeratorCount, 5 );
	EXPECT_STREQ( color.m_pEnumerators[ 4 ].m_pszName, "BLUE" );
	EXPECT_STREQ( *static_cast<const char *const *>( color.m_pEnumerators[ 4 ].m_pMetadata[ 0 ].m_pValue ), "Blue" );
	ASSERT_NE( ZeltoBindingSchemaEnumTraits_t<ZeltoTestEnumColor_t>::GetRegistration(), nullptr );
	EXPECT_TRUE( ZeltoBindingSchemaEnumTraits_t<ZeltoTestEnumColor_t>::BuildType() == CZeltoValueFullType( ZVAL_SCHEMA_ENUM, "ZeltoTestEnumColor_t" ) );
}

} // namespace
