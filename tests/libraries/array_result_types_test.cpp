// An array function's result has the full type of its argument a, whatever the type of the register the call site
// writes it to. A result of other elements is converted into the register's type element by element, or refused
// with a report; the register never holds a block of elements it does not know (it would free or copy them as its
// own). Each pair runs on a planned call site and on the generic path (the same call from a chunk the binding was
// not planned for).
#include <string>
#include <vector>

#include "libraries/array_testing.h"
#include "runtime/runtime_testing.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/values/typed_array.h"
#include "zelto_system/values/value_convert.h"

namespace
{

using namespace runtime_testing;
using graphkit::Array;
using graphkit::GraphBuilder;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

struct ResultCase
{
	const char *m_pszName;
	const char *m_pszFunction;     // CZeltoArraylib::<name>
	const char *m_pszArgumentType; // register a
	graphkit::Doc m_Constant;      // a's value (Null: a starts empty)
	const char *m_pszResultType;   // the register the result goes to
	std::vector<std::string> m_Expected; // the result's elements as texts; empty and refused: nothing stored
	bool m_bRefused;               // reported, and the register keeps its (empty) value
};

std::vector<ResultCase> Cases()
{
	const graphkit::Doc ints = Array( { Int( 7 ), Int( 7 ) } );
	const graphkit::Doc texts = Array( { Text( "x" ), Text( "x" ) } );
	return {
		{ "IntsIntoInts", "ArrayShuffle", "ZVAL_ARRAY:ZVAL_INT", ints, "ZVAL_ARRAY:ZVAL_INT", { "7", "7" }, false },
		{ "IntsIntoTexts", "ArrayShuffle", "ZVAL_ARRAY:ZVAL_INT", ints, "ZVAL_ARRAY:ZVAL_STRING", { "7", "7" }, false },
		{ "IntsIntoFloats", "ArrayShuffle", "ZVAL_ARRAY:ZVAL_INT", ints, "ZVAL_ARRAY:ZVAL_FLOAT", { "7", "7" }, false },
		{ "TextsIntoArrays", "ArrayShuffle", "ZVAL_ARRAY:ZVAL_STRING", texts, "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_INT", {}, true },
		{ "TextsIntoArrayOfAny", "ArrayShuffle", "ZVAL_ARRAY:ZVAL_STRING", texts, "ZVAL_ARRAY:ZVAL_UNKNOWN", {}, true },
		{ "TextsIntoVectors", "ArrayShuffle", "ZVAL_ARRAY:ZVAL_STRING", texts, "ZVAL_ARRAY:ZVAL_VEC3", {}, true },
		{ "AnyIntoTexts", "ArraySetCount", "ZVAL_ARRAY:ZVAL_UNKNOWN", graphkit::Null(), "ZVAL_ARRAY:ZVAL_STRING", {}, true },
		{ "AnyIntoVariants", "ArraySetCount", "ZVAL_ARRAY:ZVAL_UNKNOWN", graphkit::Null(), "ZVAL_ARRAY:ZVAL_VARIANT", { "", "" }, false },
		{ "TextsCountedIntoInts", "ArraySetCount", "ZVAL_ARRAY:ZVAL_STRING", texts, "ZVAL_ARRAY:ZVAL_INT", { "0", "0" }, false },
		{ "IntsAppendedIntoTexts", "ArrayAppend", "ZVAL_ARRAY:ZVAL_INT", ints, "ZVAL_ARRAY:ZVAL_STRING", { "7", "7", "2" }, false },
		{ "NestedIntsIntoNestedFloats", "ArrayShuffle", "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_INT", Array( { Array( { Int( 1 ), Int( 2 ) } ) } ),
			"ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_FLOAT", { "[ 1, 2 ]" }, false },
		{ "TextsConcatenatedIntoArrays", "ArrayConcatenate", "ZVAL_ARRAY:ZVAL_STRING", texts, "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_STRING", {}, true },
	};
}

// Chunk 0's and chunk 1's registers, the same in both.
enum : int
{
	R_A,
	R_RESULT,
	R_INT,
};

// Chunks 0 and 1 both: a := the constant, n := 2, result := f( a, n ) (n where f takes it, as nCount or element;
// Concatenate takes a twice), return result. The binding is planned for chunk 0, so chunk 1 reads its map.
GraphBuilder ResultGraph( const ResultCase &c )
{
	GraphBuilder graph;
	const int nConstant = c.m_Constant.m_nKind == graphkit::Doc::NUL ? -1 : graph.AddConstant( c.m_pszArgumentType, c.m_Constant );
	const int nTwo = graph.AddConstant( "ZVAL_INT", Int( 2 ) );
	const std::string function = std::string( "CZeltoArraylib::" ) + c.m_pszFunction;
	std::vector<std::pair<std::string, graphkit::Doc>> inputs = { { "a", Int( R_A ) } };
	if ( function == "CZeltoArraylib::ArraySetCount" )
		inputs.push_back( { "nCount", Int( R_INT ) } );
	else if ( function == "CZeltoArraylib::ArrayAppend" )
		inputs.push_back( { "element", Int( R_INT ) } );
	else if ( function == "CZeltoArraylib::ArrayConcatenate" )
		inputs.push_back( { "b", Int( R_A ) } );
	const graphkit::Doc map = Table( { { "m_Inparams", Table( inputs ) }, { "m_Outparams", Table( { { "retval", Int( R_RESULT ) } } ) } } );
	int nBinding = -1;
	for ( int k = 0; k < 2; ++k )
	{
		graphkit::ChunkBuilder &chunk = graph.AddChunk();
		chunk.AddRegister( c.m_pszArgumentType, "a" );
		chunk.AddRegister( c.m_pszResultType, "result" );
		chunk.AddRegister( "ZVAL_INT", "n" );
		if ( nConstant >= 0 )
			chunk.Add( Code::GET_CONST ).R0( R_A ).Const( nConstant ).Node( 1 );
		chunk.Add( Code::GET_CONST ).R0( R_INT ).Const( nTwo ).Node( 2 );
		if ( nBinding < 0 )
			nBinding = graph.AddInvokeBinding( function.c_str(), -1, 0, chunk.InstructionCount(), map );
		chunk.Add( Code::LIBRARY_INVOKE ).Invoke( nBinding ).Node( 3 );
		chunk.Add( Code::RETURN_VALUE ).R0( R_RESULT ).Node( 4 );
	}
	return graph;
}

// The elements of an array value as texts (texts as they are, everything else converted to text).
std::vector<std::string> ElementTexts( const CZeltoVariant &value )
{
	std::vector<std::string> texts;
	const CZeltoValueFullType &type = value.GetType();
	if ( type.m_nType != ZVAL_ARRAY )
		return { "not an array" };
	const ZeltoTypedArrayHeader_t *pBlock = *static_cast<ZeltoTypedArrayHeader_t *const *>( value.GetDataPointer() );
	const CZeltoValueFullType &elementType = ZeltoTypedArray_GetElementType( type );
	for ( int i = 0; i < ZeltoTypedArray_GetCount( pBlock ); ++i )
	{
		const void *pElement = ZeltoTypedArray_GetElement( pBlock, type, i );
		if ( elementType.m_nType == ZVAL_STRING )
		{
			texts.push_back( static_cast<const CUtlString *>( pElement )->Get() );
			continue;
		}
		CUtlString text;
		ZeltoConvertTypedValue( elementType, pElement, CZeltoValueFullType( ZVAL_STRING ), &text );
		texts.push_back( text.Get() );
	}
	return texts;
}

class ArrayResultTypes : public RuntimeTest, public ::testing::WithParamInterface<std::tuple<int, ResultCase>>
{
protected:
	ArrayResultTypes()
	{
		m_Loader.LinkRegistration();
		m_Loader.EnsureMapsBuilt();
	}
	CZeltoDomainScopeLoader m_Loader{ ZELTO_DOMAIN_SCOPE_TEST };
};

TEST_P( ArrayResultTypes, AResultOfOtherElementsIsConvertedOrRefusedNeverStoredAsItIs )
{
	const auto &[ nChunk, c ] = GetParam();
	TestInstance &instance = Instantiate( ResultGraph( c ) );
	ASSERT_EQ( m_LoadError, "" );
	testkit::LogCapture log;
	CZeltoVariant result;
	CursorPtr pCursor( RunNew( instance, nChunk, 0, &result ) );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	CZeltoValueFullType resultType;
	ASSERT_TRUE( resultType.ParseFromText( c.m_pszResultType ) );
	EXPECT_TRUE( result.GetType() == resultType );
	EXPECT_EQ( ElementTexts( result ), c.m_Expected );
	if ( c.m_bRefused )
		EXPECT_TRUE( log.Contains( "Cannot convert or reinterpret from ZVAL_ARRAY:" ) ) << log.AllText();
	else
		EXPECT_EQ( log.ChannelText( "Zelto" ), "" );
}

INSTANTIATE_TEST_SUITE_P( PlannedAndGeneric, ArrayResultTypes, ::testing::Combine( ::testing::Values( 0, 1 ), ::testing::ValuesIn( Cases() ) ),
	[]( const ::testing::TestParamInfo<std::tuple<int, ResultCase>> &info ) {
		return std::string( std::get<0>( info.param ) == 0 ? "Planned_" : "Generic_" ) + std::get<1>( info.param ).m_pszName;
	} );

} // namespace
