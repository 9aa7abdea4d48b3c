// The module's binding registration list.
#include "zelto_system/bindings/function_binding.h"

#include "zelto_system/bindings/static_node_list.h"

namespace
{
ZeltoFunctionBindingRegistration_t *s_pBindingRegistrations = nullptr;
} // namespace

void ZeltoRegisterFunctionBindings( ZeltoFunctionBindingRegistration_t *pNode ) { ZeltoLinkNodeAtHead( s_pBindingRegistrations, pNode ); }

ZeltoFunctionBindingRegistration_t *ZeltoGetFunctionBindingRegistrations() { return s_pBindingRegistrations; }
