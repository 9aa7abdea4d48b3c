/*
 * Non-template helpers for the lean vector: capacity growth arithmetic and a non-fatal
 * misalignment report.
 */
#include "foundation/utlleanvector.h"

#include "kovo0/dbg.h"

void UtlReportMisalignedElement() { Plat_NonFatalErrorFunc( "AlignedByteArray not properly aligned\n" ); }

uint32_t UtlLeanVector_CalcDoublingCapacity( uint32_t nCapacity, uint32_t nFirstCapacity, uint32_t nRequested )
{
	if ( nCapacity >= 0x3fffffffu )
		return UTL_LEAN_CAPACITY_MASK;
	uint32_t nNew = nCapacity * 2 > nFirstCapacity ? nCapacity * 2 : nFirstCapacity;
	// Capacity 4, first 8, request 20 gives 8, 16, 32; starting from 0 would loop forever.
	while ( nNew < nRequested )
	{
		if ( nNew >= 0x3fffffffu )
			return UTL_LEAN_CAPACITY_MASK;
		nNew *= 2;
	}
	return nNew;
}
