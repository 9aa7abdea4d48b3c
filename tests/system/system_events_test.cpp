// The observable-variable events: writes of one variable meet in one event until the frame update delivers it, the
// event reaches the instance (or a listening one) by id, and events of instances that are gone do nothing.
#include "support/graph_builder.h"
#include "system/frame_testing.h"

namespace
{

using namespace frame_testing;
using graphkit::Int;

// An instance over a definition with two variables (editor nodes 31 and 32) that records what it is told.
class ObservedInstance : public ClockInstance
{
public:
	ObservedInstance( ResourceBinding_t *pBinding, uint32_t nID ) : ClockInstance( nID ) { m_hDef.AssignBinding( pBinding ); }
	bool OnVariableChanged( int32_t nNodeID, const CZeltoVariant &previous, const CZeltoVariant &current ) override
	{
		m_Calls.push_back( "changed " + std::to_string( nNodeID ) + " " + Text( previous ) + "->" + Text( current ) );
		return m_bReacts;
	}
	bool NotifyObservableVariableListeners( const ZeltoSymbol_t &source, int32_t nNodeID, const CZeltoVariant &previous,
		const CZeltoVariant &current ) override
	{
		m_Calls.push_back( std::string( "notified " ) + source.String() + " " + std::to_string( nNodeID ) + " " + Text( previous ) + "->" + Text( current ) );
		return false;
	}
	static std::string Text( const CZeltoVariant &value )
	{
		return value.GetType().m_nType == ZVAL_INT ? std::to_string( *static_cast<const int32_t *>( value.GetDataPointer() ) ) : "?";
	}
	std::vector<std::string> m_Calls;
	bool m_bReacts = true;
};

CZeltoVariant IntValue( int32_t n )
{
	CZeltoVariant value;
	value.SetInt( n );
	return value;
}

class SystemEvents : public FrameTest
{
protected:
	void SetUp() override
	{
		FrameTest::SetUp();
		graphkit::GraphBuilder graph;
		graph.AddChunk().Add( graphkit::Code::RETURN_VOID ).Node( 1 );
		graph.AddVariable( "health", "ZVAL_INT", Int( 0 ), 31 );
		graph.AddVariable( "armor", "ZVAL_INT", Int( 0 ), 32 );
		std::string error;
		ResourceBinding_t *pBinding = m_Kit.LoadResource( graph, nullptr, &error );
		ASSERT_NE( pBinding, nullptr ) << error;
		m_pObserved = std::make_unique<ObservedInstance>( pBinding, 30 );
		m_Services.m_Instances[ 30 ] = m_pObserved.get();
	}
	void Change( const char *pszScope, int32_t nVar, int32_t nPrevious, int32_t nCurrent )
	{
		Scheduler().QueueObservableVariableSourceChangedEvent( ZeltoSymbol_t( pszScope ), m_pObserved.get(), nVar, IntValue( nPrevious ), IntValue( nCurrent ) );
	}

	graphkit::GraphKit m_Kit;
	std::unique_ptr<ObservedInstance> m_pObserved;
};

// Two writes of one variable before the update leave one event: the value before the first write, the value after
// the second, the first write's place in the queue. Another variable or another scope gets events of its own.
TEST_F( SystemEvents, WritesOfOneVariableMeetInOneEvent )
{
	Change( "TestClock_ExplicitStepped", 0, 1, 2 );
	Change( "TestClock_ExplicitStepped", 1, 10, 11 );
	Change( "TestClock_ExplicitStepped", 0, 2, 3 );
	Change( "DefaultTime", 0, 3, 4 );
	ASSERT_EQ( Scheduler().GetEventCount(), 3 );
	EXPECT_STREQ( Scheduler().GetEvent( 0 )->GetEventClassName(), "ZeltoSystemEventObservableVariableSourceChanged_t" );
	EXPECT_TRUE( Scheduler().GetEvent( 0 )->IsForGraphInstance( 30 ) );
	EXPECT_FALSE( Scheduler().GetEvent( 0 )->IsForCursor( ZeltoCursorHandle_t{ 30, 1, 1 } ) );

	EXPECT_EQ( RunFrame(), 2 ) << "each event reports what the instance answered";
	EXPECT_EQ( m_pObserved->m_Calls, ( std::vector<std::string>{ "changed 31 1->3", "changed 32 10->11" } ) );
	m_pObserved->m_bReacts = false;
	EXPECT_EQ( Scheduler().RunFrame( ZeltoSymbol_t( "DefaultTime" ) ), 0 ) << "ran, but nothing reacted";
	EXPECT_EQ( m_pObserved->m_Calls.back(), "changed 31 3->4" );

	// Nothing is posted for an index the definition has no variable at.
	Change( "TestClock_ExplicitStepped", 5, 0, 1 );
	Change( "TestClock_ExplicitStepped", -1, 0, 1 );
	EXPECT_EQ( Scheduler().GetEventCount(), 0 );
}

// A listener notice does not absorb a later change of the same variable; it reaches the listening instance by id,
// and counts as work whatever the instance answers. Events of an instance that is gone do nothing.
TEST_F( SystemEvents, ListenerNoticesReachTheListenerByID )
{
	Scheduler().QueueObservableVariableListenerNotifyEvent( Scope(), ZeltoSymbol_t( "board" ), m_pObserved.get(), 31, IntValue( 1 ), IntValue( 2 ) );
	Change( "TestClock_ExplicitStepped", 0, 2, 5 );
	ASSERT_EQ( Scheduler().GetEventCount(), 2 );
	EXPECT_STREQ( Scheduler().GetEvent( 0 )->GetEventClassName(), "ZeltoSystemEventObservableVariableListenerNotify_t" );
	EXPECT_EQ( RunFrame(), 2 );
	EXPECT_EQ( m_pObserved->m_Calls, ( std::vector<std::string>{ "notified board 31 1->2", "changed 31 2->5" } ) );

	Change( "TestClock_ExplicitStepped", 1, 0, 1 );
	Scheduler().QueueObservableVariableListenerNotifyEvent( Scope(), ZeltoSymbol_t( "board" ), nullptr, 31, IntValue( 1 ), IntValue( 2 ) );
	m_Services.m_Instances.erase( 30 );
	EXPECT_EQ( RunFrame(), 0 );
	EXPECT_EQ( m_pObserved->m_Calls.size(), 2u );
}

} // namespace
