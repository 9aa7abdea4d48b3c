// CZeltoGraphInstance_TestDomain_UseReadOnlyBlackboardView: the test domain "TestDomainReadOnlyBlackboardConsumer",
// a test-domain instance that reads blackboards through the read-only copies the system keeps of the registered
// ones, so its graphs see the values as of the system's last refresh, never the live ones. Graphs of "TestDomain"
// run in it too.
#pragma once

#include "zelto_system/test_domains/test_domain_instance.h"

class CZeltoGraphInstance_TestDomain_UseReadOnlyBlackboardView : public CZeltoGraphInstance_TestDomain
{
public:
	const SchemaClassInfo_t *GetSchemaClassBinding() const override;
	const char *GetDomainName() const override { return "TestDomainReadOnlyBlackboardConsumer"; }
	ZeltoSymbol_t GetDomainSymbol() const override;
	// Its own name in any letter case, else the test domain's answer.
	bool IsDomain( const ZeltoSymbol_t &domain, bool bForInit ) const override;
	// The read-only view of the blackboard resource of that name (a graph resource name), or null.
	IZeltoBlackboardView *FindBlackboardInstance( const ZeltoSymbol_t &blackboardName ) override;
	IZeltoBlackboardView *FindListenedBlackboardInstance( const ZeltoSymbol_t &blackboardName ) override
	{
		return FindBlackboardInstance( blackboardName );
	}
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoGraphInstance_TestDomain_UseReadOnlyBlackboardView );
