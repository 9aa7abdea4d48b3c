// The standard cells' registration. Each class pushes one cell-class node and one binding node; the lists run
// newest first, so the last class registered here stands at the head.
#include "zelto_system/module/standard_cell_registration.h"

#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/cells/yield_wait_cells.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"

namespace
{

struct StandardCell_t
{
	ZeltoCellClassRegistration_t m_ClassNode;
	ZeltoFunctionBindingRegistration_t m_BindingNode;
};

constexpr StandardCell_t EntryCell( const char *pszClassName )
{
	return StandardCell_t{
		ZeltoCellClassRegistration_t{ nullptr, "CBaseZeltoGraphInstance", 0, nullptr, pszClassName, "", 1 },
		ZeltoFunctionBindingRegistration_t{ nullptr, "BaseDomain", 0, 0, nullptr, 0, nullptr, pszClassName, ZELTO_BINDING_TABLE_KIND_CELL, 0, 0 },
	};
}

// A cell whose inflows a graph invokes: its binding table.
template <size_t N> constexpr StandardCell_t InvokedCell( const char *pszClassName, const ZeltoFunctionBinding_t ( &bindings )[ N ] )
{
	return StandardCell_t{
		ZeltoCellClassRegistration_t{ nullptr, "CBaseZeltoGraphInstance", 0, nullptr, pszClassName, "", 1 },
		ZeltoFunctionBindingRegistration_t{ nullptr, "BaseDomain", 0, int32_t( N ), bindings, 0, nullptr, pszClassName, ZELTO_BINDING_TABLE_KIND_CELL, 0, 0 },
	};
}

} // namespace

void ZeltoStandardCells_Register()
{
	// In registration order. Cells that are entered by the system rather than invoked have no inflow records.
	static StandardCell_t s_Cells[] = {
		EntryCell( "CZeltoCell_Inflow_Method" ),
		EntryCell( "CZeltoCell_Inflow_EventHandler" ),
		EntryCell( "CZeltoCell_Inflow_GraphHook" ),
		EntryCell( "CZeltoCell_Inflow_EntOutputHandler" ),
		EntryCell( "CZeltoCell_Inflow_ObservableVariableListener" ),
		InvokedCell( "CZeltoCell_Inflow_Yield", g_CZeltoCell_Inflow_Yield_Bindings ),
		InvokedCell( "CZeltoCell_Inflow_Wait", g_CZeltoCell_Inflow_Wait_Bindings ),
	};
	static bool s_bDone = false;
	if ( s_bDone )
		return;
	s_bDone = true;

	ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::RegisterType();
	for ( StandardCell_t &cell : s_Cells )
	{
		ZeltoRegisterCellClass( &cell.m_ClassNode );
		ZeltoRegisterFunctionBindings( &cell.m_BindingNode );
	}
}
