// The domain that reads blackboards through the system's read-only copies: its graphs see a registered board's
// values as of the last refresh, not as the board writes them, and a name that is no graph resource names nothing.
#include <string>

#include <gtest/gtest.h>

#include "support/test_domain_kit.h"
#include "testkit.h"
#include "zelto_system/runtime/blackboard_view.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/test_domains/test_domain_interface.h"

namespace
{

using graphkit::Bool;
using graphkit::Code;

TEST( ReadOnlyBlackboardConsumer, AGraphReadsTheBoardAsOfTheLastRefresh )
{
	tdkit::TestDomainKit kit;
	struct ClearBoards
	{
		CZeltoSystem &m_System;
		~ClearBoards() { m_System.ClearBlackboards(); }
	} clear{ kit.System() };

	// The board: a public observable int "score" (node 100, default 3) that its method "Set" makes 8.
	tdkit::TestGraph board;
	const int score = board.Builder().AddVariable( "score", "ZVAL_INT", graphkit::Int( 3 ), 100 );
	board.Builder().SetVariableMember( score, "m_bIsObservable", Bool( true ) );
	board.Builder().SetVariableMember( score, "m_bIsPublicBlackboardVariable", Bool( true ) );
	tdkit::Entry &set = board.Method( "Set" );
	const int eight = set.Int( 8 );
	set.Chunk().Add( Code::SET_VAR ).R0( eight ).Var( score ).Node( set.NewNode() );
	IZeltoGraphInstance_TestDomain &boardInstance = kit.Create( board );
	IZeltoBlackboardView *pView = boardInstance.GetBlackboardView();
	const ZeltoSymbol_t boardName = pView->GetBlackboardName();

	// The reader, of the consumer domain, traces the board's score.
	tdkit::TestGraph reader( "TestDomainReadOnlyBlackboardConsumer" );
	const int reference = reader.Builder().AddBlackboardReference( boardName.String(), 100, "score" );
	tdkit::Entry &run = reader.Method( "Run" );
	const int value = run.Int( 0 );
	run.Chunk().Add( Code::GET_BLACKBOARD_REFERENCE ).R0( value ).BlackboardReference( reference ).Node( run.NewNode() );
	run.TraceValue( value );
	IZeltoGraphInstance_TestDomain &readerInstance = kit.Create( reader );
	CBaseZeltoGraphInstance &readerBase = *readerInstance.GetGraphInstance();
	EXPECT_STREQ( readerBase.GetDomainName(), "TestDomainReadOnlyBlackboardConsumer" );
	EXPECT_TRUE( readerBase.IsDomain( ZeltoSymbol_t( "testdomain" ), false ) ) << "graphs of the test domain run in it";
	EXPECT_TRUE( readerBase.IsDomain( ZeltoSymbol_t( "BaseDomain" ), false ) );
	EXPECT_FALSE( readerBase.IsDomain( ZeltoSymbol_t( "TestDomain_Derived" ), false ) );

	kit.System().RegisterBlackboard( boardName, pView );
	IZeltoBlackboardView *pCopy = readerBase.FindBlackboardInstance( boardName );
	ASSERT_NE( pCopy, nullptr );
	EXPECT_NE( pCopy, pView ) << "the copy, not the live board";
	EXPECT_EQ( pCopy->GetOwningGraphInstance(), nullptr );
	EXPECT_EQ( readerBase.FindListenedBlackboardInstance( boardName ), pCopy );

	ASSERT_TRUE( readerInstance.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	ASSERT_TRUE( boardInstance.CallMethodByName( "Set", nullptr, nullptr, nullptr ) );
	ASSERT_TRUE( readerInstance.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	kit.System().RefreshReadOnlyBlackboardViews();
	ASSERT_TRUE( readerInstance.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_TRUE( tdkit::TraceIs( readerInstance, { "3", "3", "8" } ) );

	// Names that are not graph resources, or graph resources no board stands for, find no copy.
	testkit::LogCapture log; // the illegal name's warning
	for ( const char *pszName : { "", "boards/score.txt", "../outside.vzelto", "no/such/board.vzelto" } )
		EXPECT_EQ( readerBase.FindBlackboardInstance( ZeltoSymbol_t( pszName ) ), nullptr ) << pszName;
}

} // namespace
