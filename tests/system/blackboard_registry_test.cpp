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

	graphkit::GraphKit m_Kit;
	std::vector<std::unique_ptr<BoardInstance>> m_Boards;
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

} // namespace
