// The selector cells: their outflow list and members (reflected), the check of an outflow's entries, the validity
// rules, and the two "Process Selector" inflows.
#include "zelto_system/cells/selector_cells.h"

#include "zelto_system/cells/requirement_cells.h"
#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/runtime/cursor_requirement_store.h"
#include "zelto_system/runtime/exec_cursor.h"

namespace
{

// Index 0 belongs to the rule that sorts by count and index 1 to the one that sorts by outflow
// index; the descriptions below follow the same order.
const char *const kBestFriendlyNames[] = { "Choose Best", "Choose First" };
const char *const kBestDescriptions[] = {
	"Choose the best outflow with all rules passing, as determined by number of passing rules (specificity).",
	"Choose the first outflow with all rules passing, from left to right",
};
const SchemaMetadataEntry_t kByCountMetadata[] = { { "MPropertyFriendlyName", &kBestFriendlyNames[ 0 ] },
	{ "MPropertyDescription", &kBestDescriptions[ 0 ] } };
const SchemaMetadataEntry_t kByIndexMetadata[] = { { "MPropertyFriendlyName", &kBestFriendlyNames[ 1 ] },
	{ "MPropertyDescription", &kBestDescriptions[ 1 ] } };
// The 2 in each row is the length of its metadata array and is written by hand, so adding an entry
// to kByCountMetadata or kByIndexMetadata means changing it here too.
const SchemaEnumeratorInfo_t kBestEnumerators[] = {
	{ "SORT_BY_NUMBER_OF_VALID_CRITERIA", SORT_BY_NUMBER_OF_VALID_CRITERIA, 2, kByCountMetadata },
	{ "SORT_BY_OUTFLOW_INDEX", SORT_BY_OUTFLOW_INDEX, 2, kByIndexMetadata },
};

const char *const kBestFriendlyName = "Select Best Exit";

// Takes the addresses of the g_pszZeltoSelector pointers, which are defined further down. Only
// their addresses are needed here, so the order of the definitions does not matter.
const SchemaMetadataEntry_t kBestMetadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_PickBestOutflowSelector ),
	{ "MPropertyFriendlyName", &kBestFriendlyName },
	{ "MPropertyDescription", &g_pszZeltoSelectorDescription },
	{ ZELTO_META_EDITOR_HEADER_ICON, &g_pszZeltoSelectorHeaderIcon },
	{ ZELTO_META_EDITOR_CANVAS_ITEM_SPEC, &g_pszZeltoSelectorCanvasItemSpec },
};

const SchemaMetadataEntry_t kInlineMetadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_InlineNodeSkipSelector ),
	{ "MZeltoFunctionHiddenInTool", nullptr },
};

} // namespace

// A const object at namespace scope normally has internal linkage; the extern declarations in the
// header are what make these three visible to other units.
const char *const g_pszZeltoSelectorDescription = "Evaluate the requirements of each connected node";
const char *const g_pszZeltoSelectorHeaderIcon = "tools/images/zelto_editor/requirements.png";
const char *const g_pszZeltoSelectorCanvasItemSpec =
	"{ className='IsControlFlowNode AllOutflowsInSpecialSection IsSelectorNode' create_special_outflows_section=true }";

// The enumerator count comes from the array, and size and alignment from the enum type, whose
// underlying type is fixed to int32_t.
SchemaEnumInfo_t g_SchemaEnum_ZeltoBestOutflowRules_t = { nullptr, "ZeltoBestOutflowRules_t", uint8_t( sizeof( ZeltoBestOutflowRules_t ) ),
	uint8_t( alignof( ZeltoBestOutflowRules_t ) ), 0, uint16_t( std::size( kBestEnumerators ) ), kBestEnumerators, 0, nullptr, nullptr };

template <> struct ZeltoReflection<ZeltoSelectorOutflowList_t> : ZeltoRecordReflection<ZeltoSelectorOutflowList_t>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_Outflows ) }; }
};

template <>
struct ZeltoReflection<CZeltoCell_PickBestOutflowSelector> : ZeltoCellReflection<CZeltoCell_PickBestOutflowSelector, CZeltoCell_BaseFlow>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kBestMetadata;
	static constexpr int32_t kMetadataCount = int32_t( std::size( kBestMetadata ) );
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_nCheckType ), ZELTO_MEMBER( m_OutflowList ) }; }
};

template <>
struct ZeltoReflection<CZeltoCell_InlineNodeSkipSelector> : ZeltoCellReflection<CZeltoCell_InlineNodeSkipSelector, CZeltoCell_BaseFlow>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kInlineMetadata;
	static constexpr int32_t kMetadataCount = int32_t( std::size( kInlineMetadata ) );
	static constexpr auto Members()
	{
		// Both m_PassOutflow and m_FailOutflow have to be listed: one holds the candidates, the
		// other the way out when none passes.
		return std::tuple{ ZELTO_MEMBER( m_nFlowNodeID ), ZELTO_MEMBER( m_bAnd ), ZELTO_MEMBER( m_PassOutflow ), ZELTO_MEMBER( m_FailOutflow ) };
	}
};

ZELTO_DEFINE_REFLECTED_RECORD( ZeltoSelectorOutflowList_t )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_PickBestOutflowSelector )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_InlineNodeSkipSelector )

// ---- Reading an outflow's requirements ----

bool ZeltoCheckSelectorOutflowEntries( CZeltoExecCursor &cursor, int32_t nSelectorNodeID, int32_t nOutflow, const OutflowWithRequirements_t &outflow )
{
	const ZeltoCursorRequirementStore_t *pStore = cursor.GetRequirementStore();
	// A cursor without a store counts as one holding 0 records, so every position is then out of
	// range and the last warning below can't reach the null store.
	const int nStored = pStore ? pStore->m_States.Count() : 0;
	const int nPositions = outflow.m_nCursorStateBlockIndex.Count();
	const CZeltoGraphDef *pDef = cursor.GetGraphDef();
	for ( int i = 0; i < outflow.m_RequirementNodeIDs.Count(); ++i )
	{
		const int32_t nNodeID = outflow.m_RequirementNodeIDs[ i ];
		// Node ids and positions are parallel lists. If the position list is shorter, the missing
		// entry becomes -1: with two node ids and one position, the second node gets -1 and is
		// warned about.
		const int32_t nPosition = i < nPositions ? outflow.m_nCursorStateBlockIndex[ i ] : -1;
		if ( ZeltoRequirementStateBelongsTo( pStore, nPosition, nNodeID ) )
			continue;
		// The causes are tested from the most basic on: no such cell, then a position outside the
		// store, then a record of another node. The last branch may index m_NodeIDs only because
		// the range test before it has failed.
		if ( !ZeltoFindRequirementCell( pDef, nNodeID ) )
			cursor.LogWarning( "Selector node %d: outflow %d names requirement node %d, which has no requirement cell; it counts as no criteria record",
				nSelectorNodeID, nOutflow, nNodeID );
		else if ( nPosition < 0 || nPosition >= nStored )
			cursor.LogWarning( "Selector node %d: outflow %d names no stored criteria of requirement node %d (position %d of %d); it counts as no criteria record",
				nSelectorNodeID, nOutflow, nNodeID, nPosition, nStored );
		else
			cursor.LogWarning(
				"Selector node %d: outflow %d names position %d for requirement node %d, which holds the criteria of node %d; it counts as no criteria record",
				nSelectorNodeID, nOutflow, nPosition, nNodeID, pStore->m_NodeIDs[ nPosition ] );
		// Stops at the first wrong entry, so a call logs at most one warning even if several
		// entries are wrong.
		return false;
	}
	return true;
}

namespace
{

// Tally of one outflow's validity records. Both counts are kept so that "all pass" and "at least
// one passes" can be decided from the same result; an outflow without rules gives 0 and 0.
struct ValidityRules_t
{
	int32_t m_nRules = 0;
	int32_t m_nPassing = 0;
};

// The validity rules of an outflow, each reported for the node its record was stored under.
ValidityRules_t CheckValidityRules( CZeltoExecCursor &cursor, const OutflowWithRequirements_t &outflow )
{
	CUtlVector<void *> states;
	cursor.FindRequirementObjects( outflow, ZeltoRequirementStateClassName( g_SchemaClass_CZeltoCell_IsRequirementValid_Criteria_t ), states );
	ValidityRules_t rules;
	// Runs through all records without stopping at a failure, since each result has to be reported
	// and counted.
	for ( void *pState : states )
	{
		const bool bValid = static_cast<const CZeltoCell_IsRequirementValid::Criteria_t *>( pState )->m_bIsValid;
		cursor.ReportRequirementResult( ZeltoRequirementStateNodeID( cursor.GetRequirementStore(), pState ), bValid );
		++rules.m_nRules;
		rules.m_nPassing += bValid ? 1 : 0;
	}
	return rules;
}

// Weighs all candidates, reports whether one was found, moves the cursor on and then empties its
// requirement store. A null object returns before any of this, leaving the cursor and its store
// untouched.
int32_t PickBestProcessSelector( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *,
	CZeltoArgumentFrame *, uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	const CZeltoCell_PickBestOutflowSelector &cell = *static_cast<const CZeltoCell_PickBestOutflowSelector *>( pObject );
	const CUtlLeanVector<OutflowWithRequirements_t> &outflows = cell.m_OutflowList.m_Outflows;
	int32_t nBest = -1;
	// Starts below 0 so that a qualifying outflow without validity rules, whose count is 0, can
	// still be chosen.
	int32_t nBestCount = -1;
	for ( int32_t i = 0; i < outflows.Count(); ++i )
	{
		// Every candidate is looked at and reported, the limit first, also once one is chosen.
		ZeltoCheckSelectorOutflowEntries( *pCursor, cell.m_nEditorNodeID, i, outflows[ i ] );
		// Limit and validity are both evaluated before either is tested, because the two calls
		// also report their results; joining them in one short-circuiting condition would drop
		// reports.
		const bool bLimit = ZeltoCheckLimitCountRequirement( *pCursor, outflows[ i ] );
		const ValidityRules_t rules = CheckValidityRules( *pCursor, outflows[ i ] );
		// The limit must pass whatever the check type. An outflow with no validity rules gets
		// through the second test, as 0 equals 0.
		if ( !bLimit || rules.m_nPassing != rules.m_nRules )
			continue;
		// For qualifying outflows with 1, 3 and 3 passing rules, sorting by count takes index 1:
		// the strict comparison keeps the earlier of equals. Sorting by index takes index 0,
		// because once nBest is set the first part is false for all later ones.
		if ( ( nBest == -1 || cell.m_nCheckType != SORT_BY_OUTFLOW_INDEX ) && rules.m_nPassing > nBestCount )
		{
			nBest = i;
			nBestCount = rules.m_nPassing;
		}
	}
	// Reported under the selector's own node id, after the results of the single requirements.
	pCursor->ReportRequirementResult( cell.m_nEditorNodeID, nBest != -1 );
	// There is no fail outflow in this cell, so a cursor without a qualifying candidate returns.
	if ( nBest != -1 )
		pCursor->JumpToOutflow( outflows[ nBest ].m_Connection, nullptr );
	else
		pCursor->Return();
	// Comes last because the checks above read the records and look up their node ids in the
	// store. It runs on both paths, so no record is carried over to the next selector.
	pCursor->ReleaseRequirementStates();
	return ZELTO_INVOKE_OK;
}

// Takes the first candidate that passes and ignores the rest, unlike the best selector, which
// looks at all of them.
int32_t InlineSkipProcessSelector( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *,
	CZeltoArgumentFrame *, uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	const CZeltoCell_InlineNodeSkipSelector &cell = *static_cast<const CZeltoCell_InlineNodeSkipSelector *>( pObject );
	const CUtlLeanVector<OutflowWithRequirements_t> &outflows = cell.m_PassOutflow.m_Outflows;
	// The fail outflow is the starting choice, so an empty candidate list ends there without a
	// special case.
	const CZelto_OutflowConnection *pTaken = &cell.m_FailOutflow;
	for ( int32_t i = 0; i < outflows.Count(); ++i )
	{
		ZeltoCheckSelectorOutflowEntries( *pCursor, cell.m_nEditorNodeID, i, outflows[ i ] );
		// Validity is reported before the limit here, the reverse of the best selector's order.
		// Both calls run before the decision, so a failed validity rule does not suppress the
		// limit's report.
		const ValidityRules_t rules = CheckValidityRules( *pCursor, outflows[ i ] );
		const bool bLimit = ZeltoCheckLimitCountRequirement( *pCursor, outflows[ i ] );
		// With 3 rules of which 2 pass, m_bAnd true rejects the outflow and false accepts it. The
		// test for no rules is needed for the second mode, where 0 > 0 would otherwise reject an
		// outflow that has only a limit.
		const bool bValid = rules.m_nRules == 0 || ( cell.m_bAnd ? rules.m_nPassing == rules.m_nRules : rules.m_nPassing > 0 );
		// The limit is always required in addition; m_bAnd governs the validity rules alone.
		if ( bLimit && bValid )
		{
			pTaken = &outflows[ i ].m_Connection;
			break;
		}
	}
	// Comparing addresses tells whether a candidate was taken, even if its connection has the same
	// content as the fail outflow. The result goes to m_nFlowNodeID, while warnings above name the
	// selector's own node.
	pCursor->ReportRequirementResult( cell.m_nFlowNodeID, pTaken != &cell.m_FailOutflow );
	pCursor->JumpToOutflow( *pTaken, nullptr );
	// The chosen connection belongs to the cell, not to the store, so releasing the records does
	// not affect it.
	pCursor->ReleaseRequirementStates();
	return ZELTO_INVOKE_OK;
}

// The two handlers use pCursor without a null test and rely on the cursor requirement in these
// flags.
constexpr uint64_t kCursorFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR;

} // namespace

// Has no argument or result getter: the handler takes its input from the cell and from the records
// on the cursor.
const ZeltoFunctionBinding_t g_CZeltoCell_InlineNodeSkipSelector_Bindings[ 1 ] = {
	{ "CZeltoCell_InlineNodeSkipSelector::ProcessSelector", "Process Selector", "", nullptr, nullptr, 0, nullptr, kCursorFlow, 0, &InlineSkipProcessSelector },
};

const ZeltoFunctionBinding_t g_CZeltoCell_PickBestOutflowSelector_Bindings[ 1 ] = {
	{ "CZeltoCell_PickBestOutflowSelector::ProcessSelector", "Process Selector", "", nullptr, nullptr, 0, nullptr, kCursorFlow, 0, &PickBestProcessSelector },
};
