// IZeltoSystem: the module's one service object as the host and every part of the module reach it. A host obtains it
// with CreateInterface( "IZeltoSystem_001" ) and drives it as an application system: Connect with its factory, Init,
// the per-frame work, Shutdown, Disconnect. The module calls it through g_pZeltoSystem, which its Connect binds (the
// host's factory answers "IZeltoSystem_001" with this module's object), so module code does not call it before.
//
// The operations come in one fixed order: the application-system ones first, then the system's own. The system's
// services that later parts of the module bring (the frame update, events, wake list and hooks, breakpoints,
// execution history, blackboards, persistence) take their places in that order as they come.
#pragma once

#include <cstdint>

#include "engine/app_system_interface.h"
#include "foundation/utlvector.h"

class CBaseZeltoGraphInstance;
class CStrongHandle;
class CUtlString;
class CZeltoArgumentFrame;
class CZeltoDomainScopeLoader;
class CZeltoExecCursor;
class CZeltoGraphExecutionHistory;
class CZeltoGraphDef;
class CZeltoGraphLoadContext;
class CZeltoVariant;
class IZeltoBlackboardView;
class IZeltoCursorStateListener;
class IZeltoExecLog;
class IZeltoGraphInstance_TurtleGraphics;
class IZeltoGraphInstanceDebugger;
class IZeltoGraphInstance_TestDomain;
class IZeltoHost_YieldingCursor;
class Orvane3;
class IZeltoReloadListener;
class IZeltoSystemListener;
struct CZelto_OutflowConnection;
struct CZeltoWeakHandleTable;
struct ZeltoBreakpoint_t;
struct ZeltoCursorHandle_t;
struct ZeltoPreparedHookCall_t;
struct ZeltoSymbol_t;

// Called once per registered instance by ForEachGraphInstance (with the caller's context).
typedef void ( *ZeltoGraphInstanceCallback_t )( CBaseZeltoGraphInstance *pInstance, void *pContext );

#define ZELTO_SYSTEM_INTERFACE_VERSION "IZeltoSystem_001"

class IZeltoSystem : public IAppSystem
{
public:
	// System listeners, in the order added (a listener added twice is told twice); removal takes the first match.
	virtual void AddSystemListener( IZeltoSystemListener *pListener ) = 0;
	virtual void RemoveSystemListener( IZeltoSystemListener *pListener ) = 0;
	// Detaches the instance's debugger (telling it the replacement), attaches the new one (null: none) and tells it.
	virtual void SetGraphInstanceDebugger( CBaseZeltoGraphInstance *pInstance, IZeltoGraphInstanceDebugger *pDebugger ) = 0;
	// The registered instance of an id, or null (0 is no instance). Under the system lock.
	virtual CBaseZeltoGraphInstance *GetGraphInstanceByID( uint32_t nInstanceID ) = 0;
	// The next instance id (the first is 1). Under the system lock.
	virtual uint32_t AllocateGraphInstanceID() = 0;

	// ---- Waiting cursors and the frame update ----
	// A yielded cursor wakes once its instance's clock reaches now + the delay (a delay not above 0, NaN included,
	// counts as 0); a cursor that is not yielded is not put on the list. Adding one twice gives two entries.
	virtual void AddCursorToAutoWakeList( IZeltoHost_YieldingCursor *pCursor, float flDelay ) = 0;
	// The wake time of the cursor's first entry; false when it has none.
	virtual bool GetCursorAutoWakeTime( IZeltoHost_YieldingCursor *pCursor, float &flWakeTime ) = 0;
	// Removes the cursor's first entry.
	virtual void RemoveCursorFromAutoWakeList( IZeltoHost_YieldingCursor *pCursor ) = 0;
	// The frame update of one clock scope: passes of its events, then its due cursors, while a pass does work (49 at
	// most). The total work: events that ran plus cursors woken.
	virtual int32_t RunFrame( const ZeltoSymbol_t &clockScope ) = 0;
	virtual uint32_t CountAutoWakeCursorsInClockScope( const ZeltoSymbol_t &clockScope ) = 0;
	// The second phase of a resume: the cursor goes on at the resume point in its clock scope's frame update.
	virtual void QueueYieldResumeEvent( CZeltoExecCursor *pCursor, const CZelto_OutflowConnection &resumePoint ) = 0;
	// Tells the observer of the handle, in its own frame update, the subject's result (nothing when the handle no
	// longer names a yielded cursor).
	virtual void QueueCursorResultEvent( int32_t nSubjectCursorID, const ZeltoCursorHandle_t &hObserver, int32_t nResult ) = 0;
	// An observable variable (an index into the instance's definition) was written: its listeners hear of it in the
	// frame update; writes of one variable in one scope before that update meet in one event.
	virtual void QueueObservableVariableSourceChangedEvent( const ZeltoSymbol_t &clockScope, CBaseZeltoGraphInstance *pInstance, int32_t nVar,
		const CZeltoVariant &previous, const CZeltoVariant &current ) = 0;
	// A listening instance (null: none) hears of a blackboard variable's change in the frame update.
	virtual void QueueObservableVariableListenerNotifyEvent( const ZeltoSymbol_t &clockScope, const ZeltoSymbol_t &blackboardName,
		CBaseZeltoGraphInstance *pListener, int32_t nVarDocNodeID, const CZeltoVariant &previous, const CZeltoVariant &current ) = 0;

	// The five loader slots of the domain scopes 0 to 4 (null where no loader entered itself).
	virtual CZeltoDomainScopeLoader **GetDomainScopeRegistry() = 0;
	// The weak handle table, null outside Init .. Shutdown.
	virtual CZeltoWeakHandleTable *GetWeakHandleTable() = 0;
	// Calls the callback for every registered instance, under the system lock (which is recursive: the callback may
	// look instances up).
	virtual void ForEachGraphInstance( ZeltoGraphInstanceCallback_t pfnCallback, void *pContext ) = 0;
	// Appends the registered instances of the resource, in the order they registered (nothing without a record).
	virtual void GetGraphInstancesOfResource( const CStrongHandle &hResource, CUtlVector<CBaseZeltoGraphInstance *> &instances ) = 0;
	// Breakpoints of a resource, kept in its record by editor node id (nothing without a record). Removal takes the
	// breakpoint only when it is the one the record holds for its node id; creation and removal tell the listeners.
	virtual void RemoveBreakpoint( const CStrongHandle &hResource, ZeltoBreakpoint_t *pBreakpoint ) = 0;
	// The breakpoint of the node, created enabled with empty texts when there is none (*pbCreated says which; not
	// written without a record, when the answer is null).
	virtual ZeltoBreakpoint_t *FindOrAddBreakpoint( const CStrongHandle &hResource, uint32_t nNodeID, bool *pbCreated ) = 0;
	virtual ZeltoBreakpoint_t *FindBreakpoint( const CStrongHandle &hResource, uint32_t nNodeID ) = 0;
	// Appends every breakpoint of the resource.
	virtual void GetBreakpoints( const CStrongHandle &hResource, CUtlVector<ZeltoBreakpoint_t *> &breakpoints ) = 0;
	// Cursor-state listeners, kept as the system listeners are.
	virtual void AddCursorStateListener( IZeltoCursorStateListener *pListener ) = 0;
	virtual void RemoveCursorStateListener( IZeltoCursorStateListener *pListener ) = 0;
	// The host object (a word) hung on a resource's per-resource record: stored only when the resource has a record;
	// 0 for a resource without one.
	virtual void SetResourceUserValue( const CStrongHandle &hResource, uint64_t nValue ) = 0;
	virtual uint64_t GetResourceUserValue( const CStrongHandle &hResource ) = 0;
	// Execution histories (kept while a debugger is attached). Clearing drops every entry and description.
	virtual void ClearAllExecutionHistory() = 0;
	// A text that reads as a non-zero instance id prints that instance's history; otherwise every history whose graph
	// name contains the text (ignoring case), or all of them without a text.
	virtual void PrintExecutionHistory( const char *pszText ) = 0;
	virtual void ClearExecutionHistory( uint32_t nInstanceID ) = 0;
	// The history of a registered instance, or null.
	virtual CZeltoGraphExecutionHistory *GetExecutionHistory( uint32_t nInstanceID ) = 0;
	// The calling thread's innermost running cursor's log, or null.
	virtual IZeltoExecLog *GetCurrentExecutionContext() = 0;
	// 0 when pushed (the previous context in *ppPrevious), 1 when refused: the thread is 64 contexts deep.
	virtual uint32_t PushExecutionContext( IZeltoExecLog *pContext, IZeltoExecLog **ppPrevious ) = 0;
	// Makes pPrevious current again (pContext is not consulted).
	virtual void PopExecutionContext( IZeltoExecLog *pContext, IZeltoExecLog *pPrevious ) = 0;
	// Schedules the prepared hook call after the delay on its instance's clock, retimes the one already scheduled for
	// that instance and hook name (its arguments stay), or cancels it with a negative delay.
	virtual void ScheduleHook( const ZeltoPreparedHookCall_t &call, float flDelay ) = 0;
	// Sets a flag nothing consults.
	virtual void SetSystemFlag() = 0;
	// Makes the definition (handed over) a resource of its own, "__test_graph_<n>.vzelto" with n counting from 0, with
	// its record; hResource becomes the resource's handle, or null when the resource service does not take it (the
	// definition then stays the caller's).
	virtual void CreateTestGraphResource( CZeltoGraphDef *pDef, CStrongHandle &hResource ) = 0;
	// Replaces the definition the resource's handle holds under its running instances: each is saved and shut down,
	// the listener (may be null) is told before the swap, each is rebuilt from its save on the new definition, and
	// the old definition is freed. False, changing nothing, for a null handle or a null definition.
	virtual bool ReplaceGraphDefinition( const CStrongHandle &hResource, CZeltoGraphDef *pNewDef, IZeltoReloadListener *pListener ) = 0;

	// ---- Blackboard registry (names compared ignoring case) ----
	// Registers the source of a blackboard (not owned: the domain keeps it alive while registered) under the name,
	// with a read-only copy of its definition's public variables at their defaults, which becomes the definition
	// resource's user value. A name registered again replaces both (the earlier copy is deleted).
	virtual void RegisterBlackboard( const ZeltoSymbol_t &name, IZeltoBlackboardView *pSource ) = 0;
	// The source registered under the name, or null.
	virtual IZeltoBlackboardView *FindBlackboard( const ZeltoSymbol_t &name ) = 0;
	// Forgets every source and deletes every read-only copy.
	virtual void ClearBlackboards() = 0;
	// Copies the sources' observable variables into their read-only copies; every value that changed is posted to
	// each listener of the copy that still exists, to be heard in its clock scope's frame update.
	virtual void RefreshReadOnlyBlackboardViews() = 0;

	// Turns minimal definition loading on for good: a definition whose domain no loader knows is then loaded with
	// the module's first loader (for tools that read definitions of any domain).
	virtual void EnableMinimalDefinitionLoading() = 0;
	virtual bool IsMinimalDefinitionLoadingEnabled() = 0;
	// Fires the event on every instance of the domain, by resource record and then in registration order.
	virtual void DispatchEventToDomainInstances( const ZeltoSymbol_t &domain, const ZeltoSymbol_t &eventName, CZeltoArgumentFrame *pArguments ) = 0;
	// The registry's side of an instance's life, called by the instance itself.
	virtual void Internal_InstanceCreated( CBaseZeltoGraphInstance *pInstance ) = 0;
	virtual void Internal_InstanceDestroyed( CBaseZeltoGraphInstance *pInstance ) = 0;
	// Initialises a built instance under a new id from a definition and a load context (both required).
	virtual bool RestoreGraphInstance( CBaseZeltoGraphInstance *pInstance, const CStrongHandle &hDef, CZeltoGraphLoadContext *pLoadContext ) = 0;
	// Whether the domain belongs to the scope; a domain no loader knows belongs to every scope.
	virtual bool IsDomainInScope( const char *pszDomainName, int32_t nScopeIndex ) = 0;
	// A new instance object of the domain from its descriptor's factory (not initialised), or null.
	virtual CBaseZeltoGraphInstance *CreateDomainInstance( const char *pszDomainName ) = 0;
	// One instruction of a cursor for its instance's execution history, only while the instance has a debugger.
	virtual void RecordExecutionHistory( CZeltoExecCursor *pCursor, uint16_t nCode, int32_t nFlowNodeID ) = 0;
	// Tells the system listeners that a resource's breakpoints changed.
	virtual void NotifyBreakpointsChanged( const CStrongHandle &hResource ) = 0;
	// True as soon as one system listener asks for debugging.
	virtual bool AnyListenerRequestsDebugging() = 0;

	// ---- Test values and test-domain instances ----
	// The process-wide test integer (signed; 0 at start).
	virtual int32_t GetTestInt() = 0;
	// Stores the test integer. With events, and only when the value changes, "CZeltoTestFuncs_LibraryA::AValueChanged"
	// (nValue) is fired on every instance of "TestDomain", then "::AGreaterThan5" for a value above 5 or "::AZeroed"
	// for 0.
	virtual void SetTestInt( int32_t nValue, bool bFireEvents ) = 0;
	// The process-wide test float (0 at start) and test string (empty at start, freed at process exit), which test
	// code and test functions read and write in place.
	virtual float *GetTestFloatPtr() = 0;
	virtual CUtlString *GetTestStringPtr() = 0;
	// A new turtle-graphics instance for the definition, its variables read from the document (may be null) where it
	// has them; null for a definition of another domain or a failed initialisation (the instance is then destroyed).
	virtual IZeltoGraphInstance_TurtleGraphics *RestoreTurtleGraphicsInstance( const CStrongHandle &hDef, const Orvane3 *pDocument ) = 0;
	// A new instance of a test domain ("TestDomain" and its kin, ignoring case) for the definition, its variables
	// read from the document (may be null) where it has them; null for any other domain, a definition of another
	// domain or a failed initialisation (the instance is then destroyed).
	virtual IZeltoGraphInstance_TestDomain *RestoreTestDomainInstance( const ZeltoSymbol_t &domain, const CStrongHandle &hDef,
		const Orvane3 *pDocument ) = 0;
	// The time of the explicitly stepped test clock (seconds; 1000.0 at start).
	virtual void SetExplicitTestClockTime( double flTime ) = 0;

protected:
	~IZeltoSystem() = default;
};

// The system as the module reaches it: bound by Connect, null before.
extern IZeltoSystem *g_pZeltoSystem;

// The system object from the moment the system unit's initialiser builds it until it is destroyed (null outside that
// time, whether or not a host connected it): how the layers below the system reach it without naming its class.
IZeltoSystem *ZeltoGetInstalledSystem();
void ZeltoInstallSystem( IZeltoSystem *pSystem );
