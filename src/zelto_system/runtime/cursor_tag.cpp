// Cursor tag records: moving them between storage blocks.
#include "zelto_system/runtime/cursor_tag.h"

#include <new>

#include "kovo0/dbg.h"
#include "zelto_system/values/typed_value.h"

namespace
{

void RelocateTag( ZeltoCursorTag_t &source, void *pRaw )
{
	ZeltoCursorTag_t *pTarget = new ( pRaw ) ZeltoCursorTag_t;
	pTarget->m_Name = source.m_Name;
	const CZeltoValueFullType &type = source.m_Value.GetType();
	pTarget->m_Value.SetType( type );
	if ( type.m_nType != ZVAL_VOID )
		ZeltoCopyTypedValue( type, source.m_Value.GetDataPointer(), pTarget->m_Value.GetDataPointer() );
	pTarget->m_nStackDepthWhenAdded = source.m_nStackDepthWhenAdded;
	pTarget->m_bChildCursorsShouldInherit = source.m_bChildCursorsShouldInherit;
	pTarget->m_bRemoveWhenOutOfScope = source.m_bRemoveWhenOutOfScope;
	source.~ZeltoCursorTag_t();
}

} // namespace

void ZeltoRelocateTypedValues( ZeltoCursorTag_t *pFirst, ZeltoCursorTag_t *pEnd, ZeltoCursorTag_t *pDestination )
{
	Assert( pFirst <= pEnd );
	if ( pDestination == pFirst || pFirst >= pEnd )
		return;
	ptrdiff_t nCount = pEnd - pFirst;
	// Like memmove: the record a step writes over has always been moved away already.
	if ( pDestination < pFirst )
	{
		for ( ptrdiff_t i = 0; i < nCount; ++i )
			RelocateTag( pFirst[ i ], pDestination + i );
	}
	else
	{
		for ( ptrdiff_t i = nCount - 1; i >= 0; --i )
			RelocateTag( pFirst[ i ], pDestination + i );
	}
}
