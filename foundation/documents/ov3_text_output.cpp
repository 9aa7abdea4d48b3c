// The writer's chunked output.
#include "foundation/documents/ov3_text_output.h"

namespace OV3Text
{

void CTextOutput::NewChunk( size_t nAtLeast )
{
	if ( !m_Chunks.empty() )
	{
		Chunk_t &current = m_Chunks.back();
		current.m_nUsed = size_t( m_pCur - m_pChunk );
		m_nBefore += current.m_nUsed;
	}
	const size_t nCapacity = nAtLeast > CHUNK_BYTES ? nAtLeast : CHUNK_BYTES;
	// Written before it is read: no need to clear it.
	m_Chunks.push_back( { std::make_unique_for_overwrite<char[]>( nCapacity ), nCapacity, 0 } );
	m_pChunk = m_Chunks.back().m_pBytes.get();
	m_pCur = m_pChunk;
	m_pEnd = m_pChunk + nCapacity;
}

void CTextOutput::AppendSlow( const char *p, size_t n )
{
	while ( n > 0 )
	{
		if ( m_pCur == m_pEnd )
			NewChunk( 1 );
		const size_t nRoom = size_t( m_pEnd - m_pCur );
		const size_t k = n < nRoom ? n : nRoom;
		memcpy( m_pCur, p, k );
		m_pCur += k;
		p += k;
		n -= k;
	}
}

void CTextOutput::truncate( size_t nSize )
{
	if ( nSize >= size() )
		return;
	// Drop whole chunks past the mark; the chunk holding it becomes the current one.
	while ( !m_Chunks.empty() && m_nBefore > nSize )
	{
		m_Chunks.pop_back();
		m_nBefore -= m_Chunks.back().m_nUsed;
		m_pChunk = m_Chunks.back().m_pBytes.get();
		m_pEnd = m_pChunk + m_Chunks.back().m_nCapacity;
	}
	m_pCur = m_pChunk + ( nSize - m_nBefore );
}

void CTextOutput::CopyTo( std::string &out ) const
{
	out.reserve( out.size() + size() );
	ForEachChunk( [ &out ]( const char *p, size_t n ) { out.append( p, n ); } );
}

} // namespace OV3Text
