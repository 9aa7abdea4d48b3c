// Turtle graphs written with the test-domain kit and driven through it: a drawing that waits across frames goes on
// where the turtle stood, also when the instance is saved at the wait and restored on a fresh one, and the host's
// document gives the graph the variables the code supplies.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphdef/graphdef_documents.h"
#include "support/test_domain_kit.h"
#include "testkit.h"
#include "test_domains/turtle_testing.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/test_domains/turtle_graphics.h"

namespace
{

using graphdef_testing::CDocument;
using graphkit::Array;
using graphkit::Double;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;
using turtle_testing::ExpectSegments;
using turtle_testing::kWhite;

// Half-transparent red: the alpha travels with the pen too.
const Color kRed{ 255, 0, 0, 128 };

tdkit::Entry &Move( tdkit::Entry &go, int r ) { return go.Call( "CZeltoTurtleGraphicsCursor::Move", { { "flDistance", r } } ); }
tdkit::Entry &Move( tdkit::Entry &go, double flDistance ) { return Move( go, go.Float( flDistance ) ); }
tdkit::Entry &Turn( tdkit::Entry &go, int r ) { return go.Call( "CZeltoTurtleGraphicsCursor::Turn", { { "flDegrees", r } } ); }
tdkit::Entry &Turn( tdkit::Entry &go, double flDegrees ) { return Turn( go, go.Float( flDegrees ) ); }

// Red, one side, a right turn and the pen up, then a wait of no time: in the next frame it moves 4 without drawing
// and draws the last 6 with the pen down again. Every member of the turtle shapes what it draws after the wait.
void DrawAcrossAWait( tdkit::TestGraph &graph )
{
	tdkit::Entry &go = graph.Hook( ZELTO_TURTLE_GRAPHICS_GO_HOOK );
	go.Call( "CZeltoTurtleGraphicsCursor::SetColor", { { "color", go.Const( "ZVAL_COLOR_RGB", Array( { Int( 255 ), Int( 0 ), Int( 0 ), Int( 128 ) } ) ) } } );
	Move( go, 10.0 );
	Turn( go, 90.0 );
	go.Call( "CZeltoTurtleGraphicsCursor::PenUp" );
	go.Wait( 0.0 );
	Move( go, 4.0 );
	go.Call( "CZeltoTurtleGraphicsCursor::PenDown" );
	Move( go, 6.0 );
}

CBaseZeltoGraphInstance &Base( IZeltoGraphInstance_TurtleGraphics &turtle ) { return *turtle.GetGraphInstance(); }

// A drawing saved at its wait; the instance goes before its document is restored on a fresh one (which takes its
// id).
void SaveAtTheWait( tdkit::TestDomainKit &kit, tdkit::TestGraph &graph, CDocument &document )
{
	IZeltoGraphInstance_TurtleGraphics &saved = kit.CreateTurtle( graph );
	saved.Go();
	tdkit::SaveInstance( Base( saved ), document );
	kit.Destroy( saved );
}

// The document of the one cursor a saved instance holds.
Orvane3 *SavedCursor( CDocument &document )
{
	Orvane3 *pCursors = document.Root()->FindMember( COV3MemberName::FromText( "cursors" ) );
	return pCursors && pCursors->GetArrayCount() == 1 ? pCursors->GetArrayElement( 0 ) : &Orvane3::GlobalNull;
}

TEST( TurtleGraph, ADrawingThatWaitsGoesOnInTheFrameItWakesIn )
{
	tdkit::TestGraph graph( "TurtleGraphics" );
	DrawAcrossAWait( graph );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TurtleGraphics &turtle = kit.CreateTurtle( graph );
	turtle.Go();
	ExpectSegments( *turtle.GetLines(), { { 0, 0, 10, 0, kRed } }, "before the frame" );
	EXPECT_EQ( Base( turtle ).m_YieldedCursors.Count(), 1 );
	kit.AutoFrames( 1 );
	ExpectSegments( *turtle.GetLines(), { { 0, 0, 10, 0, kRed }, { 10, 4, 10, 10, kRed } }, "after the frame" );
	EXPECT_TRUE( Base( turtle ).m_YieldedCursors.IsEmpty() );
}

TEST( TurtleGraph, ATurtleSavedMidDrawingGoesOnWhereItStoodWhenRestored )
{
	tdkit::TestGraph graph( "TurtleGraphics" );
	DrawAcrossAWait( graph );
	tdkit::TestDomainKit kit;

	// The uninterrupted drawing: what it draws after the wait is what the restored turtle must draw.
	IZeltoGraphInstance_TurtleGraphics &original = kit.CreateTurtle( graph );
	original.Go();
	const int nBeforeSave = original.GetLines()->Count();
	kit.AutoFrames( 1 );
	ASSERT_EQ( original.GetLines()->Count(), nBeforeSave + 1 );
	const ZeltoTurtleGraphicsLine_t expected = original.GetLines()->Tail();
	kit.Destroy( original );

	CDocument document;
	SaveAtTheWait( kit, graph, document );

	std::unique_ptr<CZeltoGraphInstance_TurtleGraphics> pRestored( new CZeltoGraphInstance_TurtleGraphics );
	EXPECT_EQ( tdkit::RestoreInstance( *pRestored, document.Root() ), "" );
	ASSERT_TRUE( pRestored->IsInitialized() );
	ASSERT_EQ( pRestored->m_YieldedCursors.Count(), 1 );
	// Saved again before it moves, its cursor gives the same frame and turtle (the wake time moves with the platform
	// clock).
	CDocument again;
	tdkit::SaveInstance( *pRestored, again );
	for ( const char *pszMember : { "active_frame", "turtle" } )
	{
		const COV3MemberName name = COV3MemberName::FromText( pszMember );
		Orvane3 *pSaved = SavedCursor( document )->FindMember( name );
		ASSERT_NE( pSaved, nullptr ) << pszMember << ": " << document.Describe();
		EXPECT_TRUE( pSaved->IsEqual( SavedCursor( again )->FindMember( name ) ) ) << pszMember << ": " << document.Describe() << "\n---\n" << again.Describe();
	}

	// Red, facing +y, the pen up: the next 4 draw nothing and the last 6 go on from (10, 4).
	kit.AutoFrames( 1 );
	ExpectSegments( *pRestored->GetLines(), { { expected.from.x, expected.from.y, expected.to.x, expected.to.y, expected.colour } }, "restored" );
	ExpectSegments( *pRestored->GetLines(), { { 10, 4, 10, 10, kRed } }, "restored" );
}

// A cursor document without the turtle's members (one written before they were kept) restores a fresh turtle.
TEST( TurtleGraph, ASavedCursorWithoutItsTurtleRestoresAFreshOne )
{
	tdkit::TestGraph graph( "TurtleGraphics" );
	DrawAcrossAWait( graph );
	tdkit::TestDomainKit kit;
	CDocument document;
	SaveAtTheWait( kit, graph, document );
	Orvane3 *pTurtle = SavedCursor( document )->FindMember( COV3MemberName::FromText( "turtle" ) );
	ASSERT_NE( pTurtle, nullptr ) << document.Describe();
	pTurtle->SetNull();

	std::unique_ptr<CZeltoGraphInstance_TurtleGraphics> pRestored( new CZeltoGraphInstance_TurtleGraphics );
	EXPECT_EQ( tdkit::RestoreInstance( *pRestored, document.Root() ), "" );
	kit.AutoFrames( 1 );
	ExpectSegments( *pRestored->GetLines(), { { 0, 0, 4, 0, kWhite }, { 4, 0, 10, 0, kWhite } }, "fresh" );
}

// The side comes from a variable whose keys the code supplies: the host's document sets it; a private variable keeps
// its default whatever the document says.
TEST( TurtleGraph, TheHostsDocumentGivesTheVariablesTheCodeSupplies )
{
	tdkit::TestGraph graph( "TurtleGraphics" );
	const int side = graph.Builder().AddVariable( "flSide", "ZVAL_FLOAT", Double( 10.0 ), 900 );
	graph.Builder().SetVariableMember( side, "m_nKeysSource", Text( "CPP" ) );
	const int turn = graph.Builder().AddVariable( "flTurn", "ZVAL_FLOAT", Double( 90.0 ), 901 );
	tdkit::Entry &go = graph.Hook( ZELTO_TURTLE_GRAPHICS_GO_HOOK );
	Move( go, go.Var( side, "ZVAL_FLOAT" ) );
	Turn( go, go.Var( turn, "ZVAL_FLOAT" ) );
	Move( go, go.Var( side, "ZVAL_FLOAT" ) );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TurtleGraphics &defaults = kit.CreateTurtle( graph );
	defaults.Go();
	ExpectSegments( *defaults.GetLines(), { { 0, 0, 10, 0, kWhite }, { 10, 0, 10, 10, kWhite } }, "the defaults" );

	CDocument variables( Table( { { "flSide", Double( 25.0 ) }, { "flTurn", Double( 45.0 ) } } ) );
	IZeltoGraphInstance_TurtleGraphics &given = kit.CreateTurtle( graph, variables.Root() );
	given.Go();
	ExpectSegments( *given.GetLines(), { { 0, 0, 25, 0, kWhite }, { 25, 0, 25, 25, kWhite } }, "from the document" );
}

// The cursor methods resolve in graphs of every domain; a cursor of a test-domain instance is no turtle: each call
// reports its missing target and the method goes on past it.
TEST( TurtleGraph, TheCursorMethodsOfACursorOfAnotherDomainReportTheirMissingTarget )
{
	tdkit::TestGraph graph;
	tdkit::Entry &run = graph.Method( "Run" );
	const int f = run.Float( 10.0 );
	const int color = run.Const( "ZVAL_COLOR_RGB", Array( { Int( 255 ), Int( 0 ), Int( 0 ), Int( 255 ) } ) );
	const struct
	{
		const char *m_pszMethod;
		const char *m_pszArg;
		int m_nRegister;
	} calls[] = {
		{ "CZeltoTurtleGraphicsCursor::Move", "flDistance", f },
		{ "CZeltoTurtleGraphicsCursor::Turn", "flDegrees", f },
		{ "CZeltoTurtleGraphicsCursor::SetColor", "color", color },
		{ "CZeltoTurtleGraphicsCursor::PenUp", nullptr, -1 },
		{ "CZeltoTurtleGraphicsCursor::PenDown", nullptr, -1 },
	};
	for ( const auto &call : calls )
	{
		if ( call.m_pszArg )
			run.Call( call.m_pszMethod, { { call.m_pszArg, call.m_nRegister } } );
		else
			run.Call( call.m_pszMethod );
		run.Trace( call.m_pszMethod );
	}

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	testkit::LogCapture log;
	EXPECT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	std::vector<std::string> traced;
	for ( const auto &call : calls )
	{
		traced.push_back( call.m_pszMethod );
		const std::string report = std::string( "Did not execute '" ) + call.m_pszMethod + "' because the 'Target' object was missing";
		EXPECT_NE( log.ChannelText( "Zelto" ).find( report ), std::string::npos ) << call.m_pszMethod << "\n" << log.AllText();
	}
	EXPECT_TRUE( tdkit::TraceIs( td, traced ) );
}

} // namespace
