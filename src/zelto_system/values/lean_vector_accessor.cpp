/*
 * Checks position, size and resulting count before an insert into a lean vector, and ends the
 * process on the first one that does not hold.
 */
#include "zelto_system/values/lean_vector_accessor.h"

void ZeltoLeanVectorAccessorDetail::CheckInsert( int64_t nBeforeIndex, int64_t nSize, int64_t nCount )
{
	static const char *const kOperation = "InsertBeforeGetPtr";
	if ( nBeforeIndex < 0 || nBeforeIndex > nCount )
		Plat_FatalError( "%s: invalid nBeforeIndex %lld\n", kOperation, static_cast<long long>( nBeforeIndex ) );
	if ( nSize < 1 )
		Plat_FatalError( "%s: invalid nSize %lld\n", kOperation, static_cast<long long>( nSize ) );
	const uint64_t nMax = UTL_LEAN_CAPACITY_MASK;
	// Both numbers are known to be positive or zero here, so the unsigned 64-bit sum cannot wrap.
	// A sum equal to the limit is still accepted.
	if ( uint64_t( nSize ) + uint64_t( nCount ) > nMax )
	{
		Msg( "%s allocation count overflow( add %llu + current %llu > max %llu )\n", kOperation, static_cast<unsigned long long>( nSize ),
			static_cast<unsigned long long>( nCount ), static_cast<unsigned long long>( nMax ) );
		Plat_FatalError( "%s allocation count overflow", kOperation );
	}
}
