// Gathering the error messages of a parse into one text, and formatting a message into a stack buffer.
#pragma once

#include <cstdint>

#include "kovo0/bufferstring.h"
#include "kovo0/kovo0_base.h"

// Collects messages into a text the caller keeps, one line per message. The owner pointer is the caller's (the
// expression driver keeps its root slot there); the collector never reads it.
struct CErrorTextCollector
{
	void *m_pOwner;
	CBufferString *m_pErrorText;
	uint8_t m_bHasErrors;

	explicit CErrorTextCollector( CBufferString &errorText, void *pOwner = nullptr ) : m_pOwner( pOwner ), m_pErrorText( &errorText ), m_bHasErrors( 0 ) {}

	// Appends "\n" when the collected text is not empty, then the message; sets the has-errors flag.
	void AppendLine( const char *pMessage );
	bool HasErrors() const { return m_bHasErrors != 0; }
};

// The buffer string that CBufferString_InitFormat builds: 256 bytes inline, so messages of up to 255 bytes stay off
// the heap.
typedef CBufferStringN<256> CFormatBufferString;

// Constructs an empty CFormatBufferString in pMemory (at least sizeof( CFormatBufferString ) bytes, aligned like
// it) and appends the printf-formatted text; longer texts move to the heap as it grows. The caller destroys the
// object (~CFormatBufferString) when done with it.
CFormatBufferString *CBufferString_InitFormat( void *pMemory, const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 2, 3 );
