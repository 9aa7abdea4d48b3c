// ZeltoResourceRecord_t: the system's record of one loaded graph-definition resource. It outlives any one definition
// object of the resource: across a reload it carries the resource's live instances, holds a snapshot of each while
// the definitions are swapped, and hands them on to the new definition. It also keeps the debugger's breakpoints of
// the resource and one host object.
//
// Rules to keep:
//  - the snapshot list is empty except while a reload is in progress; then it is as long as the instance list and
//    pairs with it by position;
//  - instances and the user object are not owned; breakpoints and snapshots are.
#pragma once

#include <cstdint>

#include "foundation/documents/ov3_node.h"
#include "foundation/utlhashtable.h"
#include "foundation/utlvector.h"
#include "kovo0/bufferstring.h"
#include "kovo0/utlstring.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/resource/resource_user_object.h"

class CBaseZeltoGraphInstance;

enum ZeltoResourceRecordState_t : uint32_t
{
	ZELTO_RESOURCE_RECORD_IDLE = 0,
	ZELTO_RESOURCE_RECORD_RELOADING = 1,
	ZELTO_RESOURCE_RECORD_DESTROYED = 2,
};

// One breakpoint of a resource, keyed by the editor node it stands on: a flow node (the run loop breaks or logs
// there) or a variable's node (a data breakpoint, checked when graph code writes the variable).
struct ZeltoBreakpoint_t
{
	uint8_t m_bEnabled = 1;
	uint32_t m_nEditorNodeID = 0;
	CUtlString m_Condition;   // empty: none; else an expression that must hold for a break
	CUtlString m_LogText;     // not empty: a logpoint on a flow node, which never breaks
	CStrongHandle m_hResource; // the resource of the record it belongs to
};

struct ZeltoResourceRecord_t
{
	ZeltoResourceRecord_t() = default;
	~ZeltoResourceRecord_t();
	ZeltoResourceRecord_t( const ZeltoResourceRecord_t & ) = delete;
	ZeltoResourceRecord_t &operator=( const ZeltoResourceRecord_t & ) = delete;

	uint32_t m_nState = ZELTO_RESOURCE_RECORD_IDLE;
	CStrongHandle m_hResource;          // null when the name is empty or not of the graph type
	CBufferStringN<200> m_Name;         // the normalised resource name
	uint64_t m_nResourceId = 0;         // the name's 64-bit hash
	uint64_t m_nResourceType = 0;       // the name's type code
	CUtlVector<CBaseZeltoGraphInstance *> m_Instances; // registered instances of the resource, in registration order
	CUtlHashTable<uint32_t, ZeltoBreakpoint_t *> m_Breakpoints; // by editor node id
	CUtlVector<Orvane3 *> m_Snapshots;  // one document per instance while a reload is in progress
	uint64_t m_nUserObject = 0;         // an IZeltoResourceUserObject, or 0
};

// Frees the record's breakpoints and snapshots and releases its lists and its name; the state becomes destroyed.
// The instances themselves are not touched. The caller frees the record.
void ZeltoDestroyResourceRecord( ZeltoResourceRecord_t *pRecord );

// An owned snapshot document (an empty table) and its release.
Orvane3 *ZeltoCreateSnapshotDocument();
void ZeltoFreeSnapshotDocument( Orvane3 *pDocument );
// Frees every snapshot of the record and empties the list, releasing its storage.
void ZeltoFreeResourceRecordSnapshots( ZeltoResourceRecord_t *pRecord );
