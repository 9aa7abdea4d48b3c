// A text a graph makes grows at most to the value limit: the ADD_STRING that would pass it is refused, reported once,
// and the cursor ends Failed there, whether the run loop runs it in a stretch of straight code, one instruction at a
// time, or under a debugger. (The limit is lowered through the test seam; the production limit is 256 MiB.)
#include <string>

#include "runtime/runtime_testing.h"
#include "zelto_system/values/value_limits.h"

namespace
{

using namespace runtime_testing;
using graphkit::GraphBuilder;
using graphkit::Text;

// Sets the value limit for a test and puts the production limit back after it.
struct ScopedValueLimit
{
	explicit ScopedValueLimit( uint64_t nBytes ) { ZeltoSetValueByteLimitForTests( nBytes ); }
	~ScopedValueLimit() { ZeltoSetValueByteLimitForTests( 0 ); }
};

enum RunMode
{
	STRAIGHT_CODE,      // services that record no history without a debugger: straight code runs as one stretch
	ONE_AT_A_TIME,      // services that record every instruction
	UNDER_A_DEBUGGER,
};

class ValueLimitRun : public RuntimeTest, public ::testing::WithParamInterface<RunMode>
{
protected:
	// Runs a new cursor from chunk 0 in the parameter's mode and returns the result its observer heard, "" for none.
	std::string Run( TestInstance &instance, CZeltoVariant *pResult = nullptr )
	{
		m_Services.m_bHistoryWithoutDebugger = GetParam() != STRAIGHT_CODE;
		if ( GetParam() == UNDER_A_DEBUGGER )
			instance.m_pDebugger = &m_Debugger;
		CursorPtr pObserver( instance.CreateCursor( nullptr ) );
		pObserver->Yield( nullptr );
		CursorPtr pCursor( instance.CreateCursor( nullptr ) );
		CZeltoExecCursor::RegisterObserver( *pCursor, *pObserver );
		ZeltoCursorRunArgs_t args;
		args.m_pResult = pResult;
		pCursor->Run( 0, 0, &args );
		EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
		instance.m_pDebugger = nullptr;
		const std::string prefix = std::to_string( pCursor->GetCursorID() ) + "->" + std::to_string( pObserver->GetCursorID() ) + ":";
		for ( const std::string &event : m_Services.m_ResultEvents )
		{
			if ( event.rfind( prefix, 0 ) == 0 )
				return event.substr( prefix.size() );
		}
		return "";
	}

	RecordingDebugger m_Debugger;
};

const std::string kFailed = std::to_string( int( ZeltoCursorExecResult_t::Failed ) );

//   I0 s := "ab", I1 to I5 s := s + s (2, 4, ..., 64 characters), I6 return s
TEST_P( ValueLimitRun, ATextReachesTheLimitAndNoFurther )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int s = chunk.AddRegister( "ZVAL_STRING", "s" );
	chunk.Add( Code::GET_CONST ).R0( s ).Const( graph.AddConstant( "ZVAL_STRING", Text( "ab" ) ) ).Node( 1 );
	for ( int n = 0; n < 5; ++n )
		chunk.Add( Code::ADD_STRING ).R0( s ).R1( s ).R2( s ).Node( 2 + n );
	chunk.Add( Code::RETURN_VALUE ).R0( s ).Node( 9 );
	TestInstance &instance = Instantiate( graph );

	{
		ScopedValueLimit limit( 64 );
		testkit::LogCapture log;
		CZeltoVariant result;
		Run( instance, &result );
		ASSERT_EQ( result.GetValueType(), ZVAL_STRING );
		EXPECT_EQ( static_cast<const CUtlString *>( result.GetDataPointer() )->Length(), 64 );
		EXPECT_EQ( log.ChannelText( "Zelto" ), "" );
	}
	{
		ScopedValueLimit limit( 63 );
		testkit::LogCapture log;
		CZeltoVariant result;
		EXPECT_EQ( Run( instance, &result ), kFailed );
		EXPECT_TRUE( result.IsEmpty() ) << "the return after the refused text is not reached";
		EXPECT_TRUE( log.Contains( "Zelto: ADD_STRING: a value of 64 bytes passes the limit of 63 bytes" ) ) << log.AllText();
		if ( GetParam() == UNDER_A_DEBUGGER )
		{
			EXPECT_EQ( m_Debugger.CallsStartingWith( "error" ),
				std::vector<std::string>{ "error \"ADD_STRING: a value of 64 bytes passes the limit of 63 bytes\"" } );
		}
	}
}

//   I0 s := "ab", I1 s := s + s, I2 jump I1: the doubling loop ends at the limit, with one report and no
//   infinite-loop report.
TEST_P( ValueLimitRun, ADoublingLoopEndsFailedWithOneReport )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int s = chunk.AddRegister( "ZVAL_STRING", "s" );
	chunk.Add( Code::GET_CONST ).R0( s ).Const( graph.AddConstant( "ZVAL_STRING", Text( "ab" ) ) ).Node( 1 );
	chunk.Add( Code::ADD_STRING ).R0( s ).R1( s ).R2( s ).Node( 2 );
	chunk.Add( Code::JUMP ).Dest( 1 ).Node( 3 );
	TestInstance &instance = Instantiate( graph );

	ScopedValueLimit limit( 1 << 20 );
	testkit::LogCapture log;
	EXPECT_EQ( Run( instance ), kFailed );
	int nReports = 0;
	for ( const testkit::CapturedRecord &record : log.OnChannel( "Zelto" ) )
		nReports += record.m_Text.find( "passes the limit" ) != std::string::npos ? 1 : 0;
	EXPECT_EQ( nReports, 1 ) << log.AllText();
	EXPECT_FALSE( log.Contains( "infinite loop" ) );
}

INSTANTIATE_TEST_SUITE_P( RunModes, ValueLimitRun, ::testing::Values( STRAIGHT_CODE, ONE_AT_A_TIME, UNDER_A_DEBUGGER ),
	[]( const ::testing::TestParamInfo<RunMode> &info ) {
		return std::string( info.param == STRAIGHT_CODE ? "StraightCode" : info.param == ONE_AT_A_TIME ? "OneAtATime" : "UnderADebugger" );
	} );

} // namespace
