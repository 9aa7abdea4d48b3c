// The system's blackboard registry: sources found by name in any letter case, their read-only copies as the
// resources' user values, a second registration of a name, clearing, and refreshes that copy the observable values.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/blackboard_testing.h"
#include "support/graph_builder.h"
#include "testkit.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/blackboard_view.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/read_only_blackboard_view.h"
#include "zelto_system/system/system_events.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/typed_value.h"
#include "zelto_system/values/variant.h"

namespace
{

using blackboard_testing::ShownValue;
using graphkit::Bool;
using graphkit::Code;
using graphkit::Double;
using graphkit::GraphBuilder;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

CZeltoVariant IntValue( int32_t n )
{
	CZeltoVariant value;
	value.SetInt( n );
	return value;
}

CZeltoVariant FloatValue( float fl )
{
	CZeltoVariant value;
	value.SetFloat( fl );
	return value;
}

// A blackboard of the base domain: an instance that is its own live view.
class BoardInstance final : public CBaseZeltoGraphInstance, public CZeltoBlackboardViewFromGraphInstance
{
public:
	BoardInstance() : CZeltoBlackboardViewFromGraphInstance( this ) {}
	const char *GetDomainName() const override { return "BaseDomain"; }
};

// A source that shows a resource but has no instance behind it.
class DetachedSource final : public IZeltoBlackboardView
{
public:
	explicit DetachedSource( const CStrongHandle &hResource ) : m_hResource( hResource ) {}
	bool FindVariable( uint32_t, const char *, CZeltoValueFullType *, void ** ) override { return false; }
	const CStrongHandle &GetGraphDefResource() override { return m_hResource; }
	ZeltoSymbol_t GetBlackboardName() override { return ZeltoGetBlackboardNameOfResource( m_hResource ); }
	void AddListener( uint32_t ) override {}
	void RemoveListener( uint32_t ) override {}
	void RefreshFromSource() override {}
	CBaseZeltoGraphInstance *GetOwningGraphInstance() override { return nullptr; }

private:
	CStrongHandle m_hResource;
};

// An instance of the base domain that finds blackboards in the system's registry: the live sources, or, for
// listening when it is told to, their read-only copies.
class ReaderInstance final : public CBaseZeltoGraphInstance
{
public:
	explicit ReaderInstance( bool bListensToCopies ) : m_bListensToCopies( bListensToCopies ) {}
	const char *GetDomainName() const override { return "BaseDomain"; }
	IZeltoBlackboardView *FindBlackboardInstance( const ZeltoSymbol_t &name ) override { return g_pZeltoSystem->FindBlackboard( name ); }
	IZeltoBlackboardView *FindListenedBlackboardInstance( const ZeltoSymbol_t &name ) override
	{
		IZeltoBlackboardView *pSource = FindBlackboardInstance( name );
		if ( !pSource || !m_bListensToCopies )
			return pSource;
		return CReadOnlyBlackboardView::FromResourceUserValue( g_pZeltoSystem->GetResourceUserValue( pSource->GetGraphDefResource() ) );
	}

private:
	bool m_bListensToCopies;
};

class BlackboardRegistry : public ::testing::Test
{
protected:
	~BlackboardRegistry() override { System().ClearBlackboards(); }

	CZeltoSystem &System() { return *m_Kit.System(); }

	// A public observable int "score" (node 100, default 3) and a public float "ratio" that is not observable (node
	// 101, default 1.5).
	static GraphBuilder BoardGraph()
	{
		GraphBuilder graph( "BaseDomain" );
		const int score = graph.AddVariable( "score", "ZVAL_INT", Int( 3 ), 100 );
		graph.SetVariableMember( score, "m_bIsObservable", Bool( true ) );
		graph.SetVariableMember( score, "m_bIsPublicBlackboardVariable", Bool( true ) );
		const int ratio = graph.AddVariable( "ratio", "ZVAL_FLOAT", Double( 1.5 ), 101 );
		graph.SetVariableMember( ratio, "m_bIsPublicBlackboardVariable", Bool( true ) );
		graph.AddChunk().Add( Code::RETURN_VOID );
		return graph;
	}
	BoardInstance &MakeBoard( const char *pszName )
	{
		std::string error;
		ResourceBinding_t *pBinding = m_Kit.LoadResource( BoardGraph(), pszName, &error );
		EXPECT_NE( pBinding, nullptr ) << error;
		m_Boards.push_back( std::make_unique<BoardInstance>() );
		EXPECT_TRUE( m_Boards.back()->Init( CStrongHandle( pBinding ), nullptr, System().AllocateGraphInstanceID() ) );
		return *m_Boards.back();
	}
	void Set( BoardInstance &board, const char *pszVariable, const CZeltoVariant &value )
	{
		board.SetVariable( board.GetGraphDef()->FindVariableByName( pszVariable ), value );
	}
	// The read-only copy that is the resource's user value, or null.
	CReadOnlyBlackboardView *CopyOf( IZeltoBlackboardView &source )
	{
		return CReadOnlyBlackboardView::FromResourceUserValue( System().GetResourceUserValue( source.GetGraphDefResource() ) );
	}

	// A reader whose listener entry (chunk 0) keeps the new and old value of the board's "score" in "heard" and
	// "heard_before", and whose chunk 1 writes 9 into "score" through a blackboard reference.
	ReaderInstance &MakeReader( const std::string &boardName, bool bListensToCopies )
	{
		GraphBuilder graph( "BaseDomain" );
		const int heard = graph.AddVariable( "heard", "ZVAL_INT", Int( 0 ) );
		const int heardBefore = graph.AddVariable( "heard_before", "ZVAL_INT", Int( 0 ) );
		const int score = graph.AddBlackboardReference( boardName.c_str(), 100, "score" );
		graphkit::ChunkBuilder &listen = graph.AddChunk();
		const int current = listen.AddRegister( "ZVAL_INT", "current" ), previous = listen.AddRegister( "ZVAL_INT", "previous" );
		listen.Add( Code::SET_VAR ).R0( current ).Var( heard ).Node( 2 );
		listen.Add( Code::SET_VAR ).R0( previous ).Var( heardBefore ).Node( 3 );
		listen.Add( Code::RETURN_VOID ).Node( 4 );
		graph.AddCell( Table( { { "_class", Text( "CZeltoCell_Inflow_ObservableVariableListener" ) }, { "m_nEditorNodeID", Int( 1 ) },
			{ "m_EntryChunk", Int( 0 ) },
			{ "m_RegisterMap", Table( { { "m_Outparams", Table( { { "current_value", Int( current ) }, { "previous_value", Int( previous ) } } ) } } ) },
			{ "m_nBlackboardReference", Int( score ) } } ) );
		graphkit::ChunkBuilder &write = graph.AddChunk();
		const int n = write.AddRegister( "ZVAL_INT", "n" );
		write.Add( Code::GET_CONST ).R0( n ).Const( graph.AddConstant( "ZVAL_INT", Int( 9 ) ) ).Node( 5 );
		write.Add( Code::SET_BLACKBOARD_REFERENCE ).R0( n ).BlackboardReference( score ).Node( 6 );
		write.Add( Code::RETURN_VOID ).Node( 7 );

		std::string error;
		ResourceBinding_t *pBinding = m_Kit.LoadResource( graph, nullptr, &error );
		EXPECT_NE( pBinding, nullptr ) << error;
		m_Readers.push_back( std::make_unique<ReaderInstance>( bListensToCopies ) );
		EXPECT_TRUE( m_Readers.back()->Init( CStrongHandle( pBinding ), nullptr, System().AllocateGraphInstanceID() ) );
		return *m_Readers.back();
	}
	static CZeltoVariant Value( const CBaseZeltoGraphInstance &instance, const char *pszVariable )
	{
		CZeltoVariant value;
		instance.GetVariableValue( instance.GetGraphDef()->FindVariableByName( pszVariable ), value );
		return value;
	}
	// The listener notices waiting in the event queue.
	std::vector<const ZeltoSystemEventObservableVariableListenerNotify_t *> Notices()
	{
		std::vector<const ZeltoSystemEventObservableVariableListenerNotify_t *> notices;
		const CZeltoFrameScheduler &scheduler = System().GetFrameScheduler();
		for ( int i = 0; i < scheduler.GetEventCount(); ++i )
		{
			if ( auto *pNotice = dynamic_cast<const ZeltoSystemEventObservableVariableListenerNotify_t *>( scheduler.GetEvent( i ) ) )
				notices.push_back( pNotice );
		}
		return notices;
	}
	int32_t RunFrame() { return System().RunFrame( ZeltoSymbol_t( "DefaultTime" ) ); }

	graphkit::GraphKit m_Kit;
	std::vector<std::unique_ptr<BoardInstance>> m_Boards;
	std::vector<std::unique_ptr<ReaderInstance>> m_Readers;
};

// A source is found under its name in any letter case; its copy, the resource's user value, shows the definition's
// defaults whatever the source holds until a refresh.
TEST_F( BlackboardRegistry, ASourceIsFoundByItsNameInAnyLetterCase )
{
	BoardInstance &board = MakeBoard( "boards/score.vzelto" );
	Set( board, "score", IntValue( 8 ) );
	EXPECT_EQ( System().FindBlackboard( ZeltoSymbol_t( "Boards/Score" ) ), nullptr ) << "nothing registered";
	System().RegisterBlackboard( ZeltoSymbol_t( "Boards/Score" ), &board );

	EXPECT_EQ( System().FindBlackboard( ZeltoSymbol_t( "boards/SCORE" ) ), &board );
	EXPECT_EQ( System().FindBlackboard( ZeltoSymbol_t( "boards/other" ) ), nullptr );
	CReadOnlyBlackboardView *pCopy = CopyOf( board );
	ASSERT_NE( pCopy, nullptr );
	EXPECT_TRUE( ShownValue( *pCopy, 100 ).Equals( IntValue( 3 ) ) );
	EXPECT_TRUE( ShownValue( board, 100 ).Equals( IntValue( 8 ) ) );
}

// A refresh copies the observable values only: a public value that is not observable keeps its default. A second
// refresh without changes leaves every value as it is.
TEST_F( BlackboardRegistry, ARefreshCopiesTheObservableValues )
{
	BoardInstance &board = MakeBoard( "boards/score.vzelto" );
	System().RegisterBlackboard( ZeltoSymbol_t( "score" ), &board );
	CReadOnlyBlackboardView &copy = *CopyOf( board );
	Set( board, "score", IntValue( 8 ) );
	Set( board, "ratio", FloatValue( 4.0f ) );

	for ( int nRefresh = 0; nRefresh < 3; ++nRefresh )
	{
		SCOPED_TRACE( nRefresh );
		System().RefreshReadOnlyBlackboardViews();
		EXPECT_TRUE( ShownValue( copy, 100 ).Equals( IntValue( 8 ) ) );
		EXPECT_TRUE( ShownValue( copy, 101 ).Equals( FloatValue( 1.5f ) ) );
	}
	Set( board, "score", IntValue( -1 ) );
	System().RefreshReadOnlyBlackboardViews();
	EXPECT_TRUE( ShownValue( copy, 100 ).Equals( IntValue( -1 ) ) );
}

// A name registered again takes the new source and a new copy; the copy it replaced is gone with its user value, and
// the new copy keeps its own, also when both stand for the same resource.
TEST_F( BlackboardRegistry, ANameRegisteredTwiceKeepsTheNewSourceAndCopy )
{
	BoardInstance &first = MakeBoard( "boards/first.vzelto" );
	BoardInstance &second = MakeBoard( "boards/second.vzelto" );
	testkit::LogCapture log;
	System().RegisterBlackboard( ZeltoSymbol_t( "board" ), &first );
	System().RegisterBlackboard( ZeltoSymbol_t( "Board" ), &second );
	EXPECT_EQ( log.AssertionCount(), 2 ) << "each map reports its replacement";
	EXPECT_EQ( System().FindBlackboard( ZeltoSymbol_t( "board" ) ), &second );
	EXPECT_EQ( System().GetResourceUserValue( first.GetGraphDefResource() ), 0u );
	ASSERT_NE( CopyOf( second ), nullptr );

	System().RegisterBlackboard( ZeltoSymbol_t( "board" ), &second );
	CReadOnlyBlackboardView *pCopy = CopyOf( second );
	ASSERT_NE( pCopy, nullptr ) << "the replaced copy's deletion left the new copy's user value alone";
	Set( second, "score", IntValue( 12 ) );
	System().RefreshReadOnlyBlackboardViews();
	EXPECT_TRUE( ShownValue( *pCopy, 100 ).Equals( IntValue( 12 ) ) );
}

// Clearing forgets the sources and deletes the copies, which give their resources' user values up.
TEST_F( BlackboardRegistry, ClearingForgetsTheSourcesAndDeletesTheCopies )
{
	BoardInstance &first = MakeBoard( "boards/first.vzelto" );
	BoardInstance &second = MakeBoard( "boards/second.vzelto" );
	System().RegisterBlackboard( ZeltoSymbol_t( "first" ), &first );
	System().RegisterBlackboard( ZeltoSymbol_t( "second" ), &second );
	System().ClearBlackboards();
	EXPECT_EQ( System().FindBlackboard( ZeltoSymbol_t( "first" ) ), nullptr );
	EXPECT_EQ( System().FindBlackboard( ZeltoSymbol_t( "second" ) ), nullptr );
	EXPECT_EQ( System().GetResourceUserValue( first.GetGraphDefResource() ), 0u );
	EXPECT_EQ( System().GetResourceUserValue( second.GetGraphDefResource() ), 0u );
	System().RefreshReadOnlyBlackboardViews();
}

// A source with no instance to read leaves its copy as it is: nothing is compared or swapped, so no older values
// come back.
TEST_F( BlackboardRegistry, ASourceWithoutAnInstanceLeavesItsCopyAlone )
{
	BoardInstance &board = MakeBoard( "boards/score.vzelto" );
	DetachedSource detached( board.GetGraphDefResource() );
	System().RegisterBlackboard( ZeltoSymbol_t( "detached" ), &detached );
	CReadOnlyBlackboardView &copy = *CopyOf( detached );
	CZeltoValueFullType type;
	void *pScore = nullptr;
	ASSERT_TRUE( copy.FindVariable( 100, nullptr, &type, &pScore ) );
	*static_cast<int32_t *>( pScore ) = 5;
	for ( int nRefresh = 0; nRefresh < 2; ++nRefresh )
	{
		System().RefreshReadOnlyBlackboardViews();
		EXPECT_TRUE( ShownValue( copy, 100 ).Equals( IntValue( 5 ) ) ) << nRefresh;
	}
}

// A refresh posts one notice per changed value to each listener of the copy whose instance still exists, in
// listener order, with the old and the new value; a refresh that finds no change posts none.
TEST_F( BlackboardRegistry, ARefreshNoticesTheListenersOfEachChangedValueOnce )
{
	BoardInstance &board = MakeBoard( "boards/score.vzelto" );
	BoardInstance &first = MakeBoard( "boards/first.vzelto" );
	BoardInstance &second = MakeBoard( "boards/second.vzelto" );
	System().RegisterBlackboard( ZeltoSymbol_t( "score" ), &board );
	CReadOnlyBlackboardView &copy = *CopyOf( board );
	copy.AddListener( first.GetInstanceID() );
	copy.AddListener( 999 ); // no such instance
	copy.AddListener( second.GetInstanceID() );
	Set( board, "score", IntValue( 8 ) );
	Set( board, "ratio", FloatValue( 4.0f ) );

	System().RefreshReadOnlyBlackboardViews();
	const std::vector<const ZeltoSystemEventObservableVariableListenerNotify_t *> notices = Notices();
	ASSERT_EQ( notices.size(), 2u );
	const uint32_t kListeners[] = { first.GetInstanceID(), second.GetInstanceID() };
	for ( size_t i = 0; i < 2; ++i )
	{
		SCOPED_TRACE( i );
		EXPECT_EQ( notices[ i ]->m_hListenerInstance, kListeners[ i ] );
		EXPECT_EQ( notices[ i ]->m_nVarDocNodeID, 100 );
		EXPECT_STREQ( notices[ i ]->m_BlackboardResourceName.String(), board.GetBlackboardName().String() );
		EXPECT_STREQ( notices[ i ]->m_ClockScopeID.String(), "DefaultTime" );
		EXPECT_TRUE( notices[ i ]->m_prevValue.Equals( IntValue( 3 ) ) );
		EXPECT_TRUE( notices[ i ]->m_curValue.Equals( IntValue( 8 ) ) );
	}

	System().RefreshReadOnlyBlackboardViews();
	EXPECT_EQ( Notices().size(), 2u ) << "nothing changed since";
}

// A graph writes another instance's observable blackboard variable through a reference: the write only queues the
// change, and the listener entry of an instance that listens to the live blackboard runs in the frame update.
TEST_F( BlackboardRegistry, AListenerOfALiveBlackboardHearsAWriteInTheFrameUpdate )
{
	BoardInstance &board = MakeBoard( "boards/score.vzelto" );
	System().RegisterBlackboard( board.GetBlackboardName(), &board );
	ReaderInstance &reader = MakeReader( board.GetBlackboardName().String(), false );
	ASSERT_EQ( board.m_ObservableListeners.Find( reader.GetInstanceID() ), 0 ) << "the reader listens from its start";

	testkit::LogCapture log;
	EXPECT_EQ( reader.RunNewCursor( 1, nullptr, reader.CreateCursor( nullptr ) ), ZeltoCursorHandle_t() );
	EXPECT_TRUE( Value( board, "score" ).Equals( IntValue( 9 ) ) );
	EXPECT_TRUE( Value( reader, "heard" ).Equals( IntValue( 0 ) ) ) << "nothing runs inside the write";
	EXPECT_GT( RunFrame(), 0 );
	EXPECT_TRUE( Value( reader, "heard" ).Equals( IntValue( 9 ) ) );
	EXPECT_TRUE( Value( reader, "heard_before" ).Equals( IntValue( 3 ) ) );
	EXPECT_EQ( log.AllText(), "" );
}

// An instance that listens to the read-only copy hears of a change only after a refresh has found it, in the frame
// update after the refresh.
TEST_F( BlackboardRegistry, AListenerOfACopyHearsAChangeAfterTheRefresh )
{
	BoardInstance &board = MakeBoard( "boards/score.vzelto" );
	System().RegisterBlackboard( board.GetBlackboardName(), &board );
	ReaderInstance &reader = MakeReader( board.GetBlackboardName().String(), true );
	ASSERT_EQ( CopyOf( board )->GetListenerIds().Count(), 1 );
	EXPECT_EQ( board.m_ObservableListeners.Count(), 0 );

	Set( board, "score", IntValue( 20 ) );
	RunFrame();
	EXPECT_TRUE( Value( reader, "heard" ).Equals( IntValue( 0 ) ) ) << "not refreshed yet";
	System().RefreshReadOnlyBlackboardViews();
	EXPECT_TRUE( Value( reader, "heard" ).Equals( IntValue( 0 ) ) ) << "the refresh only posts";
	EXPECT_GT( RunFrame(), 0 );
	EXPECT_TRUE( Value( reader, "heard" ).Equals( IntValue( 20 ) ) );
	EXPECT_TRUE( Value( reader, "heard_before" ).Equals( IntValue( 3 ) ) );
}

} // namespace
