// The array library's functions called with argument frames: results and reports on int arrays, the element types
// that behave otherwise (texts, floats, handles, variants, arrays of arrays), the copy rules seen through the
// allocator, one array passed as both arguments, and counts beyond the header's range.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "libraries/array_testing.h"
#include "testkit.h"
#include "kovo0/random.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/values/type_queries.h"

namespace
{

using namespace array_testing;

// The "Zelto" channel's records joined (what a report leaves without a running cursor).
std::string Reports( const testkit::LogCapture &log )
{
	// A refused append gives "Bad reinterpret on ArrayAppend". The lone line end that closes a
	// report is left out, and several records are joined with " | ", so a repeated report cannot
	// pass for a single one.
	std::string text;
	for ( const testkit::CapturedRecord &record : log.OnChannel( "Zelto" ) )
	{
		if ( record.m_Text != "\n" )
			text += ( text.empty() ? "" : " | " ) + record.m_Text;
	}
	return text;
}

// ---- Every function on int arrays ----

struct IntCase
{
	// One row is one call. Null and empty are kept apart: nullopt is an array without a block,
	// Ints{} an array with a block and no elements.
	const char *m_pszFunction;
	std::optional<std::vector<int32_t>> m_A;    // nullopt: the null array
	std::vector<int32_t> m_Arguments;           // the int arguments after a (element values are ints too)
	std::optional<std::vector<int32_t>> m_B;    // ArrayConcatenate's b (nullopt: the null array)
	std::optional<std::vector<int32_t>> m_Array; // the array result; nullopt: the null array
	int32_t m_nResult;                          // the int result of ArrayCount and ArrayFindElementMatching
	const char *m_pszReport;                    // "" when nothing is reported
};

// ArrayInsert on [ 1, 2 ] with 2 and 9 reads "ArrayInsert( [ 1 2 ], 2, 9 )"; a null array reads
// "null". b is not shown, so two ArrayConcatenate rows can read the same.
std::string Describe( const IntCase &c )
{
	std::string text = std::string( c.m_pszFunction ) + "(";
	if ( c.m_A )
	{
		text += " [";
		for ( int32_t n : *c.m_A )
			text += " " + std::to_string( n );
		text += " ]";
	}
	else
		text += " null";
	for ( int32_t n : c.m_Arguments )
		text += ", " + std::to_string( n );
	return text + " )";
}

using Ints = std::vector<int32_t>;
const std::nullopt_t null = std::nullopt;

// An insert index may equal the count (2 in [ 1, 2 ] appends), while a remove index may not. Null
// does not always stay null: ArrayFirstNElements, ArrayShuffle and a refused ArrayInsert keep it,
// but ArraySetCount, ArrayRemoveElementMatching, ArrayConcatenate and even a refused
// ArrayRemoveIndex turn it into a real, possibly empty array.
const IntCase kIntCases[] = {
	{ "ArrayCount", null, {}, null, null, 0, "" },
	{ "ArrayCount", Ints{ 1, 2, 3 }, {}, null, null, 3, "" },

	{ "ArraySetCount", Ints{ 1, 2, 3 }, { 0 }, null, Ints{}, 0, "" },
	{ "ArraySetCount", Ints{ 1, 2, 3 }, { 1 }, null, Ints{ 1 }, 0, "" },
	{ "ArraySetCount", Ints{ 1 }, { 3 }, null, Ints{ 1, 0, 0 }, 0, "" },
	{ "ArraySetCount", null, { 2 }, null, Ints{ 0, 0 }, 0, "" },
	{ "ArraySetCount", Ints{ 1, 2, 3 }, { -1 }, null, Ints{ 1, 2, 3 }, 0, "Bad count in ArraySetCount (-1)" },

	{ "ArrayFirstNElements", Ints{ 1, 2, 3 }, { 5 }, null, Ints{ 1, 2, 3 }, 0, "" },
	{ "ArrayFirstNElements", Ints{ 1, 2, 3 }, { 2 }, null, Ints{ 1, 2 }, 0, "" },
	{ "ArrayFirstNElements", Ints{ 1, 2, 3 }, { 0 }, null, Ints{}, 0, "" },
	{ "ArrayFirstNElements", Ints{ 1, 2, 3 }, { -2 }, null, Ints{ 1, 2, 3 }, 0, "Bad max in ArrayFirstNElements (-2)" },
	{ "ArrayFirstNElements", null, { 3 }, null, null, 0, "" },

	{ "ArrayAppend", null, { 7 }, null, Ints{ 7 }, 0, "" },
	{ "ArrayAppend", Ints{ 1, 2 }, { 3 }, null, Ints{ 1, 2, 3 }, 0, "" },

	{ "ArrayInsert", Ints{ 1, 2 }, { 2, 9 }, null, Ints{ 1, 2, 9 }, 0, "" },
	{ "ArrayInsert", Ints{ 1, 2 }, { 0, 9 }, null, Ints{ 9, 1, 2 }, 0, "" },
	{ "ArrayInsert", Ints{ 1, 2, 3 }, { 1, 9 }, null, Ints{ 1, 9, 2, 3 }, 0, "" },
	{ "ArrayInsert", Ints{ 1, 2 }, { 3, 9 }, null, Ints{ 1, 2 }, 0, "Bad array index 3 (array has 2 elements)" },
	{ "ArrayInsert", Ints{ 1, 2 }, { -1, 9 }, null, Ints{ 1, 2 }, 0, "Bad array index -1 (array has 2 elements)" },
	{ "ArrayInsert", null, { 0, 9 }, null, Ints{ 9 }, 0, "" },
	{ "ArrayInsert", null, { 1, 9 }, null, null, 0, "Bad array index 1 (array has 0 elements)" },

	{ "ArrayRemoveIndex", Ints{ 1, 2, 3 }, { 1 }, null, Ints{ 1, 3 }, 0, "" },
	{ "ArrayRemoveIndex", Ints{ 1, 2, 3 }, { 2 }, null, Ints{ 1, 2 }, 0, "" },
	{ "ArrayRemoveIndex", Ints{ 1, 2, 3 }, { -1 }, null, Ints{ 1, 2, 3 }, 0, "Bad array index -1 (array has 3 elements)" },
	{ "ArrayRemoveIndex", Ints{ 1, 2, 3 }, { 3 }, null, Ints{ 1, 2, 3 }, 0, "Bad array index 3 (array has 3 elements)" },
	{ "ArrayRemoveIndex", null, { 0 }, null, Ints{}, 0, "Bad array index 0 (array has 0 elements)" },

	{ "ArrayRemoveElementMatching", Ints{ 1, 2, 1, 3, 1 }, { 1 }, null, Ints{ 2, 3 }, 0, "" },
	{ "ArrayRemoveElementMatching", Ints{ 1, 1, 1 }, { 1 }, null, Ints{}, 0, "" },
	{ "ArrayRemoveElementMatching", Ints{ 1, 2 }, { 5 }, null, Ints{ 1, 2 }, 0, "" },
	{ "ArrayRemoveElementMatching", null, { 1 }, null, Ints{}, 0, "" },

	{ "ArrayRemoveInvalidElements", Ints{ 0, -1, 5 }, {}, null, Ints{ 0, -1, 5 }, 0, "" },

	{ "ArrayConcatenate", Ints{ 1 }, {}, Ints{ 2, 3 }, Ints{ 1, 2, 3 }, 0, "" },
	{ "ArrayConcatenate", Ints{ 1, 2 }, {}, null, Ints{ 1, 2 }, 0, "" },
	{ "ArrayConcatenate", null, {}, Ints{ 4 }, Ints{ 4 }, 0, "" },
	{ "ArrayConcatenate", null, {}, null, Ints{}, 0, "" },

	{ "ArrayShuffle", null, {}, null, null, 0, "" },
	{ "ArrayShuffle", Ints{ 5 }, {}, null, Ints{ 5 }, 0, "" },

	{ "ArrayFindElementMatching", Ints{ 4, 5, 4 }, { 4 }, null, null, 0, "" },
	{ "ArrayFindElementMatching", Ints{ 4, 5, 4 }, { 5 }, null, null, 1, "" },
	{ "ArrayFindElementMatching", Ints{ 4, 5 }, { 6 }, null, null, -1, "" },
	{ "ArrayFindElementMatching", null, { 4 }, null, null, -1, "" },
};

ArrayValue IntArray( const std::optional<Ints> &values )
{
	ArrayValue array( ArrayOf( ZVAL_INT ) );
	if ( values )
	{
		// A null block becomes an empty one here, before the appends. Without this step Ints{}
		// would give the same null array as nullopt.
		array.Block() = ZeltoTypedArray_MakeUnique( &array.Block(), array.Type() );
		for ( int32_t n : *values )
			array.Append( &n );
	}
	return array;
}

// Runs each row with a shared array: the caller keeps a and marks nothing movable, so a function
// that changes its array must work on a copy and leave a alone.
TEST( ArrayLibrary, EveryFunctionOnIntArrays )
{
	for ( const IntCase &c : kIntCases )
	{
		SCOPED_TRACE( Describe( c ) );
		ArrayValue a = IntArray( c.m_A );
		ArrayValue b = IntArray( c.m_B );
		const std::optional<Ints> before = c.m_A ? std::optional<Ints>( a.Ints() ) : null;
		testkit::LogCapture log;
		{
			// The call sits in a scope of its own because its frames hold references; they must be
			// gone before the reference count of a is checked below.
			ArrayCall call( c.m_pszFunction );
			call.Array( 0, a );
			// Argument 0 is a. ArrayConcatenate takes b as argument 1; for the other functions the
			// ints follow from 1 on, so { 1, 9 } for ArrayInsert sets the index to 1 and the
			// element to 9.
			int32_t i = 1;
			if ( std::string( c.m_pszFunction ) == "ArrayConcatenate" )
				call.Array( i++, b );
			for ( int32_t n : c.m_Arguments )
				call.Int( i++, n );
			call.Run();

			if ( call.ResultType()->m_nType == ZVAL_INT )
			{
				EXPECT_EQ( call.ResultInt(), c.m_nResult );
			}
			else
			{
				EXPECT_EQ( *call.ResultType(), a.Type() ) << "the result has a's full type";
				if ( c.m_Array )
				{
					// An empty result must still have a block, which tells it from the null array.
					ASSERT_NE( call.ResultBlock(), nullptr );
					EXPECT_EQ( call.ResultInts(), *c.m_Array );
				}
				else
				{
					EXPECT_EQ( call.ResultBlock(), nullptr );
				}
			}
		}
		EXPECT_EQ( Reports( log ), c.m_pszReport );
		// The caller's array is never changed behind its back.
		if ( before )
		{
			EXPECT_EQ( a.Ints(), *before );
		}
		else
		{
			EXPECT_EQ( a.Block(), nullptr );
		}
		if ( a.Block() )
		{
			EXPECT_EQ( a.Block()->m_nRefCount, 1u ) << "the call dropped every reference it took";
		}
	}
}

TEST( ArrayLibrary, NMaxElementsDefaultsToOne )
{
	ArrayValue a = ArrayValue::Ints( { 4, 5, 6 } );
	ArrayCall call( "ArrayFirstNElements" );
	call.Array( 0, a ).Run();
	EXPECT_EQ( call.ResultInts(), Ints{ 4 } );
}

// ---- Elements of a type the array does not hold ----

TEST( ArrayLibrary, ARefusedElementIsReportedAndAppendAndInsertStillGrow )
{
	// The text "1" is refused as an int, but ArrayAppend and ArrayInsert still make room for it. A
	// new place at the end holds 0. An insert further in moves the tail up by one and leaves the
	// old value standing: index 0 turns [ 1, 2 ] into [ 1, 1, 2 ], index 1 into [ 1, 2, 2 ].
	struct Case
	{
		const char *m_pszFunction;
		int32_t m_nIndex; // -1: the function takes no index
		Ints m_Expected;
		int32_t m_nResult;
		const char *m_pszReport;
	} const cases[] = {
		{ "ArrayAppend", -1, { 1, 2, 0 }, 0, "Bad reinterpret on ArrayAppend" },
		{ "ArrayInsert", 0, { 1, 1, 2 }, 0, "Bad reinterpret on ArrayInsert" },
		{ "ArrayInsert", 1, { 1, 2, 2 }, 0, "Bad reinterpret on ArrayInsert" },
		{ "ArrayInsert", 2, { 1, 2, 0 }, 0, "Bad reinterpret on ArrayInsert" },
		{ "ArrayRemoveElementMatching", -1, { 1, 2 }, 0, "Bad reinterpret on ArrayRemoveElementMatching" },
		{ "ArrayFindElementMatching", -1, {}, -1, "Bad reinterpret on ArrayRemoveElementMatching" },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( std::string( c.m_pszFunction ) + " " + std::to_string( c.m_nIndex ) );
		ArrayValue a = ArrayValue::Ints( { 1, 2 } );
		testkit::LogCapture log;
		ArrayCall call( c.m_pszFunction );
		call.Array( 0, a );
		if ( c.m_nIndex >= 0 )
			call.Int( 1, c.m_nIndex ).Value( 2, TextValue( "1" ) );
		else
			call.Value( 1, TextValue( "1" ) );
		call.Run();
		EXPECT_EQ( Reports( log ), c.m_pszReport );
		if ( call.ResultType()->m_nType == ZVAL_INT )
		{
			EXPECT_EQ( call.ResultInt(), c.m_nResult );
		}
		else
		{
			EXPECT_EQ( call.ResultInts(), c.m_Expected );
		}
	}
}

TEST( ArrayLibrary, ConcatenatingAnArrayOfAnotherElementTypeChangesNothingSilently )
{
	ArrayValue a = ArrayValue::Ints( { 1 } );
	ArrayValue b( ArrayOf( ZVAL_FLOAT ) );
	const float fl = 2.0f;
	b.Append( &fl );
	testkit::LogCapture log;
	ArrayCall call( "ArrayConcatenate" );
	call.Array( 0, a ).Array( 1, b ).Run();
	EXPECT_EQ( call.ResultBlock(), a.Block() ) << "a itself, not a copy";
	EXPECT_EQ( call.ResultInts(), Ints{ 1 } );
	EXPECT_EQ( Reports( log ), "" );
}

// ---- Texts, floats, handles, variants and nested arrays ----

TEST( ArrayLibrary, TextsCompareWithoutCaseAndMoveWhole )
{
	// Objects that are made once and outlive the test would look like leaks in the count of live
	// blocks, so they are made before it is read.
	MakeLastingStatics();
	RandomSeed( 1 ); // the random stream is made before anything is counted
	const int64_t nLiveBefore = testkit::LiveBlocks();
	{
		ArrayValue a = ArrayValue::Texts( { "alpha", "Beta", "beta", "gamma", "BETA" } );
		{
			// Each call has its own scope and lets go of its references before the next one
			// starts. Three spellings match here: "Beta", "beta" and "BETA" all go in one call.
			ArrayCall call( "ArrayRemoveElementMatching" );
			call.Array( 0, a ).Value( 1, TextValue( "bEtA" ) ).ResultInto( a ).Movable( 1 ).Run();
			EXPECT_EQ( a.Texts(), ( std::vector<std::string>{ "alpha", "gamma" } ) );
		}
		{
			ArrayCall call( "ArrayInsert" );
			call.Array( 0, a ).Int( 1, 1 ).Value( 2, TextValue( "delta" ) ).ResultInto( a ).Movable( 1 ).Run();
			EXPECT_EQ( a.Texts(), ( std::vector<std::string>{ "alpha", "delta", "gamma" } ) );
		}
		{
			ArrayCall call( "ArrayFindElementMatching" );
			call.Array( 0, a ).Value( 1, TextValue( "GAMMA" ) ).Run();
			EXPECT_EQ( call.ResultInt(), 2 );
		}
		{
			ArrayValue b = ArrayValue::Texts( { "epsilon" } );
			ArrayCall call( "ArrayConcatenate" );
			// Nothing is movable here although a is both input and result; the old array has to be
			// released when the new one is written over it.
			call.Array( 0, a ).Array( 1, b ).ResultInto( a ).Run();
			EXPECT_EQ( a.Texts(), ( std::vector<std::string>{ "alpha", "delta", "gamma", "epsilon" } ) );
		}
		{
			ArrayCall call( "ArrayShuffle" );
			call.Array( 0, a ).ResultInto( a ).Movable( 1 ).Run();
			// The order is random, so the texts are sorted and just the set of them is checked:
			// none lost, none doubled.
			std::vector<std::string> texts = a.Texts();
			std::sort( texts.begin(), texts.end() );
			EXPECT_EQ( texts, ( std::vector<std::string>{ "alpha", "delta", "epsilon", "gamma" } ) );
		}
	}
	EXPECT_EQ( testkit::LiveBlocks(), nLiveBefore ) << "every text the calls copied, moved or removed was freed";
}

TEST( ArrayLibrary, FloatsMatchWithinTheValueTolerance )
{
	ArrayValue a( ArrayOf( ZVAL_FLOAT ) );
	for ( float fl : { 1.0f, 2.0f, 3.0f } )
		a.Append( &fl );
	ArrayCall find( "ArrayFindElementMatching" );
	// 2.0005 is close enough to 2 to match at index 1, while 2.1 below is not: the comparison has
	// a tolerance that lies between 0.0005 and 0.1 for these values.
	find.Array( 0, a ).Value( 1, FloatValue( 2.0005f ) ).Run();
	EXPECT_EQ( find.ResultInt(), 1 );
	ArrayCall remove( "ArrayRemoveElementMatching" );
	remove.Array( 0, a ).Value( 1, FloatValue( 2.1f ) ).Run();
	EXPECT_EQ( ZeltoTypedArray_GetCount( remove.ResultBlock() ), 3 ) << "2.1 is not 2";
}

// Entity handles 1 and 2 name live entities; others name none.
class CLiveHandleService final : public IZeltoTypeQueriesForScope
{
public:
	CLiveHandleService() : IZeltoTypeQueriesForScope( ZVAL_EHANDLE ) {}
	ZeltoValueType_t GetValueType() const override { return ZVAL_EHANDLE; }
	void OnRegistered() override {}
	bool IsTypeAssignable( const CZeltoValueFullType &, const CZeltoValueFullType & ) const override { return false; }
	bool IsValueOfType( const CZeltoValueFullType &, const void *, const CZeltoValueFullType & ) const override { return false; }
	bool IsValueValid( const CZeltoValueFullType &, const void *pValue ) const override
	{
		uint32_t nHandle;
		memcpy( &nHandle, pValue, sizeof( nHandle ) );
		return nHandle == 1 || nHandle == 2;
	}
	CZeltoValueFullType GetParentType( const CZeltoValueFullType & ) const override { return CZeltoValueFullType(); }
	CZeltoValueFullType GetDynamicType( const CZeltoValueFullType &type, const void * ) const override { return type; }
	void EnumerateTypes( CUtlLeanVector<CZeltoValueFullType> &, CUtlVector<uint32_t> * ) const override {}
};

TEST( ArrayLibrary, InvalidElementsByElementType )
{
	CLiveHandleService service;
	// The service is linked before the maps are built so that they can take it in. Without it the
	// valid handles 1 and 2 would be dropped like the test handles, for which no service answers.
	service.LinkRegistration();
	CZeltoDomainScopeLoader loader( ZELTO_DOMAIN_SCOPE_MODULE );
	loader.LinkRegistration();
	loader.BuildMaps();

	struct Case
	{
		ZeltoValueType_t m_nElement;
		std::vector<uint64_t> m_Values; // element words (the low bytes of each element)
		std::vector<uint64_t> m_Kept;
	} const cases[] = {
		{ ZVAL_EHANDLE, { 1, 0xFFFFFFFF, 2, 7 }, { 1, 2 } },
		{ ZVAL_ENTITY_NAME, { 0x1000, 0, 0x2000 }, { 0x1000, 0x2000 } },
		{ ZVAL_OPAQUE_HANDLE, { 0xFFFFFFFF, 5 }, {} }, // no weak handle table names anything here
		{ ZVAL_TEST_HANDLE, { 1, 2 }, {} },            // no service answers for test handles
		{ ZVAL_INT, { 0, 0xFFFFFFFF }, { 0, 0xFFFFFFFF } },
		{ ZVAL_SCHEMA_ENUM, { 0, 3 }, { 0, 3 } },
		{ ZVAL_UNKNOWN, { 0, 0, 0 }, {} }, // elements without storage are never valid
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( ZeltoValueTypeToString( c.m_nElement ) );
		ArrayValue a( ArrayOf( c.m_nElement ) );
		// An element may be smaller than the 8-byte word that describes it. At most nSize bytes
		// are copied in and out, so a 4-byte handle takes the low half of the word.
		const int nSize = ZeltoGetValueTypeSizeAndAlignment( c.m_nElement ).m_nSize;
		for ( uint64_t nWord : c.m_Values )
		{
			alignas( 16 ) unsigned char value[ 16 ] = {};
			memcpy( value, &nWord, size_t( std::min( nSize, 8 ) ) );
			a.Append( value );
		}
		ArrayCall call( "ArrayRemoveInvalidElements" );
		call.Array( 0, a ).ResultInto( a ).Movable( 1 ).Run();
		std::vector<uint64_t> kept;
		for ( int i = 0; i < a.Count(); ++i )
		{
			uint64_t nWord = 0;
			memcpy( &nWord, ZeltoTypedArray_GetElement( a.Block(), a.Type(), i ), size_t( std::min( nSize, 8 ) ) );
			kept.push_back( nWord );
		}
		EXPECT_EQ( kept, c.m_Kept );
	}
}

TEST( ArrayLibrary, AnArrayOfVariantsHoldsTheVariantsItIsGiven )
{
	ArrayValue a( ArrayOf( ZVAL_VARIANT ) );
	{
		// Int and text go into the same array: with variants as elements each keeps its own type,
		// and nothing is refused or converted.
		ArrayCall append( "ArrayAppend" );
		append.Array( 0, a ).Value( 1, IntValue( 5 ) ).ResultInto( a ).Movable( 1 ).Run();
	}
	{
		ArrayCall append( "ArrayAppend" );
		testkit::LogCapture log;
		append.Array( 0, a ).Value( 1, TextValue( "five" ) ).ResultInto( a ).Movable( 1 ).Run();
		EXPECT_EQ( Reports( log ), "" );
	}
	ASSERT_EQ( a.Count(), 2 );
	EXPECT_EQ( a.At<CZeltoVariant>( 0 ).GetValueType(), ZVAL_INT );
	EXPECT_EQ( *static_cast<const int32_t *>( a.At<CZeltoVariant>( 0 ).GetDataPointer() ), 5 );
	EXPECT_EQ( a.At<CZeltoVariant>( 1 ).GetValueType(), ZVAL_STRING );

	ArrayCall find( "ArrayFindElementMatching" );
	// Matching looks inside the variants. "FIVE" passes over the int 5 at index 0 and finds "five"
	// at index 1 without regard to case; removing 5 then leaves the text alone in the array.
	find.Array( 0, a ).Value( 1, TextValue( "FIVE" ) ).Run();
	EXPECT_EQ( find.ResultInt(), 1 );
	ArrayCall remove( "ArrayRemoveElementMatching" );
	remove.Array( 0, a ).Value( 1, IntValue( 5 ) ).ResultInto( a ).Movable( 1 ).Run();
	ASSERT_EQ( a.Count(), 1 );
	EXPECT_EQ( a.At<CZeltoVariant>( 0 ).GetValueType(), ZVAL_STRING );
}

TEST( ArrayLibrary, ShufflingArraysOfArraysExchangesTheirBlocksAndKeepsTheirReferences )
{
	// An array of arrays needs its element type filled in with the inner array's full type;
	// setting ZVAL_ARRAY alone would not tell what the inner arrays hold.
	const CZeltoValueFullType outerType = [] {
		CZeltoValueFullType type( ZVAL_ARRAY );
		type.m_pElementType->CopyFrom( ArrayOf( ZVAL_INT ) );
		return type;
	}();
	// inner keeps one reference to each block for the whole test, which makes the count of 2 below
	// exact: one here, one in a.
	std::vector<ArrayValue> inner;
	for ( int32_t n = 0; n < 8; ++n )
		inner.push_back( ArrayValue::Ints( { n } ) );
	ArrayValue a( outerType );
	for ( ArrayValue &array : inner )
		a.Append( &array.Block() );

	RandomSeed( 7 );
	ArrayCall call( "ArrayShuffle" );
	call.Array( 0, a ).ResultInto( a ).Movable( 1 ).Run();
	std::vector<const ZeltoTypedArrayHeader_t *> blocks;
	for ( int i = 0; i < a.Count(); ++i )
		blocks.push_back( a.At<ZeltoTypedArrayHeader_t *>( i ) );
	for ( ArrayValue &array : inner )
	{
		// A shuffle that took or dropped references while exchanging elements would show as a
		// count other than 2, and a lost or doubled element as a block found twice or not at all.
		EXPECT_EQ( array.Block()->m_nRefCount, 2u ) << "held by the test and by the shuffled array, once";
		EXPECT_EQ( std::count( blocks.begin(), blocks.end(), array.Block() ), 1 );
	}
}

TEST( ArrayLibrary, ShuffleDrawsOneIndexPerPositionFromThatPositionOn )
{
	for ( uint32_t nSeed : { 1u, 2u, 99u } )
	{
		ArrayValue a = ArrayValue::Ints( { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } );
		RandomSeed( nSeed );
		Ints expected = a.Ints();
		// The library's draws are repeated here: position i swaps with an index from i to the
		// last, both included. For ten elements the first draw is from 0 to 9 and the last from 9
		// to 9. Changing the range, number or order of the draws in the library would break the
		// match under the same seed.
		for ( int i = 0; i < int( expected.size() ); ++i )
			std::swap( expected[ size_t( i ) ], expected[ size_t( RandomInt( i, int( expected.size() ) - 1 ) ) ] );

		RandomSeed( nSeed );
		ArrayCall call( "ArrayShuffle" );
		call.Array( 0, a ).Run();
		EXPECT_EQ( call.ResultInts(), expected ) << "seed " << nSeed;
		EXPECT_EQ( a.Ints(), ( Ints{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } ) ) << "a shared array is shuffled in a copy";
	}
}

// ---- Copies ----

// Allocations of one run of the call (its frames prepared before).
int CountAllocations( ArrayCall &call )
{
	// The spy is created after the frames are set up, so it sees the run alone. Frees are not
	// counted, since the checks are about new storage.
	testkit::AllocatorSpy spy;
	call.Run();
	return spy.Count( testkit::AllocatorCall::ALLOC ) + spy.Count( testkit::AllocatorCall::ALLOC_ALIGNED ) +
		spy.Count( testkit::AllocatorCall::REALLOC ) + spy.Count( testkit::AllocatorCall::ALLOC_TAGGED );
}

TEST( ArrayLibrary, AMovedInUnsharedArrayIsChangedInPlace )
{
	ArrayValue a = ArrayValue::Ints( { 1, 2, 1 } ); // capacity 4
	const ZeltoTypedArrayHeader_t *pBlock = a.Block();
	const void *pElements = pBlock->m_pElements;
	{
		ArrayCall call( "ArrayAppend" );
		// The block is unshared and movable, and its fourth place is free: [ 1, 2, 1 ] becomes [
		// 1, 2, 1, 1 ] without new storage. The removal below then closes the gaps in the same
		// storage and leaves [ 2 ].
		call.Array( 0, a ).Value( 1, IntValue( 1 ) ).ResultInto( a ).Movable( 1 );
		EXPECT_EQ( CountAllocations( call ), 0 );
	}
	{
		ArrayCall call( "ArrayRemoveElementMatching" );
		call.Array( 0, a ).Value( 1, IntValue( 1 ) ).ResultInto( a ).Movable( 1 );
		EXPECT_EQ( CountAllocations( call ), 0 );
	}
	EXPECT_EQ( a.Block(), pBlock );
	EXPECT_EQ( a.Block()->m_pElements, pElements );
	EXPECT_EQ( a.Block()->m_nChangeCounter, 0 );
	EXPECT_EQ( a.Block()->m_nRefCount, 1u );
	EXPECT_EQ( a.Ints(), Ints{ 2 } );
}

TEST( ArrayLibrary, ASharedArrayIsCopiedOncePerCall )
{
	struct Case
	{
		const char *m_pszFunction;
		bool m_bMovedIn; // moved out of a value that shares it with another
		Ints m_Expected;
	} const cases[] = {
		{ "ArrayAppend", false, { 1, 2, 1, 9 } },
		{ "ArrayAppend", true, { 1, 2, 1, 9 } },
		{ "ArrayRemoveElementMatching", false, { 2 } }, // two removals, one copy
		{ "ArrayRemoveInvalidElements", false, { 1, 2, 1 } },
		{ "ArraySetCount", false, { 1, 2 } },
		{ "ArrayRemoveIndex", false, { 1, 1 } },
		{ "ArrayShuffle", true, {} },
	};
	RandomSeed( 1 ); // the random stream is made before anything is counted
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( std::string( c.m_pszFunction ) + ( c.m_bMovedIn ? " moved in" : " shared" ) );
		ArrayValue a = ArrayValue::Ints( { 1, 2, 1 } );
		// The second holder raises the reference count to 2. That alone forces a copy, even when a
		// is movable, because other still needs the old elements.
		ArrayValue other( a );
		ArrayValue result( a.Type() );
		ArrayCall call( c.m_pszFunction );
		call.Array( 0, a );
		const std::string function = c.m_pszFunction;
		if ( function == "ArrayAppend" )
			call.Value( 1, IntValue( 9 ) );
		else if ( function == "ArrayRemoveElementMatching" )
			call.Value( 1, IntValue( 1 ) );
		else if ( function == "ArraySetCount" )
			call.Int( 1, 2 );
		else if ( function == "ArrayRemoveIndex" )
			call.Int( 1, 1 );
		// Moved in, a gives up its reference and receives the result, which leaves other as the
		// last holder. Otherwise a and other go on sharing the old block. This is where the
		// expected counts of 1 and 2 come from.
		if ( c.m_bMovedIn )
			call.ResultInto( a ).Movable( 1 );
		else
			call.ResultInto( result );
		// The copy: one block and its elements.
		EXPECT_EQ( CountAllocations( call ), 2 );
		// The append's fourth element has to fit in those two allocations too, so the copy must
		// not be made for three elements and then grown.
		const ArrayValue &changed = c.m_bMovedIn ? a : result;
		// ArrayShuffle has no expected order, so its row is left empty and just the copying is
		// checked.
		if ( !c.m_Expected.empty() )
		{
			EXPECT_EQ( changed.Ints(), c.m_Expected );
		}
		EXPECT_NE( changed.Block(), other.Block() );
		EXPECT_EQ( changed.Block()->m_nChangeCounter, 1 );
		EXPECT_EQ( other.Ints(), ( Ints{ 1, 2, 1 } ) ) << "the other holder's array is unchanged";
		EXPECT_EQ( other.Block()->m_nRefCount, c.m_bMovedIn ? 1u : 2u );
	}
}

TEST( ArrayLibrary, ReadingFunctionsNeverCopy )
{
	// Shuffling normally changes the array; with a single element there is nothing to exchange,
	// and no copy is made. ArrayFirstNElements likewise hands back the array when the limit, 3 or
	// 10, is not below its count of 3.
	ArrayValue a = ArrayValue::Ints( { 3, 1, 2 } );
	ArrayValue single = ArrayValue::Ints( { 3 } );
	struct Case
	{
		const char *m_pszFunction;
		ArrayValue *m_pArray;
		int32_t m_nArgument; // INT32_MIN: none
		bool m_bElement;
	} const cases[] = {
		{ "ArrayCount", &a, INT32_MIN, false },
		{ "ArrayFirstNElements", &a, 3, false },
		{ "ArrayFirstNElements", &a, 10, false },
		{ "ArrayShuffle", &single, INT32_MIN, false },
		{ "ArrayFindElementMatching", &a, 2, true },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pszFunction );
		ArrayCall call( c.m_pszFunction );
		call.Array( 0, *c.m_pArray );
		if ( c.m_bElement )
			call.Value( 1, IntValue( c.m_nArgument ) );
		else if ( c.m_nArgument != INT32_MIN )
			call.Int( 1, c.m_nArgument );
		call.Run(); // the result frame makes its own value once
		EXPECT_EQ( CountAllocations( call ), 0 );
		if ( call.ResultType()->m_nType == ZVAL_ARRAY )
		{
			EXPECT_EQ( call.ResultBlock(), c.m_pArray->Block() ) << "the array itself";
		}
	}
}

// ---- One array as both arguments ----

TEST( ArrayLibrary, ConcatenatingAnArrayWithItselfDoublesIt )
{
	// The invoke path moves a register out for its last reader only (b); a direct caller may set both bits.
	MakeLastingStatics();
	// Bit 0 stands for a and bit 1 for b, so 3 moves both. Whatever the mask, the value that both
	// arguments read must give its elements twice, though after the first move the caller's value
	// is null.
	for ( uint64_t nMask : { 0ull, 1ull, 2ull, 3ull } )
	{
		SCOPED_TRACE( "movable mask " + std::to_string( nMask ) );
		const int64_t nLiveBefore = testkit::LiveBlocks();
		{
			ArrayValue x = ArrayValue::Ints( { 1, 2, 3 } );
			ArrayValue result( x.Type() );
			ArrayCall call( "ArrayConcatenate" );
			call.Array( 0, x ).Array( 1, x ).ResultInto( result ).Movable( nMask ).Run();
			EXPECT_EQ( result.Ints(), ( Ints{ 1, 2, 3, 1, 2, 3 } ) );
			if ( nMask == 0 )
			{
				EXPECT_EQ( x.Ints(), ( Ints{ 1, 2, 3 } ) );
			}
			else
			{
				EXPECT_EQ( x.Block(), nullptr ) << "moved out of the caller's value";
			}
			EXPECT_EQ( result.Block()->m_nRefCount, 1u );
		}
		EXPECT_EQ( testkit::LiveBlocks(), nLiveBefore );
	}
}

TEST( ArrayLibrary, AResultWrittenOverAnInputsValueIsWrittenLast )
{
	// y is read as b and then replaced by the result. Written too early, the result would lose the
	// 3.
	ArrayValue x = ArrayValue::Ints( { 1, 2 } );
	ArrayValue y = ArrayValue::Ints( { 3 } );
	ArrayCall call( "ArrayConcatenate" );
	call.Array( 0, x ).Array( 1, y ).ResultInto( y ).Run();
	EXPECT_EQ( y.Ints(), ( Ints{ 1, 2, 3 } ) );
	EXPECT_EQ( x.Ints(), ( Ints{ 1, 2 } ) );
}

// ---- Counts beyond the header's range ----

TEST( ArrayLibrary, ACountPastTheHeadersRangeIsReportedAndChangesNothing )
{
	// A block that claims the largest count: nothing may read its elements, and none of these calls does.
	ZeltoTypedArrayHeader_t full{ 1, 0, 0, INT32_MAX, INT32_MAX, nullptr };
	// full lives on the stack with no element storage, so it must never be copied, read or
	// released by the calls below.
	ArrayValue one = ArrayValue::Ints( { 1 } );
	struct Case
	{
		const char *m_pszFunction;
		const char *m_pszReport;
	} const cases[] = {
		{ "ArrayAppend", "Bad count in ArrayAppend (2147483648)" },
		{ "ArrayInsert", "Bad count in ArrayInsert (2147483648)" },
		{ "ArrayConcatenate", "Bad count in ArrayConcatenate (2147483648)" },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pszFunction );
		testkit::LogCapture log;
		{
			ArrayValue a( ArrayOf( ZVAL_INT ) );
			// a borrows the block without adding a reference, so full keeps its count of 1.
			a.Block() = &full;
			ArrayCall call( c.m_pszFunction );
			call.Array( 0, a );
			const std::string function = c.m_pszFunction;
			if ( function == "ArrayConcatenate" )
				call.Array( 1, one );
			else if ( function == "ArrayInsert" )
				call.Int( 1, 0 ).Value( 2, IntValue( 1 ) );
			else
				call.Value( 1, IntValue( 1 ) );
			call.Run();
			EXPECT_EQ( call.ResultBlock(), &full );
			EXPECT_EQ( full.m_nCount, INT32_MAX );
			EXPECT_EQ( full.m_nChangeCounter, 0 );
			// Taken back before a is destroyed: releasing the last reference would try to free a
			// block that lies on the stack.
			a.Block() = nullptr;
		}
		EXPECT_EQ( full.m_nRefCount, 1u );
		// 2147483648 is INT32_MAX + 1, the count the call would have needed. It appears unwrapped
		// in the report, which shows that the sum was not made in a signed 32-bit int.
		EXPECT_EQ( Reports( log ), c.m_pszReport );
	}
}

} // namespace
