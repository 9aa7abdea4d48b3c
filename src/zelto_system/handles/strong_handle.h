// CStrongHandle: a counted reference to a resource binding of the resource service.
//
// Rules to keep:
//  - the binding's count is changed only by atomic read-modify-write, and only the handle whose decrement produced
//    0 hands the binding back to the service, so handles to one binding may be copied and dropped on any thread;
//  - while the resource handle utilities are not connected a handle is never released: it keeps its binding (and
//    its reference), because nobody could take the binding back;
//  - a handle is one pointer and may live in raw typed storage (made by placement new, ended by Release).
#pragma once

#include "engine/resource_handle_interface.h"
#include "engine/resource_service_interface.h"
#include "zelto_system/handles/resource_name.h"

// The resource handle utilities the module was connected to, null while it is not connected.
extern IResourceHandleUtils *g_pResourceHandleUtils;
// The resource service; bound by the system's Connect, null before (and after Disconnect).
extern IResourceService *g_pResourceService;

class CStrongHandle
{
public:
	CStrongHandle() = default;
	// Takes a reference on the binding (the resource service hands out bindings without one).
	explicit CStrongHandle( ResourceBinding_t *pBinding ) { AssignBinding( pBinding ); }
	CStrongHandle( const CStrongHandle &other ) { AssignBinding( other.m_pBinding ); }
	CStrongHandle( CStrongHandle &&other ) noexcept : m_pBinding( other.m_pBinding ) { other.m_pBinding = nullptr; }
	~CStrongHandle() { Release(); }

	CStrongHandle &operator=( const CStrongHandle &other )
	{
		Assign( other );
		return *this;
	}
	CStrongHandle &operator=( CStrongHandle &&other ) noexcept;

	// Drops the reference and makes the handle null; does nothing while the service is not connected.
	void Release();
	// Makes the handle refer to the source's binding, releasing its own first. A handle that refers to that binding
	// already stays as it is.
	void Assign( const CStrongHandle &source ) { AssignBinding( source.m_pBinding ); }
	// The same, from a binding the resource service handed out.
	void AssignBinding( ResourceBinding_t *pBinding );

	// The binding's normalised name; an empty name (hash and code 0) for a null handle or a binding without a name.
	void GetResourceName( CResourceNameBuffer &name ) const { GetBindingResourceName( m_pBinding, name ); }
	// The same for a binding the resource service handed over, without taking a reference.
	static void GetBindingResourceName( const ResourceBinding_t *pBinding, CResourceNameBuffer &name );

	ResourceBinding_t *GetBinding() const { return m_pBinding; }
	// The loaded object, null while none is loaded or for a null handle.
	void *GetResourceData() const { return m_pBinding ? m_pBinding->m_pData : nullptr; }
	bool IsNull() const { return m_pBinding == nullptr; }
	bool operator==( const CStrongHandle &other ) const { return m_pBinding == other.m_pBinding; }

private:
	ResourceBinding_t *m_pBinding = nullptr;
};

static_assert( sizeof( CStrongHandle ) == 8 && alignof( CStrongHandle ) == 8 );
