// A running instance of the waiting graph of the tests' fixtures with 1,000 yielded cursors (half of them waiting
// inside a called chunk, each in the wake list), saved into a document; and what restoring such a document needs. Made
// once by the benchmarks that read or write saved instances, after the module started (bench_module.h).
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "engine/resource_handle_service.h"
#include "foundation/documents/ov3.h"
#include "foundation/documents/ov3_arena.h"
#include "kovo0/bufferstring.h"
#include "kovo0/ov3_file.h"
#include "kovo0/utlbuffer.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/graph_load_context.h"
#include "zelto_system/system/engine_interfaces.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/values/transfer_interfaces.h"

namespace bench
{

inline constexpr int kCursors = 1000;
inline const ZeltoSymbol_t kClock( "BenchClock" );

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

struct SavedInstanceWorld_t
{
	explicit SavedInstanceWorld_t( CZeltoSystem &system )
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

} // namespace bench
