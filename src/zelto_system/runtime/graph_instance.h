// CBaseZeltoGraphInstance: the run-time object of one running graph, one definition bound to one owner in one
// domain. It holds the storage of the graph's variables, stateful cells and domain values, the cursors waiting in it
// and its debugger, and it is the object through which the host reaches the graph: entry points, variables and
// observable notifications. Every domain subclasses it; the base is abstract.
//
// Rules to keep:
//  - the yielded list holds the instance's Yielded cursors in the order they yielded; a cursor enters it at its
//    yield and leaves it (the others keeping their order) when the yield ends, both in constant time (the links
//    live in the cursors); a shutdown deletes them in one pass;
//  - every entry point runs synchronously on a fresh cursor without parent: a cursor that finished is deleted before
//    the call returns, one that yielded stays in the yielded list;
//  - the storage holds live typed values only between a successful initialisation and the shutdown; each record of
//    the definition owns the bytes at its offset (0xFFFF: none), and nothing keeps pointers into it across a resize;
//  - the first successful initialisation registers the instance with the system, a shutdown that is not for a
//    reload unregisters it; the poisoned flag is set once, by a runaway report, and never cleared;
//  - walks over the yielded cursors work on snapshots of handles: what they call may add, remove and delete cursors;
//  - every cursor counts itself in its instance from construction to destruction; no cursor is created past the
//    live-cursor limit: a creation that would pass it is a runaway (reported, poisoning) and creates nothing.
#pragma once

#include <cstdint>

#include "foundation/bitvecdynamic.h"
#include "foundation/utlhashtable.h"
#include "foundation/utlvector.h"
#include "kovo0/bufferstring.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/runtime/cursor_handle.h"
#include "zelto_system/runtime/host_interfaces.h"
#include "zelto_system/runtime/yielded_cursor_list.h"
#include "zelto_system/values/schema_glue.h"
#include "zelto_system/values/zelto_symbol.h"

class COV3TransferLoadContext;
class COV3TransferSaveContext;
class CZeltoArgumentFrame;
class CZeltoExecCursor;
class CZeltoGraphDef;
class CZeltoGraphExecutionHistory;
class CZeltoGraphLoadContext;
class CZeltoValueFullType;
class IZeltoBlackboardView;
class Orvane3;
struct CZelto_DomainValue;
struct CZelto_Variable;
struct ZGDInstruction_t;
class CZeltoVariant;
class IZeltoGraphInstanceDebugger;
class IZeltoReloadListener;
struct ZeltoCursorRunArgs_t;

// The scope index that stands for no domain scope.
constexpr int32_t ZELTO_INSTANCE_NO_SCOPE_INDEX = 5;
// Inline bytes of an instance's storage: the variables and states of small graphs need no heap block.
constexpr int ZELTO_INSTANCE_INLINE_STORAGE = 128;

// The most cursors one instance holds alive at once (running, yielded or waiting on children): a graph that spawns
// past it is stopped as a runaway, so it cannot take the host's memory and time.
constexpr int32_t ZELTO_MAX_LIVE_CURSORS = 262144;
// The code a refused creation gives ReportRunawayCursorCreation (a refused nested run gives the context stack's).
constexpr uint32_t ZELTO_RUNAWAY_LIVE_CURSOR_LIMIT = 2;

// "No node to skip" for FindYieldedCursorsWithTag and CancelCursorsWithTag.
constexpr int32_t ZELTO_NO_NODE_TO_SKIP = INT32_MIN;

// How an instance is initialised from its definition.
enum ZeltoInstanceInitMode_t : int32_t
{
	ZELTO_INSTANCE_INIT_FRESH = 0,
	ZELTO_INSTANCE_INIT_RESTORE = 1, // from a saved instance
	ZELTO_INSTANCE_INIT_RELOAD = 2,  // after the definition was replaced
};

// Told the editor node id of every observable variable whose change has been delivered.
class IZeltoVariableChangeListener
{
public:
	virtual void OnVariableChanged( int32_t nVariableNodeID ) = 0;

protected:
	~IZeltoVariableChangeListener() = default;
};

class CBaseZeltoGraphInstance : public IZeltoHost_Unknown
{
public:
	CBaseZeltoGraphInstance();
	// The schema class of the object's own class (null until the schema data are installed): every domain answers
	// with its own, so derived classes name this one as their base.
	virtual const SchemaClassInfo_t *GetSchemaClassBinding() const;
	// Shuts the instance down (not for a reload) and releases the definition.
	virtual ~CBaseZeltoGraphInstance();
	CBaseZeltoGraphInstance( const CBaseZeltoGraphInstance & ) = delete;
	CBaseZeltoGraphInstance &operator=( const CBaseZeltoGraphInstance & ) = delete;

	// ---- Domain ----
	virtual const char *GetDomainName() const = 0;
	// The symbol of GetDomainName (domains may answer a symbol they keep).
	virtual ZeltoSymbol_t GetDomainSymbol() const;
	// True when the symbol names "BaseDomain" (ignoring case). Domains answer their own name, then each ancestor,
	// then this. bForInit is passed true by the initialisation and false by IsDomainSymbol; nothing reads it.
	virtual bool IsDomain( const ZeltoSymbol_t &domain, bool bForInit ) const;
	bool IsDomainSymbol( const ZeltoSymbol_t &domain ) const { return IsDomain( domain, false ); }
	virtual int32_t GetScopeIndex() const { return ZELTO_INSTANCE_NO_SCOPE_INDEX; }

	// A new cursor of this instance (domains make their own cursor class); parent null for none. Code that creates
	// cursors for a graph asks AdmitNewCursor first (RunNewCursor asks for the cursor it is handed).
	virtual CZeltoExecCursor *CreateCursor( CZeltoExecCursor *pParent );
	// True when one more cursor fits under the live-cursor limit. Otherwise reports runaway cursor creation (with the
	// creating cursor, or null) and answers false: the caller creates nothing.
	bool AdmitNewCursor( CZeltoExecCursor *pCreator );
	// The cursors of the instance that exist now.
	int32_t GetLiveCursorCount() const { return m_nLiveCursorCount; }
	// Tests check the limit with a few cursors instead of ZELTO_MAX_LIVE_CURSORS.
	void SetLiveCursorLimitForTesting( int32_t nLimit ) { m_nLiveCursorLimit = nLimit; }

	// ---- Life ----
	// Binds the definition (a null handle only releases the previous one), takes the id and initialises afresh.
	// A null load context means no documents.
	virtual bool Init( const CStrongHandle &hDef, CZeltoGraphLoadContext *pLoadContext, uint32_t nInstanceID );
	// An instance that runs no graph code: takes the id, is initialised and registered. Always true.
	virtual bool InitWithoutGraph( uint32_t nInstanceID );
	// False, changing nothing, without a loaded definition or for a definition of another domain. An instance
	// that is initialised already is shut down (for a reload, so it stays registered) first.
	bool InitInstance_Internal( CZeltoGraphLoadContext *pLoadContext, ZeltoInstanceInitMode_t nMode );
	// Deletes the yielded cursors (not completed, nobody told), unregisters unless reloading, destroys the values.
	void Shutdown( bool bReloading );
	// Before the definition of the instance's resource is replaced: the whole instance document (with the no-op save
	// interfaces) into the snapshot, then a shutdown for the reload, which keeps the registration.
	virtual void StartGraphReload( Orvane3 *pSnapshot );
	// After the replacement: the instance rebuilds itself from its snapshot in reload mode on the definition its
	// resource holds now. The reload listener (may be null) hears of cursors that cannot be restored.
	virtual void EndGraphReload( Orvane3 *pSnapshot, IZeltoReloadListener *pListener );

	// ---- Saving and restoring (instance_document.h) ----
	// Writes the instance's document into the context's current node; the instance does not change. Without a
	// loaded definition only "m_hDef" is written. Errors are collected in the context.
	void SaveInstanceState( COV3TransferSaveContext &context ) const;
	// Rebuilds a freshly constructed instance from the context's current node: its definition, id, variables and
	// cell states, next cursor id, observable listeners, yielded cursors and the system's pending work for it
	// (bReload: the initialisation's reload mode instead of its restore mode). An instance that cannot be
	// initialised from the document (its definition is missing or of another domain) is reported on the context
	// and stays uninitialised and unregistered.
	void LoadInstanceState( COV3TransferLoadContext &context, bool bReload );

	// ---- Entry points: each runs synchronously on a new cursor without parent ----
	// Runs the cursor from instruction 0 of the chunk: its handle when it yielded, else the null handle (the cursor
	// is then gone). A poisoned instance refuses: it reports, deletes the cursor and answers the null handle; so does
	// one that holds more cursors than its limit with this one (a runaway report).
	ZeltoCursorHandle_t RunNewCursor( int32_t nChunk, const ZeltoCursorRunArgs_t *pArgs, CZeltoExecCursor *pCursor );
	// Runs the method of that name; nothing when there is none. The caller learns nothing of the run.
	virtual void CallMethod( const char *pszMethodName, CZeltoArgumentFrame *pArguments );
	// Runs the first event handler of that name (ignoring case): true when the graph has one, whether or not it ran.
	virtual bool FireEventHandler( const ZeltoSymbol_t &eventName, CZeltoArgumentFrame *pArguments );
	// Runs the first graph hook of that name; pResult receives its return value. True when a hook ran.
	virtual bool FireGraphHook( const ZeltoSymbol_t &hookName, CZeltoArgumentFrame *pArguments, CZeltoVariant *pResult );

	// ---- Variables (index into the definition's variables; -1 none) ----
	// The variable's type and a copy of its value; pOut is left alone without a loaded definition or storage.
	void GetVariableValue( int32_t nVar, CZeltoVariant &out ) const;
	// Its value's address in the storage, or null.
	void *GetVariableAddress( int32_t nVar ) const;
	// The value of the variable of that name (ignoring case) as document text; false when there is none.
	virtual bool GetVariableValueAsText( const char *pszName, CBufferString &text ) const;
	// The host's write: copied when of the variable's type, converted when it converts; a value that neither fits
	// nor converts is refused with a warning and nothing changes. An observable variable posts its change.
	void SetVariable( int32_t nVar, const CZeltoVariant &value );

	// ---- Graph code's stores (the variable instructions) ----
	// A register's value into the variable, copied by the variable's type (the definition checked that the register
	// may be assigned to it): no conversion and no change event. Clears the variable's detached bit, then checks its
	// data breakpoint for the writing cursor (may be null). Nothing without a loaded definition, for index -1 or for
	// a variable without storage.
	void SetVariableFromRegister( int32_t nVar, const void *pSource, CZeltoExecCursor *pCursor );
	// SetVariableFromRegister for an observable variable, posting the change (the value before and after, in the
	// writing cursor's clock scope) on every write, changed or not: the system merges the changes of one variable.
	void SetObservableVariableFromRegister( int32_t nVar, const void *pSource, CZeltoExecCursor *pCursor );
	// A register's value into element nIndex of an array variable (made private first, so values that shared the
	// array keep their elements); the detached bit is not touched. An index outside the array is reported through
	// the cursor's log (with the cursor's pending error for its debugger) and writes nothing. Nothing for a
	// variable that is not an array, or as SetVariableFromRegister.
	void SetVariableArrayElement( int32_t nVar, const void *pSource, int32_t nIndex, CZeltoExecCursor *pCursor );
	// The variable's value moves out into the live value at pTarget (of targetType, whose value type must be the
	// variable's): the variable then holds its type's default and is marked detached. False, changing nothing, where
	// SetVariableFromRegister does nothing or the value types differ.
	bool DetachVariable( int32_t nVar, const CZeltoValueFullType &targetType, void *pTarget );
	// GET_BLACKBOARD_REFERENCE of a cursor of this kind of instance: the referenced variable of the blackboard the
	// cursor's instance finds for the reference into R0, taken over when its type is assignable to R0's, converted
	// when its value may be taken as R0's type, else reported (as a blackboard or variable that is not found).
	static void GetBlackboardReference( CZeltoExecCursor *pCursor, const CZeltoGraphDef *pDef, const ZGDInstruction_t *pInstruction );
	// After graph code wrote the variable: with a debugger attached, the variable's enabled breakpoint logs its log
	// text and, unless its condition says otherwise, marks the cursor to break after the instruction.
	void CheckDataBreakpoint( const CZelto_Variable &var, CZeltoExecCursor *pCursor );

	// ---- Observable variables ----
	// Delivers a change of one of this instance's observable variables: to the listening instances under this
	// definition's resource name, to this instance under the empty name, then to the change listener. True when any
	// listener entry or waiting cell reacted.
	virtual bool OnVariableChanged( int32_t nVariableNodeID, const CZeltoVariant &previous, const CZeltoVariant &current );
	// Runs this instance's listener entries for the variable of that node id in the source (the empty name: this
	// instance), then tells the waiting cursors.
	virtual bool NotifyObservableVariableListeners( const ZeltoSymbol_t &sourceName, int32_t nVariableNodeID, const CZeltoVariant &previous,
		const CZeltoVariant &current );

	// ---- Yielded cursors ----
	// Appends the handle of every yielded cursor, in list order.
	void GetYieldedCursorHandles( CUtlVector<ZeltoCursorHandle_t> &handles ) const;
	// The handles of the yielded cursors that carry the tag with that value, except those waiting at the cell of
	// the node to skip (ZELTO_NO_NODE_TO_SKIP: none).
	void FindYieldedCursorsWithTag( const char *pszTagName, const CZeltoVariant &value, int32_t nNodeToSkip,
		CUtlVector<ZeltoCursorHandle_t> &handles ) const;
	void CancelCursorsWithTag( const char *pszTagName, const CZeltoVariant &value, ZeltoCursorCancelPriority_t nPriority, int32_t nNodeToSkip );
	// The first yielded cursor of that id, or null (by the index of the yielded cursors: handles resolve in constant
	// time however many cursors wait).
	CZeltoExecCursor *FindYieldedCursor( int32_t nCursorID ) const;
	// A cursor enters the yielded list at its yield, and leaves it (the others keeping their order) when the yield ends.
	void AddYieldedCursor( CZeltoExecCursor *pCursor );
	void RemoveYieldedCursor( CZeltoExecCursor *pCursor );

	// ---- Clock, description, reports ----
	// The instance's clock: the platform time and "DefaultTime".
	virtual void GetTime( float &flTime, ZeltoSymbol_t &clockScope ) const;
	// The thread refused a further nested run: reports it once and poisons the instance for good.
	virtual void ReportRunawayCursorCreation( CZeltoExecCursor *pCursor, uint32_t nCode );
	// A run used up its instruction budget (nCount is the count the report names).
	virtual void ReportProbableInfiniteLoop( CZeltoExecCursor *pCursor, int32_t nCount );
	// Appends "POISONED " when poisoned, then "<file name> (uid=<id>)".
	virtual void GetDescription( CBufferString &description ) const;
	// The value's one-line text into the buffer (replacing it); a schema enum's enumerator shows its friendly name
	// when the module's schema gives it one. Always true.
	virtual bool FormatValueForDisplay( const CZeltoValueFullType &type, const Orvane3 &value, CBufferString &text ) const;
	// A public output the graph fired (the invoke's input arguments); domains hand it to their host.
	virtual void OnPublicOutput( int32_t nOutput, CZeltoArgumentFrame *pArguments ) {}
	// The host object a handle value names (the target of a call on an entity), or null (the base knows none).
	virtual void *ResolveHandleValue( const CZeltoVariant &value ) const { return nullptr; }

	// ---- What domains supply to the variable and blackboard instructions ----
	// Brings the stored value of one of the instance's domain values up to date (GET_DOMAIN_VALUE asks when the
	// stored value cannot be used as it is). The answer is not used. The base does nothing.
	virtual int32_t ResolveDomainValue( const CZelto_DomainValue &value, void *pStoredValue ) { return 0; }
	// The blackboard that graph code reads and writes under a blackboard resource name, or null (the base).
	virtual IZeltoBlackboardView *FindBlackboardInstance( const ZeltoSymbol_t &blackboardName ) { return nullptr; }
	// The blackboard whose observable changes this instance listens to under that name, or null (the base).
	virtual IZeltoBlackboardView *FindListenedBlackboardInstance( const ZeltoSymbol_t &blackboardName ) { return nullptr; }

	// ---- Accessors ----
	// The loaded definition, or null.
	const CZeltoGraphDef *GetGraphDef() const { return static_cast<const CZeltoGraphDef *>( m_hDef.GetResourceData() ); }
	uint32_t GetInstanceID() const { return m_nInstanceID; }
	IZeltoGraphInstanceDebugger *GetDebugger() const { return m_pDebugger; }
	// The instance's execution history (filled only while a debugger is attached); never null.
	CZeltoGraphExecutionHistory *GetExecutionHistory() const { return m_pExecutionHistory; }
	void SetDebugger( IZeltoGraphInstanceDebugger *pDebugger ) { m_pDebugger = pDebugger; }
	bool IsPoisoned() const { return m_bPoisoned; }
	bool IsInitialized() const { return m_bInitialized; }
	bool IsRegisteredWithSystem() const { return m_bRegisteredWithSystem; }
	uint8_t *GetStorage() { return reinterpret_cast<uint8_t *>( m_Storage.Base() ); }
	const uint8_t *GetStorage() const { return reinterpret_cast<const uint8_t *>( m_Storage.Base() ); }
	// Bytes of storage in use.
	int GetStorageSize() const { return m_nStorageSize; }
	CBitVecDynamic &GetDetachedVariables() { return m_DetachedVariables; }
	void SetVariableChangeListener( IZeltoVariableChangeListener *pListener ) { m_pVariableChangeListener = pListener; }

	CStrongHandle m_hDef;                          // the definition resource
	CZeltoYieldOrderList<CZeltoExecCursor> m_YieldedCursors; // in yield order; not owned by the list; changed only
	                                                         // through AddYieldedCursor and RemoveYieldedCursor
	bool m_bInitialized = false;
	bool m_bRegisteredWithSystem = false;
	uint32_t m_nInstanceID = 0;
	uint32_t m_nNextCursorID = 1;                  // the id of the next cursor created
	IZeltoGraphInstanceDebugger *m_pDebugger = nullptr; // not owned
	CZeltoGraphExecutionHistory *m_pExecutionHistory; // owned, for the instance's whole life
	CUtlVector<uint32_t> m_ObservableListeners;     // ids of the instances that listen to this one's observables
	bool m_bPoisoned = false;

private:
	friend class CZeltoExecCursor; // counts itself in m_nLiveCursorCount
	int32_t m_nLiveCursorCount = 0;
	int32_t m_nLiveCursorLimit = ZELTO_MAX_LIVE_CURSORS;

	// The yielded cursors by id: for each id, the first cursor of it in the list. Ids repeat only where restored
	// documents make them; the count of cursors beyond the first of their id lets the common case skip a search.
	CUtlHashTable<int32_t, CZeltoExecCursor *> m_YieldedByID;
	int32_t m_nRepeatedYieldedIDs = 0;

	// Storage grows in 16-byte steps so that every value in it is aligned as its type needs.
	struct alignas( 16 ) StorageQuad_t
	{
		uint8_t m_Bytes[ 16 ];
	};
	void ResizeStorage( int nBytes );
	// The values of the definition's variables, stateful cells and domain values: built, and destroyed.
	void ConstructValues( const CZeltoGraphDef &def );
	void DestroyValues( const CZeltoGraphDef &def );
	void LoadVariableValues( const CZeltoGraphDef &def, CZeltoGraphLoadContext &loadContext );
	void LoadCellStates( const CZeltoGraphDef &def, CZeltoGraphLoadContext &loadContext );
	// Runs an entry cell's chunk on a new cursor with the arguments and the cell's register map.
	ZeltoCursorHandle_t RunEntryCell( const class CZeltoCell_Inflow_BaseEntrypoint &cell, CZeltoArgumentFrame *pArguments, CZeltoVariant *pResult );
	// Runs a listener entry with "previous_value" and "current_value" bound.
	void RunListenerEntry( const class CZeltoCell_Inflow_ObservableVariableListener &cell, const CZeltoVariant &previous, const CZeltoVariant &current );
	// The first entry cell of the class (or a class derived from it) whose name symbol matches.
	template <typename CellClass, typename NameFn> const CellClass *FindEntryCell( const char *pszClassName, const ZeltoSymbol_t &name, NameFn &&nameOf ) const;

	CUtlVectorFixedGrowable<StorageQuad_t, ZELTO_INSTANCE_INLINE_STORAGE / 16> m_Storage;
	int m_nStorageSize = 0;
	CBitVecDynamic m_DetachedVariables;    // one bit per variable moved out into a register
	IZeltoVariableChangeListener *m_pVariableChangeListener = nullptr; // not owned
};

ZELTO_DECLARE_SCHEMA_CLASS( CBaseZeltoGraphInstance );
