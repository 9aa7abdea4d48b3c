// The standard cells' registration. Each class pushes one cell-class node and one binding node; the lists run
// newest first, so the last class registered here stands at the head.
#include "zelto_system/module/standard_cell_registration.h"

#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/cells/call_external_method_cell.h"
#include "zelto_system/cells/cycle_cells.h"
#include "zelto_system/cells/random_value_cells.h"
#include "zelto_system/cells/step_cells.h"
#include "zelto_system/cells/yield_wait_cells.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"

void ZeltoStandardCells_Register()
{
	// In registration order. Cells that are entered by the system rather than invoked have no inflow records.
	static ZeltoCellRegistration_t s_Cells[] = {
		ZeltoBaseDomainCell( "CZeltoCell_Inflow_Method" ),
		ZeltoBaseDomainCell( "CZeltoCell_Inflow_EventHandler" ),
		ZeltoBaseDomainCell( "CZeltoCell_Inflow_GraphHook" ),
		ZeltoBaseDomainCell( "CZeltoCell_Inflow_EntOutputHandler" ),
		ZeltoBaseDomainCell( "CZeltoCell_Inflow_ObservableVariableListener" ),
		ZeltoBaseDomainCell( "CZeltoCell_Step_PublicOutput", g_CZeltoCell_Step_PublicOutput_Bindings ),
		ZeltoBaseDomainCell( "CZeltoCell_Inflow_Yield", g_CZeltoCell_Inflow_Yield_Bindings ),
		ZeltoBaseDomainCell( "CZeltoCell_Inflow_Wait", g_CZeltoCell_Inflow_Wait_Bindings ),
		ZeltoBaseDomainCell( "CZeltoCell_Outflow_CycleOrdered", g_CZeltoCell_Outflow_CycleOrdered_Bindings ),
		ZeltoBaseDomainCell( "CZeltoCell_Outflow_CycleRandom", g_CZeltoCell_Outflow_CycleRandom_Bindings ),
		ZeltoBaseDomainCell( "CZeltoCell_Outflow_CycleShuffled", g_CZeltoCell_Outflow_CycleShuffled_Bindings ),
		ZeltoBaseDomainCell( "CZeltoCell_Value_RandomInt", g_CZeltoCell_Value_RandomInt_Bindings ),
		ZeltoBaseDomainCell( "CZeltoCell_Value_RandomFloat", g_CZeltoCell_Value_RandomFloat_Bindings ),
		ZeltoBaseDomainCell( "CZeltoCell_Step_DebugLog", g_CZeltoCell_Step_DebugLog_Bindings ),
		ZeltoBaseDomainCell( "CZeltoCell_Step_CallExternalMethod", g_CZeltoCell_Step_CallExternalMethod_Bindings ),
	};
	static bool s_bDone = false;
	if ( s_bDone )
		return;
	s_bDone = true;

	ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::RegisterType();
	for ( ZeltoCellRegistration_t &cell : s_Cells )
		ZeltoRegisterCell( cell );
}
