/*
 * Each change edits the buffer first and ends in TextChanged, which refreshes the text pointer and
 * token together.
 */
#include "foundation/ov3membername.h"

void COV3MemberNameWithStorage::Set( const char *pText )
{
	m_Buffer.Clear();
	if ( pText )
		m_Buffer.Append( pText );
	TextChanged();
}

void COV3MemberNameWithStorage::Clear()
{
	m_Buffer.Clear();
	TextChanged();
}

void COV3MemberNameWithStorage::SetInt( int32_t nValue )
{
	m_Buffer.Clear();
	m_Buffer.AppendFormat( "%d", nValue );
	TextChanged();
}
