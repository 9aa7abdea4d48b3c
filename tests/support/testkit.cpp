/*
 * Installs itself into process-wide hooks (logging listeners, a channel's minimum severity, the
 * fatal-error hook, g_pMemAlloc) for the life of an object, and runs commands and tests in child
 * processes. The hook classes share one shape: the constructor saves or pushes, the destructor
 * puts back, so nested objects must end in reverse order of creation. Running goes in layers:
 * RunHost and InFreshProcess build a shell line for RunCommand, which keeps its error output in a
 * TempDirectory and reads it with ReadFile.
 */
#include "testkit.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/wait.h>
#include <unistd.h>

#include <strings.h>

namespace testkit
{

LogCapture::LogCapture( bool bAlsoDefaultOutput ) { LoggingSystem_PushListener( this, bAlsoDefaultOutput ); }
LogCapture::~LogCapture() { LoggingSystem_PopListener( this ); }

void LogCapture::Log( const LoggingRecord_t &record )
{
	CapturedRecord captured;
	// A std::string cannot be built from a null pointer, so absent names, texts and links become
	// empty strings.
	captured.m_Channel = record.m_pChannelName ? record.m_pChannelName : "";
	captured.m_nSeverity = record.m_nSeverity;
	captured.m_Text = record.m_pText ? record.m_pText : "";
	captured.m_LinkKind = record.m_MetaData.m_pLinkKind ? record.m_MetaData.m_pLinkKind : "";
	captured.m_LinkCommand = record.m_MetaData.m_pCommand ? record.m_MetaData.m_pCommand : "";
	captured.m_Color = record.m_Color;
	m_Records.push_back( std::move( captured ) );
}

std::vector<CapturedRecord> LogCapture::OnChannel( const char *pChannel ) const
{
	std::vector<CapturedRecord> result;
	for ( const CapturedRecord &record : m_Records )
	{
		if ( strcasecmp( record.m_Channel.c_str(), pChannel ) == 0 )
			result.push_back( record );
	}
	return result;
}

std::string LogCapture::AllText() const
{
	// Nothing is put between the texts, so a fragment given to Contains can match across two
	// neighbouring records.
	std::string text;
	for ( const CapturedRecord &record : m_Records )
		text += record.m_Text;
	return text;
}

std::string LogCapture::ChannelText( const char *pChannel ) const
{
	std::string text;
	for ( const CapturedRecord &record : OnChannel( pChannel ) )
		text += record.m_Text;
	return text;
}

int LogCapture::AssertionCount() const
{
	int n = 0;
	for ( const CapturedRecord &record : m_Records )
		n += record.m_nSeverity == LS_ASSERT ? 1 : 0;
	return n;
}

ChannelSeverity::ChannelSeverity( LoggingChannelID_t channel, LoggingSeverity_t nSeverity ) : m_Channel( channel )
{
	// The logging system tells only whether a severity passes: the minimum is the lowest one that does.
	int nMinimum = LS_DETAILED;
	// Probes upward from LS_DETAILED and stops at the first severity let through. If even LS_FATAL
	// is refused, the loop ends one past it, and that value is what the destructor sets again.
	while ( nMinimum <= LS_FATAL && !LoggingSystem_IsChannelEnabled( channel, LoggingSeverity_t( nMinimum ) ) )
		++nMinimum;
	m_nPrevious = LoggingSeverity_t( nMinimum );
	// Must follow the probe, which would otherwise read back the new minimum instead of the
	// earlier one.
	Set( nSeverity );
}

ChannelSeverity::~ChannelSeverity() { LoggingSystem_SetChannelMinimumSeverity( m_Channel, m_nPrevious ); }

void ChannelSeverity::Set( LoggingSeverity_t nSeverity ) { LoggingSystem_SetChannelMinimumSeverity( m_Channel, nSeverity ); }

namespace
{
// Leaves by exception, so control never returns to the code that raised the fatal error.
[[noreturn]] void ThrowFatal( const char *pMessage ) { throw FatalError( pMessage ? pMessage : "" ); }
} // namespace

FatalErrorTrap::FatalErrorTrap() { m_Previous = Plat_SetFatalErrorHook( &ThrowFatal ); }
FatalErrorTrap::~FatalErrorTrap() { Plat_SetFatalErrorHook( m_Previous ); }

AllocatorSpy::AllocatorSpy()
{
	EarlyInit_Kovo0();
	m_pReal = g_pMemAlloc;
	// Reserved before the spy is installed, so this allocation goes to the real allocator and the
	// first 1024 records need no growth.
	m_Calls.reserve( 1024 );
	g_pMemAlloc = this;
}

// The members are destroyed after this body, so m_Calls frees its buffer through the real
// allocator, not through a spy that is going away.
AllocatorSpy::~AllocatorSpy() { g_pMemAlloc = m_pReal; }

void AllocatorSpy::Record( const AllocatorCall &call )
{
	// The record vector allocates through operator new, which lands here again: do not record that.
	if ( !m_bRecording )
		return;
	// When push_back has to grow the vector, its nested allocation and free are still forwarded,
	// but their own Record calls return early instead of recursing.
	m_bRecording = false;
	m_Calls.push_back( call );
	m_bRecording = true;
}

void *AllocatorSpy::Alloc( size_t nSize )
{
	void *p = m_pReal->Alloc( nSize );
	// Allocations are recorded after forwarding, since only then is the address known; frees are
	// recorded before.
	Record( { AllocatorCall::ALLOC, 0, nSize, 0, p } );
	return p;
}

void *AllocatorSpy::Realloc( void *pMem, size_t nSize )
{
	void *p = m_pReal->Realloc( pMem, nSize );
	// Holds the resulting block; the address passed in is not kept.
	Record( { AllocatorCall::REALLOC, 0, nSize, 0, p } );
	return p;
}

void AllocatorSpy::Free( void *pMem )
{
	Record( { AllocatorCall::FREE, 0, 0, 0, pMem } );
	m_pReal->Free( pMem );
}

void *AllocatorSpy::AllocTagged( int nTag, size_t nSize )
{
	void *p = m_pReal->AllocTagged( nTag, nSize );
	Record( { AllocatorCall::ALLOC_TAGGED, nTag, nSize, 0, p } );
	return p;
}

void AllocatorSpy::FreeTagged( int nTag, void *pMem )
{
	Record( { AllocatorCall::FREE_TAGGED, nTag, 0, 0, pMem } );
	m_pReal->FreeTagged( nTag, pMem );
}

void *AllocatorSpy::AllocAligned( int nTag, size_t nSize, size_t nAlignment )
{
	void *p = m_pReal->AllocAligned( nTag, nSize, nAlignment );
	Record( { AllocatorCall::ALLOC_ALIGNED, nTag, nSize, nAlignment, p } );
	return p;
}

void AllocatorSpy::FreeAligned( int nTag, void *pMem )
{
	Record( { AllocatorCall::FREE_ALIGNED, nTag, 0, 0, pMem } );
	m_pReal->FreeAligned( nTag, pMem );
}

size_t AllocatorSpy::GetSize( void *pMem )
{
	size_t n = m_pReal->GetSize( pMem );
	Record( { AllocatorCall::GET_SIZE, 0, n, 0, pMem } );
	// The record keeps the real size, and only the answer shrinks: 64 with a shortfall of 16 gives
	// 48, and with a shortfall of 100 gives 0 rather than wrapping around.
	return n > m_nGetSizeShortfall ? n - m_nGetSizeShortfall : 0;
}

std::vector<AllocatorCall> AllocatorSpy::Snapshot()
{
	bool bWasRecording = m_bRecording;
	m_bRecording = false;
	std::vector<AllocatorCall> copy = m_Calls;
	m_bRecording = bWasRecording;
	return copy;
}

int AllocatorSpy::Count( AllocatorCall::Kind kind ) const
{
	int n = 0;
	for ( const AllocatorCall &call : m_Calls )
		n += call.m_Kind == kind ? 1 : 0;
	return n;
}

TempDirectory::TempDirectory()
{
	// mkdtemp replaces the six X's in place, so the pattern needs a writable buffer and holds the
	// real path afterwards.
	std::string pattern = ( std::filesystem::temp_directory_path() / "zelto_test_XXXXXX" ).string();
	if ( !mkdtemp( pattern.data() ) )
		ADD_FAILURE() << "cannot make a temporary directory";
	m_Path = pattern;
}

TempDirectory::~TempDirectory()
{
	// The error_code overload reports a failed removal without throwing, which a destructor must
	// not do; the result is ignored.
	std::error_code ec;
	std::filesystem::remove_all( m_Path, ec );
}

void TempDirectory::Write( const std::string &relative, const std::string &content ) const
{
	std::filesystem::path path = std::filesystem::path( m_Path ) / relative;
	std::filesystem::create_directories( path.parent_path() );
	std::ofstream( path, std::ios::binary ) << content;
}

std::string ReadFile( const std::string &path )
{
	// A stream that failed to open yields no characters, hence the empty string. Binary mode keeps
	// the bytes unchanged.
	std::ifstream in( path, std::ios::binary );
	return std::string( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
}

CommandRun RunCommand( const std::string &commandLine )
{
	CommandRun run;
	TempDirectory scratch;
	const std::string errPath = scratch.Path() + "/stderr.txt";
	// popen gives one pipe, used for standard output, so standard error goes to a file. The
	// parentheses make the redirection cover the whole line, such as both halves of "cd x && y".
	FILE *pPipe = popen( ( "( " + commandLine + " ) 2>'" + errPath + "'" ).c_str(), "r" );
	if ( !pPipe )
		return run;
	char buffer[ 4096 ];
	size_t n;
	while ( ( n = fread( buffer, 1, sizeof( buffer ), pPipe ) ) > 0 )
		run.m_Stdout.append( buffer, n );
	// pclose waits for the shell to end, so the error file is read after that, and before scratch
	// removes it on return.
	const int nStatus = pclose( pPipe );
	// Judges the shell popen started: an exit with 3 gives 3, a shell ended by a signal gives -1.
	run.m_nExitCode = WIFEXITED( nStatus ) ? WEXITSTATUS( nStatus ) : -1;
	run.m_Stderr = ReadFile( errPath );
	return run;
}

CommandRun RunHost( const std::string &args, const std::string &workingDirectory )
{
	// Joined with && so the host does not start in the wrong folder when cd fails.
	const std::string cd = workingDirectory.empty() ? "" : "cd '" + workingDirectory + "' && ";
	return RunCommand( cd + "'" ZELTO_BIN_DIR "/zelto' " + args );
}

namespace
{
// Names the test a process was started for by InFreshProcess.
constexpr const char *kFreshProcessVariable = "ZELTO_TEST_FRESH_PROCESS";
} // namespace

// Plays two roles, told apart by the environment variable: the child finds its own test name there
// and returns true, which also stops it from starting a further child; the parent starts the child
// and reports.
bool InFreshProcess()
{
	const testing::TestInfo *pTest = testing::UnitTest::GetInstance()->current_test_info();
	if ( !pTest )
	{
		ADD_FAILURE() << "InFreshProcess is for the body of a test";
		return false;
	}
	const std::string name = std::string( pTest->test_suite_name() ) + "." + pTest->name();
	const char *pszStartedFor = getenv( kFreshProcessVariable );
	if ( pszStartedFor && name == pszStartedFor )
		return true;

	std::error_code ec;
	const std::string program = std::filesystem::read_symlink( "/proc/self/exe", ec ).string();
	if ( ec )
	{
		ADD_FAILURE() << "cannot find the test program: " << ec.message();
		return false;
	}
	// The assignment in front sets the variable for the child alone. The flags override gtest
	// settings inherited from the environment, and without colour codes the summary can be
	// searched as plain text. A filter that matches no test can still exit with 0, so the summary
	// must name one passed test as well.
	const CommandRun run = RunCommand( std::string( kFreshProcessVariable ) + "='" + name + "' '" + program + "' '--gtest_filter=" + name +
		"' --gtest_repeat=1 --gtest_shuffle=0 --gtest_color=no" );
	// Exactly this test ran, and passed.
	if ( run.m_nExitCode != 0 || run.m_Stdout.find( "[  PASSED  ] 1 test." ) == std::string::npos )
		ADD_FAILURE() << name << " failed in a process of its own (exit code " << run.m_nExitCode << "):\n" << run.m_Stdout << run.m_Stderr;
	// False even after a pass, as the body has already run in the child.
	return false;
}

} // namespace testkit
