// CZeltoCell_BaseLerp: the base of yielding cells that blend over a time span, with the resume point a waiting
// cursor goes on at and the span it waits over. Described to the schema service with its per-cursor state; no cell
// of the module derives from it.
#pragma once

#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/register_map.h"
#include "zelto_system/values/game_time.h"

class CZeltoCell_BaseLerp : public CZeltoCell_BaseYieldingInflow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	// A waiting cursor's span on its instance's clock.
	struct CursorState_t
	{
		ZELTO_RECORD_GLUE_DECLS();

		GameTime_t m_StartTime;
		GameTime_t m_EndTime;
	};

	CZelto_ResumePoint m_WakeResume; // where a cursor goes on when the span is over (default: nowhere)
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_BaseLerp );
ZELTO_DECLARE_SCHEMA_CLASS_AS( CZeltoCell_BaseLerp::CursorState_t, CZeltoCell_BaseLerp_CursorState_t );
