// Chunks and the records inside them (instructions, register records, debug records) to and from documents.
//
// Document forms, members in field order:
//   chunk        {m_Instructions: [...], m_Registers: [...], m_InstructionDebugInfos: [...]}
//   instruction  {m_nCode: name (or decimal text), m_nVar ... m_nBlackboardReferenceIdx: int32}
//   register     {m_nReg: int32, m_Type: full-type text, m_OriginName: text, m_nWrittenByInstruction,
//                 m_nLastReadByInstruction: int32}
//   debug record {m_nFlowNodeID, m_nValueNodeID: int32, m_SequencePointName: text}
// Loading checks no index against anything: that is the post-load pass's business.
#include "zelto_system/graphdef/chunk.h"
#include "zelto_system/graphdef/instruction_code_transfer.h"
#include "zelto_system/graphdef/record_transfer.h"

namespace
{

constexpr COV3MemberName kInstructions = OV3_MEMBER_NAME( "m_Instructions" );
constexpr COV3MemberName kRegisters = OV3_MEMBER_NAME( "m_Registers" );
constexpr COV3MemberName kInstructionDebugInfos = OV3_MEMBER_NAME( "m_InstructionDebugInfos" );

constexpr COV3MemberName kCode = OV3_MEMBER_NAME( "m_nCode" );
constexpr COV3MemberName kVar = OV3_MEMBER_NAME( "m_nVar" );
constexpr COV3MemberName kReg0 = OV3_MEMBER_NAME( "m_nReg0" );
constexpr COV3MemberName kReg1 = OV3_MEMBER_NAME( "m_nReg1" );
constexpr COV3MemberName kReg2 = OV3_MEMBER_NAME( "m_nReg2" );
constexpr COV3MemberName kInvokeBindingIndex = OV3_MEMBER_NAME( "m_nInvokeBindingIndex" );
constexpr COV3MemberName kChunk = OV3_MEMBER_NAME( "m_nChunk" );
constexpr COV3MemberName kDestInstruction = OV3_MEMBER_NAME( "m_nDestInstruction" );
constexpr COV3MemberName kCallInfoIndex = OV3_MEMBER_NAME( "m_nCallInfoIndex" );
constexpr COV3MemberName kConstIdx = OV3_MEMBER_NAME( "m_nConstIdx" );
constexpr COV3MemberName kDomainValueIdx = OV3_MEMBER_NAME( "m_nDomainValueIdx" );
constexpr COV3MemberName kBlackboardReferenceIdx = OV3_MEMBER_NAME( "m_nBlackboardReferenceIdx" );

constexpr COV3MemberName kReg = OV3_MEMBER_NAME( "m_nReg" );
constexpr COV3MemberName kType = OV3_MEMBER_NAME( "m_Type" );
constexpr COV3MemberName kOriginName = OV3_MEMBER_NAME( "m_OriginName" );
constexpr COV3MemberName kWrittenByInstruction = OV3_MEMBER_NAME( "m_nWrittenByInstruction" );
constexpr COV3MemberName kLastReadByInstruction = OV3_MEMBER_NAME( "m_nLastReadByInstruction" );

constexpr COV3MemberName kFlowNodeID = OV3_MEMBER_NAME( "m_nFlowNodeID" );
constexpr COV3MemberName kValueNodeID = OV3_MEMBER_NAME( "m_nValueNodeID" );
constexpr COV3MemberName kSequencePointName = OV3_MEMBER_NAME( "m_SequencePointName" );

// ---- Records of one element each ----

void LoadInstruction( COV3TransferLoadContext &context, ZGDInstruction_t &instruction )
{
	const ZeltoRecordDefaults_t &defaults = ZeltoRecordDefaultsFor( context, &ZGDInstruction_t::GetOV3ClassDefaults );
	uint32_t nHint = 0;
	ZeltoRecordLoadMember( context, kCode, nHint, defaults,
		[ & ]( const Orvane3 &node ) { instruction.m_nCode = ZeltoInstructionCodeFromNode( node, &context ); } );
	ZeltoRecordLoadInt32( context, kVar, nHint, instruction.m_nVar.m_Value, defaults );
	ZeltoRecordLoadInt16( context, kReg0, nHint, instruction.m_nReg0.m_Value, defaults );
	ZeltoRecordLoadInt16( context, kReg1, nHint, instruction.m_nReg1.m_Value, defaults );
	ZeltoRecordLoadInt16( context, kReg2, nHint, instruction.m_nReg2.m_Value, defaults );
	ZeltoRecordLoadInt32( context, kInvokeBindingIndex, nHint, instruction.m_nInvokeBindingIndex.m_Value, defaults );
	ZeltoRecordLoadInt32( context, kChunk, nHint, instruction.m_nChunk.m_Value, defaults );
	ZeltoRecordLoadInt32( context, kDestInstruction, nHint, instruction.m_nDestInstruction, defaults );
	ZeltoRecordLoadInt32( context, kCallInfoIndex, nHint, instruction.m_nCallInfoIndex.m_Value, defaults );
	ZeltoRecordLoadInt16( context, kConstIdx, nHint, instruction.m_nConstIdx.m_Value, defaults );
	ZeltoRecordLoadInt16( context, kDomainValueIdx, nHint, instruction.m_nDomainValueIdx.m_Value, defaults );
	ZeltoRecordLoadInt16( context, kBlackboardReferenceIdx, nHint, instruction.m_nBlackboardReferenceIdx.m_Value, defaults );
}

void LoadRegister( COV3TransferLoadContext &context, CZelto_RegisterInfo &reg )
{
	const ZeltoRecordDefaults_t &defaults = ZeltoRecordDefaultsFor( context, &CZelto_RegisterInfo::GetOV3ClassDefaults );
	uint32_t nHint = 0;
	ZeltoRecordLoadInt16( context, kReg, nHint, reg.m_nReg.m_Value, defaults );
	ZeltoRecordLoadFullType( context, kType, nHint, reg.m_Type, defaults );
	ZeltoRecordLoadMember( context, kOriginName, nHint, defaults, [ & ]( const Orvane3 &node ) { reg.m_OriginName.Set( node.GetString() ); } );
	ZeltoRecordLoadInt32( context, kWrittenByInstruction, nHint, reg.m_nWrittenByInstruction, defaults );
	ZeltoRecordLoadInt32( context, kLastReadByInstruction, nHint, reg.m_nLastReadByInstruction, defaults );
}

void LoadDebugRecord( COV3TransferLoadContext &context, CZelto_InstructionDebug &debug )
{
	const ZeltoRecordDefaults_t &defaults = ZeltoRecordDefaultsFor( context, &CZelto_InstructionDebug::GetOV3ClassDefaults );
	uint32_t nHint = 0;
	ZeltoRecordLoadInt32( context, kFlowNodeID, nHint, debug.m_nFlowNodeID.m_Value, defaults );
	ZeltoRecordLoadInt32( context, kValueNodeID, nHint, debug.m_nValueNodeID.m_Value, defaults );
	ZeltoRecordLoadSymbolCaseInsensitive( context, kSequencePointName, nHint, debug.m_SequencePointName, defaults );
}

// ---- Record vectors ----

// Bytes a loader taking storage from a scratch pool needs for the records; instruction blocks are rounded to 16.
template <typename T> uint64_t ScratchBytes( int nCount )
{
	const uint64_t nBytes = uint64_t( nCount ) * sizeof( T );
	return std::is_same_v<T, ZGDInstruction_t> ? ( nBytes + 15 ) & ~uint64_t( 15 ) : nBytes;
}

template <typename T>
void SaveVector( COV3TransferSaveContext &context, const COV3MemberName &name, const CUtlLeanVector<T> &vector )
{
	if ( !ZeltoRecordSaveAllows( context ) || ( ZeltoRecordSaveSkipsEmpty( context ) && vector.IsEmpty() ) )
		return;
	Orvane3 *pMember = ZeltoRecordAddMember( context, name );
	const int nCount = vector.Count();
	context.AddScratchBytes( ScratchBytes<T>( nCount ) );
	pMember->SetArrayCount( nCount );
	for ( int i = 0; i < nCount; ++i )
	{
		Orvane3 *pElement = pMember->GetArrayElement( i );
		pElement->MakeEmptyTable();
		ZeltoRecordSaveNested( context, pElement, [ & ] { vector[ i ].SaveToOV3( context ); } );
	}
}

template <typename T, typename LoadRecordFn>
void LoadVector( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, const ZeltoRecordDefaults_t &defaults,
	CUtlLeanVector<T> &vector, LoadRecordFn loadRecord )
{
	Orvane3 *pMember = ZeltoRecordFindMember( context, name, nHint );
	const Orvane3 *pNode = pMember;
	if ( pMember )
		context.PushMemberName( name );
	else if ( context.KeepsAbsentMembers() )
		return;
	else
	{
		pNode = ZeltoFindRecordDefault( defaults, name );
		if ( !pNode )
			pNode = &Orvane3::GlobalNull;
	}

	// A member that is not an array gives an empty vector.
	const int nCount = pNode->IsArray() ? pNode->GetArrayCount() : 0;
	ZeltoSizeLoadedVector( context, vector, nCount );
	// Reading elements normalises a packed array of the document being read.
	Orvane3 *pArray = const_cast<Orvane3 *>( pNode );
	for ( int i = 0; i < nCount && i < pArray->GetArrayCount(); ++i )
	{
		context.PushArrayIndex( i );
		if ( const Orvane3 *pElement = pArray->GetArrayElement( i ) )
			ZeltoRecordLoadNested( context, *pElement, [ & ] { loadRecord( context, vector[ i ] ); } );
		context.PopPath();
	}
	if ( pMember )
		context.PopPath();
}

} // namespace

// ---- Savers ----

void ZGDInstruction_t::SaveToOV3( COV3TransferSaveContext &context ) const
{
	if ( ZeltoRecordSaveAllows( context ) )
	{
		char szCode[ ZELTO_INSTRUCTION_CODE_TEXT_SIZE ];
		ZeltoRecordAddText( context, kCode, ZeltoInstructionCodeToText( m_nCode, szCode ) );
	}
	const struct
	{
		const COV3MemberName &m_Name;
		int32_t m_nValue;
	} members[] = {
		{ kVar, m_nVar },
		{ kReg0, m_nReg0 },
		{ kReg1, m_nReg1 },
		{ kReg2, m_nReg2 },
		{ kInvokeBindingIndex, m_nInvokeBindingIndex },
		{ kChunk, m_nChunk },
		{ kDestInstruction, m_nDestInstruction },
		{ kCallInfoIndex, m_nCallInfoIndex },
		{ kConstIdx, m_nConstIdx },
		{ kDomainValueIdx, m_nDomainValueIdx },
		{ kBlackboardReferenceIdx, m_nBlackboardReferenceIdx },
	};
	for ( const auto &member : members )
	{
		if ( ZeltoRecordSaveAllows( context ) )
			ZeltoRecordAddInt32( context, member.m_Name, member.m_nValue );
	}
}

void CZelto_RegisterInfo::SaveToOV3( COV3TransferSaveContext &context ) const
{
	if ( ZeltoRecordSaveAllows( context ) )
		ZeltoRecordAddInt32( context, kReg, m_nReg );
	if ( ZeltoRecordSaveAllows( context ) )
		ZeltoRecordAddFullType( context, kType, m_Type );
	if ( ZeltoRecordSaveAllows( context ) && !( ZeltoRecordSaveSkipsEmpty( context ) && m_OriginName.m_nToken == 0 ) )
		ZeltoRecordAddText( context, kOriginName, m_OriginName.Get() );
	if ( ZeltoRecordSaveAllows( context ) )
		ZeltoRecordAddInt32( context, kWrittenByInstruction, m_nWrittenByInstruction );
	if ( ZeltoRecordSaveAllows( context ) )
		ZeltoRecordAddInt32( context, kLastReadByInstruction, m_nLastReadByInstruction );
}

void CZelto_InstructionDebug::SaveToOV3( COV3TransferSaveContext &context ) const
{
	if ( ZeltoRecordSaveAllows( context ) )
		ZeltoRecordAddInt32( context, kFlowNodeID, m_nFlowNodeID );
	if ( ZeltoRecordSaveAllows( context ) )
		ZeltoRecordAddInt32( context, kValueNodeID, m_nValueNodeID );
	if ( ZeltoRecordSaveAllows( context ) && !( ZeltoRecordSaveSkipsEmpty( context ) && m_SequencePointName.IsNull() ) )
		ZeltoRecordAddText( context, kSequencePointName, m_SequencePointName.String() );
}

void CZelto_Chunk::SaveToOV3( COV3TransferSaveContext &context ) const
{
	SaveVector( context, kInstructions, m_Instructions );
	SaveVector( context, kRegisters, m_Registers );
	SaveVector( context, kInstructionDebugInfos, m_InstructionDebugInfos );
}

// ---- Loader ----

void CZelto_Chunk::LoadFromOV3( COV3TransferLoadContext &context )
{
	const ZeltoRecordDefaults_t &defaults = ZeltoRecordDefaultsFor( context, &CZelto_Chunk::GetOV3ClassDefaults );
	uint32_t nHint = 0;
	LoadVector( context, kInstructions, nHint, defaults, m_Instructions, &LoadInstruction );
	LoadVector( context, kRegisters, nHint, defaults, m_Registers, &LoadRegister );
	LoadVector( context, kInstructionDebugInfos, nHint, defaults, m_InstructionDebugInfos, &LoadDebugRecord );
}

// ---- Class defaults ----

ZELTO_RECORD_CLASS_DEFAULTS( ZGDInstruction_t )
ZELTO_RECORD_CLASS_DEFAULTS( CZelto_RegisterInfo )
ZELTO_RECORD_CLASS_DEFAULTS( CZelto_InstructionDebug )
ZELTO_RECORD_CLASS_DEFAULTS( CZelto_Chunk )
