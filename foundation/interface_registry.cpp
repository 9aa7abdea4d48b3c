// The interface registry and the post-connect list.
//
// Rules kept here:
//  - the post-connect list is newest first and the head carries index count-1, the tail index 0; every change of the
//    list (link, unlink, run) keeps that numbering, so indices are unique and order equal-priority callbacks;
//  - a run empties the list before calling anyone, so a callback may link or drop others while it runs.
#include "foundation/interface_registry.h"

#include <algorithm>
#include <cstring>

#include "kovo0/dbg.h"

InterfaceFactoryNode_t *g_pInterfaceFactoryList = nullptr;

void InterfaceFactory_Register( InterfaceFactoryNode_t *pNode )
{
	for ( InterfaceFactoryNode_t *pNode2 = g_pInterfaceFactoryList; pNode2; pNode2 = pNode2->m_pNext )
	{
		// Linking a node twice would close the list into a loop.
		if ( pNode2 == pNode )
		{
			AssertMsg( false, "interface factory node registered twice" );
			return;
		}
	}
	pNode->m_pNext = g_pInterfaceFactoryList;
	g_pInterfaceFactoryList = pNode;
}

MODULE_EXPORT void *CreateInterface( const char *pName, int *pReturnCode )
{
	if ( pName )
	{
		for ( InterfaceFactoryNode_t *pNode = g_pInterfaceFactoryList; pNode; pNode = pNode->m_pNext )
		{
			if ( strcmp( pNode->m_pName, pName ) == 0 )
			{
				if ( pReturnCode )
					*pReturnCode = IFACE_OK;
				return pNode->m_pfnFactory();
			}
		}
	}
	if ( pReturnCode )
		*pReturnCode = IFACE_FAILED;
	return nullptr;
}

CPostConnectCallback *CPostConnectCallback::s_pHead = nullptr;
int32_t CPostConnectCallback::s_nCount = 0;

CPostConnectCallback::CPostConnectCallback( int32_t nPriority ) : m_pNext( nullptr ), m_nPriority( nPriority ), m_nRegistrationIndex( -1 )
{
	LinkAtHead();
}

void CPostConnectCallback::LinkAtHead()
{
	m_pNext = s_pHead;
	s_pHead = this;
	m_nRegistrationIndex = s_nCount++;
}

CPostConnectCallback::~CPostConnectCallback()
{
	CPostConnectCallback **ppLink = &s_pHead;
	while ( *ppLink && *ppLink != this )
		ppLink = &( *ppLink )->m_pNext;
	if ( !*ppLink )
		return; // dropped by an earlier run
	*ppLink = m_pNext;
	--s_nCount;
	int32_t nIndex = s_nCount;
	for ( CPostConnectCallback *pCallback = s_pHead; pCallback; pCallback = pCallback->m_pNext )
		pCallback->m_nRegistrationIndex = --nIndex;
}

int ComparePostConnectCallbacks( void *pContext, const void *pA, const void *pB )
{
	const CPostConnectCallback *a = *static_cast<CPostConnectCallback *const *>( pA );
	const CPostConnectCallback *b = *static_cast<CPostConnectCallback *const *>( pB );
	if ( a->GetPriority() != b->GetPriority() )
		return a->GetPriority() < b->GetPriority() ? -1 : 1;
	if ( a->GetRegistrationIndex() != b->GetRegistrationIndex() )
		return a->GetRegistrationIndex() < b->GetRegistrationIndex() ? -1 : 1;
	return 0;
}

void RunPostConnectCallbacks()
{
	int32_t nCount = CPostConnectCallback::s_nCount;
	if ( nCount <= 0 )
		return;

	// The usual handful of callbacks fits on the stack; a longer list goes to the heap.
	constexpr int32_t kInlineCount = 64;
	CPostConnectCallback *inlineCallbacks[ kInlineCount ];
	CPostConnectCallback **ppCallbacks = nCount <= kInlineCount ? inlineCallbacks : new CPostConnectCallback *[ nCount ];

	int32_t nCopied = 0;
	for ( CPostConnectCallback *pCallback = CPostConnectCallback::s_pHead; pCallback && nCopied < nCount; pCallback = pCallback->m_pNext )
		ppCallbacks[ nCopied++ ] = pCallback;
	Assert( nCopied == nCount );

	std::sort( ppCallbacks, ppCallbacks + nCopied,
		[]( CPostConnectCallback *a, CPostConnectCallback *b ) { return ComparePostConnectCallbacks( nullptr, &a, &b ) < 0; } );

	CPostConnectCallback::s_pHead = nullptr;
	CPostConnectCallback::s_nCount = 0;
	for ( int32_t i = 0; i < nCopied; ++i )
	{
		if ( ppCallbacks[ i ]->OnPostConnect() == 1 )
			ppCallbacks[ i ]->LinkAtHead();
	}

	if ( ppCallbacks != inlineCallbacks )
		delete[] ppCallbacks;
}
