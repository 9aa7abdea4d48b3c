// CUtlBuffer: a byte buffer with a put and a get position. Either it owns growable memory, or it is a read-only
// view over bytes that someone else owns (a resource block, for instance), which must outlive it.
#pragma once

#include "kovo0/kovo0_base.h"

class KOVO0_API CUtlBuffer
{
public:
	enum BufferFlags_t
	{
		READ_ONLY = 0x1,
	};

	// An owned, empty buffer; memory is taken on the first Put.
	CUtlBuffer() = default;
	// With READ_ONLY: a view of the nSize bytes at pData (nothing is copied; Put fails). Without: an owned buffer
	// that starts with a copy of the bytes. A null pData or nSize <= 0 give an empty buffer.
	CUtlBuffer( const void *pData, int nSize, int nFlags );
	~CUtlBuffer() { Purge(); }
	CUtlBuffer( const CUtlBuffer & ) = delete;
	CUtlBuffer &operator=( const CUtlBuffer & ) = delete;

	bool IsReadOnly() const { return m_bReadOnly; }
	// The bytes (null while an owned buffer has no memory). Base() of a view is the viewed memory.
	const void *Base() const { return m_pData; }
	// Writable bytes; null for a read-only view.
	void *BaseForModify() { return m_bReadOnly ? nullptr : m_pData; }
	// The number of bytes held (the put position).
	int TellPut() const { return m_nPut; }
	int Size() const { return m_nPut; }
	int TellGet() const { return m_nGet; }
	int GetBytesRemaining() const { return m_nPut - m_nGet; }

	// Appends bytes. Fails (returns false, holds nothing new) on a read-only view or a negative size.
	bool Put( const void *pData, int nSize );
	// Reads nSize bytes at the get position and advances it; fails, reading nothing, when fewer remain.
	bool Get( void *pData, int nSize );
	// The bytes at the get position when at least nSize remain, else null.
	const void *PeekGet( int nSize = 0 ) const;
	// Moves the get position to nOffset, clamped to 0 .. TellPut().
	void SeekGet( int nOffset );
	// Makes room for nSize bytes in all (owned buffers only).
	void EnsureCapacity( int nSize );

	// Forgets the bytes (put and get back to 0); an owned buffer keeps its memory.
	void Clear();
	// Forgets the bytes and releases owned memory; a view becomes an empty owned buffer.
	void Purge();

private:
	char *m_pData = nullptr;
	int m_nPut = 0;
	int m_nGet = 0;
	int m_nCapacity = 0;
	bool m_bReadOnly = false;
};
