// The writer's output: text appended in chunks that never move, so a long document is never copied while it grows;
// it is copied once, into the caller's buffer, at the end.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/documents/ov3_small_copy.h"

namespace OV3Text
{

class CTextOutput
{
public:
	static constexpr size_t CHUNK_BYTES = 256 * 1024;

	CTextOutput() = default;
	CTextOutput( const CTextOutput & ) = delete;
	CTextOutput &operator=( const CTextOutput & ) = delete;

	void append( const char *p, size_t n )
	{
		if ( n <= size_t( m_pEnd - m_pCur ) )
		{
			OV3CopySmall( m_pCur, p, n ); // most appends are a few bytes: punctuation, words, numbers, names
			m_pCur += n;
			return;
		}
		AppendSlow( p, n );
	}
	void append( const char *p ) { append( p, strlen( p ) ); }
	void append( size_t n, char c ) { memset( Reserve( n ), c, n ); }
	void push_back( char c )
	{
		if ( m_pCur == m_pEnd )
			NewChunk( 1 );
		*m_pCur++ = c;
	}
	// n contiguous bytes to fill, appended now.
	char *Reserve( size_t n )
	{
		if ( n > size_t( m_pEnd - m_pCur ) )
			NewChunk( n );
		char *p = m_pCur;
		m_pCur += n;
		return p;
	}

	size_t size() const { return m_nBefore + size_t( m_pCur - m_pChunk ); }
	// Drops everything after the first nSize bytes.
	void truncate( size_t nSize );

	void CopyTo( std::string &out ) const;
	// Calls fn( bytes, count ) once per chunk, in order.
	template <typename Fn> void ForEachChunk( Fn &&fn ) const
	{
		for ( size_t i = 0; i < m_Chunks.size(); ++i )
		{
			const size_t nUsed = i + 1 == m_Chunks.size() ? size_t( m_pCur - m_pChunk ) : m_Chunks[ i ].m_nUsed;
			if ( nUsed )
				fn( m_Chunks[ i ].m_pBytes.get(), nUsed );
		}
	}

private:
	struct Chunk_t
	{
		std::unique_ptr<char[]> m_pBytes;
		size_t m_nCapacity;
		size_t m_nUsed; // kept for chunks before the current one
	};

	void AppendSlow( const char *p, size_t n );
	void NewChunk( size_t nAtLeast );

	std::vector<Chunk_t> m_Chunks;
	char *m_pChunk = nullptr; // the current chunk
	char *m_pCur = nullptr;
	char *m_pEnd = nullptr;
	size_t m_nBefore = 0; // bytes in the chunks before the current one
};

} // namespace OV3Text
