// Platform state and time, CPU information and the process command line.
#pragma once

#include "kovo0/kovo0_base.h"

// Seconds since the core library started, from a monotonic clock.
extern "C" KOVO0_API double Plat_FloatTime();
// Microseconds since the core library started, from the same clock.
extern "C" KOVO0_API uint64_t Plat_GetTime();

// The test-mode flag: set by the host (the test harness) before it loads modules.
extern "C" KOVO0_API bool Plat_IsInTestMode();
extern "C" KOVO0_API void Plat_SetTestMode( bool bTestMode );
// True while a debugger is attached to the process (or the host said so with Plat_SetInDebugSession).
extern "C" KOVO0_API bool Plat_IsInDebugSession();
extern "C" KOVO0_API void Plat_SetInDebugSession( bool bInDebugSession );

struct CPUInformation
{
	int m_nSize;
	uint8_t m_nLogicalProcessors;
	uint8_t m_nPhysicalProcessors;
	bool m_bRDTSC : 1, m_bCMOV : 1, m_bFCMOV : 1, m_bSSE : 1, m_bSSE2 : 1, m_bSSE3 : 1, m_bSSSE3 : 1, m_bSSE41 : 1, m_bSSE42 : 1,
		m_bAVX : 1, m_bAVX2 : 1, m_bPOPCNT : 1;
	const char *m_szProcessorBrand;
};

// The processor's features, read once.
KOVO0_API const CPUInformation &GetCPUInformation();
// Test aid: answer GetCPUInformation with *pInfo from now on (null restores the real processor's).
extern "C" KOVO0_API void Plat_OverrideCPUInformation( const CPUInformation *pInfo );

// The process command line: "-name value" and "+name value" parameters.
class ICommandLine
{
public:
	virtual void CreateCmdLine( int argc, const char *const *argv ) = 0;
	virtual const char *GetCmdLine() const = 0;
	// Index of the parameter (case-insensitive), 0 when it is absent (index 0 is the program).
	virtual int FindParm( const char *pName ) const = 0;
	virtual bool HasParm( const char *pName ) const = 0;
	// The text after the parameter, or pDefault when the parameter is absent or last.
	virtual const char *ParmValue( const char *pName, const char *pDefault = nullptr ) const = 0;
	virtual int ParmValue( const char *pName, int nDefault ) const = 0;
	virtual float ParmValue( const char *pName, float flDefault ) const = 0;
	virtual int ParmCount() const = 0;
	virtual const char *GetParm( int nIndex ) const = 0;

protected:
	~ICommandLine() = default;
};

extern "C" KOVO0_API ICommandLine *CommandLine();
