// The post-load check of every index a definition's records hold (the instruction operands have their own check in
// the instruction pass): entry chunks of entry cells, invoke bindings' cells and source instructions, call infos'
// source instructions, and the register numbers of every register map, each against the table it indexes.
//
// Rules to keep:
//  - a record index that names nothing fails the load with the record's member path, like a register record whose
//    number is not its position; -1 is "none" only where a record may have none (an entry cell without chunk, an
//    invoke binding of no cell or made for no instruction); a call info always belongs to a calling instruction;
//  - a register map's numbers are the registers of one chunk: the entry chunk of an entry cell, the source chunk of
//    an invoke binding or call info, and the chunk of every instruction that uses the binding or call info;
//  - the checks only read: what they report is fatal to the load, so nothing is repaired here.
#include "zelto_system/graphdef/graphdef_index_checks.h"

#include "foundation/documents/ov3_transfer.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"

namespace
{

constexpr COV3MemberName kChunks = OV3_MEMBER_NAME( "m_Chunks" );
constexpr COV3MemberName kInstructions = OV3_MEMBER_NAME( "m_Instructions" );
constexpr COV3MemberName kRegisters = OV3_MEMBER_NAME( "m_Registers" );
constexpr COV3MemberName kWrittenBy = OV3_MEMBER_NAME( "m_nWrittenByInstruction" );
constexpr COV3MemberName kLastReadBy = OV3_MEMBER_NAME( "m_nLastReadByInstruction" );
constexpr COV3MemberName kCells = OV3_MEMBER_NAME( "m_Cells" );
constexpr COV3MemberName kEntryChunk = OV3_MEMBER_NAME( "m_EntryChunk" );
constexpr COV3MemberName kRegisterMap = OV3_MEMBER_NAME( "m_RegisterMap" );
constexpr COV3MemberName kInparams = OV3_MEMBER_NAME( "m_Inparams" );
constexpr COV3MemberName kOutparams = OV3_MEMBER_NAME( "m_Outparams" );
constexpr COV3MemberName kInvokeBindings = OV3_MEMBER_NAME( "m_InvokeBindings" );
constexpr COV3MemberName kCallInfos = OV3_MEMBER_NAME( "m_CallInfos" );
constexpr COV3MemberName kCellIndex = OV3_MEMBER_NAME( "m_nCellIndex" );
constexpr COV3MemberName kSrcChunk = OV3_MEMBER_NAME( "m_nSrcChunk" );
constexpr COV3MemberName kSrcInstruction = OV3_MEMBER_NAME( "m_nSrcInstruction" );

// Pushes a member path for the life of the object (the texts are literals or member names of the definition).
class CPathScope
{
public:
	explicit CPathScope( COV3TransferLoadContext &context ) : m_Context( context ) {}
	~CPathScope()
	{
		for ( int i = 0; i < m_nPushed; ++i )
			m_Context.PopPath();
	}
	CPathScope( const CPathScope & ) = delete;
	CPathScope &operator=( const CPathScope & ) = delete;

	CPathScope &Member( const COV3MemberName &name )
	{
		m_Context.PushMemberName( name );
		++m_nPushed;
		return *this;
	}
	CPathScope &Index( int32_t i )
	{
		m_Context.PushArrayIndex( i );
		++m_nPushed;
		return *this;
	}

private:
	COV3TransferLoadContext &m_Context;
	int m_nPushed = 0;
};

const CZelto_Chunk *ChunkAt( const CZeltoGraphDef &def, int32_t nChunk )
{
	return nChunk >= 0 && nChunk < def.m_Chunks.Count() ? def.m_Chunks[ nChunk ] : nullptr;
}

// The largest register a map names, or -1. Entries that are null or negative supply nothing (the map readers skip
// them); a text reads as its decimal number, as the readers read it.
int32_t LargestRegister( const Orvane3 &params )
{
	int32_t nLargest = -1;
	for ( int i = 0, n = params.GetMemberCount(); i < n; ++i )
	{
		const Orvane3 *pRegister = params.GetMemberNode( i );
		if ( pRegister && !pRegister->IsNull() && pRegister->GetInt() > nLargest )
			nLargest = pRegister->GetInt();
	}
	return nLargest;
}

int32_t LargestRegister( const ZeltoRegisterMap_t &map )
{
	const int32_t nIn = LargestRegister( map.m_Inparams );
	const int32_t nOut = LargestRegister( map.m_Outparams );
	return nIn > nOut ? nIn : nOut;
}

// Every register of one side of a map against the register count of its chunk (nRegisters < 0: the map belongs to
// no chunk, so it may name none). The caller has pushed the path to the map.
void CheckMapSide( COV3TransferLoadContext &context, const Orvane3 &params, const COV3MemberName &side, int nRegisters )
{
	for ( int i = 0, n = params.GetMemberCount(); i < n; ++i )
	{
		const Orvane3 *pRegister = params.GetMemberNode( i );
		if ( !pRegister || pRegister->IsNull() )
			continue;
		const int32_t nRegister = pRegister->GetInt();
		if ( nRegister < 0 || nRegister < nRegisters )
			continue;
		CPathScope path( context );
		path.Member( side ).Member( COV3MemberName( params.GetMemberToken( i ), -1, params.GetMemberNameText( i ) ) );
		if ( nRegisters < 0 )
			context.ReportError( "Register map names register %d but its record belongs to no chunk", nRegister );
		else
			context.ReportError( "Register map names register %d; the chunk has %d registers", nRegister, nRegisters );
	}
}

void CheckMap( COV3TransferLoadContext &context, const ZeltoRegisterMap_t &map, const CZelto_Chunk *pChunk )
{
	const int nRegisters = pChunk ? pChunk->m_Registers.Count() : -1;
	CPathScope path( context );
	path.Member( kRegisterMap );
	CheckMapSide( context, map.m_Inparams, kInparams, nRegisters );
	CheckMapSide( context, map.m_Outparams, kOutparams, nRegisters );
}

// An instruction position: nInstruction within chunk nChunk. bNoneAllowed: (-1, -1) stands for "no instruction".
void CheckSourceInstruction( COV3TransferLoadContext &context, const CZeltoGraphDef &def, int32_t nChunk, int32_t nInstruction, bool bNoneAllowed )
{
	if ( bNoneAllowed && nChunk == -1 && nInstruction == -1 )
		return;
	const CZelto_Chunk *pChunk = ChunkAt( def, nChunk );
	if ( !pChunk )
	{
		CPathScope path( context );
		path.Member( kSrcChunk );
		context.ReportError( "Chunk %d does not exist; the definition has %d chunks", nChunk, def.m_Chunks.Count() );
		return;
	}
	if ( nInstruction < 0 || nInstruction >= pChunk->m_Instructions.Count() )
	{
		CPathScope path( context );
		path.Member( kSrcInstruction );
		context.ReportError( "Instruction %d does not exist; chunk %d has %d instructions", nInstruction, nChunk, pChunk->m_Instructions.Count() );
	}
}

void CheckChunks( COV3TransferLoadContext &context, const CZeltoGraphDef &def )
{
	for ( int c = 0; c < def.m_Chunks.Count(); ++c )
	{
		const CZelto_Chunk *pChunk = def.m_Chunks[ c ];
		if ( !pChunk )
			continue;
		const int nInstructions = pChunk->m_Instructions.Count();
		for ( int r = 0; r < pChunk->m_Registers.Count(); ++r )
		{
			const CZelto_RegisterInfo &reg = pChunk->m_Registers[ r ];
			const struct
			{
				const COV3MemberName &m_Name;
				int32_t m_nInstruction;
			} fields[] = { { kWrittenBy, reg.m_nWrittenByInstruction }, { kLastReadBy, reg.m_nLastReadByInstruction } };
			for ( const auto &field : fields )
			{
				if ( field.m_nInstruction >= -1 && field.m_nInstruction < nInstructions )
					continue;
				CPathScope path( context );
				path.Member( kChunks ).Index( c ).Member( kRegisters ).Index( r ).Member( field.m_Name );
				context.ReportError( "Instruction %d does not exist; the chunk has %d instructions", field.m_nInstruction, nInstructions );
			}
		}
	}
}

void CheckCells( COV3TransferLoadContext &context, const CZeltoGraphDef &def )
{
	for ( int i = 0; i < def.m_Cells.Count(); ++i )
	{
		const CZeltoCell_Base *pCell = def.m_Cells[ i ];
		if ( !pCell || !pCell->IsA( "CZeltoCell_Inflow_BaseEntrypoint" ) )
			continue;
		const auto *pEntry = static_cast<const CZeltoCell_Inflow_BaseEntrypoint *>( pCell );
		CPathScope path( context );
		path.Member( kCells ).Index( i );
		const int32_t nChunk = pEntry->m_EntryChunk;
		const CZelto_Chunk *pChunk = ChunkAt( def, nChunk );
		if ( !pChunk && nChunk != -1 )
		{
			CPathScope entry( context );
			entry.Member( kEntryChunk );
			context.ReportError( "Chunk %d does not exist; the definition has %d chunks", nChunk, def.m_Chunks.Count() );
			continue;
		}
		CheckMap( context, pEntry->m_RegisterMap, pChunk );
	}
}

void CheckInvokeBindings( COV3TransferLoadContext &context, const CZeltoGraphDef &def )
{
	for ( int i = 0; i < def.m_InvokeBindings.Count(); ++i )
	{
		const CZelto_InvokeBinding *pBinding = def.m_InvokeBindings[ i ];
		if ( !pBinding )
			continue;
		CPathScope path( context );
		path.Member( kInvokeBindings ).Index( i );
		const int32_t nCell = pBinding->m_nCellIndex;
		if ( nCell != -1 && !( nCell >= 0 && nCell < def.m_Cells.Count() && def.m_Cells[ nCell ] ) )
		{
			CPathScope cell( context );
			cell.Member( kCellIndex );
			context.ReportError( "Cell %d does not exist; the definition has %d cells", nCell, def.m_Cells.Count() );
		}
		CheckSourceInstruction( context, def, pBinding->m_nSrcChunk, pBinding->m_nSrcInstruction, true );
		// A map of a binding made for no instruction is checked against the chunks of the instructions that use it.
		if ( const CZelto_Chunk *pChunk = ChunkAt( def, pBinding->m_nSrcChunk ) )
			CheckMap( context, pBinding->m_RegisterMap, pChunk );
	}
}

void CheckCallInfos( COV3TransferLoadContext &context, const CZeltoGraphDef &def )
{
	for ( int i = 0; i < def.m_CallInfos.Count(); ++i )
	{
		const CZelto_CallInfo *pCallInfo = def.m_CallInfos[ i ];
		if ( !pCallInfo )
			continue;
		CPathScope path( context );
		path.Member( kCallInfos ).Index( i );
		CheckSourceInstruction( context, def, pCallInfo->m_nSrcChunk, pCallInfo->m_nSrcInstruction, false );
		if ( const CZelto_Chunk *pChunk = ChunkAt( def, pCallInfo->m_nSrcChunk ) )
			CheckMap( context, pCallInfo->m_RegisterMap, pChunk );
	}
}

// The maps of the invoke bindings and call infos an instruction uses name registers of the instruction's own chunk.
void CheckInstructionMaps( COV3TransferLoadContext &context, const CZeltoGraphDef &def )
{
	CUtlVector<int32_t> invokeLargest, callLargest;
	invokeLargest.SetCount( def.m_InvokeBindings.Count() );
	for ( int i = 0; i < def.m_InvokeBindings.Count(); ++i )
		invokeLargest[ i ] = def.m_InvokeBindings[ i ] ? LargestRegister( def.m_InvokeBindings[ i ]->m_RegisterMap ) : -1;
	callLargest.SetCount( def.m_CallInfos.Count() );
	for ( int i = 0; i < def.m_CallInfos.Count(); ++i )
		callLargest[ i ] = def.m_CallInfos[ i ] ? LargestRegister( def.m_CallInfos[ i ]->m_RegisterMap ) : -1;

	for ( int c = 0; c < def.m_Chunks.Count(); ++c )
	{
		const CZelto_Chunk *pChunk = def.m_Chunks[ c ];
		if ( !pChunk )
			continue;
		const int nRegisters = pChunk->m_Registers.Count();
		for ( int n = 0; n < pChunk->m_Instructions.Count(); ++n )
		{
			const ZGDInstruction_t &instruction = pChunk->m_Instructions[ n ];
			const ZeltoInstructionInfo_t *pInfo = instruction.GetInfo();
			if ( !pInfo )
				continue;
			const char *pszRecord = nullptr;
			int32_t nRecord = -1, nLargest = -1;
			if ( pInfo->m_nFamily == ZELTO_IFAMILY_INVOKE && instruction.m_nInvokeBindingIndex.IsValidFor( invokeLargest.Count() ) )
			{
				pszRecord = "invoke binding";
				nRecord = instruction.m_nInvokeBindingIndex;
				nLargest = invokeLargest[ nRecord ];
			}
			else if ( pInfo->Uses( ZELTO_OPERAND_CALL_INFO ) && instruction.m_nCallInfoIndex.IsValidFor( callLargest.Count() ) )
			{
				pszRecord = "call info";
				nRecord = instruction.m_nCallInfoIndex;
				nLargest = callLargest[ nRecord ];
			}
			if ( nLargest < nRegisters )
				continue;
			CPathScope path( context );
			path.Member( kChunks ).Index( c ).Member( kInstructions ).Index( n );
			context.ReportError( "The %s %d it uses names register %d; the chunk has %d registers", pszRecord, nRecord, nLargest, nRegisters );
		}
	}
}

} // namespace

void ZeltoCheckDefinitionIndices( const CZeltoGraphDef &def, COV3TransferLoadContext &context )
{
	CheckChunks( context, def );
	CheckCells( context, def );
	CheckInvokeBindings( context, def );
	CheckCallInfos( context, def );
	CheckInstructionMaps( context, def );
}
