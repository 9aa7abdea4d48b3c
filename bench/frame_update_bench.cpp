// The frame update with many cursors waiting on one clock scope, 1% of them due in each frame: each woken cursor
// waits again for 100 frames, so every frame wakes the same number. Two shapes: all cursors in one instance, and
// instances of 100 cursors each. Counters: the time per frame, and per woken cursor.
//
// BM_LinearWakeList is the reference: the same frames over an unsorted list in insertion order that each wake step
// walks whole, resolving every entry's handle and asking its instance's clock (the list's plain form).
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_module.h"

#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/runtime_services.h"
#include "zelto_system/system/frame_scheduler.h"

namespace
{

CZeltoFrameScheduler *g_pScheduler = nullptr;

// The plain list: every wake step walks all entries from the last to the first.
class LinearWakeList
{
public:
	void Add( CZeltoExecCursor *pCursor, float flDelay )
	{
		float flNow = 0.0f;
		ZeltoWakeEntry_t entry;
		pCursor->GetGraphInstance()->GetTime( flNow, entry.m_ClockScopeID );
		entry.m_hCursor = ZeltoCursorHandle_t::FromCursor( pCursor );
		entry.m_flWakeTime = flNow + ( flDelay > 0.0f ? flDelay : 0.0f );
		m_Entries.AddToTail( entry );
	}
	int32_t RunFrame( const ZeltoClockScopeID_t &scope )
	{
		int32_t nTotal = 0;
		for ( int nPass = 0; nPass < ZELTO_FRAME_MAX_PASSES; ++nPass )
		{
			ZeltoDueWakeEntries_t due;
			for ( int i = m_Entries.Count() - 1; i >= 0; --i )
			{
				const ZeltoWakeEntry_t &entry = m_Entries[ i ];
				if ( !ZeltoIsSameClockScope( entry.m_ClockScopeID, scope ) )
					continue;
				CZeltoExecCursor *pCursor = entry.m_hCursor.GetCursor();
				if ( !pCursor )
				{
					m_Entries.Remove( i );
					continue;
				}
				float flNow = 0.0f;
				ZeltoSymbol_t instanceScope;
				pCursor->GetGraphInstance()->GetTime( flNow, instanceScope );
				if ( flNow >= entry.m_flWakeTime )
				{
					due.AddToTail( entry );
					m_Entries.Remove( i );
				}
			}
			std::sort( due.begin(), due.end(), []( const ZeltoWakeEntry_t &a, const ZeltoWakeEntry_t &b ) { return a.m_flWakeTime < b.m_flWakeTime; } );
			int32_t nWork = 0;
			for ( const ZeltoWakeEntry_t &entry : due )
			{
				if ( CZeltoExecCursor *pCursor = entry.m_hCursor.GetCursor() )
				{
					pCursor->WakeYieldingCell();
					++nWork;
				}
			}
			nTotal += nWork;
			if ( nWork <= 0 )
				break;
		}
		return nTotal;
	}
	CUtlVectorFixedGrowable<ZeltoWakeEntry_t, 128> m_Entries;
};
LinearWakeList *g_pLinear = nullptr;

class ClockInstance final : public CBaseZeltoGraphInstance
{
public:
	explicit ClockInstance( uint32_t nID ) { m_nInstanceID = nID; }
	const char *GetDomainName() const override { return "BenchDomain"; }
	void GetTime( float &flTime, ZeltoSymbol_t &clockScope ) const override
	{
		flTime = m_flTime;
		clockScope = m_ClockScope;
	}
	float m_flTime = 0.0f;
	ZeltoSymbol_t m_ClockScope{ "BenchClock" };
};

class Services final : public IZeltoRuntimeServices
{
public:
	CBaseZeltoGraphInstance *GetGraphInstanceByID( uint32_t nID ) override
	{
		return nID >= 1 && nID <= m_Instances.size() ? m_Instances[ nID - 1 ].get() : nullptr;
	}
	void RecordExecutionHistory( CZeltoExecCursor *, ZeltoInstructionCode_t, int32_t ) override {}
	const ZeltoBreakpoint_t *FindBreakpoint( const ResourceBinding_t *, int32_t ) override { return nullptr; }
	void OnCursorDestroyed( CZeltoExecCursor *pCursor ) override { g_pScheduler->OnCursorDestroyed( pCursor ); }
	void QueueCursorResultEvent( int32_t nSubject, const ZeltoCursorHandle_t &hObserver, int32_t nResult ) override
	{
		g_pScheduler->QueueCursorResultEvent( nSubject, hObserver, nResult );
	}
	void QueueYieldResumeEvent( CZeltoExecCursor *pCursor, const CZelto_OutflowConnection &target ) override
	{
		g_pScheduler->QueueYieldResumeEvent( pCursor, target );
	}
	std::vector<std::unique_ptr<ClockInstance>> m_Instances;
};

// A woken cursor waits another 100 frames.
class RewaitCell final : public CZeltoCell_BaseYieldingInflow
{
public:
	void OnCursorWake( CZeltoExecCursor *pCursor ) const override
	{
		if ( g_pLinear )
			g_pLinear->Add( pCursor, 100.0f );
		else
			g_pScheduler->AddCursorToAutoWakeList( pCursor, 100.0f );
	}
};

void RunFrames( benchmark::State &state, bool bLinear )
{
	static CBenchModule s_Module;
	const int nCursors = int( state.range( 0 ) );
	const int nPerInstance = state.range( 1 ) ? 100 : nCursors;
	CZeltoFrameScheduler scheduler;
	g_pScheduler = &scheduler;
	Services services;
	IZeltoRuntimeServices *pPrevious = ZeltoInstallRuntimeServices( &services );
	RewaitCell cell;
	LinearWakeList linear;
	g_pLinear = bLinear ? &linear : nullptr;

	for ( int i = 0; i < nCursors / nPerInstance; ++i )
		services.m_Instances.push_back( std::make_unique<ClockInstance>( uint32_t( i + 1 ) ) );
	// Cursor i is due in frame i % 100 + 1, so each frame wakes 1%.
	for ( int i = 0; i < nCursors; ++i )
	{
		ClockInstance &instance = *services.m_Instances[ size_t( i / nPerInstance ) ];
		CZeltoExecCursor *pCursor = instance.CreateCursor( nullptr );
		pCursor->Yield( &cell );
		if ( bLinear )
			linear.Add( pCursor, float( i % 100 ) + 0.5f );
		else
			scheduler.AddCursorToAutoWakeList( pCursor, float( i % 100 ) + 0.5f );
	}

	const ZeltoSymbol_t scope( "BenchClock" );
	float flNow = 0.0f;
	int64_t nWoken = 0;
	for ( auto _ : state )
	{
		flNow += 1.0f;
		for ( auto &pInstance : services.m_Instances )
			pInstance->m_flTime = flNow;
		nWoken += bLinear ? linear.RunFrame( scope ) : scheduler.RunFrame( scope );
	}
	state.counters[ "woken_per_frame" ] = benchmark::Counter( double( nWoken ), benchmark::Counter::kAvgIterations );
	// Seconds per woken cursor (the inverse of the rate of woken cursors).
	state.counters[ "s_per_woken" ] = benchmark::Counter( double( nWoken ), benchmark::Counter::kIsRate | benchmark::Counter::kInvert );
	state.SetItemsProcessed( nWoken );

	for ( auto &pInstance : services.m_Instances )
	{
		while ( !pInstance->m_YieldedCursors.IsEmpty() )
			delete pInstance->m_YieldedCursors.Tail();
	}
	scheduler.RemoveEverything();
	ZeltoInstallRuntimeServices( pPrevious );
	g_pScheduler = nullptr;
	g_pLinear = nullptr;
}

void BM_RunFrame( benchmark::State &state )
{
	RunFrames( state, false );
}

void BM_LinearWakeList( benchmark::State &state )
{
	RunFrames( state, true );
}

} // namespace

// range(0): cursors waiting; range(1): 0 = one instance, 1 = instances of 100 cursors.
BENCHMARK( BM_RunFrame )->ArgsProduct( { { 1000, 10000, 100000 }, { 0, 1 } } )->Unit( benchmark::kMicrosecond );
BENCHMARK( BM_LinearWakeList )->ArgsProduct( { { 1000, 10000, 100000 }, { 0, 1 } } )->Unit( benchmark::kMicrosecond );

BENCHMARK_MAIN();
