// CZeltoCursorFuncs: the library through which a graph acts on its own cursors: tag the running cursor, test or
// remove its tags, ask whether waiting cursors carry a tag, cancel waiting cursors (by tag or all of them) at a
// priority, or end the running cursor as canceled.
//
// Rules to keep:
//  - "other cursors" are exactly the instance's yielded cursors: never the calling one, never another instance's;
//  - every kill works from handles collected first, each resolved again just before it is acted on
//    (ZeltoApplyCursorCancel), because cancelling runs code that may end or add cursors;
//  - the functions report nothing and always answer 0.
#pragma once

#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/values/schema_glue.h"

// The binding class of the library (described to the schema service, never created).
struct CZeltoCursorFuncs
{
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCursorFuncs );

// TagCursor, CursorHasTag, AnyOtherCursorsHaveTag, KillCursorsWithTag, KillAllOtherCursors, RemoveTagFromCursor,
// KillThisCursorAndCancel.
extern const ZeltoFunctionBinding_t g_CZeltoCursorFuncs_Bindings[ 7 ];

// The tag parameters pTagName and tagValue, which the tag wait cells' Wait takes too.
ZeltoBindingParamList_t ZeltoCursorTagParams();

// The cursor-tag unit's initialiser: links the library's bindings (domain "BaseDomain"), then the tag wait cells
// (tag_wait_cells.h), and registers the cancel priority's enum traits once per module. Runs once.
void ZeltoCursorTagCells_Register();
