// Moving a cursor's control: jumps and leaps, synchronous calls and returns, outflows, and the child cursors launched
// by an asynchronous call or from an outflow.
//
// Rules to keep:
//  - a call pushes a copy of the active frame and re-binds the active frame to the callee; a return re-binds it to
//    the caller, copies the saved values back and continues after the calling instruction;
//  - after a return the active frame holds no return value of the callee (a call into the same chunk keeps the
//    frame's other state, and a stale value would later pass as the caller's own result);
//  - a return ends every scoped tag added deeper than the call level it returns to;
//  - an outflow leads somewhere only when neither its chunk nor its instruction is negative; any other outflow
//    returns (a jump) or launches nothing, and its payload reaches no register (it was meant for a destination);
//  - values cross between frames as if through argument frames (a call's named inputs, a return's "retval"): where
//    every value is of a plain math type and lands in a register of its own type, they are copied register to
//    register, which gives the same registers without building a frame; anything else takes the frames;
//  - a jump builds nothing; a steady-state call and return make no allocator call (the caller's frame copy comes
//    from the recycled blocks);
//  - a launched child is deleted as soon as its first run ends, unless it yielded or a run loop of its own is still
//    on the stack; the launching cursor keeps only a handle to it;
//  - no child is created past the instance's live-cursor limit: the launch is a runaway, reported by the instance.
#include <cstring>
#include <utility>

#include "foundation/documents/ov3_table.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/cursor_control_storage.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/register_transfer.h"
#include "zelto_system/values/typed_value.h"

namespace
{

// The name a method's result goes back to its caller under.
constexpr COV3MemberName kRetvalName = COV3MemberName::FromText( "retval" );

// Types whose values pass between frames as their bytes: through an argument frame such a value keeps its type and
// is copied bytewise on the way in and on the way out.
bool IsPlainMathType( const CZeltoValueFullType &type )
{
	switch ( type.m_nType )
	{
	case ZVAL_BOOL:
	case ZVAL_INT:
	case ZVAL_FLOAT:
	case ZVAL_VEC2:
	case ZVAL_VEC3:
	case ZVAL_QANGLE:
	case ZVAL_VEC3_WORLDSPACE:
	case ZVAL_VEC4:
	case ZVAL_TRANSFORM:
	case ZVAL_TRANSFORM_WORLDSPACE:
	case ZVAL_COLOR_RGB:
	case ZVAL_GAMETIME:
		return true;
	default:
		return false;
	}
}
constexpr int kLargestPlainMathSize = 32;

const COV3Table *MembersOf( const Orvane3 &table )
{
	const COV3Table *pTable = table.GetTable();
	return pTable && pTable->Count() > 0 ? pTable : nullptr;
}

// The caller's register a call passes under the token: the register of the first input of that name whose register
// exists (an input of a register that does not exist takes no name in the frame), or -1.
int16_t InputRegister( const COV3Table &inputs, StringToken_t nToken, const CZeltoRegisterFile &caller )
{
	for ( int32_t i = 0; i < int32_t( inputs.Count() ); ++i )
	{
		if ( inputs.Token( i ) != nToken )
			continue;
		const int16_t r = ZeltoRegisterIndexFromNode( *inputs.Node( i ) );
		if ( caller.IsValidRegister( r ) )
			return r;
	}
	return -1;
}

// A call's inputs straight from the caller's frame copy into the callee's registers, when every parameter the
// callee takes is a plain math value of its register's type (or is not passed): false, touching nothing, otherwise.
bool CopyInputsRegisterToRegister( const Orvane3 &inparams, const CZeltoRegisterFile &caller, const Orvane3 &outparams, CZeltoRegisterFile &callee )
{
	const COV3Table *pInputs = MembersOf( inparams );
	const COV3Table *pParameters = MembersOf( outparams );
	// A frame holds 16 arguments: a longer list is refused there, with its report.
	if ( pInputs && int32_t( pInputs->Count() ) > ZELTO_ARGUMENT_FRAME_CAPACITY )
		return false;
	if ( !pInputs || !pParameters )
		return true;
	for ( int32_t j = 0; j < int32_t( pParameters->Count() ); ++j )
	{
		const int16_t r = InputRegister( *pInputs, pParameters->Token( j ), caller );
		const int16_t d = ZeltoRegisterIndexFromNode( *pParameters->Node( j ) );
		if ( r < 0 || !callee.IsValidRegister( d ) )
			continue;
		const CZeltoValueFullType &type = caller.GetRegisterType( r );
		if ( !IsPlainMathType( type ) || !( type == callee.GetRegisterType( d ) ) )
			return false;
	}
	for ( int32_t j = 0; j < int32_t( pParameters->Count() ); ++j )
	{
		const int16_t r = InputRegister( *pInputs, pParameters->Token( j ), caller );
		const int16_t d = ZeltoRegisterIndexFromNode( *pParameters->Node( j ) );
		if ( r >= 0 && callee.IsValidRegister( d ) )
			ZeltoCopyTypedValue( callee.GetRegisterType( d ), caller.GetRegisterAddress( r ), callee.GetRegisterAddressForWrite( d ) );
	}
	return true;
}

// Whether a returned value of the type lands register to register: every register the call's outputs name for
// "retval" that exists in the caller's frame is of that type, which is a plain math type.
bool ReturnsRegisterToRegister( const CZeltoValueFullType &type, const Orvane3 &outparams, const CZeltoRegisterFile &caller )
{
	if ( !IsPlainMathType( type ) || ZeltoGetValueStorageInfo( type.m_nType ).m_nSize > kLargestPlainMathSize )
		return false;
	const COV3Table *pOutputs = MembersOf( outparams );
	for ( int32_t j = 0; pOutputs && j < int32_t( pOutputs->Count() ); ++j )
	{
		const int16_t r = ZeltoRegisterIndexFromNode( *pOutputs->Node( j ) );
		if ( pOutputs->Token( j ) == kRetvalName.m_nToken && caller.IsValidRegister( r ) && !( caller.GetRegisterType( r ) == type ) )
			return false;
	}
	return true;
}

// The returned bytes into every register the outputs name for "retval".
void WriteReturnedValue( const void *pValue, const Orvane3 &outparams, CZeltoRegisterFile &registers )
{
	const COV3Table *pOutputs = MembersOf( outparams );
	for ( int32_t j = 0; pOutputs && j < int32_t( pOutputs->Count() ); ++j )
	{
		const int16_t r = ZeltoRegisterIndexFromNode( *pOutputs->Node( j ) );
		if ( pOutputs->Token( j ) == kRetvalName.m_nToken && registers.IsValidRegister( r ) )
			ZeltoCopyTypedValue( registers.GetRegisterType( r ), pValue, registers.GetRegisterAddressForWrite( r ) );
	}
}

} // namespace

void CZeltoExecCursor::CallChunk( int32_t c, int32_t i, int32_t nCallInfoIndex )
{
	if ( c == -1 && i == -1 )
	{
		Return();
		return;
	}
	if ( nCallInfoIndex == -1 )
	{
		// A jump or a leap: only the position moves. Within the bound chunk (the loops of a graph) that is only the
		// instruction index.
		NoteControlMoved();
		if ( c != -1 && c == m_ActiveFrame.GetChunkIndex() )
			m_ActiveFrame.SetInstructionIndex( i );
		else
			m_ActiveFrame.SetPosition( c, i, GetDefinitionChunk( c ) );
		ClearFlag( ZELTO_CURSOR_FLAG_ADVANCE_AFTER_INSTRUCTION );
		return;
	}

	// The caller's frame is kept as it is now; the arguments are read from that copy, since entering another chunk
	// resets the active frame's registers.
	CZeltoRegisterFile *pCaller = CZeltoRegisterFile::CreateCopy( m_ActiveFrame );
	m_CallerFrames.AddToTail( pCaller );
	const CZeltoGraphDef *pDef = GetGraphDef();
	const CZelto_CallInfo *pCallInfo =
		pDef && nCallInfoIndex >= 0 && nCallInfoIndex < pDef->m_CallInfos.Count() ? pDef->m_CallInfos[ nCallInfoIndex ] : nullptr;
	const CZeltoCell_Inflow_Method *pMethod = pCallInfo ? pDef->FindMethodCellByNodeID( pCallInfo->m_CallMethodID ) : nullptr;
	NoteControlMoved();
	m_ActiveFrame.SetPosition( c, i, GetDefinitionChunk( c ) );
	if ( pMethod &&
		 CopyInputsRegisterToRegister( pCallInfo->m_RegisterMap.m_Inparams, *pCaller, pMethod->m_RegisterMap.m_Outparams, m_ActiveFrame ) )
	{
		ClearFlag( ZELTO_CURSOR_FLAG_ADVANCE_AFTER_INSTRUCTION );
		return;
	}
	ZeltoArgumentFrameStorage_t inputStorage;
	CZeltoArgumentFrame inputs( inputStorage );
	if ( pCallInfo )
		ZeltoCopyRegistersToArguments( pCallInfo->m_RegisterMap.m_Inparams, nullptr, *pCaller, inputs );
	if ( pMethod )
		ZeltoCopyArgumentsToRegisters( this, pMethod->m_RegisterMap.m_Outparams, inputs );
	ClearFlag( ZELTO_CURSOR_FLAG_ADVANCE_AFTER_INSTRUCTION );
}

void CZeltoExecCursor::Return()
{
	if ( m_CallerFrames.IsEmpty() )
	{
		Complete( ZeltoCursorExecResult_t::Succeeded );
		return;
	}
	CZeltoRegisterFile *pCaller = m_CallerFrames.Tail();
	const int32_t nCallerChunk = pCaller->GetChunkIndex();
	const int32_t nCallerInstruction = pCaller->GetInstructionIndex();
	const CZeltoGraphDef *pDef = GetGraphDef();
	const CZelto_CallInfo *pCallInfo = pDef ? pDef->GetCallInfoForInstruction( nCallerChunk, nCallerInstruction ) : nullptr;
	if ( !pCallInfo )
	{
		Complete( ZeltoCursorExecResult_t::Succeeded );
		return;
	}
	// Only a method hands a value back, and only when it returned one.
	ZeltoArgumentFrameStorage_t outputStorage;
	CZeltoArgumentFrame outputs( outputStorage );
	// Read only: a chunk that returned nothing has no value to make.
	const CZeltoVariant &returned = std::as_const( m_ActiveFrame ).GetReturnValue();
	const Orvane3 &outparams = pCallInfo->m_RegisterMap.m_Outparams;
	// A plain math value the caller's registers take as it is waits in these bytes while the frame changes back.
	alignas( 16 ) uint8_t returnedBytes[ kLargestPlainMathSize ];
	bool bReturnsBytes = false;
	if ( !returned.IsEmpty() && pDef->FindMethodCellByNodeID( pCallInfo->m_CallMethodID ) )
	{
		bReturnsBytes = ReturnsRegisterToRegister( returned.GetType(), outparams, *pCaller );
		if ( bReturnsBytes )
			memcpy( returnedBytes, returned.GetDataPointer(), ZeltoGetValueStorageInfo( returned.GetValueType() ).m_nSize );
		else
			outputs.SetArgument( kRetvalName, 0, returned, CZeltoValueFullType() );
	}

	NoteControlMoved();
	m_ActiveFrame.SetPosition( nCallerChunk, nCallerInstruction, pCaller->GetChunk() );
	m_ActiveFrame.CopyRegisterValuesFrom( *pCaller );
	m_ActiveFrame.ResetReturnValue();
	if ( bReturnsBytes )
		WriteReturnedValue( returnedBytes, outparams, m_ActiveFrame );
	else if ( outputs.GetArgumentCount() > 0 )
		ZeltoCopyArgumentsToRegisters( this, outparams, outputs );
	delete pCaller;
	m_CallerFrames.Remove( m_CallerFrames.Count() - 1 );
	RemoveTagsOutOfScope( m_CallerFrames.Count() );

	CallChunk( nCallerChunk, nCallerInstruction, -1 );
	SetFlag( ZELTO_CURSOR_FLAG_ADVANCE_AFTER_INSTRUCTION );
}

void CZeltoExecCursor::JumpToOutflow( const CZelto_OutflowConnection &outflow, CZeltoArgumentFrame *pPayload )
{
	// An outflow with only one of its indices set leads nowhere as well: it returns rather than unbinding the frame.
	if ( !outflow.LeadsSomewhere() )
	{
		Return();
		return;
	}
	CallChunk( outflow.m_nDestChunk, outflow.m_nInstruction, -1 );
	if ( pPayload && !outflow.m_OutflowRegisterMap.m_Outparams.IsNull() )
		ZeltoCopyArgumentsToRegisters( this, outflow.m_OutflowRegisterMap.m_Outparams, *pPayload );
}

void CZeltoExecCursor::LaunchAsyncChild( int32_t nCallInfoIndex, int32_t c, int32_t i )
{
	const CZeltoGraphDef *pDef = GetGraphDef();
	if ( !pDef || nCallInfoIndex < 0 || nCallInfoIndex >= pDef->m_CallInfos.Count() || !pDef->m_CallInfos[ nCallInfoIndex ] )
		return;
	const CZelto_CallInfo &callInfo = *pDef->m_CallInfos[ nCallInfoIndex ];
	const CZeltoCell_Inflow_Method *pMethod = pDef->FindMethodCellByNodeID( callInfo.m_CallMethodID );
	if ( !pMethod )
		return;
	// Read before the child exists; the child takes them into its registers when its run starts.
	ZeltoArgumentFrameStorage_t argumentStorage;
	CZeltoArgumentFrame arguments( argumentStorage );
	ZeltoCopyRegistersToArguments( callInfo.m_RegisterMap.m_Inparams, nullptr, m_ActiveFrame, arguments );

	if ( !m_pGraphInstance->AdmitNewCursor( this ) )
		return;
	CZeltoExecCursor *pChild = m_pGraphInstance->CreateCursor( this );
	if ( !pChild )
		return;
	InheritTags( *pChild, *this );
	ZeltoCursorRunArgs_t args;
	args.m_pArguments = &arguments;
	args.m_pRegisterMap = &pMethod->m_RegisterMap;
	pChild->Run( c, i, &args );
	if ( !pChild->IsYielded() && !pChild->HasFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP ) )
		pChild->RetireAndDelete();
}

ZeltoCursorHandle_t CZeltoExecCursor::LaunchChildFromOutflow( const CZelto_OutflowConnection &outflow, CZeltoArgumentFrame *pPayload,
	int32_t *pnChildCursorID )
{
	if ( !outflow.LeadsSomewhere() || !m_pGraphInstance->AdmitNewCursor( this ) )
		return ZELTO_NULL_CURSOR_HANDLE;
	CZeltoExecCursor *pChild = m_pGraphInstance->CreateCursor( this );
	if ( !pChild )
		return ZELTO_NULL_CURSOR_HANDLE;
	if ( pnChildCursorID )
	{
		*pnChildCursorID = pChild->m_nCursorID;
		pChild->EnsureControlStorage();
	}

	// The child starts from the parent's registers; a run into another chunk starts that chunk from its defaults.
	pChild->m_ActiveFrame.SetPosition( m_ActiveFrame.GetChunkIndex(), m_ActiveFrame.GetInstructionIndex(), m_ActiveFrame.GetChunk() );
	pChild->m_ActiveFrame.CopyRegisterValuesFrom( m_ActiveFrame );
	InheritTags( *pChild, *this );
	// The payload goes into the destination's registers once the child's run has bound them.
	ZeltoCursorRunArgs_t args;
	if ( !outflow.m_OutflowRegisterMap.m_Outparams.IsNull() )
	{
		args.m_pArguments = pPayload;
		args.m_pRegisterMap = &outflow.m_OutflowRegisterMap;
	}
	pChild->Run( outflow.m_nDestChunk, outflow.m_nInstruction, &args );

	if ( pChild->IsYielded() )
	{
		const ZeltoCursorHandle_t hChild = ZeltoCursorHandle_t::FromCursor( pChild );
		if ( pnChildCursorID )
			RegisterObserver( *pChild, *this );
		return hChild;
	}
	if ( !pChild->HasFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP ) )
		pChild->RetireAndDelete();
	return ZELTO_NULL_CURSOR_HANDLE;
}
