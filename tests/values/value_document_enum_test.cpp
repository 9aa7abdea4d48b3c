// Schema enum values in documents: names, flags, decimal texts for values no enumerator spells, and the enum found
// through the module's schema type scope.
#include <string>

#include "document_harness.h"
#include "engine/schema_service.h"
#include "kovo0/bufferstring.h"
#include "module_schema.h"
#include "typed_holder.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/values/schema_registration.h"

using namespace values_test;

namespace
{

const SchemaMetadataEntry_t s_NotAFlag[] = { { "MPropertyFriendlyName", nullptr }, { "MEnumeratorIsNotAFlag", nullptr } };
const SchemaMetadataEntry_t s_Overlapping[] = { { "MEnumFlagsWithOverlappingBits", nullptr } };

const SchemaEnumeratorInfo_t s_Plain[] = {
	{ "Red", 0, 0, nullptr },
	{ "Green", 1, 0, nullptr },
	{ "", 2, 0, nullptr }, // the first enumerator of 2 has no name
	{ "Blue", 2, 0, nullptr },
	{ "GreenAgain", 1, 0, nullptr },
};
SchemaEnumInfo_t s_PlainEnum = { nullptr, "TestDocPlain_t", 8, 8, 0, 5, s_Plain, 0, nullptr, nullptr };

const SchemaEnumeratorInfo_t s_Flags[] = {
	{ "None", 0, 0, nullptr },
	{ "A", 1, 0, nullptr },
	{ "B", 2, 0, nullptr },
	{ "C", 4, 0, nullptr },
	{ "AB", 3, 0, nullptr },
	{ "All", 7, 2, s_NotAFlag },
	{ "", 8, 0, nullptr },
};
SchemaEnumInfo_t s_FlagsEnum = { nullptr, "TestDocFlags_t", 8, 8, SCHEMA_ENUM_FLAG_FLAGS_ENUM, 7, s_Flags, 0, nullptr, nullptr };
SchemaEnumInfo_t s_OverlappingEnum = { nullptr, "TestDocOverlapping_t", 8, 8, SCHEMA_ENUM_FLAG_FLAGS_ENUM, 7, s_Flags, 1, s_Overlapping,
	nullptr };

std::string Format( const SchemaEnumInfo_t *pEnum, int64_t nValue )
{
	CBufferStringN<32> text( "stale" );
	ZeltoFormatSchemaEnumDocumentText( pEnum, nValue, text );
	return text.Get();
}

int64_t Read( const SchemaEnumInfo_t *pEnum, const char *pText, int64_t nOld = 42 )
{
	int64_t nValue = nOld;
	ZeltoReadSchemaEnumDocumentText( pEnum, pText, &nValue );
	return nValue;
}

TEST( EnumDocumentText, WritesNamesFlagsAndTheDecimalValueOfWhatNoEnumeratorSpells )
{
	struct Case
	{
		const SchemaEnumInfo_t *m_pEnum;
		int64_t m_nValue;
		const char *m_pText;
	} cases[] = {
		{ &s_PlainEnum, 0, "Red" },
		{ &s_PlainEnum, 1, "Green" }, // the first enumerator of the value
		{ &s_PlainEnum, 2, "2" },     // its first enumerator has no name
		{ &s_PlainEnum, 9, "9" },
		{ &s_PlainEnum, INT64_MIN, "-9223372036854775808" },
		{ nullptr, 5, "5" }, // no description
		{ nullptr, 0, "0" },
		{ &s_FlagsEnum, 0, "" },
		{ &s_FlagsEnum, 3, "A|B" }, // declaration order: the single flags come first
		{ &s_FlagsEnum, 5, "A|C" },
		{ &s_FlagsEnum, 7, "A|B|C" }, // "All" is not a flag
		{ &s_OverlappingEnum, 3, "AB" }, // most bits first
		{ &s_OverlappingEnum, 7, "AB|C" },
		{ &s_OverlappingEnum, 6, "B|C" },
		{ &s_FlagsEnum, 8, "8" },   // the only enumerator of the bit has no name
		{ &s_FlagsEnum, 9, "9" },   // a bit no flag covers keeps the whole value
		{ &s_FlagsEnum, 16, "16" }, // no flag at all
		{ &s_OverlappingEnum, -1, "-1" },
	};
	for ( const Case &c : cases )
		EXPECT_EQ( Format( c.m_pEnum, c.m_nValue ), c.m_pText ) << ( c.m_pEnum ? c.m_pEnum->m_pszName : "none" ) << " " << c.m_nValue;

	// Every text reads back to its value.
	for ( const Case &c : cases )
	{
		if ( c.m_pText[ 0 ] )
		{
			EXPECT_EQ( Read( c.m_pEnum, c.m_pText ), c.m_nValue ) << c.m_pText;
		}
	}
}

TEST( EnumDocumentText, ReadsNamesFlagsAndNumbers )
{
	struct Case
	{
		const SchemaEnumInfo_t *m_pEnum;
		const char *m_pText;
		int64_t m_nExpected;
	} cases[] = {
		{ &s_PlainEnum, nullptr, 0 },
		{ &s_PlainEnum, "", 0 },
		{ &s_PlainEnum, "Blue", 2 },
		{ &s_PlainEnum, "blue", 0 }, // names match exactly
		{ &s_PlainEnum, "Purple", 0 },
		{ &s_PlainEnum, " 17 ", 17 },
		{ &s_PlainEnum, "0x10", 16 },
		{ nullptr, "Red", 0 },
		{ nullptr, "-12", -12 },
		{ &s_FlagsEnum, "B | C", 6 },
		{ &s_FlagsEnum, "AB|C", 7 },
		{ &s_FlagsEnum, "Nope", 42 }, // no name matched: the value stays
		{ &s_FlagsEnum, "All", 42 },  // not a flag
		{ &s_FlagsEnum, "", 0 },
		{ &s_FlagsEnum, "9", 9 },
	};
	for ( const Case &c : cases )
		EXPECT_EQ( Read( c.m_pEnum, c.m_pText ), c.m_nExpected ) << ( c.m_pText ? c.m_pText : "(null)" );
}

TEST( EnumDocumentText, BitCountOrder )
{
	struct Case
	{
		int64_t a, b;
		bool m_bExpected;
	} cases[] = {
		{ 3, 1, true }, { 1, 3, false }, { 1, 2, false }, { 0, 0, false }, { -1, 0x7fffffff, true }, { 0x100, 0, true },
	};
	for ( const Case &c : cases )
	{
		const SchemaEnumeratorInfo_t a = { "a", c.a, 0, nullptr }, b = { "b", c.b, 0, nullptr };
		EXPECT_EQ( ZeltoCompareEnumeratorsByBitCount( a, b ), c.m_bExpected ) << c.a << " " << c.b;
	}
}

// The typed form finds the enum by the type's name in the module's schema type scope.
TEST( EnumDocumentText, TypedValuesFindTheirEnumInTheModulesTypeScope )
{
	// The test's enum joins the module's type scope: a service of the test's own keeps it from later tests.
	testkit::NoModuleSchema noSchema;
	CSchemaService service;
	ASSERT_EQ( InstallSchemaBindings( SCHEMA_SERVICE_INTERFACE_VERSION, &service ), 1 );
	ISchemaTypeScope *pScope = service.GetTypeScope( ZELTO_SCHEMA_MODULE_NAME );
	ASSERT_NE( pScope, nullptr );
	SchemaEnumInfo_t *const enums[] = { &s_OverlappingEnum, nullptr };
	service.RegisterEnums( ZELTO_SCHEMA_MODULE_NAME, "test_enums", pScope->GetBuiltinType( 0 ), SCHEMA_FORMAT_VERSION, enums );

	struct Case
	{
		const char *m_pEnumName;
		int64_t m_nValue;
		const char *m_pText;
	} cases[] = {
		{ "TestDocOverlapping_t", 7, "AB|C" },
		{ "TestDocOverlapping_t", 0, "" },
		{ "TestDocOverlapping_t", 9, "9" },
		{ "ZeltoCursorCancelPriority_t", 2, "SoftCancel" },
		{ "ZeltoCursorCancelPriority_t", 11, "11" },
		{ "NoSuchEnum_t", 3, "3" },
		{ nullptr, -4, "-4" },
	};
	for ( const Case &c : cases )
	{
		const CZeltoValueFullType type( ZVAL_SCHEMA_ENUM, c.m_pEnumName );
		TypedValue value( type ), back( type );
		value.Set( c.m_nValue );
		back.Set<int64_t>( 99 );
		FreeNode node;
		EXPECT_EQ( SaveThrough( node.Get(), type, value.Get() ), "" );
		EXPECT_EQ( node->GetSubtype(), OV3_SUBTYPE_STRING );
		EXPECT_STREQ( node->GetString(), c.m_pText );
		EXPECT_EQ( LoadThrough( node.Get(), type, back.Get() ), "" );
		EXPECT_EQ( back.As<int64_t>(), c.m_nValue ) << c.m_pText;
	}

	// A node that is no text, or an unknown name, reads as 0.
	const CZeltoValueFullType priority( ZVAL_SCHEMA_ENUM, "ZeltoCursorCancelPriority_t" );
	TypedValue value( priority );
	FreeNode node;
	for ( bool bText : { true, false } )
	{
		if ( bText )
			node->SetString( "NotAPriority" );
		else
			node->SetInt32( 3 );
		value.Set<int64_t>( 2 );
		LoadThrough( node.Get(), priority, value.Get() );
		EXPECT_EQ( value.As<int64_t>(), 0 );
	}
}

} // namespace
