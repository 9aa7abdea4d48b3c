// Scheduling a resume and resuming: the token a resume takes, its payload, and where a resume that leads nowhere
// goes on.
#include "runtime/runtime_testing.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/runtime/register_transfer.h"

namespace
{

using namespace runtime_testing;
using graphkit::GraphBuilder;
using graphkit::Int;

struct WaitCell final : CZeltoCell_BaseYieldingInflow
{
};

// Records the resumes the runtime asks the system to deliver.
class ResumeServices final : public IZeltoRuntimeServices
{
public:
	explicit ResumeServices( TestServices &inner ) : m_Inner( inner ) { m_pPrevious = ZeltoInstallRuntimeServices( this ); }
	~ResumeServices() { ZeltoInstallRuntimeServices( m_pPrevious ); }
	CBaseZeltoGraphInstance *GetGraphInstanceByID( uint32_t nID ) override { return m_Inner.GetGraphInstanceByID( nID ); }
	void RecordExecutionHistory( CZeltoExecCursor *pCursor, ZeltoInstructionCode_t nCode, int32_t nNodeID ) override
	{
		m_Inner.RecordExecutionHistory( pCursor, nCode, nNodeID );
	}
	const ZeltoBreakpoint_t *FindBreakpoint( const ResourceBinding_t *, int32_t ) override { return nullptr; }
	void OnCursorDestroyed( CZeltoExecCursor *pCursor ) override { m_Inner.OnCursorDestroyed( pCursor ); }
	void QueueCursorResultEvent( int32_t nSubject, const ZeltoCursorHandle_t &hObserver, int32_t nResult ) override
	{
		m_Inner.QueueCursorResultEvent( nSubject, hObserver, nResult );
	}
	void QueueYieldResumeEvent( CZeltoExecCursor *pCursor, const CZelto_OutflowConnection &target ) override
	{
		m_Resumes.push_back( { ZeltoCursorHandle_t::FromCursor( pCursor ), target.m_nDestChunk, target.m_nInstruction } );
	}

	struct Resume_t
	{
		ZeltoCursorHandle_t m_hCursor;
		int32_t m_nChunk, m_nInstruction;
	};
	std::vector<Resume_t> m_Resumes;

private:
	TestServices &m_Inner;
	IZeltoRuntimeServices *m_pPrevious;
};

class CursorResume : public RuntimeTest
{
protected:
	CursorResume() : m_Resumes( m_Services ) {}
	ResumeServices m_Resumes;
	WaitCell m_Cell;
};

// Chunk 0 calls chunk 1, then sets v := 7 and returns it; chunk 1 is where the cursor waits; chunk 2 takes a value.
GraphBuilder CallerAndCallee( int *pnV, int *pnX )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &caller = graph.AddChunk();
	*pnV = caller.AddRegister( "ZVAL_INT", "v" );
	caller.Add( Code::ZELTO_CALL_SYNC ).Chunk( 1 ).Dest( 0 ).CallInfo( graph.AddCallInfo( 1, 99, 0, 0 ) ).Node( 1 );
	caller.Add( Code::GET_CONST ).R0( *pnV ).Const( graph.AddConstant( "ZVAL_INT", Int( 7 ) ) ).Node( 2 );
	caller.Add( Code::RETURN_VALUE ).R0( *pnV ).Node( 3 );
	graph.AddChunk().Add( Code::RETURN_VOID ).Node( 4 );
	graphkit::ChunkBuilder &taker = graph.AddChunk();
	*pnX = taker.AddRegister( "ZVAL_INT", "x" );
	taker.Add( Code::RETURN_VOID ).Node( 5 );
	return graph;
}

// An outflow to instruction 0 of the chunk (-1: nowhere) whose output table, when it has one, sends "value" to the
// register.
CZelto_OutflowConnection OutflowTo( int32_t nChunk, const int *pnValueRegister )
{
	CZelto_OutflowConnection outflow;
	outflow.m_nDestChunk = nChunk;
	outflow.m_nInstruction = nChunk == -1 ? -1 : 0;
	if ( pnValueRegister )
	{
		outflow.m_OutflowRegisterMap.m_Outparams.MakeEmptyTable();
		outflow.m_OutflowRegisterMap.m_Outparams.InsertMember( COV3MemberName::FromText( "value" ) )->SetInt32( *pnValueRegister );
	}
	return outflow;
}

// A payload whose "value" is the int 5.
void SetFive( CZeltoArgumentFrame &payload )
{
	CZeltoVariant five;
	five.SetInt( 5 );
	ASSERT_TRUE( payload.SetArgument( COV3MemberName::FromText( "value" ), 0, five, CZeltoValueFullType( ZVAL_INT ) ) );
}

// A resume that leads nowhere leaves the chunk the cursor waited in and goes on after the call that entered it;
// the cursor then ends, and is deleted, with no run holding it.
TEST_F( CursorResume, AResumeThatLeadsNowhereGoesOnAfterTheCall )
{
	int v = 0, x = 0;
	TestInstance &instance = Instantiate( CallerAndCallee( &v, &x ) );
	CZeltoExecCursor *pCursor = instance.CreateCursor( nullptr );
	pCursor->GetActiveFrame().SetPosition( 0, 0, pCursor->GetDefinitionChunk( 0 ) );
	pCursor->CallChunk( 1, 0, 0 );
	ASSERT_EQ( pCursor->GetCallerFrameCount(), 1 );
	pCursor->Yield( &m_Cell );
	const int32_t nYieldToken = pCursor->GetYieldRecord()->m_nYieldToken;

	pCursor->ScheduleResume( ZeltoCursorExecResult_t::Succeeded, ZeltoGetEmptyOutflowConnection(), nullptr );
	ASSERT_EQ( m_Resumes.m_Resumes.size(), 1u );
	const ZeltoCursorHandle_t hResume = m_Resumes.m_Resumes[ 0 ].m_hCursor;
	EXPECT_GT( hResume.m_nYieldToken, nYieldToken ) << "the resume takes a new token";
	EXPECT_EQ( hResume.GetCursor(), pCursor );
	EXPECT_TRUE( pCursor->GetYieldRecord()->m_bResumePending );

	pCursor->Resume( ZeltoGetEmptyOutflowConnection() );
	EXPECT_EQ( hResume.GetCursor(), nullptr );
	EXPECT_EQ( instance.m_YieldedCursors.Count(), 0 );
	EXPECT_EQ( m_Services.m_History, ( std::vector<std::string>{ "GET_CONST_INLINE_STORAGE@2", "RETURN_VALUE@3" } ) );
}

// A resume with a payload and a destination moves the frame at once and writes the payload into the registers its
// register map names; a Canceled or Failed resume that leads nowhere completes the cursor at once; a cursor that is
// not yielded has nothing to resume.
TEST_F( CursorResume, APayloadLandsAtOnceAndACancelWithoutDestinationCompletes )
{
	int v = 0, x = 0;
	TestInstance &instance = Instantiate( CallerAndCallee( &v, &x ) );
	CZeltoExecCursor *pCursor = instance.CreateCursor( nullptr );
	pCursor->Yield( &m_Cell );
	const CZelto_OutflowConnection target = OutflowTo( 2, &x );
	CZeltoArgumentFrame payload;
	SetFive( payload );
	pCursor->ScheduleResume( ZeltoCursorExecResult_t::Succeeded, target, &payload );
	EXPECT_EQ( pCursor->GetActiveFrame().GetChunkIndex(), 2 );
	EXPECT_EQ( *static_cast<const int32_t *>( pCursor->GetActiveFrame().GetRegisterAddress( x ) ), 5 );
	EXPECT_TRUE( pCursor->IsYielded() ) << "it goes on when the resume is delivered";
	delete pCursor;

	for ( ZeltoCursorExecResult_t nResult : { ZeltoCursorExecResult_t::Canceled, ZeltoCursorExecResult_t::Failed } )
	{
		CZeltoExecCursor *pEnding = instance.CreateCursor( nullptr );
		pEnding->Yield( &m_Cell );
		const ZeltoCursorHandle_t hEnding = ZeltoCursorHandle_t::FromCursor( pEnding );
		const size_t nResumes = m_Resumes.m_Resumes.size();
		pEnding->ScheduleResume( nResult, ZeltoGetEmptyOutflowConnection(), nullptr );
		EXPECT_EQ( hEnding.GetCursor(), nullptr ) << "completed and deleted";
		EXPECT_EQ( m_Resumes.m_Resumes.size(), nResumes ) << "no resume to deliver";
	}

	CursorPtr pRunning( instance.CreateCursor( nullptr ) );
	testkit::LogCapture log;
	pRunning->ScheduleResume( ZeltoCursorExecResult_t::Succeeded, ZeltoGetEmptyOutflowConnection(), nullptr );
	EXPECT_EQ( pRunning->GetState(), ZELTO_CURSOR_RUNNABLE );
	EXPECT_NE( log.ChannelText( "Zelto" ).find( "ScheduleResume on a cursor that is not yielded" ), std::string::npos ) << log.AllText();
}

// The resume at an outflow: with a destination, an output table and a payload the frame moves and the payload lands
// at once; with any of them missing no register is written and the frame stays; either way the cursor takes a new
// token, is marked resuming with Succeeded and its resume is queued with the outflow. A cursor asked to cancel on
// success completes Canceled instead and nothing is queued.
TEST_F( CursorResume, AResumeAtAnOutflowWritesItsPayloadOnlyWhereItLeads )
{
	int v = 0, x = 0;
	TestInstance &instance = Instantiate( CallerAndCallee( &v, &x ) );
	CZeltoArgumentFrame payload;
	SetFive( payload );

	struct Case_t
	{
		const char *m_pszName;
		int32_t m_nDestChunk;
		bool m_bOutputTable, m_bPayload;
		bool m_bLands;
	};
	const Case_t cases[] = {
		{ "destination, table and payload", 2, true, true, true },
		{ "no destination", -1, true, true, false },
		{ "no output table", 2, false, true, false },
		{ "no payload", 2, true, false, false },
	};
	for ( const Case_t &test : cases )
	{
		SCOPED_TRACE( test.m_pszName );
		CZeltoExecCursor *pCursor = instance.CreateCursor( nullptr );
		pCursor->GetActiveFrame().SetPosition( 0, 1, pCursor->GetDefinitionChunk( 0 ) );
		pCursor->Yield( &m_Cell );
		const int32_t nYieldToken = pCursor->GetYieldRecord()->m_nYieldToken;
		const CZelto_OutflowConnection outflow = OutflowTo( test.m_nDestChunk, test.m_bOutputTable ? &x : nullptr );
		const size_t nResumes = m_Resumes.m_Resumes.size();
		ZeltoScheduleResumeAtOutflow( pCursor, outflow, test.m_bPayload ? &payload : nullptr );

		const ZeltoCursorYieldRecord_t *pRecord = pCursor->GetYieldRecord();
		ASSERT_NE( pRecord, nullptr );
		EXPECT_GT( pRecord->m_nYieldToken, nYieldToken );
		EXPECT_TRUE( pRecord->m_bResumePending );
		EXPECT_EQ( pRecord->m_nResumeResult, int32_t( ZeltoCursorExecResult_t::Succeeded ) );
		ASSERT_EQ( m_Resumes.m_Resumes.size(), nResumes + 1 );
		EXPECT_EQ( m_Resumes.m_Resumes.back().m_hCursor.m_nYieldToken, pRecord->m_nYieldToken );
		EXPECT_EQ( m_Resumes.m_Resumes.back().m_nChunk, test.m_nDestChunk );
		EXPECT_EQ( pCursor->GetActiveFrame().GetChunkIndex(), test.m_bLands ? 2 : 0 );
		if ( test.m_bLands )
		{
			EXPECT_EQ( *static_cast<const int32_t *>( pCursor->GetActiveFrame().GetRegisterAddress( x ) ), 5 );
		}
		delete pCursor;
	}

	CZeltoExecCursor *pCanceling = instance.CreateCursor( nullptr );
	pCanceling->Yield( &m_Cell );
	pCanceling->GetYieldRecord()->m_nRequestedCancel = int32_t( ZeltoCursorCancelPriority_t::CancelOnSucceeded );
	CursorPtr pObserver( instance.CreateCursor( nullptr ) );
	pObserver->Yield( &m_Cell );
	CZeltoExecCursor::RegisterObserver( *pCanceling, *pObserver );
	const ZeltoCursorHandle_t hCanceling = ZeltoCursorHandle_t::FromCursor( pCanceling );
	const size_t nResumes = m_Resumes.m_Resumes.size();
	ZeltoScheduleResumeAtOutflow( pCanceling, OutflowTo( 2, &x ), &payload );
	EXPECT_EQ( hCanceling.GetCursor(), nullptr ) << "completed and deleted";
	EXPECT_EQ( m_Resumes.m_Resumes.size(), nResumes );
	EXPECT_EQ( m_Services.m_ResultEvents, ( std::vector<std::string>{ std::to_string( hCanceling.m_nCursorID ) + "->" +
		std::to_string( pObserver->GetCursorID() ) + ":" + std::to_string( int( ZeltoCursorExecResult_t::Canceled ) ) } ) );
}

// A resume point that names no code of the definition (a document made for another version of the graph) fails the
// cursor with a report instead of running anything.
TEST_F( CursorResume, AResumePointOutsideTheCodeFailsTheCursor )
{
	int v = 0, x = 0;
	TestInstance &instance = Instantiate( CallerAndCallee( &v, &x ) );
	CZeltoExecCursor *pCursor = instance.CreateCursor( nullptr );
	pCursor->Yield( &m_Cell );
	CZelto_OutflowConnection nowhere;
	nowhere.m_nDestChunk = 9;
	nowhere.m_nInstruction = 0;
	const ZeltoCursorHandle_t hCursor = ZeltoCursorHandle_t::FromCursor( pCursor );
	testkit::LogCapture log;
	pCursor->Resume( nowhere );
	EXPECT_EQ( hCursor.GetCursor(), nullptr );
	EXPECT_NE( log.ChannelText( "Zelto" ).find( "Cursor position C9:I0 lies outside the graph's code" ), std::string::npos ) << log.AllText();
	EXPECT_TRUE( m_Services.m_History.empty() );
	EXPECT_EQ( m_Services.m_ResultEvents.size(), 0u );
}

// Yielded cursors are found by id, the first of an id in yield order when restored documents repeat one; the next of
// that id stands in when the first stops waiting.
TEST_F( CursorResume, YieldedCursorsAreFoundByIdInYieldOrder )
{
	int v = 0, x = 0;
	TestInstance &instance = Instantiate( CallerAndCallee( &v, &x ) );
	CursorPtr pFirst( instance.CreateCursor( nullptr ) );
	instance.m_nNextCursorID = pFirst->GetCursorID();
	CursorPtr pRepeat( instance.CreateCursor( nullptr ) );
	CursorPtr pOther( instance.CreateCursor( nullptr ) );
	ASSERT_EQ( pRepeat->GetCursorID(), pFirst->GetCursorID() );
	EXPECT_EQ( instance.FindYieldedCursor( pFirst->GetCursorID() ), nullptr );
	pRepeat->Yield( &m_Cell );
	pFirst->Yield( &m_Cell );
	pOther->Yield( &m_Cell );
	EXPECT_EQ( instance.FindYieldedCursor( pFirst->GetCursorID() ), pRepeat.get() ) << "the first of the id to yield";
	EXPECT_EQ( instance.FindYieldedCursor( pOther->GetCursorID() ), pOther.get() );
	pRepeat->Unyield();
	EXPECT_EQ( instance.FindYieldedCursor( pFirst->GetCursorID() ), pFirst.get() );
	pFirst->Unyield();
	EXPECT_EQ( instance.FindYieldedCursor( pFirst->GetCursorID() ), nullptr );
	EXPECT_EQ( instance.m_YieldedCursors.Count(), 1 );
}

} // namespace
