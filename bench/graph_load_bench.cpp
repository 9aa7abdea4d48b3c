// Loading a graph resource: one generated resource of 10,000 instructions (20 chunks of 500, 24 registers each,
// 200 constants, 40 variables, 200 invoke bindings, 40 call infos, a method cell per chunk) taken from its bytes to a
// laid-out definition through the type manager, next to decoding its document alone and to the definition load and
// post-load pass alone (from the decoded document). The load pass should cost less than the decode it follows.
//
// The document is written as the tool chain writes it: every member of every record, in member order. Every invoke
// binding names a bound function, so resolution and the argument tables run as they do for a real graph.
//
// Two more resources of the same shape give every instruction's debug record a sequence point name of 8 bytes: in
// one the names are random, in the other they all share one interned-text hash (as a hostile resource may make
// them). The crafted one must load within a small multiple of the random one.
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_module.h"
#include "engine/resource_handle_service.h"
#include "foundation/documents/ov3.h"
#include "hash_collisions.h"
#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "kovo0/ov3_file.h"
#include "kovo0/resourcefile.h"
#include "kovo0/strtools.h"
#include "kovo0/utlbuffer.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/resource/type_manager.h"
#include "zelto_system/system/engine_interfaces.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/values/schema_registration.h"

namespace
{

constexpr int kChunks = 20;
constexpr int kInstructionsPerChunk = 500;
constexpr int kRegisters = 24; // by position: int, float, bool, vec3, int, float, ...
constexpr int kVariables = 40;
constexpr int kConstants = 200;
constexpr int kInvokeBindings = 200;
constexpr int kCallInfos = 40;

// ---- Bound functions the invoke bindings name ----

int32_t InvokeNothing( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *, uint64_t,
	CZeltoArgumentFrame * )
{
	return ZELTO_INVOKE_OK;
}
const ZeltoBindingParam_t kTwoInts[] = {
	{ OV3_MEMBER_NAME( "a" ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr },
	{ OV3_MEMBER_NAME( "b" ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr },
};
const ZeltoBindingParam_t kLerp[] = {
	{ OV3_MEMBER_NAME( "a" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
	{ OV3_MEMBER_NAME( "b" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
	{ OV3_MEMBER_NAME( "t" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
};
ZeltoBindingParamList_t TwoInts() { return ZeltoMakeBindingParamList( kTwoInts ); }
ZeltoBindingParamList_t Lerp() { return ZeltoMakeBindingParamList( kLerp ); }
ZeltoFunctionBinding_t s_Bindings[] = {
	{ "CBenchLib::AddInts", "Add Ints", "", &TwoInts, nullptr, 0, nullptr, ZELTO_BINDING_FLAG_LIBRARY, 0, &InvokeNothing },
	{ "CBenchLib::MaxInts", "Max Ints", "", &TwoInts, nullptr, 0, nullptr, ZELTO_BINDING_FLAG_LIBRARY, 0, &InvokeNothing },
	{ "CBenchLib::Lerp", "Lerp", "", &Lerp, nullptr, 0, nullptr, ZELTO_BINDING_FLAG_LIBRARY, 0, &InvokeNothing },
	{ "CBenchLib::Blend", "Blend", "", &Lerp, nullptr, 0, nullptr, ZELTO_BINDING_FLAG_LIBRARY, 0, &InvokeNothing },
};
ZeltoFunctionBindingRegistration_t s_BindingNode = { nullptr, "BenchDomain", 0, 4, s_Bindings, 0, nullptr, "CBenchLib", 0, 0, 0 };

class CBenchDomainLoader final : public CZeltoDomainScopeLoader
{
public:
	CBenchDomainLoader() : CZeltoDomainScopeLoader( ZELTO_DOMAIN_SCOPE_TEST ) {}
	bool DomainExists( const char *pszDomainName ) const override { return pszDomainName && V_stricmp_fast( pszDomainName, "BenchDomain" ) == 0; }
};

// ---- The generated document ----

const char *const kRegisterTypes[] = { "ZVAL_INT", "ZVAL_FLOAT", "ZVAL_BOOL", "ZVAL_VEC3" };
int Reg( int nKind, int n ) { return ( n * 4 + nKind ) % kRegisters; } // the n-th register of a kind: 0 int, 1 float, 2 bool, 3 vec3

struct Instruction_t
{
	const char *m_pszCode;
	int m_nVar = -1, m_nReg0 = -1, m_nReg1 = -1, m_nReg2 = -1, m_nInvoke = -1, m_nChunk = -1, m_nDest = 0, m_nCallInfo = -1, m_nConst = -1;
};

void Append( std::string &text, const char *pszFormat, ... ) __attribute__( ( format( printf, 2, 3 ) ) );
void Append( std::string &text, const char *pszFormat, ... )
{
	char szLine[ 512 ];
	va_list args;
	va_start( args, pszFormat );
	const int n = vsnprintf( szLine, sizeof( szLine ), pszFormat, args );
	va_end( args );
	text.append( szLine, size_t( n ) );
}

Instruction_t InstructionAt( int c, int i )
{
	Instruction_t in;
	const int n = i / 10;
	switch ( i % 10 )
	{
	case 0: in = { "GET_CONST" }; in.m_nReg0 = Reg( 0, n ); in.m_nConst = ( c * 7 + n ) % kConstants / 4 * 4; break;             // an int constant
	case 1: in = { "GET_VAR" }; in.m_nVar = ( n * 4 + 1 ) % kVariables; in.m_nReg0 = Reg( 1, n ); break;                         // a float variable
	case 2: in = { "ADD" }; in.m_nReg0 = Reg( 0, n + 1 ); in.m_nReg1 = Reg( 0, n ); in.m_nReg2 = Reg( 0, n + 2 ); break;
	case 3: in = { "MUL" }; in.m_nReg0 = Reg( 1, n + 1 ); in.m_nReg1 = Reg( 1, n ); in.m_nReg2 = Reg( 1, n + 2 ); break;
	case 4: in = { "LT" }; in.m_nReg0 = Reg( 2, n ); in.m_nReg1 = Reg( 0, n ); in.m_nReg2 = Reg( 0, n + 1 ); break;
	case 5: in = { "JUMP_COND" }; in.m_nReg0 = Reg( 2, n ); in.m_nDest = ( i + 5 ) % kInstructionsPerChunk; break;
	case 6: in = { "SET_VAR" }; in.m_nVar = ( n * 4 + 1 ) % kVariables; in.m_nReg0 = Reg( 1, n + 1 ); break;
	case 7: in = { "LIBRARY_INVOKE" }; in.m_nInvoke = ( c * 50 + n ) % kInvokeBindings; break;
	case 8: in = { "GET_CONST" }; in.m_nReg0 = Reg( 3, n ); in.m_nConst = ( c * 7 + n ) % kConstants / 4 * 4 + 2; break;         // a vec3 constant
	default:
		if ( n % 5 == 0 )
		{
			in = { "ZELTO_CALL_SYNC" };
			in.m_nChunk = ( c + 1 ) % kChunks;
			in.m_nCallInfo = ( c * 2 + n / 5 ) % kCallInfos;
		}
		else
		{
			in = { "EQ" }; in.m_nReg0 = Reg( 2, n + 1 ); in.m_nReg1 = Reg( 3, n ); in.m_nReg2 = Reg( 3, n + 1 );
		}
		break;
	}
	if ( i == kInstructionsPerChunk - 1 )
		in = { "RETURN_VOID" };
	return in;
}

// What the debug records' sequence point names are.
enum class SequencePoints_t
{
	EMPTY,
	RANDOM,
	COLLIDING,
};

std::vector<std::string> SequencePointNames( SequencePoints_t nKind )
{
	const size_t n = size_t( kChunks ) * kInstructionsPerChunk;
	if ( nKind == SequencePoints_t::COLLIDING )
		return testkit::TextsOfOneHash( n );
	std::vector<std::string> names( n );
	std::mt19937 random( 5 );
	for ( std::string &name : names )
	{
		if ( nKind == SequencePoints_t::EMPTY )
			continue;
		name.resize( 8 );
		for ( char &c : name )
			c = "abcdefghijklmnopqrstuvwxyz0123456789_"[ random() % 37 ];
	}
	return names;
}

std::string GraphDocument( SequencePoints_t nSequencePoints = SequencePoints_t::EMPTY )
{
	const std::vector<std::string> sequencePoints = SequencePointNames( nSequencePoints );
	std::string text = "%ov3-text 1 vzelto_c2 {0a77a200-ffb7-471f-a0b3-137267336f06}\n{\n";
	text += "\tm_DomainIdentifier = \"BenchDomain\"\n\tm_DomainSubType = \"ZVAL_VOID\"\n\tm_ParentMapName = \"\"\n\tm_ParentXmlName = \"\"\n";
	text += "\tm_Chunks = [\n";
	for ( int c = 0; c < kChunks; ++c )
	{
		text += "\t\t{\n\t\t\tm_Instructions = [\n";
		for ( int i = 0; i < kInstructionsPerChunk; ++i )
		{
			const Instruction_t in = InstructionAt( c, i );
			Append( text,
				"\t\t\t\t{ m_nCode = \"%s\", m_nVar = i32 %d, m_nReg0 = i32 %d, m_nReg1 = i32 %d, m_nReg2 = i32 %d, m_nInvokeBindingIndex = i32 %d,"
				" m_nChunk = i32 %d, m_nDestInstruction = i32 %d, m_nCallInfoIndex = i32 %d, m_nConstIdx = i32 %d, m_nDomainValueIdx = i32 -1,"
				" m_nBlackboardReferenceIdx = i32 -1 }\n",
				in.m_pszCode, in.m_nVar, in.m_nReg0, in.m_nReg1, in.m_nReg2, in.m_nInvoke, in.m_nChunk, in.m_nDest, in.m_nCallInfo, in.m_nConst );
		}
		text += "\t\t\t]\n\t\t\tm_Registers = [\n";
		for ( int r = 0; r < kRegisters; ++r )
		{
			Append( text, "\t\t\t\t{ m_nReg = i32 %d, m_Type = \"%s\", m_OriginName = \"reg%d\", m_nWrittenByInstruction = i32 %d, m_nLastReadByInstruction = i32 %d }\n",
				r, kRegisterTypes[ r % 4 ], r, r < 4 ? -1 : r, r + 10 );
		}
		text += "\t\t\t]\n\t\t\tm_InstructionDebugInfos = [\n";
		for ( int i = 0; i < kInstructionsPerChunk; ++i )
			Append( text, "\t\t\t\t{ m_nFlowNodeID = i32 %d, m_nValueNodeID = i32 %d, m_SequencePointName = \"%s\" }\n", 1000 + c * 100 + i / 10, 5000 + i,
				sequencePoints[ size_t( c * kInstructionsPerChunk + i ) ].c_str() );
		text += "\t\t\t]\n\t\t}\n";
	}
	text += "\t]\n\tm_Cells = [\n";
	for ( int c = 0; c < kChunks; ++c )
	{
		Append( text,
			"\t\t{ _class = \"CZeltoCell_Inflow_Method\", m_nEditorNodeID = i32 %d, m_EntryChunk = i32 %d, m_RegisterMap = { m_Inparams = {}, "
			"m_Outparams = { x = i32 0, y = i32 1 } }, m_MethodName = \"Method%d\", m_Description = \"\", m_bIsPublic = true, m_ReturnType = \"ZVAL_VOID\", "
			"m_Args = [ { m_Name = \"x\", m_Description = \"\", m_Type = \"ZVAL_INT\" } { m_Name = \"y\", m_Description = \"\", m_Type = \"ZVAL_FLOAT\" } ] }\n",
			c + 1, c, c );
	}
	text += "\t]\n\tm_Vars = [\n";
	for ( int v = 0; v < kVariables; ++v )
	{
		static const char *const kTypes[] = { "ZVAL_INT", "ZVAL_FLOAT", "ZVAL_VEC3", "ZVAL_STRING" };
		static const char *const kValues[] = { "i32 0", "f32 0", "f32[0, 0, 0]", "\"\"" };
		Append( text,
			"\t\t{ m_Name = \"Var%d\", m_Description = \"\", m_Type = \"%s\", m_DefaultValue = %s, m_nKeysSource = \"PRIVATE\", "
			"m_bIsPublicBlackboardVariable = false, m_bIsObservable = false, m_nEditorNodeID = i32 %d }\n",
			v, kTypes[ v % 4 ], kValues[ v % 4 ], 100 + v );
	}
	text += "\t]\n\tm_PublicOutputs = []\n\tm_InvokeBindings = [\n";
	for ( int b = 0; b < kInvokeBindings; ++b )
	{
		const bool bInts = b % 4 < 2; // the first two functions take ints, the others floats
		Append( text,
			"\t\t{ m_RegisterMap = { m_Inparams = { a = i32 %d, b = i32 %d%s }, m_Outparams = { retval = i32 %d } }, m_FuncName = \"%s\", "
			"m_nCellIndex = i32 -1, m_nSrcChunk = i32 %d, m_nSrcInstruction = i32 %d }\n",
			bInts ? 0 : 1, bInts ? 4 : 5, bInts ? "" : ", t = i32 9", bInts ? 8 : 13, s_Bindings[ b % 4 ].m_pszBindingName, b / 10, ( b % 10 ) * 10 + 7 );
	}
	text += "\t]\n\tm_CallInfos = [\n";
	for ( int n = 0; n < kCallInfos; ++n )
	{
		Append( text,
			"\t\t{ m_PortName = \"Method%d\", m_nEditorNodeID = i32 %d, m_RegisterMap = { m_Inparams = { x = i32 0, y = i32 1 }, m_Outparams = {} }, "
			"m_CallMethodID = i32 %d, m_nSrcChunk = i32 %d, m_nSrcInstruction = i32 %d }\n",
			( n / 2 + 1 ) % kChunks, 9000 + n, ( n / 2 + 1 ) % kChunks + 1, n / 2, ( n % 2 ) * 50 + 9 );
	}
	text += "\t]\n\tm_Constants = [\n";
	for ( int k = 0; k < kConstants; ++k )
	{
		switch ( k % 4 )
		{
		case 0: Append( text, "\t\t{ m_Type = \"ZVAL_INT\", m_Value = i32 %d }\n", k ); break;
		case 1: Append( text, "\t\t{ m_Type = \"ZVAL_FLOAT\", m_Value = f32 %d.5 }\n", k ); break;
		case 2: Append( text, "\t\t{ m_Type = \"ZVAL_VEC3\", m_Value = f32[%d, 1, 2] }\n", k ); break;
		default: Append( text, "\t\t{ m_Type = \"ZVAL_STRING\", m_Value = \"text %d\" }\n", k ); break;
		}
	}
	text += "\t]\n\tm_DomainValues = []\n\tm_BlackboardReferences = []\n\tm_OutputConnections = []\n}\n";
	return text;
}

// ---- The module and the resource ----

class CBenchLoadRequest final : public IResourceLoadRequest
{
public:
	explicit CBenchLoadRequest( IAsyncProcessedDataResult *pProcessed ) : m_pProcessed( pProcessed ) {}
	void OnLoadFailed() override {}
	void OnLoadSucceeded( void *pObject ) override { m_pObject = pObject; }
	bool IsReload() const override { return false; }
	IAsyncProcessedDataResult *GetProcessedData() const override { return m_pProcessed; }
	ResourceBinding_t *ResolveResourceReference( const char * ) override { return nullptr; }

	IAsyncProcessedDataResult *m_pProcessed;
	void *m_pObject = nullptr;
};

class CBenchDeallocationRequest final : public IResourceDeallocationRequest
{
public:
	explicit CBenchDeallocationRequest( ResourceBinding_t *pBinding ) : m_pBinding( pBinding ) {}
	ResourceBinding_t *GetBinding() const override { return m_pBinding; }
	bool IsFailedReload() const override { return false; }

private:
	ResourceBinding_t *m_pBinding;
};

struct BenchWorld_t
{
	BenchWorld_t()
	{
		m_pSystem = m_Module.System();
		g_pResourceHandleUtils = &m_Handles;
		ZeltoRegisterFunctionBindings( &s_BindingNode );
		m_Loader.LinkRegistration();
		m_Loader.EnsureMapsBuilt();
		m_pSystem->GetDomainScopeRegistry()[ ZELTO_DOMAIN_SCOPE_TEST ] = &m_Loader;

		m_Document = GraphDocument();
		m_Resource = Resource( m_Document );
		m_RandomNamesResource = Resource( GraphDocument( SequencePoints_t::RANDOM ) );
		m_CollidingNamesResource = Resource( GraphDocument( SequencePoints_t::COLLIDING ) );
	}

	static std::string Resource( const std::string &document )
	{
		const ResourceBlock_t block = { RESOURCE_BLOCK_DATA, document.data(), uint32_t( document.size() ) };
		CUtlBuffer out;
		ResourceFile_Write( &out, 0, &block, 1 );
		return std::string( static_cast<const char *>( out.Base() ), size_t( out.TellPut() ) );
	}

	// Bytes to a definition through the type manager; null when it did not load.
	CZeltoGraphDef *Load() { return Load( m_Resource ); }
	CZeltoGraphDef *Load( const std::string &resource )
	{
		CZeltoTypeManager &manager = m_pSystem->GetTypeManager();
		std::unique_ptr<IAsyncProcessedDataResult> pProcessed( manager.LoadDataBlock( &m_Binding, resource.data(), resource.size() ) );
		CBenchLoadRequest request( pProcessed.get() );
		manager.LoadResource( &m_Binding, 0, resource.data(), resource.size(), &request );
		return static_cast<CZeltoGraphDef *>( request.m_pObject );
	}
	void Unload( CZeltoGraphDef *pDef )
	{
		CBenchDeallocationRequest request( &m_Binding );
		m_pSystem->GetTypeManager().DeallocateResource( pDef, &request );
	}

	CBenchModule m_Module;
	CResourceHandleUtils m_Handles;
	CBenchDomainLoader m_Loader;
	CZeltoSystem *m_pSystem = nullptr;
	ResourceNameRecord_t m_Name{ "bench/graph.vzelto" };
	ResourceBinding_t m_Binding{ nullptr, &m_Name, 0, { 1 } };
	std::string m_Document;
	std::string m_Resource;
	std::string m_RandomNamesResource;    // the same graph, its debug records named at random
	std::string m_CollidingNamesResource; // and named by texts of one hash (the same size)
};

BenchWorld_t &World()
{
	static BenchWorld_t s_World;
	return s_World;
}

// Every instruction is there, none was turned into NOP and every invoke found its function: the generated graph
// is a valid one, so the benchmark measures the normal road.
bool IsFullyLoaded( const CZeltoGraphDef *pDef )
{
	if ( !pDef )
		return false;
	int n = 0;
	for ( const CZelto_Chunk *pChunk : pDef->m_Chunks )
	{
		for ( const ZGDInstruction_t &instruction : pChunk->m_Instructions )
		{
			if ( instruction.m_nCode == ZeltoInstructionCode_t::NOP
				|| ( instruction.m_nCode == ZeltoInstructionCode_t::LIBRARY_INVOKE && !instruction.m_pfnInvoke ) )
				return false;
			++n;
		}
	}
	return n == kChunks * kInstructionsPerChunk;
}

// The document alone: the "DATA" block's text into an arena, as the type manager reads it.
void BM_DecodeDocument( benchmark::State &state )
{
	BenchWorld_t &world = World();
	for ( auto _ : state )
	{
		COV3Arena arena;
		CBufferString error;
		CUtlBuffer buffer( world.m_Document.data(), int( world.m_Document.size() ), CUtlBuffer::READ_ONLY );
		if ( !LoadOV3( &arena, &error, buffer, &OV3_FORMAT_VZELTO_C2, "bench/graph.vzelto", 0 ) )
		{
			state.SkipWithError( error.Get() );
			break;
		}
		benchmark::DoNotOptimize( arena.Root() );
	}
	state.SetBytesProcessed( int64_t( state.iterations() ) * int64_t( world.m_Document.size() ) );
}
BENCHMARK( BM_DecodeDocument )->Unit( benchmark::kMillisecond );

// The definition from the decoded document: the member load and the post-load pass (layouts, specialisation,
// invoke resolution), as the domain loader runs them. Freeing the definition is not timed.
void BM_LoadPass( benchmark::State &state )
{
	BenchWorld_t &world = World();
	COV3Arena arena;
	CBufferString error;
	CUtlBuffer buffer( world.m_Document.data(), int( world.m_Document.size() ), CUtlBuffer::READ_ONLY );
	if ( !LoadOV3( &arena, &error, buffer, &OV3_FORMAT_VZELTO_C2, "bench/graph.vzelto", 0 ) )
	{
		state.SkipWithError( error.Get() );
		return;
	}
	for ( auto _ : state )
	{
		CZeltoGraphDef *pDef = world.m_Loader.LoadGraphDef( &world.m_Binding, arena.Root(), nullptr );
		state.PauseTiming();
		if ( !IsFullyLoaded( pDef ) )
		{
			state.SkipWithError( "the generated definition did not load" );
			break;
		}
		CZeltoGraphDef::SchemaClassInfoCallback( SCHEMA_CLASS_OP_DELETE, pDef );
		state.ResumeTiming();
	}
	state.counters[ "instructions" ] = kChunks * kInstructionsPerChunk;
}
BENCHMARK( BM_LoadPass )->Unit( benchmark::kMillisecond );

// The whole road: resource bytes to a laid-out definition through the type manager (block table, document decode,
// domain loader, load and post-load), once per iteration. Giving the definition back is not timed.
void LoadEachIteration( benchmark::State &state, const std::string &resource )
{
	BenchWorld_t &world = World();
	for ( auto _ : state )
	{
		CZeltoGraphDef *pDef = world.Load( resource );
		state.PauseTiming();
		if ( !IsFullyLoaded( pDef ) )
		{
			state.SkipWithError( "the generated resource did not load" );
			break;
		}
		world.Unload( pDef );
		state.ResumeTiming();
	}
	state.SetBytesProcessed( int64_t( state.iterations() ) * int64_t( resource.size() ) );
	state.counters[ "instructions" ] = kChunks * kInstructionsPerChunk;
}

void BM_LoadResource( benchmark::State &state ) { LoadEachIteration( state, World().m_Resource ); }
BENCHMARK( BM_LoadResource )->Unit( benchmark::kMillisecond );

// The whole road for the graph whose 10,000 debug records carry 8-byte sequence point names: random ones (arg 0)
// and ones that all share one interned-text hash (arg 1). Their ratio is the price of the collisions.
void BM_LoadResource_SequencePointNames( benchmark::State &state )
{
	BenchWorld_t &world = World();
	LoadEachIteration( state, state.range( 0 ) ? world.m_CollidingNamesResource : world.m_RandomNamesResource );
	state.SetLabel( state.range( 0 ) ? "colliding" : "random" );
}
BENCHMARK( BM_LoadResource_SequencePointNames )->Arg( 0 )->Arg( 1 )->Unit( benchmark::kMillisecond );

} // namespace

BENCHMARK_MAIN();
