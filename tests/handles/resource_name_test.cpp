/*
 * Checks the normalising of resource names, the type codes made from extensions and the name hash.
 * A raw name goes into a buffer, FixupResourceName rewrites it in place, and the buffer then
 * carries the text with its matching hash and type code; a refused name comes out empty and logs
 * one warning. Tables cover accepted and refused inputs, and separate tests pin the warning texts,
 * long names, codes and hash values.
 */
#include <cstring>
#include <string>

#include "testkit.h"
#include "zelto_system/handles/resource_name.h"

namespace
{

// One call of FixupResourceName and the state it must leave. An expected type of 0 means that the
// name has to bring its own extension.
struct FixupCase
{
	const char *m_pInput;
	uint64_t m_nExpectedType;
	bool m_bOk;
	const char *m_pOutput;
	const char *m_pTypeExtension; // the extension whose code the name gets; null for code 0
};

// A constant expression, so the code for an extension can be computed at compile time.
constexpr uint64_t TXT = MakeResourceTypeCode( "txt" );

// In "a/./b/../c.vzelto" the "." is dropped and ".." removes "b", which leaves "a/c.vzelto".
// "a.b/c" is refused because its dot belongs to a folder and the last segment has no extension. A
// "_c" ending stays in the text but is left out of the type code; with an expected type,
// "graph.vzelto_c" is refused all the same. An empty name is accepted with or without a type.
const FixupCase s_FixupCases[] = {
	// No expected type: lower case, one "/" per separator run, dot segments resolved.
	{ "Graphs\\Test\\My.VZELTO", 0, true, "graphs/test/my.vzelto", "vzelto" },
	{ "a//b.vzelto_c", 0, true, "a/b.vzelto_c", "vzelto" },
	{ "a\\/\\b.vzelto", 0, true, "a/b.vzelto", "vzelto" },
	{ "a/./b/../c.vzelto", 0, true, "a/c.vzelto", "vzelto" },
	{ "./a.vzelto", 0, true, "a.vzelto", "vzelto" },
	{ "a/b.c/d.TXT", 0, true, "a/b.c/d.txt", "txt" },
	{ "x.tar.gz", 0, true, "x.tar.gz", "gz" },
	{ "name.abcdefghi", 0, true, "name.abcdefghi", nullptr }, // nine characters: valid, code 0
	{ "name.abcdefgh", 0, true, "name.abcdefgh", "abcdefgh" },
	{ "name.abcdefghijk_c", 0, true, "name.abcdefghijk_c", nullptr },
	{ "name._c", 0, true, "name._c", nullptr },
	{ "", 0, true, "", nullptr },
	// Illegal without expected type.
	{ "graph", 0, false, "", nullptr },
	{ "graph.", 0, false, "", nullptr },
	{ "a.b/c", 0, false, "", nullptr },
	{ "/a/b.vzelto", 0, false, "", nullptr },
	{ "\\a\\b.vzelto", 0, false, "", nullptr },
	{ "c:/a/b.vzelto", 0, false, "", nullptr },
	{ "C:b.vzelto", 0, false, "", nullptr },
	{ "../a.vzelto", 0, false, "", nullptr },
	{ "a/../../b.vzelto", 0, false, "", nullptr },
	// Expected type vzelto.
	{ "graph", ZeltoResourceTypeCode, true, "graph.vzelto", "vzelto" },
	{ "graph.", ZeltoResourceTypeCode, true, "graph.vzelto", "vzelto" },
	{ "Sub\\\\Dir/./My.VZelto", ZeltoResourceTypeCode, true, "sub/dir/my.vzelto", "vzelto" },
	{ "a/x/../graph", ZeltoResourceTypeCode, true, "a/graph.vzelto", "vzelto" },
	{ "graph.txt", ZeltoResourceTypeCode, false, "", nullptr },
	{ "graph.vzelto_c", ZeltoResourceTypeCode, false, "", nullptr },
	{ "/graph.vzelto", ZeltoResourceTypeCode, false, "", nullptr },
	{ "/graph", TXT, false, "", nullptr },
	{ "../graph", ZeltoResourceTypeCode, false, "", nullptr },
	{ "", ZeltoResourceTypeCode, true, "", nullptr },
	{ "notes", TXT, true, "notes.txt", "txt" },
};

TEST( ResourceName, FixupTable )
{
	for ( const FixupCase &c : s_FixupCases )
	{
		SCOPED_TRACE( std::string( "input \"" ) + c.m_pInput + "\" expected type " + std::to_string( c.m_nExpectedType ) );
		testkit::LogCapture log;
		CResourceNameBuffer name( c.m_pInput );
		// Stale values make a missed reset visible, above all on refusals, where hash and code
		// must both return to 0.
		name.m_nNameHash = 123; // left over from an earlier name
		name.m_nTypeCode = 456;
		EXPECT_EQ( FixupResourceName( name, c.m_nExpectedType ), c.m_bOk );
		EXPECT_STREQ( name.Get(), c.m_pOutput );
		// A null extension yields code 0, so refused rows and rows without a usable code need no
		// branch of their own.
		EXPECT_EQ( name.m_nTypeCode, MakeResourceTypeCode( c.m_pTypeExtension ) );
		// An empty name has hash 0 by rule. Hashing the empty text would give 0xe6ef48f9d052b463
		// instead, as the pinned values below show.
		if ( name.IsEmpty() )
			EXPECT_EQ( name.m_nNameHash, 0u );
		else
			EXPECT_EQ( name.m_nNameHash, MurmurHash64B( c.m_pOutput, strlen( c.m_pOutput ), RESOURCE_NAME_HASH_SEED ) );
		// Exactly one warning for each refusal, none otherwise.
		EXPECT_EQ( log.Records().size(), c.m_bOk ? 0u : 1u ) << log.AllText();
	}
}

// Most messages quote the name as it was passed in, before lower-casing and separator changes. The
// ".." message quotes the partly resolved path: in "a/../../b.vzelto" the first ".." cancels "a",
// and "../b.vzelto" is left.
TEST( ResourceName, WarningTexts )
{
	struct WarningCase
	{
		const char *m_pInput;
		uint64_t m_nExpectedType;
		const char *m_pWarning;
	} cases[] = {
		{ "/a/b.vzelto", 0, "FixupResourceName: Illegal full path passed in (\"/a/b.vzelto\")!\n" },
		{ "c:\\b.vzelto", ZeltoResourceTypeCode, "FixupResourceName: Illegal full path passed in (\"c:\\b.vzelto\")!\n" },
		{ "Graph.TXT", ZeltoResourceTypeCode,
			"ERROR: Resource name \"Graph.TXT\" has the incorrect extension \"TXT\" for the specified resource type "
			"(expected \"vzelto\")!\n" },
		{ "a\\graph", 0, "FixupResourceName: Illegal path, missing extension passed in (\"a\\graph\")!\n" },
		{ "a/../../b.vzelto", 0, "FixupResourceName: Illegal path, \"..\" leads above the root (\"../b.vzelto\")!\n" },
	};
	for ( const WarningCase &c : cases )
	{
		testkit::LogCapture log;
		CResourceNameBuffer name( c.m_pInput );
		EXPECT_FALSE( FixupResourceName( name, c.m_nExpectedType ) );
		// Asserted because the next two lines index the first record.
		ASSERT_EQ( log.Records().size(), 1u );
		EXPECT_EQ( log.Records()[ 0 ].m_nSeverity, LS_WARNING );
		EXPECT_EQ( log.Records()[ 0 ].m_Text, c.m_pWarning );
	}
}

TEST( ResourceName, ExtensionComparedIgnoringCase )
{
	CResourceNameBuffer name( "Graph.VZELTO" );
	EXPECT_TRUE( FixupResourceName( name, ZeltoResourceTypeCode ) );
	EXPECT_STREQ( name.Get(), "graph.vzelto" );
	EXPECT_EQ( name.m_nTypeCode, ZeltoResourceTypeCode );
}

// A normalised name must be a fixed point: text, hash and code all stay the same, so a name can
// pass through the fixup again without changing its identity.
TEST( ResourceName, NormalisingTwiceChangesNothing )
{
	const char *inputs[] = { "Graphs\\Test\\My.VZELTO", "a//b.vzelto_c", "a/./b/../c.vzelto", "x.tar.gz" };
	for ( const char *pInput : inputs )
	{
		CResourceNameBuffer once( pInput );
		ASSERT_TRUE( FixupResourceName( once, 0 ) );
		CResourceNameBuffer twice( once.Get() );
		ASSERT_TRUE( FixupResourceName( twice, 0 ) );
		EXPECT_STREQ( twice.Get(), once.Get() );
		EXPECT_EQ( twice.m_nNameHash, once.m_nNameHash );
		EXPECT_EQ( twice.m_nTypeCode, once.m_nTypeCode );
	}
}

TEST( ResourceName, LongNamesMoveToTheHeapAndStayValid )
{
	std::string longName;
	// Ten folders of 8 characters and fifty of 9, separators included, give 530; the file name
	// brings the total to 542.
	for ( int i = 0; i < 60; ++i )
		longName += "Folder" + std::to_string( i ) + "\\";
	longName += "Graph.VZELTO";
	ASSERT_GT( longName.size(), 200u );

	std::string expected;
	// Built without the function under test. The name has no dot segments or doubled separators,
	// so each character maps to exactly one and the length stays the same.
	for ( char c : longName )
		expected += c == '\\' ? '/' : char( tolower( c ) );

	CResourceNameBuffer name( longName.c_str() );
	EXPECT_TRUE( FixupResourceName( name, 0 ) );
	EXPECT_STREQ( name.Get(), expected.c_str() );
	EXPECT_TRUE( name.m_Name.IsHeapAllocated() );
	EXPECT_EQ( name.m_nTypeCode, ZeltoResourceTypeCode );
	EXPECT_EQ( name.m_nNameHash, MurmurHash64B( expected.data(), expected.size(), RESOURCE_NAME_HASH_SEED ) );

	// Just fitting: 199 characters stay inside the buffer.
	std::string fits( 192, 'a' );
	// 192 + 7 = 199 characters, or 200 bytes with the terminator. One more letter in the name
	// would test a different case.
	fits += ".vzelto";
	CResourceNameBuffer inlineName( fits.c_str() );
	EXPECT_TRUE( FixupResourceName( inlineName, ZeltoResourceTypeCode ) );
	EXPECT_FALSE( inlineName.m_Name.IsHeapAllocated() );
	EXPECT_EQ( inlineName.m_Name.Length(), 199 );
}

// The first character goes into the lowest byte: "a" is 0x61, and "abcdefgh" fills all eight bytes
// with "h" (0x68) on top. Case and a "_c" ending make no difference. Nine characters do not fit
// and give 0 rather than a shortened code, which could collide with that of "abcdefgh".
TEST( ResourceName, TypeCodes )
{
	EXPECT_EQ( MakeResourceTypeCode( "vzelto" ), 0x00006f746c657a76ull );
	EXPECT_EQ( MakeResourceTypeCode( "VZelto_c" ), 0x00006f746c657a76ull );
	EXPECT_EQ( MakeResourceTypeCode( "a" ), 0x61ull );
	EXPECT_EQ( MakeResourceTypeCode( "abcdefgh" ), 0x6867666564636261ull );
	EXPECT_EQ( MakeResourceTypeCode( "abcdefghi" ), 0u );
	EXPECT_EQ( MakeResourceTypeCode( "" ), 0u );
	EXPECT_EQ( MakeResourceTypeCode( nullptr ), 0u );
}

// Name hashes are resource ids kept in files: pinned values of the 64-bit hash with the resource-name seed.
TEST( ResourceName, MurmurHash64BValues )
{
	// The lengths reach the different steps of the hash: 1 to 3 bytes use just the tail, 4 the
	// single four-byte step, 7 that step and the tail, 8 one full round, and 12 a full round and
	// the four-byte step.
	struct HashCase
	{
		const char *m_pText;
		uint64_t m_nHash;
	} cases[] = {
		{ "", 0xe6ef48f9d052b463ull },
		{ "a", 0xce7a8b50ce077ce0ull },
		{ "ab", 0xc00bb59db972a599ull },
		{ "abc", 0x056a077c8c78412cull },
		{ "abcd", 0x990310fba9aaee93ull },
		{ "abcdefg", 0x8550ce96223e122dull },
		{ "abcdefgh", 0xdf2eed68e2bae1c4ull },
		{ "abcdefghijkl", 0x95701a0b1850874full },
		{ "graphs/test/my.vzelto", 0x6b44bb88dfdc74baull },
		{ "graph.vzelto", 0x2bcdcf3c1c259986ull },
	};
	for ( const HashCase &c : cases )
		EXPECT_EQ( MurmurHash64B( c.m_pText, strlen( c.m_pText ), RESOURCE_NAME_HASH_SEED ), c.m_nHash ) << c.m_pText;
	// The high half of the seed feeds the second lane.
	EXPECT_EQ( MurmurHash64B( "abcdefghijk", 11, 0x0123456789abcdefull ), 0xec7dcbe74533b589ull );

	// Ties the fixup to the pinned value: the hash is taken from the normalised text, so this
	// spelling gets the hash of "graphs/test/my.vzelto".
	CResourceNameBuffer name( "Graphs\\Test\\My.VZELTO" );
	ASSERT_TRUE( FixupResourceName( name, 0 ) );
	EXPECT_EQ( name.m_nNameHash, 0x6b44bb88dfdc74baull );
}

} // namespace
