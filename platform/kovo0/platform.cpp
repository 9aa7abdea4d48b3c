// Platform time and state, CPU information and the process command line.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include <cpuid.h>
#include <unistd.h>

#include "kovo0/memalloc.h"
#include "kovo0/platform.h"

namespace
{

using Clock = std::chrono::steady_clock;

// The static local is set by whichever call comes first and then stays fixed, so every time the
// module reports counts from that moment. CKovo0Init makes a call while statics are being
// constructed, so zero lies near library load and not at the first time query.
Clock::time_point StartTime()
{
	static const Clock::time_point s_Start = Clock::now();
	return s_Start;
}

std::atomic<bool> s_bTestMode{ false };
// Plat_SetInDebugSession stores just 0 or 1, so after one such call Plat_IsInDebugSession stops
// consulting the system for the rest of the process.
std::atomic<int> s_nDebugSession{ -1 }; // -1: ask the system

// Linux lists the pid of a tracing process in this file, 0 when there is none. Nothing is cached,
// so each query sees a debugger that attached or left since the last one; an unreadable file
// counts as not traced.
bool TracerAttached()
{
	FILE *pFile = fopen( "/proc/self/status", "r" );
	if ( !pFile )
		return false;
	char szLine[ 256 ];
	bool bAttached = false;
	while ( fgets( szLine, sizeof( szLine ), pFile ) )
	{
		if ( strncmp( szLine, "TracerPid:", 10 ) == 0 )
		{
			bAttached = atoi( szLine + 10 ) != 0;
			break;
		}
	}
	fclose( pFile );
	return bAttached;
}

CPUInformation ReadCPUInformation()
{
	// Value-initialised, so a feature flag stays false when the CPU does not offer the CPUID leaf
	// that would report it.
	CPUInformation info{};
	info.m_nSize = sizeof( CPUInformation );
	unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
	if ( __get_cpuid( 1, &eax, &ebx, &ecx, &edx ) )
	{
		info.m_bRDTSC = ( edx >> 4 ) & 1;
		info.m_bCMOV = ( edx >> 15 ) & 1;
		info.m_bFCMOV = ( edx >> 15 ) & 1;
		info.m_bSSE = ( edx >> 25 ) & 1;
		info.m_bSSE2 = ( edx >> 26 ) & 1;
		info.m_bSSE3 = ecx & 1;
		info.m_bSSSE3 = ( ecx >> 9 ) & 1;
		info.m_bSSE41 = ( ecx >> 19 ) & 1;
		info.m_bSSE42 = ( ecx >> 20 ) & 1;
		info.m_bPOPCNT = ( ecx >> 23 ) & 1;
		info.m_bAVX = ( ecx >> 28 ) & 1;
	}
	if ( __get_cpuid_count( 7, 0, &eax, &ebx, &ecx, &edx ) )
		info.m_bAVX2 = ( ebx >> 5 ) & 1;
	long nProcessors = sysconf( _SC_NPROCESSORS_ONLN );
	// Clamped before the narrowing cast: 256 processors would otherwise wrap to 0. A sysconf
	// failure (-1) becomes 1, and 300 becomes 255.
	info.m_nLogicalProcessors = uint8_t( nProcessors > 255 ? 255 : ( nProcessors < 1 ? 1 : nProcessors ) );
	info.m_nPhysicalProcessors = info.m_nLogicalProcessors;
	info.m_szProcessorBrand = "x86-64";
	return info;
}

// Holds the caller's pointer, not a copy: GetCPUInformation hands out a reference to that very
// object, so it must outlive all users. Storing null brings back the detected values.
std::atomic<const CPUInformation *> s_pCPUOverride{ nullptr };

// "-name value" style command line, kept as the list of arguments.
class CCommandLine final : public ICommandLine
{
public:
	void CreateCmdLine( int argc, const char *const *argv ) override
	{
		m_Parms.clear();
		m_Text.clear();
		for ( int i = 0; i < argc; ++i )
		{
			// A null argument is kept as an empty string so that the indexes still match argv.
			m_Parms.emplace_back( argv[ i ] ? argv[ i ] : "" );
			if ( i )
				m_Text += ' ';
			m_Text += m_Parms.back();
		}
	}
	const char *GetCmdLine() const override { return m_Text.c_str(); }
	int FindParm( const char *pName ) const override
	{
		// Starts at 1 because entry 0 is the program name; that leaves 0 free to mean "not found".
		// Case is ignored, and the first of several equal names wins.
		for ( size_t i = 1; i < m_Parms.size(); ++i )
		{
			if ( strcasecmp( m_Parms[ i ].c_str(), pName ) == 0 )
				return int( i );
		}
		return 0;
	}
	bool HasParm( const char *pName ) const override { return FindParm( pName ) != 0; }
	const char *ParmValue( const char *pName, const char *pDefault ) const override
	{
		int n = FindParm( pName );
		if ( n == 0 || size_t( n + 1 ) >= m_Parms.size() )
			return pDefault;
		const std::string &value = m_Parms[ size_t( n + 1 ) ];
		// A following argument that begins with '-' or '+' counts as the next option, so "-a -b"
		// gives the default for "-a". An empty argument is accepted as a value.
		if ( !value.empty() && ( value[ 0 ] == '-' || value[ 0 ] == '+' ) )
			return pDefault;
		return value.c_str();
	}
	int ParmValue( const char *pName, int nDefault ) const override
	{
		const char *pValue = ParmValue( pName, static_cast<const char *>( nullptr ) );
		// The default covers only a missing value: text that is not a number comes back from atoi
		// as 0.
		return pValue ? atoi( pValue ) : nDefault;
	}
	float ParmValue( const char *pName, float flDefault ) const override
	{
		const char *pValue = ParmValue( pName, static_cast<const char *>( nullptr ) );
		return pValue ? float( atof( pValue ) ) : flDefault;
	}
	int ParmCount() const override { return int( m_Parms.size() ); }
	const char *GetParm( int nIndex ) const override
	{
		return ( nIndex >= 0 && size_t( nIndex ) < m_Parms.size() ) ? m_Parms[ size_t( nIndex ) ].c_str() : "";
	}

private:
	std::vector<std::string> m_Parms;
	// The arguments joined by single spaces without quoting, so an argument that itself contains a
	// space cannot be told apart here; m_Parms keeps the exact split.
	std::string m_Text;
};

// The core library's own start-up: allocator first, then the clock.
struct CKovo0Init
{
	CKovo0Init()
	{
		EarlyInit_Kovo0();
		StartTime();
	}
} s_Kovo0Init;

} // namespace

extern "C" {

KOVO0_API double Plat_FloatTime()
{
	return std::chrono::duration<double>( Clock::now() - StartTime() ).count();
}

KOVO0_API uint64_t Plat_GetTime()
{
	return uint64_t( std::chrono::duration_cast<std::chrono::microseconds>( Clock::now() - StartTime() ).count() );
}

KOVO0_API bool Plat_IsInTestMode() { return s_bTestMode.load( std::memory_order_relaxed ); }
KOVO0_API void Plat_SetTestMode( bool bTestMode ) { s_bTestMode.store( bTestMode, std::memory_order_relaxed ); }

KOVO0_API bool Plat_IsInDebugSession()
{
	int n = s_nDebugSession.load( std::memory_order_relaxed );
	return n < 0 ? TracerAttached() : n != 0;
}

KOVO0_API void Plat_SetInDebugSession( bool bInDebugSession ) { s_nDebugSession.store( bInDebugSession ? 1 : 0, std::memory_order_relaxed ); }

KOVO0_API void Plat_OverrideCPUInformation( const CPUInformation *pInfo ) { s_pCPUOverride.store( pInfo, std::memory_order_release ); }

KOVO0_API ICommandLine *CommandLine()
{
	// Starts without arguments: until CreateCmdLine is called, ParmCount is 0, the text is empty
	// and every lookup gives its default.
	static CCommandLine *s_pCommandLine = new CCommandLine; // lives for the process
	return s_pCommandLine;
}

} // extern "C"

KOVO0_API const CPUInformation &GetCPUInformation()
{
	if ( const CPUInformation *pOverride = s_pCPUOverride.load( std::memory_order_acquire ) )
		return *pOverride;
	static const CPUInformation s_Info = ReadCPUInformation();
	return s_Info;
}

