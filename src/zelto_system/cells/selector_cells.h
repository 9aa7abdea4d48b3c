// The selector cells: a cursor entering "Process Selector" reads the requirement states its requirement checks left
// on it for each candidate outflow, goes on at the outflow they choose, and hands every state back (the store is
// empty afterwards, whatever was chosen).
//   CZeltoCell_PickBestOutflowSelector  the outflow whose requirements all pass: the one with the most passing
//                                       validity rules (the earliest among equals), or the first one
//   CZeltoCell_InlineNodeSkipSelector   the first outflow whose validity rules pass (all, or one), else the fail
//                                       outflow
//
// Rules to keep:
//  - the requirement node ids and store positions of an outflow come with the compiled graph: a position that is
//    missing, outside the store or at a record stored for another node is no criteria record at all, and is warned
//    about (so is an id that names no requirement cell);
//  - every candidate's limit and validity results are reported in the order the rules are looked at (the best
//    selector looks at every candidate, the inline selector stops at the first that passes);
//  - the selectors keep no state: all they know of a cursor is its requirement store.
#pragma once

#include <cstdint>

#include "foundation/utlleanvector.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/outflow_with_requirements.h"
#include "zelto_system/graphdef/register_map.h"

class CZeltoExecCursor;

// The candidate outflows of a selector, left to right.
struct ZeltoSelectorOutflowList_t
{
	ZELTO_RECORD_GLUE_DECLS();

	ZeltoSelectorOutflowList_t() = default;

	// Resizes the list: new outflows are default, surplus ones are destroyed.
	void SetOutflowCount( int32_t nCount ) { m_Outflows.SetCount( nCount ); }

	CUtlLeanVector<OutflowWithRequirements_t> m_Outflows; // loaded into the load's scratch pool
};

enum ZeltoBestOutflowRules_t : int32_t
{
	SORT_BY_NUMBER_OF_VALID_CRITERIA = 0, // the qualifying outflow with the most passing validity rules
	SORT_BY_OUTFLOW_INDEX = 1,            // the first qualifying outflow
};

class CZeltoCell_PickBestOutflowSelector : public CZeltoCell_BaseFlow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	ZeltoBestOutflowRules_t m_nCheckType = SORT_BY_NUMBER_OF_VALID_CRITERIA;
	ZeltoSelectorOutflowList_t m_OutflowList;
};

class CZeltoCell_InlineNodeSkipSelector : public CZeltoCell_BaseFlow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	ZeltoDocNodeID_t m_nFlowNodeID;          // the inline node whose requirements are weighed; its result is reported
	bool m_bAnd = false;                     // true: every validity rule of an outflow must pass; false: one
	ZeltoSelectorOutflowList_t m_PassOutflow; // the candidates
	CZelto_OutflowConnection m_FailOutflow;  // taken when no candidate passes
};

ZELTO_DECLARE_SCHEMA_CLASS( ZeltoSelectorOutflowList_t );
ZELTO_DECLARE_SCHEMA_ENUM( ZeltoBestOutflowRules_t );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_PickBestOutflowSelector );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_InlineNodeSkipSelector );

// What editors show of selector cells: the description, header icon and canvas item of the standard selectors, for
// any selector of the same kind.
extern const char *const g_pszZeltoSelectorDescription;
extern const char *const g_pszZeltoSelectorHeaderIcon;
extern const char *const g_pszZeltoSelectorCanvasItemSpec;

// Warns on the cursor when the compiled graph got an entry of the outflow wrong (a node without requirement cell, a
// missing position, one outside the cursor's store or one at a record of another node; such entries give no state);
// false when it did.
bool ZeltoCheckSelectorOutflowEntries( CZeltoExecCursor &cursor, int32_t nSelectorNodeID, int32_t nOutflow, const OutflowWithRequirements_t &outflow );

// "Process Selector" of each (registered with the requirement cells).
extern const ZeltoFunctionBinding_t g_CZeltoCell_InlineNodeSkipSelector_Bindings[ 1 ];
extern const ZeltoFunctionBinding_t g_CZeltoCell_PickBestOutflowSelector_Bindings[ 1 ];
