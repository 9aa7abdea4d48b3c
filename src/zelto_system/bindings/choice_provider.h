// Choice providers: named functions that offer the editor a list of choices for a text parameter. Each is one static
// node on the module's choice-provider list (newest first); a domain scope loader lists them for the editor.
//
// Rules to keep:
//  - nodes are static records linked from the module initialiser and never unlinked;
//  - a provider appends its choices after whatever the list already holds.
#pragma once

#include <type_traits>

#include "foundation/utlvector.h" // and the element traits
#include "kovo0/utlstring.h"

// One choice: the value written into the parameter, the text the editor shows, and a description.
struct ZeltoChoice_t
{
	CUtlString m_Value;
	CUtlString m_DisplayName;
	CUtlString m_Description;
};

// Each text owns its heap block through one pointer and nothing points into a choice.
template <> struct CUtlBytewiseMovable<ZeltoChoice_t> : std::true_type
{
};

typedef void ( *ZeltoChoiceProviderFn_t )( CUtlVector<ZeltoChoice_t> &choices );

struct ZeltoChoiceProviderRegistration_t
{
	ZeltoChoiceProviderRegistration_t *m_pNext; // the node linked before this one
	const char *m_pszName;                      // the name parameters refer to the provider by
	ZeltoChoiceProviderFn_t m_pfnProvider;
};

// Links a node at the head of the choice-provider list. A node already in the list stays where it is.
void ZeltoRegisterChoiceProvider( ZeltoChoiceProviderRegistration_t *pNode );
// The newest node, or null.
ZeltoChoiceProviderRegistration_t *ZeltoGetChoiceProviderListHead();
