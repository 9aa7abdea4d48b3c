// The test wait cell: a cursor entering Wait waits the given seconds with a small state record of its own (the wait
// and whether a cancel fails it), which is saved with the yielded cursor; it goes on at m_WakeResume when the time is
// over, at m_WakeCancel when canceled, or at m_WakeFail when canceled after a wait that asked to fail. Tests use it to
// watch per-cursor state being made, saved, restored and dropped. FailImmediately yields and fails the cursor at once.
//
// Rules to keep:
//  - a new state is zero (0 seconds, no fail on cancel): the class defaults are built from it;
//  - a wait of 0 (either sign) resumes at once; its wake entry is then stale and dropped by the system.
#pragma once

#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/register_map.h"

class CZeltoCell_TestWaitWithCursorState : public CZeltoCell_BaseYieldingInflow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	struct CursorState_t
	{
		ZELTO_RECORD_GLUE_DECLS();

		float flWaitValue = 0.0f;   // the wait given to Wait, in seconds
		bool bFailOnCancel = false; // a cancel resumes at m_WakeFail with Failed
	};

	// Resumes at m_WakeCancel (Canceled) or, when the wait asked for it, at m_WakeFail (Failed); the priority is not read.
	void OnCursorCanceled( CZeltoExecCursor *pCursor, ZeltoCursorCancelPriority_t nPriority ) const override;
	void OnCursorWake( CZeltoExecCursor *pCursor ) const override;
	void *CreateCursorState() const override;
	void DestroyCursorState( void *pState ) const override;
	bool SaveCursorState( const CZeltoExecCursor *pCursor, COV3TransferSaveContext &context ) const override;
	bool LoadCursorState( CZeltoExecCursor *pCursor, COV3TransferLoadContext &context ) const override;

	CZelto_ResumePoint m_WakeResume; // the wait is over (Succeeded)
	CZelto_ResumePoint m_WakeCancel; // canceled (Canceled)
	CZelto_ResumePoint m_WakeFail;   // canceled after a wait with bFailOnCancel (Failed)
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_TestWaitWithCursorState );
ZELTO_DECLARE_SCHEMA_CLASS_AS( CZeltoCell_TestWaitWithCursorState::CursorState_t, CZeltoCell_TestWaitWithCursorState_CursorState_t );

// Wait (flDurationSec, bFailOnCancel) and FailImmediately.
extern const ZeltoFunctionBinding_t g_CZeltoCell_TestWaitWithCursorState_Bindings[ 2 ];
