// The module's interface registry and its post-connect callbacks.
//
// Both lists are linked by the module's units from the module initialiser, before any host call, and take no lock:
// the host uses them from its own thread (CreateInterface, Connect, Reconnect) once the module is loaded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kovo0/interface.h"

// One exported interface. Nodes are static; the factory list never changes once the module is initialised.
struct InterfaceFactoryNode_t
{
	void *( *m_pfnFactory )();
	const char *m_pName;
	InterfaceFactoryNode_t *m_pNext;
};

static_assert( offsetof( InterfaceFactoryNode_t, m_pName ) == 8 && offsetof( InterfaceFactoryNode_t, m_pNext ) == 16 );

// Head of the factory list (newest node first), null while nothing is registered.
extern InterfaceFactoryNode_t *g_pInterfaceFactoryList;

// Links a node in front of the factory list. A node already in the list is not linked again.
void InterfaceFactory_Register( InterfaceFactoryNode_t *pNode );

// The module's exported factory: the interface whose name equals pName exactly (strcmp), return code 0; otherwise
// null and return code 1. pReturnCode may be null; a null name finds nothing.
MODULE_EXPORT void *CreateInterface( const char *pName, int *pReturnCode );

// An object that must run once the module's engine interfaces are bound. It links itself into the post-connect list
// when constructed; RunPostConnectCallbacks runs the list in (priority, registration index) order and keeps only the
// callbacks whose OnPostConnect returns 1.
class CPostConnectCallback
{
public:
	// 1 keeps the callback for the next run; anything else drops it.
	virtual int32_t OnPostConnect() = 0;

	int32_t GetPriority() const { return m_nPriority; }
	int32_t GetRegistrationIndex() const { return m_nRegistrationIndex; }
	CPostConnectCallback *GetNext() const { return m_pNext; }

	static CPostConnectCallback *GetListHead() { return s_pHead; }
	static int32_t GetListCount() { return s_nCount; }

protected:
	// Lower priorities run earlier.
	explicit CPostConnectCallback( int32_t nPriority );
	// A callback that goes away leaves the list (the others keep their order).
	~CPostConnectCallback();
	CPostConnectCallback( const CPostConnectCallback & ) = delete;
	CPostConnectCallback &operator=( const CPostConnectCallback & ) = delete;

private:
	friend void RunPostConnectCallbacks();
	void LinkAtHead();

	CPostConnectCallback *m_pNext;
	int32_t m_nPriority;
	int32_t m_nRegistrationIndex;

	static CPostConnectCallback *s_pHead;
	static int32_t s_nCount;
};

// Virtual table, next, priority, registration index.
static_assert( sizeof( CPostConnectCallback ) == 24 );

// Sort order of the post-connect list: priority, then registration index. -1 when a runs first, 1 when b does.
int ComparePostConnectCallbacks( void *pContext, const void *pA, const void *pB );

// Runs the post-connect list once and keeps the callbacks that ask to run again, renumbered in the order they ran.
// Called by the system's Connect and Reconnect.
void RunPostConnectCallbacks();
