// CUtlRBTree: a red-black tree whose nodes live in a CUtlLeanVector and link by 32-bit indices, with removed nodes
// kept on a free list for reuse.
//
// Rules to keep:
//  - node: left, right, parent (i32, -1 = none), u8 colour (0 red, 1 black), then the element; a free node has its
//    left index equal to its own index and its right index naming the next free node (-1 at the end);
//  - every slot below the slot count is either in the tree or on the free list; an element's index never changes
//    while it is in the tree (removal relinks nodes, it never moves elements);
//  - elements are constructed only in nodes that are in the tree; elements that cannot move bytewise are moved one
//    by one into a fresh block when the node storage grows.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "foundation/utlleanvector.h"
#include "kovo0/dbg.h"

template <typename T> struct UtlRBTreeNode_t
{
	int32_t m_nLeft;
	int32_t m_nRight;
	int32_t m_nParent;
	uint8_t m_nColor;
	alignas( T ) unsigned char m_Data[ sizeof( T ) ];
};

// Key of an element that is its own key.
template <typename T> struct CUtlRBTreeIdentityKey
{
	typedef T Key_t;
	static const T &KeyOf( const T &element ) { return element; }
};

template <typename K> struct CUtlLessDefault
{
	constexpr bool operator()( const K &a, const K &b ) const { return a < b; }
};

namespace UtlRBTreeDetail
{
// The assertion of an insertion that met its key already in the tree.
void ReportExistingKey();
} // namespace UtlRBTreeDetail

template <typename T, typename TKeyOf = CUtlRBTreeIdentityKey<T>, typename TLess = CUtlLessDefault<typename TKeyOf::Key_t>>
class CUtlRBTree
{
public:
	typedef typename TKeyOf::Key_t Key_t;
	typedef UtlRBTreeNode_t<T> Node_t;
	static constexpr uint8_t RED = 0;
	static constexpr uint8_t BLACK = 1;
	static constexpr bool BYTEWISE = UtlIsBytewiseMovable<T>;

	CUtlRBTree() = default;
	// A tree on node storage it does not own (room for nNodes nodes); it moves to an owned block when it outgrows it.
	CUtlRBTree( void *pExternalNodes, int nNodes ) : m_Nodes( static_cast<Node_t *>( pExternalNodes ), nNodes ) {}
	~CUtlRBTree() { Purge(); }
	CUtlRBTree( const CUtlRBTree & ) = delete;
	CUtlRBTree &operator=( const CUtlRBTree & ) = delete;

	int Count() const { return m_nCount; }
	// Number of node slots ever used (free ones included).
	int MaxElement() const { return m_Nodes.Count(); }
	int NodeCapacity() const { return m_Nodes.Capacity(); }
	bool IsNodeStorageOwned() const { return m_Nodes.IsMemoryOwned(); }
	static constexpr int InvalidIndex() { return -1; }
	bool IsValidIndex( int i ) const { return i >= 0 && i < m_Nodes.Count() && NodeAt( i ).m_nLeft != i; }

	int Root() const { return m_nRoot; }
	int FirstFree() const { return m_nFirstFree; }
	int LeftChild( int i ) const { return NodeAt( i ).m_nLeft; }
	int RightChild( int i ) const { return NodeAt( i ).m_nRight; }
	int Parent( int i ) const { return NodeAt( i ).m_nParent; }
	uint8_t Color( int i ) const { return NodeAt( i ).m_nColor; }
	bool IsRed( int i ) const { return i >= 0 && NodeAt( i ).m_nColor == RED; }
	bool IsBlack( int i ) const { return i < 0 || NodeAt( i ).m_nColor == BLACK; }

	T &Element( int i )
	{
		Assert( IsValidIndex( i ) );
		return *DataOf( m_Nodes.Base()[ i ] );
	}
	const T &Element( int i ) const
	{
		Assert( IsValidIndex( i ) );
		return *DataOf( const_cast<Node_t &>( m_Nodes.Base()[ i ] ) );
	}
	T &operator[]( int i ) { return Element( i ); }
	const T &operator[]( int i ) const { return Element( i ); }

	// In-order walk.
	int FirstInorder() const;
	int LastInorder() const;
	int NextInorder( int i ) const;
	int PrevInorder( int i ) const;

	// The node of the key, or -1.
	int Find( const Key_t &key ) const
	{
		int nParent;
		bool bLeft;
		return FindInsertionPosition( key, &nParent, &bLeft );
	}
	// Walks from the root: the node of the key, or -1 with the parent under which the key belongs and whether it
	// belongs on its left (set for an empty tree).
	int FindInsertionPosition( const Key_t &key, int *pParent, bool *pLeft ) const;

	// Places the element by its key and rebalances; returns its node. A key already present is reported as an
	// assertion and its element is replaced by the new one.
	int Insert( const T &element ) { return InsertImpl( element ); }
	int Insert( T &&element ) { return InsertImpl( std::move( element ) ); }

	// Unlinks node i, destroys its element and puts the node on the free list.
	void RemoveAt( int i );
	bool Remove( const Key_t &key )
	{
		int i = Find( key );
		if ( i < 0 )
			return false;
		RemoveAt( i );
		return true;
	}
	// Empties the tree and keeps the node block; the free list then hands out the highest index first.
	void RemoveAll();
	// Empties the tree and releases the node block (node storage it does not own is forgotten, not released).
	void Purge();
	// Room for exactly n nodes (when n is above the capacity).
	void EnsureCapacity( int n ) { GrowNodes( n, UTL_LEAN_GROW_EXACT ); }

protected:
	void RotateLeft( int x );
	void RotateRight( int x );

private:
	static T *DataOf( Node_t &node ) { return std::launder( reinterpret_cast<T *>( node.m_Data ) ); }
	Node_t &NodeAt( int i )
	{
		Assert( i >= 0 && i < m_Nodes.Count() );
		return m_Nodes.Base()[ i ];
	}
	const Node_t &NodeAt( int i ) const
	{
		Assert( i >= 0 && i < m_Nodes.Count() );
		return m_Nodes.Base()[ i ];
	}
	int &L( int i ) { return NodeAt( i ).m_nLeft; }
	int &R( int i ) { return NodeAt( i ).m_nRight; }
	int &P( int i ) { return NodeAt( i ).m_nParent; }
	uint8_t &C( int i ) { return NodeAt( i ).m_nColor; }
	bool NeedsGrowthForNewNode() const { return m_nFirstFree < 0 && m_Nodes.Count() >= m_Nodes.Capacity(); }

	template <typename U> int InsertImpl( U &&element );
	template <typename U> int Place( int nParent, bool bLeft, U &&element );
	// A node for a new element: the head of the free list, or a new slot (the storage doubling from the first capacity).
	int NewNode();
	void GrowNodes( int n, int nMode );
	void InsertRebalance( int x );
	void Unlink( int z );
	void RemoveRebalance( int x, int xParent );

	CUtlLeanVector<Node_t> m_Nodes; // count = node slots ever used
	int32_t m_nRoot = -1;
	int32_t m_nCount = 0;
	int32_t m_nFirstFree = -1;

	friend struct CUtlRBTreeLayout;
};

struct CUtlRBTreeLayout
{
	typedef CUtlRBTree<int32_t> T;
	static_assert( offsetof( T, m_Nodes ) == 0 && offsetof( T, m_nRoot ) == 16 && offsetof( T, m_nCount ) == 20 );
	static_assert( offsetof( T, m_nFirstFree ) == 24 && sizeof( T ) == 32 );
	typedef UtlRBTreeNode_t<int32_t> N;
	static_assert( offsetof( N, m_nLeft ) == 0 && offsetof( N, m_nRight ) == 4 && offsetof( N, m_nParent ) == 8 );
	static_assert( offsetof( N, m_nColor ) == 12 && offsetof( N, m_Data ) == 16 && sizeof( N ) == 20 );
	static_assert( offsetof( UtlRBTreeNode_t<uint64_t>, m_Data ) == 16 && sizeof( UtlRBTreeNode_t<uint64_t> ) == 24 );
};

template <typename T, typename TKeyOf, typename TLess> int CUtlRBTree<T, TKeyOf, TLess>::FirstInorder() const
{
	int i = m_nRoot;
	if ( i < 0 )
		return -1;
	while ( NodeAt( i ).m_nLeft >= 0 )
		i = NodeAt( i ).m_nLeft;
	return i;
}

template <typename T, typename TKeyOf, typename TLess> int CUtlRBTree<T, TKeyOf, TLess>::LastInorder() const
{
	int i = m_nRoot;
	if ( i < 0 )
		return -1;
	while ( NodeAt( i ).m_nRight >= 0 )
		i = NodeAt( i ).m_nRight;
	return i;
}

template <typename T, typename TKeyOf, typename TLess> int CUtlRBTree<T, TKeyOf, TLess>::NextInorder( int i ) const
{
	Assert( IsValidIndex( i ) );
	if ( NodeAt( i ).m_nRight >= 0 )
	{
		i = NodeAt( i ).m_nRight;
		while ( NodeAt( i ).m_nLeft >= 0 )
			i = NodeAt( i ).m_nLeft;
		return i;
	}
	int p = NodeAt( i ).m_nParent;
	while ( p >= 0 && NodeAt( p ).m_nRight == i )
	{
		i = p;
		p = NodeAt( p ).m_nParent;
	}
	return p;
}

template <typename T, typename TKeyOf, typename TLess> int CUtlRBTree<T, TKeyOf, TLess>::PrevInorder( int i ) const
{
	Assert( IsValidIndex( i ) );
	if ( NodeAt( i ).m_nLeft >= 0 )
	{
		i = NodeAt( i ).m_nLeft;
		while ( NodeAt( i ).m_nRight >= 0 )
			i = NodeAt( i ).m_nRight;
		return i;
	}
	int p = NodeAt( i ).m_nParent;
	while ( p >= 0 && NodeAt( p ).m_nLeft == i )
	{
		i = p;
		p = NodeAt( p ).m_nParent;
	}
	return p;
}

template <typename T, typename TKeyOf, typename TLess>
int CUtlRBTree<T, TKeyOf, TLess>::FindInsertionPosition( const Key_t &key, int *pParent, bool *pLeft ) const
{
	TLess less;
	int nParent = -1;
	bool bLeft = true;
	int i = m_nRoot;
	const Node_t *pNodes = m_Nodes.Base();
	while ( i >= 0 )
	{
		const Node_t &node = pNodes[ i ];
		const Key_t &nodeKey = TKeyOf::KeyOf( *DataOf( const_cast<Node_t &>( node ) ) );
		nParent = i;
		if ( less( key, nodeKey ) )
		{
			bLeft = true;
			i = node.m_nLeft;
		}
		else if ( less( nodeKey, key ) )
		{
			bLeft = false;
			i = node.m_nRight;
		}
		else
		{
			break;
		}
	}
	*pParent = i >= 0 ? pNodes[ i ].m_nParent : nParent;
	*pLeft = bLeft;
	return i;
}

template <typename T, typename TKeyOf, typename TLess> template <typename U> int CUtlRBTree<T, TKeyOf, TLess>::InsertImpl( U &&element )
{
	int nParent;
	bool bLeft;
	int i = FindInsertionPosition( TKeyOf::KeyOf( element ), &nParent, &bLeft );
	if ( i >= 0 )
	{
		UtlRBTreeDetail::ReportExistingKey();
		Element( i ) = std::forward<U>( element );
		return i;
	}
	if ( NeedsGrowthForNewNode() )
	{
		// The element may live in our own node storage, which is about to move.
		T copy( std::forward<U>( element ) );
		return Place( nParent, bLeft, std::move( copy ) );
	}
	return Place( nParent, bLeft, std::forward<U>( element ) );
}

template <typename T, typename TKeyOf, typename TLess>
template <typename U>
int CUtlRBTree<T, TKeyOf, TLess>::Place( int nParent, bool bLeft, U &&element )
{
	int n = NewNode();
	Node_t &node = m_Nodes.Base()[ n ];
	::new ( static_cast<void *>( node.m_Data ) ) T( std::forward<U>( element ) );
	node.m_nLeft = -1;
	node.m_nRight = -1;
	node.m_nParent = nParent;
	node.m_nColor = RED;
	if ( nParent < 0 )
		m_nRoot = n;
	else if ( bLeft )
		L( nParent ) = n;
	else
		R( nParent ) = n;
	++m_nCount;
	InsertRebalance( n );
	return n;
}

template <typename T, typename TKeyOf, typename TLess> int CUtlRBTree<T, TKeyOf, TLess>::NewNode()
{
	if ( m_nFirstFree >= 0 )
	{
		int n = m_nFirstFree;
		m_nFirstFree = NodeAt( n ).m_nRight;
		return n;
	}
	int n = m_Nodes.Count();
	if ( n >= m_Nodes.Capacity() )
		GrowNodes( n + 1, UTL_LEAN_GROW_DOUBLING );
	m_Nodes.SetCountRaw( n + 1 );
	UtlCheckRawSlots( m_Nodes.Base() + n, 1, sizeof( Node_t ), alignof( Node_t ) );
	return n;
}

template <typename T, typename TKeyOf, typename TLess> void CUtlRBTree<T, TKeyOf, TLess>::GrowNodes( int n, int nMode )
{
	if ( n <= m_Nodes.Capacity() )
		return;
	if constexpr ( BYTEWISE )
	{
		m_Nodes.EnsureCapacity( n, nMode );
	}
	else
	{
		uint32_t nNew = nMode == UTL_LEAN_GROW_DOUBLING
			? UtlLeanVector_CalcDoublingCapacity( uint32_t( m_Nodes.Capacity() ), CUtlLeanVector<Node_t>::FIRST_CAPACITY, uint32_t( n ) )
			: uint32_t( n );
		size_t nUsable = 0;
		Node_t *pNew = static_cast<Node_t *>( MemAlloc_AllocWithSize( size_t( nNew ) * sizeof( Node_t ), &nUsable ) );
		Node_t *pOld;
		int nSlots;
		bool bOwned;
		m_Nodes.DetachStorage( &pOld, &nSlots, &bOwned );
		for ( int i = 0; i < nSlots; ++i )
		{
			Node_t &src = pOld[ i ];
			Node_t &dst = pNew[ i ];
			dst.m_nLeft = src.m_nLeft;
			dst.m_nRight = src.m_nRight;
			dst.m_nParent = src.m_nParent;
			dst.m_nColor = src.m_nColor;
			if ( src.m_nLeft != i )
			{
				::new ( static_cast<void *>( dst.m_Data ) ) T( std::move( *DataOf( src ) ) );
				DataOf( src )->~T();
			}
		}
		if ( bOwned )
			MemAlloc_FreeFunc( pOld );
		size_t nCapacity = nUsable / sizeof( Node_t );
		m_Nodes.AttachOwnedStorage( pNew, nCapacity > UTL_LEAN_CAPACITY_MASK ? int( UTL_LEAN_CAPACITY_MASK ) : int( nCapacity ), nSlots );
	}
}

template <typename T, typename TKeyOf, typename TLess> void CUtlRBTree<T, TKeyOf, TLess>::RotateLeft( int x )
{
	int y = R( x );
	R( x ) = L( y );
	if ( L( y ) >= 0 )
		P( L( y ) ) = x;
	int p = P( x );
	P( y ) = p;
	if ( p < 0 )
		m_nRoot = y;
	else if ( L( p ) == x )
		L( p ) = y;
	else
		R( p ) = y;
	L( y ) = x;
	P( x ) = y;
}

template <typename T, typename TKeyOf, typename TLess> void CUtlRBTree<T, TKeyOf, TLess>::RotateRight( int x )
{
	int y = L( x );
	L( x ) = R( y );
	if ( R( y ) >= 0 )
		P( R( y ) ) = x;
	int p = P( x );
	P( y ) = p;
	if ( p < 0 )
		m_nRoot = y;
	else if ( R( p ) == x )
		R( p ) = y;
	else
		L( p ) = y;
	R( y ) = x;
	P( x ) = y;
}

template <typename T, typename TKeyOf, typename TLess> void CUtlRBTree<T, TKeyOf, TLess>::InsertRebalance( int x )
{
	while ( x != m_nRoot && IsRed( P( x ) ) )
	{
		int p = P( x );
		int g = P( p ); // a red parent is never the root
		if ( p == L( g ) )
		{
			int u = R( g );
			if ( IsRed( u ) )
			{
				C( p ) = BLACK;
				C( u ) = BLACK;
				C( g ) = RED;
				x = g;
			}
			else
			{
				if ( x == R( p ) )
				{
					x = p;
					RotateLeft( x );
					p = P( x );
				}
				C( p ) = BLACK;
				C( g ) = RED;
				RotateRight( g );
			}
		}
		else
		{
			int u = L( g );
			if ( IsRed( u ) )
			{
				C( p ) = BLACK;
				C( u ) = BLACK;
				C( g ) = RED;
				x = g;
			}
			else
			{
				if ( x == L( p ) )
				{
					x = p;
					RotateRight( x );
					p = P( x );
				}
				C( p ) = BLACK;
				C( g ) = RED;
				RotateLeft( g );
			}
		}
	}
	C( m_nRoot ) = BLACK;
}

template <typename T, typename TKeyOf, typename TLess> void CUtlRBTree<T, TKeyOf, TLess>::Unlink( int z )
{
	int y = z; // the node that leaves its place in the tree
	int x;     // the child that takes y's place (may be -1)
	int xParent;
	if ( L( z ) < 0 )
		x = R( z );
	else if ( R( z ) < 0 )
		x = L( z );
	else
	{
		y = R( z );
		while ( L( y ) >= 0 )
			y = L( y );
		x = R( y );
	}
	if ( y != z )
	{
		// y (z's successor) takes z's place, links and colour; the element stays in its node.
		P( L( z ) ) = y;
		L( y ) = L( z );
		if ( y != R( z ) )
		{
			xParent = P( y );
			if ( x >= 0 )
				P( x ) = xParent;
			L( xParent ) = x;
			R( y ) = R( z );
			P( R( z ) ) = y;
		}
		else
		{
			xParent = y;
		}
		int p = P( z );
		if ( p < 0 )
			m_nRoot = y;
		else if ( L( p ) == z )
			L( p ) = y;
		else
			R( p ) = y;
		P( y ) = p;
		uint8_t c = C( y );
		C( y ) = C( z );
		C( z ) = c; // z now carries the colour that left the tree
	}
	else
	{
		xParent = P( z );
		if ( x >= 0 )
			P( x ) = xParent;
		if ( xParent < 0 )
			m_nRoot = x;
		else if ( L( xParent ) == z )
			L( xParent ) = x;
		else
			R( xParent ) = x;
	}
	if ( C( z ) == BLACK )
		RemoveRebalance( x, xParent );
}

template <typename T, typename TKeyOf, typename TLess> void CUtlRBTree<T, TKeyOf, TLess>::RemoveRebalance( int x, int xParent )
{
	while ( x != m_nRoot && IsBlack( x ) )
	{
		if ( x == L( xParent ) )
		{
			int w = R( xParent );
			if ( IsRed( w ) )
			{
				C( w ) = BLACK;
				C( xParent ) = RED;
				RotateLeft( xParent );
				w = R( xParent );
			}
			if ( IsBlack( L( w ) ) && IsBlack( R( w ) ) )
			{
				C( w ) = RED;
				x = xParent;
				xParent = P( xParent );
			}
			else
			{
				if ( IsBlack( R( w ) ) )
				{
					C( L( w ) ) = BLACK;
					C( w ) = RED;
					RotateRight( w );
					w = R( xParent );
				}
				C( w ) = C( xParent );
				C( xParent ) = BLACK;
				if ( R( w ) >= 0 )
					C( R( w ) ) = BLACK;
				RotateLeft( xParent );
				break;
			}
		}
		else
		{
			int w = L( xParent );
			if ( IsRed( w ) )
			{
				C( w ) = BLACK;
				C( xParent ) = RED;
				RotateRight( xParent );
				w = L( xParent );
			}
			if ( IsBlack( R( w ) ) && IsBlack( L( w ) ) )
			{
				C( w ) = RED;
				x = xParent;
				xParent = P( xParent );
			}
			else
			{
				if ( IsBlack( L( w ) ) )
				{
					C( R( w ) ) = BLACK;
					C( w ) = RED;
					RotateLeft( w );
					w = L( xParent );
				}
				C( w ) = C( xParent );
				C( xParent ) = BLACK;
				if ( L( w ) >= 0 )
					C( L( w ) ) = BLACK;
				RotateRight( xParent );
				break;
			}
		}
	}
	if ( x >= 0 )
		C( x ) = BLACK;
}

template <typename T, typename TKeyOf, typename TLess> void CUtlRBTree<T, TKeyOf, TLess>::RemoveAt( int i )
{
	Assert( IsValidIndex( i ) );
	if ( !IsValidIndex( i ) )
		return;
	Unlink( i );
	Node_t &node = NodeAt( i );
	DataOf( node )->~T();
	node.m_nLeft = i;
	node.m_nRight = m_nFirstFree;
	node.m_nParent = -1;
	m_nFirstFree = i;
	--m_nCount;
}

template <typename T, typename TKeyOf, typename TLess> void CUtlRBTree<T, TKeyOf, TLess>::RemoveAll()
{
	for ( int i = 0, n = m_Nodes.Count(); i < n; ++i )
	{
		Node_t &node = m_Nodes.Base()[ i ];
		if ( node.m_nLeft == i )
			continue;
		if constexpr ( !std::is_trivially_destructible_v<T> )
			DataOf( node )->~T();
		node.m_nRight = m_nFirstFree;
		node.m_nLeft = i;
		m_nFirstFree = i;
	}
	m_nRoot = -1;
	m_nCount = 0;
}

template <typename T, typename TKeyOf, typename TLess> void CUtlRBTree<T, TKeyOf, TLess>::Purge()
{
	RemoveAll();
	m_nFirstFree = -1;
	m_Nodes.SetCountRaw( 0 );
	if ( m_Nodes.IsMemoryOwned() )
	{
		m_Nodes.FreeMemory();
	}
	else
	{
		Node_t *pOld;
		int nSlots;
		bool bOwned;
		m_Nodes.DetachStorage( &pOld, &nSlots, &bOwned );
	}
}
