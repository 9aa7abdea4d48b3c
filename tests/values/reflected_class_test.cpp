// A class declared from one member list: the list alone gives its schema description, its field types at
// registration, its class defaults and a document form that round-trips, with the save filter's rules.
#include <string>

#include "engine/schema_service.h"
#include "graphdef/graphdef_documents.h"
#include "kovo0/bufferstring.h"
#include "testkit.h"
#include "zelto_system/values/reflected_class.h"
#include "zelto_system/values/schema_registration.h"

enum class ReflectTestShape_t : int32_t
{
	ROUND = 0,
	SQUARE = 1,
};
ZELTO_DECLARE_SCHEMA_ENUM( ReflectTestShape_t );

// The weight starts at 1 and not 0, so a default that was really applied can be told from zeroed
// memory.
struct CReflectTestItem
{
	CUtlString m_Label;
	int32_t m_nWeight = 1;

	ZELTO_RECORD_GLUE_DECLS();
};
ZELTO_DECLARE_SCHEMA_CLASS( CReflectTestItem );

// Has one member for each form that the list must handle: symbol, number, flag, float, type, enum,
// nested record and vector. The initialisers are mostly not zero, so that values taken from the
// defaults are recognisable in the text form.
struct CReflectTestRecord
{
	ZeltoSymbol_t m_Name;
	int32_t m_nCount = 3;
	bool m_bEnabled = true;
	float m_flScale = 0.5f;
	CZeltoValueFullType m_Type;
	ReflectTestShape_t m_nShape = ReflectTestShape_t::SQUARE;
	CReflectTestItem m_Primary;
	CUtlLeanVector<CReflectTestItem> m_Items;
	int32_t m_nRunTime = 0; // not reflected

	ZELTO_RECORD_GLUE_DECLS();
};
ZELTO_DECLARE_SCHEMA_CLASS( CReflectTestRecord );

// C++ wants an explicit specialisation to be declared before anything uses the template for that
// type, so both stand ahead of the definitions that follow.
template <> struct ZeltoReflection<CReflectTestItem> : ZeltoRecordReflection<CReflectTestItem>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_Label ), ZELTO_MEMBER( m_nWeight ) }; }
};

template <> struct ZeltoReflection<CReflectTestRecord> : ZeltoRecordReflection<CReflectTestRecord>
{
	// The order here is the order of the fields in the description and of the members in the saved
	// text. A new entry also changes the field table, the expected texts, and the counts 8 and 10
	// in the tests below. m_nRunTime is left out, so neither saves nor loads touch it.
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER( m_Name ), ZELTO_MEMBER( m_nCount ), ZELTO_MEMBER( m_bEnabled ), ZELTO_MEMBER( m_flScale ), ZELTO_MEMBER( m_Type ),
			ZELTO_MEMBER( m_nShape ), ZELTO_MEMBER( m_Primary ), ZELTO_MEMBER( m_Items ) };
	}
};

ZELTO_DEFINE_REFLECTED_RECORD( CReflectTestItem )
ZELTO_DEFINE_REFLECTED_RECORD( CReflectTestRecord )

namespace
{
// These names are what the document form writes for the enum: value 0 is saved as "ROUND", value 1
// as "SQUARE".
const SchemaEnumeratorInfo_t kShapes[] = { { "ROUND", 0, 0, nullptr }, { "SQUARE", 1, 0, nullptr } };
} // namespace
SchemaEnumInfo_t g_SchemaEnum_ReflectTestShape_t = { nullptr, "ReflectTestShape_t", 4, 4, 0, 2, kShapes, 0, nullptr, nullptr };

namespace
{

using graphdef_testing::CDocument;
using graphdef_testing::SaveRecord;

using graphdef_testing::SaveFiltered;

// Gives every reflected member a value other than its default, so a member that is lost in saving
// or loading shows up in the text. The two items each change one member and keep the other: the
// first keeps weight 1, the second keeps its empty label.
CReflectTestRecord Filled()
{
	CReflectTestRecord record;
	record.m_Name.SetText( "Alpha" );
	record.m_nCount = -7;
	record.m_bEnabled = false;
	record.m_flScale = 2.25f;
	record.m_Type.SetType( ZVAL_FLOAT );
	record.m_nShape = ReflectTestShape_t::ROUND;
	record.m_Primary.m_Label = "first";
	record.m_Primary.m_nWeight = 9;
	record.m_Items.SetCount( 2 );
	record.m_Items[ 0 ].m_Label = "a";
	record.m_Items[ 1 ].m_nWeight = 5;
	return record;
}

// The text of Filled(), without a filter, so even the empty label of the second item is written.
// Both 2.25 and the default 0.5 are exact in binary, which keeps the expected digits short.
constexpr const char *kFilledText = "{m_Name: \"Alpha\", m_nCount: -7, m_bEnabled: false, m_flScale: 2.25, m_Type: \"ZVAL_FLOAT\", m_nShape: \"ROUND\", "
									"m_Primary: {m_Label: \"first\", m_nWeight: 9}, m_Items: [{m_Label: \"a\", m_nWeight: 1}, {m_Label: \"\", m_nWeight: 5}]}";

// Works in two phases. The description is checked first as the list produced it, and then
// registration creates a binding, whose field types are checked against the same table.
TEST( ReflectedClass, TheMemberListGivesTheDescriptionAndTheFieldTypesAtRegistration )
{
	const SchemaClassInfo_t &info = g_SchemaClass_CReflectTestRecord;
	EXPECT_STREQ( info.m_pszName, "CReflectTestRecord" );
	EXPECT_EQ( info.m_nSize, int32_t( sizeof( CReflectTestRecord ) ) );
	EXPECT_EQ( info.m_nAlignment, alignof( CReflectTestRecord ) );
	EXPECT_EQ( info.m_nFlags, SCHEMA_CLASS_FLAG_ALLOCATABLE );
	EXPECT_EQ( info.m_nBaseCount, 0 );
	ASSERT_EQ( info.m_nMetadataCount, 1 );
	EXPECT_STREQ( info.m_pMetadata[ 0 ].m_pszName, "MGetOV3ClassDefaults" );
	// The metadata value is the address of the function itself, not of a variable that holds it.
	EXPECT_EQ( info.m_pMetadata[ 0 ].m_pValue, reinterpret_cast<const void *>( &CReflectTestRecord::GetOV3ClassDefaults ) );

	// Name, offset and builtin describe the description. Category and type name hold for the
	// binding alone, after registration. Builtin types have a null type name here, which skips the
	// comparison of names.
	struct Field
	{
		const char *m_pszName;
		size_t m_nOffset;
		int32_t m_nBuiltin;
		SchemaTypeCategory_t m_nCategory;
		const char *m_pszTypeName;
	} fields[] = {
		{ "m_Name", offsetof( CReflectTestRecord, m_Name ), SCHEMA_BUILTIN_NONE, SCHEMA_TYPE_ATOMIC, "ZeltoSymbol_t" },
		{ "m_nCount", offsetof( CReflectTestRecord, m_nCount ), SCHEMA_BUILTIN_INT32, SCHEMA_TYPE_BUILTIN, nullptr },
		{ "m_bEnabled", offsetof( CReflectTestRecord, m_bEnabled ), SCHEMA_BUILTIN_BOOL, SCHEMA_TYPE_BUILTIN, nullptr },
		{ "m_flScale", offsetof( CReflectTestRecord, m_flScale ), SCHEMA_BUILTIN_FLOAT32, SCHEMA_TYPE_BUILTIN, nullptr },
		{ "m_Type", offsetof( CReflectTestRecord, m_Type ), SCHEMA_BUILTIN_NONE, SCHEMA_TYPE_ATOMIC, "CZeltoValueFullType" },
		{ "m_nShape", offsetof( CReflectTestRecord, m_nShape ), SCHEMA_BUILTIN_NONE, SCHEMA_TYPE_DECLARED_ENUM, "ReflectTestShape_t" },
		{ "m_Primary", offsetof( CReflectTestRecord, m_Primary ), SCHEMA_BUILTIN_NONE, SCHEMA_TYPE_DECLARED_CLASS, "CReflectTestItem" },
		{ "m_Items", offsetof( CReflectTestRecord, m_Items ), SCHEMA_BUILTIN_NONE, SCHEMA_TYPE_COLLECTION, "CUtlLeanVector" },
	};
	// Must stop the test on a mismatch, because the loops below index fields[] by the field counts
	// of the description and the binding.
	ASSERT_EQ( info.m_nFieldCount, int32_t( std::size( fields ) ) );
	for ( int i = 0; i < info.m_nFieldCount; ++i )
	{
		EXPECT_STREQ( info.m_pFields[ i ].m_pszName, fields[ i ].m_pszName );
		EXPECT_EQ( info.m_pFields[ i ].m_nOffset, int32_t( fields[ i ].m_nOffset ) ) << fields[ i ].m_pszName;
		EXPECT_EQ( info.m_pFields[ i ].m_nBuiltinType, fields[ i ].m_nBuiltin ) << fields[ i ].m_pszName;
		// The description carries no type objects, since those come from the type scope of a
		// service. They are to be looked up in the binding.
		EXPECT_EQ( info.m_pFields[ i ].m_pType, nullptr ) << fields[ i ].m_pszName;
	}

	CSchemaService service;
	ISchemaTypeScope *pScope = service.FindOrCreateTypeScopeForModule( ZELTO_SCHEMA_MODULE_NAME, 0 );
	SchemaType_t *pScopeType = pScope->GetBuiltinType( SCHEMA_BUILTIN_VOID );
	// This list and the one of classes are passed without a count, so each must end with nullptr.
	// The enum and the nested item class are placed ahead of the record that refers to them.
	SchemaEnumInfo_t *const enums[] = { &g_SchemaEnum_ReflectTestShape_t, nullptr };
	service.RegisterEnums( ZELTO_SCHEMA_MODULE_NAME, "test", pScopeType, SCHEMA_FORMAT_VERSION, enums );
	SchemaClassInfo_t *const classes[] = { &g_SchemaClass_CReflectTestItem, &g_SchemaClass_CReflectTestRecord, nullptr };
	CBufferString reason;
	ASSERT_TRUE( service.RegisterClasses( ZELTO_SCHEMA_MODULE_NAME, "test", pScopeType, SCHEMA_FORMAT_VERSION, classes, &reason ) ) << reason.Get();
	const SchemaClassInfo_t *pBinding = info.m_pBinding;
	ASSERT_NE( pBinding, nullptr );
	for ( int i = 0; i < pBinding->m_nFieldCount; ++i )
	{
		const SchemaType_t *pType = pBinding->m_pFields[ i ].m_pType;
		ASSERT_NE( pType, nullptr ) << fields[ i ].m_pszName;
		EXPECT_EQ( pType->m_nCategory, fields[ i ].m_nCategory ) << fields[ i ].m_pszName;
		if ( fields[ i ].m_pszTypeName )
		{
			EXPECT_STREQ( pType->m_pszName, fields[ i ].m_pszTypeName );
		}
	}
	EXPECT_EQ( pBinding->m_pFields[ 0 ].m_pType->m_nSize, 16 );
	// Indices follow the member list: 0 is m_Name, 5 is m_nShape, 6 is m_Primary and 7 is m_Items.
	// The enum and class types must point at the bindings made by registration, not at the
	// descriptions given to it.
	EXPECT_EQ( pBinding->m_pFields[ 5 ].m_pType->m_pEnumInfo, g_SchemaEnum_ReflectTestShape_t.m_pBinding );
	EXPECT_EQ( pBinding->m_pFields[ 6 ].m_pType->m_pClassInfo, g_SchemaClass_CReflectTestItem.m_pBinding );
	const SchemaType_t *pItems = pBinding->m_pFields[ 7 ].m_pType;
	EXPECT_EQ( pItems->m_nElementSize, int32_t( sizeof( CReflectTestItem ) ) );
	// Compares addresses: the vector's element type and the type of m_Primary are one shared
	// object, not two equal ones.
	EXPECT_EQ( pItems->m_pInner, pBinding->m_pFields[ 6 ].m_pType );
	EXPECT_EQ( pItems->m_pfnAccessor, &ZeltoCheckedLeanVectorAccessor<CReflectTestItem> );
	EXPECT_EQ( g_SchemaClass_CReflectTestItem.m_pBinding->m_pFields[ 0 ].m_pType->m_nCategory, SCHEMA_TYPE_ATOMIC );

	// The factory glue makes and frees constructed records; operation 6 answers the binding.
	auto *pRecord = reinterpret_cast<CReflectTestRecord *>( ZeltoSchemaAllocateFromBinding( pBinding ) );
	ASSERT_NE( pRecord, nullptr );
	// The initialiser's value 3 shows that the constructor ran and that the caller did not get
	// bare memory.
	EXPECT_EQ( pRecord->m_nCount, 3 );
	EXPECT_EQ( info.m_pfnCallback( SCHEMA_CLASS_OP_BINDING, nullptr ), reinterpret_cast<intptr_t>( pBinding ) );
	// The record came from the class callback and goes back through it. The answer 1 reports that
	// the operation was carried out.
	EXPECT_EQ( info.m_pfnCallback( SCHEMA_CLASS_OP_DELETE, pRecord ), 1 );
}

TEST( ReflectedClass, DefaultsAndSavesFollowTheListInOrderAndLoadBackEqual )
{
	// Members with empty values are listed too, because no filter is involved. The type and the
	// enum appear as texts, not as numbers.
	EXPECT_EQ( graphdef_testing::DescribeDefaults<CReflectTestRecord>(),
		"{m_Name: \"\", m_nCount: 3, m_bEnabled: true, m_flScale: 0.5, m_Type: \"ZVAL_VOID\", m_nShape: \"SQUARE\", "
		"m_Primary: {m_Label: \"\", m_nWeight: 1}, m_Items: []}" );

	const CReflectTestRecord source = Filled();
	CDocument saved;
	COV3TransferSaveContext save;
	ASSERT_EQ( SaveRecord( source, saved, save ), kFilledText );
	ASSERT_TRUE( save.IsOk() ) << save.GetErrorString();

	CReflectTestRecord loaded;
	COV3TransferLoadContext load;
	graphdef_testing::LoadRecord( loaded, saved.Root(), load );
	EXPECT_TRUE( load.IsOk() ) << load.GetErrorString();
	// Saving the loaded record again compares all reflected members in one step. m_nRunTime has no
	// part in it.
	EXPECT_EQ( SaveRecord( loaded ), kFilledText );

	// A table that lacks members reads them from the defaults; with the no-defaults flag they stay as they were.
	CDocument partial( graphdef_testing::Table( { { "m_nCount", graphdef_testing::Int( 11 ) } } ) );
	// Starts from filled values so that the defaults have something to overwrite: the name goes
	// from "Alpha" to empty and the items from two to none, while m_nCount goes from -7 to the 11
	// in the table.
	CReflectTestRecord fromDefaults = Filled();
	COV3TransferLoadContext withDefaults;
	graphdef_testing::LoadRecord( fromDefaults, partial.Root(), withDefaults );
	EXPECT_EQ( SaveRecord( fromDefaults ), "{m_Name: \"\", m_nCount: 11, m_bEnabled: true, m_flScale: 0.5, m_Type: \"ZVAL_VOID\", m_nShape: \"SQUARE\", "
											 "m_Primary: {m_Label: \"\", m_nWeight: 1}, m_Items: []}" );
	CReflectTestRecord kept = Filled();
	COV3TransferLoadContext noDefaults;
	noDefaults.m_bNoDefaults = 1;
	graphdef_testing::LoadRecord( kept, partial.Root(), noDefaults );
	// The one member that the table has is still loaded under this flag; the name and both items
	// stay as Filled() set them.
	EXPECT_EQ( kept.m_nCount, 11 );
	EXPECT_STREQ( kept.m_Name.String(), "Alpha" );
	EXPECT_EQ( kept.m_Items.Count(), 2 );
}

TEST( ReflectedClass, AFilterIsAskedForEveryMemberAndAnAcceptingOneLeavesEmptyMembersOut )
{
	CReflectTestRecord record;
	record.m_Primary.m_nWeight = 4;
	int nAsked = 0;
	// With false the filter lets members through, and the empty ones are dropped: m_Name, m_Items
	// and the nested m_Label. Being equal to the default is not what counts, since m_nCount is
	// written although 3 is its default, and so is the "ZVAL_VOID" type.
	EXPECT_EQ( SaveFiltered( record, false, &nAsked ),
		"{m_nCount: 3, m_bEnabled: true, m_flScale: 0.5, m_Type: \"ZVAL_VOID\", m_nShape: \"SQUARE\", m_Primary: {m_nWeight: 4}}" );
	// Eight members, and the two of the nested record.
	EXPECT_EQ( nAsked, 10 );
	// With true every member is turned down. The count is then 8 and not 10, because the refusal
	// of m_Primary comes before its own two members would be asked about. It also shows that the
	// count starts anew with each call.
	EXPECT_EQ( SaveFiltered( Filled(), true, &nAsked ), "{}" );
	EXPECT_EQ( nAsked, 8 );
}

TEST( ReflectedClass, ANodeThatIsNoTableIsReportedOncePerMemberAndTheDefaultsStand )
{
	// The root is a bare integer, so none of the members can be looked up in it.
	CDocument number( graphdef_testing::Int( 5 ) );
	CReflectTestRecord record = Filled();
	COV3TransferLoadContext load;
	graphdef_testing::LoadRecord( record, number.Root(), load );
	EXPECT_FALSE( load.IsOk() );
	const std::string errors = load.GetErrorString();
	size_t nReports = 0;
	// Each search resumes one character after the start of the last match, so no report is counted
	// twice.
	for ( size_t at = errors.find( "Class data is a 'int', not a table" ); at != std::string::npos; at = errors.find( "Class data is a 'int'", at + 1 ) )
		++nReports;
	// One report for each of the eight listed members. The nested members of m_Primary add none.
	EXPECT_EQ( nReports, 8u ) << errors;
	// The failed load still replaced the old values: the count went from -7 to its default 3, and
	// the two items are gone.
	EXPECT_EQ( record.m_nCount, 3 );
	EXPECT_EQ( record.m_Items.Count(), 0 );
}

} // namespace
