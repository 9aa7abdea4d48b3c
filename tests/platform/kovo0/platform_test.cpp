/*
 * Exercises process-wide services: the clock, mode flags, CPU information, the command line,
 * V_sincosf, thread ids and CAtomicMutex. Several tests change state that outlives them, so the
 * mode flags and the CPU override are put back before the test ends. The command line is left as
 * the test built it.
 */
#include <atomic>
#include <thread>
#include <vector>

#include "kovo0/mathutil.h"
#include "kovo0/platform.h"
#include "kovo0/threadtools.h"
#include "testkit.h"

namespace
{

TEST( Platform, ClockIsMonotonicAndStateIsSettable )
{
	double t0 = Plat_FloatTime();
	uint64_t u0 = Plat_GetTime();
	std::this_thread::sleep_for( std::chrono::milliseconds( 2 ) );
	EXPECT_GT( Plat_FloatTime(), t0 );
	EXPECT_GT( Plat_GetTime(), u0 );

	EXPECT_TRUE( Plat_IsInTestMode() ); // the test programs set it
	Plat_SetTestMode( false );
	EXPECT_FALSE( Plat_IsInTestMode() );
	Plat_SetTestMode( true );

	Plat_SetInDebugSession( true );
	EXPECT_TRUE( Plat_IsInDebugSession() );
	Plat_SetInDebugSession( false );
	EXPECT_FALSE( Plat_IsInDebugSession() );
}

TEST( Platform, CpuInformationAndOverride )
{
	const CPUInformation &real = GetCPUInformation();
	EXPECT_TRUE( real.m_bSSE );
	EXPECT_TRUE( real.m_bSSE2 );
	EXPECT_GE( real.m_nLogicalProcessors, 1 );

	// Zeroed apart from m_bSSE, so m_bSSE2 reads false while the override is active. Passing null
	// afterwards brings the real values back.
	CPUInformation fake{};
	fake.m_bSSE = true;
	Plat_OverrideCPUInformation( &fake );
	EXPECT_FALSE( GetCPUInformation().m_bSSE2 );
	Plat_OverrideCPUInformation( nullptr );
	EXPECT_TRUE( GetCPUInformation().m_bSSE2 );
}

TEST( Platform, CommandLineParameters )
{
	const char *argv[] = { "zelto", "-game", "test", "+map", "-verbose", "-count", "12", "-rate", "0.5" };
	ICommandLine *pCmd = CommandLine();
	pCmd->CreateCmdLine( int( ARRAYSIZE( argv ) ), argv );
	EXPECT_STREQ( pCmd->GetCmdLine(), "zelto -game test +map -verbose -count 12 -rate 0.5" );
	// Names match without regard to case. The result is an index into the arguments, and 0 can
	// stand for "not found" because index 0 holds the program.
	EXPECT_EQ( pCmd->FindParm( "-GAME" ), 1 );
	EXPECT_EQ( pCmd->FindParm( "-missing" ), 0 );
	EXPECT_FALSE( pCmd->HasParm( "zelto" ) ); // the program is not a parameter
	EXPECT_STREQ( pCmd->ParmValue( "-game", "none" ), "test" );
	EXPECT_STREQ( pCmd->ParmValue( "+map", "none" ), "none" ); // followed by another parameter
	EXPECT_STREQ( pCmd->ParmValue( "-rate", "none" ), "0.5" );
	// The type of the default selects the conversion: the same call returns text, an int or a
	// float.
	EXPECT_EQ( pCmd->ParmValue( "-count", 0 ), 12 );
	EXPECT_FLOAT_EQ( pCmd->ParmValue( "-rate", 1.0f ), 0.5f );
	EXPECT_EQ( pCmd->ParmValue( "-missing", 7 ), 7 );
	EXPECT_EQ( pCmd->ParmCount(), 9 );
	EXPECT_STREQ( pCmd->GetParm( 99 ), "" );
}

TEST( Platform, SinCos )
{
	float s, c;
	V_sincosf( 0.0f, &s, &c );
	EXPECT_EQ( s, 0.0f );
	EXPECT_EQ( c, 1.0f );
	V_sincosf( 1.5707964f, &s, &c );
	EXPECT_FLOAT_EQ( s, 1.0f );
	EXPECT_NEAR( c, 0.0f, 1e-7f );
}

TEST( Threads, IdsAreDistinctPerThread )
{
	ThreadId_t nMain = ThreadGetCurrentId();
	EXPECT_NE( nMain, 0u );
	EXPECT_EQ( ThreadGetCurrentId(), nMain );
	ThreadId_t nOther = 0;
	// The join comes before nOther is read, so the plain variable needs no lock.
	std::thread( [&] { nOther = ThreadGetCurrentId(); } ).join();
	EXPECT_NE( nOther, 0u );
	EXPECT_NE( nOther, nMain );
}

TEST( Threads, AtomicMutexIsRecursiveAndExcludesOtherThreads )
{
	CAtomicMutex mutex;
	mutex.Lock();
	mutex.Lock();
	EXPECT_EQ( mutex.GetDepth(), 2 );
	EXPECT_TRUE( mutex.IsOwnedByCurrentThread() );
	mutex.Unlock();
	// Two locks need two unlocks: after the first, the depth is 1 and the thread still owns the
	// mutex.
	EXPECT_TRUE( mutex.IsOwnedByCurrentThread() );
	mutex.Unlock();
	EXPECT_FALSE( mutex.IsOwnedByCurrentThread() );

	// Unsynchronised increments under the lock: a broken lock loses updates.
	int64_t nCounter = 0;
	constexpr int kThreads = 6;
	constexpr int kIterations = 20000;
	std::vector<std::thread> threads;
	for ( int t = 0; t < kThreads; ++t )
	{
		threads.emplace_back( [&] {
			for ( int i = 0; i < kIterations; ++i )
			{
				// Locks twice on purpose, so recursion is tested under contention. The inner guard
				// is destroyed first, and the mutex is free only after the outer one goes.
				CAutoLock outer( mutex );
				CAutoLock inner( mutex );
				int64_t n = nCounter;
				// Yielding between the read and the write, once per 256 rounds, widens the window
				// in which a second thread could get in and have its increment overwritten.
				if ( ( i & 255 ) == 0 )
					std::this_thread::yield();
				nCounter = n + 1;
			}
		} );
	}
	for ( std::thread &thread : threads )
		thread.join();
	EXPECT_EQ( nCounter, int64_t( kThreads ) * kIterations );
	EXPECT_FALSE( mutex.IsOwnedByCurrentThread() );
}

} // namespace
