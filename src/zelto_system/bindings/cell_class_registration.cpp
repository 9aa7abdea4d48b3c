// The module's cell-class registration list.
#include "zelto_system/bindings/cell_class_registration.h"

#include "zelto_system/bindings/static_node_list.h"

namespace
{
// Keeps the module's cell-class nodes in one intrusive list that grows at the head; registering a
// cell also links its binding node, so both records must stay alive.
ZeltoCellClassRegistration_t *s_pCellClasses = nullptr;
} // namespace

void ZeltoRegisterCellClass( ZeltoCellClassRegistration_t *pNode ) { ZeltoLinkNodeAtHead( s_pCellClasses, pNode ); }

ZeltoCellClassRegistration_t *ZeltoGetCellClassRegistrations() { return s_pCellClasses; }

void ZeltoRegisterCell( ZeltoCellRegistration_t &cell )
{
	ZeltoRegisterCellClass( &cell.m_ClassNode );
	ZeltoRegisterFunctionBindings( &cell.m_BindingNode );
}
