// Shared by the benchmarks that run instructions of a loaded chunk (with the module started first, bench_module.h):
// the engine services' handle utilities, a definition of the domain "BenchDomain" loaded from its document text, an
// instance over it and a cursor whose frame is bound to chunk 0; and a console reporter that keeps each benchmark's
// time for the ratios a program prints at the end.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_module.h"
#include "engine/resource_handle_service.h"
#include "foundation/documents/ov3.h"
#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "kovo0/ov3_file.h"
#include "kovo0/strtools.h"
#include "kovo0/utlbuffer.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/system/engine_interfaces.h"

namespace bench
{

class CBenchDomainLoader final : public CZeltoDomainScopeLoader
{
public:
	CBenchDomainLoader() : CZeltoDomainScopeLoader( ZELTO_DOMAIN_SCOPE_TEST ) {}
	bool DomainExists( const char *pszDomainName ) const override { return pszDomainName && V_stricmp_fast( pszDomainName, "BenchDomain" ) == 0; }
};

class CBenchInstance final : public CBaseZeltoGraphInstance
{
public:
	const char *GetDomainName() const override { return "BenchDomain"; }
};

// The module with the definition loaded, an instance over it, and a cursor whose frame is bound to chunk 0 (null
// when the definition did not load or its first instruction is not a LIBRARY_INVOKE). Bindings a benchmark declares
// are registered before the loader builds its maps.
struct ChunkWorld_t
{
	ChunkWorld_t( const char *pszDocument, size_t nLength, const char *pszResourceName, ZeltoFunctionBindingRegistration_t *pBindings = nullptr )
		: m_Name{ pszResourceName }
	{
		g_pResourceHandleUtils = &m_Handles;
		if ( pBindings )
			ZeltoRegisterFunctionBindings( pBindings );
		m_Loader.LinkRegistration();
		m_Loader.EnsureMapsBuilt();

		CBufferString error;
		CUtlBuffer buffer( pszDocument, int( nLength ), CUtlBuffer::READ_ONLY );
		if ( LoadOV3( &m_Arena, &error, buffer, &OV3_FORMAT_VZELTO_C2, pszResourceName, 0 ) )
			m_pDef = m_Loader.LoadGraphDef( &m_Binding, m_Arena.Root(), nullptr );
		if ( !m_pDef || m_pDef->m_Chunks[ 0 ]->m_Instructions[ 0 ].m_nCode != ZeltoInstructionCode_t::LIBRARY_INVOKE )
			return;
		m_Binding.m_pData = m_pDef;
		m_Instance.m_hDef.AssignBinding( &m_Binding );
		m_pCursor = m_Instance.CreateCursor( nullptr );
		Frame().SetPosition( 0, 0, m_pDef->m_Chunks[ 0 ] );
	}

	const ZGDInstruction_t &Instruction( int i ) const { return m_pDef->m_Chunks[ 0 ]->m_Instructions[ i ]; }
	CZeltoRegisterFile &Frame() { return m_pCursor->GetActiveFrame(); }

	CResourceHandleUtils m_Handles;
	CBenchDomainLoader m_Loader;
	COV3Arena m_Arena;
	ResourceNameRecord_t m_Name;
	ResourceBinding_t m_Binding{ nullptr, &m_Name, 0, { 1 } };
	CZeltoGraphDef *m_pDef = nullptr;
	CBenchInstance m_Instance;
	CZeltoExecCursor *m_pCursor = nullptr;
};

// The console output, and the time per iteration of each benchmark for the ratios.
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
	void ReportRuns( const std::vector<Run> &runs ) override
	{
		// With repetitions (--benchmark_repetitions, best with --benchmark_enable_random_interleaving so that ours
		// and the peer alternate) the median is kept; a single run keeps its own time.
		for ( const Run &run : runs )
		{
			if ( run.error_occurred )
				continue;
			const std::string &name = run.run_name.function_name;
			if ( run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" )
			{
				m_Times[ name ] = run.GetAdjustedRealTime();
				m_Medians[ name ] = true;
			}
			else if ( run.run_type == Run::RT_Iteration && !m_Medians.count( name ) )
				m_Times[ name ] = run.GetAdjustedRealTime();
		}
		benchmark::ConsoleReporter::ReportRuns( runs );
	}
	// Prints "<label>: <ratio><aim>" when both benchmarks ran.
	void PrintRatio( const char *pszName, const char *pszPeer, const char *pszLabel, const char *pszAim ) const
	{
		const auto it = m_Times.find( pszName );
		const auto peer = m_Times.find( pszPeer );
		if ( it != m_Times.end() && peer != m_Times.end() && peer->second > 0.0 )
			printf( "%s: %.2f%s\n", pszLabel, it->second / peer->second, pszAim );
	}
	std::map<std::string, double> m_Times;
	std::map<std::string, bool> m_Medians; // names whose time is a median of repetitions
};

} // namespace bench
