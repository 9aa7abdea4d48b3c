// CZeltoGraphExecutionHistory: the trace of what an instance's cursors did while a debugger was attached to it. One
// entry each time a cursor moves onto a graph node, marks for tags, requirement results and retirement, and a
// description of every node and cursor that occurs in the trace. Owned by its instance for the instance's life.
//
// Rules to keep:
//  - the history keeps its first entries: once it holds as many as zelto_save_execution_history_limit it records
//    nothing more (it is not a ring buffer); marks on existing entries still work;
//  - consecutive instructions of one cursor inside one node make one entry;
//  - entries and descriptions are owned heap objects; a null pointer is allowed in all three containers (only a
//    read document makes one) and is skipped when printed;
//  - clearing empties all three containers and keeps the id and file name.
#pragma once

#include <cstdint>

#include "foundation/convar_registration.h"
#include "foundation/utlmap.h"
#include "foundation/utlvector.h"
#include "kovo0/bufferstring.h"
#include "kovo0/utlstring.h"
#include "zelto_system/values/schema_enum_traits.h"
#include "zelto_system/values/schema_glue.h"
#include "zelto_system/values/zelto_symbol.h"

class CBaseZeltoGraphInstance;
class COV3TransferLoadContext;
class COV3TransferSaveContext;
class CZeltoExecCursor;

// The marks of an entry (a bit set).
enum EZeltoGraphExecutionHistoryFlag : uint32_t
{
	NO_FLAGS = 0,
	CURSOR_ADD_TAG = 1,
	CURSOR_REMOVE_TAG = 2,
	CURSOR_RETIRED = 4,
	REQUIREMENT_PASS = 8,
	REQUIREMENT_FAIL = 16,
};
ZELTO_SCHEMA_ENUM_DESCRIPTION( EZeltoGraphExecutionHistoryFlag );

// The three records are saved as tables of their members in this order; absent members come from their class
// defaults.

struct ZeltoGraphExecutionHistoryEntry_t
{
	int32_t nCursorID = -1;
	int32_t nEditorID = -1; // the flow node entered (-1: instructions outside any node)
	float flExecTime = 0.0f; // the instance clock when the entry was made
	uint32_t unFlags = NO_FLAGS;
	ZeltoSymbol_t tagName; // the tag of CURSOR_ADD_TAG or CURSOR_REMOVE_TAG
	ZELTO_RECORD_GLUE_DECLS();
};

struct ZeltoGraphExecutionHistoryNodeDesc_t
{
	CUtlString strCellDesc;        // the cell's own description
	ZeltoSymbol_t strBindingName;  // the name of the cell's schema class
	ZELTO_RECORD_GLUE_DECLS();
};

struct ZeltoGraphExecutionHistoryCursorDesc_t
{
	ZeltoGraphExecutionHistoryCursorDesc_t() {} // not an aggregate: the vector's constructor is explicit
	CUtlVector<int32_t> vecAncestorCursorIDs; // parent, its parent, ... as far as they could be found
	int32_t nSpawnNodeID = -1;
	int32_t nRetiredAtNodeID = -1;
	float flLastReferenced = 0.0f;
	int32_t nLastValidEntryIdx = -1;
	bool bWasAnObservableComputation = false;
	ZELTO_RECORD_GLUE_DECLS();
};

ZELTO_DECLARE_SCHEMA_CLASS( ZeltoGraphExecutionHistoryEntry_t );
ZELTO_DECLARE_SCHEMA_CLASS( ZeltoGraphExecutionHistoryNodeDesc_t );
ZELTO_DECLARE_SCHEMA_CLASS( ZeltoGraphExecutionHistoryCursorDesc_t );

class CZeltoGraphExecutionHistory
{
public:
	CZeltoGraphExecutionHistory() = default;
	~CZeltoGraphExecutionHistory();
	CZeltoGraphExecutionHistory( const CZeltoGraphExecutionHistory & ) = delete;
	CZeltoGraphExecutionHistory &operator=( const CZeltoGraphExecutionHistory & ) = delete;

	// One instruction a cursor executes (nFlowNodeID from its debug record); see the rules above.
	void RecordInstruction( CZeltoExecCursor *pCursor, uint16_t nCode, int32_t nFlowNodeID );
	// Every entry as one line through Msg: "<file> [<id>] - Cursor [<ids and marks>] @ <time>. Cell: <node> => ...".
	void Print() const;
	// The cursor part of an entry's line: its id, its ancestors' ids and the marks.
	void FormatEntryCursor( const ZeltoGraphExecutionHistoryEntry_t &entry, CBufferString &text ) const;
	// Frees every entry and description; the id and file name stay.
	void Clear();
	void PurgeCellDescs();
	void PurgeCursorDescs();

	// The entry a mark of the cursor goes on: the one its description names, else the history's last entry when it
	// is the cursor's; null when there is none.
	ZeltoGraphExecutionHistoryEntry_t *FindLastEntryOfCursor( int32_t nCursorID );
	ZeltoGraphExecutionHistoryCursorDesc_t *FindCursorDesc( int32_t nCursorID );
	ZeltoGraphExecutionHistoryEntry_t *GetLastEntry() { return m_vecHistory.Count() ? m_vecHistory.Tail() : nullptr; }

	// The history is a reflected record: its members below, in order, are its document members: m_nInstanceID,
	// m_strFileName, m_vecHistory (an array of entry tables), m_mapCellDesc and m_mapCursorDesc (tables whose member
	// names are the decimal keys; read also from arrays of {key, value} tables). Loading replaces what the history
	// held; entries and descriptions are made through their schema classes.
	ZELTO_RECORD_GLUE_DECLS();

	uint32_t m_nInstanceID = 0;
	CUtlString m_strFileName;
	CUtlVector<ZeltoGraphExecutionHistoryEntry_t *> m_vecHistory;
	CUtlMap<int32_t, ZeltoGraphExecutionHistoryNodeDesc_t *> m_mapCellDesc;
	CUtlMap<int32_t, ZeltoGraphExecutionHistoryCursorDesc_t *> m_mapCursorDesc;
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoGraphExecutionHistory );

// The most entries one history keeps: zelto_save_execution_history_limit, read at every recording. Until the console
// service holds the variable, its default (10000) applies.
int32_t ZeltoExecutionHistoryLimit();
constexpr int32_t ZELTO_EXECUTION_HISTORY_DEFAULT_LIMIT = 10000;
// Registers zelto_save_execution_history_limit (queued until the console service is connected).
void ZeltoExecutionHistory_StaticInit();

// The cursor's marks on its instance's history; each does nothing while the instance has no debugger.
void ZeltoHistoryMarkTag( CZeltoExecCursor &cursor, const char *pszTagName, bool bAdded );
void ZeltoHistoryMarkRequirement( CZeltoExecCursor &cursor, int32_t nEditorNodeID, bool bPassed );
void ZeltoHistoryMarkRetired( CZeltoExecCursor &cursor );
void ZeltoHistoryMarkObservableComputation( CZeltoExecCursor &cursor );
