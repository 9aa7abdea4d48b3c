#include "foundation/documents/ov3membername.h"

void COV3MemberNameWithStorage::Set( const char *pText )
{
	// The text may be our own (or a tail of it): the buffer's Set copies before it overwrites, where emptying the
	// buffer first would lose it.
	m_Buffer.Set( pText );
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
