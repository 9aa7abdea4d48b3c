// Chunks and the records inside them (instructions, register records, debug records) to and from documents.
//
// Document forms, members in field order:
//   chunk        {m_Instructions: [...], m_Registers: [...], m_InstructionDebugInfos: [...]}
//   instruction  {m_nCode: name (or decimal text), m_nVar ... m_nBlackboardReferenceIdx: int32}
//   register     {m_nReg: int32, m_Type: full-type text, m_OriginName: text, m_nWrittenByInstruction,
//                 m_nLastReadByInstruction: int32}
//   debug record {m_nFlowNodeID, m_nValueNodeID: int32, m_SequencePointName: text}
// Loading checks one index: a register record must name its own position. Every other index is the post-load
// pass's business.
#include "zelto_system/graphdef/chunk.h"
#include "zelto_system/graphdef/instruction_code_transfer.h"
#include "zelto_system/graphdef/record_transfer.h"

#include <type_traits>

namespace
{

// The save and load functions below share these constants, so both sides agree on each spelling.
// The texts are part of the document form: after a rename, a document written earlier no longer
// has the member under the name looked up.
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

void LoadInstruction( ZGDInstruction_t &instruction, COV3TransferLoadContext &context )
{
	// The loader gets the defaults of the instruction record itself, not those of the enclosing
	// chunk, because every member looked up here belongs to one element's table.
	COV3RecordLoader load( context, ZGDInstruction_t::GetOV3ClassDefaults() );
	// The code is stored as text, so it cannot go through an integer converter. The lambda only
	// adapts the call: Member hands over context, node and destination, while
	// ZeltoInstructionCodeFromNode takes the node first and returns the value.
	load.Member( kCode, instruction.m_nCode, []( COV3TransferLoadContext &ctx, const Orvane3 &node, ZeltoInstructionCode_t &nCode ) {
		nCode = ZeltoInstructionCodeFromNode( node, &ctx );
	} );
	load.Int32( kVar, instruction.m_nVar.m_Value );
	// The saver writes the register numbers and the constant, domain value and blackboard
	// reference indices as Int32, but they come back through the 16-bit converter, unlike m_nVar
	// or m_nChunk. Keep the converter in step with the member's type when one of them changes.
	load.Member( kReg0, instruction.m_nReg0.m_Value, &ZeltoConvertInt16 );
	load.Member( kReg1, instruction.m_nReg1.m_Value, &ZeltoConvertInt16 );
	load.Member( kReg2, instruction.m_nReg2.m_Value, &ZeltoConvertInt16 );
	load.Int32( kInvokeBindingIndex, instruction.m_nInvokeBindingIndex.m_Value );
	load.Int32( kChunk, instruction.m_nChunk.m_Value );
	load.Int32( kDestInstruction, instruction.m_nDestInstruction );
	load.Int32( kCallInfoIndex, instruction.m_nCallInfoIndex.m_Value );
	load.Member( kConstIdx, instruction.m_nConstIdx.m_Value, &ZeltoConvertInt16 );
	load.Member( kDomainValueIdx, instruction.m_nDomainValueIdx.m_Value, &ZeltoConvertInt16 );
	load.Member( kBlackboardReferenceIdx, instruction.m_nBlackboardReferenceIdx.m_Value, &ZeltoConvertInt16 );
}

void LoadRegister( CZelto_RegisterInfo &reg, COV3TransferLoadContext &context )
{
	COV3RecordLoader load( context, CZelto_RegisterInfo::GetOV3ClassDefaults() );
	// The number is taken as the document gives it. This function does not know which element it
	// is filling, so the comparison with the position waits until CZelto_Chunk::LoadFromOV3 has
	// the whole vector.
	load.Member( kReg, reg.m_nReg.m_Value, &ZeltoConvertInt16 );
	load.Member( kType, reg.m_Type, &ZeltoConvertFullType );
	load.Member( kOriginName, reg.m_OriginName,
		[]( COV3TransferLoadContext &, const Orvane3 &node, COV3MemberNameWithStorage &name ) { name.Set( node.GetString() ); } );
	load.Int32( kWrittenByInstruction, reg.m_nWrittenByInstruction );
	load.Int32( kLastReadByInstruction, reg.m_nLastReadByInstruction );
}

void LoadDebugRecord( CZelto_InstructionDebug &debug, COV3TransferLoadContext &context )
{
	COV3RecordLoader load( context, CZelto_InstructionDebug::GetOV3ClassDefaults() );
	load.Int32( kFlowNodeID, debug.m_nFlowNodeID.m_Value );
	load.Int32( kValueNodeID, debug.m_nValueNodeID.m_Value );
	// The saver stores the symbol as its text, and this converter makes a symbol of that text
	// again, ignoring case.
	load.Member( kSequencePointName, debug.m_SequencePointName, &ZeltoConvertSymbolCaseInsensitive );
}

// ---- Record vectors ----

// Bytes a loader taking storage from a scratch pool needs for the records; instruction blocks are rounded to 16.
template <typename T> uint64_t ScratchBytes( int nCount )
{
	// The count is widened before the multiplication, so the product is computed in 64 bits and
	// cannot overflow an int.
	const uint64_t nBytes = uint64_t( nCount ) * sizeof( T );
	// Adding 15 and clearing the low four bits rounds up: 40 bytes become 48, 48 stay 48 and 0
	// stays 0. Register and debug records need no rounding, since their sizes of 96 and 16 bytes
	// are already multiples of 16.
	return std::is_same_v<T, ZGDInstruction_t> ? ( nBytes + 15 ) & ~uint64_t( 15 ) : nBytes;
}

template <typename T> void SaveVector( COV3RecordSaver &save, const COV3MemberName &name, const CUtlLeanVector<T> &vector )
{
	// A refused vector returns before anything is added, so it leaves neither a member in the
	// table nor bytes in the scratch total.
	if ( !save.Allows( vector.IsEmpty() ) )
		return;
	COV3TransferSaveContext &context = save.Context();
	Orvane3 *pMember = context.AddMember( name );
	const int nCount = vector.Count();
	// The total grows with each vector written; three register records add 3 * 96 = 288 bytes. It
	// has to follow the sizes the loader allocates, so a new vector in the chunk should be saved
	// through this function too.
	context.AddScratchBytes( ScratchBytes<T>( nCount ) );
	// The array gets its full length before the loop, because each record is then written into an
	// element that must already exist.
	pMember->SetArrayCount( nCount );
	// Each element is first made an empty table, then the record's own SaveToOV3 fills it as the
	// context's current table.
	for ( int i = 0; i < nCount; ++i )
		OV3SaveNested( context, &vector[ i ], pMember->GetArrayElement( i ), OV3PrepareEmptyTable, &T::SaveToOV3 );
}

// Counterpart of SaveVector: finds the array, sizes the vector to it and runs loadRecord on each
// element. The record loader is a parameter, so one template serves all three record types.
template <typename T, typename LoadRecordFn>
void LoadVector( COV3RecordLoader &load, const COV3MemberName &name, CUtlLeanVector<T> &vector, LoadRecordFn loadRecord )
{
	COV3TransferLoadContext &context = load.Context();
	// Tells a member found in the node from one taken from the defaults; the path is popped at the
	// end only in the first case.
	bool bFound = false;
	Orvane3 *pNode = OV3FindMemberOrDefault( context, name, load.Hint(), load.Defaults(), bFound );
	// With neither a member nor a default to read, the vector keeps what it holds.
	if ( !pNode )
		return;
	// A member that is not an array gives an empty vector.
	const int nCount = pNode->IsArray() ? pNode->GetArrayCount() : 0;
	// Sizing comes before the loop, so vector[ i ] exists for each i and the storage does not move
	// while records are being filled.
	ZeltoSizeLoadedVector( context, vector, nCount );
	for ( int i = 0; i < nCount; ++i )
		OV3LoadNestedElement( context, pNode, i, vector[ i ], loadRecord );
	// Popping after a default was used would remove a path entry that belongs to the caller, and
	// later errors would name the wrong place.
	if ( bFound )
		context.PopPath();
}

} // namespace

// ---- Savers ----

void ZGDInstruction_t::SaveToOV3( COV3TransferSaveContext &context ) const
{
	COV3RecordSaver save( context );
	// Gives the conversion room for a code that has no name and is written as decimal text. The
	// buffer lives on the stack, so the text is handed to the saver within this function.
	char szCode[ ZELTO_INSTRUCTION_CODE_TEXT_SIZE ];
	save.String( kCode, ZeltoInstructionCodeToText( m_nCode, szCode ) );
	save.Int32( kVar, m_nVar );
	save.Int32( kReg0, m_nReg0 );
	save.Int32( kReg1, m_nReg1 );
	save.Int32( kReg2, m_nReg2 );
	save.Int32( kInvokeBindingIndex, m_nInvokeBindingIndex );
	save.Int32( kChunk, m_nChunk );
	save.Int32( kDestInstruction, m_nDestInstruction );
	save.Int32( kCallInfoIndex, m_nCallInfoIndex );
	save.Int32( kConstIdx, m_nConstIdx );
	save.Int32( kDomainValueIdx, m_nDomainValueIdx );
	save.Int32( kBlackboardReferenceIdx, m_nBlackboardReferenceIdx );
}

void CZelto_RegisterInfo::SaveToOV3( COV3TransferSaveContext &context ) const
{
	COV3RecordSaver save( context );
	save.Int32( kReg, m_nReg );
	if ( save.Allows() )
		ZeltoAddMemberFullType( context, kType, m_Type );
	// Emptiness is judged by the name's token, not its text: token 0 counts as empty, and the
	// saver decides whether an empty name is written. The type above is offered without such a
	// test.
	if ( save.Allows( m_OriginName.m_nToken == 0 ) )
		context.AddMemberString( kOriginName, m_OriginName.Get() );
	save.Int32( kWrittenByInstruction, m_nWrittenByInstruction );
	save.Int32( kLastReadByInstruction, m_nLastReadByInstruction );
}

void CZelto_InstructionDebug::SaveToOV3( COV3TransferSaveContext &context ) const
{
	COV3RecordSaver save( context );
	save.Int32( kFlowNodeID, m_nFlowNodeID );
	save.Int32( kValueNodeID, m_nValueNodeID );
	save.String( kSequencePointName, m_SequencePointName.String() );
}

void CZelto_Chunk::SaveToOV3( COV3TransferSaveContext &context ) const
{
	// Only the three vectors are written. The register offsets and the frame's size and alignment
	// are left out because the post-load pass computes them from the loaded records.
	COV3RecordSaver save( context );
	SaveVector( save, kInstructions, m_Instructions );
	SaveVector( save, kRegisters, m_Registers );
	SaveVector( save, kInstructionDebugInfos, m_InstructionDebugInfos );
}

// ---- Loader ----

void CZelto_Chunk::LoadFromOV3( COV3TransferLoadContext &context )
{
	COV3RecordLoader load( context, CZelto_Chunk::GetOV3ClassDefaults() );
	LoadVector( load, kInstructions, m_Instructions, &LoadInstruction );
	LoadVector( load, kRegisters, m_Registers, &LoadRegister );
	LoadVector( load, kInstructionDebugInfos, m_InstructionDebugInfos, &LoadDebugRecord );

	// Registers are looked up by position and placed by number: a record of another number would place a register
	// where another one lives, or outside the frame. Such a chunk fails the load.
	for ( int i = 0; i < m_Registers.Count(); ++i )
	{
		// Records numbered 0, 2, 1 give two errors, at positions 1 and 2; numbers 0, 0 give one,
		// at position 1. A vector that passes therefore holds each number from 0 to Count() - 1
		// exactly once.
		if ( m_Registers[ i ].m_nReg == i )
			continue;
		// The two pushes make the error point at the element inside m_Registers, and the two pops
		// restore the path before the next round. The loop goes on after an error, so one load
		// reports every mismatched record.
		context.PushMemberName( kRegisters );
		context.PushArrayIndex( i );
		context.ReportError( "Register record %d names register %d; each record must name its own position", i, int( m_Registers[ i ].m_nReg ) );
		context.PopPath();
		context.PopPath();
	}
}

// ---- Class defaults ----

ZELTO_RECORD_CLASS_DEFAULTS( ZGDInstruction_t )
ZELTO_RECORD_CLASS_DEFAULTS( CZelto_RegisterInfo )
ZELTO_RECORD_CLASS_DEFAULTS( CZelto_InstructionDebug )
ZELTO_RECORD_CLASS_DEFAULTS( CZelto_Chunk )
