// The timeline: a cursor entering Start waits at the cell while its events play. Each event waits its time after the
// previous one, then launches its outflow as a child cursor; after the last event the cursor goes on at m_OnFinished,
// by default only once no child it launched is still waiting. Stop (entered by another flow) hard-cancels the cursors
// playing the cell: a canceled timeline fires no further event, passes the cancel on to its waiting children and goes
// on at m_OnCanceled once none of them waits any more.
//
// Rules to keep:
//  - a child launched by a cursor that still waits after its first run carries "__TimelineParent__" = that cursor's
//    id; the finish and the cancel find the children by that tag, never by a list of their own;
//  - each step fires at most one event, and only while the cursor is neither on the wake list nor asked to cancel;
//    a child's result that arrives while the next event is pending changes nothing;
//  - a child runs at once when it is launched and may end or cancel the waiting cursor: the step looks the cursor up
//    again by its handle before it touches it after a launch or a cancel of its children.
#pragma once

#include "foundation/utlleanvector.h"
#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/register_map.h"
#include "zelto_system/values/game_time.h"

// What a debugging view learns of a cursor playing a timeline.
struct CZeltoCell_Timeline_DebugInfo_t : IZeltoCellDebugInfo
{
	float m_flTimeUntilNextWake = 0.0f; // 0 when no wake is pending; never negative
	float m_flTimeSinceStart = 0.0f;
	bool m_bNoWakePending = false;
	int32_t m_nCurrentWakeIndex = 0;
};

class CZeltoCell_Timeline : public CZeltoCell_BaseYieldingInflow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	// One event: its delay after the previous event (the first: after Start) and the outflow its child starts at.
	struct TimelineEvent_t
	{
		ZELTO_RECORD_GLUE_DECLS();

		float m_flTimeFromPrevious = 0.0f;
		CZelto_OutflowConnection m_EventOutflow;
	};

	// A playing cursor's place, kept under "state" in the cursor's frame document.
	struct CursorState_t
	{
		ZELTO_RECORD_GLUE_DECLS();

		int32_t m_nCurrentWakeIndex = 0; // the next event to fire
		GameTime_t m_flStartTime;        // instance clock when Start ran
	};

	// Drops the pending wake, passes the cancel on to the waiting children, then checks for the finish.
	void OnCursorCanceled( CZeltoExecCursor *pCursor, ZeltoCursorCancelPriority_t nPriority ) const override;
	// A child's result and a wake both run the step.
	void OnObservedCursorResult( CZeltoExecCursor *pCursor, int32_t nSubjectCursorID, ZeltoCursorExecResult_t nResult ) const override;
	void OnCursorWake( CZeltoExecCursor *pCursor ) const override;
	void *CreateCursorState() const override;
	void DestroyCursorState( void *pState ) const override;
	bool SaveCursorState( const CZeltoExecCursor *pCursor, COV3TransferSaveContext &context ) const override;
	bool LoadCursorState( CZeltoExecCursor *pCursor, COV3TransferLoadContext &context ) const override;
	// Fills a CZeltoCell_Timeline_DebugInfo_t (false for any other record).
	bool FillDebugInfo( const CZeltoExecCursor *pCursor, IZeltoCellDebugInfo *pInfo ) const override;

	// Fires the next event when it is due, or checks for the finish once none is left or the cursor was canceled.
	void Step( CZeltoExecCursor *pCursor ) const;
	// The finish: with m_bWaitForChildOutflows the cursor observes its waiting children and keeps waiting while there
	// is one; otherwise it goes on at m_OnCanceled (after a soft or hard cancel) or at m_OnFinished.
	void ObserveChildCursors( CZeltoExecCursor *pCursor ) const;

	CUtlLeanVector<TimelineEvent_t> m_TimelineEvents; // in playing order
	bool m_bWaitForChildOutflows = true;
	CZelto_ResumePoint m_OnFinished;
	CZelto_ResumePoint m_OnCanceled;
};

static_assert( sizeof( CZeltoCell_Timeline::TimelineEvent_t ) == 80 );
static_assert( sizeof( CZeltoCell_Timeline::CursorState_t ) == 8 );

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Timeline );
ZELTO_DECLARE_SCHEMA_CLASS_AS( CZeltoCell_Timeline::TimelineEvent_t, CZeltoCell_Timeline_TimelineEvent_t );
ZELTO_DECLARE_SCHEMA_CLASS_AS( CZeltoCell_Timeline::CursorState_t, CZeltoCell_Timeline_CursorState_t );

// Start and Stop.
extern const ZeltoFunctionBinding_t g_CZeltoCell_Timeline_Bindings[ 2 ];

// The unit's registration: its binding node and its cell-class node.
void ZeltoTimelineCell_Register();
