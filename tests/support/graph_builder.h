// Graphs stated in a few lines of C++ and loaded the way a resource is: the builder writes the definition's
// document, and the kit packs it into a graph resource and loads it through the resource service, the type manager,
// the domain loader and the post-load pass, so tests run real, laid-out and specialised definitions.
//
//   graphkit::GraphBuilder graph;
//   graphkit::ChunkBuilder &chunk = graph.AddChunk();
//   const int n = chunk.AddRegister( "ZVAL_INT", "n" );
//   chunk.Add( Code::GET_CONST ).R0( n ).Const( graph.AddConstant( "ZVAL_INT", Int( 5 ) ) );
//   chunk.Add( Code::RETURN_VALUE ).R0( n ).Node( 3 );
//   graphkit::GraphKit kit;
//   const CZeltoGraphDef *pDef = kit.Load( graph );
//
// Values (constants, variable defaults, register maps, cells) are document values: Int( 5 ), Double( 2.5 ),
// Text( "x" ), Table( { { "a", Int( 0 ) } } ) and so on (graphdef_documents.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graphdef/graphdef_documents.h"
#include "testkit.h"
#include "zelto_system/graphdef/instruction_table.h"

class CZeltoGraphDef;
class CZeltoSystem;
struct ResourceBinding_t;

namespace graphkit
{

using Code = ZeltoInstructionCode_t;
using graphdef_testing::Array;
using graphdef_testing::Bool;
using graphdef_testing::Doc;
using graphdef_testing::Double;
using graphdef_testing::Int;
using graphdef_testing::Null;
using graphdef_testing::Table;
using graphdef_testing::Text;

// One instruction: its code, the operands it uses, and the editor nodes of its debug record.
struct InstructionSpec
{
	Code m_nCode = Code::NOP;
	int m_nReg0 = -1, m_nReg1 = -1, m_nReg2 = -1;
	int m_nChunk = -1, m_nDestInstruction = 0, m_nCallInfo = -1, m_nConst = -1, m_nVar = -1, m_nInvoke = -1;
	int m_nDomainValue = -1, m_nBlackboardReference = -1;
	int m_nFlowNodeID = -1, m_nValueNodeID = -1; // both -1: no debug record of its own (see ChunkBuilder)
};

class ChunkBuilder;

// Sets the operands of the instruction just added: chunk.Add( Code::JUMP ).Dest( 0 ).Node( 4 ).
class InstructionRef
{
public:
	InstructionRef( ChunkBuilder &chunk, int i ) : m_Chunk( chunk ), m_nIndex( i ) {}
	InstructionRef &R0( int r );
	InstructionRef &R1( int r );
	InstructionRef &R2( int r );
	InstructionRef &Chunk( int c );
	InstructionRef &Dest( int i );
	InstructionRef &CallInfo( int i );
	InstructionRef &Const( int i );
	InstructionRef &Var( int i );
	InstructionRef &Invoke( int i );
	InstructionRef &DomainValue( int i );
	InstructionRef &BlackboardReference( int i );
	// The debug record: the flow node (and value node) the instruction was made for.
	InstructionRef &Node( int nFlowNodeID, int nValueNodeID = -1 );
	int Index() const { return m_nIndex; }

private:
	InstructionSpec &Spec();
	ChunkBuilder &m_Chunk;
	int m_nIndex;
};

class ChunkBuilder
{
public:
	// A register of the type (its text form, "ZVAL_INT"); its number.
	int AddRegister( const char *pszType, const char *pszName = "" );
	// The instructions that write register r and read it last (-1 and -1, as registers start: written at chunk start,
	// never read).
	void SetRegisterUse( int r, int nWrittenBy, int nLastReadBy );
	// An instruction at the end of the chunk.
	InstructionRef Add( Code nCode );
	int InstructionCount() const { return int( m_Instructions.size() ); }

	// Debug records run from the first instruction to the last one that names a node; instructions after it have
	// none, those before it without a node get a record of two -1s.
	Doc Document() const;

private:
	friend class InstructionRef;
	struct Register
	{
		std::string m_Type, m_Name;
		int m_nWrittenBy = -1, m_nLastReadBy = -1;
	};
	std::vector<Register> m_Registers;
	std::vector<InstructionSpec> m_Instructions;
};

class GraphBuilder
{
public:
	explicit GraphBuilder( const char *pszDomain = "TestDomain" ) : m_Domain( pszDomain ) {}

	// A new chunk; its index is the number of chunks before it.
	ChunkBuilder &AddChunk();
	ChunkBuilder &Chunk( int c ) { return *m_Chunks[ size_t( c ) ]; }
	int ChunkCount() const { return int( m_Chunks.size() ); }
	int AddConstant( const char *pszType, const Doc &value );
	int AddVariable( const char *pszName, const char *pszType, const Doc &defaultValue, int nEditorNodeID = -1 );
	// Sets (or adds) a member of variable v's record: SetVariableMember( v, "m_bIsObservable", Bool( true ) ).
	void SetVariableMember( int v, const char *pszMember, const Doc &value );
	// A reference to the variable of editor node nNodeID (named pszNodeName, when given) in the blackboard resource
	// (the empty name: this graph).
	int AddBlackboardReference( const char *pszResourceName, int nNodeID, const char *pszNodeName = nullptr );
	// A domain value of a kind ("ENTITY_NAME", "PANEL_ID") and name, whose value has the type.
	int AddDomainValue( const char *pszRequiredType, const char *pszKind = "ENTITY_NAME", const char *pszName = "" );
	// A call info for the ZELTO_CALL_SYNC at (nSrcChunk, nSrcInstruction) to the method of node nCallMethodID;
	// registerMap is a Table of m_Inparams and m_Outparams (Null for a call that passes nothing).
	int AddCallInfo( int nEditorNodeID, int nCallMethodID, int nSrcChunk, int nSrcInstruction, const Doc &registerMap = Null() );
	int AddInvokeBinding( const char *pszFuncName, int nCellIndex, int nSrcChunk, int nSrcInstruction, const Doc &registerMap = Null() );
	// A cell: its table, "_class" first.
	int AddCell( const Doc &cell );
	// A member of the definition's table the builder has no helper for (m_PublicOutputs), after the others.
	void SetMember( const char *pszMember, const Doc &value );

	// The definition's document (a table) and its text form with the graph header.
	Doc Document() const;
	std::string DocumentText() const;

private:
	std::string m_Domain;
	std::vector<std::unique_ptr<ChunkBuilder>> m_Chunks;
	std::vector<Doc> m_Constants, m_Vars, m_CallInfos, m_InvokeBindings, m_Cells, m_BlackboardReferences, m_DomainValues;
	std::vector<std::pair<std::string, Doc>> m_ExtraMembers;
};

// The module as a host starts it for loading graphs: the system initialised with a resource service over a fresh
// folder and the schema data installed. Definitions of domains no loader knows load through the module's loader.
// Every graph loaded through the kit is released with it.
class GraphKit
{
public:
	GraphKit();
	~GraphKit();
	GraphKit( const GraphKit & ) = delete;
	GraphKit &operator=( const GraphKit & ) = delete;

	// Packs the graph as a resource under the name (a fresh one when null) and loads it; the binding, or null with
	// the load's reason in *pError.
	ResourceBinding_t *LoadResource( const GraphBuilder &graph, const char *pszName = nullptr, std::string *pError = nullptr );
	// A definition document's text (with its header) packed and loaded the same way.
	ResourceBinding_t *LoadDocumentText( const std::string &document, const char *pszName = nullptr, std::string *pError = nullptr );
	// The same, answering the loaded definition (a failed load fails the test).
	const CZeltoGraphDef *Load( const GraphBuilder &graph, const char *pszName = nullptr );
	// Writes the graph over the file of a resource loaded under that name and reloads it in place; false (the reason
	// in *pError) when the reload failed.
	bool Reload( const GraphBuilder &graph, const char *pszName, std::string *pError = nullptr );
	// Writes the graph over the file of a resource without reloading it (an edit on disk).
	void WriteResource( const GraphBuilder &graph, const char *pszName );
	void WriteResourceText( const std::string &document, const char *pszName );
	// The resource service's reload of every resource whose file changed: the reloads tried (failed ones in
	// *pnFailed).
	int ReloadChangedResources( int *pnFailed = nullptr );

	CZeltoSystem *System() const { return m_pSystem; }

private:
	struct Services;
	CZeltoSystem *m_pSystem = nullptr;
	std::unique_ptr<Services> m_pServices;
	std::vector<ResourceBinding_t *> m_Loaded;
	int m_nNextName = 0;
};

} // namespace graphkit
