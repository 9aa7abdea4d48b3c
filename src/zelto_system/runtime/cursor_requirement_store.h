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

class CZeltoCell_BaseRequirement;
class CZeltoGraphDef;

// The requirement cell of a node (the definition's first cell with that node id), or null when the node has no cell
// or its cell is no requirement cell.
const CZeltoCell_BaseRequirement *ZeltoFindRequirementCell( const CZeltoGraphDef *pDef, int32_t nEditorNodeID );
// The node id a state was stored under, or -1 when the store (may be null) does not hold it.
int32_t ZeltoRequirementStateNodeID( const ZeltoCursorRequirementStore_t *pStore, const void *pState );
