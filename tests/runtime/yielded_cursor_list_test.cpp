// The yielded list: yield order kept through removals anywhere in it, removals of what is not listed, and the
// instance's use of it (handles by id, a shutdown that deletes every waiting cursor once, in yield order).
#include <cstring>
#include <string>
#include <vector>

#include "runtime/runtime_testing.h"
#include "zelto_system/runtime/yielded_cursor_list.h"

namespace
{

using namespace runtime_testing;

struct Node
{
	char m_cName;
	ZeltoYieldOrderLink_t<Node> m_YieldOrderLink;
};

std::string Order( const CZeltoYieldOrderList<Node> &list )
{
	std::string order;
	for ( const Node *pNode : list )
		order += pNode->m_cName;
	return order;
}

// Walked backwards through the links, and by index: both must agree with the forward walk.
std::string ReverseOrder( const CZeltoYieldOrderList<Node> &list )
{
	std::string order;
	for ( const Node *pNode = list.Tail(); pNode; pNode = pNode->m_YieldOrderLink.m_pPrev )
		order.insert( order.begin(), pNode->m_cName );
	return order;
}

TEST( YieldOrderList, RemovalsAnywhereKeepTheOthersInOrder )
{
	struct Case
	{
		const char *m_pszRemove; // taken out in this order from "abcde"
		const char *m_pszAdd;    // then added again at the tail
		const char *m_pszOrder;
	};
	const Case cases[] = {
		{ "a", "", "bcde" },
		{ "e", "", "abcd" },
		{ "c", "", "abde" },
		{ "bd", "", "ace" },
		{ "aa", "", "bcde" }, // the second removal finds nothing
		{ "abcde", "", "" },
		{ "edcba", "ca", "ca" },
		{ "c", "c", "abdec" },
		{ "ae", "ea", "bcdea" },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( std::string( "remove " ) + c.m_pszRemove + ", add " + c.m_pszAdd );
		Node nodes[ 5 ] = { { 'a', {} }, { 'b', {} }, { 'c', {} }, { 'd', {} }, { 'e', {} } };
		CZeltoYieldOrderList<Node> list;
		for ( Node &node : nodes )
			list.AddToTail( &node );
		std::string removed;
		for ( const char *p = c.m_pszRemove; *p; ++p )
		{
			const bool bWasListed = removed.find( *p ) == std::string::npos;
			EXPECT_EQ( list.Remove( &nodes[ *p - 'a' ] ), bWasListed ) << *p;
			removed += *p;
		}
		for ( const char *p = c.m_pszAdd; *p; ++p )
			list.AddToTail( &nodes[ *p - 'a' ] );

		EXPECT_EQ( Order( list ), c.m_pszOrder );
		EXPECT_EQ( ReverseOrder( list ), c.m_pszOrder );
		ASSERT_EQ( list.Count(), int( strlen( c.m_pszOrder ) ) );
		EXPECT_EQ( list.IsEmpty(), list.Count() == 0 );
		for ( int i = 0; i < list.Count(); ++i )
			EXPECT_EQ( list[ i ]->m_cName, c.m_pszOrder[ i ] ) << i;
		EXPECT_EQ( list.Head() ? list.Head()->m_cName : '-', *c.m_pszOrder ? c.m_pszOrder[ 0 ] : '-' );
		for ( const Node &node : nodes )
			EXPECT_EQ( list.Contains( &node ), strchr( c.m_pszOrder, node.m_cName ) != nullptr ) << node.m_cName;
	}
}

class YieldedCursors : public RuntimeTest
{
};

// Cursors leave the list wherever they stand in it; the rest keep their yield order and stay found by id, and the
// shutdown deletes each remaining one once, first to last.
TEST_F( YieldedCursors, LeaveInAnyOrderAndAShutdownDeletesTheRestInYieldOrder )
{
	TestInstance &instance = Instantiate( [] {
		graphkit::GraphBuilder graph;
		graph.AddChunk().Add( Code::RETURN_VOID ).Node( 1 );
		return graph;
	}() );
	constexpr int kCursors = 1000;
	std::vector<ZeltoCursorHandle_t> handles;
	for ( int i = 0; i < kCursors; ++i )
	{
		CZeltoExecCursor *pCursor = instance.CreateCursor( nullptr );
		pCursor->Yield( nullptr );
		handles.push_back( ZeltoCursorHandle_t::FromCursor( pCursor ) );
	}
	// Every third cursor ends, from the last to the first: removals from the middle and from both ends.
	std::vector<int32_t> expected;
	for ( int i = kCursors - 1; i >= 0; i -= 3 )
		handles[ size_t( i ) ].GetCursor()->Complete( ZeltoCursorExecResult_t::Canceled );
	for ( int i = 0; i < kCursors; ++i )
	{
		if ( ( kCursors - 1 - i ) % 3 != 0 )
			expected.push_back( handles[ size_t( i ) ].m_nCursorID );
	}

	std::vector<int32_t> order;
	for ( const CZeltoExecCursor *pCursor : instance.m_YieldedCursors )
		order.push_back( pCursor->GetCursorID() );
	EXPECT_EQ( order, expected );
	EXPECT_EQ( instance.m_YieldedCursors.Count(), int( expected.size() ) );
	for ( int i = 0; i < kCursors; ++i )
	{
		const bool bEnded = ( kCursors - 1 - i ) % 3 == 0;
		const CZeltoExecCursor *pFound = instance.FindYieldedCursor( handles[ size_t( i ) ].m_nCursorID );
		EXPECT_EQ( pFound == nullptr, bEnded ) << i;
		EXPECT_EQ( handles[ size_t( i ) ].GetCursor() == nullptr, bEnded ) << i;
	}

	m_Services.m_DroppedCursorIDs.clear();
	instance.Shutdown( false );
	EXPECT_EQ( m_Services.m_DroppedCursorIDs, expected ) << "each deleted once, in yield order";
	EXPECT_TRUE( instance.m_YieldedCursors.IsEmpty() );
	EXPECT_EQ( instance.GetLiveCursorCount(), 0 );
	EXPECT_EQ( instance.FindYieldedCursor( expected.front() ), nullptr );
}

} // namespace
