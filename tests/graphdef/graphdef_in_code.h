// Definitions built in code for the query and dump tests: the module started with its schema data installed, and
// small builders that fill a definition's records, chunks and cells directly (the records own what they are given,
// and the definition destroys it all).
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/schema_service.h"
#include "graphdef_documents.h"
#include "module_schema.h"
#include "testkit.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"

namespace graphdef_testing
{

// The module started and its schema data installed in the process's service (cells need their class bindings).
class DefinitionTest : public ::testing::Test
{
protected:
	CSchemaService &m_Service = testkit::ModuleSchema();
};

inline CZeltoValueFullType TypeOf( const char *pText )
{
	CZeltoValueFullType type;
	EXPECT_TRUE( type.ParseFromText( pText ) ) << pText;
	return type;
}

// A cell of the class, made through its class callback and appended to the definition's cells.
template <typename T> T *AddCell( CZeltoGraphDef &def, const SchemaClassInfo_t &description, int32_t nEditorNodeID )
{
	T *pCell = reinterpret_cast<T *>( description.m_pfnCallback( SCHEMA_CLASS_OP_NEW, nullptr ) );
	pCell->m_nEditorNodeID = nEditorNodeID;
	def.m_Cells.AddToTail( pCell );
	return pCell;
}

inline CZelto_Chunk *AddChunk( CZeltoGraphDef &def )
{
	auto *pChunk = reinterpret_cast<CZelto_Chunk *>( g_SchemaClass_CZelto_Chunk.m_pfnCallback( SCHEMA_CLASS_OP_NEW, nullptr ) );
	def.m_Chunks.AddToTail( pChunk );
	return pChunk;
}

inline CZelto_RegisterInfo &AddRegister( CZelto_Chunk &chunk, const char *pType, const char *pOrigin, int32_t nWrittenBy = -1,
	int32_t nLastRead = -1 )
{
	const int i = chunk.m_Registers.AddToTail();
	CZelto_RegisterInfo &reg = chunk.m_Registers[ i ];
	reg.m_nReg = int16_t( i );
	reg.m_Type = TypeOf( pType );
	reg.m_OriginName.Set( pOrigin );
	reg.m_nWrittenByInstruction = nWrittenBy;
	reg.m_nLastReadByInstruction = nLastRead;
	return reg;
}

// An instruction with its debug record (unless bWithDebug is false).
inline ZGDInstruction_t &AddInstruction( CZelto_Chunk &chunk, ZeltoInstructionCode_t nCode, int32_t nFlowNodeID = -1,
	int32_t nValueNodeID = -1, bool bWithDebug = true )
{
	ZGDInstruction_t &instruction = chunk.m_Instructions[ chunk.m_Instructions.AddToTail() ];
	instruction.m_nCode = nCode;
	if ( bWithDebug )
	{
		CZelto_InstructionDebug &debug = chunk.m_InstructionDebugInfos[ chunk.m_InstructionDebugInfos.AddToTail() ];
		debug.m_nFlowNodeID = nFlowNodeID;
		debug.m_nValueNodeID = nValueNodeID;
	}
	return instruction;
}

inline CZelto_Variable &AddVar( CZeltoGraphDef &def, const char *pName, const char *pType, int32_t nEditorNodeID = -1 )
{
	CZelto_Variable &var = def.m_Vars[ def.m_Vars.AddToTail() ];
	var.m_Name.SetText( pName );
	var.m_Type = TypeOf( pType );
	var.m_nEditorNodeID = nEditorNodeID;
	return var;
}

inline CZelto_PublicOutput &AddPublicOutput( CZeltoGraphDef &def, const char *pName, const char *pDescription = nullptr )
{
	CZelto_PublicOutput &output = def.m_PublicOutputs[ def.m_PublicOutputs.AddToTail() ];
	output.m_Name.SetText( pName );
	if ( pDescription )
		output.m_Description = pDescription;
	return output;
}

inline CZelto_BlackboardReference &AddBlackboardReference( CZeltoGraphDef &def, const char *pResource, const char *pNodeName = nullptr,
	int32_t nNodeID = -1 )
{
	CZelto_BlackboardReference &reference = def.m_BlackboardReferences[ def.m_BlackboardReferences.AddToTail() ];
	reference.m_BlackboardResource.SetText( pResource );
	reference.m_NodeName = _MakeGlobalSymbol( pNodeName );
	reference.m_nNodeID = nNodeID;
	return reference;
}

inline CZelto_DomainValue &AddDomainValue( CZeltoGraphDef &def, ZeltoDomainValueType_t nType, const char *pName, const char *pType )
{
	CZelto_DomainValue &value = def.m_DomainValues[ def.m_DomainValues.AddToTail() ];
	value.m_nType = nType;
	value.m_Value = _MakeGlobalSymbolCaseSensitive( pName );
	value.m_RequiredRuntimeType = TypeOf( pType );
	return value;
}

inline CZelto_OutputConnection *AddOutputConnection( CZeltoGraphDef &def, const char *pSource, const char *pTarget, const char *pInput,
	const char *pParam )
{
	auto *pConnection = new CZelto_OutputConnection;
	pConnection->m_SourceOutput.SetText( pSource );
	pConnection->m_TargetEntity.SetText( pTarget );
	pConnection->m_TargetInput.SetText( pInput );
	pConnection->m_Param.SetText( pParam );
	def.m_OutputConnections.AddToTail( pConnection );
	return pConnection;
}

inline CZelto_CallInfo *AddCallInfo( CZeltoGraphDef &def, const char *pPort, int32_t nEditorNodeID, int32_t nSrcChunk, int32_t nSrcInstruction )
{
	auto *pCallInfo = new CZelto_CallInfo;
	pCallInfo->m_PortName.SetText( pPort );
	pCallInfo->m_nEditorNodeID = nEditorNodeID;
	pCallInfo->m_nSrcChunk = nSrcChunk;
	pCallInfo->m_nSrcInstruction = nSrcInstruction;
	def.m_CallInfos.AddToTail( pCallInfo );
	return pCallInfo;
}

inline CZelto_InvokeBinding *AddInvokeBinding( CZeltoGraphDef &def, const char *pFunction, int32_t nCell )
{
	auto *pBinding = new CZelto_InvokeBinding;
	pBinding->m_FuncName.SetText( pFunction );
	pBinding->m_nCellIndex = nCell;
	def.m_InvokeBindings.AddToTail( pBinding );
	return pBinding;
}

// What the definition's dump printed, split into lines (the text after the last line break, when there is any, is
// the last element).
inline std::vector<std::string> DumpLines( const IZeltoGraphDef &def )
{
	testkit::LogCapture capture;
	def.DebugPrint();
	const std::string text = capture.ChannelText( "General" );
	std::vector<std::string> lines;
	size_t nStart = 0;
	for ( size_t nEnd; ( nEnd = text.find( '\n', nStart ) ) != std::string::npos; nStart = nEnd + 1 )
		lines.push_back( text.substr( nStart, nEnd - nStart ) );
	if ( nStart < text.size() )
		lines.push_back( text.substr( nStart ) );
	return lines;
}

} // namespace graphdef_testing
