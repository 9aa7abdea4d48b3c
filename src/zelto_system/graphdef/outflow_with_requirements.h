// OutflowWithRequirements_t: one outflow of a selector cell together with the requirement nodes that guard it. The
// selector cells hold lists of them; a cursor reads them to find the requirement states it stored for an outflow.
//
// Rules to keep:
//  - m_nCursorStateBlockIndex runs parallel to m_RequirementNodeIDs: entry i is the position in the cursor's
//    requirement store of the state of requirement node i; the compiled graph fixes those positions, so readers
//    check every position against the store before they use it.
#pragma once

#include <cstdint>

#include "foundation/utlvector.h"
#include "zelto_system/graphdef/graphdef_types.h"
#include "zelto_system/graphdef/register_map.h"

struct OutflowWithRequirements_t
{
	CZelto_OutflowConnection m_Connection;     // where the cursor goes when this outflow is taken
	ZeltoDocNodeID_t m_DestinationFlowNodeID;  // the node the outflow leads to (-1: none)
	CUtlVector<ZeltoDocNodeID_t> m_RequirementNodeIDs;
	CUtlVector<int32_t> m_nCursorStateBlockIndex;
};
