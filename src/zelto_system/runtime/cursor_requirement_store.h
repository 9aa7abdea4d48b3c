// ZeltoCursorRequirementStore_t: the requirement states a cursor keeps while a selector evaluates the requirement
// cells of its outflows. The cursor creates the store with its first stored state and frees it when the states are
// released (or when the cursor goes away before that).
#pragma once

#include <cstdint>

#include "foundation/utlvector.h"

class CZeltoCell_BaseRequirement;
class CZeltoGraphDef;

// Three parallel vectors, in the order the states were stored. A state is read and freed only as the cell that
// stored it made it: cells may share a node id, so the node id alone does not tell what a state is.
struct ZeltoCursorRequirementStore_t
{
	CUtlVector<int32_t> m_NodeIDs;                         // the node id of the requirement cell of each state
	CUtlVector<const CZeltoCell_BaseRequirement *> m_Cells; // the cell that stored each state (of the cursor's definition)
	CUtlVector<void *> m_States;                           // owned through their cells
};

// The requirement cell of a node (the definition's first cell with that node id), or null when the node has no cell
// or its cell is no requirement cell.
const CZeltoCell_BaseRequirement *ZeltoFindRequirementCell( const CZeltoGraphDef *pDef, int32_t nEditorNodeID );
// The node id a state was stored under, or -1 when the store (may be null) does not hold it.
int32_t ZeltoRequirementStateNodeID( const ZeltoCursorRequirementStore_t *pStore, const void *pState );
// True when the store (may be null) holds a state at the position and that state was stored under the node id: the
// only way a position an outflow names for a requirement node leads to a state.
bool ZeltoRequirementStateBelongsTo( const ZeltoCursorRequirementStore_t *pStore, int32_t nPosition, int32_t nEditorNodeID );
