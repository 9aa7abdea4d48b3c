// Cancel requests on yielded cursors: the rules every kill applies (the tag kills, the cursor functions, the cells
// that cancel the cursors waiting at them).
//
// Rules to keep:
//  - a cursor's requested cancel only rises while it stays yielded; a request at the same or a lower priority
//    changes nothing;
//  - a cursor whose resume is already pending with Succeeded completes Canceled at once; one pending with another
//    result is left to end with it;
//  - kills work from handles collected before anything is touched, each resolved just before it is acted on:
//    completing a cursor runs code (observers, cancel handlers) that may end or add other cursors.
#pragma once

#include "foundation/utlvector.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/runtime/cursor_handle.h"

class CZeltoExecCursor;

// Applies the request to one yielded cursor (nothing for a cursor that is not yielded).
void ZeltoApplyCursorCancel( CZeltoExecCursor *pCursor, ZeltoCursorCancelPriority_t nPriority );
// Applies it to the cursor of each handle in order; handles that no longer resolve are skipped.
void ZeltoApplyCursorCancel( const CUtlVector<ZeltoCursorHandle_t> &handles, ZeltoCursorCancelPriority_t nPriority );
