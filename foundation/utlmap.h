// CUtlMap: the ordered key-value map built on CUtlRBTree (one tree element = key, then value).
//
// Rules to keep:
//  - the map's layout is its tree's; node indices stay valid while their key is in the map;
//  - FindElement is for keys the caller has entered: a missing key is a fatal assertion, never a bad read.
#pragma once

#include <utility>

#include "foundation/utlrbtree.h"

template <typename K, typename V> struct CUtlMapNode_t
{
	K m_Key;
	V m_Value;
};

template <typename K, typename V> struct CUtlMapKeyOf
{
	typedef K Key_t;
	static const K &KeyOf( const CUtlMapNode_t<K, V> &node ) { return node.m_Key; }
};

namespace UtlMapDetail
{
// The fatal assertion of FindElement on a key that is not in the map.
[[noreturn]] void MissingKey();
} // namespace UtlMapDetail

template <typename K, typename V, typename TLess = CUtlLessDefault<K>> class CUtlMap
{
public:
	typedef CUtlMapNode_t<K, V> Node_t;
	typedef CUtlRBTree<Node_t, CUtlMapKeyOf<K, V>, TLess> Tree_t;

	CUtlMap() = default;
	CUtlMap( const CUtlMap & ) = delete;
	CUtlMap &operator=( const CUtlMap & ) = delete;

	int Count() const { return m_Tree.Count(); }
	int MaxElement() const { return m_Tree.MaxElement(); }
	bool IsValidIndex( int i ) const { return m_Tree.IsValidIndex( i ); }
	static constexpr int InvalidIndex() { return -1; }
	Tree_t &AccessTree() { return m_Tree; }
	const Tree_t &AccessTree() const { return m_Tree; }

	const K &Key( int i ) const { return m_Tree.Element( i ).m_Key; }
	V &Element( int i ) { return m_Tree.Element( i ).m_Value; }
	const V &Element( int i ) const { return m_Tree.Element( i ).m_Value; }
	V &operator[]( int i ) { return Element( i ); }
	const V &operator[]( int i ) const { return Element( i ); }

	// Inserts the pair; a key already present is reported as an assertion and takes the new value.
	int Insert( const K &key, const V &value ) { return m_Tree.Insert( Node_t{ key, value } ); }
	int Insert( const K &key, V &&value ) { return m_Tree.Insert( Node_t{ key, std::move( value ) } ); }
	int Insert( const K &key ) { return m_Tree.Insert( Node_t{ key, V() } ); }
	// The node of the key, or -1.
	int Find( const K &key ) const { return m_Tree.Find( key ); }
	// The value of a key that must be present; a missing key ends the process.
	V &FindElement( const K &key )
	{
		int i = m_Tree.Find( key );
		if ( !m_Tree.IsValidIndex( i ) )
			UtlMapDetail::MissingKey();
		return Element( i );
	}
	const V &FindElement( const K &key ) const { return const_cast<CUtlMap *>( this )->FindElement( key ); }

	bool Remove( const K &key ) { return m_Tree.Remove( key ); }
	void RemoveAt( int i ) { m_Tree.RemoveAt( i ); }
	void RemoveAll() { m_Tree.RemoveAll(); }
	void Purge() { m_Tree.Purge(); }
	void EnsureCapacity( int n ) { m_Tree.EnsureCapacity( n ); }

	int FirstInorder() const { return m_Tree.FirstInorder(); }
	int NextInorder( int i ) const { return m_Tree.NextInorder( i ); }
	int PrevInorder( int i ) const { return m_Tree.PrevInorder( i ); }
	int LastInorder() const { return m_Tree.LastInorder(); }

private:
	Tree_t m_Tree;
};

static_assert( sizeof( CUtlMap<int32_t, int32_t> ) == 32 );
