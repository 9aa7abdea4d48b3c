/*
 * Stores each posted message as text under its tool's name, or a placeholder if conversion fails.
 */
#include "engine/tool_framework.h"

#include "kovo0/bufferstring.h"
#include "kovo0/ov3_file.h"

void CToolFramework::PostMessageToTool( const char *pszToolName, const Orvane3 &message )
{
	CBufferString text;
	if ( !SaveOV3Text_NoHeader( &message, &text ) )
		text.Set( "<message that has no text form>" );
	m_Messages.push_back( { pszToolName ? pszToolName : "", text.Get() } );
}
