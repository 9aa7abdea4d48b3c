// CZeltoSystem: the module's one service object behind IZeltoSystem. It is built by the system unit's initialiser,
// lives as long as the loaded module, and is driven by the host: CreateInterface, Connect, Init, ..., Shutdown,
// Disconnect.
//
// Rules to keep:
//  - the object owns the domain-scope registry array, the weak handle table (from Init to Shutdown) and the
//    per-resource records; the loaders in the registry and the instances in records are not its own;
//  - the record map holds at most one record per resource id, and a record is reached through the map or through
//    the one definition that holds it;
//  - the system lock (recursive) guards the instance map and the id serial, and nothing else: the instance
//    registry may be used from several threads, everything else from the one thread that drives the system;
//  - an id leaves the instance map only with the instance it maps to;
//  - start-up, connect, init, shutdown, disconnect and the record work run on the host's thread: no lock.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "foundation/utlhashtable.h"
#include "foundation/utlmap.h"
#include "foundation/utlvector.h"
#include "kovo0/threadtools.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/handles/resource_name.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/resource/resource_record.h"
#include "zelto_system/resource/resource_record_owner.h"
#include "zelto_system/resource/type_manager.h"
#include "zelto_system/system/app_system.h"
#include "zelto_system/system/frame_scheduler.h"
#include "zelto_system/values/zelto_symbol.h"

class CReadOnlyBlackboardView;
class CZeltoVariant;
class IZeltoReloadListener;

// Orders blackboard names by their text ignoring case, so names that differ only in case are one key.
struct ZeltoBlackboardNameLess
{
	bool operator()( const ZeltoSymbol_t &a, const ZeltoSymbol_t &b ) const;
};

class CZeltoSystem final : public CKovo3AppSystem<IZeltoSystem>, public IZeltoResourceRecordOwner
{
public:
	CZeltoSystem();
	~CZeltoSystem();
	CZeltoSystem( const CZeltoSystem & ) = delete;
	CZeltoSystem &operator=( const CZeltoSystem & ) = delete;

	// IAppSystem. Init flushes the console registrations, registers the type manager with the resource service
	// and creates the weak handle table; Shutdown unregisters the type manager (the resource service unloads the
	// graph resources through it), destroys the remaining per-resource records, frees the table and clears the
	// console mark. Both return/do their work again after each other.
	bool Init() override;
	void Shutdown() override;
	// The resource service's and the schema service's identifiers, then a pair of nulls.
	const AppSystemInfo_t *GetDependencies() override;
	int32_t GetKovoLevel() override { return 3; }

	// ---- IZeltoSystem (the registry and weak handle table serve IZeltoResourceRecordOwner as well) ----
	void AddSystemListener( IZeltoSystemListener *pListener ) override;
	void RemoveSystemListener( IZeltoSystemListener *pListener ) override;
	void SetGraphInstanceDebugger( CBaseZeltoGraphInstance *pInstance, IZeltoGraphInstanceDebugger *pDebugger ) override;
	CBaseZeltoGraphInstance *GetGraphInstanceByID( uint32_t nInstanceID ) override;
	uint32_t AllocateGraphInstanceID() override;

	// ---- IZeltoSystem: waiting cursors and the frame update (the frame scheduler's) ----
	void AddCursorToAutoWakeList( IZeltoHost_YieldingCursor *pCursor, float flDelay ) override
	{
		m_FrameScheduler.AddCursorToAutoWakeList( pCursor, flDelay );
	}
	bool GetCursorAutoWakeTime( IZeltoHost_YieldingCursor *pCursor, float &flWakeTime ) override
	{
		return m_FrameScheduler.GetCursorAutoWakeTime( pCursor, flWakeTime );
	}
	void RemoveCursorFromAutoWakeList( IZeltoHost_YieldingCursor *pCursor ) override { m_FrameScheduler.RemoveCursorFromAutoWakeList( pCursor ); }
	int32_t RunFrame( const ZeltoSymbol_t &clockScope ) override { return m_FrameScheduler.RunFrame( clockScope ); }
	uint32_t CountAutoWakeCursorsInClockScope( const ZeltoSymbol_t &clockScope ) override
	{
		return m_FrameScheduler.CountAutoWakeCursorsInClockScope( clockScope );
	}
	void QueueYieldResumeEvent( CZeltoExecCursor *pCursor, const CZelto_OutflowConnection &resumePoint ) override
	{
		m_FrameScheduler.QueueYieldResumeEvent( pCursor, resumePoint );
	}
	void QueueCursorResultEvent( int32_t nSubjectCursorID, const ZeltoCursorHandle_t &hObserver, int32_t nResult ) override
	{
		m_FrameScheduler.QueueCursorResultEvent( nSubjectCursorID, hObserver, nResult );
	}
	void QueueObservableVariableSourceChangedEvent( const ZeltoSymbol_t &clockScope, CBaseZeltoGraphInstance *pInstance, int32_t nVar,
		const CZeltoVariant &previous, const CZeltoVariant &current ) override
	{
		m_FrameScheduler.QueueObservableVariableSourceChangedEvent( clockScope, pInstance, nVar, previous, current );
	}
	void QueueObservableVariableListenerNotifyEvent( const ZeltoSymbol_t &clockScope, const ZeltoSymbol_t &blackboardName,
		CBaseZeltoGraphInstance *pListener, int32_t nVarDocNodeID, const CZeltoVariant &previous, const CZeltoVariant &current ) override
	{
		m_FrameScheduler.QueueObservableVariableListenerNotifyEvent( clockScope, blackboardName, pListener, nVarDocNodeID, previous, current );
	}
	CZeltoFrameScheduler &GetFrameScheduler() { return m_FrameScheduler; }
	// A cursor leaves its yield: its pending events and wake entries are dropped, then the cursor-state listeners are
	// told, in the order added.
	void OnCursorDestroyed( CZeltoExecCursor *pCursor );

	// ---- The system's part of saved instances and cursors (system_state_documents.cpp) ----
	// "pending_events" (the queued events for the instance, in queue order) and "scheduled_hooks" (its hooks, in
	// list order) into the context's current node; loading appends the events to the queue and replaces the
	// instance's hooks with the loaded ones.
	void SaveInstanceSystemState( CBaseZeltoGraphInstance *pInstance, COV3TransferSaveContext &context );
	void LoadInstanceSystemState( CBaseZeltoGraphInstance *pInstance, COV3TransferLoadContext &context );
	// "listeners" (each cursor-state listener's state under its name), "pending_events" (the queued events for the
	// cursor's handle), "bInAutoWakeList" and "flWakeTime" (its absolute wake time); loading appends the events and
	// enters the cursor in the wake list at the saved time on its instance's clock (a past time: now).
	void SaveCursorSystemState( CZeltoExecCursor *pCursor, COV3TransferSaveContext &context );
	void LoadCursorSystemState( CZeltoExecCursor *pCursor, COV3TransferLoadContext &context );

	CZeltoDomainScopeLoader **GetDomainScopeRegistry() override { return m_DomainScopeRegistry.data(); }
	CZeltoWeakHandleTable *GetWeakHandleTable() override { return m_pWeakHandleTable.get(); }
	void ForEachGraphInstance( ZeltoGraphInstanceCallback_t pfnCallback, void *pContext ) override;
	void GetGraphInstancesOfResource( const CStrongHandle &hResource, CUtlVector<CBaseZeltoGraphInstance *> &instances ) override;
	void RemoveBreakpoint( const CStrongHandle &hResource, ZeltoBreakpoint_t *pBreakpoint ) override;
	ZeltoBreakpoint_t *FindOrAddBreakpoint( const CStrongHandle &hResource, uint32_t nNodeID, bool *pbCreated ) override;
	ZeltoBreakpoint_t *FindBreakpoint( const CStrongHandle &hResource, uint32_t nNodeID ) override { return FindBindingBreakpoint( hResource.GetBinding(), nNodeID ); }
	void GetBreakpoints( const CStrongHandle &hResource, CUtlVector<ZeltoBreakpoint_t *> &breakpoints ) override;
	void AddCursorStateListener( IZeltoCursorStateListener *pListener ) override;
	void RemoveCursorStateListener( IZeltoCursorStateListener *pListener ) override;
	void SetResourceUserValue( const CStrongHandle &hResource, uint64_t nValue ) override;
	uint64_t GetResourceUserValue( const CStrongHandle &hResource ) override;
	void ClearAllExecutionHistory() override;
	void PrintExecutionHistory( const char *pszText ) override;
	void ClearExecutionHistory( uint32_t nInstanceID ) override;
	CZeltoGraphExecutionHistory *GetExecutionHistory( uint32_t nInstanceID ) override;
	IZeltoExecLog *GetCurrentExecutionContext() override;
	uint32_t PushExecutionContext( IZeltoExecLog *pContext, IZeltoExecLog **ppPrevious ) override;
	void PopExecutionContext( IZeltoExecLog *pContext, IZeltoExecLog *pPrevious ) override;
	void ScheduleHook( const ZeltoPreparedHookCall_t &call, float flDelay ) override { m_FrameScheduler.ScheduleHook( call, flDelay ); }
	void SetSystemFlag() override { m_bSystemFlag = 1; }
	void CreateTestGraphResource( CZeltoGraphDef *pDef, CStrongHandle &hResource ) override;
	bool ReplaceGraphDefinition( const CStrongHandle &hResource, CZeltoGraphDef *pNewDef, IZeltoReloadListener *pListener ) override;
	void RegisterBlackboard( const ZeltoSymbol_t &name, IZeltoBlackboardView *pSource ) override;
	IZeltoBlackboardView *FindBlackboard( const ZeltoSymbol_t &name ) override;
	void ClearBlackboards() override;
	void RefreshReadOnlyBlackboardViews() override;
	void EnableMinimalDefinitionLoading() override;
	bool IsMinimalDefinitionLoadingEnabled() override { return m_bMinimalDefinitionLoading != 0; }
	void DispatchEventToDomainInstances( const ZeltoSymbol_t &domain, const ZeltoSymbol_t &eventName, CZeltoArgumentFrame *pArguments ) override;
	// Enters the instance under its id (an instance with id 0 is given a new one; an id already taken by another
	// instance keeps that one, with a warning), adds it to its resource's record and tells the listeners.
	void Internal_InstanceCreated( CBaseZeltoGraphInstance *pInstance ) override;
	// Tells the debugger and the listeners, takes the instance out of its record, drops its scheduled hooks, and
	// frees its id, with the events queued for the instance itself, when the id still maps to it.
	void Internal_InstanceDestroyed( CBaseZeltoGraphInstance *pInstance ) override;
	bool RestoreGraphInstance( CBaseZeltoGraphInstance *pInstance, const CStrongHandle &hDef, CZeltoGraphLoadContext *pLoadContext ) override;
	bool IsDomainInScope( const char *pszDomainName, int32_t nScopeIndex ) override;
	CBaseZeltoGraphInstance *CreateDomainInstance( const char *pszDomainName ) override;
	void RecordExecutionHistory( CZeltoExecCursor *pCursor, uint16_t nCode, int32_t nFlowNodeID ) override;
	void NotifyBreakpointsChanged( const CStrongHandle &hResource ) override;
	bool AnyListenerRequestsDebugging() override;
	int32_t GetTestInt() override;
	void SetTestInt( int32_t nValue, bool bFireEvents ) override;
	float *GetTestFloatPtr() override;
	CUtlString *GetTestStringPtr() override;
	IZeltoGraphInstance_TurtleGraphics *RestoreTurtleGraphicsInstance( const CStrongHandle &hDef, const Orvane3 *pDocument ) override;
	IZeltoGraphInstance_TestDomain *RestoreTestDomainInstance( const ZeltoSymbol_t &domain, const CStrongHandle &hDef, const Orvane3 *pDocument ) override;
	void SetExplicitTestClockTime( double flTime ) override;

	// The serial: the last id handed out.
	uint32_t GetInstanceSerial() const { return m_nInstanceSerial; }
	int GetRegisteredInstanceCount();
	CAtomicMutex &GetLock() { return m_Lock; }
	uint8_t GetSystemFlag() const { return m_bSystemFlag; }

	// ---- Per-resource records (IZeltoResourceRecordOwner) ----

	// The record of the name's resource id: the one the map holds, else a new record (state idle, the name's text,
	// id and type, and for a non-empty name of the graph type the resource service's binding of that name) entered in
	// the map.
	ZeltoResourceRecord_t *CreateResourceRecord( const CResourceNameBuffer &name ) override;
	// The record the map holds for a resource id, or null.
	ZeltoResourceRecord_t *FindResourceRecord( uint64_t nResourceId ) const override;
	// The record of a resource (by its normalised name's id), or null.
	ZeltoResourceRecord_t *FindResourceRecord( const CStrongHandle &hResource ) const;
	// Takes a record out of the map (when the map holds it under its id), destroys and frees it.
	void DestroyResourceRecord( ZeltoResourceRecord_t *pRecord ) override;
	CUtlHashTable<uint64_t, ZeltoResourceRecord_t *> &GetResourceRecordMap() { return m_ResourceRecords; }
	// The record of a resource binding's resource (found by the normalised name's id), or null.
	ZeltoResourceRecord_t *FindBindingRecord( const ResourceBinding_t *pBinding ) const;
	// The breakpoint of a binding's resource on a node, or null.
	ZeltoBreakpoint_t *FindBindingBreakpoint( const ResourceBinding_t *pBinding, uint32_t nNodeID ) const;

	// The start of a reload of the named resource. ppLiveRecord is the live definition's record slot (null without a
	// live definition): a record in it is taken (the slot is cleared), else the record of the name's id is found or
	// created. Unless that record is already reloading, each of its instances saves itself into a snapshot document
	// and shuts down for the reload (its queued instance events go: the snapshot carries them), and the record enters
	// the reloading state.
	void BeginGraphReload( const CResourceNameBuffer &name, ZeltoResourceRecord_t **ppLiveRecord ) override;
	// The end of a reload: the record of the name's id (found or created) goes into the new definition's record slot
	// (ppNewRecord, may be null); each instance with a snapshot rebuilds itself from it (one that registered during
	// the reload has none and is left alone), its user object is told, the snapshots are freed, the record is idle
	// again and the system listeners hear OnGraphReloaded.
	void EndGraphReload( const CResourceNameBuffer &name, ZeltoResourceRecord_t **ppNewRecord, IZeltoReloadListener *pListener ) override;

	CZeltoTypeManager &GetTypeManager() { return m_TypeManager; }
	bool IsTypeManagerRegistered() const { return m_bTypeManagerRegistered != 0; }

private:
	void DestroyAllResourceRecords();
	// Shuts every registered instance down (not for a reload), which unregisters it.
	void ShutDownRegisteredInstances();
	// The record of the instance's definition resource (found by the resource's id), or null.
	ZeltoResourceRecord_t *FindInstanceRecord( const CBaseZeltoGraphInstance &instance ) const;

	CUtlVector<IZeltoSystemListener *> m_SystemListeners; // not owned
	CZeltoTypeManager m_TypeManager;
	CZeltoFrameScheduler m_FrameScheduler; // the event queue and the auto-wake list
	uint8_t m_bSystemFlag = 0;
	uint8_t m_bMinimalDefinitionLoading = 0;
	int32_t m_nTestGraphCount = 0; // test graph resources made so far
	uint32_t m_nInstanceSerial = 0;
	CUtlHashTable<uint64_t, ZeltoResourceRecord_t *> m_ResourceRecords; // by resource id
	CUtlHashTable<uint32_t, CBaseZeltoGraphInstance *> m_Instances;     // by instance id; not owned
	std::array<CZeltoDomainScopeLoader *, ZELTO_DOMAIN_SCOPE_COUNT> m_DomainScopeRegistry = {};
	std::unique_ptr<CZeltoWeakHandleTable> m_pWeakHandleTable; // from Init to Shutdown
	uint8_t m_bTypeManagerRegistered = 0;
	// The blackboard registry: the same names in both maps.
	CUtlMap<ZeltoSymbol_t, IZeltoBlackboardView *, ZeltoBlackboardNameLess> m_BlackboardSources;        // not owned
	CUtlMap<ZeltoSymbol_t, CReadOnlyBlackboardView *, ZeltoBlackboardNameLess> m_ReadOnlyBlackboardViews; // owned
	CUtlVector<IZeltoCursorStateListener *> m_CursorStateListeners; // not owned
	CAtomicMutex m_Lock;                                            // the instance map and the serial
};

// The runtime services the system installs for the runtime: its instance registry (one object per process).
class IZeltoRuntimeServices;
IZeltoRuntimeServices *ZeltoCreateSystemRuntimeServices( CZeltoSystem &system );

// The global system object, null before the system unit's initialiser ran (and after module exit).
CZeltoSystem *ZeltoGetSystemObject();
// The factory entered for "IZeltoSystem_001": the global system object as an IZeltoSystem.
void *ZeltoSystemFactory();
// The system unit's initialiser, the last of the module initialiser: builds the global system object, enters
// "IZeltoSystem_001" in the interface registry and builds and links the module's domain scope loader. Runs once.
void ZeltoSystemStaticInit();
