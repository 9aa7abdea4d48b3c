// The read-only-blackboard consumer domain: its domain and its lookup of blackboard copies by resource name.
#include "zelto_system/test_domains/read_only_blackboard_consumer.h"

#include "engine/resource_service_interface.h"
#include "zelto_system/handles/resource_name.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/runtime/read_only_blackboard_view.h"
#include "zelto_system/values/reflected_class.h"

// Described with no fields of its own.
template <>
struct ZeltoReflection<CZeltoGraphInstance_TestDomain_UseReadOnlyBlackboardView>
	: ZeltoDescribedReflection<CZeltoGraphInstance_TestDomain_UseReadOnlyBlackboardView, CZeltoGraphInstance_TestDomain>
{
};
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( CZeltoGraphInstance_TestDomain_UseReadOnlyBlackboardView );

namespace
{
// GetDomainSymbol and IsDomain share this symbol, which is made once on first use.
const ZeltoSymbol_t &ConsumerSymbol()
{
	static const ZeltoSymbol_t s_Symbol( "TestDomainReadOnlyBlackboardConsumer" );
	return s_Symbol;
}
} // namespace

const SchemaClassInfo_t *CZeltoGraphInstance_TestDomain_UseReadOnlyBlackboardView::GetSchemaClassBinding() const
{
	// Overridden so that an instance reports this class and not the test-domain class it derives
	// from.
	return g_SchemaClass_CZeltoGraphInstance_TestDomain_UseReadOnlyBlackboardView.m_pBinding;
}

ZeltoSymbol_t CZeltoGraphInstance_TestDomain_UseReadOnlyBlackboardView::GetDomainSymbol() const { return ConsumerSymbol(); }

bool CZeltoGraphInstance_TestDomain_UseReadOnlyBlackboardView::IsDomain( const ZeltoSymbol_t &domain, bool bForInit ) const
{
	// Its own name matches whatever bForInit says; the flag counts only in the base class's
	// answer.
	return domain.m_Symbol == ConsumerSymbol().m_Symbol || CZeltoGraphInstance_TestDomain::IsDomain( domain, bForInit );
}

IZeltoBlackboardView *CZeltoGraphInstance_TestDomain_UseReadOnlyBlackboardView::FindBlackboardInstance( const ZeltoSymbol_t &blackboardName )
{
	const char *pszName = blackboardName.String();
	// A null text becomes an empty name, which the checks below turn away.
	CResourceNameBuffer name( pszName ? pszName : "" );
	// Only a graph resource's name reaches the resource service: anything else names no blackboard.
	if ( !FixupResourceName( name, 0 ) || name.IsEmpty() || name.m_nTypeCode != ZeltoResourceTypeCode || !g_pResourceService )
		return nullptr;
	// The fixed-up name is looked up, not the caller's spelling. An unknown resource or an absent
	// system gives null.
	ResourceBinding_t *pBinding = g_pResourceService->FindResource( name.Get() );
	IZeltoSystem *pSystem = ZeltoGetInstalledSystem();
	if ( !pBinding || !pSystem )
		return nullptr;
	// The strong handle is a temporary that lasts to the end of this statement, so it covers the
	// user-value lookup and the conversion to a view, but not the caller's later use of that view.
	return CReadOnlyBlackboardView::FromResourceUserValue( pSystem->GetResourceUserValue( CStrongHandle( pBinding ) ) );
}
