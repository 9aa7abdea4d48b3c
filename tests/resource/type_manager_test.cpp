// The graph resource type manager, driven by the resource service stand-in as an engine drives it and step by step
// with requests of the test's own: definitions through their domain loader, the system's per-resource record, every
// warning of a bad resource with its one failure notice, deallocation, and the reload hand-over.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/resource_service.h"
#include "foundation/documents/ov3_node.h"
#include "kovo0/resourcefile.h"
#include "kovo0/strtools.h"
#include "kovo0/utlbuffer.h"
#include "module_schema.h"
#include "testkit.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/resource/type_manager.h"
#include "zelto_system/system/engine_interfaces.h"
#include "zelto_system/system/zelto_system.h"

namespace
{

// ---- Resource bytes ----

std::string GraphDocument( const std::string &members )
{
	return "%ov3-text 1 vzelto_c2 {0a77a200-ffb7-471f-a0b3-137267336f06}\n{ " + members + " }\n";
}

std::string DomainDocument( const char *pszDomain, const std::string &more = "" )
{
	return GraphDocument( std::string( "m_DomainIdentifier = \"" ) + pszDomain + "\"" + more );
}

struct Block
{
	uint32_t m_nKind;
	std::string m_Bytes;
};

std::string MakeResource( const std::vector<Block> &blocks, uint16_t nResourceVersion = 0 )
{
	std::vector<ResourceBlock_t> table;
	for ( const Block &block : blocks )
		table.push_back( { block.m_nKind, block.m_Bytes.data(), uint32_t( block.m_Bytes.size() ) } );
	CUtlBuffer out;
	EXPECT_TRUE( ResourceFile_Write( &out, nResourceVersion, table.data(), int( table.size() ) ) );
	return std::string( static_cast<const char *>( out.Base() ), size_t( out.TellPut() ) );
}

std::string GraphResource( const char *pszDomain = "TestDomain", const std::string &more = "" )
{
	return MakeResource( { { RESOURCE_BLOCK_DATA, DomainDocument( pszDomain, more ) } } );
}

// The file with a little-endian 16- or 32-bit field overwritten.
std::string Poke( std::string bytes, size_t nOffset, uint32_t nValue, int nWidth = 4 )
{
	for ( int i = 0; i < nWidth; ++i )
		bytes[ nOffset + i ] = char( ( nValue >> ( 8 * i ) ) & 0xff );
	return bytes;
}

std::string Hex( const void *p )
{
	char szText[ 32 ];
	snprintf( szText, sizeof( szText ), "%p", p );
	return szText;
}

// ---- The module's side ----

// A domain loader of the test scope: knows "TestDomain", builds empty definitions (or refuses, reporting it the way
// a loader does), and resolves the document's "m_Reference" text through the load request.
class CTestDomainLoader final : public CZeltoDomainScopeLoader
{
public:
	explicit CTestDomainLoader( int32_t nScope = ZELTO_DOMAIN_SCOPE_TEST ) : CZeltoDomainScopeLoader( nScope ) {}

	bool DomainExists( const char *pszDomainName ) const override { return pszDomainName && V_stricmp_fast( pszDomainName, "TestDomain" ) == 0; }
	CZeltoGraphDef *LoadGraphDef( ResourceBinding_t *pResource, const Orvane3 *pRoot, IResourceLoadRequest *pLoadRequest ) override
	{
		++m_nLoads;
		m_pLastResource = pResource;
		m_LastDomain = pRoot->GetMemberString( COV3MemberName::FromText( "m_DomainIdentifier" ), "<none>" );
		const char *pszReference = pRoot->GetMemberString( COV3MemberName::FromText( "m_Reference" ), nullptr );
		if ( pszReference && pLoadRequest )
			m_pResolved = pLoadRequest->ResolveResourceReference( pszReference );
		if ( m_bRefuse || m_bReportFailureAndBuild )
		{
			Warning( "test loader refused the definition\n" );
			if ( pLoadRequest )
				pLoadRequest->OnLoadFailed();
			if ( m_bRefuse )
				return nullptr;
		}
		return new CZeltoGraphDef;
	}

	bool m_bRefuse = false;
	bool m_bReportFailureAndBuild = false; // reports a failure, and builds a definition all the same
	int m_nLoads = 0;
	ResourceBinding_t *m_pLastResource = nullptr;
	std::string m_LastDomain;
	ResourceBinding_t *m_pResolved = nullptr;
};

// Told when a resource's reload has ended.
class CReloadCounter final : public IZeltoResourceUserObject
{
public:
	void OnResourceReloaded() override { ++m_nReloads; }
	int m_nReloads = 0;
};

// ---- Requests of the test's own, for driving the manager one step at a time ----

class CTestLoadRequest final : public IResourceLoadRequest
{
public:
	CTestLoadRequest( bool bReload, IAsyncProcessedDataResult *pProcessed ) : m_bReload( bReload ), m_pProcessed( pProcessed ) {}
	void OnLoadFailed() override { ++m_nFailures; }
	void OnLoadSucceeded( void *pObject ) override
	{
		++m_nSuccesses;
		m_pObject = pObject;
	}
	bool IsReload() const override { return m_bReload; }
	IAsyncProcessedDataResult *GetProcessedData() const override
	{
		++m_nProcessedQueries;
		return m_pProcessed;
	}
	ResourceBinding_t *ResolveResourceReference( const char * ) override { return nullptr; }

	bool m_bReload;
	IAsyncProcessedDataResult *m_pProcessed;
	int m_nFailures = 0;
	int m_nSuccesses = 0;
	mutable int m_nProcessedQueries = 0;
	void *m_pObject = nullptr;
};

class CTestDeallocationRequest final : public IResourceDeallocationRequest
{
public:
	CTestDeallocationRequest( ResourceBinding_t *pBinding, bool bFailedReload ) : m_pBinding( pBinding ), m_bFailedReload( bFailedReload ) {}
	ResourceBinding_t *GetBinding() const override { return m_pBinding; }
	bool IsFailedReload() const override { return m_bFailedReload; }

private:
	ResourceBinding_t *m_pBinding;
	bool m_bFailedReload;
};

// The module initialised with the resource service stand-in over a temporary root, and the test loader in the
// registry's test slot.
class TypeManagerTest : public ::testing::Test
{
protected:
	TypeManagerTest()
	{
		ZeltoModuleStaticInit();
		m_pSystem = ZeltoGetSystemObject();
		g_pResourceHandleUtils = &m_Handles;
		g_pResourceService = &m_Service;
		EXPECT_TRUE( m_Service.SetResourceRoot( m_Root.Path().c_str() ) );
		m_pSystem->Init();
		EXPECT_TRUE( m_pSystem->IsTypeManagerRegistered() );
		m_pSystem->GetDomainScopeRegistry()[ ZELTO_DOMAIN_SCOPE_TEST ] = &m_Loader;
	}
	~TypeManagerTest() override
	{
		m_pSystem->Shutdown();
		m_pSystem->GetDomainScopeRegistry()[ ZELTO_DOMAIN_SCOPE_TEST ] = nullptr;
		g_pResourceService = nullptr;
		g_pResourceHandleUtils = nullptr;
	}

	CZeltoTypeManager &Manager() { return m_pSystem->GetTypeManager(); }

	static CZeltoGraphDef *Def( const ResourceBinding_t *pBinding ) { return pBinding ? static_cast<CZeltoGraphDef *>( pBinding->m_pData ) : nullptr; }

	static uint64_t NameHash( const char *pszName )
	{
		CResourceNameBuffer name( pszName );
		FixupResourceName( name, 0 );
		return name.m_nNameHash;
	}

	int CountEvents( ResourceServiceEvent_t::Kind_t nKind ) const
	{
		int n = 0;
		for ( const ResourceServiceEvent_t &event : m_Service.GetEvents() )
			n += event.m_nKind == nKind;
		return n;
	}

	// One step: the data block, then the load with a request of the test's own. The object delivered, or null.
	void *LoadDirect( ResourceBinding_t *pBinding, const std::string &bytes, bool bReload, CTestLoadRequest **ppRequest = nullptr )
	{
		IAsyncProcessedDataResult *pProcessed = Manager().LoadDataBlock( pBinding, bytes.data(), bytes.size() );
		m_Requests.emplace_back( new CTestLoadRequest( bReload, pProcessed ) );
		CTestLoadRequest &request = *m_Requests.back();
		Manager().LoadResource( pBinding, 0, bytes.data(), bytes.size(), &request );
		delete pProcessed;
		request.m_pProcessed = nullptr;
		EXPECT_EQ( request.m_nFailures + request.m_nSuccesses, 1 );
		if ( ppRequest )
			*ppRequest = &request;
		return request.m_pObject;
	}

	testkit::TempDirectory m_Root;
	CResourceHandleUtils m_Handles;
	CResourceService m_Service{ m_Handles };
	CTestDomainLoader m_Loader;
	CZeltoSystem *m_pSystem = nullptr;
	std::vector<std::unique_ptr<CTestLoadRequest>> m_Requests;
};

TEST_F( TypeManagerTest, ADefinitionLoadsThroughItsDomainLoaderWithTheResourcesRecord )
{
	m_Root.Write( "graphs/add.vzelto", GraphResource( "TestDomain", ", m_Reference = resource \"Graphs\\\\Blackboard.VZELTO\"" ) );
	testkit::ChannelSeverity trace( ZeltoLogChannel(), LS_MESSAGE );
	testkit::LogCapture log;
	ResourceBinding_t *pBinding = m_Service.LoadResource( "Graphs/Add.vzelto" );
	ASSERT_NE( pBinding, nullptr ) << log.AllText();

	CZeltoGraphDef *pDef = Def( pBinding );
	ASSERT_NE( pDef, nullptr );
	EXPECT_EQ( m_Loader.m_nLoads, 1 );
	EXPECT_EQ( m_Loader.m_pLastResource, pBinding );
	EXPECT_EQ( m_Loader.m_LastDomain, "TestDomain" );
	EXPECT_EQ( pDef->m_pResourceBinding, pBinding );
	EXPECT_EQ( pDef->m_nLoaderScopeIndex, ZELTO_DOMAIN_SCOPE_TEST );
	ZeltoResourceRecord_t *pRecord = m_pSystem->FindResourceRecord( NameHash( "graphs/add.vzelto" ) );
	ASSERT_NE( pRecord, nullptr );
	EXPECT_EQ( pDef->m_pResourceRecord, pRecord );
	EXPECT_STREQ( pRecord->m_Name.Get(), "graphs/add.vzelto" );
	EXPECT_EQ( pRecord->m_hResource.GetBinding(), pBinding );
	EXPECT_EQ( CountEvents( ResourceServiceEvent_t::LOAD_SUCCEEDED ), 1 );
	EXPECT_EQ( CountEvents( ResourceServiceEvent_t::LOAD_FAILED ), 0 );
	EXPECT_EQ( log.ChannelText( "Zelto" ), "CZeltoTypeManager::Allocate( graphs/add.vzelto )\n" );

	// A reference inside the document resolves through the service's request, for the resource being loaded.
	ASSERT_NE( m_Loader.m_pResolved, nullptr );
	EXPECT_STREQ( m_Loader.m_pResolved->m_pNameRecord->m_pName, "graphs/blackboard.vzelto" );
	ASSERT_EQ( CountEvents( ResourceServiceEvent_t::RESOLVE_REFERENCE ), 1 );
	for ( const ResourceServiceEvent_t &event : m_Service.GetEvents() )
	{
		if ( event.m_nKind == ResourceServiceEvent_t::RESOLVE_REFERENCE )
		{
			EXPECT_EQ( event.m_Referrer, "graphs/add.vzelto" );
		}
	}
	m_Service.ReleaseResource( pBinding );
}

TEST_F( TypeManagerTest, TheTraceStaysOffUnlessTheChannelIsLowered )
{
	m_Root.Write( "a.vzelto", GraphResource() );
	testkit::LogCapture log;
	ResourceBinding_t *pBinding = m_Service.LoadResource( "a.vzelto" );
	ASSERT_NE( pBinding, nullptr );
	EXPECT_TRUE( m_Service.UnloadResource( "a.vzelto" ) );
	EXPECT_EQ( log.ChannelText( "Zelto" ), "" );
	m_Service.ReleaseResource( pBinding );
}

TEST_F( TypeManagerTest, UnloadingFreesTheDefinitionAndItsRecord )
{
	m_Root.Write( "graphs/a.vzelto", GraphResource() );
	ResourceBinding_t *pBinding = m_Service.LoadResource( "graphs/a.vzelto" );
	ASSERT_NE( pBinding, nullptr );
	void *pDef = pBinding->m_pData;
	ASSERT_NE( m_pSystem->FindResourceRecord( NameHash( "graphs/a.vzelto" ) ), nullptr );

	testkit::ChannelSeverity trace( ZeltoLogChannel(), LS_MESSAGE );
	testkit::LogCapture log;
	EXPECT_TRUE( m_Service.UnloadResource( "graphs/a.vzelto" ) );
	EXPECT_EQ( m_pSystem->FindResourceRecord( NameHash( "graphs/a.vzelto" ) ), nullptr );
	EXPECT_EQ( m_pSystem->GetResourceRecordMap().Count(), 0 );
	// The service empties the binding before it gives the object back.
	EXPECT_EQ( log.ChannelText( "Zelto" ), "CZeltoTypeManager::DeallocateResource( graphs/a.vzelto, Regular, dealloc=" + Hex( pDef ) + " live=" + Hex( nullptr ) +
		" )\nCZeltoTypeManager::Deallocate( graphs/a.vzelto, " + Hex( pDef ) + " )\n" );
	m_Service.ReleaseResource( pBinding );

	// A null definition is only traced.
	log.Clear();
	CTestDeallocationRequest request( pBinding, false );
	Manager().DeallocateResource( nullptr, &request );
	EXPECT_NE( log.ChannelText( "Zelto" ).find( "CZeltoTypeManager::Deallocate( graphs/a.vzelto, " + Hex( nullptr ) + " )\n" ), std::string::npos );
}

TEST_F( TypeManagerTest, ShutdownUnloadsEveryGraphResource )
{
	m_Root.Write( "a.vzelto", GraphResource() );
	m_Root.Write( "b.vzelto", GraphResource() );
	ResourceBinding_t *pA = m_Service.LoadResource( "a.vzelto" );
	ResourceBinding_t *pB = m_Service.LoadResource( "b.vzelto" );
	ASSERT_TRUE( pA && pB );
	EXPECT_EQ( m_pSystem->GetResourceRecordMap().Count(), 2 );
	m_pSystem->Shutdown();
	EXPECT_EQ( m_Service.GetLoadedResourceCount(), 0 );
	EXPECT_EQ( pA->m_pData, nullptr );
	EXPECT_EQ( m_pSystem->GetResourceRecordMap().Count(), 0 );
	EXPECT_EQ( m_Service.FindTypeManager( ZeltoResourceTypeCode ), nullptr );
	m_Service.ReleaseResource( pA );
	m_Service.ReleaseResource( pB );
	m_pSystem->Init();
}

TEST_F( TypeManagerTest, EveryBadResourceWarnsAndFailsOnce )
{
	const std::string good = GraphResource();
	// Layout of a one-block file: header (16 bytes), the entry at 16 (kind, position at 20, size at 24), bytes at 28.
	const char *const kNoData = "No DATA block for resource\n";
	const char *const kNoDocument = "Couldn't load OV3 for resource: graphs/bad.vzelto";
	struct Case
	{
		const char *m_pWhat;
		std::string m_Bytes;
		std::vector<std::string> m_Warnings;
		bool m_bRecord = false; // the load reached the allocation, which leaves the resource's record
	} kCases[] = {
		{ "truncated header", good.substr( 0, 10 ), { kNoData, kNoDocument } },
		{ "empty file", "", { kNoData, kNoDocument } },
		{ "resource version 1", MakeResource( { { RESOURCE_BLOCK_DATA, DomainDocument( "TestDomain" ) } }, 1 ),
			{ "Unsupported version 1 for resource 'graphs/bad.vzelto' (Expected 0)\n" } },
		{ "header version 11", Poke( good, 4, 11, 2 ), { kNoData, kNoDocument } },
		{ "no blocks", MakeResource( {} ), { kNoData, kNoDocument } },
		{ "block table past the end", Poke( good, 8, 4096 ), { kNoData, kNoDocument } },
		{ "block table before the start", Poke( good, 8, uint32_t( -64 ) ), { kNoData, kNoDocument } },
		{ "block count past the end", Poke( good, 12, 1000 ), { kNoData, kNoDocument } },
		{ "block count that wraps", Poke( good, 12, 0x40000000 ), { kNoData, kNoDocument } },
		{ "block bytes past the end", Poke( good, 24, uint32_t( good.size() ) ), { kNoData, kNoDocument } },
		{ "block bytes before the start", Poke( good, 20, uint32_t( -100 ) ), { kNoData, kNoDocument } },
		{ "block size that wraps", Poke( good, 24, 0xffffffff ), { kNoData, kNoDocument } },
		{ "kind in lower case", MakeResource( { { MakeResourceBlockKind( 'd', 'a', 't', 'a' ), DomainDocument( "TestDomain" ) } } ), { kNoData, kNoDocument } },
		{ "kind in reverse byte order", MakeResource( { { MakeResourceBlockKind( 'A', 'T', 'A', 'D' ), DomainDocument( "TestDomain" ) } } ),
			{ kNoData, kNoDocument } },
		{ "block without bytes", Poke( Poke( good, 20, 0 ), 24, 0 ), { "Bad OV3 data for resource 'graphs/bad.vzelto': ", kNoDocument } },
		{ "bad document", MakeResource( { { RESOURCE_BLOCK_DATA, GraphDocument( "m_DomainIdentifier = " ) } } ),
			{ "Bad OV3 data for resource 'graphs/bad.vzelto': graphs/bad.vzelto:2:", kNoDocument } },
		{ "document of another format", MakeResource( { { RESOURCE_BLOCK_DATA, "%ov3-text 1 generic {7412167c-06e9-4698-aff2-e63eb59037e7}\n{}\n" } } ),
			{ "Bad OV3 data for resource 'graphs/bad.vzelto': ", kNoDocument } },
		{ "unknown domain", GraphResource( "Nowhere" ), { "CZeltoTypeManager: no domain scope loader knows domain 'Nowhere' of resource 'graphs/bad.vzelto'\n" }, true },
		{ "no domain", MakeResource( { { RESOURCE_BLOCK_DATA, GraphDocument( "m_nVersion = 3" ) } } ),
			{ "CZeltoTypeManager: no domain scope loader knows domain '' of resource 'graphs/bad.vzelto'\n" }, true },
		{ "domain that is no text", MakeResource( { { RESOURCE_BLOCK_DATA, GraphDocument( "m_DomainIdentifier = 7" ) } } ),
			{ "CZeltoTypeManager: no domain scope loader knows domain '' of resource 'graphs/bad.vzelto'\n" }, true },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_pWhat );
		m_Root.Write( "graphs/bad.vzelto", c.m_Bytes );
		m_Service.ClearEvents();
		testkit::LogCapture log;
		ResourceLoadResult_t nResult = RESOURCE_LOAD_OK;
		EXPECT_EQ( m_Service.LoadResource( "graphs/bad.vzelto", nullptr, &nResult ), nullptr );
		EXPECT_EQ( nResult, RESOURCE_LOAD_FAILED );
		EXPECT_EQ( CountEvents( ResourceServiceEvent_t::LOAD_FAILED ), 1 );
		EXPECT_EQ( CountEvents( ResourceServiceEvent_t::LOAD_SUCCEEDED ), 0 );
		std::string text = log.AllText();
		size_t nAt = 0;
		for ( const std::string &warning : c.m_Warnings )
		{
			nAt = text.find( warning, nAt );
			EXPECT_NE( nAt, std::string::npos ) << "missing, or out of order: " << warning << "\nlog:\n" << text;
		}
		EXPECT_EQ( m_Loader.m_nLoads, 0 );
		ZeltoResourceRecord_t *pRecord = m_pSystem->FindResourceRecord( NameHash( "graphs/bad.vzelto" ) );
		EXPECT_EQ( pRecord != nullptr, c.m_bRecord );
		m_pSystem->DestroyResourceRecord( pRecord );
	}
}

TEST_F( TypeManagerTest, ALoaderThatFailsIsReportedOnce )
{
	m_Root.Write( "graphs/a.vzelto", GraphResource() );
	m_Loader.m_bRefuse = true;
	testkit::LogCapture log;
	EXPECT_EQ( m_Service.LoadResource( "graphs/a.vzelto" ), nullptr );
	EXPECT_EQ( m_Loader.m_nLoads, 1 );
	EXPECT_TRUE( log.Contains( "test loader refused the definition\n" ) );
	// The loader's own failure notice is the load's one notice: the service hears of the failure once.
	EXPECT_EQ( CountEvents( ResourceServiceEvent_t::LOAD_FAILED ), 1 );
	EXPECT_FALSE( log.Contains( "notices" ) ) << log.AllText();
}

// A failure reported on the way fails the load even when a definition comes back: the service is told of the
// failure alone, and the definition it will never own is freed with its record.
TEST_F( TypeManagerTest, AFailureReportedOnTheWayFailsTheLoadAndFreesWhatWasBuilt )
{
	m_Root.Write( "graphs/a.vzelto", GraphResource() );
	m_Loader.m_bReportFailureAndBuild = true;
	testkit::LogCapture log;
	EXPECT_EQ( m_Service.LoadResource( "graphs/a.vzelto" ), nullptr );
	EXPECT_EQ( m_Loader.m_nLoads, 1 );
	EXPECT_EQ( CountEvents( ResourceServiceEvent_t::LOAD_FAILED ), 1 );
	EXPECT_EQ( CountEvents( ResourceServiceEvent_t::LOAD_SUCCEEDED ), 0 );
	EXPECT_EQ( m_pSystem->FindResourceRecord( NameHash( "graphs/a.vzelto" ) ), nullptr );
}

TEST_F( TypeManagerTest, ANewerVersionReadsNoDocument )
{
	const std::string bytes = MakeResource( { { RESOURCE_BLOCK_DATA, DomainDocument( "TestDomain" ) } }, 1 );
	ResourceBinding_t *pBinding = m_Handles.FindOrCreateBinding( "graphs/new.vzelto" );
	testkit::LogCapture log;
	CTestLoadRequest *pRequest = nullptr;
	EXPECT_EQ( LoadDirect( pBinding, bytes, false, &pRequest ), nullptr );
	EXPECT_EQ( pRequest->m_nFailures, 1 );
	EXPECT_EQ( pRequest->m_nProcessedQueries, 0 );
	EXPECT_TRUE( log.Contains( "Unsupported version 1 for resource 'graphs/new.vzelto' (Expected 0)\n" ) );

	// Without processed data (a service that skipped the data block) the load fails the same way.
	const std::string good = GraphResource();
	CTestLoadRequest request( false, nullptr );
	Manager().LoadResource( pBinding, 0, good.data(), good.size(), &request );
	EXPECT_EQ( request.m_nFailures, 1 );
	EXPECT_EQ( request.m_nSuccesses, 0 );
	EXPECT_TRUE( log.Contains( "Couldn't load OV3 for resource: graphs/new.vzelto" ) );
}

TEST_F( TypeManagerTest, BlockPositionsAreRelativeToTheirFieldsAndTheFirstDataBlockWins )
{
	// An "FLCI" block (ignored for graphs) and a second "DATA" block after the first.
	const std::string bytes = MakeResource( {
		{ RESOURCE_BLOCK_SOURCE_LOCATIONS, "not even a document" },
		{ RESOURCE_BLOCK_DATA, DomainDocument( "TestDomain", ", m_Which = \"first\"" ) },
		{ RESOURCE_BLOCK_DATA, DomainDocument( "TestDomain", ", m_Which = \"second\"" ) },
	} );
	ResourceBinding_t *pBinding = m_Handles.FindOrCreateBinding( "graphs/blocks.vzelto" );
	for ( size_t nShift : { size_t( 0 ), size_t( 3 ), size_t( 4096 + 5 ) } )
	{
		SCOPED_TRACE( nShift );
		std::string placed( nShift, '\xcc' );
		placed += bytes;
		testkit::LogCapture log;
		IAsyncProcessedDataResult *pProcessed = Manager().LoadDataBlock( pBinding, placed.data() + nShift, bytes.size() );
		ASSERT_NE( pProcessed, nullptr ) << log.AllText();
		Orvane3 *pRoot = static_cast<COV3ResourceBlockHelper *>( pProcessed )->GetArena()->Root();
		EXPECT_STREQ( pRoot->GetMemberString( COV3MemberName::FromText( "m_Which" ), "" ), "first" );
		int32_t nLine = -1, nColumn = -1;
		const char *pFile = nullptr;
		EXPECT_FALSE( pRoot->GetSourceLocation( &nLine, &nColumn, &pFile ) ) << "source locations are not applied to graphs";
		EXPECT_EQ( log.AllText(), "" );
		delete pProcessed;
	}
	EXPECT_EQ( Manager().LoadDataBlock( pBinding, nullptr, 0 ), nullptr );
}

TEST_F( TypeManagerTest, MinimalDefinitionLoadingFallsBackToTheFirstRegisteredLoader )
{
	// Minimal definition loading, once switched on, stays on for the rest of the process.
	if ( !testkit::InFreshProcess() )
		return;
	m_Root.Write( "graphs/elsewhere.vzelto", GraphResource( "ServerDomain" ) );
	{
		testkit::LogCapture log;
		EXPECT_EQ( m_Service.LoadResource( "graphs/elsewhere.vzelto" ), nullptr );
	}
	{
		testkit::LogCapture quiet;
		m_pSystem->EnableMinimalDefinitionLoading();
	}
	CTestDomainLoader fallback( ZELTO_DOMAIN_SCOPE_SERVER );
	fallback.LinkRegistration();
	ASSERT_EQ( CZeltoDomainScopeLoader::GetRegistrationListHead(), &fallback );

	ResourceBinding_t *pBinding = m_Service.LoadResource( "graphs/elsewhere.vzelto" );
	ASSERT_NE( pBinding, nullptr );
	EXPECT_EQ( fallback.m_nLoads, 1 );
	EXPECT_EQ( m_Loader.m_nLoads, 0 );
	EXPECT_EQ( fallback.m_LastDomain, "ServerDomain" );
	EXPECT_EQ( Def( pBinding )->m_nLoaderScopeIndex, ZELTO_DOMAIN_SCOPE_SERVER );
	// The record the failed load left is the one the definition holds now.
	EXPECT_EQ( Def( pBinding )->m_pResourceRecord, m_pSystem->FindResourceRecord( NameHash( "graphs/elsewhere.vzelto" ) ) );
	EXPECT_EQ( m_pSystem->GetResourceRecordMap().Count(), 1 );
	// A domain the registry knows still goes to its own loader.
	m_Root.Write( "graphs/test.vzelto", GraphResource( "testdomain" ) );
	ResourceBinding_t *pTest = m_Service.LoadResource( "graphs/test.vzelto" );
	ASSERT_NE( pTest, nullptr );
	EXPECT_EQ( m_Loader.m_nLoads, 1 );
	EXPECT_EQ( Def( pTest )->m_nLoaderScopeIndex, ZELTO_DOMAIN_SCOPE_TEST );

	m_Service.ReleaseResource( pBinding );
	m_Service.ReleaseResource( pTest );
	m_pSystem->Shutdown(); // before the fallback loader goes
}

// The hand-over one step at a time: the record leaves the live definition when the new one is built, and reaches the
// new one when the reloaded status comes.
TEST_F( TypeManagerTest, AReloadHandsTheRecordAndTheInstancesToTheNewDefinition )
{
	ResourceBinding_t *pBinding = m_Handles.FindOrCreateBinding( "graphs/reload.vzelto" );
	auto *pOld = static_cast<CZeltoGraphDef *>( LoadDirect( pBinding, GraphResource(), false ) );
	ASSERT_NE( pOld, nullptr );
	pBinding->m_pData = pOld;
	ZeltoResourceRecord_t *pRecord = pOld->m_pResourceRecord;
	ASSERT_NE( pRecord, nullptr );
	// (The instances a reload carries over, and their snapshots: tests/system/graph_reload_test.cpp.)
	CReloadCounter counter;
	pRecord->m_nUserObject = uint64_t( uintptr_t( static_cast<IZeltoResourceUserObject *>( &counter ) ) );

	auto *pNew = static_cast<CZeltoGraphDef *>( LoadDirect( pBinding, GraphResource(), true ) );
	ASSERT_NE( pNew, nullptr );
	EXPECT_EQ( pOld->m_pResourceRecord, nullptr );
	EXPECT_EQ( pNew->m_pResourceRecord, nullptr );
	EXPECT_EQ( pRecord->m_nState, uint32_t( ZELTO_RESOURCE_RECORD_RELOADING ) );
	EXPECT_EQ( m_pSystem->GetResourceRecordMap().Count(), 1 );

	// The service swaps the objects and gives the old one back: it goes without the record.
	pBinding->m_pData = pNew;
	CTestDeallocationRequest regular( pBinding, false );
	Manager().DeallocateResource( pOld, &regular );
	EXPECT_EQ( m_pSystem->FindResourceRecord( NameHash( "graphs/reload.vzelto" ) ), pRecord );

	// Only the reloaded status of a binding with a live definition ends the reload.
	Manager().OnResourceStatusChanged( pBinding, 1 );
	Manager().OnResourceStatusChanged( nullptr, RESOURCE_STATUS_RELOADED );
	EXPECT_EQ( pNew->m_pResourceRecord, nullptr );
	EXPECT_EQ( counter.m_nReloads, 0 );
	Manager().OnResourceStatusChanged( pBinding, RESOURCE_STATUS_RELOADED );
	EXPECT_EQ( pNew->m_pResourceRecord, pRecord );
	EXPECT_EQ( pRecord->m_nState, uint32_t( ZELTO_RESOURCE_RECORD_IDLE ) );
	EXPECT_EQ( pRecord->m_Snapshots.Count(), 0 );
	EXPECT_EQ( counter.m_nReloads, 1 );

	pRecord->m_nUserObject = 0;
	pBinding->m_pData = nullptr;
	Manager().DeallocateResource( pNew, &regular );
	EXPECT_EQ( m_pSystem->GetResourceRecordMap().Count(), 0 );
}

TEST_F( TypeManagerTest, AFailedReloadKeepsTheLiveDefinitionAndHandsItsRecordBack )
{
	m_Root.Write( "graphs/a.vzelto", GraphResource() );
	ResourceBinding_t *pBinding = m_Service.LoadResource( "graphs/a.vzelto" );
	ASSERT_NE( pBinding, nullptr );
	CZeltoGraphDef *pLive = Def( pBinding );
	ZeltoResourceRecord_t *pRecord = pLive->m_pResourceRecord;
	CReloadCounter counter;
	pRecord->m_nUserObject = uint64_t( uintptr_t( static_cast<IZeltoResourceUserObject *>( &counter ) ) );

	// A document that does not read, a domain nobody knows (the reload begins in the allocation), and a loader that
	// refuses: each keeps the live definition, which has its record back when the reload has ended.
	const std::string kBadDocument = MakeResource( { { RESOURCE_BLOCK_DATA, "junk" } } );
	const std::string kUnknownDomain = GraphResource( "Nowhere" );
	for ( const std::string *pBytes : { &kBadDocument, &kUnknownDomain, &kBadDocument } )
	{
		m_Root.Write( "graphs/a.vzelto", *pBytes );
		testkit::LogCapture log;
		EXPECT_EQ( m_Service.ReloadResource( "graphs/a.vzelto" ), RESOURCE_LOAD_FAILED );
		EXPECT_EQ( Def( pBinding ), pLive );
		EXPECT_EQ( pLive->m_pResourceRecord, pRecord );
		EXPECT_EQ( pRecord->m_nState, uint32_t( ZELTO_RESOURCE_RECORD_IDLE ) );
		EXPECT_EQ( pRecord->m_Snapshots.Count(), 0 );
	}
	EXPECT_EQ( counter.m_nReloads, 3 );

	m_Loader.m_bRefuse = true;
	m_Root.Write( "graphs/a.vzelto", GraphResource() );
	{
		testkit::LogCapture log;
		EXPECT_EQ( m_Service.ReloadResource( "graphs/a.vzelto" ), RESOURCE_LOAD_FAILED );
	}
	EXPECT_EQ( Def( pBinding ), pLive );
	EXPECT_EQ( pLive->m_pResourceRecord, pRecord );
	EXPECT_EQ( counter.m_nReloads, 4 );

	// Then a good file: the new definition takes the record over.
	m_Loader.m_bRefuse = false;
	EXPECT_EQ( m_Service.ReloadResource( "graphs/a.vzelto" ), RESOURCE_LOAD_OK );
	EXPECT_NE( Def( pBinding ), pLive );
	EXPECT_EQ( Def( pBinding )->m_pResourceRecord, pRecord );
	EXPECT_EQ( counter.m_nReloads, 5 );

	pRecord->m_nUserObject = 0;
	m_Service.ReleaseResource( pBinding );
}

TEST_F( TypeManagerTest, AFailedReloadOfAResourceInTheCompileErrorStateFreesTheLiveDefinition )
{
	// A document that does not read (the reload never reaches an allocation) and a domain nobody knows (the
	// allocation begins the reload): either way the live definition and its record are gone, and the next load of
	// the name starts from a fresh record.
	for ( const std::string &bad : { MakeResource( { { RESOURCE_BLOCK_DATA, "junk" } } ), GraphResource( "Nowhere" ) } )
	{
		m_Root.Write( "graphs/a.vzelto", GraphResource() );
		ResourceBinding_t *pBinding = m_Service.LoadResource( "graphs/a.vzelto" );
		ASSERT_NE( pBinding, nullptr );
		pBinding->m_nFlags = RESOURCE_BINDING_FLAG_COMPILE_ERROR;
		m_Root.Write( "graphs/a.vzelto", bad );
		{
			testkit::LogCapture log;
			EXPECT_EQ( m_Service.ReloadResource( "graphs/a.vzelto" ), RESOURCE_LOAD_FAILED );
		}
		EXPECT_EQ( pBinding->m_pData, nullptr );
		EXPECT_EQ( m_Service.GetLoadedResourceCount(), 0 );
		EXPECT_EQ( m_pSystem->GetResourceRecordMap().Count(), 0 );

		pBinding->m_nFlags = 0;
		m_Root.Write( "graphs/a.vzelto", GraphResource() );
		ResourceBinding_t *pAgain = m_Service.LoadResource( "graphs/a.vzelto" );
		ASSERT_EQ( pAgain, pBinding );
		ASSERT_NE( Def( pBinding )->m_pResourceRecord, nullptr );
		EXPECT_EQ( Def( pBinding )->m_pResourceRecord->m_nState, uint32_t( ZELTO_RESOURCE_RECORD_IDLE ) );
		EXPECT_TRUE( m_Service.UnloadResource( "graphs/a.vzelto" ) );
		m_Service.ReleaseResource( pAgain );
		m_Service.ReleaseResource( pBinding );
	}
}

TEST_F( TypeManagerTest, AFailedReloadFindsTheRecordByNameWhenTheLiveDefinitionHasLostIt )
{
	ResourceBinding_t *pBinding = m_Handles.FindOrCreateBinding( "graphs/lost.vzelto" );
	auto *pLive = static_cast<CZeltoGraphDef *>( LoadDirect( pBinding, GraphResource(), false ) );
	ASSERT_NE( pLive, nullptr );
	pBinding->m_pData = pLive;
	ZeltoResourceRecord_t *pRecord = pLive->m_pResourceRecord;

	// The reload's allocation builds nothing, but moves the record off the live definition.
	{
		testkit::LogCapture log;
		EXPECT_EQ( LoadDirect( pBinding, GraphResource( "Nowhere" ), true ), nullptr );
	}
	EXPECT_EQ( pLive->m_pResourceRecord, nullptr );
	EXPECT_EQ( pRecord->m_nState, uint32_t( ZELTO_RESOURCE_RECORD_RELOADING ) );

	// The failed-reload deallocation keeps the live definition and leaves the begun reload as it is; an object
	// offered besides the live one is freed.
	CTestDeallocationRequest failed( pBinding, true );
	testkit::ChannelSeverity trace( ZeltoLogChannel(), LS_MESSAGE );
	testkit::LogCapture log;
	Manager().DeallocateResource( pLive, &failed );
	EXPECT_EQ( log.ChannelText( "Zelto" ),
		"CZeltoTypeManager::DeallocateResource( graphs/lost.vzelto, FailedReload, dealloc=" + Hex( pLive ) + " live=" + Hex( pLive ) + " )\n" );
	EXPECT_EQ( m_pSystem->FindResourceRecord( NameHash( "graphs/lost.vzelto" ) ), pRecord );
	EXPECT_EQ( m_pSystem->GetResourceRecordMap().Count(), 1 );
	EXPECT_EQ( pRecord->m_nState, uint32_t( ZELTO_RESOURCE_RECORD_RELOADING ) );
	Manager().DeallocateResource( new CZeltoGraphDef, &failed );

	Manager().OnResourceStatusChanged( pBinding, RESOURCE_STATUS_RELOADED );
	EXPECT_EQ( pLive->m_pResourceRecord, pRecord );
	EXPECT_EQ( pRecord->m_nState, uint32_t( ZELTO_RESOURCE_RECORD_IDLE ) );

	pBinding->m_pData = nullptr;
	CTestDeallocationRequest regular( pBinding, false );
	Manager().DeallocateResource( pLive, &regular );
	EXPECT_EQ( m_pSystem->GetResourceRecordMap().Count(), 0 );
}

// The whole road: a resource file through the service, the manager and the module's own loader (by the minimal
// loading fallback) to a laid-out definition that holds its resource, its record and the blackboard it refers to.
TEST_F( TypeManagerTest, AGraphResourceLoadsIntoADefinitionThroughTheModulesLoader )
{
	// Minimal definition loading, once switched on, stays on for the rest of the process.
	if ( !testkit::InFreshProcess() )
		return;
	testkit::ModuleSchema();
	{
		testkit::LogCapture quiet;
		m_pSystem->EnableMinimalDefinitionLoading();
	}
	m_Root.Write( "graphs/adder.vzelto", GraphResource( "GameDomain",
		", m_DomainSubType = \"ZVAL_VOID\""
		", m_Chunks = [ { m_Instructions = ["
		" { m_nCode = \"ADD\", m_nReg0 = 2, m_nReg1 = 0, m_nReg2 = 1 },"
		" { m_nCode = \"RETURN_VALUE\", m_nReg0 = 2, m_nReg1 = -1, m_nReg2 = -1 } ],"
		" m_Registers = [ { m_nReg = 0, m_Type = \"ZVAL_INT\", m_OriginName = \"a\" },"
		" { m_nReg = 1, m_Type = \"ZVAL_INT\", m_OriginName = \"b\" },"
		" { m_nReg = 2, m_Type = \"ZVAL_INT\", m_OriginName = \"sum\" } ],"
		" m_InstructionDebugInfos = [] } ]"
		", m_Cells = [ { _class = \"CZeltoCell_Inflow_Method\", m_nEditorNodeID = 3, m_MethodName = \"Add\", m_EntryChunk = 0 } ]"
		", m_BlackboardReferences = [ { m_hBlackboardResource = resource \"Graphs\\\\Board\", m_nNodeID = 12 } ]" ) );

	testkit::LogCapture log;
	ResourceBinding_t *pBinding = m_Service.LoadResource( "graphs/adder.vzelto" );
	ASSERT_NE( pBinding, nullptr ) << log.AllText();
	CZeltoGraphDef *pDef = Def( pBinding );
	EXPECT_EQ( pDef->m_pResourceBinding, pBinding );
	EXPECT_EQ( pDef->m_nLoaderScopeIndex, ZELTO_DOMAIN_SCOPE_MODULE );
	EXPECT_EQ( pDef->m_pResourceRecord, m_pSystem->FindResourceRecord( NameHash( "graphs/adder.vzelto" ) ) );
	ASSERT_EQ( pDef->m_Chunks.Count(), 1 );
	EXPECT_EQ( pDef->m_Cells.Count(), 1 );
	ASSERT_EQ( pDef->m_BlackboardReferences.Count(), 1 );
	ResourceBinding_t *pBoard = pDef->m_BlackboardReferences[ 0 ].m_hBlackboardResource.GetBinding();
	ASSERT_NE( pBoard, nullptr );
	EXPECT_STREQ( pBoard->m_pNameRecord->m_pName, "graphs/board.vzelto" );
	EXPECT_EQ( pBoard->m_pData, nullptr ) << "a reference loads nothing by itself";
	EXPECT_EQ( CountEvents( ResourceServiceEvent_t::LOAD_SUCCEEDED ), 1 );

	// Unloading lets go of the blackboard's binding with the definition.
	EXPECT_EQ( pBoard->m_nRefCount.load(), 1u );
	EXPECT_TRUE( m_Service.UnloadResource( "graphs/adder.vzelto" ) );
	EXPECT_EQ( pBoard->m_nRefCount.load(), 0u );
	m_Service.ReleaseResource( pBinding );
}

// The module's own definition loader reports a definition that fails to load to its request itself; the request the
// type manager was handed still hears of the failure exactly once, through the service and directly.
TEST_F( TypeManagerTest, ADefinitionThatFailsToLoadInTheModulesLoaderIsReportedOnce )
{
	// Minimal definition loading, once switched on, stays on for the rest of the process.
	if ( !testkit::InFreshProcess() )
		return;
	testkit::ModuleSchema();
	{
		testkit::LogCapture quiet;
		m_pSystem->EnableMinimalDefinitionLoading();
	}
	// A register record whose m_nReg is not its position fails the definition's load.
	const std::string bytes = GraphResource( "GameDomain",
		", m_DomainSubType = \"ZVAL_VOID\""
		", m_Chunks = [ { m_Instructions = [],"
		" m_Registers = [ { m_nReg = 1, m_Type = \"ZVAL_INT\", m_OriginName = \"a\" } ],"
		" m_InstructionDebugInfos = [] } ]" );
	m_Root.Write( "graphs/broken.vzelto", bytes );

	{
		testkit::LogCapture log;
		EXPECT_EQ( m_Service.LoadResource( "graphs/broken.vzelto" ), nullptr );
		EXPECT_TRUE( log.Contains( "Failed to load graphs/broken.vzelto" ) ) << log.AllText();
		EXPECT_EQ( CountEvents( ResourceServiceEvent_t::LOAD_FAILED ), 1 );
		EXPECT_EQ( CountEvents( ResourceServiceEvent_t::LOAD_SUCCEEDED ), 0 );
	}
	{
		testkit::LogCapture log;
		ResourceBinding_t *pBinding = m_Handles.FindOrCreateBinding( "graphs/broken_direct.vzelto" );
		CTestLoadRequest *pRequest = nullptr;
		EXPECT_EQ( LoadDirect( pBinding, bytes, false, &pRequest ), nullptr );
		ASSERT_NE( pRequest, nullptr );
		EXPECT_TRUE( log.Contains( "Failed to load graphs/broken_direct.vzelto" ) ) << log.AllText();
		EXPECT_EQ( pRequest->m_nFailures, 1 );
		EXPECT_EQ( pRequest->m_nSuccesses, 0 );
	}
}

// ---- Bindings of a definition's own domain ----

int32_t InvokeOfPanels( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *, uint64_t,
	CZeltoArgumentFrame * )
{
	return ZELTO_INVOKE_OK;
}
int32_t InvokeOfEntities( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *,
	uint64_t, CZeltoArgumentFrame * )
{
	return ZELTO_INVOKE_OK;
}

// A loader that builds definitions as the module's own does, has one domain, and binds "CTestScope::Run" to a
// function of its own: the bindings of one scope are not the bindings of another.
class CScopeBindingLoader final : public CZeltoDomainScopeLoader
{
public:
	CScopeBindingLoader( int32_t nScope, const char *pszDomain, ZeltoBindingInvokeFn_t pfnRun )
		: CZeltoDomainScopeLoader( nScope ), m_pszDomain( pszDomain ),
		  m_Run{ "CTestScope::Run", "Run", "", nullptr, nullptr, 0, nullptr, ZELTO_BINDING_FLAG_LIBRARY, 0, pfnRun }
	{
	}
	bool DomainExists( const char *pszDomainName ) const override { return pszDomainName && V_stricmp_fast( pszDomainName, m_pszDomain ) == 0; }
	const ZeltoFunctionBinding_t *FindFunctionBinding( const char *pszName ) const override
	{
		return pszName && strcmp( pszName, m_Run.m_pszBindingName ) == 0 ? &m_Run : nullptr;
	}

private:
	const char *m_pszDomain;
	ZeltoFunctionBinding_t m_Run;
};

// A definition of a domain whose loader is not the head of the module's loader list calls its own scope's
// functions; one of the head's domain calls the head's.
TEST_F( TypeManagerTest, InvokesResolveAgainstTheBindingsOfTheDefinitionsOwnLoader )
{
	testkit::ModuleSchema();
	CScopeBindingLoader panels( ZELTO_DOMAIN_SCOPE_CLIENT, "PanelDomain", &InvokeOfPanels );
	CScopeBindingLoader entities( ZELTO_DOMAIN_SCOPE_SERVER, "EntityDomain", &InvokeOfEntities );
	panels.LinkRegistration();
	entities.LinkRegistration();
	ASSERT_EQ( CZeltoDomainScopeLoader::GetRegistrationListHead(), &entities );
	CZeltoDomainScopeLoader **ppRegistry = m_pSystem->GetDomainScopeRegistry();
	ppRegistry[ ZELTO_DOMAIN_SCOPE_CLIENT ] = &panels;
	ppRegistry[ ZELTO_DOMAIN_SCOPE_SERVER ] = &entities;

	const std::string kCallsRun = ", m_DomainSubType = \"ZVAL_VOID\""
								  ", m_Chunks = [ { m_Instructions = [ { m_nCode = \"LIBRARY_INVOKE\", m_nInvokeBindingIndex = 0 } ],"
								  " m_Registers = [], m_InstructionDebugInfos = [] } ]"
								  ", m_InvokeBindings = [ { m_FuncName = \"CTestScope::Run\", m_nSrcChunk = 0, m_nSrcInstruction = 0 } ]";
	m_Root.Write( "graphs/panel.vzelto", GraphResource( "PanelDomain", kCallsRun ) );
	m_Root.Write( "graphs/entity.vzelto", GraphResource( "EntityDomain", kCallsRun ) );

	struct Case
	{
		const char *m_pszResource;
		int32_t m_nScope;
		ZeltoBindingInvokeFn_t m_pfnExpected;
	};
	const Case kCases[] = {
		{ "graphs/panel.vzelto", ZELTO_DOMAIN_SCOPE_CLIENT, &InvokeOfPanels },
		{ "graphs/entity.vzelto", ZELTO_DOMAIN_SCOPE_SERVER, &InvokeOfEntities },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_pszResource );
		testkit::LogCapture log;
		ResourceBinding_t *pBinding = m_Service.LoadResource( c.m_pszResource );
		ASSERT_NE( pBinding, nullptr ) << log.AllText();
		const CZeltoGraphDef *pDef = Def( pBinding );
		EXPECT_EQ( pDef->m_nLoaderScopeIndex, c.m_nScope );
		ASSERT_EQ( pDef->m_Chunks.Count(), 1 );
		ASSERT_EQ( pDef->m_Chunks[ 0 ]->m_Instructions.Count(), 1 );
		const ZGDInstruction_t &invoke = pDef->m_Chunks[ 0 ]->m_Instructions[ 0 ];
		EXPECT_EQ( invoke.m_nCode, ZeltoInstructionCode_t::LIBRARY_INVOKE );
		EXPECT_EQ( invoke.m_pfnInvoke, c.m_pfnExpected );
		EXPECT_FALSE( log.Contains( "not found" ) ) << log.AllText();
		m_Service.ReleaseResource( pBinding );
	}

	m_pSystem->Shutdown(); // before the loaders go
	ppRegistry[ ZELTO_DOMAIN_SCOPE_CLIENT ] = nullptr;
	ppRegistry[ ZELTO_DOMAIN_SCOPE_SERVER ] = nullptr;
}

// ---- Source locations: a document type that wants them ----

constexpr uint64_t kLocatedTypeCode = MakeResourceTypeCode( "vlocated" );

class CLocatedTypeManager final : public COV3ResourceTypeManager<kLocatedTypeCode>
{
public:
	CLocatedTypeManager() : COV3ResourceTypeManager( 0, OV3_FORMAT_VZELTO_C2 ) {}
	void OnResourceStatusChanged( ResourceBinding_t *, int32_t ) override {}
	void DeallocateResource( void *, IResourceDeallocationRequest * ) override {}
	void *Allocate( ResourceBinding_t *, uint64_t, const Orvane3 *, IResourceLoadRequest * ) override { return nullptr; }
	void Deallocate( ResourceBinding_t *, void * ) override {}
	bool WantsSourceLocations() const override { return true; }
};

std::string LocationsDocument( const std::string &members )
{
	return "%ov3-text 1 generic {7412167c-06e9-4698-aff2-e63eb59037e7}\n{ " + members + " }\n";
}

TEST( DocumentResourceSourceLocations, AppliedWhenEveryEntryFitsTheDocument )
{
	CResourceHandleUtils handles;
	ResourceBinding_t *pBinding = handles.FindOrCreateBinding( "docs/a.vlocated" );
	CLocatedTypeManager manager;
	// The document { x = 1, y = [2] } has four nodes in walk order: root, x, y, y's element.
	const std::string document = GraphDocument( "x = 1, y = [2]" );
	const std::string kFits = "flc_count = 4, flc_file_list = [\"a.src\", \"b.src\"], flc_file_ids = [0, 0, 1, 1], flc_lines = [1, 1, 2, 0], "
							  "flc_columns = [0, 2, 4, 1]";
	struct Case
	{
		const char *m_pWhat;
		std::vector<Block> m_Blocks;
		const char *m_pWarning; // null: loads with locations
	} kCases[] = {
		{ "fits", { { RESOURCE_BLOCK_DATA, document }, { RESOURCE_BLOCK_SOURCE_LOCATIONS, LocationsDocument( kFits ) } }, nullptr },
		{ "no locations block", { { RESOURCE_BLOCK_DATA, document } }, nullptr },
		{ "more entries than nodes",
			{ { RESOURCE_BLOCK_DATA, document },
				{ RESOURCE_BLOCK_SOURCE_LOCATIONS, LocationsDocument( "flc_count = 5, flc_file_list = [\"a\"], flc_file_ids = [0, 0, 0, 0, 0], "
																	  "flc_lines = [1, 1, 1, 1, 1], flc_columns = [0, 0, 0, 0, 0]" ) } },
			"Failed to apply FLC data to resource 'docs/a.vlocated': " },
		{ "fewer entries than nodes",
			{ { RESOURCE_BLOCK_DATA, document },
				{ RESOURCE_BLOCK_SOURCE_LOCATIONS, LocationsDocument( "flc_count = 2, flc_file_list = [\"a\"], flc_file_ids = [0, 0], flc_lines = [1, 1], "
																	  "flc_columns = [0, 0]" ) } },
			"Failed to apply FLC data to resource 'docs/a.vlocated': " },
		{ "a list of another length",
			{ { RESOURCE_BLOCK_DATA, document },
				{ RESOURCE_BLOCK_SOURCE_LOCATIONS, LocationsDocument( "flc_count = 4, flc_file_list = [\"a\"], flc_file_ids = [0, 0, 0, 0], "
																	  "flc_lines = [1, 1, 1], flc_columns = [0, 0, 0, 0]" ) } },
			"Failed to apply FLC data to resource 'docs/a.vlocated': " },
		{ "a file index outside the list",
			{ { RESOURCE_BLOCK_DATA, document },
				{ RESOURCE_BLOCK_SOURCE_LOCATIONS, LocationsDocument( "flc_count = 4, flc_file_list = [\"a\"], flc_file_ids = [0, 0, 9, 0], "
																	  "flc_lines = [1, 1, 1, 1], flc_columns = [0, 0, 0, 0]" ) } },
			"Failed to apply FLC data to resource 'docs/a.vlocated': " },
		{ "no count", { { RESOURCE_BLOCK_DATA, document }, { RESOURCE_BLOCK_SOURCE_LOCATIONS, LocationsDocument( "flc_file_list = []" ) } },
			"Failed to apply FLC data to resource 'docs/a.vlocated': " },
		{ "a root that is no table",
			{ { RESOURCE_BLOCK_DATA, document },
				{ RESOURCE_BLOCK_SOURCE_LOCATIONS, "%ov3-text 1 generic {7412167c-06e9-4698-aff2-e63eb59037e7}\n[1, 2]\n" } },
			"Failed to apply FLC data to resource 'docs/a.vlocated': " },
		{ "a block that does not read", { { RESOURCE_BLOCK_DATA, document }, { RESOURCE_BLOCK_SOURCE_LOCATIONS, "junk" } },
			"Bad FLC data for resource 'docs/a.vlocated': " },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_pWhat );
		const std::string bytes = MakeResource( c.m_Blocks );
		testkit::LogCapture log;
		IAsyncProcessedDataResult *pProcessed = manager.LoadDataBlock( pBinding, bytes.data(), bytes.size() );
		if ( c.m_pWarning )
		{
			EXPECT_EQ( pProcessed, nullptr );
			EXPECT_TRUE( log.Contains( c.m_pWarning ) ) << log.AllText();
			continue;
		}
		ASSERT_NE( pProcessed, nullptr ) << log.AllText();
		EXPECT_EQ( log.AllText(), "" );
		Orvane3 *pRoot = static_cast<COV3ResourceBlockHelper *>( pProcessed )->GetArena()->Root();
		int32_t nLine = -1, nColumn = -1;
		const char *pFile = nullptr;
		if ( c.m_Blocks.size() == 2 )
		{
			// Lines and columns add up from entry to entry.
			Orvane3 *pY = pRoot->FindMember( COV3MemberName::FromText( "y" ) );
			ASSERT_TRUE( pY->GetArrayElement( 0 )->GetSourceLocation( &nLine, &nColumn, &pFile ) );
			EXPECT_EQ( nLine, 4 );
			EXPECT_EQ( nColumn, 7 );
			EXPECT_STREQ( pFile, "b.src" );
			ASSERT_TRUE( pRoot->GetSourceLocation( &nLine, &nColumn, &pFile ) );
			EXPECT_EQ( nLine, 1 );
			EXPECT_STREQ( pFile, "a.src" );
		}
		else
		{
			EXPECT_FALSE( pRoot->GetSourceLocation( &nLine, &nColumn, &pFile ) );
		}
		delete pProcessed;
	}
}

} // namespace
