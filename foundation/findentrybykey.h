// Linear search of a reflected enumeration's enumerator records by value.
#pragma once

#include <cstdint>

// The first of nCount enumerator records (each with a 64-bit m_nValue) whose value equals nValue, or null.
// A count of 0 never reads the array.
template <typename TEnumerator> const TEnumerator *FindEntryByKey64( uint16_t nCount, const TEnumerator *pEnumerators, int64_t nValue )
{
	for ( uint16_t i = 0; i < nCount; ++i )
	{
		if ( int64_t( pEnumerators[ i ].m_nValue ) == nValue )
			return &pEnumerators[ i ];
	}
	return nullptr;
}
