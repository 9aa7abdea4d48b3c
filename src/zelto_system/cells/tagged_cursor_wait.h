// Waiting for other cursors by tag: a waiting cursor observes every yielded cursor of an instance that carries a tag
// with a value, and searches again on each result it hears; its wait ends when the search finds none.
//
// Rules to keep:
//  - the cursors are found as handles and each is resolved again before it is observed;
//  - observing is idempotent (a cursor already observed is not registered twice), so the search may repeat freely.
#pragma once

#include <cstdint>

class CBaseZeltoGraphInstance;
class CZeltoExecCursor;
class CZeltoVariant;

// Registers the observer with each yielded cursor of the instance tagged pszTagName = value, except those waiting at
// a cell of node nNodeToSkip (ZELTO_NO_NODE_TO_SKIP: none); the number of such cursors found.
int32_t ZeltoObserveYieldedCursorsWithTag( CBaseZeltoGraphInstance &instance, const char *pszTagName, const CZeltoVariant &value, int32_t nNodeToSkip,
	CZeltoExecCursor &observer );
