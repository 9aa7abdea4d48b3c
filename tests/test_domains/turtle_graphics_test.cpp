// The turtle-graphics domain driven by loaded graphs: moves, turns, the pen and colours as the segments they draw
// (in the y-down frame: a positive turn goes from +x towards +y), child cursors as fresh turtles, the listener, the
// domain's clock and identity, a Go without a hook, and the domain's records in the module's lists.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kovo0/platform.h"
#include "test_domains/turtle_testing.h"
#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/bindings/domain_descriptor.h"

namespace
{

using namespace turtle_testing;

// Runs short turtle programs through loaded graphs and compares the lines they leave with segments
// worked out by hand. TurtleGraph turns the steps into a graph, Instantiate loads it through the
// fixture's kit and gets an instance from the system, Go runs the hook, and GetLines gives the
// result in drawing order. Lines stay in an instance from one Go to the next, so a test that needs
// a clean list needs a new instance. The registration test at the end makes no instance and reads
// the module's static lists instead.
class TurtleGraphics : public TurtleTest
{
};

TEST_F( TurtleGraphics, StepsDrawTheirSegments )
{
	const Color red{ 255, 0, 0, 255 };
	const Color faint{ 0, 128, 255, 64 };
	// About 7.66 and 6.43, the end of a move of 10 at 40 degrees. A heading of 400 is one full
	// turn more, so it ends at the same point; kTolerance absorbs the rounding between the two
	// angles.
	const float c40 = std::cos( 40.0f * 3.14159265f / 180.0f ) * 10.0f, s40 = std::sin( 40.0f * 3.14159265f / 180.0f ) * 10.0f;
	struct Case
	{
		const char *m_pszName;
		std::vector<Step> m_Steps;
		std::vector<Segment> m_Expected;
	};
	// Expected segments are matched by count and order. In the pen case the first 5 go undrawn, so
	// the single segment starts at x = 5. In the square the headings 0, 90, 180 and 270 end at
	// (10, 0), (10, 10), (0, 10) and back at (0, 0).
	const Case cases[] = {
		{ "a fresh turtle draws white along +x", { { "Move", 10 } }, { { 0, 0, 10, 0, kWhite } } },
		{ "a positive turn goes towards +y (down on screen)", { { "Turn", 90 }, { "Move", 10 } }, { { 0, 0, 0, 10, kWhite } } },
		{ "a negative turn goes towards -y", { { "Turn", -90 }, { "Move", 10 } }, { { 0, 0, 0, -10, kWhite } } },
		{ "a negative distance moves backwards", { { "Move", -4 } }, { { 0, 0, -4, 0, kWhite } } },
		{ "a zero move draws a segment of length 0", { { "Move", 3 }, { "Move", 0 } }, { { 0, 0, 3, 0, kWhite }, { 3, 0, 3, 0, kWhite } } },
		{ "the pen up moves without drawing", { { "PenUp" }, { "Move", 5 }, { "PenDown" }, { "Move", 5 } }, { { 5, 0, 10, 0, kWhite } } },
		{ "a colour changes later segments only",
			{ { "Move", 1 }, { "SetColor", 0, { 255, 0, 0, 255 } }, { "Move", 1 }, { "SetColor", 0, { 0, 128, 255, 64 } }, { "Move", 1 } },
			{ { 0, 0, 1, 0, kWhite }, { 1, 0, 2, 0, red }, { 2, 0, 3, 0, faint } } },
		{ "the heading is not wrapped: 400 draws like 40", { { "Turn", 400 }, { "Move", 10 } }, { { 0, 0, c40, s40, kWhite } } },
		{ "turns add up around a square",
			{ { "Move", 10 }, { "Turn", 90 }, { "Move", 10 }, { "Turn", 90 }, { "Move", 10 }, { "Turn", 90 }, { "Move", 10 } },
			{ { 0, 0, 10, 0, kWhite }, { 10, 0, 10, 10, kWhite }, { 10, 10, 0, 10, kWhite }, { 0, 10, 0, 0, kWhite } } },
	};
	for ( const Case &c : cases )
	{
		// A new instance for each case, because lines left by an earlier case would shift the
		// count and the indices that ExpectSegments checks.
		TurtlePtr pTurtle = Instantiate( TurtleGraph( c.m_Steps ) );
		// A null here ends the whole test, not just this case, so the dereferences below cannot be
		// reached with it.
		ASSERT_NE( pTurtle, nullptr ) << c.m_pszName;
		pTurtle->Go();
		ExpectSegments( *pTurtle->GetLines(), c.m_Expected, c.m_pszName );
	}
}

TEST_F( TurtleGraphics, ChildCursorsStartAsFreshTurtles )
{
	// The parent turns, colours and lifts its pen before each child starts: none of it reaches the children, which
	// start white at the origin facing +x with the pen down; the parent goes on where it was.
	TurtlePtr pTurtle = Instantiate( TurtleGraph( { { "Turn", 90 }, { "SetColor", 0, { 0, 255, 0, 255 } }, { "Move", 10 }, { "PenUp" }, { "Child" },
													  { "Move", 10 }, { "PenDown" }, { "Child" }, { "Move", 5 } },
		{ { "Move", 3 }, { "Turn", 90 }, { "Move", 1 } } ) );
	ASSERT_NE( pTurtle, nullptr );
	pTurtle->Go();
	const Color green{ 0, 255, 0, 255 };
	// The parent draws to (0, 10), moves unseen to (0, 20) and ends at (0, 25). Both children's
	// lines come before that last one, which shows that a launched child runs its steps before the
	// parent goes on.
	ExpectSegments( *pTurtle->GetLines(),
		{ { 0, 0, 0, 10, green }, { 0, 0, 3, 0, kWhite }, { 3, 0, 3, 1, kWhite }, { 0, 0, 3, 0, kWhite }, { 3, 0, 3, 1, kWhite }, { 0, 20, 0, 25, green } },
		"parent and children" );
	// Neither chunk contains a wait, so the parent and both children must have finished within Go.
	EXPECT_TRUE( pTurtle->GetGraphInstance()->m_YieldedCursors.IsEmpty() );
}

// Counts its calls and checks that the newest segment is in the list when it is told.
class CountingListener final : public IZeltoTurtleGraphicsLineListener
{
public:
	// Keeps a reference to the caller's pointer variable, not a copy of the pointer, so that
	// variable must outlive the listener.
	explicit CountingListener( IZeltoGraphInstance_TurtleGraphics *&pTurtle ) : m_pTurtle( pTurtle ) {}
	void OnLineAdded() override
	{
		// Reads the list during the callback itself. If the line were appended after the call, the
		// first count would be 0 and Tail would have no element to return.
		++m_nCalls;
		m_LinesSeen.push_back( m_pTurtle->GetLines()->Count() );
		const ZeltoTurtleGraphicsLine_t &newest = m_pTurtle->GetLines()->Tail();
		m_EndsSeen.push_back( newest.to.x );
	}
	IZeltoGraphInstance_TurtleGraphics *&m_pTurtle;
	int m_nCalls = 0;
	// Filled together with m_EndsSeen, so the same index in both belongs to the same call.
	std::vector<int> m_LinesSeen;
	std::vector<float> m_EndsSeen;
};

TEST_F( TurtleGraphics, TheListenerIsToldOfEachSegmentAfterItIsInTheList )
{
	TurtlePtr pTurtle = Instantiate( TurtleGraph( { { "Move", 2 }, { "PenUp" }, { "Move", 2 }, { "PenDown" }, { "Move", 3 } } ) );
	ASSERT_NE( pTurtle, nullptr );
	// A named pointer is needed because get() returns a temporary, which the constructor's
	// non-const reference cannot bind to. Declared before the listener, it also outlives it.
	IZeltoGraphInstance_TurtleGraphics *pRaw = pTurtle.get();
	CountingListener listener( pRaw );
	pTurtle->SetLineListener( &listener );
	pTurtle->Go();
	EXPECT_EQ( listener.m_nCalls, 2 ) << "a move with the pen up tells nothing";
	EXPECT_EQ( listener.m_LinesSeen, ( std::vector<int>{ 1, 2 } ) );
	// The first move ends at x = 2, the undrawn one at 4, and the last 3 units end at 7. The x
	// alone is enough because this program never turns.
	EXPECT_EQ( listener.m_EndsSeen, ( std::vector<float>{ 2.0f, 7.0f } ) );

	// The second Go still adds its two lines, giving 4 in the list, while the call count stays at
	// 2.
	pTurtle->SetLineListener( nullptr );
	pTurtle->Go();
	EXPECT_EQ( listener.m_nCalls, 2 ) << "removed";
	EXPECT_EQ( pTurtle->GetLines()->Count(), 4 ) << "segments accumulate over runs";
}

TEST_F( TurtleGraphics, GoWithoutTheHookRunsNothing )
{
	// The graph is complete and has a hook cell, but under another name, so this covers a lookup
	// that finds no match rather than a graph that fails to load.
	graphkit::GraphBuilder other( "TurtleGraphics" );
	graphkit::ChunkBuilder &chunk = other.AddChunk();
	chunk.Add( Code::RETURN_VOID ).Node( 1 );
	other.AddCell( Table( { { "_class", Text( "CZeltoCell_Inflow_GraphHook" ) }, { "m_nEditorNodeID", Int( 1 ) }, { "m_EntryChunk", Int( 0 ) },
		{ "m_HookName", Text( "SomethingElse" ) } } ) );
	TurtlePtr pTurtle = Instantiate( other );
	ASSERT_NE( pTurtle, nullptr );
	pTurtle->Go();
	EXPECT_EQ( pTurtle->GetLines()->Count(), 0 );
	// This is the check that tells: the chunk just returns, so the line list would be empty even
	// if the hook had run. A cursor made for it would have moved the ID on from 1.
	EXPECT_EQ( pTurtle->GetGraphInstance()->m_nNextCursorID, 1u ) << "no cursor was made";
}

TEST_F( TurtleGraphics, TheDomainAnswersForItselfAndTheBaseDomainOnItsAutoRunClock )
{
	TurtlePtr pTurtle = Instantiate( TurtleGraph( {} ) );
	ASSERT_NE( pTurtle, nullptr );
	CBaseZeltoGraphInstance &instance = *pTurtle->GetGraphInstance();
	// Goes down from the base instance to the concrete class and up again to the host interface.
	// The two bases may sit at different addresses in the object, so the casts have to land on the
	// pointer the host was given.
	EXPECT_EQ( static_cast<IZeltoGraphInstance_TurtleGraphics *>( static_cast<CZeltoGraphInstance_TurtleGraphics *>( &instance ) ), pTurtle.get() );
	// Letter case does not matter for either name. "Turtle" below is refused although the domain's
	// name starts with it, so a prefix is no match.
	for ( const char *pszName : { "TurtleGraphics", "turtlegraphics", "BaseDomain", "BASEDOMAIN" } )
		EXPECT_TRUE( instance.IsDomainSymbol( ZeltoSymbol_t( pszName ) ) ) << pszName;
	for ( const char *pszName : { "TestDomain", "Turtle" } )
		EXPECT_FALSE( instance.IsDomainSymbol( ZeltoSymbol_t( pszName ) ) ) << pszName;
	EXPECT_STREQ( instance.GetDomainName(), "TurtleGraphics" );
	EXPECT_STREQ( instance.GetDomainSymbol().String(), "TurtleGraphics" );
	EXPECT_EQ( instance.GetScopeIndex(), 0 );

	// The instance's time must fall between two reads of the platform clock. It is a float, whose
	// steps grow with the value (about 0.008 s at 100000 s), so a second of slack on both sides
	// keeps rounding from failing the test.
	const double flBefore = Plat_FloatTime();
	float flTime = 0.0f;
	ZeltoSymbol_t scope;
	instance.GetTime( flTime, scope );
	EXPECT_STREQ( scope.String(), "TestClock_AutoRun" );
	EXPECT_GE( double( flTime ), float( flBefore ) - 1.0 );
	EXPECT_LE( double( flTime ), Plat_FloatTime() + 1.0 );
}

TEST_F( TurtleGraphics, AGraphOfAnotherDomainGetsNoTurtleInstance )
{
	graphkit::GraphBuilder graph( "TestDomain" );
	graph.AddChunk().Add( Code::RETURN_VOID ).Node( 1 );
	ResourceBinding_t *pBinding = m_Kit.LoadResource( graph );
	// The graph itself must load, so that the null below comes from the domain check and not from
	// a bad resource.
	ASSERT_NE( pBinding, nullptr );
	CStrongHandle hDef( pBinding );
	// Calls the system directly because Instantiate reports a null instance as a test failure, and
	// here null is the expected answer.
	EXPECT_EQ( m_Kit.System()->RestoreTurtleGraphicsInstance( hDef, nullptr ), nullptr );
}

} // namespace

namespace
{

// A plain TEST under its own suite name, since googletest does not allow TEST and TEST_F to share
// a suite.
TEST( TurtleGraphicsRegistration, TheDomainItsCursorMethodsAndItsHookAreInTheModulesLists )
{
	const ZeltoDomainDescriptor_t *pDomain = ZeltoFindDomainDescriptor( "turtlegraphics", 0 );
	ASSERT_NE( pDomain, nullptr );
	EXPECT_STREQ( pDomain->m_pszDisplayName, "Turtle Graphics Domain" );
	EXPECT_STREQ( pDomain->m_pszDescription, "A testing-only domain that draws on a 2D canvas with a LOGO-like 'turtle' cursor." );
	EXPECT_STREQ( pDomain->m_pszCursorClass, "CZeltoTurtleGraphicsCursor" );

	// The methods as graphs call them: name, friendly name, the one parameter (if any), flow only.
	const ZeltoFunctionBindingRegistration_t *pCursorTable = nullptr, *pInstanceTable = nullptr;
	// One pass finds both tables. It does not stop at a match, so if a class were listed twice the
	// later entry would be used.
	for ( const ZeltoFunctionBindingRegistration_t *p = ZeltoGetFunctionBindingRegistrations(); p; p = p->m_pNext )
	{
		if ( strcmp( p->m_pszClassName, "CZeltoTurtleGraphicsCursor" ) == 0 )
			pCursorTable = p;
		if ( strcmp( p->m_pszClassName, "CZeltoGraphInstance_TurtleGraphics" ) == 0 )
			pInstanceTable = p;
	}
	ASSERT_NE( pCursorTable, nullptr );
	ASSERT_NE( pInstanceTable, nullptr );
	// Flattening a binding to one line lets a single comparison cover names, parameter types and
	// table order. Turn, for example, becomes its binding name, the quoted friendly name and
	// (flDegrees: ZVAL_FLOAT).
	std::vector<std::string> methods;
	for ( int i = 0; i < pCursorTable->m_nBindingCount; ++i )
	{
		const ZeltoFunctionBinding_t &binding = pCursorTable->m_pBindings[ i ];
		std::string text = std::string( binding.m_pszBindingName ) + " \"" + binding.m_pszFriendlyName + "\" (";
		const ZeltoBindingParamList_t args = binding.m_pfnGetArgs();
		for ( int a = 0; a < args.m_nCount; ++a )
		{
			CBufferStringN<32> type;
			args.m_pParams[ a ].m_Type.GetText( type );
			text += std::string( args.m_pParams[ a ].m_Name.m_pText ) + ": " + type.Get();
			// The empty editor callback, not none.
			EXPECT_EQ( args.m_pParams[ a ].m_pfnAddEditorMetadata, &ZeltoBindingParamMetadata_None ) << text;
		}
		text += ")";
		EXPECT_EQ( binding.m_pfnGetOutputs().m_nCount, 0 ) << text;
		// An exact comparison, so a further flag set beside the flow flag fails too.
		EXPECT_EQ( binding.m_nFlags, ZELTO_BINDING_FLAG_FLOW ) << text;
		methods.push_back( text );
	}
	EXPECT_EQ( methods, ( std::vector<std::string>{ "CZeltoTurtleGraphicsCursor::PenUp \"Pen Up\" ()", "CZeltoTurtleGraphicsCursor::PenDown \"Pen Down\" ()",
							"CZeltoTurtleGraphicsCursor::Turn \"Turn\" (flDegrees: ZVAL_FLOAT)", "CZeltoTurtleGraphicsCursor::Move \"Move\" (flDistance: ZVAL_FLOAT)",
							"CZeltoTurtleGraphicsCursor::SetColor \"Set Color\" (color: ZVAL_COLOR_RGB)" } ) );
	EXPECT_EQ( pCursorTable->m_bDomainClass, 1 );
	// The hook is the signature record of the instance class's node on the cell-class list, not of its binding node.
	EXPECT_EQ( pInstanceTable->m_nBindingCount, 0 );
	EXPECT_EQ( pInstanceTable->m_nSignatureCount, 0 );
	const ZeltoCellClassRegistration_t *pEventNode = nullptr;
	for ( const ZeltoCellClassRegistration_t *p = ZeltoGetCellClassRegistrations(); p; p = p->m_pNext )
	{
		if ( strcmp( p->m_pszClassName, "CZeltoGraphInstance_TurtleGraphics" ) == 0 )
			pEventNode = p;
	}
	ASSERT_NE( pEventNode, nullptr );
	EXPECT_STREQ( pEventNode->m_pszInstanceClassName, "TurtleGraphics" );
	// Has to stop the test on a mismatch, because the lines below index the first signature.
	ASSERT_EQ( pEventNode->m_nSignatureCount, 1 );
	EXPECT_STREQ( pEventNode->m_pSignatures[ 0 ].m_pszBindingName, "CZeltoGraphInstance_TurtleGraphics::Go" );
	EXPECT_STREQ( pEventNode->m_pSignatures[ 0 ].m_pszFriendlyName, "Go" );
	EXPECT_STREQ( pEventNode->m_pSignatures[ 0 ].m_pszDescription, "Called to invoke the graph" );
}

} // namespace
