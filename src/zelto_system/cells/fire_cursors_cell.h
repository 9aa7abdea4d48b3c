// The fire-cursors cell: a cursor entering Start launches one child at each configured outflow, in order, and then
// either goes on at m_OnFinished at once or waits until none of its children is yielded any more. A waiting parent
// goes on at m_OnFinished, or at m_OnCanceled after a soft or hard cancel, which it passes on to its children.
//
// Rules to keep:
//  - a parent's children are the yielded cursors tagged "__FireCursorsParent__" with the parent's cursor id (an int);
//    the tag is neither inherited nor scoped, so grandchildren do not count and a child keeps it across its returns;
//  - the children run before the parent yields: each launch is observed only once the parent waits, by the child
//    check, which registers the parent with every tagged child it finds and is idempotent;
//  - cursors yielded at this very node are not waited for (a child that enters the same cell again);
//  - a cancel handler passes the cancel on first and resolves the parent again before it finishes it: canceling the
//    children runs their own handlers.
#pragma once

#include "foundation/utlleanvector.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/register_map.h"

class CZeltoCell_FireCursors : public CZeltoCell_BaseYieldingInflow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	// A soft or hard cancel: the tagged children get the same priority, then the parent finishes when none is left.
	void OnCursorCanceled( CZeltoExecCursor *pCursor, ZeltoCursorCancelPriority_t nPriority ) const override;
	// A child ended (or changed): the child check again.
	void OnObservedCursorResult( CZeltoExecCursor *pCursor, int32_t nSubjectCursorID, ZeltoCursorExecResult_t nResult ) const override;

	// Start for the entering cursor: the children, then the parent's wait or its way on.
	void Start( CZeltoExecCursor *pParent ) const;
	// While the parent waits here: observes its yielded children, or schedules its resume when it has none.
	void CheckChildren( CZeltoExecCursor *pParent ) const;

	CUtlLeanVector<CZelto_OutflowConnection> m_Outflows; // one child each, in order
	bool m_bWaitForChildOutflows = true;
	CZelto_ResumePoint m_OnFinished;
	CZelto_ResumePoint m_OnCanceled;                 // after a soft or hard cancel
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_FireCursors );

// The tag that names a child's parent.
inline constexpr const char *ZELTO_FIRE_CURSORS_PARENT_TAG = "__FireCursorsParent__";

// Start, Cancel and Stop Waiting.
extern const ZeltoFunctionBinding_t g_CZeltoCell_FireCursors_Bindings[ 3 ];

// The unit's registration: its binding node and its cell-class node.
void ZeltoFireCursorsCell_Register();
