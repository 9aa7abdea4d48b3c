// Yielded cursors into and out of documents.
//
// Rules to keep:
//  - a saved document is untrusted: every position a restored frame takes is one the definition has, at an
//    instruction of the kind the frame names (a CELL_INVOKE of that binding, a ZELTO_CALL_SYNC of that call info);
//    a restore that fails leaves the cursor Runnable with no yield, so the caller can delete it;
//  - the cursor id, the yield token and the counters of both never go back: the instance's next cursor id and the
//    process-wide token counter rise past every restored value, so new cursors and yields never meet restored ones;
//  - all members are written, none compared with defaults; absent members read as the null document.
#include "zelto_system/runtime/cursor_documents.h"

#include "foundation/documents/ov3_member_protocol.h"
#include "foundation/documents/ov3_transfer.h"
#include "kovo0/dbg.h"
#include "kovo0/strtools.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/handles/graph_handle.h"
#include "zelto_system/interfaces/zelto_system_listeners.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/runtime/cursor_control_storage.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/runtime_services.h"
#include "zelto_system/values/typed_value.h"
#include "zelto_system/values/value_document.h"

namespace
{

// The save and load functions share these constants, so each text below is part of the document
// format: after a change, documents written before it no longer yield that member.
constexpr COV3MemberName kCursorID = OV3_MEMBER_NAME( "cursor_id" );
constexpr COV3MemberName kParentCursorID = OV3_MEMBER_NAME( "parent_cursor_id" );
constexpr COV3MemberName kActiveFrame = OV3_MEMBER_NAME( "active_frame" );
constexpr COV3MemberName kStack = OV3_MEMBER_NAME( "stack" );
constexpr COV3MemberName kSystemState = OV3_MEMBER_NAME( "system_state" );
constexpr COV3MemberName kControlStorage = OV3_MEMBER_NAME( "control_storage" );
constexpr COV3MemberName kObserverCursors = OV3_MEMBER_NAME( "observer_cursors" );
constexpr COV3MemberName kTags = OV3_MEMBER_NAME( "tags" );
constexpr COV3MemberName kObservableScope = OV3_MEMBER_NAME( "observable_scope" );

constexpr COV3MemberName kNodeID = OV3_MEMBER_NAME( "node_id" );
constexpr COV3MemberName kPortName = OV3_MEMBER_NAME( "port_name" );
constexpr COV3MemberName kYieldToken = OV3_MEMBER_NAME( "yield_token" );
constexpr COV3MemberName kRequestedCancel = OV3_MEMBER_NAME( "requested_cancel" );
constexpr COV3MemberName kCellInfo = OV3_MEMBER_NAME( "cell_info" );
constexpr COV3MemberName kCellState = OV3_MEMBER_NAME( "state" );
constexpr COV3MemberName kRegisters = OV3_MEMBER_NAME( "registers" );

constexpr COV3MemberName kTagName = OV3_MEMBER_NAME( "m_Name" );
constexpr COV3MemberName kTagValue = OV3_MEMBER_NAME( "m_Value" );
constexpr COV3MemberName kTagDepth = OV3_MEMBER_NAME( "m_nStackDepthWhenAdded" );
constexpr COV3MemberName kTagRemove = OV3_MEMBER_NAME( "m_bRemoveWhenOutOfScope" );
constexpr COV3MemberName kTagInherit = OV3_MEMBER_NAME( "m_bChildCursorsShouldInherit" );

constexpr COV3MemberName kHandleGraph = OV3_MEMBER_NAME( "m_hGraph" );
constexpr COV3MemberName kHandleCursorID = OV3_MEMBER_NAME( "m_nCursorID" );
constexpr COV3MemberName kHandleYieldToken = OV3_MEMBER_NAME( "m_nYieldToken" );

// This is the key of a transfer interface, not a member written to documents.
constexpr COV3MemberName kReloadListener = OV3_MEMBER_NAME( ZELTO_RELOAD_LISTENER_INTERFACE );

// The index is the numeric value of ZeltoCursorCancelPriority_t, so the order must follow the
// enum. Saving turns 2 into "SoftCancel", and ReadRequestedCancel turns "SoftCancel" back into 2.
const char *const kCancelNames[] = { "None", "CancelOnSucceeded", "SoftCancel", "HardCancel" };

// A member of the current table found without any report (null when absent or the node is no table).
Orvane3 *MemberIfPresent( COV3TransferLoadContext &ctx, const COV3MemberName &name )
{
	Orvane3 *pNode = ctx.GetCurrentNode();
	return pNode && pNode->IsTable() ? pNode->FindMember( name ) : nullptr;
}

// An absent member gives nAbsent. The member name is on the context's path only during the checked
// conversion, which is handed the context, and every push needs its pop.
int32_t ReadInt32Member( COV3TransferLoadContext &ctx, const COV3MemberName &name, int32_t nAbsent )
{
	uint32_t nHint = 0;
	const Orvane3 *pMember = ctx.FindMember( name, nHint );
	if ( !pMember )
		return nAbsent;
	ctx.PushMemberName( name );
	const int32_t nValue = pMember->GetInt32Checked( &ctx );
	ctx.PopPath();
	return nValue;
}

// An absent member reads as false.
bool ReadBoolMember( COV3TransferLoadContext &ctx, const COV3MemberName &name )
{
	uint32_t nHint = 0;
	const Orvane3 *pMember = ctx.FindMember( name, nHint );
	return pMember && pMember->GetBool();
}

// The member's text ("" when absent or not a text).
const char *ReadTextMember( COV3TransferLoadContext &ctx, const COV3MemberName &name )
{
	uint32_t nHint = 0;
	const Orvane3 *pMember = ctx.FindMember( name, nHint );
	return pMember && pMember->IsString() ? pMember->GetString() : "";
}

// The instruction at (c, i) of the definition when it exists and has that code, else null.
const ZGDInstruction_t *InstructionAt( const CZeltoGraphDef &def, int32_t c, int32_t i, ZeltoInstructionCode_t nCode )
{
	// The null test matters as much as the range test, because a definition's chunk slot can be
	// empty. Callers rely on a non-null result to mean that chunk c exists and can be
	// dereferenced.
	if ( c < 0 || c >= def.m_Chunks.Count() || !def.m_Chunks[ c ] )
		return nullptr;
	const CZelto_Chunk &chunk = *def.m_Chunks[ c ];
	if ( i < 0 || i >= chunk.m_Instructions.Count() )
		return nullptr;
	const ZGDInstruction_t &instruction = chunk.m_Instructions[ i ];
	return instruction.m_nCode == nCode ? &instruction : nullptr;
}

// The comparison ignores case, and a symbol without text counts as "". A document without a port
// name therefore matches a symbol that has no text.
bool SameName( const ZeltoSymbol_t &symbol, const char *pszText )
{
	const char *pszName = symbol.String();
	return V_stricmp_fast( pszName ? pszName : "", pszText ) == 0;
}

// The call info whose node and port the frame names, standing at its own ZELTO_CALL_SYNC.
const CZelto_CallInfo *FindCallInfo( const CZeltoGraphDef &def, int32_t nNodeID, const char *pszPort )
{
	// A match by node and port is not enough: the instruction must also point back at this entry.
	// If call info 3 names an instruction whose m_nCallInfoIndex is 2, entry 3 is passed over and
	// the search goes on.
	for ( int k = 0; k < def.m_CallInfos.Count(); ++k )
	{
		const CZelto_CallInfo *pInfo = def.m_CallInfos[ k ];
		if ( !pInfo || pInfo->m_nEditorNodeID != nNodeID || !SameName( pInfo->m_PortName, pszPort ) )
			continue;
		const ZGDInstruction_t *pCall = InstructionAt( def, pInfo->m_nSrcChunk, pInfo->m_nSrcInstruction, ZeltoInstructionCode_t::ZELTO_CALL_SYNC );
		if ( pCall && pCall->m_nCallInfoIndex == k )
			return pInfo;
	}
	return nullptr;
}

// The invoke binding of that port whose cell has the node id and waits (a yielding cell), standing at its own
// CELL_INVOKE; its cell in *ppCell.
const CZelto_InvokeBinding *FindYieldingInvoke( const CZeltoGraphDef &def, int32_t nNodeID, const char *pszPort,
	const CZeltoCell_BaseYieldingInflow **ppCell )
{
	// Works as FindCallInfo does, with the node id taken from the bound cell, since the binding
	// itself is matched only by its function name.
	for ( int k = 0; k < def.m_InvokeBindings.Count(); ++k )
	{
		const CZelto_InvokeBinding *pBinding = def.m_InvokeBindings[ k ];
		if ( !pBinding || !SameName( pBinding->m_FuncName, pszPort ) )
			continue;
		const int32_t nCell = pBinding->m_nCellIndex;
		const CZeltoCell_Base *pCell = nCell >= 0 && nCell < def.m_Cells.Count() ? def.m_Cells[ nCell ] : nullptr;
		// The IsA test is what makes the static_cast below valid; a cell of another kind cannot
		// hold a yielded cursor.
		if ( !pCell || pCell->m_nEditorNodeID != nNodeID || !pCell->IsA( "CZeltoCell_BaseYieldingInflow" ) )
			continue;
		// The instruction must name this binding in return, so a restored cursor stands where that
		// very binding is invoked. *ppCell is written only on success.
		const ZGDInstruction_t *pInvoke = InstructionAt( def, pBinding->m_nSrcChunk, pBinding->m_nSrcInstruction, ZeltoInstructionCode_t::CELL_INVOKE );
		if ( !pInvoke || pInvoke->m_nInvokeBindingIndex != k )
			continue;
		*ppCell = static_cast<const CZeltoCell_BaseYieldingInflow *>( pCell );
		return pBinding;
	}
	return nullptr;
}

// The listener is optional: without one the failure shows only in the caller's warning and return
// value.
void TellReloadListener( COV3TransferLoadContext &ctx, CZeltoExecCursor &cursor, int32_t nNodeID )
{
	if ( IZeltoReloadListener *pListener = ctx.GetTransferInterface<IZeltoReloadListener>( kReloadListener, true ) )
		pListener->OnFailedToRestoreYieldedCursor( cursor.GetGraphInstance(), nNodeID );
}

// Registers are keyed by their origin name, not by index, and only those live at the frame's
// instruction are written. A frame without a chunk writes an empty table: ZeltoIsRegisterLive is
// false for it, so pChunk is not dereferenced.
void SaveRegisters( COV3TransferSaveContext &ctx, const CZeltoRegisterFile &frame )
{
	Orvane3 *pRegisters = ctx.AddMember( kRegisters );
	pRegisters->MakeEmptyTable();
	const CZelto_Chunk *pChunk = frame.GetChunk();
	const int32_t i = frame.GetInstructionIndex();
	OV3WithCurrentNode( ctx, pRegisters, [ & ] {
		for ( int r = 0; r < frame.GetRegisterCount(); ++r )
		{
			if ( !ZeltoIsRegisterLive( frame, r, i ) )
				continue;
			const CZelto_RegisterInfo &info = pChunk->m_Registers[ r ];
			Orvane3 *pValue = ctx.AddMember( info.m_OriginName );
			OV3WithCurrentNode( ctx, pValue, [ & ] { ZeltoSaveTypedValueToOV3( info.m_Type, frame.GetRegisterAddress( r ), ctx ); } );
		}
	} );
}

// The frame must already stand at its position, because liveness is worked out from its chunk and
// instruction. It is the same test SaveRegisters uses, so at an unchanged instruction both visit
// the same registers.
void LoadRegisters( COV3TransferLoadContext &ctx, CZeltoRegisterFile &frame )
{
	const CZelto_Chunk *pChunk = frame.GetChunk();
	const int32_t i = frame.GetInstructionIndex();
	OV3WithMember( ctx, kRegisters, [ & ]( Orvane3 *pRegisters ) {
		OV3WithCurrentNode( ctx, pRegisters, [ & ] {
			for ( int r = 0; r < frame.GetRegisterCount(); ++r )
			{
				if ( !ZeltoIsRegisterLive( frame, r, i ) )
					continue;
				const CZelto_RegisterInfo &info = pChunk->m_Registers[ r ];
				void *pAddress = frame.GetRegisterAddressForWrite( r );
				OV3WithMember( ctx, info.m_OriginName, [ & ]( Orvane3 *pValue ) {
					OV3WithCurrentNode( ctx, pValue, [ & ] { ZeltoLoadTypedValueFromOV3( info.m_Type, pAddress, ctx ); } );
				} );
			}
		} );
	} );
}

// Accepts both forms ZeltoSaveCursorFrame writes: a name, matched with case, gives its index, so
// "HardCancel" gives 3; a member that matches no name goes through the checked integer conversion.
// An absent member means None.
int32_t ReadRequestedCancel( COV3TransferLoadContext &ctx )
{
	uint32_t nHint = 0;
	const Orvane3 *pMember = ctx.FindMember( kRequestedCancel, nHint );
	if ( !pMember )
		return 0;
	if ( pMember->IsString() )
	{
		for ( int n = 0; n < int( sizeof( kCancelNames ) / sizeof( kCancelNames[ 0 ] ) ); ++n )
		{
			if ( strcmp( pMember->GetString(), kCancelNames[ n ] ) == 0 )
				return n;
		}
	}
	ctx.PushMemberName( kRequestedCancel );
	const int32_t nValue = pMember->GetInt32Checked( &ctx );
	ctx.PopPath();
	return nValue;
}

// The value is written inside its own node because it saves its members into the current one.
// LoadTags reads the same five members back.
void SaveTag( COV3TransferSaveContext &ctx, const ZeltoCursorTag_t &tag )
{
	const char *pszName = tag.m_Name.String();
	ctx.AddMemberString( kTagName, pszName ? pszName : "" );
	OV3WithCurrentNode( ctx, ctx.AddMember( kTagValue ), [ & ] { tag.m_Value.SaveToOV3( ctx ); } );
	ctx.AddMemberInt32( kTagDepth, tag.m_nStackDepthWhenAdded );
	ctx.AddMemberBool( kTagRemove, tag.m_bRemoveWhenOutOfScope );
	ctx.AddMemberBool( kTagInherit, tag.m_bChildCursorsShouldInherit );
}

} // namespace

// Whoever provides a reload listener to a load must register it under this key, the one
// TellReloadListener looks up.
const COV3MemberName &ZeltoReloadListenerInterfaceKey() { return kReloadListener; }

// Tells whether register r holds a value still needed by a cursor standing at instruction i. A
// register without storage in the chunk or one that is detached never counts.
bool ZeltoIsRegisterLive( const CZeltoRegisterFile &frame, int r, int32_t i )
{
	const CZelto_Chunk *pChunk = frame.GetChunk();
	if ( !pChunk || !frame.IsValidRegister( r ) || r >= pChunk->m_RegisterOffsets.Count() || pChunk->m_RegisterOffsets[ r ] == ZELTO_STORAGE_OFFSET_NONE )
		return false;
	const CZelto_RegisterInfo &info = pChunk->m_Registers[ r ];
	// A register written at 2 and last read at 5 is live at 3, 4 and 5. At 2 the writing
	// instruction is not yet done, hence the strict comparison; at 6 nothing reads it any more. A
	// last read of -1 sets no upper end.
	return info.m_nWrittenByInstruction < i && ( info.m_nLastReadByInstruction == -1 || info.m_nLastReadByInstruction >= i ) &&
		   !frame.IsRegisterDetached( r );
}

// The graph instance id is written as a nested graph handle, the other two as plain integers. The
// yield token is part of the handle, so a restored yield must get its old token back for saved
// handles to match.
void ZeltoSaveCursorHandle( const ZeltoCursorHandle_t &handle, COV3TransferSaveContext &ctx )
{
	const ZeltoGraphHandle_t hGraph = { handle.m_nGraphInstanceID };
	ZeltoSaveGraphHandleNested( ctx, &hGraph, ctx.AddMember( kHandleGraph ) );
	ctx.AddMemberInt32( kHandleCursorID, handle.m_nCursorID );
	ctx.AddMemberInt32( kHandleYieldToken, handle.m_nYieldToken );
}

// Every field of the handle is overwritten, so nothing of its former content survives a load; an
// absent cursor id or yield token becomes 0.
void ZeltoLoadCursorHandle( ZeltoCursorHandle_t &handle, COV3TransferLoadContext &ctx )
{
	uint32_t nHint = 0;
	Orvane3 *pGraph = ctx.FindMember( kHandleGraph, nHint );
	ZeltoGraphHandle_t hGraph = { 0 };
	if ( pGraph )
	{
		ctx.PushMemberName( kHandleGraph );
		// A table or a null goes to the nested loader, as does an absent member in the outer else.
		// Any other kind is reported and leaves the graph id at 0.
		if ( pGraph->IsTable() || pGraph->IsNull() )
			ZeltoLoadGraphHandleNested( ctx, pGraph, hGraph );
		else
			ctx.ReportError( "Class data is a '%s', not a table\n", Orvane3::GetBasicTypeName( pGraph->GetBasicType() ) );
		ctx.PopPath();
	}
	else
		ZeltoLoadGraphHandleNested( ctx, nullptr, hGraph );
	handle.m_nGraphInstanceID = hGraph.m_nGraphID;
	handle.m_nCursorID = ReadInt32Member( ctx, kHandleCursorID, 0 );
	handle.m_nYieldToken = ReadInt32Member( ctx, kHandleYieldToken, 0 );
}

// Names the frame's place by node id and port instead of chunk and instruction, so a load can find
// it again in a definition whose instructions have moved. Works on the context's current node,
// which the caller has made a table. On false, members already added stay in that node.
bool ZeltoSaveCursorFrame( const CZeltoExecCursor &cursor, COV3TransferSaveContext &ctx, const CZeltoRegisterFile &frame )
{
	const CZeltoGraphDef *pDef = cursor.GetGraphDef();
	const CZelto_Chunk *pChunk = frame.GetChunk();
	const int32_t c = frame.GetChunkIndex();
	const int32_t i = frame.GetInstructionIndex();
	// An instruction index outside the chunk leaves this null; neither case below then applies,
	// and the frame ends in the warning.
	const ZGDInstruction_t *pInstruction = pChunk && i >= 0 && i < pChunk->m_Instructions.Count() ? &pChunk->m_Instructions[ i ] : nullptr;

	const CZelto_CallInfo *pCallInfo = nullptr;
	const CZelto_InvokeBinding *pBinding = nullptr;
	const CZeltoCell_BaseYieldingInflow *pCell = nullptr;
	if ( pDef && pInstruction && pInstruction->m_nCode == ZeltoInstructionCode_t::ZELTO_CALL_SYNC )
	{
		// Either kind of frame may stand at a synchronous call; only the active frame may stand at
		// a cell invoke, since only it can be the one waiting in a cell.
		const int32_t k = pInstruction->m_nCallInfoIndex;
		pCallInfo = k >= 0 && k < pDef->m_CallInfos.Count() ? pDef->m_CallInfos[ k ] : nullptr;
	}
	else if ( pDef && pInstruction && pInstruction->m_nCode == ZeltoInstructionCode_t::CELL_INVOKE && &frame == &cursor.GetActiveFrame() )
	{
		const int32_t k = pInstruction->m_nInvokeBindingIndex;
		pBinding = k >= 0 && k < pDef->m_InvokeBindings.Count() ? pDef->m_InvokeBindings[ k ] : nullptr;
		const int32_t nCell = pBinding ? int32_t( pBinding->m_nCellIndex ) : -1;
		const CZeltoCell_Base *pBound = nCell >= 0 && nCell < pDef->m_Cells.Count() ? pDef->m_Cells[ nCell ] : nullptr;
		// The cell the cursor waits in is the yielding cell of its yield record.
		const ZeltoCursorYieldRecord_t *pYield = cursor.GetYieldRecord();
		// Without a match pCell stays null and the save fails, so a cell's state is never written
		// under the node id of a different cell.
		if ( pBound && pYield && static_cast<const CZeltoCell_Base *>( pYield->m_pYieldingCell ) == pBound )
			pCell = pYield->m_pYieldingCell;
	}

	if ( pCallInfo )
	{
		ctx.AddMemberInt32( kNodeID, pCallInfo->m_nEditorNodeID );
		ctx.AddMemberString( kPortName, pCallInfo->m_PortName.String() );
	}
	else if ( pCell )
	{
		const ZeltoCursorYieldRecord_t &yield = *cursor.GetYieldRecord();
		ctx.AddMemberInt32( kNodeID, pCell->m_nEditorNodeID );
		ctx.AddMemberString( kPortName, pBinding->m_FuncName.String() );
		ctx.AddMemberInt32( kYieldToken, yield.m_nYieldToken );
		// A value outside the name table is written as a number, which ReadRequestedCancel also
		// takes.
		if ( yield.m_nRequestedCancel >= 0 && yield.m_nRequestedCancel < int32_t( sizeof( kCancelNames ) / sizeof( kCancelNames[ 0 ] ) ) )
			ctx.AddMemberString( kRequestedCancel, kCancelNames[ yield.m_nRequestedCancel ] );
		else
			ctx.AddMemberInt32( kRequestedCancel, yield.m_nRequestedCancel );
		Orvane3 *pCellInfo = ctx.AddMember( kCellInfo );
		pCellInfo->MakeEmptyTable();
		bool bSaved = true;
		OV3WithCurrentNode( ctx, pCellInfo, [ & ] {
			Orvane3 *pState = ctx.AddMember( kCellState );
			pState->MakeEmptyTable();
			OV3WithCurrentNode( ctx, pState, [ & ] { bSaved = pCell->SaveCursorState( &cursor, ctx ); } );
		} );
		// The cell has the last word: if it cannot save its state, the whole cursor is not saved.
		if ( !bSaved )
			return false;
	}
	else
	{
		Warning( "WARNING: Zelto failed to save yielded cursor - no yielding cell or landing pad (C%d:I%d)\n", c, i );
		return false;
	}
	SaveRegisters( ctx, frame );
	return true;
}

// Finds the frame's place from node id and port, then fills its registers. For a caller frame
// whose call is gone it returns true with *pbNoCall set and leaves the frame without a position,
// so the caller must test both results.
bool ZeltoLoadCursorFrame( CZeltoExecCursor &cursor, COV3TransferLoadContext &ctx, CZeltoRegisterFile &frame, bool bCallerFrame, bool *pbNoCall )
{
	const CZeltoGraphDef *pDef = cursor.GetGraphDef();
	if ( !pDef )
		return false;
	const int32_t nNodeID = ReadInt32Member( ctx, kNodeID, -1 );
	const char *pszPort = ReadTextMember( ctx, kPortName );

	int32_t c = -1, i = -1;
	// The call info is tried first for both kinds of frame. Only the cell branch further down
	// yields the cursor.
	if ( const CZelto_CallInfo *pCallInfo = FindCallInfo( *pDef, nNodeID, pszPort ) )
	{
		c = pCallInfo->m_nSrcChunk;
		i = pCallInfo->m_nSrcInstruction;
	}
	else if ( bCallerFrame )
	{
		// A caller frame stands at a synchronous call or nowhere: the caller decides what a lost call means.
		if ( pbNoCall )
			*pbNoCall = true;
		return true;
	}
	else
	{
		const CZeltoCell_BaseYieldingInflow *pCell = nullptr;
		const CZelto_InvokeBinding *pBinding = FindYieldingInvoke( *pDef, nNodeID, pszPort, &pCell );
		// The yield test keeps a second yield from being placed on a cursor that already waits in
		// a cell.
		if ( !pBinding || cursor.IsYielded() )
		{
			TellReloadListener( ctx, cursor, nNodeID );
			Warning( "WARNING: Zelto failed to restore yielded cursor - no yielding cell or landing pad (%d:%s)\n", nNodeID, pszPort );
			return false;
		}
		// The cell's state and the checks it makes see the cursor where it waits.
		c = pBinding->m_nSrcChunk;
		i = pBinding->m_nSrcInstruction;
		frame.SetPosition( c, i, pDef->m_Chunks[ c ] );
		// Yield must come first, as it provides the record changed below. The saved token then
		// replaces the record's own, and the counter is raised past it so that later yields get
		// other tokens.
		cursor.Yield( pCell );
		ZeltoCursorYieldRecord_t &yield = *cursor.GetYieldRecord();
		yield.m_nYieldToken = ReadInt32Member( ctx, kYieldToken, 0 );
		ZeltoRaiseYieldTokenCounterPast( yield.m_nYieldToken );
		yield.m_nRequestedCancel = ReadRequestedCancel( ctx );

		uint32_t nHint = 0;
		Orvane3 *pCellInfo = ctx.FindMember( kCellInfo, nHint );
		bool bLoaded = true;
		if ( pCellInfo )
			ctx.PushMemberName( kCellInfo );
		Orvane3 *pState = pCellInfo && pCellInfo->IsTable() ? pCellInfo->FindMember( kCellState ) : nullptr;
		if ( pState )
			ctx.PushMemberName( kCellState );
		// The cell reads from its state table if there is one, else from cell_info itself, else
		// from the null document, so LoadCursorState runs even when nothing was saved for it. The
		// path pushes above and pops below test the same pointers and must stay paired.
		OV3WithCurrentNode( ctx, pState ? pState : pCellInfo ? pCellInfo : &Orvane3::GlobalNull, [ & ] { bLoaded = pCell->LoadCursorState( &cursor, ctx ); } );
		if ( pState )
			ctx.PopPath();
		if ( pCellInfo )
			ctx.PopPath();
		// The yield was made before the state was read, so failure has to undo it. The cell may
		// have ended the yield by itself while loading, hence the test before Unyield.
		if ( !bLoaded )
		{
			Warning( "WARNING: Zelto failed to restore yielded cursor - error with cell state (%d:%s)\n", int32_t( pCell->m_nEditorNodeID ),
				pCell->GetClassName() );
			TellReloadListener( ctx, cursor, nNodeID );
			if ( cursor.IsYielded() )
				cursor.Unyield();
			return false;
		}
	}
	// Both ways of finding a place meet here. The position must be set before LoadRegisters, which
	// derives from it the registers to read.
	frame.SetPosition( c, i, pDef->m_Chunks[ c ] );
	LoadRegisters( ctx, frame );
	return true;
}

// Writes the ids, the active frame, the callers, the system state and, if present, the control
// storage. A false result can leave the node partly filled, so its content is usable only when
// this returns true.
bool CZeltoExecCursor::SaveYieldedCursor( COV3TransferSaveContext &ctx ) const
{
	if ( !IsYielded() )
		return false;
	ctx.AddMemberInt32( kCursorID, m_nCursorID );
	ctx.AddMemberInt32( kParentCursorID, m_nParentCursorID );

	Orvane3 *pActive = ctx.AddMember( kActiveFrame );
	pActive->MakeEmptyTable();
	bool bSaved = false;
	OV3WithCurrentNode( ctx, pActive, [ & ] { bSaved = ZeltoSaveCursorFrame( *this, ctx, m_ActiveFrame ); } );
	if ( !bSaved )
		return false;

	// Setting the count to 0 makes the member an array even for a cursor without callers. Frames
	// are appended in the order of m_CallerFrames, and loading appends them in array order, so the
	// order is kept.
	Orvane3 *pStack = ctx.AddMember( kStack );
	pStack->SetArrayCount( 0 );
	for ( const CZeltoRegisterFile *pFrame : m_CallerFrames )
	{
		Orvane3 *pElement = pStack->ArrayAddToTail();
		pElement->MakeEmptyTable();
		OV3WithCurrentNode( ctx, pElement, [ & ] { bSaved = ZeltoSaveCursorFrame( *this, ctx, *pFrame ); } );
		if ( !bSaved )
			return false;
	}

	Orvane3 *pSystemState = ctx.AddMember( kSystemState );
	pSystemState->MakeEmptyTable();
	// The service takes a non-const cursor, as the same pointer type serves the load.
	OV3WithCurrentNode( ctx, pSystemState, [ & ] { ZeltoRuntimeServices()->SaveCursorSystemState( const_cast<CZeltoExecCursor *>( this ), ctx ); } );

	// A cursor without control storage gets no such member; on load its absence ends the restore
	// successfully without creating one.
	if ( !m_pControlStorage )
		return true;
	Orvane3 *pControl = ctx.AddMember( kControlStorage );
	pControl->MakeEmptyTable();
	OV3WithCurrentNode( ctx, pControl, [ & ] {
		// Only the observers, the tags and a marker for an open scope are written. The last
		// result, the parent link and the count of live children are not part of the document.
		Orvane3 *pObservers = ctx.AddMember( kObserverCursors );
		pObservers->SetArrayCount( m_pControlStorage->m_ObserverHandles.Count() );
		for ( int k = 0; k < m_pControlStorage->m_ObserverHandles.Count(); ++k )
			OV3SaveNested( ctx, &m_pControlStorage->m_ObserverHandles[ k ], pObservers->GetArrayElement( k ), OV3PrepareEmptyTable, &ZeltoSaveCursorHandle );
		Orvane3 *pTags = ctx.AddMember( kTags );
		pTags->SetArrayCount( m_pControlStorage->m_Tags.Count() );
		for ( int k = 0; k < m_pControlStorage->m_Tags.Count(); ++k )
			OV3SaveNested( ctx, &m_pControlStorage->m_Tags[ k ], pTags->GetArrayElement( k ), OV3PrepareEmptyTable,
				[]( const ZeltoCursorTag_t &tag, COV3TransferSaveContext &context ) { SaveTag( context, tag ); } );
		// The scopes the module has keep nothing across a save: an open one is written as an empty table.
		if ( m_pControlStorage->m_pObservableScope )
			ctx.AddMember( kObservableScope )->MakeEmptyTable();
	} );
	return true;
}

// Replaces the content of tags: anything but an array leaves it empty.
void CZeltoExecCursor::LoadTags( COV3TransferLoadContext &ctx, Orvane3 *pTags, CUtlLeanVectorFixedGrowable<ZeltoCursorTag_t, 4> &tags )
{
	const int nCount = pTags && pTags->IsArray() ? pTags->GetArrayCount() : 0;
	tags.SetCount( nCount );
	for ( int k = 0; k < nCount; ++k )
	{
		// Every field gets a definite value before the element is read, so none keeps old content.
		// The depth of -1 stands only if the loader does not run; once it runs, an absent depth
		// becomes 0.
		ZeltoCursorTag_t &tag = tags[ k ];
		tag.m_Name = ZeltoSymbol_t();
		tag.m_Value.SetType( CZeltoValueFullType() );
		tag.m_nStackDepthWhenAdded = -1;
		tag.m_bRemoveWhenOutOfScope = false;
		tag.m_bChildCursorsShouldInherit = false;
		OV3LoadNestedElement( ctx, pTags, k, tag, []( ZeltoCursorTag_t &loaded, COV3TransferLoadContext &context ) {
			loaded.m_Name = ZeltoSymbol_t( ReadTextMember( context, kTagName ) );
			OV3WithMember( context, kTagValue, [ & ]( Orvane3 *pValue ) {
				OV3WithCurrentNode( context, pValue, [ & ] { loaded.m_Value.LoadFromOV3( context ); } );
			} );
			loaded.m_nStackDepthWhenAdded = ReadInt32Member( context, kTagDepth, 0 );
			loaded.m_bRemoveWhenOutOfScope = ReadBoolMember( context, kTagRemove );
			loaded.m_bChildCursorsShouldInherit = ReadBoolMember( context, kTagInherit );
		} );
	}
}

// Needs a Runnable cursor that has no yield record and belongs to a graph instance. It returns
// true only if the cursor is yielded at the end; a lost caller frame shortens the stack but does
// not fail the restore.
bool CZeltoExecCursor::LoadYieldedCursor( COV3TransferLoadContext &ctx )
{
	if ( !IsRunnable() || m_pYieldRecord || !m_pGraphInstance )
		return false;
	// With a restored id of 41 and a next id of 10, the next id becomes 42; a next id of 50 stays.
	// A negative id raises nothing, and adding 1 in unsigned arithmetic cannot overflow for the
	// largest int32_t.
	m_nCursorID = ReadInt32Member( ctx, kCursorID, 0 );
	m_nParentCursorID = ReadInt32Member( ctx, kParentCursorID, 0 );
	// New cursors of the instance never take a restored id.
	if ( m_nCursorID >= 0 && uint32_t( m_nCursorID ) >= m_pGraphInstance->m_nNextCursorID )
		m_pGraphInstance->m_nNextCursorID = uint32_t( m_nCursorID ) + 1u;

	bool bLoaded = false;
	OV3WithMember( ctx, kActiveFrame, [ & ]( Orvane3 *pActive ) {
		OV3WithCurrentNode( ctx, pActive, [ & ] { bLoaded = ZeltoLoadCursorFrame( *this, ctx, m_ActiveFrame, false ); } );
	} );
	// An active frame found at a synchronous call loads without yielding the cursor. Such a cursor
	// has nothing that would resume it, so it is refused here.
	if ( !bLoaded || !IsYielded() )
		return false;

	Orvane3 *pStack = MemberIfPresent( ctx, kStack );
	const int nFrames = pStack && pStack->IsArray() ? pStack->GetArrayCount() : 0;
	for ( int k = 0; k < nFrames; ++k )
	{
		// The frame joins m_CallerFrames before it is read, so the clean-up below deletes it along
		// with the earlier ones.
		CZeltoRegisterFile *pFrame = new CZeltoRegisterFile;
		m_CallerFrames.AddToTail( pFrame );
		bool bNoCall = false;
		bool bFrameLoaded = false;
		OV3LoadNestedElement( ctx, pStack, k, *pFrame, [ & ]( CZeltoRegisterFile &frame, COV3TransferLoadContext &context ) {
			bFrameLoaded = ZeltoLoadCursorFrame( *this, context, frame, true, &bNoCall );
		} );
		// With four saved frames and the call of frame 1 gone, frames 0 and 1 are deleted and the
		// loop goes on to add 2 and 3, which are what remains.
		if ( !bFrameLoaded || bNoCall || pFrame->GetChunk() == nullptr )
		{
			// The call this frame and those outside it returned through is gone: the cursor returns from the frames
			// after it only.
			for ( CZeltoRegisterFile *pDropped : m_CallerFrames )
				delete pDropped;
			m_CallerFrames.RemoveAll();
		}
	}

	// Runs with the frames in place but before the document's tags and observers are loaded, so
	// code started from here does not see those yet.
	OV3WithMember( ctx, kSystemState, [ & ]( Orvane3 *pSystemState ) {
		OV3WithCurrentNode( ctx, pSystemState, [ & ] { ZeltoRuntimeServices()->LoadCursorSystemState( this, ctx ); } );
	} );
	// The system state may have ended the yield (an event that ran, a listener): what is left is the caller's.
	if ( !IsYielded() )
		return false;

	Orvane3 *pControl = MemberIfPresent( ctx, kControlStorage );
	if ( !pControl )
		return true;
	CZeltoCursorControlStorage &storage = EnsureControlStorage();
	ctx.PushMemberName( kControlStorage );
	OV3WithCurrentNode( ctx, pControl, [ & ] {
		Orvane3 *pObservers = MemberIfPresent( ctx, kObserverCursors );
		const int nObservers = pObservers && pObservers->IsArray() ? pObservers->GetArrayCount() : 0;
		// Sizing first lets each handle be loaded in place; the reset to a default handle gives an
		// element that cannot be read a defined content.
		storage.m_ObserverHandles.SetCount( nObservers );
		for ( int k = 0; k < nObservers; ++k )
		{
			storage.m_ObserverHandles[ k ] = ZeltoCursorHandle_t();
			OV3LoadNestedElement( ctx, pObservers, k, storage.m_ObserverHandles[ k ], &ZeltoLoadCursorHandle );
		}
		LoadTags( ctx, MemberIfPresent( ctx, kTags ), storage.m_Tags );
		// The marker carries no observables, so the new scope starts empty. A scope already there
		// is kept, because the storage owns it and overwriting the pointer would leak it.
		if ( MemberIfPresent( ctx, kObservableScope ) && !storage.m_pObservableScope )
			storage.m_pObservableScope = CreateObservableScope();
	} );
	ctx.PopPath();
	return true;
}
