// What the module's registration scopes describe once installed.
#include <cstring>
#include <string>

#include "engine/schema_service.h"
#include "module_schema.h"
#include "testkit.h"
#include "zelto_system/values/schema_registration.h"
#include "zelto_system/values/value_type.h"

namespace
{

// Returns the entry and not its value, because an entry may consist of a name with a null value.
// Null therefore means that the enumerator has no such entry.
const SchemaMetadataEntry_t *FindMetadata( const SchemaEnumeratorInfo_t &enumerator, const char *pszName )
{
	for ( int32_t i = 0; i < enumerator.m_nMetadataCount; ++i )
	{
		if ( strcmp( enumerator.m_pMetadata[ i ].m_pszName, pszName ) == 0 )
			return &enumerator.m_pMetadata[ i ];
	}
	return nullptr;
}

TEST( SchemaScopes, ValueTypesArePublishedWithFriendlyNamesAndSuppressedEnumerators )
{
	// Must come before the type scope is used: ZeltoGetSchemaTypeScope returns null until the
	// schema data are installed.
	CSchemaService &service = testkit::ModuleSchema();
	const SchemaEnumInfo_t *pEnum = ZeltoGetSchemaTypeScope()->FindEnumInfo( "ZeltoValueType_t" );
	ASSERT_NE( pEnum, nullptr );
	EXPECT_EQ( service.GetRegistrationScope( pEnum ), "zelto_runtime_lib" );
	EXPECT_EQ( pEnum->m_nSize, 4 );
	EXPECT_EQ( pEnum->m_nFlags & SCHEMA_ENUM_FLAG_FLAGS_ENUM, 0 );
	// The values 0 to 30 make ZVAL_COUNT, which is 31. ZVAL_VOID at -1 and ZVAL_COUNT itself are
	// published too, which gives 33.
	ASSERT_EQ( pEnum->m_nEnumeratorCount, ZVAL_COUNT + 2 );

	struct Case
	{
		const char *m_pName;
		int64_t m_nValue;
		const char *m_pFriendlyName; // null: none
		// Independent of the friendly name: ZVAL_VARIANT has a name and is suppressed as well.
		bool m_bSuppressed;
	} cases[] = {
		{ "ZVAL_VOID", -1, "Void", false },
		{ "ZVAL_VEC3_WORLDSPACE", 7, "World Vector", false },
		{ "ZVAL_CURSOR_FLOW", 22, nullptr, true },
		{ "ZVAL_VARIANT", 23, "Variant", true },
		{ "ZVAL_ARRAY", 28, "Array", false },
		{ "ZVAL_PARTICLE_EHANDLE", 30, "Particle Object", true },
		{ "ZVAL_COUNT", 31, nullptr, true },
	};
	for ( const Case &c : cases )
	{
		const SchemaEnumeratorInfo_t *pEnumerator = ZeltoSchemaFindEnumerator( pEnum, c.m_pName );
		ASSERT_NE( pEnumerator, nullptr ) << c.m_pName;
		EXPECT_EQ( pEnumerator->m_nValue, c.m_nValue ) << c.m_pName;
		// The values start at -1, so the index is the value plus 1: ZVAL_VOID is entry 0 and
		// ZVAL_COUNT entry 32.
		EXPECT_EQ( pEnumerator, &pEnum->m_pEnumerators[ c.m_nValue + 1 ] ) << "declaration order";
		const SchemaMetadataEntry_t *pFriendly = FindMetadata( *pEnumerator, "MPropertyFriendlyName" );
		if ( c.m_pFriendlyName )
		{
			ASSERT_NE( pFriendly, nullptr ) << c.m_pName;
			// The metadata value points to a pointer to the text, so it is dereferenced once
			// before the comparison.
			EXPECT_STREQ( *static_cast<const char *const *>( pFriendly->m_pValue ), c.m_pFriendlyName );
		}
		else
		{
			EXPECT_EQ( pFriendly, nullptr ) << c.m_pName;
		}
		const SchemaMetadataEntry_t *pSuppress = FindMetadata( *pEnumerator, "MPropertySuppressEnumerator" );
		EXPECT_EQ( pSuppress != nullptr, c.m_bSuppressed ) << c.m_pName;
		if ( pSuppress )
		{
			EXPECT_EQ( pSuppress->m_pValue, nullptr ) << "a name alone";
		}
	}
	SchemaType_t *pType = ZeltoGetSchemaTypeScope()->FindDeclaredEnum( "ZeltoValueType_t" );
	ASSERT_NE( pType, nullptr );
	// The declared type and the direct lookup have to lead to the same description object, not to
	// two equal ones.
	EXPECT_EQ( pType->m_pEnumInfo, pEnum );
}

} // namespace
