// CZeltoExecCursor: one thread of execution inside one graph instance. It owns the frame it executes in, copies of
// the frames that called it, its run state and ids, and the side objects that waiting, tagging, observing and
// requirement checks need. It is also the execution log of the code it runs and the host object through which cells
// and bound functions act on the running thread.
//
// Rules to keep:
//  - a cursor whose m_bInRunLoop flag is set is never deleted by the operations that delete finished cursors: the
//    operation that started the run decides when it returns;
//  - other code keeps handles (cursor_handle.h), never cursor pointers, across anything that may end a cursor;
//  - control transfers clear m_bAdvanceAfterInstruction so the instruction at the new position runs next; every
//    change of position while m_bInsideInvoke is set also sets m_bControlMovedInInvoke;
//  - the destructor unyields first (the system and the instance forget the cursor before anything is freed).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <new>

#include "foundation/utlleanvector.h"
#include "foundation/utlvector.h"
#include "kovo0/dbg.h"
#include "kovo0/utlstring.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/runtime/host_interfaces.h"
#include "zelto_system/runtime/cursor_tag.h"
#include "zelto_system/runtime/register_file.h"
#include "zelto_system/runtime/yielded_cursor_list.h"
#include "zelto_system/values/schema_glue.h"
#include "zelto_system/values/zelto_symbol.h"

class CZeltoArgumentFrame;
class CZeltoCursorBaseObservableScope;
class CZeltoCursorControlStorage;
class CZeltoGraphDef;
struct CZelto_CallInfo;
struct CZelto_InvokeBinding;
struct ZeltoInvokeBindingArgs_t;
class COV3TransferLoadContext;
class COV3TransferSaveContext;
class Orvane3;
struct SchemaClassInfo_t;
struct ZeltoCursorRequirementStore_t;
struct ZeltoRegisterMap_t;

// ZeltoCursorState_t.
enum ZeltoCursorState_t : int32_t
{
	ZELTO_CURSOR_RUNNABLE = 0,
	ZELTO_CURSOR_YIELDED = 1,
	ZELTO_CURSOR_COMPLETED = 2,
};

// The flags of m_nFlags.
constexpr uint8_t ZELTO_CURSOR_FLAG_IN_RUN_LOOP = 1u << 0;
constexpr uint8_t ZELTO_CURSOR_FLAG_ADVANCE_AFTER_INSTRUCTION = 1u << 1;
constexpr uint8_t ZELTO_CURSOR_FLAG_INSIDE_INVOKE = 1u << 2;
constexpr uint8_t ZELTO_CURSOR_FLAG_CONTROL_MOVED_IN_INVOKE = 1u << 3;

// The instructions one run may execute before it is taken for an infinite loop, and the count its report carries.
constexpr int32_t ZELTO_RUN_INSTRUCTION_BUDGET = 10000;
constexpr int32_t ZELTO_RUN_BUDGET_REPORT_COUNT = 10001;

// What a cursor waits with while it is Yielded.
struct ZeltoCursorYieldRecord_t
{
	const CZeltoCell_BaseYieldingInflow *m_pYieldingCell = nullptr;
	void *m_pCellState = nullptr;           // the cell's per-cursor state, freed through the cell
	int32_t m_nRequestedCancel = 0;         // ZeltoCursorCancelPriority_t
	int32_t m_nYieldToken = -1;             // ZeltoCursorYieldToken_t: names this yield in handles
	bool m_bResumePending = false;
	int32_t m_nResumeResult = 0;            // ZeltoCursorExecResult_t
	bool m_bObservableReevaluation = false;

	// Taken from and given back to the thread's recycled blocks: a cursor that waits again and again reuses one.
	static void *operator new( size_t nSize );
	static void operator delete( void *pRecord, size_t nSize );
};

// The process-wide yield-token counter: takes the next token. It starts at 1, counts through all 32 bits and wraps
// back to 1, never giving -1 (none) or 0.
int32_t ZeltoTakeYieldToken();
// Sets the next token (documents restore it; a value of -1 or 0 starts again at 1).
void ZeltoSetNextYieldToken( int32_t nToken );
int32_t ZeltoPeekNextYieldToken();
// A restored yield keeps its token: the counter moves past it (in the order it counts) when it has not passed it yet,
// so no later yield takes that token again. -1 and 0 name no yield and change nothing.
void ZeltoRaiseYieldTokenCounterPast( int32_t nToken );
// The yield unit's initialiser: installs the cancel that yielding cells have by default.
void ZeltoCursorYield_StaticInit();

// Optional inputs and output of a run.
struct ZeltoCursorRunArgs_t
{
	CZeltoArgumentFrame *m_pArguments = nullptr; // named values for the chunk's registers
	CZeltoVariant *m_pResult = nullptr;          // receives the active frame's return value when the run ends
	const ZeltoRegisterMap_t *m_pRegisterMap = nullptr; // its m_Outparams: the register of each argument
};

// How a stretch of straight code goes on after an invoke it ran (CZeltoExecCursor::ContinueAfterStraightInvoke).
enum class ZeltoStraightInvokeEnd_t : uint8_t
{
	STAY,           // the stretch ends with the frame where the invoke left it (the cursor stopped or moved)
	STEP_AND_LEAVE, // the stretch steps to the next position and ends (the run loop has to look at the instance)
	GO_ON,          // the stretch goes on at the next position
};

#if defined( ZELTO_DEBUG_ASSERTS )
// Debug builds: whether a cursor of the instance is in its run loop on this thread (destroying the instance then is
// outside the design: the run would go on with the freed instance).
bool ZeltoIsInstanceRunningOnThisThread( const CBaseZeltoGraphInstance *pInstance );
#endif

class CZeltoExecCursor : public IZeltoExecLog, public IZeltoHost_Unknown, public IZeltoHost_YieldingCursor, public IZeltoHost_BaseObservable
{
public:
	// Made by CBaseZeltoGraphInstance::CreateCursor (or a domain's override), never on its own.
	CZeltoExecCursor( CBaseZeltoGraphInstance *pInstance, CZeltoExecCursor *pParent );

	// Cursor objects (of every cursor class) live in the thread's recycled blocks (recycled_blocks.h): plain
	// allocator blocks, so that one made or freed by the global operators pairs with these as well.
	static void *operator new( size_t nSize );
	static void operator delete( void *pCursor, size_t nSize );
	// Over-aligned cursor classes go to the allocator directly.
	static void *operator new( size_t nSize, std::align_val_t nAlignment ) { return ::operator new( nSize, nAlignment ); }
	static void operator delete( void *pCursor, size_t, std::align_val_t nAlignment ) { ::operator delete( pCursor, nAlignment ); }

	// ---- IZeltoExecLog ----
	void LogWarning( const char *pFormat, ... ) override KOVO0_PRINTF_FORMAT( 2, 3 );
	void LogError( const char *pFormat, ... ) override KOVO0_PRINTF_FORMAT( 2, 3 );

	// ---- The cursor's own operations, in slot order ----
	virtual const SchemaClassInfo_t *GetSchemaClassBinding() const;
	virtual ~CZeltoExecCursor();
	virtual IZeltoHost_Cursor *GetHostCursor() { return this; }
	CBaseZeltoGraphInstance *GetGraphInstance() const override { return m_pGraphInstance; }
	CZeltoExecCursor *GetExecCursor() override { return this; }
	virtual IZeltoHost_YieldingCursor *GetHostYieldingCursor() { return this; }
	virtual IZeltoHost_BaseObservable *GetHostBaseObservable() { return this; }
	// Hands the entry to the nearest open observable scope (FindObservableScope); nothing when there is none.
	void AddObservable( const ZeltoObservableEntry_t &entry ) override;
	void Return() override;
	void Complete( ZeltoCursorExecResult_t nResult ) override;
	void JumpToOutflow( const CZelto_OutflowConnection &outflow, CZeltoArgumentFrame *pPayload ) override;
	ZeltoCursorHandle_t LaunchChildFromOutflow( const CZelto_OutflowConnection &outflow, CZeltoArgumentFrame *pPayload,
		int32_t *pnChildCursorID ) override;
	void Yield( const CZeltoCell_BaseYieldingInflow *pCell ) override;
	void ScheduleResume( ZeltoCursorExecResult_t nResult, const CZelto_OutflowConnection &target, CZeltoArgumentFrame *pPayload ) override;
	// The cursor document of a Yielded cursor into the context's current node (cursor_documents.h); false, writing
	// what it got to, for a cursor that is not Yielded or a frame that cannot be saved.
	virtual bool SaveYieldedCursor( COV3TransferSaveContext &context ) const;
	// Rebuilds a fresh (Runnable) cursor from the context's current node: true when it is Yielded again at the cell
	// its document names. On false the cursor waits nowhere and the caller deletes it.
	virtual bool LoadYieldedCursor( COV3TransferLoadContext &context );
	// Reads the "tags" array (null: none) into the tag list, which takes its length.
	static void LoadTags( COV3TransferLoadContext &context, Orvane3 *pTags, CUtlLeanVectorFixedGrowable<ZeltoCursorTag_t, 4> &tags );
	void AddTag( const char *pszName, const CZeltoVariant &value, bool bInherit, bool bRemoveWhenOutOfScope ) override;
	bool HasTag( const char *pszName, const CZeltoVariant &value ) const override;
	CZeltoVariant GetTagValue( const char *pszName ) const override;
	void RemoveTag( const char *pszName, const CZeltoVariant &value ) override;
	void FindRequirementObjects( const OutflowWithRequirements_t &outflow, const char *pszStateClassName, CUtlVector<void *> &states ) override;
	void *StoreRequirementObject( const CZeltoCell_BaseRequirement *pCell ) override;
	void ReleaseRequirementStates() override;
	void ReportRequirementResult( int32_t nEditorNodeID, bool bPassed ) override;
	virtual void NotifyObserverResult( int32_t nSubjectCursorID, ZeltoCursorExecResult_t nResult );
	virtual void Resume( const CZelto_OutflowConnection &target );
	virtual void WakeYieldingCell();
	// The clock scope of the cursor's instance.
	virtual ZeltoSymbol_t GetClockScope() const;
	// A new observable scope (domain cursors make their own kind).
	virtual CZeltoCursorBaseObservableScope *CreateObservableScope();

	// ---- IZeltoHost_Unknown: the cursor answers queries 2, 3 and 5 ----
	void *QueryHostInterface2() override { return static_cast<IZeltoHost_Cursor *>( this ); }
	void *QueryHostInterface3() override { return static_cast<IZeltoHost_YieldingCursor *>( this ); }
	void *QueryHostInterface5() override { return static_cast<IZeltoHost_BaseObservable *>( this ); }

	// ---- Running ----
	// Runs the cursor from instruction i of chunk c until it yields, completes or uses up its budget.
	void Run( int32_t c, int32_t i, const ZeltoCursorRunArgs_t *pArgs );
	// After an invoke run in a stretch of straight code: what the run loop does after an instruction, up to the
	// step to the next position, and how the stretch goes on.
	ZeltoStraightInvokeEnd_t ContinueAfterStraightInvoke();
	// Moves control to instruction i of chunk c; with a call info, as a synchronous call that opens a new frame.
	// (-1, -1) returns instead.
	void CallChunk( int32_t c, int32_t i, int32_t nCallInfoIndex );
	// The asynchronous fire of a call: a child cursor runs the method of the call info from instruction i of chunk c
	// with the call's arguments, while this cursor goes on at once. A bad call info or a target that is not a method
	// does nothing.
	void LaunchAsyncChild( int32_t nCallInfoIndex, int32_t c, int32_t i );
	// Gives the child a copy of every tag of the parent that children inherit (never removed by the child's returns).
	static void InheritTags( CZeltoExecCursor &child, const CZeltoExecCursor &parent );
	// Tells every observer of this cursor the result, by a cursor-result event in the observer's frame update
	// (OngoingNotify: something changed, the cursor goes on); the list stays as it is.
	void NotifyObservers( ZeltoCursorExecResult_t nResult );
	// The observer hears the subject's results from now on (once, however often it registers). Refused, with a
	// report, between instances of different domain scopes or when the observer's domain is not the subject's nor
	// derived from it.
	static void RegisterObserver( CZeltoExecCursor &subject, CZeltoExecCursor &observer );
	// Calls a bound function for the active frame (CELL_INVOKE with its cell as pObject, LIBRARY_INVOKE with null):
	// checks the host interfaces the binding requires, passes the registers of the binding's register map as
	// arguments, binds the results to their registers, writes back what was not written in place unless the
	// function moved the cursor, and closes the observable scope. Failures are reported; the cursor goes on.
	void Invoke( ZeltoBindingInvokeFn_t pfnInvoke, const CZelto_InvokeBinding &binding, void *pObject );
	// Marks the cursor retired in the execution history, then deletes it.
	void RetireAndDelete();
	// Leaves the yield: the system and the instance forget the cursor, the yielding cell frees its state.
	void Unyield();
	// Clears or opens the cursor's observable scope before a condition is evaluated.
	void BeginObservableScope();
	// The open scope of this cursor, else of the cursor its parent link names, and so on up; null when none.
	CZeltoCursorBaseObservableScope *FindObservableScope() const;
	// The control storage, made on first need.
	CZeltoCursorControlStorage &EnsureControlStorage();
	// Breakpoint conditions and log texts in the expression language, over the instance's variables: true with the
	// result in *pResult when the text evaluates.
	static bool EvaluateBreakpointCondition( CZeltoExecCursor *pCursor, const char *pszExpression, Orvane3 *pResult );

	// ---- Accessors ----
	ZeltoCursorState_t GetState() const { return m_nState; }
	bool IsRunnable() const { return m_nState == ZELTO_CURSOR_RUNNABLE; }
	bool IsYielded() const { return m_nState == ZELTO_CURSOR_YIELDED; }
	int32_t GetCursorID() const { return m_nCursorID; }
	int32_t GetParentCursorID() const { return m_nParentCursorID; }
	int32_t GetCurrentNodeID() const { return m_nCurrentNodeID; }
	int32_t GetStepMode() const { return m_nStepMode; }
	int32_t GetStepDepth() const { return m_nStepDepth; }
	int32_t GetPendingErrorNodeID() const { return m_nPendingErrorNodeID; }
	const char *GetPendingErrorMessage() const { return m_PendingErrorMessage.Get(); }
	// Set by a data breakpoint that hit while the current instruction ran.
	void SetPendingDataBreakpointNodeID( int32_t nNodeID ) { m_nPendingDataBreakpointNodeID = nNodeID; }
	int32_t GetPendingDataBreakpointNodeID() const { return m_nPendingDataBreakpointNodeID; }
	const ZeltoCursorYieldRecord_t *GetYieldRecord() const { return m_pYieldRecord; }
	ZeltoCursorYieldRecord_t *GetYieldRecord() { return m_pYieldRecord; }
	// The per-cursor state the cell made, while the cursor waits at that very cell; else null. Cells read their state
	// only through this: a cursor waiting at another cell carries that cell's state, of another type.
	void *GetCellStateAt( const CZeltoCell_BaseYieldingInflow *pCell ) const
	{
		return m_pYieldRecord && pCell && m_pYieldRecord->m_pYieldingCell == pCell ? m_pYieldRecord->m_pCellState : nullptr;
	}
	CZeltoCursorControlStorage *GetControlStorage() const { return m_pControlStorage; }
	const ZeltoHostInterfaceSet_t *GetHostInterfaces() const { return m_pHostInterfaces; }
	const ZeltoCursorRequirementStore_t *GetRequirementStore() const { return m_pRequirementStore; }
	// The host-interface set, built on first need: the cursor's answers, then its instance's.
	const ZeltoHostInterfaceSet_t &EnsureHostInterfaces() { return m_pHostInterfaces ? *m_pHostInterfaces : BuildHostInterfaces(); }
	CZeltoRegisterFile &GetActiveFrame() { return m_ActiveFrame; }
	const CZeltoRegisterFile &GetActiveFrame() const { return m_ActiveFrame; }
	int GetCallerFrameCount() const { return m_CallerFrames.Count(); }
	const CZeltoRegisterFile &GetCallerFrame( int i ) const { return *m_CallerFrames[ i ]; }
	// The definition of the cursor's instance (null without one).
	const CZeltoGraphDef *GetGraphDef() const;
	// Chunk c of that definition, null when there is no such chunk.
	const CZelto_Chunk *GetDefinitionChunk( int32_t c ) const;
	// The flow node of the current instruction's debug record, -1 when it has none.
	int32_t GetCurrentInstructionFlowNodeID() const;

	// Stops an operation that a definition reached but this build cannot perform: reports it through the cursor's
	// log and completes the cursor Failed.
	void FailUnsupported( const char *pszOperation );

	bool HasFlag( uint8_t nFlag ) const { return ( m_nFlags & nFlag ) != 0; }
	void SetFlag( uint8_t nFlag ) { m_nFlags = uint8_t( m_nFlags | nFlag ); }
	void ClearFlag( uint8_t nFlag ) { m_nFlags = uint8_t( m_nFlags & ~nFlag ); }

	// The cursor's place in its instance's yielded list (changed by the list only).
	ZeltoYieldOrderLink_t<CZeltoExecCursor> m_YieldOrderLink;

protected:
	// Every change of position while a bound function runs suppresses that invoke's write-back.
	void NoteControlMoved()
	{
		if ( HasFlag( ZELTO_CURSOR_FLAG_INSIDE_INVOKE ) )
			SetFlag( ZELTO_CURSOR_FLAG_CONTROL_MOVED_IN_INVOKE );
	}

private:
	void Log( LoggingSeverity_t nSeverity, const char *pFormat, va_list args );
	const ZeltoHostInterfaceSet_t &BuildHostInterfaces();
	void LogLifecycle( const char *pszWhat );
	// Answers a debugger break: step out leaves the active frame, any other answer becomes the step mode.
	void HandleBreakAnswer( int32_t nAnswer );
	// Without a debugger, the errors and data breakpoints an instruction left pending are dropped (and a request to
	// end the run, which comes with an error, is taken).
	void DropPendingDebuggerEvents();
	// Completes the cursor Failed when code it ran asked for its run to end (exec_log.h).
	void EndRunIfAsked();
	// The writes of a run's arguments into the registers its register map names.
	void CopyRunArgumentsToRegisters( const ZeltoCursorRunArgs_t &args );
	// A scheduled resume's payload into the registers its target's register map names.
	void CopyPayloadToRegisters( const CZelto_OutflowConnection &target, CZeltoArgumentFrame &payload );
	// A logpoint or breakpoint on the node the instruction enters: true when the run loop should break.
	bool ConsultBreakpoint( int32_t nFlowNodeID );
	// Takes tag i out of the list and tells the observers.
	void RemoveTagAt( int i );
	// After a return to call depth d: every scoped tag added deeper than d goes.
	void RemoveTagsOutOfScope( int32_t nDepth );
	// The invoke's pieces when it reads the register map: defaults of the inputs no register feeds, and results bound
	// to their registers.
	void SetDefaultArguments( const CZelto_InvokeBinding &binding, CZeltoArgumentFrame &inputs );
	void BindResultsToRegisters( const CZelto_InvokeBinding &binding, CZeltoArgumentFrame &results );
	// How a bound function's call ended: failed (reported), moved the cursor, or due to have its results written.
	enum class InvokeOutcome_t : uint8_t
	{
		FAILED,
		MOVED,
		WRITE_BACK,
	};
	// Calls the bound function with the cursor inside the invoke and reports a failure.
	InvokeOutcome_t CallBoundFunction( ZeltoBindingInvokeFn_t pfnInvoke, const CZelto_InvokeBinding &binding, void *pObject,
		const ZeltoHostInterfaceSet_t &hosts, CZeltoArgumentFrame &inputs, CZeltoArgumentFrame &results );
	// An invoke from a frame of the chunk its call plan was made for: every argument and result in place, or any
	// plan (arguments wrapped or typed by their registers, results asked about or readied).
	void InvokeInPlace( ZeltoBindingInvokeFn_t pfnInvoke, const CZelto_InvokeBinding &binding, void *pObject, const ZeltoHostInterfaceSet_t &hosts );
	void InvokePlanned( ZeltoBindingInvokeFn_t pfnInvoke, const CZelto_InvokeBinding &binding, void *pObject, const ZeltoHostInterfaceSet_t &hosts );
	// Any other invoke: the register map is read (a function of its own, so that the planned calls stay small).
	void InvokeByRegisterMap( ZeltoBindingInvokeFn_t pfnInvoke, const CZelto_InvokeBinding &binding, void *pObject, const ZeltoHostInterfaceSet_t &hosts );
	// The end of the observable scope the call used, when the cursor has one.
	void EndObservableScope();
	void EndObservableScopeOf( CZeltoCursorControlStorage &storage );

	ZeltoCursorYieldRecord_t *m_pYieldRecord = nullptr;
	CZeltoCursorControlStorage *m_pControlStorage = nullptr;
	ZeltoHostInterfaceSet_t *m_pHostInterfaces = nullptr;
	ZeltoCursorRequirementStore_t *m_pRequirementStore = nullptr;
	CUtlVectorFixedGrowable<CZeltoRegisterFile *, 16> m_CallerFrames; // innermost last; calls 16 deep need no block
	CZeltoRegisterFile m_ActiveFrame;
	int32_t m_nCurrentNodeID = -1;
	int32_t m_nStepDepth = -1;
	int32_t m_nStepMode = -1;
	int32_t m_nPendingErrorNodeID = -1;
	int32_t m_nPendingDataBreakpointNodeID = -1;
	CUtlString m_PendingErrorMessage;
	CBaseZeltoGraphInstance *m_pGraphInstance;
	ZeltoCursorState_t m_nState = ZELTO_CURSOR_RUNNABLE;
	int32_t m_nCursorID;
	int32_t m_nParentCursorID;
	uint8_t m_nFlags = ZELTO_CURSOR_FLAG_ADVANCE_AFTER_INSTRUCTION;
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoExecCursor );
