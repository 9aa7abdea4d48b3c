// The lists of static registration records (bindings, cell classes, domains, choice providers): each record has an
// m_pNext link, the list runs newest first, and records are never unlinked.
#pragma once

// Links the node at the head of the list. A node already in the list stays where it is (linking it again would close
// the list into a loop); a null node is ignored.
template <typename T> void ZeltoLinkNodeAtHead( T *&pHead, T *pNode )
{
	if ( !pNode )
		return;
	for ( const T *p = pHead; p; p = p->m_pNext )
	{
		if ( p == pNode )
			return;
	}
	pNode->m_pNext = pHead;
	pHead = pNode;
}
