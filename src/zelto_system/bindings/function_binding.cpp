// The module's binding registration list.
#include "zelto_system/bindings/function_binding.h"

namespace
{
ZeltoFunctionBindingRegistration_t *s_pBindingRegistrations = nullptr;
} // namespace

void ZeltoRegisterFunctionBindings( ZeltoFunctionBindingRegistration_t *pNode )
{
	if ( !pNode )
		return;
	for ( ZeltoFunctionBindingRegistration_t *p = s_pBindingRegistrations; p; p = p->m_pNext )
	{
		// Linking a node twice would close the list into a loop.
		if ( p == pNode )
			return;
	}
	pNode->m_pNext = s_pBindingRegistrations;
	s_pBindingRegistrations = pNode;
}

ZeltoFunctionBindingRegistration_t *ZeltoGetFunctionBindingRegistrations() { return s_pBindingRegistrations; }
