// The execution history: recording, marks, text output and clearing.
#include "zelto_system/runtime/execution_history.h"

#include "kovo0/dbg.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/graphdef/instruction_table.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"

namespace
{

// Function static: the module initialiser registers it before this file's static objects would be built.
ConVarRef_t &HistoryLimitVar()
{
	static ConVarRef_t s_Limit;
	return s_Limit;
}

// GetTime also names the clock it read. The history keeps only the number, so an entry does not
// tell which clock its time came from.
float InstanceTime( const CBaseZeltoGraphInstance &instance )
{
	float flTime = 0.0f;
	ZeltoSymbol_t clockScope;
	instance.GetTime( flTime, clockScope );
	return flTime;
}

// The history of the cursor's instance while a debugger is attached, else null.
CZeltoGraphExecutionHistory *HistoryToMark( const CZeltoExecCursor &cursor )
{
	CBaseZeltoGraphInstance *pInstance = cursor.GetGraphInstance();
	return pInstance && pInstance->GetDebugger() ? pInstance->GetExecutionHistory() : nullptr;
}

// Keeps null text away from "%s", for which C defines no result.
const char *TextOr( const char *pszText, const char *pszOther ) { return pszText ? pszText : pszOther; }

} // namespace

void ZeltoExecutionHistory_StaticInit()
{
	static bool s_bDone = false;
	if ( s_bDone )
		return;
	// Set before registering, so a later call can add neither the variable nor its exit handler a
	// second time.
	s_bDone = true;
	RegisterConVar( &HistoryLimitVar(), "zelto_save_execution_history_limit", "Keep a history of all instructions run on a per graph basis.", 0x2002,
		ConVarSetup_WithDefault( int32_t( ZELTO_EXECUTION_HISTORY_DEFAULT_LIMIT ) ) );
	ConVarRef_UnregisterAtExit( &HistoryLimitVar() );
}

int32_t ZeltoExecutionHistoryLimit()
{
	const ConVarRef_t &ref = HistoryLimitVar();
	// A placeholder (or no record at all) reads 0, which would stop all recording before the console has the variable.
	if ( !ref.m_pData || ( ref.m_pData->m_nFlags & CONVAR_FLAG_PLACEHOLDER ) )
		return ZELTO_EXECUTION_HISTORY_DEFAULT_LIMIT;
	return ConVarRef_GetValue<int32_t>( ref );
}

CZeltoGraphExecutionHistory::~CZeltoGraphExecutionHistory() { Clear(); }

void CZeltoGraphExecutionHistory::Clear()
{
	// Entries read as null from a document need no test, since delete does nothing on a null
	// pointer.
	for ( ZeltoGraphExecutionHistoryEntry_t *pEntry : m_vecHistory )
		delete pEntry;
	m_vecHistory.RemoveAll();
	PurgeCellDescs();
	PurgeCursorDescs();
}

void CZeltoGraphExecutionHistory::PurgeCellDescs()
{
	// The walk frees only the objects the elements point to and leaves the tree itself whole, so
	// NextInorder still works. The nodes go in one step afterwards.
	for ( int i = m_mapCellDesc.FirstInorder(); i != m_mapCellDesc.InvalidIndex(); i = m_mapCellDesc.NextInorder( i ) )
		delete m_mapCellDesc.Element( i );
	m_mapCellDesc.RemoveAll();
}

void CZeltoGraphExecutionHistory::PurgeCursorDescs()
{
	for ( int i = m_mapCursorDesc.FirstInorder(); i != m_mapCursorDesc.InvalidIndex(); i = m_mapCursorDesc.NextInorder( i ) )
		delete m_mapCursorDesc.Element( i );
	m_mapCursorDesc.RemoveAll();
}

// Null means that the cursor has no description or that a null one is stored for it; the callers
// treat both alike.
ZeltoGraphExecutionHistoryCursorDesc_t *CZeltoGraphExecutionHistory::FindCursorDesc( int32_t nCursorID )
{
	const int i = m_mapCursorDesc.Find( nCursorID );
	return i != m_mapCursorDesc.InvalidIndex() ? m_mapCursorDesc.Element( i ) : nullptr;
}

ZeltoGraphExecutionHistoryEntry_t *CZeltoGraphExecutionHistory::FindLastEntryOfCursor( int32_t nCursorID )
{
	if ( const ZeltoGraphExecutionHistoryCursorDesc_t *pDesc = FindCursorDesc( nCursorID ) )
	{
		const int32_t n = pDesc->nLastValidEntryIdx;
		// The stored index may come from a loaded document and need not fit the entries, so range,
		// null and owner are all checked before it is used.
		if ( n >= 0 && n < m_vecHistory.Count() && m_vecHistory[ n ] && m_vecHistory[ n ]->nCursorID == nCursorID )
			return m_vecHistory[ n ];
	}
	ZeltoGraphExecutionHistoryEntry_t *pLast = GetLastEntry();
	return pLast && pLast->nCursorID == nCursorID ? pLast : nullptr;
}

void CZeltoGraphExecutionHistory::RecordInstruction( CZeltoExecCursor *pCursor, uint16_t nCode, int32_t nFlowNodeID )
{
	// The limit is read on each call, so raising it lets a full history go on recording. With a
	// limit of 3, entries 0 to 2 are kept and a fourth is refused; a limit of 0 records nothing.
	if ( !pCursor || m_vecHistory.Count() >= ZeltoExecutionHistoryLimit() )
		return;
	const int32_t nCursorID = pCursor->GetCursorID();
	// Only the newest entry is compared, so cursors that take turns break up a run: cursor 1 on
	// node 5, cursor 2 on node 7 and cursor 1 on node 5 again make three entries.
	if ( const ZeltoGraphExecutionHistoryEntry_t *pLast = GetLastEntry(); pLast && pLast->nCursorID == nCursorID && pLast->nEditorID == nFlowNodeID )
		return;
	// Other instructions outside any node do get an entry, and those entries share the description
	// stored under key -1.
	if ( nFlowNodeID == -1 && nCode == uint16_t( ZeltoInstructionCode_t::RETURN_VOID ) )
		return;

	// The cursor must still have an instance here, as the pointer is dereferenced at once.
	const CBaseZeltoGraphInstance &instance = *pCursor->GetGraphInstance();
	const float flTime = InstanceTime( instance );
	ZeltoGraphExecutionHistoryEntry_t *pEntry = new ZeltoGraphExecutionHistoryEntry_t;
	pEntry->nCursorID = nCursorID;
	pEntry->nEditorID = nFlowNodeID;
	pEntry->flExecTime = flTime;
	const int32_t n = m_vecHistory.AddToTail( pEntry );

	// A node is described once, at its first entry. Later entries find the text through the node
	// id.
	if ( m_mapCellDesc.Find( nFlowNodeID ) == m_mapCellDesc.InvalidIndex() )
	{
		ZeltoGraphExecutionHistoryNodeDesc_t *pDesc = new ZeltoGraphExecutionHistoryNodeDesc_t;
		const CZeltoGraphDef *pDef = instance.GetGraphDef();
		const CZeltoCell_Base *pCell = pDef ? pDef->FindCellByNodeID( nFlowNodeID ) : nullptr;
		if ( pCell )
		{
			CBufferStringN<256> description;
			pCell->Describe( pDef, description );
			pDesc->strCellDesc.Set( description.Get() );
			const SchemaClassInfo_t *pClass = pCell->GetSchemaClassBinding();
			pDesc->strBindingName.SetText( pClass && pClass->m_pszName ? pClass->m_pszName : "" );
		}
		else
		{
			pDesc->strCellDesc.Set( "<No Cell>" );
			pDesc->strBindingName.SetText( "<No Cell>" );
		}
		m_mapCellDesc.Insert( nFlowNodeID, pDesc );
	}

	// For a cursor seen before only the index and the time move on. Its spawn node and ancestor
	// chain stay as they were found at its first entry.
	if ( ZeltoGraphExecutionHistoryCursorDesc_t *pDesc = FindCursorDesc( nCursorID ) )
	{
		pDesc->nLastValidEntryIdx = n;
		pDesc->flLastReferenced = flTime;
		return;
	}
	ZeltoGraphExecutionHistoryCursorDesc_t *pDesc = new ZeltoGraphExecutionHistoryCursorDesc_t;
	// The first node recorded for the cursor counts as its spawn node, which is a later node if
	// recording began while the cursor was already under way.
	pDesc->nSpawnNodeID = nFlowNodeID;
	pDesc->flLastReferenced = flTime;
	pDesc->nLastValidEntryIdx = n;
	// A running or vanished ancestor ends the chain after its own id: only yielded cursors can be looked at.
	for ( int32_t p = pCursor->GetParentCursorID(); p != -1; )
	{
		pDesc->vecAncestorCursorIDs.AddToTail( p );
		const CZeltoExecCursor *pAncestor = instance.FindYieldedCursor( p );
		// The count test ends a chain that loops. If the two yielded cursors A and B name each
		// other as parent, the walk adds A, B and A again, and stops because 3 exceeds 2. A chain
		// without repeats never needs this test.
		if ( !pAncestor || pDesc->vecAncestorCursorIDs.Count() > instance.m_YieldedCursors.Count() )
			break;
		p = pAncestor->GetParentCursorID();
	}
	m_mapCursorDesc.Insert( nCursorID, pDesc );
}

void CZeltoGraphExecutionHistory::FormatEntryCursor( const ZeltoGraphExecutionHistoryEntry_t &entry, CBufferString &text ) const
{
	// Cursor 7 with parent 3 and grandparent 1 gives "7,3,1". Ids print as unsigned numbers, so -1
	// shows as 4294967295.
	text.Format( "%u", uint32_t( entry.nCursorID ) );
	const int i = m_mapCursorDesc.Find( entry.nCursorID );
	if ( i != m_mapCursorDesc.InvalidIndex() && m_mapCursorDesc.Element( i ) )
	{
		for ( const int32_t nAncestor : m_mapCursorDesc.Element( i )->vecAncestorCursorIDs )
			text.AppendFormat( ",%u", uint32_t( nAncestor ) );
	}
	const char *pszTag = TextOr( entry.tagName.String(), "" );
	// At most one of these four marks is printed, and tags win over requirement results: flags 9
	// (CURSOR_ADD_TAG and REQUIREMENT_PASS) show only the tag. Retirement is tested on its own and
	// can follow any of them.
	if ( entry.unFlags & CURSOR_ADD_TAG )
		text.AppendFormat( ". Tag Added: '%s'", pszTag );
	else if ( entry.unFlags & CURSOR_REMOVE_TAG )
		text.AppendFormat( ". Tag Removed: '%s'", pszTag );
	else if ( entry.unFlags & REQUIREMENT_PASS )
		text.Append( ". Req PASS" );
	else if ( entry.unFlags & REQUIREMENT_FAIL )
		text.Append( ". Req FAIL" );
	if ( entry.unFlags & CURSOR_RETIRED )
		text.Append( ". Retired" );
}

void CZeltoGraphExecutionHistory::Print() const
{
	for ( const ZeltoGraphExecutionHistoryEntry_t *pEntry : m_vecHistory )
	{
		if ( !pEntry )
			continue;
		CBufferStringN<128> cursor;
		FormatEntryCursor( *pEntry, cursor );
		// These texts stay when the node has no description or a null one; a description with
		// unset texts prints empty strings instead.
		const char *pszBinding = "unknown";
		const char *pszDesc = "unknown";
		const int i = m_mapCellDesc.Find( pEntry->nEditorID );
		if ( i != m_mapCellDesc.InvalidIndex() && m_mapCellDesc.Element( i ) )
		{
			const ZeltoGraphExecutionHistoryNodeDesc_t &desc = *m_mapCellDesc.Element( i );
			pszBinding = TextOr( desc.strBindingName.String(), "" );
			pszDesc = TextOr( desc.strCellDesc.Get(), "" );
		}
		CBufferStringN<512> line;
		line.Format( "Cursor [%s] @ %.2f. Cell: %u => %s: %s", cursor.Get(), double( pEntry->flExecTime ), uint32_t( pEntry->nEditorID ),
			pszBinding, pszDesc );
		Msg( "%s [%u] - %s\n", TextOr( m_strFileName.Get(), "" ), m_nInstanceID, line.Get() );
	}
}

void ZeltoHistoryMarkTag( CZeltoExecCursor &cursor, const char *pszTagName, bool bAdded )
{
	CZeltoGraphExecutionHistory *pHistory = HistoryToMark( cursor );
	ZeltoGraphExecutionHistoryEntry_t *pEntry = pHistory ? pHistory->FindLastEntryOfCursor( cursor.GetCursorID() ) : nullptr;
	if ( !pEntry )
		return;
	// Flags add up over several marks, but an entry holds a single tag name, so a later tag mark
	// replaces the earlier name.
	pEntry->unFlags |= bAdded ? CURSOR_ADD_TAG : CURSOR_REMOVE_TAG;
	pEntry->tagName.SetText( pszTagName );
}

void ZeltoHistoryMarkRequirement( CZeltoExecCursor &cursor, int32_t nEditorNodeID, bool bPassed )
{
	CZeltoGraphExecutionHistory *pHistory = HistoryToMark( cursor );
	ZeltoGraphExecutionHistoryEntry_t *pLast = pHistory ? pHistory->GetLastEntry() : nullptr;
	// Stricter than the tag mark: the result goes only on the newest entry of the whole history,
	// and only if cursor and node both match. It is dropped once another cursor has recorded an
	// entry, or when the node was not recorded because the history was full.
	if ( pLast && pLast->nCursorID == cursor.GetCursorID() && pLast->nEditorID == nEditorNodeID )
		pLast->unFlags |= bPassed ? REQUIREMENT_PASS : REQUIREMENT_FAIL;
}

void ZeltoHistoryMarkRetired( CZeltoExecCursor &cursor )
{
	CZeltoGraphExecutionHistory *pHistory = HistoryToMark( cursor );
	ZeltoGraphExecutionHistoryCursorDesc_t *pDesc = pHistory ? pHistory->FindCursorDesc( cursor.GetCursorID() ) : nullptr;
	if ( !pDesc )
		return;
	// There is no fallback to the history's last entry as in FindLastEntryOfCursor, because
	// retirement is written to the description too and so needs one.
	const int32_t n = pDesc->nLastValidEntryIdx;
	if ( n < 0 || n >= pHistory->m_vecHistory.Count() || !pHistory->m_vecHistory[ n ] )
		return;
	ZeltoGraphExecutionHistoryEntry_t &entry = *pHistory->m_vecHistory[ n ];
	entry.unFlags |= CURSOR_RETIRED;
	// Taken from the entry and not from the cursor: in a full history this is the last node that
	// was recorded, which the cursor may have left since.
	pDesc->nRetiredAtNodeID = entry.nEditorID;
	// The instance cannot be null at this point, since HistoryToMark found the history through it.
	pDesc->flLastReferenced = InstanceTime( *cursor.GetGraphInstance() );
}

void ZeltoHistoryMarkObservableComputation( CZeltoExecCursor &cursor )
{
	CZeltoGraphExecutionHistory *pHistory = HistoryToMark( cursor );
	// The mark lives in the cursor's description, so it has no effect on a cursor that has not
	// recorded an entry yet.
	if ( ZeltoGraphExecutionHistoryCursorDesc_t *pDesc = pHistory ? pHistory->FindCursorDesc( cursor.GetCursorID() ) : nullptr )
		pDesc->bWasAnObservableComputation = true;
}
