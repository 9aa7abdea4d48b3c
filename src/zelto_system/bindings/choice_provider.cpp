// The module's choice-provider list.
#include "zelto_system/bindings/choice_provider.h"

#include "zelto_system/bindings/static_node_list.h"

namespace
{
// Holds the head of the intrusive list of choice providers, null until the first node is
// registered; readers walk it through m_pNext.
ZeltoChoiceProviderRegistration_t *s_pChoiceProviders = nullptr;
} // namespace

void ZeltoRegisterChoiceProvider( ZeltoChoiceProviderRegistration_t *pNode ) { ZeltoLinkNodeAtHead( s_pChoiceProviders, pNode ); }

ZeltoChoiceProviderRegistration_t *ZeltoGetChoiceProviderListHead() { return s_pChoiceProviders; }
