/*
 * Checks the reference counting of strong handles against a real resource handle service. Handles
 * add and drop references on a binding; dropping the last one sends the service a notice, and the
 * binding itself stays until a purge finds it unreferenced. Handles reach the service through a
 * global pointer, which the fixture sets before each test and clears afterwards. The tests read
 * the binding's count and the service's notice count side by side, since a wrong order of steps
 * can leave the first right and the second wrong.
 */
#include <thread>
#include <vector>

#include "engine/resource_handle_service.h"
#include "testkit.h"
#include "zelto_system/handles/strong_handle.h"

namespace
{

// Connects the module to a fresh resource handle service for one test.
class StrongHandleTest : public ::testing::Test
{
protected:
	void SetUp() override { g_pResourceHandleUtils = &m_Service; }
	// Runs after the test body, so handles local to the body have already been released through
	// the service; clearing the pointer keeps it from outliving m_Service.
	void TearDown() override { g_pResourceHandleUtils = nullptr; }

	uint32_t Count( ResourceBinding_t *pBinding ) { return pBinding->m_nRefCount.load(); }

	CResourceHandleUtils m_Service;
};

TEST_F( StrongHandleTest, CountsReferencesAndHandsBackTheLastOne )
{
	ResourceBinding_t *pBinding = m_Service.FindOrCreateBinding( "graphs/a.vzelto" );
	ASSERT_NE( pBinding, nullptr );
	// The same name gives the same binding, and looking it up adds no reference: the count is
	// still 0.
	EXPECT_EQ( m_Service.FindOrCreateBinding( "graphs/a.vzelto" ), pBinding );
	EXPECT_EQ( Count( pBinding ), 0u );
	{
		CStrongHandle first( pBinding );
		EXPECT_EQ( Count( pBinding ), 1u );
		CStrongHandle second( first );
		CStrongHandle third;
		third = second;
		EXPECT_EQ( Count( pBinding ), 3u );
		// A move hands over the reference: the source becomes null and the count stays at 3.
		CStrongHandle moved( std::move( third ) );
		EXPECT_TRUE( third.IsNull() );
		EXPECT_EQ( Count( pBinding ), 3u );
		second.Release();
		EXPECT_TRUE( second.IsNull() );
		second.Release(); // a null handle releases nothing
		EXPECT_EQ( Count( pBinding ), 2u );
		EXPECT_EQ( m_Service.GetReleaseNoticeCount(), 0 );
	}
	// The scope's end drops the references of "moved" and "first", 2 to 0. The handles that are
	// null by then add nothing, and just the drop to 0 sends a notice.
	EXPECT_EQ( Count( pBinding ), 0u );
	EXPECT_EQ( m_Service.GetReleaseNoticeCount(), 1 );

	// An unreferenced binding lives until the purge.
	EXPECT_EQ( m_Service.FindBinding( "graphs/a.vzelto" ), pBinding );
	EXPECT_EQ( m_Service.PurgeUnreferencedBindings(), 1 );
	EXPECT_EQ( m_Service.FindBinding( "graphs/a.vzelto" ), nullptr );
	EXPECT_EQ( m_Service.GetBindingCount(), 0 );
}

TEST_F( StrongHandleTest, BindingReferencedAgainBeforeThePurgeStays )
{
	ResourceBinding_t *pBinding = m_Service.FindOrCreateBinding( "a.vzelto" );
	// The temporary takes the count from 0 to 1 and back, which sends a notice. The purge must go
	// by the count at the time it runs, not by that earlier notice.
	CStrongHandle( pBinding ).Release();
	EXPECT_EQ( m_Service.GetReleaseNoticeCount(), 1 );
	CStrongHandle again( m_Service.FindBinding( "a.vzelto" ) );
	EXPECT_EQ( m_Service.PurgeUnreferencedBindings(), 0 );
	EXPECT_EQ( m_Service.FindBinding( "a.vzelto" ), pBinding );
	again.Release();
	EXPECT_EQ( m_Service.PurgeUnreferencedBindings(), 1 );
}

TEST_F( StrongHandleTest, AssignReleasesTheOldBinding )
{
	ResourceBinding_t *pA = m_Service.FindOrCreateBinding( "a.vzelto" );
	ResourceBinding_t *pB = m_Service.FindOrCreateBinding( "b.vzelto" );
	CStrongHandle a( pA ), b( pB ), b2( pB );

	// "a" leaves the first binding, whose count falls from 1 to 0 and sends the notice, and
	// becomes the third holder of the second.
	a.Assign( b );
	EXPECT_EQ( a.GetBinding(), pB );
	EXPECT_EQ( Count( pA ), 0u );
	EXPECT_EQ( Count( pB ), 3u );
	EXPECT_EQ( m_Service.GetReleaseNoticeCount(), 1 );

	// From a null handle: null, and the old binding released.
	CStrongHandle null;
	b2.Assign( null );
	EXPECT_TRUE( b2.IsNull() );
	EXPECT_EQ( Count( pB ), 2u );

	// To the binding it holds already (itself or another handle of the binding): nothing changes.
	a.Assign( a );
	a = b;
	a.AssignBinding( pB );
	EXPECT_EQ( a.GetBinding(), pB );
	EXPECT_EQ( Count( pB ), 2u );
	// The target gives up its own reference and takes over that of "a", so two references become
	// one. The count does not reach 0, and no further notice is sent.
	b = std::move( a );
	EXPECT_TRUE( a.IsNull() );
	EXPECT_EQ( b.GetBinding(), pB );
	EXPECT_EQ( Count( pB ), 1u );
	// Moving a handle onto itself must not clear it, or the last reference would be lost.
	b = std::move( b );
	EXPECT_EQ( Count( pB ), 1u );
	EXPECT_EQ( m_Service.GetReleaseNoticeCount(), 1 );
}

TEST_F( StrongHandleTest, LastReferenceOfTheBindingToTakeIsNotDropped )
{
	// The handle holds the only reference of the binding it is given again.
	ResourceBinding_t *pBinding = m_Service.FindOrCreateBinding( "a.vzelto" );
	CStrongHandle handle( pBinding );
	// Releasing before taking would pass through 0 and send a notice even though the count ends at
	// 1 again. The notice count of 0 below rules that out.
	handle.Assign( handle );
	EXPECT_EQ( handle.GetBinding(), pBinding );
	EXPECT_EQ( Count( pBinding ), 1u );
	EXPECT_EQ( m_Service.GetReleaseNoticeCount(), 0 );
}

TEST_F( StrongHandleTest, NotReleasedWhileTheServiceIsNotConnected )
{
	ResourceBinding_t *pBinding = m_Service.FindOrCreateBinding( "a.vzelto" );
	CStrongHandle handle( pBinding );
	g_pResourceHandleUtils = nullptr;
	// Without the service a release does nothing at all: the handle keeps both its binding and its
	// reference, so the same call can be completed once the pointer is set again.
	handle.Release();
	EXPECT_EQ( handle.GetBinding(), pBinding );
	EXPECT_EQ( Count( pBinding ), 1u );
	g_pResourceHandleUtils = &m_Service;
	handle.Release();
	EXPECT_TRUE( handle.IsNull() );
	EXPECT_EQ( m_Service.GetReleaseNoticeCount(), 1 );
}

TEST_F( StrongHandleTest, ResourceNameOfTheBinding )
{
	ResourceBinding_t *pBinding = m_Service.FindOrCreateBinding( "graphs/test/my.vzelto" );
	CStrongHandle handle( pBinding );
	CResourceNameBuffer name;
	handle.GetResourceName( name );
	EXPECT_STREQ( name.Get(), "graphs/test/my.vzelto" );
	EXPECT_EQ( name.m_nTypeCode, ZeltoResourceTypeCode );
	EXPECT_EQ( name.m_nNameHash, 0x6b44bb88dfdc74baull );

	// A null handle empties the name, hash and code included.
	CStrongHandle().GetResourceName( name );
	EXPECT_STREQ( name.Get(), "" );
	EXPECT_EQ( name.m_nNameHash, 0u );
	EXPECT_EQ( name.m_nTypeCode, 0u );

	// The record's text is normalised on the way out; a null text gives the empty name.
	ResourceNameRecord_t record{ "Graphs\\Other.VZELTO" };
	// Made outside the service, so its record can hold text that has not been normalised and can
	// later be set to null.
	ResourceBinding_t foreign{};
	foreign.m_pNameRecord = &record;
	CResourceNameBuffer other;
	CStrongHandle foreignHandle( &foreign );
	foreignHandle.GetResourceName( other );
	EXPECT_STREQ( other.Get(), "graphs/other.vzelto" );
	record.m_pName = nullptr;
	foreignHandle.GetResourceName( other );
	EXPECT_STREQ( other.Get(), "" );
	EXPECT_EQ( other.m_nNameHash, 0u );
	g_pResourceHandleUtils = nullptr; // the foreign binding is not the service's to take back
}

TEST_F( StrongHandleTest, CopiedAndDroppedOnManyThreads )
{
	ResourceBinding_t *pBinding = m_Service.FindOrCreateBinding( "shared.vzelto" );
	CStrongHandle keeper( pBinding );
	// "keeper" holds one reference throughout, so the count cannot properly reach 0 while the
	// threads run. Each of the 8 x 20000 passes adds two references and drops them; a lost update
	// would show as a count other than 1 or as an early notice.
	std::vector<std::thread> threads;
	for ( int t = 0; t < 8; ++t )
	{
		threads.emplace_back( [ &keeper ] {
			for ( int i = 0; i < 20000; ++i )
			{
				CStrongHandle copy( keeper );
				CStrongHandle other;
				other = copy;
			}
		} );
	}
	// The threads use "keeper" by reference, so all must be joined before it is read for the
	// result and released.
	for ( std::thread &thread : threads )
		thread.join();
	EXPECT_EQ( Count( pBinding ), 1u );
	EXPECT_EQ( m_Service.GetReleaseNoticeCount(), 0 );
	keeper.Release();
	EXPECT_EQ( m_Service.GetReleaseNoticeCount(), 1 );
}

TEST_F( StrongHandleTest, ServiceIgnoresNoticesForBindingsItDoesNotOwn )
{
	testkit::LogCapture log;
	ResourceBinding_t foreign{};
	m_Service.ReleaseUnreferencedBinding( &foreign );
	m_Service.ReleaseUnreferencedBinding( nullptr );
	EXPECT_EQ( m_Service.PurgeUnreferencedBindings(), 0 );
#if defined( ZELTO_DEBUG_ASSERTS )
	// The two calls above raise one assertion between them, and neither leaves anything for the
	// purge to remove.
	EXPECT_EQ( log.AssertionCount(), 1 );
#endif
	// An empty or null name gets no binding, so callers have to expect a null result.
	EXPECT_EQ( m_Service.FindOrCreateBinding( "" ), nullptr );
	EXPECT_EQ( m_Service.FindOrCreateBinding( nullptr ), nullptr );
}

} // namespace
