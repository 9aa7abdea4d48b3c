// The one diagnostic sink: log channels, Msg and Warning, assertion reports and platform errors.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "kovo0/dbg.h"

namespace
{

// Takes text from Msg, Warning, the LoggingSystem_Log calls, assertions and platform errors to one
// place, Dispatch. Ordinary log calls pass through LogText, which checks the channel's minimum
// severity and formats only if the line is wanted; assertions and platform errors skip that check.
// Dispatch fills a record and, under the state's mutex, shows it to the stacked listeners from
// newest to oldest, then writes to stdout or stderr if no listener is pushed or one of them asked
// for that too. Channels are only ever added, so an id stays valid once handed out.
constexpr int MAX_CHANNELS = 256;
constexpr int MAX_CHANNEL_NAME = 64;
constexpr int MAX_LISTENERS = 16;

// Writers hold the state's mutex; the enabled test reads the channel count and a channel's minimum severity without it
// (it runs before every log line, enabled or not).
struct Channel_t
{
	char m_szName[ MAX_CHANNEL_NAME ];
	std::atomic<LoggingSeverity_t> m_nMinimumSeverity;
	Color m_Color;
	int m_nFlags;
};

struct ListenerEntry_t
{
	ILoggingListener *m_pListener;
	bool m_bAlsoDefaultOutput;
};

// Constant-initialised so that static initialisers of other units may log before this unit's own run.
struct LoggingState_t
{
	// Recursive because registration calls EnsureChannel with the lock held, and because Dispatch
	// holds it while a listener runs, which may itself log or look up a channel on the same
	// thread.
	std::recursive_mutex m_Mutex;
	Channel_t m_Channels[ MAX_CHANNELS ];
	std::atomic<int> m_nChannels = 0; // a channel is complete before the count that includes it is published
	ListenerEntry_t m_Listeners[ MAX_LISTENERS ];
	int m_nListeners = 0;
};

LoggingState_t &State()
{
	static LoggingState_t *s_pState = new ( malloc( sizeof( LoggingState_t ) ) ) LoggingState_t; // never destroyed: logging works during exit
	return *s_pState;
}

FatalErrorHook_t s_FatalErrorHook = nullptr;

// The caller holds the mutex. Names compare without regard to case, so "Physics" and "physics" are
// one channel.
LoggingChannelID_t FindChannelLocked( LoggingState_t &state, const char *pName )
{
	for ( int i = 0; i < state.m_nChannels; ++i )
	{
		if ( strcasecmp( state.m_Channels[ i ].m_szName, pName ) == 0 )
			return i;
	}
	return LOGGING_CHANNEL_INVALID;
}

// Returns the existing channel of that name or adds one. The minimum severity counts only for a
// new channel; an existing one keeps its own.
LoggingChannelID_t EnsureChannel( const char *pName, LoggingSeverity_t nMinimumSeverity )
{
	LoggingState_t &state = State();
	std::lock_guard<std::recursive_mutex> lock( state.m_Mutex );
	LoggingChannelID_t id = FindChannelLocked( state, pName );
	if ( id != LOGGING_CHANNEL_INVALID )
		return id;
	if ( state.m_nChannels == MAX_CHANNELS )
	{
		fprintf( stderr, "LoggingSystem: too many channels, cannot register \"%s\"\n", pName );
		abort();
	}
	Channel_t &channel = state.m_Channels[ state.m_nChannels ];
	snprintf( channel.m_szName, sizeof( channel.m_szName ), "%s", pName );
	channel.m_nMinimumSeverity = nMinimumSeverity;
	channel.m_Color = Color();
	channel.m_nFlags = 0;
	// The old count is the new channel's id (the first gets 0), and the increment is what makes
	// the filled slot visible to the readers that take no lock.
	return state.m_nChannels++;
}

LoggingChannelID_t BuiltinChannel( const char *pName )
{
	return EnsureChannel( pName, LS_DETAILED );
}

// Formats into a stack buffer, or a heap block for long texts.
class CFormattedText
{
public:
	// Formats inline first and learns the full length from vsnprintf, which doesn't count the NUL:
	// 2047 characters still fit, 2048 need a heap block of 2049 bytes. The first pass uses a copy
	// because it consumes its va_list and the second pass needs args untouched.
	CFormattedText( const char *pFormat, va_list args )
	{
		va_list copy;
		va_copy( copy, args );
		int n = vsnprintf( m_szInline, sizeof( m_szInline ), pFormat, copy );
		va_end( copy );
		if ( n >= int( sizeof( m_szInline ) ) )
		{
			// Plain malloc, because the engine allocator reports its own out-of-memory errors
			// through this class. If it fails, Get falls back to the inline buffer, which holds
			// the first 2047 characters.
			m_pHeap = static_cast<char *>( malloc( size_t( n ) + 1 ) );
			if ( m_pHeap )
				vsnprintf( m_pHeap, size_t( n ) + 1, pFormat, args );
		}
		else if ( n < 0 )
		{
			m_szInline[ 0 ] = 0;
		}
	}
	~CFormattedText() { free( m_pHeap ); }
	CFormattedText( const CFormattedText & ) = delete;
	CFormattedText &operator=( const CFormattedText & ) = delete;
	const char *Get() const { return m_pHeap ? m_pHeap : m_szInline; }

private:
	char m_szInline[ 2048 ];
	char *m_pHeap = nullptr;
};

// Adds no newline; the text must bring its own. Only stderr is flushed at once, so ordinary
// messages may sit in stdout's buffer.
void DefaultOutput( LoggingSeverity_t severity, const char *pText )
{
	FILE *pOut = severity >= LS_WARNING ? stderr : stdout;
	fputs( pText, pOut );
	if ( pOut == stderr )
		fflush( pOut );
}

void Dispatch( LoggingChannelID_t channel, LoggingSeverity_t severity, const LoggingMetaData_t *pMetaData, Color color, const char *pText )
{
	LoggingState_t &state = State();
	std::lock_guard<std::recursive_mutex> lock( state.m_Mutex );
	LoggingRecord_t record;
	record.m_nChannel = channel;
	record.m_pChannelName = ( channel >= 0 && channel < state.m_nChannels ) ? state.m_Channels[ channel ].m_szName : "";
	record.m_nSeverity = severity;
	// Points into the caller's buffer, which is gone soon after Dispatch returns, so a listener
	// that keeps the text must copy it.
	record.m_pText = pText;
	record.m_MetaData = pMetaData ? *pMetaData : LoggingMetaData_t();
	record.m_Color = color;
	// One listener that asks for default output is enough, and the text is still written only
	// once, after all listeners have seen it.
	bool bDefault = state.m_nListeners == 0;
	for ( int i = state.m_nListeners - 1; i >= 0; --i )
	{
		state.m_Listeners[ i ].m_pListener->Log( record );
		bDefault = bDefault || state.m_Listeners[ i ].m_bAlsoDefaultOutput;
	}
	if ( bDefault )
		DefaultOutput( severity, pText );
}

void LogText( LoggingChannelID_t channel, LoggingSeverity_t severity, const LoggingMetaData_t *pMetaData, Color color, const char *pFormat,
	va_list args )
{
	if ( !LoggingSystem_IsChannelEnabled( channel, severity ) )
		return;
	CFormattedText text( pFormat, args );
	Dispatch( channel, severity, pMetaData, color, text.Get() );
}

} // namespace

extern "C" {

// Colour, flags and tagFunc apply only when the name is new; registering a known name returns its
// id and changes nothing. tagFunc runs last, with the lock held, so it sees a finished channel and
// may call back into the logging functions from this thread.
KOVO0_API LoggingChannelID_t LoggingSystem_RegisterLoggingChannel( const char *pName, RegisterTagsFunc tagFunc, int nFlags,
	LoggingSeverity_t nMinimumSeverity, Color color )
{
	if ( !pName )
		pName = "";
	LoggingState_t &state = State();
	std::lock_guard<std::recursive_mutex> lock( state.m_Mutex );
	LoggingChannelID_t existing = FindChannelLocked( state, pName );
	if ( existing != LOGGING_CHANNEL_INVALID )
		return existing;
	LoggingChannelID_t id = EnsureChannel( pName, nMinimumSeverity );
	state.m_Channels[ id ].m_Color = color;
	state.m_Channels[ id ].m_nFlags = nFlags;
	if ( tagFunc )
		tagFunc( id );
	return id;
}

KOVO0_API LoggingChannelID_t LoggingSystem_FindChannel( const char *pName )
{
	LoggingState_t &state = State();
	std::lock_guard<std::recursive_mutex> lock( state.m_Mutex );
	return pName ? FindChannelLocked( state, pName ) : LOGGING_CHANNEL_INVALID;
}

// Gives null for an unknown id, where a record carries an empty name. The pointer goes straight
// into the channel's storage, which is never released.
KOVO0_API const char *LoggingSystem_GetChannelName( LoggingChannelID_t channel )
{
	LoggingState_t &state = State();
	std::lock_guard<std::recursive_mutex> lock( state.m_Mutex );
	return ( channel >= 0 && channel < state.m_nChannels ) ? state.m_Channels[ channel ].m_szName : nullptr;
}

KOVO0_API bool LoggingSystem_IsChannelEnabled( LoggingChannelID_t channel, LoggingSeverity_t severity )
{
	LoggingState_t &state = State();
	// Acquire pairs with the increment in EnsureChannel: whoever sees an id below the count also
	// sees that channel's minimum severity written.
	if ( channel < 0 || channel >= state.m_nChannels.load( std::memory_order_acquire ) )
		return false;
	// Relaxed is enough, since the value stands alone; a change made on another thread may just
	// take effect a few lines late.
	return severity >= state.m_Channels[ channel ].m_nMinimumSeverity.load( std::memory_order_relaxed );
}

KOVO0_API void LoggingSystem_SetChannelMinimumSeverity( LoggingChannelID_t channel, LoggingSeverity_t severity )
{
	LoggingState_t &state = State();
	std::lock_guard<std::recursive_mutex> lock( state.m_Mutex );
	if ( channel >= 0 && channel < state.m_nChannels )
		state.m_Channels[ channel ].m_nMinimumSeverity = severity;
}

// Stores the bare pointer and takes no ownership, so the listener must stay alive until it is
// popped. A seventeenth listener ends the process.
KOVO0_API void LoggingSystem_PushListener( ILoggingListener *pListener, bool bAlsoDefaultOutput )
{
	LoggingState_t &state = State();
	std::lock_guard<std::recursive_mutex> lock( state.m_Mutex );
	if ( state.m_nListeners == MAX_LISTENERS )
	{
		fprintf( stderr, "LoggingSystem: too many listeners\n" );
		abort();
	}
	state.m_Listeners[ state.m_nListeners++ ] = { pListener, bAlsoDefaultOutput };
}

KOVO0_API void LoggingSystem_PopListener( ILoggingListener *pListener )
{
	LoggingState_t &state = State();
	std::lock_guard<std::recursive_mutex> lock( state.m_Mutex );
	// Searches from the newest entry, so a listener pushed twice loses its latest entry first. It
	// need not be on top, and an unknown pointer is ignored.
	for ( int i = state.m_nListeners - 1; i >= 0; --i )
	{
		if ( state.m_Listeners[ i ].m_pListener == pListener )
		{
			// Closes the gap and keeps the order of the rest: removing index 2 of 5 moves 5 - 2 -
			// 1 = 2 entries down.
			memmove( &state.m_Listeners[ i ], &state.m_Listeners[ i + 1 ], sizeof( ListenerEntry_t ) * size_t( state.m_nListeners - i - 1 ) );
			--state.m_nListeners;
			return;
		}
	}
}

KOVO0_API void Msg( const char *pFormat, ... )
{
	va_list args;
	va_start( args, pFormat );
	LogText( BuiltinChannel( LOGGING_CHANNEL_GENERAL ), LS_MESSAGE, nullptr, Color(), pFormat, args );
	va_end( args );
}

KOVO0_API void Warning( const char *pFormat, ... )
{
	va_list args;
	va_start( args, pFormat );
	LogText( BuiltinChannel( LOGGING_CHANNEL_GENERAL ), LS_WARNING, nullptr, Color(), pFormat, args );
	va_end( args );
}

// Goes directly to Dispatch, so raising the assert channel's minimum severity doesn't silence
// assertions. Text beyond 2047 characters is cut.
static void ReportAssertion( LoggingSeverity_t severity, const char *pFile, int nLine, const char *pCondition, const char *pMessage )
{
	char szText[ 2048 ];
	snprintf( szText, sizeof( szText ), "%s(%d): Assertion failed: %s%s%s\n", pFile ? pFile : "?", nLine, pCondition ? pCondition : "",
		pMessage ? ": " : "", pMessage ? pMessage : "" );
	Dispatch( BuiltinChannel( LOGGING_CHANNEL_ASSERT ), severity, nullptr, Color(), szText );
}

KOVO0_API void Assert_ConditionFailed( const char *pFile, int nLine, const char *pCondition, const char *pMessage )
{
	ReportAssertion( LS_ASSERT, pFile, nLine, pCondition, pMessage );
}

// Reports twice: first as an assertion, with the message, then through Plat_FatalError, which ends
// the process.
KOVO0_API void Assert_ConditionFailed_Fatal( const char *pFile, int nLine, const char *pCondition, const char *pMessage )
{
	ReportAssertion( LS_FATAL, pFile, nLine, pCondition, pMessage );
	Plat_FatalError( "Fatal assertion failed: %s(%d): %s\n", pFile ? pFile : "?", nLine, pCondition ? pCondition : "" );
}

// Listeners hear of the error first, then the hook, and the process aborts last. The abort is
// reached only if the hook returns. The final stderr line is written whatever the listeners did
// with the text.
KOVO0_API void Plat_FatalError( const char *pFormat, ... )
{
	va_list args;
	va_start( args, pFormat );
	CFormattedText text( pFormat, args );
	va_end( args );
	Dispatch( BuiltinChannel( LOGGING_CHANNEL_PLATFORM ), LS_FATAL, nullptr, Color(), text.Get() );
	if ( FatalErrorHook_t hook = s_FatalErrorHook )
		hook( text.Get() );
	fprintf( stderr, "FATAL ERROR: %s", text.Get() );
	fflush( stderr );
	abort();
}

KOVO0_API void Plat_NonFatalErrorFunc( const char *pFormat, ... )
{
	va_list args;
	va_start( args, pFormat );
	CFormattedText text( pFormat, args );
	va_end( args );
	Dispatch( BuiltinChannel( LOGGING_CHANNEL_PLATFORM ), LS_ERROR, nullptr, Color(), text.Get() );
}

// Hands back the previous hook so that the caller can restore it or call it from the new one; null
// removes the hook.
KOVO0_API FatalErrorHook_t Plat_SetFatalErrorHook( FatalErrorHook_t hook )
{
	FatalErrorHook_t previous = s_FatalErrorHook;
	s_FatalErrorHook = hook;
	return previous;
}

} // extern "C"

KOVO0_API void LoggingSystem_LogV( LoggingChannelID_t channel, LoggingSeverity_t severity, const LoggingMetaData_t *pMetaData, Color color,
	const char *pFormat, va_list args )
{
	LogText( channel, severity, pMetaData, color, pFormat, args );
}

// Records a default Color(), not the colour the channel was registered with; a listener that wants
// that one can ask LoggingSystem_GetChannelColor.
KOVO0_API void LoggingSystem_Log( LoggingChannelID_t channel, LoggingSeverity_t severity, const char *pFormat, ... )
{
	va_list args;
	va_start( args, pFormat );
	LogText( channel, severity, nullptr, Color(), pFormat, args );
	va_end( args );
}

KOVO0_API void LoggingSystem_Log( LoggingChannelID_t channel, LoggingSeverity_t severity, Color color, const char *pFormat, ... )
{
	va_list args;
	va_start( args, pFormat );
	LogText( channel, severity, nullptr, color, pFormat, args );
	va_end( args );
}

KOVO0_API void LoggingSystem_Log( LoggingChannelID_t channel, LoggingSeverity_t severity, const LoggingMetaData_t *pMetaData, Color color,
	const char *pFormat, ... )
{
	va_list args;
	va_start( args, pFormat );
	LogText( channel, severity, pMetaData, color, pFormat, args );
	va_end( args );
}

KOVO0_API Color LoggingSystem_GetChannelColor( LoggingChannelID_t channel )
{
	LoggingState_t &state = State();
	std::lock_guard<std::recursive_mutex> lock( state.m_Mutex );
	return ( channel >= 0 && channel < state.m_nChannels ) ? state.m_Channels[ channel ].m_Color : Color();
}
