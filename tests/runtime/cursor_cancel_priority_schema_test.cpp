// The cancel priority enum as the schema service knows it once the module's scopes are installed.
#include <cstring>

#include "engine/schema_service.h"
#include "module_schema.h"
#include "testkit.h"
#include "zelto_system/values/schema_registration.h"

namespace
{

// Finds one metadata text of an enumerator by comparing names in order. The stored value is the
// address of a string pointer, hence the cast to a pointer to pointer and the single read. An
// enumerator without such an entry gives null, which is how a missing description is told from an
// empty one.
const char *MetadataText( const SchemaEnumeratorInfo_t &enumerator, const char *pszName )
{
	for ( int32_t i = 0; i < enumerator.m_nMetadataCount; ++i )
	{
		if ( strcmp( enumerator.m_pMetadata[ i ].m_pszName, pszName ) == 0 )
			return *static_cast<const char *const *>( enumerator.m_pMetadata[ i ].m_pValue );
	}
	return nullptr;
}

TEST( CursorCancelPrioritySchema, IsPublishedInTheRuntimeScopeWithItsEditorTexts )
{
	CSchemaService &service = testkit::ModuleSchema();
	const SchemaEnumInfo_t *pEnum = ZeltoGetSchemaTypeScope()->FindEnumInfo( "ZeltoCursorCancelPriority_t" );
	ASSERT_NE( pEnum, nullptr );
	EXPECT_EQ( service.GetRegistrationScope( pEnum ), "zelto_runtime_lib" );
	EXPECT_EQ( pEnum->m_nSize, 4 );
	// The loop below indexes four enumerators, so a different count has to stop the test here.
	ASSERT_EQ( pEnum->m_nEnumeratorCount, 4 );

	struct Case
	{
		const char *m_pName;
		const char *m_pFriendlyName;
		const char *m_pDescription; // null: none
	} cases[] = {
		{ "None", "Keep running normally.", nullptr },
		{ "CancelOnSucceeded", "Kill after current node.",
			"Do not stop the current yielding node, but do not continue to the next node afterwards." },
		{ "SoftCancel", "Kill elegantly.", "Request elegant wind-down of any associated work (e.g. ksq interrupt)." },
		{ "HardCancel", "Kill immediately.", "Stop without any wind-down." },
	};
	for ( int i = 0; i < 4; ++i )
	{
		const SchemaEnumeratorInfo_t &enumerator = pEnum->m_pEnumerators[ i ];
		EXPECT_STREQ( enumerator.m_pszName, cases[ i ].m_pName );
		// The table is in order of value: None is 0 and HardCancel is 3.
		EXPECT_EQ( enumerator.m_nValue, i );
		EXPECT_STREQ( MetadataText( enumerator, "MPropertyFriendlyName" ), cases[ i ].m_pFriendlyName );
		// The comparison accepts null against null, so None passes only when it has no
		// description.
		EXPECT_STREQ( MetadataText( enumerator, "MPropertyDescription" ), cases[ i ].m_pDescription );
	}
}

} // namespace
