// The module's binding registration list.
#include "zelto_system/bindings/function_binding.h"

#include <functional>

#include "zelto_system/bindings/static_node_list.h"

namespace
{
// Keeps the head of the module's list of binding tables and traces a record back to its table by
// walking that list. Constant initialisation makes the head null before any dynamic initialiser
// runs.
ZeltoFunctionBindingRegistration_t *s_pBindingRegistrations = nullptr;
} // namespace

void ZeltoRegisterFunctionBindings( ZeltoFunctionBindingRegistration_t *pNode ) { ZeltoLinkNodeAtHead( s_pBindingRegistrations, pNode ); }

ZeltoFunctionBindingRegistration_t *ZeltoGetFunctionBindingRegistrations() { return s_pBindingRegistrations; }

const ZeltoFunctionBindingRegistration_t *ZeltoFindBindingRegistration( const ZeltoFunctionBinding_t *pBinding )
{
	if ( !pBinding )
		return nullptr;
	// std::less orders pointers into unrelated tables too.
	const std::less<const ZeltoFunctionBinding_t *> before;
	for ( const ZeltoFunctionBindingRegistration_t *pNode = s_pBindingRegistrations; pNode; pNode = pNode->m_pNext )
	{
		// A node without binding records has no address range to test.
		if ( !pNode->m_pBindings || pNode->m_nBindingCount <= 0 )
			continue;
		// The range is half-open: in a table of 3 records, the address of record 2 matches, the
		// end address past it does not.
		if ( !before( pBinding, pNode->m_pBindings ) && before( pBinding, pNode->m_pBindings + pNode->m_nBindingCount ) )
			return pNode;
	}
	return nullptr;
}
