// Domains: the kinds of graph owner a host offers (a game-server entity, a client panel, the test harness). Each is
// one static descriptor on the module's domain list; a domain scope loader answers for the descriptors of its scope.
//
// Rules to keep:
//  - descriptors are static records linked from the module initialiser, newest first, and never unlinked;
//  - domain names compare ignoring case; a descriptor of scope ZELTO_DOMAIN_SCOPE_NONE belongs to no loader.
#pragma once

#include <cstddef>
#include <cstdint>

class CBaseZeltoGraphInstance;

// Creates an instance object of the domain (not initialised yet).
typedef CBaseZeltoGraphInstance *( *ZeltoDomainFactoryFn_t )();

struct ZeltoDomainDescriptor_t
{
	ZeltoDomainDescriptor_t *m_pNext;    // the descriptor linked before this one
	const char *m_pszName;               // the identifier definitions name the domain by ("BaseDomain")
	const char *m_pszDisplayName;        // for editors ("Base Zelto Domain")
	const char *m_pszDescription;        // for editors, may be empty
	const char *m_pszCursorClass;        // schema class of the domain's cursors ("CZeltoExecCursor")
	int32_t m_nScopeIndex;               // the domain scope it belongs to, 0 to 4; 5 for none
	ZeltoDomainFactoryFn_t m_pfnFactory; // null when instances are made some other way
};

static_assert( offsetof( ZeltoDomainDescriptor_t, m_pszCursorClass ) == 32 && offsetof( ZeltoDomainDescriptor_t, m_nScopeIndex ) == 40 );
static_assert( offsetof( ZeltoDomainDescriptor_t, m_pfnFactory ) == 48 && sizeof( ZeltoDomainDescriptor_t ) == 56 );

// Links a descriptor at the head of the domain list. A descriptor already in the list stays where it is.
void ZeltoRegisterDomain( ZeltoDomainDescriptor_t *pDescriptor );
// The newest descriptor, or null.
ZeltoDomainDescriptor_t *ZeltoGetDomainListHead();
// The first descriptor, from the head, whose name equals pszName ignoring case and whose scope is nScopeIndex; null
// when none (and for a null name).
const ZeltoDomainDescriptor_t *ZeltoFindDomainDescriptor( const char *pszName, int32_t nScopeIndex );
