/*
 * GrowVector, GrowForOne and EnsureCapacity end here when fixed memory is too small.
 */
#include "foundation/utlvector.h"

void UtlVector_FixedMemoryOverflow( int nAllocationCount, int nRequested )
{
	Plat_FatalError( "CUtlVector: fixed memory of %d elements cannot hold %d\n", nAllocationCount, nRequested );
}
