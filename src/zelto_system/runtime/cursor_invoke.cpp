// The invoke path: a bound function called from a chunk, with its arguments taken from registers and its results
// written to registers, and the two invoke instructions that lead to it.
//
// Rules to keep:
//  - an invoke whose parameters all come from registers of their own types allocates nothing: both frames live on
//    the stack, inputs are the registers themselves and results are written into their registers in place;
//  - the inside-invoke flag is set exactly while the bound function runs; a function that moved the cursor meanwhile
//    gets no write-back (the registers may belong to a frame that is no longer active);
//  - a failed invoke is reported and the cursor goes on; only a definition this runtime cannot read fails it.
#include "foundation/documents/ov3_table.h"
#include "foundation/documents/ov3_transfer.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/graphdef/call_records.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/cursor_control_storage.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/invoke_instructions.h"
#include "zelto_system/runtime/register_transfer.h"
#include "zelto_system/values/transfer_interfaces.h"

namespace
{

const CZeltoValueFullType g_UnsetType;

// Grows a frame to hold every parameter of the list.
void HoldEveryParameter( CZeltoArgumentFrame &frame, const ZeltoBindingParamList_t &params )
{
	if ( params.m_nCount > 0 )
		frame.EnsureArgumentCount( params.m_nCount - 1 );
}

// The instruction's invoke binding when it can be called, else null (the cursor is then failed with a report).
const CZelto_InvokeBinding *CallableBinding( CZeltoExecCursor *pCursor, const CZeltoGraphDef *pDef, const ZGDInstruction_t &instruction )
{
	const ZeltoRuntimeInvokeIndex_t nIndex = instruction.m_nInvokeBindingIndex;
	const CZelto_InvokeBinding *pBinding =
		pDef && nIndex.IsValidFor( pDef->m_InvokeBindings.Count() ) ? pDef->m_InvokeBindings[ nIndex ] : nullptr;
	if ( pBinding && instruction.m_pfnInvoke )
		return pBinding;
	ZeltoReportExecError( "Invoke binding %d of this instruction has no function to call", int32_t( nIndex ) );
	pCursor->Complete( ZeltoCursorExecResult_t::Failed );
	return nullptr;
}

} // namespace

void ZeltoExecuteLibraryInvoke( CZeltoExecCursor *pCursor, const CZeltoGraphDef *pDef, const ZGDInstruction_t *pInstruction )
{
	if ( const CZelto_InvokeBinding *pBinding = CallableBinding( pCursor, pDef, *pInstruction ) )
		pCursor->Invoke( pInstruction->m_pfnInvoke, *pBinding, nullptr );
}

void ZeltoExecuteCellInvoke( CZeltoExecCursor *pCursor, const CZeltoGraphDef *pDef, const ZGDInstruction_t *pInstruction )
{
	const CZelto_InvokeBinding *pBinding = CallableBinding( pCursor, pDef, *pInstruction );
	if ( !pBinding )
		return;
	const ZeltoRuntimeCellIndex_t nCell = pBinding->m_nCellIndex;
	CZeltoCell_Base *pCell = nCell.IsValidFor( pDef->m_Cells.Count() ) ? pDef->m_Cells[ nCell ] : nullptr;
	if ( !pCell )
	{
		pCursor->Complete( ZeltoCursorExecResult_t::Failed );
		return;
	}
	pCursor->Invoke( pInstruction->m_pfnInvoke, *pBinding, pCell );
}

void CZeltoExecCursor::Invoke( ZeltoBindingInvokeFn_t pfnInvoke, const CZelto_InvokeBinding &binding, void *pObject )
{
	const ZeltoInvokeBindingArgs_t &args = binding.m_RuntimeArgs;
	const ZeltoHostInterfaceSet_t &hosts = EnsureHostInterfaces();
	if ( uint64_t( args.m_nRequiredHostMask ) & ~hosts.m_nMask )
	{
		ZeltoReportExecError( "Could not execute '%s' because this graph domain does not support the required IZeltoHost", binding.m_FuncName.String() );
		return;
	}

	ZeltoArgumentFrameStorage_t inputStorage;
	CZeltoArgumentFrame inputs( inputStorage );
	// A function that takes arguments named at each call site gets them without signature, each with its name.
	if ( !args.m_bDynamicSignature )
		inputs.SetSignature( &args.m_Args );
	HoldEveryParameter( inputs, args.m_Args );
	ZeltoArgumentFrameStorage_t resultStorage;
	CZeltoArgumentFrame results( resultStorage );
	results.SetSignature( &args.m_Results );
	HoldEveryParameter( results, args.m_Results );

	// Registers of the parameters' own types follow the register plan; anything else reads the register map.
	const bool bPlanned = args.m_bRegisterPlan && BindPlannedRegisters( args, inputs, results );
	if ( !bPlanned )
	{
		ZeltoCopyRegistersToArguments( binding.m_RegisterMap.m_Inparams, &binding, m_ActiveFrame, inputs );
		if ( const COV3Table *pDefaults = args.m_ArgDefaults.GetTable(); pDefaults && pDefaults->Count() > 0 )
			SetDefaultArguments( binding, inputs );
		BindResultsToRegisters( binding, results );
	}

	SetFlag( ZELTO_CURSOR_FLAG_INSIDE_INVOKE );
	ClearFlag( ZELTO_CURSOR_FLAG_CONTROL_MOVED_IN_INVOKE );
	const int32_t nCode = pfnInvoke( m_pGraphInstance, this, pObject, &hosts, &inputs, args.m_nMovableArgMask, &results );
	ClearFlag( ZELTO_CURSOR_FLAG_INSIDE_INVOKE );

	if ( nCode == ZELTO_INVOKE_OK )
	{
		if ( HasFlag( ZELTO_CURSOR_FLAG_CONTROL_MOVED_IN_INVOKE ) )
			ClearFlag( ZELTO_CURSOR_FLAG_CONTROL_MOVED_IN_INVOKE );
		else if ( bPlanned )
			WriteBackPlannedResults( args, results );
		else
			ZeltoCopyArgumentsToRegisters( this, binding.m_RegisterMap.m_Outparams, results );
		if ( m_pControlStorage && m_pControlStorage->m_pObservableScope )
			CloseObservableScope();
	}
	else if ( nCode == ZELTO_INVOKE_TARGET_MISSING )
	{
		ZeltoReportExecError( "Did not execute '%s' because the 'Target' object was missing", binding.m_FuncName.String() );
	}
	else
	{
		ZeltoReportExecError( "Invoke '%s' failed with code %d", binding.m_FuncName.String(), nCode );
	}
}

void CZeltoExecCursor::SetDefaultArguments( const CZelto_InvokeBinding &binding, CZeltoArgumentFrame &inputs )
{
	const ZeltoInvokeBindingArgs_t &args = binding.m_RuntimeArgs;
	COV3TransferLoadContext context;
	CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
	CZeltoVariant value;
	uint32_t nHint = 0;
	const Orvane3 &defaults = args.m_ArgDefaults;
	for ( int j = 0; j < defaults.GetMemberCount(); ++j )
	{
		const COV3MemberName name( defaults.GetMemberToken( j ), -1, defaults.GetMemberNameText( j ) );
		// Every default is entered under a parameter's name; one that is not names no argument to set.
		const Orvane3 *pIndex = args.m_ArgIndices.FindMember( name, nHint );
		if ( !pIndex )
			continue;
		context.PushNode( defaults.GetMemberNode( j ) );
		value.LoadFromOV3( context );
		context.PopNode();
		inputs.SetArgument( name, pIndex->GetInt(), value, g_UnsetType );
	}
}

void CZeltoExecCursor::BindResultsToRegisters( const CZelto_InvokeBinding &binding, CZeltoArgumentFrame &results )
{
	const COV3Table *pOutputs = binding.m_RegisterMap.m_Outparams.GetTable();
	const int32_t nOutputs = pOutputs ? int32_t( pOutputs->Count() ) : 0;
	for ( int32_t j = 0; j < nOutputs; ++j )
	{
		const int32_t k = results.FindArgument( pOutputs->Token( j ) );
		const CZeltoValueFullType *pDeclared = results.GetArgumentFullType( k );
		const int16_t r = ZeltoRegisterIndexFromNode( *pOutputs->Node( j ) );
		if ( !pDeclared || !m_ActiveFrame.IsValidRegister( r ) )
			continue;
		const CZeltoValueFullType &registerType = m_ActiveFrame.GetRegisterType( r );
		if ( pDeclared->IsAssignableTo( registerType ) )
			results.BindArgumentToStorage( k, registerType, m_ActiveFrame.GetRegisterAddressForWrite( r ) );
	}
}

bool CZeltoExecCursor::BindPlannedRegisters( const ZeltoInvokeBindingArgs_t &args, CZeltoArgumentFrame &inputs, CZeltoArgumentFrame &results )
{
	const CZelto_Chunk *pChunk = m_ActiveFrame.GetChunk();
	if ( !pChunk )
		return false;
	const int nRegisters = pChunk->m_Registers.Count();
	const CZelto_RegisterInfo *pRegisters = pChunk->m_Registers.Base();
	const auto fits = [ & ]( int16_t r, const ZeltoBindingParam_t &param ) { return r >= 0 && r < nRegisters && pRegisters[ r ].m_Type == param.m_Type; };
	for ( int32_t i = 0; i < args.m_Args.m_nCount; ++i )
	{
		const int16_t r = args.m_ArgRegisters[ i ];
		if ( !fits( r, args.m_Args.m_pParams[ i ] ) )
			return false;
	}
	for ( int32_t i = 0; i < args.m_Results.m_nCount; ++i )
	{
		const int16_t r = args.m_ResultRegisters[ i ];
		if ( r >= 0 && !fits( r, args.m_Results.m_pParams[ i ] ) )
			return false;
	}
	// What reading the register map gives: every input the register itself, every mapped result its register.
	for ( int32_t i = 0; i < args.m_Args.m_nCount; ++i )
		inputs.m_pArgumentValues[ i ] = const_cast<void *>( m_ActiveFrame.GetRegisterAddress( args.m_ArgRegisters[ i ] ) );
	for ( int32_t i = 0; i < args.m_Results.m_nCount; ++i )
	{
		if ( args.m_ResultRegisters[ i ] >= 0 )
			results.m_pArgumentValues[ i ] = m_ActiveFrame.GetRegisterAddressForWrite( args.m_ResultRegisters[ i ] );
	}
	return true;
}

void CZeltoExecCursor::WriteBackPlannedResults( const ZeltoInvokeBindingArgs_t &args, const CZeltoArgumentFrame &results )
{
	for ( int32_t i = 0; i < args.m_Results.m_nCount; ++i )
	{
		// A result still bound to its register, under its declared type, was written in place.
		const int16_t r = args.m_ResultRegisters[ i ];
		if ( r >= 0 && ( results.m_pArgumentValues[ i ] != m_ActiveFrame.GetRegisterAddress( r ) || results.m_pStorage->m_pTypeOverrides[ i ] ) )
			ZeltoCopyArgumentToRegister( results, i, m_ActiveFrame, r );
	}
}

void CZeltoExecCursor::CloseObservableScope()
{
	CZeltoCursorBaseObservableScope *pScope = m_pControlStorage->m_pObservableScope;
	if ( IsYielded() )
	{
		// The domain watches what the call read, on behalf of this yield.
		pScope->ReportObservables( ZeltoCursorHandle_t::FromCursor( this ) );
		return;
	}
	pScope->Clear();
	delete pScope;
	m_pControlStorage->m_pObservableScope = nullptr;
}
