// The interval timer: a cursor entering Start waits for a duration (or until stopped, when the duration is negative)
// and, each time a wait interval elapses, a new child cursor starts at m_OnInterval with the elapsed time and the
// fraction of the duration; the waiting cursor goes on at m_Completed when the duration is over, the timer is
// stopped, or the cursor is canceled (then with result Canceled).
//
// Rules to keep:
//  - whether the timer ends is decided from the duration (>= 0) at Start and kept beside the state, never from an end
//    time of 0: a clock may start at 0 or below; its document carries a timer without end as a null end time;
//  - a negative wait counts as 0 before it is compared with the end, so it never postpones the end;
//  - each wake starts at most one child; lateness is not made up (the next wait counts from the actual wake);
//  - the child runs within the wake and may end the waiting cursor: the wake finds the cursor again by its handle.
#pragma once

#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/register_map.h"
#include "zelto_system/values/game_time.h"

class CZeltoCell_IntervalTimer : public CZeltoCell_BaseYieldingInflow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	// A waiting cursor's timer, kept under "state" in the cursor's frame document.
	struct CursorState_t
	{
		ZELTO_RECORD_GLUE_DECLS();

		GameTime_t m_StartTime;            // instance clock when Start ran
		GameTime_t m_EndTime;              // start plus duration; 0 for a timer without end
		float m_flWaitInterval = 0.0f;     // the interval, or the low bound of a random one
		float m_flWaitIntervalHigh = 0.0f; // the high bound of a random interval; negative: not random
		bool m_bCompleteOnNextWake = false; // the next wake ends the timer instead of starting a child
		bool m_bHasEnd = false;             // set at Start from the duration (not reflected: the end time says it)
	};

	// Cancel of any priority: the cursor goes on Canceled at m_Completed.
	void OnCursorCanceled( CZeltoExecCursor *pCursor, ZeltoCursorCancelPriority_t nPriority ) const override;
	// Starts one child at m_OnInterval and schedules the next wake, or ends the timer.
	void OnCursorWake( CZeltoExecCursor *pCursor ) const override;
	void *CreateCursorState() const override;
	void DestroyCursorState( void *pState ) const override;
	bool SaveCursorState( const CZeltoExecCursor *pCursor, COV3TransferSaveContext &context ) const override;
	bool LoadCursorState( CZeltoExecCursor *pCursor, COV3TransferLoadContext &context ) const override;

	// Puts the cursor on the wake list for its next wait (from now), marking the wake that ends the timer. bHasEnd
	// tells whether the timer ends at m_EndTime.
	static void ScheduleNextWake( CZeltoExecCursor *pCursor, CursorState_t &state, float flNow, bool bHasEnd );

	CZelto_ResumePoint m_Completed;        // where the waiting cursor goes on
	SignatureOutflow_Continue m_OnInterval; // where every interval's child starts
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_IntervalTimer );
ZELTO_DECLARE_SCHEMA_CLASS_AS( CZeltoCell_IntervalTimer::CursorState_t, CZeltoCell_IntervalTimer_CursorState_t );

// Start (flDuration, flWaitInterval, flWaitIntervalHigh) and Stop Timer.
extern const ZeltoFunctionBinding_t g_CZeltoCell_IntervalTimer_Bindings[ 2 ];
// The signature record of m_OnInterval: the payload names of every interval child.
extern const ZeltoFunctionBindingSignature_t g_CZeltoCell_IntervalTimer_OnIntervalSignature;
// The parameters of Start (built once).
ZeltoBindingParamList_t ZeltoIntervalTimerStartArgs();

// The unit's registration: its binding node and its cell-class node with the OnInterval signature record.
void ZeltoIntervalTimerCell_Register();
