// The wait cell in a loaded graph: a cursor runs into its Wait inflow, waits across frames on its instance's clock
// and goes on after the cell when the frame update resumes it; what it returns then never reaches the result holder
// of the run that made it wait.
#include "support/graph_builder.h"
#include "support/quiet_debugger.h"
#include "system/frame_testing.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/cells/yield_wait_cells.h"

namespace
{

using graphkit::Double;
using graphkit::GraphBuilder;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;
using graphkit::Code;

// An instance over a loaded definition on a stepped clock.
class SteppedInstance : public CBaseZeltoGraphInstance
{
public:
	SteppedInstance( ResourceBinding_t *pBinding, uint32_t nInstanceID )
	{
		m_hDef.AssignBinding( pBinding );
		m_nInstanceID = nInstanceID;
	}
	const char *GetDomainName() const override { return "TestDomain"; }
	void GetTime( float &flTime, ZeltoSymbol_t &clockScope ) const override
	{
		flTime = m_flTime;
		clockScope = ZeltoSymbol_t( "TestClock_ExplicitStepped" );
	}
	float m_flTime = 0.0f;
};

graphkit::Doc Map( std::vector<std::pair<std::string, graphkit::Doc>> inputs )
{
	return Table( { { "m_Inparams", Table( inputs ) }, { "m_InparamsWhichCanBeMoved", Table( {} ) }, { "m_Outparams", Table( {} ) } } );
}

// A debugger that does nothing but run a function before an instruction and one at the end of a run, each once,
// while the run still holds its cursor.
class CallbackDebugger final : public testkit::QuietDebugger
{
public:
	void OnInstruction( CZeltoExecCursor *pCursor, const CZelto_InstructionDebug & ) override
	{
		if ( auto fn = std::exchange( m_OnInstruction, nullptr ) )
			fn( pCursor );
	}
	void OnRunEnd( CZeltoExecCursor *pCursor ) override
	{
		if ( auto fn = std::exchange( m_OnRunEnd, nullptr ) )
			fn( pCursor );
	}

	std::function<void( CZeltoExecCursor * )> m_OnInstruction;
	std::function<void( CZeltoExecCursor * )> m_OnRunEnd;
};

//   I0 d := 2.0, I1 Wait( d ), I2 v := 7, I3 return v; the wait resumes at I2.
GraphBuilder WaitThenReturn()
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int d = chunk.AddRegister( "ZVAL_FLOAT", "d" );
	const int v = chunk.AddRegister( "ZVAL_INT", "v" );
	chunk.Add( Code::GET_CONST ).R0( d ).Const( graph.AddConstant( "ZVAL_FLOAT", Double( 2.0 ) ) ).Node( 1 );
	chunk.Add( Code::CELL_INVOKE ).Invoke( graph.AddInvokeBinding( "CZeltoCell_Inflow_Wait::Wait", 0, 0, 1, Map( { { "flDurationSec", Int( d ) } } ) ) ).Node( 2 );
	chunk.Add( Code::GET_CONST ).R0( v ).Const( graph.AddConstant( "ZVAL_INT", Int( 7 ) ) ).Node( 3 );
	chunk.Add( Code::RETURN_VALUE ).R0( v ).Node( 4 );
	graph.AddCell( Table( { { "_class", Text( "CZeltoCell_Inflow_Wait" ) }, { "m_nEditorNodeID", Int( 2 ) },
		{ "m_WakeResume", Table( { { "m_nDestChunk", Int( 0 ) }, { "m_nInstruction", Int( 2 ) } } ) } } ) );
	return graph;
}

class WaitGraph : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// What a connect does: the module's loader builds its binding maps, the cells' inflows among them.
		CZeltoDomainScopeLoader::GetRegistrationListHead()->EnsureMapsBuilt();
		std::string error;
		ResourceBinding_t *pBinding = m_Kit.LoadResource( WaitThenReturn(), nullptr, &error );
		ASSERT_NE( pBinding, nullptr ) << error;
		m_pInstance = std::make_unique<SteppedInstance>( pBinding, 7 );
		m_Services.m_Instances[ 7 ] = m_pInstance.get();
		m_pInstance->m_flTime = 1.0f;
	}
	void TearDown() override
	{
		if ( m_pInstance )
		{
			while ( !m_pInstance->m_YieldedCursors.IsEmpty() )
				delete m_pInstance->m_YieldedCursors.Tail();
		}
	}
	int32_t RunFrame() { return m_Services.m_Scheduler.RunFrame( ZeltoSymbol_t( "TestClock_ExplicitStepped" ) ); }

	graphkit::GraphKit m_Kit;
	frame_testing::SchedulerServices m_Services;
	CallbackDebugger m_Debugger; // outlives the instance that may point at it
	std::unique_ptr<SteppedInstance> m_pInstance;
};

TEST_F( WaitGraph, ACursorWaitsAcrossFramesAndGoesOnAfterTheCell )
{
	SteppedInstance &instance = *m_pInstance;
	frame_testing::SchedulerServices &services = m_Services;

	CZeltoExecCursor *pCursor = instance.CreateCursor( nullptr );
	ZeltoCursorHandle_t hCursor;
	{
		auto pResult = std::make_unique<CZeltoVariant>();
		ZeltoCursorRunArgs_t args;
		args.m_pResult = pResult.get();
		pCursor->Run( 0, 0, &args );
		ASSERT_TRUE( pCursor->IsYielded() ) << "waiting at the cell";
		hCursor = ZeltoCursorHandle_t::FromCursor( pCursor );
		EXPECT_TRUE( pResult->IsEmpty() ) << "nothing returned yet";
	} // the run's result holder goes; a value returned later must not reach it

	CZeltoCell_Inflow_Wait_DebugInfo_t info;
	const CZeltoCell_BaseYieldingInflow *pCell = pCursor->GetYieldRecord()->m_pYieldingCell;
	ASSERT_NE( pCell, nullptr );
	EXPECT_TRUE( pCell->FillDebugInfo( pCursor, &info ) );
	EXPECT_EQ( info.m_flTimeRemaining, 2.0f );

	const ZeltoSymbol_t scope( "TestClock_ExplicitStepped" );
	instance.m_flTime = 2.5f;
	EXPECT_EQ( services.m_Scheduler.RunFrame( scope ), 0 );
	EXPECT_EQ( hCursor.GetCursor(), pCursor );
	instance.m_flTime = 3.0f;
	EXPECT_EQ( services.m_Scheduler.RunFrame( scope ), 2 ) << "woken, then resumed at I2: it returns 7 and ends";
	EXPECT_EQ( hCursor.GetCursor(), nullptr );
	EXPECT_EQ( instance.m_YieldedCursors.Count(), 0 );
}

// A callback of the run that made the cursor wait (here the debugger's end of the run) updates the frame once the
// wait is due: the wake happens, but the resume waits for a frame update after that run, without keeping the passes
// going; a Resume called from there directly is refused. Either way the run's hold on the cursor stays whole, and the
// cursor goes on later.
TEST_F( WaitGraph, AResumeFromInsideTheCursorsOwnRunWaitsForALaterFrame )
{
	m_pInstance->SetDebugger( &m_Debugger );
	for ( const bool bDirect : { false, true } )
	{
		SCOPED_TRACE( bDirect ? "a direct Resume" : "a frame update" );
		m_pInstance->m_flTime = 1.0f;
		int32_t nNestedWork = -1;
		testkit::LogCapture log;
		m_Debugger.m_OnRunEnd = [ & ]( CZeltoExecCursor *pRunning ) {
			m_pInstance->m_flTime = 3.0f;
			if ( bDirect )
			{
				CZelto_OutflowConnection after;
				after.m_nDestChunk = 0;
				after.m_nInstruction = 2;
				pRunning->Resume( after );
			}
			else
				nNestedWork = RunFrame();
		};
		CZeltoExecCursor *pCursor = m_pInstance->CreateCursor( nullptr );
		pCursor->Run( 0, 0, nullptr );
		ASSERT_TRUE( pCursor->IsYielded() ) << "still waiting once its run is over";
		EXPECT_FALSE( pCursor->HasFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP ) );
		const ZeltoCursorHandle_t hCursor = ZeltoCursorHandle_t::FromCursor( pCursor );
		if ( bDirect )
		{
			EXPECT_NE( log.ChannelText( "Zelto" ).find( "Resume of a cursor whose run is still going is refused" ), std::string::npos ) << log.AllText();
			EXPECT_EQ( RunFrame(), 2 ) << "its wait came due: woken, then resumed";
		}
		else
		{
			EXPECT_EQ( nNestedWork, 1 ) << "the wake alone";
			EXPECT_TRUE( pCursor->GetYieldRecord()->m_bResumePending );
			EXPECT_EQ( log.ChannelText( "Zelto" ).find( "passes" ), std::string::npos ) << log.AllText();
			EXPECT_EQ( RunFrame(), 1 ) << "the resume held back";
		}
		EXPECT_EQ( hCursor.GetCursor(), nullptr ) << "resumed, it returned and ended";
		EXPECT_EQ( m_pInstance->m_YieldedCursors.Count(), 0 );
	}
	m_pInstance->SetDebugger( nullptr );
}

// A run of the cursor asked for from inside its own run (here before its first instruction) is refused: the run
// that holds it goes on as if nothing had been asked, into the wait.
TEST_F( WaitGraph, ARunOfTheCursorFromInsideItsOwnRunIsRefused )
{
	m_pInstance->SetDebugger( &m_Debugger );
	testkit::LogCapture log;
	m_Debugger.m_OnInstruction = []( CZeltoExecCursor *pRunning ) { pRunning->Run( 0, 0, nullptr ); };
	CZeltoExecCursor *pCursor = m_pInstance->CreateCursor( nullptr );
	pCursor->Run( 0, 0, nullptr );
	EXPECT_NE( log.ChannelText( "Zelto" ).find( "Run of a cursor whose run is still going is refused" ), std::string::npos ) << log.AllText();
	ASSERT_TRUE( pCursor->IsYielded() );
	EXPECT_EQ( pCursor->GetActiveFrame().GetInstructionIndex(), 1 ) << "waiting at the cell";
	EXPECT_FALSE( pCursor->HasFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP ) );
	m_pInstance->SetDebugger( nullptr );
	m_pInstance->m_flTime = 3.0f;
	EXPECT_EQ( RunFrame(), 2 );
	EXPECT_EQ( m_pInstance->m_YieldedCursors.Count(), 0 );
}

} // namespace
