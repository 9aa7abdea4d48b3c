// The module's choice-provider list.
#include "zelto_system/bindings/choice_provider.h"

namespace
{
ZeltoChoiceProviderRegistration_t *s_pChoiceProviders = nullptr;
} // namespace

void ZeltoRegisterChoiceProvider( ZeltoChoiceProviderRegistration_t *pNode )
{
	if ( !pNode )
		return;
	for ( ZeltoChoiceProviderRegistration_t *p = s_pChoiceProviders; p; p = p->m_pNext )
	{
		// Linking a node twice would close the list into a loop.
		if ( p == pNode )
			return;
	}
	pNode->m_pNext = s_pChoiceProviders;
	s_pChoiceProviders = pNode;
}

ZeltoChoiceProviderRegistration_t *ZeltoGetChoiceProviderListHead() { return s_pChoiceProviders; }
