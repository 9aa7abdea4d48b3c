// The array functions that grow an array stop at the value limit: a call whose result would pass it is reported,
// changes nothing and ends the run failed. The limit is lowered through the test seam so that the checks run at and
// just past it; only a refusal is tried at the production limit of 256 MiB (nothing is allocated for it).
#include <string>
#include <vector>

#include "libraries/array_testing.h"
#include "runtime/runtime_testing.h"
#include "testkit.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/values/value_limits.h"

namespace
{

using namespace array_testing;
using namespace runtime_testing;
using graphkit::GraphBuilder;
using graphkit::Int;
using graphkit::Table;

struct ScopedValueLimit
{
	explicit ScopedValueLimit( uint64_t nBytes ) { ZeltoSetValueByteLimitForTests( nBytes ); }
	~ScopedValueLimit() { ZeltoSetValueByteLimitForTests( 0 ); }
};

std::string Reports( const testkit::LogCapture &log )
{
	std::string text;
	for ( const testkit::CapturedRecord &record : log.OnChannel( "Zelto" ) )
	{
		if ( record.m_Text != "\n" )
			text += ( text.empty() ? "" : " | " ) + record.m_Text;
	}
	return text;
}

ArrayValue IntsUpTo( int32_t n )
{
	ArrayValue array( ArrayOf( ZVAL_INT ) );
	for ( int32_t k = 1; k <= n; ++k )
		array.Append( &k );
	return array;
}

// With a limit of 64 bytes, 16 ints fit and 17 do not.
TEST( ArrayLibraryLimits, GrowthReachesTheLimitAndARefusalChangesNothing )
{
	struct Case
	{
		const char *m_pszFunction;
		int32_t m_nCount;        // elements of a
		int32_t m_nArgument;     // the count for ArraySetCount, the elements of b for ArrayConcatenate
		const char *m_pszReport; // "" when the result fits
	} const cases[] = {
		{ "ArraySetCount", 3, 16, "" },
		{ "ArraySetCount", 3, 17, "ArraySetCount: a value of 68 bytes passes the limit of 64 bytes" },
		{ "ArraySetCount", 16, 2, "" }, // shrinking always fits
		{ "ArrayAppend", 15, 0, "" },
		{ "ArrayAppend", 16, 0, "ArrayAppend: a value of 68 bytes passes the limit of 64 bytes" },
		{ "ArrayInsert", 15, 0, "" },
		{ "ArrayInsert", 16, 0, "ArrayInsert: a value of 68 bytes passes the limit of 64 bytes" },
		{ "ArrayConcatenate", 8, 8, "" },
		{ "ArrayConcatenate", 8, 9, "ArrayConcatenate: a value of 68 bytes passes the limit of 64 bytes" },
	};
	ScopedValueLimit limit( 64 );
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( std::string( c.m_pszFunction ) + " of " + std::to_string( c.m_nCount ) );
		ArrayValue a = IntsUpTo( c.m_nCount );
		ArrayValue b = IntsUpTo( c.m_nArgument );
		const std::vector<int32_t> before = a.Ints();
		ArrayValue result( ArrayOf( ZVAL_INT ) );
		testkit::LogCapture log;
		ArrayCall call( c.m_pszFunction );
		call.Array( 0, a ).ResultInto( result );
		const std::string function = c.m_pszFunction;
		if ( function == "ArraySetCount" )
			call.Int( 1, c.m_nArgument );
		else if ( function == "ArrayAppend" )
			call.Value( 1, IntValue( 99 ) );
		else if ( function == "ArrayInsert" )
			call.Int( 1, 0 ).Value( 2, IntValue( 99 ) );
		else
			call.Array( 1, b );
		call.Run();
		EXPECT_EQ( Reports( log ), c.m_pszReport );
		const int32_t nExpected = function == "ArraySetCount" ? c.m_nArgument : function == "ArrayConcatenate" ? c.m_nCount + c.m_nArgument : c.m_nCount + 1;
		if ( *c.m_pszReport )
			EXPECT_EQ( result.Ints(), before ) << "the result is a as it was";
		else
			EXPECT_EQ( result.Count(), nExpected );
		EXPECT_EQ( a.Ints(), before );
	}
}

TEST( ArrayLibraryLimits, ACountOfTwoBillionVariantsIsRefusedAtTheProductionLimitWithoutAllocating )
{
	EXPECT_EQ( ZeltoGetValueByteLimit(), uint64_t( 256 ) << 20 );
	ArrayValue a( ArrayOf( ZVAL_VARIANT ) );
	ArrayValue result( ArrayOf( ZVAL_VARIANT ) );
	testkit::LogCapture log;
	testkit::AllocatorSpy spy;
	ArrayCall call( "ArraySetCount" );
	call.Array( 0, a ).Int( 1, INT32_MAX ).ResultInto( result );
	call.Run();
	const std::string expected = "ArraySetCount: a value of " +
		std::to_string( uint64_t( INT32_MAX ) * ZeltoGetValueStorageInfo( ZVAL_VARIANT ).m_nSize ) + " bytes passes the limit of 268435456 bytes";
	EXPECT_EQ( Reports( log ), expected );
	EXPECT_EQ( result.Count(), 0 );
	for ( const auto &allocation : spy.Calls() )
		EXPECT_LT( allocation.m_nSize, size_t( 1 ) << 20 ) << "nothing near the count's storage is asked for";
}

// Growing one element at a time doubles the capacity, but never past the limit: 10 ints under a limit of 40 bytes
// take capacities 4, 8 and then 10, not 16.
TEST( ArrayLibraryLimits, DoublingTheCapacityStopsAtTheLimit )
{
	ScopedValueLimit limit( 40 );
	ArrayValue a( ArrayOf( ZVAL_INT ) );
	std::vector<int32_t> capacities;
	for ( int32_t n = 1; n <= 10; ++n )
	{
		ArrayCall call( "ArrayAppend" );
		call.Array( 0, a ).Value( 1, IntValue( n ) ).ResultInto( a ).Movable( 1 );
		call.Run();
		if ( capacities.empty() || capacities.back() != a.Block()->m_nCapacity )
			capacities.push_back( a.Block()->m_nCapacity );
	}
	EXPECT_EQ( capacities, ( std::vector<int32_t>{ 4, 8, 10 } ) );
	EXPECT_EQ( a.Count(), 10 );
}

// A whole run: I0 x := 1, I1 a := ArrayAppend( a, x ), I2 a := ArrayConcatenate( a, a ), I3 jump I2. The doubling
// ends the cursor Failed at the limit, with one report and no infinite-loop report.
class ArrayLimitRun : public RuntimeTest
{
protected:
	ArrayLimitRun()
	{
		m_Loader.LinkRegistration();
		m_Loader.EnsureMapsBuilt();
	}
	CZeltoDomainScopeLoader m_Loader{ ZELTO_DOMAIN_SCOPE_TEST };
};

TEST_F( ArrayLimitRun, ADoublingArrayEndsTheCursorFailed )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int a = chunk.AddRegister( "ZVAL_ARRAY:ZVAL_INT", "a" );
	const int x = chunk.AddRegister( "ZVAL_INT", "x" );
	chunk.Add( Code::GET_CONST ).R0( x ).Const( graph.AddConstant( "ZVAL_INT", Int( 1 ) ) ).Node( 1 );
	const auto map = []( std::vector<std::pair<std::string, graphkit::Doc>> inputs, int r ) {
		return Table( { { "m_Inparams", Table( inputs ) }, { "m_Outparams", Table( { { "retval", Int( r ) } } ) } } );
	};
	chunk.Add( Code::LIBRARY_INVOKE ).Invoke( graph.AddInvokeBinding( "CZeltoArraylib::ArrayAppend", -1, 0, 1, map( { { "a", Int( a ) }, { "element", Int( x ) } }, a ) ) ).Node( 2 );
	chunk.Add( Code::LIBRARY_INVOKE ).Invoke( graph.AddInvokeBinding( "CZeltoArraylib::ArrayConcatenate", -1, 0, 2, map( { { "a", Int( a ) }, { "b", Int( a ) } }, a ) ) ).Node( 3 );
	chunk.Add( Code::JUMP ).Dest( 2 ).Node( 4 );
	TestInstance &instance = Instantiate( graph );
	ASSERT_EQ( m_LoadError, "" );

	ScopedValueLimit limit( 4096 );
	CursorPtr pObserver( instance.CreateCursor( nullptr ) );
	pObserver->Yield( nullptr );
	CursorPtr pCursor( instance.CreateCursor( nullptr ) );
	CZeltoExecCursor::RegisterObserver( *pCursor, *pObserver );
	testkit::LogCapture log;
	pCursor->Run( 0, 0, nullptr );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( m_Services.m_ResultEvents, ( std::vector<std::string>{ std::to_string( pCursor->GetCursorID() ) + "->" +
		std::to_string( pObserver->GetCursorID() ) + ":" + std::to_string( int( ZeltoCursorExecResult_t::Failed ) ) } ) );
	EXPECT_TRUE( log.Contains( "Zelto: ArrayConcatenate: a value of 8192 bytes passes the limit of 4096 bytes" ) ) << log.AllText();
	EXPECT_EQ( log.OnChannel( "Zelto" ).size(), 3u ) << "one report: its text, its link and its line end" << log.AllText();
}

} // namespace
