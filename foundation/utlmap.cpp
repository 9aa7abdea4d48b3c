/*
 * Holds the fatal missing-key assertion that FindElement calls, outside the template.
 */
#include "foundation/utlmap.h"

#include "kovo0/dbg.h"

namespace UtlMapDetail
{
void MissingKey() { Assert_ConditionFailed_Fatal( "utlmap", 504, "IsValidIndex( i )", nullptr ); }
} // namespace UtlMapDetail
