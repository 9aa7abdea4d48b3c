// What the containers need to know about an element type: whether it may move bytewise, and the raw-slot checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Elements that may be moved by copying their bytes (memmove, Realloc). Trivially copyable types qualify; a type that
// only owns heap memory through a pointer (no pointer into itself) may opt in by specialising this trait.
template <typename T> struct CUtlBytewiseMovable : std::bool_constant<std::is_trivially_copyable_v<T>>
{
};

template <typename T> inline constexpr bool UtlIsBytewiseMovable = CUtlBytewiseMovable<T>::value;

// Blocks from the engine allocator are 16-byte aligned; no container element may need more.
constexpr size_t UTL_MAX_ELEMENT_ALIGNMENT = 16;

// Reports a raw storage slot that does not lie on its alignment (the operation goes on).
void UtlReportMisalignedElement();

// Reports every one of nCount raw slots of nSize bytes starting at pFirst that misses nAlignment. The slots share the
// block's alignment, so the block address alone decides.
inline void UtlCheckRawSlots( const void *pFirst, int nCount, size_t nSize, size_t nAlignment )
{
	if ( nCount <= 0 || ( reinterpret_cast<uintptr_t>( pFirst ) & ( nAlignment - 1 ) ) == 0 )
		return;
	const unsigned char *p = static_cast<const unsigned char *>( pFirst );
	for ( int i = 0; i < nCount; ++i, p += nSize )
	{
		if ( reinterpret_cast<uintptr_t>( p ) & ( nAlignment - 1 ) )
			UtlReportMisalignedElement();
	}
}
