// The flags-enum text reader: "|"-joined enumerator names or-ed together.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/schema_interface.h"
#include "zelto_system/values/value_text.h"

namespace
{

const SchemaMetadataEntry_t s_NotAFlag[] = { { "MPropertyFriendlyName", nullptr }, { "MEnumeratorIsNotAFlag", nullptr } };
const SchemaMetadataEntry_t s_Friendly[] = { { "MPropertyFriendlyName", nullptr } };
const SchemaEnumeratorInfo_t s_Flags[] = {
	{ "None", 0, 0, nullptr },
	{ "A", 1, 1, s_Friendly },
	{ "B", 2, 0, nullptr },
	{ "C", 4, 0, nullptr },
	{ "AB", 3, 0, nullptr },
	{ "All", 7, 2, s_NotAFlag }, // a combination offered to users, not a flag of its own
	{ "High", int64_t( 1 ) << 40, 0, nullptr },
	{ "A", 64, 0, nullptr }, // a second enumerator of a name already taken is never found
};
const SchemaEnumInfo_t s_FlagsEnum = { nullptr, "TestFlags_t", 8, 8, SCHEMA_ENUM_FLAG_FLAGS_ENUM, 8, s_Flags, 0, nullptr, nullptr };

TEST( FlagsText, NamesAreOredTogether )
{
	constexpr int64_t kUntouched = 0x5500;
	struct Case
	{
		const char *m_pText;
		int64_t m_nExpected;
	};
	const Case cases[] = {
		{ "A", 1 },
		{ "A|B", 3 },
		{ "A | B", 3 },
		{ "  C|A  ", 5 },
		{ "A\t|\nC", 5 },
		{ "A|A", 1 },
		{ "AB|C", 7 },
		{ "B|High", ( int64_t( 1 ) << 40 ) | 2 },
		{ "None", 0 },
		{ "A|All", 1 },           // the enumerator that is not a flag adds nothing
		{ "All", kUntouched },    // and alone matches nothing
		{ "A|Unknown|C", 5 },     // unknown names are ignored
		{ "Unknown", kUntouched },
		{ "a|b", kUntouched },    // names compare case-sensitively
		{ "(None)", kUntouched }, // parentheses belong to the word
		{ "A B", 3 },             // white space separates words as "|" does
		{ "|||", kUntouched },
		{ "A||B|", 3 },
		{ "Ab", kUntouched },     // whole names only
		{ "\"A\"|B", 2 },         // a quoted string is no name
		{ "A /* note */ | C", 5 },
		{ "B // A", 2 },
		{ "A|\xc3\xa9", 1 },      // bytes beyond ASCII are tokens of their own and name nothing
	};
	for ( const Case &c : cases )
	{
		int64_t nValue = kUntouched;
		ZeltoParseSchemaEnumFlagsText( &s_FlagsEnum, c.m_pText, &nValue );
		EXPECT_EQ( nValue, c.m_nExpected ) << c.m_pText;
	}
}

TEST( FlagsText, EmptyTextsAndMissingDescriptions )
{
	int64_t nValue = 9;
	ZeltoParseSchemaEnumFlagsText( &s_FlagsEnum, "", &nValue );
	EXPECT_EQ( nValue, 0 );
	nValue = 9;
	ZeltoParseSchemaEnumFlagsText( &s_FlagsEnum, nullptr, &nValue );
	EXPECT_EQ( nValue, 0 );
	nValue = 9;
	ZeltoParseSchemaEnumFlagsText( nullptr, "", &nValue );
	EXPECT_EQ( nValue, 0 ); // the empty text needs no description
	nValue = 9;
	ZeltoParseSchemaEnumFlagsText( nullptr, "A|B", &nValue );
	EXPECT_EQ( nValue, 9 );
	const SchemaEnumInfo_t empty = { nullptr, "NoEnumerators_t", 4, 4, SCHEMA_ENUM_FLAG_FLAGS_ENUM, 0, nullptr, 0, nullptr, nullptr };
	ZeltoParseSchemaEnumFlagsText( &empty, "A", &nValue );
	EXPECT_EQ( nValue, 9 );
}

// Long texts with many names go past the tokenizer's inline records without trouble.
TEST( FlagsText, ManyNames )
{
	std::string text;
	for ( int i = 0; i < 200; ++i )
		text += ( i % 3 == 0 ? "A|" : i % 3 == 1 ? "B | " : "Unknown|" );
	text += "C";
	int64_t nValue = 0;
	ZeltoParseSchemaEnumFlagsText( &s_FlagsEnum, text.c_str(), &nValue );
	EXPECT_EQ( nValue, 7 );
}

} // namespace
