// The run loop: executes a cursor one instruction at a time until it yields, completes or uses up its budget, and
// drives the instance's debugger around each instruction.
//
// Rules to keep:
//  - a cursor runs in one run loop at a time: a run asked for from inside its own run is refused;
//  - every exit after a successful context push goes through the end of the run (result, OnRunEnd, flag, pop);
//    a refused push reports runaway nesting, completes the cursor Failed and pops nothing;
//  - without a debugger an iteration costs the disabled test, the position test, the debug-record test, the
//    history call and the instruction: nothing else may be added to that path; when the history records nothing
//    without a debugger either, straight code (interpreter.h) runs as one stretch with only the per-instruction
//    work that has an effect (current node, position, budget);
//  - a position outside the bound chunk (or no chunk at all) is reported and fails the cursor: definitions come from
//    outside and the interpreter trusts its position;
//  - code below the runtime that refuses a graph's request (a value past its size limit) reports an error and asks
//    for the run to end (exec_log.h): the request is taken after the instruction (after a stretch of straight code)
//    where the pending error is, and completes the cursor Failed;
//  - stepping out before an instruction leaves the frame as a return does and does not execute the instruction at
//    the position the return left (that is the call just returned from, or nothing once the cursor completed);
//  - debug builds list the instance of every run on the thread's stack (entered after the context push, left with
//    the run-loop flag), so that destroying an instance inside its own run stops at the destruction.
#include <cstring>
#include <utility>

#include "foundation/documents/ov3_table.h"
#include "kovo0/dbg.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/graphdef/register_map.h"
#include "zelto_system/runtime/breakpoint_expressions.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/graph_instance_debugger.h"
#include "zelto_system/runtime/interpreter.h"
#include "zelto_system/runtime/register_transfer.h"
#include "zelto_system/runtime/runtime_breakpoint.h"
#include "zelto_system/runtime/runtime_services.h"

namespace
{

bool HasText( const CUtlString &text )
{
	return text.Get()[ 0 ] != '\0';
}

#if defined( ZELTO_DEBUG_ASSERTS )
// The instances of the cursors in a run loop on this thread, outermost first; a run holds one context, so there are
// never more than the contexts.
thread_local const CBaseZeltoGraphInstance *t_RunningInstances[ ZELTO_MAX_EXECUTION_CONTEXT_DEPTH ];
thread_local uint32_t t_nRunningInstances = 0;
#endif

} // namespace

#if defined( ZELTO_DEBUG_ASSERTS )
bool ZeltoIsInstanceRunningOnThisThread( const CBaseZeltoGraphInstance *pInstance )
{
	for ( uint32_t i = 0; i < t_nRunningInstances; ++i )
	{
		if ( t_RunningInstances[ i ] == pInstance )
			return true;
	}
	return false;
}
#endif

void CZeltoExecCursor::Run( int32_t c, int32_t i, const ZeltoCursorRunArgs_t *pArgs )
{
	if ( c == -1 || !IsRunnable() )
		return;
	if ( HasFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP ) )
	{
		// A callback of this cursor's own run asks for another: the flags are bits, not depths, so the inner run would
		// end the outer one's hold on the cursor and move it under the outer loop.
		LogWarning( "Run of a cursor whose run is still going is refused" );
		return;
	}
	EnsureHostInterfaces();

	IZeltoExecLog *pPrevious = nullptr;
	const uint32_t nPush = ZeltoPushExecutionContext( this, &pPrevious );
	if ( nPush != ZELTO_EXECUTION_CONTEXT_PUSHED )
	{
		m_pGraphInstance->ReportRunawayCursorCreation( this, nPush );
		Complete( ZeltoCursorExecResult_t::Failed );
		return;
	}

	SetFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP );
#if defined( ZELTO_DEBUG_ASSERTS )
	Assert( t_nRunningInstances < ZELTO_MAX_EXECUTION_CONTEXT_DEPTH );
	if ( t_nRunningInstances < ZELTO_MAX_EXECUTION_CONTEXT_DEPTH )
		t_RunningInstances[ t_nRunningInstances ] = m_pGraphInstance;
	++t_nRunningInstances;
#endif
	IZeltoRuntimeServices *pServices = ZeltoRuntimeServices();
	const bool bStraightCodeAllowed = !pServices->RecordsHistoryWithoutDebugger();
	const CZeltoGraphDef *pDef = GetGraphDef();
	m_ActiveFrame.SetPosition( c, i, GetDefinitionChunk( c ) );
	if ( pArgs && pArgs->m_pRegisterMap && pArgs->m_pArguments )
		CopyRunArgumentsToRegisters( *pArgs );

	// A stretch of straight code ends before an instruction that is not straight code: the iteration after one
	// does not ask again.
	bool bAfterStraightCode = false;
	for ( int32_t nBudget = ZELTO_RUN_INSTRUCTION_BUDGET; IsRunnable(); )
	{
		if ( m_pGraphInstance->IsPoisoned() )
		{
			Complete( ZeltoCursorExecResult_t::Failed );
			break;
		}
		const CZelto_Chunk *pChunk = m_ActiveFrame.GetChunk();
		const int32_t nIndex = m_ActiveFrame.GetInstructionIndex();
		if ( !pChunk || nIndex < 0 || nIndex >= pChunk->m_Instructions.Count() )
		{
			LogError( "Cursor position C%d:I%d lies outside the graph's code", m_ActiveFrame.GetChunkIndex(), nIndex );
			Complete( ZeltoCursorExecResult_t::Failed );
			break;
		}
		const ZGDInstruction_t &instruction = pChunk->m_Instructions[ nIndex ];

		// Nobody watches and nothing records: straight code runs as one stretch, with what the steps below would do
		// for each of its instructions.
		if ( bAfterStraightCode )
			bAfterStraightCode = false;
		else if ( bStraightCodeAllowed && !m_pGraphInstance->GetDebugger() && !HasFlag( ZELTO_CURSOR_FLAG_INSIDE_INVOKE ) )
		{
			if ( const int32_t nExecuted = ZeltoExecuteStraightCode( this, pDef, nBudget, m_nCurrentNodeID ) )
			{
				bAfterStraightCode = true;
				DropPendingDebuggerEvents();
				nBudget -= nExecuted;
				// A stretch that ended the run failed has used no budget up.
				if ( nBudget == 0 && IsRunnable() )
				{
					m_pGraphInstance->ReportProbableInfiniteLoop( this, ZELTO_RUN_BUDGET_REPORT_COUNT );
					Complete( ZeltoCursorExecResult_t::Failed );
					break;
				}
				continue;
			}
		}

		bool bExecute = true;
		if ( const CZelto_InstructionDebug *pDebug = pChunk->GetInstructionDebug( nIndex ) )
		{
			const int32_t nFlowNodeID = pDebug->m_nFlowNodeID;
			const bool bEntersNode = nFlowNodeID != -1 && nFlowNodeID != m_nCurrentNodeID && pDebug->m_nValueNodeID == -1;
			if ( pDebug->m_nValueNodeID == -1 )
				m_nCurrentNodeID = nFlowNodeID;
			pServices->RecordExecutionHistory( this, instruction.m_nCode, nFlowNodeID );
			if ( IZeltoGraphInstanceDebugger *pDebugger = m_pGraphInstance->GetDebugger() )
			{
				const int32_t nDepth = m_CallerFrames.Count();
				pDebugger->OnInstruction( this, *pDebug );
				if ( bEntersNode )
				{
					bool bBreak;
					switch ( m_nStepMode )
					{
					case 0:
						bBreak = true;
						break;
					case 1:
						bBreak = nDepth == m_nStepDepth || ConsultBreakpoint( nFlowNodeID );
						break;
					case 2:
						bBreak = nDepth < m_nStepDepth || ConsultBreakpoint( nFlowNodeID );
						break;
					default:
						bBreak = ConsultBreakpoint( nFlowNodeID );
						break;
					}
					if ( bBreak )
					{
						const int32_t nAnswer = pDebugger->OnBreak( this, nFlowNodeID, false, "" );
						bExecute = nAnswer != ZELTO_DEBUGGER_STEP_OUT;
						HandleBreakAnswer( nAnswer );
					}
				}
			}
		}

		if ( bExecute )
		{
			ZeltoExecuteInstruction( this, pDef, &instruction );

			IZeltoGraphInstanceDebugger *pDebugger = m_pGraphInstance->GetDebugger();
			if ( !pDebugger )
				DropPendingDebuggerEvents();
			else
			{
				if ( m_nPendingDataBreakpointNodeID != -1 )
				{
					const int32_t nNodeID = m_nPendingDataBreakpointNodeID;
					m_nPendingDataBreakpointNodeID = -1;
					HandleBreakAnswer( pDebugger->OnBreak( this, nNodeID, true, "Data breakpoint hit" ) );
				}
				else if ( m_nPendingErrorNodeID != -1 || HasText( m_PendingErrorMessage ) )
				{
					const int32_t nNodeID = m_nPendingErrorNodeID;
					CUtlString message;
					message.Set( m_PendingErrorMessage.Get() );
					m_nPendingErrorNodeID = -1;
					m_PendingErrorMessage.Set( nullptr );
					if ( pDebugger->ShouldBreakOnError() )
						HandleBreakAnswer( pDebugger->OnBreak( this, nNodeID, true, message.Get() ) );
				}
				EndRunIfAsked();
			}
		}

		if ( !IsRunnable() )
			break;
		if ( HasFlag( ZELTO_CURSOR_FLAG_ADVANCE_AFTER_INSTRUCTION ) )
			m_ActiveFrame.SetInstructionIndex( m_ActiveFrame.GetInstructionIndex() + 1 );
		SetFlag( ZELTO_CURSOR_FLAG_ADVANCE_AFTER_INSTRUCTION );

		if ( --nBudget == 0 )
		{
			m_pGraphInstance->ReportProbableInfiniteLoop( this, ZELTO_RUN_BUDGET_REPORT_COUNT );
			Complete( ZeltoCursorExecResult_t::Failed );
			break;
		}
	}

	if ( pArgs && pArgs->m_pResult )
		*pArgs->m_pResult = std::as_const( m_ActiveFrame ).GetReturnValue(); // read only: a void run makes none
	if ( IZeltoGraphInstanceDebugger *pDebugger = m_pGraphInstance->GetDebugger() )
		pDebugger->OnRunEnd( this );
#if defined( ZELTO_DEBUG_ASSERTS )
	--t_nRunningInstances;
#endif
	ClearFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP );
	ZeltoPopExecutionContext( this, pPrevious );
}

ZeltoStraightInvokeEnd_t CZeltoExecCursor::ContinueAfterStraightInvoke()
{
	// The run loop's order after an instruction: pending events dropped, a cursor that stopped left alone, a cursor
	// that moved not advanced (the advance flag set again for the next instruction).
	DropPendingDebuggerEvents();
	if ( !IsRunnable() )
		return ZeltoStraightInvokeEnd_t::STAY;
	if ( !HasFlag( ZELTO_CURSOR_FLAG_ADVANCE_AFTER_INSTRUCTION ) )
	{
		SetFlag( ZELTO_CURSOR_FLAG_ADVANCE_AFTER_INSTRUCTION );
		return ZeltoStraightInvokeEnd_t::STAY;
	}
	// What the run loop asks before the next instruction, and what allows a stretch, may have changed in the call.
	if ( m_pGraphInstance->IsPoisoned() || m_pGraphInstance->GetDebugger() || ZeltoRuntimeServices()->RecordsHistoryWithoutDebugger() )
		return ZeltoStraightInvokeEnd_t::STEP_AND_LEAVE;
	return ZeltoStraightInvokeEnd_t::GO_ON;
}

void CZeltoExecCursor::DropPendingDebuggerEvents()
{
	// Nobody to offer them to. (Tested first: the common case costs no store.)
	if ( m_nPendingErrorNodeID != -1 || m_nPendingDataBreakpointNodeID != -1 || !m_PendingErrorMessage.IsEmpty() )
	{
		m_nPendingErrorNodeID = -1;
		m_nPendingDataBreakpointNodeID = -1;
		m_PendingErrorMessage.Set( nullptr );
		// A request to end the run comes with the error it reported, so it is looked for only here.
		EndRunIfAsked();
	}
}

void CZeltoExecCursor::EndRunIfAsked()
{
	if ( ZeltoTakeExecutionFailure( this ) && IsRunnable() )
		Complete( ZeltoCursorExecResult_t::Failed );
}

void CZeltoExecCursor::HandleBreakAnswer( int32_t nAnswer )
{
	if ( nAnswer == ZELTO_DEBUGGER_STEP_OUT )
	{
		// A break after an instruction can come from a cursor that instruction completed or yielded: there is no
		// frame to leave, and a return would complete it a second time.
		if ( IsRunnable() )
			Return();
		return;
	}
	m_nStepMode = nAnswer;
	m_nStepDepth = m_CallerFrames.Count();
}

bool CZeltoExecCursor::ConsultBreakpoint( int32_t nFlowNodeID )
{
	const ZeltoBreakpoint_t *pBreakpoint = ZeltoRuntimeServices()->FindBreakpoint( m_pGraphInstance->m_hDef.GetBinding(), nFlowNodeID );
	if ( !pBreakpoint || !pBreakpoint->m_bEnabled )
		return false;
	// The result node is raw memory until made null, and owns what the evaluation put in it.
	Orvane3 result;
	result.InitNull();
	bool bBreak = true;
	if ( HasText( pBreakpoint->m_LogText ) )
	{
		if ( EvaluateBreakpointCondition( this, pBreakpoint->m_LogText.Get(), &result ) )
		{
			CUtlString text;
			result.ToUtlString( text );
			ZeltoReportExecWarning( "Breakpoint Log [%u] - %s", pBreakpoint->m_nEditorNodeID, text.Get() );
		}
		else
			ZeltoReportExecWarning( "Breakpoint Log [%u]", pBreakpoint->m_nEditorNodeID );
		bBreak = false;
	}
	else if ( HasText( pBreakpoint->m_Condition ) )
		bBreak = EvaluateBreakpointCondition( this, pBreakpoint->m_Condition.Get(), &result ) && result.GetBool();
	result.ReleaseValue();
	return bBreak;
}

bool CZeltoExecCursor::EvaluateBreakpointCondition( CZeltoExecCursor *pCursor, const char *pszExpression, Orvane3 *pResult )
{
	return pResult && ZeltoEvaluateOverInstanceVariables( pCursor, pszExpression, *pResult );
}

namespace
{

// An argument of its register's own type of plain data (what a host's call mostly passes) copied as the general
// transfer would copy it; false, touching nothing, for anything else.
bool CopyPlainArgumentToRegister( const CZeltoArgumentFrame &frame, int32_t k, CZeltoRegisterFile &registers, int16_t r )
{
	const void *pValue = frame.GetArgumentValue( k );
	const CZeltoValueFullType *pArgumentType = frame.GetArgumentFullType( k );
	if ( !pValue || !pArgumentType || !registers.IsValidRegister( r ) )
		return false;
	const CZeltoValueFullType &registerType = registers.GetRegisterType( r );
	const ZeltoValueStorageInfo_t &row = ZeltoGetValueStorageInfo( registerType.m_nType );
	if ( row.m_nKind != ZVAL_STORAGE_PLAIN || !( *pArgumentType == registerType ) )
		return false;
	void *pRegister = registers.GetRegisterAddressForWrite( r );
	switch ( row.m_nSize )
	{
	case 4:
		memcpy( pRegister, pValue, 4 );
		break;
	case 8:
		memcpy( pRegister, pValue, 8 );
		break;
	default:
		ZeltoCopyTypedValue( registerType, pValue, pRegister );
		break;
	}
	return true;
}

} // namespace

void CZeltoExecCursor::CopyRunArgumentsToRegisters( const ZeltoCursorRunArgs_t &args )
{
	// The register map's members in order, as ZeltoCopyArgumentsToRegisters takes them, with plain values of the
	// register's own type copied here at once and everything else (conversions, owning values) left to it.
	const COV3Table *pTable = args.m_pRegisterMap->m_Outparams.GetTable();
	if ( !pTable )
		return;
	CZeltoArgumentFrame &frame = *args.m_pArguments;
	for ( int32_t j = 0; j < int32_t( pTable->Count() ); ++j )
	{
		const int32_t k = frame.FindArgument( pTable->Token( j ) );
		const int16_t r = ZeltoRegisterIndexFromNode( *pTable->Node( j ) );
		if ( !CopyPlainArgumentToRegister( frame, k, m_ActiveFrame, r ) )
			ZeltoCopyArgumentToRegister( frame, k, m_ActiveFrame, r );
	}
}
