// Saving and restoring a running instance with 1,000 yielded cursors (half of them waiting inside a called chunk, each
// in the wake list), next to the document codec it rides on.
//
// BM_SaveAndRestore: the instance's document read into a fresh instance (its cursors rebuilt, entered in the wake
//   list), that instance saved into a new document, the instance destroyed.
// BM_DocumentCodec, the reference: the same document encoded to its text and decoded back.
// The goal is that the save and restore cost at most twice the codec.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_chunk_world.h"
#include "foundation/documents/ov3_arena.h"
#include "zelto_system/runtime/graph_load_context.h"
#include "zelto_system/values/transfer_interfaces.h"

namespace
{

constexpr int kCursors = 1000;
const ZeltoSymbol_t kClock( "BenchClock" );

class CSteppedInstance final : public CBaseZeltoGraphInstance
{
public:
	const char *GetDomainName() const override { return "BaseDomain"; }
	void GetTime( float &flTime, ZeltoSymbol_t &clockScope ) const override
	{
		flTime = 1.0f;
		clockScope = kClock;
	}
};

// Every resource name is the one graph.
class CBenchResources final : public IOV3TransferInterface_ResourceLoad
{
public:
	bool LoadResourceHandle( COV3TransferLoadContext &, Orvane3 *, uint64_t, CStrongHandle *pHandle ) override
	{
		pHandle->AssignBinding( m_pBinding );
		return true;
	}
	ResourceBinding_t *m_pBinding = nullptr;
};

// Restored instances take new ids, so that they never meet the registration of another.
class CNewIDs final : public IZeltoInstanceLoadAPI
{
public:
	uint32_t RemapGraphInstanceID( uint32_t ) override { return 0; }
};

struct World_t
{
	explicit World_t( CZeltoSystem &system )
	{
		g_pResourceHandleUtils = &m_Handles;
		CZeltoDomainScopeLoader *pLoader = CZeltoDomainScopeLoader::GetRegistrationListHead();
		pLoader->EnsureMapsBuilt();
		std::ifstream file( ZELTO_BENCH_GRAPH_FILE, std::ios::binary );
		std::stringstream text;
		text << file.rdbuf();
		const std::string graph = text.str();
		CBufferString error;
		CUtlBuffer buffer( graph.data(), int( graph.size() ), CUtlBuffer::READ_ONLY );
		if ( LoadOV3( &m_GraphArena, &error, buffer, &OV3_FORMAT_VZELTO_C2, m_Name.m_pName, 0 ) )
			m_pDef = pLoader->LoadGraphDef( &m_Binding, m_GraphArena.Root(), nullptr );
		if ( !m_pDef )
			return;
		m_Binding.m_pData = m_pDef;
		m_Resources.m_pBinding = &m_Binding;

		// The instance saved once, then gone: every iteration starts from its document.
		CSteppedInstance instance;
		CZeltoGraphLoadContext context;
		if ( !system.RestoreGraphInstance( &instance, CStrongHandle( &m_Binding ), &context ) )
			return;
		for ( int i = 0; i < kCursors; ++i )
			instance.RunNewCursor( i % 2, nullptr, instance.CreateCursor( nullptr ) );
		m_Document.Root()->MakeEmptyTable();
		Save( instance, m_Document.Root() );
		m_bReady = instance.m_YieldedCursors.Count() == kCursors;
	}

	static void Save( const CBaseZeltoGraphInstance &instance, Orvane3 *pRoot )
	{
		COV3TransferSaveContext context;
		CZeltoInterfaceHelpers_Save_NoOp interfaces( context );
		context.PushNode( pRoot );
		instance.SaveInstanceState( context );
		context.PopNode();
	}

	void Restore( CBaseZeltoGraphInstance &instance, Orvane3 *pRoot )
	{
		COV3TransferLoadContext context;
		context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_INSTANCE_LOAD ), static_cast<IZeltoInstanceLoadAPI *>( &m_NewIDs ) );
		CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
		context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), static_cast<IOV3TransferInterface_ResourceLoad *>( &m_Resources ) );
		context.PushNode( pRoot );
		instance.LoadInstanceState( context, false );
		context.PopNode();
	}

	CResourceHandleUtils m_Handles;
	COV3Arena m_GraphArena;
	ResourceNameRecord_t m_Name{ "saved_instances/waits.vzelto" };
	ResourceBinding_t m_Binding{ nullptr, &m_Name, 0, { 1 } };
	CZeltoGraphDef *m_pDef = nullptr;
	CBenchResources m_Resources;
	CNewIDs m_NewIDs;
	COV3Arena m_Document;
	bool m_bReady = false;
};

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
