// The module's cell-class registration list.
#include "zelto_system/bindings/cell_class_registration.h"

namespace
{
ZeltoCellClassRegistration_t *s_pCellClasses = nullptr;
} // namespace

void ZeltoRegisterCellClass( ZeltoCellClassRegistration_t *pNode )
{
	if ( !pNode )
		return;
	for ( ZeltoCellClassRegistration_t *p = s_pCellClasses; p; p = p->m_pNext )
	{
		// Linking a node twice would close the list into a loop.
		if ( p == pNode )
			return;
	}
	pNode->m_pNext = s_pCellClasses;
	s_pCellClasses = pNode;
}

ZeltoCellClassRegistration_t *ZeltoGetCellClassRegistrations() { return s_pCellClasses; }
