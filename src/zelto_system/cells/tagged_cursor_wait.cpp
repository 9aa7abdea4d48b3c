// Observing the yielded cursors that carry a tag.
#include "zelto_system/cells/tagged_cursor_wait.h"

#include "foundation/utlvector.h"
#include "zelto_system/runtime/cursor_handle.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"

// Finds the yielded cursors of an instance that match the tag and value, and registers the
// observer with those whose handles still resolve; the result counts the handles found, so zero
// means there is nothing to wait for.
int32_t ZeltoObserveYieldedCursorsWithTag( CBaseZeltoGraphInstance &instance, const char *pszTagName, const CZeltoVariant &value, int32_t nNodeToSkip,
	CZeltoExecCursor &observer )
{
	CUtlVector<ZeltoCursorHandle_t> handles;
	instance.FindYieldedCursorsWithTag( pszTagName, value, nNodeToSkip, handles );
	for ( const ZeltoCursorHandle_t &hCursor : handles )
	{
		if ( CZeltoExecCursor *pCursor = hCursor.GetCursor() )
			CZeltoExecCursor::RegisterObserver( *pCursor, observer );
	}
	return handles.Count();
}
