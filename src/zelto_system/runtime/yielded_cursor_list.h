// CZeltoYieldOrderList: the cursors waiting in one instance, in the order they yielded. The links live in the
// cursors themselves (ZeltoYieldOrderLink_t), so entering and leaving the list take constant time however many
// cursors wait, and the list allocates nothing.
//
// Rules to keep:
//  - a node is in at most one list; m_bListed says whether it is, and only the list changes the links;
//  - Remove of a node that is not listed does nothing, so leaving a yield twice is harmless;
//  - iterators follow the links: a walk that may remove the node it stands on works on a snapshot (or takes the
//    next node first); operator[] walks from the head and is meant for short lists and tests.
#pragma once

#include <cstdint>

#include "kovo0/dbg.h"

// The links a node carries for the list it waits in.
template <typename T> struct ZeltoYieldOrderLink_t
{
	T *m_pPrev = nullptr;
	T *m_pNext = nullptr;
	bool m_bListed = false;
};

// T holds a public member m_YieldOrderLink of type ZeltoYieldOrderLink_t<T> (or befriends the list). Only the
// members that follow links need T complete: the list can be a member of a class that knows T by name only.
template <typename T> class CZeltoYieldOrderList
{
public:
	CZeltoYieldOrderList() = default;
	CZeltoYieldOrderList( const CZeltoYieldOrderList & ) = delete;
	CZeltoYieldOrderList &operator=( const CZeltoYieldOrderList & ) = delete;

	class Iterator
	{
	public:
		explicit Iterator( T *pNode ) : m_pNode( pNode ) {}
		T *operator*() const { return m_pNode; }
		Iterator &operator++()
		{
			m_pNode = m_pNode->m_YieldOrderLink.m_pNext;
			return *this;
		}
		bool operator==( const Iterator &other ) const { return m_pNode == other.m_pNode; }
		bool operator!=( const Iterator &other ) const { return m_pNode != other.m_pNode; }

	private:
		T *m_pNode;
	};

	int Count() const { return m_nCount; }
	bool IsEmpty() const { return m_nCount == 0; }
	// The first and the last node, or null.
	T *Head() const { return m_pHead; }
	T *Tail() const { return m_pTail; }
	Iterator begin() const { return Iterator( m_pHead ); }
	Iterator end() const { return Iterator( nullptr ); }

	// Node i in list order (0 <= i < Count()).
	T *operator[]( int i ) const
	{
		Assert( i >= 0 && i < m_nCount );
		T *pNode = m_pHead;
		while ( i-- > 0 )
			pNode = pNode->m_YieldOrderLink.m_pNext;
		return pNode;
	}

	bool Contains( const T *pNode ) const { return pNode->m_YieldOrderLink.m_bListed; }

	void AddToTail( T *pNode )
	{
		ZeltoYieldOrderLink_t<T> &link = pNode->m_YieldOrderLink;
		Assert( !link.m_bListed );
		link.m_pPrev = m_pTail;
		link.m_pNext = nullptr;
		link.m_bListed = true;
		if ( m_pTail )
			m_pTail->m_YieldOrderLink.m_pNext = pNode;
		else
			m_pHead = pNode;
		m_pTail = pNode;
		++m_nCount;
	}

	// Takes the node out, the others keeping their order: false when it was not listed.
	bool Remove( T *pNode )
	{
		ZeltoYieldOrderLink_t<T> &link = pNode->m_YieldOrderLink;
		if ( !link.m_bListed )
			return false;
		if ( link.m_pPrev )
			link.m_pPrev->m_YieldOrderLink.m_pNext = link.m_pNext;
		else
			m_pHead = link.m_pNext;
		if ( link.m_pNext )
			link.m_pNext->m_YieldOrderLink.m_pPrev = link.m_pPrev;
		else
			m_pTail = link.m_pPrev;
		link = ZeltoYieldOrderLink_t<T>();
		--m_nCount;
		return true;
	}

private:
	T *m_pHead = nullptr;
	T *m_pTail = nullptr;
	int m_nCount = 0;
};
