// The module's domain list.
#include "zelto_system/bindings/domain_descriptor.h"

#include "kovo0/strtools.h"
#include "zelto_system/bindings/static_node_list.h"

namespace
{
// Keeps the module's domain descriptors in a list that grows at the head and finds them by scope
// and name, so the newest match wins.
ZeltoDomainDescriptor_t *s_pDomainList = nullptr;
} // namespace

void ZeltoRegisterDomain( ZeltoDomainDescriptor_t *pDescriptor ) { ZeltoLinkNodeAtHead( s_pDomainList, pDescriptor ); }

ZeltoDomainDescriptor_t *ZeltoGetDomainListHead() { return s_pDomainList; }

const ZeltoDomainDescriptor_t *ZeltoFindDomainDescriptor( const char *pszName, int32_t nScopeIndex )
{
	if ( !pszName )
		return nullptr;
	for ( const ZeltoDomainDescriptor_t *p = s_pDomainList; p; p = p->m_pNext )
	{
		// A descriptor without a name is skipped before the comparison.
		if ( p->m_nScopeIndex == nScopeIndex && p->m_pszName && V_stricmp_fast( p->m_pszName, pszName ) == 0 )
			return p;
	}
	return nullptr;
}
