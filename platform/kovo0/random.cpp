// The shared random stream: a PCG32 generator (64-bit state, 32-bit output) behind a mutex.
#include <cmath>
#include <mutex>
#include <random>

#include "kovo0/random.h"

namespace
{

constexpr uint64_t PCG_MULTIPLIER = 6364136223846793005ull;
constexpr uint64_t PCG_INCREMENT = 1442695040888963407ull;

struct RandomStream_t
{
	// Guards m_nState. Seed and Next do not lock, so the caller must hold it; only the initialiser
	// in Stream goes without, as no other thread can see the object yet.
	std::mutex m_Mutex;
	uint64_t m_nState = 0;

	void Seed( uint64_t nSeed )
	{
		m_nState = 0;
		Next();
		m_nState += nSeed;
		Next();
	}

	uint32_t Next()
	{
		uint64_t nOld = m_nState;
		m_nState = nOld * PCG_MULTIPLIER + PCG_INCREMENT;
		// The output is made from the old state: its high bits are folded down to 32 and then
		// rotated by its top five bits.
		uint32_t nXorShifted = uint32_t( ( ( nOld >> 18 ) ^ nOld ) >> 27 );
		uint32_t nRotate = uint32_t( nOld >> 59 );
		// The mask turns a left shift of 32, which is undefined, into 0 when nRotate is 0; both
		// halves are then equal and the OR leaves the value unchanged.
		return ( nXorShifted >> nRotate ) | ( nXorShifted << ( ( 32 - nRotate ) & 31 ) );
	}
};

RandomStream_t &Stream()
{
	static RandomStream_t *s_pStream = [] {
		RandomStream_t *pStream = new RandomStream_t; // never destroyed: usable during exit
		std::random_device device;
		pStream->Seed( ( uint64_t( device() ) << 32 ) | device() );
		return pStream;
	}();
	return *s_pStream;
}

} // namespace

extern "C" KOVO0_API void RandomSeed( uint32_t nSeed )
{
	RandomStream_t &stream = Stream();
	std::lock_guard<std::mutex> lock( stream.m_Mutex );
	stream.Seed( nSeed );
}

extern "C" KOVO0_API int RandomInt( int nMin, int nMax )
{
	if ( nMin > nMax )
	{
		int nSwap = nMin;
		nMin = nMax;
		nMax = nSwap;
	}
	// Both bounds are inclusive. The 64-bit subtraction matters: INT_MIN to INT_MAX spans
	// 4294967295, which overflows an int.
	uint64_t nRange = uint64_t( int64_t( nMax ) - int64_t( nMin ) ) + 1; // 1 .. 2^32
	RandomStream_t &stream = Stream();
	std::lock_guard<std::mutex> lock( stream.m_Mutex );
	uint32_t x = stream.Next();
	// The full range would truncate to 0 in 32 bits and make the modulo below divide by zero; here
	// each draw maps directly to one result.
	if ( nRange == ( uint64_t( 1 ) << 32 ) )
		return int( int64_t( nMin ) + int64_t( x ) );
	// Multiply-and-reject: the high half of x * range is uniform once the few biased low halves are redrawn.
	uint32_t nRange32 = uint32_t( nRange );
	uint64_t m = uint64_t( x ) * nRange32;
	// The threshold is smaller than the range, so a low half at or above the range needs no redraw
	// and the costly modulo is skipped.
	if ( uint32_t( m ) < nRange32 )
	{
		// This is 2^32 mod range. For range 6 it is 4, so low halves 0 to 3 are redrawn.
		uint32_t nThreshold = uint32_t( -nRange32 ) % nRange32;
		while ( uint32_t( m ) < nThreshold )
		{
			x = stream.Next();
			m = uint64_t( x ) * nRange32;
		}
	}
	return int( int64_t( nMin ) + int64_t( m >> 32 ) );
}

extern "C" KOVO0_API float RandomFloat( float flMin, float flMax )
{
	uint32_t x;
	{
		RandomStream_t &stream = Stream();
		std::lock_guard<std::mutex> lock( stream.m_Mutex );
		x = stream.Next();
	}
	double u = double( x >> 8 ) * ( 1.0 / 16777216.0 ); // [0, 1) in steps of 2^-24
	double flLow = flMin < flMax ? flMin : flMax;
	double flHigh = flMin < flMax ? flMax : flMin;
	// Comparisons with NaN are false, but the two selections above still put a NaN bound into one
	// of the two variables, so this test catches it.
	if ( std::isnan( flLow ) || std::isnan( flHigh ) )
		return NAN;
	double flValue = flLow + ( flHigh - flLow ) * u;
	float flResult = float( flValue );
	// Rounding to float may step just outside the bounds.
	if ( flResult < float( flLow ) )
		flResult = float( flLow );
	if ( flResult > float( flHigh ) )
		flResult = float( flHigh );
	return flResult;
}
