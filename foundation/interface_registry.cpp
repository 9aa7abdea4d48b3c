// The interface registry and the post-connect list.
//
// Rules kept here:
//  - the post-connect list is newest first and the head carries index count-1, the tail index 0; every change of the
//    list (link, unlink, run) keeps that numbering, so indices are unique and order equal-priority callbacks;
//  - a run empties the list before calling anyone, so a callback may link or drop others while it runs; a callback
//    destroyed meanwhile is struck from the run's array by its destructor and never called.
#include "foundation/interface_registry.h"

#include <cstring>
#include <memory>

#include "kovo0/dbg.h"
#include "kovo0/sorttools.h"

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

namespace
{
// The callbacks of each run in progress (a run may start another from inside a callback), innermost first, so a
// destructor can strike its own entries.
struct PostConnectRun_t
{
	CPostConnectCallback **m_ppCallbacks;
	int32_t m_nCount;
	PostConnectRun_t *m_pOuter;
};
PostConnectRun_t *s_pRunning = nullptr;
} // namespace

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
	for ( PostConnectRun_t *pRun = s_pRunning; pRun; pRun = pRun->m_pOuter )
	{
		for ( int32_t i = 0; i < pRun->m_nCount; ++i )
		{
			if ( pRun->m_ppCallbacks[ i ] == this )
				pRun->m_ppCallbacks[ i ] = nullptr;
		}
	}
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
	std::unique_ptr<CPostConnectCallback *[]> heapCallbacks;
	if ( nCount > kInlineCount )
		heapCallbacks = std::make_unique_for_overwrite<CPostConnectCallback *[]>( size_t( nCount ) );
	// Leaves the run's record however the run ends (a test's fatal-error hook may unwind).
	struct RunScope_t
	{
		PostConnectRun_t m_Run;
		~RunScope_t()
		{
			if ( s_pRunning == &m_Run )
				s_pRunning = m_Run.m_pOuter;
		}
	} scope{ { heapCallbacks ? heapCallbacks.get() : inlineCallbacks, 0, s_pRunning } };
	CPostConnectCallback **ppCallbacks = scope.m_Run.m_ppCallbacks;

	int32_t nCopied = 0;
	for ( CPostConnectCallback *pCallback = CPostConnectCallback::s_pHead; pCallback && nCopied < nCount; pCallback = pCallback->m_pNext )
		ppCallbacks[ nCopied++ ] = pCallback;
	Assert( nCopied == nCount );

	V_qsort_s( ppCallbacks, size_t( nCopied ), sizeof( CPostConnectCallback * ), &ComparePostConnectCallbacks, nullptr );

	CPostConnectCallback::s_pHead = nullptr;
	CPostConnectCallback::s_nCount = 0;
	scope.m_Run.m_nCount = nCopied;
	s_pRunning = &scope.m_Run;
	for ( int32_t i = 0; i < nCopied; ++i )
	{
		CPostConnectCallback *pCallback = ppCallbacks[ i ];
		// Struck entries belong to callbacks destroyed meanwhile, also during their own call.
		if ( pCallback && pCallback->OnPostConnect() == 1 && ppCallbacks[ i ] )
			pCallback->LinkAtHead();
	}
}
