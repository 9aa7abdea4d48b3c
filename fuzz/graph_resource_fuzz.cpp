// Feeds arbitrary resource bytes to the graph type manager, as the resource service hands it a file: the data block
// is read, the resource loaded (its document through a domain loader into a definition, laid out by the post-load
// pass), and whatever loads is dumped, queried and given back. Inputs that start like a document text are first
// packed into a resource of one "DATA" block, so that most of the effort can go into the document.
//
// What must hold for every input: the load ends with exactly one notice, a success delivers a definition and a
// failure none, every index the loaded definition holds is in range (its instructions' operands, its records'
// chunks, instructions, cells and register maps), and nothing crashes, hangs, leaks or reads out of bounds (the
// sanitizers watch the rest).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz_resource_stubs.h"

#include "engine/resource_handle_service.h"
#include "engine/schema_service.h"
#include "kovo0/dbg.h"
#include "kovo0/resourcefile.h"
#include "kovo0/strtools.h"
#include "kovo0/utlbuffer.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/graphdef/instruction_table.h"
#include "zelto_system/handles/resource_name.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/resource/type_manager.h"
#include "zelto_system/system/engine_interfaces.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/values/schema_registration.h"

namespace
{

using fuzzkit::CFuzzDeallocationRequest;

class CQuietLog : public ILoggingListener
{
public:
	void Log( const LoggingRecord_t & ) override {}
};

[[noreturn]] void Die( const char *pWhat )
{
	fprintf( stderr, "graph_resource_fuzz: %s\n", pWhat );
	abort();
}

// A library function and a cell inflow for invoke bindings to resolve to (the inputs name them as they like).
int32_t InvokeNothing( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *, uint64_t,
	CZeltoArgumentFrame * )
{
	return ZELTO_INVOKE_OK;
}
const ZeltoBindingParam_t kAddArgs[] = {
	{ OV3_MEMBER_NAME( "a" ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr },
	{ OV3_MEMBER_NAME( "b" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
	{ OV3_MEMBER_NAME( "any" ), CZeltoValueFullType( ZVAL_VARIANT ), CZeltoVariant(), 0, nullptr, nullptr },
};
ZeltoBindingParamList_t AddArgs() { return ZeltoMakeBindingParamList( kAddArgs ); }
ZeltoFunctionBinding_t s_Bindings[] = {
	{ "CFuzzLib::Add", "Add", "", &AddArgs, nullptr, 0, nullptr, ZELTO_BINDING_FLAG_LIBRARY, 0, &InvokeNothing },
	{ "CFuzzCell::Inflow", "Inflow", "", nullptr, nullptr, 0, nullptr, ZELTO_BINDING_FLAG_FLOW, 0, &InvokeNothing },
	{ "CFuzzCell::OnDone", "On Done", "", nullptr, nullptr, 0, nullptr, ZELTO_BINDING_FLAG_FLOW, 0, nullptr },
};
ZeltoFunctionBindingRegistration_t s_BindingNode = { nullptr, "TestDomain", 0, 3, s_Bindings, 0, nullptr, "CFuzzLib", 0, 0, 0 };

// The test scope's loader, knowing the one domain "TestDomain"; documents of other domains find no loader.
class CFuzzDomainLoader final : public CZeltoDomainScopeLoader
{
public:
	CFuzzDomainLoader() : CZeltoDomainScopeLoader( ZELTO_DOMAIN_SCOPE_TEST ) {}
	bool DomainExists( const char *pszDomainName ) const override { return pszDomainName && V_stricmp_fast( pszDomainName, "TestDomain" ) == 0; }
};

// The service's side of one load, kept to what the manager asks.
class CFuzzLoadRequest final : public IResourceLoadRequest
{
public:
	CFuzzLoadRequest( CResourceHandleUtils &handles, IAsyncProcessedDataResult *pProcessed ) : m_Handles( handles ), m_pProcessed( pProcessed ) {}
	void OnLoadFailed() override { ++m_nNotices; }
	void OnLoadSucceeded( void *pObject ) override
	{
		++m_nNotices;
		m_pObject = pObject;
	}
	bool IsReload() const override { return false; }
	IAsyncProcessedDataResult *GetProcessedData() const override { return m_pProcessed; }
	ResourceBinding_t *ResolveResourceReference( const char *pszName ) override { return pszName ? m_Handles.FindOrCreateBinding( pszName ) : nullptr; }

	CResourceHandleUtils &m_Handles;
	IAsyncProcessedDataResult *m_pProcessed;
	int m_nNotices = 0;
	void *m_pObject = nullptr;
};

struct FuzzWorld_t
{
	CSchemaService m_Schema;
	CResourceHandleUtils m_Handles;
	CFuzzDomainLoader m_Loader;
	CZeltoSystem *m_pSystem = nullptr;
	ResourceNameRecord_t m_Name{ "fuzz/graph.vzelto" };
	uint64_t m_nNameHash = 0;
};
FuzzWorld_t *g_pWorld = nullptr;

bool StartsLikeDocument( const uint8_t *pData, size_t nSize ) { return nSize > 0 && pData[ 0 ] == '%'; }

// ---- Every index of a loaded definition in range ----

bool InRange( int64_t i, int64_t nCount ) { return i >= 0 && i < nCount; }

const CZelto_Chunk *ChunkAt( const CZeltoGraphDef &def, int64_t nChunk ) { return InRange( nChunk, def.m_Chunks.Count() ) ? def.m_Chunks[ int( nChunk ) ] : nullptr; }

// Every register a map names (null and negative entries supply nothing) is one of the chunk's.
bool MapFits( const ZeltoRegisterMap_t &map, const CZelto_Chunk *pChunk )
{
	for ( const Orvane3 *pParams : { &map.m_Inparams, &map.m_Outparams } )
	{
		for ( int i = 0; i < pParams->GetMemberCount(); ++i )
		{
			const Orvane3 *pRegister = pParams->GetMemberNode( i );
			if ( pRegister->IsNull() || pRegister->GetInt() < 0 )
				continue;
			if ( !pChunk || pRegister->GetInt() >= pChunk->m_Registers.Count() )
				return false;
		}
	}
	return true;
}

bool InstructionInRange( const CZeltoGraphDef &def, const CZelto_Chunk &chunk, const ZGDInstruction_t &ins )
{
	const ZeltoInstructionInfo_t *pInfo = ins.GetInfo();
	if ( !pInfo || ins.m_nCode == ZeltoInstructionCode_t::NOP )
		return true;
	const int nRegisters = chunk.m_Registers.Count();
	if ( pInfo->Uses( ZELTO_OPERAND_R0_OUT | ZELTO_OPERAND_R0_IN ) && !InRange( ins.m_nReg0, nRegisters ) )
		return false;
	if ( pInfo->Uses( ZELTO_OPERAND_R1 ) && !InRange( ins.m_nReg1, nRegisters ) )
		return false;
	if ( pInfo->Uses( ZELTO_OPERAND_R2 ) && !InRange( ins.m_nReg2, nRegisters ) )
		return false;
	if ( pInfo->Uses( ZELTO_OPERAND_VAR ) && !InRange( ins.m_nVar, def.m_Vars.Count() ) )
		return false;
	if ( pInfo->Uses( ZELTO_OPERAND_CONST ) && !InRange( ins.m_nConstIdx, def.m_Constants.Count() ) )
		return false;
	if ( pInfo->Uses( ZELTO_OPERAND_DOMAIN_VALUE ) && !InRange( ins.m_nDomainValueIdx, def.m_DomainValues.Count() ) )
		return false;
	if ( pInfo->Uses( ZELTO_OPERAND_BLACKBOARD_REFERENCE ) && !InRange( ins.m_nBlackboardReferenceIdx, def.m_BlackboardReferences.Count() ) )
		return false;
	const CZelto_Chunk *pTarget = &chunk;
	if ( pInfo->Uses( ZELTO_OPERAND_CHUNK ) && !( pTarget = ChunkAt( def, ins.m_nChunk ) ) )
		return false;
	if ( pInfo->Uses( ZELTO_OPERAND_DEST_INSTRUCTION ) && !InRange( ins.m_nDestInstruction, pTarget->m_Instructions.Count() ) )
		return false;
	if ( pInfo->Uses( ZELTO_OPERAND_CALL_INFO ) )
	{
		if ( !InRange( ins.m_nCallInfoIndex, def.m_CallInfos.Count() ) || !def.m_CallInfos[ ins.m_nCallInfoIndex ]
			|| !MapFits( def.m_CallInfos[ ins.m_nCallInfoIndex ]->m_RegisterMap, &chunk ) )
			return false;
	}
	if ( pInfo->Uses( ZELTO_OPERAND_INVOKE ) )
	{
		if ( !ins.m_pfnInvoke || !InRange( ins.m_nInvokeBindingIndex, def.m_InvokeBindings.Count() ) || !def.m_InvokeBindings[ ins.m_nInvokeBindingIndex ]
			|| !MapFits( def.m_InvokeBindings[ ins.m_nInvokeBindingIndex ]->m_RegisterMap, &chunk ) )
			return false;
	}
	return true;
}

// A position (chunk, instruction) of the definition; bNoneAllowed: (-1, -1) too.
bool PositionInRange( const CZeltoGraphDef &def, int32_t nChunk, int32_t nInstruction, bool bNoneAllowed )
{
	if ( bNoneAllowed && nChunk == -1 && nInstruction == -1 )
		return true;
	const CZelto_Chunk *pChunk = ChunkAt( def, nChunk );
	return pChunk && InRange( nInstruction, pChunk->m_Instructions.Count() );
}

void CheckIndices( const CZeltoGraphDef &def )
{
	for ( const CZelto_Chunk *pChunk : def.m_Chunks )
	{
		if ( !pChunk )
			continue;
		for ( int r = 0; r < pChunk->m_Registers.Count(); ++r )
		{
			const CZelto_RegisterInfo &reg = pChunk->m_Registers[ r ];
			if ( reg.m_nReg != r || !InRange( reg.m_nWrittenByInstruction + 1, pChunk->m_Instructions.Count() + 1 )
				|| !InRange( reg.m_nLastReadByInstruction + 1, pChunk->m_Instructions.Count() + 1 ) )
				Die( "a register record holds an index out of range" );
		}
		for ( const ZGDInstruction_t &instruction : pChunk->m_Instructions )
		{
			if ( !InstructionInRange( def, *pChunk, instruction ) )
				Die( "a kept instruction has an operand out of range" );
		}
	}
	for ( const CZeltoCell_Base *pCell : def.m_Cells )
	{
		if ( !pCell || !pCell->IsA( "CZeltoCell_Inflow_BaseEntrypoint" ) )
			continue;
		const auto *pEntry = static_cast<const CZeltoCell_Inflow_BaseEntrypoint *>( pCell );
		const CZelto_Chunk *pChunk = ChunkAt( def, pEntry->m_EntryChunk );
		if ( ( !pChunk && pEntry->m_EntryChunk != -1 ) || !MapFits( pEntry->m_RegisterMap, pChunk ) )
			Die( "an entry cell holds an index out of range" );
	}
	for ( const CZelto_InvokeBinding *pBinding : def.m_InvokeBindings )
	{
		if ( !pBinding )
			continue;
		const int32_t nCell = pBinding->m_nCellIndex;
		if ( ( nCell != -1 && !( InRange( nCell, def.m_Cells.Count() ) && def.m_Cells[ nCell ] ) )
			|| !PositionInRange( def, pBinding->m_nSrcChunk, pBinding->m_nSrcInstruction, true )
			|| ( pBinding->m_nSrcChunk != -1 && !MapFits( pBinding->m_RegisterMap, ChunkAt( def, pBinding->m_nSrcChunk ) ) ) )
			Die( "an invoke binding holds an index out of range" );
	}
	for ( const CZelto_CallInfo *pCallInfo : def.m_CallInfos )
	{
		if ( pCallInfo
			&& ( !PositionInRange( def, pCallInfo->m_nSrcChunk, pCallInfo->m_nSrcInstruction, false )
				|| !MapFits( pCallInfo->m_RegisterMap, ChunkAt( def, pCallInfo->m_nSrcChunk ) ) ) )
			Die( "a call info holds an index out of range" );
	}
}

} // namespace

// The module started as a host starts it, far enough for the type manager: its schema data installed, its system
// bound, the fuzz loader in the test slot and at the head of the loader list, with the fuzz bindings in its maps.
extern "C" int LLVMFuzzerInitialize( int *, char *** )
{
	static CQuietLog s_Quiet;
	LoggingSystem_PushListener( &s_Quiet, false );
	ZeltoModuleStaticInit();
	static FuzzWorld_t s_World;
	g_pWorld = &s_World;
	if ( InstallSchemaBindings( SCHEMA_SERVICE_INTERFACE_VERSION, &s_World.m_Schema ) != 1 )
		Die( "the schema data did not install" );
	s_World.m_pSystem = ZeltoGetSystemObject();
	g_pZeltoSystem = s_World.m_pSystem;
	g_pResourceHandleUtils = &s_World.m_Handles;
	ZeltoRegisterFunctionBindings( &s_BindingNode );
	s_World.m_Loader.LinkRegistration();
	s_World.m_Loader.EnsureMapsBuilt();
	s_World.m_pSystem->GetDomainScopeRegistry()[ ZELTO_DOMAIN_SCOPE_TEST ] = &s_World.m_Loader;
	CResourceNameBuffer name( s_World.m_Name.m_pName );
	FixupResourceName( name, 0 );
	s_World.m_nNameHash = name.m_nNameHash;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t nSize )
{
	FuzzWorld_t &world = *g_pWorld;
	CUtlBuffer packed;
	if ( StartsLikeDocument( pData, nSize ) )
	{
		const ResourceBlock_t block = { RESOURCE_BLOCK_DATA, pData, uint32_t( nSize ) };
		if ( !ResourceFile_Write( &packed, 0, &block, 1 ) )
			return 0;
		pData = static_cast<const uint8_t *>( packed.Base() );
		nSize = size_t( packed.TellPut() );
	}
	// The service hands over a copy of exactly the file's bytes, so that a read past them is caught.
	std::unique_ptr<uint8_t[]> bytes( nSize ? new uint8_t[ nSize ] : nullptr );
	if ( nSize )
		memcpy( bytes.get(), pData, nSize );

	CZeltoTypeManager &manager = world.m_pSystem->GetTypeManager();
	ResourceBinding_t binding{ nullptr, &world.m_Name, 0, { 1 } };
	std::unique_ptr<IAsyncProcessedDataResult> pProcessed( manager.LoadDataBlock( &binding, bytes.get(), nSize ) );
	CFuzzLoadRequest request( world.m_Handles, pProcessed.get() );
	manager.LoadResource( &binding, 0, bytes.get(), nSize, &request );
	if ( request.m_nNotices != 1 )
		Die( "a load did not end with exactly one notice" );

	if ( request.m_pObject )
	{
		const CZeltoGraphDef *pDef = static_cast<const CZeltoGraphDef *>( request.m_pObject );
		binding.m_pData = request.m_pObject;
		CheckIndices( *pDef );
		pDef->DebugPrint();
		ZeltoGraphInterfaceEntryList_t entries;
		pDef->CollectInterfaceEntries( entries );
		CUtlVector<ZeltoSymbol_t> blackboards;
		pDef->GetReferencedBlackboards( blackboards );
		CFuzzDeallocationRequest deallocation( &binding );
		manager.DeallocateResource( request.m_pObject, &deallocation );
		binding.m_pData = nullptr;
	}
	// A failed load leaves the resource's record behind; the next input starts without it. The bindings its
	// references made go too.
	world.m_pSystem->DestroyResourceRecord( world.m_pSystem->FindResourceRecord( world.m_nNameHash ) );
	world.m_Handles.PurgeUnreferencedBindings();
	return 0;
}
