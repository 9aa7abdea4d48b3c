// OutflowWithRequirements_t: one outflow of a selector cell together with the requirement nodes that guard it. The
// selector cells hold lists of them; a cursor reads them to find the requirement states it stored for an outflow.
// A reflected record: in documents "m_Connection" (a table), "m_DestinationFlowNodeID", "m_RequirementNodeIDs" (one
// integer node per id) and "m_nCursorStateBlockIndex" (a packed integer array).
//
// Rules to keep:
//  - m_nCursorStateBlockIndex runs parallel to m_RequirementNodeIDs: entry i is the position in the cursor's
//    requirement store of the state of requirement node i; the compiled graph fixes those positions, so readers
//    check every position against the store, and the node the state there was stored for, before they use it.
#pragma once

#include <cstdint>

#include "foundation/utlvector.h"
#include "zelto_system/graphdef/graphdef_types.h"
#include "zelto_system/graphdef/register_map.h"
#include "zelto_system/values/schema_glue.h"

struct OutflowWithRequirements_t
{
	ZELTO_RECORD_GLUE_DECLS();

	OutflowWithRequirements_t() = default; // not an aggregate: its vectors are constructed, never list-initialised

	CZelto_OutflowConnection m_Connection;     // where the cursor goes when this outflow is taken
	ZeltoDocNodeID_t m_DestinationFlowNodeID;  // the node the outflow leads to (-1: none)
	CUtlVector<ZeltoDocNodeID_t> m_RequirementNodeIDs;
	CUtlVector<int32_t> m_nCursorStateBlockIndex;
};

// A saved outflow list counts this much scratch per outflow.
static_assert( sizeof( OutflowWithRequirements_t ) == 128 );

ZELTO_DECLARE_SCHEMA_CLASS( OutflowWithRequirements_t );
