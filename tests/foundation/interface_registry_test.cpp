// The interface registry (CreateInterface over the factory list) and the post-connect callbacks.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/interface_registry.h"
#include "testkit.h"

namespace
{

int g_Alpha, g_Beta, g_BetaNewer;
void *AlphaFactory() { return &g_Alpha; }
void *BetaFactory() { return &g_Beta; }
void *BetaNewerFactory() { return &g_BetaNewer; }

InterfaceFactoryNode_t g_AlphaNode = { &AlphaFactory, "ITestAlpha_001", nullptr };
InterfaceFactoryNode_t g_BetaNode = { &BetaFactory, "ITestBeta_001", nullptr };
InterfaceFactoryNode_t g_BetaNewerNode = { &BetaNewerFactory, "ITestBeta_001", nullptr };

// Each test starts from an empty factory list; the list is put back as it was afterwards.
class InterfaceRegistry : public ::testing::Test
{
protected:
	InterfaceRegistry() { g_pInterfaceFactoryList = nullptr; }
	~InterfaceRegistry() override { g_pInterfaceFactoryList = m_pSaved; }

private:
	InterfaceFactoryNode_t *m_pSaved = g_pInterfaceFactoryList;
};

TEST_F( InterfaceRegistry, CreateInterfaceMatchesNamesExactly )
{
	int nCode = -1;
	EXPECT_EQ( CreateInterface( "ITestAlpha_001", &nCode ), nullptr ) << "nothing is registered yet";
	EXPECT_EQ( nCode, IFACE_FAILED );

	InterfaceFactory_Register( &g_AlphaNode );
	InterfaceFactory_Register( &g_BetaNode );
	struct Case
	{
		const char *m_pName;
		void *m_pExpected;
	} cases[] = {
		{ "ITestAlpha_001", &g_Alpha },
		{ "ITestBeta_001", &g_Beta },
		{ "itestalpha_001", nullptr },  // letter case counts
		{ "ITestAlpha_00", nullptr },   // a prefix is no match
		{ "ITestAlpha_0011", nullptr }, // nor a longer name
		{ "", nullptr },
		{ nullptr, nullptr },
	};
	for ( const Case &c : cases )
	{
		nCode = -1;
		EXPECT_EQ( CreateInterface( c.m_pName, &nCode ), c.m_pExpected ) << ( c.m_pName ? c.m_pName : "(null)" );
		EXPECT_EQ( nCode, c.m_pExpected ? IFACE_OK : IFACE_FAILED ) << ( c.m_pName ? c.m_pName : "(null)" );
		// Without a return-code pointer the answer is the same.
		EXPECT_EQ( CreateInterface( c.m_pName, nullptr ), c.m_pExpected );
	}
}

TEST_F( InterfaceRegistry, NewestNodeWinsAndANodeIsNeverLinkedTwice )
{
	InterfaceFactory_Register( &g_AlphaNode );
	InterfaceFactory_Register( &g_BetaNode );
	InterfaceFactory_Register( &g_BetaNewerNode );
	EXPECT_EQ( CreateInterface( "ITestBeta_001", nullptr ), &g_BetaNewer );

	// Linking a node again would close the list into a loop: it is refused (an assertion in debug builds).
	testkit::LogCapture capture;
	InterfaceFactory_Register( &g_AlphaNode );
	int nNodes = 0;
	for ( InterfaceFactoryNode_t *pNode = g_pInterfaceFactoryList; pNode && nNodes < 10; pNode = pNode->m_pNext )
		++nNodes;
	EXPECT_EQ( nNodes, 3 );
	EXPECT_EQ( CreateInterface( "NoSuchInterface", nullptr ), nullptr );
}

// ---------------------------------------------------------------------------------------------------------------

std::vector<std::string> g_RunOrder;

// Records its runs; asks to stay for nStayRuns runs.
class CTestCallback : public CPostConnectCallback
{
public:
	CTestCallback( std::string name, int32_t nPriority, int nStayRuns = 0 )
		: CPostConnectCallback( nPriority ), m_Name( std::move( name ) ), m_nStayRuns( nStayRuns )
	{
	}
	~CTestCallback() = default;

	int32_t OnPostConnect() override
	{
		g_RunOrder.push_back( m_Name );
		if ( m_pfnDuringRun )
			m_pfnDuringRun();
		return m_nStayRuns-- > 0 ? 1 : m_nDropAnswer;
	}

	std::string m_Name;
	int m_nStayRuns;
	int32_t m_nDropAnswer = 0;
	void ( *m_pfnDuringRun )() = nullptr;
};

std::vector<std::string> RunAndCollect()
{
	g_RunOrder.clear();
	RunPostConnectCallbacks();
	return g_RunOrder;
}

// Names along the list from the head, with their registration indices.
std::vector<std::string> ListedCallbacks()
{
	std::vector<std::string> names;
	for ( CPostConnectCallback *p = CPostConnectCallback::GetListHead(); p; p = p->GetNext() )
		names.push_back( static_cast<CTestCallback *>( p )->m_Name + "#" + std::to_string( p->GetRegistrationIndex() ) );
	return names;
}

TEST( PostConnectCallbacks, RunByPriorityThenLinkOrderAndKeepOnlyThoseThatAnswerOne )
{
	EXPECT_TRUE( RunAndCollect().empty() ); // an empty list returns at once

	CTestCallback schema( "schema", 0x7fffffff, 5 );
	CTestCallback loaderA( "loaderA", 0, 0 );
	CTestCallback early( "early", -3, 1 );
	CTestCallback loaderB( "loaderB", 0, 1 );
	CTestCallback other( "other", 5, 0 );
	other.m_nDropAnswer = 2; // only 1 keeps a callback
	EXPECT_EQ( CPostConnectCallback::GetListCount(), 5 );
	EXPECT_EQ( ListedCallbacks(), ( std::vector<std::string>{ "other#4", "loaderB#3", "early#2", "loaderA#1", "schema#0" } ) );

	EXPECT_EQ( RunAndCollect(), ( std::vector<std::string>{ "early", "loaderA", "loaderB", "other", "schema" } ) );
	// The survivors are renumbered in the order they ran.
	EXPECT_EQ( ListedCallbacks(), ( std::vector<std::string>{ "schema#2", "loaderB#1", "early#0" } ) );

	// A callback linked now comes after the survivors among equal priorities.
	CTestCallback late( "late", 0, 0 );
	EXPECT_EQ( late.GetRegistrationIndex(), 3 );
	EXPECT_EQ( RunAndCollect(), ( std::vector<std::string>{ "early", "loaderB", "late", "schema" } ) );
	EXPECT_EQ( RunAndCollect(), ( std::vector<std::string>{ "schema" } ) );
	EXPECT_EQ( CPostConnectCallback::GetListCount(), 1 );
}

TEST( PostConnectCallbacks, CompareOrdersByPriorityThenIndex )
{
	CTestCallback a( "a", 1 ), b( "b", 1 ), c( "c", -1 ), d( "d", 0x7fffffff );
	CPostConnectCallback *pA = &a, *pB = &b, *pC = &c, *pD = &d;
	struct Case
	{
		CPostConnectCallback **m_ppFirst, **m_ppSecond;
		int m_nExpected;
	} cases[] = {
		{ &pA, &pB, -1 }, { &pB, &pA, 1 }, { &pA, &pA, 0 }, { &pC, &pA, -1 }, { &pD, &pC, 1 }, { &pC, &pD, -1 },
	};
	for ( const Case &c2 : cases )
		EXPECT_EQ( ComparePostConnectCallbacks( nullptr, c2.m_ppFirst, c2.m_ppSecond ), c2.m_nExpected );
}

TEST( PostConnectCallbacks, LongListsAndCallbacksLinkedOrDestroyedMeanwhile )
{
	// More callbacks than fit on the stack: the order still holds.
	std::vector<std::unique_ptr<CTestCallback>> callbacks;
	for ( int i = 0; i < 150; ++i )
		callbacks.push_back( std::make_unique<CTestCallback>( std::to_string( i ), 150 - i / 2, 1 ) );
	std::vector<std::string> expected;
	for ( int i = 149; i >= 0; i -= 2 )
	{
		expected.push_back( std::to_string( i - 1 ) );
		expected.push_back( std::to_string( i ) );
	}
	EXPECT_EQ( RunAndCollect(), expected );
	EXPECT_EQ( CPostConnectCallback::GetListCount(), 150 );

	// A destroyed callback leaves the list; the rest keep their order and unique indices.
	callbacks[ 148 ].reset();
	callbacks[ 0 ].reset();
	EXPECT_EQ( CPostConnectCallback::GetListCount(), 148 );
	int32_t nExpectedIndex = 147;
	for ( CPostConnectCallback *p = CPostConnectCallback::GetListHead(); p; p = p->GetNext() )
		EXPECT_EQ( p->GetRegistrationIndex(), nExpectedIndex-- );
	expected.erase( std::find( expected.begin(), expected.end(), "148" ) );
	expected.erase( std::find( expected.begin(), expected.end(), "0" ) );
	EXPECT_EQ( RunAndCollect(), expected );
	callbacks.clear();
	EXPECT_EQ( CPostConnectCallback::GetListCount(), 0 );

	// A callback linked while the list runs is not run in that run, but in the next.
	static std::unique_ptr<CTestCallback> s_pLinkedDuringRun;
	CTestCallback linker( "linker", 0, 0 );
	linker.m_pfnDuringRun = [] { s_pLinkedDuringRun = std::make_unique<CTestCallback>( "linked", -100, 0 ); };
	EXPECT_EQ( RunAndCollect(), ( std::vector<std::string>{ "linker" } ) );
	linker.m_pfnDuringRun = nullptr;
	EXPECT_EQ( RunAndCollect(), ( std::vector<std::string>{ "linked" } ) );
	s_pLinkedDuringRun.reset();
}

// A callback may go away while the list runs: one not run yet, or the one running. Neither is called or linked again.
TEST( PostConnectCallbacks, CallbacksDestroyedDuringARunAreNotCalled )
{
	// Deletes itself inside its call and still asks to stay.
	class CSelfDeleting final : public CPostConnectCallback
	{
	public:
		CSelfDeleting() : CPostConnectCallback( 3 ) {}
		int32_t OnPostConnect() override
		{
			g_RunOrder.push_back( "self" );
			delete this;
			return 1;
		}
	};
	static std::unique_ptr<CTestCallback> s_pVictim;
	CTestCallback killer( "killer", 0, 1 );
	killer.m_pfnDuringRun = [] { s_pVictim.reset(); };
	s_pVictim = std::make_unique<CTestCallback>( "victim", 5, 1 );
	new CSelfDeleting(); // must not be linked again after its own destruction
	CTestCallback last( "last", 9, 1 );

	EXPECT_EQ( RunAndCollect(), ( std::vector<std::string>{ "killer", "self", "last" } ) );
	EXPECT_EQ( ListedCallbacks(), ( std::vector<std::string>{ "last#1", "killer#0" } ) );
	killer.m_pfnDuringRun = nullptr;
	EXPECT_EQ( RunAndCollect(), ( std::vector<std::string>{ "killer", "last" } ) );
}

} // namespace
