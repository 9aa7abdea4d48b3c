// Sorting of plain arrays by a comparator with a context.
#pragma once

#include "kovo0/kovo0_base.h"

// < 0 when pLeft sorts before pRight, 0 when they are equivalent, > 0 after.
typedef int ( *QSortCompareFunc_t )( void *pContext, const void *pLeft, const void *pRight );

// Sorts nCount elements of nWidth bytes at pBase. The sort is stable (equivalent elements keep their order), takes
// O(n log n) comparisons, and stays inside the array whatever the comparator answers (an inconsistent comparator
// gives some order, never a crash). Elements are moved with memcpy.
extern "C" KOVO0_API void V_qsort_s( void *pBase, size_t nCount, size_t nWidth, QSortCompareFunc_t compare, void *pContext );
