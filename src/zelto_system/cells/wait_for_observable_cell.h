// The wait-until cell: a cursor entering Start goes on at m_OnTrue at once when the condition holds, else it waits at
// the cell until a change of one of the condition's dependencies makes it true (then it resumes at m_OnTrue in a
// later pass of the frame update) or the Cancel inflow ends every waiting cursor Canceled.
//
// Rules to keep:
//  - the cell keeps no state: what a waiting cursor waits for is the condition, re-evaluated per cursor, each on a
//    copy of its own frame;
//  - a change that concerns no dependency is turned away before any cursor is made;
//  - a re-evaluation that comes true only schedules the resume: nothing runs inside the change notification.
#pragma once

#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/cells/observable_bool_expression.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/register_map.h"

class CZeltoCell_WaitForObservable : public CZeltoCell_BaseYieldingInflow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	// A dependency changed: a fresh scope and evaluation; true schedules the resume at m_OnTrue and answers true.
	bool OnObservableVariableChanged( CZeltoExecCursor *pCursor, const ZeltoSymbol_t &sourceName, int32_t nVariableNodeID ) const override;
	// A domain's observable changed: when the cursor's nearest observable scope takes the key for its own, the
	// condition is evaluated as for a variable change.
	void OnObservableScopeChanged( void *pScopeValue, void *pReserved, const ZeltoCursorHandle_t &hCursor, uint64_t nKey ) const override;

	// A fresh observable scope on the cursor, then the condition; true resumes the waiting cursor at m_OnTrue.
	bool ReevaluateAndResume( CZeltoExecCursor *pCursor ) const;

	ZeltoObservableBoolExpression_t m_Condition; // "Observable"
	CZelto_ResumePoint m_OnTrue;                 // where a cursor goes on once the condition holds
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_WaitForObservable );

// Start and Cancel.
extern const ZeltoFunctionBinding_t g_CZeltoCell_WaitForObservable_Bindings[ 2 ];

// The observable cells' registration: the binding and cell-class nodes of the wait-until cell, then of the boolean
// switch state, then the cancel priorities' enum traits (once per module). Runs once.
void ZeltoObservableCells_Register();
