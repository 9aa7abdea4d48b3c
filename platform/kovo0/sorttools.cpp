// V_qsort_s: a bottom-up merge sort of element pointers, then one permutation pass over the elements.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kovo0/sorttools.h"

extern "C" KOVO0_API void V_qsort_s( void *pBase, size_t nCount, size_t nWidth, QSortCompareFunc_t compare, void *pContext )
{
	if ( nCount < 2 || nWidth == 0 || !pBase || !compare )
		return;
	char *pElements = static_cast<char *>( pBase );
	std::vector<const char *> order( nCount );
	std::vector<const char *> scratch( nCount );
	for ( size_t i = 0; i < nCount; ++i )
		order[ i ] = pElements + i * nWidth;

	// Merging takes from the left run unless the right element sorts strictly before: that keeps the sort stable.
	for ( size_t nRun = 1; nRun < nCount; nRun *= 2 )
	{
		for ( size_t nStart = 0; nStart < nCount; nStart += 2 * nRun )
		{
			size_t nMid = nStart + nRun < nCount ? nStart + nRun : nCount;
			size_t nEnd = nStart + 2 * nRun < nCount ? nStart + 2 * nRun : nCount;
			size_t l = nStart, r = nMid, w = nStart;
			while ( l < nMid && r < nEnd )
				scratch[ w++ ] = compare( pContext, order[ r ], order[ l ] ) < 0 ? order[ r++ ] : order[ l++ ];
			while ( l < nMid )
				scratch[ w++ ] = order[ l++ ];
			while ( r < nEnd )
				scratch[ w++ ] = order[ r++ ];
		}
		order.swap( scratch );
	}

	std::vector<char> sorted( nCount * nWidth );
	for ( size_t i = 0; i < nCount; ++i )
		memcpy( sorted.data() + i * nWidth, order[ i ], nWidth );
	memcpy( pElements, sorted.data(), nCount * nWidth );
}
