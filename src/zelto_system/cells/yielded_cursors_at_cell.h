// The cursors waiting at one cell: let them all go on at a resume point, or hard-cancel them all. The second
// inflows of the waiting cells ("Resume", "Immediate Wake", "Abort", "Cancel", "Stop", ...) are built on these.
//
// Rules to keep:
//  - a cursor waits at a cell when its yield record names that very cell object (not its class or node id);
//  - the cursors are collected as handles in yield order before any is touched, and each handle is resolved again
//    just before use: cursors that ended, or yielded anew, meanwhile are skipped, and those that yield at the cell
//    while the call runs are not reached.
#pragma once

#include "zelto_system/runtime/cursor_cancel_priority.h"

class CBaseZeltoGraphInstance;
class CZeltoCell_BaseYieldingInflow;
struct CZelto_OutflowConnection;

// Schedules every cursor of the instance waiting at the cell to resume Succeeded at the resume point (a cursor
// asked to cancel on success completes Canceled instead).
void ZeltoCellResumeYieldedCursors( CBaseZeltoGraphInstance *pInstance, const CZeltoCell_BaseYieldingInflow *pCell,
	const CZelto_OutflowConnection &resumePoint );
// Cancels every cursor of the instance waiting at the cell (hard unless told otherwise).
void ZeltoCellCancelYieldedCursors( CBaseZeltoGraphInstance *pInstance, const CZeltoCell_BaseYieldingInflow *pCell,
	ZeltoCursorCancelPriority_t nPriority = ZeltoCursorCancelPriority_t::HardCancel );
