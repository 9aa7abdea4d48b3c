// Diagnostics of the core library: log channels, Msg and Warning, assertions and fatal errors.
//
// Every record (channel logs, Msg, Warning, assertion reports, non-fatal and fatal errors) goes through one sink.
// Listeners pushed with LoggingSystem_PushListener see each record: channel, severity, text, command link, colour.
#pragma once

#include <cstdarg>

#include "kovo0/kovo0_base.h"

typedef int LoggingChannelID_t;
constexpr LoggingChannelID_t LOGGING_CHANNEL_INVALID = -1;

enum LoggingSeverity_t : int
{
	LS_DETAILED = 0,
	LS_MESSAGE = 1,
	LS_WARNING = 2,
	LS_ERROR = 3,
	LS_ASSERT = 4,
	LS_FATAL = 5,
};

// A colour: four bytes red, green, blue, alpha (size 4, alignment 1). The one-word constructor reads 0xAARRGGBB.
// Alpha 0 with all channels 0 (the default) means "the channel's own colour" in log records.
struct Color
{
	uint8_t m_r = 0, m_g = 0, m_b = 0, m_a = 0;

	constexpr Color() = default;
	constexpr Color( uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255 ) : m_r( r ), m_g( g ), m_b( b ), m_a( a ) {}
	constexpr explicit Color( uint32_t nARGB )
		: m_r( uint8_t( nARGB >> 16 ) ), m_g( uint8_t( nARGB >> 8 ) ), m_b( uint8_t( nARGB ) ), m_a( uint8_t( nARGB >> 24 ) )
	{
	}
	constexpr uint8_t a() const { return m_a; }
	constexpr uint8_t r() const { return m_r; }
	constexpr uint8_t g() const { return m_g; }
	constexpr uint8_t b() const { return m_b; }
	constexpr uint32_t GetARGB() const { return uint32_t( m_a ) << 24 | uint32_t( m_r ) << 16 | uint32_t( m_g ) << 8 | m_b; }
	constexpr bool operator==( const Color & ) const = default;
};
static_assert( sizeof( Color ) == 4 && alignof( Color ) == 1 );

// A console link attached to a record: clicking it runs m_pCommand. The only kind in use is "CmdLinkA".
struct LoggingMetaData_t
{
	const char *m_pLinkKind = nullptr;
	const char *m_pCommand = nullptr;
};

// Channels named by the core library itself.
#define LOGGING_CHANNEL_GENERAL "General"   // Msg and Warning
#define LOGGING_CHANNEL_ASSERT "Assert"     // Assert_ConditionFailed*
#define LOGGING_CHANNEL_PLATFORM "Platform" // Plat_FatalError, Plat_NonFatalErrorFunc

typedef void ( *RegisterTagsFunc )( LoggingChannelID_t channel );

// Registers a channel (a second registration of the same name, case-insensitive, returns the first id).
// The channel is enabled for records at or above nMinimumSeverity.
extern "C" KOVO0_API LoggingChannelID_t LoggingSystem_RegisterLoggingChannel( const char *pName, RegisterTagsFunc tagFunc, int nFlags,
	LoggingSeverity_t nMinimumSeverity, Color color );
extern "C" KOVO0_API LoggingChannelID_t LoggingSystem_FindChannel( const char *pName );
extern "C" KOVO0_API const char *LoggingSystem_GetChannelName( LoggingChannelID_t channel );
extern "C" KOVO0_API bool LoggingSystem_IsChannelEnabled( LoggingChannelID_t channel, LoggingSeverity_t severity );
extern "C" KOVO0_API void LoggingSystem_SetChannelMinimumSeverity( LoggingChannelID_t channel, LoggingSeverity_t severity );
// The colour a channel was registered with (Color() for an unknown channel).
KOVO0_API Color LoggingSystem_GetChannelColor( LoggingChannelID_t channel );

// Logging a record on a channel. Records below the channel's minimum severity are dropped.
KOVO0_API void LoggingSystem_Log( LoggingChannelID_t channel, LoggingSeverity_t severity, const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 3, 4 );
KOVO0_API void LoggingSystem_Log( LoggingChannelID_t channel, LoggingSeverity_t severity, Color color, const char *pFormat, ... )
	KOVO0_PRINTF_FORMAT( 4, 5 );
KOVO0_API void LoggingSystem_Log( LoggingChannelID_t channel, LoggingSeverity_t severity, const LoggingMetaData_t *pMetaData, Color color,
	const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 5, 6 );
KOVO0_API void LoggingSystem_LogV( LoggingChannelID_t channel, LoggingSeverity_t severity, const LoggingMetaData_t *pMetaData, Color color,
	const char *pFormat, va_list args );

// One record as a listener sees it. Texts are valid during the call only.
struct LoggingRecord_t
{
	LoggingChannelID_t m_nChannel;
	const char *m_pChannelName;
	LoggingSeverity_t m_nSeverity;
	const char *m_pText;
	LoggingMetaData_t m_MetaData; // link kind and command, null when the record has no link
	Color m_Color;
};

class ILoggingListener
{
public:
	virtual void Log( const LoggingRecord_t &record ) = 0;

protected:
	~ILoggingListener() = default;
};

// Listeners form a stack; while any is installed, records go to the listeners (newest first) and not to the
// default output, unless bAlsoDefaultOutput is set. Default output: severity >= LS_WARNING to stderr, others stdout.
extern "C" KOVO0_API void LoggingSystem_PushListener( ILoggingListener *pListener, bool bAlsoDefaultOutput );
extern "C" KOVO0_API void LoggingSystem_PopListener( ILoggingListener *pListener );

// Console output: Msg at LS_MESSAGE, Warning at LS_WARNING, both on the "General" channel.
extern "C" KOVO0_API void Msg( const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 1, 2 );
extern "C" KOVO0_API void Warning( const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 1, 2 );

// Assertion reports. Assert_ConditionFailed reports and returns; the fatal form reports and ends the process.
extern "C" KOVO0_API void Assert_ConditionFailed( const char *pFile, int nLine, const char *pCondition, const char *pMessage );
extern "C" [[noreturn]] KOVO0_API void Assert_ConditionFailed_Fatal( const char *pFile, int nLine, const char *pCondition, const char *pMessage );

// Ends the process with a message. Never returns: a test may install a hook that throws or jumps out instead.
extern "C" [[noreturn]] KOVO0_API void Plat_FatalError( const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 1, 2 );
// Reports a recoverable oddity; the caller goes on.
extern "C" KOVO0_API void Plat_NonFatalErrorFunc( const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 1, 2 );

// The hook runs with the formatted message after the record has reached the listeners. When it returns, the process
// ends as without a hook. Returns the previous hook.
typedef void ( *FatalErrorHook_t )( const char *pMessage );
extern "C" KOVO0_API FatalErrorHook_t Plat_SetFatalErrorHook( FatalErrorHook_t hook );

// Debug-build assertions of the module: index checks, invariants. They report and go on.
#if defined( ZELTO_DEBUG_ASSERTS )
#define Assert( cond ) \
	( ( cond ) ? (void)0 : Assert_ConditionFailed( __FILE__, __LINE__, #cond, nullptr ) )
#define AssertMsg( cond, msg ) \
	( ( cond ) ? (void)0 : Assert_ConditionFailed( __FILE__, __LINE__, #cond, msg ) )
#else
#define Assert( cond ) ( (void)0 )
#define AssertMsg( cond, msg ) ( (void)0 )
#endif
