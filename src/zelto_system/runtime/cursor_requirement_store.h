// ZeltoCursorRequirementStore_t: the requirement states a cursor keeps while a selector evaluates the requirement
// cells of its outflows. The cursor creates the store with its first stored state and frees it when the states are
// released (or when the cursor goes away before that).
#pragma once

#include <cstdint>

#include "foundation/utlvector.h"

struct ZeltoCursorRequirementStore_t
{
	CUtlVector<int32_t> m_NodeIDs; // the node id of the requirement cell of each state
	CUtlVector<void *> m_States;   // parallel to m_NodeIDs, in the order the states were stored; owned through the cells
};
