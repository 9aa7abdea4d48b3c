// Stand-in of the engine's resource handle utilities, with the part of the resource service that handles need: the
// bindings, one per normalised resource name.
//
// Rules to keep:
//  - a binding is made once per name and keeps its address until it is freed;
//  - a lookup hands out a binding without taking a reference; the caller takes one (through a strong handle)
//    before the next purge;
//  - a binding whose count reached 0 is only marked; PurgeUnreferencedBindings frees the marked ones that nobody
//    referenced again, so a handle dropped on one thread never frees a binding another thread just looked up;
//  - a binding that still holds a loaded object is never freed (it stays marked): the resource service gives the
//    object back to its type manager first;
//  - the service frees whatever bindings are left when it goes away.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/resource_handle_interface.h"

class CResourceHandleUtils final : public IResourceHandleUtils
{
public:
	CResourceHandleUtils();
	~CResourceHandleUtils();
	CResourceHandleUtils( const CResourceHandleUtils & ) = delete;
	CResourceHandleUtils &operator=( const CResourceHandleUtils & ) = delete;

	// IResourceHandleUtils: marks the binding for the next purge.
	void ReleaseUnreferencedBinding( ResourceBinding_t *pBinding ) override;

	// The binding of the name (compared as it is: callers pass normalised names), made when there is none. Null for
	// a null or empty name. No reference is taken.
	ResourceBinding_t *FindOrCreateBinding( const char *pName );
	// The binding of the name, or null. No reference is taken.
	ResourceBinding_t *FindBinding( const char *pName ) const;

	// Frees every marked binding whose count is still 0 and that holds no object, and answers how many went. A
	// binding referenced again since it was marked stays (and is marked again when its count next reaches 0); one
	// that still holds an object stays marked.
	int PurgeUnreferencedBindings();

	int GetBindingCount() const;
	// Release notices received so far, for tests.
	int GetReleaseNoticeCount() const;

private:
	struct Entry_t
	{
		ResourceBinding_t m_Binding; // first, so a binding pointer is its entry's pointer
		ResourceNameRecord_t m_NameRecord;
		std::string m_Name;
	};

	mutable std::mutex m_Mutex;
	std::unordered_map<std::string, std::unique_ptr<Entry_t>> m_Bindings;
	std::unordered_set<ResourceBinding_t *> m_Owned;
	std::unordered_set<ResourceBinding_t *> m_Marked;
	int m_nReleaseNotices = 0;
};
