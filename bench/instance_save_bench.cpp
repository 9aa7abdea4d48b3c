// Saving and restoring a running instance with 1,000 yielded cursors (half of them waiting inside a called chunk, each
// in the wake list), next to the document codec it rides on.
//
// BM_SaveAndRestore: the instance's document read into a fresh instance (its cursors rebuilt, entered in the wake
//   list), that instance saved into a new document, the instance destroyed.
// BM_DocumentCodec, the reference: the same document encoded to its text and decoded back.
// The goal is that the save and restore cost at most twice the codec.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_chunk_world.h"
#include "bench_saved_instance.h"

namespace
{

using bench::CSteppedInstance;
using bench::kCursors;
using World_t = bench::SavedInstanceWorld_t;

World_t *g_pWorld = nullptr;

void BM_SaveAndRestore( benchmark::State &state )
{
	if ( !g_pWorld->m_bReady )
	{
		state.SkipWithError( "the instance did not start" );
		return;
	}
	for ( auto _ : state )
	{
		auto pInstance = std::make_unique<CSteppedInstance>();
		g_pWorld->Restore( *pInstance, g_pWorld->m_Document.Root() );
		COV3Arena saved;
		saved.Root()->MakeEmptyTable();
		World_t::Save( *pInstance, saved.Root() );
		benchmark::DoNotOptimize( saved.Root() );
		if ( pInstance->m_YieldedCursors.Count() != kCursors )
			state.SkipWithError( "the cursors did not restore" );
		pInstance.reset();
	}
	state.counters[ "cursors" ] = kCursors;
}
BENCHMARK( BM_SaveAndRestore )->Unit( benchmark::kMicrosecond );

void BM_DocumentCodec( benchmark::State &state )
{
	if ( !g_pWorld->m_bReady )
	{
		state.SkipWithError( "the instance did not start" );
		return;
	}
	for ( auto _ : state )
	{
		CUtlBuffer text;
		SaveOV3Text( g_pWorld->m_Document.Root(), OV3_FORMAT_GENERIC, &text );
		COV3Arena decoded;
		if ( !LoadOV3( &decoded, nullptr, text, &OV3_FORMAT_GENERIC, "saved", 0 ) )
			state.SkipWithError( "the document did not decode" );
		benchmark::DoNotOptimize( decoded.Root() );
	}
	CUtlBuffer text;
	SaveOV3Text( g_pWorld->m_Document.Root(), OV3_FORMAT_GENERIC, &text );
	state.counters[ "bytes" ] = double( text.TellPut() );
}
BENCHMARK( BM_DocumentCodec )->Unit( benchmark::kMicrosecond );

} // namespace

int main( int argc, char **argv )
{
	CBenchModule module;
	World_t world( *module.System() );
	g_pWorld = &world;
	benchmark::Initialize( &argc, argv );
	bench::CRatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks( &reporter );
	reporter.PrintRatio( "BM_SaveAndRestore", "BM_DocumentCodec", "save and restore / document codec", " (aim: at most 2)" );
	benchmark::Shutdown();
	return 0;
}
