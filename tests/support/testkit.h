// Test kit shared by every test: capture of log records, fatal errors turned into exceptions, an allocator spy.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kovo0/dbg.h"
#include "kovo0/memalloc.h"

namespace testkit
{

// Blocks the engine allocator holds right now.
inline int64_t LiveBlocks()
{
	MemAllocStats_t stats;
	MemAlloc_GetStats( &stats );
	return stats.m_nLiveBlocks;
}

struct CapturedRecord
{
	std::string m_Channel;
	LoggingSeverity_t m_nSeverity;
	std::string m_Text;
	std::string m_LinkKind; // empty when the record has no link
	std::string m_LinkCommand;
	Color m_Color;
};

// Captures every record (log channels, Msg, Warning, assertions, platform errors) while it lives.
// By default the records do not reach the console.
class LogCapture : public ILoggingListener
{
public:
	explicit LogCapture( bool bAlsoDefaultOutput = false );
	~LogCapture();
	LogCapture( const LogCapture & ) = delete;
	LogCapture &operator=( const LogCapture & ) = delete;

	void Log( const LoggingRecord_t &record ) override;

	const std::vector<CapturedRecord> &Records() const { return m_Records; }
	// Records of one channel (case-insensitive name), all severities.
	std::vector<CapturedRecord> OnChannel( const char *pChannel ) const;
	// Every record's text joined, in order.
	std::string AllText() const;
	// Texts of one channel joined.
	std::string ChannelText( const char *pChannel ) const;
	bool Contains( const std::string &fragment ) const { return AllText().find( fragment ) != std::string::npos; }
	int AssertionCount() const;
	void Clear() { m_Records.clear(); }

private:
	std::vector<CapturedRecord> m_Records;
};

// Sets the minimum severity of a log channel while it lives (Set changes it again), and puts back the one the channel
// had before: a channel lowered or raised by one test would change what every later test of the process sees.
class ChannelSeverity
{
public:
	ChannelSeverity( LoggingChannelID_t channel, LoggingSeverity_t nSeverity );
	~ChannelSeverity();
	ChannelSeverity( const ChannelSeverity & ) = delete;
	ChannelSeverity &operator=( const ChannelSeverity & ) = delete;

	void Set( LoggingSeverity_t nSeverity );

private:
	LoggingChannelID_t m_Channel;
	LoggingSeverity_t m_nPrevious;
};

// Thrown by Plat_FatalError while a FatalErrorTrap is installed.
struct FatalError : std::runtime_error
{
	using std::runtime_error::runtime_error;
};

// Turns Plat_FatalError into a FatalError exception while it lives.
class FatalErrorTrap
{
public:
	FatalErrorTrap();
	~FatalErrorTrap();
	FatalErrorTrap( const FatalErrorTrap & ) = delete;
	FatalErrorTrap &operator=( const FatalErrorTrap & ) = delete;

private:
	FatalErrorHook_t m_Previous;
};

// Runs fn and returns the fatal error's message, or fails the test when fn returned normally.
template <typename Fn> std::string ExpectFatal( Fn &&fn )
{
	FatalErrorTrap trap;
	LogCapture quiet;
	try
	{
		fn();
	}
	catch ( const FatalError &e )
	{
		return e.what();
	}
	ADD_FAILURE() << "expected a fatal error";
	return std::string();
}

// One call seen by the allocator spy.
struct AllocatorCall
{
	enum Kind
	{
		ALLOC,
		REALLOC,
		FREE,
		ALLOC_TAGGED,
		FREE_TAGGED,
		ALLOC_ALIGNED,
		FREE_ALIGNED,
		GET_SIZE
	} m_Kind;
	int m_nTag;
	size_t m_nSize;
	size_t m_nAlignment;
	void *m_pMem;
};

// Puts itself in front of the allocator while it lives and records every call, forwarding each to the real one.
// GetSize may be told to answer less than the real size (to show callers never trust a smaller answer).
class AllocatorSpy : public IMemAlloc
{
public:
	AllocatorSpy();
	~AllocatorSpy();
	AllocatorSpy( const AllocatorSpy & ) = delete;
	AllocatorSpy &operator=( const AllocatorSpy & ) = delete;

	void *Alloc( size_t nSize ) override;
	void *Realloc( void *pMem, size_t nSize ) override;
	void Free( void *pMem ) override;
	void *AllocTagged( int nTag, size_t nSize ) override;
	void FreeTagged( int nTag, void *pMem ) override;
	void *AllocAligned( int nTag, size_t nSize, size_t nAlignment ) override;
	void FreeAligned( int nTag, void *pMem ) override;
	size_t GetSize( void *pMem ) override;

	// Read in place while the spy is installed: a copy would allocate, and that allocation is recorded into the
	// vector being copied. Snapshot() copies with recording paused.
	const std::vector<AllocatorCall> &Calls() const { return m_Calls; }
	std::vector<AllocatorCall> Snapshot();
	void Clear() { m_Calls.clear(); }
	int Count( AllocatorCall::Kind kind ) const;
	void SetGetSizeShortfall( size_t n ) { m_nGetSizeShortfall = n; }

private:
	void Record( const AllocatorCall &call );
	IMemAlloc *m_pReal;
	std::vector<AllocatorCall> m_Calls;
	bool m_bRecording = true;
	size_t m_nGetSizeShortfall = 0;
};

// A fresh directory under the system's temporary folder, removed with everything in it when the object goes.
class TempDirectory
{
public:
	TempDirectory();
	~TempDirectory();
	TempDirectory( const TempDirectory & ) = delete;
	TempDirectory &operator=( const TempDirectory & ) = delete;

	const std::string &Path() const { return m_Path; }
	// Writes a file at a path relative to the directory (folders are made as needed).
	void Write( const std::string &relative, const std::string &content ) const;

private:
	std::string m_Path;
};

// Every byte of a file; empty when it cannot be read.
std::string ReadFile( const std::string &path );

// What a command line wrote and how it ended (-1: it did not run or did not exit normally).
struct CommandRun
{
	int m_nExitCode = -1;
	std::string m_Stdout;
	std::string m_Stderr;
};
// Runs a shell command line, keeping its standard output and its standard error apart.
CommandRun RunCommand( const std::string &commandLine );
// Runs the host program of this build with the arguments (shell words), in the folder given, if any.
CommandRun RunHost( const std::string &args, const std::string &workingDirectory = "" );

// For a test of what happens once per process and cannot be undone (a table filled by its first lookup, the first
// connect): true in a process started for the running test alone, where its body then runs; anywhere else the test is
// run again in such a process, its failures are reported here, and the answer is false (the test then returns).
//
//   if ( !testkit::InFreshProcess() )
//       return;
bool InFreshProcess();

} // namespace testkit
