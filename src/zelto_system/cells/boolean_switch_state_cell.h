// The boolean switch state ("Monitor Observable"): a cursor entering Activate stays parked at the cell. The first one
// starts a child at m_Always and a child for the condition's value (m_WhenTrue or m_WhenFalse); while any cursor stays
// parked, each flip of the value hard-cancels the condition child and starts the other one. When the last parked
// cursor is canceled, both kinds of child are hard-canceled and the cell is idle again.
//
// Rules to keep:
//  - the state lives with the instance (two bools), not with a cursor: every parked cursor hears every change, and
//    the first evaluation after a flip applies it while the others find the value unchanged;
//  - the children are found again only by their tags (the cell's node id as an int): a child that ended within its
//    own launch is never tagged, so it is never canceled;
//  - kills run synchronously and may end any cursor: cursors are re-resolved by handle after each, and a cancel
//    handler schedules the canceled cursor's resume last;
//  - a cell whose state was not laid out touches no storage: it applies nothing and fills no debug info, but its
//    cancel still cancels the children and completes the cursor.
#pragma once

#include <cstdint>

#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/cells/observable_bool_expression.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/register_map.h"

// The base of the state cells: a yielding cell without members of its own; never created.
class CZeltoCell_BaseState : public CZeltoCell_BaseYieldingInflow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
};

// What a debugging view learns of a switch: the condition value last applied.
struct CZeltoCell_BooleanSwitchState_DebugInfo_t : IZeltoCellDebugInfo
{
	bool m_bConditionValue = false;
};

class CZeltoCell_BooleanSwitchState : public CZeltoCell_BaseState
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	// The per-instance state: two bytes, alignment 1.
	struct InstanceState_t
	{
		bool m_bFirstEvaluate = true;   // idle: the next Activate starts the cell
		bool m_bConditionValue = false; // the value last applied
	};

	ZeltoCellStateLayout_t GetInstanceStateLayout() const override;
	void ConstructInstanceState( void *pState ) const override;
	void DestroyInstanceState( void *pState ) const override;
	// A table's two booleans; a member that is absent, or a null node, keeps the constructed value; a node of any
	// other kind is reported once per member and gives false.
	void LoadInstanceState( void *pState, COV3TransferLoadContext &context ) const override;
	void SaveInstanceState( const void *pState, COV3TransferSaveContext &context ) const override;
	// Any priority: when the cursor is the last one parked here, both kinds of child are hard-canceled and the cell
	// is idle again; the cursor completes Canceled.
	void OnCursorCanceled( CZeltoExecCursor *pCursor, ZeltoCursorCancelPriority_t nPriority ) const override;
	bool OnObservableVariableChanged( CZeltoExecCursor *pCursor, const ZeltoSymbol_t &sourceName, int32_t nVariableNodeID ) const override;
	void OnObservableScopeChanged( void *pScopeValue, void *pReserved, const ZeltoCursorHandle_t &hCursor, uint64_t nKey ) const override;
	bool FillDebugInfo( const CZeltoExecCursor *pCursor, IZeltoCellDebugInfo *pInfo ) const override;

	// The cell's state in the cursor's instance, or null when it was not laid out.
	InstanceState_t *StateOf( const CZeltoExecCursor *pCursor ) const;
	// A fresh scope and evaluation for the parked cursor; on a first evaluation or a flip, the condition child of the
	// old value is hard-canceled and one for the new value launched. True when it applied the value.
	bool ApplyConditionValue( CZeltoExecCursor *pCursor ) const;

	ZeltoObservableBoolExpression_t m_Condition; // "Observable"
	CZelto_OutflowConnection m_Always;           // started once, when the cell starts
	CZelto_OutflowConnection m_WhenTrue;         // the child while the condition holds
	CZelto_OutflowConnection m_WhenFalse;        // the child while it does not
};

static_assert( sizeof( CZeltoCell_BooleanSwitchState::InstanceState_t ) == 2 && alignof( CZeltoCell_BooleanSwitchState::InstanceState_t ) == 1 );

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_BaseState );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_BooleanSwitchState );

// The child tags: the m_Always child, and the current condition child.
#define ZELTO_STATE_CHILD_SUBGRAPH_TAG "__State_Child_Subgraph__"
#define ZELTO_STATE_CHILD_CONDITION_TAG "__State_Child_Condition__"

// Activate.
extern const ZeltoFunctionBinding_t g_CZeltoCell_BooleanSwitchState_Bindings[ 1 ];
