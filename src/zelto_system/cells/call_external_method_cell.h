// The external method call: runs a graph method of another graph instance (the owner of a referenced blackboard, or
// the instance a handle value names in the calling domain) on a new cursor there. In "Wait For Completion" mode a
// method that yields keeps the caller waiting until no cursor of the target carries the caller's parent tag; in
// "Fire And Forget" mode, or when the method ends during its first run, the caller goes on at once with the method's
// "retval".
//
// Rules to keep:
//  - the object a domain resolves a handle to is taken for a graph instance only while it is one of the system's
//    instances: a stale or foreign pointer is no target;
//  - the waiting caller keeps its target by id and looks it up again on every result: a target that is gone lets the
//    caller go on at m_OnFinished;
//  - the parent tag ("__ExternalMethodParent__", the text "<instance id>:<cursor id>" of the caller) is neither
//    inherited nor scoped; it is added only to a method cursor the caller waits for;
//  - a call that waited delivers no "retval";
//  - a cancel handler passes the cancel on first and resolves the caller again before it ends it.
#pragma once

#include <cstdint>

#include "foundation/utlleanvector.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/call_records.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/register_map.h"
#include "zelto_system/handles/graph_handle.h"
#include "zelto_system/values/schema_glue.h"
#include "zelto_system/values/zelto_symbol.h"

class CBaseZeltoGraphInstance;
class CZeltoArgumentFrame;
class CZeltoVariant;

// How the caller of an external method goes on. Scoped: the enumerator names are the schema names.
enum class ZeltoMethodCallMode_t : int32_t
{
	SYNC_WAIT_FOR_COMPLETION = 0, // wait for the method to fully complete
	ASYNC_FIRE_AND_FORGET = 1,    // go on despite the method yielding
};

static_assert( sizeof( ZeltoMethodCallMode_t ) == 4 );

ZELTO_DECLARE_SCHEMA_ENUM( ZeltoMethodCallMode_t );

class CZeltoCell_Step_CallExternalMethod : public CZeltoCell_BaseYieldingInflow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	// A waiting caller's target, kept as "m_externalMethodTargetGraph" in the caller's frame document.
	struct CursorState_t
	{
		ZeltoGraphHandle_t m_externalMethodTargetGraph = { 0 }; // 0: none
	};
	static_assert( sizeof( CursorState_t ) == 4 );

	// "CZeltoCell_Step_CallExternalMethod '<method name>'".
	void Describe( const CZeltoGraphDef *pDefinition, CBufferString &text ) const override;
	// The cancel goes on to the target's tagged cursors; the caller completes Canceled.
	void OnCursorCanceled( CZeltoExecCursor *pCursor, ZeltoCursorCancelPriority_t nPriority ) const override;
	// A method cursor ended: the caller waits on while the target has tagged cursors, else goes on.
	void OnObservedCursorResult( CZeltoExecCursor *pCursor, int32_t nSubjectCursorID, ZeltoCursorExecResult_t nResult ) const override;
	void *CreateCursorState() const override;
	void DestroyCursorState( void *pState ) const override;
	bool SaveCursorState( const CZeltoExecCursor *pCursor, COV3TransferSaveContext &context ) const override;
	bool LoadCursorState( CZeltoExecCursor *pCursor, COV3TransferLoadContext &context ) const override;

	// Run for the calling cursor: target is the call's hTarget, pArguments the whole call (hTarget first).
	void Run( CZeltoExecCursor *pCaller, const CZeltoVariant &target, CZeltoArgumentFrame *pArguments ) const;
	// The instance the call goes to, or null.
	CBaseZeltoGraphInstance *FindTarget( CZeltoExecCursor *pCaller, const CZeltoVariant &target ) const;

	ZeltoSymbol_t m_MethodName;
	ZeltoRuntimeBlackboardReferenceIndex_t m_nBlackboardIndex; // into the calling definition's blackboard references (-1: none)
	CUtlLeanVector<CZeltoRuntimeMethodArg> m_ExpectedArgs;     // for editors; not read at run time
	ZeltoMethodCallMode_t m_nAsyncCallMode = ZeltoMethodCallMode_t::ASYNC_FIRE_AND_FORGET;
	CZelto_ResumePoint m_OnFinished;
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Step_CallExternalMethod );

// The tag that names a method cursor's waiting caller.
inline constexpr const char *ZELTO_EXTERNAL_METHOD_PARENT_TAG = "__ExternalMethodParent__";

// Run (hTarget, then the method's own arguments) and Stop Waiting, for the standard cells' registration.
extern const ZeltoFunctionBinding_t g_CZeltoCell_Step_CallExternalMethod_Bindings[ 2 ];
