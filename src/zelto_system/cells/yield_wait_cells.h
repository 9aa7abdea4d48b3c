// The yield and wait cells: a cursor entering "Pause" waits until another flow of the instance enters "Resume"
// (all waiting cursors go on at the resume point) or "Abort" (they end Canceled); a cursor entering "Wait" waits for a
// time on its instance's clock, unless "Immediate Wake" lets the waiting ones go on at once or "Abort" ends them.
//
// Rules to keep:
//  - neither cell keeps state of its own: how long a wait has left is the cursor's auto-wake entry in the system;
//  - a waiting cursor never goes on inside the call that made it wait, even for a wait of 0: its resume is delivered
//    by the frame update;
//  - the flow that enters Resume, Immediate Wake or Abort leaves its active frame: it does not go on past the cell.
#pragma once

#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/register_map.h"

class CZeltoCell_Inflow_Yield : public CZeltoCell_BaseYieldingInflow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
	// "Yield, Resume=JumpOrLeap( C<chunk>:I<instruction> )", or "Yield, Resume=Terminate()" for a resume point that
	// leads nowhere.
	void Describe( const CZeltoGraphDef *pDefinition, CBufferString &text ) const override;

	CZelto_ResumePoint m_UnyieldResume; // where the paused cursors go on
};

// What a debugging view learns of a cursor waiting at a wait cell.
struct CZeltoCell_Inflow_Wait_DebugInfo_t : IZeltoCellDebugInfo
{
	float m_flTimeRemaining = 0.0f; // seconds of the instance clock still to wait
};

class CZeltoCell_Inflow_Wait : public CZeltoCell_BaseYieldingInflow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
	// "Wait, Resume=..." as the yield cell's.
	void Describe( const CZeltoGraphDef *pDefinition, CBufferString &text ) const override;
	// The wait is over: the cursor's resume is scheduled, Succeeded, at m_WakeResume.
	void OnCursorWake( CZeltoExecCursor *pCursor ) const override;
	// Fills a CZeltoCell_Inflow_Wait_DebugInfo_t (false for any other record).
	bool FillDebugInfo( const CZeltoExecCursor *pCursor, IZeltoCellDebugInfo *pInfo ) const override;

	CZelto_ResumePoint m_WakeResume; // where a cursor goes on once its wait is over
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Inflow_Yield );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Inflow_Wait );

// The inflows of each cell, for the standard cells' registration: Pause, Resume, Abort; Wait, Immediate Wake, Abort.
extern const ZeltoFunctionBinding_t g_CZeltoCell_Inflow_Yield_Bindings[ 3 ];
extern const ZeltoFunctionBinding_t g_CZeltoCell_Inflow_Wait_Bindings[ 3 ];
