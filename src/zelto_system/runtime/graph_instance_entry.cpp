// How the host and the system get into a running graph instance: new cursors at entry chunks, methods, event
// handlers and graph hooks, and the instance's queries and cancellation over its yielded cursors by tag.
//
// Rules to keep:
//  - an entry point finds its cell, creates exactly one cursor and runs it to its first yield or its end; a cursor
//    that did not yield is deleted before the call returns (unless a run loop further out still holds it);
//  - only the first matching handler or hook of a graph runs (definition order, names ignoring case).
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/cursor_cancel.h"
#include "zelto_system/runtime/cursor_handle.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"

ZeltoCursorHandle_t CBaseZeltoGraphInstance::RunNewCursor( int32_t nChunk, const ZeltoCursorRunArgs_t *pArgs, CZeltoExecCursor *pCursor )
{
	if ( !pCursor )
		return ZeltoCursorHandle_t();
	if ( m_bPoisoned )
	{
		CBufferStringN<256> description;
		GetDescription( description );
		ZeltoReportExecError( "Preventing new cursor (%s)", description.Get() );
		delete pCursor;
		return ZeltoCursorHandle_t();
	}
	// The cursor handed in counts already: past the limit it is a creation too many.
	if ( m_nLiveCursorCount > m_nLiveCursorLimit )
	{
		ReportRunawayCursorCreation( pCursor, ZELTO_RUNAWAY_LIVE_CURSOR_LIMIT );
		delete pCursor;
		return ZeltoCursorHandle_t();
	}
	pCursor->Run( nChunk, 0, pArgs );
	if ( pCursor->IsYielded() )
		return ZeltoCursorHandle_t::FromCursor( pCursor );
	if ( !pCursor->HasFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP ) )
		pCursor->RetireAndDelete();
	return ZeltoCursorHandle_t();
}

ZeltoCursorHandle_t CBaseZeltoGraphInstance::RunEntryCell( const CZeltoCell_Inflow_BaseEntrypoint &cell, CZeltoArgumentFrame *pArguments,
	CZeltoVariant *pResult )
{
	ZeltoCursorRunArgs_t args;
	args.m_pArguments = pArguments;
	args.m_pResult = pResult;
	args.m_pRegisterMap = &cell.m_RegisterMap;
	return RunNewCursor( cell.m_EntryChunk, &args, CreateCursor( nullptr ) );
}

template <typename CellClass, typename NameFn>
const CellClass *CBaseZeltoGraphInstance::FindEntryCell( const char *pszClassName, const ZeltoSymbol_t &name, NameFn &&nameOf ) const
{
	const CZeltoGraphDef *pDef = GetGraphDef();
	if ( !pDef )
		return nullptr;
	for ( const CZeltoCell_Base *pCell : pDef->m_Cells )
	{
		// IsA follows the first bases, so cells of classes derived from the entry class qualify too.
		if ( pCell && pCell->IsA( pszClassName ) )
		{
			const CellClass *pEntry = static_cast<const CellClass *>( pCell );
			if ( nameOf( *pEntry ).m_Symbol == name.m_Symbol )
				return pEntry;
		}
	}
	return nullptr;
}

void CBaseZeltoGraphInstance::RunListenerEntry( const CZeltoCell_Inflow_ObservableVariableListener &cell, const CZeltoVariant &previous,
	const CZeltoVariant &current )
{
	static constexpr COV3MemberName kPrevious = COV3MemberName::FromText( "previous_value" );
	static constexpr COV3MemberName kCurrent = COV3MemberName::FromText( "current_value" );
	CZeltoArgumentFrame frame;
	frame.SetArgument( kPrevious, 0, previous, CZeltoValueFullType() );
	frame.SetArgument( kCurrent, 1, current, CZeltoValueFullType() );
	CZeltoVariant result;
	RunEntryCell( cell, &frame, &result );
}

void CBaseZeltoGraphInstance::CallMethod( const char *pszMethodName, CZeltoArgumentFrame *pArguments )
{
	const ZeltoSymbol_t name( pszMethodName );
	const CZeltoGraphDef *pDef = GetGraphDef();
	if ( !pDef )
		return;
	const CZeltoCell_Inflow_Method *pMethod = pDef->FindMethodCell( name );
	if ( !pMethod || pMethod->m_EntryChunk == -1 )
		return;
	RunEntryCell( *pMethod, pArguments, nullptr );
}

bool CBaseZeltoGraphInstance::FireEventHandler( const ZeltoSymbol_t &eventName, CZeltoArgumentFrame *pArguments )
{
	const CZeltoCell_Inflow_EventHandler *pHandler = FindEntryCell<CZeltoCell_Inflow_EventHandler>(
		"CZeltoCell_Inflow_EventHandler", eventName, []( const CZeltoCell_Inflow_EventHandler &cell ) -> const ZeltoSymbol_t & { return cell.m_EventName; } );
	if ( !pHandler )
		return false;
	if ( pHandler->m_EntryChunk != -1 )
		RunEntryCell( *pHandler, pArguments, nullptr );
	return true;
}

bool CBaseZeltoGraphInstance::FireGraphHook( const ZeltoSymbol_t &hookName, CZeltoArgumentFrame *pArguments, CZeltoVariant *pResult )
{
	const CZeltoCell_Inflow_GraphHook *pHook = FindEntryCell<CZeltoCell_Inflow_GraphHook>(
		"CZeltoCell_Inflow_GraphHook", hookName, []( const CZeltoCell_Inflow_GraphHook &cell ) -> const ZeltoSymbol_t & { return cell.m_HookName; } );
	if ( !pHook || pHook->m_EntryChunk == -1 )
		return false;
	RunEntryCell( *pHook, pArguments, pResult );
	return true;
}

void CBaseZeltoGraphInstance::GetYieldedCursorHandles( CUtlVector<ZeltoCursorHandle_t> &handles ) const
{
	for ( CZeltoExecCursor *pCursor : m_YieldedCursors )
		handles.AddToTail( ZeltoCursorHandle_t::FromCursor( pCursor ) );
}

void CBaseZeltoGraphInstance::FindYieldedCursorsWithTag( const char *pszTagName, const CZeltoVariant &value, int32_t nNodeToSkip,
	CUtlVector<ZeltoCursorHandle_t> &handles ) const
{
	for ( CZeltoExecCursor *pCursor : m_YieldedCursors )
	{
		if ( !pCursor->HasTag( pszTagName, value ) )
			continue;
		const ZeltoCursorYieldRecord_t *pYield = pCursor->GetYieldRecord();
		if ( nNodeToSkip != ZELTO_NO_NODE_TO_SKIP && pYield && pYield->m_pYieldingCell && pYield->m_pYieldingCell->m_nEditorNodeID == nNodeToSkip )
			continue;
		handles.AddToTail( ZeltoCursorHandle_t::FromCursor( pCursor ) );
	}
}

void CBaseZeltoGraphInstance::CancelCursorsWithTag( const char *pszTagName, const CZeltoVariant &value, ZeltoCursorCancelPriority_t nPriority,
	int32_t nNodeToSkip )
{
	if ( nPriority == ZeltoCursorCancelPriority_t::None )
		return;
	// Handles taken before anything changes: completing or cancelling may delete cursors of this instance.
	CUtlVector<ZeltoCursorHandle_t> handles;
	FindYieldedCursorsWithTag( pszTagName, value, nNodeToSkip, handles );
	ZeltoApplyCursorCancel( handles, nPriority );
}
