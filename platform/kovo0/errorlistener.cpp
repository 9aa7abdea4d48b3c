// Default slots of IErrorListener and the parse-error reporter.
#include <cstdarg>

#include "kovo0/dbg.h"
#include "kovo0/errorlistener.h"

// Turns a parse error into a listener callback and builds the text that says where it happened.
// V_StringParseError formats the message, then calls OnError or IgnoreNotification according to
// the listener's severity mask, or prints a warning if there is no listener. FormatErrorLocation
// asks GetSourceName and AppendMemberPath for what the error info lacks; the versions here supply
// nothing.
bool IErrorListener::FormatErrorLocation( const OV3ErrorInfo_t &info, CBufferString &text, const char *pSeparator )
{
	const char *pFile = info.m_SourceFile.Get();
	if ( !pFile[ 0 ] )
	{
		pFile = GetSourceName( info );
		if ( !pFile )
			pFile = "";
	}
	bool bWritten;
	if ( pFile[ 0 ] )
	{
		text.Append( pFile );
		if ( info.m_nColumn != 0 )
			text.AppendFormat( "(%d,%d)", info.m_nLine, info.m_nColumn );
		else if ( info.m_nLine != 0 )
			text.AppendFormat( "(%d)", info.m_nLine );
		// AppendMemberPath writes right behind the bar, so the bar goes in first and comes off
		// again if no path follows: "a.txt(3,7)|" goes back to "a.txt(3,7)".
		text.AppendChar( '|' );
		if ( !AppendMemberPath( text ) )
			text.Truncate( text.Length() - 1 );
		bWritten = true;
	}
	else
	{
		bWritten = AppendMemberPath( text );
	}
	if ( bWritten && pSeparator )
		text.Append( pSeparator );
	return bWritten;
}

const char *IErrorListener::GetSourceName( const OV3ErrorInfo_t & )
{
	return "";
}

bool IErrorListener::AppendMemberPath( CBufferString & )
{
	return false;
}

uint32_t IErrorListener::GetListenerMask()
{
	return 0xFFFFFFFFu;
}

void IErrorListener::IgnoreNotification( const OV3ErrorInfo_t & ) {}

void V_StringParseError( int nLevel, IErrorListener *pListener, const char *pFormat, ... )
{
	OV3ErrorInfo_t info;
	va_list args;
	va_start( args, pFormat );
	info.m_Message.AppendFormatV( pFormat, args );
	va_end( args );
	info.m_nSeverity = nLevel;

	if ( !pListener )
	{
		const char *pText = info.m_Message.Get();
		int nLength = info.m_Message.Length();
		Warning( "%s%s", pText, ( nLength > 0 && pText[ nLength - 1 ] == '\n' ) ? "" : "\n" );
		return;
	}
	// Levels outside 0 to 31 have no mask bit, and shifting by them would be undefined, so they go
	// to OnError unconditionally. Level 3 tests bit 0x8.
	bool bWanted = nLevel < 0 || nLevel > 31 || ( pListener->GetListenerMask() & ( 1u << nLevel ) ) != 0;
	if ( bWanted )
		pListener->OnError( info );
	else
		pListener->IgnoreNotification( info );
}
