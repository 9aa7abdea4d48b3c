// A host's own domain for tests: an instance of a domain named at construction, which is of that domain and of the
// base domain, over the instance base unchanged.
#pragma once

#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/values/zelto_symbol.h"

namespace testkit
{

class HostInstance final : public CBaseZeltoGraphInstance
{
public:
	explicit HostInstance( const char *pszDomain = "HostDomain" ) : m_Domain( pszDomain ) {}
	const char *GetDomainName() const override { return m_Domain.String(); }
	bool IsDomain( const ZeltoSymbol_t &domain, bool bForInit ) const override
	{
		return domain.m_Symbol == m_Domain.m_Symbol || CBaseZeltoGraphInstance::IsDomain( domain, bForInit );
	}

private:
	ZeltoSymbol_t m_Domain;
};

} // namespace testkit
