// The timeline's documents: its members and events as the loader reads and writes them, its class defaults, and
// the per-cursor state a saved cursor carries.
#include "graphdef/cells_testing.h"
#include "graphdef/graphdef_documents.h"
#include "testkit.h"
#include "zelto_system/cells/timeline_cell.h"
#include "zelto_system/values/transfer_interfaces.h"

using namespace celltest;

namespace
{

// Writes only the two target members. The connection's m_SourceOutflowName stays out of the
// document, so loading has to cope with its absence.
void AddConnection( TableBuilder table, int nChunk, int nInstruction )
{
	table.Int( "m_nDestChunk", nChunk ).Int( "m_nInstruction", nInstruction );
}

// A timeline of nEvents events: event i waits i + 0.5 seconds (the last has no delay member) and leads to (0, 10 + i).
void WriteTimeline( Document &document, int nEvents )
{
	TableBuilder cell = document.Cell( "CZeltoCell_Timeline" );
	cell.Int( "m_nEditorNodeID", 7 );
	// The array gets its size before the loop, which then fills the elements in place. A count of
	// 0 leaves an empty array and skips the loop.
	Orvane3 *pEvents = cell.Add( "m_TimelineEvents" );
	pEvents->SetArrayCount( nEvents );
	for ( int i = 0; i < nEvents; ++i )
	{
		TableBuilder event( pEvents->GetArrayElement( i ) );
		// With nEvents 3, events 0 and 1 get delays 0.5 and 1.5, and event 2 gets none. A single
		// event would have no delay member at all.
		if ( i + 1 < nEvents )
			event.Add( "m_flTimeFromPrevious" )->SetDouble( i + 0.5 );
		AddConnection( event.Table( "m_EventOutflow" ), 0, 10 + i );
	}
	// The opposite of the class default (true), so a load that skipped this member would show.
	// m_OnCanceled is never written, which leaves its default to be tested.
	cell.Bool( "m_bWaitForChildOutflows", false );
	AddConnection( cell.Table( "m_OnFinished" ), 0, 3 );
}

// Saves the cell into a throwaway document just to read the scratch total its save context has
// added up. A save error is reported as a failure, but the total is still returned.
uint64_t ScratchOfSave( const CZeltoCell_Base *pCell )
{
	Document saved;
	COV3TransferSaveContext context;
	SavePolymorphicCellToOV3( context, saved.Root(), pCell );
	EXPECT_STREQ( context.GetErrorString(), "" );
	return context.GetScratchTotal();
}

} // namespace

TEST_F( CellsTest, TheTimelinesDefaults )
{
	// The whole default table is compared as text, so adding, renaming or reordering a member, or
	// changing its default, means updating these strings too.
	EXPECT_EQ( graphdef_testing::Describe( CZeltoCell_Timeline::GetOV3ClassDefaults().m_pDefaults ),
		"{_class: \"CZeltoCell_Timeline\", m_nEditorNodeID: -1, m_TimelineEvents: [], m_bWaitForChildOutflows: true, "
		"m_OnFinished: {m_SourceOutflowName: \"\", m_nDestChunk: -1, m_nInstruction: -1}, "
		"m_OnCanceled: {m_SourceOutflowName: \"\", m_nDestChunk: -1, m_nInstruction: -1}}" );
	EXPECT_EQ( graphdef_testing::Describe( CZeltoCell_Timeline::TimelineEvent_t::GetOV3ClassDefaults().m_pDefaults ),
		"{m_flTimeFromPrevious: 0, m_EventOutflow: {m_SourceOutflowName: \"\", m_nDestChunk: -1, m_nInstruction: -1}}" );
	EXPECT_EQ( graphdef_testing::Describe( CZeltoCell_Timeline::CursorState_t::GetOV3ClassDefaults().m_pDefaults ),
		"{m_nCurrentWakeIndex: 0, m_flStartTime: 0}" );
}

// The events load in order (a missing delay is 0), the members save in order, and each event adds 80 bytes to the
// scratch a later load of the document takes.
TEST_F( CellsTest, TheTimelinesEventsInDocuments )
{
	Document document;
	WriteTimeline( document, 3 );
	LoadedCell loaded;
	ASSERT_EQ( LoadCell( loaded, document.Root() ), "" );
	const auto &timeline = *static_cast<const CZeltoCell_Timeline *>( loaded.m_pCell );
	ASSERT_EQ( timeline.m_TimelineEvents.Count(), 3 );
	// Halves are exact in a float, so the doubles written to the document can be compared here
	// without a tolerance.
	EXPECT_EQ( timeline.m_TimelineEvents[ 0 ].m_flTimeFromPrevious, 0.5f );
	EXPECT_EQ( timeline.m_TimelineEvents[ 1 ].m_flTimeFromPrevious, 1.5f );
	EXPECT_EQ( timeline.m_TimelineEvents[ 2 ].m_flTimeFromPrevious, 0.0f );
	EXPECT_EQ( timeline.m_TimelineEvents[ 2 ].m_EventOutflow.m_nInstruction, 12 );
	EXPECT_FALSE( timeline.m_bWaitForChildOutflows );
	EXPECT_EQ( timeline.m_OnFinished.m_nInstruction, 3 );
	// The document has no m_OnCanceled, so the outflow keeps its default destination of -1.
	EXPECT_FALSE( timeline.m_OnCanceled.LeadsSomewhere() );

	Document saved;
	ASSERT_EQ( SaveCell( loaded.m_pCell, saved.Root() ), "" );
	// The save writes m_OnCanceled as well, although the loaded document lacked it.
	EXPECT_EQ( MemberNames( *saved.Root() ),
		( std::vector<std::string>{ "_class", "m_nEditorNodeID", "m_TimelineEvents", "m_bWaitForChildOutflows", "m_OnFinished", "m_OnCanceled" } ) );
	Orvane3 *pEvents = saved.Root()->FindMember( N( "m_TimelineEvents" ) );
	ASSERT_TRUE( pEvents && pEvents->IsArray() );
	ASSERT_EQ( pEvents->GetArrayCount(), 3 );
	EXPECT_EQ( MemberNames( *pEvents->GetArrayElement( 0 ) ), ( std::vector<std::string>{ "m_flTimeFromPrevious", "m_EventOutflow" } ) );

	// The same cell without events is the baseline: subtracting its total cancels what both cells
	// share and leaves the events' part, 3 * 80 = 240 bytes.
	Document empty;
	WriteTimeline( empty, 0 );
	LoadedCell none;
	ASSERT_EQ( LoadCell( none, empty.Root() ), "" );
	EXPECT_EQ( ScratchOfSave( loaded.m_pCell ) - ScratchOfSave( none.m_pCell ), 3u * 80u );
}

// A playing cursor's state goes out under its game-time interface and comes back whole; members the document lacks
// read 0.
TEST_F( CellsTest, TheTimelinesCursorStateRoundTrips )
{
	CZeltoCell_Timeline::CursorState_t state;
	state.m_nCurrentWakeIndex = 2;
	state.m_flStartTime.m_Value = 1002.5f;
	Document saved;
	{
		// The helper is built on the context and declared after it, so it is destroyed first; both
		// last until the state is saved.
		COV3TransferSaveContext context;
		CZeltoInterfaceHelpers_Save_NoOp interfaces( context );
		saved.Root()->MakeEmptyTable();
		context.PushNode( saved.Root() );
		state.SaveToOV3( context );
		context.PopNode();
		EXPECT_TRUE( context.IsOk() ) << context.GetErrorString();
	}
	EXPECT_EQ( graphdef_testing::Describe( saved.Root() ), "{m_nCurrentWakeIndex: 2, m_flStartTime: 1002.5}" );

	Document empty;
	empty.Root()->MakeEmptyTable();
	struct Case
	{
		Orvane3 *m_pNode;
		int32_t m_nIndex;
		float m_flStart;
	};
	// The first case reads back the document saved above, so it depends on that save; the second
	// reads a table with no members.
	for ( const Case &test : { Case{ saved.Root(), 2, 1002.5f }, Case{ empty.Root(), 0, 0.0f } } )
	{
		CZeltoCell_Timeline::CursorState_t loaded;
		// Both fields start at 9, a value neither case expects, so a load that left a missing
		// member untouched would fail instead of passing on a leftover 0.
		loaded.m_nCurrentWakeIndex = 9;
		loaded.m_flStartTime.m_Value = 9.0f;
		COV3TransferLoadContext context;
		CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
		context.PushNode( test.m_pNode );
		loaded.LoadFromOV3( context );
		context.PopNode();
		EXPECT_STREQ( context.GetErrorString(), "" );
		EXPECT_EQ( loaded.m_nCurrentWakeIndex, test.m_nIndex );
		EXPECT_EQ( loaded.m_flStartTime.m_Value, test.m_flStart );
	}
}
