// The yield and wait cells through their inflows: waits on the instance clock, Immediate Wake, Pause and Resume,
// the aborts, their descriptions, debug info and documents.
#include "graphdef/cells_testing.h"
#include "system/frame_testing.h"
#include "zelto_system/cells/yield_wait_cells.h"
#include "zelto_system/runtime/argument_frame.h"

namespace
{

using namespace frame_testing;

class YieldWaitCells : public FrameTest
{
protected:
	// Runs inflow i of the cell's table for the cursor, as CELL_INVOKE would (the duration as its one argument).
	int32_t Invoke( const ZeltoFunctionBinding_t *pTable, int i, const void *pCell, CZeltoExecCursor *pCursor, float flDuration = 0.0f )
	{
		ZeltoHostInterfaceSet_t hosts;
		BuildHostInterfaceSet( hosts, *static_cast<IZeltoHost_Unknown *>( pCursor ) );
		BuildHostInterfaceSet( hosts, *pCursor->GetGraphInstance() );
		CZeltoArgumentFrame arguments;
		CZeltoVariant duration;
		duration.SetFloat( flDuration );
		arguments.SetArgument( OV3_MEMBER_NAME( "flDurationSec" ), 0, duration, CZeltoValueFullType( ZVAL_FLOAT ) );
		return pTable[ i ].m_pfnInvoke( pCursor->GetGraphInstance(), pCursor, const_cast<void *>( pCell ), &hosts, &arguments, 0, nullptr );
	}
	// A new cursor that enters the wait cell's Wait for the duration.
	CZeltoExecCursor *EnterWait( float flDuration )
	{
		CZeltoExecCursor *pCursor = m_pInstance->CreateCursor( nullptr );
		EXPECT_EQ( Invoke( g_CZeltoCell_Inflow_Wait_Bindings, 0, &m_Wait, pCursor, flDuration ), 0 );
		return pCursor;
	}
	// A running cursor that enters inflow i of the cell's table and so leaves its frame (completes: it has none).
	void EnterFromRunningCursor( const ZeltoFunctionBinding_t *pTable, int i, const void *pCell )
	{
		CursorPtr pCaller( m_pInstance->CreateCursor( nullptr ) );
		EXPECT_EQ( Invoke( pTable, i, pCell, pCaller.get() ), 0 );
		EXPECT_EQ( pCaller->GetState(), ZELTO_CURSOR_COMPLETED ) << "the calling flow does not go on past the cell";
	}
	float TimeRemaining( CZeltoExecCursor *pCursor )
	{
		CZeltoCell_Inflow_Wait_DebugInfo_t info;
		info.m_flTimeRemaining = -1.0f;
		EXPECT_TRUE( m_Wait.FillDebugInfo( pCursor, &info ) );
		return info.m_flTimeRemaining;
	}

	struct CursorDeleter
	{
		void operator()( CZeltoExecCursor *pCursor ) const { delete pCursor; }
	};
	using CursorPtr = std::unique_ptr<CZeltoExecCursor, CursorDeleter>;

	CZeltoCell_Inflow_Wait m_Wait;
	CZeltoCell_Inflow_Yield m_Yield;
	TestWaitCell m_Watcher; // where observers of the cells' cursors wait
};

// A wait ends when the instance clock has gone its length, and the cursor goes on (here: completes Succeeded) in the
// next pass; the debug info tells what is left of it.
TEST_F( YieldWaitCells, AWaitEndsWhenTheClockHasGoneItsLength )
{
	m_pInstance->m_flTime = 10.0f;
	CZeltoExecCursor *pCursor = EnterWait( 2.5f );
	ASSERT_TRUE( pCursor->IsYielded() );
	EXPECT_EQ( pCursor->GetYieldRecord()->m_pYieldingCell, &m_Wait );
	EXPECT_EQ( TimeRemaining( pCursor ), 2.5f );
	m_pInstance->m_flTime = 12.0f;
	EXPECT_EQ( RunFrame(), 0 );
	EXPECT_EQ( TimeRemaining( pCursor ), 0.5f );
	m_pInstance->m_flTime = 13.0f;
	EXPECT_EQ( TimeRemaining( pCursor ), 0.0f ) << "due: nothing left";
	const ZeltoCursorHandle_t hCursor = ZeltoCursorHandle_t::FromCursor( pCursor );
	EXPECT_EQ( RunFrame(), 2 ) << "woken, then resumed";
	EXPECT_EQ( hCursor.GetCursor(), nullptr );

	// A cursor without a wake entry has nothing left either; another record is not filled.
	CZeltoExecCursor *pPaused = m_pInstance->CreateCursor( nullptr );
	EXPECT_EQ( Invoke( g_CZeltoCell_Inflow_Yield_Bindings, 0, &m_Yield, pPaused ), 0 );
	EXPECT_EQ( TimeRemaining( pPaused ), 0.0f );
	struct OtherInfo : IZeltoCellDebugInfo
	{
	} other;
	EXPECT_FALSE( m_Wait.FillDebugInfo( pPaused, &other ) );
}

// Immediate Wake lets every waiting cursor go on in the next event pass; their wake entries never fire afterwards.
// Abort after a wait fired but before its resume ran ends the cursor Canceled.
TEST_F( YieldWaitCells, ImmediateWakeReleasesTheWaitingAndAbortEndsThem )
{
	CZeltoExecCursor *pA = EnterWait( 5.0f );
	CZeltoExecCursor *pB = EnterWait( 50.0f );
	const ZeltoCursorHandle_t hA = ZeltoCursorHandle_t::FromCursor( pA );
	EnterFromRunningCursor( g_CZeltoCell_Inflow_Wait_Bindings, 1, &m_Wait );
	ASSERT_TRUE( pA->GetYieldRecord()->m_bResumePending && pB->GetYieldRecord()->m_bResumePending );
	EXPECT_EQ( RunFrame(), 2 ) << "two resumes";
	EXPECT_EQ( hA.GetCursor(), nullptr );
	EXPECT_EQ( m_pInstance->m_YieldedCursors.Count(), 0 );
	m_pInstance->m_flTime = 100.0f;
	EXPECT_EQ( RunFrame(), 0 ) << "their wake entries went with their yields";

	// Fired, not yet resumed: the pending Succeeded resume becomes a Canceled end.
	m_Watcher.m_pLog = &m_Log;
	CZeltoExecCursor *pFired = EnterWait( 0.0f );
	CZeltoExecCursor *pWatcher = Wait( m_Watcher );
	CZeltoExecCursor::RegisterObserver( *pFired, *pWatcher );
	const std::string heard = "observed " + std::to_string( pWatcher->GetCursorID() ) + " <- " + std::to_string( pFired->GetCursorID() ) + ":1";
	EXPECT_EQ( RunPass(), 1 ) << "the wake";
	ASSERT_TRUE( pFired->GetYieldRecord()->m_bResumePending );
	EnterFromRunningCursor( g_CZeltoCell_Inflow_Wait_Bindings, 2, &m_Wait );
	RunFrame();
	EXPECT_EQ( TakeLog(), ( std::vector<std::string>{ heard } ) ) << "Canceled";
	DeleteWaitingCursors();
}

// Pause waits for no time: only Resume lets the paused cursors go on, at the resume point; Abort ends them Canceled.
// Neither touches cursors waiting at another cell.
TEST_F( YieldWaitCells, PausedCursorsGoOnAtResumeOrEndAtAbort )
{
	CZeltoExecCursor *pFirst = m_pInstance->CreateCursor( nullptr );
	CZeltoExecCursor *pSecond = m_pInstance->CreateCursor( nullptr );
	Invoke( g_CZeltoCell_Inflow_Yield_Bindings, 0, &m_Yield, pFirst );
	Invoke( g_CZeltoCell_Inflow_Yield_Bindings, 0, &m_Yield, pSecond );
	const ZeltoCursorHandle_t hWaiting = ZeltoCursorHandle_t::FromCursor( EnterWait( 100.0f ) );
	m_pInstance->m_flTime = 1000.0f;
	EXPECT_EQ( RunFrame(), 2 ) << "only the timed wait wakes by time";
	EXPECT_FALSE( pFirst->GetYieldRecord()->m_bResumePending );
	EXPECT_EQ( hWaiting.GetCursor(), nullptr );

	EnterFromRunningCursor( g_CZeltoCell_Inflow_Yield_Bindings, 1, &m_Yield );
	EXPECT_EQ( RunFrame(), 2 );
	EXPECT_EQ( m_pInstance->m_YieldedCursors.Count(), 0 );

	m_Watcher.m_pLog = &m_Log;
	CZeltoExecCursor *pAborted = m_pInstance->CreateCursor( nullptr );
	Invoke( g_CZeltoCell_Inflow_Yield_Bindings, 0, &m_Yield, pAborted );
	CZeltoExecCursor::RegisterObserver( *pAborted, *Wait( m_Watcher ) );
	const ZeltoCursorHandle_t hAborted = ZeltoCursorHandle_t::FromCursor( pAborted );
	EnterFromRunningCursor( g_CZeltoCell_Inflow_Yield_Bindings, 2, &m_Yield );
	EXPECT_EQ( hAborted.GetCursor(), nullptr ) << "canceled at once";
	RunFrame();
	ASSERT_EQ( m_Log.size(), 1u );
	EXPECT_EQ( m_Log[ 0 ].substr( m_Log[ 0 ].size() - 2 ), ":1" );
	DeleteWaitingCursors();
}

// Every inflow without its cell object does nothing and answers -2.
TEST_F( YieldWaitCells, InflowsWithoutTheCellDoNothing )
{
	CursorPtr pCursor( m_pInstance->CreateCursor( nullptr ) );
	for ( const ZeltoFunctionBinding_t *pTable : { g_CZeltoCell_Inflow_Yield_Bindings, g_CZeltoCell_Inflow_Wait_Bindings } )
	{
		for ( int i = 0; i < 3; ++i )
			EXPECT_EQ( Invoke( pTable, i, nullptr, pCursor.get() ), -2 ) << pTable[ i ].m_pszBindingName;
	}
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_RUNNABLE );
}

// The descriptions name where the cursors go on.
TEST_F( YieldWaitCells, DescriptionsNameTheResumePoint )
{
	CBufferString text;
	m_Wait.Describe( nullptr, text );
	EXPECT_STREQ( text.Get(), "Wait, Resume=Terminate()" );
	m_Wait.m_WakeResume.m_nDestChunk = 2;
	m_Wait.m_WakeResume.m_nInstruction = 5;
	m_Wait.Describe( nullptr, text );
	EXPECT_STREQ( text.Get(), "Wait, Resume=JumpOrLeap( C2:I5 )" );
	m_Yield.Describe( nullptr, text );
	EXPECT_STREQ( text.Get(), "Yield, Resume=Terminate()" );
}

} // namespace

// Documents: each cell's defaults are its class node with the base member and a resume point that leads nowhere;
// the wait cell publishes its editor texts beside its defaults.
using YieldWaitDocuments = celltest::CellsTest;

TEST_F( YieldWaitDocuments, YieldAndWaitCellsHaveTheirDefaultsAndEditorTexts )
{
	const Orvane3 *pDefaults = CZeltoCell_Inflow_Wait::GetOV3ClassDefaults().m_pDefaults;
	ASSERT_TRUE( pDefaults && pDefaults->IsTable() );
	EXPECT_EQ( celltest::MemberNames( *pDefaults ), ( std::vector<std::string>{ "_class", "m_nEditorNodeID", "m_WakeResume" } ) );
	EXPECT_STREQ( pDefaults->FindMember( celltest::N( "_class" ) )->GetString(), "CZeltoCell_Inflow_Wait" );
	const Orvane3 *pResume = pDefaults->FindMember( celltest::N( "m_WakeResume" ) );
	ASSERT_TRUE( pResume && pResume->IsTable() );
	EXPECT_EQ( pResume->FindMember( celltest::N( "m_nDestChunk" ) )->GetInt(), -1 );
	EXPECT_EQ( celltest::MemberNames( *CZeltoCell_Inflow_Yield::GetOV3ClassDefaults().m_pDefaults ),
		( std::vector<std::string>{ "_class", "m_nEditorNodeID", "m_UnyieldResume" } ) );

	const SchemaClassInfo_t *pWait = g_SchemaClass_CZeltoCell_Inflow_Wait.m_pBinding;
	ASSERT_NE( pWait, nullptr );
	std::vector<std::string> keys;
	for ( int i = 0; i < pWait->m_nMetadataCount; ++i )
		keys.push_back( pWait->m_pMetadata[ i ].m_pszName );
	EXPECT_EQ( keys, ( std::vector<std::string>{ "MGetOV3ClassDefaults", "MPropertyFriendlyName", "MPropertyDescription", "MZeltoEditorHeaderIcon",
						 "MZeltoEditorCanvasItemSpecOV3" } ) );
	EXPECT_STREQ( *static_cast<const char *const *>( pWait->m_pMetadata[ 1 ].m_pValue ), "Wait" );
	EXPECT_EQ( g_SchemaClass_CZeltoCell_Inflow_Yield.m_pBinding->m_nMetadataCount, 1 );

	// A wait cell read from its table resumes where the table says.
	celltest::Document document;
	document.Cell( "CZeltoCell_Inflow_Wait" ).Int( "m_nEditorNodeID", 31 ).Table( "m_WakeResume" ).Int( "m_nDestChunk", 2 ).Int( "m_nInstruction", 5 );
	celltest::LoadedCell cell;
	EXPECT_EQ( celltest::LoadCell( cell, document.Root() ), "" );
	ASSERT_NE( cell.m_pCell, nullptr );
	EXPECT_STREQ( cell->GetClassName(), "CZeltoCell_Inflow_Wait" );
	EXPECT_EQ( static_cast<CZeltoCell_Inflow_Wait *>( cell.m_pCell )->m_WakeResume.m_nInstruction, 5 );
}
