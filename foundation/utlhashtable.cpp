/*
 * Reports the entry and bucket counts through Plat_FatalError; InsertSlot relies on this call not
 * returning.
 */
#include "foundation/utlhashtable.h"

#include "kovo0/dbg.h"

namespace UtlHashDetail
{
void NoRoomInLockedTable( uint32_t nEntries, uint32_t nBuckets )
{
	Plat_FatalError( "CUtlHashTable: no room for entry %u in a table of %u buckets that may not grow\n", nEntries, nBuckets );
}
} // namespace UtlHashDetail
