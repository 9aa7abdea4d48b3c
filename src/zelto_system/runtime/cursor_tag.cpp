// Cursor tags: adding, finding, removing and inheriting them, the scoped tags a return leaves behind, and moving tag
// records between storage blocks.
//
// Rules to keep:
//  - names match ignoring case (by their case-insensitive symbol), values by variant equality with conversion;
//  - a tag holds the inner value of a variant it is given, and every comparison unwraps the same way, so a tag
//    added from a variable of variant type matches the plain value;
//  - AddTag keeps name-and-value pairs unique; inheritance appends whatever the parent has;
//  - a return takes every scoped tag added deeper than the level it returns to (cells that queue cursors rely on
//    all of them going, not one per return);
//  - every removal tells the observers (OngoingNotify), so cells that wait on tags look again; finding nothing to
//    remove tells nobody.
#include "zelto_system/runtime/cursor_tag.h"

#include <new>

#include "kovo0/dbg.h"
#include "zelto_system/runtime/cursor_control_storage.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/execution_history.h"
#include "zelto_system/values/typed_value.h"

const CZeltoVariant &ZeltoCursorTagValueOf( const CZeltoVariant &value )
{
	const CZeltoVariant *pValue = &value;
	while ( pValue->GetValueType() == ZVAL_VARIANT )
		pValue = static_cast<const CZeltoVariant *>( pValue->GetDataPointer() );
	return *pValue;
}

namespace
{

bool TagMatches( const ZeltoCursorTag_t &tag, const CGlobalSymbol &name, const CZeltoVariant &value )
{
	return tag.m_Name.m_Symbol == name && tag.m_Value.Equals( value );
}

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

void CZeltoExecCursor::AddTag( const char *pszName, const CZeltoVariant &value, bool bInherit, bool bRemoveWhenOutOfScope )
{
	CZeltoCursorControlStorage &storage = EnsureControlStorage();
	const CGlobalSymbol name = _MakeGlobalSymbol( pszName );
	const CZeltoVariant &tagValue = ZeltoCursorTagValueOf( value );
	for ( ZeltoCursorTag_t &tag : storage.m_Tags )
	{
		if ( TagMatches( tag, name, tagValue ) )
		{
			// A second add may ask for inheritance; it never takes it away or changes the scope.
			if ( bInherit )
				tag.m_bChildCursorsShouldInherit = true;
			return;
		}
	}
	ZeltoCursorTag_t &tag = storage.m_Tags[ storage.m_Tags.AddToTail() ];
	tag.m_Name.SetText( pszName );
	tag.m_Value = tagValue;
	tag.m_nStackDepthWhenAdded = m_CallerFrames.Count();
	tag.m_bChildCursorsShouldInherit = bInherit;
	tag.m_bRemoveWhenOutOfScope = bRemoveWhenOutOfScope;
	ZeltoHistoryMarkTag( *this, pszName, true );
}

bool CZeltoExecCursor::HasTag( const char *pszName, const CZeltoVariant &value ) const
{
	if ( !m_pControlStorage )
		return false;
	const CGlobalSymbol name = _MakeGlobalSymbol( pszName );
	const CZeltoVariant &tagValue = ZeltoCursorTagValueOf( value );
	for ( const ZeltoCursorTag_t &tag : m_pControlStorage->m_Tags )
	{
		if ( TagMatches( tag, name, tagValue ) )
			return true;
	}
	return false;
}

CZeltoVariant CZeltoExecCursor::GetTagValue( const char *pszName ) const
{
	if ( m_pControlStorage )
	{
		const CGlobalSymbol name = _MakeGlobalSymbol( pszName );
		for ( const ZeltoCursorTag_t &tag : m_pControlStorage->m_Tags )
		{
			if ( tag.m_Name.m_Symbol == name )
				return tag.m_Value;
		}
	}
	return CZeltoVariant();
}

void CZeltoExecCursor::RemoveTag( const char *pszName, const CZeltoVariant &value )
{
	if ( !m_pControlStorage )
		return;
	const CGlobalSymbol name = _MakeGlobalSymbol( pszName );
	const CZeltoVariant &tagValue = ZeltoCursorTagValueOf( value );
	for ( int i = m_pControlStorage->m_Tags.Count() - 1; i >= 0; --i )
	{
		if ( TagMatches( m_pControlStorage->m_Tags[ i ], name, tagValue ) )
		{
			RemoveTagAt( i );
			return;
		}
	}
}

void CZeltoExecCursor::RemoveTagAt( int i )
{
	ZeltoHistoryMarkTag( *this, m_pControlStorage->m_Tags[ i ].m_Name.String(), false );
	m_pControlStorage->m_Tags.Remove( i );
	NotifyObservers( ZeltoCursorExecResult_t::OngoingNotify );
}

void CZeltoExecCursor::RemoveTagsOutOfScope( int32_t nDepth )
{
	// Every scoped tag of the levels left goes, the last first; each removal is told on its own. (The index stays
	// valid: a removal moves only the tags after it, which were looked at already.)
	for ( int i = m_pControlStorage ? m_pControlStorage->m_Tags.Count() - 1 : -1; i >= 0; --i )
	{
		const ZeltoCursorTag_t &tag = m_pControlStorage->m_Tags[ i ];
		if ( tag.m_bRemoveWhenOutOfScope && tag.m_nStackDepthWhenAdded > nDepth )
			RemoveTagAt( i );
	}
}

void CZeltoExecCursor::InheritTags( CZeltoExecCursor &child, const CZeltoExecCursor &parent )
{
	if ( !parent.m_pControlStorage || &child == &parent )
		return;
	for ( const ZeltoCursorTag_t &tag : parent.m_pControlStorage->m_Tags )
	{
		if ( !tag.m_bChildCursorsShouldInherit )
			continue;
		CZeltoCursorControlStorage &storage = child.EnsureControlStorage();
		ZeltoCursorTag_t &copy = storage.m_Tags[ storage.m_Tags.AddToTail() ];
		copy.m_Name = tag.m_Name;
		copy.m_Value = tag.m_Value;
		// The child's own call levels never end an inherited tag.
		copy.m_nStackDepthWhenAdded = child.m_CallerFrames.Count();
		copy.m_bChildCursorsShouldInherit = true;
		copy.m_bRemoveWhenOutOfScope = false;
	}
}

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
