// The core library's number parsers against std::from_chars, and global-symbol interning against a hash set of
// std::string, on the same inputs.
#include <charconv>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include "kovo0/globalsymbol.h"
#include "kovo0/numbertostring.h"
#include "kovo0/stringparse.h"

namespace
{

// Texts as documents and console input hold them: integers of every length, floats as printed by the engine.
const std::vector<std::string> &IntegerTexts()
{
	// Built once, on the first call, and shared from then on, so both integer parsers of a pair
	// read identical strings. Callers take the reference before their timed loop, which keeps the
	// building out of the measurement.
	static const std::vector<std::string> s_Texts = [] {
		// A fixed seed makes mt19937 yield the same sequence in each run, so results from
		// different runs can be compared.
		std::mt19937 rng( 5 );
		std::vector<std::string> texts;
		// The count must stay a power of two: the benchmarks wrap their index with & 1023.
		for ( int i = 0; i < 1024; ++i )
		{
			int nDigits = 1 + int( rng() % 10 );
			// The remainder is at most 2147483646, so both n and -n fit an int32_t and the same
			// texts serve the 32-bit parsers.
			int64_t n = int64_t( rng() % 2147483647u );
			// Drops 10 - nDigits digits: with nDigits 3, 1234567890 is divided seven times and
			// leaves 123. nDigits is an upper limit, since a draw of fewer than ten digits ends
			// shorter: 12345 becomes 0.
			for ( int d = 10; d > nDigits; --d )
				n /= 10;
			texts.push_back( std::to_string( rng() & 1 ? n : -n ) );
		}
		return texts;
	}();
	return s_Texts;
}

const std::vector<std::string> &FloatTexts()
{
	static const std::vector<std::string> s_Texts = [] {
		std::mt19937 rng( 6 );
		std::uniform_real_distribution<double> value( -1000.0, 1000.0 );
		std::vector<std::string> texts;
		// One buffer serves the three formats; push_back stores a std::string of its own before
		// the next pass overwrites it.
		char buf[ NUMBER_TO_STRING_SIZE ];
		for ( int i = 0; i < 1024; ++i )
		{
			double d = value( rng );
			// The formats take turns, so a timed run mixes short and long texts instead of
			// measuring one length.
			switch ( i % 3 )
			{
			case 0:
				texts.push_back( V_FloatToString_Unsafe( float( d ), buf ) ); // shortest float text
				break;
			case 1:
				snprintf( buf, sizeof( buf ), "%f", d ); // "%f" text
				texts.push_back( buf );
				break;
			default:
				texts.push_back( V_DoubleToString_Unsafe( d, buf ) ); // shortest double text (17 digits)
				break;
			}
		}
		return texts;
	}();
	return s_Texts;
}

void BM_Int32_V_StringToInt32( benchmark::State &state )
{
	const std::vector<std::string> &texts = IntegerTexts();
	size_t i = 0;
	for ( auto _ : state )
	{
		bool bOk;
		// The mask wraps the index, 1024 & 1023 being 0 again. DoNotOptimize keeps the parse from
		// being dropped, as nothing else uses its result.
		benchmark::DoNotOptimize( V_StringToInt32( texts[ i++ & 1023 ].c_str(), 0, &bOk ) );
	}
}
BENCHMARK( BM_Int32_V_StringToInt32 );

void BM_Int32_from_chars( benchmark::State &state )
{
	const std::vector<std::string> &texts = IntegerTexts();
	size_t i = 0;
	for ( auto _ : state )
	{
		// The same NUL-terminated input: its end has to be found first.
		const char *p = texts[ i++ & 1023 ].c_str();
		int32_t n = 0;
		// from_chars takes an end pointer, so strlen is part of the measured cost. It accepts a
		// leading minus, which the negative texts have.
		std::from_chars( p, p + strlen( p ), n );
		benchmark::DoNotOptimize( n );
	}
}
BENCHMARK( BM_Int32_from_chars );

void BM_Int64_V_StringToInt64( benchmark::State &state )
{
	// The same texts as for 32 bits: the pair compares the 64-bit parsers on values within the
	// int32_t range, not on longer numbers.
	const std::vector<std::string> &texts = IntegerTexts();
	size_t i = 0;
	for ( auto _ : state )
	{
		bool bOk;
		benchmark::DoNotOptimize( V_StringToInt64( texts[ i++ & 1023 ].c_str(), 0, &bOk ) );
	}
}
BENCHMARK( BM_Int64_V_StringToInt64 );

void BM_Int64_from_chars( benchmark::State &state )
{
	const std::vector<std::string> &texts = IntegerTexts();
	size_t i = 0;
	for ( auto _ : state )
	{
		const char *p = texts[ i++ & 1023 ].c_str();
		int64_t n = 0;
		std::from_chars( p, p + strlen( p ), n );
		benchmark::DoNotOptimize( n );
	}
}
BENCHMARK( BM_Int64_from_chars );

void BM_Float64_V_StringToFloat64( benchmark::State &state )
{
	const std::vector<std::string> &texts = FloatTexts();
	size_t i = 0;
	for ( auto _ : state )
	{
		bool bOk;
		benchmark::DoNotOptimize( V_StringToFloat64( texts[ i++ & 1023 ].c_str(), 0.0, &bOk ) );
	}
}
BENCHMARK( BM_Float64_V_StringToFloat64 );

void BM_Float64_from_chars( benchmark::State &state )
{
	const std::vector<std::string> &texts = FloatTexts();
	size_t i = 0;
	for ( auto _ : state )
	{
		const char *p = texts[ i++ & 1023 ].c_str();
		double d = 0;
		// The default format accepts both fixed and exponent notation, so it doesn't matter which
		// of them the shortest texts use.
		std::from_chars( p, p + strlen( p ), d );
		benchmark::DoNotOptimize( d );
	}
}
BENCHMARK( BM_Float64_from_chars );

void BM_Float32_V_StringToFloat32( benchmark::State &state )
{
	// Shared with the 64-bit pair, so a third of the inputs are double texts with more digits than
	// a float can hold and have to be rounded.
	const std::vector<std::string> &texts = FloatTexts();
	size_t i = 0;
	for ( auto _ : state )
	{
		bool bOk;
		benchmark::DoNotOptimize( V_StringToFloat32( texts[ i++ & 1023 ].c_str(), 0.0f, &bOk ) );
	}
}
BENCHMARK( BM_Float32_V_StringToFloat32 );

void BM_Float32_from_chars( benchmark::State &state )
{
	const std::vector<std::string> &texts = FloatTexts();
	size_t i = 0;
	for ( auto _ : state )
	{
		const char *p = texts[ i++ & 1023 ].c_str();
		float f = 0;
		std::from_chars( p, p + strlen( p ), f );
		benchmark::DoNotOptimize( f );
	}
}
BENCHMARK( BM_Float32_from_chars );

// Names as graphs use them: member, variable and blackboard names of 6 to 40 characters.
const std::vector<std::string> &SymbolNames()
{
	static const std::vector<std::string> s_Names = [] {
		const char *prefixes[] = { "m_fl", "m_n", "m_b", "Graphs/Blackboards/", "OnTrigger_", "CZeltoCell_Wait" };
		std::vector<std::string> names;
		// The number differs for each i, so the 4096 names are distinct even when case is ignored.
		// For i = 7 the prefix is "m_n" and the name "m_nValue55433". The largest product, 4095 *
		// 7919, still fits an int.
		for ( int i = 0; i < 4096; ++i )
			names.push_back( std::string( prefixes[ i % 6 ] ) + "Value" + std::to_string( i * 7919 ) );
		return names;
	}();
	return s_Names;
}

struct TransparentHash
{
	using is_transparent = void;
	// Stored strings convert to string_view here, so a key and a lookup text with the same
	// characters get the same hash. The set uses find( string_view ) without a conversion only
	// because both this type and std::equal_to<> declare is_transparent.
	size_t operator()( std::string_view text ) const { return std::hash<std::string_view>()( text ); }
};

void BM_InternExisting_MakeGlobalSymbolCaseSensitive( benchmark::State &state )
{
	const std::vector<std::string> &names = SymbolNames();
	// Interned before the timed loop, so that the loop measures finding existing symbols rather
	// than adding them.
	for ( const std::string &name : names )
		_MakeGlobalSymbolCaseSensitive( name.c_str() );
	size_t i = 0;
	for ( auto _ : state )
		benchmark::DoNotOptimize( _MakeGlobalSymbolCaseSensitive( names[ i++ & 4095 ].c_str() ) );
}
BENCHMARK( BM_InternExisting_MakeGlobalSymbolCaseSensitive );

void BM_InternExisting_MakeGlobalSymbol( benchmark::State &state )
{
	// Case-insensitive: the lookups use another letter case than the interned texts.
	const std::vector<std::string> &names = SymbolNames();
	std::vector<std::string> upper = names;
	// Done ahead of the loop to keep the case change out of the timing. The cast matters because
	// toupper is undefined for negative char values other than EOF.
	for ( std::string &name : upper )
		for ( char &c : name )
			c = char( toupper( (unsigned char)c ) );
	for ( const std::string &name : names )
		_MakeGlobalSymbol( name.c_str() );
	size_t i = 0;
	for ( auto _ : state )
		benchmark::DoNotOptimize( _MakeGlobalSymbol( upper[ i++ & 4095 ].c_str() ) );
}
BENCHMARK( BM_InternExisting_MakeGlobalSymbol );

void BM_InternExisting_unordered_set( benchmark::State &state )
{
	// The peer: a set of std::string with a heterogeneous lookup, so no std::string is built per lookup, and the
	// insert-if-absent of interning (find, then emplace on a miss).
	const std::vector<std::string> &names = SymbolNames();
	std::unordered_set<std::string, TransparentHash, std::equal_to<>> set;
	// With the whole list inserted first, the find below hits each time and the emplace branch
	// stays idle, matching the interning of existing names.
	for ( const std::string &name : names )
		set.insert( name );
	size_t i = 0;
	for ( auto _ : state )
	{
		const char *pText = names[ i++ & 4095 ].c_str();
		std::string_view text( pText, strlen( pText ) );
		auto it = set.find( text );
		if ( it == set.end() )
			it = set.emplace( text ).first;
		// The text pointer stands for the symbol's result. Set elements live in nodes, so it would
		// stay valid through a rehash.
		benchmark::DoNotOptimize( it->c_str() );
	}
}
BENCHMARK( BM_InternExisting_unordered_set );

} // namespace

// Supplies main, which runs the functions that the BENCHMARK lines registered during static
// initialisation.
BENCHMARK_MAIN();
