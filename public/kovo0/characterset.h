// A set of byte values, for scanners that test "is this byte one of these" in one lookup.
#pragma once

#include "kovo0/kovo0_base.h"

struct characterset_t
{
	char m_Set[ 256 ]; // non-zero for the bytes in the set
};

// Makes the set hold exactly the bytes of pChars (null or "" give the empty set; the NUL is never in the set).
extern "C" KOVO0_API void CharacterSetBuild( characterset_t *pSet, const char *pChars );

inline bool IsInCharacterSet( const characterset_t &set, char c )
{
	return set.m_Set[ (unsigned char)c ] != 0;
}

#define IN_CHARACTERSET( set, c ) IsInCharacterSet( ( set ), ( c ) )
