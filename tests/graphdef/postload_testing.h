// Definitions built in code for the post-load tests: chunks with typed registers, instructions, variables, constants
// and domain values, and the pass run through a fresh load context.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/documents/ov3_transfer.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/graphdef/graphdef_postload.h"
#include "zelto_system/values/transfer_interfaces.h"

namespace postload_testing
{

using Code = ZeltoInstructionCode_t;

// A full type from its text form ("ZVAL_INT", "ZVAL_ARRAY:ZVAL_FLOAT").
inline CZeltoValueFullType Type( const char *pText )
{
	CZeltoValueFullType type;
	EXPECT_TRUE( type.ParseFromText( pText ) ) << pText;
	return type;
}
inline CZeltoValueFullType Type( ZeltoValueType_t nType ) { return CZeltoValueFullType( nType ); }

inline const char *CodeName( Code nCode )
{
	const char *pszName = ZeltoInstructionCodeName( nCode );
	return pszName ? pszName : "<no name>";
}

class CDefinition
{
public:
	// A new chunk whose registers 0, 1, ... have these types; its index.
	int AddChunk( const std::vector<CZeltoValueFullType> &registers )
	{
		CZelto_Chunk *pChunk = new CZelto_Chunk;
		for ( size_t i = 0; i < registers.size(); ++i )
		{
			CZelto_RegisterInfo &reg = pChunk->m_Registers[ pChunk->m_Registers.AddToTail() ];
			reg.m_nReg = int16_t( i );
			reg.m_Type.CopyFrom( registers[ i ] );
		}
		return m_Def.m_Chunks.AddToTail( pChunk );
	}
	CZelto_Chunk &Chunk( int c ) { return *m_Def.m_Chunks[ c ]; }

	// Appends an instruction to chunk c; its index in the chunk.
	int Add( int c, Code nCode, int nReg0 = -1, int nReg1 = -1, int nReg2 = -1 )
	{
		ZGDInstruction_t instruction;
		instruction.m_nCode = nCode;
		instruction.m_nReg0 = int16_t( nReg0 );
		instruction.m_nReg1 = int16_t( nReg1 );
		instruction.m_nReg2 = int16_t( nReg2 );
		return Chunk( c ).m_Instructions.AddToTail( instruction );
	}
	ZGDInstruction_t &Instruction( int c, int i ) { return Chunk( c ).m_Instructions[ i ]; }

	int AddVar( const CZeltoValueFullType &type, bool bObservable = false )
	{
		int i = m_Def.m_Vars.AddMultipleToTail( 1 );
		m_Def.m_Vars[ i ].m_Type.CopyFrom( type );
		m_Def.m_Vars[ i ].m_bIsObservable = bObservable;
		return i;
	}
	// A constant whose document value is left null (the value reads as the type's default) for the caller to set.
	int AddConstant( const CZeltoValueFullType &type )
	{
		int i = m_Def.m_Constants.AddMultipleToTail( 1 );
		m_Def.m_Constants[ i ].m_Type.CopyFrom( type );
		return i;
	}
	int AddDomainValue( const CZeltoValueFullType &type )
	{
		int i = m_Def.m_DomainValues.AddMultipleToTail( 1 );
		m_Def.m_DomainValues[ i ].m_RequiredRuntimeType.CopyFrom( type );
		return i;
	}
	int AddBlackboardReference() { return m_Def.m_BlackboardReferences.AddMultipleToTail( 1 ); }
	// A call info made for instruction nSrcInstruction of chunk nSrcChunk (a call info always has a calling instruction).
	int AddCallInfo( int32_t nSrcChunk = 0, int32_t nSrcInstruction = 0 )
	{
		CZelto_CallInfo *pCallInfo = new CZelto_CallInfo;
		pCallInfo->m_nSrcChunk = nSrcChunk;
		pCallInfo->m_nSrcInstruction = nSrcInstruction;
		return m_Def.m_CallInfos.AddToTail( pCallInfo );
	}
	int AddInvokeBinding( const char *pszFuncName )
	{
		CZelto_InvokeBinding *pBinding = new CZelto_InvokeBinding;
		pBinding->m_FuncName.SetText( pszFuncName );
		return m_Def.m_InvokeBindings.AddToTail( pBinding );
	}

	// Runs the pass through a fresh load context carrying the no-operation load interfaces, as a definition's load
	// does; the context's error text ("" when nothing was reported). m_bOk: whether the context stayed ok.
	std::string PostLoad()
	{
		COV3TransferLoadContext context;
		CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
		m_Def.PostLoad( context );
		m_bOk = context.IsOk();
		return context.GetErrorString();
	}

	bool m_bOk = true;

	CZeltoGraphDef m_Def;
};

} // namespace postload_testing
