// Character sets: 256 flags, one per byte value.
#include <cstring>

#include "kovo0/characterset.h"

extern "C" KOVO0_API void CharacterSetBuild( characterset_t *pSet, const char *pChars )
{
	memset( pSet->m_Set, 0, sizeof( pSet->m_Set ) );
	for ( const char *p = pChars ? pChars : ""; *p; ++p )
		pSet->m_Set[ (unsigned char)*p ] = 1;
}
