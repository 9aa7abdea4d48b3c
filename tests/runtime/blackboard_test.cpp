// Blackboards: graph code reading and writing another instance's variables through a live view or a read-only copy,
// the reports of references that find nothing or do not fit, and the views themselves (lookups, listeners, the copy's
// layout, its place in the resource's user value and its rebuild after a reload).
#include <string>
#include <utility>
#include <vector>

#include "runtime/blackboard_testing.h"
#include "runtime/runtime_testing.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/runtime/blackboard_view.h"
#include "zelto_system/runtime/read_only_blackboard_view.h"
#include "zelto_system/values/full_type.h"

namespace
{

using namespace runtime_testing;
using blackboard_testing::ShownValue;
using graphkit::Bool;
using graphkit::Double;
using graphkit::GraphBuilder;
using graphkit::Int;

// A blackboard: a test instance that is its own live view.
class BlackboardInstance final : public TestInstance, public CZeltoBlackboardViewFromGraphInstance
{
public:
	BlackboardInstance( ResourceBinding_t *pBinding, uint32_t nInstanceID )
		: TestInstance( pBinding, nInstanceID ), CZeltoBlackboardViewFromGraphInstance( this )
	{
	}
};

// An instance whose domain answers the blackboards it was given, by name, both for references and for listening.
class ReaderInstance final : public CBaseZeltoGraphInstance
{
public:
	const char *GetDomainName() const override { return "TestDomain"; }
	bool IsDomain( const ZeltoSymbol_t &domain, bool bForInit ) const override
	{
		return domain.m_Symbol == GetDomainSymbol().m_Symbol || CBaseZeltoGraphInstance::IsDomain( domain, bForInit );
	}
	IZeltoBlackboardView *FindBlackboardInstance( const ZeltoSymbol_t &name ) override
	{
		for ( const auto &entry : m_Views )
		{
			if ( entry.first.m_Symbol == name.m_Symbol )
				return entry.second;
		}
		return nullptr;
	}
	IZeltoBlackboardView *FindListenedBlackboardInstance( const ZeltoSymbol_t &name ) override { return FindBlackboardInstance( name ); }

	std::vector<std::pair<ZeltoSymbol_t, IZeltoBlackboardView *>> m_Views;
};

class Blackboards : public RuntimeTest
{
protected:
	static constexpr const char *kBoardName = "boards/score.vzelto";

	// The blackboard graph: a public observable int "score" (node 100, default 3), a public text "title" (node
	// 101), a float "hidden" that is not public (node 102), a public float "ratio" that is not observable (node
	// 103) and an array of texts "names" that is not public (node 104).
	static GraphBuilder BoardGraph()
	{
		GraphBuilder graph;
		const int score = graph.AddVariable( "score", "ZVAL_INT", Int( 3 ), 100 );
		graph.SetVariableMember( score, "m_bIsObservable", Bool( true ) );
		graph.SetVariableMember( score, "m_bIsPublicBlackboardVariable", Bool( true ) );
		const int title = graph.AddVariable( "title", "ZVAL_STRING", graphkit::Text( "first" ), 101 );
		graph.SetVariableMember( title, "m_bIsPublicBlackboardVariable", Bool( true ) );
		graph.AddVariable( "hidden", "ZVAL_FLOAT", Double( 0.25 ), 102 );
		const int ratio = graph.AddVariable( "ratio", "ZVAL_FLOAT", Double( 1.5 ), 103 );
		graph.SetVariableMember( ratio, "m_bIsPublicBlackboardVariable", Bool( true ) );
		graph.AddVariable( "names", "ZVAL_ARRAY:ZVAL_STRING", graphkit::Array( {} ), 104 );
		graph.AddChunk().Add( Code::RETURN_VOID );
		return graph;
	}
	BlackboardInstance &MakeBoard( const GraphBuilder &graph = BoardGraph() )
	{
		ResourceBinding_t *pBinding = m_Kit.LoadResource( graph, kBoardName, &m_LoadError );
		EXPECT_NE( pBinding, nullptr ) << m_LoadError;
		m_pBoard = std::make_unique<BlackboardInstance>( pBinding, 50 );
		m_Services.Register( *m_pBoard );
		return *m_pBoard;
	}
	// The name graphs reference the blackboard by.
	std::string BoardName() const { return m_pBoard->GetBlackboardName().String(); }

	// A reader over the graph, answering the views given under the blackboard's name; initialised after they are set.
	ReaderInstance &MakeReader( const GraphBuilder &graph, IZeltoBlackboardView *pView )
	{
		ResourceBinding_t *pBinding = m_Kit.LoadResource( graph, nullptr, &m_LoadError );
		EXPECT_NE( pBinding, nullptr ) << m_LoadError;
		m_Readers.push_back( std::make_unique<ReaderInstance>() );
		ReaderInstance &reader = *m_Readers.back();
		if ( pView )
			reader.m_Views.emplace_back( ZeltoSymbol_t( BoardName().c_str() ), pView );
		CStrongHandle hDef( pBinding );
		EXPECT_TRUE( reader.Init( hDef, nullptr, 60u + uint32_t( m_Readers.size() ) ) );
		m_Services.Register( reader );
		return reader;
	}
	ZeltoCursorState_t RunChunk( CBaseZeltoGraphInstance &instance, int c = 0 )
	{
		CZeltoExecCursor *pCursor = instance.CreateCursor( nullptr );
		pCursor->Run( c, 0, nullptr );
		const ZeltoCursorState_t nState = pCursor->GetState();
		delete pCursor;
		return nState;
	}
	static CZeltoVariant Value( const CBaseZeltoGraphInstance &instance, const char *pszName )
	{
		CZeltoVariant value;
		instance.GetVariableValue( instance.GetGraphDef()->FindVariableByName( pszName ), value );
		return value;
	}

	std::unique_ptr<BlackboardInstance> m_pBoard;
	std::vector<std::unique_ptr<ReaderInstance>> m_Readers;
};

// A reader reads the blackboard's variables (by node id, by name when the id is stale, public or not) into its own
// and writes back; the observable one posts its change as the blackboard's.
TEST_F( Blackboards, GraphCodeReadsAndWritesALiveBlackboard )
{
	BlackboardInstance &board = MakeBoard();
	GraphBuilder graph;
	const int seenScore = graph.AddVariable( "seen_score", "ZVAL_INT", Int( 0 ) );
	const int seenTitle = graph.AddVariable( "seen_title", "ZVAL_STRING", graphkit::Text( "" ) );
	const int seenHidden = graph.AddVariable( "seen_hidden", "ZVAL_FLOAT", Double( 0 ) );
	const std::string name = BoardName();
	const int score = graph.AddBlackboardReference( name.c_str(), 100, "score" );
	const int title = graph.AddBlackboardReference( name.c_str(), 999, "title" ); // the node id changed since
	const int hidden = graph.AddBlackboardReference( name.c_str(), 102, "hidden" );
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int n = chunk.AddRegister( "ZVAL_INT", "n" );
	const int s = chunk.AddRegister( "ZVAL_STRING", "s" );
	const int f = chunk.AddRegister( "ZVAL_FLOAT", "f" );
	chunk.Add( Code::GET_BLACKBOARD_REFERENCE ).R0( n ).BlackboardReference( score ).Node( 1 );
	chunk.Add( Code::SET_VAR ).R0( n ).Var( seenScore ).Node( 2 );
	chunk.Add( Code::GET_CONST ).R0( n ).Const( graph.AddConstant( "ZVAL_INT", Int( 9 ) ) ).Node( 3 );
	chunk.Add( Code::SET_BLACKBOARD_REFERENCE ).R0( n ).BlackboardReference( score ).Node( 4 );
	chunk.Add( Code::GET_BLACKBOARD_REFERENCE ).R0( s ).BlackboardReference( title ).Node( 5 );
	chunk.Add( Code::SET_VAR ).R0( s ).Var( seenTitle ).Node( 6 );
	chunk.Add( Code::GET_CONST ).R0( s ).Const( graph.AddConstant( "ZVAL_STRING", graphkit::Text( "second" ) ) ).Node( 7 );
	chunk.Add( Code::SET_BLACKBOARD_REFERENCE ).R0( s ).BlackboardReference( title ).Node( 8 );
	chunk.Add( Code::GET_BLACKBOARD_REFERENCE ).R0( f ).BlackboardReference( hidden ).Node( 9 );
	chunk.Add( Code::SET_VAR ).R0( f ).Var( seenHidden ).Node( 10 );
	chunk.Add( Code::RETURN_VOID ).Node( 11 );
	ReaderInstance &reader = MakeReader( graph, &board );

	testkit::LogCapture log;
	EXPECT_EQ( RunChunk( reader ), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( log.AllText(), "" );
	EXPECT_TRUE( Value( reader, "seen_score" ).Equals( IntValue( 3 ) ) );
	EXPECT_TRUE( Value( reader, "seen_title" ).Equals( TextValue( "first" ) ) );
	EXPECT_TRUE( Value( reader, "seen_hidden" ).Equals( FloatValue( 0.25f ) ) );
	EXPECT_TRUE( Value( board, "score" ).Equals( IntValue( 9 ) ) );
	EXPECT_TRUE( Value( board, "title" ).Equals( TextValue( "second" ) ) );

	// Only the observable variable posts, as the blackboard's own change.
	ASSERT_EQ( m_Services.m_Changes.size(), 1u );
	const TestServices::Change &change = m_Services.m_Changes[ 0 ];
	EXPECT_EQ( change.m_pInstance, &board );
	EXPECT_EQ( change.m_nVar, board.GetGraphDef()->FindVariableByName( "score" ) );
	EXPECT_EQ( change.m_ClockScope, "DefaultTime" );
	EXPECT_TRUE( change.m_Previous.Equals( IntValue( 3 ) ) );
	EXPECT_TRUE( change.m_Current.Equals( IntValue( 9 ) ) );
	(void)seenScore, (void)seenTitle, (void)seenHidden;
}

// Each failure is reported with the reference and ends only the instruction: the run goes on.
TEST_F( Blackboards, ReferencesThatFindNothingOrDoNotFitAreReported )
{
	MakeBoard();
	const std::string name = BoardName();
	struct Case
	{
		const char *m_pszWhat;
		bool m_bBoardKnown;
		Code m_nCode;
		const char *m_pszRegisterType;
		int m_nNodeID;
		const char *m_pszNodeName;
		std::string m_Report;
	};
	const Case kCases[] = {
		{ "no blackboard", false, Code::GET_BLACKBOARD_REFERENCE, "ZVAL_INT", 100, "score", "Run - Could not find blackboard instance for " + name },
		{ "no blackboard to write", false, Code::SET_BLACKBOARD_REFERENCE, "ZVAL_INT", 100, "score",
			"Run - Could not find blackboard instance for " + name },
		{ "no variable", true, Code::GET_BLACKBOARD_REFERENCE, "ZVAL_INT", 555, "nothing",
			"Run - Could not find blackboard reference " + name + ": 555 (nothing)" },
		{ "no variable to write", true, Code::SET_BLACKBOARD_REFERENCE, "ZVAL_INT", 555, "nothing",
			"Run - Could not find blackboard reference " + name + ": 555 (nothing)" },
		// An int is no float: the value types differ, so nothing converts.
		{ "read into another type", true, Code::GET_BLACKBOARD_REFERENCE, "ZVAL_FLOAT", 100, "score",
			"Run - Blackboard reference " + name + ": 100 (score) type mismatches" },
		{ "write of another type", true, Code::SET_BLACKBOARD_REFERENCE, "ZVAL_FLOAT", 100, "score",
			"Run - Blackboard reference " + name + ": 100 (score) type mismatches" },
		// The register is what is written: an array of any element does not go into an array of texts, although an
		// array of texts could be read into it.
		{ "write of a wider type", true, Code::SET_BLACKBOARD_REFERENCE, "ZVAL_ARRAY:ZVAL_UNKNOWN", 104, "names",
			"Run - Blackboard reference " + name + ": 104 (names) type mismatches" },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_pszWhat );
		m_Services.m_Changes.clear();
		GraphBuilder graph;
		const int after = graph.AddVariable( "after", "ZVAL_INT", Int( 0 ) );
		const int reference = graph.AddBlackboardReference( name.c_str(), c.m_nNodeID, c.m_pszNodeName );
		graphkit::ChunkBuilder &chunk = graph.AddChunk();
		const int r = chunk.AddRegister( c.m_pszRegisterType, "r" );
		const int n = chunk.AddRegister( "ZVAL_INT", "n" );
		chunk.Add( c.m_nCode ).R0( r ).BlackboardReference( reference ).Node( 1 );
		chunk.Add( Code::GET_CONST ).R0( n ).Const( graph.AddConstant( "ZVAL_INT", Int( 1 ) ) ).Node( 2 );
		chunk.Add( Code::SET_VAR ).R0( n ).Var( after ).Node( 3 );
		chunk.Add( Code::RETURN_VOID ).Node( 4 );
		ReaderInstance &reader = MakeReader( graph, c.m_bBoardKnown ? m_pBoard.get() : nullptr );

		testkit::LogCapture log;
		EXPECT_EQ( RunChunk( reader ), ZELTO_CURSOR_COMPLETED );
		EXPECT_TRUE( log.Contains( c.m_Report ) ) << log.AllText();
		EXPECT_TRUE( Value( reader, "after" ).Equals( IntValue( 1 ) ) ) << "the run went on";
		EXPECT_TRUE( Value( *m_pBoard, "score" ).Equals( IntValue( 3 ) ) );
		EXPECT_TRUE( m_Services.m_Changes.empty() );
	}
}

// Through a read-only copy a graph reads the values of the copy (the definition's defaults until a refresh), and
// its writes change nothing and say nothing.
TEST_F( Blackboards, AReadOnlyCopyIsReadButNeverWrittenThrough )
{
	BlackboardInstance &board = MakeBoard();
	board.SetVariable( board.GetGraphDef()->FindVariableByName( "score" ), IntValue( 40 ) );
	CReadOnlyBlackboardView copy;
	copy.BuildLayout( board.GetGraphDefResource() );

	GraphBuilder graph;
	const int seen = graph.AddVariable( "seen", "ZVAL_INT", Int( 0 ) );
	const int score = graph.AddBlackboardReference( BoardName().c_str(), 100, "score" );
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int n = chunk.AddRegister( "ZVAL_INT", "n" );
	chunk.Add( Code::GET_BLACKBOARD_REFERENCE ).R0( n ).BlackboardReference( score ).Node( 1 );
	chunk.Add( Code::SET_VAR ).R0( n ).Var( seen ).Node( 2 );
	chunk.Add( Code::GET_CONST ).R0( n ).Const( graph.AddConstant( "ZVAL_INT", Int( 9 ) ) ).Node( 3 );
	chunk.Add( Code::SET_BLACKBOARD_REFERENCE ).R0( n ).BlackboardReference( score ).Node( 4 );
	chunk.Add( Code::RETURN_VOID ).Node( 5 );
	ReaderInstance &reader = MakeReader( graph, &copy );
	m_Services.m_Changes.clear();

	testkit::LogCapture log;
	EXPECT_EQ( RunChunk( reader ), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( log.AllText(), "" );
	EXPECT_TRUE( Value( reader, "seen" ).Equals( IntValue( 3 ) ) );
	EXPECT_TRUE( ShownValue( copy, 100, "score" ).Equals( IntValue( 3 ) ) );
	EXPECT_TRUE( Value( board, "score" ).Equals( IntValue( 40 ) ) );
	EXPECT_TRUE( m_Services.m_Changes.empty() );
}

// An instance listens to the blackboards its references name, once each, from its initialisation on.
TEST_F( Blackboards, AnInstanceListensToTheBlackboardsItReferences )
{
	BlackboardInstance &board = MakeBoard();
	GraphBuilder graph;
	graph.AddBlackboardReference( BoardName().c_str(), 100, "score" );
	graph.AddBlackboardReference( BoardName().c_str(), 101, "title" );
	graph.AddChunk().Add( Code::RETURN_VOID );
	ReaderInstance &first = MakeReader( graph, &board );
	ReaderInstance &second = MakeReader( graph, &board );
	EXPECT_EQ( board.m_ObservableListeners.Count(), 2 );
	EXPECT_GE( board.m_ObservableListeners.Find( first.GetInstanceID() ), 0 );
	EXPECT_GE( board.m_ObservableListeners.Find( second.GetInstanceID() ), 0 );
}

// The live view's listeners are its instance's: an id is added once, the last entry fills the place of a removed
// one, and an absent id changes nothing.
TEST_F( Blackboards, ALiveViewKeepsEachListenerOnce )
{
	BlackboardInstance &board = MakeBoard();
	IZeltoBlackboardView &view = board;
	for ( uint32_t nID : { 1u, 2u, 1u, 3u, 4u } )
		view.AddListener( nID );
	view.RemoveListener( 9 );
	view.RemoveListener( 2 );
	ASSERT_EQ( board.m_ObservableListeners.Count(), 3 );
	EXPECT_EQ( board.m_ObservableListeners[ 0 ], 1u );
	EXPECT_EQ( board.m_ObservableListeners[ 1 ], 4u );
	EXPECT_EQ( board.m_ObservableListeners[ 2 ], 3u );
	EXPECT_EQ( view.GetOwningGraphInstance(), &board );
}

class ReadOnlyBlackboardViews : public Blackboards
{
};

// The copy holds the public variables only, at the definition's defaults, found by node id or else by name in any
// letter case.
TEST_F( ReadOnlyBlackboardViews, ACopyHoldsThePublicVariablesAtTheirDefaults )
{
	BlackboardInstance &board = MakeBoard();
	board.SetVariable( board.GetGraphDef()->FindVariableByName( "title" ), TextValue( "changed" ) );
	CReadOnlyBlackboardView copy;
	copy.BuildLayout( board.GetGraphDefResource() );

	ASSERT_NE( copy.GetLayout(), nullptr );
	EXPECT_EQ( copy.GetLayout()->Count(), 3 );
	EXPECT_TRUE( ShownValue( copy, 100, nullptr ).Equals( IntValue( 3 ) ) );
	EXPECT_TRUE( ShownValue( copy, 7, "TITLE" ).Equals( TextValue( "first" ) ) );
	EXPECT_TRUE( ShownValue( copy, 103, "" ).Equals( FloatValue( 1.5f ) ) );
	EXPECT_FALSE( copy.FindVariable( 102, "hidden", nullptr, nullptr ) ) << "not public";
	EXPECT_FALSE( copy.FindVariable( 7, nullptr, nullptr, nullptr ) );
	EXPECT_EQ( copy.GetOwningGraphInstance(), nullptr );
	EXPECT_STREQ( copy.GetBlackboardName().String(), BoardName().c_str() );
	for ( int j = 0; j < copy.GetLayout()->Count(); ++j )
		EXPECT_EQ( copy.GetLayout()->m_Offsets[ j ] % 4, 0 ) << j;

	// A definition without public variables gives an empty copy that finds nothing.
	GraphBuilder bare;
	bare.AddVariable( "private", "ZVAL_INT", Int( 1 ), 100 );
	bare.AddChunk().Add( Code::RETURN_VOID );
	ResourceBinding_t *pBare = m_Kit.LoadResource( bare, "boards/bare.vzelto", &m_LoadError );
	ASSERT_NE( pBare, nullptr ) << m_LoadError;
	CReadOnlyBlackboardView empty;
	empty.BuildLayout( CStrongHandle( pBare ) );
	EXPECT_EQ( empty.GetLayout()->Count(), 0 );
	EXPECT_FALSE( empty.FindVariable( 100, "private", nullptr, nullptr ) );

	// Without storage nothing is found.
	copy.ReleaseStorage();
	EXPECT_FALSE( copy.FindVariable( 100, "score", nullptr, nullptr ) );
}

// The copy's listeners keep their order when one goes; each is there once.
TEST_F( ReadOnlyBlackboardViews, ListenersKeepTheirOrder )
{
	CReadOnlyBlackboardView copy;
	for ( uint32_t nID : { 1u, 2u, 1u, 3u, 4u } )
		copy.AddListener( nID );
	copy.RemoveListener( 9 );
	copy.RemoveListener( 2 );
	const CUtlVector<uint32_t> &ids = copy.GetListenerIds();
	ASSERT_EQ( ids.Count(), 3 );
	EXPECT_EQ( ids[ 0 ], 1u );
	EXPECT_EQ( ids[ 1 ], 3u );
	EXPECT_EQ( ids[ 2 ], 4u );
}

// While it has storage the copy is its resource's user value, so a domain finds it by the resource; it gives the
// slot up when it lets its storage go, but never takes a slot another copy holds.
TEST_F( ReadOnlyBlackboardViews, ACopyIsItsResourcesUserValueWhileItHasStorage )
{
	BlackboardInstance &board = MakeBoard();
	IZeltoSystem &system = *ZeltoGetInstalledSystem();
	const CStrongHandle &hResource = board.GetGraphDefResource();
	auto pFirst = std::make_unique<CReadOnlyBlackboardView>();
	pFirst->BuildLayout( hResource );
	EXPECT_EQ( CReadOnlyBlackboardView::FromResourceUserValue( system.GetResourceUserValue( hResource ) ), pFirst.get() );

	CReadOnlyBlackboardView second;
	second.BuildLayout( hResource );
	pFirst.reset();
	EXPECT_EQ( CReadOnlyBlackboardView::FromResourceUserValue( system.GetResourceUserValue( hResource ) ), &second );
	second.ReleaseStorage();
	EXPECT_EQ( system.GetResourceUserValue( hResource ), 0u );
}

// A reload of the blackboard's definition rebuilds the copy: variables still there keep their values (by name), a
// new public variable is found at its default, and one that went is no longer found.
TEST_F( ReadOnlyBlackboardViews, AReloadRebuildsTheCopyKeepingTheValuesByName )
{
	// No instance of the blackboard: a reload does not hand instances over to the new definition yet.
	ResourceBinding_t *pBinding = m_Kit.LoadResource( BoardGraph(), kBoardName, &m_LoadError );
	ASSERT_NE( pBinding, nullptr ) << m_LoadError;
	const CStrongHandle hResource( pBinding );
	CReadOnlyBlackboardView copy;
	copy.BuildLayout( hResource );
	CZeltoValueFullType type;
	void *pScore = nullptr;
	ASSERT_TRUE( copy.FindVariable( 100, "score", &type, &pScore ) );
	*static_cast<int32_t *>( pScore ) = 77;

	GraphBuilder changed;
	const int level = changed.AddVariable( "level", "ZVAL_INT", Int( 12 ), 200 );
	changed.SetVariableMember( level, "m_bIsPublicBlackboardVariable", Bool( true ) );
	const int score = changed.AddVariable( "Score", "ZVAL_INT", Int( 3 ), 110 ); // a new node id, another case
	changed.SetVariableMember( score, "m_bIsPublicBlackboardVariable", Bool( true ) );
	changed.AddChunk().Add( Code::RETURN_VOID );
	std::string error;
	testkit::LogCapture quiet;
	ASSERT_TRUE( m_Kit.Reload( changed, kBoardName, &error ) ) << error;

	EXPECT_TRUE( ShownValue( copy, 110, nullptr ).Equals( IntValue( 77 ) ) );
	EXPECT_TRUE( ShownValue( copy, 200, nullptr ).Equals( IntValue( 12 ) ) );
	EXPECT_FALSE( copy.FindVariable( 101, "title", nullptr, nullptr ) );
	EXPECT_EQ( CReadOnlyBlackboardView::FromResourceUserValue( ZeltoGetInstalledSystem()->GetResourceUserValue( hResource ) ), &copy );
}

} // namespace
