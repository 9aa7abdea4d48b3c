#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kovo0/globalsymbol.h"
#include "kovo0/memalloc.h"
#include "testkit.h"

namespace
{

TEST( GlobalSymbol, EqualTextsGiveEqualHandles )
{
	CGlobalSymbol a = _MakeGlobalSymbol( "DefaultTime" );
	CGlobalSymbol b = _MakeGlobalSymbol( "defaulttime" );
	CGlobalSymbol c = _MakeGlobalSymbol( "DEFAULTTIME" );
	EXPECT_EQ( a, b );
	EXPECT_EQ( a, c );
	EXPECT_STREQ( c.String(), "DefaultTime" ); // the spelling interned first
	EXPECT_EQ( a.GetHandle(), b.GetHandle() );
	EXPECT_EQ( a.Length(), 11 );
	EXPECT_NE( _MakeGlobalSymbol( "DefaultTimes" ), a );

	CGlobalSymbolCaseSensitive s1 = _MakeGlobalSymbolCaseSensitive( "Value" );
	CGlobalSymbolCaseSensitive s2 = _MakeGlobalSymbolCaseSensitive( "value" );
	EXPECT_NE( s1, s2 );
	EXPECT_EQ( s1, _MakeGlobalSymbolCaseSensitive( std::string( "Value" ).c_str() ) ); // by text, not by pointer
	EXPECT_STREQ( s2.String(), "value" );

	// Only A-Z fold: other bytes must match.
	EXPECT_NE( _MakeGlobalSymbol( "\xC3\x84" ), _MakeGlobalSymbol( "\xC3\xA4" ) );
	EXPECT_NE( _MakeGlobalSymbol( "a[" ), _MakeGlobalSymbol( "A{" ) );
}

TEST( GlobalSymbol, EveryLengthFoldsAndCompares )
{
	// Texts are hashed and compared a word at a time with a tail: every length, and a difference in every position.
	for ( int nLength = 1; nLength <= 25; ++nLength )
	{
		std::string lower, upper;
		for ( int i = 0; i < nLength; ++i )
		{
			lower += char( 'a' + ( i * 5 + nLength ) % 26 );
			upper += char( 'A' + ( i * 5 + nLength ) % 26 );
		}
		CGlobalSymbol symbol = _MakeGlobalSymbol( lower.c_str() );
		ASSERT_EQ( _MakeGlobalSymbol( upper.c_str() ), symbol ) << lower;
		ASSERT_NE( _MakeGlobalSymbolCaseSensitive( upper.c_str() ), _MakeGlobalSymbolCaseSensitive( lower.c_str() ) );
		for ( int i = 0; i < nLength; ++i )
		{
			std::string other = upper;
			other[ size_t( i ) ] = '_';
			ASSERT_NE( _MakeGlobalSymbol( other.c_str() ), symbol ) << other;
		}
		ASSERT_NE( _MakeGlobalSymbol( ( lower + "x" ).c_str() ), symbol );
	}
}

TEST( GlobalSymbol, EmptyTextIsTheNullSymbol )
{
	CGlobalSymbol none;
	EXPECT_TRUE( none.IsNull() );
	EXPECT_EQ( _MakeGlobalSymbol( "" ), none );
	EXPECT_EQ( _MakeGlobalSymbol( nullptr ), none );
	EXPECT_TRUE( _MakeGlobalSymbolCaseSensitive( "" ).IsNull() );
	EXPECT_STREQ( none.String(), "" );
	EXPECT_EQ( none.GetHash(), 0u );
	EXPECT_EQ( none.Length(), 0 );
}

TEST( GlobalSymbol, HashFollowsTheFoldedText )
{
	// Texts that differ only in case share a symbol, so they share its hash; other texts spread.
	std::set<uint32_t> hashes;
	for ( int i = 0; i < 2000; ++i )
	{
		std::string name = "Graphs/Blackboard_" + std::to_string( i ) + ".vzelto";
		CGlobalSymbol symbol = _MakeGlobalSymbol( name.c_str() );
		hashes.insert( symbol.GetHash() );
		for ( char &c : name )
			c = char( toupper( (unsigned char)c ) );
		EXPECT_EQ( _MakeGlobalSymbol( name.c_str() ).GetHash(), symbol.GetHash() );
	}
	EXPECT_GT( hashes.size(), 1990u );
	EXPECT_NE( _MakeGlobalSymbolCaseSensitive( "Abc" ).GetHash(), _MakeGlobalSymbolCaseSensitive( "abc" ).GetHash() );
}

TEST( GlobalSymbol, LongTextsAndTablesThatGrow )
{
	MemAllocStats_t before;
	MemAlloc_GetStats( &before );
	std::vector<CGlobalSymbol> symbols;
	for ( int i = 0; i < 20000; ++i )
		symbols.push_back( _MakeGlobalSymbol( ( "sym" + std::to_string( i ) ).c_str() ) );
	std::string huge( 100000, 'h' );
	CGlobalSymbol big = _MakeGlobalSymbol( huge.c_str() );
	EXPECT_EQ( big.Length(), 100000 );
	EXPECT_EQ( big, _MakeGlobalSymbol( huge.c_str() ) );
	for ( int i = 0; i < 20000; ++i )
	{
		ASSERT_EQ( _MakeGlobalSymbol( ( "SYM" + std::to_string( i ) ).c_str() ), symbols[ size_t( i ) ] );
		ASSERT_EQ( symbols[ size_t( i ) ].String(), "sym" + std::to_string( i ) );
	}
	// Interned texts are not engine allocations: they must not look like leaks to the modules' tests.
	MemAllocStats_t after;
	MemAlloc_GetStats( &after );
	EXPECT_EQ( after.m_nLiveBlocks, before.m_nLiveBlocks );
}

TEST( GlobalSymbol, ConcurrentInterningAgrees )
{
	// Eight threads intern the same overlapping names (and grow the table while doing it): every thread must get the
	// same handle for the same name.
	constexpr int THREADS = 8;
	constexpr int NAMES = 5000;
	std::vector<std::vector<const void *>> results( THREADS, std::vector<const void *>( NAMES ) );
	std::vector<std::thread> threads;
	for ( int t = 0; t < THREADS; ++t )
		threads.emplace_back( [ t, &results ] {
			for ( int i = 0; i < NAMES; ++i )
			{
				int n = ( i * 7 + t * 13 ) % NAMES;
				std::string name = ( t & 1 ? "CONCURRENT_" : "concurrent_" ) + std::to_string( n );
				results[ size_t( t ) ][ size_t( n ) ] = _MakeGlobalSymbol( name.c_str() ).GetHandle();
			}
		} );
	for ( std::thread &thread : threads )
		thread.join();
	for ( int t = 1; t < THREADS; ++t )
		EXPECT_EQ( results[ size_t( t ) ], results[ 0 ] );
	std::set<const void *> distinct( results[ 0 ].begin(), results[ 0 ].end() );
	EXPECT_EQ( distinct.size(), size_t( NAMES ) );
}

} // namespace
