/*
 * Raises the assertion for a duplicate key; InsertImpl in the header calls it just before it
 * overwrites the stored element and returns that index.
 */
#include "foundation/utlrbtree.h"

#include "kovo0/dbg.h"

namespace UtlRBTreeDetail
{
void ReportExistingKey()
{
	Assert_ConditionFailed( "utlrbtree", 2224, "false",
		"Found existing value when inserting into tree - replacing existing value with new value. If this is intended behavior, use "
		"InsertOrReplace. If leaving existing values alone is intended, use InsertIfNotFound. If duplicate entries are intended, "
		"use InsertWithDupes." );
}
} // namespace UtlRBTreeDetail
