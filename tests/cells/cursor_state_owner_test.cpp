// A cell reads and writes the per-cursor state of a cursor only while the cursor waits at that very cell: a cursor
// waiting at another cell carries that cell's state, of another type and size.
#include <functional>

#include "graphdef/cells_testing.h"
#include "system/frame_testing.h"
#include "zelto_system/cells/call_external_method_cell.h"
#include "zelto_system/cells/interval_timer_cell.h"
#include "zelto_system/cells/tag_wait_cells.h"
#include "zelto_system/cells/timeline_cell.h"
#include "zelto_system/test_domains/test_wait_cell.h"
#include "zelto_system/test_domains/test_yielding_outflow_cell.h"

namespace
{

using namespace frame_testing;

constexpr uint8_t kForeignByte = 0x5A;

// A waiting cell whose per-cursor state is one byte: anything another cell reads or writes past it is outside the
// block.
class ByteStateCell : public TestWaitCell
{
public:
	void *CreateCursorState() const override { return new uint8_t( kForeignByte ); }
	void DestroyCursorState( void *pState ) const override { delete static_cast<uint8_t *>( pState ); }
};

class CursorStateOwnerTest : public FrameTest
{
protected:
	const uint8_t &ForeignByte( const CZeltoExecCursor *pCursor ) { return *static_cast<const uint8_t *>( pCursor->GetYieldRecord()->m_pCellState ); }
};

// Each cell with per-cursor state, given a cursor that waits at the byte-state cell: saving writes no state of its
// own, loading a document full of its members changes nothing, and the cell's reactions leave the other cell's
// state as it was.
TEST_F( CursorStateOwnerTest, ACellLeavesTheStateOfACursorWaitingElsewhereAlone )
{
	const CZeltoCell_IntervalTimer timer;
	const CZeltoCell_Step_CallExternalMethod externalCall;
	const CZeltoCell_WaitForCursorsWithTag tagWait;
	const CZeltoCell_CursorQueue queue;
	const CZeltoCell_Timeline timeline;
	const CZeltoCell_TestWaitWithCursorState testWait;
	const CZeltoCell_Test_MultiOutflow_WithParams_Yielding yieldingOutflow;
	struct Case
	{
		const char *pszName;
		const CZeltoCell_BaseYieldingInflow *pCell;
		std::function<void( CZeltoExecCursor * )> react; // a reaction that reads the state first, or nothing
	};
	const Case cases[] = {
		{ "interval timer", &timer, []( CZeltoExecCursor * ) {} },
		{ "external method call", &externalCall, []( CZeltoExecCursor * ) {} },
		{ "wait for tag", &tagWait,
			[ & ]( CZeltoExecCursor *pCursor ) { tagWait.OnObservedCursorResult( pCursor, 1, ZeltoCursorExecResult_t::Succeeded ); } },
		{ "cursor queue", &queue, [ & ]( CZeltoExecCursor *pCursor ) { queue.OnObservedCursorResult( pCursor, 1, ZeltoCursorExecResult_t::Succeeded ); } },
		{ "timeline", &timeline, [ & ]( CZeltoExecCursor *pCursor ) { timeline.OnCursorWake( pCursor ); } },
		{ "test wait", &testWait, []( CZeltoExecCursor * ) {} },
		{ "yielding outflow", &yieldingOutflow, []( CZeltoExecCursor * ) {} },
	};

	// Every member each of these states reads, with values unlike their defaults.
	celltest::Document document;
	celltest::TableBuilder( document.Root() )
		.Int( "m_nCurrentWakeIndex", 7 )
		.Bool( "m_bCompleteOnNextWake", true )
		.Text( "m_TagName", "tag" )
		.Bool( "bFailOnCancel", true )
		.Int( "nTestStep", 2 );

	ByteStateCell elsewhere;
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.pszName );
		CZeltoExecCursor *pCursor = Wait( elsewhere );

		celltest::Document saved;
		saved.Root()->MakeEmptyTable();
		COV3TransferSaveContext save;
		save.PushNode( saved.Root() );
		EXPECT_TRUE( c.pCell->SaveCursorState( pCursor, save ) );
		save.PopNode();

		COV3TransferLoadContext load;
		load.PushNode( document.Root() );
		EXPECT_TRUE( c.pCell->LoadCursorState( pCursor, load ) );
		load.PopNode();
		EXPECT_EQ( ForeignByte( pCursor ), kForeignByte );

		c.react( pCursor );
		ASSERT_EQ( pCursor->GetYieldRecord()->m_pYieldingCell, &elsewhere );
		EXPECT_EQ( ForeignByte( pCursor ), kForeignByte );
		EXPECT_FALSE( pCursor->GetYieldRecord()->m_bResumePending );
		delete pCursor;
	}
}

} // namespace
