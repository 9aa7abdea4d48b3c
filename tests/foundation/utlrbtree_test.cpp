/*
 * Tests CUtlRBTree, and CUtlMap with the tree it exposes through AccessTree, by their structure as
 * well as their results. RedBlackRulesHold walks a tree through its public accessors and reports
 * the first broken rule; the tests call it after sequences of insertions and removals. Nodes are
 * known by slot index, with -1 for none, and freed slots wait on a list for reuse. Short fixed
 * sequences pin exact indices, capacities and messages, while the random test compares a map with
 * std::map.
 */
#include <map>
#include <random>
#include <set>
#include <string>

#include "foundation/utlmap.h"
#include "testkit.h"

namespace
{

using testkit::AllocatorCall;
using testkit::AllocatorSpy;

// Maps compare elements through their keys in the checker.
template <typename K, typename V> bool operator<( const CUtlMapNode_t<K, V> &a, const CUtlMapNode_t<K, V> &b ) { return a.m_Key < b.m_Key; }

// Checks the red-black rules, the parent links, the key order, the count and that every slot is either in the tree
// or on the free list (never both).
template <typename Tree> ::testing::AssertionResult RedBlackRulesHold( const Tree &tree )
{
	// Counts the slots handed out so far, freed ones included, and not the capacity. That is why
	// tree nodes and free nodes must add up to it.
	const int nSlots = tree.MaxElement();
	// Shared by the tree walk and the free-list walk, so a slot found in both is caught, and a
	// cycle in either ends with a failure instead of looping.
	std::vector<int> seen( size_t( nSlots ), 0 );
	int nRoot = tree.Root();
	if ( nRoot >= 0 && ( !tree.IsBlack( nRoot ) || tree.Parent( nRoot ) != -1 ) )
		return ::testing::AssertionFailure() << "root not black or has a parent";
	// Stays -1 until the first missing child is met; that path sets the height all the others must
	// match.
	int nBlackHeight = -1;
	int nNodes = 0;
	// Depth-first walk with the number of black nodes on the path so far.
	struct Item
	{
		int m_nNode, m_nBlacks;
	};
	std::vector<Item> stack;
	if ( nRoot >= 0 )
		stack.push_back( { nRoot, 0 } );
	while ( !stack.empty() )
	{
		Item item = stack.back();
		stack.pop_back();
		int n = item.m_nNode;
		// The range tests come first, so neither IsValidIndex nor the seen array gets an index
		// outside the slots.
		if ( n < 0 || n >= nSlots || !tree.IsValidIndex( n ) )
			return ::testing::AssertionFailure() << "bad node index " << n;
		if ( seen[ size_t( n ) ]++ )
			return ::testing::AssertionFailure() << "node " << n << " reached twice";
		++nNodes;
		int nBlacks = item.m_nBlacks + ( tree.IsBlack( n ) ? 1 : 0 );
		for ( int child : { tree.LeftChild( n ), tree.RightChild( n ) } )
		{
			// A missing child ends a path, also under a node that has one child. For a black root
			// with two red leaves, all four missing children see one black node.
			if ( child < 0 )
			{
				if ( nBlackHeight < 0 )
					nBlackHeight = nBlacks;
				else if ( nBlackHeight != nBlacks )
					return ::testing::AssertionFailure() << "black heights differ below " << n;
				continue;
			}
			if ( tree.Parent( child ) != n )
				return ::testing::AssertionFailure() << "parent link of " << child << " is wrong";
			if ( tree.IsRed( n ) && tree.IsRed( child ) )
				return ::testing::AssertionFailure() << "red node " << n << " has a red child";
			stack.push_back( { child, nBlacks } );
		}
	}
	if ( nNodes != tree.Count() )
		return ::testing::AssertionFailure() << nNodes << " nodes in the tree, count " << tree.Count();
	int nFree = 0;
	// Free nodes are chained through their right child, and a left child equal to the node's own
	// index marks them as free.
	for ( int f = tree.FirstFree(); f >= 0; f = tree.RightChild( f ) )
	{
		if ( f >= nSlots || tree.LeftChild( f ) != f || seen[ size_t( f ) ]++ )
			return ::testing::AssertionFailure() << "bad free node " << f;
		++nFree;
	}
	if ( nNodes + nFree != nSlots )
		return ::testing::AssertionFailure() << "slots neither in the tree nor free";
	int nPrev = -1;
	for ( int i = tree.FirstInorder(); i >= 0; i = tree.NextInorder( i ) )
	{
		// Strictly less, so equal neighbours fail too: the checker suits only trees without
		// duplicates.
		if ( nPrev >= 0 && !( tree.Element( nPrev ) < tree.Element( i ) ) )
			return ::testing::AssertionFailure() << "in-order walk out of order";
		nPrev = i;
	}
	return ::testing::AssertionSuccess();
}

TEST( UtlRBTree, FirstInsertionIsTheBlackRoot )
{
	CUtlRBTree<int32_t> tree;
	// Both variables start with values the search must overwrite, so the expectations fail if it
	// leaves them untouched.
	int nParent = 7;
	bool bLeft = false;
	EXPECT_EQ( tree.FindInsertionPosition( 5, &nParent, &bLeft ), -1 );
	EXPECT_EQ( nParent, -1 );
	EXPECT_TRUE( bLeft );
	int n = tree.Insert( 5 );
	EXPECT_EQ( tree.Root(), n );
	EXPECT_TRUE( tree.IsBlack( n ) );
	EXPECT_EQ( tree.Parent( n ), -1 );
	EXPECT_EQ( tree.Count(), 1 );
}

TEST( UtlRBTree, AscendingInsertsRotateToABalancedTree )
{
	CUtlRBTree<int32_t> tree;
	int n1 = tree.Insert( 1 );
	int n2 = tree.Insert( 2 );
	// Puts a red node under the red node 2. A left rotation around 1 lifts 2 to the root and
	// recolours it black, with 1 and 3 as red children.
	int n3 = tree.Insert( 3 );
	EXPECT_EQ( tree.Root(), n2 );
	EXPECT_TRUE( tree.IsBlack( n2 ) );
	EXPECT_EQ( tree.LeftChild( n2 ), n1 );
	EXPECT_EQ( tree.RightChild( n2 ), n3 );
	EXPECT_TRUE( tree.IsRed( n1 ) );
	EXPECT_TRUE( tree.IsRed( n3 ) );
	int nParent;
	bool bLeft;
	EXPECT_EQ( tree.FindInsertionPosition( 4, &nParent, &bLeft ), -1 );
	EXPECT_EQ( nParent, n3 );
	EXPECT_FALSE( bLeft );
	// For a key already present the result is its node and not -1.
	EXPECT_EQ( tree.FindInsertionPosition( 3, &nParent, &bLeft ), n3 );
}

TEST( UtlRBTree, NodeStorageDoublesByNodeSize )
{
	// 20-byte nodes start at 2, nodes of 32 bytes or more at 1.
	CUtlRBTree<int32_t> small;
	std::vector<int> smallSteps;
	CUtlMap<int32_t, std::string> large;
	std::vector<int> largeSteps;
	for ( int i = 0; i < 9; ++i )
	{
		small.Insert( i );
		// Records a capacity only when it differs from the last one, leaving the sequence of
		// growth steps.
		if ( smallSteps.empty() || smallSteps.back() != small.NodeCapacity() )
			smallSteps.push_back( small.NodeCapacity() );
		large.Insert( i, "x" );
		if ( largeSteps.empty() || largeSteps.back() != large.AccessTree().NodeCapacity() )
			largeSteps.push_back( large.AccessTree().NodeCapacity() );
	}
	EXPECT_EQ( smallSteps, ( std::vector<int>{ 2, 4, 8, 16 } ) );
	EXPECT_EQ( largeSteps, ( std::vector<int>{ 1, 2, 4, 8, 16 } ) );
	large.EnsureCapacity( 40 );
	// An explicit request is met exactly; doubling from 16 would have given 64.
	EXPECT_EQ( large.AccessTree().NodeCapacity(), 40 );
	// Some libraries keep short text inside the string object and point to it, so a bytewise move
	// of the nodes could break these values.
	for ( int i = 0; i < 9; ++i )
		EXPECT_EQ( large.FindElement( i ), "x" );
}

TEST( UtlRBTree, RemoveAllHandsOutTheHighestSlotFirstAndKeepsTheBlock )
{
	CUtlRBTree<int32_t> tree;
	for ( int i = 0; i < 5; ++i )
		tree.Insert( i * 10 );
	// Taken before the spy and the reset, to show that neither RemoveAll nor the insertions after
	// it change the block.
	const int nCapacity = tree.NodeCapacity();
	AllocatorSpy spy;
	tree.RemoveAll();
	EXPECT_EQ( tree.Count(), 0 );
	EXPECT_EQ( tree.Root(), -1 );
	EXPECT_EQ( tree.MaxElement(), 5 );
	// Slots 0 to 4 are all free with the highest at the head of the list, so the next insertions
	// get 4 and then 3.
	EXPECT_EQ( tree.Insert( 7 ), 4 );
	EXPECT_EQ( tree.Insert( 8 ), 3 );
	EXPECT_TRUE( spy.Calls().empty() );
	EXPECT_EQ( tree.NodeCapacity(), nCapacity );
	EXPECT_TRUE( RedBlackRulesHold( tree ) );
}

TEST( UtlRBTree, PurgeForgetsStorageItDoesNotOwn )
{
	alignas( 16 ) unsigned char storage[ 8 * sizeof( UtlRBTreeNode_t<int32_t> ) ];
	CUtlRBTree<int32_t> tree( storage, 8 );
	EXPECT_FALSE( tree.IsNodeStorageOwned() );
	AllocatorSpy spy;
	for ( int i = 0; i < 6; ++i )
		tree.Insert( i );
	EXPECT_TRUE( spy.Calls().empty() );
	tree.Purge();
	EXPECT_TRUE( spy.Calls().empty() );
	// The tree lets go of external storage entirely, whereas CUtlLeanVector keeps its external
	// base after a purge.
	EXPECT_EQ( tree.NodeCapacity(), 0 );
	EXPECT_EQ( tree.MaxElement(), 0 );
	EXPECT_EQ( tree.FirstFree(), -1 );

	// Outgrowing external storage copies the nodes into an owned block and leaves the storage alone.
	CUtlRBTree<int32_t> growing( storage, 2 );
	// The third insertion exceeds the two external nodes and forces the copy.
	for ( int i = 0; i < 3; ++i )
		growing.Insert( i );
	EXPECT_TRUE( growing.IsNodeStorageOwned() );
	// The spy has been running since before the first tree was filled, so this covers both trees.
	EXPECT_EQ( spy.Count( AllocatorCall::FREE ), 0 );
	EXPECT_TRUE( RedBlackRulesHold( growing ) );
}

TEST( UtlRBTree, InsertingAnExistingKeyAssertsAndReplacesTheValue )
{
	CUtlMap<int32_t, std::string> map;
	map.Insert( 3, "three" );
	int n = map.Insert( 4, "four" );
	// Starts after the two regular insertions, so the single assertion counted below comes from
	// the duplicate key.
	testkit::LogCapture capture;
	// The assertion does not stop the insertion: the existing node is returned and the count stays
	// 2.
	EXPECT_EQ( map.Insert( 4, "FOUR" ), n );
	EXPECT_EQ( map.Count(), 2 );
	EXPECT_EQ( map.FindElement( 4 ), "FOUR" );
	ASSERT_EQ( capture.AssertionCount(), 1 );
	const std::string &text = capture.Records()[ 0 ].m_Text;
	// Position 0 means the message has to begin with this text.
	EXPECT_EQ( text.find( "utlrbtree(2224)" ), 0u ) << text;
	EXPECT_NE( text.find( "Found existing value when inserting into tree - replacing existing value with new value. If this is "
						  "intended behavior, use InsertOrReplace. If leaving existing values alone is intended, use "
						  "InsertIfNotFound. If duplicate entries are intended, use InsertWithDupes." ),
		std::string::npos )
		<< text;
}

TEST( UtlMap, FindElementOfAMissingKeyIsFatal )
{
	CUtlMap<uint64_t, int> map;
	// The low 32 bits of this key are zero, so it also needs the full 64-bit key to be kept.
	map.Insert( 1ull << 40, 5 );
	EXPECT_EQ( map.FindElement( 1ull << 40 ), 5 );
	std::string message = testkit::ExpectFatal( [ & ] { map.FindElement( 6 ); } );
	EXPECT_NE( message.find( "utlmap(504)" ), std::string::npos ) << message;
	EXPECT_NE( message.find( "IsValidIndex( i )" ), std::string::npos ) << message;
	map.RemoveAll();
	// The same key was found before RemoveAll; whatever its freed slot still holds must not be
	// matched.
	message = testkit::ExpectFatal( [ & ] { map.FindElement( 1ull << 40 ); } );
	EXPECT_NE( message.find( "IsValidIndex( i )" ), std::string::npos ) << message;
}

// Random inserts and removals, checked against std::map after every step.
TEST( UtlRBTree, RandomInsertsAndRemovalsKeepTheRedBlackRules )
{
	for ( uint32_t nSeed : { 11u, 12u, 13u } )
	{
		std::mt19937 rng( nSeed );
		CUtlMap<int32_t, std::string> map;
		std::map<int32_t, std::string> ref;
		std::map<int32_t, int> indexOf; // node indices must not change while a key stays
		// With only 30 keys, removals often hit and freed slots are soon reused; 2000 keys build
		// deeper trees.
		const int nRange = nSeed == 13 ? 30 : 2000;
		for ( int step = 0; step < 6000; ++step )
		{
			// Shifts the range around zero, -1000 to 999 or -15 to 14, so the signed key order is
			// tested too.
			int32_t key = int32_t( rng() % uint32_t( nRange ) ) - nRange / 2;
			if ( rng() % 100 < 60 )
			{
				// Inserting a present key would raise the duplicate assertion and replace the
				// value, so such steps are skipped.
				if ( !ref.count( key ) )
				{
					std::string value = std::to_string( step ) + std::string( 20, 'v' );
					int n = map.Insert( key, value );
					ref[ key ] = value;
					indexOf[ key ] = n;
				}
			}
			else
			{
				ASSERT_EQ( map.Remove( key ), ref.erase( key ) == 1 );
				indexOf.erase( key );
			}
			ASSERT_EQ( map.Count(), int( ref.size() ) );
			// The check visits every node, so with the large range it runs on every seventh step
			// only.
			if ( step % 7 == 0 || nRange < 100 )
			{
				ASSERT_TRUE( RedBlackRulesHold( map.AccessTree() ) ) << "seed " << nSeed << " step " << step;
			}
		}
		ASSERT_TRUE( RedBlackRulesHold( map.AccessTree() ) );
		auto it = ref.begin();
		for ( int i = map.FirstInorder(); i >= 0; i = map.NextInorder( i ), ++it )
		{
			// Guards the dereferences below in case the map yields more entries than the
			// reference; the comparison after the loop catches too few.
			ASSERT_NE( it, ref.end() );
			EXPECT_EQ( map.Key( i ), it->first );
			EXPECT_EQ( map.Element( i ), it->second );
			// Growth, rotations and removals of other keys must leave a key in the slot it was
			// first given.
			EXPECT_EQ( indexOf.at( map.Key( i ) ), i );
		}
		EXPECT_EQ( it, ref.end() );
		auto rit = ref.rbegin();
		for ( int i = map.LastInorder(); i >= 0; i = map.PrevInorder( i ), ++rit )
			EXPECT_EQ( map.Key( i ), rit->first );
		EXPECT_EQ( rit, ref.rend() );
	}
}

TEST( UtlRBTree, UnsignedKeysOrderAsUnsigned )
{
	CUtlRBTree<uint64_t> tree;
	// Compared as signed, the two keys with the top bit set would come before 0.
	const uint64_t keys[] = { 0xffffffffffffffffull, 1, 0x8000000000000000ull, 0, 42 };
	for ( uint64_t k : keys )
		tree.Insert( k );
	std::vector<uint64_t> order;
	for ( int i = tree.FirstInorder(); i >= 0; i = tree.NextInorder( i ) )
		order.push_back( tree[ i ] );
	EXPECT_EQ( order, ( std::vector<uint64_t>{ 0, 1, 42, 0x8000000000000000ull, 0xffffffffffffffffull } ) );
	EXPECT_TRUE( RedBlackRulesHold( tree ) );
}

} // namespace
