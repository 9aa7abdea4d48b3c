// The wait cell in a loaded graph: a cursor runs into its Wait inflow, waits across frames on its instance's clock
// and goes on after the cell when the frame update resumes it; what it returns then never reaches the result holder
// of the run that made it wait.
#include "support/graph_builder.h"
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

TEST( WaitGraph, ACursorWaitsAcrossFramesAndGoesOnAfterTheCell )
{
	graphkit::GraphKit kit;
	// What a connect does: the module's loader builds its binding maps, the cells' inflows among them.
	CZeltoDomainScopeLoader::GetRegistrationListHead()->EnsureMapsBuilt();
	std::string error;
	ResourceBinding_t *pBinding = kit.LoadResource( WaitThenReturn(), nullptr, &error );
	ASSERT_NE( pBinding, nullptr ) << error;
	frame_testing::SchedulerServices services;
	SteppedInstance instance( pBinding, 7 );
	services.m_Instances[ 7 ] = &instance;
	instance.m_flTime = 1.0f;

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

} // namespace
