// Cursor handles: a handle resolves only while its cursor sits in the yield it was taken at, in a registered
// instance; and the yield-token counter that tells yields apart.
#include <climits>

#include "runtime/runtime_testing.h"

namespace
{

using namespace runtime_testing;

class CursorHandle : public RuntimeTest
{
protected:
	void SetUp() override { m_nSavedToken = ZeltoPeekNextYieldToken(); }
	void TearDown() override { ZeltoSetNextYieldToken( m_nSavedToken ); }

	TestInstance &Instance()
	{
		graphkit::GraphBuilder graph;
		graph.AddChunk().Add( Code::RETURN_VOID );
		return Instantiate( graph );
	}

	// IsValid and GetCursor always agree; the cursor the handle resolves to, or null.
	static CZeltoExecCursor *Resolve( const ZeltoCursorHandle_t &handle )
	{
		CZeltoExecCursor *pCursor = handle.GetCursor();
		EXPECT_EQ( handle.IsValid(), pCursor != nullptr );
		return pCursor;
	}

	int32_t m_nSavedToken = 1;
};

TEST_F( CursorHandle, AHandleResolvesOnlyDuringItsYield )
{
	TestInstance &instance = Instance();
	CZeltoExecCursor *pCursor = instance.CreateCursor( nullptr );

	const ZeltoCursorHandle_t hRunnable = ZeltoCursorHandle_t::FromCursor( pCursor );
	EXPECT_EQ( hRunnable, ( ZeltoCursorHandle_t{ 7, 1, -1 } ) ) << "a cursor that is not yielded has no token";
	EXPECT_EQ( Resolve( hRunnable ), nullptr );

	pCursor->Yield( nullptr );
	const ZeltoCursorHandle_t hFirst = ZeltoCursorHandle_t::FromCursor( pCursor );
	EXPECT_EQ( hFirst.m_nYieldToken, pCursor->GetYieldRecord()->m_nYieldToken );
	EXPECT_EQ( Resolve( hFirst ), pCursor );
	EXPECT_EQ( Resolve( hRunnable ), nullptr );

	// Yielding again is another yield: the old handle is dead, the new one lives.
	pCursor->Unyield();
	EXPECT_EQ( Resolve( hFirst ), nullptr );
	pCursor->Yield( nullptr );
	const ZeltoCursorHandle_t hSecond = ZeltoCursorHandle_t::FromCursor( pCursor );
	EXPECT_EQ( Resolve( hFirst ), nullptr );
	EXPECT_EQ( Resolve( hSecond ), pCursor );

	// Handles find cursors through the instance registry.
	m_Services.Unregister( instance );
	EXPECT_EQ( Resolve( hSecond ), nullptr );
	m_Services.Register( instance );
	EXPECT_EQ( Resolve( hSecond ), pCursor );

	// A completed cursor is gone, and so is a deleted one.
	pCursor->Complete( ZeltoCursorExecResult_t::Succeeded );
	EXPECT_EQ( Resolve( hSecond ), nullptr );
	CZeltoExecCursor *pOther = instance.CreateCursor( nullptr );
	pOther->Yield( nullptr );
	const ZeltoCursorHandle_t hOther = ZeltoCursorHandle_t::FromCursor( pOther );
	EXPECT_EQ( Resolve( hOther ), pOther );
	delete pOther;
	EXPECT_EQ( Resolve( hOther ), nullptr );
}

TEST_F( CursorHandle, HandlesThatNeverResolve )
{
	TestInstance &instance = Instance();
	CursorPtr pCursor( instance.CreateCursor( nullptr ) );
	pCursor->Yield( nullptr );
	const ZeltoCursorHandle_t hLive = ZeltoCursorHandle_t::FromCursor( pCursor.get() );
	ASSERT_EQ( Resolve( hLive ), pCursor.get() );

	const ZeltoCursorHandle_t kDead[] = {
		ZELTO_NULL_CURSOR_HANDLE,
		ZeltoCursorHandle_t::FromCursor( nullptr ),
		{ 0, hLive.m_nCursorID, hLive.m_nYieldToken },  // no instance
		{ 99, hLive.m_nCursorID, hLive.m_nYieldToken }, // an instance that does not exist
		{ hLive.m_nGraphInstanceID, 2, hLive.m_nYieldToken },
		{ hLive.m_nGraphInstanceID, hLive.m_nCursorID, hLive.m_nYieldToken + 1 },
		{ hLive.m_nGraphInstanceID, hLive.m_nCursorID, -1 },
	};
	for ( const ZeltoCursorHandle_t &handle : kDead )
	{
		SCOPED_TRACE( testing::Message() << handle.m_nGraphInstanceID << "/" << handle.m_nCursorID << "/" << handle.m_nYieldToken );
		EXPECT_EQ( Resolve( handle ), nullptr );
	}
	EXPECT_EQ( ZeltoCursorHandle_t::FromCursor( nullptr ), ZELTO_NULL_CURSOR_HANDLE );
	EXPECT_EQ( ZELTO_NULL_CURSOR_HANDLE, ( ZeltoCursorHandle_t{ 0, -1, -1 } ) );
}

TEST_F( CursorHandle, EveryYieldTakesTheNextToken )
{
	TestInstance &instance = Instance();
	CursorPtr pA( instance.CreateCursor( nullptr ) ), pB( instance.CreateCursor( nullptr ) );
	ZeltoSetNextYieldToken( 500 );
	pA->Yield( nullptr );
	pB->Yield( nullptr );
	EXPECT_EQ( pA->GetYieldRecord()->m_nYieldToken, 500 );
	EXPECT_EQ( pB->GetYieldRecord()->m_nYieldToken, 501 );
	EXPECT_EQ( ZeltoPeekNextYieldToken(), 502 );
}

// The counter runs through all 32 bits and never hands out -1 (no token) or 0.
TEST_F( CursorHandle, TheTokenCounterWrapsPastNoTokenAndZero )
{
	struct Case
	{
		int32_t m_nNext;
		std::vector<int32_t> m_Taken;
	};
	const Case kCases[] = {
		{ INT32_MAX, { INT32_MAX, INT32_MIN, INT32_MIN + 1 } },
		{ -3, { -3, -2, 1, 2 } },
		{ -1, { 1, 2 } },
		{ 0, { 1, 2 } },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_nNext );
		ZeltoSetNextYieldToken( c.m_nNext );
		std::vector<int32_t> taken;
		for ( size_t i = 0; i < c.m_Taken.size(); ++i )
			taken.push_back( ZeltoTakeYieldToken() );
		EXPECT_EQ( taken, c.m_Taken );
	}
}

} // namespace
