// The element accessor of the lean vector fields of reflected records (a chunk's instructions, registers and debug
// records; argument lists): the accessor of schema_vector_glue.h, except that an insert its caller got wrong (a
// position past the end, fewer than one element, a count beyond the lean vector's limit) ends the process instead
// of being kept inside the vector.
#pragma once

#include <cstdint>

#include "kovo0/dbg.h"
#include "zelto_system/values/schema_vector_glue.h"

namespace ZeltoLeanVectorAccessorDetail
{
// Ends the process when inserting nSize elements before nBeforeIndex of a vector of nCount elements is not possible.
void CheckInsert( int64_t nBeforeIndex, int64_t nSize, int64_t nCount );
} // namespace ZeltoLeanVectorAccessorDetail

template <typename T> intptr_t ZeltoCheckedLeanVectorAccessor( uint32_t nOperation, void *pVector, int32_t i, int32_t n )
{
	if ( nOperation == SCHEMA_COLLECTION_OP_INSERT )
		ZeltoLeanVectorAccessorDetail::CheckInsert( i, n, static_cast<CUtlLeanVector<T> *>( pVector )->Count() );
	return ZeltoSchemaVectorAccessor<CUtlLeanVector<T>>( nOperation, pVector, i, n );
}
