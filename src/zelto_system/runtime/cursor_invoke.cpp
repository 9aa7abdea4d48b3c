// The invoke path: a bound function called from a chunk, with its arguments taken from registers and its results
// written to registers, and the two invoke instructions that lead to it.
//
// Rules to keep:
//  - an invoke whose parameters all come from registers of their own types allocates nothing: both frames live on
//    the stack, inputs are the registers themselves and results are written into their registers in place;
//  - so does a planned call whose polymorphic parameters its registers satisfy: an array for an array of any goes
//    in place under the register's type (borrowed, not copied), a value for a variant parameter is wrapped in a
//    variant on the stack, and a result of an array of any for a register of a definite array type gets a value
//    readied on the stack that changes places with the register's afterwards;
//  - the call plan is followed only from frames of the chunk it was made for, and gives what reading the register
//    map gives (the same values, types, detached bits and write-back); every other call reads the map;
//  - the inside-invoke flag is set exactly while the bound function runs; a function that moved the cursor meanwhile
//    gets no write-back (the registers may belong to a frame that is no longer active);
//  - a failed invoke is reported and the cursor goes on; only a definition this runtime cannot read fails it.
#include <new>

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
#include "zelto_system/values/typed_value.h"
#include "zelto_system/values/variant.h"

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
	// A frame of the chunk the call site was planned for passes its registers as planned.
	if ( const CZelto_Chunk *pPlanned = args.m_CallPlan.m_pChunk; pPlanned && pPlanned == m_ActiveFrame.GetChunk() )
	{
		if ( args.m_CallPlan.m_bAllInPlace )
			InvokeInPlace( pfnInvoke, binding, pObject, hosts );
		else
			InvokePlanned( pfnInvoke, binding, pObject, hosts );
		return;
	}
	InvokeByRegisterMap( pfnInvoke, binding, pObject, hosts );
}

[[gnu::noinline]] void CZeltoExecCursor::InvokeByRegisterMap( ZeltoBindingInvokeFn_t pfnInvoke, const CZelto_InvokeBinding &binding, void *pObject,
	const ZeltoHostInterfaceSet_t &hosts )
{
	const ZeltoInvokeBindingArgs_t &args = binding.m_RuntimeArgs;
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

	ZeltoCopyRegistersToArguments( binding.m_RegisterMap.m_Inparams, &binding, m_ActiveFrame, inputs );
	if ( const COV3Table *pDefaults = args.m_ArgDefaults.GetTable(); pDefaults && pDefaults->Count() > 0 )
		SetDefaultArguments( binding, inputs );
	BindResultsToRegisters( binding, results );

	const InvokeOutcome_t nOutcome = CallBoundFunction( pfnInvoke, binding, pObject, hosts, inputs, results );
	if ( nOutcome == InvokeOutcome_t::WRITE_BACK )
		ZeltoCopyArgumentsToRegisters( this, binding.m_RegisterMap.m_Outparams, results );
	if ( nOutcome != InvokeOutcome_t::FAILED )
		EndObservableScope();
}

CZeltoExecCursor::InvokeOutcome_t CZeltoExecCursor::CallBoundFunction( ZeltoBindingInvokeFn_t pfnInvoke, const CZelto_InvokeBinding &binding, void *pObject,
	const ZeltoHostInterfaceSet_t &hosts, CZeltoArgumentFrame &inputs, CZeltoArgumentFrame &results )
{
	SetFlag( ZELTO_CURSOR_FLAG_INSIDE_INVOKE );
	ClearFlag( ZELTO_CURSOR_FLAG_CONTROL_MOVED_IN_INVOKE );
	const int32_t nCode = pfnInvoke( m_pGraphInstance, this, pObject, &hosts, &inputs, binding.m_RuntimeArgs.m_nMovableArgMask, &results );
	ClearFlag( ZELTO_CURSOR_FLAG_INSIDE_INVOKE );
	if ( nCode == ZELTO_INVOKE_OK )
	{
		if ( !HasFlag( ZELTO_CURSOR_FLAG_CONTROL_MOVED_IN_INVOKE ) )
			return InvokeOutcome_t::WRITE_BACK;
		ClearFlag( ZELTO_CURSOR_FLAG_CONTROL_MOVED_IN_INVOKE );
		return InvokeOutcome_t::MOVED;
	}
	if ( nCode == ZELTO_INVOKE_TARGET_MISSING )
		ZeltoReportExecError( "Did not execute '%s' because the 'Target' object was missing", binding.m_FuncName.String() );
	else
		ZeltoReportExecError( "Invoke '%s' failed with code %d", binding.m_FuncName.String(), nCode );
	return InvokeOutcome_t::FAILED;
}

void CZeltoExecCursor::InvokeInPlace( ZeltoBindingInvokeFn_t pfnInvoke, const CZelto_InvokeBinding &binding, void *pObject, const ZeltoHostInterfaceSet_t &hosts )
{
	const ZeltoInvokeBindingArgs_t &args = binding.m_RuntimeArgs;
	const ZeltoTrustedRegisters_t registers = m_ActiveFrame.GetTrustedRegistersWithBits();
	const int32_t nArgs = args.m_Args.m_nCount;
	const int32_t nResults = args.m_Results.m_nCount;
	// What reading the register map gives here: every input the register itself, every mapped result its register.
	ZeltoArgumentFrameStorage_t inputStorage;
	CZeltoArgumentFrame inputs( inputStorage, args.m_Args, nArgs, CZeltoArgumentFrame::ValuesGiven_t() );
	for ( int32_t i = 0; i < nArgs; ++i )
		inputs.m_pArgumentValues[ i ] = const_cast<void *>( registers.Address( args.m_ArgRegisters[ i ] ) );
	ZeltoArgumentFrameStorage_t resultStorage;
	CZeltoArgumentFrame results( resultStorage, args.m_Results, nResults, CZeltoArgumentFrame::ValuesGiven_t() );
	for ( int32_t i = 0; i < nResults; ++i )
	{
		const int16_t r = args.m_ResultRegisters[ i ];
		results.m_pArgumentValues[ i ] = r >= 0 ? registers.AddressForWrite( r ) : nullptr;
	}

	const InvokeOutcome_t nOutcome = CallBoundFunction( pfnInvoke, binding, pObject, hosts, inputs, results );
	if ( nOutcome == InvokeOutcome_t::WRITE_BACK )
	{
		for ( int32_t i = 0; i < nResults; ++i )
		{
			// A result still bound to its register, under its declared type, was written in place.
			const int16_t r = args.m_ResultRegisters[ i ];
			if ( r >= 0 && ( results.m_pArgumentValues[ i ] != registers.Address( r ) || resultStorage.m_pTypeOverrides[ i ] ) )
				ZeltoCopyArgumentToRegister( results, i, m_ActiveFrame, r );
		}
	}
	if ( nOutcome != InvokeOutcome_t::FAILED )
		EndObservableScope();
}

namespace
{

const CZeltoValueFullType g_VariantType( ZVAL_VARIANT );

// The variants the planned arguments of variant parameters are wrapped in, for the length of one call: only those
// the call uses are made.
struct WrappedArguments_t
{
	WrappedArguments_t() = default;
	WrappedArguments_t( const WrappedArguments_t & ) = delete;
	WrappedArguments_t &operator=( const WrappedArguments_t & ) = delete;
	~WrappedArguments_t()
	{
		for ( int32_t i = 0; i < m_nCount; ++i )
			std::launder( reinterpret_cast<CZeltoVariant *>( m_Bytes[ i ] ) )->~CZeltoVariant();
	}
	CZeltoVariant &Add()
	{
		Assert( m_nCount < ZELTO_CALL_PLAN_WRAPPED_LIMIT );
		return *new ( m_Bytes[ m_nCount++ ] ) CZeltoVariant;
	}

	int32_t m_nCount = 0;
	alignas( CZeltoVariant ) unsigned char m_Bytes[ ZELTO_CALL_PLAN_WRAPPED_LIMIT ][ sizeof( CZeltoVariant ) ];
};

// The values readied for planned results whose type is decided at the call: default values of their registers'
// types, destroyed after the call (a value the call gave on has been swapped out for the register's old one).
struct ReadiedResults_t
{
	ReadiedResults_t() = default;
	ReadiedResults_t( const ReadiedResults_t & ) = delete;
	ReadiedResults_t &operator=( const ReadiedResults_t & ) = delete;
	~ReadiedResults_t()
	{
		for ( int32_t k = 0; k < ZELTO_MAX_CALL_ARGUMENTS && m_nSlots; ++k )
		{
			if ( ( m_nSlots >> k ) & 1 )
			{
				ZeltoDestroyTypedValue( *m_Slots.m_pTypes[ k ], m_Slots.m_pValues[ k ] );
				m_nSlots &= ~( 1u << k );
			}
		}
	}
	void Ready( int32_t k, const CZeltoValueFullType &type )
	{
		void *pValue = m_Bytes[ m_nUsed++ ];
		ZeltoInitDefaultValue( type.m_nType, pValue );
		m_Slots.m_pTypes[ k ] = &type;
		m_Slots.m_pValues[ k ] = pValue;
		m_Slots.m_nReadyMask |= 1u << k;
		m_nSlots |= 1u << k;
	}
	// Whether result k of the frame is slot k's value, under its type: the value the function gave.
	bool IsGiven( const CZeltoArgumentFrame &results, int32_t k ) const
	{
		return ( ( m_nSlots >> k ) & 1 ) && results.m_pArgumentValues[ k ] == m_Slots.m_pValues[ k ]
			&& results.GetArgumentFullType( k ) == m_Slots.m_pTypes[ k ];
	}

	ZeltoArgumentFrameReadySlots_t m_Slots;
	uint32_t m_nSlots = 0; // slots holding a live value
	int32_t m_nUsed = 0;
	alignas( 16 ) uint8_t m_Bytes[ ZELTO_CALL_PLAN_READIED_LIMIT ][ ZELTO_CALL_PLAN_READIED_SIZE ];
};

} // namespace

void CZeltoExecCursor::InvokePlanned( ZeltoBindingInvokeFn_t pfnInvoke, const CZelto_InvokeBinding &binding, void *pObject, const ZeltoHostInterfaceSet_t &hosts )
{
	const ZeltoInvokeBindingArgs_t &args = binding.m_RuntimeArgs;
	const ZeltoInvokeCallPlan_t &plan = args.m_CallPlan;
	const CZelto_Chunk &chunk = *plan.m_pChunk;
	const ZeltoTrustedRegisters_t registers = m_ActiveFrame.GetTrustedRegistersWithBits();
	// Declared before the frames, so that they outlive them.
	WrappedArguments_t wrapped;
	ReadiedResults_t readied;
	// Every argument's value is set below; a result has none unless the plan binds it.
	ZeltoArgumentFrameStorage_t inputStorage;
	CZeltoArgumentFrame inputs( inputStorage, args.m_Args, args.m_Args.m_nCount, CZeltoArgumentFrame::ValuesGiven_t() );
	ZeltoArgumentFrameStorage_t resultStorage;
	CZeltoArgumentFrame results( resultStorage, args.m_Results, args.m_Results.m_nCount, CZeltoArgumentFrame::ValuesGiven_t() );

	for ( int32_t k = 0; k < args.m_Args.m_nCount; ++k )
	{
		const int16_t r = args.m_ArgRegisters[ k ];
		void *pRegister = const_cast<void *>( registers.Address( r ) );
		switch ( plan.m_Args[ k ] )
		{
		case ZELTO_PASS_IN_PLACE:
			inputs.m_pArgumentValues[ k ] = pRegister;
			break;
		case ZELTO_PASS_IN_PLACE_TYPED:
			// The plan made sure the register's type is not the parameter's: the frame records it, borrowed.
			inputs.m_pArgumentValues[ k ] = pRegister;
			inputStorage.m_pTypeOverrides[ k ] = const_cast<CZeltoValueFullType *>( &chunk.m_Registers[ r ].m_Type );
			inputStorage.m_nBorrowedTypeMask |= 1u << k;
			break;
		case ZELTO_PASS_WRAPPED_WORD:
		{
			// The plan made sure the register holds plain data in one word: the variant takes it as it is.
			CZeltoVariant &value = wrapped.Add();
			const CZeltoValueFullType &registerType = chunk.m_Registers[ r ].m_Type;
			value.WrapPlainWord( registerType, pRegister, ZeltoGetValueStorageInfo( registerType.m_nType ).m_nSize );
			inputs.m_pArgumentValues[ k ] = &value;
			break;
		}
		default:
		{
			Assert( plan.m_Args[ k ] == ZELTO_PASS_WRAPPED );
			// The value the register map's reading would copy into a variant of the frame's own.
			CZeltoVariant &value = wrapped.Add();
			ZeltoCopyTypedValueToVariant( chunk.m_Registers[ r ].m_Type, pRegister, g_VariantType, &value );
			inputs.m_pArgumentValues[ k ] = &value;
			break;
		}
		}
	}
	for ( int32_t k = 0; k < args.m_Results.m_nCount; ++k )
	{
		const int16_t r = args.m_ResultRegisters[ k ];
		const ZeltoPlannedPassing_t nPassing = plan.m_Results[ k ];
		results.m_pArgumentValues[ k ] = nullptr;
		if ( nPassing == ZELTO_PASS_IN_PLACE )
		{
			results.m_pArgumentValues[ k ] = registers.AddressForWrite( r );
		}
		else if ( nPassing == ZELTO_PASS_IN_PLACE_TYPED || nPassing == ZELTO_PASS_ASKED )
		{
			const CZeltoValueFullType &registerType = chunk.m_Registers[ r ].m_Type;
			if ( nPassing == ZELTO_PASS_IN_PLACE_TYPED || args.m_Results.m_pParams[ k ].m_Type.IsAssignableTo( registerType ) )
			{
				results.m_pArgumentValues[ k ] = registers.AddressForWrite( r );
				resultStorage.m_pTypeOverrides[ k ] = const_cast<CZeltoValueFullType *>( &registerType );
				resultStorage.m_nBorrowedTypeMask |= 1u << k;
			}
			else
			{
				// Not bound: a function that gives a value of the register's type gives it in this one.
				readied.Ready( k, registerType );
			}
		}
	}
	if ( readied.m_nSlots )
		resultStorage.m_pReadySlots = &readied.m_Slots;

	const InvokeOutcome_t nOutcome = CallBoundFunction( pfnInvoke, binding, pObject, hosts, inputs, results );
	if ( nOutcome == InvokeOutcome_t::WRITE_BACK )
	{
		for ( int32_t k = 0; k < args.m_Results.m_nCount; ++k )
		{
			const int16_t r = args.m_ResultRegisters[ k ];
			if ( r < 0 )
				continue;
			const CZeltoValueFullType &registerType = chunk.m_Registers[ r ].m_Type;
			const void *pValue = results.m_pArgumentValues[ k ];
			if ( readied.IsGiven( results, k ) )
			{
				// The value of the register's own type changes places with the register's old one, which goes
				// with the readied values: what copying it in and destroying the copy would leave.
				ZeltoSwapTypedValues( registerType, registers.AddressForWrite( r ), results.m_pArgumentValues[ k ] );
				continue;
			}
			const CZeltoValueFullType *pType = results.GetArgumentFullType( k );
			const bool bInPlace = pValue == registers.Address( r ) && ( pType == &registerType || !resultStorage.m_pTypeOverrides[ k ] );
			if ( !bInPlace )
				ZeltoCopyArgumentToRegister( results, k, m_ActiveFrame, r );
		}
	}
	if ( nOutcome != InvokeOutcome_t::FAILED )
		EndObservableScope();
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

void CZeltoExecCursor::EndObservableScope()
{
	if ( m_pControlStorage && m_pControlStorage->m_pObservableScope ) [[unlikely]]
		EndObservableScopeOf( *m_pControlStorage );
}

[[gnu::noinline]] void CZeltoExecCursor::EndObservableScopeOf( CZeltoCursorControlStorage &storage )
{
	CZeltoCursorBaseObservableScope *pScope = storage.m_pObservableScope;
	if ( IsYielded() )
	{
		// The domain watches what the call read, on behalf of this yield.
		pScope->ReportObservables( ZeltoCursorHandle_t::FromCursor( this ) );
		return;
	}
	pScope->Clear();
	delete pScope;
	storage.m_pObservableScope = nullptr;
}
