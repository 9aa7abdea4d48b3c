// Error text collection and formatted stack buffers.
#include "foundation/error_text_collector.h"

#include <cstdarg>
#include <new>

void CErrorTextCollector::AppendLine( const char *pMessage )
{
	// The newline separates messages rather than ending them: "a" then "b" gives "a", newline,
	// "b".
	if ( !m_pErrorText->IsEmpty() )
		m_pErrorText->AppendChar( '\n' );
	m_pErrorText->Append( pMessage );
	m_bHasErrors = 1;
}

CFormatBufferString *CBufferString_InitFormat( void *pMemory, const char *pFormat, ... )
{
	// Placement new takes no storage for the object, which therefore lives in pMemory.
	CFormatBufferString *pText = ::new ( pMemory ) CFormatBufferString();
	va_list args;
	va_start( args, pFormat );
	pText->AppendFormatV( pFormat, args );
	va_end( args );
	return pText;
}
