// The converter table: which pairs of types convert, what each converter writes, handle casts through the type
// services, and array conversion.
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "typed_holder.h"
#include "zelto_system/values/value_compare.h"
#include "zelto_system/values/value_convert.h"
#include "zelto_system/values/value_limits.h"

using namespace values_test;

namespace
{

// The id is assigned by a cast rather than through a constructor, so ids outside the enumeration
// such as -5 and 1000 can be looked up too. FixUpSubType has to run after the assignment, because
// it brings the rest of the type into line with the id; this is how an array id ends up with
// ZVAL_VOID elements.
CZeltoValueFullType IdType( int32_t nType )
{
	CZeltoValueFullType type;
	type.m_nType = ZeltoValueType_t( nType );
	type.FixUpSubType();
	return type;
}

// Turns an entry into its position by pointer subtraction, which is defined only for pointers into
// g_ZeltoValueConverters. Positions and ZELTO_CONVERT_ values are the same numbers, so the results
// compare directly with the enumerators, and -1 stands for "no converter" in the expectation
// tables below.
int32_t EntryIndex( const ZeltoValueConverter_t *pEntry )
{
	return pEntry ? int32_t( pEntry - g_ZeltoValueConverters ) : -1;
}

// Every pair of unnamed types that has a converter, with its entry; every other pair (ids -1 to 31) has none.
const std::map<std::pair<int32_t, int32_t>, int32_t> &ExpectedScalarPairs()
{
	// Built once, on the first call, and shared by the lookups afterwards. Pairs with a variant as
	// target are left out because the test answers them before it searches here. Equal types
	// appear just for entity names and three handle kinds: int to int or string to string has no
	// converter, so its absence is part of the expectation.
	static const std::map<std::pair<int32_t, int32_t>, int32_t> s_Pairs = {
		{ { ZVAL_BOOL, ZVAL_INT }, ZELTO_CONVERT_BOOL_TO_INT },
		{ { ZVAL_BOOL, ZVAL_FLOAT }, ZELTO_CONVERT_BOOL_TO_FLOAT },
		{ { ZVAL_BOOL, ZVAL_STRING }, ZELTO_CONVERT_BOOL_TO_STRING },
		{ { ZVAL_INT, ZVAL_FLOAT }, ZELTO_CONVERT_INT_TO_FLOAT },
		{ { ZVAL_INT, ZVAL_BOOL }, ZELTO_CONVERT_INT_TO_BOOL },
		{ { ZVAL_INT, ZVAL_STRING }, ZELTO_CONVERT_INT_TO_STRING },
		{ { ZVAL_FLOAT, ZVAL_INT }, ZELTO_CONVERT_FLOAT_TO_INT },
		{ { ZVAL_FLOAT, ZVAL_BOOL }, ZELTO_CONVERT_FLOAT_TO_BOOL },
		{ { ZVAL_FLOAT, ZVAL_STRING }, ZELTO_CONVERT_FLOAT_TO_STRING },
		{ { ZVAL_STRING, ZVAL_INT }, ZELTO_CONVERT_STRING_TO_INT },
		{ { ZVAL_STRING, ZVAL_FLOAT }, ZELTO_CONVERT_STRING_TO_FLOAT },
		{ { ZVAL_STRING, ZVAL_BOOL }, ZELTO_CONVERT_STRING_TO_BOOL },
		{ { ZVAL_VEC2, ZVAL_STRING }, ZELTO_CONVERT_VEC2_TO_STRING },
		{ { ZVAL_VEC3, ZVAL_STRING }, ZELTO_CONVERT_VEC3_TO_STRING },
		{ { ZVAL_QANGLE, ZVAL_STRING }, ZELTO_CONVERT_VEC3_TO_STRING },
		{ { ZVAL_VEC3_WORLDSPACE, ZVAL_STRING }, ZELTO_CONVERT_VEC3_TO_STRING },
		{ { ZVAL_VEC4, ZVAL_STRING }, ZELTO_CONVERT_VEC4_TO_STRING },
		{ { ZVAL_COLOR_RGB, ZVAL_STRING }, ZELTO_CONVERT_COLOR_TO_STRING },
		{ { ZVAL_GAMETIME, ZVAL_STRING }, ZELTO_CONVERT_GAMETIME_TO_STRING },
		{ { ZVAL_TEST_HANDLE, ZVAL_STRING }, ZELTO_CONVERT_TEST_HANDLE_TO_STRING },
		{ { ZVAL_ENTITY_NAME, ZVAL_STRING }, ZELTO_CONVERT_ENTITY_NAME_TO_STRING },
		{ { ZVAL_SCHEMA_ENUM, ZVAL_STRING }, ZELTO_CONVERT_SCHEMA_ENUM_TO_STRING },
		{ { ZVAL_ENTITY_NAME, ZVAL_ENTITY_NAME }, ZELTO_CONVERT_ENTITY_NAME_TO_ENTITY_NAME },
		{ { ZVAL_EHANDLE, ZVAL_EHANDLE }, ZELTO_CONVERT_EHANDLE_TO_EHANDLE },
		{ { ZVAL_TEST_HANDLE, ZVAL_TEST_HANDLE }, ZELTO_CONVERT_TEST_HANDLE_TO_TEST_HANDLE },
		{ { ZVAL_LUMORA_PANEL_HANDLE, ZVAL_LUMORA_PANEL_HANDLE }, ZELTO_CONVERT_PANEL_HANDLE_TO_PANEL_HANDLE },
		{ { ZVAL_EHANDLE, ZVAL_TEST_HANDLE }, ZELTO_CONVERT_EHANDLE_TO_TEST_HANDLE },
		{ { ZVAL_TEST_HANDLE, ZVAL_EHANDLE }, ZELTO_CONVERT_TEST_HANDLE_TO_EHANDLE },
		{ { ZVAL_EHANDLE, ZVAL_BOOL }, ZELTO_CONVERT_EHANDLE_TO_BOOL },
		{ { ZVAL_TEST_HANDLE, ZVAL_BOOL }, ZELTO_CONVERT_TEST_HANDLE_TO_BOOL },
		{ { ZVAL_LUMORA_PANEL_HANDLE, ZVAL_BOOL }, ZELTO_CONVERT_PANEL_HANDLE_TO_BOOL },
		{ { ZVAL_OPAQUE_HANDLE, ZVAL_BOOL }, ZELTO_CONVERT_OPAQUE_HANDLE_TO_BOOL },
	};
	return s_Pairs;
}

// Every id from -1 to 31 (31 has no storage) against every other, unnamed and with both flag values. Arrays here
// hold ZVAL_VOID elements, which convert to nothing but variants.
TEST( ValueConverterSelection, EveryPairOfUnnamedTypes )
{
	// The bounds include ZVAL_COUNT itself, so the id without storage is tried as source and as
	// target. That makes 33 ids on each side, 1089 pairs, each looked up with both flag values.
	for ( int32_t s = ZVAL_VOID; s <= ZVAL_COUNT; ++s )
	{
		for ( int32_t t = ZVAL_VOID; t <= ZVAL_COUNT; ++t )
		{
			// The variant target has to be tested first, since it accepts any source, even
			// ZVAL_VOID and the id without storage. Other pairs take their entry from the map, and
			// a pair found in neither place keeps -1.
			int32_t nExpected = -1;
			if ( t == ZVAL_VARIANT )
				nExpected = ZELTO_CONVERT_ANY_TO_VARIANT;
			else if ( auto it = ExpectedScalarPairs().find( { s, t } ); it != ExpectedScalarPairs().end() )
				nExpected = it->second;
			// Unnamed types have no class that would need checking, so skipping the check must not
			// change the outcome.
			for ( bool bSkip : { false, true } )
			{
				EXPECT_EQ( EntryIndex( ZeltoFindValueConverter( IdType( s ), IdType( t ), bSkip ) ), nExpected )
					<< TypeText( IdType( s ) ) << " -> " << TypeText( IdType( t ) ) << " (id " << s << " -> " << t << ")";
			}
		}
	}
	// Ids far outside the enumeration convert only into variants.
	EXPECT_EQ( ZeltoFindValueConverter( IdType( 1000 ), IdType( ZVAL_STRING ), true ), nullptr );
	EXPECT_EQ( ZeltoFindValueConverter( IdType( -5 ), IdType( ZVAL_BOOL ), true ), nullptr );
	EXPECT_EQ( EntryIndex( ZeltoFindValueConverter( IdType( 1000 ), IdType( ZVAL_VARIANT ), false ) ), ZELTO_CONVERT_ANY_TO_VARIANT );
	// The selector and the hooks hand out the same functions; every entry has one and a reserved word of 0.
	EXPECT_EQ( g_ZeltoValueHooks.m_pfnFindValueConverter( IdType( ZVAL_INT ), IdType( ZVAL_FLOAT ), true ),
		g_ZeltoValueConverters[ ZELTO_CONVERT_INT_TO_FLOAT ].m_pfnConvert );
	// The hook returns the bare function instead of the entry, so a pair without converter has to
	// come back as null and must not be read through a missing entry.
	EXPECT_EQ( g_ZeltoValueHooks.m_pfnFindValueConverter( IdType( ZVAL_TYPESAFE_INT ), IdType( ZVAL_INT ), true ), nullptr );
	for ( const ZeltoValueConverter_t &entry : g_ZeltoValueConverters )
	{
		EXPECT_NE( entry.m_pfnConvert, nullptr );
		EXPECT_EQ( entry.m_nReserved, 0u );
	}
}

// Rows whose two expectations differ are casts to a named target of the same handle kind: they
// need permission from the services or the skip flag. Where both columns agree, the services have
// no say in the choice.
TEST( ValueConverterSelection, NamedTargetsOfTheSameKind )
{
	const CZeltoValueFullType base( ZVAL_EHANDLE, "fake_base" );
	const CZeltoValueFullType derived( ZVAL_EHANDLE, "fake_derived_a" );
	struct Case
	{
		CZeltoValueFullType m_Source;
		CZeltoValueFullType m_Target;
		int32_t m_nWithoutSkip; // no loader: the services allow nothing
		int32_t m_nWithSkip;
	};
	// The name of the target decides between cast and plain copy. Going from "fake_base" to an
	// unnamed entity handle loses the name and needs no check, while going from an unnamed test
	// handle to a named one claims something about the object and is a cast.
	const Case cases[] = {
		{ base, derived, -1, ZELTO_CONVERT_EHANDLE_CAST },
		{ base, CZeltoValueFullType( ZVAL_EHANDLE ), ZELTO_CONVERT_EHANDLE_TO_EHANDLE, ZELTO_CONVERT_EHANDLE_TO_EHANDLE },
		{ CZeltoValueFullType( ZVAL_TEST_HANDLE ), CZeltoValueFullType( ZVAL_TEST_HANDLE, "fake_derived_b" ), -1, ZELTO_CONVERT_TEST_HANDLE_CAST },
		{ CZeltoValueFullType( ZVAL_LUMORA_PANEL_HANDLE, "a" ), CZeltoValueFullType( ZVAL_LUMORA_PANEL_HANDLE, "b" ), -1,
			ZELTO_CONVERT_PANEL_HANDLE_CAST },
		// Copies between entity and test handles ignore the names.
		{ base, CZeltoValueFullType( ZVAL_TEST_HANDLE, "fake_derived_a" ), ZELTO_CONVERT_EHANDLE_TO_TEST_HANDLE,
			ZELTO_CONVERT_EHANDLE_TO_TEST_HANDLE },
		{ CZeltoValueFullType( ZVAL_TEST_HANDLE, "x" ), derived, ZELTO_CONVERT_TEST_HANDLE_TO_EHANDLE, ZELTO_CONVERT_TEST_HANDLE_TO_EHANDLE },
		// A named entity name has no converter at all; the unnamed one re-interns.
		{ CZeltoValueFullType( ZVAL_ENTITY_NAME ), CZeltoValueFullType( ZVAL_ENTITY_NAME, "kind" ), -1, -1 },
		{ CZeltoValueFullType( ZVAL_ENTITY_NAME, "kind" ), CZeltoValueFullType( ZVAL_ENTITY_NAME ), ZELTO_CONVERT_ENTITY_NAME_TO_ENTITY_NAME,
			ZELTO_CONVERT_ENTITY_NAME_TO_ENTITY_NAME },
		// Named kinds without conversions stay without them.
		{ CZeltoValueFullType( ZVAL_TYPESAFE_INT, "a" ), CZeltoValueFullType( ZVAL_TYPESAFE_INT, "b" ), -1, -1 },
		{ CZeltoValueFullType( ZVAL_SCHEMA_ENUM, "E" ), CZeltoValueFullType( ZVAL_STRING ), ZELTO_CONVERT_SCHEMA_ENUM_TO_STRING,
			ZELTO_CONVERT_SCHEMA_ENUM_TO_STRING },
	};
	for ( const Case &c : cases )
	{
		EXPECT_EQ( EntryIndex( ZeltoFindValueConverter( c.m_Source, c.m_Target, false ) ), c.m_nWithoutSkip )
			<< TypeText( c.m_Source ) << " -> " << TypeText( c.m_Target );
		EXPECT_EQ( EntryIndex( ZeltoFindValueConverter( c.m_Source, c.m_Target, true ) ), c.m_nWithSkip )
			<< TypeText( c.m_Source ) << " -> " << TypeText( c.m_Target );
	}
}

TEST_F( HandleServicesFixture, CastsAreSelectedWhenTheServicesAllowTheAssignment )
{
	const CZeltoValueFullType base( ZVAL_EHANDLE, "fake_base" );
	const CZeltoValueFullType derived( ZVAL_EHANDLE, "fake_derived_a" );
	// An up-cast is selected because the services confirm that the derived class can be assigned
	// to the base. The entry is the same checked cast that a down-cast uses.
	EXPECT_EQ( EntryIndex( ZeltoFindValueConverter( derived, base, false ) ), ZELTO_CONVERT_EHANDLE_CAST );
	EXPECT_EQ( ZeltoFindValueConverter( base, derived, false ), nullptr ); // a down-cast is not allowed unasked
	// One question per lookup and no other service call: selecting a converter asks about the
	// types and does not resolve any handle.
	EXPECT_EQ( m_EHandles.m_Calls, ( std::vector<std::string>{ "IsTypeAssignable", "IsTypeAssignable" } ) );
	// Forgets the two questions above, so that the final check speaks for the next two lookups
	// alone.
	ClearCalls();
	// With the check skipped, the down-cast is selected without asking. Whether the object really
	// has the class is left to the converter, which sees the value.
	EXPECT_EQ( EntryIndex( ZeltoFindValueConverter( base, derived, true ) ), ZELTO_CONVERT_EHANDLE_CAST );
	EXPECT_EQ( EntryIndex( ZeltoFindValueConverter( base, CZeltoValueFullType( ZVAL_EHANDLE ), false ) ), ZELTO_CONVERT_EHANDLE_TO_EHANDLE );
	EXPECT_TRUE( m_EHandles.m_Calls.empty() );
}

// The checked cast keeps a handle whose object is of the target class and writes the invalid handle otherwise.
TEST_F( HandleServicesFixture, CheckedCastsDecideByTheValue )
{
	struct Case
	{
		ZeltoValueType_t m_nType;
		// Wide enough for the 64-bit panel handles; entity and test handles use the low 32 bits.
		uint64_t m_nHandle;
		const char *m_pTarget;
		uint64_t m_nExpected;
	};
	// The invalid panel handle has its high half set and its low half zero. Read as 32 bits it
	// would be 0, not 0xFFFFFFFF, which is why the two widths need separate constants.
	const uint64_t kInvalid32 = 0xFFFFFFFFu, kInvalid64 = 0xFFFFFFFF00000000ull;
	// The rows rely on the objects the fixture provides: handle 2 passes as "fake_derived_a" and
	// handle 3 as "fake_derived_b", while handle 1 passes as neither derived class it is tried
	// with. Handle 99 fails even for the base, because without an object there is no class to
	// compare.
	const Case cases[] = {
		{ ZVAL_EHANDLE, 2, "fake_derived_a", 2 },
		{ ZVAL_EHANDLE, 2, "fake_base", 2 },
		{ ZVAL_EHANDLE, 3, "fake_derived_a", kInvalid32 },
		{ ZVAL_EHANDLE, 1, "fake_derived_a", kInvalid32 },
		{ ZVAL_EHANDLE, 99, "fake_base", kInvalid32 }, // names nothing
		{ ZVAL_EHANDLE, kInvalid32, "fake_base", kInvalid32 },
		{ ZVAL_TEST_HANDLE, 3, "fake_derived_b", 3 },
		{ ZVAL_TEST_HANDLE, 2, "fake_derived_b", kInvalid32 },
		{ ZVAL_LUMORA_PANEL_HANDLE, 3, "fake_derived_b", 3 },
		{ ZVAL_LUMORA_PANEL_HANDLE, 1, "fake_derived_b", kInvalid64 },
	};
	for ( const Case &c : cases )
	{
		// The source is declared as "fake_base" in each row, so the type says nothing about the
		// outcome and the handle's value decides. The conversion also has to pick down-casts that
		// a lookup without the skip flag refuses.
		TypedValue source( CZeltoValueFullType( c.m_nType, "fake_base" ) );
		TypedValue target( CZeltoValueFullType( c.m_nType, c.m_pTarget ) );
		// Setting and reading must use the width of the handle kind: a panel handle takes 64 bits,
		// the other two 32. The source and target are of one kind here, so one flag serves both.
		bool b64 = c.m_nType == ZVAL_LUMORA_PANEL_HANDLE;
		if ( b64 )
			source.Set<uint64_t>( c.m_nHandle );
		else
			source.Set<uint32_t>( uint32_t( c.m_nHandle ) );
		ZeltoConvertTypedValue( source.Type(), source.Get(), target.Type(), target.Get() );
		uint64_t nResult = b64 ? target.As<uint64_t>() : target.As<uint32_t>();
		EXPECT_EQ( nResult, c.m_nExpected ) << TypeText( source.Type() ) << " " << c.m_nHandle << " -> " << c.m_pTarget;
	}
}

TEST_F( HandleServicesFixture, HandlesToBoolAndPlainCopies )
{
	struct Case
	{
		ZeltoValueType_t m_nSource;
		uint64_t m_nHandle;
		ZeltoValueType_t m_nTarget;
		uint64_t m_nExpected; // the bool, or the copied handle
		// True when exactly one service call is expected for the row, false when none is.
		bool m_bAsksService;
	};
	// The invalid handle is treated differently by kind: entity and panel handles give false at
	// once, but a test handle of 0xFFFFFFFF still goes to its service. Plain copies ask nobody and
	// keep handles that name nothing, such as 99. The panel value 0x123456789 needs more than 32
	// bits, so a copy that cut it to 0x23456789 would show.
	const Case cases[] = {
		{ ZVAL_EHANDLE, 1, ZVAL_BOOL, 1, true },
		{ ZVAL_EHANDLE, 77, ZVAL_BOOL, 0, true },
		{ ZVAL_EHANDLE, 0xFFFFFFFFu, ZVAL_BOOL, 0, false }, // the invalid handle is refused without asking
		{ ZVAL_TEST_HANDLE, 3, ZVAL_BOOL, 1, true },
		{ ZVAL_TEST_HANDLE, 0xFFFFFFFFu, ZVAL_BOOL, 0, true },
		{ ZVAL_LUMORA_PANEL_HANDLE, 2, ZVAL_BOOL, 1, true },
		{ ZVAL_LUMORA_PANEL_HANDLE, 0xFFFFFFFF00000000ull, ZVAL_BOOL, 0, false },
		{ ZVAL_OPAQUE_HANDLE, 0xFFFFFFFFu, ZVAL_BOOL, 0, false },
		{ ZVAL_OPAQUE_HANDLE, 1, ZVAL_BOOL, 0, false }, // the system has no handle table: nothing resolves
		{ ZVAL_EHANDLE, 99, ZVAL_TEST_HANDLE, 99, false },
		{ ZVAL_TEST_HANDLE, 99, ZVAL_EHANDLE, 99, false },
		{ ZVAL_EHANDLE, 99, ZVAL_EHANDLE, 99, false },
		{ ZVAL_TEST_HANDLE, 0xFFFFFFFFu, ZVAL_TEST_HANDLE, 0xFFFFFFFFu, false },
		{ ZVAL_LUMORA_PANEL_HANDLE, 0x123456789ull, ZVAL_LUMORA_PANEL_HANDLE, 0x123456789ull, false },
	};
	for ( const Case &c : cases )
	{
		// The call count below is per row, so the calls of the row before must be gone.
		ClearCalls();
		TypedValue source( c.m_nSource ), target( c.m_nTarget );
		if ( c.m_nSource == ZVAL_LUMORA_PANEL_HANDLE )
			source.Set<uint64_t>( c.m_nHandle );
		else
			source.Set<uint32_t>( uint32_t( c.m_nHandle ) );
		ZeltoConvertTypedValue( source.Type(), source.Get(), target.Type(), target.Get() );
		// The width follows the target type, not the source: a panel handle converted to a bool
		// leaves a single byte to read.
		uint64_t nResult = c.m_nTarget == ZVAL_BOOL ? target.As<uint8_t>()
			: c.m_nTarget == ZVAL_LUMORA_PANEL_HANDLE ? target.As<uint64_t>()
													  : target.As<uint32_t>();
		EXPECT_EQ( nResult, c.m_nExpected ) << TypeText( source.Type() ) << " " << c.m_nHandle << " -> " << TypeText( target.Type() );
		// Adds the calls of the three services, so an expected 0 means that no service of any kind
		// was asked.
		size_t nCalls = m_EHandles.m_Calls.size() + m_TestHandles.m_Calls.size() + m_PanelHandles.m_Calls.size();
		EXPECT_EQ( nCalls, c.m_bAsksService ? 1u : 0u ) << TypeText( source.Type() ) << " " << c.m_nHandle;
	}
}

// This is a plain TEST without the services fixture, so there is nobody who could resolve a
// handle. The bool starts at 1 to show that the converter writes the 0 and does not just leave the
// target alone.
TEST( ValueConversion, HandleValidityWithoutLoaderIsFalse )
{
	for ( ZeltoValueType_t nType : { ZVAL_EHANDLE, ZVAL_TEST_HANDLE } )
	{
		TypedValue source( nType ), target( ZVAL_BOOL );
		source.Set<uint32_t>( 1 );
		target.Set<uint8_t>( 1 );
		ZeltoConvertTypedValue( source.Type(), source.Get(), target.Type(), target.Get() );
		EXPECT_EQ( target.As<uint8_t>(), 0 ) << TypeText( source.Type() );
	}
	// A checked cast without services writes the invalid handle.
	TypedValue handle( CZeltoValueFullType( ZVAL_EHANDLE, "fake_base" ) ), cast( CZeltoValueFullType( ZVAL_EHANDLE, "fake_derived_a" ) );
	handle.Set<uint32_t>( 2 );
	// 5 differs from the source's 2 and from the invalid handle, so the check tells a written
	// result from an untouched target and from a plain copy.
	cast.Set<uint32_t>( 5 );
	ZeltoConvertTypedValue( handle.Type(), handle.Get(), cast.Type(), cast.Get() );
	EXPECT_EQ( cast.As<uint32_t>(), 0xFFFFFFFFu );
}

// Booleans, integers, floats and texts among each other.
TEST( ValueConversion, NumbersBooleansAndTexts )
{
	const float kNaN = std::numeric_limits<float>::quiet_NaN();
	const float kInf = std::numeric_limits<float>::infinity();
	struct FloatToIntCase
	{
		float m_flValue;
		int32_t m_nExpected;
	};
	// The fraction is dropped toward zero, so -2.9 gives -2 and not -3. Values that do not fit,
	// infinities and NaN give INT32_MIN. That result is therefore ambiguous: -2147483648.0f
	// reaches it by fitting exactly, 2147483648.0f by being one past INT32_MAX.
	const FloatToIntCase floatToInt[] = {
		{ 2.9f, 2 },
		{ -2.9f, -2 },
		{ 0.5f, 0 },
		{ -0.0f, 0 },
		{ 2147483520.0f, 2147483520 }, // the largest float below 2^31
		{ -2147483648.0f, INT32_MIN },
		{ 2147483648.0f, INT32_MIN }, // out of range
		{ 3e10f, INT32_MIN },
		{ -3e10f, INT32_MIN },
		{ kInf, INT32_MIN },
		{ -kInf, INT32_MIN },
		{ kNaN, INT32_MIN },
	};
	for ( const FloatToIntCase &c : floatToInt )
	{
		TypedValue source( ZVAL_FLOAT ), target( ZVAL_INT );
		source.Set( c.m_flValue );
		ZeltoConvertTypedValue( source.Type(), source.Get(), target.Type(), target.Get() );
		EXPECT_EQ( target.As<int32_t>(), c.m_nExpected ) << c.m_flValue;
	}

	struct FloatToBoolCase
	{
		float m_flValue;
		uint8_t m_nExpected;
	};
	// The float is compared with zero and does not pass through an integer, so 1e-30 is true
	// although it would truncate to 0. NaN is true because it is unequal to zero, and negative
	// zero is false because it equals zero.
	for ( const FloatToBoolCase &c : { FloatToBoolCase{ 0.0f, 0 }, { -0.0f, 0 }, { kNaN, 1 }, { 1e-30f, 1 }, { -kInf, 1 } } )
	{
		TypedValue source( ZVAL_FLOAT ), target( ZVAL_BOOL );
		source.Set( c.m_flValue );
		// 7 is neither result, so the converter must write exactly 0 or 1.
		target.Set<uint8_t>( 7 );
		ZeltoConvertTypedValue( source.Type(), source.Get(), target.Type(), target.Get() );
		EXPECT_EQ( target.As<uint8_t>(), c.m_nExpected ) << c.m_flValue;
	}

	// Bools and integers.
	for ( uint8_t nBool : { uint8_t( 0 ), uint8_t( 1 ) } )
	{
		TypedValue b( ZVAL_BOOL ), i( ZVAL_INT ), f( ZVAL_FLOAT ), s( ZVAL_STRING );
		b.Set( nBool );
		ZeltoConvertTypedValue( b.Type(), b.Get(), i.Type(), i.Get() );
		ZeltoConvertTypedValue( b.Type(), b.Get(), f.Type(), f.Get() );
		ZeltoConvertTypedValue( b.Type(), b.Get(), s.Type(), s.Get() );
		EXPECT_EQ( i.As<int32_t>(), nBool );
		EXPECT_EQ( f.As<float>(), float( nBool ) );
		// A bool becomes a word, whereas the integer 1 becomes "1". Texts made from the two
		// therefore differ even though the values convert into each other.
		EXPECT_STREQ( s.Text(), nBool ? "true" : "false" );
	}
	struct IntCase
	{
		int32_t m_nValue;
		float m_flFloat;
		uint8_t m_nBool;
		const char *m_pText;
	};
	// Above 2^24 a float cannot hold each integer: 16777217 lies halfway between 16777216 and
	// 16777218 and goes to the even neighbour. INT32_MAX rounds up to 2^31, which no longer fits
	// an int32_t, so converting that float back would give INT32_MIN.
	const IntCase ints[] = {
		{ 0, 0.0f, 0, "0" },
		{ -3, -3.0f, 1, "-3" },
		{ 16777217, 16777216.0f, 1, "16777217" }, // the nearest float
		{ INT32_MIN, -2147483648.0f, 1, "-2147483648" },
		{ INT32_MAX, 2147483648.0f, 1, "2147483647" },
	};
	for ( const IntCase &c : ints )
	{
		TypedValue i( ZVAL_INT ), f( ZVAL_FLOAT ), b( ZVAL_BOOL ), s( ZVAL_STRING );
		i.Set( c.m_nValue );
		ZeltoConvertTypedValue( i.Type(), i.Get(), f.Type(), f.Get() );
		ZeltoConvertTypedValue( i.Type(), i.Get(), b.Type(), b.Get() );
		ZeltoConvertTypedValue( i.Type(), i.Get(), s.Type(), s.Get() );
		EXPECT_EQ( f.As<float>(), c.m_flFloat ) << c.m_nValue;
		EXPECT_EQ( b.As<uint8_t>(), c.m_nBool ) << c.m_nValue;
		EXPECT_STREQ( s.Text(), c.m_pText );
	}
}

// Texts read as numbers and booleans the way the core library's lenient readers do; malformed texts give 0/false.
TEST( ValueConversion, TextsToNumbersAndBooleans )
{
	struct Case
	{
		const char *m_pText; // null: the string holds no text
		int32_t m_nInt;
		float m_flFloat;
		uint8_t m_nBool;
	};
	// The three readers disagree on purpose-built texts. "0x10" is 16 as an integer but 0 as a
	// float, and "1e3" is 1 as an integer because reading stops at the "e". An integer that is too
	// large is held at INT32_MAX, unlike the float conversion, which gives INT32_MIN. For bools,
	// "true", "YES" and "1" count as true, and the whole text must match: "42" and "truest" are
	// false, although the integer 42 is true.
	const Case cases[] = {
		{ "42", 42, 42.0f, 0 },
		{ " -7 ", -7, -7.0f, 0 },
		{ "1.75", 1, 1.75f, 0 },
		{ "12abc", 12, 12.0f, 0 },
		{ "abc", 0, 0.0f, 0 },
		{ "", 0, 0.0f, 0 },
		{ nullptr, 0, 0.0f, 0 },
		{ "0x10", 16, 0.0f, 0 },
		{ "99999999999", INT32_MAX, 99999999999.0f, 0 },
		{ "1e3", 1, 1000.0f, 0 },
		{ "true", 0, 0.0f, 1 },
		{ "YES", 0, 0.0f, 1 },
		{ "1", 1, 1.0f, 1 },
		{ "0", 0, 0.0f, 0 },
		{ "false", 0, 0.0f, 0 },
		{ "truest", 0, 0.0f, 0 },
	};
	for ( const Case &c : cases )
	{
		TypedValue s( ZVAL_STRING ), i( ZVAL_INT ), f( ZVAL_FLOAT ), b( ZVAL_BOOL );
		s.As<CUtlString>().Set( c.m_pText );
		// The targets start with values that are not 0 or false, so a malformed text has to
		// overwrite them to pass; leaving the old value would fail.
		i.Set<int32_t>( 5 );
		f.Set<float>( 5.0f );
		b.Set<uint8_t>( 1 );
		ZeltoConvertTypedValue( s.Type(), s.Get(), i.Type(), i.Get() );
		ZeltoConvertTypedValue( s.Type(), s.Get(), f.Type(), f.Get() );
		ZeltoConvertTypedValue( s.Type(), s.Get(), b.Type(), b.Get() );
		const char *pWhat = c.m_pText ? c.m_pText : "(null)";
		EXPECT_EQ( i.As<int32_t>(), c.m_nInt ) << pWhat;
		EXPECT_EQ( f.As<float>(), c.m_flFloat ) << pWhat;
		EXPECT_EQ( b.As<uint8_t>(), c.m_nBool ) << pWhat;
	}
}

TEST( ValueConversion, PairsWithoutConverterLeaveTheTargetAlone )
{
	SampleWorld world;
	// The last two rows show that equal plain types count as a pair without converter. Converting
	// an int into an int does nothing, so code that wants the value moved has to copy it instead.
	const ZeltoValueType_t noConverter[][ 2 ] = {
		{ ZVAL_TYPESAFE_INT, ZVAL_INT },
		{ ZVAL_INT, ZVAL_TYPESAFE_INT },
		{ ZVAL_TYPESAFE_INT64, ZVAL_STRING },
		{ ZVAL_TRANSFORM, ZVAL_STRING },
		{ ZVAL_RESOURCE_NAME, ZVAL_STRING },
		{ ZVAL_SNDEVT_NAME, ZVAL_STRING },
		{ ZVAL_STRING, ZVAL_VEC3 },
		{ ZVAL_INT, ZVAL_INT },
		{ ZVAL_STRING, ZVAL_STRING },
	};
	for ( const auto &pair : noConverter )
	{
		// The third value gets the same sample as the target. Comparing the two afterwards shows
		// whether the conversion touched the target, without having to know the sample of each
		// type.
		TypedValue source( pair[ 0 ] ), target( pair[ 1 ] ), before( pair[ 1 ] );
		world.Write( source.Type(), source.Get() );
		world.Write( target.Type(), target.Get() );
		world.Write( before.Type(), before.Get() );
		ZeltoConvertTypedValue( source.Type(), source.Get(), target.Type(), target.Get() );
		EXPECT_TRUE( ZeltoDefaultTypedValuesEqual( target.Type(), target.Get(), before.Get() ) )
			<< TypeText( source.Type() ) << " -> " << TypeText( target.Type() );
	}
}

TEST( ValueConversion, EveryValueGoesIntoAVariant )
{
	SampleWorld world;
	for ( int32_t nType = ZVAL_VOID; nType < ZVAL_COUNT; ++nType )
	{
		CZeltoValueFullType type = SampleType( nType );
		TypedValue source( type ), target( ZVAL_VARIANT );
		world.Write( type, source.Get() );
		// Gives the variant an int first, so the conversion has to replace both the type and the
		// value it already holds.
		target.As<CZeltoVariant>().SetInt( 3 );
		ZeltoConvertTypedValue( type, source.Get(), target.Type(), target.Get() );
		const CZeltoVariant &variant = target.As<CZeltoVariant>();
		// Compares the full type, so a name or element type in the sample has to arrive in the
		// variant along with the id.
		EXPECT_TRUE( variant.GetType() == type ) << TypeText( type );
		// For ZVAL_CURSOR_FLOW the type alone is checked, not the value.
		if ( nType != ZVAL_CURSOR_FLOW )
		{
			EXPECT_TRUE( ZeltoTypedValuesEqual( type, variant.GetDataPointer(), source.Get() ) ) << TypeText( type );
		}
	}
}

TEST( ValueConversion, EntityNamesAreInternedAgain )
{
	// The source is the named kind and the target the unnamed one, because the opposite direction
	// has no converter.
	TypedValue source( CZeltoValueFullType( ZVAL_ENTITY_NAME, "kind" ) ), target( ZVAL_ENTITY_NAME ), text( ZVAL_STRING );
	source.Set( _MakeGlobalSymbol( "Door_01" ) );
	ZeltoConvertTypedValue( source.Type(), source.Get(), target.Type(), target.Get() );
	// The expected symbol is made from the lower-case spelling although the source was made from
	// "Door_01". The text conversion that follows still gives the capital D of the source.
	EXPECT_EQ( target.As<CGlobalSymbol>(), _MakeGlobalSymbol( "door_01" ) );
	ZeltoConvertTypedValue( source.Type(), source.Get(), text.Type(), text.Get() );
	EXPECT_STREQ( text.Text(), "Door_01" );

	// A null name stays null and reads as the empty text.
	TypedValue none( ZVAL_ENTITY_NAME ), again( ZVAL_ENTITY_NAME ), noText( ZVAL_STRING );
	// Both targets start as "x", so the null name and the empty text must have been written by the
	// conversion.
	again.Set( _MakeGlobalSymbol( "x" ) );
	noText.As<CUtlString>().Set( "x" );
	ZeltoConvertTypedValue( none.Type(), none.Get(), again.Type(), again.Get() );
	ZeltoConvertTypedValue( none.Type(), none.Get(), noText.Type(), noText.Get() );
	EXPECT_TRUE( again.As<CGlobalSymbol>().IsNull() );
	EXPECT_STREQ( noText.Text(), "" );
}

// ---- Arrays ----

CZeltoValueFullType NestedArrayOf( ZeltoValueType_t nElement, int nDepth )
{
	// Builds the type from the inside out: each round wraps the type so far in one more array.
	// Depth 0 returns the element type itself, and depth 2 of ZVAL_INT is an array of int arrays.
	CZeltoValueFullType type( nElement );
	for ( int i = 0; i < nDepth; ++i )
	{
		CZeltoValueFullType outer( ZVAL_ARRAY );
		// The type built so far has to be copied into the new outer array before the next line
		// overwrites it.
		outer.m_pElementType->CopyFrom( type );
		type = outer;
	}
	return type;
}

TEST( ValueConverterSelection, ArraysConvertWhenTheirElementsDo )
{
	struct Case
	{
		CZeltoValueFullType m_Source;
		CZeltoValueFullType m_Target;
		int32_t m_nExpected;
	};
	// Array levels are taken off both sides together until one side is no array, and what is left
	// must have a converter. Transforms of depth 3 into variants of depth 2 leave an array of
	// transforms against a variant, which converts. Ints of depth 500 into floats of depth 499
	// leave an int array against a float, which does not. For a string target the innermost
	// element needs a text form, so transforms fail at any depth tried.
	const Case cases[] = {
		{ ArrayOf( ZVAL_INT ), ArrayOf( ZVAL_FLOAT ), ZELTO_CONVERT_ARRAY_TO_ARRAY },
		{ ArrayOf( ZVAL_INT ), ArrayOf( ZVAL_VARIANT ), ZELTO_CONVERT_ARRAY_TO_ARRAY },
		{ ArrayOf( ZVAL_TRANSFORM ), ArrayOf( ZVAL_VARIANT ), ZELTO_CONVERT_ARRAY_TO_ARRAY },
		{ ArrayOf( ZVAL_INT ), ArrayOf( ZVAL_INT ), -1 },
		{ ArrayOf( ZVAL_INT ), ArrayOf( ZVAL_TYPESAFE_INT ), -1 },
		{ ArrayOf( ZVAL_INT ), CZeltoValueFullType( ZVAL_STRING ), ZELTO_CONVERT_ARRAY_TO_STRING },
		{ ArrayOf( ZVAL_TRANSFORM ), CZeltoValueFullType( ZVAL_STRING ), -1 },
		{ ArrayOf( ZVAL_INT ), CZeltoValueFullType( ZVAL_VARIANT ), ZELTO_CONVERT_ANY_TO_VARIANT },
		{ ArrayOf( ZVAL_INT ), CZeltoValueFullType( ZVAL_INT ), -1 },
		{ ArrayOf( ZVAL_INT ), CZeltoValueFullType( ZVAL_BOOL ), -1 },
		{ NestedArrayOf( ZVAL_INT, 2 ), NestedArrayOf( ZVAL_FLOAT, 2 ), ZELTO_CONVERT_ARRAY_TO_ARRAY },
		{ NestedArrayOf( ZVAL_INT, 2 ), ArrayOf( ZVAL_STRING ), ZELTO_CONVERT_ARRAY_TO_ARRAY }, // inner arrays as texts
		{ NestedArrayOf( ZVAL_INT, 2 ), CZeltoValueFullType( ZVAL_STRING ), ZELTO_CONVERT_ARRAY_TO_STRING },
		{ NestedArrayOf( ZVAL_TRANSFORM, 2 ), CZeltoValueFullType( ZVAL_STRING ), -1 },
		{ NestedArrayOf( ZVAL_INT, 2 ), ArrayOf( ZVAL_INT ), -1 },
		{ ArrayOf( ZVAL_INT ), NestedArrayOf( ZVAL_FLOAT, 2 ), -1 },
		{ NestedArrayOf( ZVAL_TRANSFORM, 3 ), NestedArrayOf( ZVAL_VARIANT, 2 ), ZELTO_CONVERT_ARRAY_TO_ARRAY },
		// Deep chains are walked without recursion.
		{ NestedArrayOf( ZVAL_INT, 500 ), NestedArrayOf( ZVAL_FLOAT, 500 ), ZELTO_CONVERT_ARRAY_TO_ARRAY },
		{ NestedArrayOf( ZVAL_INT, 500 ), CZeltoValueFullType( ZVAL_STRING ), ZELTO_CONVERT_ARRAY_TO_STRING },
		{ NestedArrayOf( ZVAL_INT, 500 ), NestedArrayOf( ZVAL_FLOAT, 499 ), -1 },
		// Array types without element type hold ZVAL_VOID elements.
		{ ArrayOf( ZVAL_VOID ), ArrayOf( ZVAL_VOID ), -1 },
	};
	for ( const Case &c : cases )
	{
		// The names are cut to 80 characters because a type 500 levels deep would otherwise swamp
		// the failure message.
		EXPECT_EQ( EntryIndex( ZeltoFindValueConverter( c.m_Source, c.m_Target, true ) ), c.m_nExpected )
			<< TypeText( c.m_Source ).substr( 0, 80 ) << " -> " << TypeText( c.m_Target ).substr( 0, 80 );
	}

	// Casts between the elements follow the flag like any other cast.
	CZeltoValueFullType base( ZVAL_ARRAY ), derived( ZVAL_ARRAY );
	base.m_pElementType->InitWithName( ZVAL_EHANDLE, "fake_base" );
	derived.m_pElementType->InitWithName( ZVAL_EHANDLE, "fake_derived_a" );
	// No services are present here, so the element cast is refused just as it is for single
	// handles, and the whole array pair with it. The flag given for the array also reaches the
	// check of its elements.
	EXPECT_EQ( ZeltoFindValueConverter( base, derived, false ), nullptr );
	EXPECT_EQ( EntryIndex( ZeltoFindValueConverter( base, derived, true ) ), ZELTO_CONVERT_ARRAY_TO_ARRAY );
}

TEST( ValueConversion, ArraysElementByElement )
{
	// The count is taken before the inner scope and compared after it, when the typed values have
	// been destroyed. A block that a conversion leaks or releases twice would shift it.
	const int64_t nLive = LiveBlocks();
	{
		const CZeltoValueFullType intArray = ArrayOf( ZVAL_INT );
		TypedValue ints( intArray ), floats( ArrayOf( ZVAL_FLOAT ) ), variants( ArrayOf( ZVAL_VARIANT ) ), text( ZVAL_STRING );
		FillInts( ints.Get(), intArray, { 1, -2, 3 } );
		ZeltoConvertTypedValue( ints.Type(), ints.Get(), floats.Type(), floats.Get() );
		ZeltoConvertTypedValue( ints.Type(), ints.Get(), variants.Type(), variants.Get() );
		ZeltoConvertTypedValue( ints.Type(), ints.Get(), text.Type(), text.Get() );

		// The count is asserted, not merely expected, since the next line indexes into the
		// elements and must not run on a shorter array.
		ASSERT_EQ( ZeltoTypedArray_GetCount( floats.Block() ), 3 );
		EXPECT_EQ( static_cast<float *>( floats.Block()->m_pElements )[ 1 ], -2.0f );
		ASSERT_EQ( ZeltoTypedArray_GetCount( variants.Block() ), 3 );
		const CZeltoVariant &v = static_cast<CZeltoVariant *>( variants.Block()->m_pElements )[ 2 ];
		EXPECT_EQ( v.GetValueType(), ZVAL_INT );
		EXPECT_EQ( *static_cast<const int32_t *>( v.GetDataPointer() ), 3 );
		EXPECT_STREQ( text.Text(), "[ 1, -2, 3 ]" );
		// Three conversions have read the block by now, and none of them may keep a reference to
		// it.
		EXPECT_EQ( ints.Block()->m_nRefCount, 1u );

		// A shorter source shrinks the target, and an array of arrays prints every level.
		FillInts( ints.Get(), intArray, { 9 } );
		ZeltoConvertTypedValue( ints.Type(), ints.Get(), floats.Type(), floats.Get() );
		EXPECT_EQ( ZeltoTypedArray_GetCount( floats.Block() ), 1 );
		const CZeltoValueFullType nestedType = NestedArrayOf( ZVAL_INT, 2 );
		TypedValue nested( nestedType );
		// The nested value needs a block of its own before it can be resized; MakeUnique provides
		// it and returns the pointer that the next calls work on.
		ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &nested.Block(), nestedType );
		ZeltoTypedArray_Resize( pBlock, nestedType, 2 );
		// Only element 0 is filled, with the array that now holds 9. Element 1 stays as the resize
		// left it and must print as an empty array, "[]", without inner spaces.
		ZeltoCopyTypedValue( intArray, ints.Get(), ZeltoTypedArray_GetElement( pBlock, nestedType, 0 ) );
		ZeltoConvertTypedValue( nestedType, nested.Get(), text.Type(), text.Get() );
		EXPECT_STREQ( text.Text(), "[ [ 9 ], [] ]" );
		TypedValue nestedFloats( NestedArrayOf( ZVAL_FLOAT, 2 ) );
		ZeltoConvertTypedValue( nestedType, nested.Get(), nestedFloats.Type(), nestedFloats.Get() );
		ASSERT_EQ( ZeltoTypedArray_GetCount( nestedFloats.Block() ), 2 );
		// The elements of a nested array are themselves pointers to blocks, hence the double
		// pointer. The inner block holds floats, so the conversion has gone down to the second
		// level.
		const ZeltoTypedArrayHeader_t *pInner = static_cast<ZeltoTypedArrayHeader_t **>( nestedFloats.Block()->m_pElements )[ 0 ];
		ASSERT_EQ( ZeltoTypedArray_GetCount( pInner ), 1 );
		EXPECT_EQ( static_cast<const float *>( pInner->m_pElements )[ 0 ], 9.0f );
	}
	EXPECT_EQ( LiveBlocks(), nLive );
}

// A conversion that would make a value past the limit leaves its target as it was and says so: the text of an array
// (which may pass the limit long before the array does) and an array of larger elements. Tried at and just past a
// lowered limit.
TEST( ValueConversion, ConversionsStopAtTheValueLimit )
{
	// Lowers the limit for one scope. The destructor passes 0 when the scope is left, also after
	// an early return, so that a lowered limit does not carry over into what follows.
	struct Limit
	{
		explicit Limit( uint64_t n ) { ZeltoSetValueByteLimitForTests( n ); }
		~Limit() { ZeltoSetValueByteLimitForTests( 0 ); }
	};
	const CZeltoValueFullType intArray = ArrayOf( ZVAL_INT );
	TypedValue ints( intArray );
	FillInts( ints.Get(), intArray, { 1, -2, 3 } );
	// The size comes from the storage table, as the variants need it: three ints fit into 12
	// bytes, but three variants need three times the variant's size. The target is thus what
	// passes the limit, not the source.
	const uint64_t nVariants = 3 * uint64_t( ZeltoGetValueStorageInfo( ZVAL_VARIANT ).m_nSize );
	for ( const bool bPast : { false, true } )
	{
		SCOPED_TRACE( bPast ? "just past" : "at the limit" );
		TypedValue text( ZVAL_STRING );
		*static_cast<CUtlString *>( text.Get() ) = "untouched";
		{
			// The bool counts as 0 or 1, so the limit is 12 on the first round and 11 on the
			// second. A text of exactly 12 characters must still pass, which also shows that the
			// terminator is not counted. The limit is lowered after the text is prepared, so it
			// affects the conversion alone.
			Limit limit( 12 - bPast ); // "[ 1, -2, 3 ]" is 12 characters
			testkit::LogCapture log;
			ZeltoConvertTypedValue( ints.Type(), ints.Get(), text.Type(), text.Get() );
			EXPECT_STREQ( text.Text(), bPast ? "untouched" : "[ 1, -2, 3 ]" );
			// Compared with the flag rather than simply expected: the message must appear when the
			// limit is passed and must be absent when the value just fits.
			EXPECT_EQ( log.Contains( "Array to text: a value of 12 bytes passes the limit of 11 bytes" ), bPast ) << log.AllText();
		}
		TypedValue variants( ArrayOf( ZVAL_VARIANT ) );
		{
			Limit limit( nVariants - bPast );
			testkit::LogCapture log;
			ZeltoConvertTypedValue( ints.Type(), ints.Get(), variants.Type(), variants.Get() );
			// The target started without elements, so a count of 0 means that it was left as it
			// was, not partly filled.
			EXPECT_EQ( ZeltoTypedArray_GetCount( variants.Block() ), bPast ? 0 : 3 );
			EXPECT_EQ( log.Contains( "Array conversion: a value of " + std::to_string( nVariants ) + " bytes passes the limit" ), bPast )
				<< log.AllText();
		}
	}
}

// A source without block gives the target an empty block of its own; whoever shared the target's old block keeps it.
TEST( ValueConversion, ArrayWithoutBlockIntoASharedTarget )
{
	const CZeltoValueFullType floatArray = ArrayOf( ZVAL_FLOAT );
	TypedValue none( ArrayOf( ZVAL_INT ) ), target( floatArray ), other( floatArray );
	ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &other.Block(), floatArray );
	ZeltoTypedArray_Resize( pBlock, floatArray, 2 );
	// Copying an array value shares its block and does not duplicate the elements, which is what
	// raises the count to 2.
	ZeltoCopyTypedValue( floatArray, other.Get(), target.Get() );
	ASSERT_EQ( pBlock->m_nRefCount, 2u );

	ZeltoConvertTypedValue( none.Type(), none.Get(), target.Type(), target.Get() );
	ASSERT_NE( target.Block(), nullptr );
	// The conversion must not empty the shared block in place, or the other holder would lose its
	// two elements. It drops the target's reference instead, which takes the old block from 2 to
	// 1.
	EXPECT_NE( target.Block(), pBlock );
	EXPECT_EQ( target.Block()->m_nCount, 0 );
	EXPECT_EQ( target.Block()->m_nRefCount, 1u );
	EXPECT_EQ( other.Block(), pBlock );
	EXPECT_EQ( pBlock->m_nRefCount, 1u );
	EXPECT_EQ( pBlock->m_nCount, 2 );
	// Reading a source without block must not create one for it.
	EXPECT_EQ( none.Block(), nullptr );
}

// Converting an array into a value that shares its block, or into itself, reads the source as it was.
TEST( ValueConversion, ArrayIntoItselfOrASharer )
{
	const int64_t nLive = LiveBlocks();
	{
		// Variants are used because an array of them converts even into its own type. An int array
		// into an int array has no converter, so the conversion would do nothing.
		const CZeltoValueFullType type = ArrayOf( ZVAL_VARIANT );
		TypedValue source( type ), sharer( type );
		ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &source.Block(), type );
		ZeltoTypedArray_Resize( pBlock, type, 2 );
		static_cast<CZeltoVariant *>( pBlock->m_pElements )[ 0 ].SetInt( 1 );
		static_cast<CZeltoVariant *>( pBlock->m_pElements )[ 1 ].SetString( "two" );
		ZeltoCopyTypedValue( type, source.Get(), sharer.Get() );

		// Every element of the target wraps the source's element in a variant of its own.
		ZeltoConvertTypedValue( type, source.Get(), type, sharer.Get() );
		ASSERT_NE( sharer.Block(), pBlock );
		EXPECT_EQ( pBlock->m_nRefCount, 1u );
		// The new block carries on the change counter of the one it replaces, one step further, so
		// the change remains visible to a holder that compares counters across the swap.
		EXPECT_EQ( sharer.Block()->m_nChangeCounter, pBlock->m_nChangeCounter + 1 );
		const CZeltoVariant &wrapped = static_cast<CZeltoVariant *>( sharer.Block()->m_pElements )[ 1 ];
		ASSERT_EQ( wrapped.GetValueType(), ZVAL_VARIANT );
		// Two steps lead to the text: the outer variant holds a variant, and that one holds the
		// string. The source's own element, checked below, must still be the plain string.
		const CZeltoVariant &inner = *static_cast<const CZeltoVariant *>( wrapped.GetDataPointer() );
		EXPECT_STREQ( static_cast<const CUtlString *>( inner.GetDataPointer() )->Get(), "two" );
		EXPECT_EQ( static_cast<CZeltoVariant *>( pBlock->m_pElements )[ 1 ].GetValueType(), ZVAL_STRING );

		// Source and target are the same value here, so the old elements must survive until the
		// new ones are made. The checks fetch the block again through the value, since the
		// conversion may have replaced the one pBlock points to.
		ZeltoConvertTypedValue( type, source.Get(), type, source.Get() );
		ASSERT_NE( source.Block(), nullptr );
		EXPECT_EQ( source.Block()->m_nRefCount, 1u );
		ASSERT_EQ( source.Block()->m_nCount, 2 );
		EXPECT_EQ( static_cast<CZeltoVariant *>( source.Block()->m_pElements )[ 0 ].GetValueType(), ZVAL_VARIANT );
	}
	EXPECT_EQ( LiveBlocks(), nLive );
}

// Variants compare across types through the converters.
TEST( ValueConversion, VariantsCompareThroughConversion )
{
	struct Case
	{
		CZeltoVariant m_A, m_B;
		bool m_bEqual;
	};
	// Fills both variants through the given setters, which lets each row of the table state its
	// two values and the expected answer in one expression.
	auto make = []( auto setA, auto setB, bool bEqual ) {
		Case c;
		setA( c.m_A );
		setB( c.m_B );
		c.m_bEqual = bEqual;
		return c;
	};
	// The right value is converted to the left one's type, so the order matters. Int 1 equals
	// float 1.9, which truncates to 1, but float 1.5 does not equal int 1, which becomes 1.0.
	// Floats allow a small difference, as 1.0004 against 1 shows, and texts ignore case. "TRUE"
	// differs from 1 because the int becomes "1". Without a converter, as for a transform and a
	// vector, the values are unequal.
	const Case cases[] = {
		make( []( CZeltoVariant &v ) { v.SetInt( 1 ); }, []( CZeltoVariant &v ) { v.SetFloat( 1.0f ); }, true ),
		make( []( CZeltoVariant &v ) { v.SetInt( 1 ); }, []( CZeltoVariant &v ) { v.SetFloat( 1.9f ); }, true ), // float truncated
		make( []( CZeltoVariant &v ) { v.SetFloat( 1.0004f ); }, []( CZeltoVariant &v ) { v.SetInt( 1 ); }, true ),
		make( []( CZeltoVariant &v ) { v.SetFloat( 1.5f ); }, []( CZeltoVariant &v ) { v.SetInt( 1 ); }, false ),
		make( []( CZeltoVariant &v ) { v.SetString( "5" ); }, []( CZeltoVariant &v ) { v.SetInt( 5 ); }, true ),
		make( []( CZeltoVariant &v ) { v.SetString( "TRUE" ); }, []( CZeltoVariant &v ) { v.SetInt( 1 ); }, false ), // "1" as text
		make( []( CZeltoVariant &v ) { v.SetString( "Hello" ); }, []( CZeltoVariant &v ) { v.SetString( "hello" ); }, true ),
		make( []( CZeltoVariant &v ) { v.SetType( CZeltoValueFullType( ZVAL_TRANSFORM ) ); },
			[]( CZeltoVariant &v ) { v.SetType( CZeltoValueFullType( ZVAL_VEC3 ) ); }, false ),
	};
	for ( const Case &c : cases )
		EXPECT_EQ( c.m_A.Equals( c.m_B ), c.m_bEqual ) << TypeText( c.m_A.GetType() ) << " vs " << TypeText( c.m_B.GetType() );
}

} // namespace
