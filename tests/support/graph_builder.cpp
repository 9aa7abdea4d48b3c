// Writing graph documents from code, and loading them as resources.
#include "graph_builder.h"

#include "engine/resource_service.h"
#include "kovo0/ov3_file.h"
#include "kovo0/resourcefile.h"
#include "kovo0/utlbuffer.h"
#include "module_schema.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/system/engine_interfaces.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/interfaces/zelto_system_interface.h"

namespace graphkit
{

// Builder calls append records to vectors and hand back their positions, and those positions are
// the numbers by which instructions, call infos and bindings refer to one another. Document()
// turns the records into one table, DocumentText() serialises it, and the kit wraps that text in a
// data block, writes it under its temporary root and has the resource service load it from there.
// A builder call made after a load therefore does not reach the loaded definition. The kit points
// process-wide service globals at its own objects before it initialises the system, and clears
// them after the shutdown.
InstructionSpec &InstructionRef::Spec()
{
	// Looked up by index on each call instead of through a kept pointer, because a later Add can
	// grow the vector and move the specs.
	return m_Chunk.m_Instructions[ size_t( m_nIndex ) ];
}

// Operand setters write straight into the stored spec and return the same reference, so they
// chain, and setting an operand twice keeps the last value.
InstructionRef &InstructionRef::R0( int r )
{
	Spec().m_nReg0 = r;
	return *this;
}
InstructionRef &InstructionRef::R1( int r )
{
	Spec().m_nReg1 = r;
	return *this;
}
InstructionRef &InstructionRef::R2( int r )
{
	Spec().m_nReg2 = r;
	return *this;
}
InstructionRef &InstructionRef::Chunk( int c )
{
	Spec().m_nChunk = c;
	return *this;
}
// The default here is 0, not -1, so Dest( 0 ) produces the same document as no call at all: the
// member is left out.
InstructionRef &InstructionRef::Dest( int i )
{
	Spec().m_nDestInstruction = i;
	return *this;
}
InstructionRef &InstructionRef::CallInfo( int i )
{
	Spec().m_nCallInfo = i;
	return *this;
}
InstructionRef &InstructionRef::Const( int i )
{
	Spec().m_nConst = i;
	return *this;
}
InstructionRef &InstructionRef::Var( int i )
{
	Spec().m_nVar = i;
	return *this;
}
InstructionRef &InstructionRef::Invoke( int i )
{
	Spec().m_nInvoke = i;
	return *this;
}
InstructionRef &InstructionRef::DomainValue( int i )
{
	Spec().m_nDomainValue = i;
	return *this;
}
InstructionRef &InstructionRef::BlackboardReference( int i )
{
	Spec().m_nBlackboardReference = i;
	return *this;
}
// Both IDs are written each time, so Node( 3, 7 ) followed by Node( 4 ) leaves the value node at
// -1.
InstructionRef &InstructionRef::Node( int nFlowNodeID, int nValueNodeID )
{
	Spec().m_nFlowNodeID = nFlowNodeID;
	Spec().m_nValueNodeID = nValueNodeID;
	return *this;
}

// The number returned is the register's position in this chunk, which Document() writes as m_nReg.
// A null name becomes an empty one.
int ChunkBuilder::AddRegister( const char *pszType, const char *pszName )
{
	m_Registers.push_back( { pszType, pszName ? pszName : "" } );
	return int( m_Registers.size() ) - 1;
}

// r must come from AddRegister on this same chunk; the index is not checked.
void ChunkBuilder::SetRegisterUse( int r, int nWrittenBy, int nLastReadBy )
{
	m_Registers[ size_t( r ) ].m_nWrittenBy = nWrittenBy;
	m_Registers[ size_t( r ) ].m_nLastReadBy = nLastReadBy;
}

// The result refers to this chunk and must not outlive it.
InstructionRef ChunkBuilder::Add( Code nCode )
{
	InstructionSpec spec;
	spec.m_nCode = nCode;
	m_Instructions.push_back( spec );
	return InstructionRef( *this, int( m_Instructions.size() ) - 1 );
}

Doc ChunkBuilder::Document() const
{
	std::vector<Doc> instructions, registers, debugInfos;
	size_t nDebugCount = 0;
	for ( size_t i = 0; i < m_Instructions.size(); ++i )
	{
		const InstructionSpec &spec = m_Instructions[ i ];
		// A code that has no name is written as its number, so a test can still put it in a
		// document.
		const char *pszCode = ZeltoInstructionCodeName( spec.m_nCode );
		std::vector<std::pair<std::string, Doc>> members = { { "m_nCode", pszCode ? Text( pszCode ) : Int( int( spec.m_nCode ) ) } };
		// Operands at their default are left out: an instruction with only R0( 2 ) set gives
		// m_nCode and m_nReg0 and nothing else.
		auto add = [ &members ]( const char *pszName, int nValue, int nDefault ) {
			if ( nValue != nDefault )
				members.push_back( { pszName, Int( nValue ) } );
		};
		add( "m_nVar", spec.m_nVar, -1 );
		add( "m_nReg0", spec.m_nReg0, -1 );
		add( "m_nReg1", spec.m_nReg1, -1 );
		add( "m_nReg2", spec.m_nReg2, -1 );
		add( "m_nInvokeBindingIndex", spec.m_nInvoke, -1 );
		add( "m_nChunk", spec.m_nChunk, -1 );
		add( "m_nDestInstruction", spec.m_nDestInstruction, 0 );
		add( "m_nCallInfoIndex", spec.m_nCallInfo, -1 );
		add( "m_nConstIdx", spec.m_nConst, -1 );
		add( "m_nDomainValueIdx", spec.m_nDomainValue, -1 );
		add( "m_nBlackboardReferenceIdx", spec.m_nBlackboardReference, -1 );
		instructions.push_back( Table( members ) );
		// Ends as one past the last instruction with a node. With nodes on 1 and 3 of five
		// instructions it is 4, so 0 and 2 get filler records and 4 gets none. The fillers matter
		// because a record holds no instruction index, only its place in the array.
		if ( spec.m_nFlowNodeID != -1 || spec.m_nValueNodeID != -1 )
			nDebugCount = i + 1;
	}
	for ( size_t i = 0; i < nDebugCount; ++i )
		debugInfos.push_back( Table( { { "m_nFlowNodeID", Int( m_Instructions[ i ].m_nFlowNodeID ) },
			{ "m_nValueNodeID", Int( m_Instructions[ i ].m_nValueNodeID ) } } ) );
	for ( size_t r = 0; r < m_Registers.size(); ++r )
		registers.push_back( Table( { { "m_nReg", Int( int( r ) ) }, { "m_Type", Text( m_Registers[ r ].m_Type ) },
			{ "m_OriginName", Text( m_Registers[ r ].m_Name ) }, { "m_nWrittenByInstruction", Int( m_Registers[ r ].m_nWrittenBy ) },
			{ "m_nLastReadByInstruction", Int( m_Registers[ r ].m_nLastReadBy ) } } ) );
	return Table( { { "m_Instructions", Array( instructions ) }, { "m_Registers", Array( registers ) },
		{ "m_InstructionDebugInfos", Array( debugInfos ) } } );
}

// Each chunk is allocated on its own, so the reference returned stays valid when more chunks are
// added.
ChunkBuilder &GraphBuilder::AddChunk()
{
	m_Chunks.push_back( std::make_unique<ChunkBuilder>() );
	return *m_Chunks.back();
}

// Equal constants are not merged; each call takes a new index, the one to pass to Const().
int GraphBuilder::AddConstant( const char *pszType, const Doc &value )
{
	m_Constants.push_back( Table( { { "m_Type", Text( pszType ) }, { "m_Value", value } } ) );
	return int( m_Constants.size() ) - 1;
}

int GraphBuilder::AddVariable( const char *pszName, const char *pszType, const Doc &defaultValue, int nEditorNodeID )
{
	m_Vars.push_back( Table( { { "m_Name", Text( pszName ) }, { "m_Type", Text( pszType ) }, { "m_DefaultValue", defaultValue },
		{ "m_nEditorNodeID", Int( nEditorNodeID ) } } ) );
	return int( m_Vars.size() ) - 1;
}

// Replaces a member the record already has, such as m_DefaultValue, and appends one it lacks, so a
// name does not appear twice. v is the unchecked index from AddVariable.
void GraphBuilder::SetVariableMember( int v, const char *pszMember, const Doc &value )
{
	for ( auto &member : m_Vars[ size_t( v ) ].m_Members )
	{
		if ( member.first == pszMember )
		{
			member.second = value;
			return;
		}
	}
	m_Vars[ size_t( v ) ].m_Members.emplace_back( pszMember, value );
}

// A null node name leaves m_NodeName out, while an empty string still writes the member.
int GraphBuilder::AddBlackboardReference( const char *pszResourceName, int nNodeID, const char *pszNodeName )
{
	Doc reference = Table( { { "m_BlackboardResource", Text( pszResourceName ) }, { "m_nNodeID", Int( nNodeID ) } } );
	if ( pszNodeName )
		reference.m_Members.emplace_back( "m_NodeName", Text( pszNodeName ) );
	m_BlackboardReferences.push_back( reference );
	return int( m_BlackboardReferences.size() ) - 1;
}

int GraphBuilder::AddDomainValue( const char *pszRequiredType, const char *pszKind, const char *pszName )
{
	m_DomainValues.push_back( Table( { { "m_nType", Text( pszKind ) }, { "m_Value", Text( pszName ) }, { "m_RequiredRuntimeType", Text( pszRequiredType ) } } ) );
	return int( m_DomainValues.size() ) - 1;
}

// The source position is written as given and not compared with the chunks;
// InstructionRef::Index() supplies the instruction's number.
int GraphBuilder::AddCallInfo( int nEditorNodeID, int nCallMethodID, int nSrcChunk, int nSrcInstruction, const Doc &registerMap )
{
	m_CallInfos.push_back( Table( { { "m_nEditorNodeID", Int( nEditorNodeID ) }, { "m_RegisterMap", registerMap },
		{ "m_CallMethodID", Int( nCallMethodID ) }, { "m_nSrcChunk", Int( nSrcChunk ) }, { "m_nSrcInstruction", Int( nSrcInstruction ) } } ) );
	return int( m_CallInfos.size() ) - 1;
}

int GraphBuilder::AddInvokeBinding( const char *pszFuncName, int nCellIndex, int nSrcChunk, int nSrcInstruction, const Doc &registerMap )
{
	m_InvokeBindings.push_back( Table( { { "m_RegisterMap", registerMap }, { "m_FuncName", Text( pszFuncName ) },
		{ "m_nCellIndex", Int( nCellIndex ) }, { "m_nSrcChunk", Int( nSrcChunk ) }, { "m_nSrcInstruction", Int( nSrcInstruction ) } } ) );
	return int( m_InvokeBindings.size() ) - 1;
}

int GraphBuilder::AddCell( const Doc &cell )
{
	m_Cells.push_back( cell );
	return int( m_Cells.size() ) - 1;
}

// Searches only members set through here, so a repeated name replaces its earlier value, but names
// Document() writes itself are not found.
void GraphBuilder::SetMember( const char *pszMember, const Doc &value )
{
	for ( auto &member : m_ExtraMembers )
	{
		if ( member.first == pszMember )
		{
			member.second = value;
			return;
		}
	}
	m_ExtraMembers.emplace_back( pszMember, value );
}

Doc GraphBuilder::Document() const
{
	std::vector<Doc> chunks;
	for ( const auto &pChunk : m_Chunks )
		chunks.push_back( pChunk->Document() );
	Doc document = Table( { { "m_DomainIdentifier", Text( m_Domain ) }, { "m_DomainSubType", Text( "ZVAL_VOID" ) }, { "m_Chunks", Array( chunks ) },
		{ "m_Cells", Array( m_Cells ) }, { "m_Vars", Array( m_Vars ) }, { "m_InvokeBindings", Array( m_InvokeBindings ) },
		{ "m_CallInfos", Array( m_CallInfos ) }, { "m_Constants", Array( m_Constants ) } } );
	// These two lists appear only when they have entries, unlike those above, which are written
	// even when empty.
	if ( !m_BlackboardReferences.empty() )
		document.m_Members.emplace_back( "m_BlackboardReferences", Array( m_BlackboardReferences ) );
	if ( !m_DomainValues.empty() )
		document.m_Members.emplace_back( "m_DomainValues", Array( m_DomainValues ) );
	for ( const auto &member : m_ExtraMembers )
		document.m_Members.push_back( member );
	return document;
}

// A failed save marks the test as failed but does not stop it; whatever the buffer holds is still
// returned.
std::string GraphBuilder::DocumentText() const
{
	graphdef_testing::CDocument document( Document() );
	CUtlBuffer text;
	CBufferString error;
	EXPECT_TRUE( SaveOV3Text( document.Root(), OV3_FORMAT_VZELTO_C2, &text, &error ) ) << error.Get();
	return std::string( static_cast<const char *>( text.Base() ), size_t( text.TellPut() ) );
}

// Member order matters: the resource service is built on the handle utilities, so it is declared
// after them and destroyed before them.
struct GraphKit::Services
{
	testkit::TempDirectory m_Root;
	CResourceHandleUtils m_Handles;
	CResourceService m_Resources{ m_Handles };
};

GraphKit::GraphKit() : m_pServices( std::make_unique<Services>() )
{
	ZeltoModuleStaticInit();
	m_pSystem = ZeltoGetSystemObject();
	g_pZeltoSystem = m_pSystem; // what Connect binds
	g_pResourceHandleUtils = &m_pServices->m_Handles;
	g_pResourceService = &m_pServices->m_Resources;
	EXPECT_TRUE( m_pServices->m_Resources.SetResourceRoot( m_pServices->m_Root.Path().c_str() ) );
	testkit::ModuleSchema();
	// Stays alive until the constructor returns, so it spans both system calls below.
	testkit::LogCapture quiet;
	m_pSystem->Init();
	m_pSystem->EnableMinimalDefinitionLoading();
}

GraphKit::~GraphKit()
{
	// Bindings go back while the system and the service globals are still up. The services
	// themselves are destroyed only after this body, when the members are.
	for ( ResourceBinding_t *pBinding : m_Loaded )
		m_pServices->m_Resources.ReleaseResource( pBinding );
	m_pSystem->Shutdown();
	g_pResourceService = nullptr;
	g_pResourceHandleUtils = nullptr;
	g_pZeltoSystem = nullptr;
}

namespace
{

// A graph document as the bytes of a resource file.
std::string PackedResource( const std::string &document )
{
	// The block only points at the document's bytes, which must stay alive until the write below
	// is done.
	const ResourceBlock_t block = { RESOURCE_BLOCK_DATA, document.data(), uint32_t( document.size() ) };
	CUtlBuffer packed;
	EXPECT_TRUE( ResourceFile_Write( &packed, 0, &block, 1 ) );
	// Copied by length, since packed bytes may contain zeros.
	return std::string( static_cast<const char *>( packed.Base() ), size_t( packed.TellPut() ) );
}

} // namespace

ResourceBinding_t *GraphKit::LoadResource( const GraphBuilder &graph, const char *pszName, std::string *pError )
{
	return LoadDocumentText( graph.DocumentText(), pszName, pError );
}

ResourceBinding_t *GraphKit::LoadDocumentText( const std::string &document, const char *pszName, std::string *pError )
{
	// Generated names count up within one kit: graph0.vzelto, then graph1.vzelto. A load with a
	// given name uses up no number.
	const std::string name = pszName ? std::string( pszName ) : "graph" + std::to_string( m_nNextName++ ) + ".vzelto";
	m_pServices->m_Root.Write( name, PackedResource( document ) );
	ResourceBinding_t *pBinding = m_pServices->m_Resources.LoadResource( name.c_str(), pError );
	// Only successful loads are kept, one entry each, so the destructor never releases a null
	// binding.
	if ( pBinding )
		m_Loaded.push_back( pBinding );
	return pBinding;
}

// Adds nothing to m_Loaded: the entry from the first load still covers the release. Any result but
// RESOURCE_LOAD_OK counts as failure.
bool GraphKit::Reload( const GraphBuilder &graph, const char *pszName, std::string *pError )
{
	m_pServices->m_Root.Write( pszName, PackedResource( graph.DocumentText() ) );
	return m_pServices->m_Resources.ReloadResource( pszName, pError ) == RESOURCE_LOAD_OK;
}

void GraphKit::WriteResource( const GraphBuilder &graph, const char *pszName ) { WriteResourceText( graph.DocumentText(), pszName ); }

void GraphKit::WriteResourceText( const std::string &document, const char *pszName )
{
	m_pServices->m_Root.Write( pszName, PackedResource( document ) );
}

int GraphKit::ReloadChangedResources( int *pnFailed ) { return m_pServices->m_Resources.ReloadChangedResources( pnFailed ); }

const CZeltoGraphDef *GraphKit::Load( const GraphBuilder &graph, const char *pszName )
{
	std::string error;
	// Must exist before the load so that its text can go into the failure message, beside the
	// error and the document.
	testkit::LogCapture log;
	ResourceBinding_t *pBinding = LoadResource( graph, pszName, &error );
	EXPECT_NE( pBinding, nullptr ) << error << "\n" << log.AllText() << "\n" << graph.DocumentText();
	return pBinding ? static_cast<const CZeltoGraphDef *>( pBinding->m_pData ) : nullptr;
}

} // namespace graphkit
