// The resource service's record of one resource, as the modules that hold resource handles see it.
//
// The service owns its bindings: it makes one per resource name, keeps it while handles refer to it and decides when
// to free it. Modules read the loaded object and the name, and change the reference count through CStrongHandle,
// only ever with atomic read-modify-write operations.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// The name of a resource. The text is the normalised resource name; it lives as long as the binding.
struct ResourceNameRecord_t
{
	const char *m_pName;
};

// Flag value of a binding whose resource failed to compile.
constexpr uint8_t RESOURCE_BINDING_FLAG_COMPILE_ERROR = 2;

struct ResourceBinding_t
{
	void *m_pData;                              // the loaded object, null while none is loaded
	const ResourceNameRecord_t *m_pNameRecord;  // null for a binding without a name
	uint8_t m_nFlags;
	std::atomic<uint32_t> m_nRefCount;          // strong handles referring to the binding
};

static_assert( offsetof( ResourceBinding_t, m_pData ) == 0 );
static_assert( offsetof( ResourceBinding_t, m_pNameRecord ) == 8 );
static_assert( offsetof( ResourceNameRecord_t, m_pName ) == 0 );
static_assert( sizeof( std::atomic<uint32_t> ) == 4 && std::atomic<uint32_t>::is_always_lock_free );
