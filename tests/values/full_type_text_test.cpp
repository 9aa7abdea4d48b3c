/*
 * Checks the text form of CZeltoValueFullType in both directions, parsing a text into a type with
 * its chain of element types and printing such a type back. The parse table carries most of the
 * load: each row is parsed into an object that already holds a deep chain, compared with the
 * expected kind and printed form, and then its printed form is parsed again and must compare
 * equal. The remaining tests cover the enumerator table, the letter case of names, the limit on
 * array nesting, and the difference between appending and replacing output. Each test builds its
 * own types, so their order does not matter.
 */
#include <string>

#include "testkit.h"
#include "value_samples.h"
#include "zelto_system/values/full_type.h"

using values_test::TypeText;

namespace
{

// Counts the nodes from the outermost type to the innermost, with the outermost included:
// "ZVAL_ARRAY:ZVAL_INT" gives 2, and a type without an element gives 1.
int ChainLength( const CZeltoValueFullType &type )
{
	int n = 0;
	for ( const CZeltoValueFullType *p = &type; p; p = p->m_pElementType )
		++n;
	return n;
}

// Builds the nested prefixes: Repeat( "ZVAL_ARRAY:", 2 ) gives "ZVAL_ARRAY:ZVAL_ARRAY:", to which
// the caller adds the innermost kind. A count of zero gives an empty string.
std::string Repeat( const char *pPart, int nCount )
{
	std::string s;
	for ( int i = 0; i < nCount; ++i )
		s += pPart;
	return s;
}

struct ParseCase
{
	const char *m_pText;
	bool m_bOk;
	const char *m_pPrinted; // the text form after parsing
	// The outermost kind only. The inner kinds of an array are checked through m_pPrinted.
	ZeltoValueType_t m_nType;
};

// The printed column must itself be a text that parses, because the test reads it back. That holds
// for the refused rows too: they print "ZVAL_VOID", which has its own accepted row.
const ParseCase s_ParseCases[] = {
	{ "ZVAL_INT", true, "ZVAL_INT", ZVAL_INT },
	{ "ZVAL_TEST_HANDLE:fake_derived_a", true, "ZVAL_TEST_HANDLE:fake_derived_a", ZVAL_TEST_HANDLE },
	{ "ZVAL_ARRAY:ZVAL_SCHEMA_ENUM:ZeltoCursorCancelPriority_t", true, "ZVAL_ARRAY:ZVAL_SCHEMA_ENUM:ZeltoCursorCancelPriority_t", ZVAL_ARRAY },
	{ "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_FLOAT", true, "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_FLOAT", ZVAL_ARRAY },
	{ "ZVAL_RESOURCE:vmdl", true, "ZVAL_RESOURCE:vmdl", ZVAL_RESOURCE },
	{ "ZVAL_TYPESAFE_INT64:EntityId_t", true, "ZVAL_TYPESAFE_INT64:EntityId_t", ZVAL_TYPESAFE_INT64 },
	{ "ZVAL_EHANDLE:a:b", true, "ZVAL_EHANDLE:a:b", ZVAL_EHANDLE }, // the name is all that follows the first ":"
	// Named kinds without a name, or with the empty one, print without a ":" part.
	{ "ZVAL_EHANDLE", true, "ZVAL_EHANDLE", ZVAL_EHANDLE },
	{ "ZVAL_EHANDLE:", true, "ZVAL_EHANDLE", ZVAL_EHANDLE },
	// A ":" part of a kind without names is ignored.
	{ "ZVAL_INT:whatever", true, "ZVAL_INT", ZVAL_INT },
	{ "ZVAL_PARTICLE_EHANDLE:x", true, "ZVAL_PARTICLE_EHANDLE", ZVAL_PARTICLE_EHANDLE },
	{ "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_INT:x", true, "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_INT", ZVAL_ARRAY },
	// Words without enumerator, and the ends of the range.
	{ "ZVAL_INVALID", true, "ZVAL_VOID", ZVAL_VOID },
	{ "ZVAL_ANY", true, "ZVAL_UNKNOWN", ZVAL_UNKNOWN },
	{ "ZVAL_ARRAY:ZVAL_ANY", true, "ZVAL_ARRAY:ZVAL_UNKNOWN", ZVAL_ARRAY },
	{ "ZVAL_VOID", true, "ZVAL_VOID", ZVAL_VOID },
	{ "ZVAL_VOID:x", true, "ZVAL_VOID", ZVAL_VOID },
	{ "ZVAL_COUNT", true, "ZVAL_COUNT", ZVAL_COUNT },
	// Not type texts: all leave ZVAL_VOID.
	{ "", false, "ZVAL_VOID", ZVAL_VOID },
	{ "ZVAL_ARRAY", false, "ZVAL_VOID", ZVAL_VOID },
	{ "ZVAL_ARRAY:", false, "ZVAL_VOID", ZVAL_VOID },
	{ "ZVAL_ARRAY:ZVAL_NOPE", false, "ZVAL_VOID", ZVAL_VOID },
	{ "ZVAL_ARRAY:ZVAL_ARRAY", false, "ZVAL_VOID", ZVAL_VOID },
	{ "ZVAL_ARRAY:ZVAL_ARRAY:zval_int", false, "ZVAL_VOID", ZVAL_VOID },
	{ "zval_int", false, "ZVAL_VOID", ZVAL_VOID },
	{ "ZVAL_IN", false, "ZVAL_VOID", ZVAL_VOID },
	{ "ZVAL_INTEGER", false, "ZVAL_VOID", ZVAL_VOID },
	{ " ZVAL_INT", false, "ZVAL_VOID", ZVAL_VOID },
	{ "ZVAL_INT ", false, "ZVAL_VOID", ZVAL_VOID },
	{ ":ZVAL_INT", false, "ZVAL_VOID", ZVAL_VOID },
	{ "ZVAL_ANYTHING", false, "ZVAL_VOID", ZVAL_VOID },
};

TEST( FullTypeText, ParseTable )
{
	for ( const ParseCase &c : s_ParseCases )
	{
		SCOPED_TRACE( c.m_pText );
		// Start from a deep type so that failures and shallower results must free its chain.
		CZeltoValueFullType type;
		ASSERT_TRUE( type.ParseFromText( "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_EHANDLE:old" ) );
		EXPECT_EQ( type.ParseFromText( c.m_pText ), c.m_bOk );
		EXPECT_EQ( type.m_nType, c.m_nType );
		EXPECT_EQ( TypeText( type ), c.m_pPrinted );
		// An element exists exactly when the outermost kind is an array, so a scalar or refused
		// text that left the old chain attached fails here.
		EXPECT_EQ( type.m_pElementType != nullptr, type.m_nType == ZVAL_ARRAY );
		if ( !c.m_bOk )
		{
			EXPECT_FALSE( type.HasName() );
		}

		// The printed form reads back as the same type.
		CZeltoValueFullType again;
		EXPECT_TRUE( again.ParseFromText( c.m_pPrinted ) );
		EXPECT_TRUE( again == type );
	}

	// Starts as ZVAL_INT so that the ZVAL_VOID below shows a null text resets the type and does
	// not merely leave it alone.
	CZeltoValueFullType fromNull( ZVAL_INT );
	EXPECT_FALSE( fromNull.ParseFromText( nullptr ) );
	EXPECT_EQ( fromNull.m_nType, ZVAL_VOID );
}

TEST( FullTypeText, EveryEnumeratorRoundTrips )
{
	// Runs over the enumerator table itself, so a kind added there is covered without a change
	// here.
	for ( const ZeltoValueTypeInfo_t &info : g_ZeltoValueTypes )
	{
		SCOPED_TRACE( info.m_pName );
		CZeltoValueFullType type;
		std::string text = info.m_pName;
		// An array does not parse without an element, and a named kind prints its ":" part only
		// when it has a name, so each gets what it needs for the text to come back unchanged.
		if ( info.m_nValue == ZVAL_ARRAY )
			text += ":ZVAL_BOOL";
		else if ( info.m_bNamed )
			text += ":Some_Name";
		ASSERT_TRUE( type.ParseFromText( text.c_str() ) );
		EXPECT_EQ( type.m_nType, info.m_nValue );
		EXPECT_EQ( TypeText( type ), text );
		EXPECT_EQ( type.HasName(), info.m_bNamed );
	}
}

TEST( FullTypeText, NamesAreCaseSensitive )
{
	CZeltoValueFullType lower, upper;
	ASSERT_TRUE( lower.ParseFromText( "ZVAL_SCHEMA_ENUM:myenum_t" ) );
	ASSERT_TRUE( upper.ParseFromText( "ZVAL_SCHEMA_ENUM:MyEnum_t" ) );
	EXPECT_FALSE( lower == upper );
	// Printed after the other spelling was parsed first: a name store that ignored case could hand
	// back "myenum_t" here.
	EXPECT_EQ( TypeText( upper ), "ZVAL_SCHEMA_ENUM:MyEnum_t" );
}

TEST( FullTypeText, ArrayNestingIsLimited )
{
	CZeltoValueFullType type;
	// The limit counts array levels, not nodes. With a limit of N the text has N arrays and the
	// ZVAL_INT, which makes a chain of N + 1.
	std::string deepest = Repeat( "ZVAL_ARRAY:", ZELTO_MAX_FULL_TYPE_ARRAY_DEPTH ) + "ZVAL_INT";
	ASSERT_TRUE( type.ParseFromText( deepest.c_str() ) );
	EXPECT_EQ( ChainLength( type ), ZELTO_MAX_FULL_TYPE_ARRAY_DEPTH + 1 );
	EXPECT_EQ( TypeText( type ), deepest );

	std::string tooDeep = Repeat( "ZVAL_ARRAY:", ZELTO_MAX_FULL_TYPE_ARRAY_DEPTH + 1 ) + "ZVAL_INT";
	// The object still holds the deepest permitted chain, so this also checks that a refusal drops
	// the old chain as a whole.
	EXPECT_FALSE( type.ParseFromText( tooDeep.c_str() ) );
	EXPECT_EQ( type.m_nType, ZVAL_VOID );
	EXPECT_EQ( type.m_pElementType, nullptr );

	// A text from a hostile document: refused at once, no chain built.
	std::string hostile = Repeat( "ZVAL_ARRAY:", 200000 ) + "ZVAL_INT";
	EXPECT_FALSE( type.ParseFromText( hostile.c_str() ) );
	EXPECT_EQ( type.m_pElementType, nullptr );
}

TEST( FullTypeText, ToTextAppendsAndFormatTextReplaces )
{
	CZeltoValueFullType type( ZVAL_TEST_HANDLE, "fake_derived_a" );
	// The buffer starts with "x=" so that appending and replacing give different results.
	CBufferStringN<64> text( "x=" );
	type.ToText( text );
	EXPECT_STREQ( text.Get(), "x=ZVAL_TEST_HANDLE:fake_derived_a" );
	type.FormatText( text );
	EXPECT_STREQ( text.Get(), "ZVAL_TEST_HANDLE:fake_derived_a" );
	CZeltoValueFullType( ZVAL_FLOAT ).GetText( text );
	EXPECT_STREQ( text.Get(), "ZVAL_FLOAT" );

	// Ids without enumerator print nothing; the kinds above ZVAL_TYPESAFE_INT64 never print a name.
	CZeltoValueFullType odd;
	odd.m_nType = ZeltoValueType_t( 77 );
	EXPECT_EQ( TypeText( odd ), "" );
	// A lookup that used the id as an index with only an upper bound check would read in front of
	// its table for a negative id.
	odd.m_nType = ZeltoValueType_t( -2 );
	EXPECT_EQ( TypeText( odd ), "" );
	CZeltoValueFullType particle( ZVAL_PARTICLE_EHANDLE, "CParticleThing" );
	EXPECT_EQ( TypeText( particle ), "ZVAL_PARTICLE_EHANDLE" );
	CZeltoValueFullType count( ZVAL_COUNT, "x" );
	EXPECT_EQ( TypeText( count ), "ZVAL_COUNT" );
}

} // namespace
